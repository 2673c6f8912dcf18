/*
 * Finds the temporary folder, makes temporary file names and searches a list of folders for a
 * file, with results in the Win32 manner. Names are joined with backslashes, and TempFileName
 * turns them into slashes just for its own open call. Texts reach the caller's buffer through
 * Hand, so for the folder and search calls a result not below the buffer's size means that nothing
 * was copied.
 */
#include "support/platform/SystemFolders.hpp"

#include "support/platform/Files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Platform
{

namespace
{
/// Copies a text into a buffer the way the Win32 calls do: the length when it fits, else
/// the size needed.
uint32_t Hand(const std::string &text, char *buffer, uint32_t size)
{
  // The 5 characters of "\tmp\" need a size of 6: with 6 the result is 5, with 5 it is 6 and the
  // buffer is left untouched.
  if (text.size() + 1 > size) return uint32_t(text.size() + 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  return uint32_t(text.size());
}

std::string WithBackslashes(std::string text)
{
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

std::string WithSlashes(std::string text)
{
  for (char &c : text)
    if (c == '\\') c = '/';
  return text;
}
} // namespace

uint32_t TempFolderPath(char *buffer, uint32_t size)
{
  const char *tmp = getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so folder has at least one character when back() is called.
  std::string folder = WithBackslashes(tmp && *tmp ? tmp : "/tmp");
  if (folder.back() != '\\') folder += '\\';
  return Hand(folder, buffer, size);
}

bool SpecialFolderPath(int, char *buffer)
{
  buffer[0] = 0;
  return false;
}

uint32_t TempFileName(const char *folder, const char *prefix, uint32_t unique, char *buffer)
{
  if (!folder || !*folder) return 0;
  std::string base = folder;
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  // At most three characters of the prefix are used: "report" gives "rep".
  base.append(prefix ? prefix : "", 0, 3);
  auto name = [&](uint32_t number) {
    char hex[16];
    // Only the low 16 bits count: 0x1A2B3 gives "A2B3.TMP".
    snprintf(hex, sizeof(hex), "%X.TMP", number & 0xFFFF);
    return base + hex;
  };
  // With a number given, the name is only put together; no file is created or looked for.
  if (unique != 0)
  {
    std::string text = name(unique);
    if (Hand(text, buffer, SpecialFolderPathSize) >= SpecialFolderPathSize) return 0;
    return unique & 0xFFFF;
  }
  uint32_t start = uint32_t(getpid()) & 0xFFFF;
  for (uint32_t i = 0; i < 0xFFFF; i++)
  {
    // Runs through 1 to 0xFFFF, each once, beginning at a place that depends on the process id. 0
    // is left out because it reports failure: a start of 0xFFFF gives 1.
    uint32_t number = (start + i) % 0xFFFF + 1;
    std::string text = name(number);
    if (text.size() + 1 > SpecialFolderPathSize) return 0;
    // O_EXCL makes creating the file the test itself, so two processes cannot get the same name.
    // The empty file stays to hold the name; any error but EEXIST ends the search.
    int fd = open(WithSlashes(text).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd >= 0)
    {
      close(fd);
      Hand(text, buffer, SpecialFolderPathSize);
      return number;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

uint32_t SearchFilePath(const char *folders, const char *name, char *buffer, uint32_t size)
{
  if (!folders || !name || !*name) return 0;
  std::string list = folders;
  size_t start = 0;
  // Empty entries, as in "a;;b", are skipped. After the last one start is size + 1, which ends the
  // loop.
  while (start <= list.size())
  {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::string candidate = folder + name;
    uint32_t attributes = FileAttributes(candidate.c_str());
    if (attributes == InvalidAttributes || (attributes & AttributeDirectory)) continue;
    char full[4096];
    uint32_t length = FullPathName(candidate.c_str(), full, sizeof(full));
    if (length == 0 || length >= sizeof(full)) continue;
    // The first folder that holds the file wins.
    return Hand(full, buffer, size);
  }
  return 0;
}

} // namespace Platform
