#include "support/platform/Folders.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <dirent.h>
#include <sys/stat.h>

namespace Platform
{

bool ListFolder(const char *folder, std::vector<FolderItem> &items)
{
  items.clear();
  std::string path;
  if (folder && *folder && !Posix::NativePath(folder, path)) return false;
  if (path.empty()) path = ".";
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

} // namespace Platform
