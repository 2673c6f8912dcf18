#pragma once
// Path and file helpers of the installer.

#include "setup/WideText.hpp"

/// The path with a "\" appended unless it is empty or ends in "\" or "/".
WString AddTrailingSlash(const WString &path);
/// The path without a final "\" or "/" when it has at least 4 characters (a drive root
/// such as C:\ keeps it).
WString RemoveTrailingSlash(const WString &path);
/// Whether the file can be opened for reading.
bool FileReadable(const WString &path);
/// The name without its extension when that is ".gz" in any case.
WString StripGzExtension(const WString &name);
/// Whether a relative name stays inside the folder it is joined to: not empty, not
/// absolute, no drive (nor any other colon), no ".." step ("\\" and "/" both separate).
bool StaysInside(const WString &name);
