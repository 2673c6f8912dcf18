#include "El/QStream/SSCompress.hpp"

#include "El/QStream/LittleEndian.hpp"
#include "El/QStream/QIStream.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/PerfCounters.hpp"

#include <cstring>

namespace
{

bool StreamEnded(const QIStream &in)
{
  return in.Fail() || in.Eof();
}

} // namespace

bool SSCompress::Decode(char *destination, int32_t size, QIStream &in)
{
  static PerfCounter counter(GPerfTimedCounters, "ssDec", "other");
  PerfScope scope(counter, counter.IsEnabled());
  if (size < 1) return true;

  // Positions below the first write position start as spaces. The tail above it is
  // only defined once written; it is zeroed so that a reference reaching into it reads
  // the same bytes on every run.
  memset(_window, ' ', FirstWritePos);
  memset(_window + FirstWritePos, 0, WindowSize - FirstWritePos);

  unsigned char *out = reinterpret_cast<unsigned char *>(destination);
  int32_t remaining = size;
  int r = FirstWritePos;
  uint32_t sum = 0;
  int flags = 0;
  while (remaining > 0)
  {
    // The upper eight bits count the flag bits left; a new flag byte is read when they
    // run out. At the end of the stream Get gives -1 and the end flag stops us below.
    flags >>= 1;
    if (!(flags & 0x100)) flags = in.Get() | 0xFF00;
    if (StreamEnded(in))
    {
      Fail("LZW: stream read failed");
      return false;
    }
    if (flags & 1)
    {
      int c = in.Get();
      if (c < 0)
      {
        Fail("LZW: stream read failed");
        return false;
      }
      *out++ = static_cast<unsigned char>(c);
      _window[r] = static_cast<unsigned char>(c);
      r = (r + 1) & WindowMask;
      sum += unsigned(c);
      remaining--;
    }
    else
    {
      int b0 = in.Get();
      int b1 = b0 < 0 ? -1 : in.Get();
      if (b1 < 0)
      {
        Fail("LZW: stream read failed");
        return false;
      }
      int distance = b0 | ((b1 & 0xF0) << 4);
      int count = (b1 & 0x0F) + MinMatch;
      if (count > remaining)
      {
        Fail("LZW overflow");
        return false;
      }
      // Every byte is taken `distance` places behind the position it is written to, so
      // a reference shorter than its count repeats the bytes it has just produced.
      for (int k = 0; k < count; k++)
      {
        unsigned char c = _window[(r - distance) & WindowMask];
        *out++ = c;
        _window[r] = c;
        r = (r + 1) & WindowMask;
        sum += c;
      }
      remaining -= count;
    }
  }

  unsigned char stored[4];
  in.Read(stored, 4);
  if (StreamEnded(in))
  {
    Fail("LZW: end of stream");
    return false;
  }
  if (LoadLittleEndian32(stored) != sum)
  {
    Fail("Checksum");
    return false;
  }
  return true;
}
