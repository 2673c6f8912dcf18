#pragma once
// Listing the content of a folder.
//
// Paths are Windows paths ("\" separates; "/" is accepted as well); the POSIX side turns
// "\" into "/" before the system call.

#include <string>
#include <vector>

namespace Platform
{

struct FolderItem
{
  std::string name; ///< the name alone, as the system stores it
  bool isFolder;
};

/// The files and folders directly inside `folder` ("" is the current folder; a
/// trailing separator is allowed), without "." and "..". False, with no items, when the
/// folder cannot be listed.
bool ListFolder(const char *folder, std::vector<FolderItem> &items);

} // namespace Platform
