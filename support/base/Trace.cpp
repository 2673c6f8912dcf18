/*
 * Takes the trace texts and drops them, reading none of their arguments.
 */
#include "support/base/Trace.hpp"

void TraceText(const char *, ...) {}
void TraceError(const char *, ...) {}
void TraceFailure(const char *, ...) {}
