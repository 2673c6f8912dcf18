// Handlers of the text commands: comparison with ASCII case folding, joining, case
// conversion and conversion between texts and arrays of UTF-16 code units, reading a
// number, and the text form of any value.
//
// Texts are UTF-8 wherever characters matter. The conversions go through UTF-16 code
// units, mapped one unit at a time, so a character whose other-case form is not a single
// unit (the German sharp s) stays as it is.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/Fatal.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/TextCodec.hpp"

#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
// Conversion buffers: short texts stay in the handler's own storage.
constexpr int InlineConversionSize = 1024;
typedef AutoArray<uint16_t, InlineStorageAlloc<InlineConversionSize>> Utf16Buffer;
typedef AutoArray<char, InlineStorageAlloc<InlineConversionSize>> Utf8Buffer;

// A-Z folded to a-z; every other byte compares as it is.
bool EqualIgnoringAsciiCase(const char *a, const char *b)
{
  return MapClassTraitsNoCase<RString>::CmpKey(a, b) == 0;
}

// The UTF-16 code units of a UTF-8 text, without a terminator.
void TextToUnits(const RString &text, Utf16Buffer &units)
{
  int length = text.GetLength();
  int count = Platform::Utf8ToUtf16(text, length, nullptr, 0);
  units.Resize(count);
  if (count > 0) Platform::Utf8ToUtf16(text, length, units.Data(), count);
}

// The UTF-8 text of count code units. The buffer is sized for the longest result, three
// bytes a unit, however many units there are.
RString UnitsToText(const uint16_t *units, int count)
{
  if (count <= 0) return RString();
  if (count > (INT_MAX - 1) / Platform::MaxUtf8BytesPerUtf16Unit)
    FatalOutOfMemory(size_t(count) * Platform::MaxUtf8BytesPerUtf16Unit);
  int size = count * Platform::MaxUtf8BytesPerUtf16Unit;
  Utf8Buffer bytes;
  bytes.Resize(size);
  int written = Platform::Utf16ToUtf8(units, count, bytes.Data(), size);
  return RString(bytes.Data(), written);
}

GameValue ConvertCase(const GameValue &text, void (*map)(uint16_t *, int))
{
  RString value = text.GetString();
  if (value.IsEmpty()) return text;
  Utf16Buffer units;
  TextToUnits(value, units);
  map(units.Data(), units.Size());
  return GameValue(UnitsToText(units.Data(), units.Size()));
}

// A character code item: rounded to the nearest whole number (halves to the even
// neighbour), its lowest 16 bits. A value that no 32-bit integer holds gives 0.
uint16_t CodeUnit(float value)
{
  float whole = std::nearbyint(value);
  if (!(std::fabs(whole) < 2147483648.0f)) return 0;
  return uint16_t(uint32_t(int32_t(whole)) & 0xFFFF);
}
} // namespace

namespace CoreHandlers
{

GameValue StringEqual(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(EqualIgnoringAsciiCase(a.GetString(), b.GetString()));
}

GameValue StringNotEqual(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(!EqualIgnoringAsciiCase(a.GetString(), b.GetString()));
}

GameValue StringAdd(GameState *, const GameValue &a, const GameValue &b)
{
  return GameValue(RString(a.GetString(), b.GetString()));
}

GameValue ToUpper(GameState *, const GameValue &text)
{
  return ConvertCase(text, Platform::UpperCaseUtf16);
}

GameValue ToLower(GameState *, const GameValue &text)
{
  return ConvertCase(text, Platform::LowerCaseUtf16);
}

GameValue ToArray(GameState *state, const GameValue &text)
{
  Utf16Buffer units;
  TextToUnits(text.GetString(), units);
  if (!ArrayFits(state, units.Size())) return GameValue();
  GameValue result(new GameDataArray);
  GameArrayType &items = result.GetData()->GetArrayWritable();
  items.Realloc(units.Size());
  for (int i = 0; i < units.Size(); i++) items.Add(GameValue(float(units[i])));
  return result;
}

// The text ends at the first 0 code.
GameValue ToString(GameState *, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  Utf16Buffer units;
  units.Realloc(items.Size());
  for (int i = 0; i < items.Size(); i++)
  {
    uint16_t unit = CodeUnit(items[i].GetScalar());
    if (unit == 0) break;
    units.Add(unit);
  }
  return GameValue(UnitsToText(units.Data(), units.Size()));
}

GameValue ParseNumber(GameState *, const GameValue &text)
{
  return GameValue(float(NumText::Atof(text.GetString())));
}

GameValue Str(GameState *, const GameValue &value)
{
  return GameValue(value.GetText());
}

} // namespace CoreHandlers
