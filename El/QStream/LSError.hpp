#pragma once
// The error code of streams, files, data banks and archives, with the text shown for it.

#include <cstdint>

enum LSError : int32_t
{
  LSNoError = 0,
  LSNoSuchFile = 1,
  LSBadFile = 2,
  LSStructure = 3,
  LSUnsupportedFormat = 4,
  LSFileTooNew = 5,
  LSFileTooOld = 6,
  LSDiskFull = 7,
  LSAccessDenied = 8,
  LSDiskError = 9,
  LSNoEntry = 10,
  LSUnknownError = 12,
};

/// The text of a code; a value outside the list is reported as a failure and reads as
/// "Unknown error". A full disk shows as "No such file".
const char *LSErrorText(LSError error);

/// The code for a Win32 error code (the platform layer reports POSIX errors with the
/// same codes).
LSError LSErrorFromWin32(uint32_t win32Error);
