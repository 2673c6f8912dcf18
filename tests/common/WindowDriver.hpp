#pragma once
// Drives the windows of the code under test (Windows builds, under wine and Xvfb in CI).
//
// A modal dialog blocks the test's thread inside the code under test, so the driver runs
// a script on a second thread: it finds a window of this process by its title, reads its
// items' texts and enabled states, presses buttons by id and can save a screenshot for
// people to look at. Every wait is bounded, and when the script ends the driver closes
// every window it found that is still open, so the modal loop always returns and a
// failing test never hangs.
//
// Scripts record what they see in variables of the test; the test checks them on its own
// thread after the code under test has returned.
//
//   std::string title;
//   WindowDriver driver([&](WindowDriver &d) {
//     HWND dialog = d.WaitForWindow("Read only warning");
//     title = d.Text(dialog, 0);
//     d.Press(dialog, IDCANCEL);
//   });
//   int result = check.CheckReadOnly(path, 0);
//   driver.Join();

#include <windows.h>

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
  /// Joins the script's thread.
  ~WindowDriver();
  WindowDriver(const WindowDriver &) = delete;
  WindowDriver &operator=(const WindowDriver &) = delete;

  /// Waits for the script to end (it closes what it left open first).
  void Join();

  /// A visible top-level window of this process with this title; null after the time-out.
  HWND WaitForWindow(const char *title, int timeoutMs = 10000);
  /// Whether the window is gone (or hidden) within the time-out.
  bool WaitClosed(HWND window, int timeoutMs = 10000);

  /// The text of an item (id 0: of the window itself); "" when there is no such item.
  std::string Text(HWND window, int id);
  /// The texts of all child windows in z-order, empty ones left out.
  std::vector<std::string> Texts(HWND window);
  /// Whether the item exists and is enabled.
  bool IsEnabled(HWND window, int id);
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
  /// Writes what the window shows to a 24-bit BMP file; false on failure.
  bool SaveScreenshot(HWND window, const std::string &file);

  /// A BMP path under "screenshots" beside the test program (the folder is created).
  static std::string ScreenshotPath(const std::string &name);

private:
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
