// Source control on request: neutral answers until a project is needed, one project
// dialog per connection (again after a cancel), and clones that outlive the original.

#include "materialhost/SccAtRequest.hpp"

#include "scc/StandInProvider.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{

/// What the fake projects saw, for all of them together.
struct FakeRecord
{
  // Created and deleted are compared to show that no project is leaked or deleted twice.
  int created = 0;
  int deleted = 0;
  int browsed = 0;
  // Set by the test, not recorded: 0 accepts the dialog, and the 1 used below counts as a cancel.
  int browseResult = 0;
  std::string calls;
};
// Global because NewFake is a plain function and can carry no state of its own. The tests that use
// the fakes assign a fresh record first, or counts would run on from one test to the next.
FakeRecord TheRecord;

/// A project whose dialog answers TheRecord.browseResult and whose check-out gives 7.
class FakeProject final : public SccFunctions
{
public:
  FakeProject() { ++TheRecord.created; }
  ~FakeProject() { ++TheRecord.deleted; }
  // The object frees itself, so it must come from new and must not be touched after this call.
  void Delete(uint32_t) override { delete this; }
  int BrowseProject() override
  {
    ++TheRecord.browsed;
    return TheRecord.browseResult;
  }
  int CheckOut(const char *file, const char *comment) override
  {
    TheRecord.calls += std::string("CheckOut ") + file + "\n";
    // Neither 0 nor the -50 of an unconnected object, so a 7 proves that the call reached the
    // project.
    return 7;
  }
  // The opposite of the unconnected answer, which lets a test tell who replied.
  bool IsControlled(const char *) override { return false; }
};

SccFunctions *NewFake(SccProvider &, SccWindowFunction)
{
  // Each call makes a new project, and the caller has to end it with Delete.
  return new FakeProject;
}

struct Answer
{
  const char *operation;
  // A std::function and not a plain function pointer, because some of the calls capture the files
  // and status arrays.
  std::function<int(SccAtRequest &)> call;
  int expected;
};

TEST(SccAtRequest, UnconnectedAnswersWithoutAProvider)
{
  TheRecord = FakeRecord();
  SccProvider provider; // nothing loaded
  SccAtRequest scc(provider, nullptr, &NewFake);
  const char *files[] = {"a", "b"};
  // Filled with a value that is not an expected answer, to show later that a failed QueryInfo
  // leaves the array alone.
  int status[2] = {5, 5};
  // All calls run in turn on one object, so none may connect it as a side effect. Queries get
  // harmless answers, such as opened and controlled but not checked out, while operations that
  // need a project give -50. Text answers are compared by length, where 0 is an empty string.
  const Answer answers[] = {
      {"IsOpened", [](SccAtRequest &s) { return int(s.IsOpened()); }, 1},
      {"IsControlled", [](SccAtRequest &s) { return int(s.IsControlled("a")); }, 1},
      {"IsCheckedOut", [](SccAtRequest &s) { return int(s.IsCheckedOut("a")); }, 0},
      {"IsDeleted", [](SccAtRequest &s) { return int(s.IsDeleted("a")); }, 0},
      {"IsControlledNotDeleted", [](SccAtRequest &s) { return int(s.IsControlledNotDeleted("a")); }, 1},
      {"IsDirControlled", [](SccAtRequest &s) { return int(s.IsDirControlled("d")); }, 0},
      {"GetStatus", [](SccAtRequest &s) { return s.GetStatus("a"); }, -1},
      {"GetUserName", [](SccAtRequest &s) { return int(std::string(s.GetUserName()).size()); }, 0},
      {"GetProjectName", [](SccAtRequest &s) { return int(std::string(s.GetProjectName()).size()); }, 0},
      {"GetLocalPath", [](SccAtRequest &s) { return int(std::string(s.GetLocalPath()).size()); }, 0},
      {"GetAuxPath", [](SccAtRequest &s) { return int(std::string(s.GetAuxPath()).size()); }, 0},
      {"QueryInfo", [&](SccAtRequest &s) { return s.QueryInfo(files, 2, status); }, -1},
      {"OpenProjectEx", [](SccAtRequest &s) { return s.OpenProjectEx("x", "$/p", "w", 0, "u"); }, 0},
      {"TryBrowseAndOpen", [](SccAtRequest &s) { return int(s.TryBrowseAndOpen("$/p", "w", "x", "u")); }, 0},
      {"Rename", [](SccAtRequest &s) { return int(s.Rename("a", "b")); }, 0},
      {"CloseProject", [](SccAtRequest &s) { return s.CloseProject(); }, 0},
      {"BrowseProject", [](SccAtRequest &s) { return s.BrowseProject(); }, 0},
      {"OpenProject", [](SccAtRequest &s) { return s.OpenProject("$/p", "w", "x", "u"); }, -50},
      {"BrowseAndOpen", [](SccAtRequest &s) { return s.BrowseAndOpen("$/p", "w", "x", "u"); }, -50},
      {"GetLatestVersionFiles", [&](SccAtRequest &s) { return s.GetLatestVersionFiles(files, 2); }, -50},
      {"GetLatestVersion", [](SccAtRequest &s) { return s.GetLatestVersion("a"); }, -50},
      {"GetLatestVersionDir", [](SccAtRequest &s) { return s.GetLatestVersionDir("d", true); }, -50},
      {"CheckOutFiles", [&](SccAtRequest &s) { return s.CheckOutFiles(files, 2, "c"); }, -50},
      {"CheckOut", [](SccAtRequest &s) { return s.CheckOut("a", "c"); }, -50},
      {"CheckInFiles", [&](SccAtRequest &s) { return s.CheckInFiles(files, 2, "c"); }, -50},
      {"CheckIn", [](SccAtRequest &s) { return s.CheckIn("a", "c"); }, -50},
      {"UndoCheckOutFiles", [&](SccAtRequest &s) { return s.UndoCheckOutFiles(files, 2); }, -50},
      {"UndoCheckOut", [](SccAtRequest &s) { return s.UndoCheckOut("a"); }, -50},
      {"AddFiles", [&](SccAtRequest &s) { return s.AddFiles(files, 2, "c"); }, -50},
      {"Add", [](SccAtRequest &s) { return s.Add("a", "c"); }, -50},
      {"RemoveFiles", [&](SccAtRequest &s) { return s.RemoveFiles(files, 2, "c"); }, -50},
      {"Remove", [](SccAtRequest &s) { return s.Remove("a", "c"); }, -50},
      {"Diff", [](SccAtRequest &s) { return s.Diff("a"); }, -50},
      {"HistoryFiles", [&](SccAtRequest &s) { return s.HistoryFiles(files, 2); }, -50},
      {"History", [](SccAtRequest &s) { return s.History("a"); }, -50},
      {"Properties", [](SccAtRequest &s) { return s.Properties("a"); }, -50},
  };
  for (const Answer &answer : answers) EXPECT_EQ(answer.call(scc), answer.expected) << answer.operation;
  EXPECT_EQ(status[0], 5);

  // No project was ever made, so no dialog was shown; a clone is as unconnected.
  SccFunctions *clone = scc.Clone();
  // A check-out needs a project, so -50 shows that the clone has none either.
  EXPECT_EQ(clone->CheckOut("a", nullptr), -50);
  clone->Delete();
  // Nothing was created, so the factory was not called even by the operations that failed.
  EXPECT_EQ(TheRecord.created, 0);
  EXPECT_FALSE(scc.IsConnected());
}

TEST(SccAtRequest, BrowsesOnceForManyOperationsAndAgainAfterACancel)
{
  TheRecord = FakeRecord();
  StandInReset();
  SccProvider provider;
  // The provider needs its entry points first; with an empty one the check-outs below would give
  // -50 without showing a dialog, as in the test above.
  ASSERT_EQ(provider.UseEntryPoints(StandInEntryPoints()), SccLoadOk);
  {
    // The inner scope destroys scc before the last count of deleted projects.
    SccAtRequest scc(provider, nullptr, &NewFake);
    // Queries never connect.
    EXPECT_TRUE(scc.IsControlled("a"));
    EXPECT_EQ(TheRecord.created, 0);

    TheRecord.browseResult = 1; // the user cancels the provider's dialog
    EXPECT_EQ(scc.CheckOut("a", nullptr), -50);
    // The check-out and the close show two dialogs between them: a cancel is not remembered, so
    // the next call that needs a project asks again.
    EXPECT_EQ(scc.CloseProject(), 0);
    EXPECT_EQ(TheRecord.browsed, 2);
    // A project whose dialog was cancelled is deleted at once and not kept for the next attempt.
    EXPECT_EQ(TheRecord.deleted, 2);

    TheRecord.browseResult = 0;
    // The first check-out connects and the other two reuse its project, so the dialog count goes
    // from 2 to 3 and no further.
    for (const char *file : {"a", "b", "c"}) EXPECT_EQ(scc.CheckOut(file, nullptr), 7);
    EXPECT_EQ(TheRecord.browsed, 3);
    EXPECT_EQ(TheRecord.calls, "CheckOut a\nCheckOut b\nCheckOut c\n");
    // Connected, the queries are the project's.
    EXPECT_FALSE(scc.IsControlled("a"));
    // Two cancelled projects and the one that was kept.
    EXPECT_EQ(TheRecord.created, 3);
  }
  // The kept project is deleted together with the object that owns it.
  EXPECT_EQ(TheRecord.deleted, 3);
}

TEST(SccAtRequest, CloneOfAConnectedObjectOutlivesTheOriginal)
{
  StandInReset();
  // Chooses the project in advance; the clone has to report this same path at the end.
  strcpy(StandInGetControl()->chosenProject, "$/mats");
  SccProvider provider;
  ASSERT_EQ(provider.UseEntryPoints(StandInEntryPoints()), SccLoadOk);
  SccFunctions *original = new SccAtRequest(provider);
  // This connects the original; without it the clone would be of an unconnected object and the
  // test would prove nothing.
  ASSERT_EQ(original->GetLatestVersion("m.kgmat"), 0);
  SccFunctions *clone = original->Clone();
  // Deleted before the clone is first used, so anything the clone merely borrowed from it would be
  // gone by now.
  original->Delete();
  // Empties the log, so that the text compared below holds only what the clone caused.
  StandInGetControl()->log[0] = 0;

  EXPECT_EQ(clone->CheckOut("m.kgmat", "c"), 0);
  EXPECT_STREQ(clone->GetProjectName(), "$/mats");
  EXPECT_TRUE(clone->IsOpened());
  clone->Delete();
  // The exact text shows that the clone checked out without opening a project again, and that its
  // own Delete closes the project and then shuts the provider down.
  EXPECT_EQ(std::string(StandInGetControl()->log),
            "Checkout n=1 \"m.kgmat\" comment=\"c\" flags=0\nCloseProject\nUninitialize\n");
}

} // namespace
