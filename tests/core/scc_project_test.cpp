#include "support/scc/MsSccProject.hpp"

#include "scc/StandInProvider.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

std::string Log()
{
  return StandInGetControl()->log;
}

// Called after the set-up steps, so that the expected text holds just the calls under test and
// not, for example, the Initialize made by the constructor.
void ClearLog()
{
  StandInGetControl()->log[0] = 0;
}

// A provider linked in: the stand-in's functions fill the entry-point table.
class SccProject : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The reset comes first because results and log text set by an earlier test would otherwise
    // carry over. A failed ASSERT in SetUp keeps the test body from running on an unloaded
    // provider.
    StandInReset();
    ASSERT_EQ(provider.UseEntryPoints(StandInEntryPoints()), SccLoadOk);
  }
  // Belongs to the fixture and so outlives the projects that are local to a test body. Their
  // destructors still call CloseProject and Uninitialize through it.
  SccProvider provider;
};

TEST_F(SccProject, ConstructionInitialisesAndFillsTheRecord)
{
  // Declared outside the inner block, which exists to run the project's destructor before the log
  // is compared. Otherwise Uninitialize would be missing from the log.
  SccInitOptions options;
  {
    MsSccProject project(provider, &options);
    EXPECT_EQ(options.result, 0);
    EXPECT_STREQ(options.providerName, "Stand-in provider");
    EXPECT_STREQ(options.auxPathLabel, "Server");
    EXPECT_EQ(options.checkoutCommentLength, 60);
    EXPECT_FALSE(project.IsOpened());
    EXPECT_STREQ(project.GetLocalPath(), "");
  }
  // No caller name given: the program's file name goes in. Nothing was open to close.
  EXPECT_EQ(Log(), "Initialize caller\nUninitialize\n");
}

TEST_F(SccProject, ClosingAProjectThatIsNotOpenGivesMinus2AndCallsNothing)
{
  MsSccProject project(provider);
  ClearLog();
  EXPECT_EQ(project.CloseProject(), SccErrNotOpen);
  EXPECT_EQ(Log(), "");
}

TEST_F(SccProject, OpenAndCloseAndDestroy)
{
  {
    MsSccProject project(provider);
    EXPECT_EQ(project.OpenProject("$/game", "C:\\work", "\\\\srv\\db", "anna"), 0);
    EXPECT_TRUE(project.IsOpened());
    EXPECT_STREQ(project.GetProjectName(), "$/game");
    EXPECT_STREQ(project.GetAuxPath(), "\\\\srv\\db");
    EXPECT_STREQ(project.GetUserName(), "anna");
    EXPECT_EQ(project.CloseProject(), 0);
    EXPECT_FALSE(project.IsOpened());
    // A closed project can be opened again on the same object. It is left open here, and the log
    // is cleared, so that what remains is the work of the destructor alone.
    EXPECT_EQ(project.OpenProject("$/game", "C:\\work", nullptr, "anna"), 0);
    ClearLog();
  }
  // Destroying an open project closes it first.
  EXPECT_EQ(Log(), "CloseProject\nUninitialize\n");
}

TEST_F(SccProject, AFailedOpenLeavesTheProjectClosed)
{
  MsSccProject project(provider);
  StandInGetControl()->openResult = -3;
  EXPECT_EQ(project.OpenProject("$/p", "C:\\p", "", "u"), -3);
  EXPECT_FALSE(project.IsOpened());
}

// Each operation and the one provider call it makes.
TEST_F(SccProject, OperationsPassTheirArgumentsAsTheProviderExpects)
{
  struct Case
  {
    const char *name;
    // std::function is needed because some of the lambdas capture the file list, and a plain
    // function pointer could not hold those.
    std::function<int(MsSccProject &)> call;
    const char *expected;
  };
  // The count passed with the list decides how many names are used: GetFiles passes 2, so "c.q3m"
  // must not appear in its log line.
  const char *three[] = {"a.q3m", "b.q3m", "c.q3m"};
  // A single file goes to the provider as a list of one, and a null comment arrives as "". For
  // folders, flags is 1 without subfolders and 3 with them, so recursion adds the bit 2. Add
  // passes file flags of 0, while AddFiles passes none. Rename answers with a bool, which its
  // lambda turns into 0 for success to fit the table.
  const Case cases[] = {
    {"Open", [](MsSccProject &p) { return p.OpenProject("$/p", "C:\\w", "aux", "bob"); },
     "OpenProject user=\"bob\" proj=\"$/p\" local=\"C:\\w\" aux=\"aux\" comment=\"\" flags=0\n"},
    {"Get", [](MsSccProject &p) { return p.GetLatestVersion("f"); }, "Get n=1 \"f\" flags=0\n"},
    {"GetFiles", [&](MsSccProject &p) { return p.GetLatestVersionFiles(three, 2); },
     "Get n=2 \"a.q3m\" \"b.q3m\" flags=0\n"},
    {"GetDir", [](MsSccProject &p) { return p.GetLatestVersionDir("C:\\w", false); }, "Get n=1 \"C:\\w\" flags=1\n"},
    {"GetDirRecursive", [](MsSccProject &p) { return p.GetLatestVersionDir("C:\\w", true); },
     "Get n=1 \"C:\\w\" flags=3\n"},
    {"CheckOut", [](MsSccProject &p) { return p.CheckOut("f", "why"); },
     "Checkout n=1 \"f\" comment=\"why\" flags=0\n"},
    {"CheckOutNoComment", [](MsSccProject &p) { return p.CheckOut("f", nullptr); },
     "Checkout n=1 \"f\" comment=\"\" flags=0\n"},
    {"CheckOutFiles", [&](MsSccProject &p) { return p.CheckOutFiles(three, 3, "c"); },
     "Checkout n=3 \"a.q3m\" \"b.q3m\" \"c.q3m\" comment=\"c\" flags=0\n"},
    {"CheckIn", [](MsSccProject &p) { return p.CheckIn("f", nullptr); }, "Checkin n=1 \"f\" comment=\"\" flags=0\n"},
    {"CheckInFiles", [&](MsSccProject &p) { return p.CheckInFiles(three, 1, "c"); },
     "Checkin n=1 \"a.q3m\" comment=\"c\" flags=0\n"},
    {"Undo", [](MsSccProject &p) { return p.UndoCheckOut("f"); }, "Uncheckout n=1 \"f\" flags=0\n"},
    {"UndoFiles", [&](MsSccProject &p) { return p.UndoCheckOutFiles(three, 2); },
     "Uncheckout n=2 \"a.q3m\" \"b.q3m\" flags=0\n"},
    {"Add", [](MsSccProject &p) { return p.Add("f", "new"); }, "Add n=1 \"f\" comment=\"new\" fileFlags=0\n"},
    {"AddFiles", [&](MsSccProject &p) { return p.AddFiles(three, 2, nullptr); },
     "Add n=2 \"a.q3m\" \"b.q3m\" comment=\"\" fileFlags=none\n"},
    {"Remove", [](MsSccProject &p) { return p.Remove("f", nullptr); }, "Remove n=1 \"f\" comment=\"\" flags=0\n"},
    {"RemoveFiles", [&](MsSccProject &p) { return p.RemoveFiles(three, 3, "gone"); },
     "Remove n=3 \"a.q3m\" \"b.q3m\" \"c.q3m\" comment=\"gone\" flags=0\n"},
    {"Diff", [](MsSccProject &p) { return p.Diff("f"); }, "Diff \"f\" flags=0\n"},
    {"History", [](MsSccProject &p) { return p.History("f"); }, "History n=1 \"f\" flags=0\n"},
    {"HistoryFiles", [&](MsSccProject &p) { return p.HistoryFiles(three, 3); },
     "History n=3 \"a.q3m\" \"b.q3m\" \"c.q3m\" flags=0\n"},
    {"Properties", [](MsSccProject &p) { return p.Properties("f"); }, "Properties \"f\"\n"},
    {"Rename", [](MsSccProject &p) { return p.Rename("old", "new") ? 0 : 1; }, "Rename \"old\" \"new\"\n"},
  };
  // One project serves the whole table. The Open row comes first, so the rows after it work on an
  // open project; keep it at the top.
  MsSccProject project(provider);
  for (const Case &c : cases)
  {
    ClearLog();
    EXPECT_EQ(c.call(project), 0) << c.name;
    EXPECT_EQ(Log(), c.expected) << c.name;
  }
}

TEST_F(SccProject, StatusBitsAndTheUnknownStatus)
{
  // The rows tie each answer to its bit: 0x1 is controlled, 0x40 deleted and 0x1000 checked out.
  // For example 0x41 is controlled and deleted, so IsControlledNotDeleted is false, and 0x1040 is
  // checked out without being controlled.
  struct Case
  {
    int status;
    bool controlled, checkedOut, deleted, controlledNotDeleted;
  };
  // -1 has every bit set: it must still read as "not controlled".
  const Case cases[] = {
    {-1, false, false, false, false},     {0, false, false, false, false},
    {0x1, true, false, false, true},      {0x41, true, false, true, false},
    {0x1001, true, true, false, true},    {0x1040, false, true, true, false},
  };
  MsSccProject project(provider);
  for (const Case &c : cases)
  {
    StandInGetControl()->status = c.status;
    // The raw value comes back even when it is -1; only the yes-or-no questions below treat that
    // value specially.
    EXPECT_EQ(project.GetStatus("f"), c.status);
    EXPECT_EQ(project.IsControlled("f"), c.controlled) << c.status;
    EXPECT_EQ(project.IsCheckedOut("f"), c.checkedOut) << c.status;
    EXPECT_EQ(project.IsDeleted("f"), c.deleted) << c.status;
    EXPECT_EQ(project.IsControlledNotDeleted("f"), c.controlledNotDeleted) << c.status;
  }
  ClearLog();
  // The starting 7 differs from the status 1 set below, so finding 1 in both places proves that
  // QueryInfo filled the whole array.
  int status[2] = {7, 7};
  const char *files[] = {"a", "b"};
  StandInGetControl()->status = 0x1;
  EXPECT_EQ(project.QueryInfo(files, 2, status), 0);
  EXPECT_EQ(status[0], 1);
  EXPECT_EQ(status[1], 1);
  EXPECT_EQ(Log(), "QueryInfo n=2 \"a\" \"b\"\n");
}

TEST_F(SccProject, FolderStatus)
{
  MsSccProject project(provider);
  EXPECT_FALSE(project.IsDirControlled("C:\\w")); // status left unknown
  StandInGetControl()->dirStatus = 0x1;
  EXPECT_TRUE(project.IsDirControlled("C:\\w"));
}

TEST(SccProjectWithoutDirQuery, AFolderCountsAsControlled)
{
  StandInReset();
  SccEntryPoints entries = StandInEntryPoints();
  // This entry point is optional: the table still loads without it. IsDirControlled then answers
  // true by itself and calls nothing, as the empty log shows. The test does without the fixture
  // because the table has to be changed before it is loaded.
  entries.DirQueryInfo = nullptr;
  SccProvider provider;
  ASSERT_EQ(provider.UseEntryPoints(entries), SccLoadOk);
  MsSccProject project(provider);
  ClearLog();
  EXPECT_TRUE(project.IsDirControlled("C:\\w"));
  EXPECT_EQ(Log(), "");
}

TEST_F(SccProject, TextsLongerThanTheLimitsAreCut)
{
  // Each text is longer than its field: a user name keeps 31 characters, the other three keep 300.
  // The log is compared too, because the provider must receive the cut texts and not just the
  // getters return them.
  const std::string user(40, 'u'), name(400, 'n'), local(400, 'l'), aux(400, 'a');
  MsSccProject project(provider);
  ClearLog();
  EXPECT_EQ(project.OpenProject(name.c_str(), local.c_str(), aux.c_str(), user.c_str()), 0);
  EXPECT_EQ(std::string(project.GetUserName()), user.substr(0, 31));
  EXPECT_EQ(std::string(project.GetProjectName()), name.substr(0, 300));
  EXPECT_EQ(std::string(project.GetLocalPath()), local.substr(0, 300));
  EXPECT_EQ(std::string(project.GetAuxPath()), aux.substr(0, 300));
  EXPECT_EQ(Log(), "OpenProject user=\"" + user.substr(0, 31) + "\" proj=\"" + name.substr(0, 300) + "\" local=\"" +
                     local.substr(0, 300) + "\" aux=\"" + aux.substr(0, 300) + "\" comment=\"\" flags=0\n");

  // The provider's project dialog may write a long name: it is kept within its field.
  memset(StandInGetControl()->chosenProject, 'c', 399);
  // The 399 characters from the dialog must come back as 300, the same limit as for a name passed
  // in by the caller.
  EXPECT_EQ(project.BrowseAndOpen(nullptr, nullptr, nullptr, user.c_str()), 0);
  EXPECT_EQ(std::string(project.GetProjectName()), std::string(300, 'c'));
}

TEST_F(SccProject, WithoutAUserTheSystemUserNameIsUsed)
{
  MsSccProject project(provider);
  EXPECT_EQ(project.OpenProject("$/p", "C:\\w", "", nullptr), 0);
  // The name depends on the machine, so only its bounds can be checked: not empty, and within the
  // 31 characters of the field.
  EXPECT_GT(strlen(project.GetUserName()), 0u);
  EXPECT_LE(strlen(project.GetUserName()), 31u);
}

TEST_F(SccProject, BrowseAndOpenTakesTheChosenProject)
{
  MsSccProject project(provider);
  strcpy(StandInGetControl()->chosenProject, "$/chosen");
  ClearLog();
  // Two provider calls are expected. GetProjPath gets "" for the null name and auxiliary path, and
  // the name it chooses is then what OpenProject receives.
  EXPECT_EQ(project.BrowseAndOpen(nullptr, "C:\\w", nullptr, "eve"), 0);
  EXPECT_TRUE(project.IsOpened());
  EXPECT_STREQ(project.GetProjectName(), "$/chosen");
  EXPECT_EQ(Log(), "GetProjPath user=\"eve\" proj=\"\" local=\"C:\\w\" aux=\"\" change=1\n"
                   "OpenProject user=\"eve\" proj=\"$/chosen\" local=\"C:\\w\" aux=\"\" comment=\"\" flags=0\n");

  // Browsing again closes the open project first; a cancelled dialog opens nothing.
  StandInGetControl()->browseResult = -16;
  ClearLog();
  // The local path is "" in the log although "C:\\w" was used before: a null argument does not
  // fall back on the values of the earlier open.
  EXPECT_EQ(project.BrowseAndOpen(nullptr, nullptr, nullptr, "eve"), -16);
  EXPECT_FALSE(project.IsOpened());
  EXPECT_EQ(Log(), "CloseProject\nGetProjPath user=\"eve\" proj=\"\" local=\"\" aux=\"\" change=1\n");
  // The dialog result is still -16 here, so a true answer does not tell whether a project is open;
  // ask IsOpened for that.
  EXPECT_TRUE(project.TryBrowseAndOpen(nullptr, nullptr, nullptr, "eve"));

  // The chosen project failing to open still answers 0; IsOpened tells.
  StandInGetControl()->browseResult = 0;
  StandInGetControl()->openResult = -3;
  EXPECT_EQ(project.BrowseProject(), 0);
  EXPECT_FALSE(project.IsOpened());
}

void *TestWindow()
{
  // Static, so that its address stays valid after the return and is never null. Only the address
  // matters, not the value.
  static int window;
  return &window;
}

TEST_F(SccProject, CloneOpensTheSameProjectWithTheSameWindow)
{
  MsSccProject project(provider);
  // Set after construction, so the project's own Initialize ran without a window. The clone's
  // Initialize already has one, which is why its log line says "window".
  project.SetWindowFunction(&TestWindow);
  ASSERT_EQ(project.OpenProject("$/p", "C:\\w", "aux", "bob"), 0);
  ClearLog();
  // The clone makes its own Initialize and OpenProject calls with the values of the original. The
  // caller owns it and ends it with Delete, which closes and uninitialises the clone alone; the
  // original stays open.
  SccFunctions *clone = project.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsOpened());
  EXPECT_STREQ(clone->GetProjectName(), "$/p");
  EXPECT_EQ(clone->Diff("f"), 0);
  clone->Delete();
  EXPECT_EQ(Log(), "Initialize window caller\n"
                   "OpenProject user=\"bob\" proj=\"$/p\" local=\"C:\\w\" aux=\"aux\" comment=\"\" flags=0\n"
                   "Diff window \"f\" flags=0\n"
                   "CloseProject\nUninitialize\n");

  // When the clone cannot open the project, Clone gives null, so the caller has nothing to delete.
  StandInGetControl()->openResult = -3;
  EXPECT_EQ(project.Clone(), nullptr);
}

TEST(SccProviderLoad, ASecondLoadGivesZero)
{
  StandInReset();
  SccProvider provider;
  EXPECT_FALSE(provider.IsLoaded());
  ASSERT_EQ(provider.UseEntryPoints(StandInEntryPoints()), SccLoadOk);
  EXPECT_TRUE(provider.IsLoaded());
  EXPECT_EQ(provider.Load(), SccLoadOk);
  // A provider that is already loaded answers at once and ignores the new path, so Path below
  // stays null instead of naming "elsewhere.dll".
  EXPECT_EQ(provider.Load("elsewhere.dll"), SccLoadOk);
  EXPECT_EQ(provider.Path(), nullptr);
}

TEST(SccProviderLoad, ATableWithoutARequiredEntryPointIsRefused)
{
  SccEntryPoints entries = StandInEntryPoints();
  // Checkout is required, unlike DirQueryInfo: without it the whole table is refused and the
  // provider stays unloaded.
  entries.Checkout = nullptr;
  SccProvider provider;
  EXPECT_EQ(provider.UseEntryPoints(entries), SccLoadMissingEntry);
  EXPECT_FALSE(provider.IsLoaded());
}

TEST(SccProviderLoad, AMissingLibraryGivesMinus101AndKeepsThePath)
{
  int result = 0;
  // A constructor cannot return a code, so the load result comes back through the pointer.
  SccProvider provider(&result, "no such provider.dll");
  EXPECT_EQ(result, SccLoadFailed);
  EXPECT_FALSE(provider.IsLoaded());
  EXPECT_STREQ(provider.Path(), "no such provider.dll");
}

#ifndef _WIN32
TEST(SccProviderLoad, WithoutARegistryTheProviderIsMissing)
{
  int result = 0;
  // No path is given, so the provider has to look one up. The result is SccLoadNoPath, distinct
  // from the SccLoadFailed of a path that was given but did not load.
  SccProvider provider(&result);
  EXPECT_EQ(result, SccLoadNoPath);
  EXPECT_FALSE(provider.IsLoaded());
}
#endif

// A project on a provider that did not load calls nothing and reports failures.
TEST(SccProjectWithoutProvider, NothingIsCalled)
{
  SccProvider provider;
  SccInitOptions options;
  MsSccProject project(provider, &options);
  EXPECT_EQ(options.result, SccErrInitializeFailed);
  EXPECT_EQ(project.OpenProject("$/p", "C:\\w", "", "u"), SccErrNotSupported);
  EXPECT_EQ(project.CheckOut("f", nullptr), SccErrNotSupported);
  EXPECT_EQ(project.GetStatus("f"), SccStatusUnknown);
  EXPECT_FALSE(project.Rename("a", "b"));
}

// The inert object and the defaults every implementation starts from.
TEST(SccFunctionsDefaults, DoNothing)
{
  SccFunctions &inert = DefaultSccFunctions();
  // Holds only while no earlier test in the same program has pointed CurrentSccFunctions at
  // another object.
  EXPECT_EQ(CurrentSccFunctions, &inert);
  const char *files[] = {"a"};
  int status[1] = {5};
  EXPECT_EQ(inert.OpenProject("p", "l", "a", "u"), 0);
  EXPECT_EQ(inert.CloseProject(), 0);
  EXPECT_FALSE(inert.IsOpened());
  EXPECT_FALSE(inert.TryBrowseAndOpen("p", "l", "a", "u"));
  EXPECT_EQ(inert.CheckOutFiles(files, 1, nullptr), 0);
  // Unlike the operations above, which answer 0, this query reports -1 and leaves the caller's
  // array alone, so the 5 must survive.
  EXPECT_EQ(inert.QueryInfo(files, 1, status), -1);
  EXPECT_EQ(status[0], 5);
  EXPECT_EQ(inert.GetStatus("a"), -1);
  EXPECT_FALSE(inert.IsControlledNotDeleted("a"));
  // Null here, where an MsSccProject that was never opened gives ""; callers that use the
  // interface must be ready for both.
  EXPECT_EQ(inert.GetLocalPath(), nullptr);
  EXPECT_EQ(inert.Clone(), nullptr);
  EXPECT_TRUE(inert.IsDirControlled("d"));
  EXPECT_FALSE(inert.Rename("a", "b"));
}

TEST(SccFunctionsDefaults, OpenProjectForwardsToOpenProjectEx)
{
  struct Recorder final : SccFunctions
  {
    std::string seen;
    // Must not be called on the object below: it is a local variable, and deleting it would be
    // undefined behaviour.
    void Delete(uint32_t) override { delete this; }
    // The arguments arrive in another order than OpenProject takes them: the auxiliary path moves
    // to the front, and flags of 0 go in before the user. The text in seen records that order.
    int OpenProjectEx(const char *aux, const char *name, const char *local, int flags, const char *user) override
    {
      seen = std::string(aux) + "|" + name + "|" + local + "|" + std::to_string(flags) + "|" + user;
      return 7;
    }
    bool IsControlled(const char *) override { return true; }
    bool IsDeleted(const char *file) override { return file[0] == 'd'; }
  } recorder;
  EXPECT_EQ(recorder.OpenProject("name", "local", "aux", "user"), 7);
  EXPECT_EQ(recorder.seen, "aux|name|local|0|user");
  // The default combines the two overridden questions. "kept" is controlled and not deleted, while
  // "dropped" starts with 'd' and so counts as deleted.
  EXPECT_TRUE(recorder.IsControlledNotDeleted("kept"));
  EXPECT_FALSE(recorder.IsControlledNotDeleted("dropped"));
}

} // namespace
