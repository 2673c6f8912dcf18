// Handlers of the Selection group that change a selection value: single points and
// faces, many at once, and the set operations between two selections.
#include "modelscript/SelectionLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"

using namespace KorvaneLib;

namespace SelectionHandlers
{
namespace
{
// The value decides two things in ChangeOne: whether the index is held against the faces or the
// points, and which setter runs. A new face change must also be added to the test that sets faces
// there.
enum class Change
{
  SelectFace,
  UnselectFace,
  SelectPoint,
  UnselectPoint,
};

// The single point and face worker. The operand is an index, or [index, weight] for a
// weighted point.
GameValue ChangeOne(GameState *state, const GameValue &selection, Selection &sel, const GameValue &operand,
                    Change change)
{
  float index = operand.GetScalar();
  // A bare index selects at full weight. An array operand replaces both the index and the weight
  // below.
  float weight = 1.0f;
  if (operand.GetType() == GameArray)
  {
    const GameArrayType &items = operand.GetArray();
    // A short array is a type error and gives nil, while a bad index further down gives back the
    // selection. Items after the second are ignored.
    if (items.Size() < 2)
    {
      state->SetEvalError(EvalType);
      return GameValue();
    }
    index = items[0].GetScalar();
    weight = items[1].GetScalar();
  }
  bool faces = change == Change::SelectFace || change == Change::UnselectFace;
  const ObjectData &level = *sel.GetOwner();
  int i = IndexOperand(state, index, faces ? level.NFaces() : level.NPoints());
  // A negative result means there is no such face or point, so nothing is written.
  if (i < 0) return selection;
  switch (change)
  {
  case Change::SelectFace: sel.SetFaceSelected(i, 1); break;
  case Change::UnselectFace: sel.SetFaceSelected(i, 0); break;
  // The only case that uses the weight; for the others a pair is accepted and its second item
  // dropped. This setter takes the script's number, whereas SetPointWeightByte takes the stored
  // byte from 0 to 255, so their arguments can't be exchanged.
  case Change::SelectPoint: sel.SetPointWeight(i, weight); break;
  case Change::UnselectPoint: sel.SetPointWeightByte(i, 0); break;
  }
  return selection;
}

enum class SetOperation
{
  Add,
  Subtract,
  Union,
  Intersect,
};

// The set operations change the left selection, which they give back.
GameValue Combine(const GameValue &left, Selection &to, const Selection &from, SetOperation operation)
{
  switch (operation)
  {
  case SetOperation::Add: to += from; break;
  case SetOperation::Subtract: to -= from; break;
  case SetOperation::Union: to |= from; break;
  case SetOperation::Intersect: to &= from; break;
  }
  return left;
}
} // namespace

GameValue SelectFace(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index)
{
  return ChangeOne(state, selection, sel, index, Change::SelectFace);
}

GameValue UnselectFace(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index)
{
  return ChangeOne(state, selection, sel, index, Change::UnselectFace);
}

// The operand 3 gives point 3 the weight 1, and [3, 0.5] gives it 0.5.
GameValue SelectPoint(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index)
{
  return ChangeOne(state, selection, sel, index, Change::SelectPoint);
}

GameValue UnselectPoint(GameState *state, const GameValue &selection, Selection &sel, const GameValue &index)
{
  return ChangeOne(state, selection, sel, index, Change::UnselectPoint);
}

// Builds the [index, weight] operand that ChangeOne takes apart. Nothing is checked here; a bad
// index shows only when the pair is applied to a selection.
GameValue WeightPair(GameState *, const GameValue &index, const GameValue &weight)
{
  GameArrayType pair;
  pair.Add(index);
  pair.Add(weight);
  return GameValue(pair);
}

GameValue SelectAll(GameState *, const GameValue &selection, Selection &sel)
{
  sel.SelectAll();
  return selection;
}

GameValue UnselectAll(GameState *, const GameValue &selection, Selection &sel)
{
  sel.Clear();
  return selection;
}

GameValue SelectPointsFromFaces(GameState *, const GameValue &selection, Selection &sel)
{
  sel.SelectPointsFromFaces();
  return selection;
}

GameValue SelectFacesFromPoints(GameState *, const GameValue &selection, Selection &sel)
{
  sel.SelectFacesFromPoints();
  return selection;
}

GameValue SetPointsWeights(GameState *, const GameValue &selection, Selection &sel, const GameValue &weights)
{
  const GameArrayType &items = weights.GetArray();
  int count = sel.GetOwner()->NPoints();
  // Item i is the weight of point i, and the shorter side ends the loop. With 3 weights for 5
  // points the last two points keep their weights; with 5 weights for 3 points the last two
  // weights are ignored.
  for (int i = 0; i < items.Size() && i < count; ++i) sel.SetPointWeight(i, items[i].GetScalar());
  return selection;
}

GameValue SelectPoints(GameState *, const GameValue &selection, Selection &sel, const GameValue &indices)
{
  const GameArrayType &items = indices.GetArray();
  for (int k = 0; k < items.Size(); ++k)
  {
    // Unlike the single point command, this one skips an index outside the level without an error
    // and carries on. On a level of 4 points, [1.5, 9, -1] selects point 2 alone, as 1.5 rounds to
    // 2.
    int i = ScriptIndexBelow(items[k].GetScalar(), sel.GetOwner()->NPoints());
    // 255 is the full weight, the same as 1 in script numbers.
    if (i >= 0) sel.SetPointWeightByte(i, 255);
  }
  return selection;
}

GameValue SelectFaces(GameState *, const GameValue &selection, Selection &sel, const GameValue &indices)
{
  const GameArrayType &items = indices.GetArray();
  for (int k = 0; k < items.Size(); ++k)
  {
    // Rounds and skips as SelectPoints does, but against the face count. Repeated indices do no
    // harm, since the flag is just set again.
    int i = ScriptIndexBelow(items[k].GetScalar(), sel.GetOwner()->NFaces());
    if (i >= 0) sel.SetFaceSelected(i, 1);
  }
  return selection;
}

// The right value itself isn't needed, only its selection, which Combine takes as const and reads
// without changing it.
GameValue Add(GameState *, const GameValue &left, Selection &to, const GameValue &, Selection &from)
{
  return Combine(left, to, from, SetOperation::Add);
}

GameValue Subtract(GameState *, const GameValue &left, Selection &to, const GameValue &, Selection &from)
{
  return Combine(left, to, from, SetOperation::Subtract);
}

// Not interchangeable with Add: this reaches the |= of Selection and Add reaches +=, which are
// separate operators.
GameValue Union(GameState *, const GameValue &left, Selection &to, const GameValue &, Selection &from)
{
  return Combine(left, to, from, SetOperation::Union);
}

GameValue Intersect(GameState *, const GameValue &left, Selection &to, const GameValue &, Selection &from)
{
  return Combine(left, to, from, SetOperation::Intersect);
}

} // namespace SelectionHandlers
