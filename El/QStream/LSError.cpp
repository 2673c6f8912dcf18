/*
 * Maps Win32 error numbers to the library's own codes, and those codes to fixed English texts.
 * Both functions are plain switches that keep no state.
 */
#include "El/QStream/LSError.hpp"

#include "support/base/AppFrame.hpp"

// Returns string literals, so the caller must not free the result.
const char *LSErrorText(LSError error)
{
  switch (error)
  {
  case LSNoError: return "No error";
  case LSNoSuchFile: return "No such file";
  case LSBadFile: return "Bad file (CRC, ...)";
  case LSStructure: return "Bad file structure";
  case LSUnsupportedFormat: return "Unsupported format";
  case LSFileTooNew: return "Version is too new";
  case LSFileTooOld: return "Version is too old";
  case LSDiskFull: return "No such file";
  case LSAccessDenied: return "Access denied";
  case LSDiskError: return "Disk error";
  case LSNoEntry: return "No entry";
  case LSUnknownError: return "Unknown error";
  }
  // Reached by values without a case, such as 11, which the enum skips; the return below still
  // gives the caller a text.
  Fail("LSError");
  return "Unknown error";
}

LSError LSErrorFromWin32(uint32_t win32Error)
{
  switch (win32Error)
  {
  case 2: return LSNoSuchFile;  // file not found
  case 5:                       // access denied
  case 19:                      // write protected
  case 32:                      // sharing violation
  case 33:                      // lock violation
  case 65: return LSAccessDenied; // network access denied
  case 23:                      // CRC error
  case 29:                      // write fault
  case 30: return LSDiskError;  // read fault
  case 39: return LSDiskFull;
  // Also takes 0, the Win32 success code, so call this only after a failure.
  default: return LSUnknownError;
  }
}
