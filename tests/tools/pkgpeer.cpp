// pkgpeer: a stand-in for the program that receives packages. It owns a window and a
// thread queue, takes shared-memory packages with message 0xA000 and pipe packages with
// 0xA001 (by window or thread message), and prints one line per package on standard
// output:
//
//   package type=11CE length=16 wparam=7 data=000102...
//
// The window procedure returns the reply given by --reply (after --delay milliseconds).
// The first line tells where to send: "ready window=<hwnd> thread=<id> idle=<id>"; idle
// is a thread without a message queue, to which every post fails. The program ends after
// --count packages (default 1).
//
//   pkgpeer [--reply N] [--delay MS] [--count N]

#include "materialhost/win32/PackagesWin32.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr UINT MessageSharedMem = 0xA000;
constexpr UINT MessagePipe = 0xA001;

LRESULT Reply = 0;
DWORD Delay = 0;
int Left = 1;
ConnReceiverSharedMem *SharedReceiver;
ConnReceiverPipe *PipeReceiver;

void Print(uint32_t type, uint64_t length, WPARAM wParam, const std::string &data)
{
  std::string hex;
  hex.reserve(data.size() * 2);
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned char c : data) hex += digits[c >> 4], hex += digits[c & 15];
  printf("package type=%04X length=%llu wparam=%llu data=%s\n", unsigned(type), (unsigned long long)length,
         (unsigned long long)wParam, hex.c_str());
  fflush(stdout);
}

void Take(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == MessageSharedMem)
  {
    IReceivedPackage *package = SharedReceiver->Receive(intptr_t(lParam), false);
    const char *data = static_cast<const char *>(package->GetData());
    Print(package->GetTypeId(), package->GetSize(), wParam, data ? std::string(data, package->GetSize()) : "");
  }
  else
  {
    IReceivedPackage *package = PipeReceiver->Receive(intptr_t(lParam), false);
    std::string data;
    static char block[65536];
    while (!package->AtEnd())
    {
      uint32_t n = package->Read(block, sizeof(block), true);
      data.append(block, n);
    }
    Print(package->GetTypeId(), data.size(), wParam, data);
  }
  if (--Left <= 0) PostQuitMessage(0);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == MessageSharedMem || message == MessagePipe)
  {
    Take(message, wParam, lParam);
    if (Delay) Sleep(Delay);
    return Reply;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI Idle(void *)
{
  Sleep(INFINITE);
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!strcmp(argv[i], "--reply")) Reply = LRESULT(strtol(argv[i + 1], nullptr, 0));
    else if (!strcmp(argv[i], "--delay")) Delay = DWORD(strtoul(argv[i + 1], nullptr, 0));
    else if (!strcmp(argv[i], "--count")) Left = atoi(argv[i + 1]);
  }
  ConnReceiverSharedMem shared(TheSharedMemory());
  ConnReceiverPipe pipe;
  SharedReceiver = &shared;
  PipeReceiver = &pipe;

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PkgPeer";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("PkgPeer", "pkgpeer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 2;
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists from here
  DWORD idle = 0;
  CloseHandle(CreateThread(nullptr, 0, Idle, nullptr, 0, &idle));
  printf("ready window=%ld thread=%lu idle=%lu\n", long(HandleToLong(window)), GetCurrentThreadId(), idle);
  fflush(stdout);

  while (GetMessageA(&msg, nullptr, 0, 0) > 0)
  {
    if (!msg.hwnd && (msg.message == MessageSharedMem || msg.message == MessagePipe))
      Take(msg.message, msg.wParam, msg.lParam);
    else DispatchMessageA(&msg);
  }
  return 0;
}
