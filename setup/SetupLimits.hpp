#pragma once
// Limits of the installer's readers and text expansion, each tested past its edge.

#include <cstddef>
#include <cstdint>

/// "$" names replaced in one expansion of a text. A table text that names itself
/// (directly or through others) would grow without end; past the limit the rest of the
/// text stays as written and the expansion is reported once.
constexpr int MaxPlaceholderExpansions = 256;

/// Bytes of a text file that the installer reads whole: the setup script, the CRC list,
/// the licence and information texts. Their lines, fields and wide copies take a few
/// times as much again; a larger file is reported and not read, so that a damaged one
/// asks for no more memory than the largest real script by far.
constexpr int64_t MaxSetupTextBytes = 16 << 20;

/// Bytes one entry of the file list takes at least: an empty name's terminator, the
/// 32-bit size and the volume byte. A count that needs more bytes than the list holds
/// is refused before anything is allocated.
constexpr int MinFileListEntryBytes = 6;

/// Folders below the source folder a scan descends into. Deeper folders (or folder
/// links that loop) are reported once per folder and their files left out.
constexpr int MaxScanFolderDepth = 64;

/// Characters of a path that CreatePathFor and DeleteFolderTree take (a Windows path
/// buffer less its terminator). Longer paths are refused and reported.
constexpr int MaxSetupPathLength = 259;

/// Bytes of an uninstall line's text after the kind letter and the colon, and of the
/// GUID text of a "G" line before its colon, that undoing takes. Longer lines are
/// reported and left alone.
constexpr int MaxUndoTextLength = 999;
constexpr int MaxUndoGuidLength = 255;

/// Folders below the folder DeleteFolderTree is given that it descends into.
constexpr int MaxDeleteFolderDepth = 64;

/// Attempts of a plain file whose CRC differs before the copy fails.
constexpr int MaxCopyAttempts = 10;

/// Bytes the copy worker moves at a time.
constexpr int CopyBlockSize = 0x40000;

/// Bytes a registry text that a "%(REG:...)" macro reads may take (its terminator
/// included), and of a registry value naming the install folder. Longer values read as
/// missing.
constexpr uint32_t RegistryTextBytes = 2048;
constexpr uint32_t InstallFolderValueBytes = 260;

/// Attempts to delete a program the installer ran, and the pause between them.
constexpr int MaxDeleteAttempts = 10;
constexpr int DeleteAttemptPauseMs = 100;

/// Milliseconds the program's own step loop waits at most for the copy worker or the
/// program runner to end before it steps again (without the wizard's timer).
constexpr int WorkerWaitMs = 100;

/// Characters the folder page takes for the install folder; a longer one is refused
/// with a message that gives the limit.
constexpr int MaxInstallFolderLength = 260;

/// Bytes of the wizard's free-space line.
constexpr size_t MaxSpaceTextBytes = 1023;
