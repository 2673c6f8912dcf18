/*
 * Finds the source-control provider's DLL through two registry lookups: a value under a fixed key
 * names a second key, and that key's SCCServerPath is stored in _path. Any failed step leaves
 * _path as it was.
 */
#include "support/scc/SccProvider.hpp"

#include <windows.h>

#include <vector>

void SccProvider::FindProviderDll()
{
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\SourceCodeControlProvider", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return;
  char providerKey[256];
  // One byte is held back for the terminator: a full read of 255 bytes ends it at index 255.
  DWORD size = sizeof(providerKey) - 1;
  DWORD type = 0;
  LONG rc = RegQueryValueExA(key, "ProviderRegKey", nullptr, &type, reinterpret_cast<BYTE *>(providerKey), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return;
  // Registry texts need not end in a terminator.
  providerKey[size < sizeof(providerKey) ? size : sizeof(providerKey) - 1] = 0;

  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, providerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  // The first query passes no buffer and only learns the size.
  size = 0;
  rc = RegQueryValueExA(key, "SCCServerPath", nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && size > 0 && (type == REG_SZ || type == REG_EXPAND_SZ))
  {
    std::vector<char> path(size + 1, 0);
    rc = RegQueryValueExA(key, "SCCServerPath", nullptr, &type, reinterpret_cast<BYTE *>(path.data()), &size);
    if (rc == ERROR_SUCCESS)
    {
      path[size < path.size() ? size : path.size() - 1] = 0;
      _path = path.data();
    }
  }
  RegCloseKey(key);
}
