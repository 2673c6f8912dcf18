// The waiters sleep on one condition under the shared mutex. They wake on WakeWaiters and
// in any case after a short slice, so a wake-up that comes between a waiter's failed try
// and its sleep, or an owner that clears the word without waking anyone, costs at most
// one slice instead of the whole time-out.

#include "materialhost/TimedLock.hpp"

#include "support/platform/Platform.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

constexpr auto WaitSlice = std::chrono::milliseconds(20);

struct Shared
{
  std::mutex mutex;
  std::condition_variable wake;
  int waiting = 0;
};

Shared &TheShared()
{
  static Shared shared; // made on first use; the start-up is thread-safe
  return shared;
}

} // namespace

bool TryLockFor(uint32_t &lockWord, int milliseconds)
{
  using Clock = std::chrono::steady_clock;
  Shared &shared = TheShared();
  std::unique_lock<std::mutex> hold(shared.mutex);
  ++shared.waiting;
  const Clock::time_point start = Clock::now();
  const uint32_t me = Platform::CurrentThreadId();
  for (;;)
  {
    uint32_t expected = 0;
    if (std::atomic_ref<uint32_t>(lockWord).compare_exchange_strong(expected, me))
    {
      --shared.waiting;
      return true;
    }
    auto left = std::chrono::milliseconds::max();
    if (milliseconds >= 0)
    {
      left = std::chrono::milliseconds(milliseconds) -
             std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      if (left.count() <= 0)
      {
        --shared.waiting;
        return false;
      }
    }
    shared.wake.wait_for(hold, left < WaitSlice ? left : WaitSlice);
  }
}

void WakeWaiters()
{
  Shared &shared = TheShared();
  std::lock_guard<std::mutex> hold(shared.mutex);
  shared.wake.notify_all();
}
