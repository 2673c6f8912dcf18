// The proxy commands of "KvScripts::ObjToolJoinProxy": proxy models merged into one
// model, proxies grouped and groups replaced by merged models, and the proxies that a
// selection touches.
#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelHolders.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "modeltools/ProxyMerge.hpp"

#include <cmath>

using namespace KorvaneLib;

namespace
{

/// The named selections of the level that the texts of the list name (exact names),
/// null for a text that names none; an element that is not an array is an empty list.
AutoArray<NamedSelection *> NamedSelectionsOf(ObjectData &level, const GameValue &list)
{
  AutoArray<NamedSelection *> found;
  const GameArrayType &names = list.GetArray();
  for (int i = 0; i < names.Size(); ++i) found.Add(level.GetNamedSelectionByName(names[i].GetString()));
  return found;
}

/// A number truncated toward zero, held to the range of int (NaN reads as 0).
int TruncatedInt(float value)
{
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return 2147483520;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return int(std::trunc(value));
}

} // namespace

namespace ObjToolHandlers
{

GameValue CreateLODObject(GameState *state, const GameValue &object, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 2) return GameValue(0.0f);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(0.0f);
  AutoArray<NamedSelection *> proxies = NamedSelectionsOf(*level, items[0]);
  RString root = items[1].GetString();
  bool allowShift = items.Size() < 3 || items[2].GetBool();
  bool makeSelections = items.Size() >= 4 && items[3].GetBool();
  Ref<LODObjectRef> target = new LODObjectRef;
  Matrix4P reference;
  createLODObject(*level, target->GetObject(), proxies.Data(), proxies.Size(), reference, root, allowShift,
                  makeSelections);
  return MakeGameValue<GdLODObject>(target.GetRef());
}

GameValue CreateProxyGroups(GameState *state, const GameValue &object, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 3) return GameValue(0.0f);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(0.0f);
  RString prefix = items[0].GetString();
  int count =
    createProxyGroups(*level, prefix, TruncatedInt(items[1].GetScalar()), TruncatedInt(items[2].GetScalar()));
  return GameValue(float(count));
}

GameValue CreateProxiesFromGroups(GameState *state, const GameValue &object, const GameValue &array)
{
  GameArrayType paths;
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 2) return GameValue(paths);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(paths);
  RString prefix = items[0].GetString();
  RString root = items[1].GetString();
  AutoArray<RString> written;
  createProxiesFromGroups(*level, written, prefix, root);
  for (int i = 0; i < written.Size(); ++i) paths.Add(GameValue(written[i]));
  return GameValue(paths);
}

GameValue GetProxies(GameState *, const GameValue &, Selection &sel)
{
  GameArrayType names;
  AutoArray<NamedSelection *> proxies;
  getProxies(*sel.GetOwner(), sel, &proxies);
  for (int i = 0; i < proxies.Size(); ++i) names.Add(GameValue(proxies[i]->Name()));
  return GameValue(names);
}

} // namespace ObjToolHandlers
