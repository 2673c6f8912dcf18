#pragma once
// The command group "StringsArrays": indexing and slicing with "@", searches, character
// codes, number conversions, escapes, paths and sortBy. Its records are in
// StringsRecords.cpp, its handlers by theme in Strings<Theme>.cpp; every handler
// reports through GameState::SetEvalError and returns a neutral value.

#include "El/Evaluator/CommandRecords.hpp"

class GameState;

/// The binary, then the unary records.
extern const CommandLibrary StringsLibrary;

namespace StringsHandlers
{
// Indexing and slicing (StringsSlicing.cpp)
GameValue ArrayAt(GameState *state, const GameValue &array, const GameValue &index);
GameValue StringAt(GameState *state, const GameValue &text, const GameValue &index);
GameValue ArraySlice(GameState *state, const GameValue &array, const GameValue &range);
GameValue StringSlice(GameState *state, const GameValue &text, const GameValue &range);

// Texts (StringsText.cpp)
GameValue Find(GameState *state, const GameValue &text, const GameValue &part);
GameValue FindNoCase(GameState *state, const GameValue &text, const GameValue &part);
GameValue StrCmp(GameState *state, const GameValue &a, const GameValue &b);
GameValue Count(GameState *state, const GameValue &text);
GameValue CEsc(GameState *state, const GameValue &text);
GameValue Chr(GameState *state, const GameValue &code);
GameValue Asc(GameState *state, const GameValue &text);
GameValue SplitPath(GameState *state, const GameValue &path);
GameValue Val(GameState *state, const GameValue &text);
GameValue FromHex(GameState *state, const GameValue &text);
GameValue ToHex(GameState *state, const GameValue &number);
GameValue ToLower(GameState *state, const GameValue &text);
GameValue ToUpper(GameState *state, const GameValue &text);

// Sorting (StringsSorting.cpp)
GameValue SortBy(GameState *state, const GameValue &array, const GameValue &code);
} // namespace StringsHandlers
