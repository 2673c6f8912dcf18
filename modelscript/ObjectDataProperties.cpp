// Handlers of the ObjectData group that read and change a level's named properties,
// point masses and UV sets.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"

#include <cmath>

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
/// A string's text, the printable form of any other value.
RString TextOf(const GameValue &value)
{
  return value.GetType() == GameString ? value.GetString() : value.GetText();
}

/// A UV-set id: the rounded number; NaN reads as -2, which every command refuses.
int UVSetId(const GameValue &value)
{
  float number = value.GetScalar();
  return std::isnan(number) ? -2 : ScriptIndex(number);
}
} // namespace

// Nil deletes the property; any other value is stored as its text (cut to the field).
GameValue SetProperty(GameState *, const GameValue &, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 2) return GameValue(false);
  RString name = TextOf(items[0]);
  if (items[1].IsNil()) level.DeleteNamedProperty(name);
  else level.SetNamedProperty(name, TextOf(items[1]));
  return GameValue(true);
}

GameValue GetProperty(GameState *, const GameValue &, ObjectData &level, const GameValue &name)
{
  const char *value = level.GetNamedProperty(name.GetString());
  if (!value) return GameValue();
  return GameValue(RString(value));
}

GameValue Properties(GameState *, const GameValue &, ObjectData &level)
{
  GameArrayType items;
  for (int slot = 0; slot < MaxNamedProperties; ++slot)
  {
    const char *name = level.GetNamedPropertyName(slot);
    if (!name) continue;
    items.Add(GameValue(RString(name)));
    items.Add(GameValue(RString(level.GetNamedPropertyValue(slot))));
  }
  return GameValue(items);
}

GameValue GetPointMass(GameState *state, const GameValue &, ObjectData &level, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), level.NPoints());
  if (i < 0) return GameValue();
  return GameValue(level.Mass().Get(i));
}

// The mass array is brought to the point count first: a level read without masses has
// none, and its points all weigh 0 until one is set.
GameValue SetPointMass(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 2 || !IsNumber(items[0]) || !IsNumber(items[1]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  int i = IndexOperand(state, items[0].GetScalar(), level.NPoints());
  if (i < 0) return GameValue();
  level.Mass().ResizeToOwner();
  level.Mass()[i] = items[1].GetScalar();
  return object;
}

GameValue MassCenterOf(GameState *, const GameValue &, ObjectData &level)
{
  return PointValue(level.GetMassCenter());
}

GameValue IsUVSet(GameState *, const GameValue &, ObjectData &level, const GameValue &id)
{
  int n = UVSetId(id);
  return GameValue(n >= 0 && level.GetUVSet(n) != nullptr);
}

// An id no set has makes a new set (-1: the lowest free id), which becomes active.
GameValue SetActiveUVSet(GameState *, const GameValue &, ObjectData &level, const GameValue &id)
{
  int n = UVSetId(id);
  if (n < -1) return GameValue(false);
  if (n >= 0 && level.SetActiveUVSet(n)) return GameValue(true);
  ObjUVSet *set = level.AddUVSet(n);
  if (!set) return GameValue(false);
  level.ActivateUVSet(set);
  return GameValue(true);
}

GameValue DeleteUVSet(GameState *, const GameValue &, ObjectData &level, const GameValue &id)
{
  int n = UVSetId(id);
  return GameValue(n >= 0 && level.DeleteUVSet(n));
}

GameValue ChangeIdOfActiveUVSet(GameState *, const GameValue &, ObjectData &level, const GameValue &id)
{
  return GameValue(level.ChangeActiveUVSetId(UVSetId(id)));
}

GameValue GetUVSetList(GameState *, const GameValue &, ObjectData &level)
{
  GameArrayType items;
  for (int i = 0; i < level.NUVSets(); ++i) items.Add(GameValue(float(level.GetUVSetAt(i)->GetId())));
  return GameValue(items);
}

// Nil when no set is active (a level whose sets were all dropped).
GameValue GetActiveUVSet(GameState *, const GameValue &, ObjectData &level)
{
  const ObjUVSet *set = level.GetActiveUVSet();
  if (!set) return GameValue();
  return GameValue(float(set->GetId()));
}

} // namespace ObjectDataHandlers
