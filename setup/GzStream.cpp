// Gzip framing in the manner of zlib's own gzip file reader, reading from a stream:
// header (RFC 1952 section 2.3), raw inflate of the member, its trailer (CRC-32 and
// length), then the next member or the end.

#include "setup/GzStream.hpp"

#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

class GzDecoder
{
public:
  explicit GzDecoder(QIStream &source) : _source(source)
  {
    _crc = crc32(0, Z_NULL, 0);
    // inflateInit2 (a macro) passes this build's z_stream size and zlib version.
    if (inflateInit2(&_z, -MAX_WBITS) != Z_OK)
    {
      ErrorMessage("Cannot set up the gzip decoder");
      _state = Error;
      return;
    }
    _zReady = true;
    ReadHeader();
  }
  ~GzDecoder()
  {
    if (_zReady) inflateEnd(&_z);
  }
  GzDecoder(const GzDecoder &) = delete;
  GzDecoder &operator=(const GzDecoder &) = delete;

  /// Up to n bytes into out: the count, 0 at the end of the data, -1 once damaged.
  int Read(unsigned char *out, int n);
  bool Damaged() const { return _state == Error; }

private:
  enum State
  {
    Ok = 0,
    End = 1,
    Error = -3,
  };
  static constexpr int InputSize = 4096;

  /// Keeps at least `count` bytes in the input buffer when the source has them, moving
  /// what is left to the front, so that bytes read from it can be given back.
  void Fill(unsigned count);
  int GetByte();
  /// Four bytes, least significant first; false when the data end before them.
  bool GetInt32(uint32_t &value);
  void ReadHeader();
  void AddCrc(const unsigned char *from)
  {
    _crc = crc32(_crc, from, uInt(_z.next_out - from));
    _memberLength += uint32_t(_z.next_out - from);
  }

  QIStream &_source;
  z_stream _z{};
  bool _zReady = false;
  unsigned char _input[InputSize];
  int _state = Ok;
  bool _endOfSource = false;
  bool _ranOut = false; ///< a byte of the header was asked for after the end
  bool _transparent = false;
  uLong _crc = 0;
  uint32_t _memberLength = 0; ///< bytes the current member produced, modulo 2^32
};

void GzDecoder::Fill(unsigned count)
{
  if (_z.avail_in >= count || _endOfSource) return;
  if (_z.avail_in > 0) std::memmove(_input, _z.next_in, _z.avail_in);
  _z.next_in = _input;
  while (_z.avail_in < count)
  {
    int32_t got = _source.Read(_input + _z.avail_in, int32_t(InputSize - _z.avail_in));
    if (got <= 0)
    {
      _endOfSource = true;
      return;
    }
    _z.avail_in += uInt(got);
  }
}

int GzDecoder::GetByte()
{
  Fill(1);
  if (_z.avail_in == 0)
  {
    _ranOut = true;
    return -1;
  }
  _z.avail_in--;
  return *_z.next_in++;
}

bool GzDecoder::GetInt32(uint32_t &value)
{
  value = 0;
  for (int i = 0; i < 4; i++)
  {
    int c = GetByte();
    if (c == -1) return false;
    value |= uint32_t(c) << (8 * i);
  }
  return true;
}

void GzDecoder::ReadHeader()
{
  enum : int
  {
    HeaderCrc = 0x02,
    ExtraField = 0x04,
    Name = 0x08,
    Comment = 0x10,
    Reserved = 0xE0,
  };
  Fill(2);
  _ranOut = false;
  static const int magic[2] = {0x1F, 0x8B};
  for (int i = 0; i < 2; i++)
  {
    int c = GetByte();
    if (c == magic[i]) continue;
    // Not gzip: give back what was read (within the buffer, see Fill).
    int back = c == -1 ? i : i + 1;
    _z.next_in -= back;
    _z.avail_in += uInt(back);
    // What is left (a lone 0x1F too) passes through unchanged.
    _transparent = _z.avail_in > 0;
    _state = _transparent ? Ok : End;
    return;
  }
  int method = GetByte();
  int flags = GetByte();
  if (method != Z_DEFLATED || flags == -1 || (flags & Reserved))
  {
    _state = Error;
    return;
  }
  for (int i = 0; i < 6; i++) GetByte(); // time, extra flags, operating system
  if (flags & ExtraField)
  {
    int length = GetByte();
    length = (length & 0xFF) | (GetByte() & 0xFF) << 8;
    while (length-- > 0 && GetByte() != -1) {}
  }
  for (int field : {Name, Comment})
    if (flags & field)
      for (int c = GetByte(); c != 0 && c != -1; c = GetByte()) {}
  if (flags & HeaderCrc)
  {
    GetByte();
    GetByte();
  }
  _state = _ranOut ? Error : Ok;
}

int GzDecoder::Read(unsigned char *out, int n)
{
  if (_state == Error) return -1;
  if (_state == End || n <= 0) return 0;
  if (_transparent)
  {
    int copied = int(std::min<uInt>(_z.avail_in, uInt(n)));
    std::memcpy(out, _z.next_in, size_t(copied));
    _z.next_in += copied;
    _z.avail_in -= uInt(copied);
    if (copied < n)
    {
      int32_t got = _source.Read(out + copied, n - copied);
      if (got > 0) copied += got;
    }
    if (copied == 0) _state = End;
    return copied;
  }
  _z.next_out = out;
  _z.avail_out = uInt(n);
  const unsigned char *start = out;
  while (_state == Ok && _z.avail_out > 0)
  {
    Fill(1);
    if (_z.avail_in == 0)
    {
      // The data end inside a member: cut short.
      _state = Error;
      break;
    }
    int result = inflate(&_z, Z_NO_FLUSH);
    if (result == Z_STREAM_END)
    {
      AddCrc(start);
      start = _z.next_out;
      uint32_t stored = 0, length = 0;
      // Both halves of the trailer must match: a member whose CRC is right but whose
      // length is not is damaged all the same.
      bool whole = GetInt32(stored) && GetInt32(length);
      if (!whole || stored != uint32_t(_crc) || length != _memberLength)
      {
        _state = Error;
        break;
      }
      ReadHeader();
      if (_state != Ok || _transparent)
      {
        // Bytes after the last member that are not another member are not data.
        if (_transparent) _state = End;
        break;
      }
      inflateReset(&_z);
      _crc = crc32(0, Z_NULL, 0);
      _memberLength = 0;
      continue;
    }
    if (result != Z_OK)
    {
      _state = Error;
      break;
    }
  }
  AddCrc(start);
  return int(_z.next_out - out);
}

QIGzStream::QIGzStream(QIStream *source) : _source(source), _decoder(std::make_unique<GzDecoder>(*source)) {}

QIGzStream::~QIGzStream()
{
  _piece = QIStreamPiece();
  _decoder.reset();
  delete _source;
}

bool QIGzStream::Damaged() const { return _decoder->Damaged(); }

QIStreamPiece QIGzStream::ReadBuffer(QIStreamPiece &current, int64_t position)
{
  current = QIStreamPiece();
  static constexpr int PieceSize = 0x10000;
  std::vector<unsigned char> scratch(PieceSize);
  int got = _decoder->Read(scratch.data(), PieceSize);
  if (got <= 0) return QIStreamPiece::Empty(position);
  auto *buffer = new QIStreamBuffer(got);
  std::memcpy(buffer->Data(), scratch.data(), size_t(got));
  return QIStreamPiece(buffer, position, got);
}

int64_t GunzipStreamToFile(QIStream &source, const char *fileName, bool *intact)
{
  if (intact) *intact = false;
  GzDecoder decoder(source);
  Platform::FileHandle file = Platform::OpenFileReplace(fileName);
  if (!Platform::IsValidFileHandle(file)) return 0;
  int64_t total = 0;
  unsigned char block[4096];
  for (int n; (n = decoder.Read(block, sizeof block)) > 0; total += n)
    if (!Platform::WriteFileData(file, block, n))
    {
      ErrorMessage("Cannot write %s", fileName);
      Platform::DiscardFile(file);
      return 0;
    }
  if (decoder.Damaged())
  {
    // What came before the damage is not the file: the old one stays.
    ErrorMessage("Damaged gzip data after %lld bytes: %s not written", (long long)total, fileName);
    Platform::DiscardFile(file);
    return 0;
  }
  if (!Platform::CloseFile(file))
  {
    ErrorMessage("Cannot write %s", fileName);
    return 0;
  }
  if (intact) *intact = true;
  return total;
}

int64_t GunzipMemoryToFile(const void *data, size_t size, const char *fileName, bool *intact)
{
  if (size > size_t(INT32_MAX))
  {
    if (intact) *intact = false;
    ErrorMessage("Gzip image of %zu bytes is too large for %s", size, fileName);
    return 0;
  }
  QIStrStream source(data, int32_t(size));
  return GunzipStreamToFile(source, fileName, intact);
}
