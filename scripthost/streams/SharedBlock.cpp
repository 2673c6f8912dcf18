#include "scripthost/streams/SharedBlock.hpp"

#include "scripthost/streams/StreamLimits.hpp"
#include "support/base/Fatal.hpp"

#include <cstdlib>

namespace SharedBlock
{

namespace
{
constexpr uint32_t NewBlockWord = 0xD1000000u;
constexpr uint32_t MarkWord = 0xD5000000u;
constexpr uint32_t DestructorFlag = 0x01000000u;
constexpr uint32_t CountMask = 0x00FFFFFFu;
// Two words, and padding that keeps the object aligned as malloc aligns.
constexpr size_t HeaderSize = alignof(std::max_align_t) > 8 ? alignof(std::max_align_t) : 8;

uint32_t *Header(void *object)
{
  return reinterpret_cast<uint32_t *>(static_cast<char *>(object) - 8);
}
} // namespace

void *Alloc(size_t size)
{
  char *memory = static_cast<char *>(malloc(HeaderSize + size));
  if (!memory) FatalOutOfMemory(HeaderSize + size);
  void *object = memory + HeaderSize;
  Header(object)[0] = NewBlockWord;
  Header(object)[1] = MarkWord;
  return object;
}

void AddRef(void *object)
{
  uint32_t &word = Header(object)[0];
  // A saturated count stays: the block then lives to the end of the program.
  if ((word & CountMask) < StreamLimits::MaxSharedBlockReferences) word++;
}

bool Release(void *object)
{
  uint32_t &word = Header(object)[0];
  uint32_t count = word & CountMask;
  if (count >= StreamLimits::MaxSharedBlockReferences || count == 0) return false;
  word--;
  return count == 1;
}

bool RunsDestructor(void *object)
{
  return (Header(object)[0] & DestructorFlag) != 0;
}

void Free(void *object)
{
  free(static_cast<char *>(object) - HeaderSize);
}

uint32_t Count(void *object)
{
  return Header(object)[0] & CountMask;
}

} // namespace SharedBlock
