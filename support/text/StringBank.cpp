#include "support/text/StringBank.hpp"

#include "support/base/EarlyInit.hpp"

// Ready before any code runs (built at compile time). In this order and in the first
// group, so that at exit they go after every other static object, whose texts they may
// still hold, and the lock after the banks.
constinit RecursiveLock TheStringBankLock LIB_FIRST_INIT;
constinit RStringBank TheRStringBank LIB_FIRST_INIT;
constinit RStringBankCI TheRStringBankCI LIB_FIRST_INIT;

bool LockStringBank()
{
  return TheStringBankLock.Enter();
}

void UnlockStringBank()
{
  TheStringBankLock.Leave();
}
