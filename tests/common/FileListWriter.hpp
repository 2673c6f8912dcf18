#pragma once
// Builds the installer's file list ("SETUP_FILE_LIST"): a 32-bit count, then per entry
// the name with its terminator, the 32-bit size and the volume byte (little-endian).

#include <cstdint>
#include <string>
#include <vector>

namespace TestFileList
{

struct Entry
{
  std::string name;
  int32_t size = 0;
  int8_t volume = 0;
};

inline void AddInt(std::string &out, uint32_t v)
{
  for (int i = 0; i < 4; i++) out += char(v >> (8 * i));
}

/// The list's bytes; `count` overrides the number written in front.
inline std::string Build(const std::vector<Entry> &entries, int64_t count = -1)
{
  std::string out;
  AddInt(out, uint32_t(count >= 0 ? count : int64_t(entries.size())));
  for (const Entry &e : entries)
  {
    out += e.name;
    out += '\0';
    AddInt(out, uint32_t(e.size));
    out += char(e.volume);
  }
  return out;
}

} // namespace TestFileList
