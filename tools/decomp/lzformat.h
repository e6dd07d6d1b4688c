// The compressed format, written down once for its decoder, its encoder, the
// tests and the fuzz targets.
//
// A compressed file is a 2-byte little-endian decoded length D followed by a
// stream of items of three kinds: back-references into the bytes already
// produced, literal runs and fill runs. One flag bit per item (1: a
// back-reference, 0: an item that starts with a control byte) comes from
// 16-bit little-endian flag words, most significant bit first, interleaved
// with the items:
//
//   W1, I1 ... I15, W2, I16, I17 ... I31, W3, I32, ...
//
// The first word opens the stream. Every later word stands just before item
// 16q, which still takes the last bit of the word before it: a decoder reads
// the next word as soon as it has taken a word's last bit. So a stream whose
// last item is I16 ends with W2, whose bits govern nothing.
#pragma once

#include <cstdint>

namespace lzformat {

// The file: the decoded length, then the stream up to the end of the file.
constexpr int32_t kHeaderSize = 2;
constexpr int32_t kMaxDecodedLength = 0xFFFF;

inline int32_t decodedLengthOf(const uint8_t* header) {
    return header[0] | (header[1] << 8);
}

inline void putDecodedLength(uint8_t* header, int32_t decodedLength) {
    header[0] = static_cast<uint8_t>(decodedLength & 0xFF);
    header[1] = static_cast<uint8_t>(decodedLength >> 8);
}

// Flag words.
constexpr int32_t kFlagWordSize = 2;
constexpr int32_t kFlagBits = 16;
constexpr uint16_t kFirstFlagBit = 0x8000;

// Items are numbered from 1. A flag word stands right before item 1 and right
// before every item 16q.
constexpr bool flagWordPrecedes(int64_t itemNumber) {
    return itemNumber == 1 || itemNumber % kFlagBits == 0;
}

constexpr int64_t flagWordCount(int64_t itemCount) {
    return itemCount == 0 ? 0 : 1 + itemCount / kFlagBits;
}

// The bit of its flag word that governs an item: bit 15 for items 1, 17, 33
// ..., bit 0 for items 16, 32, ...; the word is number (itemNumber - 1) / 16.
constexpr uint16_t flagBitOf(int64_t itemNumber) {
    return static_cast<uint16_t>(kFirstFlagBit >> ((itemNumber - 1) % kFlagBits));
}

static_assert(flagWordPrecedes(1) && !flagWordPrecedes(2) && !flagWordPrecedes(15) &&
              flagWordPrecedes(16) && !flagWordPrecedes(17) && flagWordPrecedes(32));
static_assert(flagWordCount(15) == 1 && flagWordCount(16) == 2 && flagWordCount(31) == 2 &&
              flagWordCount(32) == 3);
static_assert(flagBitOf(1) == 0x8000 && flagBitOf(16) == 0x0001 && flagBitOf(17) == 0x8000);

// A back-reference: a 16-bit little-endian value, length - 3 in the top four
// bits, the distance back from the end of the output in the low twelve.
// Distance 1 names the last byte produced; a distance shorter than the length
// repeats the last bytes.
constexpr int32_t kBackReferenceSize = 2;
constexpr int32_t kLengthShift = 12;
constexpr int32_t kMinBackReferenceLength = 3;
constexpr int32_t kMaxBackReferenceLength = 18;
constexpr uint16_t kDistanceMask = 0x0FFF;
constexpr int32_t kMinDistance = 1;
constexpr int32_t kMaxDistance = 4095;

static_assert(kMaxBackReferenceLength == kMinBackReferenceLength + (0xFFFF >> kLengthShift));
static_assert(kMaxDistance == kDistanceMask);

constexpr uint16_t backReferenceValue(int32_t length, int32_t distance) {
    return static_cast<uint16_t>(((length - kMinBackReferenceLength) << kLengthShift) |
                                 (distance & kDistanceMask));
}

static_assert(backReferenceValue(18, 4095) == 0xFFFF && backReferenceValue(3, 1) == 0x0001);

// A control byte: the run length N in the top seven bits; the low bit chooses
// a fill run (the next byte N times: 2 stream bytes whatever N is) over a
// literal run (the next N bytes as they stand: 1 + N stream bytes).
constexpr uint8_t kFillRunBit = 0x01;
constexpr int32_t kRunLengthShift = 1;
constexpr int32_t kMaxRunLength = 127;
constexpr int32_t kFillRunSize = 2;

static_assert(kMaxRunLength == 0xFF >> kRunLengthShift);

constexpr uint8_t literalRunControl(int32_t length) {
    return static_cast<uint8_t>(length << kRunLengthShift);
}

constexpr uint8_t fillRunControl(int32_t length) {
    return static_cast<uint8_t>((length << kRunLengthShift) | kFillRunBit);
}

constexpr int32_t literalRunSize(int32_t length) {
    return 1 + length;
}

static_assert(literalRunControl(127) == 0xFE && fillRunControl(127) == 0xFF);

}  // namespace lzformat
