#include "scripthost/strings/TextFile.hpp"

#include <cstring>

bool ReadTextFileData(Platform::FileHandle file, int64_t size, RString &text)
{
  if (size < 0 || size > MaxTextFileSize) return false;
  if (size == 0)
  {
    text = RString();
    return true;
  }
  RString buffer;
  char *data = buffer.CreateBuffer(int(size)); // room for the terminator too
  int64_t done = 0;
  while (done < size)
  {
    int32_t read = Platform::ReadFileAt(file, done, data + done, int32_t(size - done));
    if (read <= 0) return false;
    done += read;
  }
  data[size] = 0;
  // Cut at the first zero byte, so that the text's length is what it shows.
  size_t length = strlen(data);
  text = length == size_t(size) ? buffer : RString(data, int(length));
  return true;
}

bool ReadTextFile(const char *name, RString &text)
{
  Platform::FileHandle file = Platform::OpenFileReadSequential(name);
  if (!Platform::IsValidFileHandle(file)) return false;
  bool read = ReadTextFileData(file, Platform::FileSize(file), text);
  Platform::CloseFile(file);
  return read;
}
