// The installer's services on Windows.

#include "setup/InstallerServices.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"

#include "support/platform/Files.hpp"

#include "setup/InstallRights.hpp"
#include "El/WindowsFirewall/Firewall.hpp"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <cwchar>

namespace
{

// Both types are 16 bits wide on Windows, so only the pointer type changes. The pointer lives no
// longer than the string it came from.
LPCWSTR W(const WString &text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

/// The name of a kernel object of a product: such names may not hold a backslash, and
/// registry keys ignore case.
WString ProductObjectName(const WString &productKey, const char16_t *what)
{
  WString name = u"VexaSetup:";
  // Only A to Z are folded. The key Software\Abc with ":lock" gives VexaSetup:software/abc:lock,
  // and any other spelling of its case gives the same name.
  for (char16_t c : productKey) name += c == u'\\' ? u'/' : c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  return name + what;
}

// Passed through EnumWindows: the process goes in, and the window comes out or stays null.
struct FrontWindowSearch
{
  DWORD process;
  HWND found;
};

/// The first visible, enabled top-level window of a process in z-order: a box or dialog
/// over the wizard before the wizard it disables.
BOOL CALLBACK FindFrontWindow(HWND window, LPARAM param)
{
  auto &search = *reinterpret_cast<FrontWindowSearch *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // TRUE goes on to the next window and FALSE ends the search, so the first match wins.
  if (process != search.process || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  search.found = window;
  return FALSE;
}

/// The process that published itself under the name (0 when none did).
DWORD PublishedProcess(const WString &ownerName)
{
  // Stays 0 when the mapping or its view cannot be opened, which callers take as nobody.
  DWORD process = 0;
  if (HANDLE owner = OpenFileMappingW(FILE_MAP_READ, FALSE, W(ownerName)))
  {
    if (const void *view = MapViewOfFile(owner, FILE_MAP_READ, 0, 0, sizeof process))
    {
      std::memcpy(&process, view, sizeof process);
      UnmapViewOfFile(view);
    }
    CloseHandle(owner);
  }
  return process;
}

/// Brings the front window of a process to the front (nothing when it shows none).
void BringToFront(DWORD process)
{
  FrontWindowSearch search = {process, nullptr};
  // EnumWindows goes from the top of the z-order down. Process 0 means no owner was published, so
  // there is nothing to search for.
  if (process) EnumWindows(FindFrontWindow, LPARAM(&search));
  if (!search.found) return;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
}

// The Windows side of the installer's services. Apart from the two handles that LockProduct keeps,
// it holds no state, so the other calls do not depend on each other's order.
class Win32InstallerServices : public IInstallerServices
{
public:
  // Must stay constexpr: the constinit instance below is built at compile time.
  constexpr Win32InstallerServices() = default;

  void *LoadDataModule(const WString &path) override
  {
    // A data file: mapped for its resources, its code never runs.
    return LoadLibraryExW(W(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  bool FindResourceData(void *module, const WString &name, const void *&data, uint32_t &size) override
  {
    auto instance = static_cast<HMODULE>(module);
    // A null module means the resources of the running program itself.
    if (!instance) instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, W(name), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return false;
    // Points into the loaded module and is not a copy: the data is valid only while the module
    // stays loaded, and needs no freeing.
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
  int ShowMessageBox(WindowHandle owner, const WString &text, const WString &caption, uint32_t type) override
  {
    return MessageBoxW(static_cast<HWND>(owner), W(text), W(caption), type);
  }
  // True lets this run go on; false means that another process holds the product, and its window
  // has then been brought forward if it could be found.
  bool LockProduct(const WString &productKey) override
  {
    // The mutex only has to exist while this installer runs: the system removes it with
    // the last handle, at the end of the process whatever ends it.
    WString lockName = ProductObjectName(productKey, u":lock");
    HANDLE lock = CreateMutexW(nullptr, FALSE, W(lockName));
    // Must directly follow CreateMutexW, which succeeds for an existing mutex too and tells the
    // difference only through the last error. Any call in between could overwrite it.
    bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!lock)
    {
      // Without the lock the installer still works: the fault is only reported.
      ErrorMessage("Cannot make the installer's lock %s: error %lu", WideToUtf8(lockName).c_str(), GetLastError());
      return true;
    }
    WString ownerName = ProductObjectName(productKey, u":owner");
    if (taken)
    {
      // An extra handle would keep the mutex alive after the first installer has ended, and so
      // block later runs.
      CloseHandle(lock);
      DWORD holder = PublishedProcess(ownerName);
      if (holder == GetCurrentProcessId()) return true; // asked again by the same run
      BringToFront(holder);
      return false;
    }
    _productLock = lock;
    // The process id tells a second installer whose window to bring to the front.
    _productOwner = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), W(ownerName));
    // The lock is already held, so a failure here costs only the bringing to front. A new mapping
    // is filled with zeros: a second installer that reads it before the id is written gets 0 and
    // looks for no window.
    if (_productOwner)
      if (void *view = MapViewOfFile(_productOwner, FILE_MAP_WRITE, 0, 0, sizeof(DWORD)))
      {
        DWORD process = GetCurrentProcessId();
        std::memcpy(view, &process, sizeof process);
        UnmapViewOfFile(view);
      }
    return true;
  }
  void DeleteLeafKey(uint32_t root, const WString &path) override
  {
    HKEY rootKey = reinterpret_cast<HKEY>(ULONG_PTR(root));
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey, W(path), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD subkeys = 1;
    LONG asked = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    RegCloseKey(key);
    // A key with subkeys is left alone, as is one whose subkeys could not be counted. Values do
    // not protect a key: they go with it.
    if (asked == ERROR_SUCCESS && subkeys == 0) RegDeleteKeyW(rootKey, W(path));
  }
  void RemoveGame(const std::string &library, const uint8_t (&guid)[16]) override
  {
    using GuidFunction = HRESULT(WINAPI *)(GUID *);
    void *module = Platform::LoadSharedLibrary(library.c_str());
    if (!module) return;
    // The bytes are taken in the memory layout of GUID, the same layout in which AddGame hands
    // them out.
    GUID id;
    static_assert(sizeof id == 16);
    std::memcpy(&id, guid, sizeof id);
    // Each function is looked up on its own, so a library with just one of them still does that
    // part.
    for (const char *name : {"RemoveFromGameExplorer", "RemoveTasks"})
      if (void *entry = Platform::SharedLibrarySymbol(module, name)) reinterpret_cast<GuidFunction>(entry)(&id);
    Platform::FreeSharedLibrary(module);
  }
  std::vector<WString> DriveRoots() override
  {
    // Room for 1023 characters, then as much as the system asks for.
    std::vector<wchar_t> buffer(1024);
    DWORD n = GetLogicalDriveStringsW(DWORD(buffer.size() - 1), buffer.data());
    // When the buffer is too small, the answer is the size needed instead of the length written.
    // The call was told of 1023 characters, so 1024 or more means that nothing usable was stored.
    if (n >= buffer.size())
    {
      buffer.assign(size_t(n) + 1, L'\0');
      n = GetLogicalDriveStringsW(DWORD(buffer.size() - 1), buffer.data());
      // The list outgrew the second buffer as well: no roots are reported rather than a partial
      // list.
      if (n >= buffer.size()) n = 0;
    }
    std::vector<WString> roots;
    for (const wchar_t *p = buffer.data(); p < buffer.data() + n && *p; p += wcslen(p) + 1)
      roots.emplace_back(reinterpret_cast<const char16_t *>(p));
    return roots;
  }
  WString VolumeLabel(const WString &root) override
  {
    wchar_t label[256] = {};
    // A volume that cannot be read and one without a label both give an empty text.
    if (!GetVolumeInformationW(W(root), label, 256, nullptr, nullptr, nullptr, nullptr, 0)) return WString();
    return WString(reinterpret_cast<const char16_t *>(label));
  }
  bool ReadRegistryString(uint32_t root, const WString &key, const WString &valueName, uint32_t bufferBytes,
                          WString &text) override
  {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(reinterpret_cast<HKEY>(ULONG_PTR(root)), W(key), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      return false;
    // The spare character is not offered to the registry call. For 512 bytes the buffer has 257
    // characters and the call may fill 256; a longer value makes it fail, and the method returns
    // false with text unchanged.
    std::vector<char16_t> buffer(bufferBytes / 2 + 1, u'\0');
    DWORD type = 0, size = bufferBytes;
    LONG got = RegQueryValueExW(opened, W(valueName), nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size);
    RegCloseKey(opened);
    // An expandable string is returned with its variables still in it; ExpandEnvironment is a
    // separate step.
    if (got != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The value need not end in a zero: the buffer has one past the bytes read.
    buffer[std::min<size_t>(size / 2, buffer.size() - 1)] = u'\0';
    text = WString(buffer.data());
    return true;
  }
  WString ExpandEnvironment(const WString &text) override
  {
    wchar_t buffer[260];
    DWORD n = ExpandEnvironmentStringsW(W(text), buffer, 260);
    // The count includes the ending zero, so 260 still fits. A result that is too long gives back
    // the text unexpanded, not cut off.
    if (n == 0 || n > 260) return text;
    return WString(reinterpret_cast<const char16_t *>(buffer));
  }
  // The size asked for includes the ending zero, so a variable set to an empty text gives 1 and
  // counts as present.
  bool HasEnvironment(const WString &name) override { return GetEnvironmentVariableW(W(name), nullptr, 0) != 0; }
  WString CurrentFolder() override
  {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    // A path that does not fit gives the size needed, which is above MAX_PATH, and so ends as an
    // empty text like any failure.
    if (n == 0 || n > MAX_PATH) return WString();
    return WString(reinterpret_cast<const char16_t *>(buffer));
  }
  uint16_t UserLanguage() override { return GetUserDefaultLangID(); }
  void *LoadBitmapFile(const WString &path) override
  {
    // Sizes of 0 keep the bitmap's own dimensions. The result is a bitmap handle that has to be
    // deleted after use, or null on failure.
    return LoadImageW(nullptr, W(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  }
  bool ProbeDirectX(const WString &library, uint32_t &version, uint32_t &revision) override
  {
    using VersionFunction = INT(WINAPI *)(DWORD *, DWORD *);
    void *module = Platform::LoadSharedLibrary(WideToAnsi(library).c_str());
    if (!module) return false;
    bool answered = false;
    if (void *entry = Platform::SharedLibrarySymbol(module, "DirectXSetupGetVersion"))
    {
      DWORD v = 0, r = 0;
      answered = reinterpret_cast<VersionFunction>(entry)(&v, &r) != 0;
      // The caller's values change only when the library has answered, so they survive every
      // failure.
      if (answered) version = v, revision = r;
    }
    Platform::FreeSharedLibrary(module);
    return answered;
  }
  // False means only that the program could not be started; a program that ran and failed gives
  // true with its exit code.
  bool RunAndWait(const WString &program, const WString &arguments, const WString &folder, bool hidden, int &exitCode,
                  bool &missing) override
  {
    // The program is named on its own as well as quoted on the command line: no other
    // file can be started in its place.
    WString line = u"\"" + program + u"\"" + (arguments.empty() ? WString() : u" " + arguments);
    // CreateProcessW may write into the command line, so it gets a writable copy with its own
    // ending zero.
    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    DWORD flags = hidden ? CREATE_NO_WINDOW | CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS : 0;
    missing = false;
    if (!CreateProcessW(W(program), command.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        folder.empty() ? nullptr : W(folder), &startup, &process))
    {
      DWORD error = GetLastError();
      // Separates a program that is not there from one that is there but could not be started.
      missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      return false;
    }
    // Blocks the calling thread without a time limit, and no window messages are handled
    // meanwhile.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Both handles belong to this process and must be closed, the thread's too, although only the
    // process is waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    exitCode = int(code);
    return true;
  }
  bool DirectXSetup(const WString &library, const std::string &folder, uint32_t flags, int &answer) override
  {
    using SetupFunction = INT(WINAPI *)(HWND, LPSTR, DWORD);
    void *module = Platform::LoadSharedLibrary(WideToAnsi(library).c_str());
    if (!module) return false;
    // Remains the answer when the library loads but lacks the function. The return value only
    // tells whether the library could be loaded.
    answer = -1;
    if (void *entry = Platform::SharedLibrarySymbol(module, "DirectXSetupA"))
    {
      // The function takes a writable string, so it gets a copy instead of the caller's constant
      // one.
      std::string text = folder;
      answer = reinterpret_cast<SetupFunction>(entry)(GetActiveWindow(), text.data(), flags);
    }
    Platform::FreeSharedLibrary(module);
    return true;
  }
  bool SpecialFolder(int folder, WString &path) override
  {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(GetActiveWindow(), folder, &list)) || !list) return false;
    wchar_t buffer[MAX_PATH] = {};
    // Fails for virtual folders, which have no place in the file system; path is then left as it
    // was.
    bool found = SHGetPathFromIDListW(list, buffer);
    // The shell allocated the list and leaves it to the caller to free, whether or not it led to a
    // path.
    CoTaskMemFree(list);
    if (found) path = reinterpret_cast<const char16_t *>(buffer);
    return found;
  }
  bool WriteShortcut(const WString &link, const WString &target, const WString &description,
                     const WString &arguments) override
  {
    // Fails when the thread already uses COM in another mode. COM still works then, so the
    // shortcut is tried anyway, but only a successful call may be balanced by CoUninitialize
    // below.
    HRESULT com = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW *shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&shellLink))))
    {
      // The shortcut starts in the folder of its target: C:\Game\Run.exe gives C:\Game. A target
      // without a separator gives an empty folder.
      size_t cut = target.find_last_of(u"\\/");
      WString folder = cut == WString::npos ? WString() : target.substr(0, cut);
      shellLink->SetPath(W(target));
      shellLink->SetDescription(W(description));
      shellLink->SetArguments(W(arguments));
      shellLink->SetWorkingDirectory(W(folder));
      IPersistFile *file = nullptr;
      if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))))
      {
        // The setters above only fill the object in memory; this call writes the link file, and
        // its result decides the answer.
        saved = SUCCEEDED(file->Save(W(link), TRUE));
        file->Release();
      }
      // Both interfaces must be released before CoUninitialize.
      shellLink->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return saved;
  }
  bool RegistryKeyExists(uint32_t root, const WString &key) override
  {
    HKEY opened = nullptr;
    // A key that exists but may not be read counts as missing too.
    if (RegOpenKeyExW(reinterpret_cast<HKEY>(ULONG_PTR(root)), W(key), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      return false;
    RegCloseKey(opened);
    return true;
  }
  bool WriteRegistryText(uint32_t root, const WString &key, const WString &valueName, const WString &data) override
  {
    HKEY created = nullptr;
    if (RegCreateKeyW(reinterpret_cast<HKEY>(ULONG_PTR(root)), W(key), &created) != ERROR_SUCCESS) return false;
    // An empty name writes the key's default value. The size is in bytes and includes the ending
    // zero: two characters give 2 * (2 + 1) = 6.
    RegSetValueExW(created, valueName.empty() ? nullptr : W(valueName), 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(data.c_str()), DWORD(2 * (data.size() + 1)));
    RegCloseKey(created);
    return true;
  }
  bool AddGame(const std::string &library, const std::string &binary, const std::string &folder, int scope,
               const std::vector<GameTask> &tasks, uint8_t (&guid)[16]) override
  {
    using AddFunction = HRESULT(WINAPI *)(const char *, const char *, int, GUID *);
    using TaskFunction = HRESULT(WINAPI *)(int, GUID *, int, int, const char *, const char *, const char *);
    void *module = Platform::LoadSharedLibrary(library.c_str());
    if (!module) return false;
    auto add = reinterpret_cast<AddFunction>(Platform::SharedLibrarySymbol(module, "AddToGameExplorerA"));
    auto task = reinterpret_cast<TaskFunction>(Platform::SharedLibrarySymbol(module, "CreateTaskA"));
    GUID id = {};
    // Both functions must be present before anything is added, so a game is not registered by a
    // library that cannot create its tasks.
    bool added = add && task && SUCCEEDED(add(binary.c_str(), folder.c_str(), scope, &id));
    // The tasks are tied to the game by the id that the add call filled in, so they can only
    // follow it. Their results do not affect the answer.
    if (added)
      for (const GameTask &t : tasks)
        task(scope, &id, t.kind, t.number, t.name.c_str(), t.path.c_str(), t.arguments.c_str());
    static_assert(sizeof id == 16);
    // Runs on failure as well: guid is overwritten once the library has loaded, and keeps its old
    // bytes only when loading failed.
    std::memcpy(guid, &id, sizeof id);
    Platform::FreeSharedLibrary(module);
    return added;
  }
  bool AddFirewallApplication(const WString &path, const WString &name) override
  {
    // The leading :: picks the global function; without it the method would call itself.
    return ::AddFirewallApplication(path, name);
  }
  bool HasInstallRights() override { return InstallRightsGranted(); }
  WString ReadWindowText(WindowHandle window) override
  {
    auto hwnd = static_cast<HWND>(window);
    int n = GetWindowTextLengthW(hwnd);
    if (n <= 0) return WString();
    // Room for the ending zero that GetWindowTextW writes: a text of 5 characters needs 6. The
    // resize below drops it again and follows the length really copied, which may be shorter than
    // announced.
    WString text(size_t(n) + 1, u'\0');
    int got = GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(text.data()), n + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return text;
  }
  void WriteWindowText(WindowHandle window, const WString &text) override
  {
    SetWindowTextW(static_cast<HWND>(window), W(text));
  }
  // Together with NextSibling this walks the direct children of a window in z-order, until null.
  WindowHandle FirstChild(WindowHandle window) override { return GetWindow(static_cast<HWND>(window), GW_CHILD); }
  WindowHandle NextSibling(WindowHandle window) override { return GetWindow(static_cast<HWND>(window), GW_HWNDNEXT); }

private:
  HANDLE _productLock = nullptr;  ///< kept open for the rest of the run
  HANDLE _productOwner = nullptr; ///< this installer's process id, for a second one
};

// Initialised at compile time, so it can be used from the constructors of other static objects,
// whatever their order.
constinit NeverDestroyed<Win32InstallerServices> ThePlatformServices;

} // namespace

// The pointer can be set to another implementation; PlatformInstallerServices still returns the
// Windows one.
constinit IInstallerServices *GInstallerServices = &ThePlatformServices.value;

IInstallerServices &PlatformInstallerServices()
{
  return ThePlatformServices.value;
}
