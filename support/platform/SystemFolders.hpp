#pragma once
// The system's own folders and file-name services: the temporary folder, the shell's
// special folders, temporary file names and the search along a list of folders.
//
// Paths are Windows paths on both sides ("\" separates); the POSIX side hands out its
// folders in that form too.

#include <cstdint>

namespace Platform
{

/// The temporary folder with a trailing "\", as GetTempPathA gives it: the length when
/// it fits in `size` (terminator included), else the size needed; 0 on failure. POSIX:
/// $TMPDIR, else /tmp.
uint32_t TempFolderPath(char *buffer, uint32_t size);

/// Room that SpecialFolderPath needs (MAX_PATH).
constexpr uint32_t SpecialFolderPathSize = 260;
/// A shell folder by its CSIDL number (SHGetSpecialFolderPathA, owned by the foreground
/// window, not created). POSIX has no such folders: always false.
bool SpecialFolderPath(int folderId, char *buffer);

/// A temporary file name in a folder, as GetTempFileNameA makes it: the folder, up to
/// three characters of the prefix, the unique number in hexadecimal and ".TMP". With
/// unique 0 a number not yet in use is chosen and the (empty) file is created; otherwise
/// the name is only formed. The buffer takes SpecialFolderPathSize bytes. Returns the
/// number used, 0 on failure.
uint32_t TempFileName(const char *folder, const char *prefix, uint32_t unique, char *buffer);

/// Looks for a file along a list of folders separated by ";" (SearchPathA): the full
/// name's length when it fits in `size`, else the size needed; 0 when not found.
uint32_t SearchFilePath(const char *folders, const char *name, char *buffer, uint32_t size);

} // namespace Platform
