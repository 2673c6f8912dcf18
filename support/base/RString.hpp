#pragma once
// Shared text. A handle is one pointer to a reference-counted, zero-terminated character
// block; null is the empty text. Copies share the block, and a block is never changed
// once a second handle holds it: writers build a new block, or copy it first.

#include "support/base/NumberText.hpp"
#include "support/base/Relocatable.hpp"

#include <cstdarg>
#include <cstdint>

/// The longest text a block holds: its capacity, terminator included, is a 32-bit count.
/// A longer text ends the program as memory running out does, with a report that names
/// this limit ("Text too long", FatalPastLimit), rather than build a short block.
constexpr int64_t RStringMaxLength = INT32_MAX - 1;

/// The character block: count, capacity (terminator included), then the characters.
/// Counts change with interlocked operations unless the library is built with
/// RSTRING_PLAIN_COUNTS (the installer, which shares no text between threads).
struct RStringData
{
  int32_t _count; ///< handles and banks that hold the block; 0 while it is built
  int32_t _size;  ///< capacity in characters, terminator included

  char *Data() { return reinterpret_cast<char *>(this + 1); }
  const char *Data() const { return reinterpret_cast<const char *>(this + 1); }

  /// A new block of the given capacity (at least 1), count 0, all characters 0. A
  /// capacity above RStringMaxLength + 1 ends the program with the text-too-long report.
  static RStringData *Create(int64_t capacity);
  int AddRef();
  /// Frees the block when the count drops to 0; returns the new count.
  int Release();
};

class RString
{
protected:
  RStringData *_ref;

  /// Turns the letters first..last into the other case, on a block of its own.
  void SwapLetterCase(char first, char last);

  /// Takes a reference to block (when not null), then releases the held one.
  void SetRef(RStringData *block);

public:
  RString() : _ref(nullptr) {}
  /// Null or "" give the empty text.
  RString(const char *text);
  /// The first n characters of text (fewer when it ends sooner), in a block of capacity
  /// n + 1. A null text with n > 0 gives an empty text with room for n characters.
  RString(const char *text, int n);
  /// The concatenation of two texts.
  RString(const char *a, const char *b);
  RString(const RString &src) : _ref(src._ref)
  {
    if (_ref) _ref->AddRef();
  }
  RString(RString &&src) noexcept : _ref(src._ref) { src._ref = nullptr; }
  ~RString()
  {
    if (_ref) _ref->Release();
    _ref = nullptr;
  }

  RString &operator=(const RString &src)
  {
    SetRef(src._ref);
    return *this;
  }
  RString &operator=(RString &&src) noexcept
  {
    if (this != &src)
    {
      RStringData *old = _ref;
      _ref = src._ref;
      src._ref = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  RString &operator=(const char *text) { return *this = RString(text); }

  /// The text; never null (the empty text for a null handle).
  const char *Data() const { return _ref ? _ref->Data() : EmptyText(); }
  operator const char *() const { return Data(); }
  static const char *EmptyText();

  int GetLength() const;
  bool IsEmpty() const { return !_ref || _ref->Data()[0] == 0; }
  /// No bounds check.
  char operator[](int i) const { return Data()[i]; }

  bool operator==(const char *text) const;
  bool operator==(const RString &other) const;
  bool operator!=(const char *text) const { return !operator==(text); }
  bool operator!=(const RString &other) const { return !operator==(other); }

  RString operator+(const RString &other) const { return RString(Data(), other.Data()); }
  RString operator+(const char *text) const { return RString(Data(), text); }

  /// printf-style into a 1024-byte buffer: at most 1023 characters, longer output cut.
  static RString Format(const char *format, ...) LIB_PRINTF(1, 2);
  static RString FormatV(const char *format, va_list args);

  /// Replaces the text by a new unshared block with room for n characters and returns
  /// its characters (first and n-th set to 0). n <= 0 empties the handle and gives null;
  /// n above RStringMaxLength ends the program with the text-too-long report.
  char *CreateBuffer(int64_t n);

  /// The characters from start, count of them when count >= 0 and they fit, else the
  /// rest of the text; empty when nothing remains or start is outside the text.
  RString Substring(int start, int count) const;

  bool IsLowerCase() const;
  /// Lower-cases A-Z, copying a shared block first.
  void Lower();
  /// Upper-cases a-z, copying a shared block first.
  void ToUpper();

  RStringData *GetRef() const { return _ref; }
  /// A handle on an existing block (one count added); null gives the empty text.
  static RString Share(RStringData *block)
  {
    RString text;
    text.SetRef(block);
    return text;
  }
  int RefCounter() const { return _ref ? _ref->_count : 0; }
  int Capacity() const { return _ref ? _ref->_size : 0; }
};

/// A handle is one pointer: arrays may move it bytewise.
LIB_RELOCATABLE(RString);

/// printf-style into a 256-character buffer, at most 255 characters; buf[255] stays 0.
/// Returns the length, or a negative value when the text was cut.
int StrFormat255(char *buf, const char *format, ...) LIB_PRINTF(2, 3);
int StrFormat255V(char *buf, const char *format, va_list args);
