#pragma once
// Helpers shared by the engine tests.

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"

#include <map>
#include <string>

/// Installs a localisation table for the life of the object; keys missing from the
/// table give the key itself, as the default object does.
class LocalizeTable : public LocalizeStringFunctions
{
public:
  LocalizeTable(std::initializer_list<std::pair<const std::string, std::string>> table)
    : _table(table), _previous(CurrentLocalizeStringFunctions)
  {
    CurrentLocalizeStringFunctions = this;
  }
  LocalizeTable(const LocalizeTable &) = delete;
  ~LocalizeTable() override { CurrentLocalizeStringFunctions = _previous; }

  RString Localize(const char *text) override
  {
    auto it = _table.find(text);
    return RString(it == _table.end() ? text : it->second.c_str());
  }

private:
  std::map<std::string, std::string> _table;
  LocalizeStringFunctions *_previous;
};

/// A new array value holding the given items.
inline GameValue MakeArray(std::initializer_list<GameValue> items)
{
  GameArrayType array;
  for (const GameValue &item : items) array.Add(item);
  return GameValue(array);
}

inline GameValue MakeNil(const GameType &type)
{
  return MakeGameValue<GameDataNil>(type);
}

inline std::string Text(const GameValue &value)
{
  return value.GetText().Data();
}
