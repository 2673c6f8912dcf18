// Krumpel: a stand-in for the outside viewer, for the tests of the viewer client. Its main
// window has the viewer's class and title; it answers the client's messages as the
// protocol says and appends one line per message to the log file:
//
//   ready pid=<id> window=<hex>                  after start-up
//   msg <n> wparam=<hex> lparam=<hex>            every WM_APP + n it takes, first
//   update notifier=<hex> header=<g> phase=<g> m=<m> size=<mapping size> text=<hex>
//                                                a model block; the model's m bytes go
//                                                to <log>.model
//   blob name=<name> n=<n> data=<hex>            text <text>   text-none
//   setblock data=<hex of bytes 8..47>           getblock      exchange text=<t> value=<g>
//   values <g> <g>                               stop
//
// Answers: WM_APP + 18 gets (0x18, 0x81); + 16 asked gets (1.5, 2.5); + 17 gets the value
// + 1000; + 19, + 20 and + 21 (accepted) are answered; a get-block fills bytes 8..47 with
// 0x40, 0x41, ...; an exchange answers value x 2 and value + 1. Every handle it was given
// is closed. Switches:
//   --log FILE     the log (required)
//   --silent       never answer WM_APP + 18
//   --delay MS     wait before every answer (and while holding the model lock)
//   --keep-atoms   take texts but leave their atoms
//   --launcher     start a copy of itself with the other switches and end

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string LogPath;
bool Silent = false, KeepAtoms = false;
DWORD Delay = 0;
/// How long it waits for the client to let go of a block it hands over: the client holds
/// it only while it writes, but on a busy machine that may take many seconds.
constexpr DWORD LockWaitMs = 120000;

void Log(const char *format, ...)
{
  FILE *file = fopen(LogPath.c_str(), "ab");
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  fputc('\n', file);
  fclose(file);
}

std::string Hex(const void *data, size_t n)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i)
  {
    unsigned char c = static_cast<const unsigned char *>(data)[i];
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

uint32_t Word(const void *at)
{
  uint32_t w;
  memcpy(&w, at, 4);
  return w;
}

float Float(const void *at)
{
  float f;
  memcpy(&f, at, 4);
  return f;
}

void PutFloat(void *at, float f) { memcpy(at, &f, 4); }

void Answer(HWND to, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (Delay) Sleep(Delay);
  PostMessageA(to, message, wParam, lParam);
}

HWND WindowOf(uint32_t word) { return static_cast<HWND>(ULongToHandle(word)); }

void TakeModel(HANDLE lock, HANDLE mapping)
{
  WaitForSingleObject(lock, LockWaitMs);
  HWND notifier = nullptr;
  if (auto *view = static_cast<const uint8_t *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)))
  {
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(view, &region, sizeof(region));
    uint32_t m = Word(view + 12);
    notifier = WindowOf(Word(view));
    if (m + 20 <= region.RegionSize)
    {
      FILE *model = fopen((LogPath + ".model").c_str(), "wb");
      if (model)
      {
        fwrite(view + 16, 1, m, model);
        fclose(model);
      }
      const char *text = reinterpret_cast<const char *>(view + 16 + m);
      Log("update notifier=%X header=%g phase=%g m=%u size=%lu text=%s", unsigned(Word(view)), double(Float(view + 4)),
          double(Float(view + 8)), unsigned(m), (unsigned long)region.RegionSize, Hex(text, strlen(text) + 1).c_str());
    }
    else Log("update m=%u past the block", unsigned(m));
    UnmapViewOfFile(view);
  }
  if (Delay) Sleep(Delay);
  ReleaseMutex(lock);
  CloseHandle(lock);
  CloseHandle(mapping);
  PostMessageA(notifier, WM_APP + 20, 0, 0);
}

void TakeBlob(HANDLE mutex, HANDLE mapping)
{
  WaitForSingleObject(mutex, LockWaitMs);
  HWND notifier = nullptr;
  if (auto *view = static_cast<const uint8_t *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)))
  {
    notifier = WindowOf(Word(view));
    uint32_t n = Word(view + 4);
    Log("blob name=%s n=%u data=%s", reinterpret_cast<const char *>(view + 16 + n), unsigned(n),
        Hex(view + 16, n).c_str());
    UnmapViewOfFile(view);
  }
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  CloseHandle(mapping);
  Answer(notifier, WM_APP + 21, 1, 0);
}

void TakeSettingBlock(bool set, HANDLE mapping)
{
  if (auto *view = static_cast<uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)))
  {
    HANDLE event = ULongToHandle(Word(view));
    if (set) Log("setblock flag=%u data=%s", unsigned(Word(view + 4)), Hex(view + 8, 40).c_str());
    else
    {
      Log("getblock flag=%u", unsigned(Word(view + 4)));
      for (int i = 8; i < 48; ++i) view[i] = uint8_t(0x40 + i - 8);
    }
    UnmapViewOfFile(view);
    if (Delay) Sleep(Delay);
    SetEvent(event);
    CloseHandle(event);
  }
  CloseHandle(mapping);
}

void TakeExchange(HANDLE mapping)
{
  if (auto *view = static_cast<uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)))
  {
    HANDLE event = ULongToHandle(Word(view));
    float value = Float(view + 8);
    Log("exchange text=%s value=%g", reinterpret_cast<const char *>(view + 20), double(value));
    PutFloat(view + 12, value * 2);
    PutFloat(view + 16, value + 1);
    UnmapViewOfFile(view);
    if (Delay) Sleep(Delay);
    SetEvent(event);
    CloseHandle(event);
  }
  CloseHandle(mapping);
}

void TakeText(LPARAM lParam)
{
  ATOM atom = ATOM(lParam);
  if (!atom)
  {
    Log("text-none");
    return;
  }
  char text[256] = {};
  GlobalGetAtomNameA(atom, text, sizeof(text));
  Log("text %s", text);
  if (!KeepAtoms) GlobalDeleteAtom(atom);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message <= WM_APP || message > WM_APP + 100) return DefWindowProcA(window, message, wParam, lParam);
  Log("msg %u wparam=%X lparam=%X", unsigned(message - WM_APP), unsigned(wParam), unsigned(lParam));
  HWND from = reinterpret_cast<HWND>(lParam);
  switch (message - WM_APP)
  {
  case 1:
    Log("stop");
    PostQuitMessage(0);
    break;
  case 6:
  case 23: TakeText(lParam); break;
  case 16:
    if (uint32_t(wParam) == 0xFFFFFFFFu)
    {
      float a = 1.5f, b = 2.5f;
      uint32_t wa, wb;
      memcpy(&wa, &a, 4);
      memcpy(&wb, &b, 4);
      Answer(from, WM_APP + 16, wa, LPARAM(wb));
    }
    else
    {
      uint32_t wa = uint32_t(wParam), wb = uint32_t(lParam);
      Log("values %g %g", double(Float(&wa)), double(Float(&wb)));
    }
    break;
  case 17: Answer(from, WM_APP + 17, 0, LPARAM(uint32_t(wParam) + 1000)); break;
  case 18:
    if (!Silent) Answer(from, WM_APP + 18, 0x18, 0x81);
    break;
  case 19: Answer(from, WM_APP + 19, 0, 0); break;
  case 20: TakeModel(reinterpret_cast<HANDLE>(wParam), reinterpret_cast<HANDLE>(lParam)); break;
  case 21: TakeBlob(reinterpret_cast<HANDLE>(wParam), reinterpret_cast<HANDLE>(lParam)); break;
  case 24:
    if (wParam <= 1) TakeSettingBlock(wParam == 1, reinterpret_cast<HANDLE>(lParam));
    break;
  case 25: TakeExchange(reinterpret_cast<HANDLE>(lParam)); break;
  default: break;
  }
  return 0;
}

/// Starts this program again with the same command line less "--launcher".
int Launch()
{
  std::string commandLine = GetCommandLineA();
  size_t at = commandLine.find(" --launcher");
  if (at != std::string::npos) commandLine.erase(at, 11);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return 1;
  Log("launched pid=%lu", started.dwProcessId);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
  bool launcher = false;
  for (int i = 1; i < __argc; ++i)
  {
    if (!strcmp(__argv[i], "--log") && i + 1 < __argc) LogPath = __argv[++i];
    else if (!strcmp(__argv[i], "--delay") && i + 1 < __argc) Delay = DWORD(atoi(__argv[++i]));
    else if (!strcmp(__argv[i], "--silent")) Silent = true;
    else if (!strcmp(__argv[i], "--keep-atoms")) KeepAtoms = true;
    else if (!strcmp(__argv[i], "--launcher")) launcher = true;
  }
  if (launcher) return Launch();

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "Operation Varnstone";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("Operation Varnstone", "Krumpel", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              instance, nullptr);
  if (!window) return 2;
  Log("ready pid=%lu window=%X", GetCurrentProcessId(), unsigned(HandleToULong(window)));
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(window);
  return 0;
}
