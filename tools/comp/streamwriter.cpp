/*
 * Lays out a parse's items as stream bytes: a flag word wherever the format puts one, then each
 * item's control and bytes. For each back-reference, a bit is set in the flag word that governs
 * it. Two word offsets are tracked because item 16q follows a new word yet still takes its bit
 * from the previous word.
 */
#include "streamwriter.h"

#include <cstring>

#include "lzformat.h"

namespace comp {

namespace {

// ORs the 16-bit mask into the word, low byte first.
void setFlagBit(uint8_t* word, uint16_t bit) {
    word[0] = static_cast<uint8_t>(word[0] | (bit & 0xFF));
    word[1] = static_cast<uint8_t>(word[1] | (bit >> 8));
}

}  // namespace

int32_t writeStream(const uint8_t* data, const Item* items, int32_t count, uint8_t* out) {
    int32_t at = 0;
    int32_t consumed = 0;
    // The word that governs the current item, and the one that already stands
    // before item 16q while item 16q still takes a bit of the one before.
    int32_t governingWord = 0;
    int32_t nextWord = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t itemNumber = k + 1;
        if (lzformat::flagWordPrecedes(itemNumber)) {
            (itemNumber == 1 ? governingWord : nextWord) = at;
            // Zeroed here so that setFlagBit only has to OR bits in.
            out[at] = out[at + 1] = 0;
            at += lzformat::kFlagWordSize;
        }
        const Item& item = items[k];
        switch (item.kind) {
            case ItemKind::LiteralRun:
                out[at] = lzformat::literalRunControl(item.length);
                std::memcpy(out + at + 1, data + consumed, item.length);
                at += lzformat::literalRunSize(item.length);
                break;
            case ItemKind::FillRun:
                out[at] = lzformat::fillRunControl(item.length);
                out[at + 1] = data[consumed];
                at += lzformat::kFillRunSize;
                break;
            case ItemKind::BackReference: {
                setFlagBit(out + governingWord, lzformat::flagBitOf(itemNumber));
                const uint16_t value = lzformat::backReferenceValue(item.length, item.distance);
                out[at] = static_cast<uint8_t>(value & 0xFF);
                out[at + 1] = static_cast<uint8_t>(value >> 8);
                at += lzformat::kBackReferenceSize;
                break;
            }
        }
        // consumed is the input position of the next item, where literal bytes are copied from and
        // a fill byte is read.
        consumed += item.length;
        // After item 16, item 17 onward set their bits in the word written before item 16.
        if (itemNumber % lzformat::kFlagBits == 0) {
            governingWord = nextWord;
        }
    }
    return at;
}

}  // namespace comp
