/*
 * Builds streams of the compressed format from items. Each item encodes its own bytes; lzStream
 * sets them one after another and places a 16-bit flag word wherever lzformat says one precedes an
 * item. A flag word's set bits mark the back-references among the items it governs, and lzFile
 * puts the decoded-length header in front of the stream.
 */
#include "lzstream.h"

#include <algorithm>
#include <utility>

#include "lzformat.h"

namespace d88test {

namespace {

// Low byte first: 0x1234 is written as 0x34, then 0x12.
void appendLe16(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// The word that governs items 16 * wordIndex + 1 to 16 * wordIndex + 16.
void appendFlagWord(Bytes& stream, const std::vector<LzItem>& items, size_t wordIndex) {
    uint16_t word = 0;
    for (size_t bit = 0; bit < lzformat::kFlagBits; ++bit) {
        // k counts items from 0, while the format numbers them from 1, hence k + 1 below.
        const size_t k = wordIndex * lzformat::kFlagBits + bit;
        // Slots past the last item leave their bits 0, so the last word is still written in full
        // when fewer than 16 items remain.
        if (k < items.size() && items[k].kind == LzItem::Kind::BackReference) {
            word |= lzformat::flagBitOf(static_cast<int64_t>(k + 1));
        }
    }
    appendLe16(stream, word);
}

}  // namespace

LzItem LzItem::backReference(int length, int distance) {
    LzItem item;
    item.kind = Kind::BackReference;
    item.length = length;
    item.distance = distance;
    return item;
}

LzItem LzItem::literalRun(Bytes bytes) {
    LzItem item;
    item.kind = Kind::LiteralRun;
    item.length = static_cast<int>(bytes.size());
    item.literals = std::move(bytes);
    return item;
}

LzItem LzItem::fillRun(int count, uint8_t byte) {
    LzItem item;
    item.kind = Kind::FillRun;
    item.length = count;
    item.fill = byte;
    return item;
}

Bytes LzItem::encoded() const {
    Bytes bytes;
    switch (kind) {
        case Kind::BackReference:
            // Always two bytes: length and distance are packed by lzformat into one value.
            appendLe16(bytes, lzformat::backReferenceValue(length, distance));
            break;
        case Kind::LiteralRun:
            // Sized at once: an insert after a push_back draws a false
            // out-of-bounds warning from some optimisers.
            bytes.resize(1 + literals.size());
            // One control byte that carries the count, then the literals themselves.
            bytes[0] = lzformat::literalRunControl(static_cast<int32_t>(literals.size()));
            std::copy(literals.begin(), literals.end(), bytes.begin() + 1);
            break;
        case Kind::FillRun:
            // Always two bytes, the control byte and the byte to repeat, however long the run.
            bytes.push_back(lzformat::fillRunControl(length));
            bytes.push_back(fill);
            break;
    }
    return bytes;
}

Bytes lzStream(const std::vector<LzItem>& items) {
    Bytes stream;
    for (size_t k = 0; k < items.size(); ++k) {
        const int64_t itemNumber = static_cast<int64_t>(k + 1);
        // Item 16q takes the last bit of word q, but word q + 1 comes before it.
        if (lzformat::flagWordPrecedes(itemNumber)) {
            // Integer division picks the word: a word that precedes item 1 is word 0, and one that
            // precedes item 16 is word 1.
            appendFlagWord(stream, items, (k + 1) / lzformat::kFlagBits);
        }
        const Bytes bytes = items[k].encoded();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

Bytes lzFile(uint16_t decodedLength, const Bytes& stream) {
    Bytes file(lzformat::kHeaderSize + stream.size());
    // Nothing here checks decodedLength against the stream, so the header may name any length.
    lzformat::putDecodedLength(file.data(), decodedLength);
    std::copy(stream.begin(), stream.end(), file.begin() + lzformat::kHeaderSize);
    return file;
}

}  // namespace d88test
