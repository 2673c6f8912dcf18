/*
 * Edits and checks path texts; only the readability test goes to the disk, with the path converted
 * to ANSI.
 */
#include "setup/SetupPaths.hpp"

#include "El/QStream/FileServer.hpp"

WString AddTrailingSlash(const WString &path)
{
  if (path.empty() || path.back() == u'\\' || path.back() == u'/') return path;
  return path + u"\\";
}

WString RemoveTrailingSlash(const WString &path)
{
  // "C:\" has three characters and keeps its backslash; "C:\a\" becomes "C:\a".
  if (path.size() >= 4 && (path.back() == u'\\' || path.back() == u'/')) return path.substr(0, path.size() - 1);
  return path;
}

bool FileReadable(const WString &path)
{
  return CanOpenFile(WideToAnsi(path).c_str());
}

WString StripGzExtension(const WString &name)
{
  size_t dot = name.rfind(u'.');
  if (dot != WString::npos && EqualNoCase(name.substr(dot), u".gz")) return name.substr(0, dot);
  return name;
}

bool StaysInside(const WString &name)
{
  if (name.empty() || name[0] == u'\\' || name[0] == u'/' || name.find(u':') != WString::npos) return false;
  for (size_t step = 0; step <= name.size();)
  {
    size_t end = name.find_first_of(u"\\/", step);
    if (end == WString::npos) end = name.size();
    // Whole steps are compared, so "a..b" passes and "a/../b" fails; the empty step after a final
    // separator passes too.
    if (name.compare(step, end - step, u"..") == 0) return false;
    step = end + 1;
  }
  return true;
}
