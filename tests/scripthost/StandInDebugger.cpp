// A stand-in for the outside script debugger library, for the tests of the binding.
//
// Behaviour comes from the environment variable VEXA_TEST_DEBUGGER, words separated by
// blanks:
//   state=N  the state value of the debugger object (4: the user terminated the script);
//   trace    every entry point writes its name on the error output;
//   crash    the first statement, or the first assignment to a variable other than
//            `this` (which the host sets before the run), crashes: a write through a
//            null pointer.
// The debugger writes every error it is told about as "debugger: <text>".
//
// Built as three libraries: complete, without InitDebugger2 (STANDIN_WITHOUT_INIT2) and
// without DoneDebugger (STANDIN_INCOMPLETE).

#include "El/Evaluator/GameState.hpp"
#include "tests/common/StandInExport.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

typedef void *(*AllocFunction)(size_t size, int kind);
typedef void (*FreeFunction)(void *pointer, int kind);

AllocFunction TheAlloc = nullptr;
FreeFunction TheFree = nullptr;

bool HasWord(const char *word)
{
  const char *options = getenv("VEXA_TEST_DEBUGGER");
  if (!options) return false;
  size_t length = strlen(word);
  for (const char *p = strstr(options, word); p; p = strstr(p + 1, word))
    if ((p == options || p[-1] == ' ') && (p[length] == 0 || p[length] == ' ' || p[length] == '=')) return true;
  return false;
}

int StateOption()
{
  const char *options = getenv("VEXA_TEST_DEBUGGER");
  const char *state = options ? strstr(options, "state=") : nullptr;
  return state ? int(state[6] - '0') : 0;
}

void Trace(const char *name)
{
  if (!HasWord("trace")) return;
  fputs("debugger: ", stderr);
  fputs(name, stderr);
  fputs("\n", stderr);
  fflush(stderr);
}

class StandInDebugger : public IGameDebugger
{
public:
  // The state value lies at byte offset 32 on every build.
  char _reserved[32 - sizeof(void *)] = {};
  int32_t _state = 0;
  bool _crash = false;

  // A real fault, not one the undefined-behaviour checks of the test build catch first.
#if defined(__GNUC__) && !defined(_WIN32)
  __attribute__((no_sanitize("undefined")))
#endif
  void CrashWhenAsked()
  {
    if (!_crash) return;
    volatile int *nowhere = nullptr;
    *nowhere = 1;
  }
  bool OnStatement(GameState *) override
  {
    CrashWhenAsked();
    return true;
  }
  void Reserved1() override {}
  void Reserved2() override {}
  bool OnError(GameState *, const char *text) override
  {
    fputs("debugger: ", stderr);
    fputs(text, stderr);
    fputs("\n", stderr);
    fflush(stderr);
    return false;
  }
  void OnVariableSet(GameState *, const char *name, IDebugValue *, bool) override
  {
    if (strcmp(name, "this") != 0) CrashWhenAsked();
  }
};

} // namespace

STANDIN_EXPORT void SetupDebuggerMemoryManager(AllocFunction alloc, FreeFunction free)
{
  Trace("SetupDebuggerMemoryManager");
  TheAlloc = alloc;
  TheFree = free;
}

STANDIN_EXPORT IGameDebugger *InitDebugger()
{
  Trace("InitDebugger");
  // The object lives in memory of the host's allocator.
  void *memory = TheAlloc ? TheAlloc(sizeof(StandInDebugger), 1) : nullptr;
  if (!memory) return nullptr;
  StandInDebugger *debugger = new (memory) StandInDebugger;
  debugger->_state = StateOption();
  debugger->_crash = HasWord("crash");
  return debugger;
}

#ifndef STANDIN_INCOMPLETE
STANDIN_EXPORT void DoneDebugger(IGameDebugger *debugger)
{
  Trace("DoneDebugger");
  if (!debugger) return;
  static_cast<StandInDebugger *>(debugger)->~StandInDebugger();
  if (TheFree) TheFree(debugger, 1);
}
#endif

STANDIN_EXPORT void DoneDebuggerMemoryManagment() { Trace("DoneDebuggerMemoryManagment"); }

#ifndef STANDIN_WITHOUT_INIT2
STANDIN_EXPORT IGameDebugger *InitDebugger2()
{
  Trace("InitDebugger2");
  return nullptr;
}
#endif
