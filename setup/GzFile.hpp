#pragma once
// A plain source file through zlib's gzip reader: gzip data come out decompressed, any
// other file as it is. Opened by its wide path, so that folders outside the ANSI code
// page work on Windows.

#include "setup/WideText.hpp"

#include <zlib.h>

/// Null when the file cannot be opened for reading.
gzFile OpenGzRead(const WString &path);
/// Whether OpenGzRead can open the file.
bool GzReadable(const WString &path);
