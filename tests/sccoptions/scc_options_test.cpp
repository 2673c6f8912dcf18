// The first use of the source-control commands with the stand-in provider registered,
// through the interpreter: the provider's project dialog, then the options dialog, which
// the window driver reads and changes; the confirmation questions (No keeps the pending
// comment); an operation switched off in the options; the log lines on the standard
// output; Cancel at a question, which shows the options again, and Cancel there, which
// turns source control off. One scenario per process: the first use happens once.

#include "common/WindowDriver.hpp"
#include "scripthost/program/ScriptLibraries.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "windows/StandInRegistration.hpp"

#include "El/Evaluator/GameState.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

constexpr const char *OptionsTitle = "Script Source Control settings";
/// The item of a message box that shows its text.
constexpr int MessageTextId = 0xFFFF;

std::string ReadAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(SourceSafeFirstUse, OptionsQuestionsAndLogLines)
{
  RegisteredStandIn standIn;
  UnlGameState state;
  GameVarSpace space;
  RegisterScriptLibraries(state);

  // The log lines go to the standard output handle: a file for the time of the test.
  std::string outPath = ProgramFolder() + "scc_options_stdout.txt";
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  HANDLE savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, out);

  std::string checks, listQuestion, fileQuestion, secondTitle;
  WindowDriver driver([&](WindowDriver &d) {
    HWND options = d.WaitForWindow(OptionsTitle);
    for (int id : {1000, 1001, 1002, 1003, 1004, 1016, 1100, 1101, 1102, 1103})
      checks += IsDlgButtonChecked(options, id) == BST_CHECKED ? '1' : '0';
    d.Click(options, 1016); // "Output commands to console" on
    d.Click(options, 1004); // "Enable recursive operations" off
    d.Press(options, IDOK);
    HWND ask = d.WaitForWindow("CheckIn");
    listQuestion = d.Text(ask, MessageTextId);
    d.Press(ask, IDNO);
    d.WaitClosed(ask);
    ask = d.WaitForWindow("CheckIn");
    fileQuestion = d.Text(ask, MessageTextId);
    d.Press(ask, IDYES);
    d.Press(d.WaitForWindow("Remove"), IDCANCEL);
    HWND again = d.WaitForWindow(OptionsTitle);
    secondTitle = d.Text(again, IDCANCEL);
    d.Press(again, IDCANCEL);
  });
  // A check-in answered with No leaves the comment for the next one; check-outs and
  // gets are not asked about at the default level; the recursive get is switched off.
  state.BeginContext(&space);
  GameValue result = state.EvaluateText(R"(_a = SSIsActive; SSComment "fix";
      [_a, SSCheckIn ["c.txt", "d.txt"], SSCheckIn "b.txt", SSCheckOut "a.txt", SSGetLatestVersionDirRecursive "d1",
       SSGetLatestVersionDir "d2", SSRemove "e.txt", SSIsActive, SSIsCanceled, SSCheckIn "f.txt",
       SSGetProjectFolder])");
  state.EndContext();
  driver.Join();
  SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  CloseHandle(out);

  // Defaults: the first five operations enabled, no log, "Prompt Check In".
  EXPECT_EQ(checks, "1111100100");
  EXPECT_EQ(listQuestion, "CheckIn [\"c.txt\",\"d.txt\"]");
  EXPECT_EQ(fileQuestion, "CheckIn \"b.txt\"");
  EXPECT_EQ(secondTitle, "Cancel - Disable SS commands");
  // Skipped operations report success; after Cancel in the options source control is off.
  EXPECT_EQ(std::string(result.GetText().Data()), R"([false,true,true,true,true,true,true,true,true,true,""])");
  EXPECT_EQ(ReadAll(outPath), "(SourceSafe) CheckIn \"b.txt\"\r\n"
                              "(SourceSafe) CheckOut \"a.txt\"\r\n"
                              "(SourceSafe) GetLatestVersionDir \"d2\"\r\n");

  StandInControl *control = standIn.Control();
  ASSERT_NE(control, nullptr);
  std::string log = control->log;
  // The provider's project dialog came first.
  EXPECT_EQ(log.substr(0, log.find('\n')), "Initialize caller");
  EXPECT_NE(log.find("\nGetProjPath "), std::string::npos) << log;
  size_t calls = log.find("\nCheckin ");
  ASSERT_NE(calls, std::string::npos) << log;
  EXPECT_EQ(log.substr(calls), "\nCheckin n=1 \"b.txt\" comment=\"fix\" flags=0\n"
                               "Checkout n=1 \"a.txt\" comment=\"\" flags=0\n"
                               "Get n=1 \"d2\" flags=1\n"
                               "CloseProject\n"
                               "Uninitialize\n");
  CloseSourceControl();
  DeleteFileA(outPath.c_str());
}

} // namespace
