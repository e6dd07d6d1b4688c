// Laying out a parse as a stream: the items' bytes, with each flag word
// where the decoder reads it.
#pragma once

#include <cstdint>

#include "parse.h"

namespace comp {

// Writes the stream of the items, which cover data in order, into out (room
// for streamSize(items, count) bytes); returns the number of bytes written.
int32_t writeStream(const uint8_t* data, const Item* items, int32_t count, uint8_t* out);

}  // namespace comp
