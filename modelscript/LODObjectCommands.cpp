// Handlers of the command group "KvScriptLib::LODObjects". Each takes the model of its
// LODObject operand through GdLODObject::GetObjectRef and holds that reference for the
// call. Failures give false or the empty value; only getResolution reports an error.
#include "modelscript/LODObjectLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "modeltools/TexMerge.hpp"
#include "support/base/NumberText.hpp"

#include <algorithm>
#include <cfloat>

using namespace KorvaneLib;

namespace LODObjectHandlers
{
namespace
{
/// The value behind an operand whose type the overload choice has made LODObject.
GdLODObject &Value(const GameValue &model)
{
  // The cast is unchecked, so it holds only for operands whose type the record fixes. Array
  // elements need a checked cast, as in Merge.
  return *static_cast<GdLODObject *>(model.GetData());
}

// Wraps a level together with the model reference it belongs to. The index must already be in
// range.
GameValue LevelValue(LODObjectRef *ref, int index)
{
  return MakeGameValue<GdObjectData>(ref->GetObject().Level(index), ref);
}

/// Empties every variable of the current local spaces (the innermost and its parents)
/// that holds an ObjectData value of the level.
void ForgetLevelVariables(GameState *state, const ObjectData *level)
{
  GameVarSpace *space = state->GetLocalVariables();
  if (!space) return;
  space->ForEachVariable([level](GameVariable &var) {
    // The cast gives null for a variable without data or with another type, and those are passed
    // over. Only a variable's own value is compared, not the elements of an array.
    const GdObjectData *value = dynamic_cast<const GdObjectData *>(var._value.GetData());
    if (value && value->GetLevel() == level) var._value = GameValue();
  });
}
} // namespace

// The file name of the value changes only after a successful load, so a later save still goes to
// the old file when this fails.
GameValue LoadQ3M(GameState *, const GameValue &model, const GameValue &file)
{
  GdLODObject &value = Value(model);
  Ref<LODObjectRef> ref = value.GetObjectRef();
  Pathname path(file.GetString());
  // Read into a model of its own: a file that fails leaves the old model as it was.
  LODObject *loaded = new LODObject(0.0f);
  RString why;
  if (loaded->Load(path, &why) != 0)
  {
    delete loaded;
    ErrorMessage("loadQ3M: cannot load \"%s\": %s", path.GetFullPath(), why.Data());
    return GameValue(false);
  }
  // From here the reference has the new model, and this function must no longer delete it.
  ref->ReplaceModel(loaded);
  value.SetName(path);
  return GameValue(true);
}

// Takes an index: with three levels 0 to 2 are accepted, and 3 gives false with the active level
// unchanged.
GameValue SetActive(GameState *, const GameValue &model, const GameValue &index)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  int i = ScriptIndexBelow(index.GetScalar(), object.NLevels());
  if (i < 0) return GameValue(false);
  object.SetActiveLevel(i);
  return GameValue(true);
}

// Picks the level by its exact resolution instead of its index; no match leaves the active level
// alone.
GameValue SetActiveSpecial(GameState *, const GameValue &model, const GameValue &resolution)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  int i = object.FindLevelExact(resolution.GetScalar());
  if (i < 0) return GameValue(false);
  object.SetActiveLevel(i);
  return GameValue(true);
}

// Works on the active level. NaN and the infinities are refused before the model is touched; after
// that the answer is whatever ChangeResolution returns.
GameValue SetResolution(GameState *, const GameValue &model, const GameValue &resolution)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  float r = resolution.GetScalar();
  if (!IsLevelResolution(r))
  {
    char text[32];
    NumText::Format(text, sizeof(text), "%g", double(r));
    ErrorMessage("setResolution: %s is no resolution (a level's resolution is a finite number)", text);
    return GameValue(false);
  }
  return GameValue(object.ChangeResolution(object.ActiveLevel(), r));
}

GameValue GetObject(GameState *, const GameValue &model, const GameValue &index)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  int i = ScriptIndexBelow(index.GetScalar(), ref->GetObject().NLevels());
  if (i < 0) return GameValue();
  return LevelValue(ref.GetRef(), i);
}

// A model keeps at least one level, so deleting the last one gives false.
GameValue DeleteLevel(GameState *state, const GameValue &model, const GameValue &index)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  int i = ScriptIndexBelow(index.GetScalar(), object.NLevels());
  if (i < 0 || object.NLevels() <= 1) return GameValue(false);
  ObjectData *level = object.Level(i);
  // The order matters: variables and values must let go of the level while the pointer is still
  // good, and DeleteLevel comes last.
  ForgetLevelVariables(state, level);
  ref->EndLevel(level);
  object.DeleteLevel(i);
  return GameValue(true);
}

// No match gives the empty value instead of -1, which a script could take for an index.
GameValue FindLevel(GameState *, const GameValue &model, const GameValue &resolution)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  int i = ref->GetObject().FindLevel(resolution.GetScalar());
  if (i < 0) return GameValue();
  return GameValue(float(i));
}

GameValue GetResolution(GameState *state, const GameValue &model, const GameValue &index)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  int i = ScriptIndexBelow(index.GetScalar(), object.NLevels());
  if (i < 0)
  {
    state->SetEvalError(EvalForeign, "index is out of range");
    return GameValue();
  }
  return GameValue(object.Resolution(i));
}

GameValue FindLevelSpecial(GameState *, const GameValue &model, const GameValue &resolution)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  int i = ref->GetObject().FindLevelExact(resolution.GetScalar());
  if (i < 0) return GameValue();
  return GameValue(float(i));
}

// Copies the model into the left reference, so values that share this reference see the new
// content. The left value keeps its file name. Two values on one reference already hold the same
// model, and nothing is done.
GameValue Assign(GameState *, const GameValue &left, const GameValue &right)
{
  Ref<LODObjectRef> target = Value(left).GetObjectRef();
  Ref<LODObjectRef> source = Value(right).GetObjectRef();
  if (target != source) target->ReplaceModel(new LODObject(source->GetObject()));
  return left;
}

// The result shares the left value's model and differs only in its name: a change through one is
// seen through the other. CopyLODObject is the way to a separate model.
GameValue As(GameState *, const GameValue &model, const GameValue &file)
{
  GdLODObject &value = Value(model);
  Ref<LODObjectRef> ref = value.GetObjectRef();
  RString text = file.GetString();
  GdLODObject *named = new GdLODObject(ref.GetRef());
  // Wrapped at once, so that the new object has an owner before the path work below.
  GameValue result(named);
  // Relative to the left value's file name; without one, or on another drive, against
  // the current folder.
  Pathname name(text, value.GetName());
  if (name.IsNull()) name.SetPathName(text);
  named->SetName(name);
  return result;
}

// The array is [model, add missing, name, copy nearest]; elements past the fourth are ignored. A
// short array or a first element that is no LODObject sets a type error and returns the left model
// unchanged.
GameValue Merge(GameState *state, const GameValue &model, const GameValue &array)
{
  Ref<LODObjectRef> target = Value(model).GetObjectRef();
  const GameArrayType &items = array.GetArray();
  const GdLODObject *source = items.Size() >= 4 ? dynamic_cast<const GdLODObject *>(items[0].GetData()) : nullptr;
  if (!source)
  {
    state->SetEvalError(EvalType);
    return model;
  }
  Ref<LODObjectRef> from = source->GetObjectRef();
  bool addMissing = items[1].GetBool();
  RString name = items[2].GetString();
  bool copyNearest = items[3].GetBool();
  // A model merged into itself is merged from a copy: its levels are not read while
  // they grow.
  if (from == target) from = new LODObjectRef(*target);
  // An empty name is passed as null. The pointer comes from the local string, which has to live
  // until the call returns.
  target->GetObject().Merge(from->GetObject(), addMissing, name.IsEmpty() ? nullptr : name.Data(), copyNearest);
  return model;
}

GameValue MergeTextures(GameState *, const GameValue &model, const GameValue &file)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  TexMergeInfo info;
  // The description is loaded before the model is touched, so a failure returns the empty value
  // and changes nothing.
  if (info.Load(file.GetString()) != 0) return GameValue();
  return GameValue(MergeTexturesAllLevels(ref->GetObject(), info));
}

GameValue MergeMaterialsByTextures(GameState *, const GameValue &model, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  // The array type says nothing about its elements, so both are checked before they are read as
  // text. Exactly two are accepted.
  if (items.Size() != 2 || items[0].GetType() != GameString || items[1].GetType() != GameString) return GameValue();
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  TexMergeInfo info;
  if (info.Load(items[0].GetString()) != 0) return GameValue();
  RString root = items[1].GetString();
  return GameValue(MergeMaterialsAllLevels(ref->GetObject(), info, root));
}

// Copies the model into a reference of its own, so later changes to one do not reach the other. No
// file name is handed on.
GameValue CopyLODObject(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  return MakeGameValue<GdLODObject>(new LODObjectRef(*ref));
}

GameValue ActiveLevel(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  return GameValue(float(ref->GetObject().ActiveLevel()));
}

GameValue ActiveResolution(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  const LODObject &object = ref->GetObject();
  return GameValue(object.Resolution(object.ActiveLevel()));
}

GameValue OnProgressEvent(GameState *, const GameValue &)
{
  return GameValue();
}

// Elements stand in level order, so element i is the level that GetObject gives for i. Each one
// carries the model reference.
GameValue GetObjects(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  GameArrayType items;
  for (int i = 0; i < ref->GetObject().NLevels(); ++i) items.Add(LevelValue(ref.GetRef(), i));
  return GameValue(items);
}

GameValue GetResolutions(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  const LODObject &object = ref->GetObject();
  GameArrayType items;
  for (int i = 0; i < object.NLevels(); ++i) items.Add(GameValue(object.Resolution(i)));
  return GameValue(items);
}

GameValue GetActiveObject(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  return LevelValue(ref.GetRef(), ref->GetObject().ActiveLevel());
}

// The new level is one percent beyond the last: after 100 comes 101, after -100 comes -101. A last
// resolution of 0, or a model without levels, gives 0.
GameValue AddLevel(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  LODObject &object = ref->GetObject();
  // The sum is done in a wider type because one percent above the largest float would overflow
  // before the clamp could act.
  long double last = object.NLevels() > 0 ? object.Resolution(object.NLevels() - 1) : 0.0f;
  // Past the largest float the new level takes the largest one, and goes after the
  // levels that have it.
  long double next = std::clamp(last + last / 100.0L, -(long double)FLT_MAX, (long double)FLT_MAX);
  // A full model takes no further level and keeps its active one.
  int i = object.AddLevel(ObjectData(), float(next));
  if (i < 0) return GameValue();
  // Uses the index AddLevel returned, since the new level need not be the last one.
  object.SetActiveLevel(i);
  return LevelValue(ref.GetRef(), i);
}

GameValue Count(GameState *, const GameValue &model)
{
  Ref<LODObjectRef> ref = Value(model).GetObjectRef();
  return GameValue(float(ref->GetObject().NLevels()));
}

// Needs a name first, as there is no file operand.
GameValue Save(GameState *, const GameValue &model)
{
  GdLODObject &value = Value(model);
  if (!value.HasName())
  {
    ErrorMessage("save: the model has no file name (loadQ3M or \"as\" gives it one)");
    return GameValue(false);
  }
  Ref<LODObjectRef> ref = value.GetObjectRef();
  LODObject &object = ref->GetObject();
  // Normals are recalculated in the model itself, so they stay changed even when the write fails.
  for (int i = 0; i < object.NLevels(); ++i) object.Level(i)->RecalcNormals();
  RString why;
  if (object.Save(value.GetName(), &why) == 0) return GameValue(true);
  ErrorMessage("save: cannot save \"%s\": %s", value.GetName().GetFullPath(), why.Data());
  return GameValue(false);
}

GameValue NameOf(GameState *, const GameValue &model)
{
  return GameValue(Value(model).GetString());
}

GameValue NewLODObject(GameState *)
{
  return MakeGameValue<GdLODObject>();
}

} // namespace LODObjectHandlers
