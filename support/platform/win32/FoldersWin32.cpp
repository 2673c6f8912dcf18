/*
 * Lists a folder's direct entries into a vector and reads or sets the current folder, which the
 * whole process shares.
 */
#include "support/platform/Folders.hpp"

#include <windows.h>

namespace Platform
{

bool ListFolder(const char *folder, std::vector<FolderItem> &items)
{
  items.clear();
  std::string pattern = folder ? folder : "";
  // "C:\a" becomes "C:\a\*.*", while an empty folder gives "*.*", the current folder.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  do
  {
    std::string name = found.cFileName;
    // In a do-while, continue still runs the condition, so the search advances.
    if (name == "." || name == "..") continue;
    items.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return true;
}

uint32_t CurrentFolder(char *buffer, uint32_t size)
{
  return GetCurrentDirectoryA(size, buffer);
}

bool SetCurrentFolder(const char *folder)
{
  return SetCurrentDirectoryA(folder) != 0;
}

} // namespace Platform
