#include "common/WindowDriver.hpp"
#include "common/PeerProcess.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>

namespace
{

constexpr int PollMs = 20;

std::wstring Wide(const std::string &text)
{
  std::wstring wide(text.size(), L'\0');
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
  wide.resize(size_t(length > 0 ? length : 0));
  return wide;
}

std::string Utf8(const std::wstring &wide)
{
  std::string text(wide.size() * 3, '\0');
  int length =
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), int(text.size()), nullptr, nullptr);
  text.resize(size_t(length > 0 ? length : 0));
  return text;
}

/// Finds a visible top-level window of a process: the first with the title, or (without
/// a title) the first not among the known ones.
struct WindowSearch
{
  DWORD process;
  const std::wstring *title;
  const std::vector<HWND> *known;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
  WindowSearch &search = *reinterpret_cast<WindowSearch *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process || !IsWindowVisible(window)) return TRUE;
  if (search.title)
  {
    wchar_t text[512];
    GetWindowTextW(window, text, 512);
    if (*search.title != text) return TRUE;
  }
  else if (std::find(search.known->begin(), search.known->end(), window) != search.known->end())
    return TRUE;
  search.found = window;
  return FALSE;
}

BOOL CALLBACK CollectText(HWND window, LPARAM param)
{
  auto &texts = *reinterpret_cast<std::vector<std::string> *>(param);
  char text[1024];
  if (GetWindowTextA(window, text, sizeof(text)) > 0) texts.push_back(text);
  return TRUE;
}

/// Under wine without a window manager (Xvfb), hiding a window that wine leaves to the
/// window manager waits two seconds for an answer that never comes. Windows of the tests
/// are therefore not handed to one: the X11 driver reads this setting when it loads,
/// which is at the first window, after the program's static objects are built.
struct UnmanagedWineWindows
{
  UnmanagedWineWindows()
  {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>("N"), 2);
    RegCloseKey(key);
  }
} TheUnmanagedWineWindows;

thread_local int TheCreatedWindows = 0;

LRESULT CALLBACK CountCreation(int code, WPARAM wParam, LPARAM lParam)
{
  if (code == HCBT_CREATEWND) ++TheCreatedWindows;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK FindIconItem(HWND window, LPARAM param)
{
  char name[16];
  if (GetClassNameA(window, name, sizeof(name)) && lstrcmpiA(name, "Static") == 0 &&
      (GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
  {
    *reinterpret_cast<HWND *>(param) = window;
    return FALSE;
  }
  return TRUE;
}

/// A 32-bit picture in memory that screen pixels or icons are drawn into.
class Picture
{
public:
  Picture(int width, int height) : _dc(CreateCompatibleDC(nullptr))
  {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    _bitmap = CreateDIBSection(_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    _old = SelectObject(_dc, _bitmap);
    _pixels = static_cast<const uint32_t *>(bits);
    _count = _pixels ? size_t(width) * size_t(height) : 0;
  }
  ~Picture()
  {
    SelectObject(_dc, _old);
    DeleteObject(_bitmap);
    DeleteDC(_dc);
  }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;

  HDC Dc() const { return _dc; }
  std::vector<uint32_t> Pixels() const
  {
    GdiFlush();
    return std::vector<uint32_t>(_pixels, _pixels + _count);
  }

private:
  HDC _dc;
  HBITMAP _bitmap;
  HGDIOBJ _old;
  const uint32_t *_pixels = nullptr;
  size_t _count = 0;
};

/// How far two pictures of the same size lie apart: the sum of their channels' differences.
uint64_t Distance(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    for (int shift = 0; shift < 24; shift += 8)
    {
      int x = int((a[i] >> shift) & 0xFF), y = int((b[i] >> shift) & 0xFF);
      sum += uint64_t(x > y ? x - y : y - x);
    }
  return sum;
}

} // namespace

WindowDriver::WindowDriver(Script script)
  : _thread([this, script] {
      script(*this);
      // Whatever the script left open is closed, so the modal loop returns.
      for (HWND window : _found)
        if (IsWindow(window) && IsWindowVisible(window))
        {
          PostMessageA(window, WM_CLOSE, 0, 0);
          WaitClosed(window, 2000);
        }
    })
{
}

WindowDriver::WindowDriver(const std::string &commandLine, const std::string &folder)
{
  PROCESS_INFORMATION started = {};
  if (!StartPeer(Wide(commandLine), Wide(folder), nullptr, started))
  {
    _startError = GetLastError();
    return;
  }
  CloseHandle(started.hThread);
  _process = started.hProcess;
  _processId = started.dwProcessId;
}

WindowDriver::~WindowDriver()
{
  Join();
  if (!_process) return;
  if (!WaitExit(0))
  {
    // What the test left open is closed; a program that still runs is ended.
    for (HWND window : _found)
      if (IsWindow(window) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitExit(5000)) TerminateProcess(_process, 1);
    WaitForSingleObject(_process, 5000);
  }
  CloseHandle(_process);
}

bool WindowDriver::WaitExit(int timeoutMs)
{
  if (!_process) return false;
  if (WaitForSingleObject(_process, DWORD(timeoutMs)) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(_process, &code);
  _exitCode = int(code);
  return true;
}

void WindowDriver::Join()
{
  if (_thread.joinable()) _thread.join();
}

HWND WindowDriver::WaitForWindow(const char *title, int timeoutMs)
{
  std::wstring wide = Wide(title);
  WindowSearch search = {_processId, &wide, nullptr, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(MatchWindow, LPARAM(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  if (search.found) _found.push_back(search.found);
  return search.found;
}

HWND WindowDriver::WaitForOtherWindow(const std::vector<HWND> &known, int timeoutMs)
{
  WindowSearch search = {_processId, nullptr, &known, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(MatchWindow, LPARAM(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  if (search.found) _found.push_back(search.found);
  return search.found;
}

bool WindowDriver::WaitClosed(HWND window, int timeoutMs)
{
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

std::string WindowDriver::Text(HWND window, int id)
{
  HWND item = id ? GetDlgItem(window, id) : window;
  if (!item) return "";
  // Asked by message: across processes GetWindowText gives only the text a window was
  // made with, not what an edit holds now.
  char text[2048];
  text[0] = 0;
  DWORD_PTR ignored;
  SendMessageTimeoutA(item, WM_GETTEXT, sizeof(text), LPARAM(text), SMTO_NORMAL, PeerWaitMs, &ignored);
  text[sizeof(text) - 1] = 0;
  return text;
}

std::wstring WindowDriver::TextW(HWND window, int id)
{
  HWND item = id ? GetDlgItem(window, id) : window;
  if (!item) return L"";
  wchar_t text[2048];
  text[0] = 0;
  DWORD_PTR ignored;
  SendMessageTimeoutW(item, WM_GETTEXT, 2048, LPARAM(text), SMTO_NORMAL, PeerWaitMs, &ignored);
  text[2047] = 0;
  return text;
}

std::string WindowDriver::TextUtf8(HWND window, int id)
{
  return Utf8(TextW(window, id));
}

std::vector<std::string> WindowDriver::Texts(HWND window)
{
  std::vector<std::string> texts;
  EnumChildWindows(window, CollectText, LPARAM(&texts));
  return texts;
}

bool WindowDriver::IsEnabled(HWND window, int id)
{
  HWND item = GetDlgItem(window, id);
  return item && IsWindowEnabled(item);
}

bool WindowDriver::WaitEnabled(HWND window, int id, bool enabled, int timeoutMs)
{
  return WaitUntil([&] { return IsEnabled(window, id) == enabled; }, timeoutMs);
}

namespace
{

/// Sends a message that the window's thread handles whenever it next can, and waits a
/// short time for that. A message sent with a time-out is lost when the time runs out
/// before the thread takes it (a dialog still busy with the click before, longer on a
/// busy machine, or the first time a prefix's file dialog records its folder); a
/// notification never is, and the thread takes sent messages in order, so the empty
/// message after it returns once it was handled, or once it opened a modal window of its
/// own, whose loop takes both.
void Deliver(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
  SendNotifyMessageA(target, message, wParam, lParam);
  DWORD_PTR ignored;
  SendMessageTimeoutA(target, WM_NULL, 0, 0, SMTO_NORMAL, 500, &ignored);
}

} // namespace

bool WindowDriver::Press(HWND window, int id)
{
  HWND item = GetDlgItem(window, id);
  if (!item || !IsWindowEnabled(item) || !IsWindowVisible(item)) return false;
  Deliver(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(item));
  return true;
}

bool WindowDriver::Click(HWND window, int id)
{
  HWND item = GetDlgItem(window, id);
  if (!item || !IsWindowEnabled(item) || !IsWindowVisible(item)) return false;
  Deliver(item, BM_CLICK, 0, 0);
  return true;
}

bool WindowDriver::IsShown(HWND window, int id)
{
  HWND item = GetDlgItem(window, id);
  return item && IsWindowVisible(item);
}

RECT WindowDriver::ItemRect(HWND window, int id)
{
  RECT rect = {};
  HWND item = GetDlgItem(window, id);
  if (item && GetWindowRect(item, &rect)) MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

void WindowDriver::PressKey(HWND window, UINT key)
{
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  HWND target = window;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus) target = info.hwndFocus;
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, LPARAM(0xC0000001u));
}

bool WindowDriver::Type(HWND window, int id, const std::string &text)
{
  HWND item = GetDlgItem(window, id);
  if (!item || !IsWindowEnabled(item)) return false;
  DWORD_PTR ignored;
  return SendMessageTimeoutA(item, WM_SETTEXT, 0, LPARAM(text.c_str()), SMTO_NORMAL, PeerWaitMs, &ignored) != 0;
}

int WindowDriver::MessageIcon(HWND box)
{
  HWND item = nullptr;
  EnumChildWindows(box, FindIconItem, LPARAM(&item));
  RECT r;
  if (!item || !IsWindowVisible(item) || !GetWindowRect(item, &r)) return 0;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 0;
  // The box paints itself when its thread's queue runs dry, which takes a while on a
  // busy machine: the item is read until it shows more than one colour. It is put on
  // top first, so that no window of a test running beside this one hides it.
  SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::vector<uint32_t> seen;
  auto painted = [&] {
    DWORD_PTR ignored;
    SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored);
    Sleep(PollMs);
    Picture shown(width, height);
    HDC screen = GetDC(nullptr);
    BitBlt(shown.Dc(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    seen = shown.Pixels();
    return !seen.empty() && !std::all_of(seen.begin(), seen.end(), [&](uint32_t p) { return p == seen[0]; });
  };
  if (!WaitUntil(painted)) return 0;

  // The standard icons drawn as the item draws them, on the background its corner shows.
  const struct
  {
    LPCSTR id;
    int type;
  } icons[] = {{IDI_WARNING, MB_ICONWARNING},
               {IDI_ERROR, MB_ICONERROR},
               {IDI_INFORMATION, MB_ICONINFORMATION},
               {IDI_QUESTION, MB_ICONQUESTION}};
  int nearest = 0;
  uint64_t best = UINT64_MAX;
  for (const auto &icon : icons)
  {
    Picture drawn(width, height);
    HBRUSH background = CreateSolidBrush(RGB(seen[0] >> 16 & 0xFF, seen[0] >> 8 & 0xFF, seen[0] & 0xFF));
    RECT all = {0, 0, width, height};
    FillRect(drawn.Dc(), &all, background);
    DeleteObject(background);
    DrawIconEx(drawn.Dc(), 0, 0, LoadIconA(nullptr, icon.id), width, height, 0, nullptr, DI_NORMAL);
    uint64_t distance = Distance(seen, drawn.Pixels());
    if (distance < best) best = distance, nearest = icon.type;
  }
  return nearest;
}

std::vector<uint32_t> WindowDriver::ScreenPixels(HWND window)
{
  RECT r;
  if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return {};
  int width = r.right - r.left, height = r.bottom - r.top;
  Picture shown(width, height);
  HDC screen = GetDC(nullptr);
  BitBlt(shown.Dc(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return shown.Pixels();
}

bool WindowDriver::WaitPainted(HWND window, int timeoutMs)
{
  return WaitUntil(
      [&] {
        std::vector<uint32_t> seen = ScreenPixels(window);
        return std::any_of(seen.begin(), seen.end(),
                           [&](uint32_t p) { return (p & 0xFFFFFF) != (seen[0] & 0xFFFFFF); });
      },
      timeoutMs);
}

bool WindowDriver::SaveScreenshot(HWND window, const std::string &file)
{
  // Let the window paint itself first (it paints when its thread's queue runs dry).
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DWORD_PTR ignored;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored);
  Sleep(200);
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  bool ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(size_t(stride) * size_t(height));
  ok = ok && GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO *>(&info),
                       DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!ok) return false;

  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42; // "BM"
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = DWORD(header.bfOffBits + pixels.size());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(&header), sizeof(header));
  out.write(reinterpret_cast<const char *>(&info), sizeof(info));
  out.write(pixels.data(), std::streamsize(pixels.size()));
  return bool(out);
}

std::string WindowDriver::ScreenshotPath(const std::string &name)
{
  char program[MAX_PATH];
  DWORD len = GetModuleFileNameA(nullptr, program, sizeof(program));
  std::string folder(program, len < sizeof(program) ? len : 0);
  folder = folder.substr(0, folder.find_last_of('\\') + 1) + "screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name + ".bmp";
}

WindowCreationCounter::WindowCreationCounter()
{
  TheCreatedWindows = 0;
  _hook = SetWindowsHookExA(WH_CBT, CountCreation, nullptr, GetCurrentThreadId());
}

WindowCreationCounter::~WindowCreationCounter()
{
  if (_hook) UnhookWindowsHookEx(_hook);
}

int WindowCreationCounter::Count() const
{
  return _hook ? TheCreatedWindows : -1;
}
