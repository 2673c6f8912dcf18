/*
 * Keeps a pthread key as the slot, so each thread reads back the pointer it stored itself.
 */
#include "materialhost/ThreadLocalSlot.hpp"

#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(uint32_t));

ThreadLocalSlot::ThreadLocalSlot()
{
  pthread_key_t key;
  // No destructor is registered, so a thread's exit frees nothing.
  if (pthread_key_create(&key, nullptr) != 0) throw MultiThread::TlsOutOfIndexes;
  _index = uint32_t(key);
}

ThreadLocalSlot::~ThreadLocalSlot()
{
  pthread_key_delete(pthread_key_t(_index));
}

void *ThreadLocalSlot::GetValue() const
{
  return pthread_getspecific(pthread_key_t(_index));
}

void ThreadLocalSlot::SetValue(void *value)
{
  pthread_setspecific(pthread_key_t(_index), value);
}
