#pragma once
// KvScript's report of memory running out while a script loads or runs. The program
// ends as a failed run ends: a line in the form compilers use, at the place the load or
// the run had reached ("FILE:LINE:COLUMN: error: Out of memory (N bytes)"; a load names
// the file and line being read, and once every line is read the load itself), on the
// error output, and exit status 70 (ScriptFailedExit); with no place known, the plain
// "Out of memory" line and 70 all the same. A text asked for past the longest a text
// may hold ends the run the same way, with "Text too long: N characters, more than the
// 2147483646 that a text may hold" in place of "Out of memory (N bytes)". Memory that
// runs out before a script loads (while the libraries register) ends the program with
// the plain report and code 3. The report takes no memory.

#include <cstddef>

class GameState;
class KvScriptClass;

/// Installs the report for the rest of the program, for the memory functions and for
/// new expressions alike.
void InstallOutOfMemoryReport();

/// For its life, memory that runs out on this thread is reported at the place that the
/// script reached in loading (named `name` until its first file opens), or that the
/// state reached in running.
class OutOfMemoryPlace
{
  const KvScriptClass *_loading = nullptr;
  const char *_name = nullptr;
  const GameState *_running = nullptr;
  const OutOfMemoryPlace *_outer;

public:
  OutOfMemoryPlace(const KvScriptClass &loading, const char *name);
  explicit OutOfMemoryPlace(const GameState &running);
  ~OutOfMemoryPlace();
  OutOfMemoryPlace(const OutOfMemoryPlace &) = delete;
  OutOfMemoryPlace &operator=(const OutOfMemoryPlace &) = delete;

  /// The report's line, terminated, into buffer: the place (when one is known) and the
  /// text.
  void WriteReport(char *buffer, size_t size, const char *text) const;
  /// The innermost place of this thread, null for none.
  static const OutOfMemoryPlace *Current();
};
