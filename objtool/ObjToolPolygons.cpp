// The polygon and level commands of "KvScripts::ObjToolJoinProxy": double polygons,
// re-tesselation and texture-coordinate shifts, models of proxies centred, and the
// shadow level.
#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modeltools/CentringAndShadow.hpp"
#include "modeltools/DoublePolygonTextures.hpp"

#include <vector>

using namespace KorvaneLib;

namespace ObjToolHandlers
{

namespace
{

/// The level of an ObjectData operand, run through tool; true, or false when the level
/// has gone.
template <class Tool>
GameValue OnLevel(GameState *state, const GameValue &object, Tool tool)
{
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(false);
  tool(*level);
  return GameValue(true);
}

} // namespace

GameValue CenterProxies(GameState *state, const GameValue &object, const GameValue &arguments)
{
  const GameArrayType &items = arguments.GetArray();
  if (items.Size() < 2) return GameValue(false);
  ObjectData *level = LevelOf(state, object);
  if (!level) return GameValue(false);
  const GameArrayType &names = items[0].GetArray();
  std::vector<const NamedSelection *> proxies;
  for (int i = 0; i < names.Size(); ++i) proxies.push_back(level->GetNamedSelectionByName(names[i].GetString()));
  RString root = items[1].GetString();
  centerProxies(*level, proxies.data(), int(proxies.size()), root.Data());
  return GameValue(true);
}

GameValue ShadowLod(GameState *state, const GameValue &object, const GameValue &split)
{
  if (ObjectData *level = LevelOf(state, object)) shadowLod(*level, split.GetBool());
  return GameValue();
}

GameValue SelectDoublePolyWithTexture(GameState *state, const GameValue &selection, const GameValue &fragment)
{
  if (Selection *sel = SelectionOf(state, selection))
  {
    RString text = fragment.GetString();
    selectDoublePolyWithTexture(*sel->GetOwner(), sel, *sel, text.Data());
  }
  return GameValue();
}

GameValue CleanDoublePoly(GameState *state, const GameValue &object)
{
  return OnLevel(state, object, [](ObjectData &level) {
    Selection doubles(&level);
    SelectDoublePolygons(level, doubles, nullptr);
    level.DeleteSelected(&doubles);
  });
}

GameValue SelectDoublePoly(GameState *state, const GameValue &selection)
{
  Selection *sel = SelectionOf(state, selection);
  if (!sel) return GameValue(false);
  SelectDoublePolygons(*sel->GetOwner(), *sel, sel);
  return GameValue(true);
}

GameValue SimplifyPoly(GameState *state, const GameValue &object)
{
  return OnLevel(state, object, RetesellatePolygons);
}

GameValue UVInto01(GameState *state, const GameValue &object)
{
  return OnLevel(state, object, ShiftUVInto01);
}

GameValue UVFromPoly(GameState *state, const GameValue &object)
{
  return OnLevel(state, object, ShiftUVFromPolygons);
}

} // namespace ObjToolHandlers
