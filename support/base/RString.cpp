/*
 * Builds, compares and edits texts held in counted blocks that several handles may share. A
 * constructor that makes a block fills it while its count is still 0 and then hands it to SetRef,
 * which takes the first reference. Changing the letter case works in place, but only after a block
 * with other holders has been copied.
 */
#include "support/base/RString.hpp"

#include "support/base/Fatal.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Platform.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
const char TheEmptyText[1] = {0};
}

const char *RString::EmptyText()
{
  return TheEmptyText;
}

RStringData *RStringData::Create(int64_t capacity)
{
  if (capacity < 1) capacity = 1;
  // Sizes are counted in 64 bits, so that a text past the limit is seen as such and
  // never wraps into a short block.
  if (capacity > RStringMaxLength + 1)
  {
    char text[128];
    NumText::Format(text, sizeof(text), "Text too long: %lld characters, more than the %lld that a text may hold",
                    (long long)(capacity - 1), (long long)RStringMaxLength);
    FatalPastLimit(text);
  }
  size_t bytes = sizeof(RStringData) + size_t(capacity);
  // The zero fill supplies the terminator: the constructors copy only the characters and leave the
  // last byte alone.
  auto *block = static_cast<RStringData *>(calloc(1, bytes));
  if (!block) FatalOutOfMemory(bytes);
  block->_count = 0;
  block->_size = capacity;
  return block;
}

int RStringData::AddRef()
{
#if defined(RSTRING_PLAIN_COUNTS)
  return ++_count;
#else
  return Platform::InterlockedIncrement(_count);
#endif
}

int RStringData::Release()
{
#if defined(RSTRING_PLAIN_COUNTS)
  int result = --_count;
#else
  int result = Platform::InterlockedDecrement(_count);
#endif
  if (result == 0) free(this);
  return result;
}

void RString::SetRef(RStringData *block)
{
  if (block == _ref) return;
  // Counting the new block before releasing the old one, and storing the handle in between, keeps
  // the handle from ever pointing at a freed block.
  if (block) block->AddRef();
  RStringData *old = _ref;
  _ref = block;
  if (old) old->Release();
}

RString::RString(const char *text) : _ref(nullptr)
{
  if (!text || !*text) return;
  size_t len = strlen(text);
  RStringData *block = RStringData::Create(int64_t(len) + 1);
  memcpy(block->Data(), text, len);
  SetRef(block);
}

RString::RString(const char *text, int n) : _ref(nullptr)
{
  if (n <= 0) return;
  // An empty text gives a null handle even when n is positive; only a null text reserves room
  // without characters.
  if (text && !*text) return;
  RStringData *block = RStringData::Create(int64_t(n) + 1);
  if (text)
  {
    // copy up to n characters, stopping at the text's own terminator
    int len = 0;
    while (len < n && text[len]) ++len;
    memcpy(block->Data(), text, size_t(len));
  }
  SetRef(block);
}

RString::RString(const char *a, const char *b) : _ref(nullptr)
{
  size_t lenA = a ? strlen(a) : 0;
  size_t lenB = b ? strlen(b) : 0;
  if (lenA + lenB == 0) return;
  RStringData *block = RStringData::Create(int64_t(lenA) + int64_t(lenB) + 1);
  if (lenA) memcpy(block->Data(), a, lenA);
  if (lenB) memcpy(block->Data() + lenA, b, lenB);
  SetRef(block);
}

int RString::GetLength() const
{
  return _ref ? int(strlen(_ref->Data())) : 0;
}

bool RString::operator==(const char *text) const
{
  return strcmp(Data(), text ? text : TheEmptyText) == 0;
}

bool RString::operator==(const RString &other) const
{
  // Handles on one block, or two null handles, are equal without reading the characters; a null
  // handle also equals a block that holds an empty text.
  return _ref == other._ref || strcmp(Data(), other.Data()) == 0;
}

RString RString::FormatV(const char *format, va_list args)
{
  char buf[1024];
  // This last byte lies outside the 1023 characters offered to the formatter, so a cut text still
  // ends here.
  buf[1023] = 0;
  NumText::VFormat(buf, 1023, format, args);
  return RString(buf);
}

RString RString::Format(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  RString result = FormatV(format, args);
  va_end(args);
  return result;
}

char *RString::CreateBuffer(int64_t n)
{
  if (n <= 0)
  {
    SetRef(nullptr);
    return nullptr;
  }
  RStringData *block = RStringData::Create(n + 1);
  SetRef(block);
  return block->Data();
}

RString RString::Substring(int start, int count) const
{
  int len = GetLength();
  if (start < 0 || start >= len) return RString();
  int rest = len - start;
  // With 5 characters and start 2 the rest is 3: a count of 2 gives 2, while 9 or -1 leaves all 3.
  if (count >= 0 && count <= rest) rest = count;
  if (rest <= 0) return RString();
  return RString(Data() + start, rest);
}

bool RString::IsLowerCase() const
{
  for (const char *p = Data(); *p; ++p)
    if (*p >= 'A' && *p <= 'Z') return false;
  return true;
}

void RString::SwapLetterCase(char first, char last)
{
  const char *p = Data();
  while (*p && !(*p >= first && *p <= last)) ++p;
  if (!*p) return; // nothing to change: the block stays shared
  if (_ref->_count > 1)
  {
    RStringData *copy = RStringData::Create(_ref->_size);
    // Copies the full capacity, not just the text, so the new block matches the old one byte for
    // byte.
    memcpy(copy->Data(), _ref->Data(), size_t(_ref->_size));
    SetRef(copy);
  }
  // Bit 0x20 is the only difference between the cases of an ASCII letter: 'A' 0x41 becomes 'a'
  // 0x61, and back.
  for (char *q = _ref->Data(); *q; ++q)
    if (*q >= first && *q <= last) *q = char(*q ^ 0x20);
}

void RString::Lower()
{
  SwapLetterCase('A', 'Z');
}

void RString::ToUpper()
{
  SwapLetterCase('a', 'z');
}

int StrFormat255V(char *buf, const char *format, va_list args)
{
  buf[255] = 0;
  return NumText::VFormat(buf, 255, format, args);
}

int StrFormat255(char *buf, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int result = StrFormat255V(buf, format, args);
  va_end(args);
  return result;
}
