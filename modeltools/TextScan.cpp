// Reading the text model files whole, and the number scan of their readers.
#include "modeltools/TextScan.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Files.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace KorvaneLib
{

// Position of the first "\r\n" at or after from, or size.
static size_t FindCrLf(const char *data, size_t size, size_t from)
{
  while (from < size)
  {
    const void *cr = std::memchr(data + from, '\r', size - from);
    if (!cr) return size;
    size_t at = size_t(static_cast<const char *>(cr) - data);
    if (at + 1 < size && data[at + 1] == '\n') return at;
    from = at + 1;
  }
  return size;
}

bool ReadTextFile(const char *fileName, TextFileBuffer &text, bool textMode)
{
  text = TextFileBuffer();
  Platform::FileHandle h = Platform::OpenFileRead(fileName);
  if (!Platform::IsValidFileHandle(h)) return false;
  int64_t size = Platform::FileSize(h);
  bool ok = size >= 0 && uint64_t(size) < uint64_t(SIZE_MAX / 2);
  // The bytes the size promises are read in place, into storage that is not cleared
  // first; a file that turns out longer goes on in storage twice as large.
  size_t room = ok ? size_t(size) + 1 : 0, used = 0;
  std::unique_ptr<char[]> bytes(new char[room]);
  while (ok)
  {
    if (used == room)
    {
      std::unique_ptr<char[]> larger(new char[room * 2]);
      std::memcpy(larger.get(), bytes.get(), used);
      bytes = std::move(larger);
      room *= 2;
    }
    size_t want = room - used < (size_t(1) << 24) ? room - used : size_t(1) << 24;
    int32_t got = Platform::ReadFileAt(h, int64_t(used), bytes.get() + used, int32_t(want));
    if (got < 0) ok = false;
    if (got <= 0) break;
    used += size_t(got);
  }
  Platform::CloseFile(h);
  if (!ok) return false;
  if (textMode)
  {
    // Each CR that comes before an LF is dropped, in place; the runs between them move
    // down whole.
    char *data = bytes.get();
    size_t kept = 0;
    for (size_t from = 0; from < used;)
    {
      size_t cr = FindCrLf(data, used, from);
      if (kept != from) std::memmove(data + kept, data + from, cr - from);
      kept += cr - from;
      from = cr + 1;
    }
    used = kept;
  }
  text.bytes = std::move(bytes);
  text.size = used;
  return true;
}

bool ReadTextFile(const char *fileName, std::string &text, bool textMode)
{
  TextFileBuffer buffer;
  if (!ReadTextFile(fileName, buffer, textMode)) return false;
  text.assign(buffer.Data(), buffer.size);
  return true;
}

bool TextScanner::Float(double &value)
{
  size_t start = _pos;
  if (!SkipBlanks()) return false;
  // The number is read from a bounded copy, so that the conversion never reads past
  // the text.
  size_t end = _pos;
  while (end < _size && !IsBlankChar(_text[end])) ++end;
  std::string token(_text + _pos, end - _pos);
  char *stop = nullptr;
  value = NumText::Strtod(token.c_str(), &stop);
  if (stop == token.c_str())
  {
    _pos = start;
    return false;
  }
  _pos += size_t(stop - token.c_str());
  return true;
}

} // namespace KorvaneLib
