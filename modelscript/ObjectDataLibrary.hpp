#pragma once
// The command group "KvScriptLib::ObjectData": the types ObjectData and FaceT and the
// group's binary and unary command records, in their registration order.
//
// Every command reaches its level through the operand's GetLevel (ModelOperands.hpp):
// on a level that has gone it fails with FOREIGN "Level does not exist" and its failure
// result, and on a FaceT whose index its level no longer holds with FOREIGN "Face index
// out of range".

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The types ObjectData and FaceT, then the binary and unary records.
extern const CommandLibrary ObjectDataLibrary;

namespace ObjectDataHandlers
{
// Points and iteration (ObjectDataPoints.cpp).
GameValue CountFaces(GameState *state, const GameValue &object);
GameValue CountPoints(GameState *state, const GameValue &object);
GameValue SetPoint(GameState *state, const GameValue &object, const GameValue &array);
GameValue GetPoint(GameState *state, const GameValue &object, const GameValue &index);
GameValue AddPoint(GameState *state, const GameValue &object, const GameValue &vector);
GameValue ForEachPoint(GameState *state, const GameValue &object, const GameValue &array);
GameValue ForEachFace(GameState *state, const GameValue &object, const GameValue &array);

// Faces (ObjectDataFaces.cpp).
GameValue Face(GameState *state, const GameValue &object, const GameValue &index);
GameValue AddFace(GameState *state, const GameValue &object);
GameValue GetVertices(GameState *state, const GameValue &face);
GameValue SetVertices(GameState *state, const GameValue &face, const GameValue &array);
GameValue SetTexture(GameState *state, const GameValue &face, const GameValue &name);
GameValue GetTexture(GameState *state, const GameValue &face);
GameValue SetMaterial(GameState *state, const GameValue &face, const GameValue &name);
GameValue GetMaterial(GameState *state, const GameValue &face);
GameValue SetUVSet(GameState *state, const GameValue &face, const GameValue &array);
GameValue GetUVSet(GameState *state, const GameValue &face);

// Flag words (ObjectDataFlags.cpp).
GameValue SetFaceFlags(GameState *state, const GameValue &face, const GameValue &array);
GameValue GetFaceFlags(GameState *state, const GameValue &face, const GameValue &flags);
GameValue SetPointFlags(GameState *state, const GameValue &object, const GameValue &array);
GameValue GetPointFlags(GameState *state, const GameValue &object, const GameValue &array);
GameValue GetPointFlagsStr(GameState *state, const GameValue &object, const GameValue &index);
GameValue GetFaceFlagsStr(GameState *state, const GameValue &object, const GameValue &index);

// Copies, merges, sharp edges and proxies (ObjectDataEdits.cpp).
GameValue Assign(GameState *state, const GameValue &target, const GameValue &source);
GameValue CopyLevel(GameState *state, const GameValue &object);
GameValue OwnerOf(GameState *state, const GameValue &object);
GameValue MergeObject(GameState *state, const GameValue &target, const GameValue &source);
GameValue MergeObjectNamed(GameState *state, const GameValue &target, const GameValue &array);
GameValue SharpEdges(GameState *state, const GameValue &object, const GameValue &pairs);
GameValue SmoothEdges(GameState *state, const GameValue &object, const GameValue &pairs);
GameValue TestSharpEdges(GameState *state, const GameValue &object, const GameValue &pairs);
GameValue CreateProxy(GameState *state, const GameValue &object, const GameValue &array);
GameValue SelectionToProxy(GameState *state, const GameValue &object, const GameValue &array);

// Named properties, masses and UV sets (ObjectDataProperties.cpp).
GameValue SetProperty(GameState *state, const GameValue &object, const GameValue &array);
GameValue GetProperty(GameState *state, const GameValue &object, const GameValue &name);
GameValue Properties(GameState *state, const GameValue &object);
GameValue GetPointMass(GameState *state, const GameValue &object, const GameValue &index);
GameValue SetPointMass(GameState *state, const GameValue &object, const GameValue &array);
GameValue MassCenterOf(GameState *state, const GameValue &object);
GameValue IsUVSet(GameState *state, const GameValue &object, const GameValue &id);
GameValue SetActiveUVSet(GameState *state, const GameValue &object, const GameValue &id);
GameValue DeleteUVSet(GameState *state, const GameValue &object, const GameValue &id);
GameValue ChangeIdOfActiveUVSet(GameState *state, const GameValue &object, const GameValue &id);
GameValue GetUVSetList(GameState *state, const GameValue &object);
GameValue GetActiveUVSet(GameState *state, const GameValue &object);

// Animation phases and RTM files (ObjectDataAnimation.cpp).
GameValue CountAnimations(GameState *state, const GameValue &object);
GameValue GetAnimPoint(GameState *state, const GameValue &object, const GameValue &array);
GameValue SetAnimPoint(GameState *state, const GameValue &object, const GameValue &array);
GameValue FrameFromTime(GameState *state, const GameValue &object, const GameValue &time);
GameValue TimeFromFrame(GameState *state, const GameValue &object, const GameValue &frame);
GameValue SetFrameTime(GameState *state, const GameValue &object, const GameValue &array);
GameValue AddAnimFrame(GameState *state, const GameValue &object, const GameValue &time);
GameValue DeleteAnimFrame(GameState *state, const GameValue &object, const GameValue &frame);
GameValue SetActiveFrame(GameState *state, const GameValue &object, const GameValue &frame);
GameValue DeleteAllFrames(GameState *state, const GameValue &object);
GameValue UpdateActiveFrame(GameState *state, const GameValue &object);
GameValue GetActiveFrame(GameState *state, const GameValue &object);
GameValue CopyFrame(GameState *state, const GameValue &object, const GameValue &array);
GameValue NormAnimation(GameState *state, const GameValue &object);
GameValue ExportRTMFile(GameState *state, const GameValue &object, const GameValue &name);
GameValue ImportRTMFile(GameState *state, const GameValue &object, const GameValue &name);

// The runtime routines (ObjectDataRuntime.cpp).
GameValue CallRuntime(GameState *state, const GameValue &object, const GameValue &name);
} // namespace ObjectDataHandlers
