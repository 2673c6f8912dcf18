/*
 * Moves integers, bytes, raw blocks and strings between memory and a stream, in the direction set
 * by which of _in and _out is present. The same Transfer call loads or saves, so one routine can
 * describe a format both ways. Integers pass through LoadInt and SaveInt in little-endian order,
 * and strings end with a zero byte that the loader looks for. An offset not yet known is reserved
 * first and filled in later.
 */
#include "El/QStream/SerializeBinStream.hpp"

#include "El/QStream/LittleEndian.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "Es/Memory/MemFunctions.hpp"
#include "support/base/AppFrame.hpp"

#include <algorithm>
#include <cstring>

namespace
{

/// Collects the bytes of one string. The first 4096 bytes live inside the object, so
/// strings of up to 4095 characters are read without touching the heap; longer ones
/// move to memory of the current MemFunctions.
class StringCollector
{
public:
  static constexpr int32_t InnerSize = 4096;

  StringCollector() = default;
  // _data may point into the object's own _inner, and a copied pointer would still refer to the
  // old object.
  StringCollector(const StringCollector &) = delete;
  StringCollector &operator=(const StringCollector &) = delete;
  ~StringCollector() { Clear(); }

  void Add(char c)
  {
    // Grows by half: the first byte asks for 1 and gets the inner 4096, the 4097th asks for 6144
    // and the 6145th for 9216.
    if (_count >= _capacity) Reserve(_count + 1, _count + std::max(_capacity / 2, 1));
    _data[_count++] = c;
  }
  const char *Data() const { return _data; }
  int32_t Count() const { return _count; }

  void Clear()
  {
    Free(_data);
    _data = nullptr;
    _count = _capacity = 0;
  }

private:
  /// Makes room for at least `needed` bytes, asking for `wanted`.
  void Reserve(int32_t needed, int32_t wanted)
  {
    if (_capacity >= needed) return;
    if (_data && ResizeInPlace(wanted))
    {
      _capacity = wanted;
      return;
    }
    int32_t capacity = wanted;
    // Alloc may raise capacity to the inner block's full size, so the value is stored only after
    // this call. The old block is freed after its bytes are copied.
    char *data = Alloc(capacity);
    if (_count > 0) memcpy(data, _data, size_t(_count));
    Free(_data);
    _data = data;
    _capacity = capacity;
  }

  /// The inner block when it is free and large enough (its capacity is always all of
  /// it), else heap memory.
  char *Alloc(int32_t &size)
  {
    if (size <= InnerSize && !_innerTaken)
    {
      _innerTaken = true;
      size = InnerSize;
      return _inner;
    }
    return static_cast<char *>(SafeMemAlloc(size_t(size)));
  }
  void Free(char *data)
  {
    if (!data) return;
    if (data == _inner) _innerTaken = false;
    else SafeMemFree(data);
  }
  bool ResizeInPlace(int32_t size)
  {
    // The inner block cannot grow; only heap blocks are offered to the memory service.
    if (_data == _inner) return size <= InnerSize;
    return CurrentMemFunctions->ResizeInPlace(_data, size_t(size)) != 0;
  }

  char *_data = nullptr;
  int32_t _count = 0;
  int32_t _capacity = 0;
  bool _innerTaken = false;
  char _inner[InnerSize];
};

} // namespace

int64_t SerializeBinStream::TellG()
{
  if (!_in)
  {
    Fail("File is not readable");
    return 0;
  }
  return _in->TellG();
}

int32_t SerializeBinStream::TellP()
{
  if (!_out)
  {
    Fail("File is not writeable");
    return 0;
  }
  return _out->TellP();
}

void SerializeBinStream::SeekG(int64_t position)
{
  if (!_in)
  {
    Fail("Cannot SeekG on output stream");
    return;
  }
  _in->SeekG(position);
}

void SerializeBinStream::SeekP(int32_t position)
{
  if (!_out)
  {
    Fail("Cannot SeekP on input stream");
    return;
  }
  _out->SetPosition(position);
}

int32_t SerializeBinStream::ReserveOffset()
{
  int32_t position = TellP();
  if (_out) SaveInt(-1);
  return position;
}

void SerializeBinStream::WriteOffsetAt(int32_t position)
{
  // The current end is both the value stored and the place to return to: with a slot at 8 and
  // writing at 40, the number 40 fills bytes 8 to 11 and writing resumes at 40.
  int32_t here = TellP();
  if (!_out) return;
  _out->SetPosition(position);
  SaveInt(here);
  _out->SetPosition(here);
}

int32_t SerializeBinStream::TransferBinary(void *data, int32_t size)
{
  if (size <= 0) return 0;
  if (_in) return _in->Read(data, size);
  int32_t before = _out->TellP();
  return _out->Write(data, size) - before;
}

int32_t SerializeBinStream::LoadInt()
{
  if (!_in)
  {
    Fail("File is not readable");
    return 0;
  }
  // Zeros stand in for bytes that a short read doesn't deliver: 05 01 followed by the end loads as
  // 261.
  unsigned char b[4] = {0, 0, 0, 0};
  _in->Read(b, 4);
  return int32_t(LoadLittleEndian32(b));
}

void SerializeBinStream::SaveInt(int32_t value)
{
  if (!_out)
  {
    Fail("File is not writeable");
    return;
  }
  unsigned char b[4];
  StoreLittleEndian32(b, uint32_t(value));
  _out->Write(b, 4);
}

void SerializeBinStream::Transfer(int32_t &value)
{
  if (_in) value = LoadInt();
  else SaveInt(value);
}

void SerializeBinStream::Transfer(unsigned char &value)
{
  if (_in) value = static_cast<unsigned char>(_in->Get());
  else _out->Put(char(value));
}

void SerializeBinStream::TransferString(RStringB &text)
{
  if (_out)
  {
    const char *data = text;
    _out->Write(data, int32_t(strlen(data)) + 1);
    return;
  }
  StringCollector bytes;
  for (;;)
  {
    int c = _in->Get();
    if (c == 0) break;
    if (c < 0)
    {
      // The part read so far still goes into text; _error is what tells it from a whole string.
      Fail("EOF in string");
      _error = EOFInString;
      break;
    }
    bytes.Add(char(c));
  }
  // RStringB takes a zero-terminated text, so the terminator is collected too; 4095 characters and
  // this byte exactly fill the inner block.
  bytes.Add(0);
  text = RStringB(bytes.Data());
}
