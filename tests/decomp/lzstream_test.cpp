// The item-by-item stream builder of the tests: the bytes of each item, where
// it puts the flag words, and that the decoder reads its streams back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lzcompress.h"
#include "lzstream.h"

namespace {

using d88test::Bytes;
using d88test::concat;
using d88test::LzItem;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(LzStream, EncodesEachItemAsTheFormatLaysItOut) {
    struct Case {
        const char* name;
        LzItem item;
        Bytes bytes;
    };
    const Case cases[] = {
        {"shortest back-reference", LzItem::backReference(3, 1), {0x01, 0x00}},
        {"back-reference 8 at 1", LzItem::backReference(8, 1), {0x01, 0x50}},
        {"longest and farthest back-reference", LzItem::backReference(18, 4095), {0xFF, 0xFF}},
        {"empty literal run", LzItem::literalRun({}), {0x00}},
        {"literal run", LzItem::literalRun(text("ABC")), {0x06, 'A', 'B', 'C'}},
        {"empty fill run", LzItem::fillRun(0, 'Z'), {0x01, 'Z'}},
        {"longest fill run", LzItem::fillRun(127, 'Z'), {0xFF, 'Z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.encoded(), c.bytes);
    }
}

TEST(LzStream, PutsEachLaterFlagWordBeforeTheItemThatTakesTheLastBit) {
    std::vector<LzItem> items;
    for (char c = 'a'; c <= 'p'; ++c) {
        items.push_back(LzItem::literalRun({static_cast<uint8_t>(c)}));
    }
    items.push_back(LzItem::backReference(3, 1));  // item 17, bit 15 of word 2

    Bytes expected{0x00, 0x00};
    for (char c = 'a'; c <= 'o'; ++c) {
        expected = concat({expected, {0x02, static_cast<uint8_t>(c)}});
    }
    expected = concat({expected, {0x00, 0x80, 0x02, 'p', 0x01, 0x00}});
    EXPECT_EQ(d88test::lzStream(items), expected);

    // Sixteen items: word 2 still stands before item 16, governing nothing.
    items.pop_back();
    expected.erase(expected.end() - 2, expected.end());
    expected[expected.size() - 3] = 0x00;
    EXPECT_EQ(d88test::lzStream(items), expected);

    EXPECT_TRUE(d88test::lzStream({}).empty());
}

TEST(LzStream, StreamsOfAnyItemCountDecodeToTheirItems) {
    // Items cycle through a one-letter literal run, a fill run of two letters
    // and a back-reference repeating the last letter three times; the stream
    // holds one flag word per 16 items and one more, before item 16q.
    for (size_t n = 1; n <= 70; ++n) {
        SCOPED_TRACE(n);
        std::vector<LzItem> items;
        Bytes expected;
        size_t itemBytes = 0;
        for (size_t k = 0; k < n; ++k) {
            const uint8_t letter = static_cast<uint8_t>('a' + k % 26);
            switch (k % 3) {
                case 0:
                    items.push_back(LzItem::literalRun({letter}));
                    expected.push_back(letter);
                    break;
                case 1:
                    items.push_back(LzItem::fillRun(2, letter));
                    expected.insert(expected.end(), 2, letter);
                    break;
                default:
                    items.push_back(LzItem::backReference(3, 1));
                    expected.insert(expected.end(), 3, expected.back());
                    break;
            }
            itemBytes += items.back().encoded().size();
        }
        const Bytes stream = d88test::lzStream(items);
        EXPECT_EQ(stream.size(), itemBytes + 2 * (1 + n / 16));
        EXPECT_EQ(
            d88test::lzDecodeFile(d88test::lzFile(static_cast<uint16_t>(expected.size()), stream)),
            expected);
    }
}

}  // namespace
