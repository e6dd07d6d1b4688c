// Streams of the compressed format built item by item, for tests that need
// streams of a particular shape, odd ones included: empty runs, distance 0,
// references before the first byte, items cut off by the end of the stream.
// The flag words are placed as lzformat.h lays them out.
#pragma once

#include <cstdint>
#include <vector>

#include "d88builder.h"

namespace d88test {

struct LzItem {
    enum class Kind { BackReference, LiteralRun, FillRun };
    Kind kind = Kind::LiteralRun;
    // Back-reference: 3 to 18 bytes, copied from 0 to 4095 bytes back
    // (0 and distances beyond the output are for tests of bad streams).
    int length = 0;
    int distance = 0;
    // Literal run: 0 to 127 bytes as they stand.
    Bytes literals;
    // Fill run: the byte repeated length times, 0 to 127.
    uint8_t fill = 0;

    static LzItem backReference(int length, int distance);
    static LzItem literalRun(Bytes bytes);
    static LzItem fillRun(int count, uint8_t byte);

    // The bytes that the item adds to the stream, flag bit not included.
    Bytes encoded() const;
};

// The stream of the items, with the flag words placed as the format lays them
// out. No items give an empty stream.
Bytes lzStream(const std::vector<LzItem>& items);

// A header of the given decoded length in front of a stream.
Bytes lzFile(uint16_t decodedLength, const Bytes& stream);

}  // namespace d88test
