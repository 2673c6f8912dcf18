// The viewer client against Krumpel.exe, the stand-in viewer that logs every message it
// takes (tests/tools/krumpel.cpp).

#include "common/PeerProcess.hpp"
#include "common/PeerWait.hpp"
#include "common/TempFolder.hpp"
#include "common/ViewerSource.hpp"
#include "materialhost/viewer/win32/ExternalViewer.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace KorvaneLib;

namespace
{

// The cut keeps the last backslash, so a file name can be appended directly: "C:\t\tests.exe"
// gives "C:\t\". Without a backslash npos + 1 wraps to 0 and the result is empty, which leaves a
// relative name.
std::string ProgramFolder()
{
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string KrumpelPath() { return ProgramFolder() + "Krumpel.exe"; }

// Binary mode leaves the bytes as they are, so this serves logs and model dumps alike. A file that
// cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Upper case without prefix or leading zeros: 10 gives "A", 0x3F gives "3F". The notifier's title
// and the expected log texts are built on this form.
std::string Hex(unsigned value)
{
  char text[16];
  snprintf(text, sizeof(text), "%X", value);
  return text;
}

/// Ends every stand-in still running, so that tests start without a viewer.
void StopAllViewers()
{
  for (int i = 0; i < 20; ++i)
  {
    HWND window = FindWindowA(ViewerNames::ViewerClass, ViewerNames::ViewerTitle);
    if (!window) return;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    // Opened before the stop is posted: afterwards the process may be gone and its id no longer
    // usable.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
    PostMessageA(window, ViewerStop, 0, 0);
    if (process)
    {
      // Three seconds to end by itself, then by force. TerminateProcess returns before the process
      // has ended, hence the second wait.
      if (WaitForSingleObject(process, 3000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
      WaitForSingleObject(process, 3000);
      CloseHandle(process);
    }
  }
}

/// The stand-in started by the test, with its log in a temporary folder.
class Fake
{
public:
  std::string log;
  HWND window = nullptr;
  HANDLE process = nullptr;

  Fake(const TempFolder &folder, const std::string &switches, const std::string &name = "krumpel.log")
    : log(folder.Path(name))
  {
    // The program and the log are quoted because their folders may contain blanks; the switches go
    // in as given, so one string can hold several.
    std::string command = "\"" + KrumpelPath() + "\" --log \"" + log + "\" " + switches;
    PROCESS_INFORMATION started = {};
    if (!StartPeer(command, "", nullptr, started))
    {
      ADD_FAILURE() << "Krumpel.exe does not start";
      return;
    }
    CloseHandle(started.hThread);
    process = started.hProcess;
    if (!WaitForText(log, "ready "))
    {
      ADD_FAILURE() << "Krumpel.exe is not ready";
      return;
    }
    unsigned long pid = 0;
    unsigned handle = 0;
    sscanf(Log().c_str(), "ready pid=%lu window=%X", &pid, &handle);
    // The log holds the handle as 32 bits in hexadecimal, which is enough for a window handle on
    // 64-bit Windows too; ULongToHandle widens it again.
    window = static_cast<HWND>(ULongToHandle(handle));
    WaitForInputIdle(process, PeerWaitMs);
  }
  ~Fake()
  {
    if (!process) return;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) PostMessageA(window, ViewerStop, 0, 0);
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
  }
  // A copy would close the process handle a second time.
  Fake(const Fake &) = delete;
  Fake &operator=(const Fake &) = delete;

  std::string Log() const { return ReadAll(log); }
  // Waits for the text because another process writes the log, possibly after the client's call
  // has returned.
  bool Logged(const std::string &text, int timeoutMs = PeerWaitMs) const { return WaitForText(log, text, timeoutMs); }
  bool Ended(DWORD timeoutMs) const { return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0; }
};

class ViewerClient : public ::testing::Test
{
protected:
  void SetUp() override
  {
    StopAllViewers();
    config.viewerPath = KrumpelPath().c_str();
  }
  void TearDown() override { StopAllViewers(); }

  TempFolder folder;
  ExternalViewerConfig config;
};

// The notifier is found by its title, which carries the viewer's window handle: a window 0x1A2B
// gives "Instance:1A2B". Detach must remove that window and leave the viewer running.
TEST_F(ViewerClient, AttachFindsTheViewerAndMakesANotifier)
{
  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  EXPECT_EQ(viewer.ViewerWindow(), fake.window);
  std::string title = "Instance:" + Hex(unsigned(HandleToULong(fake.window)));
  EXPECT_EQ(FindWindowA(ViewerNames::NotifierClass, title.c_str()), viewer.NotifierWindow());
  EXPECT_NE(viewer.NotifierWindow(), nullptr);
  EXPECT_EQ(viewer.Detach(), ViewerOk);
  EXPECT_EQ(FindWindowA(ViewerNames::NotifierClass, title.c_str()), nullptr);
  EXPECT_FALSE(fake.Ended(200)); // detached, not stopped
}

// The failures build on one another: first no record, then no viewer running, then a program that
// cannot be started. The failed start leaves nothing attached, so the last three calls are
// refused.
TEST_F(ViewerClient, StartFailures)
{
  ExternalViewer viewer;
  EXPECT_EQ(viewer.Start(), ViewerNoConfig);
  viewer.SetConfig(&config);
  EXPECT_EQ(viewer.Attach(), ViewerNotFound);
  // Changed after SetConfig and still expected to count: the client works from the caller's
  // record, which therefore has to stay alive as long as the client uses it.
  config.commandLine = "\"C:\\nowhere\\missing.exe\" -x";
  EXPECT_EQ(viewer.Start(), ViewerNotCreated);
  EXPECT_EQ(viewer.Detach(), ViewerNotAttached);
  EXPECT_EQ(viewer.Stop(), ViewerNotAttached);
  EXPECT_EQ(viewer.Redraw(), ViewerNotAttached);
}

TEST_F(ViewerClient, StartAndStop)
{
  std::string log = folder.Path("started.log");
  config.commandLine = ("\"" + KrumpelPath() + "\" --log \"" + log + "\"").c_str();
  config.flags = ViewerFlags::AlwaysStartNew;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Start(), ViewerOk);
  // Kept to show after the restart that the old window is gone, not merely that some viewer is
  // there.
  HWND first = viewer.ViewerWindow();
  EXPECT_EQ(first, FindWindowA(ViewerNames::ViewerClass, ViewerNames::ViewerTitle));
  // Restart stops this viewer, waits for it to end and starts another.
  ASSERT_EQ(viewer.Restart(), ViewerOk);
  EXPECT_TRUE(WaitForText(log, "stop"));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(viewer.ViewerWindow()));
  EXPECT_EQ(viewer.Stop(), ViewerOk);
  EXPECT_EQ(viewer.ViewerWindow(), nullptr);
}

// The lock file beside the program marks a launcher: the client attaches to the viewer
// the launcher starts.
TEST_F(ViewerClient, LockFileMeansLauncher)
{
  std::string program = folder.Path("Krumpel.exe");
  ASSERT_TRUE(CopyFileA(KrumpelPath().c_str(), program.c_str(), FALSE));
  // The lock file's name may replace the extension, as here, or follow it, as in
  // "Krumpel.exe.locked".
  folder.Write("Krumpel.locked", "");
  std::string log = folder.Path("launched.log");
  config.viewerPath = program.c_str();
  config.commandLine = ("\"" + program + "\" --log \"" + log + "\" --launcher").c_str();
  config.flags = ViewerFlags::AlwaysStartNew;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Start(), ViewerOk);
  unsigned long launched = 0;
  std::string text = ReadAll(log);
  size_t at = text.find("launched pid=");
  ASSERT_NE(at, std::string::npos) << text;
  sscanf(text.c_str() + at, "launched pid=%lu", &launched);
  DWORD owner = 0;
  // The window must belong to the process the launcher logged, not to the launcher that the client
  // itself started.
  GetWindowThreadProcessId(viewer.ViewerWindow(), &owner);
  EXPECT_EQ(owner, launched);
  EXPECT_EQ(viewer.Stop(), ViewerOk);
}

// A program that goes idle but never answers the probe: 7 once startTimeout has passed.
TEST_F(ViewerClient, SilentViewerTimesOut)
{
  std::string log = folder.Path("silent.log");
  config.commandLine = ("\"" + KrumpelPath() + "\" --silent --log \"" + log + "\"").c_str();
  config.flags = ViewerFlags::AlwaysStartNew;
  // Shortened from the default of 45000 ms to keep the test quick.
  config.startTimeout = 2500;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  DWORD start = GetTickCount();
  EXPECT_EQ(viewer.Start(), ViewerTimeout);
  // The unsigned difference stays right even when the tick count wraps to zero in between.
  DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 2500u);
  EXPECT_LT(spent, DWORD(PeerWaitMs)); // ended by the time-out, not left hanging
  EXPECT_EQ(viewer.ViewerWindow(), nullptr);
}

// Attach succeeds without a notifier, yet Detach answers ViewerNotAttached and the viewer's window
// stays set. In this mode Detach's result does not tell whether a viewer is known.
TEST_F(ViewerClient, DetachWithoutWorkingThread)
{
  Fake fake(folder, "");
  config.flags = ViewerFlags::NoWorkingThread;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  EXPECT_EQ(viewer.NotifierWindow(), nullptr);
  EXPECT_EQ(viewer.Detach(), ViewerNotAttached);
  EXPECT_EQ(viewer.ViewerWindow(), fake.window);
  EXPECT_EQ(viewer.GetState(), ViewerFailed); // no update lock
}

// The first client to end detaches; the last one stops the viewer.
TEST_F(ViewerClient, LastClientStopsTheViewer)
{
  Fake fake(folder, "");
  // Held by pointers so that the test decides when each client ends.
  auto first = std::make_unique<ExternalViewer>();
  auto second = std::make_unique<ExternalViewer>();
  first->SetConfig(&config);
  second->SetConfig(&config);
  ASSERT_EQ(first->Attach(), ViewerOk);
  ASSERT_EQ(second->Attach(), ViewerOk);
  first.reset();
  EXPECT_FALSE(fake.Ended(500));
  EXPECT_EQ(second->Redraw(), ViewerOk);
  second.reset();
  EXPECT_TRUE(fake.Ended(PeerWaitMs));
  // The logged stop shows that the viewer was asked to end, not just that its process is gone.
  EXPECT_NE(fake.Log().find("stop"), std::string::npos);
}

// A viewer that went away and came back is attached again by the next operation, unless
// reconnecting is forbidden.
TEST_F(ViewerClient, Reconnecting)
{
  for (uint32_t flags : {0u, ViewerFlags::NoReconnect})
  {
    SCOPED_TRACE(flags);
    config.flags = flags;
    ExternalViewer viewer;
    viewer.SetConfig(&config);
    auto before = std::make_unique<Fake>(folder, "", "before.log");
    ASSERT_EQ(viewer.Attach(), ViewerOk);
    before.reset();
    Fake after(folder, "", "after.log");
    if (flags)
    {
      EXPECT_EQ(viewer.Redraw(), ViewerLost);
      continue;
    }
    EXPECT_EQ(viewer.Redraw(), ViewerOk);
    EXPECT_EQ(viewer.ViewerWindow(), after.window);
    // The operation that discovers the loss is carried out too: its message reaches the new
    // viewer, so the caller need not repeat it.
    EXPECT_TRUE(after.Logged("msg 19"));
    viewer.Detach();
  }
}

// The block that the ModelBlock test compares with: a header of 16 bytes, the model, then "hello"
// and its zero.
std::vector<uint8_t> GoldenCopy()
{
  std::string bytes = ReadAll(std::string(VEXA_TEST_DATA) + "/viewer/default-copy.bin");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(ViewerClient, UpdateSendsTheCopy)
{
  Fake fake(folder, "");
  config.headerValue = 2.5f;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model(1.0f);
  MakeViewerSource(model);
  std::vector<uint8_t> golden = GoldenCopy();
  // 22 is the header's 16 bytes plus the six of the text; anything longer holds model bytes, and
  // the reads below stay inside the file.
  ASSERT_GT(golden.size(), 22u);
  uint32_t m;
  // The header's last four bytes hold the length of the model that follows it.
  memcpy(&m, golden.data() + 12, 4);
  std::string header = "update notifier=" + Hex(unsigned(HandleToULong(viewer.NotifierWindow()))) +
                       " header=2.5 phase=0 m=" + std::to_string(m) + " size=1048576 text=";

  ASSERT_EQ(viewer.Update(&model, "hello", PeerWaitMs), ViewerOk);
  EXPECT_TRUE(fake.Logged(header + "68656C6C6F00")) << fake.Log();
  std::string sent = ReadAll(fake.log + ".model");
  EXPECT_TRUE(sent == std::string(golden.begin() + 16, golden.begin() + 16 + m));

  // The next update must heed the flag without another SetConfig. Only the closing zero of the
  // text is left, and the line end in the expected log shows that nothing follows it.
  config.flags = ViewerFlags::NoText;
  ASSERT_EQ(viewer.Update(&model, "hello", PeerWaitMs), ViewerOk);
  EXPECT_TRUE(fake.Logged(header + "00\n")) << fake.Log();
  EXPECT_EQ(viewer.Detach(), ViewerOk);
}

// Global because a window procedure cannot reach a test's locals. Windows runs the procedure on
// the thread that created the window, here the test's, so no lock is needed.
std::vector<WPARAM> Notices;

LRESULT CALLBACK NoticeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_APP + 77) Notices.push_back(wParam);
  // Other messages need the default handling; without it the window could not even be created.
  return DefWindowProcA(window, message, wParam, lParam);
}

// The notify window hears 1 when the update is asked for, 2 when the copy is made and 0
// once the viewer has taken it.
TEST_F(ViewerClient, UpdateNotices)
{
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = NoticeProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ViewerNotices";
  RegisterClassA(&windowClass);
  // A message-only window: it is not shown and gets no broadcasts, but it can be posted to.
  HWND notices = CreateWindowA("ViewerNotices", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(notices, nullptr);
  Notices.clear();
  config.notifyWindow = notices;
  config.notifyMessage = WM_APP + 77;

  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model(1.0f);
  MakeViewerSource(model);
  ASSERT_EQ(viewer.Update(&model, "", PeerWaitMs), ViewerOk);
  // Posted notices reach the procedure only when this thread dispatches them, so the wait has to
  // pump messages instead of just sleeping.
  for (DWORD start = GetTickCount(); Notices.size() < 3 && GetTickCount() - start < DWORD(PeerWaitMs); Sleep(10))
  {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_EQ(Notices, (std::vector<WPARAM>{1, 2, 0}));
  // Detached before the window is destroyed, so that the client has no notice left to send to a
  // dead window.
  viewer.Detach();
  DestroyWindow(notices);
}

// Without a working thread the model itself goes out, with no notifier.
TEST_F(ViewerClient, UpdateWithoutWorkingThread)
{
  Fake fake(folder, "");
  config.flags = ViewerFlags::NoWorkingThread;
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model(1.0f);
  MakeViewerSource(model);
  ASSERT_EQ(viewer.Update(&model, "raw", PeerWaitMs), ViewerOk);
  EXPECT_TRUE(fake.Logged("update notifier=0 header=0 phase=0 m=")) << fake.Log();
  EXPECT_TRUE(fake.Logged("text=72617700"));
  std::vector<uint8_t> golden = GoldenCopy();
  // The slice drops the header and the text, leaving the prepared copy. The source must give other
  // bytes: it still has, for example, its level at 10000, which the default copy leaves out.
  EXPECT_NE(ReadAll(fake.log + ".model"), std::string(golden.begin() + 16, golden.end() - 6));
  EXPECT_EQ(viewer.Stop(), ViewerOk);
}

TEST_F(ViewerClient, LargeModelDoublesTheBlock)
{
  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model;
  // At 16 bytes a point this passes the first block of 1048576 bytes and fits into twice that, so
  // one doubling is enough.
  model.Active()->ReservePoints(100000); // 1.6 MB of points
  ASSERT_EQ(viewer.Update(&model, "", PeerWaitMs), ViewerOk);
  EXPECT_TRUE(fake.Logged("size=2097152")) << fake.Log();
  EXPECT_GT(ReadAll(fake.log + ".model").size(), 1600000u);
}

TEST_F(ViewerClient, UpdateWhileUpdating)
{
  // The stand-in holds the model for 1.5 s: the client's update lock stays taken.
  Fake slow(folder, "--delay 1500");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model(1.0f);
  MakeViewerSource(model);
  // Ok means that the update was handed over, not that the viewer is done with it; the next call
  // still finds the lock taken.
  EXPECT_EQ(viewer.Update(&model, "a", PeerWaitMs), ViewerOk);
  // A timeout of 0 does not wait for the lock, while the update of "c" below waits until the
  // viewer lets go.
  EXPECT_EQ(viewer.Update(&model, "b", 0), ViewerBusy);
  EXPECT_EQ(viewer.GetState(), ViewerBusy);
  EXPECT_EQ(viewer.Update(&model, "c", PeerWaitMs), ViewerOk);
  EXPECT_EQ(viewer.Detach(), ViewerOk);
}

// The working thread takes the viewer's answer itself and goes on at once.
TEST_F(ViewerClient, UpdateRightAfterUpdate)
{
  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  LODObject model(1.0f);
  MakeViewerSource(model);
  // The test dispatches no messages between the updates, so an answer that depended on this
  // thread's message loop would hold up the next one beyond its 900 ms.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(viewer.Update(&model, "x", 900), ViewerOk) << i;
  EXPECT_EQ(viewer.Detach(), ViewerOk);
}

TEST_F(ViewerClient, Texts)
{
  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  EXPECT_EQ(viewer.PostText("taken"), ViewerOk);
  EXPECT_TRUE(fake.Logged("text taken"));
  EXPECT_EQ(viewer.PostTextOrNone("also"), ViewerOk);
  // The value is left open, since the number of the atom differs from run to run.
  EXPECT_TRUE(fake.Logged("msg 23 wparam=0 lparam=" ));
  DWORD start = GetTickCount();
  EXPECT_EQ(viewer.PostTextOrNone(nullptr), ViewerOk);
  // With no text there is no atom to be taken, so the call must not wait for one.
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_TRUE(fake.Logged("msg 23 wparam=0 lparam=0\ntext-none"));
  // No atom holds more than 255 characters.
  start = GetTickCount();
  EXPECT_EQ(viewer.PostText(std::string(300, 'x').c_str()), ViewerFailed);
  // The failure has to come from making the atom, at once, and not from the wait that a text
  // nobody takes runs into.
  EXPECT_LT(GetTickCount() - start, 500u);
  viewer.Detach();
}

TEST_F(ViewerClient, TextNeverTaken)
{
  Fake keeper(folder, "--keep-atoms");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  DWORD start = GetTickCount();
  EXPECT_EQ(viewer.PostText("kept"), ViewerFailed);
  DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 1800u);
  EXPECT_LT(spent, 5000u);
  // The text did arrive: ViewerFailed from PostText does not prove that the viewer never saw it.
  EXPECT_TRUE(keeper.Logged("text kept"));
  viewer.Detach();
}

// An answer is awaited when asked for, even when the caller does not keep it; an
// exchange whose answers nobody takes is not awaited.
TEST_F(ViewerClient, WaitsForAnswers)
{
  Fake slow(folder, "--delay 400");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);
  DWORD start = GetTickCount();
  EXPECT_EQ(viewer.QueryValue(5, nullptr), ViewerOk);
  EXPECT_GE(GetTickCount() - start, 350u);
  start = GetTickCount();
  EXPECT_EQ(viewer.ExchangeTextAndValue("x", 1, nullptr, nullptr), ViewerOk);
  EXPECT_LT(GetTickCount() - start, 300u);
  // Not waiting for the answer does not mean not sending: the request still reaches the viewer.
  EXPECT_TRUE(slow.Logged("exchange text=x value=1"));
  viewer.Detach();
}

TEST_F(ViewerClient, MessagesAndBlocks)
{
  Fake fake(folder, "");
  ExternalViewer viewer;
  viewer.SetConfig(&config);
  ASSERT_EQ(viewer.Attach(), ViewerOk);

  EXPECT_EQ(viewer.SendBlob("name", "\x01\x02\x03", 3), ViewerOk);
  EXPECT_TRUE(fake.Logged("blob name=name n=3 data=010203"));

  uint8_t block[ViewerSettingBlock];
  for (int i = 0; i < ViewerSettingBlock; ++i) block[i] = uint8_t(i);
  EXPECT_EQ(viewer.SetBlock(block), ViewerOk);
  std::string data;
  // The comparison starts at byte 8. Hex drops leading zeros, so each byte is written as two
  // halves: 8 gives "08" and 31 gives "1F".
  for (int i = 8; i < ViewerSettingBlock; ++i) data += Hex(unsigned(i) >> 4) + Hex(unsigned(i) & 15);
  EXPECT_TRUE(fake.Logged("setblock flag=1 data=" + data));

  uint8_t back[ViewerSettingBlock] = {};
  EXPECT_EQ(viewer.GetBlock(back), ViewerOk);
  EXPECT_EQ(back[4], 0);
  for (int i = 8; i < ViewerSettingBlock; ++i) EXPECT_EQ(back[i], 0x40 + i - 8) << i;

  float a = 0, b = 0;
  EXPECT_EQ(viewer.ExchangeTextAndValue("abc", 3, &a, &b), ViewerOk);
  EXPECT_EQ(a, 6.0f);
  EXPECT_EQ(b, 4.0f);
  // The same variables are used again with other expected values, so answers left over from the
  // exchange above would be noticed.
  EXPECT_EQ(viewer.GetValues(&a, &b), ViewerOk);
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, 2.5f);
  int x = 0, y = 0;
  EXPECT_EQ(viewer.QueryState(&x, &y), ViewerOk);
  EXPECT_EQ(x, 0x18);
  EXPECT_EQ(y, 0x81);
  EXPECT_EQ(viewer.QueryValue(7, &x), ViewerOk);
  EXPECT_EQ(x, 1007);
  EXPECT_EQ(viewer.Redraw(), ViewerOk);

  // Both values are exact in binary, so the logged text has no rounding in it.
  EXPECT_EQ(viewer.SendValues(0.5f, 0.25f), ViewerOk);
  EXPECT_TRUE(fake.Logged("values 0.5 0.25"));
  EXPECT_EQ(viewer.PostSetting(5, 9), ViewerOk);
  EXPECT_TRUE(fake.Logged("msg 24 wparam=5 lparam=9"));
  EXPECT_EQ(viewer.PostSettingFloat(6, 1.0f), ViewerOk);
  // The float travels as its bit pattern, not converted to an integer: 1.0f is 3F800000, where a
  // conversion would give 1.
  EXPECT_TRUE(fake.Logged("msg 24 wparam=6 lparam=3F800000"));
  viewer.Detach();
}

} // namespace
