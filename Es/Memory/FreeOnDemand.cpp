/*
 * Keeps registered holders in one list sorted by ascending priority, and builds bulk release from
 * repeated single-item releases.
 */
#include "Es/Memory/FreeOnDemand.hpp"

namespace
{
// Unlinks whatever is still registered when the program ends.
constinit TListBidir<IMemoryFreeOnDemand, FreeOnDemandLinkId> TheFreeOnDemandList;
} // namespace

size_t MemoryFreeOnDemandHelper::Free(size_t amount)
{
  // Runs before any comparison with amount, so even a request for 0 releases one item.
  size_t released = FreeOneItem();
  if (released == 0) return 0;
  size_t sum = 0;
  while (released != 0)
  {
    sum += released;
    // Items are released whole: with items of 30, a request for 50 returns 60.
    if (sum >= amount) break;
    released = FreeOneItem();
  }
  return sum;
}

size_t MemoryFreeOnDemandHelper::FreeAll()
{
  return Free(~size_t(0));
}

void RegisterFreeOnDemand(IMemoryFreeOnDemand *holder)
{
  holder->Unlink();
  float priority = holder->GetPriority();
  IMemoryFreeOnDemand *at = TheFreeOnDemandList.First();
  while (at && !(at->GetPriority() > priority)) at = TheFreeOnDemandList.Next(at);
  TheFreeOnDemandList.InsertBefore(at, holder);
}

IMemoryFreeOnDemand *FirstFreeOnDemand()
{
  return TheFreeOnDemandList.First();
}

IMemoryFreeOnDemand *NextFreeOnDemand(IMemoryFreeOnDemand *holder)
{
  return TheFreeOnDemandList.Next(holder);
}
