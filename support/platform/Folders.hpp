#pragma once
// Listing the content of a folder.
//
// Paths are Windows paths ("\" separates; "/" is accepted as well); the POSIX side turns
// "\" into "/" before the system call.

#include <cstdint>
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

/// The current folder as GetCurrentDirectoryA gives it: the length without the
/// terminator when it fits in `size`, otherwise the size needed (terminator included); 0
/// on failure. On POSIX it is written with "\".
uint32_t CurrentFolder(char *buffer, uint32_t size);
/// Makes a folder the current one; false (the current folder unchanged) when it cannot.
bool SetCurrentFolder(const char *folder);

} // namespace Platform
