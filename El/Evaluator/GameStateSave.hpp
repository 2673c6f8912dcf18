#pragma once
// Saving and loading script state through a config archive: values, types, variables,
// variable spaces and namespaces. The same code saves and loads; the archive's saving
// flag decides the direction. Loading runs in two passes: pass 1 creates and fills, pass
// 2 checks counts and names and completes. The archive's parameters must be the
// GameState when loading.
//
// Every routine returns the first non-zero error code it meets (the class database's
// no-entry code for a missing sub-class, 3 for a mismatch found in pass 2 or a count that
// the archive cannot hold) and reports its own failed step.

#include "El/Evaluator/GameVariables.hpp"
#include "El/ParamArchive/ParamArchive.hpp"

/// The code of a damaged or mismatching archive.
constexpr int GameStateArchiveMismatch = 3;

/// A value as class name holding class "data"; an empty value saves as a nothing value
/// and a loaded nothing value leaves the handle empty.
int SerializeGameValue(ParamArchive &ar, const char *name, GameValue &value, int minVersion);
/// A type as class name holding the array "type" of its members' names.
int SerializeGameType(ParamArchive &ar, const char *name, GameType &type, int minVersion);
/// An array of values as class name: "items", then "Item0", "Item1", ...
int SerializeGameArray(ParamArchive &ar, const char *name, GameArrayType &array, int minVersion);
/// The variables of a space, or of a namespace, as class "Variables".
int SerializeVariables(ParamArchive &ar, GameVarSpace &space);
int SerializeVariables(ParamArchive &ar, GameDataNamespace &ns);

/// The NAMESPACE type's create function: the existing namespace named by the archive's
/// "name", or null.
GameData *CreateNamespaceFromArchive(ParamArchive *ar);
