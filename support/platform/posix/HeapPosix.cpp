// The heap's readying for large models, with glibc on Linux: see PrepareHeapForLargeWork
// in Platform.hpp.
//
// What the readying keeps (the heap's top up to its stretch, arrays up to 16 MB taken from
// the heap instead of mapped of their own, their freed room kept) holds address space and
// memory that the default heap would have handed back. Where nothing bounds them that
// costs nothing; where something does, a run near the bound could fail that would
// otherwise end with its result. So it is made only where nothing bounds the process's
// memory: no limit of the address space or of the data, at any size, no limit of the
// control group's memory, and no strict accounting of what is committed.

#include "support/platform/Platform.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The first line of a small system file, without its line end; false when it cannot be
// read.
bool ReadFirstLine(const char *path, char *line, size_t size)
{
  FILE *file = fopen(path, "re");
  if (!file) return false;
  bool read = fgets(line, int(size), file) != nullptr;
  fclose(file);
  if (!read) return false;
  line[strcspn(line, "\n")] = 0;
  return true;
}

// Whether the control group that holds the process, or one around it, limits its memory:
// memory.max other than "max" (version 2), memory.limit_in_bytes below 2^60 (version 1,
// whose "no limit" is just under 2^63). Each level from the process's group up to the
// mount point is read, so that a container that sees its own group as the root is found
// too.
bool GroupLimitsMemory()
{
  FILE *groups = fopen("/proc/self/cgroup", "re");
  if (!groups) return false;
  bool limited = false;
  char entry[4096];
  while (!limited && fgets(entry, sizeof(entry), groups))
  {
    // "id:controllers:path"
    entry[strcspn(entry, "\n")] = 0;
    char *controllers = strchr(entry, ':');
    char *path = controllers ? strchr(controllers + 1, ':') : nullptr;
    if (!path) continue;
    *path++ = 0;
    controllers++;
    const char *root = nullptr, *file = nullptr;
    if (*controllers == 0) root = "/sys/fs/cgroup", file = "memory.max";
    else
    {
      for (std::string_view list(controllers); !list.empty() && !root;)
      {
        size_t comma = std::min(list.find(','), list.size());
        if (list.substr(0, comma) == "memory") root = "/sys/fs/cgroup/memory", file = "memory.limit_in_bytes";
        list.remove_prefix(std::min(comma + 1, list.size()));
      }
    }
    if (!root) continue;
    std::string_view rest(path);
    for (;;)
    {
      char name[4096 + 64], value[64];
      snprintf(name, sizeof(name), "%s%.*s/%s", root, int(rest.size()), rest.data(), file);
      if (ReadFirstLine(name, value, sizeof(value)) && value[0])
      {
        if (value[0] >= '0' && value[0] <= '9') limited = strtoull(value, nullptr, 10) < (1ull << 60);
        else limited = strcmp(value, "max") != 0;
        if (limited) break;
      }
      if (rest.empty()) break;
      rest = rest.substr(0, std::min(rest.rfind('/'), rest.size() - 1));
    }
  }
  fclose(groups);
  return limited;
}

// Whether something bounds the process's memory, so that what the readying keeps could
// make an allocation fail.
bool MemoryIsBounded()
{
  for (int resource : {RLIMIT_AS, RLIMIT_DATA})
  {
    rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return true;
  }
  // Mode 2: everything committed counts against a fixed total, the kept heap included.
  char mode[16];
  if (ReadFirstLine("/proc/sys/vm/overcommit_memory", mode, sizeof(mode)) && strcmp(mode, "2") == 0) return true;
  return GroupLimitsMemory();
}
#endif
} // namespace

namespace Platform
{

void PrepareHeapForLargeWork()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (sizeof(void *) < 8) return;
  constexpr uintptr_t Stretch = uintptr_t(512) << 20, Piece = uintptr_t(8) << 20, HugePage = uintptr_t(2) << 20;
  if (MemoryIsBounded()) return;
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
