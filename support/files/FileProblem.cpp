/*
 * Turns the error of a failed open into a short clause for a message. WriteProblem and ReadProblem
 * save the error code, ask FolderProblem about the path, and fall back on FileProblem for the
 * code, so they must run before another file call replaces that error.
 */
#include "support/files/FileProblem.hpp"

#include "support/platform/Files.hpp"

// The results are string literals: the caller neither frees nor changes them.
const char *FileProblem(uint32_t error, bool writing)
{
  switch (error)
  {
  case Platform::ErrorFileNotFound: return writing ? "its folder does not exist" : "there is no such file";
  case Platform::ErrorPathNotFound: return writing ? "its folder does not exist" : "there is no such folder";
  case Platform::ErrorAccessDenied: return writing ? "the file is read-only, or access is denied" : "access is denied";
  case Platform::ErrorSharingViolation: return "another program holds the file";
  case Platform::ErrorDiskFull: return "the disk is full";
  case Platform::ErrorBadFileType: return "it is a pipe or a device, not a file";
  default: return writing ? "it cannot be written" : "it cannot be opened";
  }
}

const char *FolderProblem(const char *path)
{
  const uint32_t attributes = Platform::FileAttributes(path);
  // A failed query is ruled out first, since the directory bit means nothing in InvalidAttributes.
  if (attributes != Platform::InvalidAttributes && (attributes & Platform::AttributeDirectory)) return "it is a folder";
  return nullptr;
}

const char *WriteProblem(const char *path)
{
  // The error first: the attribute query may change it.
  const uint32_t error = Platform::LastFileError();
  if (const char *folder = FolderProblem(path)) return folder;
  return FileProblem(error, true);
}

const char *ReadProblem(const char *path)
{
  const uint32_t error = Platform::LastFileError();
  if (const char *folder = FolderProblem(path)) return folder;
  return FileProblem(error, false);
}
