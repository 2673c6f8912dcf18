// Korvane2: a stand-in for the modelling application that takes files from Lumaret. Each
// of its notifiers is an owner window with an owned top-level window titled
// "ExternalNotifierWindow@Korvane2@ZQSTUDIO"; a file handed over arrives at the owner as
// a shared-memory package with message 0xA000. The owners are visible windows titled
// "Korvane2", shown once everything is set up; closing one ends the program. It appends
// one line per package to the log:
//
//   <n> open:<name>         a package taken by the owner of notifier n, numbered in the
//                           order in which the system enumerates top-level windows
//   suffix open:<name>      a package taken by the owner of the suffixed notifier
//
// Switches:
//   --log FILE        the log (required)
//   --notifiers N     notifiers with the exact title (default 1)
//   --reply R1,R2...  what the owner of notifier n answers (default 0 for each)
//   --delay MS        wait this long before every answer
//   --suffix          one more notifier, titled with " 2" after the name
// It ends by itself after ten minutes, when the test has not ended it before (longer than
// a test waits for any step of it on a busy machine).

#include "materialhost/win32/PackagesWin32.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr UINT MessageHandOver = 0xA000;
constexpr const char *NotifierTitle = "ExternalNotifierWindow@Korvane2@ZQSTUDIO";
constexpr UINT LifetimeMs = 600000;

std::string LogPath;
DWORD Delay = 0;
ConnReceiverSharedMem *Receiver;

/// What an owner window logs and answers (its window data).
struct Owner
{
  std::string tag;
  LRESULT reply = 0;
};

void Log(const std::string &line)
{
  FILE *file = fopen(LogPath.c_str(), "ab");
  if (!file) return;
  fwrite(line.data(), 1, line.size(), file);
  fputc('\n', file);
  fclose(file);
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == MessageHandOver)
  {
    auto *owner = reinterpret_cast<Owner *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    IReceivedPackage *package = Receiver->Receive(intptr_t(lParam), true);
    const char *data = static_cast<const char *>(package->GetData());
    std::string name = data ? std::string(data, package->GetSize()) : std::string();
    name = name.substr(0, name.find('\0'));
    Receiver->Release(package);
    Log((owner ? owner->tag : std::string("?")) + " open:" + name);
    if (Delay) Sleep(Delay);
    return owner ? owner->reply : 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Notifier
{
  HWND owner;
  HWND notifier;
  Owner data;
};

BOOL CALLBACK CollectOwn(HWND window, LPARAM param)
{
  auto &own = *reinterpret_cast<std::vector<HWND> *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) own.push_back(window);
  return TRUE;
}

} // namespace

int main(int argc, char **argv)
{
  int notifiers = 1;
  bool suffix = false;
  std::vector<LRESULT> replies;
  for (int i = 1; i < argc; i++)
  {
    const char *next = i + 1 < argc ? argv[i + 1] : "";
    if (!strcmp(argv[i], "--log")) LogPath = next, i++;
    else if (!strcmp(argv[i], "--notifiers")) notifiers = atoi(next), i++;
    else if (!strcmp(argv[i], "--delay")) Delay = DWORD(strtoul(next, nullptr, 0)), i++;
    else if (!strcmp(argv[i], "--suffix")) suffix = true;
    else if (!strcmp(argv[i], "--reply"))
    {
      for (const char *p = next; *p;)
      {
        char *end;
        replies.push_back(LRESULT(strtol(p, &end, 0)));
        p = *end == ',' ? end + 1 : end + strlen(end);
      }
      i++;
    }
  }
  if (LogPath.empty() || notifiers < 0) return 2;
  ConnReceiverSharedMem receiver(TheSharedMemory());
  Receiver = &receiver;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA ownerClass = {};
  ownerClass.lpfnWndProc = OwnerProcedure;
  ownerClass.hInstance = instance;
  ownerClass.lpszClassName = "Korvane2Owner";
  WNDCLASSA notifierClass = {};
  notifierClass.lpfnWndProc = DefWindowProcA;
  notifierClass.hInstance = instance;
  notifierClass.lpszClassName = "Korvane2Notifier";
  if (!RegisterClassA(&ownerClass) || !RegisterClassA(&notifierClass)) return 2;

  std::vector<Notifier> made(size_t(notifiers + (suffix ? 1 : 0)));
  for (size_t i = 0; i < made.size(); i++)
  {
    bool suffixed = i == size_t(notifiers);
    std::string title = suffixed ? std::string(NotifierTitle) + " 2" : NotifierTitle;
    made[i].owner = CreateWindowA("Korvane2Owner", "Korvane2", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  instance, nullptr);
    made[i].notifier = CreateWindowA("Korvane2Notifier", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, made[i].owner,
                                     nullptr, instance, nullptr);
    if (!made[i].owner || !made[i].notifier) return 2;
    if (suffixed) made[i].data.tag = "suffix";
    SetWindowLongPtrA(made[i].owner, GWLP_USERDATA, LONG_PTR(&made[i].data));
  }
  // Notifiers are numbered as the system enumerates them, which is the order in which
  // Lumaret offers them the file.
  std::vector<HWND> own;
  EnumWindows(CollectOwn, LPARAM(&own));
  int number = 0;
  for (HWND window : own)
    for (size_t i = 0; i < size_t(notifiers); i++)
      if (made[i].notifier == window)
      {
        made[i].data.tag = std::to_string(++number);
        made[i].data.reply = size_t(number - 1) < replies.size() ? replies[size_t(number - 1)] : 0;
      }
  if (number != notifiers) return 3;
  // Shown without being raised or activated, so the order stays as numbered.
  for (const Notifier &n : made)
    SetWindowPos(n.owner, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTimer(nullptr, 0, LifetimeMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0)
  {
    if (msg.message == WM_TIMER && !msg.hwnd) break;
    DispatchMessageA(&msg);
  }
  return 0;
}
