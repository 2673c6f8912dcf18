/*
 * Carries out the installation steps on Windows. Steps that belong to the installation itself are
 * passed on to the setup object, while dialogs, child processes, file removal and the restart are
 * handled here with Win32 calls. Dialogs take their owner from the application object, so they
 * appear over the wizard while it is open.
 */
#include "setup/ui/SetupHost.hpp"

#include "setup/SetupApp.hpp"
#include "setup/SetupObject.hpp"
#include "setup/ui/InsertDiscDialog.hpp"
#include "setup/ui/ResultDialog.hpp"
#include "setup/ui/Wizard.hpp"

#include <windows.h>

#include <shellapi.h>

#include <vector>

namespace
{
// Both character types are 16 bits wide on Windows, so the text is reinterpreted, not copied; the
// pointer is good only while the string lives unchanged.
const wchar_t *W(const WString &text) { return reinterpret_cast<const wchar_t *>(text.c_str()); }
constexpr DWORD ProgramFlags = CREATE_NO_WINDOW | CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS;
constexpr int ResultStep = 100;
} // namespace

bool CWin32SetupSteps::HasInstallRights() { return GInstallerServices->HasInstallRights(); }
bool CWin32SetupSteps::LoadSetup() { return _setup.LoadSetup(); }

bool CWin32SetupSteps::ProductKeyExists()
{
  HKEY key = nullptr;
  // Any failure to open the key, denied access included, counts as an absent key.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, W(_setup._productKey), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool CWin32SetupSteps::RunWizard() { return ::RunWizard(_setup); }

bool CWin32SetupSteps::AskForDisc(const CCdRom &disc, WString &driveRoot)
{
  return CInsertCdRomDlg(_setup, disc, driveRoot).DoModal(HWND(Owner())) == IDOK;
}

void CWin32SetupSteps::ShowResultDialog() { CResultOK(_setup).DoModal(HWND(Owner())); }

WindowHandle CWin32SetupSteps::Owner() const
{
  // Null without an application object, which gives dialogs without an owner.
  return _setup._application ? _setup._application->DialogOwner() : nullptr;
}
void CWin32SetupSteps::InstallDirectX() { _setup.InstallDirectX(); }
void CWin32SetupSteps::InstallOpenAL() { _setup.InstallOpenAL(); }
void CWin32SetupSteps::AddFirewallExceptions() { _setup.AddFirewallExceptions(); }
void CWin32SetupSteps::CreateStartMenuShortcuts() { _setup.CreateStartMenuShortcuts(); }
void CWin32SetupSteps::WriteRegistry() { _setup.WriteRegistry(); }
void CWin32SetupSteps::AddToGameExplorer() { _setup.AddToGameExplorer(); }
bool CWin32SetupSteps::RunProgramsStep() { return _setup.RunProgramsStep(); }
void CWin32SetupSteps::WaitForRunner() { _setup.WaitForRunner(); }
void CWin32SetupSteps::CreateDesktopShortcuts() { _setup.CreateDesktopShortcuts(); }
void CWin32SetupSteps::CreateSendToShortcuts() { _setup.CreateSendToShortcuts(); }

void CWin32SetupSteps::StartProgram(const WString &program, const WString &commandLine, const WString &folder)
{
  // This changes the installer's own current folder and it stays changed; a relative program path
  // is resolved against it.
  SetCurrentDirectoryW(W(folder));
  // CreateProcessW may write into the command line, so it gets a private, zero-terminated copy.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(W(program), line.data(), nullptr, nullptr, FALSE, ProgramFlags, nullptr,
                      folder.empty() ? nullptr : W(folder), &startup, &process))
    return;
  // Closing the handles does not end the program; it runs on and nobody waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void CWin32SetupSteps::OpenDocument(const WString &file, const WString &folder)
{
  ShellExecuteW(nullptr, L"open", W(file), nullptr, W(folder), SW_SHOWNORMAL);
}

// Blocks the calling thread and looks at the process every 100 ms. False means that the program
// did not start; its exit code is not passed on.
bool CWin32SetupSteps::RunAndWait(const WString &program)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(W(program), nullptr, nullptr, nullptr, FALSE, ProgramFlags, nullptr, nullptr, &startup, &process))
    return false;
  DWORD code = STILL_ACTIVE;
  while (GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE) Sleep(100);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A folder counts as existing too, since only the presence of attributes is tested.
bool CWin32SetupSteps::FileExists(const WString &path) { return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }
void CWin32SetupSteps::RemoveFile(const WString &path) { DeleteFileW(W(path)); }
// RemoveDirectoryW refuses a folder that still has content, so files left in it survive.
void CWin32SetupSteps::RemoveEmptyFolder(const WString &path) { RemoveDirectoryW(W(path)); }

void CWin32SetupSteps::Restart()
{
  // Without the shutdown privilege enabled the request fails.
  HANDLE token = nullptr;
  // An account that may shut down holds the privilege disabled, so it is switched on in the
  // process token first. The restart is requested even if this fails.
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
  {
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
      AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  ExitWindowsEx(EWX_REBOOT, 0);
}

// Answers 100 whatever code comes in; the wizard's last page ends at that step code.
int CWin32SetupSteps::HookStep(int) { return ResultStep; }
