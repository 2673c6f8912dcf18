/*
 * Keeps a chain of places per thread, linked through the objects themselves, and turns the
 * innermost one into the error line when memory runs out. Each constructor makes its object the
 * head and the destructor puts the previous head back, so places must end in the reverse order of
 * their creation. The installed report function reads the head, formats into buffers on the stack
 * and returns the exit status.
 */
#include "scripthost/program/OutOfMemoryReport.hpp"

#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/HostProgram.hpp"
#include "scripthost/program/KvScriptClass.hpp"
#include "support/base/Fatal.hpp"
#include "support/base/NumberText.hpp"

#include <cstdio>
#include <cstring>

namespace
{
thread_local const OutOfMemoryPlace *TheInnermost = nullptr;

int Report(const char *text)
{
  const OutOfMemoryPlace *place = OutOfMemoryPlace::Current();
  // No place on this thread: nothing is written here and -1 is returned instead of an exit status.
  if (!place) return -1;
  char line[2400];
  place->WriteReport(line, sizeof(line), text);
  fwrite(line, 1, strlen(line), stderr);
  fflush(stderr);
  return ScriptFailedExit;
}
} // namespace

void InstallOutOfMemoryReport()
{
  SetOutOfMemoryReport(Report);
  EndProgramWhenNewFails();
}

OutOfMemoryPlace::OutOfMemoryPlace(const KvScriptClass &loading, const char *name)
  : _loading(&loading), _name(name), _outer(TheInnermost)
{
  TheInnermost = this;
}

OutOfMemoryPlace::OutOfMemoryPlace(const GameState &running) : _running(&running), _outer(TheInnermost)
{
  TheInnermost = this;
}

OutOfMemoryPlace::~OutOfMemoryPlace() { TheInnermost = _outer; }

const OutOfMemoryPlace *OutOfMemoryPlace::Current()
{
  return TheInnermost;
}

void OutOfMemoryPlace::WriteReport(char *buffer, size_t size, const char *text) const
{
  char where[2048] = "";
  bool placed = _running ? _running->WriteCurrentPlace(where, sizeof(where))
                         : _loading->WriteLoadPlace(where, sizeof(where), _name);
  int n = placed ? NumText::Format(buffer, size, "%s%s\n", where, text) : NumText::Format(buffer, size, "%s\n", text);
  // (cut short: the line still ends)
  if (n < 0 && size >= 2)
  {
    // With size 2400 these are bytes 2398 and 2399.
    buffer[size - 2] = '\n';
    buffer[size - 1] = 0;
  }
}
