/*
 * Lays out a model in a fixed block: a header, the saved model, then a zero-terminated text.
 * WriteModelBlock fills the body and the length at offset 12, WriteModelBlockHeader the twelve
 * bytes before it.
 */
#include "materialhost/viewer/ModelBlock.hpp"

#include <cstring>
#include <ostream>
#include <streambuf>

namespace KorvaneLib
{

namespace
{

/// An output buffer over fixed memory: writing past its end fails the stream.
class FixedBuffer : public std::streambuf
{
public:
  FixedBuffer(char *data, size_t size) { setp(data, data + size); }
  size_t Written() const { return size_t(pptr() - pbase()); }

protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

void PutWord(uint8_t *at, uint32_t value)
{
  // Low byte first on every machine: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

void PutFloat(uint8_t *at, float value)
{
  uint32_t bits;
  memcpy(&bits, &value, 4);
  PutWord(at, bits);
}

} // namespace

bool WriteModelBlock(uint8_t *block, uint32_t size, LODObject &model, const char *text, uint32_t &used)
{
  // Keeps the unsigned subtraction below from wrapping round.
  if (size < ModelBlockReserve) return false;
  FixedBuffer buffer(reinterpret_cast<char *>(block) + ModelBlockHeader, size - ModelBlockReserve);
  std::ostream out(&buffer);
  if (SaveLodFile(out, model) != 0 || !out) return false;
  // Taken before the text is written, so it counts the model's bytes alone.
  uint32_t m = uint32_t(buffer.Written());
  PutWord(block + 12, m);
  used = m;
  if (!text) text = "";
  out.write(text, std::streamsize(strlen(text) + 1));
  return bool(out);
}

void WriteModelBlockHeader(uint8_t *block, uint32_t notifier, float headerValue, float phaseTime)
{
  PutWord(block, notifier);
  PutFloat(block + 4, headerValue);
  PutFloat(block + 8, phaseTime);
}

float CurrentPhaseTime(const LODObject &model)
{
  const ObjectData *level = model.Active();
  if (!level) return 0;
  int current = level->CurrentAnimation();
  return current >= 0 && current < level->NAnimations() ? level->GetAnimation(current)->GetTime() : 0;
}

// Doubling 0x80000000 would overflow 32 bits, so 0 says there is no larger size.
uint32_t NextModelBlockSize(uint32_t size) { return size > 0x7FFFFFFFu ? 0 : size * 2; }

} // namespace KorvaneLib
