/*
 * Lists a folder's items and gets or sets the process's current folder, converting between the
 * callers' backslash paths and the system's slashes.
 */
#include "support/platform/Folders.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

namespace Platform
{

bool ListFolder(const char *folder, std::vector<FolderItem> &items)
{
  items.clear();
  std::string path;
  if (folder && *folder && !Posix::NativePath(folder, path)) return false;
  // A null or empty folder means the current one, listed as "./".
  if (path.empty()) path.push_back('.');
  if (path.back() != '/') path += '/';
  DIR *dir = opendir(path.c_str());
  if (!dir) return false;
  while (dirent *e = readdir(dir))
  {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // stat follows links, as the Win32 listing reports the target's kind.
    struct stat st;
    bool isFolder = stat((path + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    items.push_back({name, isFolder});
  }
  closedir(dir);
  return true;
}

uint32_t CurrentFolder(char *buffer, uint32_t size)
{
  std::vector<char> cwd(PATH_MAX + 1);
  if (!getcwd(cwd.data(), cwd.size())) return Posix::FailWithErrno(), 0;
  std::string folder = cwd.data();
  for (char &c : folder)
    if (c == '/') c = '\\';
  // A buffer that is too small is left untouched and the needed size, terminator included, is
  // returned; success returns the length without it. For "\tmp" a size of 4 returns 5, and a size
  // of 5 copies and returns 4.
  if (folder.size() + 1 > size) return uint32_t(folder.size() + 1);
  memcpy(buffer, folder.c_str(), folder.size() + 1);
  return uint32_t(folder.size());
}

bool SetCurrentFolder(const char *folder)
{
  std::string path;
  if (!Posix::NativePath(folder, path)) return false;
  if (chdir(path.c_str()) != 0) return Posix::FailWithErrno();
  return true;
}

} // namespace Platform
