// Reading the text model files whole, and the number scan of their readers.
#include "modeltools/TextScan.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Files.hpp"

#include <cstdint>
#include <cstring>

namespace KorvaneLib
{

bool ReadTextFile(const char *fileName, std::string &text, bool textMode)
{
  Platform::FileHandle h = Platform::OpenFileRead(fileName);
  if (!Platform::IsValidFileHandle(h)) return false;
  int64_t size = Platform::FileSize(h);
  bool ok = size >= 0;
  std::string raw;
  // The bytes the size promises are read in place; a file that turns out longer goes on
  // in blocks, one that turns out shorter is cut where it ended.
  size_t promised = ok && uint64_t(size) < raw.max_size() ? size_t(size) : 0;
  raw.resize(promised);
  size_t pos = 0;
  while (ok && pos < promised)
  {
    size_t want = promised - pos < (size_t(1) << 24) ? promised - pos : size_t(1) << 24;
    int32_t got = Platform::ReadFileAt(h, int64_t(pos), raw.data() + pos, int32_t(want));
    if (got < 0) ok = false;
    if (got <= 0) break;
    pos += size_t(got);
  }
  if (pos < promised) raw.resize(pos);
  char block[65536];
  while (ok && pos == raw.size())
  {
    int32_t got = Platform::ReadFileAt(h, int64_t(pos), block, int32_t(sizeof(block)));
    if (got < 0) ok = false;
    if (got <= 0) break;
    raw.append(block, size_t(got));
    pos += size_t(got);
  }
  Platform::CloseFile(h);
  if (!ok) return false;
  if (!textMode)
  {
    text.swap(raw);
    return true;
  }
  // Each CR that comes before an LF is dropped, in place; the runs between them move
  // down whole.
  size_t kept = 0;
  for (size_t from = 0; from < raw.size();)
  {
    size_t cr = raw.find("\r\n", from);
    if (cr == std::string::npos) cr = raw.size();
    if (kept != from) std::memmove(raw.data() + kept, raw.data() + from, cr - from);
    kept += cr - from;
    from = cr + 1;
  }
  raw.resize(kept);
  text.swap(raw);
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
