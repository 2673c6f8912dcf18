#pragma once
// One thread-local pointer slot (a TLS index).

#include <cstdint>

namespace MultiThread
{
/// Thrown, with the value TlsOutOfIndexes, when no slot can be allocated: the one
/// exception the program throws.
enum TlsBaseExceptionEnum
{
  TlsOutOfIndexes = 0,
};
} // namespace MultiThread

class ThreadLocalSlot
{
  uint32_t _index;

public:
  /// Allocates the slot; throws MultiThread::TlsOutOfIndexes when there is none left.
  ThreadLocalSlot();
  ~ThreadLocalSlot();
  ThreadLocalSlot(const ThreadLocalSlot &) = delete;
  ThreadLocalSlot &operator=(const ThreadLocalSlot &) = delete;

  /// The calling thread's value (null until it sets one).
  void *GetValue() const;
  void SetValue(void *value);
};
