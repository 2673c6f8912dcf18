// Handlers of the ObjectData group that copy and merge levels, mark sharp edges and
// make proxies.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
/// The point index pairs of a sharp-edge operand [a0, b0, a1, b1, ...] (an odd last
/// element is left out); false, with FOREIGN "Index out of range" reported, when an
/// index lies outside the level's points.
bool EdgePairs(GameState *state, const ObjectData &level, const GameValue &pairs, AutoArray<SharpEdge> &out)
{
  const GameArrayType &items = pairs.GetArray();
  for (int k = 0; k + 1 < items.Size(); k += 2)
  {
    SharpEdge edge;
    edge.first = ScriptIndexBelow(items[k].GetScalar(), level.NPoints());
    edge.second = ScriptIndexBelow(items[k + 1].GetScalar(), level.NPoints());
    if (edge.first < 0 || edge.second < 0)
    {
      state->SetEvalError(EvalForeign, IndexOutOfRangeError);
      return false;
    }
    out.Add(edge);
  }
  return true;
}
} // namespace

GameValue Assign(GameState *, const GameValue &target, ObjectData &to, const GameValue &, ObjectData &from)
{
  if (&to != &from)
  {
    to.ClearNamedSelectionsAndProperties();
    to.CopyFrom(from);
  }
  return target;
}

// A new model whose one level, of resolution 1, is a copy of the level.
GameValue CopyLevel(GameState *, const GameValue &, ObjectData &level)
{
  Ref<LODObjectRef> ref = new LODObjectRef;
  LODObject &model = ref->GetObject();
  model.AddLevel(level, 1.0f);
  model.DeleteLevel(0);
  model.SetActiveLevel(0);
  return MakeGameValue<GdObjectData>(model.Level(0), ref.GetRef());
}

GameValue OwnerOf(GameState *, const GameValue &object, ObjectData &)
{
  return MakeGameValue<GdLODObject>(ObjectDataValue(object).GetHolder());
}

// A level merged into itself is merged from a copy: it is not read while it grows.
GameValue MergeObject(GameState *, const GameValue &target, ObjectData &to, const GameValue &, ObjectData &from)
{
  if (&to == &from) to.Merge(ObjectData(from));
  else to.Merge(from);
  return target;
}

GameValue MergeObjectNamed(GameState *state, const GameValue &target, ObjectData &to, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 2 || items[0].GetType() != GameObjectData || items[1].GetType() != GameString)
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  ObjectData *from = LevelOf(state, items[0]);
  if (!from) return GameValue();
  RString name = items[1].GetString();
  const char *selection = name.IsEmpty() ? nullptr : name.Data();
  if (&to == from) to.Merge(ObjectData(*from), selection);
  else to.Merge(*from, selection);
  return target;
}

GameValue SharpEdges(GameState *state, const GameValue &object, ObjectData &level, const GameValue &pairs)
{
  AutoArray<SharpEdge> edges;
  if (!EdgePairs(state, level, pairs, edges)) return GameValue();
  for (const SharpEdge &edge : edges) level.AddSharpEdge(edge.first, edge.second);
  return object;
}

GameValue SmoothEdges(GameState *state, const GameValue &object, ObjectData &level, const GameValue &pairs)
{
  AutoArray<SharpEdge> edges;
  if (!EdgePairs(state, level, pairs, edges)) return GameValue();
  for (const SharpEdge &edge : edges) level.RemoveSharpEdge(edge.first, edge.second);
  return object;
}

// 1 when every pair is sharp, -1 when every pair is smooth, 0 for a mix or no pair.
GameValue TestSharpEdges(GameState *state, const GameValue &, ObjectData &level, const GameValue &pairs)
{
  AutoArray<SharpEdge> edges;
  if (!EdgePairs(state, level, pairs, edges)) return GameValue();
  bool sharp = false, smooth = false;
  for (const SharpEdge &edge : edges)
  {
    if (level.FindSharpEdge(edge.first, edge.second) >= 0) sharp = true;
    else smooth = true;
  }
  return GameValue(sharp && !smooth ? 1.0f : smooth && !sharp ? -1.0f : 0.0f);
}

GameValue CreateProxy(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 2 || items[0].GetType() != GameString || !IsPointArray(items[1]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  Vector3P pin = PointOf(items[1].GetArray());
  if (!InsertProxy(level, items[0].GetString(), &pin, nullptr))
  {
    // The triangle stays; without its selection it is no proxy: nil says so.
    ErrorMessage("createProxy: no proxy selection for %s: its %d numbers or the level's %d named selections are "
                 "all taken",
                 items[0].GetString().Data(), MaxProxyNumber, MaxNamedSelections);
    return GameValue();
  }
  return object;
}

// The named selection moves into a model of its own, placed relative to the pin, and a
// proxy triangle of the proxy name takes its place at the pin.
GameValue SelectionToProxy(GameState *state, const GameValue &, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 3 || items[0].GetType() != GameString || items[1].GetType() != GameString ||
      !IsPointArray(items[2]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  RString name = items[0].GetString();
  RString proxyName = items[1].GetString();
  Vector3P pin = PointOf(items[2].GetArray());

  Ref<LODObjectRef> ref = new LODObjectRef;
  ObjectData *part = ref->GetObject().Level(0);
  *part = level;
  const NamedSelection *named = part->GetNamedSelectionByName(name);
  if (!named)
  {
    state->SetEvalError(EvalForeign, "Selection was not found");
    return GameValue();
  }
  // A copy: cropping deletes the named selections it leaves empty.
  Selection kept(*named);
  CropSelection(*part, &kept);
  for (ObjPoint &point : part->Points()) point.SetPosition(point.Position() - pin);

  if (NamedSelection *own = level.GetNamedSelectionByName(name))
  {
    level.DeleteSelected(own);
    level.DeleteNamedSelection(name);
  }
  InsertProxy(level, proxyName, &pin, nullptr);
  return MakeGameValue<GdObjectData>(part, ref.GetRef());
}

} // namespace ObjectDataHandlers
