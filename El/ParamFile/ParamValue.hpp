#pragma once
// Config values: a named entry holding one text, float, int or expression, converting it
// on demand with fixed rules and reporting what it cannot convert. Texts that begin with
// "$STR" are localised when read; texts that are no numbers and expressions evaluate
// through the evaluator of the file the value belongs to (its context class). Array
// items hold the same raw values with the same rules.

#include "El/ParamFile/ParamEntry.hpp"

#include <cstdint>

class Evaluator;

// Number text readers. Each sets ok and returns the value (0 when it fails).
/// Not empty, then decimal (strtol, the whole text), then hexadecimal.
int32_t ReadNumberInt(const char *text, bool &ok);
/// strtol in base 10 that consumes the whole text.
int32_t ReadDecimalInt(const char *text, bool &ok);
/// "0x" or "0X", at least one hex digit, nothing after; digits beyond 32 bits shift out.
int32_t ReadHexInt(const char *text, bool &ok);
/// Whether text is an integer that a 32-bit entry cannot keep: decimal digits (with a
/// sign) outside -2147483648 to 2147483647, or "0x" with more than eight hexadecimal
/// digits after its leading zeros (up to eight are a bit pattern: 0xFFFFFFFF is -1).
/// The parser refuses such a value instead of keeping a saturated or cut one.
bool IntegerPastRange(const char *text);
/// Not empty, then strtod over the whole text, then the writer's own texts of
/// infinities and NaNs, then a decibel text.
float ReadNumberFloat(const char *text, bool &ok);
/// The texts the writer gives infinities and NaNs ("1.#INF", "-1.#INF", "1.#QNAN",
/// "-1.#QNAN", "-1.#IND"), exactly, as floats that are written as the same text again:
/// a config file saved and parsed keeps its non-finite floats as floats.
float ReadNonFiniteText(const char *text, bool &ok);
/// strtod that consumes the whole text, as a 32-bit float.
float ReadFloatText(const char *text, bool &ok);
/// "db" and a number x: 10 to the power of x * 0.05. Anything after the number is
/// reported ("invalid db value %s") but the read succeeds.
float ReadDecibels(const char *text, bool &ok);

/// Nearest int, halves to the even neighbour; values beyond the int range saturate and
/// a value that is not a number gives 0.
int32_t ParamRoundToInt(double value);

/// The evaluator of the file that a context class belongs to, or null.
Evaluator *ParamContextEvaluator(const ParamClass *context);

/// Writes a text in double quotes: quotes doubled, carriage returns dropped, line feeds
/// written as the escape " \n ".
void ParamWriteQuoted(QOStream &f, const char *text);

// Raw values: the data and the conversions, mixed into value entries and array items.

class ParamRawValue
{
protected:
  RString _value;
  ParamClass *_context = nullptr;

public:
  static constexpr bool KindText = true, KindExpression = false, KindFloat = false, KindInt = false;
  ParamRawValue() = default;
  explicit ParamRawValue(const char *value) : _value(value) {}
  /// A copy has no context.
  ParamRawValue(const ParamRawValue &src) : _value(src._value) {}

  RString GetValueString() const;
  RString GetValueStringRaw() const { return _value; }
  float GetValueFloat() const;
  int GetValueInt() const;
  bool GetValueBool() const { return GetValueInt() != 0; }
  void SetValueInt(int value);
  void SetValueFloat(float value);
  void SetValueString(const char *value) { _value = value; }
  void SetValueContext(ParamClass *context) { _context = context; }
  void SaveValue(QOStream &f) const;
  void UpdateValueCheck(ParamCheckAccumulator &sum) const;
  ParamClass *GetContext() const { return _context; }
};

class ParamRawValueExpression : public ParamRawValue
{
public:
  static constexpr bool KindText = true, KindExpression = true, KindFloat = false, KindInt = false;
  ParamRawValueExpression() = default;
  explicit ParamRawValueExpression(const char *value) : ParamRawValue(value) {}
  ParamRawValueExpression(const ParamRawValueExpression &src) : ParamRawValue(src) {}

  RString GetValueString() const;
  float GetValueFloat() const;
  int GetValueInt() const;
  bool GetValueBool() const { return GetValueInt() != 0; }
  void SaveValue(QOStream &f) const;
};

class ParamRawValueFloat
{
protected:
  float _value = 0;

public:
  static constexpr bool KindText = false, KindExpression = false, KindFloat = true, KindInt = false;
  ParamRawValueFloat() = default;
  explicit ParamRawValueFloat(float value) : _value(value) {}

  RString GetValueString() const;
  RString GetValueStringRaw() const { return GetValueString(); }
  float GetValueFloat() const { return _value; }
  int GetValueInt() const { return ParamRoundToInt(_value); }
  bool GetValueBool() const { return GetValueInt() != 0; }
  void SetValueInt(int value) { _value = float(value); }
  void SetValueFloat(float value) { _value = value; }
  void SetValueString(const char *value);
  void SetValueContext(ParamClass *) {}
  void SaveValue(QOStream &f) const;
  void UpdateValueCheck(ParamCheckAccumulator &sum) const;
  float GetRawFloat() const { return _value; }
};

class ParamRawValueInt
{
protected:
  int32_t _value = 0;

public:
  static constexpr bool KindText = false, KindExpression = false, KindFloat = false, KindInt = true;
  ParamRawValueInt() = default;
  explicit ParamRawValueInt(int32_t value) : _value(value) {}

  RString GetValueString() const;
  RString GetValueStringRaw() const { return GetValueString(); }
  float GetValueFloat() const { return float(_value); }
  int GetValueInt() const { return _value; }
  bool GetValueBool() const { return _value != 0; }
  void SetValueInt(int value) { _value = value; }
  void SetValueFloat(float value) { _value = ParamRoundToInt(value); }
  void SetValueString(const char *value);
  void SetValueContext(ParamClass *) {}
  void SaveValue(QOStream &f) const;
  void UpdateValueCheck(ParamCheckAccumulator &sum) const;
  int32_t GetRawInt() const { return _value; }
};

/// A named value entry over one raw value kind.
template <class T>
class ParamValueSpec : public ParamEntry, public T
{
public:
  explicit ParamValueSpec(const char *name) : ParamEntry(name) {}
  template <class V>
  ParamValueSpec(const char *name, V value) : ParamEntry(name), T(value)
  {
  }
  ParamValueSpec(const char *name, const T &raw) : ParamEntry(name), T(raw) {}

  bool IsTextValue() const override { return T::KindText; }
  bool IsExpression() const override { return T::KindExpression; }
  bool IsFloatValue() const override { return T::KindFloat; }
  bool IsIntValue() const override { return T::KindInt; }
  int GetObjectSize() const override { return int(sizeof(*this)); }

  ParamEntry *CloneValue() const override { return new ParamValueSpec(_name, static_cast<const T &>(*this)); }
  RString GetString() const override { return T::GetValueString(); }
  RString GetRString() const override { return T::GetValueString(); }
  RString GetStringValue() const override { return T::GetValueString(); }
  RString GetStringRaw() const override { return T::GetValueStringRaw(); }
  float GetFloat() const override { return T::GetValueFloat(); }
  int GetInt() const override { return T::GetValueInt(); }
  int GetIntValue() const override { return T::GetValueInt(); }
  bool GetBool() const override { return T::GetValueBool(); }
  void SetInt(int value) override { T::SetValueInt(value); }
  void SetFloat(float value) override { T::SetValueFloat(value); }
  void SetString(const char *value) override { T::SetValueString(value); }
  void SetContextClass(ParamClass *context) override { T::SetValueContext(context); }
  void UpdateCheckValue(ParamCheckAccumulator &sum) const override { T::UpdateValueCheck(sum); }
  void SaveText(QOStream &f, int indent, const char *eol) const override;
};

using ParamTextValue = ParamValueSpec<ParamRawValue>;
using ParamExpressionValue = ParamValueSpec<ParamRawValueExpression>;
using ParamFloatValue = ParamValueSpec<ParamRawValueFloat>;
using ParamIntValue = ParamValueSpec<ParamRawValueInt>;

/// Value entry of a binary type byte: 0 text, 1 float, 2 int, 4 expression; any other
/// byte is reported ("Unknown value type %d") and gives a text value. The name is empty.
ParamEntry *CreateParamValue(int type);
