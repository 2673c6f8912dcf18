#pragma once
// Decoder of the LZSS code that data banks use for compressed entries.
//
// The code works over a 4096-byte window. A flag byte describes the next eight items,
// least significant bit first: a set bit is one literal byte, a clear bit a reference of
// two bytes b0 b1 to earlier output (distance b0 + (b1 >> 4) * 256 back from the write
// position, count (b1 & 15) + 3). The output is followed by a 32-bit little-endian
// checksum: the sum of all output bytes, taken as unsigned, modulo 2^32.
// Its messages call the code "LZW", as the bank tools always have.

#include <cstdint>

class QIStream;

class SSCompress
{
public:
  static constexpr int WindowSize = 4096;
  static constexpr int WindowMask = WindowSize - 1;
  /// Where the first byte goes; the window below it starts as spaces.
  static constexpr int FirstWritePos = 0xFEE;
  static constexpr int MinMatch = 3;

  /// Decodes exactly `size` bytes from `in` into `destination` (which must hold them)
  /// and checks the trailing checksum. A size below 1 succeeds at once and reads
  /// nothing. Failures are reported ("LZW: stream read failed", "LZW overflow",
  /// "LZW: end of stream", "Checksum") and give false; bytes already written stay.
  /// A reference never writes past `size`: one that would is refused before any of
  /// its bytes is written.
  bool Decode(char *destination, int32_t size, QIStream &in);

private:
  unsigned char _window[WindowSize];
};
