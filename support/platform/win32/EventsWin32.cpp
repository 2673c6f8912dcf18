/*
 * Wraps Win32 auto-reset events, where one successful wait consumes the signal and releases a
 * single waiter. Setting or waiting on a null handle reports failure; closing one does nothing.
 */
#include "support/platform/Events.hpp"

#include <windows.h>

namespace Platform
{

EventHandle CreateAutoResetEvent(bool signalled)
{
  return CreateEventA(nullptr, FALSE, signalled ? TRUE : FALSE, nullptr);
}

bool SetEvent(EventHandle event)
{
  return event && ::SetEvent(event) != 0;
}

WaitResult WaitEvent(EventHandle event, uint32_t milliseconds)
{
  if (!event) return WaitResult::Failed;
  // WaitForever becomes INFINITE; other values pass as milliseconds, so 0 merely polls.
  switch (WaitForSingleObject(event, milliseconds == WaitForever ? INFINITE : DWORD(milliseconds)))
  {
  case WAIT_OBJECT_0: return WaitResult::Signalled;
  case WAIT_TIMEOUT: return WaitResult::TimedOut;
  default: return WaitResult::Failed;
  }
}

void CloseEvent(EventHandle event)
{
  if (event) CloseHandle(event);
}

} // namespace Platform
