/*
 * Gives the command tables one family of signatures to point at: the state first, then one
 * GameValue per operand, and a GameValue back. Operands arrive by const reference, yet SortBy
 * still changes the caller's array, because it writes through the data that every handle of the
 * array shares.
 */
#pragma once
// Handlers of the command groups "StringsArrays" and "PreprocCmd". Every handler
// reports through GameState::SetEvalError and returns a neutral value.

#include "El/Evaluator/GameValue.hpp"

class GameState;

namespace StringsHandlers
{
// Indexing and slicing (Slicing.cpp)
GameValue ArrayAt(GameState *state, const GameValue &array, const GameValue &index);
GameValue StringAt(GameState *state, const GameValue &text, const GameValue &index);
GameValue ArraySlice(GameState *state, const GameValue &array, const GameValue &range);
// A "from" before the start is clamped to 0, while one at or past the end gives nil: on "Hello",
// [-9,2] gives "He" and [5] gives nil.
GameValue StringSlice(GameState *state, const GameValue &text, const GameValue &range);

// Texts (TextCommands.cpp)
GameValue Find(GameState *state, const GameValue &text, const GameValue &part);
GameValue FindNoCase(GameState *state, const GameValue &text, const GameValue &part);
GameValue StrCmp(GameState *state, const GameValue &a, const GameValue &b);
GameValue Count(GameState *state, const GameValue &text);
GameValue CEsc(GameState *state, const GameValue &text);
GameValue Chr(GameState *state, const GameValue &code);
// The byte is read as signed, so byte 200 gives -56; Chr keeps the low 8 bits and turns -56 back
// into byte 200.
GameValue Asc(GameState *state, const GameValue &text);
GameValue SplitPath(GameState *state, const GameValue &path);
GameValue Val(GameState *state, const GameValue &text);
GameValue FromHex(GameState *state, const GameValue &text);
GameValue ToHex(GameState *state, const GameValue &number);
GameValue ToLower(GameState *state, const GameValue &text);
GameValue ToUpper(GameState *state, const GameValue &text);

// Sorting (SortBy.cpp)
GameValue SortBy(GameState *state, const GameValue &array, const GameValue &code);

// Preprocessor and text files (PreprocCommands.cpp)
GameValue PreprocFile(GameState *state, const GameValue &name, const GameValue &code);
GameValue ReadTextFile(GameState *state, const GameValue &name);
GameValue PreprocError(GameState *state);
GameValue PreprocCurLevel(GameState *state);
} // namespace StringsHandlers
