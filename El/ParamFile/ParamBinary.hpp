#pragma once
// The per-entry binary form of config classes.
//
// Every entry writes itself to, and reads itself back from, a SerializeBinStream; the
// direction is that of the stream. A class record (version 8):
//
//   base name            zero-terminated text, empty without a base
//   member count         compact int (7-bit groups, lowest first)
//   members              kind byte, then:
//                          0 class:       name, body position (raw int)
//                          1 value:       type byte, name, value
//                          2 array:       name, item count, items
//                          3 declaration: name
//                          4 deletion:    name
//   end position         raw int: where the data after all bodies begins
//   bodies               the class records of the kind-0 members, in member order
//
// Value and item type bytes: 0 text, 1 float (raw), 2 int (raw), 3 nested array (items
// only), 4 expression text. Positions are absolute stream positions. Older versions
// (read only) keep strings in a table, counts as raw ints and bodies in line.
//
// There is no file header: the caller creates the ParamBinContext, sets its version and
// transfers the root class. Reading checks every count and position against the data
// before it is used: a damaged record is reported ("FileStructure error") and leaves the
// stream's error at SerializeBinStream::EOFInString (4), never a crash or a loop.

#include "El/ParamFile/ParamClassSource.hpp"
#include "Es/Containers/Array.hpp"
#include "support/text/StringBank.hpp"

#include <cstdint>

class SerializeBinStream;
class ParamClass;
class QIStream;
class QOStream;

/// What travels with one transfer: the format version, the string table of older
/// versions, the source that unloaded classes will be fetched from, and whether reading
/// must load every class.
class ParamBinContext
{
public:
  AutoArray<RStringB> _strings;
  int32_t _version = 8;
  Ref<IParamClassSource> _source;
  bool _loadWhole = false;

  /// A text: plain zero-terminated when writing and from version 8; an index into the
  /// string table when reading older versions.
  void TransferString(SerializeBinStream &f, RStringB &text);
  /// A count: a compact int from the threshold version on, else a raw int.
  void TransferInt(SerializeBinStream &f, int32_t &value, int threshold);
};

/// An unsigned value in 7-bit groups, lowest first; every byte but the last has its top
/// bit set (300 is AC 02). Reading stops at a byte without the top bit, on a stream
/// error or at the end of the data; groups beyond 32 bits are dropped.
void TransferCompactInt(SerializeBinStream &f, uint32_t &value);

/// Writes a class in the binary form with the given version; returns the byte count.
int ParamWriteBinary(ParamClass &cls, QOStream &out, int version = 8);
/// Reads a class from the binary form into cls (which should be empty); returns the
/// binary stream's error code (0 when all went well).
int ParamReadBinary(ParamClass &cls, QIStream &in, int version = 8, IParamClassSource *source = nullptr,
                    bool loadWhole = false);
