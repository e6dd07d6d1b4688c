// The encoder: every file it makes decodes to exactly its input, with no
// item running past the end; inputs whose smallest stream follows from the
// format's rules alone get exactly that stream; the window reaches 4095
// bytes back and no farther; and the self-check catches streams that do not
// hold their input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoder.h"
#include "lzcompress.h"
#include "lzstream.h"
#include "testdata.h"

namespace {

using comptest::text;
using d88test::Bytes;
using d88test::concat;
using d88test::LzItem;

// A flag word before item 1 and before every item 16q.
size_t flagWords(size_t items) {
    size_t words = 0;
    for (size_t k = 1; k <= items; ++k) {
        words += (k == 1 || k % 16 == 0) ? 1 : 0;
    }
    return words;
}

// The file of data in literal runs of up to 127 bytes: what the encoder must
// never exceed.
size_t literalOnlyFileSize(size_t size) {
    const size_t runs = (size + 126) / 127;
    return 2 + size + runs + 2 * flagWords(runs);
}

comp::Verdict verify(const Bytes& file, const Bytes& input) {
    return comp::verifyCompressed(file.data(), static_cast<int32_t>(file.size()), input.data(),
                                  static_cast<int32_t>(input.size()));
}

void expectRoundTrip(const Bytes& data) {
    const Bytes file = d88test::lzCompressFile(data);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0] | (file[1] << 8), static_cast<int>(data.size()));
    EXPECT_EQ(d88test::lzDecodeFile(file), data);
    EXPECT_EQ(verify(file, data), comp::Verdict::Holds);
    EXPECT_LE(file.size(), literalOnlyFileSize(data.size()));
}

struct NamedInput {
    std::string name;
    Bytes data;
};

std::vector<NamedInput> roundTripInputs() {
    std::mt19937 random(12);
    std::vector<NamedInput> inputs{
        {"empty", {}},
        {"one byte", {0x41}},
        {"two bytes", {0x00, 0xFF}},
        {"65535 zero bytes", Bytes(65535, 0x00)},
        {"65535 random bytes", comptest::randomBytes(random, 65535)},
        {"65535 bytes of copies, runs and literals", comptest::structuredData(5, 65535)},
        {"65535 bytes of English text", comptest::englishText(1, 65535)},
        {"65535 bytes of Shift-JIS text", comptest::shiftJisText(2, 65535)},
        {"random bytes over two letters", comptest::randomBytes(random, 5000, 2)},
    };
    for (const size_t size : {3, 17, 127, 128, 4095, 4096, 4097}) {
        inputs.push_back({"random " + std::to_string(size), comptest::randomBytes(random, size)});
    }
    for (size_t period = 1; period <= 20; ++period) {
        Bytes periodic;
        for (size_t i = 0; i < 3000; ++i) {
            periodic.push_back(static_cast<uint8_t>('a' + i % period));
        }
        inputs.push_back({"period " + std::to_string(period), periodic});
    }
    return inputs;
}

TEST(Encoder, EveryFileDecodesToItsInput) {
    for (const NamedInput& input : roundTripInputs()) {
        SCOPED_TRACE(input.name);
        expectRoundTrip(input.data);
    }
}

TEST(Encoder, RandomInputsRoundTrip) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        const unsigned letters = std::vector<unsigned>{1, 2, 3, 16, 256}[random() % 5];
        const size_t size = random() % 3000;
        const Bytes data = round % 3 == 0 ? comptest::structuredData(random(), size)
                                          : comptest::randomBytes(random, size, letters);
        SCOPED_TRACE(round);
        expectRoundTrip(data);
    }
}

TEST(Encoder, ShapedDataShrinks) {
    std::vector<Bytes> samples;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        samples.push_back(comptest::structuredData(seed, 1000 * seed * seed));
    }
    samples.push_back(comptest::englishText(3, 20000));
    samples.push_back(comptest::shiftJisText(4, 20000));
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes file = d88test::lzCompressFile(samples[i]);
        EXPECT_EQ(d88test::lzDecodeFile(file), samples[i]);
        EXPECT_LT(file.size(), samples[i].size());
    }
}

// A run of one byte needs an item per 127 bytes at least, as no item makes
// more, and no item takes fewer than 2 bytes: fill runs of 127 and one of the
// rest are the smallest stream. Every length up to 400, and around the 15th,
// 16th and 32nd item.
TEST(Encoder, RunsOfEveryLengthTakeOneFillRunPer127Bytes) {
    std::vector<size_t> lengths;
    for (size_t length = 1; length <= 400; ++length) {
        lengths.push_back(length);
    }
    for (const size_t items : {15, 16, 31, 32}) {
        for (size_t length = 127 * items - 2; length <= 127 * items + 2; ++length) {
            lengths.push_back(length);
        }
    }
    lengths.push_back(65535);
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        const Bytes run(length, 0x20);
        const Bytes file = d88test::lzCompressFile(run);
        const size_t items = (length + 126) / 127;
        ASSERT_EQ(file.size(), 2 + 2 * items + 2 * flagWords(items));
        ASSERT_EQ(d88test::lzDecodeFile(file), run);
    }
}

// 16q runs of 127 bytes, each byte different from the last: the smallest
// stream is one fill run per run, and it ends with the flag word that stands
// before item 16q although nothing follows it.
TEST(Encoder, AStreamOf16qItemsEndsWithTheFlagWordBeforeItsLastItem) {
    for (const int items : {15, 16, 17, 32, 48}) {
        SCOPED_TRACE(items);
        Bytes input;
        std::vector<LzItem> fills;
        for (int k = 1; k <= items; ++k) {
            input.insert(input.end(), 127, static_cast<uint8_t>(k));
            fills.push_back(LzItem::fillRun(127, static_cast<uint8_t>(k)));
        }
        const Bytes file = d88test::lzCompressFile(input);
        EXPECT_EQ(file,
                  d88test::lzFile(static_cast<uint16_t>(input.size()), d88test::lzStream(fills)));
        const bool endsWithWord = items % 16 == 0;
        if (endsWithWord) {
            const Bytes tail(file.end() - 4, file.end());
            EXPECT_EQ(tail, (Bytes{0x00, 0x00, 0xFF, static_cast<uint8_t>(items)}));
        }
        EXPECT_EQ(d88test::lzDecodeFile(file), input);
    }
}

TEST(Encoder, WorkedExampleTakesTenStreamBytes) {
    // A literal run ABC, a back-reference of 9 bytes at distance 3, a fill run
    // of four Z; only item 2 is a back-reference.
    const Bytes file = d88test::lzCompressFile(text("ABCABCABCABCZZZZ"));
    EXPECT_EQ(file, (Bytes{0x10, 0x00, 0x00, 0x40, 0x06, 'A', 'B', 'C', 0x03, 0x60, 0x09, 'Z'}));
}

TEST(Encoder, BackReferencesReachBack4095BytesAndNoFarther) {
    std::mt19937 random(3);
    const Bytes noise = comptest::randomBytes(random, 4095);
    const Bytes copy(noise.begin(), noise.begin() + 18);
    const size_t noiseSize = d88test::lzCompressFile(noise).size();

    // The 18 bytes again at distance 4095: one back-reference, FF FF.
    const Bytes within = d88test::lzCompressFile(concat({noise, copy}));
    EXPECT_EQ(within.size(), noiseSize + 2);
    EXPECT_EQ(Bytes(within.end() - 2, within.end()), (Bytes{0xFF, 0xFF}));

    // One byte farther they are out of reach and go into literal runs.
    const Bytes farther = concat({noise, {0x00}, copy});
    const Bytes file = d88test::lzCompressFile(farther);
    EXPECT_GE(file.size(), noiseSize + 1 + 18);
    EXPECT_EQ(d88test::lzDecodeFile(file), farther);
}

TEST(Encoder, BackReferencesOverlapTheBytesTheyMake) {
    // "xy" and 125 more bytes of the pattern: a literal run of 2 and
    // back-references at distance 2 of 18 bytes each, the last of 17.
    Bytes input;
    for (int i = 0; i < 2 + 7 * 18; ++i) {
        input.push_back(i % 2 == 0 ? 'x' : 'y');
    }
    std::vector<LzItem> items{LzItem::literalRun(text("xy"))};
    for (int k = 0; k < 7; ++k) {
        items.push_back(LzItem::backReference(18, 2));
    }
    const Bytes file = d88test::lzCompressFile(input);
    EXPECT_EQ(file.size(), d88test::lzStream(items).size() + 2);
    EXPECT_EQ(d88test::lzDecodeFile(file), input);
}

TEST(Encoder, SelfCheckRefusesFilesThatDoNotHoldTheirInputExactly) {
    const Bytes input = text("ABCABCABCABCZZZZ");
    const Bytes good = d88test::lzCompressFile(input);
    ASSERT_EQ(verify(good, input), comp::Verdict::Holds);

    const auto file = [](uint16_t decodedLength, const std::vector<LzItem>& items) {
        return d88test::lzFile(decodedLength, d88test::lzStream(items));
    };
    Bytes flipped = good;
    flipped[5] ^= 0x01;
    std::vector<LzItem> sixteen;
    Bytes sixteenBytes;
    for (int k = 0; k < 16; ++k) {
        sixteen.push_back(LzItem::literalRun({static_cast<uint8_t>('a' + k)}));
        sixteenBytes.push_back(static_cast<uint8_t>('a' + k));
    }
    Bytes withoutLastWord = file(16, sixteen);
    withoutLastWord.erase(withoutLastWord.end() - 4, withoutLastWord.end() - 2);

    struct Case {
        const char* name;
        Bytes file;
        Bytes input;
    };
    const Case cases[] = {
        {"a byte changed", flipped, input},
        {"another length", concat({{0x0F, 0x00}, Bytes(good.begin() + 2, good.end())}), input},
        {"no header", {0x10}, input},
        {"the last item runs past the end",
         file(16, {LzItem::literalRun(text("ABC")), LzItem::backReference(9, 3),
                   LzItem::fillRun(5, 'Z')}),
         input},
        {"a further item after the last", concat({good, {0x02, 'Q'}}), input},
        {"the flag word before item 16 missing", withoutLastWord, sixteenBytes},
        {"a stream for an empty input", {0x00, 0x00, 0x00, 0x00}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verify(c.file, c.input), comp::Verdict::Differs);
    }
    EXPECT_EQ(verify({0x00, 0x00}, {}), comp::Verdict::Holds);
    EXPECT_EQ(verify(file(16, sixteen), sixteenBytes), comp::Verdict::Holds);
}

}  // namespace
