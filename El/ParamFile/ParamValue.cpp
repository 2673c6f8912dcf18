/*
 * Turns the text of config values into numbers and back, and writes values out as config text. A
 * text value tries the plain number readers first, and what none of them accepts goes to the
 * evaluator of the file its context leads to; an expression goes there at once. The readers report
 * through ok, so a returned 0 means a number only when ok is true. Value entries add a name to a
 * raw value and leave the conversions to it.
 */
#include "El/ParamFile/ParamValue.hpp"

#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QOStream.hpp"
#include "support/base/NumberText.hpp"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

// ---- number texts ------------------------------------------------------------------

int32_t ReadDecimalInt(const char *text, bool &ok)
{
  char *end;
  int32_t value = NumText::Strtol(text, &end, 10);
  // The whole text must be used up: "12" passes, "12a" and an empty text do not.
  ok = end != text && *end == 0;
  return ok ? value : 0;
}

int32_t ReadHexInt(const char *text, bool &ok)
{
  ok = false;
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || !text[2]) return 0;
  uint32_t value = 0;
  for (const char *c = text + 2; *c; c++)
  {
    int digit;
    if (*c >= '0' && *c <= '9') digit = *c - '0';
    else if (*c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
    else if (*c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
    else return 0;
    // Only the last eight digits survive: "0x1FFFFFFFF" ends as 0xFFFFFFFF, which is returned as
    // -1.
    value = (value << 4) | uint32_t(digit);
  }
  ok = true;
  return int32_t(value);
}

bool IntegerPastRange(const char *text)
{
  if (!text) return false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2])
  {
    const char *c = text + 2;
    while (*c == '0') c++;
    int digits = 0;
    for (; *c; c++, digits++)
      if (!isxdigit(static_cast<unsigned char>(*c))) return false; // not a hexadecimal number
    // Leading zeros were skipped, so "0x00000000F" counts one digit and fits, while "0x100000000"
    // counts nine and does not.
    return digits > 8;
  }
  const char *c = text;
  while (isspace(static_cast<unsigned char>(*c))) c++; // as the reading of a decimal number
  bool negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  if (!*c) return false;
  int64_t value = 0;
  for (; *c; c++)
  {
    if (*c < '0' || *c > '9') return false; // not a decimal integer
    // Stopping past 2^40 keeps value far from 64-bit overflow however long the text is, while the
    // loop goes on checking that the rest are digits.
    if (value <= INT64_C(1) << 40) value = value * 10 + (*c - '0'); // stays past the range once there
  }
  // The negative side reaches one further: -2147483648 fits, 2147483648 does not.
  return negative ? -value < INT32_MIN : value > INT32_MAX;
}

int32_t ReadNumberInt(const char *text, bool &ok)
{
  ok = false;
  if (!text || !*text) return 0;
  int32_t value = ReadDecimalInt(text, ok);
  if (ok) return value;
  // Base 10 reading stops at the x of "0x10", so hexadecimal texts arrive here and give 16.
  return ReadHexInt(text, ok);
}

float ReadFloatText(const char *text, bool &ok)
{
  char *end;
  double value = NumText::Strtod(text, &end);
  ok = end != text && *end == 0;
  return ok ? float(value) : 0.0f;
}

float ReadDecibels(const char *text, bool &ok)
{
  ok = false;
  if (text[0] != 'd' || text[1] != 'b') return 0;
  char *end;
  float x = float(NumText::Strtod(text + 2, &end));
  if (*end) LogMessage("invalid db value %s", text);
  ok = true;
  // An amplitude ratio: "db0" gives 1, "db-20" gives 10 to the power of -1, which is 0.1.
  return float(pow(10.0, double(x * 0.05f)));
}

float ReadNonFiniteText(const char *text, bool &ok)
{
  // The bits of each text's float: printing them gives the same text again.
  struct Form
  {
    const char *text;
    uint32_t bits;
  };
  static const Form forms[] = {
    {"1.#INF", 0x7F800000u},  {"-1.#INF", 0xFF800000u}, {"1.#QNAN", 0x7FC00000u},
    {"-1.#QNAN", 0xFFC00001u}, {"-1.#IND", 0xFFC00000u},
  };
  ok = false;
  for (const Form &form : forms)
  {
    if (strcmp(text, form.text) != 0) continue;
    float value;
    // Copying the bytes sets the exact bit pattern, which matters for the NaNs: two of them differ
    // only in the lowest bit.
    memcpy(&value, &form.bits, sizeof value);
    ok = true;
    return value;
  }
  return 0;
}

float ReadNumberFloat(const char *text, bool &ok)
{
  ok = false;
  if (!text || !*text) return 0;
  float value = ReadFloatText(text, ok);
  if (ok) return value;
  // The reader above stops at the # of "1.#INF" and refuses the text, so these forms need a reader
  // of their own.
  value = ReadNonFiniteText(text, ok);
  if (ok) return value;
  return ReadDecibels(text, ok);
}

int32_t ParamRoundToInt(double value)
{
  // Only a NaN differs from itself. It must be caught first, as it would pass both range tests and
  // reach a cast with no defined result.
  if (value != value) return 0;
  // 2147483647.5 would round to the even 2147483648, one past the largest int, so saturation
  // starts at the half. Below that, 2.5 gives 2 and 3.5 gives 4.
  if (value >= 2147483647.5) return INT32_MAX;
  if (value <= -2147483648.5) return INT32_MIN;
  return int32_t(std::nearbyint(value));
}

// Gives null for a null context, for a context that yields no file and for a file without an
// evaluator, so callers must test the result.
Evaluator *ParamContextEvaluator(const ParamClass *context)
{
  if (!context) return nullptr;
  const ParamFile *file = context->AsParamFile();
  return file ? file->GetEvaluator() : nullptr;
}

namespace
{
/// A text that is no number, read through the context file's evaluator.
float EvaluateText(const RString &text, const ParamClass *context)
{
  if (!context)
  {
    ErrorMessage("Cannot evaluate '%s' - no file", text.Data());
    return 0;
  }
  Evaluator *evaluator = ParamContextEvaluator(context);
  // Unlike a missing context, a missing evaluator gives 0 without a message.
  return evaluator ? evaluator->EvaluateFloat(text) : 0.0f;
}

RString FormatNumber(const char *format, double value)
{
  char buf[256];
  StrFormat255(buf, format, value);
  return RString(buf);
}
} // namespace

// ---- texts -------------------------------------------------------------------------

RString ParamRawValue::GetValueString() const
{
  // Localize gets the text without its dollar sign: "$STR_A" is looked up as "STR_A".
  if (strncmp(_value.Data(), "$STR", 4) == 0) return CurrentLocalizeStringFunctions->Localize(_value.Data() + 1);
  return _value;
}

float ParamRawValue::GetValueFloat() const
{
  bool ok;
  float f = ReadNumberFloat(_value, ok);
  if (ok) return f;
  // A text that the float readers refuse may still be an integer, so this is tried before the
  // evaluator.
  int32_t i = ReadNumberInt(_value, ok);
  if (ok) return float(i);
  return EvaluateText(_value, _context);
}

int ParamRawValue::GetValueInt() const
{
  bool ok;
  // Integers come first because a 32-bit float would lose digits: 16777217 would turn into
  // 16777216. A text such as "2.5" falls through to the float reader and is rounded to 2 with a
  // warning.
  int32_t i = ReadNumberInt(_value, ok);
  if (ok) return i;
  float f = ReadNumberFloat(_value, ok);
  if (ok)
  {
    LogMessage("Warning: rounding float value %g", double(f));
    return ParamRoundToInt(f);
  }
  if (!_context)
  {
    ErrorMessage("Cannot evaluate '%s' - no file", _value.Data());
    return 0;
  }
  return ParamRoundToInt(EvaluateText(_value, _context));
}

void ParamRawValue::SetValueInt(int value)
{
  char buf[256];
  StrFormat255(buf, "%d", value);
  _value = buf;
}

void ParamRawValue::SetValueFloat(float value)
{
  char buf[256];
  StrFormat255(buf, "%f", double(value));
  bool ok;
  // The text is read back before it is kept, so a float whose printed form does not read as a
  // number is stored as "0".
  ReadFloatText(buf, ok);
  if (!ok)
  {
    FailureMessage("%s(%d) : Setting invalid value %s", __FILE__, __LINE__, buf);
    _value = "0";
    return;
  }
  _value = buf;
}

void ParamRawValue::SaveValue(QOStream &f) const
{
  ParamWriteQuoted(f, _value);
}

void ParamRawValue::UpdateValueCheck(ParamCheckAccumulator &sum) const
{
  int n = _value.GetLength();
  if (n > 0) sum.AddBytes(_value.Data(), n);
}

// ---- expressions -------------------------------------------------------------------

RString ParamRawValueExpression::GetValueString() const
{
  // Without a file (a clone) the expression reads as its own text.
  if (!_context) return _value;
  const ParamFile *file = _context->AsParamFile();
  Evaluator *evaluator = file ? file->GetEvaluator() : nullptr;
  // A context without an evaluator gives an empty text, unlike a missing context, which gives the
  // expression itself.
  if (!evaluator) return RString();
  // The evaluation has to stay between these two calls, so a new return path must not skip
  // EndContext.
  evaluator->BeginContext();
  RString result = file->EvaluateString(_value);
  evaluator->EndContext();
  return result;
}

float ParamRawValueExpression::GetValueFloat() const
{
  // No number reader is tried first: even an expression of plain digits is left to the evaluator.
  return EvaluateText(_value, _context);
}

int ParamRawValueExpression::GetValueInt() const
{
  return ParamRoundToInt(EvaluateText(_value, _context));
}

void ParamRawValueExpression::SaveValue(QOStream &f) const
{
  // The @ before the quotes is all that tells a saved expression from a saved text.
  f.Put('@');
  ParamWriteQuoted(f, _value);
}

// ---- numbers -----------------------------------------------------------------------

RString ParamRawValueFloat::GetValueString() const
{
  return FormatNumber("%g", _value);
}

void ParamRawValueFloat::SetValueString(const char *value)
{
  LogMessage("Float value set as string %s", value ? value : "");
  // The text is not converted; the stored number stays as it was.
  Fail("Float value set as string");
}

void ParamRawValueFloat::SaveValue(QOStream &f) const
{
  // Files get eight significant digits where GetValueString gives six: 1234567 is saved as 1234567
  // but reads as 1.23457e+06.
  f << FormatNumber("%.8g", _value).Data();
}

void ParamRawValueFloat::UpdateValueCheck(ParamCheckAccumulator &sum) const
{
  // Sums the bytes in memory, not the printed text, so 0.0 and -0.0 count as different values.
  sum.AddBytes(&_value, 4);
}

RString ParamRawValueInt::GetValueString() const
{
  char buf[256];
  StrFormat255(buf, "%d", _value);
  return RString(buf);
}

void ParamRawValueInt::SetValueString(const char *value)
{
  ErrorMessage("Int value set as string %s", value ? value : "");
  Fail("Int set as string");
}

void ParamRawValueInt::SaveValue(QOStream &f) const
{
  f << GetValueString().Data();
}

void ParamRawValueInt::UpdateValueCheck(ParamCheckAccumulator &sum) const
{
  sum.AddBytes(&_value, 4);
}

// ---- value entries -----------------------------------------------------------------

template <class T>
void ParamValueSpec<T>::SaveText(QOStream &f, int indent, const char *eol) const
{
  ParamWriteIndent(f, indent);
  f << _name.Data();
  f.Put('=');
  // The raw values have no virtual methods; T picks the form at compile time, such as quotes for a
  // text and bare digits for an int.
  T::SaveValue(f);
  f.Put(';');
  f << eol;
}

// The body of SaveText is visible only here, so each kind in use must be instantiated here; a new
// kind needs its own line.
template class ParamValueSpec<ParamRawValue>;
template class ParamValueSpec<ParamRawValueExpression>;
template class ParamValueSpec<ParamRawValueFloat>;
template class ParamValueSpec<ParamRawValueInt>;

ParamEntry *CreateParamValue(int type)
{
  switch (type)
  {
  case 0: return new ParamTextValue(nullptr);
  case 1: return new ParamFloatValue(nullptr);
  case 2: return new ParamIntValue(nullptr);
  case 4: return new ParamExpressionValue(nullptr);
  }
  // An unknown byte still yields an entry, so the caller gets a new object to own in every case.
  FailureMessage("%s(%d) : Unknown value type %d", __FILE__, __LINE__, type);
  return new ParamTextValue(nullptr);
}

void ParamWriteQuoted(QOStream &f, const char *text)
{
  f.Put('"');
  for (const char *c = text; *c; c++)
  {
    // For example a"b, a line feed and c are written as "a""b" \n "c", the line feed closing one
    // quoted piece and opening the next.
    if (*c == '"') f << "\"\"";
    else if (*c == '\r') continue;
    else if (*c == '\n') f << "\" \\n \"";
    else f.Put(*c);
  }
  f.Put('"');
}
