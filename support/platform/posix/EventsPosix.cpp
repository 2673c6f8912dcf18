/*
 * Builds an auto-reset event from a mutex, a condition variable and a flag. SetEvent raises the
 * flag and wakes one waiter; WaitEvent takes the flag down again as it succeeds, so one signal
 * releases one wait.
 */
#include "support/platform/Events.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace Platform
{

namespace
{
struct Event
{
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};
} // namespace

EventHandle CreateAutoResetEvent(bool signalled)
{
  Event *event = new (std::nothrow) Event;
  if (event) event->signalled = signalled;
  return event;
}

bool SetEvent(EventHandle handle)
{
  if (!handle) return false;
  auto *event = static_cast<Event *>(handle);
  {
    std::lock_guard<std::mutex> hold(event->mutex);
    event->signalled = true;
  }
  event->changed.notify_one();
  return true;
}

WaitResult WaitEvent(EventHandle handle, uint32_t milliseconds)
{
  if (!handle) return WaitResult::Failed;
  auto *event = static_cast<Event *>(handle);
  std::unique_lock<std::mutex> hold(event->mutex);
  auto isSet = [event] { return event->signalled; };
  if (milliseconds == WaitForever) event->changed.wait(hold, isSet);
  else if (!event->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), isSet))
    return WaitResult::TimedOut;
  // Cleared while the mutex is still held, so no second waiter sees the same signal. Two SetEvent
  // calls before a wait count as one.
  event->signalled = false;
  return WaitResult::Signalled;
}

void CloseEvent(EventHandle handle)
{
  delete static_cast<Event *>(handle);
}

} // namespace Platform
