/*
 * Turns a whole compressed file into its decoded bytes. It reads the header's decoded length,
 * allocates that many bytes, and lets decodeStream fill them from the rest of the file.
 */
#include "decodedfile.h"

#include <new>

#include "decoder.h"
#include "lzformat.h"

namespace decomp {

bool decodeFile(const uint8_t* file, size_t size, DecodedBytes& decoded) {
    // Reset first, so that every early return leaves count 0 and no buffer.
    decoded = DecodedBytes{};
    if (size < static_cast<size_t>(lzformat::kHeaderSize)) {
        return true;
    }
    const int32_t decodedLength = lzformat::decodedLengthOf(file);
    decoded.named = decodedLength;
    if (size == static_cast<size_t>(lzformat::kHeaderSize) || decodedLength == 0) {
        return true;
    }
    // nothrow new, so that lack of memory returns false instead of throwing.
    decoded.bytes.reset(new (std::nothrow) uint8_t[decodedLength]);
    if (decoded.bytes == nullptr) {
        return false;
    }
    const int32_t streamLength = static_cast<int32_t>(size - lzformat::kHeaderSize);
    decoded.count = decodeStream(file + lzformat::kHeaderSize, decoded.bytes.get(), decodedLength,
                                 streamLength);
    return true;
}

}  // namespace decomp
