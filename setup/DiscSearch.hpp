#pragma once
// The search for the drive that holds a disc of the setup script: its volume label
// (compared without case, unless the option "testVolumeLabel" switched that off) and
// its marker file.

#include "setup/SetupItems.hpp"

/// Walks the drive roots in order; the first whose label matches and that holds the
/// marker becomes driveRoot ("D:\\"). False when none does.
bool FindDisc(const CCdRom &disc, WString &driveRoot);
