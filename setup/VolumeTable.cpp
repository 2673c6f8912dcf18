#include "setup/VolumeTable.hpp"

#include "El/QStream/FileBuffer.hpp"
#include "support/base/AppFrame.hpp"

#include <cstdint>
#include <cstdio>

namespace
{

uint32_t Int32At(const std::string &bytes, size_t at)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return v;
}

/// Bytes of the index before its sizes: the tag with its fifth byte, and n.
constexpr uint32_t IndexHeadBytes = 9;

/// The bytes [position, position + count) of a stream; false when they are not all there
/// or more than one read takes (nothing is copied then).
bool ReadAt(QIStream &in, int64_t position, std::string &bytes, size_t count)
{
  if (count > size_t(INT32_MAX)) return false;
  bytes.assign(count, '\0');
  in.SeekG(position);
  return in.Read(bytes.data(), int32_t(count)) == int32_t(count);
}

} // namespace

std::string VolumeFileName(int volume)
{
  char name[32];
  std::snprintf(name, sizeof name, "setup%02d.bin", volume);
  return name;
}

std::vector<VolumeRange> VolumeTable::ParseIndex(const std::string &index, uint64_t length, uint64_t carrierSize)
{
  std::vector<VolumeRange> none;
  if (carrierSize < 4 || length < IndexHeadBytes || length > carrierSize - 4) return none;
  if (index.size() < IndexHeadBytes || index.compare(0, 4, "BANK") != 0) return none;
  uint32_t count = Int32At(index, 5);
  if (count > (length - IndexHeadBytes) / 4 || index.size() < IndexHeadBytes + 4 * size_t(count)) return none;
  std::vector<VolumeRange> entries(count);
  uint64_t position = carrierSize - 4 - length; // X: where the last volume ends
  for (uint32_t i = count; i-- > 0;)
  {
    uint32_t size = Int32At(index, IndexHeadBytes + 4 * size_t(i));
    if (size > position) return none;
    position -= size;
    entries[i] = VolumeRange{uint32_t(position), size};
  }
  return entries;
}

std::vector<VolumeRange> VolumeTable::ParseCarrier(const std::string &carrier)
{
  if (carrier.size() < 4) return {};
  uint64_t length = Int32At(carrier, carrier.size() - 4);
  if (length > carrier.size() - 4) return {};
  return ParseIndex(carrier.substr(carrier.size() - 4 - size_t(length), size_t(length)), length, carrier.size());
}

void VolumeTable::Read(const char *carrier)
{
  _loaded = true;
  QIFStream in(carrier);
  if (in.Fail()) return;
  int64_t size = in.GetDataSize();
  std::string bytes;
  if (size < 4 || !ReadAt(in, size - 4, bytes, 4)) return;
  uint64_t length = Int32At(bytes, 0);
  if (length < IndexHeadBytes || length > uint64_t(size) - 4) return;
  // The head first, so that a carrier without an index is never read whole.
  int64_t x = size - 4 - int64_t(length);
  if (!ReadAt(in, x, bytes, IndexHeadBytes) || bytes.compare(0, 4, "BANK") != 0) return;
  uint32_t count = Int32At(bytes, 5);
  if (count > (length - IndexHeadBytes) / 4 || !ReadAt(in, x, bytes, IndexHeadBytes + 4 * size_t(count))) return;
  _entries = ParseIndex(bytes, length, uint64_t(size));
  for (size_t i = 0; i < _entries.size(); i++)
    LogMessage("setup%02d.bin start=%u size=%u", int(i + 1), _entries[i].start, _entries[i].size);
}

void VolumeTable::Select(int volume)
{
  if (volume >= 1 && size_t(volume) <= _entries.size())
  {
    _currentStart = _entries[size_t(volume) - 1].start;
    _currentSize = _entries[size_t(volume) - 1].size;
  }
  else _currentStart = _currentSize = 0;
}
