// Handlers of the ObjectData group on faces: FaceT values, vertices, names and texture
// coordinates. Each reads and writes through a face accessor on the value's level.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modellib/FaceT.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "support/base/AppFrame.hpp"

using namespace KorvaneLib;

namespace ObjectDataHandlers
{

GameValue Face(GameState *, const GameValue &object, ObjectData &level, const GameValue &index)
{
  int i = ScriptIndexBelow(index.GetScalar(), level.NFaces());
  if (i < 0) return GameValue();
  return MakeGameValue<GdFaceT>(&level, ObjectDataValue(object).GetHolder(), i);
}

GameValue AddFace(GameState *, const GameValue &, ObjectData &level)
{
  return GameValue(float(level.ReserveFaces(1)));
}

GameValue GetVertices(GameState *, const GameValue &face, ObjectData &level)
{
  const ObjFace &record = level.Face(FaceValue(face).GetIndex());
  GameArrayType items;
  for (int k = 0; k < UsedVertexCount(record); ++k) items.Add(GameValue(float(record.vs[k].point)));
  return GameValue(items);
}

// Every element is checked before the face changes: a face never names a point that
// the level does not hold. A wrong count is no evaluator error (nil says it), but the
// debugger output tells what the command wants.
GameValue SetVertices(GameState *state, const GameValue &face, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() < 3 || items.Size() > MaxFaceVertices)
  {
    ErrorMessage("setVertices: a face takes 3 or %d point numbers, not %d; the face is left as it was",
                 MaxFaceVertices, items.Size());
    return GameValue();
  }
  int points[MaxFaceVertices];
  for (int k = 0; k < items.Size(); ++k)
  {
    if (!IsNumber(items[k]))
    {
      RString found = items[k].IsNil() ? RString("nil") : state->GetTypeName(items[k].GetType());
      state->SetEvalError(EvalType,
                          RString::Format("vertex %d: %s given where a point number is expected", k, found.Data()));
      return GameValue();
    }
    points[k] = ScriptIndexBelow(items[k].GetScalar(), level.NPoints());
    if (points[k] < 0)
    {
      state->SetEvalError(EvalDim, RString::Format("setVertices: point %s does not exist; the level has %d",
                                                   items[k].GetText().Data(), level.NPoints()));
      return GameValue();
    }
  }
  FaceT accessor(&level, FaceValue(face).GetIndex());
  accessor.SetN(items.Size());
  for (int k = 0; k < items.Size(); ++k) accessor.SetPoint(k, points[k]);
  return face;
}

namespace
{

/// A face name longer than a model file holds is refused with an error the script sees.
bool NameFitsModelFile(GameState *state, const char *kind, const GameValue &name)
{
  int length = name.GetString().GetLength();
  if (length <= MaxFaceNameLength) return true;
  state->SetEvalError(EvalForeign, RString::Format("%s name of %d characters; a model file holds at most %d", kind,
                                                   length, MaxFaceNameLength));
  return false;
}

} // namespace

GameValue SetTexture(GameState *state, const GameValue &face, ObjectData &level, const GameValue &name)
{
  if (!NameFitsModelFile(state, "Texture", name)) return GameValue();
  FaceT(&level, FaceValue(face).GetIndex()).SetTexture(name.GetString());
  return face;
}

GameValue GetTexture(GameState *, const GameValue &face, ObjectData &level)
{
  return GameValue(RString(FaceT(&level, FaceValue(face).GetIndex()).GetTexture().Data()));
}

GameValue SetMaterial(GameState *state, const GameValue &face, ObjectData &level, const GameValue &name)
{
  if (!NameFitsModelFile(state, "Material", name)) return GameValue();
  FaceT(&level, FaceValue(face).GetIndex()).SetMaterial(name.GetString());
  return face;
}

GameValue GetMaterial(GameState *, const GameValue &face, ObjectData &level)
{
  return GameValue(RString(FaceT(&level, FaceValue(face).GetIndex()).GetMaterial().Data()));
}

GameValue SetUVSet(GameState *, const GameValue &face, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  FaceT accessor(&level, FaceValue(face).GetIndex());
  // Missing elements read 0, as an empty value does.
  auto number = [&items](int k) { return k < items.Size() ? items[k].GetScalar() : 0.0f; };
  for (int k = 0; k < UsedVertexCount(accessor.Record()); ++k) accessor.SetUV(k, number(2 * k), number(2 * k + 1));
  return face;
}

GameValue GetUVSet(GameState *, const GameValue &face, ObjectData &level)
{
  FaceT accessor(&level, FaceValue(face).GetIndex());
  GameArrayType items;
  for (int k = 0; k < UsedVertexCount(accessor.Record()); ++k)
  {
    UVPair uv = accessor.GetUV(k);
    items.Add(GameValue(uv.u));
    items.Add(GameValue(uv.v));
  }
  return GameValue(items);
}

} // namespace ObjectDataHandlers
