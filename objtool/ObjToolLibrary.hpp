#pragma once
// The command group "KvScripts::ObjToolJoinProxy": the proxy and polygon tools for
// scripts. It registers no type of its own; every binary record has priority 4.
//
// Operand conventions of the handlers: an ObjectData operand stands for its level, a
// Selection operand for its selection and that selection's level. Array elements are
// read by position through their string, number or truth readings (a missing element
// reads as the empty text, 0 or false); too short an array gives the command's fixed
// result and does nothing. Proxy names are looked up among the named selections of the
// level by exact name; a name that names none is passed on as missing. No handler
// reports an evaluator error of its own: failures show in the results.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;
namespace KorvaneLib
{
class ObjectData;
class Selection;
} // namespace KorvaneLib

/// The binary records, then the unary ones.
extern const CommandLibrary ObjToolLibrary;

namespace ObjToolHandlers
{
using KorvaneLib::ObjectData;
using KorvaneLib::Selection;

// Proxy models merged and grouped (ObjToolProxies.cpp).
GameValue CreateLODObject(GameState *state, const GameValue &object, const GameValue &array);
GameValue CreateProxyGroups(GameState *state, const GameValue &object, const GameValue &array);
GameValue CreateProxiesFromGroups(GameState *state, const GameValue &object, const GameValue &array);
GameValue GetProxies(GameState *state, const GameValue &selection, Selection &sel);
// Double polygons, UV shifts, proxy models centred, the shadow level (ObjToolPolygons.cpp).
GameValue CenterProxies(GameState *state, const GameValue &object, const GameValue &arguments);
GameValue ShadowLod(GameState *state, const GameValue &object, ObjectData &level, const GameValue &split);
GameValue SelectDoublePolyWithTexture(GameState *state, const GameValue &selection, Selection &sel,
                                      const GameValue &fragment);
GameValue CleanDoublePoly(GameState *state, const GameValue &object, ObjectData &level);
GameValue SelectDoublePoly(GameState *state, const GameValue &selection, Selection &sel);
GameValue SimplifyPoly(GameState *state, const GameValue &object, ObjectData &level);
GameValue UVInto01(GameState *state, const GameValue &object, ObjectData &level);
GameValue UVFromPoly(GameState *state, const GameValue &object, ObjectData &level);
// Texture renames, instance and part parameter files, houses (ObjToolHouses.cpp).
GameValue MaterialChanges(GameState *state, const GameValue &left, ObjectData &a, const GameValue &right,
                          ObjectData &b);
GameValue InstParamFile(GameState *state, const GameValue &object, const GameValue &args);
GameValue BreakableHouse(GameState *state, const GameValue &object, const GameValue &args);
GameValue InstPartParamFile(GameState *state, const GameValue &args);
GameValue UnbreakableHouse(GameState *state, const GameValue &args);
} // namespace ObjToolHandlers
