/*
 * Holds a set of script types and does union, intersection and comparison on it. An empty set has
 * both pointers null, a lone type sits in _type, and two or more go in an owned _compound list.
 * The binary operations walk two lists in step, which works only because the lists ascend by
 * GameTypeOrder, a process-wide numbering that grows as types are first compared. The merging
 * paths finish in SetMembers, which picks the storage form from the member count. GTypeAny stands
 * alone in _type and is handled before any merge.
 */
#include "El/Evaluator/GameType.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "support/base/AppFrame.hpp"

namespace
{

// Records in the order they were first ordered. A plain array of pointers needs no code at
// start-up, so type unions built by any static initialiser can use it.
constexpr int MaxOrderedTypes = 4096;
constinit const GameTypeType *OrderedTypes[MaxOrderedTypes] = {};
constinit int OrderedTypeCount = 0;

bool Precedes(const GameTypeType *a, const GameTypeType *b)
{
  return GameTypeOrder(a) < GameTypeOrder(b);
}

} // namespace

// A type's number is its slot plus one, so the first type ordered gets 1. Entries are only
// appended, so a number once given stays fixed and lists sorted earlier remain sorted. The numbers
// follow first use, not names.
int GameTypeOrder(const GameTypeType *type)
{
  for (int i = 0; i < OrderedTypeCount; i++)
  {
    if (OrderedTypes[i] == type) return i + 1;
  }
  if (OrderedTypeCount >= MaxOrderedTypes)
  {
    Fail("Too many script types");
    return MaxOrderedTypes + 1;
  }
  OrderedTypes[OrderedTypeCount++] = type;
  return OrderedTypeCount;
}

GameType::GameType(const GameType &src) : _type(src._type)
{
  if (src._compound)
  {
    // Each object deletes its own list, so a copy needs a separate one.
    _compound = new CompoundGameType;
    _compound->Copy(src._compound->Data(), src._compound->Size());
  }
}

GameType &GameType::operator=(const GameType &src)
{
  if (this == &src) return *this;
  // The copy is complete before the old members are released by the move.
  GameType copy(src);
  return *this = static_cast<GameType &&>(copy);
}

GameType &GameType::operator=(GameType &&src) noexcept
{
  if (this != &src)
  {
    Release();
    _type = src._type;
    _compound = src._compound;
    // Clearing the source leaves it empty and keeps its destructor from deleting the list just
    // taken over.
    src._type = nullptr;
    src._compound = nullptr;
  }
  return *this;
}

GameType::~GameType()
{
  Release();
}

void GameType::Release()
{
  delete _compound;
  _compound = nullptr;
  _type = nullptr;
}

bool GameType::IsAny() const
{
  return _type == &GTypeAny;
}

bool GameType::SetsEqual(const GameType &other) const
{
  // Only two lists are compared here; a lone or empty side gives false.
  if (!_compound || !other._compound) return false;
  int n = _compound->Size();
  if (n != other._compound->Size()) return false;
  for (int i = 0; i < n; i++)
  {
    // Both lists share one order, so equal sets match position by position.
    if ((*_compound)[i] != (*other._compound)[i]) return false;
  }
  return true;
}

int GameType::GetMemberCount() const
{
  if (_compound) return _compound->Size();
  return _type ? 1 : 0;
}

// A lone type reads as a one-element list, so callers can loop up to GetMemberCount() whatever the
// storage form.
const GameTypeType *GameType::GetMember(int i) const
{
  if (_compound) return (*_compound)[i];
  return i == 0 ? _type : nullptr;
}

void GameType::SetMembers(const GameTypeType *const *members, int count)
{
  CompoundGameType *set = nullptr;
  const GameTypeType *single = nullptr;
  if (count == 1) single = members[0];
  else if (count > 1)
  {
    set = new CompoundGameType;
    set->Copy(members, count);
  }
  // Released only after the new members are copied, so the input may point into the old list.
  Release();
  _type = single;
  _compound = set;
}

GameType GameType::operator|(const GameType &other) const
{
  if (IsAny() || other.IsAny()) return GameType(&GTypeAny);
  GameType result(*this);
  result |= other;
  return result;
}

GameType &GameType::operator|=(const GameType &other)
{
  // Any absorbs every other type, so it never needs to join a list.
  if (IsAny()) return *this;
  if (other.IsAny())
  {
    *this = GameType(&GTypeAny);
    return *this;
  }
  if (!IsDefined()) return *this = other;
  if (!other.IsDefined()) return *this;
  if (!_compound && !other._compound && _type == other._type) return *this;

  // Merge of two ascending member lists.
  const GameType *sides[2] = {this, &other};
  int counts[2] = {GetMemberCount(), other.GetMemberCount()};
  AutoArray<const GameTypeType *> merged;
  // Room for the case where no member is shared.
  merged.Realloc(counts[0] + counts[1]);
  int i = 0, j = 0;
  while (i < counts[0] && j < counts[1])
  {
    const GameTypeType *a = sides[0]->GetMember(i);
    const GameTypeType *b = sides[1]->GetMember(j);
    // A shared member is added once and both sides advance: orders {1,4} and {2,4} merge to
    // {1,2,4}.
    if (a == b)
    {
      merged.Add(a);
      i++;
      j++;
    }
    else if (Precedes(a, b))
    {
      merged.Add(a);
      i++;
    }
    else
    {
      merged.Add(b);
      j++;
    }
  }
  // At most one side still has members, all of them later than those already merged.
  for (; i < counts[0]; i++) merged.Add(sides[0]->GetMember(i));
  for (; j < counts[1]; j++) merged.Add(sides[1]->GetMember(j));
  SetMembers(merged.Data(), merged.Size());
  return *this;
}

bool GameType::SetsIntersect(const GameType &other) const
{
  if (IsAny()) return other.IsDefined();
  if (other.IsAny()) return IsDefined();
  if (!IsDefined() || !other.IsDefined()) return false;
  if (!_compound || !other._compound)
  {
    const GameTypeType *single = _compound ? other._type : _type;
    const CompoundGameType *set = _compound ? _compound : other._compound;
    return set->FindKey(single) >= 0;
  }
  int n0 = _compound->Size(), n1 = other._compound->Size();
  int i = 0, j = 0;
  while (i < n0 && j < n1)
  {
    const GameTypeType *a = (*_compound)[i];
    const GameTypeType *b = (*other._compound)[j];
    if (a == b) return true;
    // The earlier member cannot occur further on in the other list, so it is skipped: {1,5} and
    // {3,5} pass 1, then 3, and meet at 5.
    if (Precedes(a, b)) i++;
    else j++;
  }
  return false;
}

GameType GameType::operator&(const GameType &other) const
{
  GameType result(*this);
  result &= other;
  return result;
}

GameType &GameType::operator&=(const GameType &other)
{
  // Any places no limit, so the result is the other operand.
  if (IsAny()) return *this = other;
  if (other.IsAny()) return *this;
  if (!IsDefined()) return *this;
  if (!other.IsDefined())
  {
    Release();
    return *this;
  }
  if (!_compound && !other._compound)
  {
    if (_type != other._type) Release();
    return *this;
  }
  if (!_compound || !other._compound)
  {
    // A single type and a set: the single type when the set holds it.
    const GameTypeType *single = _compound ? other._type : _type;
    const CompoundGameType *set = _compound ? _compound : other._compound;
    bool found = set->FindKey(single) >= 0;
    // A count of 0 leaves the set empty.
    SetMembers(&single, found ? 1 : 0);
    return *this;
  }
  int n0 = _compound->Size(), n1 = other._compound->Size();
  AutoArray<const GameTypeType *> common;
  common.Realloc(n0 > n1 ? n0 : n1);
  int i = 0, j = 0;
  while (i < n0 && j < n1)
  {
    const GameTypeType *a = (*_compound)[i];
    const GameTypeType *b = (*other._compound)[j];
    if (a == b)
    {
      common.Add(a);
      i++;
      j++;
    }
    else if (Precedes(a, b)) i++;
    else j++;
  }
  // The result may shrink to another form: {1,2} and {2,3} leave one member, stored in _type
  // without a list.
  SetMembers(common.Data(), common.Size());
  return *this;
}
