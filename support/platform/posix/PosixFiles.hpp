#pragma once
// What the POSIX files of the layer share: handles are file descriptors + 1 (so that
// descriptor 0 is a valid handle), paths turn "\" into "/", errno maps to Win32 codes.

#include "support/platform/Files.hpp"

#include <string>
#include <sys/stat.h>

namespace Platform::Posix
{

inline int Fd(FileHandle h) { return h - 1; }
inline FileHandle Handle(int fd) { return fd + 1; }
/// The system form of a path: "\\" becomes "/", a drive "X:" the folder named by the
/// environment variable VEXA_DRIVE_X. False (LastFileError: file not found) for an
/// empty path or one on a drive that is not mapped.
bool NativePath(const char *path, std::string &out);
/// Sets LastFileError from errno; returns false.
bool FailWithErrno();
/// The attribute bits of a file or folder from its status, the one rule of the layer:
/// AttributeDirectory for a folder; AttributeReadOnly when its owner may not write it
/// (the owner's write bit is clear, whatever the group and the others may do, as the
/// system's own check for the owner looks at the owner's bits alone); AttributeNormal
/// when neither. Writing is refused on the same rule, never by an access check, which
/// lets root write everything.
uint32_t Attributes(const struct stat &st);
/// The name of a temporary file beside `target` for a replacing write or a copy
/// (Replace::TempName), within the limits of the folder's file system (its longest
/// entry name, NAME_MAX where it does not say) and of the system's paths (PATH_MAX).
std::string TempNameBeside(const std::string &target);
/// Puts a complete temporary file under its name for good, so that a power cut leaves
/// the name with the old content or the new one, never an empty file: flushes the data
/// of `fd` and closes it, renames `temp` over `target` (when `replace` is false, links
/// it to that name instead, which fails when the name exists) and flushes the folder
/// that holds the name. The temporary's own name is gone afterwards, whatever happened.
/// Every replacing write of the layer ends here.
bool PublishTemporary(int fd, const std::string &temp, const std::string &target, bool replace);
/// Called before files are written: a write past the file-size limit (ulimit -f) raises
/// SIGXFSZ, whose default action ends the process in the middle of the write and leaves
/// the temporary file of a replacing write behind. Ignored, the write fails with EFBIG
/// instead, which the writer sees and cleans up after. A handler that the program
/// installed is left alone.
void SeeWritesPastTheSizeLimit();

} // namespace Platform::Posix
