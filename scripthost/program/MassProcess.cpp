#include "scripthost/program/MassProcess.hpp"

#include "support/base/RString.hpp"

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

bool MassProcess::FirstVisit(const char *folder)
{
  Platform::FileIdentity identity;
  if (!Platform::GetFileIdentity(folder, identity)) return true;
  return _walked.insert(identity).second;
}

bool MassProcess::ProcessFolder(const char *folder, const char *mask, bool recursive)
{
  if (_depth == 0)
  {
    _walked.clear();
    FirstVisit(folder);
  }
  struct Depth
  {
    int &depth;
    explicit Depth(int &d) : depth(d) { depth++; }
    ~Depth() { depth--; }
  } depth(_depth);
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
  Platform::FolderSearch search(JoinPath(folder, "*.*"));
  while (search.Next())
  {
    // Links to folders are not followed, so a link to "/" does not take the walk out of
    // the tree; a folder reached twice all the same (a link the system does not show as
    // one) is walked once.
    if (IsDotEntry(search.Name()) || !search.IsFolder() || search.IsLink()) continue;
    RString path = JoinPath(folder, search.Name());
    if (!FirstVisit(path)) continue;
    _found = &search;
    bool enter = EnterFolder(path);
    _found = nullptr;
    if (!enter) continue;
    bool goOn = ProcessFolder(path, mask, recursive);
    _found = &search;
    LeaveFolder(path);
    _found = nullptr;
    if (!goOn) return false;
  }
  return true;
}
