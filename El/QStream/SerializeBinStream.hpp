#pragma once
// One object through which binary forms are both written and read. It holds either an
// input or an output stream; every transfer reads into its argument when it holds an
// input stream and writes its argument otherwise, so one serialisation routine per type
// serves both directions. Integers go out little-endian.
//
// Using an input operation on a writing object, or the reverse, reports a failure and
// does nothing else (positions read as 0).

#include "support/text/StringBank.hpp"

#include <cstdint>

class QIStream;
class QOStream;

class SerializeBinStream
{
  QIStream *_in;
  QOStream *_out;
  int32_t _error;
  void *_context;

public:
  /// Error code set when a string runs into the end of the data (the LSError value
  /// "Unsupported format"); readers of structured data store it for structure errors.
  static constexpr int32_t EOFInString = 4;

  /// Neither stream is owned; it must outlive this object.
  explicit SerializeBinStream(QIStream *in) : _in(in), _out(nullptr), _error(0), _context(nullptr) {}
  explicit SerializeBinStream(QOStream *out) : _in(nullptr), _out(out), _error(0), _context(nullptr) {}
  SerializeBinStream(const SerializeBinStream &) = delete;
  SerializeBinStream &operator=(const SerializeBinStream &) = delete;

  bool IsLoading() const { return _in != nullptr; }
  bool IsSaving() const { return _out != nullptr; }
  QIStream *GetLoadStream() const { return _in; }
  QOStream *GetSaveStream() const { return _out; }

  int32_t GetError() const { return _error; }
  void SetError(int32_t error) { _error = error; }
  /// A pointer of the user's (the binary config form keeps its context here).
  void *GetContext() const { return _context; }
  void SetContext(void *context) { _context = context; }

  int64_t TellG();
  int32_t TellP();
  void SeekG(int64_t position);
  void SeekP(int32_t position);

  /// Writes the placeholder 0xFFFFFFFF at the output position and returns that
  /// position, for WriteOffsetAt once the data it points to is about to be written.
  int32_t ReserveOffset();
  /// Stores the current output position as 32 bits at `position` (over a placeholder
  /// of ReserveOffset) and comes back to where it was.
  void WriteOffsetAt(int32_t position);

  /// Raw bytes in the stream's direction; returns the count transferred.
  int32_t TransferBinary(void *data, int32_t size);
  /// 32 bits, little-endian. Reading past the end leaves the bytes that did not arrive
  /// as 0.
  void Transfer(int32_t &value);
  /// One byte; reading past the end gives 255.
  void Transfer(unsigned char &value);
  int32_t LoadInt();
  void SaveInt(int32_t value);

  /// A zero-terminated text. A text cut off by the end of the data reads as what was
  /// there, with the report "EOF in string" and the error EOFInString.
  void TransferString(RStringB &text);
};
