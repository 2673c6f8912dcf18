#pragma once
// How the command reference runs code: each piece in a GameState of its own, in a scratch
// folder that holds the files of CommandRefTexts and is drive P:, with what echo and the
// standard output get dropped.

#include "El/Evaluator/GameState.hpp"

#include <filesystem>
#include <string>

namespace CommandRef
{

// Runs code the way a script runs it, in a GameState of its own, in a scratch folder
// emptied before each run and holding the files of CommandRefTexts::ScratchFiles.
class ExampleRunner : public IGameDebugger
{
public:
  struct Outcome
  {
    bool runs = true;
    std::string error;  ///< the first error
    std::string result; ///< the value as str writes it
    bool nil = false;   ///< the value is nil
  };

  ExampleRunner();
  virtual ~ExampleRunner();

  // Runs the code after the prelude (the variables the examples use); the result is the
  // value of the variable named by resultVariable afterwards, when one is given.
  Outcome Run(const std::string &code, const std::string &resultVariable = "");

  // Runs the code as KvScript runs a script in a batch (-f, -l, -p): loaded once, then a
  // run per item with the item as `this`, in one interpreter, until a run gives true. The
  // result is the last run's. Its globals stay in the process's global namespace.
  Outcome RunBatch(const std::string &code, const char *items);

  // IGameDebugger: every error of the run, in any block, comes here instead of being shown.
  bool OnStatement(GameState *) override { return true; }
  void Reserved1() override {}
  void Reserved2() override {}
  bool OnError(GameState *state, const char *text) override;
  void OnVariableSet(GameState *, const char *, IDebugValue *, bool) override {}

private:
  std::filesystem::path _home;
  std::filesystem::path _scratch;
  Outcome _outcome;

  // The scratch folder emptied, with the files of CommandRefTexts::ScratchFiles, as the
  // current folder; a new outcome.
  void Prepare();
};

// Standard output goes to the null device while examples run (some of them write to it).
class QuietOutput
{
public:
  QuietOutput();
  ~QuietOutput();
  QuietOutput(const QuietOutput &) = delete;
  QuietOutput &operator=(const QuietOutput &) = delete;

private:
  int _saved = -1;
};

} // namespace CommandRef
