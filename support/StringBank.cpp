#include "support/StringBank.hpp"

#include "support/EarlyInit.hpp"

// Ready before any code runs, and in this order, so that they go at exit after every
// other static object (whose texts they may still hold) and the lock after the banks.
constinit RecursiveLock TheStringBankLock LIB_EARLY_INIT;
constinit RStringBank TheRStringBank LIB_EARLY_INIT;
constinit RStringBankCI TheRStringBankCI LIB_EARLY_INIT;

bool LockStringBank()
{
  return TheStringBankLock.Enter();
}

void UnlockStringBank()
{
  TheStringBankLock.Leave();
}
