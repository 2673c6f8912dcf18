#pragma once
// Builds gzip data for tests with zlib's raw deflate: one member at a time, with the
// optional header fields, and the stored CRC, length or flags overridden to make damaged data.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace TestGzip
{

struct Member
{
  std::string content;
  std::string name;    ///< flag 0x08 when not empty
  std::string comment; ///< flag 0x10 when not empty
  std::string extra;   ///< flag 0x04 when not empty
  bool headerCrc = false;               ///< flag 0x02 (two bytes, not checked by readers)
  int extraFlags = 0;                   ///< more flag bits (reserved ones: 0x20 and up)
  int method = 8;
  std::optional<uint32_t> storedCrc;    ///< default: the content's CRC
  std::optional<uint32_t> storedLength; ///< default: the content's length
};

inline std::string Deflate(const std::string &content)
{
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(content.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.data()));
  z.avail_in = uInt(content.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void AddInt(std::string &out, uint32_t v)
{
  for (int i = 0; i < 4; i++) out += char(v >> (8 * i));
}

inline std::string Build(const Member &m)
{
  int flags = m.extraFlags | (m.headerCrc ? 0x02 : 0) | (m.extra.empty() ? 0 : 0x04) |
              (m.name.empty() ? 0 : 0x08) | (m.comment.empty() ? 0 : 0x10);
  std::string out = "\x1F\x8B";
  out += char(m.method);
  out += char(flags);
  out += std::string("\x01\x02\x03\x04\x00\x03", 6); // time, extra flags, operating system
  if (!m.extra.empty())
  {
    out += char(m.extra.size() & 0xFF);
    out += char(m.extra.size() >> 8);
    out += m.extra;
  }
  if (!m.name.empty()) out += m.name + '\0';
  if (!m.comment.empty()) out += m.comment + '\0';
  if (m.headerCrc) out += "\xAB\xCD";
  out += Deflate(m.content);
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(m.content.data()), uInt(m.content.size())));
  AddInt(out, m.storedCrc.value_or(crc));
  AddInt(out, m.storedLength.value_or(uint32_t(m.content.size())));
  return out;
}

inline std::string Build(const std::string &content)
{
  Member m;
  m.content = content;
  return Build(m);
}

} // namespace TestGzip
