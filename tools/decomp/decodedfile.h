// What a whole compressed file decodes to, as decomp writes it: the stream
// expanded up to the decoded length of the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace decomp {

struct DecodedBytes {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t count = 0;
    // The decoded length that the header names (0 without a whole header).
    // A stream that ends before it gives fewer bytes: count < named.
    int32_t named = 0;
};

// A file without a whole header and a stream, or of decoded length 0,
// decodes to nothing (count 0). False when there is no memory for the
// output.
bool decodeFile(const uint8_t* file, size_t size, DecodedBytes& decoded);

}  // namespace decomp
