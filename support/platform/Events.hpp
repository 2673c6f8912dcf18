#pragma once
// Auto-reset events: a waiting thread sleeps until another sets the event; each set
// wakes one waiter (or the next one to wait) and the event resets itself.

#include <cstdint>

namespace Platform
{

using EventHandle = void *;

enum class WaitResult
{
  Signalled,
  TimedOut,
  Failed,
};

constexpr uint32_t WaitForever = 0xFFFFFFFFu;

/// A new auto-reset event, set or not; null when the system cannot make one.
EventHandle CreateAutoResetEvent(bool signalled);
/// Sets the event; false when the handle is not usable.
bool SetEvent(EventHandle event);
/// Waits until the event is set (and resets it) or the time passes.
WaitResult WaitEvent(EventHandle event, uint32_t milliseconds);
void CloseEvent(EventHandle event);

} // namespace Platform
