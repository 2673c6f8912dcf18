/*
 * Opens through zlib's gzopen_w; the cast relies on wchar_t being 16 bits wide on Windows.
 */
#include "setup/GzFile.hpp"

gzFile OpenGzRead(const WString &path)
{
  return gzopen_w(reinterpret_cast<const wchar_t *>(path.c_str()), "rb");
}
