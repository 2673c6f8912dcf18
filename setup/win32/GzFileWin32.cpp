/*
 * Opens gzip files for reading by their wide path and tests whether that succeeds.
 */
#include "setup/GzFile.hpp"

gzFile OpenGzRead(const WString &path)
{
  return gzopen_w(reinterpret_cast<const wchar_t *>(path.c_str()), "rb");
}

bool GzReadable(const WString &path)
{
  gzFile file = OpenGzRead(path);
  if (!file) return false;
  gzclose(file);
  return true;
}
