#include "matchfinder.h"

#include <algorithm>
#include <memory>

#include "buffer.h"
#include "lzformat.h"

namespace comp {

namespace {

using lzformat::kMaxBackReferenceLength;
using lzformat::kMaxDistance;
using lzformat::kMinBackReferenceLength;

constexpr int32_t kByteValues = 256;

// Equal runs of L bytes ("L-grams") get equal ranks. The ranks of the L-grams
// come from those of the (L - 1)-grams and the L-th byte by two stable
// counting sorts: nothing here is keyed on a hash that an input could aim at,
// and every level costs O(size) whatever the bytes are.
class GramRanks {
  public:
    bool allocate(int32_t size) {
        const size_t n = static_cast<size_t>(size);
        rank_ = allocateArray<int32_t>(n);
        nextRank_ = allocateArray<int32_t>(n);
        byLastByte_ = allocateArray<int32_t>(n);
        order_ = allocateArray<int32_t>(n);
        count_ = allocateArray<int32_t>(std::max(n, size_t{kByteValues}) + 1);
        return rank_ && nextRank_ && byLastByte_ && order_ && count_;
    }

    void startWithSingleBytes(const uint8_t* data, int32_t size) {
        std::copy(data, data + size, rank_.get());
        rankCount_ = kByteValues;
    }

    // From the ranks of the (gramLength - 1)-grams to those of the
    // gramLength-grams, which start at positions 0 to grams - 1.
    void extend(const uint8_t* data, int32_t grams, int32_t gramLength) {
        const uint8_t* const lastByte = data + gramLength - 1;
        for (int32_t i = 0; i < grams; ++i) {
            order_[i] = i;
        }
        sortBy(order_.get(), grams, kByteValues, lastByte, byLastByte_.get());
        sortBy(byLastByte_.get(), grams, rankCount_, rank_.get(), order_.get());
        int32_t next = -1;
        for (int32_t k = 0; k < grams; ++k) {
            const int32_t i = order_[k];
            if (k == 0 || rank_[i] != rank_[order_[k - 1]] ||
                lastByte[i] != lastByte[order_[k - 1]]) {
                ++next;
            }
            nextRank_[i] = next;
        }
        rank_.swap(nextRank_);
        rankCount_ = next + 1;
    }

    const int32_t* ranks() const { return rank_.get(); }
    int32_t rankCount() const { return rankCount_; }
    // rankCount() entries, for the caller's own use between extensions.
    int32_t* scratch() { return count_.get(); }

  private:
    // Stable counting sort of positions by key[position], key < keyCount.
    template <class Key>
    void sortBy(const int32_t* positions, int32_t n, int32_t keyCount, const Key* key,
                int32_t* sorted) {
        int32_t* const count = count_.get();
        std::fill(count, count + keyCount + 1, 0);
        for (int32_t k = 0; k < n; ++k) {
            ++count[key[positions[k]] + 1];
        }
        for (int32_t r = 0; r < keyCount; ++r) {
            count[r + 1] += count[r];
        }
        for (int32_t k = 0; k < n; ++k) {
            sorted[count[key[positions[k]]]++] = positions[k];
        }
    }

    std::unique_ptr<int32_t[]> rank_;
    std::unique_ptr<int32_t[]> nextRank_;
    std::unique_ptr<int32_t[]> byLastByte_;
    std::unique_ptr<int32_t[]> order_;
    std::unique_ptr<int32_t[]> count_;
    int32_t rankCount_ = 0;
};

// Records the gramLength-grams that occur again within reach: the nearest
// earlier occurrence is the one to test, since the farther ones are farther
// out of reach. False when no gram of this length occurs again within reach;
// no longer gram can then either.
bool recordMatches(const int32_t* rank, int32_t grams, int32_t gramLength, int32_t* lastSeen,
                   int32_t rankCount, const LongestMatches& matches) {
    std::fill(lastSeen, lastSeen + rankCount, -1);
    bool any = false;
    for (int32_t i = 0; i < grams; ++i) {
        const int32_t previous = lastSeen[rank[i]];
        if (previous >= 0 && i - previous <= kMaxDistance) {
            matches.length[i] = static_cast<uint8_t>(gramLength);
            matches.distance[i] = static_cast<uint16_t>(i - previous);
            any = true;
        }
        lastSeen[rank[i]] = i;
    }
    return any;
}

}  // namespace

bool findLongestMatches(const uint8_t* data, int32_t size, const LongestMatches& matches) {
    std::fill(matches.length, matches.length + size, uint8_t{0});
    std::fill(matches.distance, matches.distance + size, uint16_t{0});
    GramRanks ranks;
    if (!ranks.allocate(size)) {
        return false;
    }
    ranks.startWithSingleBytes(data, size);
    for (int32_t length = 2; length <= kMaxBackReferenceLength && length <= size; ++length) {
        const int32_t grams = size - length + 1;
        ranks.extend(data, grams, length);
        if (length >= kMinBackReferenceLength &&
            !recordMatches(ranks.ranks(), grams, length, ranks.scratch(), ranks.rankCount(),
                           matches)) {
            break;
        }
    }
    return true;
}

}  // namespace comp
