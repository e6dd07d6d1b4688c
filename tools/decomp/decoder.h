// The decoder of the compressed format (lzformat.h).
#pragma once

#include <cstdint>

#include "lzformat.h"

namespace decomp {

// Expands the stream into output, which holds decodedLength bytes, and
// returns the number of bytes produced, at most decodedLength.
//
// The output is cleared first, so that a back-reference reaching before the
// first byte (or of distance 0) yields zero bytes where it has no source; its
// length still counts. An item that would run past decodedLength is cut there.
// Only whole items are decoded: an item or flag word cut off by the end of the
// stream yields nothing, and no byte beyond streamLength is read. With
// decodedLength or streamLength 0 or less, nothing is read or written.
int32_t decodeStream(const uint8_t* stream, uint8_t* output, int32_t decodedLength,
                     int32_t streamLength);

}  // namespace decomp
