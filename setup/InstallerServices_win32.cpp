// The installer's services on Windows.

#include "setup/InstallerServices.hpp"

#include "support/EarlyInit.hpp"

#include <windows.h>

namespace
{

// On Windows wchar_t is 16 bits wide like char16_t, so the cast changes only the type. The pointer
// is good only while the string lives unchanged.
LPCWSTR W(const WString &text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

class Win32InstallerServices : public IInstallerServices
{
public:
  constexpr Win32InstallerServices() = default;

  void *LoadDataModule(const WString &path) override
  {
    // A data file: mapped for its resources, its code never runs.
    return LoadLibraryExW(W(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  bool FindResourceData(void *module, const WString &name, const void *&data, uint32_t &size) override
  {
    auto instance = static_cast<HMODULE>(module);
    if (!instance) instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, W(name), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return false;
    // The bytes stay mapped with their module, so nothing is copied or has to be freed, and the
    // pointer must not be used after the module is unloaded.
    data = LockResource(loaded);
    size = SizeofResource(instance, found);
    return data != nullptr;
  }
  bool TempPath(WString &path) override
  {
    DWORD n = GetTempPathW(0, nullptr);
    if (n == 0) return false;
    WString buffer(n, u'\0');
    DWORD got = GetTempPathW(n, reinterpret_cast<LPWSTR>(buffer.data()));
    if (got == 0 || got >= n) return false;
    buffer.resize(got);
    path = buffer;
    return true;
  }
  int ShowMessageBox(const WString &text, const WString &caption, uint32_t type) override
  {
    return MessageBoxW(nullptr, W(text), W(caption), type);
  }
  WString ReadWindowText(WindowHandle window) override
  {
    auto hwnd = static_cast<HWND>(window);
    int n = GetWindowTextLengthW(hwnd);
    if (n <= 0) return WString();
    WString text(size_t(n) + 1, u'\0');
    int got = GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(text.data()), n + 1);
    // GetWindowTextLengthW may give more than the real length, so the string is cut to the
    // characters copied, which also drops the terminator.
    text.resize(size_t(got > 0 ? got : 0));
    return text;
  }
  void WriteWindowText(WindowHandle window, const WString &text) override
  {
    SetWindowTextW(static_cast<HWND>(window), W(text));
  }
  WindowHandle FirstChild(WindowHandle window) override { return GetWindow(static_cast<HWND>(window), GW_CHILD); }
  WindowHandle NextSibling(WindowHandle window) override { return GetWindow(static_cast<HWND>(window), GW_HWNDNEXT); }
};

constinit NeverDestroyed<Win32InstallerServices> ThePlatformServices;

} // namespace

constinit IInstallerServices *GInstallerServices = &ThePlatformServices.value;

// Gives the Windows object even while GInstallerServices points to another one.
IInstallerServices &PlatformInstallerServices()
{
  return ThePlatformServices.value;
}
