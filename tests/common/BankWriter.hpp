#pragma once
// Builds data-bank files for tests: an optional header with properties, a directory
// (plain, or encoded by a caller-given function), then the entries' data back to back.
// Each entry is stored plain or LZSS-packed; sizes and methods can be overridden to
// make damaged banks.

#include "common/LzssEncoder.hpp"

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestBank
{

constexpr uint32_t Stored = 0;
constexpr uint32_t Packed = 0x43707273;  // "srpC"
constexpr uint32_t Encoded = 0x456e6372; // "rcnE"
constexpr uint32_t Header = 0x56657273;  // "srVe"

struct Entry
{
  std::string name;
  std::string content; ///< the file as read back
  uint32_t method = Stored;
  uint32_t timeStamp = 0;
  std::optional<uint32_t> unpackedSize; ///< default: the content's size
  std::optional<std::string> data;      ///< default: the content, packed for Packed
  std::optional<uint32_t> dataSize;     ///< default: the size of the data
};

class Writer
{
public:
  std::vector<Entry> entries;
  bool header = false;
  std::vector<std::pair<std::string, std::string>> properties;
  /// Encodes the directory when set (the header's "encryption" property names the
  /// handler that reverses it); the bank stores decoded size, stored size, bytes.
  std::function<std::string(const std::string &)> encodeDirectory;
  /// The data of Encoded entries, from their content.
  std::function<std::string(const std::string &)> encodeEntry;
  /// Bytes cut off the end of the file.
  size_t truncateBy = 0;

  Writer &Add(std::string name, std::string content, uint32_t method = Stored)
  {
    Entry e;
    e.name = std::move(name);
    e.content = std::move(content);
    e.method = method;
    entries.push_back(std::move(e));
    return *this;
  }

  std::string Data(const Entry &e) const
  {
    if (e.data) return *e.data;
    if (e.method == Packed)
    {
      std::vector<unsigned char> code = TestLzss::Encode(e.content);
      return std::string(code.begin(), code.end());
    }
    if (e.method == Encoded && encodeEntry) return encodeEntry(e.content);
    return e.content;
  }

  std::string Build() const
  {
    std::string out;
    if (header)
    {
      AddEntry(out, "", Header, 0, 0, 0);
      for (const auto &[key, value] : properties)
      {
        out += key;
        out += '\0';
        out += value;
        out += '\0';
      }
      out += '\0';
    }
    std::string dir;
    std::vector<std::string> data;
    for (const Entry &e : entries)
    {
      data.push_back(Data(e));
      AddEntry(dir, e.name, e.method, e.unpackedSize.value_or(uint32_t(e.content.size())), e.timeStamp,
               e.dataSize.value_or(uint32_t(data.back().size())));
    }
    AddEntry(dir, "", 0, 0, 0, 0);
    if (encodeDirectory)
    {
      std::string stored = encodeDirectory(dir);
      AddInt(out, uint32_t(dir.size()));
      AddInt(out, uint32_t(stored.size()));
      out += stored;
    }
    else out += dir;
    for (const std::string &d : data) out += d;
    out.resize(out.size() > truncateBy ? out.size() - truncateBy : 0);
    return out;
  }

  bool WriteFile(const std::string &path) const { return WriteBytes(path, Build()); }

  static void AddInt(std::string &out, uint32_t v)
  {
    for (int i = 0; i < 4; i++) out += char(v >> (8 * i));
  }
  static void AddEntry(std::string &out, const std::string &name, uint32_t method, uint32_t unpacked, uint32_t time,
                       uint32_t size)
  {
    out += name;
    out += '\0';
    AddInt(out, method);
    AddInt(out, unpacked);
    AddInt(out, 0); // reserved: readers compute the offset themselves
    AddInt(out, time);
    AddInt(out, size);
  }
  static bool WriteBytes(const std::string &path, const std::string &bytes)
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
  }
};

} // namespace TestBank
