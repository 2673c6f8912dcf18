#pragma once
// Reading a table file: comma-separated fields, one record a line (CR, LF or CR LF).
//
// A field: leading blanks and tabs are skipped. A field that then begins with a double
// quote runs to the next lone double quote, over commas and line ends, with "" standing
// for one quote; whatever follows the closing quote up to the next comma or line end is
// dropped. Any other field runs to the next comma or line end, trailing blanks included.
// Only StringtableMaxField bytes of a field are kept. A field at the end of its line
// leaves the line end unread, so further fields of that line read as empty.
//
// Lines are skipped until one whose first field is "LANGUAGE" (any case); its further
// fields name the languages, up to the first empty one. Then each line is an identifier
// and its texts; lines with an empty identifier or "COMMENT" (any case) are ignored.

#include "El/Stringtable/Stringtable.hpp"

/// Reads a table file for a language into the table. No "LANGUAGE" line: nothing is
/// read. A language not in the header: "Unsupported language %s in stringtable" and the
/// first column. An identifier listed twice: "Item %s listed twice", the first text stays.
void ReadStringtableCsv(QIStream &in, Stringtable &table, const char *language);
