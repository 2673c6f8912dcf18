#pragma once
// The one way the library ends the program: memory that cannot be had, or a block asked
// for past the size that its kind of data may have (a text of 2^31 characters), which
// no memory would serve. Nothing else in the library stops the program; everything
// else is reported and survived.

#include <cstddef>

/// Prints "Out of memory (%u bytes)" ("Out of memory" when the size is not known, 0) to
/// the debugger output and the error output and ends the program with exit code 3 (or
/// the code SetOutOfMemoryExitCode set); or, when the program has set a report of its
/// own (SetOutOfMemoryReport), lets that tell it and ends with the code it gives.
[[noreturn]] void FatalOutOfMemory(size_t bytes);

/// Ends the program as FatalOutOfMemory does, with this text (one line, without a line
/// end) in place of "Out of memory": for a size past a limit of the data, which says
/// which limit ("Text too long: ...").
[[noreturn]] void FatalPastLimit(const char *text);

/// A program's own report of memory running out. Given the plain text ("Out of memory
/// (N bytes)", or the text of a limit passed, without a line end) it writes its report
/// (where the program had got to, say) and returns the exit code to end with; a negative
/// code leaves the plain report and its code. It must take no memory: there is none.
/// Memory that runs out again inside it ends the program with the plain report.
using OutOfMemoryReport = int (*)(const char *text);
/// Sets the report (null for the plain one); returns the one set before.
OutOfMemoryReport SetOutOfMemoryReport(OutOfMemoryReport report);
/// Sets the exit code of the plain report (3 until set), for a program whose exit codes
/// have one of their own for memory running out.
void SetOutOfMemoryExitCode(int code);

/// Makes a new expression that finds no memory (the standard containers' too) end the
/// program as FatalOutOfMemory does, where it would throw std::bad_alloc, which nothing
/// in the library catches. The size asked for is not known there.
void EndProgramWhenNewFails();
