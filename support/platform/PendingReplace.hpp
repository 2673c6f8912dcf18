#pragma once
// Shared by both sides of the file layer: the replacing handles that are open, each with
// the temporary file it writes and the file that the temporary one replaces on close.

#include "support/platform/Files.hpp"

#include <cstdio>
#include <cstring>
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

/// The longest names the system takes, in bytes without the ending zero: of one entry of
/// a folder, and of a whole path as the calls are given it.
struct NameLimits
{
  size_t entry, path;
};

/// A name beside `target` for a temporary file, new on every call: the target's name
/// followed by ".~<process><count>.tmp". When that would pass a limit (a name of 244 to
/// 255 bytes, a path near the system's longest), a name of its own in the same folder,
/// "~<count>-<process>.tmp", cut to the room the limits leave (the count, which changes
/// from call to call, first).
inline std::string TempName(const std::string &target, unsigned long processId, NameLimits limits)
{
  unsigned n;
  {
    std::lock_guard<std::mutex> guard(Lock);
    n = ++Counter;
  }
  char suffix[48];
  snprintf(suffix, sizeof(suffix), ".~%lx%x.tmp", processId, n);
  size_t slash = target.find_last_of("/\\");
  size_t folder = slash == std::string::npos ? 0 : slash + 1; // the folder with its separator
  size_t added = strlen(suffix);
  if (target.size() - folder + added <= limits.entry && target.size() + added <= limits.path) return target + suffix;
  char own[48];
  snprintf(own, sizeof(own), "~%x-%lx.tmp", n, processId);
  size_t room = limits.path > folder ? limits.path - folder : 0;
  if (room > limits.entry) room = limits.entry;
  if (room == 0) return target + suffix; // the folder alone fills the path: no name fits
  return target.substr(0, folder) + std::string(own).substr(0, room);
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
