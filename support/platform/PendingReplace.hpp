#pragma once
// Shared by both sides of the file layer: the replacing handles that are open, each with
// the temporary file it writes and the file that the temporary one replaces on close.

#include "support/platform/Files.hpp"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace Platform::Replace
{

struct Pending
{
  std::string temp, target;
};

inline std::mutex Lock;
inline std::map<FileHandle, Pending> Open;
inline unsigned Counter = 0;

/// A name beside `target` for a temporary file, new on every call.
inline std::string TempName(const std::string &target, unsigned long processId)
{
  unsigned n;
  {
    std::lock_guard<std::mutex> guard(Lock);
    n = ++Counter;
  }
  char suffix[48];
  snprintf(suffix, sizeof(suffix), ".~%lx%x.tmp", processId, n);
  return target + suffix;
}

inline void Add(FileHandle h, Pending pending)
{
  std::lock_guard<std::mutex> guard(Lock);
  Open[h] = std::move(pending);
}

/// Takes the entry of a handle out of the table; false for a handle that replaces nothing.
inline bool Take(FileHandle h, Pending &pending)
{
  std::lock_guard<std::mutex> guard(Lock);
  auto it = Open.find(h);
  if (it == Open.end()) return false;
  pending = std::move(it->second);
  Open.erase(it);
  return true;
}

} // namespace Platform::Replace
