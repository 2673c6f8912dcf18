// The instance and house commands of "KvScripts::ObjToolJoinProxy": texture renames
// between levels, instance and part parameter files, and breakable and unbreakable
// houses.
#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modeltools/BreakableHouse.hpp"

using namespace KorvaneLib;

namespace
{

/// Element i of an array operand (the empty value past its end).
GameValue Element(const GameArrayType &items, int i)
{
  return i < items.Size() ? items[i] : GameValue();
}

/// The text of element i.
RString TextElement(const GameArrayType &items, int i)
{
  return Element(items, i).GetString();
}

/// The named selections of the level named by the strings of a list element (one that
/// is no array reads as an empty list); null for a name that names none.
AutoArray<NamedSelection *> ProxySelections(ObjectData &level, const GameValue &names)
{
  AutoArray<NamedSelection *> proxies;
  if (names.GetType() != GameArray) return proxies;
  for (const GameValue &name : names.GetArray()) proxies.Add(level.GetNamedSelectionByName(name.GetString().Data()));
  return proxies;
}

GameValue TextPair(const TextureMaterialPair &from, const TextureMaterialPair &to)
{
  GameArrayType change;
  change.Add(GameValue(from.texture));
  change.Add(GameValue(from.material));
  change.Add(GameValue(to.texture));
  change.Add(GameValue(to.material));
  return GameValue(change);
}

} // namespace

namespace ObjToolHandlers
{

GameValue MaterialChanges(GameState *, const GameValue &, ObjectData &a, const GameValue &, ObjectData &b)
{
  GameArrayType result;
  AutoArray<TextureMaterialPair> from, to;
  materialChanges(a, from, to, b);
  for (int i = 0; i < from.Size(); ++i) result.Add(TextPair(from[i], to[i]));
  return GameValue(result);
}

GameValue InstParamFile(GameState *state, const GameValue &object, const GameValue &args)
{
  const GameArrayType &items = args.GetArray();
  if (items.Size() < 4) return GameValue(false);
  // The reference must be a level: any other value has none to compare with.
  const GameValue reference = items[1];
  if (reference.GetType() != GameObjectData) return GameValue(false);
  ObjectData *referenceLevel = ObjectDataValue(reference).GetLevel();
  ObjectData *level = LevelOf(state, object);
  if (!level || !referenceLevel) return GameValue(false);
  AutoArray<NamedSelection *> proxies = ProxySelections(*level, items[2]);
  RString root = TextElement(items, 3);
  return GameValue(instParamFile(TextElement(items, 0).Data(), *referenceLevel, *level, proxies.Data(),
                                 proxies.Size(), root.Data()));
}

GameValue BreakableHouse(GameState *state, const GameValue &object, const GameValue &args)
{
  GameArrayType paths;
  const GameArrayType &items = args.GetArray();
  if (items.Size() < 3) return GameValue(paths);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(paths);
  AutoArray<RString> written;
  breakableHouse(*level, written, TextElement(items, 0).Data(), TextElement(items, 1).Data(),
                 TextElement(items, 2).Data());
  for (const RString &path : written) paths.Add(GameValue(path));
  return GameValue(paths);
}

GameValue InstPartParamFile(GameState *, const GameValue &args)
{
  const GameArrayType &items = args.GetArray();
  if (items.Size() < 3) return GameValue(false);
  return GameValue(
    instPartParamFile(TextElement(items, 0).Data(), TextElement(items, 1).Data(), TextElement(items, 2).Data()));
}

GameValue UnbreakableHouse(GameState *, const GameValue &args)
{
  const GameArrayType &items = args.GetArray();
  if (items.Size() < 2) return GameValue();
  GdLODObject *house = new GdLODObject;
  unbreakableHouse(house->GetObject(), TextElement(items, 0).Data(), TextElement(items, 1).Data());
  return GameValue(house);
}

} // namespace ObjToolHandlers
