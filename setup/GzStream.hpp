#pragma once
// Gzip data (RFC 1952) read through the stream family: the framing (header, trailer,
// members one after the other, data that is not gzip passed through unchanged) is done
// here; zlib does the raw inflate and the members' CRC.
//
// A wrong method or reserved flag bits, a header cut short, a member whose stored CRC
// differs, data that end inside a member and any zlib error make the data damaged: what
// was decoded before has been delivered, every later read gives nothing, and Damaged()
// says so. Data that do not begin with 0x1F 0x8B (an empty file, a lone 0x1F, plain
// text) read as themselves.

#include "El/QStream/QIStream.hpp"

#include <cstdint>
#include <memory>

class GzDecoder;

class QIGzStream : public QIStream
{
public:
  /// Takes ownership of the source and reads the gzip header at once.
  explicit QIGzStream(QIStream *source);
  ~QIGzStream() override;

  /// Decodes the next piece (at most 0x10000 bytes); a piece of length 0 ends the stream.
  QIStreamPiece ReadBuffer(QIStreamPiece &current, int64_t position) override;
  bool RequestRange(RequestableObject *, int32_t, int32_t, int64_t, int32_t) override { return true; }
  /// Unknown in advance: 0.
  int64_t GetDataSize() const override { return 0; }

  /// Whether the data were found damaged (or the decoder could not be set up).
  bool Damaged() const;

private:
  QIStream *_source; ///< owned
  std::unique_ptr<GzDecoder> _decoder;
};

/// Decompress a whole gzip image into a file (written beside it and renamed over it);
/// the number of bytes written. `intact` (when given) tells whether the data were whole;
/// damaged data are also reported. Nothing is written when the file cannot be created.
int64_t GunzipStreamToFile(QIStream &source, const char *fileName, bool *intact = nullptr);
int64_t GunzipMemoryToFile(const void *data, size_t size, const char *fileName, bool *intact = nullptr);
