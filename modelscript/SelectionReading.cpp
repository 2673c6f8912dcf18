// Handlers of the Selection group that read a selection: whether faces and points are
// selected, weights, the selected indices, counts and the centre.
#include "modelscript/SelectionLibrary.hpp"

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelOperands.hpp"

using namespace KorvaneLib;

namespace SelectionHandlers
{
GameValue IsFaceSelected(GameState *state, const GameValue &, Selection &sel, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), sel.GetOwner()->NFaces(), FaceIndexOutOfRangeError);
  if (i < 0) return GameValue();
  return GameValue(sel.FaceSelected(i));
}

GameValue IsPointSelected(GameState *state, const GameValue &, Selection &sel, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), sel.GetOwner()->NPoints(), PointIndexOutOfRangeError);
  if (i < 0) return GameValue();
  return GameValue(sel.PointSelected(i));
}

GameValue Weight(GameState *state, const GameValue &, Selection &sel, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), sel.GetOwner()->NPoints(), PointIndexOutOfRangeError);
  if (i < 0) return GameValue();
  return GameValue(WeightNumber(sel.PointWeight(i)));
}

// A level may hold more points or faces than an array holds items: such a list is
// refused as every array past the limit is.
GameValue GetPointWeights(GameState *state, const GameValue &, Selection &sel)
{
  if (!CoreHandlers::ArrayFits(state, sel.GetOwner()->NPoints())) return GameValue();
  GameArrayType weights;
  for (int i = 0; i < sel.GetOwner()->NPoints(); ++i) weights.Add(GameValue(WeightNumber(sel.PointWeight(i))));
  return GameValue(weights);
}

GameValue GetSelectedFaces(GameState *state, const GameValue &, Selection &sel)
{
  GameArrayType faces;
  for (int i = 0; i < sel.GetOwner()->NFaces(); ++i)
    if (sel.FaceSelected(i)) faces.Add(GameValue(float(i)));
  if (!CoreHandlers::ArrayFits(state, faces.Size())) return GameValue();
  return GameValue(faces);
}

GameValue GetSelectedPoints(GameState *state, const GameValue &, Selection &sel)
{
  GameArrayType points;
  for (int i = 0; i < sel.GetOwner()->NPoints(); ++i)
    if (sel.PointSelected(i)) points.Add(GameValue(float(i)));
  if (!CoreHandlers::ArrayFits(state, points.Size())) return GameValue();
  return GameValue(points);
}

GameValue CountFaces(GameState *, const GameValue &, Selection &sel)
{
  return GameValue(float(sel.NFaces()));
}

GameValue CountPoints(GameState *, const GameValue &, Selection &sel)
{
  return GameValue(float(sel.NPoints()));
}

GameValue CenterOf(GameState *, const GameValue &, Selection &sel)
{
  return PointValue(sel.GetCenter());
}

} // namespace SelectionHandlers
