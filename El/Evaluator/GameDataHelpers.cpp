#include "El/Evaluator/GameDataHelpers.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameVariables.hpp"

namespace
{
// Two helper values holding shared objects are equal when they hold the same object, or
// objects of one type that compare equal.
bool SameContent(const GameData *a, const GameData *b)
{
  if (a == b) return a != nullptr;
  if (!a || !b) return false;
  if (a->GetType() != b->GetType()) return false;
  return a->IsEqualTo(b);
}
} // namespace

const GameType &GameDataIf::GetType() const
{
  return GameIf;
}

const GameType &GameDataWhile::GetType() const
{
  return GameWhile;
}

bool GameDataWhile::IsEqualTo(const GameData *other) const
{
  return SameContent(_code.GetRef(), static_cast<const GameDataWhile *>(other)->_code.GetRef());
}

GameDataWith::GameDataWith(GameDataNamespace *ns) : _namespace(ns) {}

const GameType &GameDataWith::GetType() const
{
  return GameWith;
}

bool GameDataWith::IsEqualTo(const GameData *other) const
{
  return SameContent(_namespace.GetRef(), static_cast<const GameDataWith *>(other)->_namespace.GetRef());
}

const GameType &GameDataForClass::GetType() const
{
  return GameFor;
}

const GameType &GameDataSwitch::GetType() const
{
  return GameSwitch;
}

const GameType &GameDataException::GetType() const
{
  return GameException;
}

GameData *GameDataException::Clone() const
{
  GameDataException *clone = new GameDataException(_scope, _code);
  clone->_thrown = _thrown;
  return clone;
}
