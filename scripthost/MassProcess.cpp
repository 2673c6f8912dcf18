/*
 * Walks a folder and hands each file that matches the mask to ProcessFile, then, if asked, does
 * the same in each subfolder that EnterFolder accepts. A false from ProcessFile ends the whole
 * walk, but LeaveFolder is still called for each folder entered. While a callback runs, _found
 * points to the search that found the entry; otherwise it is null.
 */
#include "scripthost/MassProcess.hpp"

#include "support/RString.hpp"

#include <cstring>

namespace
{

/// folder and name joined by one backslash.
RString JoinPath(const char *folder, const char *name)
{
  size_t length = strlen(folder);
  if (length > 0 && folder[length - 1] == '\\') return RString(folder, name);
  return RString(RString(folder, "\\"), name);
}

bool IsDotEntry(const char *name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

} // namespace

bool MassProcess::ProcessFolder(const char *folder, const char *mask, bool recursive)
{
  {
    RString pattern = JoinPath(folder, mask);
    Platform::FolderSearch search(pattern);
    while (search.Next())
    {
      if (IsDotEntry(search.Name()) || search.IsFolder()) continue;
      RString path = JoinPath(folder, search.Name());
      _found = &search;
      bool goOn = ProcessFile(path);
      _found = nullptr;
      if (!goOn) return false;
    }
  }
  if (!recursive) return true;
  // Subfolders need a search of their own, as a mask for files would miss folders whose names do
  // not match it.
  Platform::FolderSearch search(JoinPath(folder, "*.*"));
  while (search.Next())
  {
    if (IsDotEntry(search.Name()) || !search.IsFolder()) continue;
    RString path = JoinPath(folder, search.Name());
    _found = &search;
    bool enter = EnterFolder(path);
    _found = nullptr;
    if (!enter) continue;
    bool goOn = ProcessFolder(path, mask, recursive);
    // The nested call leaves _found null, so it is set again for LeaveFolder.
    _found = &search;
    LeaveFolder(path);
    _found = nullptr;
    if (!goOn) return false;
  }
  return true;
}
