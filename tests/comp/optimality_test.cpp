// The encoder's streams are the smallest that the format allows, shown two
// ways that share nothing with its parse:
//  - every encoding of every input over two letters up to 10 bytes (and of
//    runs up to 12), enumerated one by one: about 30 million of them;
//  - a plain shortest path for longer inputs, over every position and every
//    item count, trying each back-reference length at every distance.
// Both count the flag words from where they stand, item by item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lzcompress.h"
#include "lzstream.h"
#include "testdata.h"

namespace {

using d88test::Bytes;
using d88test::LzItem;

constexpr int kMaxRun = 127;
constexpr int kMinCopy = 3;
constexpr int kMaxCopy = 18;
constexpr int kMaxDistance = 4095;

// Item number k (from 1) has a flag word right before it when it is item 1
// or a multiple of 16.
int wordBytesBefore(int64_t itemNumber) {
    return (itemNumber == 1 || itemNumber % 16 == 0) ? 2 : 0;
}

// Whether copying `length` bytes from `distance` back, one at a time (so
// that a copy may read what it has just written), makes data[at ...].
bool copyMakes(const Bytes& data, size_t at, int length, int distance) {
    for (int i = 0; i < length; ++i) {
        if (data[at + i] != data[at + i - distance]) {
            return false;
        }
    }
    return true;
}

size_t encodedStreamSize(const Bytes& data) {
    return d88test::lzCompressFile(data).size() - 2;
}

// Every encoding, one by one.
class Enumeration {
  public:
    explicit Enumeration(const Bytes& data) : data_(data) { walk(0, 0); }

    int64_t smallest() const { return smallest_; }
    int64_t encodings() const { return encodings_; }

    // The items of the first smallest encoding found.
    std::vector<LzItem> best() const {
        std::vector<LzItem> items;
        size_t at = 0;
        for (const Step& step : best_) {
            switch (step.kind) {
                case LzItem::Kind::LiteralRun:
                    items.push_back(LzItem::literalRun(
                        Bytes(data_.begin() + static_cast<long>(at),
                              data_.begin() + static_cast<long>(at) + step.length)));
                    break;
                case LzItem::Kind::FillRun:
                    items.push_back(LzItem::fillRun(step.length, data_[at]));
                    break;
                case LzItem::Kind::BackReference:
                    items.push_back(LzItem::backReference(step.length, step.distance));
                    break;
            }
            at += static_cast<size_t>(step.length);
        }
        return items;
    }

  private:
    struct Step {
        LzItem::Kind kind;
        int length;
        int distance;
    };

    void take(Step step, size_t at, int64_t bytes) {
        steps_.push_back(step);
        walk(at + static_cast<size_t>(step.length), bytes);
        steps_.pop_back();
    }

    void walk(size_t at, int64_t bytes) {
        if (at == data_.size()) {
            ++encodings_;
            if (bytes < smallest_) {
                smallest_ = bytes;
                best_ = steps_;
            }
            return;
        }
        const int64_t itemNumber = static_cast<int64_t>(steps_.size()) + 1;
        const int64_t word = wordBytesBefore(itemNumber);
        const int left = static_cast<int>(data_.size() - at);
        for (int length = 1; length <= std::min(kMaxRun, left); ++length) {
            take({LzItem::Kind::LiteralRun, length, 0}, at, bytes + word + 1 + length);
        }
        for (int length = 1;
             length <= std::min(kMaxRun, left) && data_[at + length - 1] == data_[at]; ++length) {
            take({LzItem::Kind::FillRun, length, 0}, at, bytes + word + 2);
        }
        for (int length = kMinCopy; length <= std::min(kMaxCopy, left); ++length) {
            for (int distance = 1; distance <= std::min<int>(kMaxDistance, at); ++distance) {
                if (copyMakes(data_, at, length, distance)) {
                    take({LzItem::Kind::BackReference, length, distance}, at, bytes + word + 2);
                }
            }
        }
    }

    const Bytes& data_;
    std::vector<Step> steps_;
    std::vector<Step> best_;
    int64_t smallest_ = std::numeric_limits<int64_t>::max();
    int64_t encodings_ = 0;
};

// The smallest stream by a shortest path over (position, number of items):
// itemBytes[j][k] is the fewest item bytes of k items that make data[0, j).
struct ReferenceResult {
    int64_t streamSize;
    int itemCount;
};

ReferenceResult referenceSmallest(const Bytes& data) {
    const int n = static_cast<int>(data.size());
    if (n == 0) {
        return {0, 0};
    }
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 2;
    std::vector<std::vector<int64_t>> itemBytes(n + 1, std::vector<int64_t>(n + 1, kNone));
    itemBytes[0][0] = 0;
    for (int at = 0; at < n; ++at) {
        // The back-reference lengths that some distance makes here.
        std::vector<bool> copyable(kMaxCopy + 1, false);
        for (int length = kMinCopy; length <= std::min(kMaxCopy, n - at); ++length) {
            for (int distance = 1; distance <= std::min(kMaxDistance, at); ++distance) {
                if (copyMakes(data, at, length, distance)) {
                    copyable[length] = true;
                    break;
                }
            }
        }
        for (int k = 0; k <= at; ++k) {
            const int64_t before = itemBytes[at][k];
            if (before == kNone) {
                continue;
            }
            const auto offer = [&](int length, int64_t bytes) {
                int64_t& best = itemBytes[at + length][k + 1];
                best = std::min(best, before + bytes);
            };
            for (int length = 1; length <= std::min(kMaxRun, n - at); ++length) {
                offer(length, 1 + length);
            }
            for (int length = 1;
                 length <= std::min(kMaxRun, n - at) && data[at + length - 1] == data[at];
                 ++length) {
                offer(length, 2);
            }
            for (int length = kMinCopy; length <= std::min(kMaxCopy, n - at); ++length) {
                if (copyable[length]) {
                    offer(length, 2);
                }
            }
        }
    }
    ReferenceResult best{kNone, 0};
    for (int k = 1; k <= n; ++k) {
        int64_t words = 0;
        for (int item = 1; item <= k; ++item) {
            words += wordBytesBefore(item);
        }
        if (itemBytes[n][k] + words < best.streamSize) {
            best = {itemBytes[n][k] + words, k};
        }
    }
    return best;
}

Bytes fromBits(unsigned bits, int length) {
    Bytes data;
    for (int i = 0; i < length; ++i) {
        data.push_back((bits >> i) & 1 ? 'b' : 'a');
    }
    return data;
}

TEST(Optimality, NoEncodingOfATwoLetterInputUpTo10BytesIsSmaller) {
    int64_t encodings = 0;
    for (int length = 1; length <= 10; ++length) {
        for (unsigned bits = 0; bits < (1u << length); ++bits) {
            const Bytes data = fromBits(bits, length);
            const Enumeration all(data);
            encodings += all.encodings();
            ASSERT_EQ(static_cast<int64_t>(encodedStreamSize(data)), all.smallest())
                << std::string(data.begin(), data.end());
        }
    }
    EXPECT_GT(encodings, 27'000'000);
}

TEST(Optimality, NoEncodingOfAShortRunIsSmaller) {
    for (int length = 1; length <= 12; ++length) {
        SCOPED_TRACE(length);
        const Bytes run(static_cast<size_t>(length), 'a');
        const Enumeration all(run);
        EXPECT_EQ(static_cast<int64_t>(encodedStreamSize(run)), all.smallest());
        // The enumeration's own best, laid out by the stream builder, is a
        // stream of that size that decodes to the run.
        const Bytes stream = d88test::lzStream(all.best());
        EXPECT_EQ(static_cast<int64_t>(stream.size()), all.smallest());
        EXPECT_EQ(d88test::lzDecodeFile(d88test::lzFile(static_cast<uint16_t>(length), stream)),
                  run);
    }
}

TEST(Optimality, TheShortestPathOverEveryItemCountFindsNothingSmaller) {
    std::mt19937 random(99);
    std::vector<Bytes> inputs;
    for (int round = 0; round < 150; ++round) {
        const unsigned letters = 2 + round % 3;
        inputs.push_back(comptest::randomBytes(random, 11 + random() % 70, letters, 'a'));
    }
    for (int round = 0; round < 10; ++round) {
        inputs.push_back(comptest::randomBytes(random, 130 + random() % 60, 4, 'a'));
        inputs.push_back(comptest::structuredData(random(), 60 + random() % 100));
    }
    for (int length = 120; length <= 136; ++length) {
        inputs.push_back(Bytes(static_cast<size_t>(length), 'a'));
    }
    // Runs that a copy of the runs before can continue.
    inputs.push_back(d88test::concat({Bytes(130, 'a'), Bytes(5, 'b'), Bytes(30, 'a')}));
    inputs.push_back(comptest::text("ABCABCABCABCZZZZ"));
    inputs.push_back(comptest::englishText(7, 150));
    inputs.push_back(comptest::shiftJisText(8, 150));

    int mostItems = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const ReferenceResult reference = referenceSmallest(inputs[i]);
        ASSERT_EQ(static_cast<int64_t>(encodedStreamSize(inputs[i])), reference.streamSize);
        mostItems = std::max(mostItems, reference.itemCount);
    }
    // The inputs take the parse past flag words 2 and 3.
    EXPECT_GE(mostItems, 32);
}

// 16 pairs of equal bytes: 16 fill runs would bring a second flag word; 14
// fill runs and one literal run of the last four bytes do without it.
TEST(Optimality, OneItemFewerSavesAFlagWord) {
    Bytes pairs;
    for (uint8_t k = 0; k < 16; ++k) {
        pairs.insert(pairs.end(), 2, static_cast<uint8_t>('A' + k));
    }
    EXPECT_EQ(encodedStreamSize(pairs), 2 + 14 * 2 + 5u);
    EXPECT_EQ(referenceSmallest(pairs).streamSize, 35);
    const Bytes fifteen(pairs.begin(), pairs.end() - 2);
    EXPECT_EQ(encodedStreamSize(fifteen), 2 + 15 * 2u);
}

}  // namespace
