/*
 * Decides whether the current user may install for the whole machine, by asking the system's
 * access check rather than by trial writes. A thread token made from the process's own is checked
 * against the security descriptors of the Program Files folder and of the machine's SOFTWARE key.
 * Both must grant write access, and a step that fails counts as a refusal.
 */
#include "setup/InstallRights.hpp"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace
{

/// Whether the token is granted the rights on an object of that security descriptor.
bool Granted(HANDLE token, PSECURITY_DESCRIPTOR descriptor, DWORD rights, const GENERIC_MAPPING &mapping)
{
  GENERIC_MAPPING map = mapping;
  DWORD desired = rights;
  // AccessCheck takes no generic bits in the wanted rights, so they are turned into specific ones
  // first.
  MapGenericMask(&desired, &map);
  PRIVILEGE_SET privileges = {};
  DWORD privilegesSize = sizeof privileges, grantedRights = 0;
  BOOL granted = FALSE;
  return AccessCheck(descriptor, token, desired, &map, &privileges, &privilegesSize, &grantedRights, &granted) &&
         granted;
}

// AccessCheck rejects a descriptor that lacks its owner or group, so the DACL alone is not enough.
constexpr SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                       DACL_SECURITY_INFORMATION;

bool ProgramFilesWritable(HANDLE token)
{
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, nullptr, 0, folder))) return false;
  DWORD size = 0;
  // Asks only for the size, which stays 0 when the descriptor cannot be read.
  GetFileSecurityW(folder, Parts, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> descriptor(size);
  if (!GetFileSecurityW(folder, Parts, descriptor.data(), size, &size)) return false;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  return Granted(token, descriptor.data(), FILE_GENERIC_WRITE, mapping);
}

bool SoftwareKeyWritable(HANDLE token)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  RegGetKeySecurity(key, Parts, nullptr, &size);
  std::vector<BYTE> descriptor(size ? size : 1);
  bool read = size && RegGetKeySecurity(key, Parts, descriptor.data(), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  GENERIC_MAPPING mapping = {KEY_READ, KEY_WRITE, KEY_EXECUTE, KEY_ALL_ACCESS};
  return read && Granted(token, descriptor.data(), KEY_WRITE, mapping);
}

} // namespace

bool InstallRightsGranted()
{
  // AccessCheck needs an impersonation token, not the primary one of the process.
  if (!ImpersonateSelf(SecurityImpersonation)) return false;
  HANDLE token = nullptr;
  BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE, TRUE, &token);
  RevertToSelf();
  if (!opened) return false;
  bool granted = ProgramFilesWritable(token) && SoftwareKeyWritable(token);
  CloseHandle(token);
  return granted;
}
