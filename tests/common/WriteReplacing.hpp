// Writes bytes through a replacing write of the platform layer, as the file writers do:
// true when the file was written and published whole.
#pragma once

#include "support/platform/Files.hpp"

#include <cstdint>
#include <string>

inline bool WriteReplacing(const std::string &path, const std::string &bytes)
{
  Platform::FileHandle h = Platform::OpenFileReplace(path.c_str());
  if (h == Platform::InvalidFileHandle) return false;
  if (!Platform::WriteFileData(h, bytes.data(), int32_t(bytes.size())))
  {
    Platform::DiscardFile(h);
    return false;
  }
  return Platform::CloseFile(h);
}
