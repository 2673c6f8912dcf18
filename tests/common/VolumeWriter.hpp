#pragma once
// Builds carriers for tests: the carrier's own bytes, the volumes back to back, then
// the index ("BANK", one byte, n, the n sizes) and its 32-bit length. Tag, count and
// length can be overridden to make damaged trailers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TestVolumes
{

struct Carrier
{
  std::string own;                  ///< the carrier's content before volume 1
  std::vector<std::string> volumes; ///< each volume's bytes
  std::string tag = "BANK";
  std::optional<uint32_t> count;    ///< default: the number of volumes
  std::optional<uint32_t> length;   ///< default: the index's true length
  std::optional<std::vector<uint32_t>> sizes; ///< default: the volumes' sizes
  std::string padding;              ///< bytes between the sizes and the length

  static void AddInt(std::string &out, uint32_t v)
  {
    for (int i = 0; i < 4; i++) out += char(v >> (8 * i));
  }

  std::string Build() const
  {
    std::string out = own;
    for (const std::string &v : volumes) out += v;
    std::string index = tag;
    index.resize(4);
    index += '\0';
    AddInt(index, count.value_or(uint32_t(volumes.size())));
    if (sizes)
      for (uint32_t s : *sizes) AddInt(index, s);
    else
      for (const std::string &v : volumes) AddInt(index, uint32_t(v.size()));
    index += padding;
    out += index;
    AddInt(out, length.value_or(uint32_t(index.size())));
    return out;
  }
};

} // namespace TestVolumes
