#pragma once
// Registers a build of the stand-in SCC provider (a DLL beside the test program) in the
// registry of the test's wine prefix, under the keys where the loader looks for the
// machine's provider, and removes the registration again at the end.

#include "scc/StandInProvider.hpp"
#include "support/platform/Files.hpp"

#include <windows.h>

#include <string>

inline std::string ProgramFolder()
{
  char program[MAX_PATH];
  DWORD len = GetModuleFileNameA(nullptr, program, sizeof(program));
  std::string path(program, len < sizeof(program) ? len : 0);
  return path.substr(0, path.find_last_of('\\') + 1);
}

inline void RemoveProviderRegistration()
{
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\VexaTests\\StandInProvider");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\VexaTests");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\SourceCodeControlProvider");
}

class RegisteredStandIn
{
public:
  explicit RegisteredStandIn(const char *dllName = "scc_standin.dll") : path(ProgramFolder() + dllName)
  {
    SetText("Software\\SourceCodeControlProvider", "ProviderRegKey", "Software\\VexaTests\\StandInProvider");
    SetText("Software\\VexaTests\\StandInProvider", "SCCServerPath", path.c_str());
  }
  ~RegisteredStandIn() { RemoveProviderRegistration(); }

  /// The control block of the loaded stand-in; null when it is not loaded.
  StandInControl *Control() const
  {
    void *module = GetModuleHandleA(path.c_str());
    auto get = reinterpret_cast<StandInControl *(*)()>(Platform::SharedLibrarySymbol(module, "StandInGetControl"));
    return get ? get() : nullptr;
  }
  bool IsLoaded() const { return GetModuleHandleA(path.c_str()) != nullptr; }

  std::string path;

private:
  static void SetText(const char *key, const char *name, const char *value)
  {
    HKEY handle;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
      return;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value), DWORD(strlen(value) + 1));
    RegCloseKey(handle);
  }
};
