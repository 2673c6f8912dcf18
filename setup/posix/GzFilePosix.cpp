/*
 * Opens gzip files for reading by wide path, converted to a native path first; null means that the
 * conversion or gzopen failed.
 */
#include "setup/GzFile.hpp"

#include "support/platform/posix/PosixFiles.hpp"

gzFile OpenGzRead(const WString &path)
{
  std::string native;
  if (!Platform::Posix::NativePath(WideToAnsi(path).c_str(), native)) return nullptr;
  return gzopen(native.c_str(), "rb");
}

bool GzReadable(const WString &path)
{
  gzFile file = OpenGzRead(path);
  if (!file) return false;
  gzclose(file);
  return true;
}
