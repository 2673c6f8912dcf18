#pragma once
// Value classes of the everyday types: numbers, truth values, texts (and code blocks,
// which are texts), arrays, the value of statements that give nothing, and nil.

#include "El/Evaluator/GameValue.hpp"
#include "El/Evaluator/ScriptSource.hpp"

class ScriptBlock;

class GameDataScalar : public GameData
{
  float _value;

public:
  explicit GameDataScalar(float value = 0.0f) : _value(value) {}

  const GameType &GetType() const override;
  float GetScalar() const override { return _value; }
  GameData *Clone() const override { return new GameDataScalar(_value); }
  /// "%g" of the value: 2, 0.5, 0.333333, 1e+006.
  RString GetText() const override { return TextOf(_value); }
  static RString TextOf(float value);
  /// Exact comparison of the stored floats; a NaN equals nothing.
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "float"; }
  int Serialize(ParamArchive &ar) override;
};

class GameDataBool : public GameData
{
protected:
  bool _value;

public:
  explicit GameDataBool(bool value = false) : _value(value) {}

  const GameType &GetType() const override;
  bool GetBool() const override { return _value; }
  float GetScalar() const override { return _value ? 1.0f : 0.0f; }
  GameData *Clone() const override { return new GameDataBool(_value); }
  RString GetText() const override { return RString(_value ? "true" : "false"); }
  bool IsEqualTo(const GameData *other) const override { return _value == other->GetBool(); }
  const char *GetTypeName() const override { return "bool"; }
  int Serialize(ParamArchive &ar) override;
};

class GameDataString : public GameData
{
protected:
  /// (a code block makes it from its text when first asked: GameDataCode::GetString)
  mutable RString _value;

public:
  GameDataString() {}
  explicit GameDataString(const RString &value) : _value(value) {}

  const GameType &GetType() const override;
  RString GetString() const override { return _value; }
  GameData *Clone() const override { return new GameDataString(_value); }
  /// The text between double quotes, nothing escaped.
  RString GetText() const override;
  /// Byte for byte; the empty text equals a missing one.
  bool IsEqualTo(const GameData *other) const override { return GetString() == other->GetString(); }
  const char *GetTypeName() const override { return "string"; }
  int Serialize(ParamArchive &ar) override;
};

/// A code block ("{...}"): a text like any other, which keeps its parsed form, over the
/// text it was written in (ScriptBlock::Inner), and where in the script it stands, so
/// that its errors name the file and line. Its text is copied out of the text around it
/// only when someone asks for it as a string (GetString).
class GameDataCode final : public GameDataString
{
  Ref<ScriptBlock> _block;
  Ref<const ScriptSource> _source;
  int _offset; ///< of the block's first character in the source's text
  mutable bool _copied = false;

public:
  /// A block with no source is code made from a string at run time.
  GameDataCode(ScriptBlock *block, const ScriptSource *source, int offset);
  ~GameDataCode() override;

  RString GetString() const override;
  GameData *Clone() const override { return new GameDataCode(_block.GetRef(), _source.GetRef(), _offset); }
  int Serialize(ParamArchive &ar) override;
  const GameDataCode *AsCode() const override { return this; }
  ScriptBlock *GetBlock() const { return _block.GetRef(); }
  const ScriptSource *GetSource() const { return _source.GetRef(); }
  int GetOffset() const { return _offset; }
  /// The block, taken away by the block whose literal this is when they go together
  /// (the value, which nothing else holds then, is never asked for its text again).
  Ref<ScriptBlock> TakeBlock();
};

class GameDataArray : public GameData
{
  GameArrayType _value;
  bool _readOnly = false;
  /// Whether an item is an array, once a walk has found out; every change of the items
  /// goes through GetArrayWritable (or a load), which forgets it.
  enum Nesting : uint8_t
  {
    NestingUnknown,
    NestingNone,
    NestingSome,
  };
  mutable Nesting _nesting = NestingUnknown;

public:
  GameDataArray() {}
  /// New handles to the same items; writable.
  explicit GameDataArray(const GameArrayType &value);
  ~GameDataArray() override;

  const GameType &GetType() const override;
  const GameArrayType &GetArray() const override { return _value; }
  GameArrayType &GetArrayWritable() override
  {
    _nesting = NestingUnknown;
    return _value;
  }
  /// True when no item is an array: a walk over the items the first time it is asked
  /// after a change, then at once. A caller that keeps the writable items across a call
  /// that may ask this must ask GetArrayWritable again before it changes them.
  bool HoldsNoArrays() const;
  /// A deep copy (every item duplicated), writable. An array that the value holds in
  /// several places is copied once, and its copy stands in each of them, so a copy costs
  /// the distinct arrays it holds, however often they are shared. Arrays nested deeper
  /// than EvalLimits::MaxArrayNesting are not copied (a nil stands for them, reported).
  GameData *Clone() const override;
  /// Only a mark: the commands that change arrays test it.
  void SetReadOnly(bool readOnly) override { _readOnly = readOnly; }
  bool IsReadOnly() const override { return _readOnly; }
  /// "[1,"a",[true,any]]"; an item that is this very array prints as "...".
  RString GetText() const override;
  /// Arrays never compare equal.
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "array"; }
  int Serialize(ParamArchive &ar) override;

  bool IsArray() override { return true; }
  int GetItemCount() override { return _value.Size(); }
  IDebugValue *GetItem(int index) override;
};

/// The array object of a value, null when the value is no array (a nil of the array
/// type is none either).
const GameDataArray *ArrayData(const GameValue &value);

/// True when value is an array that is array itself or holds it at any depth. Each
/// distinct array is looked into once, and an array that holds no arrays not at all, so
/// the test costs the distinct arrays that hold arrays, not the paths to them. An array
/// that holds arrays EvalLimits::MaxArrayNesting levels below value counts as holding it
/// (too deep to tell), as printing and copying stop there.
bool ArrayContains(const GameArrayType &array, const GameValue &value);

class GameDataNothing : public GameData
{
public:
  const GameType &GetType() const override;
  GameData *Clone() const override { return new GameDataNothing; }
  RString GetText() const override { return RString("nothing"); }
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "nothing"; }
};

/// No value, of a given type.
class GameDataNil : public GameData
{
  GameType _type;

public:
  explicit GameDataNil(const GameType &type) : _type(type) {}

  const GameType &GetType() const override { return _type; }
  GameData *Clone() const override { return new GameDataNil(_type); }
  /// "any", or the member words of the type ("scalar string"); other types as "0x%x" of
  /// their order number.
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "void"; }
  int Serialize(ParamArchive &ar) override;
  bool IsNil() const override { return true; }
};
