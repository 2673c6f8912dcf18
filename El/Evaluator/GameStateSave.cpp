// Saving and loading script state through a config archive (see GameStateSave.hpp).
//
// The saved form, as classes and entries:
//   any value (base part)     class "type" holding the value's type
//   scalar, bool, if, string  base part, "value"
//   array                     base part, class "value" holding the items
//   nil                       "nil" (true), class "type"; no base part
//   while                     class "code" holding the condition; no base part
//   with                      class "namespace" holding the namespace; no base part
//   namespace                 base part, "name" (saving only)
//   type                      array "type" of the member names ("" for the empty type)
//   array of values           "items", then "Item%d" classes each holding class "data"
//   variable                  "name", class "data", "readOnly"
//   variable table            "items", "slots" (when not 0), "Item%d" classes in name order
//
// Counts read from an archive are checked against the entries actually there before
// anything is allocated for them.

#include "El/Evaluator/GameStateSave.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const int MinVersion = 1;

int NoEntry()
{
  return CurrentClassDbFunctions->GetNoEntryError();
}

GameState *StateOf(const ParamArchive &ar)
{
  return static_cast<GameState *>(ar.GetParams());
}

// The state for type names in messages: the archive's, else the program-wide one.
GameState &NamingState(const ParamArchive &ar)
{
  GameState *state = StateOf(ar);
  return state ? *state : GlobalGameState();
}

// Reports a failed step with its statement text and passes the code on.
int Failed(int error, const char *statement)
{
  if (error) ReportStatementError(statement);
  return error;
}

// Runs a read in pass 1 even when the archive is in pass 2.
template <class Read>
int ReadAsPass1(ParamArchive &ar, Read read)
{
  int pass = ar.GetPass();
  if (pass == 2) ar.SetPass(1);
  int result = read();
  ar.SetPass(pass);
  return result;
}

bool HasEntry(ParamArchive &ar, const char *name)
{
  ClassEntry *entry = ar.GetEntry() ? ar.GetEntry()->FindEntry(name) : nullptr;
  delete entry;
  return entry != nullptr;
}

// A count read from the archive that its class cannot hold: reported, code 3.
int BadCount(ParamArchive &ar, const char *name, int count)
{
  ar.OnError(GameStateArchiveMismatch, name);
  ErrorMessage("%s: Item count not valid: %d", ParamArchive::GetErrorContext().Data(), count);
  return GameStateArchiveMismatch;
}

void ItemName(char (&buffer)[32], int index)
{
  NumText::Format(buffer, sizeof(buffer), "Item%d", index);
}

// The assertions of the objects that hold variables; processing goes on after them.
void CheckSerializable(const ParamArchive &ar, bool enabledSerialization)
{
  if (!ar.GetParams()) FailureMessage("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "ar.GetParams()");
  if (!enabledSerialization)
    FailureMessage("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "_enabledSerialization");
}

// A value made from a sub-class when loading: a nil of the saved type, or a new value of
// the type made by the GameState (whose create function may read what it needs).
GameData *CreateFromArchive(ParamArchive &ar)
{
  bool nil = false;
  if (ar.Serialize("nil", nil, MinVersion, false)) return nullptr;
  GameType type;
  if (SerializeGameType(ar, "type", type, MinVersion)) return nullptr;
  if (nil) return new GameDataNil(type);
  GameState *state = StateOf(ar);
  if (!state) return nullptr;
  return state->CreateGameData(type, &ar);
}

// A reference to a value saved as class name ("data", "code", "namespace"). get gives
// the object held (or null); set replaces it when loading creates one.
template <class Get, class Set>
int SerializeReference(ParamArchive &ar, const char *name, int minVersion, Get get, Set set)
{
  if (ar.GetVersion() < minVersion) return 0;
  if (ar.IsSaving() || ar.GetPass() != 1)
  {
    GameData *data = get();
    if (!data) return 0;
    ParamArchive sub;
    if (!ar.OpenSubclass(name, sub))
    {
      ar.OnError(NoEntry(), name);
      return NoEntry();
    }
    int result = Failed(data->Serialize(sub), "value->Serialize(arRef)");
    ar.CloseSubclass(sub);
    return result;
  }
  ParamArchive sub;
  if (!ar.OpenSubclass(name, sub))
  {
    set(nullptr);
    return 0;
  }
  GameData *data = CreateFromArchive(sub);
  GameValue hold(data); // the new object is owned from here on
  set(data);
  int result = data ? Failed(data->Serialize(sub), "value->Serialize(arRef)") : 0;
  ar.CloseSubclass(sub);
  return result;
}

// Class "data" of a value. An empty value goes out as a nothing value.
int SerializeData(ParamArchive &ar, GameValue &value)
{
  if (ar.IsSaving() && !value.GetData())
  {
    GameValue nothing(new GameDataNothing);
    return SerializeData(ar, nothing);
  }
  int result = SerializeReference(
    ar, "data", MinVersion, [&] { return value.GetData(); }, [&](GameData *data) { value = data; });
  if (!ar.IsSaving() && value.GetData() && value.GetType() == GameNothing) value.Free();
  return result;
}

class TypeClass : public SerializeClass
{
  GameType &_type;

public:
  explicit TypeClass(GameType &type) : _type(type) {}

  int Serialize(ParamArchive &ar) override
  {
    AutoArray<RString> names;
    if (ar.IsSaving())
    {
      int members = _type.GetMemberCount();
      if (members == 0) names.Add(RString());
      for (int i = 0; i < members; i++) names.Add(RString(_type.GetMember(i)->_name.Data()));
      return Failed(ar.SerializeArray("type", names, MinVersion), "ar.SerializeArray(\"type\", typeNames, 1)");
    }
    // The set is read in pass 1 only; in pass 2 it keeps what pass 1 read.
    if (ar.GetPass() != 1) return 0;
    _type = GameType();
    int result = Failed(ar.SerializeArray("type", names, MinVersion), "ar.SerializeArray(\"type\", typeNames, 1)");
    if (result) return result;
    GameState *state = StateOf(ar);
    for (int i = 0; i < names.Size(); i++)
    {
      if (names[i].IsEmpty())
      {
        _type = GameAny;
        break;
      }
      const GameTypeType *found = nullptr;
      if (state)
      {
        const AutoArray<const GameTypeType *> &types = state->GetTypes();
        for (int k = 0; k < types.Size() && !found; k++)
          if (MapClassTraitsNoCase<RString>::CmpKey(types[k]->_name, names[i]) == 0) found = types[k];
      }
      if (found) _type |= GameType(found);
      else ErrorMessage("Unknown variable type %s", names[i].Data());
    }
    return 0;
  }
};

class ValueClass : public SerializeClass
{
  GameValue &_value;

public:
  explicit ValueClass(GameValue &value) : _value(value) {}
  int Serialize(ParamArchive &ar) override { return SerializeData(ar, _value); }
};

class VariableClass : public SerializeClass
{
  GameVariable &_var;

public:
  explicit VariableClass(GameVariable &var) : _var(var) {}

  int Serialize(ParamArchive &ar) override
  {
    int result = Failed(ar.Serialize("name", _var._name, MinVersion), "ar.Serialize(\"name\", _name, 1)");
    if (result) return result;
    // Names in variable tables are interned.
    if (!ar.IsSaving()) _var._name = InternName(_var._name);
    if (!ar.IsSaving() && ar.GetPass() == 2)
    {
      RString name;
      result = ReadAsPass1(ar, [&] { return ar.Serialize("name", name, MinVersion); });
      if (Failed(result, "ar.Serialize(\"name\", name, 1)")) return result;
      if (MapClassTraitsNoCase<RString>::CmpKey(_var._name, name) != 0)
      {
        ar.OnError(GameStateArchiveMismatch, "name");
        ErrorMessage("Variable name changed: %s!=%s in %s", _var._name.Data(), name.Data(),
                     ParamArchive::GetErrorContext().Data());
        return GameStateArchiveMismatch;
      }
    }
    result = SerializeData(ar, _var._value);
    if (result)
    {
      ErrorMessage("Error loading/saving variable %s", _var._name.Data());
      return result;
    }
    return Failed(ar.Serialize("readOnly", _var._readOnly, MinVersion), "ar.Serialize(\"readOnly\", _readOnly, 1)");
  }
};

// Opens item class index of cls into item: by its "Item%d" name, or by position.
bool OpenItem(ParamArchive &cls, int index, bool byPosition, ParamArchive &item)
{
  if (byPosition)
  {
    ClassEntry *entry = cls.GetEntry() ? cls.GetEntry()->GetEntryAt(index) : nullptr;
    cls.OpenSubEntry(entry, item);
    return entry != nullptr;
  }
  char name[32];
  ItemName(name, index);
  if (cls.OpenSubclass(name, item, true)) return true;
  cls.OnError(NoEntry(), name);
  return false;
}

int SerializeItems(ParamArchive &cls, GameArrayType &array, bool byPosition)
{
  for (int i = 0; i < array.Size(); i++)
  {
    ParamArchive item;
    if (!OpenItem(cls, i, byPosition, item)) return NoEntry();
    int result = Failed(SerializeData(item, array[i]), "valueI.Serialize(arItem)");
    cls.CloseSubclass(item);
    if (result) return result;
  }
  return 0;
}

class VariableTable : public SerializeClass
{
  GameVarTable &_vars;

  // Every variable in the saving order: by name, byte for byte (the names are interned
  // in lower case). The buckets' order is the hash key's, which each process draws anew:
  // a saved file must not change with it, and the second pass of a load must meet the
  // variables in the order of the file.
  template <class Func>
  int ForEachVariable(Func func)
  {
    if (!_vars.HasTable()) return 0;
    std::vector<GameVariable *> sorted;
    sorted.reserve(size_t(_vars.NItems()));
    for (int b = 0; b < _vars.NTables(); b++)
    {
      auto &bucket = _vars.GetTable(b);
      for (int i = 0; i < bucket.Size(); i++) sorted.push_back(&bucket[i]);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const GameVariable *a, const GameVariable *b) { return strcmp(a->_name, b->_name) < 0; });
    int index = 0;
    for (GameVariable *var : sorted)
      if (int result = func(*var, index++)) return result;
    return 0;
  }

  int SerializeVariable(ParamArchive &cls, GameVariable &var, int index)
  {
    char name[32];
    ItemName(name, index);
    ParamArchive item;
    if (!cls.OpenSubclass(name, item, true))
    {
      cls.OnError(NoEntry(), name);
      return NoEntry();
    }
    int result = Failed(VariableClass(var).Serialize(item), "item.Serialize(arItem)");
    cls.CloseSubclass(item);
    return result;
  }

public:
  explicit VariableTable(GameVarTable &vars) : _vars(vars) {}

  int Serialize(ParamArchive &cls) override
  {
    if (cls.IsSaving())
    {
      int count = _vars.NItems();
      int result = Failed(cls.Serialize("items", count, MinVersion), "arCls.Serialize(\"items\", nn, minVersion)");
      if (result || count == 0) return result;
      int slots = _vars.HasTable() ? _vars.NTables() : 0;
      result = Failed(cls.Serialize("slots", slots, MinVersion, 0), "arCls.Serialize(\"slots\", n, minVersion, 0)");
      if (result) return result;
      return ForEachVariable([&](GameVariable &var, int index) { return SerializeVariable(cls, var, index); });
    }
    if (cls.GetPass() == 1)
    {
      _vars.Clear();
      int count = 0, slots = 0;
      int result = Failed(cls.Serialize("items", count, MinVersion), "arCls.Serialize(\"items\", nn, minVersion)");
      if (result) return result;
      result =
        Failed(cls.Serialize("slots", slots, MinVersion, 0), "arCls.Serialize(\"slots\", nTables, minVersion, 0)");
      if (result) return result;
      // Each variable is a class of its own: no more than the class holds.
      if (count < 0 || count > cls.GetEntryCount()) return BadCount(cls, "items", count);
      if (slots < 0 || slots > 2 * count + GameVarTable::InitialBuckets) return BadCount(cls, "slots", slots);
      if (slots > 0) _vars.Rehash(slots);
      else _vars.Reserve(count);
      for (int i = 0; i < count; i++)
      {
        GameVariable var;
        if (int result = SerializeVariable(cls, var, i)) return result;
        _vars.Add(var);
      }
      return 0;
    }
    int count = 0;
    int result = ReadAsPass1(cls, [&] { return cls.Serialize("items", count, MinVersion); });
    if (Failed(result, "arCls.Serialize(\"items\", nn, minVersion)")) return result;
    if (count != _vars.NItems())
    {
      cls.OnError(GameStateArchiveMismatch, "items");
      ErrorMessage("%s: Item count not matching: %d!=%d", ParamArchive::GetErrorContext().Data(), count,
                   _vars.NItems());
      return GameStateArchiveMismatch;
    }
    return ForEachVariable([&](GameVariable &var, int index) { return SerializeVariable(cls, var, index); });
  }
};

int SerializeVariableTable(ParamArchive &ar, GameVarTable &vars, bool enabledSerialization)
{
  CheckSerializable(ar, enabledSerialization);
  VariableTable table(vars);
  return Failed(ar.Serialize("Variables", table, MinVersion), "ar.Serialize(\"Variables\", _vars, 1)");
}
} // namespace

// --- Values ------------------------------------------------------------------------------

int GameData::Serialize(ParamArchive &ar)
{
  if (ar.IsSaving())
  {
    GameType type = GetType();
    return Failed(SerializeGameType(ar, "type", type, MinVersion), "ar.Serialize(\"type\", type, 1)");
  }
  GameType type;
  if (int result = ReadAsPass1(ar, [&] { return SerializeGameType(ar, "type", type, MinVersion); })) return result;
  if (type == GetType()) return 0;
  ar.OnError(GameStateArchiveMismatch, "type");
  GameState &state = NamingState(ar);
  ErrorMessage("%s: Value type not matching: %s != %s", ParamArchive::GetErrorContext().Data(),
               state.GetTypeName(type).Data(), state.GetTypeName(GetType()).Data());
  return GameStateArchiveMismatch;
}

int GameDataScalar::Serialize(ParamArchive &ar)
{
  if (int result = Failed(GameData::Serialize(ar), "base::Serialize(ar)")) return result;
  return Failed(ar.Serialize("value", _value, MinVersion), "ar.Serialize(\"value\", _value, 1)");
}

int GameDataBool::Serialize(ParamArchive &ar)
{
  if (int result = Failed(GameData::Serialize(ar), "base::Serialize(ar)")) return result;
  return Failed(ar.Serialize("value", _value, MinVersion), "ar.Serialize(\"value\", _value, 1)");
}

int GameDataString::Serialize(ParamArchive &ar)
{
  if (int result = Failed(GameData::Serialize(ar), "base::Serialize(ar)")) return result;
  return Failed(ar.Serialize("value", _value, MinVersion), "ar.Serialize(\"value\", _value, 1)");
}

int GameDataArray::Serialize(ParamArchive &ar)
{
  _nesting = NestingUnknown; // (a load changes the items)
  if (int result = Failed(GameData::Serialize(ar), "base::Serialize(ar)")) return result;
  return Failed(SerializeGameArray(ar, "value", _value, MinVersion), "ar.Serialize(\"value\", _value, 1)");
}

int GameDataNil::Serialize(ParamArchive &ar)
{
  bool nil = true;
  if (int result = Failed(ar.Serialize("nil", nil, MinVersion), "ar.Serialize(\"nil\", nil, 1)")) return result;
  return Failed(SerializeGameType(ar, "type", _type, MinVersion), "ar.Serialize(\"type\", _type, 1)");
}

int GameDataWhile::Serialize(ParamArchive &ar)
{
  if (!_code) _code = new GameDataNothing;
  int result = Failed(SerializeReference(
                        ar, "code", MinVersion, [&] { return _code.GetRef(); }, [&](GameData *data) { _code = data; }),
                      "ar.Serialize(\"code\", _code, 1)");
  if (_code && _code->GetType() == GameNothing) _code = nullptr;
  return result;
}

int GameDataWith::Serialize(ParamArchive &ar)
{
  return Failed(SerializeReference(
                  ar, "namespace", MinVersion, [&]() -> GameData * { return _namespace.GetRef(); },
                  [&](GameData *data) {
                    _namespace = data && data->GetType() == GameNamespace ? static_cast<GameDataNamespace *>(data)
                                                                          : nullptr;
                  }),
                "ar.Serialize(\"namespace\", _namespace, 1)");
}

int GameDataNamespace::Serialize(ParamArchive &ar)
{
  CheckSerializable(ar, _enabledSerialization);
  if (int result = Failed(GameData::Serialize(ar), "GameData::Serialize(ar)")) return result;
  if (!ar.IsSaving()) return 0;
  return Failed(ar.Serialize("name", _name, MinVersion), "ar.Serialize(\"name\", _name, 1)");
}

GameData *CreateNamespaceFromArchive(ParamArchive *ar)
{
  if (!ar) return nullptr;
  RString name;
  if (ar->Serialize("name", name, MinVersion) || name.IsEmpty()) return nullptr;
  GameState *state = StateOf(*ar);
  if (!state)
  {
    FailureMessage("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "state");
    return nullptr;
  }
  return state->FindNamespace(name);
}

// --- Entry points --------------------------------------------------------------------------

int SerializeGameValue(ParamArchive &ar, const char *name, GameValue &value, int minVersion)
{
  ValueClass object(value);
  return ar.Serialize(name, object, minVersion);
}

int SerializeGameType(ParamArchive &ar, const char *name, GameType &type, int minVersion)
{
  TypeClass object(type);
  return ar.Serialize(name, object, minVersion);
}

int SerializeGameArray(ParamArchive &ar, const char *name, GameArrayType &array, int minVersion)
{
  if (ar.GetVersion() < minVersion) return 0;
  if (ar.IsSaving())
  {
    if (array.Size() == 0) return 0;
    ParamArchive cls;
    if (!ar.OpenSubclass(name, cls))
    {
      ar.OnError(NoEntry(), name);
      return NoEntry();
    }
    int count = array.Size();
    int result = Failed(cls.Serialize("items", count, minVersion), "arCls.Serialize(\"items\", n, minVersion)");
    if (!result) result = SerializeItems(cls, array, false);
    ar.CloseSubclass(cls);
    return result;
  }
  ParamArchive cls;
  bool present = ar.OpenSubclass(name, cls);
  if (!present)
  {
    if (ar.GetPass() == 1) array.Clear();
    return array.Size() == 0 ? 0 : NoEntry();
  }
  bool byName = HasEntry(cls, "items");
  if (ar.GetPass() == 1)
  {
    int entries = cls.GetEntryCount();
    int count = entries;
    if (byName)
    {
      int result = Failed(cls.Serialize("items", count, minVersion), "arCls.Serialize(\"items\", n, minVersion)");
      if (result) return result;
      // Each item is a class of its own besides "items".
      if (count < 0 || count > entries - 1) return BadCount(cls, "items", count);
    }
    else ParamArchive::ClearErrorContext();
    array.Resize(count);
  }
  return SerializeItems(cls, array, !byName);
}

int SerializeVariables(ParamArchive &ar, GameVarSpace &space)
{
  return SerializeVariableTable(ar, space._vars, space._enabledSerialization);
}

int SerializeVariables(ParamArchive &ar, GameDataNamespace &ns)
{
  return SerializeVariableTable(ar, ns._vars, ns._enabledSerialization);
}
