/*
 * Decodes the list in two passes over the same bytes. Walk first runs with a callback that does
 * nothing, and only when that pass finds every entry whole does it run again to fill the vector. A
 * damaged list therefore leaves the vector empty, not half filled, and the reason set on the way
 * ends up in the message.
 */
#include "setup/FileList.hpp"

#include "El/QStream/LittleEndian.hpp"
#include "setup/SetupLimits.hpp"
#include "support/base/AppFrame.hpp"

#include <cstring>

namespace
{

/// Walks the entries; each is handed to `take` (when given) once it is known whole.
/// False with the reason at the first entry that is not.
template <class Take>
bool Walk(const unsigned char *bytes, uint32_t size, int32_t count, Take take, const char *&reason)
{
  // Entries begin after the 4-byte count. One named "a" takes 7 bytes: at 4 the name, zero at 5,
  // next = 6, and the following entry starts at 11.
  uint32_t at = 4;
  for (int32_t i = 0; i < count; i++)
  {
    const void *end = memchr(bytes + at, 0, size - at);
    if (!end)
    {
      reason = "a name runs past the end";
      return false;
    }
    uint32_t nameLength = uint32_t(static_cast<const unsigned char *>(end) - (bytes + at));
    uint32_t next = at + nameLength + 1;
    // The zero was found inside the data, so next is at most size and the unsigned subtraction
    // cannot wrap. The 5 bytes are the size (4) and the volume (1).
    if (size - next < 5)
    {
      reason = "an entry runs past the end";
      return false;
    }
    int32_t fileSize = int32_t(LoadLittleEndian32(bytes + next));
    if (fileSize < 0)
    {
      reason = "a size is negative";
      return false;
    }
    take(reinterpret_cast<const char *>(bytes + at), nameLength, fileSize, int8_t(bytes[next + 4]));
    at = next + 5;
  }
  return true;
}

} // namespace

bool DecodeFileList(const void *data, uint32_t size, std::vector<FileListEntry> &list)
{
  list.clear();
  const auto *bytes = static_cast<const unsigned char *>(data);
  const char *reason = nullptr;
  int32_t count = 0;
  if (!bytes || size < 4) reason = "no count";
  else
  {
    count = int32_t(LoadLittleEndian32(bytes));
    if (count < 0 || int64_t(count) > (int64_t(size) - 4) / MinFileListEntryBytes)
      reason = "the count does not fit the bytes";
  }
  auto check = [](const char *, uint32_t, int32_t, int8_t) {};
  if (!reason && Walk(bytes, size, count, check, reason))
  {
    list.reserve(size_t(count));
    Walk(
      bytes, size, count,
      [&](const char *name, uint32_t length, int32_t fileSize, int8_t volume) {
        list.push_back(FileListEntry{std::string(name, length), fileSize, volume});
      },
      reason);
    return true;
  }
  ErrorMessage("File list SETUP_FILE_LIST is damaged (%s): no volumes are known", reason);
  return false;
}
