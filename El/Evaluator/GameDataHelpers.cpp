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

// The same code object, or code of the same text (a code block compares its text).
GameData::EqualityKind GameDataWhile::GetEqualityKey(std::string &key) const
{
  const GameData *code = _code.GetRef();
  if (!code) return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  if (typeid(*code) != typeid(GameDataCode)) return EqualityKind::OneByOne;
  key = code->GetString().Data();
  return EqualityKeyOf(this, EqualityKind::Keyed);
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

// The same namespace (namespaces equal nothing else).
GameData::EqualityKind GameDataWith::GetEqualityKey(std::string &key) const
{
  const GameDataNamespace *ns = _namespace.GetRef();
  if (!ns) return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  if (typeid(*ns) != typeid(GameDataNamespace)) return EqualityKind::OneByOne;
  AppendKeyBytes(key, ns);
  return EqualityKeyOf(this, EqualityKind::Keyed);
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
