/*
 * Passes folder, temporary-name and path-search requests to the ANSI Win32 calls, so paths use the
 * ANSI code page.
 */
#include "support/platform/SystemFolders.hpp"

#include <windows.h>

#include <shlobj.h>

namespace Platform
{

uint32_t TempFolderPath(char *buffer, uint32_t size)
{
  return GetTempPathA(size, buffer);
}

bool SpecialFolderPath(int folderId, char *buffer)
{
  return SHGetSpecialFolderPathA(GetForegroundWindow(), buffer, folderId, FALSE) != FALSE;
}

uint32_t TempFileName(const char *folder, const char *prefix, uint32_t unique, char *buffer)
{
  // With unique 0 the system creates the file; otherwise it only forms the name.
  return GetTempFileNameA(folder, prefix, unique, buffer);
}

uint32_t SearchFilePath(const char *folders, const char *name, char *buffer, uint32_t size)
{
  return SearchPathA(folders, name, nullptr, size, buffer, nullptr);
}

} // namespace Platform
