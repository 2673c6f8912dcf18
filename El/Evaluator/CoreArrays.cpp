// Handlers of the array commands: reading, searching, counting, joining and subtracting
// arrays, and "set" and "resize", which change the array object in place, so that every
// handle sharing the object sees the change.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "Es/Containers/NameHash.hpp"
#include "Es/Containers/NumberHash.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Index and count operands up to this are converted exactly; past it they are refused
// with the limit named, so that no script can make an array longer.
constexpr int MaxItems = EvalLimits::MaxArrayItems;

// An operand as the error names it: a whole number in full (16777217, not 1.67772e+007),
// any other as "%g" writes it (2.5, 1.#QNAN).
std::string OperandText(float value)
{
  char text[EvalLimits::ValueTextSize];
  if (std::fabs(value) < 1e9f && value == std::trunc(value))
    NumText::Format(text, sizeof(text), "%.0f", double(value) + 0.0);
  else
    NumText::Format(text, sizeof(text), "%g", double(value));
  return text;
}

// The error of an index or count operand that is out of range: the limit named when the
// operand is past it, else the operand (what names it, "Index" or "Count") and why.
void IndexError(GameState *state, float value, const char *what, const std::string &why)
{
  if (value >= float(MaxItems)) state->SetEvalError(EvalDivZero, MaxItems);
  else state->SetEvalError(EvalDivZero, (what + (" " + OperandText(value))).c_str(), why.c_str());
}

// Why an index is out of range of an array of count items.
std::string HoldsItems(int count)
{
  return "the array holds " + std::to_string(count) + (count == 1 ? " item" : " items");
}

// The index of the first item equal to value, -1 when none.
int FindItem(const GameArrayType &items, const GameValue &value)
{
  for (int i = 0; i < items.Size(); i++)
    if (value.IsEqualTo(items[i])) return i;
  return -1;
}

// The items of the right operand of "-", in tables where equality is a lookup, so that a
// subtraction costs the sum of the counts, not their product: numbers and truth values
// by their values, texts by their characters, the values of other classes by the keys
// they give (GameData::GetEqualityKey). Two values are equal only when their types are
// (GameValue::IsEqualTo), so a value whose class cannot be looked up (one derived from a
// text with an equality of its own, say) is compared one by one only with the items of
// its own type; such items on the right are compared with the left items of their type.
class RemovedValues
{
public:
  explicit RemovedValues(const GameArrayType &right)
  {
    std::string key;
    for (int j = 0; j < right.Size(); j++)
    {
      const GameValue &item = right[j];
      if (item.IsNil()) continue; // equals nothing
      Group &group = _groups[TypeOf(item)];
      group.all.push_back(&item);
      Kind kind = KindOf(item);
      if (kind == Kind::Number)
      {
        float value = item.GetScalar();
        if (value == value) _numbers.insert(NumberKey(value)); // a NaN equals nothing
        continue;
      }
      if (kind == Kind::Bool)
      {
        _numbers.insert(BoolKey(item.GetBool()));
        continue;
      }
      if (kind == Kind::Text)
      {
        _texts.insert(TextKey(item));
        continue;
      }
      // Another class: kept by its type for the left items that compare one by one,
      // and by its key for those of its own class.
      group.others.push_back(&item);
      key.clear();
      if (item.GetData()->GetEqualityKey(key) == GameData::EqualityKind::Keyed) _keyed.insert(ClassKey(item, key));
      else group.unkeyed.push_back(&item);
    }
  }

  /// Whether an item of the right operand equals value (GameValue::IsEqualTo, value
  /// first).
  bool Holds(const GameValue &value) const
  {
    if (value.IsNil()) return false;
    Kind kind = KindOf(value);
    bool found = false;
    if (kind == Kind::Number)
    {
      float number = value.GetScalar();
      found = number == number && _numbers.count(NumberKey(number)) > 0;
    }
    else if (kind == Kind::Bool)
      found = _numbers.count(BoolKey(value.GetBool())) > 0;
    else if (kind == Kind::Text)
      found = _texts.count(TextKey(value)) > 0;
    if (found) return true;
    auto group = _groups.find(TypeOf(value));
    if (group == _groups.end()) return false; // no item has its type
    if (kind == Kind::Other)
    {
      std::string key;
      switch (value.GetData()->GetEqualityKey(key))
      {
      case GameData::EqualityKind::EqualsNothing:
        return false;
      case GameData::EqualityKind::Keyed:
        // Equal only to values of its own class: those that gave a key are in the
        // table, those that gave none are asked.
        if (_keyed.count(ClassKey(value, key)) > 0) return true;
        return AnyEqual(value, group->second.unkeyed);
      case GameData::EqualityKind::OneByOne:
        break;
      }
    }
    // A value of the everyday classes asks the items of its type that the tables do not
    // hold; a value of a class without a key asks all of them.
    return AnyEqual(value, kind == Kind::Other ? group->second.all : group->second.others);
  }

private:
  enum class Kind
  {
    Number,
    Bool,
    Text,
    Other,
  };
  /// The items of the right operand of one type: all, those of other classes than the
  /// everyday ones, and of these the ones that gave no key.
  struct Group
  {
    std::vector<const GameValue *> all;
    std::vector<const GameValue *> others;
    std::vector<const GameValue *> unkeyed;
  };
  std::unordered_set<uint64_t, NumberHasher> _numbers; ///< numbers and truth values
  std::unordered_set<std::string, NameHasher> _texts;
  std::unordered_set<std::string, NameHasher> _keyed; ///< the class and the key of the other items
  std::unordered_map<const GameTypeType *, Group> _groups;

  static bool AnyEqual(const GameValue &value, const std::vector<const GameValue *> &items)
  {
    for (const GameValue *item : items)
      if (value.IsEqualTo(*item)) return true;
    return false;
  }
  /// The type of a value that is not nil: a single type.
  static const GameTypeType *TypeOf(const GameValue &value) { return value.GetType().GetMember(0); }
  /// A key of the table of the other classes: the class, then the value's own key.
  static std::string ClassKey(const GameValue &value, const std::string &key)
  {
    std::string classKey;
    const std::type_info *type = &typeid(*value.GetData());
    AppendKeyBytes(classKey, type);
    return classKey + key;
  }

  /// The class of a value that is not nil: the number, truth value and text classes of
  /// the engine, whose equality the tables give, or another.
  static Kind KindOf(const GameValue &value)
  {
    if (value.InlineTypeRecord()) return value.GetType() == GameBool ? Kind::Bool : Kind::Number;
    const GameData *data = value.GetData();
    const std::type_info &type = typeid(*data);
    if (type == typeid(GameDataScalar)) return Kind::Number;
    if (type == typeid(GameDataBool)) return Kind::Bool;
    if (type == typeid(GameDataString) || type == typeid(GameDataCode)) return Kind::Text;
    return Kind::Other;
  }
  /// Numbers equal as floats: 0 and -0 are one key.
  static uint64_t NumberKey(float value)
  {
    if (value == 0) value = 0;
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
  }
  static uint64_t BoolKey(bool value) { return (uint64_t(1) << 32) | (value ? 1u : 0u); }
  /// Texts equal up to their first zero byte, as RString compares them.
  static std::string TextKey(const GameValue &value) { return std::string(value.GetString().Data()); }
};

// A new writable array with room for count items.
GameValue NewArray(int count)
{
  GameValue result(new GameDataArray);
  result.GetData()->GetArrayWritable().Realloc(count);
  return result;
}
} // namespace

namespace CoreHandlers
{

bool ArrayIndex(float value, int &index)
{
  if (!(std::fabs(value) <= float(MaxItems))) return false;
  index = int(std::nearbyint(value));
  return true;
}

bool ArrayFits(GameState *state, int64_t count)
{
  if (count <= MaxItems) return true;
  state->SetEvalError(EvalDivZero, MaxItems);
  return false;
}


bool CheckPair(GameState *state, const GameArrayType &pair, const GameType &first)
{
  if (pair.Size() != 2)
  {
    state->SetEvalError(EvalDim, pair.Size(), 2);
    return false;
  }
  if (pair[0].GetType() != first)
  {
    state->TypeError(first, pair[0].GetType());
    return false;
  }
  return true;
}

GameValue Select(GameState *state, const GameValue &array, const GameValue &index)
{
  const GameArrayType &items = array.GetArray();
  int i = 0;
  bool valid = ArrayIndex(index.GetScalar(), i);
  if (valid && i >= 0 && i < items.Size()) return items[i];
  if (valid && i == items.Size()) return GameValue();
  // An index of MaxItems or more names no item of any array.
  IndexError(state, index.GetScalar(), "Index", HoldsItems(items.Size()));
  return GameValue();
}

GameValue Set(GameState *state, const GameValue &array, const GameValue &element)
{
  const GameArrayType &pair = element.GetArray();
  if (!CheckPair(state, pair, GameScalar)) return GameValue();
  int index = 0;
  if (!ArrayIndex(pair[0].GetScalar(), index) || index < 0 || index >= MaxItems)
  {
    IndexError(state, pair[0].GetScalar(), "Index", "an index is 0 or more");
    return GameValue();
  }
  GameData *data = array.GetData();
  if (data->IsReadOnly())
  {
    state->SetEvalError(EvalBadVar);
    return GameValue();
  }
  GameValue value = pair[1];
  GameArrayType &items = data->GetArrayWritable();
  if (items.Size() < index + 1) items.Resize(index + 1);
  if (ArrayContains(items, value))
  {
    Fail("Recursive array");
    state->SetEvalError(EvalDim);
    return GameValue();
  }
  items[index] = value;
  return GameValue();
}

GameValue Resize(GameState *state, const GameValue &array, const GameValue &count)
{
  GameData *data = array.GetData();
  if (data->IsReadOnly())
  {
    state->SetEvalError(EvalBadVar);
    return GameValue();
  }
  int n = 0;
  if (!ArrayIndex(count.GetScalar(), n) || n < 0)
  {
    IndexError(state, count.GetScalar(), "Count", "a count is 0 or more");
    return GameValue();
  }
  data->GetArrayWritable().Resize(n);
  return GameValue();
}

GameValue Count(GameState *, const GameValue &array)
{
  return GameValue(float(array.GetArray().Size()));
}

GameValue In(GameState *, const GameValue &value, const GameValue &array)
{
  return GameValue(FindItem(array.GetArray(), value) >= 0);
}

GameValue Find(GameState *, const GameValue &array, const GameValue &value)
{
  return GameValue(float(FindItem(array.GetArray(), value)));
}

GameValue ArrayAdd(GameState *state, const GameValue &a, const GameValue &b)
{
  const GameArrayType &left = a.GetArray();
  const GameArrayType &right = b.GetArray();
  if (!ArrayFits(state, int64_t(left.Size()) + right.Size())) return GameValue();
  GameValue result = NewArray(left.Size() + right.Size());
  GameArrayType &items = result.GetData()->GetArrayWritable();
  for (int i = 0; i < left.Size(); i++) items.Add(left[i]);
  for (int i = 0; i < right.Size(); i++) items.Add(right[i]);
  return result;
}

// Every occurrence goes; arrays never equal anything, so they always stay.
GameValue ArraySubtract(GameState *, const GameValue &a, const GameValue &b)
{
  const GameArrayType &left = a.GetArray();
  const GameArrayType &right = b.GetArray();
  GameValue result = NewArray(left.Size());
  GameArrayType &items = result.GetData()->GetArrayWritable();
  RemovedValues removed(right);
  for (int i = 0; i < left.Size(); i++)
    if (!removed.Holds(left[i])) items.Add(left[i]);
  return result;
}

GameValue ArraySubtractPlain(GameState *, const GameValue &a, const GameValue &b)
{
  const GameArrayType &left = a.GetArray();
  const GameArrayType &right = b.GetArray();
  GameValue result = NewArray(left.Size());
  GameArrayType &items = result.GetData()->GetArrayWritable();
  for (int i = 0; i < left.Size(); i++)
  {
    bool removed = false;
    for (int j = 0; j < right.Size() && !removed; j++) removed = left[i].IsEqualTo(right[j]);
    if (!removed) items.Add(left[i]);
  }
  return result;
}

} // namespace CoreHandlers
