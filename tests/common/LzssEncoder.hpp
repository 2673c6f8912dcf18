#pragma once
// A small LZSS encoder for tests: produces the code that SSCompress reads (flag bytes,
// literals, two-byte references into a 4096-byte window, trailing checksum). Greedy and
// slow; meant for fixtures of a few kilobytes.

#include <cstdint>
#include <string>
#include <vector>

namespace TestLzss
{

inline std::vector<unsigned char> Encode(const std::string &data)
{
  constexpr int windowSize = 4096, minMatch = 3, maxMatch = 18;
  std::vector<unsigned char> out;
  size_t flagAt = 0;
  int bit = 8;
  auto item = [&](bool literal) {
    if (bit == 8)
    {
      flagAt = out.size();
      out.push_back(0);
      bit = 0;
    }
    if (literal) out[flagAt] |= (unsigned char)(1 << bit);
    bit++;
  };
  size_t pos = 0;
  while (pos < data.size())
  {
    // References only reach bytes already produced (never the initial window), and may
    // overlap the bytes they produce.
    int bestLen = 0, bestDist = 0;
    int maxDist = int(std::min<size_t>(pos, windowSize - 1));
    for (int d = 1; d <= maxDist; d++)
    {
      int len = 0;
      while (len < maxMatch && pos + len < data.size() && data[pos + len] == data[pos + len - d]) len++;
      if (len > bestLen)
      {
        bestLen = len;
        bestDist = d;
        if (len == maxMatch) break;
      }
    }
    if (bestLen >= minMatch)
    {
      item(false);
      out.push_back((unsigned char)(bestDist & 0xFF));
      out.push_back((unsigned char)(((bestDist >> 8) << 4) | (bestLen - minMatch)));
      pos += bestLen;
    }
    else
    {
      item(true);
      out.push_back((unsigned char)data[pos]);
      pos++;
    }
  }
  uint32_t sum = 0;
  for (unsigned char c : data) sum += c;
  for (int i = 0; i < 4; i++) out.push_back((unsigned char)(sum >> (8 * i)));
  return out;
}

} // namespace TestLzss
