// Handlers of the information and diagnostic commands: typeName, supportInfo (the
// registered types and every overload of every command, as the registries hold them),
// echo, assert and compile, which hand their operand back, and the commands that do
// nothing here (comment, waitUntil, scriptName, disableSerialization).

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/NumberText.hpp"

namespace
{
// Entries are formatted into a buffer of this size; longer ones are cut.
constexpr int EntryTextSize = 512;

// Names and mask parts compare with A-Z folded.
bool EqualNoCase(const char *a, const char *b)
{
  return MapClassTraitsNoCase<RString>::CmpKey(a, b) == 0;
}

// A parsed mask "k:name", "k:name*" or "k:*".
struct SupportMask
{
  char kind = '*';
  RString part;      ///< everything after the colon
  RString name;      ///< the name compared: the part, without a final "*" in name mode
  bool nameMode = false;

  bool Takes(char section) const { return kind == section || kind == '*'; }
};

class SupportList
{
public:
  SupportList(GameState *state, const SupportMask &mask) : _state(state), _mask(mask)
  {
    _result = GameValue(new GameDataArray);
  }

  void AddTypes()
  {
    const AutoArray<const GameTypeType *> &types = _state->GetTypes();
    for (int i = 0; i < types.Size(); i++)
    {
      const char *name = types[i]->_name;
      if (_mask.part[0] == '*' || EqualNoCase(_mask.part, name)) Add(RString("t:", name));
    }
  }

  void AddBinary()
  {
    const GameState::BinaryTable &table = _state->GetBinaryOperators();
    ForEachGroup(table, [this](const BinaryOperatorGroup &group) {
      if (!GroupSelected(group._name)) return;
      for (int k = 0; k < group._overloads.Size(); k++)
      {
        const BinaryOperator &op = *group._overloads[k]._operator;
        RString left = _state->GetTypeNameRaw(op._leftType);
        RString right = _state->GetTypeNameRaw(op._rightType);
        char text[EntryTextSize];
        NumText::Format(text, sizeof(text) - 1, "b:%s %s %s", left.Data(), group._lowerName.Data(), right.Data());
        text[sizeof(text) - 1] = 0;
        AddOverload(text);
      }
    });
  }

  void AddUnary()
  {
    const GameState::UnaryTable &table = _state->GetUnaryFunctions();
    ForEachGroup(table, [this](const UnaryFunctionGroup &group) {
      if (!GroupSelected(group._name)) return;
      for (int k = 0; k < group._overloads.Size(); k++)
      {
        RString arg = _state->GetTypeNameRaw(group._overloads[k]._operator->_argType);
        char text[EntryTextSize];
        NumText::Format(text, sizeof(text) - 1, "u:%s %s", group._lowerName.Data(), arg.Data());
        text[sizeof(text) - 1] = 0;
        AddOverload(text);
      }
    });
  }

  void AddNular()
  {
    ForEachGroup(_state->GetNularOperators(), [this](const NularOperatorRecord &record) {
      if (_mask.name.IsEmpty() || EqualNoCase(_mask.name, record._lowerName)) Add(RString("n:", record._lowerName));
    });
  }

  GameValue Result() const { return _result; }

private:
  GameState *_state;
  const SupportMask &_mask;
  GameValue _result;

  template <class Table, class Func>
  static void ForEachGroup(const Table &table, Func func)
  {
    if (!table.HasTable()) return;
    for (int b = 0; b < table.NTables(); b++)
    {
      const auto &bucket = table.GetTable(b);
      for (int i = 0; i < bucket.Size(); i++) func(bucket[i]);
    }
  }

  // In name mode a group counts only when its whole name is the mask's name.
  bool GroupSelected(const char *groupName) const { return !_mask.nameMode || EqualNoCase(_mask.name, groupName); }

  // In exact mode with a name, only the overload whose whole text is the name.
  void AddOverload(const char *text)
  {
    if (!_mask.nameMode && !_mask.name.IsEmpty() && !EqualNoCase(_mask.name, text + 2)) return;
    Add(RString(text));
  }

  void Add(const RString &text) { _result.GetData()->GetArrayWritable().Add(GameValue(text)); }
};
} // namespace

namespace CoreHandlers
{

GameValue TypeName(GameState *state, const GameValue &value)
{
  return GameValue(state->GetTypeNameRaw(value.GetType()));
}

GameValue SupportInfo(GameState *state, const GameValue &maskValue)
{
  RString text = maskValue.GetString();
  SupportMask mask;
  if (!text.IsEmpty())
  {
    if (text.GetLength() < 3 || text[1] != ':')
    {
      state->SetEvalError(EvalForeign, "Bad mask format");
      return GameValue();
    }
    mask.kind = text[0];
    mask.part = RString(text.Data() + 2);
    int length = mask.part.GetLength();
    mask.nameMode = mask.part[length - 1] == '*';
    mask.name = mask.nameMode ? RString(mask.part.Data(), length - 1) : mask.part;
  }
  else
  {
    // Everything: the types and every command, with no name to compare.
    mask.part = "*";
  }

  SupportList list(state, mask);
  if (mask.Takes('t')) list.AddTypes();
  if (mask.Takes('b')) list.AddBinary();
  if (mask.Takes('u')) list.AddUnary();
  if (mask.Takes('n')) list.AddNular();
  return list.Result();
}

// The text is data, never a format.
GameValue Echo(GameState *state, const GameValue &text)
{
  state->Echo(text.GetString());
  return GameValue();
}

// comment, waitUntil, scriptName: the argument is ignored (waitUntil does not evaluate
// its condition).
GameValue Nothing(GameState *, const GameValue &)
{
  return GameValue();
}

// disableSerialization.
GameValue NothingNular(GameState *)
{
  return GameValue();
}

// assert and compile: the operand itself.
GameValue Identity(GameState *, const GameValue &value)
{
  return value;
}

} // namespace CoreHandlers
