// Running the code of the command reference: a scratch folder as the current folder and
// drive P:, a GameState per run whose errors come to the runner, and the standard output
// sent to the null device meanwhile.

#include "CommandRefRunner.hpp"

#include "CommandRefTexts.hpp"
#include "El/Evaluator/GameVariables.hpp"
#include "scripthost/program/HostProgram.hpp"
#include "scripthost/program/KvScriptClass.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#define NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define NULL_DEVICE "/dev/null"
#endif

namespace CommandRef
{
namespace
{
namespace fs = std::filesystem;

// The interpreter of the runs, as KvScript's (while loops have no limit of turns); what
// echo writes is dropped.
class QuietState : public UnlGameState
{
public:
  void Echo(const char *) const override {}
};
} // namespace

ExampleRunner::ExampleRunner()
{
#ifdef _WIN32
  int pid = _getpid();
#else
  int pid = int(getpid());
#endif
  _home = fs::current_path();
  _scratch = fs::temp_directory_path() / ("commandref-" + std::to_string(pid));
  fs::remove_all(_scratch);
  fs::create_directories(_scratch);
  // Drive P: of the examples is the scratch folder.
#ifdef _WIN32
  _putenv_s("VEXA_DRIVE_P", _scratch.string().c_str());
#else
  setenv("VEXA_DRIVE_P", _scratch.string().c_str(), 1);
#endif
}

ExampleRunner::~ExampleRunner()
{
  std::error_code ignored;
  fs::current_path(_home, ignored);
  fs::remove_all(_scratch, ignored);
}

ExampleRunner::Outcome ExampleRunner::Run(const std::string &code, const std::string &resultVariable)
{
  Prepare();
  {
    // No command makes a namespace: the program that hosts the language hands them out.
    // This one outlives the run's variables; the reference held here keeps the values
    // that name it from deleting it.
    GameDataNamespace host(nullptr, RString("host"), false);
    host.AddRef();
    QuietState state;
    RegisterScriptLibraries(state);
    state.SetDebugger(this);
    // Global variables go to a namespace of the run's own: the global namespace
    // "default" belongs to the process, and one example's variables must not reach the
    // next.
    GameDataNamespace globals(&state, RString("example"), false);
    GameVarSpace variables(false);
    state.BeginContext(&variables);
    state.VarSetLocal("_namespace", GameValue(&host));
    GameEvaluationOptions options;
    GameValue value;
    state.EvaluateText(CommandRefTexts::Prelude, &options, &globals);
    if (!_outcome.runs) _outcome.error = "the prelude: " + _outcome.error;
    if (_outcome.runs) value = state.EvaluateText(code.c_str(), &options, &globals);
    if (_outcome.runs && !resultVariable.empty()) value = state.EvaluateText(resultVariable.c_str(), &options, &globals);
    _outcome.result = value.GetText().Data();
    _outcome.nil = value.IsNil();
    state.EndContext();
    state.SetDebugger(nullptr);
  }
  fs::current_path(_home);
  return _outcome;
}

ExampleRunner::Outcome ExampleRunner::RunBatch(const std::string &code, const char *items)
{
  Prepare();
  {
    QuietState state;
    RegisterScriptLibraries(state);
    state.SetDebugger(this);
    KvScriptClass script;
    script.LoadScriptText(code.c_str(), int(code.size()), "batch.zqkvs");
    RunContext context;
    context.script = &script;
    context.state = &state;
    context.quiet = true;
    for (const char *item = items; *item;)
    {
      const char *end = strchr(item, '\n');
      std::string text(item, end ? size_t(end - item) : strlen(item));
      if (!RunScriptWithText(context, text.c_str())) break;
      item += text.size() + (end ? 1 : 0);
    }
    _outcome.result = context.lastResult.GetText().Data();
    _outcome.nil = context.lastResult.IsNil();
    context.lastResult.Free();
    state.SetDebugger(nullptr);
  }
  fs::current_path(_home);
  return _outcome;
}

// Keeps the first error of the run.
bool ExampleRunner::OnError(GameState *state, const char *text)
{
  (void)state;
  if (_outcome.runs)
  {
    _outcome.runs = false;
    _outcome.error = text;
  }
  return true;
}

void ExampleRunner::Prepare()
{
  for (const fs::directory_entry &entry : fs::directory_iterator(_scratch)) fs::remove_all(entry.path());
  for (const CommandRefTexts::ScratchFile &file : CommandRefTexts::ScratchFiles)
    std::ofstream(_scratch / file.name, std::ios::binary) << file.bytes;
  fs::current_path(_scratch);
  _outcome = Outcome();
}

QuietOutput::QuietOutput()
{
  fflush(stdout);
  _saved = dup(1);
  int null = open(NULL_DEVICE, O_WRONLY);
  if (null >= 0)
  {
    dup2(null, 1);
    close(null);
  }
}

QuietOutput::~QuietOutput()
{
  fflush(stdout);
  if (_saved >= 0)
  {
    dup2(_saved, 1);
    close(_saved);
  }
}

} // namespace CommandRef
