#pragma once
// What the installer's stand-ins share: the folder of their own file, an answer read from
// "<name>.answer" beside it (a number, the default when there is none) and lines appended
// to "<name>.log" beside it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace StandIn
{

/// The folder of the module that holds this code, with a trailing backslash.
inline std::string OwnFolder()
{
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnFolder), &self);
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  std::string text(path, n);
  return text.substr(0, text.rfind('\\') + 1);
}

inline long Answer(const char *name, long fallback)
{
  FILE *file = fopen((OwnFolder() + name + ".answer").c_str(), "rb");
  if (!file) return fallback;
  char buffer[64] = {};
  size_t got = fread(buffer, 1, sizeof buffer - 1, file);
  fclose(file);
  buffer[got] = 0;
  return strtol(buffer, nullptr, 0);
}

inline void Log(const char *name, const std::string &line)
{
  FILE *file = fopen((OwnFolder() + name + ".log").c_str(), "ab");
  if (!file) return;
  fprintf(file, "%s\n", line.c_str());
  fclose(file);
}

} // namespace StandIn
