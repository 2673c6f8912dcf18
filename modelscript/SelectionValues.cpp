// Handlers of the Selection group that make and name selection values and move
// selections between values and their level.
#include "modelscript/SelectionLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"

#include <cstring>

using namespace KorvaneLib;

namespace SelectionHandlers
{
namespace
{
/// The level's current, hidden or locked selection for its reserved name, else null.
Selection *ReservedSelection(ObjectData &level, const char *name)
{
  // The pointers lead into the level itself, not to copies: Save assigns through them, and
  // LoadSelection copies from them. strcmp makes the match case-sensitive, so a name that differs
  // in case is treated as an ordinary one.
  if (strcmp(name, CurrentSelectionName) == 0) return &level.GetSelection();
  if (strcmp(name, HiddenSelectionName) == 0) return &level.GetHidden();
  if (strcmp(name, LockedSelectionName) == 0) return &level.GetLocked();
  return nullptr;
}

// Wraps a selection as a script value with the same holder as the value it came from.
// NewSelection, Copy and LoadSelection all end here.
GameValue NewValue(const Selection &selection, const GameValue &holderValue)
{
  // Any type other than GameSelection is read as object data, so callers may pass just these two
  // kinds of value.
  LODObjectRef *holder = holderValue.GetType() == GameSelection ? SelectionValue(holderValue).GetHolder()
                                                                 : ObjectDataValue(holderValue).GetHolder();
  return MakeGameValue<GdSelection>(selection, holder);
}
} // namespace

GameValue NewSelection(GameState *, const GameValue &object, ObjectData &level)
{
  return NewValue(Selection(&level), object);
}

GameValue Copy(GameState *, const GameValue &selection, Selection &sel)
{
  return NewValue(sel, selection);
}

GameValue As(GameState *, const GameValue &selection, Selection &, const GameValue &name)
{
  // The name goes onto a new value, so the operand keeps the name it had.
  GdSelection *named = new GdSelection(SelectionValue(selection));
  GameValue result(named);
  named->SetName(name.GetString());
  return result;
}

GameValue NameOf(GameState *, const GameValue &selection, Selection &)
{
  return GameValue(SelectionValue(selection).GetName());
}

GameValue OwnerOf(GameState *, const GameValue &selection, Selection &)
{
  const GdSelection &value = SelectionValue(selection);
  return MakeGameValue<GdObjectData>(value.GetLevel(), value.GetHolder());
}

// The level keeps its own selections: what is stored is a copy of the weights and face
// flags, sized to the level, whichever level the value's selection belongs to.
GameValue Save(GameState *state, const GameValue &, ObjectData &level, const GameValue &selection)
{
  const RString &name = SelectionValue(selection).GetName();
  // The name is checked before the selection is resolved. On both early exits the operand is
  // returned and the level stays as it was.
  if (name.IsEmpty())
  {
    state->SetEvalError(EvalForeign, "Unnamed selection cannot be saved");
    return selection;
  }
  Selection *sel = SelectionOf(state, selection);
  if (!sel) return selection;
  // Fitting is done on a local copy, so the script's own selection keeps its size and its level.
  Selection copy(*sel, &level);
  copy.Validate();
  // A reserved name overwrites the level's own selection in place and adds no named one. The
  // pointer passed for other names is to a local that ends with this call.
  if (Selection *reserved = ReservedSelection(level, name)) *reserved = copy;
  else level.SaveNamedSelection(name, &copy);
  return selection;
}

GameValue LoadSelection(GameState *, const GameValue &object, ObjectData &level, const GameValue &name)
{
  RString text = name.GetString();
  // Reserved names are tried first, so a named selection that bears one of them cannot be reached
  // here.
  const Selection *found = ReservedSelection(level, text);
  if (!found) found = level.GetNamedSelectionByName(text);
  if (!found) return GameValue();
  return NewValue(Selection(*found, &level), object);
}

GameValue CheckSelectionName(GameState *, const GameValue &, ObjectData &level, const GameValue &name)
{
  // Looks among the named selections alone, without the reserved names that Save and LoadSelection
  // accept.
  return GameValue(level.GetNamedSelectionByName(name.GetString()) != nullptr);
}

GameValue DeleteSelection(GameState *, const GameValue &, ObjectData &level, const GameValue &name)
{
  return GameValue(level.DeleteNamedSelection(name.GetString()));
}

GameValue GetSelections(GameState *, const GameValue &, ObjectData &level)
{
  GameArrayType names;
  // Empty slots are passed over, so a position in the array is not a slot number: slots 0 and 2 in
  // use give an array of two names.
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
    if (const char *name = level.NamedSelectionName(slot)) names.Add(GameValue(name));
  return GameValue(names);
}

} // namespace SelectionHandlers
