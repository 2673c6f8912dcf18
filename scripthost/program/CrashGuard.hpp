#pragma once
// The crash guard around every run of a script, and the binding of the optional script
// debugger library.
//
// While a script runs, a crash (an exception that reaches the top of the thread; on
// POSIX a fatal signal) writes a dump "kvScript.mdmp" into the folder that was current
// when the program started and, when a debugger is attached to the running interpreter,
// reports "Internal Error: Unhanded Exception" to it and ends the process with code 0.
// Otherwise the system's own handling ends the process.
//
// The debugger library ("Trevisk.dll"; "libTrevisk.so" on POSIX) is an outside library
// loaded from the program's folder or the system folders, never the current folder. It
// exports SetupDebuggerMemoryManager, InitDebugger, DoneDebugger,
// DoneDebuggerMemoryManagment (all required) and InitDebugger2 (looked up, never
// called). Its debugger object is the interpreter's debugger hook; the 32-bit value at
// byte offset 32 of the object is its state, 4 when the user terminated the script.

#include "El/Evaluator/GameState.hpp"
#include "support/files/Pathname.hpp"
#include "support/platform/Crash.hpp"

#include <cstdint>

/// The file name of the debugger library on this platform.
extern const char *const DebuggerLibraryName;
/// The debugger's state value that means the user terminated the script.
constexpr int32_t DebuggerStateTerminated = 4;
/// Byte offset of the state value inside the debugger object.
constexpr int DebuggerStateOffset = 32;

/// Allocation kinds of the debugger's memory callbacks: 0 the C run-time's malloc and
/// free, 1 and 2 the global operator new and delete.
extern "C" void *DebuggerAlloc(size_t size, int kind);
extern "C" void DebuggerFree(void *pointer, int kind);

typedef void *(*DebuggerAllocFunction)(size_t size, int kind);
typedef void (*DebuggerFreeFunction)(void *pointer, int kind);
typedef void (*SetupDebuggerMemoryManagerFunction)(DebuggerAllocFunction alloc, DebuggerFreeFunction free);
typedef IGameDebugger *(*InitDebuggerFunction)();
typedef void (*DoneDebuggerFunction)(IGameDebugger *debugger);
typedef void (*DoneDebuggerMemoryManagmentFunction)();
typedef IGameDebugger *(*InitDebugger2Function)();

class DebuggerLibrary
{
public:
  void *_module = nullptr;
  InitDebuggerFunction _initDebugger = nullptr;
  DoneDebuggerFunction _doneDebugger = nullptr;
  DoneDebuggerMemoryManagmentFunction _doneMemoryManagment = nullptr;
  InitDebugger2Function _initDebugger2 = nullptr;

  DebuggerLibrary() = default;
  DebuggerLibrary(const DebuggerLibrary &) = delete;
  DebuggerLibrary &operator=(const DebuggerLibrary &) = delete;
  /// Finishes the library's memory management and unloads it.
  ~DebuggerLibrary();

  /// Loads the library and hands it the memory callbacks; false, silently, when it is
  /// missing or lacks one of the required entry points.
  bool Load(const char *name);
  bool IsLoaded() const { return _module != nullptr; }
};

class DebuggerInstance
{
public:
  IGameDebugger *_debugger = nullptr;
  DebuggerLibrary &_library;

  /// The library's debugger object, when the library is loaded.
  explicit DebuggerInstance(DebuggerLibrary &library);
  DebuggerInstance(const DebuggerInstance &) = delete;
  DebuggerInstance &operator=(const DebuggerInstance &) = delete;
  ~DebuggerInstance();

  IGameDebugger *GetDebugger() const { return _debugger; }
};

/// The state value of a debugger object (0 for none).
int32_t DebuggerState(const IGameDebugger *debugger);

/// The crash guard for the length of one run: binds the dump writer when it is not
/// bound yet, installs the crash filter (the one before is put back at the end), points
/// the dump path at "kvScript.mdmp" in the folder of `currentPath` and makes `state` the
/// thread's running interpreter.
class CrashGuardScope
{
  Platform::CrashHandler _previous;

public:
  CrashGuardScope(GameState &state, const Pathname &currentPath);
  ~CrashGuardScope();
  CrashGuardScope(const CrashGuardScope &) = delete;
  CrashGuardScope &operator=(const CrashGuardScope &) = delete;
};

/// The crash filter: writes the dump and tells the attached debugger.
long CrashFilter(Platform::CrashInfo *info);
