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
