#include "El/Evaluator/GameDataBasic.hpp"

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/ScriptBlock.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Depth of the array walks (text, clone) running on this thread. The walks recurse once
// per nesting level, so they stop at a fixed depth instead of exhausting the stack on
// arrays that a script nested without limit.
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

// The copies that one deep copy has made of the arrays held in more than one place (an
// array held once is met once). The copies live in the copy being built.
using ArrayCopies = std::unordered_map<const GameDataArray *, GameData *>;

// A deep copy of source, made with the copies so far; null when source lies too deep
// (the caller reports it, while the walk is still as deep as when it met it).
GameData *CopyArray(const GameDataArray &source, ArrayCopies &copies)
{
  ArrayWalk walk;
  if (walk.tooDeep) return nullptr;
  GameDataArray *copy = new GameDataArray;
  const GameArrayType &items = source.GetArray();
  GameArrayType &out = copy->GetArrayWritable();
  int n = items.Size();
  out.Resize(n);
  for (int i = 0; i < n; i++)
  {
    const GameDataArray *inner = ArrayData(items[i]);
    if (!inner)
    {
      out[i].Duplicate(items[i]);
      continue;
    }
    bool shared = inner->RefCounter() > 1;
    if (shared)
    {
      auto made = copies.find(inner);
      if (made != copies.end())
      {
        out[i] = made->second;
        continue;
      }
    }
    GameData *innerCopy = CopyArray(*inner, copies);
    if (!innerCopy)
    {
      FailureMessage("Data not cloned: %s", items[i].GetDebugText().Data());
      innerCopy = new GameDataNil(GameAny);
    }
    out[i] = innerCopy;
    if (shared) copies.emplace(inner, innerCopy);
  }
  return copy;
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
  ArrayCopies copies;
  return CopyArray(*this, copies);
}

bool GameDataArray::HoldsNoArrays() const
{
  if (_nesting == NestingUnknown)
  {
    _nesting = NestingNone;
    for (int i = 0; i < _value.Size(); i++)
    {
      if (_value[i].GetType() == GameArray)
      {
        _nesting = NestingSome;
        break;
      }
    }
  }
  return _nesting == NestingNone;
}

namespace
{
// The text form of an array, "[" items "," ... "]", written in two passes over the
// arrays it holds: the lengths first, then the characters into one block of that
// length. An array held in several places (or at several depths) is measured once
// and written once per depth; where it appears again its characters are copied from
// where they were first written. So the work is the number of distinct arrays times
// their items plus the length of the text, however often the arrays are shared, and a
// text past the limit of a text is refused (the "Text too long" report) before any of
// it is written. Arrays nested deeper than MaxArrayNesting, and an array inside itself,
// print as "...".
class ArrayText
{
public:
  explicit ArrayText(int depth) : _base(depth) {}

  RString Make(const GameDataArray *top)
  {
    int64_t length = Length(top, _base);
    RString text;
    char *out = text.CreateBuffer(length); // past the limit: the text-too-long report
    _start = out;
    char *end = Write(top, _base, out);
    *end = 0;
    return text;
  }

private:
  /// What is known of an array at one depth: its length, and where its text begins
  /// once written (-1 before).
  struct Known
  {
    int64_t length;
    int64_t offset;
  };
  struct KeyHash
  {
    size_t operator()(const std::pair<const GameDataArray *, int> &k) const
    {
      return std::hash<const void *>()(k.first) ^ (size_t(k.second) * size_t(0x9E3779B9u));
    }
  };
  /// Lengths are counted up to this, far past any text's limit, and never overflow.
  static constexpr int64_t LengthCap = int64_t(1) << 60;

  int _base;
  char *_start = nullptr;
  std::unordered_map<std::pair<const GameDataArray *, int>, Known, KeyHash> _known;
  /// The texts of the items that are no arrays, made by the measuring pass in the order
  /// that the writing pass takes them (both go through the arrays in the same order and
  /// into each array at a depth the first time only).
  std::vector<RString> _itemTexts;
  size_t _nextItemText = 0;

  static const GameDataArray *ArrayItem(const GameValue &item)
  {
    if (item.GetType() != GameArray) return nullptr;
    return dynamic_cast<const GameDataArray *>(item.GetData());
  }

  int64_t Length(const GameDataArray *array, int depth)
  {
    if (depth >= EvalLimits::MaxArrayNesting) return 3; // "..."
    auto found = _known.find({array, depth});
    if (found != _known.end()) return found->second.length;
    const GameArrayType &items = array->GetArray();
    int n = items.Size();
    int64_t length = 2 + (n > 0 ? n - 1 : 0);
    for (int i = 0; i < n && length < LengthCap; i++)
    {
      const GameDataArray *inner = ArrayItem(items[i]);
      if (inner == array) length += 3;
      else if (inner) length += Length(inner, depth + 1);
      else
      {
        _itemTexts.push_back(items[i].GetText());
        length += _itemTexts.back().GetLength();
      }
    }
    if (length > LengthCap) length = LengthCap;
    _known[{array, depth}] = Known{length, -1};
    return length;
  }

  char *Write(const GameDataArray *array, int depth, char *out)
  {
    if (depth >= EvalLimits::MaxArrayNesting)
    {
      memcpy(out, "...", 3);
      return out + 3;
    }
    Known &known = _known.at({array, depth});
    if (known.offset >= 0)
    {
      memcpy(out, _start + known.offset, size_t(known.length));
      return out + known.length;
    }
    known.offset = out - _start;
    const GameArrayType &items = array->GetArray();
    *out++ = '[';
    for (int i = 0; i < items.Size(); i++)
    {
      if (i > 0) *out++ = ',';
      const GameDataArray *inner = ArrayItem(items[i]);
      if (inner == array)
      {
        memcpy(out, "...", 3);
        out += 3;
      }
      else if (inner) out = Write(inner, depth + 1, out);
      else
      {
        const RString &text = _itemTexts[_nextItemText++];
        memcpy(out, text.Data(), size_t(text.GetLength()));
        out += text.GetLength();
      }
    }
    *out++ = ']';
    return out;
  }
};
} // namespace

RString GameDataArray::GetText() const
{
  ArrayWalk walk;
  if (walk.tooDeep) return RString("...");
  return ArrayText(ArrayWalkDepth - 1).Make(this);
}

IDebugValue *GameDataArray::GetItem(int index)
{
  GameData *item = _value[index].GetData();
  if (item) item->AddRef();
  return item;
}

const GameDataArray *ArrayData(const GameValue &value)
{
  if (value.GetType() != GameArray) return nullptr;
  return dynamic_cast<const GameDataArray *>(value.GetData());
}

bool ArrayContains(const GameArrayType &array, const GameValue &value)
{
  const GameDataArray *top = ArrayData(value);
  if (!top) return false;
  if (&top->GetArray() == &array) return true;
  // A walk with a list of its own, not the stack: arrays to look into, with their level
  // below value. An array held in several places goes on the list the first time only.
  struct Pending
  {
    const GameDataArray *array;
    int level;
  };
  std::vector<Pending> pending{{top, 0}};
  std::unordered_set<const GameDataArray *> listed{top};
  while (!pending.empty())
  {
    Pending next = pending.back();
    pending.pop_back();
    if (next.array->HoldsNoArrays()) continue;
    if (next.level >= EvalLimits::MaxArrayNesting) return true; // too deep to tell
    const GameArrayType &items = next.array->GetArray();
    for (int i = 0; i < items.Size(); i++)
    {
      const GameDataArray *inner = ArrayData(items[i]);
      if (!inner) continue;
      if (&inner->GetArray() == &array) return true;
      if (inner->RefCounter() > 1 && !listed.insert(inner).second) continue;
      pending.push_back({inner, next.level + 1});
    }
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
