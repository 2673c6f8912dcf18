#pragma once
// Drives the windows of the code under test (Windows builds, under wine and Xvfb in CI).
//
// A modal dialog blocks the test's thread inside the code under test, so the driver runs
// a script on a second thread: it finds a window of this process by its title, reads its
// items' texts and enabled states, presses buttons by id and can save a screenshot for
// people to look at. Every wait is bounded (by PeerWaitMs where a call names no other
// bound), and when the script ends the driver closes every window it found that is still
// open, so the modal loop always returns and a failing test never hangs.
//
// Scripts record what they see in variables of the test; the test checks them on its own
// thread after the code under test has returned.
//
// A driver made with a command line starts that program instead and finds the windows of
// the child process; the test's own thread drives them (no script thread). When the
// driver goes, it closes what it found, waits a bounded time for the program to end and
// ends it otherwise.
//
//   WindowDriver run("setup.exe", folder);
//   HWND box = run.WaitForWindow("Install Demo");
//   std::string text = run.MessageText(box);
//   run.Press(box, IDOK);
//   EXPECT_TRUE(run.WaitExit());
//
//   std::string title;
//   WindowDriver driver([&](WindowDriver &d) {
//     HWND dialog = d.WaitForWindow("Read only warning");
//     title = d.Text(dialog, 0);
//     d.Press(dialog, IDCANCEL);
//   });
//   int result = check.CheckReadOnly(path, 0);
//   driver.Join();

#include "common/PeerWait.hpp"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class WindowDriver
{
public:
  using Script = std::function<void(WindowDriver &)>;

  /// Starts the script on its own thread.
  explicit WindowDriver(Script script);
  /// Starts a program (a command line, run in the folder; "" for the current one) and
  /// drives its windows from the calling thread; Started() tells whether it runs.
  WindowDriver(const std::string &commandLine, const std::string &folder);
  /// Joins the script's thread.
  ~WindowDriver();
  WindowDriver(const WindowDriver &) = delete;
  WindowDriver &operator=(const WindowDriver &) = delete;

  /// Waits for the script to end (it closes what it left open first).
  void Join();

  /// Whether the program of a command-line driver was started.
  bool Started() const { return _process != nullptr; }
  /// Why it was not: the system's error code (0 when it started).
  DWORD StartError() const { return _startError; }
  /// Waits for the started program to end; false when it is still running after the
  /// time-out. Its exit code is kept.
  bool WaitExit(int timeoutMs = PeerWaitMs);
  /// The started program's exit code once it has ended (-1 before).
  int ExitCode() const { return _exitCode; }

  /// A visible top-level window of this process (of the started program for a
  /// command-line driver) with this title (UTF-8); null after the time-out.
  HWND WaitForWindow(const char *title, int timeoutMs = PeerWaitMs);
  /// A visible top-level window of the driven process other than the ones given, whatever
  /// its title; null after the time-out.
  HWND WaitForOtherWindow(const std::vector<HWND> &known, int timeoutMs = PeerWaitMs);
  /// Whether the window is gone (or hidden) within the time-out.
  bool WaitClosed(HWND window, int timeoutMs = PeerWaitMs);

  /// The text of an item (id 0: of the window itself); "" when there is no such item.
  std::string Text(HWND window, int id);
  /// The text of an item as the window holds it (wide), for texts beyond ASCII.
  std::wstring TextW(HWND window, int id);
  /// The same as UTF-8.
  std::string TextUtf8(HWND window, int id);
  /// The question or report of a message box (its text item).
  std::string MessageText(HWND box) { return TextUtf8(box, MessageTextId); }
  /// The icon a message box shows, told by its pixels on the screen: MB_ICONWARNING,
  /// MB_ICONERROR, MB_ICONINFORMATION or MB_ICONQUESTION, whichever of the standard
  /// icons it looks most like; 0 when it shows none.
  int MessageIcon(HWND box);
  /// The texts of all child windows in z-order, empty ones left out.
  std::vector<std::string> Texts(HWND window);
  /// Whether the item exists and is enabled.
  bool IsEnabled(HWND window, int id);
  /// Waits until the item is enabled (or disabled), as a window that sets its items
  /// once it shows does; false when it is not so within the time-out.
  bool WaitEnabled(HWND window, int id, bool enabled, int timeoutMs = PeerWaitMs);
  /// Clicks a button as a user would: nothing happens (false) when it is missing or
  /// disabled. Returns once the dialog has handled the click, or after a short time
  /// when the click opened a modal window of its own.
  bool Press(HWND window, int id);
  /// Clicks a check box or radio button with the mouse's message (BM_CLICK), so that it
  /// changes its state; false when it is missing, hidden or disabled.
  bool Click(HWND window, int id);
  /// Whether the item exists and is visible.
  bool IsShown(HWND window, int id);
  /// An item's rectangle in pixels of the window's client area (empty when missing).
  RECT ItemRect(HWND window, int id);
  /// A key pressed and released on the window's focused control, as the keyboard would
  /// (the dialog's keyboard handling sees it: Escape cancels).
  void PressKey(HWND window, UINT key);
  /// Replaces the text of an item as typing would (the dialog sees the change); false
  /// when the item is missing or disabled.
  bool Type(HWND window, int id, const std::string &text);
  /// What the screen shows of the window (32-bit pixels, row by row), read as it is:
  /// nothing asks the window to paint first. Empty when it has no size.
  std::vector<uint32_t> ScreenPixels(HWND window);
  /// Whether the window shows more than one colour on the screen within the time-out,
  /// painting by itself (as a user would see it).
  bool WaitPainted(HWND window, int timeoutMs = PeerWaitMs);
  /// Writes what the window shows to a 24-bit BMP file; false on failure.
  bool SaveScreenshot(HWND window, const std::string &file);

  /// A BMP path under "screenshots" beside the test program (the folder is created).
  static std::string ScreenshotPath(const std::string &name);

  /// The id of a message box's text item.
  static constexpr int MessageTextId = 0xFFFF;

private:
  // The process is set before the script's thread starts.
  DWORD _processId = GetCurrentProcessId();
  HANDLE _process = nullptr;
  DWORD _startError = 0;
  int _exitCode = -1;
  std::vector<HWND> _found;
  std::thread _thread;
};

/// Counts the windows that the calling thread creates while it exists.
class WindowCreationCounter
{
public:
  WindowCreationCounter();
  ~WindowCreationCounter();
  int Count() const;

private:
  HHOOK _hook;
};
