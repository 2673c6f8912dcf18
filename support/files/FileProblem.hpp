#pragma once
// Words for a file that did not open, the same for every reader and writer of the
// program: a model save, an export, a copy and a stream opened for writing all say "it
// is a folder" for a folder, which the system itself reports only as access denied.

#include <cstdint>

/// Words for a failed open by the platform's error code (Platform::LastFileError): "there
/// is no such file", "its folder does not exist", "the file is read-only, or access is
/// denied", "it is a pipe or a device, not a file" and so on; writing chooses the words of
/// a write.
const char *FileProblem(uint32_t error, bool writing);
/// "it is a folder" when path names a folder, else null.
const char *FolderProblem(const char *path);
/// Words for a failed open of path for writing, called right after it failed:
/// FolderProblem where it names a folder, else FileProblem of the error it left.
const char *WriteProblem(const char *path);
/// The same for a failed open of path for reading: "it is a folder", else FileProblem.
const char *ReadProblem(const char *path);
