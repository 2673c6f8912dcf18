// Lumaret's entry point. A start first offers the file named on its command line to a
// running modelling application (Korvane2, found by its notifier window's title), then
// to a running Lumaret (found by its message-only hand-over window); when neither takes
// it, it becomes the running instance: it makes the hand-over window, loads the plug-in,
// hands it the file and runs the message loop on its behalf. Files that later starts hand
// over arrive in the hand-over window and go to the plug-in's editor.

#include "materialhost/app/MatApp.hpp"
#include "materialhost/CommandLineName.hpp"
#include "materialhost/LumaretResource.hpp"
#include "materialhost/win32/PackagesWin32.hpp"
#include "materialhost/StringRes.hpp"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

LRESULT CALLBACK HandOverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace
{

/// The message that carries a file name handed over, as a shared-memory package.
constexpr UINT MessageHandOver = 0xA000;
constexpr const char *ModellerNotifierTitle = "ExternalNotifierWindow@Korvane2@ZQSTUDIO";
constexpr const char *HandOverClass = "MatExternalNotifierMATZQSTUDIO";
/// How long a modelling application may take to answer a file offered to it.
constexpr uintptr_t ModellerTimeoutMs = 500;
/// The answer of a modelling application that takes the file.
constexpr uint32_t ModellerTookFile = 1;
/// Room for a window title (characters, terminator included).
constexpr int TitleRoom = 257;

// The program's global objects, built before WinMain in this order and destroyed in the
// reverse order: the string-resource reader (the loader it reads through, then the
// string table itself), the host object, and the receiver of the hand-over window.
ModuleStringLoader TheProgramStrings;
CStringRes &TheStrings = (TheStringRes().SetLoader(&TheProgramStrings), TheStringRes());
CMatApp TheMatApp;
ConnReceiverSharedMem TheHandOverReceiver(TheSharedMemory());

HINSTANCE TheInstance;

/// Packs the name with its terminating zero and sends it to the window; with a reply
/// word, the window is waited for up to the time-out and its answer lands in the word.
bool HandOver(HWND window, const std::string &name, uint32_t *reply)
{
  ConnectionSharedMem connection(window, MessageHandOver);
  ISendPackage *package = connection.CreatePackage();
  if (reply)
  {
    package->SetOption(PackageOptionTimeout, ModellerTimeoutMs);
    package->SetOption(PackageOptionReply, reinterpret_cast<uintptr_t>(reply));
  }
  package->Write(name.c_str(), uint32_t(name.size() + 1), true);
  return connection.Send(package);
}

} // namespace

/// Offers the file (lParam: the name) to the owner of a modelling application's notifier
/// window; ends the program with 0 when the application takes it.
BOOL CALLBACK OfferFileToModeller(HWND window, LPARAM lParam)
{
  char title[TitleRoom];
  if (GetWindowTextA(window, title, TitleRoom) <= 0 || strcmp(title, ModellerNotifierTitle) != 0) return TRUE;
  uint32_t reply = 0;
  HandOver(GetWindow(window, GW_OWNER), *reinterpret_cast<const std::string *>(lParam), &reply);
  if (reply == ModellerTookFile) exit(0);
  return TRUE;
}

ATOM RegisterHandOverClass(HINSTANCE instance)
{
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = HandOverWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_LUMARET));
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_LUMARET_SMALL));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = HandOverClass;
  return RegisterClassExA(&windowClass);
}

HWND CreateHandOverWindow(HINSTANCE instance, int)
{
  TheInstance = instance;
  return CreateWindowExA(0, HandOverClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, HWND_MESSAGE,
                         nullptr, instance, nullptr);
}

LRESULT CALLBACK HandOverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_CREATE: return 1;
  case MessageHandOver:
  {
    IReceivedPackage *package = TheHandOverReceiver.Receive(intptr_t(lParam), true);
    if (!package) return 1;
    // The name ends where the package's data end, whatever the sender put there; a
    // package that did not map opens nothing, nor does one that comes while the plug-in
    // is not there (a message box of the start-up runs a message loop of its own).
    if (const char *data = static_cast<const char *>(package->GetData()))
    {
      std::string name(data, package->GetSize());
      if (IEditorObject *editor = TheMatApp.Editor()) editor->Open(name.c_str());
    }
    TheHandOverReceiver.Release(package);
    return 1;
  }
  default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
  TheProgramStrings = ModuleStringLoader(instance);
  std::string name = CommandLineFileName(commandLine);

  EnumWindows(OfferFileToModeller, reinterpret_cast<LPARAM>(&name));

  if (HWND running = FindWindowExA(HWND_MESSAGE, nullptr, HandOverClass, nullptr))
  {
    HandOver(running, name, nullptr); // a failed hand-over is not reported
    return 0;
  }

  if (!RegisterHandOverClass(instance)) abort();
  CreateHandOverWindow(instance, showCommand);

  if (!TheMatApp.LoadPlugin("mat.dll") && !TheMatApp.LoadPlugin("..\\MAT.DLL"))
  {
    MessageBoxA(nullptr, TheStrings.Get(IDS_MAT_DLL_MISSING), TheStrings.Get(IDS_MAT_CAPTION), MB_ICONWARNING);
    return -1;
  }
  IPluginObject *plugin = TheMatApp.Plugin();
  TheMatApp.Editor()->Open(name.c_str());

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    if (!plugin->PreTranslateMessage(&msg))
    {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  plugin->Shutdown();
  plugin->FinalRelease();
  return int(msg.wParam);
}
