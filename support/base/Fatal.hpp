#pragma once
// The one way the library ends the program: memory that cannot be had. Nothing else
// in the library stops the program; everything else is reported and survived.

#include <cstddef>

/// Prints "Out of memory (%u bytes)" to the debugger output and the error output and
/// ends the program with exit code 3.
[[noreturn]] void FatalOutOfMemory(size_t bytes);
