#include "common/AllocationCeiling.hpp"

#include <atomic>
#include <cstdio>
#include <new>

namespace
{
std::atomic<size_t> TheCeiling{0}; ///< 0: no ceiling
std::atomic<size_t> TheLargest{0};
} // namespace

AllocationCeiling::AllocationCeiling(size_t bytes)
{
  TheLargest = 0;
  TheCeiling = bytes;
}

AllocationCeiling::~AllocationCeiling() { TheCeiling = 0; }

size_t AllocationCeiling::Largest() { return TheLargest; }

// The replacement forwards to the ordinary array form, so blocks still go back through
// delete[] (and the sanitizers still pair them).
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
  if (size_t ceiling = TheCeiling)
  {
    for (size_t largest = TheLargest; size > largest && !TheLargest.compare_exchange_weak(largest, size);)
    {
    }
    if (size > ceiling)
    {
      fprintf(stderr, "AllocationCeiling: %llu bytes asked for, above the ceiling of %llu\n", (unsigned long long)size,
              (unsigned long long)ceiling);
      return nullptr;
    }
  }
  try
  {
    return ::operator new[](size);
  }
  catch (...)
  {
    return nullptr;
  }
}
