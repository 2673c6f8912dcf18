#pragma once
// Types of script values and operands: one registered type (its GameTypeType record),
// a set of two or more registered types, the type ANY, or the empty type.
//
// Sets keep their members in one fixed order, so that unions and intersections are
// linear merges and texts that list the members come out the same in every build. The
// order is a number that each record gets the first time it is ordered: the core types
// are numbered 1 to 13 at start-up in their registration order, the types of the other
// libraries when they are first united or registered.

#include "Es/Containers/FindArrayKey.hpp"

class GameTypeType;
/// The record of ANY, the type that admits every value.
extern const GameTypeType GTypeAny;

/// The fixed order of type-definition records in sets (1, 2, ... by first use).
int GameTypeOrder(const GameTypeType *type);

struct GameTypeKeyTraits
{
  typedef const GameTypeType *KeyType;
  static bool IsEqual(KeyType a, KeyType b) { return a == b; }
  static KeyType GetKey(const GameTypeType *item) { return item; }
};

/// The members of a set type: ascending in GameTypeOrder, each once, two or more.
class CompoundGameType : public FindArrayKey<const GameTypeType *, GameTypeKeyTraits>
{
};

class GameType
{
  const GameTypeType *_type = nullptr;   ///< the record of a single type (ANY included)
  CompoundGameType *_compound = nullptr; ///< the owned set of a set type

public:
  constexpr GameType() {}
  /// A single type; null gives the empty type.
  constexpr explicit GameType(const GameTypeType *type) : _type(type) {}
  GameType(const GameType &src);
  GameType(GameType &&src) noexcept : _type(src._type), _compound(src._compound)
  {
    src._type = nullptr;
    src._compound = nullptr;
  }
  GameType &operator=(const GameType &src);
  GameType &operator=(GameType &&src) noexcept;
  ~GameType();

  bool operator==(const GameType &other) const
  {
    if (_compound || other._compound) return SetsEqual(other);
    return _type == other._type;
  }
  bool operator!=(const GameType &other) const { return !operator==(other); }

  /// Every type but the empty one.
  bool IsDefined() const { return _type != nullptr || _compound != nullptr; }
  bool IsAny() const;

  GameType operator|(const GameType &other) const;
  GameType &operator|=(const GameType &other);
  GameType operator&(const GameType &other) const;
  GameType &operator&=(const GameType &other);
  /// (*this & other).IsDefined(), without building the intersection.
  bool Intersects(const GameType &other) const
  {
    // Two single types first: the common case when an operator's overload is chosen.
    if (_compound || other._compound) return SetsIntersect(other);
    if (!_type || !other._type) return false;
    return _type == other._type || _type == &GTypeAny || other._type == &GTypeAny;
  }

  /// Members: a set's count, 1 for a single type (ANY too), 0 for the empty type.
  int GetMemberCount() const;
  /// Member i, in the set's order; the record of a single type for i = 0.
  const GameTypeType *GetMember(int i) const;
  /// The record of a single type, null for a set or the empty type.
  const GameTypeType *GetSingleType() const { return _type; }
  bool IsSet() const { return _compound != nullptr; }

private:
  /// operator==, when at least one side is a set.
  bool SetsEqual(const GameType &other) const;
  /// Intersects, when at least one side is a set.
  bool SetsIntersect(const GameType &other) const;
  void Release();
  /// Makes this type hold the given ascending members, normalised.
  void SetMembers(const GameTypeType *const *members, int count);
};

/// Two pointers; the set lives outside the object.
LIB_RELOCATABLE(GameType);
