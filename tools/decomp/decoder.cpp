/*
 * Decodes the compressed stream item by item. DecoderState carries the read position in the
 * stream, the count of bytes produced, and the current flag word, shifted left so that its top bit
 * governs the next item. decodeStream takes a flag bit and then decodes either a back-reference or
 * a run, each of which first checks that the whole item lies in the stream. Output beyond the
 * decoded length is cut.
 */
#include "decoder.h"

#include <algorithm>
#include <cstring>

namespace decomp {

namespace {

using namespace lzformat;

struct DecoderState {
    const uint8_t* stream;
    int32_t streamLength;
    uint8_t* output;
    int32_t decodedLength;
    // position indexes the stream. count indexes the output.
    int32_t position = 0;
    int32_t count = 0;
    uint16_t flags = 0;
    int32_t flagBitsLeft = 0;
};

int32_t streamBytesLeft(const DecoderState& s) {
    return s.streamLength - s.position;
}

uint16_t readLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool readFlagWord(DecoderState& s) {
    if (streamBytesLeft(s) < kFlagWordSize) {
        return false;
    }
    s.flags = readLe16(s.stream + s.position);
    s.position += kFlagWordSize;
    s.flagBitsLeft = kFlagBits;
    return true;
}

bool takeFlagBit(DecoderState& s) {
    // The top bit is taken, and the shift moves the next bit into place. After 16 takes, the word
    // is zero.
    const bool set = (s.flags & kFirstFlagBit) != 0;
    s.flags = static_cast<uint16_t>(s.flags << 1);
    --s.flagBitsLeft;
    return set;
}

// How many of an item's bytes fit below the decoded length; the rest are cut.
int32_t storable(const DecoderState& s, int32_t length) {
    return std::min(length, s.decodedLength - s.count);
}

bool decodeBackReference(DecoderState& s) {
    if (streamBytesLeft(s) < kBackReferenceSize) {
        return false;
    }
    const uint16_t value = readLe16(s.stream + s.position);
    s.position += kBackReferenceSize;
    // For example, value 0x2005 gives length 2 + 3 = 5 and distance 5.
    const int32_t length = (value >> kLengthShift) + kMinBackReferenceLength;
    const int32_t distance = value & kDistanceMask;
    const int32_t stored = storable(s, length);
    uint8_t* const out = s.output + s.count;
    // memcpy is used only when source and destination cannot overlap and the whole source lies
    // inside the output.
    if (distance >= length && distance <= s.count) {
        std::memcpy(out, out - distance, static_cast<size_t>(stored));
    } else {
        // Byte by byte, because the copy may read what it has just written.
        // Positions without a source (before the first byte, or distance 0)
        // keep the zero that the cleared buffer holds.
        for (int32_t i = 0; i < stored; ++i) {
            // With distance 1 after "A", length 4 copies output[0] four times, giving "AAAA".
            const int32_t source = s.count - distance + i;
            if (source >= 0 && distance != 0) {
                out[i] = s.output[source];
            }
        }
    }
    s.count += stored;
    return true;
}

bool decodeRun(DecoderState& s) {
    if (streamBytesLeft(s) < 1) {
        return false;
    }
    const uint8_t control = s.stream[s.position];
    // Control 0x07 is a fill run of 3 in 2 stream bytes. Control 0x06 is a literal run of 3 in 4
    // stream bytes.
    const int32_t length = control >> kRunLengthShift;
    const bool fill = (control & kFillRunBit) != 0;
    const int32_t itemSize = 1 + (fill ? 1 : length);
    // The whole item is checked before anything is written, so a cut-off item produces nothing.
    if (streamBytesLeft(s) < itemSize) {
        return false;
    }
    const uint8_t* const data = s.stream + s.position + 1;
    const int32_t stored = storable(s, length);
    if (fill) {
        std::memset(s.output + s.count, *data, static_cast<size_t>(stored));
    } else {
        std::memcpy(s.output + s.count, data, static_cast<size_t>(stored));
    }
    // The full item is consumed even when stored was cut by the decoded length.
    s.position += itemSize;
    s.count += stored;
    return true;
}

}  // namespace

int32_t decodeStream(const uint8_t* stream, uint8_t* output, int32_t decodedLength,
                     int32_t streamLength) {
    if (streamLength <= 0 || decodedLength <= 0) {
        return 0;
    }
    // The zeroes are what back-references without a source leave in place.
    std::memset(output, 0, static_cast<size_t>(decodedLength));
    DecoderState s{stream, streamLength, output, decodedLength};
    while (s.count < s.decodedLength) {
        // A word is needed before the first item and whenever the previous word ran out.
        if (s.flagBitsLeft == 0 && !readFlagWord(s)) {
            break;
        }
        const bool backReference = takeFlagBit(s);
        // The next word stands before the item that takes the last bit.
        if (s.flagBitsLeft == 0 && !readFlagWord(s)) {
            break;
        }
        const bool whole = backReference ? decodeBackReference(s) : decodeRun(s);
        // Decoding stops at a cut-off item or when the stream has been read to its end.
        if (!whole || s.position >= s.streamLength) {
            break;
        }
    }
    return s.count;
}

}  // namespace decomp
