#pragma once
// A ceiling on the blocks that contents take while a test holds it. Content buffers
// (Buffer, and so memory contents, stream pieces and decoded bank entries) take their
// storage with the nothrow array form of new, which the test programs replace: while a
// ceiling is set, the largest request is kept and a request above the ceiling is
// refused, as a full heap would refuse it (the library then ends the program with its
// out-of-memory message). So a reader that believes a size from a damaged file fails
// at once, in every build, instead of taking gigabytes first.

#include <cstddef>

class AllocationCeiling
{
public:
  explicit AllocationCeiling(size_t bytes);
  ~AllocationCeiling();
  AllocationCeiling(const AllocationCeiling &) = delete;
  AllocationCeiling &operator=(const AllocationCeiling &) = delete;

  /// The largest block asked for since this ceiling was set.
  static size_t Largest();
};
