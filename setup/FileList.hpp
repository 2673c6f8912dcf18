#pragma once
// The file list, resource "SETUP_FILE_LIST" (RCDATA): which volume holds each file and
// its size. Little-endian: a 32-bit count, then per entry the name (zero-terminated),
// the 32-bit size and the volume byte.

#include "setup/SetupItems.hpp"

#include <cstdint>
#include <vector>

/// Decodes a file list. The count, every name and every size are checked against the
/// bytes before anything is allocated: a list that does not hold what it promises (or
/// gives a negative count or size) is reported and gives false and an empty list.
bool DecodeFileList(const void *data, uint32_t size, std::vector<FileListEntry> &list);
