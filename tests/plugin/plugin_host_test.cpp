// Lumaret's host object with the stand-in plug-in (tests/plugin/standin): loading the
// plug-in and its failures, where the library is looked for, and a plug-in that calls
// every slot of the host's objects. The stand-ins lie in the folder above this program.

#include "common/PeerProcess.hpp"
#include "common/PeerWait.hpp"
#include "common/TempFolder.hpp"
#include "common/ViewerSource.hpp"
#include "common/WindowDriver.hpp"
#include "materialhost/LumaretResource.hpp"
#include "materialhost/StringRes.hpp"
#include "materialhost/app/MatApp.hpp"
#include "support/scc/ROCheck.hpp"
#include "windows/StandInRegistration.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace KorvaneLib;

namespace
{

std::string ReadAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The folder above this program's, where the stand-ins lie.
std::string PluginFolder()
{
  std::string folder = ProgramFolder();
  folder.pop_back();
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string ModulePath(HMODULE module)
{
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, sizeof(path));
  return std::string(path, n < sizeof(path) ? n : 0);
}

/// The stand-in's log in a fresh folder, and the host calls it runs on open.
class PluginHost : public ::testing::Test
{
protected:
  void SetUp() override
  {
    static ModuleStringLoader strings;
    TheStringRes().SetLoader(&strings);
    SetEnvironmentVariableA("MAT_STANDIN_LOG", log.c_str());
    SetEnvironmentVariableA("MAT_STANDIN_CALLS", "");
  }
  void TearDown() override
  {
    SetEnvironmentVariableA("MAT_STANDIN_LOG", nullptr);
    SetEnvironmentVariableA("MAT_STANDIN_CALLS", nullptr);
  }
  std::string Log() const { return ReadAll(log); }

  TempFolder folder;
  std::string log = folder.Path("mat.log");
};

TEST_F(PluginHost, FailedLoadsUnloadTheLibraryUnlessTheEditorIsMissing)
{
  struct Case
  {
    const char *name;
    const char *module;
    bool keptLoaded;
    const char *log;
  };
  const Case cases[] = {
      {"..\\mat_noexport.dll", "mat_noexport.dll", false, ""},
      {"..\\mat_nullentry.dll", "mat_nullentry.dll", false, "entry\n"},
      {"..\\mat_nulleditor.dll", "mat_nulleditor.dll", true, "entry\nplugin 1\n"},
  };
  for (const Case &c : cases)
  {
    DeleteFileA(log.c_str());
    {
      CMatApp app;
      EXPECT_FALSE(app.LoadPlugin(c.name)) << c.name;
      EXPECT_EQ(GetModuleHandleA(c.module) != nullptr, c.keptLoaded) << c.name;
      EXPECT_EQ(app.Editor(), nullptr);
      EXPECT_EQ(Log(), c.log) << c.name;
    }
    EXPECT_EQ(GetModuleHandleA(c.module), nullptr) << c.name;
  }
  // A library kept for want of an editor stays until the end, whatever loads after it.
  for (const char *next : {"mat.dll", "..\\mat_nullentry.dll", "..\\MAT.DLL"})
  {
    {
      CMatApp app;
      EXPECT_FALSE(app.LoadPlugin("..\\mat_nulleditor.dll"));
      app.LoadPlugin(next);
      EXPECT_NE(GetModuleHandleA("mat_nulleditor.dll"), nullptr) << next;
    }
    EXPECT_EQ(GetModuleHandleA("mat_nulleditor.dll"), nullptr) << next;
    EXPECT_EQ(GetModuleHandleA("mat.dll"), nullptr) << next;
  }
}

TEST_F(PluginHost, ThePluginComesFromTheProgramsFolderNeverTheCurrentOne)
{
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof(current), current);
  // The current folder holds mat.dll; the program's folder does not.
  ASSERT_TRUE(SetCurrentDirectoryA(PluginFolder().c_str()));
  {
    CMatApp app;
    EXPECT_FALSE(app.LoadPlugin("mat.dll"));
    EXPECT_FALSE(app.LoadPlugin(nullptr));
    EXPECT_EQ(GetModuleHandleA("mat.dll"), nullptr);
  }
  // "..\MAT.DLL" is the folder above the program's, wherever the current folder is.
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Root().c_str()));
  {
    CMatApp app;
    ASSERT_TRUE(app.LoadPlugin("..\\MAT.DLL"));
    EXPECT_EQ(_stricmp(ModulePath(app.Library()).c_str(), (PluginFolder() + "mat.dll").c_str()), 0)
        << ModulePath(app.Library());
    EXPECT_NE(app.Editor(), nullptr);
    EXPECT_EQ(Log(), "entry\nplugin 1\neditor 1\nplugin 3\n");
  }
  EXPECT_EQ(GetModuleHandleA("mat.dll"), nullptr);
  SetCurrentDirectoryA(current);
}

// The plug-in calls every slot that answers without a viewer or a provider; the
// unsupported ones show the box, the read-only check its dialog.
TEST_F(PluginHost, ThePluginWalksTheSlots)
{
  std::string readOnly = folder.Path("ro.kgmat"), writable = folder.Path("rw.kgmat");
  folder.Write("ro.kgmat", "x");
  folder.Write("rw.kgmat", "x");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string calls =
      "g1 7;g5;g6;g2;g3;g4;g7;g9 1,2;g10 1,2,3;g11;g12;g15;g16;g17 1;g18 1;g19 1,2;g20 1;g21;g22 5;g23;p4;"
      "g24;g24;h1 3;h2 3;h3;h4;m2;m5 1;m7;"
      "s5;s28 a;s29 a;s30 a;s31 a;s37 d;s27 a;s32;s33;s34;s35;s26 a;s38 a,b;s36;s4;s7;s2 x,p,l,0,u;s6 p,l,x,u;"
      "s3 p,l,x,u;s8 p,l,x,u;s9 a;s10 a;s11 d,1;s12 a,c;s13 a,c;s14 a,c;s15 a,c;s16 a;s17 a;s18 a,c;s19 a,c;"
      "s20 a,c;s21 a,c;s22 a;s23 a;s24 a;s25 a;p2;p3;p5;p6 1,2;"
      "g14 " + readOnly + ",0;g14 " + writable + ",0;g8;g13 1,2;m1 1;m3 1,2,3,4,5;m4 1,2,3;m6";
  SetEnvironmentVariableA("MAT_STANDIN_CALLS", calls.c_str());

  CMatApp app;
  ASSERT_TRUE(app.LoadPlugin("..\\MAT.DLL"));
  std::vector<std::string> boxes;
  int errorIcons = 0;
  bool readOnlyDialog = false;
  WindowDriver driver([&](WindowDriver &d) {
    HWND dialog = d.WaitForWindow(ROCheckText::Title);
    readOnlyDialog = dialog != nullptr;
    if (dialog) d.Press(dialog, ROCheckIdOk);
    for (int i = 0; i < 5; ++i)
    {
      HWND box = d.WaitForWindow("Mat");
      if (!box) break;
      boxes.push_back(d.MessageText(box));
      // The box shows the system's error icon (its item is 20 on Windows, 1088 under wine).
      const LRESULT error = LRESULT(LoadIconA(nullptr, IDI_HAND));
      if (SendDlgItemMessageA(box, 20, STM_GETICON, 0, 0) == error ||
          SendDlgItemMessageA(box, 1088, STM_GETICON, 0, 0) == error)
        ++errorIcons;
      d.Press(box, IDOK);
      d.WaitClosed(box);
    }
  });
  app.Editor()->Open("C:\\m\\a b.kgmat");
  driver.Join();

  EXPECT_EQ(Log(), "entry\nplugin 1\neditor 1\nplugin 3\nopen:C:\\m\\a b.kgmat\n"
                   "g1 7 -> done\ng5 -> \"p:\\\"\ng6 -> false\ng2 -> 3\ng3 -> 4\ng4 -> object#1\ng7 -> object#2\n"
                   "g9 1,2 -> 0\ng10 1,2,3 -> false\ng11 -> false\ng12 -> false\ng15 -> 0\ng16 -> 0\n"
                   "g17 1 -> false\ng18 1 -> false\ng19 1,2 -> false\ng20 1 -> false\ng21 -> false\ng22 5 -> \"\"\n"
                   "g23 -> object#3\np4 -> false\ng24 -> object#4\ng24 -> object#4\n"
                   "h1 3 -> done\nh2 3 -> 0\nh3 -> 0\nh4 -> 0\nm2 -> false\nm5 1 -> done\nm7 -> 0\n"
                   "s5 -> true\ns28 a -> true\ns29 a -> false\ns30 a -> false\ns31 a -> true\ns37 d -> false\n"
                   "s27 a -> -1\ns32 -> \"\"\ns33 -> \"\"\ns34 -> \"\"\ns35 -> \"\"\ns26 a -> -1 status 0\n"
                   "s38 a,b -> false\ns36 -> object#5, deleted\ns4 -> 0\ns7 -> 0\ns2 x,p,l,0,u -> 0\n"
                   "s6 p,l,x,u -> false\ns3 p,l,x,u -> -50\ns8 p,l,x,u -> -50\ns9 a -> -50\ns10 a -> -50\n"
                   "s11 d,1 -> -50\ns12 a,c -> -50\ns13 a,c -> -50\ns14 a,c -> -50\ns15 a,c -> -50\ns16 a -> -50\n"
                   "s17 a -> -50\ns18 a,c -> -50\ns19 a,c -> -50\ns20 a,c -> -50\ns21 a,c -> -50\ns22 a -> -50\n"
                   "s23 a -> -50\ns24 a -> -50\ns25 a -> -50\np2 -> done\np3 -> done\np5 -> done\np6 1,2 -> done\n"
                   "g14 " + readOnly + ",0 -> 1\ng14 " + writable + ",0 -> 0\n"
                   "g8 -> false\ng13 1,2 -> 1\nm1 1 -> 1\nm3 1,2,3,4,5 -> 0\nm4 1,2,3 -> 0\nm6 -> done\n");
  EXPECT_TRUE(readOnlyDialog);
  const std::string unsupported = "Client doesn't support this function. Open material in Zephyrin.";
  EXPECT_EQ(boxes, std::vector<std::string>(5, unsupported));
  EXPECT_EQ(errorIcons, 5);
  // CloseEditor asked the message loop to end with 0.
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

// With the stand-in provider registered, the first operation that needs a project shows
// the provider's dialog once; the next go straight to the project.
TEST_F(PluginHost, SourceControlConnectsOnceOnRequest)
{
  RegisteredStandIn standIn("..\\..\\scc_standin.dll");
  SetEnvironmentVariableA("MAT_STANDIN_CALLS", "g4;s28 a.kgmat;s13 a.kgmat,c;s15 a.kgmat,d;s17 a.kgmat");
  std::string provider;
  {
    CMatApp app;
    ASSERT_TRUE(app.LoadPlugin("..\\MAT.DLL"));
    app.Editor()->Open("");
    HMODULE module = GetModuleHandleA("scc_standin.dll");
    ASSERT_NE(module, nullptr);
    auto control =
        reinterpret_cast<StandInControl *(*)()>(Platform::SharedLibrarySymbol(module, "StandInGetControl"));
    provider = control()->log;
  }
  EXPECT_EQ(Log(), "entry\nplugin 1\neditor 1\nplugin 3\nopen:\ng4 -> object#1\ns28 a.kgmat -> true\n"
                   "s13 a.kgmat,c -> 0\ns15 a.kgmat,d -> 0\ns17 a.kgmat -> 0\n");
  size_t browse = provider.find("GetProjPath");
  ASSERT_NE(browse, std::string::npos) << provider;
  EXPECT_EQ(provider.find("GetProjPath", browse + 1), std::string::npos) << provider;
  for (const char *forwarded : {"Checkout n=1 \"a.kgmat\" comment=\"c\"", "Checkin n=1 \"a.kgmat\" comment=\"d\"",
                                "Uncheckout n=1 \"a.kgmat\""})
    EXPECT_NE(provider.find(forwarded, browse), std::string::npos) << forwarded << "\n" << provider;
}

/// The stand-in viewer Krumpel.exe, started for one test with its log in a folder.
class RunningViewer
{
public:
  explicit RunningViewer(const std::string &log) : _log(log)
  {
    std::string command = "\"" + PluginFolder() + "..\\Krumpel.exe\" --log \"" + log + "\"";
    PROCESS_INFORMATION started = {};
    if (!StartPeer(command, "", nullptr, started)) return;
    CloseHandle(started.hThread);
    _process = started.hProcess;
    WaitForText(log, "ready ");
    WaitForInputIdle(_process, PeerWaitMs);
  }
  ~RunningViewer()
  {
    if (!_process) return;
    if (HWND window = FindWindowA(ViewerNames::ViewerClass, ViewerNames::ViewerTitle))
      PostMessageA(window, ViewerStop, 0, 0);
    if (WaitForSingleObject(_process, 5000) != WAIT_OBJECT_0) TerminateProcess(_process, 1);
    CloseHandle(_process);
  }
  RunningViewer(const RunningViewer &) = delete;
  RunningViewer &operator=(const RunningViewer &) = delete;

  bool Started() const { return _process != nullptr; }
  std::string Log() const { return ReadAll(_log); }

private:
  std::string _log;
  HANDLE _process = nullptr;
};

int NotifierWindows()
{
  int count = 0;
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, ViewerNames::NotifierClass, nullptr));)
    ++count;
  return count;
}

// Attaching twice makes one notifier; the plug-in's update reaches the viewer as the
// golden copy.
TEST_F(PluginHost, ThePluginDrivesTheViewer)
{
  RunningViewer viewer(folder.Path("krumpel.log"));
  ASSERT_TRUE(viewer.Started());
  LODObject model(1.0f);
  MakeViewerSource(model);
  char address[32];
  snprintf(address, sizeof(address), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&model)));
  std::string calls = std::string("g6;g3;g3;g6;g2;g7;v7 ") + address + ",hello,5000";
  SetEnvironmentVariableA("MAT_STANDIN_CALLS", calls.c_str());
  {
    CMatApp app;
    ASSERT_TRUE(app.LoadPlugin("..\\MAT.DLL"));
    app.Editor()->Open("m.kgmat");
    EXPECT_EQ(NotifierWindows(), 1);
  }
  EXPECT_EQ(Log(), "entry\nplugin 1\neditor 1\nplugin 3\nopen:m.kgmat\n"
                   "g6 -> false\ng3 -> 0\ng3 -> 0\ng6 -> true\ng2 -> 0\ng7 -> object#1\nv7 " +
                       std::string(address) + ",hello,5000 -> 0\n");
  std::string golden = ReadAll(std::string(VEXA_TEST_DATA) + "/viewer/default-copy.bin");
  ASSERT_GT(golden.size(), 22u);
  uint32_t m;
  memcpy(&m, golden.data() + 12, 4);
  // The viewer takes the copy in its own time, after the host has gone on: its model file
  // is written before the line of its log.
  EXPECT_TRUE(WaitForText(folder.Path("krumpel.log"), "text=68656C6C6F00")) << viewer.Log();
  EXPECT_TRUE(ReadAll(folder.Path("krumpel.log.model")) == golden.substr(16, m));
  // The host detached at its end: the viewer runs on.
  EXPECT_NE(FindWindowA(ViewerNames::ViewerClass, ViewerNames::ViewerTitle), nullptr);
}

} // namespace
