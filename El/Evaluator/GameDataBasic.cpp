#include "El/Evaluator/GameDataBasic.hpp"

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/ScriptBlock.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>

namespace
{
// Depth of the array walks (text, clone, containment) running on this thread. The walks
// recurse once per nesting level, so they stop at a fixed depth instead of exhausting
// the stack on arrays that a script nested without limit.
thread_local int ArrayWalkDepth = 0;

struct ArrayWalk
{
  bool tooDeep;
  ArrayWalk() : tooDeep(ArrayWalkDepth >= EvalLimits::MaxArrayNesting) { ArrayWalkDepth++; }
  ~ArrayWalk() { ArrayWalkDepth--; }
  ArrayWalk(const ArrayWalk &) = delete;
};

// An array value that dies when this handle lets it go.
GameDataArray *SoleArray(const GameValue &value)
{
  if (value.GetType() != GameArray) return nullptr;
  GameData *data = value.GetData();
  if (!data || data->RefCounter() != 1) return nullptr;
  return dynamic_cast<GameDataArray *>(data);
}

// Moves the items of items that are arrays dying with it to doomed.
void TakeDoomedArrays(GameArrayType &items, GameArrayType &doomed)
{
  for (int i = 0; i < items.Size(); i++)
  {
    if (SoleArray(items[i])) doomed.Add(std::move(items[i]));
  }
}
} // namespace

const GameType &GameDataScalar::GetType() const
{
  return GameScalar;
}

RString GameDataScalar::TextOf(float value)
{
  char buf[EvalLimits::ValueTextSize];
  buf[0] = 0;
  buf[sizeof(buf) - 1] = 0;
  NumText::Format(buf, sizeof(buf) - 1, "%g", double(value));
  return RString(buf);
}

bool GameDataScalar::IsEqualTo(const GameData *other) const
{
  return _value == other->GetScalar();
}

const GameType &GameDataBool::GetType() const
{
  return GameBool;
}

const GameType &GameDataString::GetType() const
{
  return GameString;
}

RString GameDataString::GetText() const
{
  RString quoted("\"", GetString());
  return RString(quoted, "\"");
}

GameDataCode::GameDataCode(ScriptBlock *block, const ScriptSource *source, int offset)
  : _block(block), _source(source), _offset(offset)
{
}

GameDataCode::~GameDataCode() = default;

RString GameDataCode::GetString() const
{
  if (!_copied && _block)
  {
    _value = RString(_block->Text(), _block->Length());
    _copied = true;
  }
  return _value;
}

int GameDataCode::Serialize(ParamArchive &ar)
{
  GetString();
  _copied = true;
  return GameDataString::Serialize(ar);
}

Ref<ScriptBlock> GameDataCode::TakeBlock()
{
  Ref<ScriptBlock> block = _block;
  _block.Free();
  return block;
}

GameDataArray::GameDataArray(const GameArrayType &value)
{
  _value.Copy(value.Data(), value.Size());
}

GameDataArray::~GameDataArray()
{
  // Nested arrays that die with this one are emptied here one at a time, so destroying
  // an array nested a million levels deep does not recurse a million times.
  GameArrayType doomed;
  TakeDoomedArrays(_value, doomed);
  while (doomed.Size() > 0)
  {
    GameValue last(std::move(doomed.Last()));
    doomed.Delete(doomed.Size() - 1);
    TakeDoomedArrays(last.GetData()->GetArrayWritable(), doomed);
  }
  _value.Clear();
}

const GameType &GameDataArray::GetType() const
{
  return GameArray;
}

GameData *GameDataArray::Clone() const
{
  ArrayWalk walk;
  if (walk.tooDeep) return nullptr;
  GameDataArray *clone = new GameDataArray;
  int n = _value.Size();
  clone->_value.Resize(n);
  for (int i = 0; i < n; i++) clone->_value[i].Duplicate(_value[i]);
  return clone;
}

RString GameDataArray::GetText() const
{
  ArrayWalk walk;
  if (walk.tooDeep) return RString("...");
  // Built as a list of pieces and joined once, so a long array costs one copy.
  int n = _value.Size();
  AutoArray<RString> pieces;
  pieces.Realloc(n);
  size_t total = 2 + (n > 0 ? n - 1 : 0);
  for (int i = 0; i < n; i++)
  {
    const GameValue &item = _value[i];
    bool self = item.GetType() == GameArray && &item.GetArray() == &_value;
    pieces.Add(self ? RString("...") : item.GetText());
    total += pieces[i].GetLength();
  }
  RString text;
  char *out = text.CreateBuffer(int64_t(total));
  char *p = out;
  *p++ = '[';
  for (int i = 0; i < n; i++)
  {
    if (i > 0) *p++ = ',';
    int len = pieces[i].GetLength();
    memcpy(p, pieces[i].Data(), size_t(len));
    p += len;
  }
  *p++ = ']';
  *p = 0;
  return text;
}

IDebugValue *GameDataArray::GetItem(int index)
{
  GameData *item = _value[index].GetData();
  if (item) item->AddRef();
  return item;
}

bool ArrayContains(const GameArrayType &array, const GameValue &value)
{
  if (value.GetType() != GameArray) return false;
  const GameArrayType &items = value.GetArray();
  if (&items == &array) return true;
  ArrayWalk walk;
  if (walk.tooDeep) return true; // too deep to tell: treat as contained
  for (int i = 0; i < items.Size(); i++)
  {
    if (ArrayContains(array, items[i])) return true;
  }
  return false;
}

const GameType &GameDataNothing::GetType() const
{
  return GameNothing;
}

namespace
{
// The word of a member type in the text of a nil; null for the types without one.
const char *NilWord(const GameTypeType *type)
{
  if (type == &GTypeScalar) return "scalar";
  if (type == &GTypeBool) return "bool";
  if (type == &GTypeArray) return "array";
  if (type == &GTypeString) return "string";
  if (type == &GTypeNothing) return "nothing";
  return nullptr;
}
} // namespace

RString GameDataNil::GetText() const
{
  if (_type.IsAny()) return RString("any");
  char buf[EvalLimits::ValueTextSize];
  int len = 0;
  buf[0] = 0;
  int n = _type.GetMemberCount();
  for (int i = 0; i < n; i++)
  {
    const GameTypeType *member = _type.GetMember(i);
    char word[32];
    const char *text = NilWord(member);
    if (!text)
    {
      NumText::Format(word, sizeof(word), "0x%x", unsigned(GameTypeOrder(member)));
      text = word;
    }
    int needed = int(strlen(text)) + (i > 0 ? 1 : 0);
    if (len + needed >= int(sizeof(buf))) break;
    if (i > 0) buf[len++] = ' ';
    strcpy(buf + len, text);
    len += needed - (i > 0 ? 1 : 0);
  }
  return RString(buf);
}
