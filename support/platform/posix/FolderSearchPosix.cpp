/*
 * Lists the folder entries that match a wildcard pattern. The constructor reads, filters and sorts
 * everything at once, so later changes to the folder do not show; Next then steps through the
 * stored list, and the accessors describe the entry it last reached.
 */
#include "support/platform/Files.hpp"
#include "support/platform/posix/PosixFiles.hpp"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Platform
{

struct FolderSearch::State
{
  struct Entry
  {
    std::string name;
    uint32_t attributes;
    bool link;
  };
  std::vector<Entry> entries;
  // One past the current entry: 0 means Next has not succeeded yet, and the accessors then return
  // empty values.
  size_t next = 0;
};

namespace
{

std::string Folded(const std::string &text)
{
  std::string folded = text;
  for (char &c : folded)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return folded;
}

} // namespace

FolderSearch::FolderSearch(const char *pattern) : _state(new State)
{
  if (!pattern || !*pattern) return;
  // A drive that is not mapped finds nothing, as a missing folder.
  std::string path;
  if (!Posix::NativePath(pattern, path)) return;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent *entry = readdir(dir))
  {
    if (!MatchesWildcard(entry->d_name, mask.c_str())) continue;
    std::string full = folder + "/" + entry->d_name;
    struct stat st;
    uint32_t attributes = AttributeNormal;
    // lstat sees the link itself, while stat below follows it for the attributes. A link whose
    // target is gone keeps AttributeNormal.
    bool link = lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (stat(full.c_str(), &st) == 0) attributes = Posix::Attributes(st);
    _state->entries.push_back({entry->d_name, attributes, link});
  }
  closedir(dir);
  std::sort(_state->entries.begin(), _state->entries.end(), [](const State::Entry &a, const State::Entry &b) {
    std::string fa = Folded(a.name), fb = Folded(b.name);
    // Names equal but for ASCII case are ordered by their bytes, "A" before "a", so the order does
    // not depend on readdir.
    return fa != fb ? fa < fb : a.name < b.name;
  });
}

FolderSearch::~FolderSearch() { delete _state; }

bool FolderSearch::Next()
{
  if (_state->next >= _state->entries.size()) return false;
  _state->next++;
  return true;
}

const char *FolderSearch::Name() const
{
  return _state->next > 0 ? _state->entries[_state->next - 1].name.c_str() : "";
}

uint32_t FolderSearch::Attributes() const
{
  return _state->next > 0 ? _state->entries[_state->next - 1].attributes : 0;
}

bool FolderSearch::IsLink() const { return _state->next > 0 && _state->entries[_state->next - 1].link; }

} // namespace Platform
