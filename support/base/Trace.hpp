#pragma once
// Diagnostic trace hooks of the window programs: the viewer client, the package code and
// the math checks hand them formatted texts. They do nothing; the format is still checked
// by the compiler, so a call site stays correct for a build that wants to print them.

#include "support/base/NumberText.hpp"

void TraceText(const char *format, ...) LIB_PRINTF(1, 2);
void TraceError(const char *format, ...) LIB_PRINTF(1, 2);
void TraceFailure(const char *format, ...) LIB_PRINTF(1, 2);
