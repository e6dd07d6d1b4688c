/*
 * Produces the greedy LZ parse used as the size baseline. It walks the input once; at each
 * position it measures the run of equal bytes there and asks MatchFinder for the longest earlier
 * match. It then emits a fill run, a back-reference or one literal byte. Every position it moves
 * past is inserted into the hash chains, so later positions can match it. Literal bytes collect in
 * pending and are flushed as one item before each other item, on reaching kMaxRun, and at the end.
 */
#include "greedyparse.h"

#include <algorithm>
#include <utility>

#include "lzformat.h"

namespace bench {

using d88test::lzFile;
using d88test::lzStream;

namespace {

constexpr int kMinMatch = lzformat::kMinBackReferenceLength;
constexpr int kMaxMatch = lzformat::kMaxBackReferenceLength;
constexpr int kMaxDistance = lzformat::kMaxDistance;
constexpr int kMaxRun = lzformat::kMaxRunLength;
// How many earlier places with the same three bytes are tried per position:
// enough for long matches in text, bounded for long runs of equal data.
constexpr int kMaxCandidates = 256;
// Sixteen bits give 65536 chain heads.
constexpr int kHashBits = 16;

// Finds earlier occurrences of the three bytes at a position through chains
// of positions that share a hash.
class MatchFinder {
  public:
    // -1 marks an empty chain in head_ and the end of a chain in previous_. data_ is a reference,
    // so the data must outlive the finder.
    explicit MatchFinder(const Bytes& data)
        : data_(data), head_(size_t{1} << kHashBits, -1), previous_(data.size(), -1) {}

    void insert(int position) {
        // Positions with fewer than kMinMatch bytes left are never chained, which keeps the hash's
        // three-byte read inside data.
        if (position + kMinMatch > static_cast<int>(data_.size())) {
            return;
        }
        const uint32_t h = hash(position);
        previous_[position] = head_[h];
        head_[h] = position;
    }

    // The longest match for the bytes at position: {length, distance}.
    std::pair<int, int> longest(int position) const {
        const int size = static_cast<int>(data_.size());
        std::pair<int, int> best{0, 0};
        if (position + kMinMatch > size) {
            return best;
        }
        // The match can grow only to the format's maximum or to the end of the data, whichever is
        // nearer.
        const int limit = std::min(kMaxMatch, size - position);
        int candidate = head_[hash(position)];
        // Chains run from newest to oldest position, so once one candidate is farther than
        // kMaxDistance, all later ones are too. A candidate reached through a hash collision
        // simply compares short.
        for (int tries = 0;
             candidate >= 0 && tries < kMaxCandidates && position - candidate <= kMaxDistance;
             ++tries, candidate = previous_[candidate]) {
            int length = 0;
            // The comparison may run past position when the match overlaps itself; it stays inside
            // data because length stays below size - position.
            while (length < limit && data_[candidate + length] == data_[position + length]) {
                ++length;
            }
            // The strict comparison keeps the nearest candidate among matches of equal length.
            if (length > best.first) {
                best = {length, position - candidate};
                // A match of length limit cannot be beaten, so the search stops there.
                if (length == limit) {
                    break;
                }
            }
        }
        return best;
    }

  private:
    uint32_t hash(int p) const {
        const uint32_t key = data_[p] | (data_[p + 1] << 8) | (data_[p + 2] << 16);
        // Multiplies the three bytes by a fixed odd constant and keeps the top kHashBits bits of
        // the 32-bit product as the bucket.
        return (key * 2654435761u) >> (32 - kHashBits);
    }

    const Bytes& data_;
    std::vector<int> head_;
    std::vector<int> previous_;
};

}  // namespace

std::vector<LzItem> greedyParse(const Bytes& data) {
    std::vector<LzItem> items;
    Bytes pending;
    const auto flushLiterals = [&]() {
        if (!pending.empty()) {
            items.push_back(LzItem::literalRun(pending));
            pending.clear();
        }
    };
    MatchFinder finder(data);
    const int size = static_cast<int>(data.size());
    int position = 0;
    while (position < size) {
        int run = 1;
        // run counts the bytes equal to data[position] starting from that byte itself, and is
        // capped at kMaxRun.
        while (position + run < size && run < kMaxRun && data[position + run] == data[position]) {
            ++run;
        }
        const auto [matchLength, distance] = finder.longest(position);
        int advance = 1;
        // A fill wins a tie: with a run of 10 and a match of 10, a fill is emitted.
        if (run >= kMinMatch && run >= matchLength) {
            flushLiterals();
            items.push_back(LzItem::fillRun(run, data[position]));
            advance = run;
        } else if (matchLength >= kMinMatch) {
            flushLiterals();
            items.push_back(LzItem::backReference(matchLength, distance));
            advance = matchLength;
        } else {
            pending.push_back(data[position]);
            // Flushing here keeps every literal item at kMaxRun bytes or fewer.
            if (static_cast<int>(pending.size()) == kMaxRun) {
                flushLiterals();
            }
        }
        // Positions are inserted only after longest() has run, so a position never matches itself.
        // Positions inside fills and matches are inserted too, so later stretches can refer back
        // into them.
        for (int i = 0; i < advance; ++i) {
            finder.insert(position + i);
        }
        position += advance;
    }
    flushLiterals();
    return items;
}

Bytes greedyCompressFile(const Bytes& data) {
    // The cast relies on the data holding at most 65535 bytes.
    return lzFile(static_cast<uint16_t>(data.size()), lzStream(greedyParse(data)));
}

}  // namespace bench
