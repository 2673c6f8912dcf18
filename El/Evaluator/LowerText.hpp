#pragma once
// A name with A-Z folded to lower case, for looking names up: short names are held in a
// buffer of its own, so that a lookup makes no heap text.

#include "support/base/RString.hpp"

class LowerText
{
  static constexpr int InlineLength = 63;
  char _shortText[InlineLength + 1];
  RString _long;
  const char *_text = _shortText;

public:
  /// The first length bytes of text (which holds at least that many), folded.
  LowerText(const char *text, int length)
  {
    if (length > InlineLength)
    {
      _long = RString(text, length);
      _long.Lower();
      _text = _long;
      return;
    }
    for (int i = 0; i < length; i++) _shortText[i] = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
    _shortText[length] = 0;
  }
  LowerText(const LowerText &) = delete;
  LowerText &operator=(const LowerText &) = delete;

  const char *Data() const { return _text; }
  operator const char *() const { return _text; }
};
