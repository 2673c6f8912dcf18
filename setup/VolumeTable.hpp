#pragma once
// The data volumes of an installation: where each volume's bank lies, a file of its own
// ("setup01.bin", ...) or a byte range of the carrier (the installer or its data
// module), to which the volumes were appended with an index at the very end.
//
// Carrier trailer (integers 32-bit little-endian, S the carrier's size):
//   S - 4        L, the length of the index that ends at S - 4
//   X = S-4-L    "BANK" and one more byte (ignored), n, then the n volume sizes
//   before X     the volumes back to back, volume 1 first, the last ending at X
// An index is trusted only when it lies inside the carrier (L <= S - 4), its n sizes
// fit in it (n <= (L - 9) / 4) and the volumes fit before X; anything else is no index.

#include <cstdint>
#include <string>
#include <vector>

struct VolumeRange
{
  uint32_t start = 0; ///< byte offset in the carrier
  uint32_t size = 0;
  bool operator==(const VolumeRange &) const = default;
};

/// The name of volume v as a file of its own: "setup%02d.bin" ("setup01.bin" for 1).
std::string VolumeFileName(int volume);

class VolumeTable
{
public:
  /// Reads the trailer of an ANSI carrier path (once per run: the caller asks
  /// IsLoaded) and logs "setup%02d.bin start=%u size=%u" per volume. Without a valid
  /// index the table stays empty; nothing is reported. Marks the table loaded.
  void Read(const char *carrier);
  /// Selects volume v (1-based): its range, or 0/0 when v is not in the table.
  void Select(int volume);

  bool IsLoaded() const { return _loaded; }
  const std::vector<VolumeRange> &Entries() const { return _entries; }
  uint32_t CurrentStart() const { return _currentStart; }
  /// 0: the selected volume is a file of its own.
  uint32_t CurrentSize() const { return _currentSize; }

  /// The entries of an index: its bytes from X on (at least the tag, n and the n
  /// sizes), its length L and the carrier's size S; empty when it is not a valid index.
  static std::vector<VolumeRange> ParseIndex(const std::string &index, uint64_t length, uint64_t carrierSize);
  /// The same for a whole carrier in memory.
  static std::vector<VolumeRange> ParseCarrier(const std::string &carrier);

private:
  std::vector<VolumeRange> _entries;
  bool _loaded = false;
  uint32_t _currentStart = 0;
  uint32_t _currentSize = 0;
};
