// Lumaret.exe end to end: started as a user starts it, beside the stand-in plug-in
// mat.dll (tests/plugin/standin: it logs what the host calls and makes host calls of its
// own whenever it opens a file) and with the stand-in modelling application Korvane2.exe
// (tests/tools/korvane2.cpp). Every wait is bounded; the drivers end what still runs.

#include "common/TempFolder.hpp"
#include "common/PeerWait.hpp"
#include "common/WindowDriver.hpp"
#include "common/WinePath.hpp"
#include "materialhost/win32/PackagesWin32.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

/// Environment of the stand-in plug-in: the log it writes and the host calls it makes
/// whenever it opens a file.
constexpr const char *PluginLogVariable = "MAT_STANDIN_LOG";
constexpr const char *PluginCallsVariable = "MAT_STANDIN_CALLS";
/// What the stand-in logs while the host loads it, and after the host's loop has ended.
constexpr const char *PluginLoaded = "entry\nplugin 1\neditor 1\nplugin 3\n";
constexpr const char *PluginShutDown = "plugin 2\nplugin 9\n";

constexpr int StartMs = PeerWaitMs;
constexpr const char *HandOverClass = "MatExternalNotifierMATZQSTUDIO";
constexpr UINT MessageHandOver = 0xA000;
constexpr const char *FileName = "C:\\m\\a b.mat";

std::string ProgramFolder()
{
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length < MAX_PATH ? length : 0);
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string ReadAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HWND RunningCopy()
{
  return FindWindowExA(HWND_MESSAGE, nullptr, HandOverClass, nullptr);
}

/// A folder holding Lumaret.exe, with the stand-in plug-in beside it or without one, and
/// the logs of the stand-ins.
class Install
{
public:
  explicit Install(bool withPlugin)
  {
    CreateDirectoryA(folder.Path("bin").c_str(), nullptr);
    EXPECT_TRUE(CopyFileA(WinePath(VEXA_LUMARET_EXE).c_str(), Program().c_str(), FALSE));
    if (withPlugin)
    {
      EXPECT_TRUE(CopyFileA(WinePath(VEXA_MAT_DLL).c_str(), folder.Path("bin\\mat.dll").c_str(), FALSE));
    }
    SetEnvironmentVariableA(PluginLogVariable, PluginLog().c_str());
    SetEnvironmentVariableA(PluginCallsVariable, nullptr);
  }
  ~Install()
  {
    SetEnvironmentVariableA(PluginLogVariable, nullptr);
    SetEnvironmentVariableA(PluginCallsVariable, nullptr);
  }

  std::string Program() const { return folder.Path("bin\\Lumaret.exe"); }
  std::string PluginLog() const { return folder.Path("plugin.log"); }
  std::string ModellerLog() const { return folder.Path("korvane2.log"); }

  /// Host calls the plug-in makes whenever it opens a file (for the starts that follow).
  void PluginCalls(const char *calls) { SetEnvironmentVariableA(PluginCallsVariable, calls); }

  /// Lumaret started with the arguments, in the current folder of the test.
  std::unique_ptr<WindowDriver> Start(const std::string &arguments) const
  {
    auto run = std::make_unique<WindowDriver>("\"" + Program() + "\" " + arguments, "");
    EXPECT_TRUE(run->Started()) << Program();
    return run;
  }
  /// Korvane2 started with the switches; null when its windows do not show.
  std::unique_ptr<WindowDriver> StartModeller(const std::string &switches) const
  {
    auto run = std::make_unique<WindowDriver>("\"" + ProgramFolder() + "Korvane2.exe\" --log \"" + ModellerLog() +
                                                "\" " + switches,
                                              "");
    if (!run->WaitForWindow("Korvane2", StartMs))
    {
      ADD_FAILURE() << "Korvane2 " << switches << " shows no window";
      return nullptr;
    }
    return run;
  }

  TempFolder folder;
};

} // namespace

TEST(LumaretRun, ModellerTakesTheFileOnlyWhenItAnswersOneInTime)
{
  // Korvane2's notifiers are numbered in the order the system enumerates them, which is
  // the order in which Lumaret offers the file. A start that goes on hands the file to
  // the plug-in, which closes the editor at once.
  struct Case
  {
    const char *switches;
    bool taken;           ///< Lumaret ends at once without loading the plug-in
    const char *modeller; ///< the notifiers offered the file
  };
  const Case cases[] = {
      {"--reply 1", true, "1"},
      {"--reply 0", false, "1"},
      {"--reply 1 --delay 1500", false, "1"},
      {"--notifiers 2 --reply 0,0", false, "12"},
      {"--notifiers 2 --reply 0,1", true, "12"},
      {"--notifiers 2 --reply 1,0", true, "1"},
      {"--suffix --reply 0", false, "1"},
      {"--notifiers 0 --suffix", false, ""},
  };
  const std::string opened = std::string("open:") + FileName + "\nm6 -> done\n";
  for (const Case &c : cases)
  {
    Install install(true);
    install.PluginCalls("m6");
    auto modeller = install.StartModeller(c.switches);
    if (!modeller) continue;
    auto run = install.Start("\"" + std::string(FileName) + "\"");
    ASSERT_TRUE(run->WaitExit(StartMs)) << c.switches;
    EXPECT_EQ(run->ExitCode(), 0) << c.switches;
    EXPECT_EQ(ReadAll(install.PluginLog()), c.taken ? "" : PluginLoaded + opened + PluginShutDown) << c.switches;
    std::string expected;
    for (const char *n = c.modeller; *n; n++) expected += *n + (std::string(" open:") + FileName + "\n");
    EXPECT_EQ(ReadAll(install.ModellerLog()), expected) << c.switches;
  }
}

TEST(LumaretRun, LaterStartsHandTheirFileToTheRunningCopy)
{
  Install install(true);
  auto first = install.Start("");
  ASSERT_TRUE(WaitForText(install.PluginLog(), "open:\n"));
  HWND running = RunningCopy();
  ASSERT_NE(running, nullptr);

  // No argument at all, a lone quote, a quoted name with its blank, alone and with a
  // second argument, and one without its closing quote: each later start ends with 0
  // once it has posted its name, and the running copy opens it.
  struct Case
  {
    const char *arguments;
    const char *name;
  };
  const Case cases[] = {
      {"", ""},
      {"\"", ""},
      {"\"C:\\m\\a b.mat\"", FileName},
      {"\"C:\\m\\a b.mat\" second", FileName},
      {"\"C:\\m\\a b.mat", "C:\\m\\a b.ma"}};
  std::string expected = std::string(PluginLoaded) + "open:\n";
  for (const Case &c : cases)
  {
    auto later = install.Start(c.arguments);
    ASSERT_TRUE(later->WaitExit(StartMs)) << c.arguments;
    EXPECT_EQ(later->ExitCode(), 0) << c.arguments;
    expected += std::string("open:") + c.name + "\n";
    EXPECT_TRUE(WaitForText(install.PluginLog(), expected)) << c.arguments << "\n" << ReadAll(install.PluginLog());
  }
  // A name ends where the package's length says, whatever follows it in the mapping; a
  // handle that does not map opens nothing.
  ConnectionSharedMem connection(running, MessageHandOver);
  ISendPackage *package = connection.CreatePackage();
  memcpy(package->GetBuffer(12), "C:\\x.matJUNK", 12);
  package->Finish(8);
  EXPECT_TRUE(connection.Send(package));
  PostMessageA(running, MessageHandOver, 0, 0x7777);
  expected += "open:C:\\x.mat\n";
  EXPECT_TRUE(WaitForText(install.PluginLog(), expected)) << ReadAll(install.PluginLog());

  // The loop ends with the quit message's code; the plug-in is shut down after it.
  PostMessageA(running, WM_QUIT, 0, 0);
  ASSERT_TRUE(first->WaitExit(StartMs));
  EXPECT_EQ(first->ExitCode(), 0);
  EXPECT_EQ(ReadAll(install.PluginLog()), expected + PluginShutDown);
}

TEST(LumaretRun, BoxesOfTheRunningProgramComeFromItsOwnStrings)
{
  // Without a plug-in the start-up warns and ends with -1. With one, the plug-in asks
  // for the data root, calls an operation this host does not support (the error box)
  // and closes the editor, which ends the loop with 0. The unquoted name is its first
  // word.
  struct Case
  {
    bool plugin;
    const char *text;
    int icon;
    int exitCode;
    std::string log;
  };
  const Case cases[] = {
      {false, "Unable to load MAT.DLL.", MB_ICONWARNING, -1, ""},
      {true, "Client doesn't support this function. Open material in Zephyrin.", MB_ICONERROR, 0,
       std::string(PluginLoaded) + "open:C:\\m\\a\n" + "g5 -> \"p:\\\"\nm1 -> 1\nm6 -> done\n" + PluginShutDown},
  };
  for (const Case &c : cases)
  {
    Install install(c.plugin);
    install.PluginCalls("g5;m1;m6");
    auto run = install.Start(FileName);
    HWND box = run->WaitForWindow("Mat", StartMs);
    ASSERT_NE(box, nullptr) << c.text;
    EXPECT_EQ(run->MessageText(box), c.text);
    EXPECT_EQ(run->MessageIcon(box), c.icon) << c.text;
    run->Press(box, IDOK);
    ASSERT_TRUE(run->WaitExit(StartMs)) << c.text;
    EXPECT_EQ(run->ExitCode(), c.exitCode) << c.text;
    EXPECT_EQ(ReadAll(install.PluginLog()), c.log);
    EXPECT_EQ(RunningCopy(), nullptr);
  }
}
