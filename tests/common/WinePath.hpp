#pragma once
// Paths of the build tree as the Windows programs and tests under wine see them.

#include <string>

/// A POSIX path as a Windows path: wine shows the whole POSIX tree as drive Z:.
inline std::string WinePath(const std::string &posixPath)
{
  std::string path = "Z:" + posixPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}
