// The numbered steps of a run over recording stand-ins: which steps follow which, what
// each one asks, and the result step's reports, actions and clean-up.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "common/TempFolder.hpp"
#include "FakeServices.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupSteps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// Tests the setup's step machine: each CSetupObject::Step call runs the code in _stepCode and
// moves on to the next. FakeSteps takes the place of the real services, logging most calls as text
// and answering from flags that a test sets first. RunSteps drives Step until it returns false and
// turns the visited codes into one string; the fake wizard adds its own codes to the same trace
// vector, so nested and outer steps read as one sequence. Message boxes are read back from the
// fixture's services object, and the globals set up for a test are put back afterwards.
std::string Narrow(const WString &text) { return WideToUtf8(text); }

/// Records every call; the wizard drives the steps as the setup page's timer does.
class FakeSteps : public ISetupSteps
{
public:
  // Both arguments are kept as references, so the setup and the trace must outlive the fake. The
  // trace must also be the vector handed to RunSteps, or the codes run inside the wizard would be
  // missing from the compared string.
  explicit FakeSteps(CSetupObject &setup, std::vector<int> &trace) : _setup(setup), _trace(trace) {}

  std::vector<std::string> calls;
  // The defaults describe an undisturbed run: rights granted, setup loaded, product not yet
  // installed, wizard completed. Only the disc request is refused unless a test changes it.
  bool rights = true, loads = true, keyExists = false, wizardFinishes = true, discInserted = false;
  int runnerPolls = 2; ///< RunProgramsStep reports busy this many times
  int resultOnLoad = 0;
  std::vector<int> ticks; ///< chosen states the result dialog stores
  std::vector<std::string> existing;

  // The comma operator logs the call first and then yields the flag; the other one-line answers
  // below work the same way.
  bool HasInstallRights() override { return Call("rights"), rights; }
  bool LoadSetup() override
  {
    Call("load");
    // The result code is stored even when loading fails, which lets a test pair loads = false with
    // a particular reason such as ResultAlreadyRunning.
    _setup._resultCode = resultOnLoad;
    return loads;
  }
  bool ProductKeyExists() override { return Call("key?"), keyExists; }
  bool RunWizard() override
  {
    Call("wizard");
    // A cancelled wizard leaves _stepCode alone and adds nothing to the trace, so the expected run
    // is "0 1 100 999" without any of the inner codes.
    if (!wizardFinishes) return false;
    // This runs inside the Step call for code 1. The wizard sets code 10 itself and then calls
    // Step again on the same object, so Step has to tolerate being re-entered.
    _setup._stepCode = 10;
    for (;;)
    {
      _trace.push_back(_setup._stepCode);
      // Stops as soon as code 100 is reached, without recording or running it. RunSteps records
      // 100 once the outer Step has returned; recording it here too would turn the expected "100"
      // into "100 ...".
      if (!_setup.Step() || _setup._stepCode == 100) break;
    }
    return true;
  }
  bool AskForDisc(const CCdRom &disc, WString &root) override
  {
    Call("disc " + Narrow(disc._volumeLabel));
    if (discInserted) root = u"N:\\";
    return discInserted;
  }
  void ShowResultDialog() override
  {
    Call("result dialog");
    // Entry i is the tick of result action i: {1, 0} starts the first action and leaves out the
    // second. With no ticks the states stay as they were.
    for (size_t i = 0; i < ticks.size(); ++i) _setup._chosenStates[i] = ticks[i];
  }
  void InstallDirectX() override { Call("directx"); }
  void InstallOpenAL() override { Call("openal"); }
  void AddFirewallExceptions() override { Call("firewall"); }
  void CreateStartMenuShortcuts() override { Call("start menu"); }
  void WriteRegistry() override { Call("registry"); }
  void AddToGameExplorer() override { Call("game explorer"); }
  // The counter is tested before it is lowered: 2 and 1 answer false, 0 answers true, so the third
  // poll reports the end. Polls are not logged in calls, so their number never affects the
  // expected lists.
  bool RunProgramsStep() override { return runnerPolls-- <= 0; }
  void WaitForRunner() override { Call("wait runner"); }
  void CreateDesktopShortcuts() override { Call("desktop"); }
  void CreateSendToShortcuts() override { Call("send to"); }
  void StartProgram(const WString &program, const WString &commandLine, const WString &folder) override
  {
    // The brackets keep an empty command line visible, as in "start C:\Games\Demo\tool.exe [] in
    // C:\Games\Demo\".
    Call("start " + Narrow(program) + " [" + Narrow(commandLine) + "] in " + Narrow(folder));
  }
  void OpenDocument(const WString &file, const WString &folder) override
  {
    Call("open " + Narrow(file) + " in " + Narrow(folder));
  }
  bool RunAndWait(const WString &program) override { return Call("wait " + Narrow(program)), true; }
  bool FileExists(const WString &path) override
  {
    // Only exact spellings listed in existing count as present. The query is not logged, so
    // looking for a file leaves the expected calls unchanged.
    return std::find(existing.begin(), existing.end(), Narrow(path)) != existing.end();
  }
  void RemoveFile(const WString &path) override { Call("delete " + Narrow(path)); }
  void RemoveEmptyFolder(const WString &path) override { Call("rmdir " + Narrow(path)); }
  void Restart() override { Call("restart"); }
  // The returned value becomes the next step code, so a hook leads straight to the result step:
  // "1000 100 999".
  int HookStep(int code) override { return Call("hook " + std::to_string(code)), 100; }

private:
  void Call(const std::string &name) { calls.push_back(name); }
  CSetupObject &_setup;
  std::vector<int> &_trace;
};

/// Runs the steps to the end as the application does; the codes run, a repeated code
/// shown once followed by "...".
std::string RunSteps(CSetupObject &setup, std::vector<int> &trace)
{
  for (;;)
  {
    trace.push_back(setup._stepCode);
    if (!setup.Step()) break;
  }
  // The last Step returns false after it has already changed the code, so the loop has not seen
  // the final 999. A run started at 999 records it twice and reads "999 ...".
  trace.push_back(setup._stepCode);
  std::string text;
  for (size_t i = 0; i < trace.size(); ++i)
  {
    if (i && trace[i] == trace[i - 1])
    {
      // The check keeps a long repeat to a single mark: 48, 48, 48 becomes "48 ...". A different
      // code afterwards ends the mark, so a later repeat gets one of its own.
      if (!text.ends_with(" ...")) text += " ...";
      continue;
    }
    text += (text.empty() ? "" : " ") + std::to_string(trace[i]);
  }
  return text;
}

class StepDispatcher : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each identifier gets itself as its text, for example
    // "SETUP_STR_NO_ACCESS,SETUP_STR_NO_ACCESS". A box's text therefore names the string that was
    // looked up, and the tests need no real wording.
    std::string csv = "LANGUAGE,English\n";
    for (const char *key : {"SETUP_STR_NO_ACCESS", "SETUP_STR_ALREADY_INSTALLED", "SETUP_STR_RESULT_CANCELUSER",
                            "SETUP_STR_RESULT_ERROR", "SETUP_STR_RESULT_INTERERR", "SETUP_STR_RESULT_RESTART",
                            "SETUP_STR_RESULT_DIRECTX_ERROR", "SETUP_STR_RESULT_OK"})
      csv += std::string(key) + "," + key + "\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
    GLanguage = "English";
    // The product name is also part of the temporary folder "Demo - Installer" that two tests
    // create below temp; changing it here means changing it there.
    GProductName = u"Demo";
    services.temp = AnsiToWide(dir.Path("temp\\"));
    setup._steps = &steps;
    setup._installFolder = u"C:\\Games\\Demo";
    setup._sourceFolder = AnsiToWide(dir.Path("source\\"));
  }
  void TearDown() override
  {
    // The tables, product name and language suffix are globals that outlive the fixture. Without
    // this, the ".german" suffix set by ResultActions would carry over into later tests.
    ClearStringtables();
    GProductName = u"Application";
    GLanguageSuffix.clear();
  }

  std::string Run() { return RunSteps(setup, trace); }
  std::vector<std::string> Boxes() const
  {
    std::vector<std::string> keys;
    for (const auto &box : services.boxes) keys.push_back(Narrow(box.text));
    return keys;
  }
  void AddAction(const char *line)
  {
    setup._resultActions.push_back(std::make_unique<WString>(Utf8ToWide(line)));
  }

  TempFolder dir;
  // Boxes from separately built CSetupObject instances arrive here too, which is why loops over
  // cases clear services.boxes and set services.answer before each run.
  FakeInstallerServices services;
  CSetupObject setup;
  std::vector<int> trace;
  FakeSteps steps{setup, trace};
};

using Calls = std::vector<std::string>;

TEST_F(StepDispatcher, AWholeRunCopiesAFileInsideTheWizard)
{
  std::filesystem::create_directories(dir.Native("source"));
  dir.Write("source\\data.bin", "payload");
  std::string install = dir.Path("install");
  // Replaces the fixture's C:\Games\Demo, because this test really copies a file and the copy has
  // to land in the temporary folder.
  setup._installFolder = AnsiToWide(install);
  auto item = std::make_unique<CSetupFileItem>();
  item->_sourceName = u"data.bin";
  // Nothing here creates the sub folder; the copy step has to do that for the final read to
  // succeed.
  item->_destinationName = u"sub\\data.bin";
  setup._fileItems.push_back(std::move(item));
  setup._showResult = false;
  // Code 11 repeats because a file is queued. In StartCases, where no file items are added, the
  // same code appears once. The codes from 10 to 50 are recorded by the fake wizard, the rest by
  // RunSteps.
  EXPECT_EQ(Run(), "0 1 10 11 ... 12 20 25 28 30 40 45 48 ... 50 100 999");
  EXPECT_EQ(steps.calls, (Calls{"rights", "load", "key?", "wizard", "openal", "firewall", "start menu", "registry",
                                "game explorer", "wait runner"}));
  EXPECT_EQ(dir.Read("install\\sub\\data.bin"), "payload");
  EXPECT_TRUE(services.boxes.empty()) << testing::PrintToString(Boxes());
}

TEST_F(StepDispatcher, StartCases)
{
  struct Case
  {
    const char *name;
    bool rights, keyExists;
    // With the key present, force 0 asks and acts on answer, 1 continues without asking, and 2
    // also leaves out the wizard, so the trace goes from 0 directly to 10.
    int force, answer;
    const char *trace;
    std::vector<std::string> boxes;
    int result;
  } cases[] = {
      {"no rights", false, false, 0, 0, "0 100 999", {"SETUP_STR_NO_ACCESS", "SETUP_STR_RESULT_ERROR"}, 3},
      {"silent with the key skips the wizard", true, true, 2, 0, "0 10 11 12 20 25 28 30 40 45 48 ... 50 100 999",
       {}, 0},
      {"yes never asks", true, true, 1, 0, "0 1 10 11 12 20 25 28 30 40 45 48 ... 50 100 999", {}, 0},
      {"No to installed cancels", true, true, 0, MessageBoxFlags::ResultNo, "0 100 999",
       {"SETUP_STR_ALREADY_INSTALLED", "SETUP_STR_RESULT_CANCELUSER"}, 2},
      {"Yes to installed", true, true, 0, MessageBoxFlags::ResultYes,
       "0 1 10 11 12 20 25 28 30 40 45 48 ... 50 100 999", {"SETUP_STR_ALREADY_INSTALLED"}, 0},
  };
  for (const Case &c : cases)
  {
    // A new object for every case, since the previous run left its code at 999 and would stop at
    // once.
    CSetupObject one;
    std::vector<int> codes;
    FakeSteps fake(one, codes);
    fake.rights = c.rights;
    fake.keyExists = c.keyExists;
    one._steps = &fake;
    one._forceInstall = c.force;
    // This holds back the box for a successful run only: the cases without rights and with a No
    // answer still expect their error and cancel boxes.
    one._showResult = false;
    services.answer = c.answer;
    services.boxes.clear();
    std::string text = RunSteps(one, codes);
    EXPECT_EQ(text, c.trace) << c.name;
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
    EXPECT_EQ(one._resultCode, c.result) << c.name;
  }
}

TEST_F(StepDispatcher, StepCodesOutsideTheTable)
{
  struct Case
  {
    int code;
    const char *trace;
    Calls calls;
  } cases[] = {
      {1000, "1000 100 999", {"hook 1000"}},
      {1234, "1234 100 999", {"hook 1234"}},
      {-5, "-5 100 999", {}},
      {77, "77 100 999", {}},
      {999, "999 ...", {}},
  };
  for (const Case &c : cases)
  {
    CSetupObject one;
    std::vector<int> codes;
    FakeSteps fake(one, codes);
    one._steps = &fake;
    one._showResult = false;
    // Starting at the tested code skips the opening steps, so calls holds nothing but a possible
    // hook. 1000 and 1234 reach HookStep, while -5 and 77 go to 100 without any call.
    one._stepCode = c.code;
    EXPECT_EQ(RunSteps(one, codes), c.trace) << c.code;
    EXPECT_EQ(fake.calls, c.calls) << c.code;
  }
}

TEST_F(StepDispatcher, WizardCancelledAndDiscRefused)
{
  steps.wizardFinishes = false;
  EXPECT_EQ(Run(), "0 1 100 999");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"SETUP_STR_RESULT_CANCELUSER"}));
  EXPECT_EQ(setup._resultCode, 2);

  CSetupObject two;
  std::vector<int> codes;
  FakeSteps fake(two, codes);
  two._steps = &fake;
  // The file item stores the bare address of this object, so the disc has to exist for as long as
  // the steps may read the item.
  CCdRom disc;
  disc._volumeLabel = u"DISC2";
  auto item = std::make_unique<CSetupFileItem>();
  item->_disc = &disc;
  item->_sourceName = u"a.bin";
  two._fileItems.push_back(std::move(item));
  services.boxes.clear();
  // The refusal happens at code 11, inside the wizard's loop. That loop ends at 100 and the wizard
  // still returns true, so the run finishes with the error box and not the cancel box.
  EXPECT_EQ(RunSteps(two, codes), "0 1 10 11 100 999");
  EXPECT_EQ(fake.calls, (Calls{"rights", "load", "key?", "wizard", "disc DISC2"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"SETUP_STR_RESULT_ERROR"}));
  // The refused item must not stay queued after the run has given up.
  EXPECT_TRUE(two._fileItems.empty());
}

TEST_F(StepDispatcher, ResultCodes)
{
  struct Case
  {
    int result, answer;
    std::vector<std::string> boxes;
    Calls calls;
  } cases[] = {
      {-1, MessageBoxFlags::ResultNo, {"SETUP_STR_RESULT_RESTART"}, {"delete C:\\Games\\Demo\\old.txt"}},
      {-1, MessageBoxFlags::ResultYes, {"SETUP_STR_RESULT_RESTART"}, {"restart", "delete C:\\Games\\Demo\\old.txt"}},
      {-2, 0, {"SETUP_STR_RESULT_DIRECTX_ERROR"},
       {"result dialog", "start C:\\Games\\Demo\\tool.exe [] in C:\\Games\\Demo\\", "delete C:\\Games\\Demo\\old.txt"}},
      {1, 0, {"SETUP_STR_RESULT_INTERERR"}, {"delete C:\\Games\\Demo\\old.txt"}},
      {3, 0, {"SETUP_STR_RESULT_ERROR"}, {"delete C:\\Games\\Demo\\old.txt"}},
  };
  for (const Case &c : cases)
  {
    CSetupObject one;
    std::vector<int> codes;
    FakeSteps fake(one, codes);
    one._steps = &fake;
    one._installFolder = u"C:\\Games\\Demo";
    one._resultActions.push_back(std::make_unique<WString>(u"E:+:D:tool.exe|Run"));
    fake.ticks = {1};
    // The tick is set in advance to show that it is not enough: for -1, 1 and 3 no dialog appears
    // and the action does not start. Only -2, the DirectX error, still offers the dialog and runs
    // tool.exe.
    one._chosenStates[0] = 1;
    // Removal is expected for every result here, and after "restart" when the user agrees to one.
    one._filesToRemove = {u"old.txt"};
    one._resultCode = c.result;
    one._stepCode = 100;
    services.answer = c.answer;
    services.boxes.clear();
    EXPECT_EQ(RunSteps(one, codes), "100 999") << c.result;
    EXPECT_EQ(Boxes(), c.boxes) << c.result;
    EXPECT_EQ(fake.calls, c.calls) << c.result;
  }
}

TEST_F(StepDispatcher, ResultActions)
{
  // %L in an action stands for this suffix. readme%L.txt becomes readme.german.txt if that exists,
  // otherwise readme.txt if that exists; when neither does, the suffixed name is opened.
  GLanguageSuffix = u".german";
  struct Case
  {
    // The first field selects run, open or wait, in either case of letter. The third gives the
    // base: D the install folder, S the source folder, X the text unchanged, A a built-in action
    // by name. With arguments, the command line repeats the quoted program path before them;
    // without, it is empty.
    const char *line;
    std::vector<std::string> existing;
    Calls calls;
  } cases[] = {
      {"E:+:D:tool.exe -x|Run tool", {}, {"start C:\\Games\\Demo\\tool.exe [\"C:\\Games\\Demo\\tool.exe\" -x] in C:\\Games\\Demo\\"}},
      {"e:+:d:tool.exe|Run tool", {}, {"start C:\\Games\\Demo\\tool.exe [] in C:\\Games\\Demo\\"}},
      {"O:+:D:readme%L.txt|Read", {"C:\\Games\\Demo\\readme.german.txt", "C:\\Games\\Demo\\readme.txt"},
       {"open C:\\Games\\Demo\\readme.german.txt in C:\\Games\\Demo\\"}},
      {"O:+:D:readme%L.txt|Read", {"C:\\Games\\Demo\\readme.txt"}, {"open C:\\Games\\Demo\\readme.txt in C:\\Games\\Demo\\"}},
      {"O:+:D:readme%L.txt|Read", {}, {"open C:\\Games\\Demo\\readme.german.txt in C:\\Games\\Demo\\"}},
      {"O:+:X:http://example|Web", {}, {"open http://example in "}},
      {"E:+:A:CREATEDESKTOP|Desktop", {}, {"desktop"}},
      {"E:+:a:CreateSendTo|Send to", {}, {"send to"}},
      {"E:+:A:unknown|Nothing", {}, {}},
      {"W:+:S:redist.exe|Redist", {}, {"wait C:\\src\\redist.exe"}},
  };
  for (const Case &c : cases)
  {
    CSetupObject one;
    std::vector<int> codes;
    FakeSteps fake(one, codes);
    one._steps = &fake;
    one._installFolder = u"C:\\Games\\Demo";
    one._sourceFolder = u"C:\\src\\";
    one._showResult = false;
    one._resultActions.push_back(std::make_unique<WString>(Utf8ToWide(c.line)));
    // An unticked second action in every case shows that states are matched to actions by
    // position; never.exe must not turn up in the calls.
    one._resultActions.push_back(std::make_unique<WString>(u"E:-:D:never.exe|Not ticked"));
    fake.ticks = {1, 0};
    fake.existing = c.existing;
    one._stepCode = 100;
    services.boxes.clear();
    RunSteps(one, codes);
    Calls expected = c.calls;
    // The dialog appears even though _showResult is false, and comes before any action because it
    // delivers the ticks.
    expected.insert(expected.begin(), "result dialog");
    EXPECT_EQ(fake.calls, expected) << c.line;
    // A program waited for is reported only when the result is shown.
    EXPECT_TRUE(services.boxes.empty()) << c.line;
  }
}

TEST_F(StepDispatcher, WaitedProgramAndShownResultGiveTheOkBox)
{
  AddAction("W:+:S:redist.exe|Redist");
  steps.ticks = {1};
  setup._stepCode = 100;
  Run();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"SETUP_STR_RESULT_OK"}));
}

TEST_F(StepDispatcher, AnotherInstallerOfTheProductIsLeftAlone)
{
  // Loading found the product locked: no box, nothing undone or removed, and the
  // temporary installer folder (the other one's) stays.
  steps.loads = false;
  steps.resultOnLoad = CSetupObject::ResultAlreadyRunning;
  // Gives the clean-up something to do, so that skipping it is noticeable: a removal would add a
  // "delete" entry to the calls.
  setup._filesToRemove = {u"old.txt"};
  std::filesystem::create_directories(dir.Native("temp\\Demo - Installer"));
  dir.Write("temp\\Demo - Installer\\left.txt", "x");
  EXPECT_EQ(Run(), "0 100 999");
  EXPECT_EQ(steps.calls, (Calls{"rights", "load"}));
  EXPECT_TRUE(services.boxes.empty()) << testing::PrintToString(Boxes());
  EXPECT_TRUE(dir.Exists("temp\\Demo - Installer\\left.txt"));
}

TEST_F(StepDispatcher, EndOfRunRemovalStaysInTheInstallFolder)
{
  setup._stepCode = 100;
  setup._showResult = false;
  // Only old.txt lies below C:\Games\Demo. The last entry begins inside but climbs out:
  // sub\..\..\y resolves to C:\Games\y, so looking only at the start of a path would let it
  // through.
  setup._filesToRemove = {u"old.txt", u"..\\other\\x.txt", u"C:\\Windows\\win.ini", u"sub\\..\\..\\y"};
  setup._foldersToRemove = {u"cache", u"..\\Games"};
  std::filesystem::create_directories(dir.Native("temp\\Demo - Installer"));
  dir.Write("temp\\Demo - Installer\\left.txt", "x");
  Run();
  // Files go before folders, since RemoveEmptyFolder can only succeed once the contents are gone.
  EXPECT_EQ(steps.calls, (Calls{"delete C:\\Games\\Demo\\old.txt", "rmdir C:\\Games\\Demo\\cache"}));
  // This folder is removed on disk together with the file in it and without passing through
  // FakeSteps, so it leaves no entry in calls.
  EXPECT_FALSE(dir.Exists("temp\\Demo - Installer"));
}

} // namespace
