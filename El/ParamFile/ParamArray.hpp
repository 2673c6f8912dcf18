#pragma once
// Config arrays: a named entry holding an ordered list of items; an item is a text,
// float, int or expression value or a nested array of further items. Items are counted
// objects behind one interface, so arrays and nested arrays share the item list code.
// Reading outside an array reports and yields a shared empty text item.

#include "El/ParamFile/ParamValue.hpp"
#include "Es/Containers/Array.hpp"
#include "support/base/RefCount.hpp"

class QIStream;

/// Most items an array takes through SetValue: an index beyond it is refused instead of
/// filling memory with empty items.
constexpr int ParamArrayMaxItems = 1 << 24;

class IParamArrayValue : public RefCount
{
public:
  virtual RString GetString() const = 0;
  virtual RString GetStringRaw() const = 0;
  virtual float GetFloat() const = 0;
  virtual int GetInt() const = 0;
  virtual void SetInt(int value) = 0;
  virtual void SetFloat(float value) = 0;
  virtual void SetString(const char *value) = 0;
  virtual void SetContextClass(ParamClass *context) = 0;
  virtual bool IsTextValue() const = 0;
  virtual bool IsFloatValue() const = 0;
  virtual bool IsIntValue() const = 0;
  virtual bool IsArray() const = 0;
  virtual bool IsExpression() const = 0;
  virtual int GetObjectSize() const = 0;
  /// Writes the item; a nested array writes its body at depth indent + 1.
  virtual void SaveText(QOStream &f, int indent, const char *eol) const = 0;
  /// Item i of a nested array (the shared empty item outside it); null for values.
  virtual const IParamArrayValue *GetItem(int i) const = 0;
  virtual int GetItemCount() const = 0;
  virtual void UpdateCheckValue(ParamCheckAccumulator &sum) const = 0;
  virtual void AppendString(const char *value) = 0;
  virtual void AppendInt(int value) = 0;
  virtual void AppendFloat(float value) = 0;
  virtual IParamArrayValue *AppendArray() = 0;

  int GetBool() const { return GetInt() != 0; }
  /// Writes or reads the item in its binary form, in the stream's direction.
  void SerializeBinary(SerializeBinStream &f);
};

/// A value item over one raw value kind.
template <class T>
class ParamArrayValueSpec : public IParamArrayValue, public T
{
  void ReportNotArray() const { LevelErrorMessage(3, "Value not an array."); }

public:
  ParamArrayValueSpec() = default;
  template <class V>
  explicit ParamArrayValueSpec(V value) : T(value)
  {
  }

  RString GetString() const override { return T::GetValueString(); }
  RString GetStringRaw() const override { return T::GetValueStringRaw(); }
  float GetFloat() const override { return T::GetValueFloat(); }
  int GetInt() const override { return T::GetValueInt(); }
  void SetInt(int value) override { T::SetValueInt(value); }
  void SetFloat(float value) override { T::SetValueFloat(value); }
  void SetString(const char *value) override { T::SetValueString(value); }
  void SetContextClass(ParamClass *context) override { T::SetValueContext(context); }
  bool IsTextValue() const override { return T::KindText; }
  bool IsFloatValue() const override { return T::KindFloat; }
  bool IsIntValue() const override { return T::KindInt; }
  bool IsArray() const override { return false; }
  bool IsExpression() const override { return T::KindExpression; }
  int GetObjectSize() const override { return int(sizeof(*this)); }
  void SaveText(QOStream &f, int, const char *) const override { T::SaveValue(f); }
  const IParamArrayValue *GetItem(int) const override { return nullptr; }
  int GetItemCount() const override
  {
    ReportNotArray();
    return 0;
  }
  void UpdateCheckValue(ParamCheckAccumulator &sum) const override { T::UpdateValueCheck(sum); }
  void AppendString(const char *) override { ReportNotArray(); }
  void AppendInt(int) override { ReportNotArray(); }
  void AppendFloat(float) override { ReportNotArray(); }
  IParamArrayValue *AppendArray() override
  {
    ReportNotArray();
    return nullptr;
  }
};

using ParamArrayTextItem = ParamArrayValueSpec<ParamRawValue>;
using ParamArrayExpressionItem = ParamArrayValueSpec<ParamRawValueExpression>;
using ParamArrayFloatItem = ParamArrayValueSpec<ParamRawValueFloat>;
using ParamArrayIntItem = ParamArrayValueSpec<ParamRawValueInt>;

/// The item list shared by arrays and nested arrays.
class ParamRawArray
{
protected:
  AutoArray<Ref<IParamArrayValue>> _value;

public:
  int GetItemCountRaw() const { return _value.Size(); }
  /// Item i, or null outside the list (negative i included).
  const IParamArrayValue *ItemAt(int i) const { return i >= 0 && i < _value.Size() ? _value[i].GetRef() : nullptr; }
  void AddItem(IParamArrayValue *item) { _value.Add(Ref<IParamArrayValue>(item)); }
  /// Capacity becomes the item count.
  void CompactItems() { _value.Realloc(_value.Size()); }

  // ParamArray.cpp
  void SetItemsContext(ParamClass *context);
  void UpdateItemsCheck(ParamCheckAccumulator &sum) const;
  int ItemsSize() const;

  // Config text: Parse in ConfigParser.cpp, SaveItems in ParamText.cpp.
  /// Parses an array initialiser from "{" to "}" into the item list. An LSError code.
  int Parse(QIStream &in, ParamFile *root);
  /// The body: one line "{1,2}" when every item is a number, else one item a line.
  void SaveItems(QOStream &f, int indent, const char *eol) const;
};

/// A nested array item.
class ParamArrayValueArray : public IParamArrayValue, public ParamRawArray
{
public:
  RString GetString() const override { return RString(); }
  RString GetStringRaw() const override { return RString(); }
  float GetFloat() const override { return 0; }
  int GetInt() const override { return 0; }
  void SetInt(int) override {}
  void SetFloat(float) override {}
  void SetString(const char *) override {}
  void SetContextClass(ParamClass *context) override { SetItemsContext(context); }
  bool IsTextValue() const override { return false; }
  bool IsFloatValue() const override { return false; }
  bool IsIntValue() const override { return false; }
  bool IsArray() const override { return true; }
  bool IsExpression() const override { return false; }
  int GetObjectSize() const override { return int(sizeof(*this)); }
  void SaveText(QOStream &f, int indent, const char *eol) const override { SaveItems(f, indent + 1, eol); }
  const IParamArrayValue *GetItem(int i) const override;
  int GetItemCount() const override { return _value.Size(); }
  void UpdateCheckValue(ParamCheckAccumulator &sum) const override { UpdateItemsCheck(sum); }
  void AppendString(const char *value) override { AddItem(new ParamArrayTextItem(value)); }
  void AppendInt(int value) override { AddItem(new ParamArrayIntItem(value)); }
  void AppendFloat(float value) override { AddItem(new ParamArrayFloatItem(value)); }
  IParamArrayValue *AppendArray() override;
};

class ParamArray : public ParamEntry, public ParamRawArray
{
  int _access = PADefault;

  /// Appends are refused at the add-only and read-only levels.
  bool CanAppend() const;

public:
  explicit ParamArray(const char *name) : ParamEntry(name) {}

  bool IsArray() const override { return true; }
  int GetObjectSize() const override { return int(sizeof(*this)); }
  int GetContentsSize() const override;
  void SetAccessMode(int level) override { _access = level; }
  int GetAccessMode() const override { return _access; }
  void SetValue(int index, int value) override { SetValue(index, float(value)); }
  void SetValue(int index, float value) override;
  void SetValue(int index, const char *value) override;
  void SetContextClass(ParamClass *context) override { SetItemsContext(context); }
  void Clear() override { _value.Clear(); }
  void AppendString(const char *value) override;
  void AppendInt(int value) override;
  void AppendFloat(float value) override;
  IParamArrayValue *AppendArray() override;
  const IParamArrayValue &operator[](int index) const override;
  int Size() const override { return _value.Size(); }
  void DeleteValue(int index) override;
  void Compact() override { _value.Realloc(_value.Size()); }
  void ReserveItems(int count) override;
  void UpdateCheckValue(ParamCheckAccumulator &sum) const override { UpdateItemsCheck(sum); }
  void SaveText(QOStream &f, int indent, const char *eol) const override;

  /// Adds an item (which starts at count 0; the array takes the first reference).
  void AddValue(IParamArrayValue *item) { AddItem(item); }
};

/// Item of a binary type byte: 0 text, 1 float, 2 int, 3 nested array, 4 expression; any
/// other byte is reported ("Unknown array value type %d") and gives an empty text item.
IParamArrayValue *CreateParamArrayValue(int type);
/// The shared empty text item of reads outside an array.
const IParamArrayValue &ParamArrayEmptyItem();
