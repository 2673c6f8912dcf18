#include "El/Evaluator/GameValue.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/Fatal.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
// Freed value blocks of up to SmallSizes x Granule bytes wait in one list per size
// class, at most Keep blocks a list, for the next value of that size on the thread. The
// address sanitizer builds go straight to malloc, so that it still sees every free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ValuePoolOn = false;
#else
constexpr bool ValuePoolOn = true;
#endif
constexpr size_t Granule = 16;
constexpr size_t SmallSizes = 8;
constexpr int Keep = 4096;

struct FreeBlock
{
  FreeBlock *next;
};

struct ValuePool
{
  FreeBlock *lists[SmallSizes] = {};
  int counts[SmallSizes] = {};
  ~ValuePool();
};

thread_local ValuePool TheValuePool;
// Set once the thread's pool has been destroyed: values freed later (by other
// thread-local or static objects) go straight back to free.
thread_local bool TheValuePoolGone = false;

ValuePool::~ValuePool()
{
  for (size_t c = 0; c < SmallSizes; c++)
    while (FreeBlock *block = lists[c])
    {
      lists[c] = block->next;
      free(block);
    }
  TheValuePoolGone = true;
}

void *AllocateBlock(size_t bytes)
{
  void *block = malloc(bytes);
  if (!block) FatalOutOfMemory(bytes);
  return block;
}
} // namespace

void *GameData::operator new(size_t size)
{
  size_t sizeClass = size ? (size - 1) / Granule : 0;
  if (!ValuePoolOn || sizeClass >= SmallSizes || TheValuePoolGone) return AllocateBlock(size);
  ValuePool &pool = TheValuePool;
  if (FreeBlock *block = pool.lists[sizeClass])
  {
    pool.lists[sizeClass] = block->next;
    pool.counts[sizeClass]--;
    return block;
  }
  return AllocateBlock((sizeClass + 1) * Granule);
}

void GameData::operator delete(void *block, size_t size)
{
  if (!block) return;
  size_t sizeClass = size ? (size - 1) / Granule : 0;
  if (!ValuePoolOn || sizeClass >= SmallSizes || TheValuePoolGone)
  {
    free(block);
    return;
  }
  ValuePool &pool = TheValuePool;
  if (pool.counts[sizeClass] >= Keep)
  {
    free(block);
    return;
  }
  auto *freed = static_cast<FreeBlock *>(block);
  freed->next = pool.lists[sizeClass];
  pool.lists[sizeClass] = freed;
  pool.counts[sizeClass]++;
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

GameValue::GameValue(bool value)
{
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
  GameData *old = Object();
  _data = data;
  if (old) old->Release();
}

const GameType &GameValue::GetType() const
{
  if (IsInline()) return IsInlineBool() ? GameBool : GameScalar;
  return _data ? _data->GetType() : GameAny;
}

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
