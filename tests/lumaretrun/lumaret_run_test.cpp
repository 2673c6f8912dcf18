// Lumaret.exe end to end: started as a user starts it, beside the stand-in plug-in
// mat.dll (which logs what the host calls and runs host calls of its own when it opens a
// file) and with the stand-in modelling application Korvane2.exe (tests/tools/korvane2.cpp).
// Every wait is bounded; the drivers end what is still running.

#include "common/TempFolder.hpp"
#include "common/WindowDriver.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

/// Environment of the stand-in plug-in: the log it writes and the host calls it makes
/// on opening a file other than "".
constexpr const char *PluginLogVariable = "MATDLL_LOG";
constexpr const char *PluginCallsVariable = "MATDLL_CALLS";

constexpr int StartMs = 20000;
constexpr const char *HandOverClass = "MatExternalNotifierMATZQSTUDIO";
constexpr const char *FileName = "C:\\m\\a b.mat";

/// A program built by this build, as a Windows path (wine shows the POSIX tree as Z:).
std::string Built(const char *posixPath)
{
  std::string path = std::string("Z:") + posixPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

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

bool RunningCopyExists()
{
  return FindWindowExA(HWND_MESSAGE, nullptr, HandOverClass, nullptr) != nullptr;
}

/// A folder holding Lumaret.exe, with the stand-in plug-in beside it or without one, and
/// the logs of the stand-ins.
class Install
{
public:
  explicit Install(bool withPlugin)
  {
    CreateDirectoryA(folder.Path("bin").c_str(), nullptr);
    EXPECT_TRUE(CopyFileA(Built(VEXA_LUMARET_EXE).c_str(), Program().c_str(), FALSE));
    if (withPlugin)
    {
      EXPECT_TRUE(CopyFileA((ProgramFolder() + "mat.dll").c_str(), folder.Path("bin\\mat.dll").c_str(), FALSE));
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

  /// Host calls the plug-in makes when it opens a named file.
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
  // the order in which Lumaret offers the file. A start that goes on finds no plug-in
  // here and says so.
  struct Case
  {
    const char *switches;
    bool taken;           ///< Lumaret ends with 0 at once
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
  for (const Case &c : cases)
  {
    Install install(false);
    auto modeller = install.StartModeller(c.switches);
    if (!modeller) continue;
    auto run = install.Start("\"" + std::string(FileName) + "\"");
    if (!c.taken)
    {
      HWND box = run->WaitForWindow("Mat", StartMs);
      EXPECT_NE(box, nullptr) << c.switches;
      if (box) run->Press(box, IDOK);
    }
    ASSERT_TRUE(run->WaitExit(StartMs)) << c.switches;
    EXPECT_EQ(run->ExitCode(), c.taken ? 0 : -1) << c.switches;
    std::string expected;
    for (const char *n = c.modeller; *n; n++) expected += *n + (std::string(" open:") + FileName + "\n");
    EXPECT_EQ(ReadAll(install.ModellerLog()), expected) << c.switches;
  }
}

TEST(LumaretRun, WithoutThePluginAWarningSaysSoAndTheExitCodeIsMinusOne)
{
  Install install(false);
  auto run = install.Start("");
  HWND box = run->WaitForWindow("Mat", StartMs);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(run->MessageText(box), "Unable to load MAT.DLL.");
  EXPECT_EQ(run->MessageIcon(box), MB_ICONWARNING);
  run->Press(box, IDOK);
  ASSERT_TRUE(run->WaitExit(StartMs));
  EXPECT_EQ(run->ExitCode(), -1);
  EXPECT_FALSE(RunningCopyExists());
}
