#pragma once
// Handles of the script streams: files opened for shared use of one file pointer,
// duplicates of a handle, reads and writes at the file pointer, the standard handles and
// the console. Handles are FileHandle values of the file layer (Files.hpp): never 0 or -1
// when valid, closed with CloseFile. Handles made here are never inherited by child
// processes.

#include "support/platform/Files.hpp"

#include <cstdint>

namespace Platform
{

/// Access bits of OpenFileExclusive; 0 opens the file for no data access (reads and
/// writes then fail).
enum : uint32_t
{
  AccessRead = 1,
  AccessWrite = 2,
};

enum class FileCreation
{
  OpenExisting, ///< fails when the file is missing
  CreateAlways, ///< creates the file or empties an existing one
  OpenAlways,   ///< opens the file, creating it when missing
};

/// Opens a file with no sharing: on Windows no other open of the file succeeds while the
/// handle lives (POSIX has no such lock; there other opens succeed). InvalidFileHandle on
/// failure; a folder does not open, in any mode (ErrorAccessDenied).
FileHandle OpenFileExclusive(const char *path, uint32_t access, FileCreation creation);
/// A second handle to the same open file: both share one file pointer. InvalidFileHandle
/// on failure.
FileHandle DuplicateFileHandle(FileHandle h);
/// Reads up to size bytes at the file pointer: the count read, 0 at the end of data
/// (also when the writing end of a pipe is closed), -1 on error.
int32_t ReadAtPointer(FileHandle h, void *data, int32_t size);
/// Writes up to size bytes (on Windows at most 32 KB) at the file pointer with one system
/// call: the count written, -1 on error.
int32_t WriteAtPointer(FileHandle h, const void *data, int32_t size);
/// Moves the file pointer by offset from the start (origin 0), the current position (1)
/// or the end (2): the new position, -1 on failure (a handle that cannot seek fails).
int64_t MoveFilePointer(FileHandle h, int64_t offset, int origin);
/// Forces written data to the device; false with LastFileError on failure.
bool FlushFile(FileHandle h);

/// The standard handles: 0 input, 1 output, 2 error.
enum StandardStream
{
  StandardInput = 0,
  StandardOutput = 1,
  StandardError = 2,
};
/// The current standard handle, 0 when there is none. Not owned by the caller.
FileHandle StandardHandle(StandardStream which);
/// Replaces a standard handle for StandardHandle (0: none). The old handle stays open.
void SetStandardHandle(StandardStream which, FileHandle h);
/// Gives the program a console of its own (Windows; POSIX has none to give: false).
bool AllocateConsole();
/// Detaches the program from its console (nothing on POSIX).
void ReleaseConsole();
/// Installs (or removes) a console control handler that swallows every control event, so
/// that the interrupt and break keys and closing the console window do not end the
/// program (nothing on POSIX).
void SwallowConsoleControlEvents(bool install);

} // namespace Platform
