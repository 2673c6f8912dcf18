#pragma once
// The one way the library ends the program: memory that cannot be had. Nothing else
// in the library stops the program; everything else is reported and survived.

#include <cstddef>

/// Prints "Out of memory (%u bytes)" ("Out of memory" when the size is not known, 0) to
/// the debugger output and the error output and ends the program with exit code 3; or,
/// when the program has set a report of its own (SetOutOfMemoryReport), lets that tell
/// it and ends with the code it gives.
[[noreturn]] void FatalOutOfMemory(size_t bytes);

/// A program's own report of memory running out. Given the plain text ("Out of memory
/// (N bytes)", without a line end) it writes its report (where the program had got to,
/// say) and returns the exit code to end with; a negative code leaves the plain report
/// and code 3. It must take no memory: there is none. Memory that runs out again inside
/// it ends the program with the plain report.
using OutOfMemoryReport = int (*)(const char *text);
/// Sets the report (null for the plain one); returns the one set before.
OutOfMemoryReport SetOutOfMemoryReport(OutOfMemoryReport report);

/// Makes a new expression that finds no memory (the standard containers' too) end the
/// program as FatalOutOfMemory does, where it would throw std::bad_alloc, which nothing
/// in the library catches. The size asked for is not known there.
void EndProgramWhenNewFails();
