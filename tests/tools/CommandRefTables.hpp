#pragma once
// The generated sections of the command reference's front page: the task index, the
// limits, the special level resolutions and the routines of callRuntime, each from the
// code's own tables and constants.

#include <string>

namespace CommandRef
{

// The front page's task index.
std::string TaskIndex();

// The limits in one table, from the code's limit headers.
std::string LimitTable();

// The special level resolutions, with the names the model library writes for them,
// appended to out; false when a name does not read back to its resolution.
bool SpecialResolutions(std::string &out);

// Every routine of callRuntime with what it does and leaves, appended to out; false when
// a routine has no text or a text no routine.
bool RoutineTable(std::string &out);

} // namespace CommandRef
