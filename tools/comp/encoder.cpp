/*
 * Builds a compressed file as a header holding the decoded length followed by the stream of a
 * smallest parse. It also checks a finished file by decoding it twice with different amounts of
 * room.
 */
#include "encoder.h"

#include <algorithm>
#include <cstring>

#include "decoder.h"
#include "lzformat.h"
#include "parse.h"
#include "streamwriter.h"

namespace comp {

bool compressFile(const uint8_t* input, int32_t size, ByteBuffer& file) {
    file = ByteBuffer{};
    // Each item covers at least one byte, so a parse never needs more than size items. For size 0,
    // allocateArray still allocates one element.
    std::unique_ptr<Item[]> items = allocateArray<Item>(static_cast<size_t>(size));
    if (!items) {
        return false;
    }
    const int32_t count = parseSmallest(input, size, items.get());
    if (count < 0) {
        return false;
    }
    const int64_t fileSize = lzformat::kHeaderSize + streamSize(items.get(), count);
    file.bytes = allocateArray<uint8_t>(static_cast<size_t>(fileSize));
    if (!file.bytes) {
        return false;
    }
    // The header is written first, then writeStream fills the bytes after it, and file.size counts
    // what it wrote.
    lzformat::putDecodedLength(file.bytes.get(), size);
    file.size = lzformat::kHeaderSize +
                writeStream(input, items.get(), count, file.bytes.get() + lzformat::kHeaderSize);
    return true;
}

Verdict verifyCompressed(const uint8_t* file, int32_t fileSize, const uint8_t* input,
                         int32_t size) {
    // A file shorter than the header, or one whose header names a different length, fails before
    // any decoding.
    if (fileSize < lzformat::kHeaderSize || lzformat::decodedLengthOf(file) != size) {
        return Verdict::Differs;
    }
    const uint8_t* const stream = file + lzformat::kHeaderSize;
    const int32_t streamLength = fileSize - lzformat::kHeaderSize;
    // An empty input must come with no stream bytes at all.
    if (size == 0) {
        return streamLength == 0 ? Verdict::Holds : Verdict::Differs;
    }
    // Room for a last item that would run past the end, so that it shows.
    const int32_t room = size + lzformat::kMaxRunLength;
    std::unique_ptr<uint8_t[]> output = allocateArray<uint8_t>(static_cast<size_t>(room));
    if (!output) {
        return Verdict::NoMemory;
    }
    // The first decode has exactly size bytes of room and must give back input. The second, with
    // kMaxRunLength spare, must still stop at size. A last item that ran past the end and was only
    // cut short by the tighter limit makes the second decode differ.
    const int32_t exact = decomp::decodeStream(stream, output.get(), size, streamLength);
    if (exact != size || !std::equal(input, input + size, output.get())) {
        return Verdict::Differs;
    }
    const int32_t roomy = decomp::decodeStream(stream, output.get(), room, streamLength);
    return roomy == size ? Verdict::Holds : Verdict::Differs;
}

}  // namespace comp
