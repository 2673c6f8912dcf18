#pragma once
// Whole text files read into one text, bytes as they are: line ends are not converted,
// and the text ends at the first zero byte of the file.

#include "support/base/RString.hpp"
#include "support/platform/Files.hpp"

#include <climits>
#include <cstdint>

/// The largest file read whole: its bytes and a terminator fit in one text.
constexpr int64_t MaxTextFileSize = INT32_MAX - 1;

/// The bytes of an open file whose size was given as `size`. False when the size is
/// unknown (negative) or above MaxTextFileSize, or when fewer bytes can be read.
bool ReadTextFileData(Platform::FileHandle file, int64_t size, RString &text);
/// The whole file of that name (shared with readers and writers); false when it cannot
/// be opened or read whole.
bool ReadTextFile(const char *name, RString &text);
