#pragma once

// Script values. Every value is an object of a class derived from GameData, shared
// through GameValue handles: handing a value on adds a reference, and only an explicit
// clone (GameValue::Duplicate) makes a new object.
//
// A new GameData has count 0 and belongs to nobody; create values through GameValue
// (its constructors, MakeGameValue) so that the first holder takes it at once. A number
// or a truth value may live inside its handle until its object is asked for (see
// GameValue).

#include "El/Evaluator/GameType.hpp"
#include "El/Evaluator/SmallBlocks.hpp"
#include "Es/Containers/Array.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>

class GameValue;
class GameData;
class GameDataCode;
class GameTypeType;
extern const GameTypeType GTypeScalar;
extern const GameTypeType GTypeBool;
class GameDataNamespace;
class ParamArchive;

typedef AutoArray<GameValue, SmallBlockAlloc> GameArrayType;

/// The script debugger's view of a value. The debugger is an outside library that may
/// be built by another compiler: keep the order of the operations, and keep the first
/// slot a single entry (a C++ virtual destructor takes two slots with this compiler).
class IDebugValue
{
public:
  /// Destroys the whole value; frees its memory when bit 0 of flags is set. Returns the
  /// value's address.
  virtual void *DestroyDebugValue(unsigned int flags) = 0;
  /// Adds a reference; returns the new count.
  virtual int AddRef() = 0;
  /// Drops a reference; the value is destroyed at count 0 (the result is then 0).
  virtual int Release() = 0;
  /// The display name of the value's type, cut to size - 1 characters; nothing is
  /// written when size is 0 or less.
  virtual void GetTypeText(char *buffer, int size) = 0;
  /// The text form of the value, cut and terminated the same way; the first argument is
  /// not used.
  virtual void GetValueText(int unused, char *buffer, int size) = 0;
  virtual bool IsArray() = 0;
  virtual int GetItemCount() = 0;
  /// Item index (below GetItemCount) with one reference added for the caller; null for
  /// an empty item.
  virtual IDebugValue *GetItem(int index) = 0;

protected:
  /// Values are destroyed through their own class (or DestroyDebugValue), never here.
  ~IDebugValue() = default;
};

class GameData : public MultiThread::SmartRefCount, public IDebugValue
{
public:
  GameData() {}
  GameData(const GameData &src) : SmartRefCount(src), IDebugValue() {}
  GameData &operator=(const GameData &) = delete;

  // Values are made and dropped by the million: freed blocks of the small sizes are
  // kept per thread and handed out again (SmallBlocks.hpp).
  static void *operator new(size_t size);
  static void operator delete(void *block, size_t size);

  // The count operations of SmartRefCount, also serving the debugger's view.
  int AddRef() override { return SmartRefCount::AddRef(); }
  int Release() override { return SmartRefCount::Release(); }

  virtual const GameType &GetType() const = 0;
  virtual bool GetBool() const { return false; }
  virtual float GetScalar() const { return 0.0f; }
  virtual RString GetString() const { return RString(); }
  /// The shared empty array unless the value is an array.
  virtual const GameArrayType &GetArray() const;
  virtual GameArrayType &GetArrayWritable();
  /// A new independent copy with count 0, or null when the value cannot be cloned.
  virtual GameData *Clone() const { return nullptr; }
  virtual void SetReadOnly(bool readOnly) {}
  virtual bool IsReadOnly() const { return false; }
  virtual RString GetText() const = 0;
  /// other is a value of the same type.
  virtual bool IsEqualTo(const GameData *other) const = 0;
  /// How the values that IsEqualTo finds equal to this one can be found without asking
  /// each (array subtraction): OneByOne, they cannot; EqualsNothing, IsEqualTo is false
  /// for every value; Keyed, key receives a text that values of this very class share
  /// exactly when IsEqualTo holds between them, and no value of another class is equal
  /// to it. A class answers for itself only (EqualityKeyOf): one derived from it, which
  /// may compare otherwise, is OneByOne until it answers too.
  enum class EqualityKind
  {
    OneByOne,
    EqualsNothing,
    Keyed,
  };
  virtual EqualityKind GetEqualityKey(std::string &key) const { return EqualityKind::OneByOne; }
  virtual const char *GetTypeName() const { return "unknown"; }
  virtual bool IsNil() const { return false; }
  virtual bool CanSerialize() const { return true; }
  /// Saves or loads the value's entries (GameStateSave.cpp); an error code. This base
  /// part is the class "type" holding the value's type, checked when loading.
  virtual int Serialize(ParamArchive &ar);
  /// True for a value whose clone can be told from it (a named selection loses its
  /// name): an assignment stores a clone of such a value even when nobody else holds
  /// it. Any other value is cloned only when shared, since its clone would be the same.
  virtual bool ClonedWhenStored() const { return false; }
  /// The value as a code block written in a script, null for any other value.
  virtual const GameDataCode *AsCode() const { return nullptr; }

  // IDebugValue
  void *DestroyDebugValue(unsigned int flags) override;
  void GetTypeText(char *buffer, int size) override;
  void GetValueText(int unused, char *buffer, int size) override;
  bool IsArray() override { return false; }
  int GetItemCount() override { return 0; }
  IDebugValue *GetItem(int index) override { return nullptr; }
};

/// The answer of GetEqualityKey for a value of the class Own: answer when the value is
/// of that very class, else OneByOne.
template <class Own>
GameData::EqualityKind EqualityKeyOf(const Own *value, GameData::EqualityKind answer)
{
  return typeid(*value) == typeid(Own) ? answer : GameData::EqualityKind::OneByOne;
}

/// Appends the bytes of a plain value (a pointer, a number) to an equality key.
template <class T>
void AppendKeyBytes(std::string &key, const T &value)
{
  key.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

/// Copies text into buffer, cut to size - 1 characters and terminated; nothing for
/// size <= 0.
void CopyDebugText(char *buffer, int size, const char *text);

class GameValue
{
  // On 64-bit builds a number or a truth value made by the constructors is held in the
  // handle itself: bit 0 set; bit 1 clear for a number, whose float bits fill the upper
  // half, set for a truth value, whose value is bit 2. No object exists for it until
  // someone asks for one (GetData), which then replaces the inline form by a
  // GameDataScalar or GameDataBool. Objects are at least 8-byte aligned, so bit 0 of a
  // real pointer is always clear.
  mutable GameData *_data = nullptr;

  static constexpr bool InlineValues = sizeof(void *) >= 8;
  static constexpr uintptr_t InlineBit = 1, BoolBit = 2, TrueBit = 4;

  uintptr_t Bits() const { return reinterpret_cast<uintptr_t>(_data); }
  bool IsInline() const { return (Bits() & InlineBit) != 0; }
  bool IsInlineBool() const { return (Bits() & (InlineBit | BoolBit)) == (InlineBit | BoolBit); }
  float InlineNumber() const
  {
    uint32_t bits = uint32_t(uint64_t(Bits()) >> 32);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
  }
  bool InlineBool() const { return (Bits() & TrueBit) != 0; }
  static GameData *EncodeNumber(float value)
  {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return reinterpret_cast<GameData *>(uintptr_t((uint64_t(bits) << 32) | InlineBit));
  }
  static GameData *EncodeBool(bool value)
  {
    return reinterpret_cast<GameData *>(InlineBit | BoolBit | (value ? TrueBit : 0));
  }
  /// The object behind the handle: null when empty, never an inline value.
  GameData *Object() const { return IsInline() ? nullptr : _data; }
  /// Gives an inline value its object.
  GameData *Materialize() const;
  /// The text form of an inline value.
  RString InlineText() const;

public:
  GameValue() {}
  /// Takes a reference to data (null gives an empty value).
  GameValue(GameData *data);
  GameValue(const GameValue &src) : _data(src._data)
  {
    if (GameData *data = Object()) data->AddRef();
  }
  GameValue(GameValue &&src) noexcept : _data(src._data) { src._data = nullptr; }
  GameValue(bool value);
  GameValue(float value);
  GameValue(const RString &value);
  GameValue(const char *value);
  /// A new writable array holding new handles to the same items.
  GameValue(const GameArrayType &value);
  ~GameValue() { Free(); }

  GameValue &operator=(const GameValue &src)
  {
    // The new reference first: assigning a value to itself keeps it alive.
    if (GameData *data = src.Object()) data->AddRef();
    GameData *old = Object();
    _data = src._data;
    if (old) old->Release();
    return *this;
  }
  GameValue &operator=(GameValue &&src) noexcept
  {
    if (this != &src)
    {
      GameData *old = Object();
      _data = src._data;
      src._data = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  GameValue &operator=(GameData *data)
  {
    SetData(data);
    return *this;
  }
  GameValue &operator=(bool value) { return *this = GameValue(value); }
  GameValue &operator=(float value) { return *this = GameValue(value); }
  GameValue &operator=(const RString &value) { return *this = GameValue(value); }
  GameValue &operator=(const char *value) { return *this = GameValue(value); }
  GameValue &operator=(const GameArrayType &value) { return *this = GameValue(value); }

  /// Releases the value and leaves the handle empty.
  void Free()
  {
    GameData *old = Object();
    _data = nullptr;
    if (old) old->Release();
  }

  /// The value's object (made now for a value held in the handle), or null when empty.
  GameData *GetData() const { return IsInline() ? Materialize() : _data; }
  /// True when another holder shares the data.
  bool IsShared() const { return Object() && _data->RefCounter() > 1; }
  bool ClonedWhenStored() const { return Object() && _data->ClonedWhenStored(); }

  const GameType &GetType() const;
  /// The record of the type of a number or truth value held in the handle; null for
  /// any other value.
  const GameTypeType *InlineTypeRecord() const
  {
    if (!IsInline()) return nullptr;
    return IsInlineBool() ? &GTypeBool : &GTypeScalar;
  }
  bool GetBool() const
  {
    if (IsInline()) return IsInlineBool() && InlineBool();
    return _data ? _data->GetBool() : false;
  }
  float GetScalar() const
  {
    if (IsInline()) return IsInlineBool() ? (InlineBool() ? 1.0f : 0.0f) : InlineNumber();
    return _data ? _data->GetScalar() : 0.0f;
  }
  RString GetString() const { return Object() ? _data->GetString() : RString(); }
  const GameArrayType &GetArray() const;
  bool IsNil() const { return !_data || (!IsInline() && _data->IsNil()); }
  RString GetText() const;
  /// The short type name, a blank, the text form ("float 2").
  RString GetDebugText() const;

  bool IsEqualTo(const GameValue &other) const;
  /// Makes this handle hold a clone of src's data; an unclonable value is reported and
  /// replaced by a nil of type ANY.
  void Duplicate(const GameValue &src);
  /// The namespace of a NAMESPACE value, else null.
  GameDataNamespace *GetNamespace() const;

private:
  void SetData(GameData *data);
};

/// One pointer: arrays may move it bytewise.
LIB_RELOCATABLE(GameValue);

/// Creates a value of class T and hands it to its first holder.
template <class T, class... Args>
GameValue MakeGameValue(Args &&...args)
{
  return GameValue(new T(std::forward<Args>(args)...));
}

/// The shared empty arrays: A answers every read of a value that is not an array, B
/// every write. Neither may ever hold an item.
const GameArrayType &GameEmptyArray();
GameArrayType &GameEmptyArrayWritable();

/// The static nil: a nil of type ANY, handed out for unknown variables.
const GameValue &GameNilValue();
