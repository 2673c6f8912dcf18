#pragma once
// The command group "KvScriptLib::ObjectData": the types ObjectData and FaceT and the
// group's binary and unary command records, in their registration order.
//
// Every handler receives the level of its ObjectData or FaceT operand from the record's
// adapter (OnLevel, OnFaceLevel of ModelOperands.hpp): on a level that has gone the
// command fails with FOREIGN "Level does not exist" and its failure result, and on a
// FaceT whose index its level no longer holds with FOREIGN "Face index out of range".

#include "El/Evaluator/CommandRecords.hpp"

#include <vector>

class GameState;
namespace KorvaneLib
{
class ObjectData;
} // namespace KorvaneLib

/// The types ObjectData and FaceT, then the binary and unary records.
extern const CommandLibrary ObjectDataLibrary;

namespace ObjectDataHandlers
{
using KorvaneLib::ObjectData;

// Points and iteration (ObjectDataPoints.cpp).
GameValue CountFaces(GameState *state, const GameValue &object, ObjectData &level);
GameValue CountPoints(GameState *state, const GameValue &object, ObjectData &level);
GameValue SetPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue GetPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &index);
GameValue AddPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &vector);
GameValue ForEachPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue ForEachFace(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);

// Faces (ObjectDataFaces.cpp).
GameValue Face(GameState *state, const GameValue &object, ObjectData &level, const GameValue &index);
GameValue AddFace(GameState *state, const GameValue &object, ObjectData &level);
GameValue GetVertices(GameState *state, const GameValue &face, ObjectData &level);
GameValue SetVertices(GameState *state, const GameValue &face, ObjectData &level, const GameValue &array);
GameValue SetTexture(GameState *state, const GameValue &face, ObjectData &level, const GameValue &name);
GameValue GetTexture(GameState *state, const GameValue &face, ObjectData &level);
GameValue SetMaterial(GameState *state, const GameValue &face, ObjectData &level, const GameValue &name);
GameValue GetMaterial(GameState *state, const GameValue &face, ObjectData &level);
GameValue SetUVSet(GameState *state, const GameValue &face, ObjectData &level, const GameValue &array);
GameValue GetUVSet(GameState *state, const GameValue &face, ObjectData &level);

// Flag words (ObjectDataFlags.cpp).
GameValue SetFaceFlags(GameState *state, const GameValue &face, ObjectData &level, const GameValue &array);
GameValue GetFaceFlags(GameState *state, const GameValue &face, ObjectData &level, const GameValue &flags);
GameValue SetPointFlags(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue GetPointFlags(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue GetPointFlagsStr(GameState *state, const GameValue &object, ObjectData &level, const GameValue &index);
GameValue GetFaceFlagsStr(GameState *state, const GameValue &object, ObjectData &level, const GameValue &index);

// Copies, merges, sharp edges and proxies (ObjectDataEdits.cpp).
GameValue Assign(GameState *state, const GameValue &target, ObjectData &to, const GameValue &source, ObjectData &from);
GameValue CopyLevel(GameState *state, const GameValue &object, ObjectData &level);
GameValue OwnerOf(GameState *state, const GameValue &object, ObjectData &level);
GameValue MergeObject(GameState *state, const GameValue &target, ObjectData &to, const GameValue &source,
                      ObjectData &from);
GameValue MergeObjectNamed(GameState *state, const GameValue &target, ObjectData &to, const GameValue &array);
GameValue SharpEdges(GameState *state, const GameValue &object, ObjectData &level, const GameValue &pairs);
GameValue SmoothEdges(GameState *state, const GameValue &object, ObjectData &level, const GameValue &pairs);
GameValue TestSharpEdges(GameState *state, const GameValue &object, ObjectData &level, const GameValue &pairs);
GameValue CreateProxy(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue SelectionToProxy(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);

// Named properties, masses and UV sets (ObjectDataProperties.cpp).
GameValue SetProperty(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue GetProperty(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
GameValue Properties(GameState *state, const GameValue &object, ObjectData &level);
GameValue GetPointMass(GameState *state, const GameValue &object, ObjectData &level, const GameValue &index);
GameValue SetPointMass(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue MassCenterOf(GameState *state, const GameValue &object, ObjectData &level);
GameValue IsUVSet(GameState *state, const GameValue &object, ObjectData &level, const GameValue &id);
GameValue SetActiveUVSet(GameState *state, const GameValue &object, ObjectData &level, const GameValue &id);
GameValue DeleteUVSet(GameState *state, const GameValue &object, ObjectData &level, const GameValue &id);
GameValue ChangeIdOfActiveUVSet(GameState *state, const GameValue &object, ObjectData &level, const GameValue &id);
GameValue GetUVSetList(GameState *state, const GameValue &object, ObjectData &level);
GameValue GetActiveUVSet(GameState *state, const GameValue &object, ObjectData &level);

// Animation phases and RTM files (ObjectDataAnimation.cpp).
GameValue CountAnimations(GameState *state, const GameValue &object, ObjectData &level);
GameValue GetAnimPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue SetAnimPoint(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue FrameFromTime(GameState *state, const GameValue &object, ObjectData &level, const GameValue &time);
GameValue TimeFromFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &frame);
GameValue SetFrameTime(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue AddAnimFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &time);
GameValue DeleteAnimFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &frame);
GameValue SetActiveFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &frame);
GameValue DeleteAllFrames(GameState *state, const GameValue &object, ObjectData &level);
GameValue UpdateActiveFrame(GameState *state, const GameValue &object, ObjectData &level);
GameValue GetActiveFrame(GameState *state, const GameValue &object, ObjectData &level);
GameValue CopyFrame(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array);
GameValue NormAnimation(GameState *state, const GameValue &object, ObjectData &level);
GameValue ExportRTMFile(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
GameValue ImportRTMFile(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);

// The runtime routines (ObjectDataRuntime.cpp).
GameValue CallRuntime(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name);
/// The routines' names as callRuntime tries them, in order and in lower case. A name that
/// ends in a blank ("autosharp ") takes a number after it, the routine's parameter.
const std::vector<const char *> &RuntimeRoutineNames();
} // namespace ObjectDataHandlers
