#pragma once
// A recursive lock owned by a thread. An uncontended enter is one compare-exchange and a
// leave a few stores; a thread that finds the lock taken waits on an auto-reset event,
// which is created on the first contention.
//
// Unlike a standard recursive mutex, a leave by a thread that does not own the lock does
// nothing, and a lock may be left on whatever thread path the caller likes.

#include "support/platform/Events.hpp"

#include <atomic>
#include <cstdint>

class RecursiveLock
{
  std::atomic<uint32_t> _owner{0};       ///< thread id of the owner, 0 when free
  int32_t _recursion = 0;                ///< times the owner has entered
  std::atomic<int32_t> _waiters{0};      ///< threads waiting to enter
  std::atomic<Platform::EventHandle> _event{nullptr};
  int32_t _spinCount;                    ///< compare-exchange attempts before waiting

public:
  constexpr explicit RecursiveLock(int spinCount = 0) : _spinCount(spinCount) {}
  RecursiveLock(const RecursiveLock &) = delete;
  RecursiveLock &operator=(const RecursiveLock &) = delete;
  /// Closes the event.
  virtual ~RecursiveLock();

  /// Enters the lock, waiting as long as another thread owns it. A wait that fails is
  /// reported and the thread keeps trying without the event, so the caller always ends
  /// up owning the lock; the result is false when such a failure was reported.
  bool Enter();
  /// Leaves the lock once; nothing when the calling thread does not own it.
  void Leave();

  uint32_t GetOwner() const { return _owner.load(); }
  int GetRecursion() const { return _recursion; }

protected:
  /// The wait on the event; a seam for tests.
  virtual Platform::WaitResult WaitForEvent(Platform::EventHandle event);

private:
  bool TryTake(uint32_t self)
  {
    uint32_t expected = 0;
    return _owner.compare_exchange_strong(expected, self);
  }
  Platform::EventHandle GetEvent();
};

/// Holds a lock for the life of the scope.
class RecursiveLockScope
{
  RecursiveLock &_lock;

public:
  explicit RecursiveLockScope(RecursiveLock &lock) : _lock(lock) { _lock.Enter(); }
  RecursiveLockScope(const RecursiveLockScope &) = delete;
  RecursiveLockScope &operator=(const RecursiveLockScope &) = delete;
  ~RecursiveLockScope() { _lock.Leave(); }
};
