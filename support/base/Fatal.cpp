/*
 * Ends the program when memory or another limit runs out. Both the explicit call and the new
 * handler end in one function, which lets an installed report choose the exit code.
 */
#include "support/base/Fatal.hpp"

#include "support/base/NumberText.hpp"
#include "support/platform/Platform.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
constinit std::atomic<OutOfMemoryReport> TheReport{nullptr};
constinit std::atomic<int> ThePlainExitCode{3};
/// Set by the first failure: one that comes while it is being reported ends the
/// program at once.
constinit std::atomic<bool> Reporting{false};

void PlainReport(const char *text)
{
  char line[128];
  NumText::Format(line, sizeof(line), "%s\n", text);
  Platform::DebugOutput(line);
#if defined(_WIN32)
  fputs(line, stderr);
#endif
  fflush(stderr);
}

void NewFailed()
{
  FatalOutOfMemory(0);
}
} // namespace

void FatalOutOfMemory(size_t bytes)
{
  // On the stack, since the heap may have nothing left.
  char text[96];
  if (bytes) NumText::Format(text, sizeof(text), "Out of memory (%zu bytes)", bytes);
  else NumText::Format(text, sizeof(text), "Out of memory");
  FatalPastLimit(text);
}

void FatalPastLimit(const char *text)
{
  OutOfMemoryReport report = TheReport.load();
  int code = -1;
  if (Reporting.exchange(true)) report = nullptr;
  if (report) code = report(text);
  // Reached without a report or when it returns a negative code; the stored code, 3 unless set,
  // then applies.
  if (code < 0)
  {
    PlainReport(text);
    code = ThePlainExitCode.load();
  }
  fflush(stderr);
  // Skips exit handlers and static destructors, which could need memory again.
  _Exit(code);
}

OutOfMemoryReport SetOutOfMemoryReport(OutOfMemoryReport report)
{
  return TheReport.exchange(report);
}

void SetOutOfMemoryExitCode(int code)
{
  ThePlainExitCode.store(code);
}

void EndProgramWhenNewFails()
{
  std::set_new_handler(NewFailed);
}
