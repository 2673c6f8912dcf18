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
GameValue::GameValue(float value) : GameValue(new GameDataScalar(value)) {}
GameValue::GameValue(const RString &value) : GameValue(new GameDataString(value)) {}
GameValue::GameValue(const char *value) : GameValue(new GameDataString(RString(value))) {}
GameValue::GameValue(const GameArrayType &value) : GameValue(new GameDataArray(value)) {}

GameValue &GameValue::operator=(GameValue &&src) noexcept
{
  if (this != &src)
  {
    GameData *old = _data;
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
  GameData *old = _data;
  _data = data;
  if (old) old->Release();
}

void GameValue::Free()
{
  if (_data)
  {
    GameData *old = _data;
    _data = nullptr;
    old->Release();
  }
}

const GameType &GameValue::GetType() const
{
  return _data ? _data->GetType() : GameAny;
}

const GameArrayType &GameValue::GetArray() const
{
  return _data ? _data->GetArray() : GameEmptyArray();
}

RString GameValue::GetText() const
{
  return _data ? _data->GetText() : RString("<null>");
}

RString GameValue::GetDebugText() const
{
  if (!_data) return RString("<null>");
  return RString(RString(_data->GetTypeName(), " "), _data->GetText());
}

bool GameValue::IsEqualTo(const GameValue &other) const
{
  if (IsNil() || other.IsNil()) return false;
  if (GetType() != other.GetType()) return false;
  return _data->IsEqualTo(other._data);
}

void GameValue::Duplicate(const GameValue &src)
{
  if (!src._data)
  {
    Free();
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
  if (!_data || _data->GetType() != GameNamespace) return nullptr;
  return static_cast<GameDataNamespace *>(_data);
}
