#pragma once
// The model block the viewer reads from shared memory (little-endian):
//
//   0        4  the client's notifier window handle (32 bits)
//   4        4  float: the record's headerValue
//   8        4  float: time of the current phase of the model's active level (0: none)
//   12       4  m, the byte count of the model
//   16       m  the model as a container file ("MLOD", 257, levels)
//   16 + m      the text, zero-terminated (empty when none is sent)
//
// The writer uses at most the block's size minus 20 bytes from offset 16, so the last
// 4 bytes of the block stay unused.

#include "modellib/LODObject.hpp"

#include <cstdint>

namespace KorvaneLib
{

constexpr uint32_t ModelBlockHeader = 16;
/// Bytes of the block the writer leaves unused: the header and 4 at the end.
constexpr uint32_t ModelBlockReserve = 20;
/// The first size of the block's mapping; it doubles until model and text fit.
constexpr uint32_t ModelBlockFirstSize = 0x100000;

/// Writes the model from offset 16 and the text (null: empty) after it, and m at
/// offset 12. True when both fitted in size - 20 bytes; used then holds m.
bool WriteModelBlock(uint8_t *block, uint32_t size, LODObject &model, const char *text, uint32_t &used);

/// Writes offsets 0, 4 and 8 of the header.
void WriteModelBlockHeader(uint8_t *block, uint32_t notifier, float headerValue, float phaseTime);

/// The time of the active level's current phase; 0 when it has none.
float CurrentPhaseTime(const LODObject &model);

/// The next size of the mapping after one that was too small; 0 when doubling would
/// pass what a 32-bit size holds.
uint32_t NextModelBlockSize(uint32_t size);

} // namespace KorvaneLib
