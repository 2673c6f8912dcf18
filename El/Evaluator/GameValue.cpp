#include "El/Evaluator/GameValue.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/AppFrame.hpp"

#include <cstring>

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
  if (n > size_t(size - 1)) n = size_t(size - 1);
  memcpy(buffer, text, n);
  buffer[n] = 0;
}

void *GameData::DestroyDebugValue(unsigned int flags)
{
  if (flags & 1) delete this;
  else this->~GameData();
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

GameValue::GameValue(bool value) : GameValue(new GameDataBool(value)) {}
GameValue::GameValue(float value)
{
  if constexpr (InlineNumbers) _data = Encode(value);
  else SetData(new GameDataScalar(value));
}
GameValue::GameValue(const RString &value) : GameValue(new GameDataString(value)) {}
GameValue::GameValue(const char *value) : GameValue(new GameDataString(RString(value))) {}
GameValue::GameValue(const GameArrayType &value) : GameValue(new GameDataArray(value)) {}

GameValue &GameValue::operator=(const GameValue &src)
{
  // The new reference first: assigning a value to itself keeps it alive.
  if (GameData *data = src.Object()) data->AddRef();
  GameData *old = Object();
  _data = src._data;
  if (old) old->Release();
  return *this;
}

GameValue &GameValue::operator=(GameValue &&src) noexcept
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

void GameValue::SetData(GameData *data)
{
  // The new reference first: assigning a value to itself keeps it alive.
  if (data) data->AddRef();
  GameData *old = Object();
  _data = data;
  if (old) old->Release();
}

GameData *GameValue::Materialize() const
{
  GameData *data = new GameDataScalar(InlineValue());
  data->AddRef();
  _data = data;
  return data;
}

const GameType &GameValue::GetType() const
{
  if (IsInline()) return GameScalar;
  return _data ? _data->GetType() : GameAny;
}

const GameArrayType &GameValue::GetArray() const
{
  return Object() ? _data->GetArray() : GameEmptyArray();
}

RString GameValue::GetText() const
{
  if (IsInline()) return GameDataScalar::TextOf(InlineValue());
  return _data ? _data->GetText() : RString("<null>");
}

RString GameValue::GetDebugText() const
{
  if (!_data) return RString("<null>");
  if (IsInline()) return RString("float ", GameDataScalar::TextOf(InlineValue()));
  return RString(RString(_data->GetTypeName(), " "), _data->GetText());
}

bool GameValue::IsEqualTo(const GameValue &other) const
{
  if (IsNil() || other.IsNil()) return false;
  if (GetType() != other.GetType()) return false;
  // Numbers compare their stored floats exactly, whichever form holds them.
  if (IsInline() || other.IsInline()) return GetScalar() == other.GetScalar();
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
    // A number held in the handle is its own copy.
    *this = src;
    return;
  }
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
