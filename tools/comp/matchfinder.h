// The longest back-reference that the format allows at every position of an
// input: 3 to 18 bytes that also stand at most 4095 bytes earlier (the copy
// may overlap the bytes it produces). Any shorter length down to 3 is then
// found at the same distance, so this is every back-reference a parse needs.
#pragma once

#include <cstdint>

namespace comp {

struct LongestMatches {
    // Per position: 0, or the length of the longest match (3 to 18) ...
    uint8_t* length;
    // ... and the distance of its nearest occurrence (1 to 4095).
    uint16_t* distance;
};

// Fills matches for positions 0 to size - 1. Costs O(18 * size) time and
// O(size) memory whatever the bytes are. False when there is no memory.
bool findLongestMatches(const uint8_t* data, int32_t size, const LongestMatches& matches);

}  // namespace comp
