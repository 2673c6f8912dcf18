/*
 * Binds an optional debugger library at run time and installs a crash handler around a script run.
 * Load looks up the entry points and hands over the memory callbacks; DebuggerInstance then
 * creates the debugger object through them and must be destroyed before its library.
 * CrashGuardScope fills the file-level dump path and the running interpreter's pointer, which
 * CrashFilter reads because a crash handler receives no context of its own.
 */
#include "scripthost/program/CrashGuard.hpp"

#include "support/platform/Files.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#ifdef _WIN32
const char *const DebuggerLibraryName = "Trevisk.dll";
#else
const char *const DebuggerLibraryName = "libTrevisk.so";
#endif

namespace
{

/// MiniDumpWriteDump (a text report writer on POSIX); null until bound.
void *TheDumpWriter = nullptr;
/// Where the dump goes; set at the start of every run.
Pathname &DumpPath()
{
  static Pathname path;
  return path;
}
// Set per thread: a crash on a thread that never opened a CrashGuardScope finds null here, so it
// gets a dump but no debugger report.
thread_local GameState *TheRunningState = nullptr;

template <class Function>
Function Symbol(void *module, const char *name)
{
  return reinterpret_cast<Function>(Platform::SharedLibrarySymbol(module, name));
}

} // namespace

// The nothrow form makes a failed allocation come back as null, as malloc does, so no exception
// crosses the C interface.
extern "C" void *DebuggerAlloc(size_t size, int kind)
{
  switch (kind)
  {
  case 0: return malloc(size);
  case 1:
  case 2: return ::operator new(size, std::nothrow);
  default: return nullptr;
  }
}

// The kind must be the one the block was allocated with, since malloc and operator new blocks are
// not interchangeable.
extern "C" void DebuggerFree(void *pointer, int kind)
{
  switch (kind)
  {
  case 0: free(pointer); break;
  case 1:
  case 2: ::operator delete(pointer); break;
  default: break;
  }
}

bool DebuggerLibrary::Load(const char *name)
{
  _module = Platform::LoadSharedLibrary(name);
  if (!_module) return false;
  auto setup = Symbol<SetupDebuggerMemoryManagerFunction>(_module, "SetupDebuggerMemoryManager");
  _initDebugger = Symbol<InitDebuggerFunction>(_module, "InitDebugger");
  _doneDebugger = Symbol<DoneDebuggerFunction>(_module, "DoneDebugger");
  _initDebugger2 = Symbol<InitDebugger2Function>(_module, "InitDebugger2");
  _doneMemoryManagment = Symbol<DoneDebuggerMemoryManagmentFunction>(_module, "DoneDebuggerMemoryManagment");
  if (_doneDebugger && _initDebugger && setup && _doneMemoryManagment)
  {
    setup(DebuggerAlloc, DebuggerFree);
    return true;
  }
  // Clearing the handle makes IsLoaded false and keeps the destructor from unloading a second
  // time.
  Platform::FreeSharedLibrary(_module);
  _module = nullptr;
  return false;
}

DebuggerLibrary::~DebuggerLibrary()
{
  if (!_module) return;
  // This function lives inside the library, so it has to run before the unload. Load keeps a
  // module only when this pointer was found.
  _doneMemoryManagment();
  Platform::FreeSharedLibrary(_module);
  _module = nullptr;
}

DebuggerInstance::DebuggerInstance(DebuggerLibrary &library) : _library(library)
{
  if (_library.IsLoaded()) _debugger = _library._initDebugger();
}

DebuggerInstance::~DebuggerInstance()
{
  if (_debugger && _library.IsLoaded()) _library._doneDebugger(_debugger);
  _debugger = nullptr;
}

int32_t DebuggerState(const IGameDebugger *debugger)
{
  if (!debugger) return 0;
  int32_t state;
  // Copying the bytes avoids any demand on the alignment or declared type of the outside object.
  memcpy(&state, reinterpret_cast<const char *>(debugger) + DebuggerStateOffset, sizeof(state));
  return state;
}

CrashGuardScope::CrashGuardScope(GameState &state, const Pathname &currentPath)
{
  if (!TheDumpWriter) TheDumpWriter = Platform::BindCrashDumpWriter();
  _previous = Platform::SetCrashHandler(CrashFilter);
  DumpPath() = currentPath;
  TheRunningState = &state;
  DumpPath().SetFilename("kvScript.mdmp");
}

CrashGuardScope::~CrashGuardScope() { Platform::SetCrashHandler(_previous); }

long CrashFilter(Platform::CrashInfo *info)
{
  // The dump comes first, so it is written whatever the debugger does in OnError.
  Platform::WriteCrashDump(DumpPath().GetFullPath(), info, TheDumpWriter);
  GameState *state = TheRunningState;
  if (state && state->GetDebugger())
  {
    state->GetDebugger()->OnError(state, "Internal Error: Unhanded Exception");
    Platform::EndProcessNow(0);
  }
  return Platform::CrashContinueSearch;
}
