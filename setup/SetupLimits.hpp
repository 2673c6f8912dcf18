#pragma once
// Limits of the installer's readers and text expansion, each tested past its edge.

/// "$" names replaced in one expansion of a text. A table text that names itself
/// (directly or through others) would grow without end; past the limit the rest of the
/// text stays as written and the expansion is reported once.
constexpr int MaxPlaceholderExpansions = 256;

/// Bytes one entry of the file list takes at least: an empty name's terminator, the
/// 32-bit size and the volume byte. A count that needs more bytes than the list holds
/// is refused before anything is allocated.
constexpr int MinFileListEntryBytes = 6;

/// Folders below the source folder a scan descends into. Deeper folders (or folder
/// links that loop) are reported once per folder and their files left out.
constexpr int MaxScanFolderDepth = 64;
