/*
 * Builds, compares and copies script values in two forms: numbers and truth values packed into the
 * handle on 64-bit builds, and counted heap objects for the rest. Readers test for the inline form
 * before they touch the pointer, because packed bits must never be dereferenced. Materialize turns
 * the first form into the second when an object is asked for. The objects' memory comes from
 * SmallBlocks, which is given the block size again on release.
 */
#include "El/Evaluator/GameValue.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"

#include <cstdlib>
#include <cstring>

void *GameData::operator new(size_t size)
{
  return SmallBlocks::AllocateSized(size);
}

void GameData::operator delete(void *block, size_t size)
{
  SmallBlocks::FreeSized(block, size);
}

const GameArrayType &GameData::GetArray() const
{
  return GameEmptyArray();
}

GameArrayType &GameData::GetArrayWritable()
{
  return GameEmptyArrayWritable();
}

void CopyDebugText(char *buffer, int size, const char *text)
{
  if (!buffer || size <= 0) return;
  size_t n = strlen(text);
  // One byte is kept for the terminator: with size 4, "float" becomes "flo" and the zero goes to
  // buffer[3].
  if (n > size_t(size - 1)) n = size_t(size - 1);
  memcpy(buffer, text, n);
  buffer[n] = 0;
}

void *GameData::DestroyDebugValue(unsigned int flags)
{
  if (flags & 1) delete this;
  else this->~GameData();
  // Only an address by now: the object has been destroyed, and with bit 0 set its block has been
  // given back too.
  return this;
}

void GameData::GetTypeText(char *buffer, int size)
{
  if (size <= 0) return;
  CopyDebugText(buffer, size, GlobalGameState().GetTypeName(GetType()));
}

void GameData::GetValueText(int unused, char *buffer, int size)
{
  if (size <= 0) return;
  CopyDebugText(buffer, size, GetText());
}

GameValue::GameValue(GameData *data) : _data(data)
{
  if (_data) _data->AddRef();
}

GameValue::GameValue(bool value)
{
  // True is held as the bits 1 + 2 + 4 = 7, false as 1 + 2 = 3.
  if constexpr (InlineValues) _data = EncodeBool(value);
  else SetData(new GameDataBool(value));
}
GameValue::GameValue(float value)
{
  if constexpr (InlineValues) _data = EncodeNumber(value);
  else SetData(new GameDataScalar(value));
}
GameValue::GameValue(const RString &value) : GameValue(new GameDataString(value)) {}
GameValue::GameValue(const char *value) : GameValue(new GameDataString(RString(value))) {}
GameValue::GameValue(const GameArrayType &value) : GameValue(new GameDataArray(value)) {}

void GameValue::SetData(GameData *data)
{
  // The new reference first: assigning a value to itself keeps it alive.
  if (data) data->AddRef();
  // Null for an inline value, so Release is never called on packed bits.
  GameData *old = Object();
  _data = data;
  if (old) old->Release();
}

const GameType &GameValue::GetType() const
{
  if (IsInline()) return IsInlineBool() ? GameBool : GameScalar;
  return _data ? _data->GetType() : GameAny;
}

// Needs an inline value, which GetData checks first. The reference added is the one this handle
// holds from now on. Copies made earlier stay inline and get objects of their own when asked.
GameData *GameValue::Materialize() const
{
  GameData *data = IsInlineBool() ? static_cast<GameData *>(new GameDataBool(InlineBool()))
                                  : new GameDataScalar(InlineNumber());
  data->AddRef();
  _data = data;
  return data;
}

RString GameValue::InlineText() const
{
  if (IsInlineBool()) return RString(InlineBool() ? "true" : "false");
  return GameDataScalar::TextOf(InlineNumber());
}

const GameArrayType &GameValue::GetArray() const
{
  return Object() ? _data->GetArray() : GameEmptyArray();
}

RString GameValue::GetText() const
{
  if (IsInline()) return InlineText();
  return _data ? _data->GetText() : RString("<null>");
}

RString GameValue::GetDebugText() const
{
  if (!_data) return RString("<null>");
  if (IsInline()) return RString(IsInlineBool() ? "bool " : "float ", InlineText());
  return RString(RString(_data->GetTypeName(), " "), _data->GetText());
}

bool GameValue::IsEqualTo(const GameValue &other) const
{
  if (IsNil() || other.IsNil()) return false;
  // Past this check both sides have one type, as the virtual IsEqualTo requires.
  if (GetType() != other.GetType()) return false;
  // Numbers compare their stored floats exactly and truth values their values, whichever
  // form holds them.
  if (IsInline() || other.IsInline())
    return GetType() == GameBool ? GetBool() == other.GetBool() : GetScalar() == other.GetScalar();
  return _data->IsEqualTo(other._data);
}

void GameValue::Duplicate(const GameValue &src)
{
  if (!src._data)
  {
    Free();
    return;
  }
  if (src.IsInline())
  {
    // A value held in the handle is its own copy.
    *this = src;
    return;
  }
  // The clone has count 0 until the last assignment makes this handle its holder. The old value is
  // released only then, so src may be this very handle.
  GameData *clone = src._data->Clone();
  if (!clone)
  {
    FailureMessage("Data not cloned: %s", src.GetDebugText().Data());
    clone = new GameDataNil(GameAny);
  }
  *this = clone;
}

GameDataNamespace *GameValue::GetNamespace() const
{
  if (!Object() || _data->GetType() != GameNamespace) return nullptr;
  return static_cast<GameDataNamespace *>(_data);
}
