// The heap's readying for large models, with glibc on Linux: see PrepareHeapForLargeWork
// in Platform.hpp.

#include "support/platform/Platform.hpp"

#include <algorithm>
#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Platform
{

void PrepareHeapForLargeWork()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (sizeof(void *) < 8) return;
  constexpr uintptr_t Stretch = uintptr_t(512) << 20, Piece = uintptr_t(8) << 20, HugePage = uintptr_t(2) << 20;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA})
  {
    rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (rlim_t(1) << 30))
      return;
  }
  // The heap's top is kept up to the stretch and a little more (past that it is handed
  // back as before). One piece, taken from the heap (not mapped of its own) with the
  // stretch as the heap's padding, makes the heap grow by both with one call.
  constexpr uintptr_t Kept = Piece + Stretch + (uintptr_t(64) << 20);
  if (mallopt(M_TRIM_THRESHOLD, int(Kept)) != 1 || mallopt(M_MMAP_THRESHOLD, int(2 * Piece)) != 1 ||
      mallopt(M_TOP_PAD, int(Stretch)) != 1)
    return;
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  void *const piece = malloc(Piece);
  const uintptr_t at = reinterpret_cast<uintptr_t>(piece), after = reinterpret_cast<uintptr_t>(sbrk(0));
  // Unless another allocator gave the piece, the stretch from it on is free once it is
  // freed, and holds nothing the heap reads.
  const bool grown = piece && before != uintptr_t(-1) && after >= before + Stretch && at + Piece <= after &&
                     at + Piece > before;
  const uintptr_t low = (std::max(at, before) + HugePage - 1) & ~(HugePage - 1), high = after & ~(HugePage - 1);
  // Freed, it joins the heap's top, which is kept. Arrays that do not fit into the top
  // are mapped of their own from 128 KB on, and the heap grows by what it needs, as by
  // default.
  free(piece);
  mallopt(M_TOP_PAD, 128 * 1024);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The small pages the heap's own records touched there are given back, so that none
  // stands in the way of a huge one.
  if (grown && high > low && madvise(reinterpret_cast<void *>(low), high - low, MADV_HUGEPAGE) == 0)
    madvise(reinterpret_cast<void *>(low), high - low, MADV_DONTNEED);
#endif
}

} // namespace Platform
