#pragma once
// An interpreter with every library of KvScript, running script texts in one local
// space and keeping the error of the last run: for the host's library tests that look at
// what a result line cannot show.

#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <string>

class LibraryRun
{
public:
  UnlGameState state;
  GameVarSpace space;

  LibraryRun() { RegisterScriptLibraries(state); }

  GameValue Run(const std::string &text)
  {
    state.BeginContext(&space);
    GameValue result = state.EvaluateText(text.c_str());
    _error = state.GetContext()->_error;
    _errorText = state.GetContext()->_errorText.Data();
    state.EndContext();
    return result;
  }
  void Set(const char *name, const GameValue &value)
  {
    space.DeclareLocal(name);
    space.Set(name, value, false);
  }
  int _error = 0;
  std::string _errorText;
};
