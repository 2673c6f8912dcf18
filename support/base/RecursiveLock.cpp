#include "support/base/RecursiveLock.hpp"

#include "support/base/AppFrame.hpp"
#include "support/platform/Platform.hpp"

#include <thread>

RecursiveLock::~RecursiveLock()
{
  Platform::EventHandle event = _event.exchange(nullptr);
  if (event) Platform::CloseEvent(event);
}

Platform::WaitResult RecursiveLock::WaitForEvent(Platform::EventHandle event)
{
  return Platform::WaitEvent(event, Platform::WaitForever);
}

Platform::EventHandle RecursiveLock::GetEvent()
{
  Platform::EventHandle event = _event.load();
  if (event) return event;
  // Created set, so that a leave that happened before the event existed is not lost.
  Platform::EventHandle created = Platform::CreateAutoResetEvent(true);
  if (!created) return nullptr;
  if (_event.compare_exchange_strong(event, created)) return created;
  Platform::CloseEvent(created); // another thread was first
  return event;
}

bool RecursiveLock::Enter()
{
  uint32_t self = Platform::CurrentThreadId();
  if (TryTake(self))
  {
    _recursion = 1;
    return true;
  }
  if (_owner.load() == self)
  {
    ++_recursion;
    return true;
  }
  for (int i = 0; i < _spinCount; ++i)
    if (TryTake(self))
    {
      _recursion = 1;
      return true;
    }

  bool waited = true;
  _waiters.fetch_add(1);
  while (!TryTake(self))
  {
    if (!waited)
    {
      std::this_thread::yield();
      continue;
    }
    Platform::EventHandle event = GetEvent();
    Platform::WaitResult result = event ? WaitForEvent(event) : Platform::WaitResult::Failed;
    if (result != Platform::WaitResult::Signalled)
    {
      // Giving up here would let the caller work on what the lock guards without it.
      ErrorMessage("Waiting for a lock failed (%s): going on waiting without the event",
                   result == Platform::WaitResult::TimedOut ? "time-out" : "wait error");
      waited = false;
    }
  }
  _waiters.fetch_sub(1);
  _recursion = 1;
  return waited;
}

void RecursiveLock::Leave()
{
  if (_owner.load() != Platform::CurrentThreadId()) return;
  if (--_recursion > 0) return;
  // Free the lock before looking for waiters: a thread that starts waiting after the
  // look is sure to find the lock free.
  _owner.store(0);
  if (_waiters.load() != 0)
  {
    Platform::EventHandle event = _event.load();
    if (event) Platform::SetEvent(event);
  }
}
