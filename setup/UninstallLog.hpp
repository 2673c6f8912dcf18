#pragma once
// Undoing uninstall lines and deleting folder trees (the logs themselves belong to the
// setup object: RecordUninstall, CreatePathFor, WriteUninstallLogs, Rollback).
//
// Line kinds undone: "C:" and "K:" a registry key below HKEY_CLASSES_ROOT and
// HKEY_LOCAL_MACHINE (deleted when it has no subkeys), "D:" a folder (removed when
// empty), "F:" a file (deleted), "G:" a Game Explorer entry ("{GUID}:library"). Others
// ("U:", "W:", the script's own lines) stay as they are.

#include <cstdint>
#include <string>

/// Undoes one line (ANSI); failures are ignored. Texts longer than MaxUndoTextLength
/// and GUID texts longer than MaxUndoGuidLength are reported and left alone.
void UndoUninstallLine(const std::string &line);

/// Parses the GUID of a "G" line as it is written: fixed-width fields, blanks read as
/// zeros ("{    1234-   A-   B- 123-456789ABCDEF}"). The 16 bytes in the GUID layout.
bool ParseGameGuid(const std::string &text, uint8_t (&guid)[16]);

/// Deletes every file (read-only ones too) and subfolder below a folder; with
/// removeSelf the folder as well. Links inside are removed, not followed. An empty path
/// does nothing; a path longer than MaxSetupPathLength is reported.
void DeleteFolderTree(const std::string &path, bool removeSelf);
