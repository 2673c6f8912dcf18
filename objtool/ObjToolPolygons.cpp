// The polygon and level commands of "KvScripts::ObjToolJoinProxy": double polygons,
// re-tesselation and texture-coordinate shifts, models of proxies centred, and the
// shadow level.
#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modeltools/ProxyCentring.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modeltools/DoublePolygonTextures.hpp"

#include <vector>

using namespace KorvaneLib;

namespace ObjToolHandlers
{

// Commands registered without a wrapper, such as this one, get the raw operand and must call
// LevelOf and test for null themselves. The handlers below that take an ObjectData or Selection
// reference have that done before they run.
GameValue CenterProxies(GameState *state, const GameValue &object, const GameValue &arguments)
{
  const GameArrayType &items = arguments.GetArray();
  if (items.Size() < 2) return GameValue(false);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(false);
  const GameArrayType &names = items[0].GetArray();
  std::vector<const NamedSelection *> proxies;
  // A name that names no selection stays in the list as null, so two names with one unknown still
  // give a count of 2 and positions match the script's list.
  for (int i = 0; i < names.Size(); ++i) proxies.push_back(level->GetNamedSelectionByName(names[i].GetString()));
  RString root = items[1].GetString();
  return GameValue(centerProxies(*level, proxies.data(), int(proxies.size()), root.Data()));
}

GameValue ShadowLod(GameState *, const GameValue &, ObjectData &level, const GameValue &split)
{
  // The qualifier picks the library function, not this handler of the same name.
  KorvaneLib::ShadowLod(level, split.GetBool());
  return GameValue();
}

GameValue SelectDoublePolyWithTexture(GameState *, const GameValue &, Selection &sel, const GameValue &fragment)
{
  RString text = fragment.GetString();
  selectDoublePolyWithTexture(*sel.GetOwner(), &sel, sel, text.Data());
  return GameValue();
}

GameValue CleanDoublePoly(GameState *, const GameValue &, ObjectData &level)
{
  // The doubles go into a scratch selection on the same level, so no selection of the script is
  // used to mark what DeleteSelected removes.
  Selection doubles(&level);
  SelectDoublePolygons(level, doubles, nullptr);
  level.DeleteSelected(&doubles);
  return GameValue(true);
}

GameValue SelectDoublePoly(GameState *, const GameValue &, Selection &sel)
{
  // The script's own selection is passed both as the one to fill and as the third argument, where
  // CleanDoublePoly passes null, so it changes in place. The result is true even when no double
  // was found.
  SelectDoublePolygons(*sel.GetOwner(), sel, &sel);
  return GameValue(true);
}

GameValue SimplifyPoly(GameState *, const GameValue &, ObjectData &level)
{
  RetesellatePolygons(level);
  return GameValue(true);
}

GameValue UVInto01(GameState *, const GameValue &, ObjectData &level)
{
  ShiftUVInto01(level);
  return GameValue(true);
}

GameValue UVFromPoly(GameState *, const GameValue &, ObjectData &level)
{
  ShiftUVFromPolygons(level);
  return GameValue(true);
}

} // namespace ObjToolHandlers
