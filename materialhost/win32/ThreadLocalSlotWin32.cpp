/*
 * Wraps one Windows thread-local index: a thread reads null until it stores its own value, and
 * construction throws when no index is free.
 */
#include "materialhost/ThreadLocalSlot.hpp"

#include <windows.h>

ThreadLocalSlot::ThreadLocalSlot() : _index(TlsAlloc())
{
  if (_index == TLS_OUT_OF_INDEXES) throw MultiThread::TlsOutOfIndexes;
}

ThreadLocalSlot::~ThreadLocalSlot()
{
  TlsFree(_index);
}

void *ThreadLocalSlot::GetValue() const
{
  return TlsGetValue(_index);
}

void ThreadLocalSlot::SetValue(void *value)
{
  TlsSetValue(_index, value);
}
