/*
 * Scans a file byte by byte for double-quoted texts and collects those with a known texture or
 * material extension. CollectMaterialReferences pulls its bytes from ByteReader, which hides the
 * block reads, and passes each text through IsReferenced before adding it to the caller's set.
 */
#include "materialhost/MaterialReferences.hpp"

#include "support/files/Pathname.hpp"
#include "support/platform/Files.hpp"

#include <string>

namespace
{

constexpr const char *ReferencedExtensions[] = {".vta", ".vtc", ".tga", ".kgmat", ".zqsurf"};

bool IsReferenced(const char *text)
{
  const char *extension = GetFileExtension(text);
  for (const char *known : ReferencedExtensions)
    if (MapClassTraitsNoCase<RString>::CmpKey(extension, known) == 0) return true;
  return false;
}

/// Bytes of a file read in blocks; -1 at the end or on a read error.
class ByteReader
{
  Platform::FileHandle _file;
  char _block[4096];
  int _size = 0, _pos = 0;
  int64_t _offset = 0;

public:
  explicit ByteReader(Platform::FileHandle file) : _file(file) {}
  int Next()
  {
    if (_pos == _size)
    {
      int32_t n = Platform::ReadFileAt(_file, _offset, _block, int32_t(sizeof(_block)));
      if (n <= 0) return -1;
      _offset += n, _size = n, _pos = 0;
    }
    // Without the unsigned cast, byte 0xFF could come out as -1 and end the scan early.
    return static_cast<unsigned char>(_block[_pos++]);
  }
};

} // namespace

void CollectMaterialReferences(const char *fileName, MaterialNameSet &names)
{
  Platform::FileHandle file = Platform::OpenFileRead(fileName);
  if (!Platform::IsValidFileHandle(file)) return;
  ByteReader reader(file);
  for (int c = reader.Next(); c >= 0; c = reader.Next())
  {
    if (c != '"') continue;
    std::string text;
    // Stopping at a line end keeps an unclosed quote from swallowing the lines after it.
    for (c = reader.Next(); c >= 0 && c != '"' && c != '\r' && c != '\n'; c = reader.Next()) text += char(c);
    if (IsReferenced(text.c_str())) names.Add(RString(text.c_str())); // a name already held stays
    if (c < 0) break;
  }
  Platform::CloseFile(file);
}
