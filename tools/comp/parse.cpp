#include "parse.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "buffer.h"
#include "lzformat.h"
#include "matchfinder.h"

namespace comp {

namespace {

using lzformat::kBackReferenceSize;
using lzformat::kFillRunSize;
using lzformat::kFlagBits;
using lzformat::kFlagWordSize;
using lzformat::kMaxBackReferenceLength;
using lzformat::kMaxRunLength;
using lzformat::kMinBackReferenceLength;

// The parse's state at a position: how many items came before it, modulo 16,
// which is all that decides where the later flag words fall.
constexpr int32_t kStates = kFlagBits;
// Costs stay far below this, and this plus a few items' bytes stays far
// below the largest int32_t, so "unreached" needs no test of its own.
constexpr int32_t kUnreached = INT32_MAX / 4;

// The item that takes a parse from state r to state r + 1 (mod 16) is item
// number r + 1 (mod 16), and a flag word stands before it when that is a
// multiple of 16: so an item into state 0 brings a flag word along. The
// first word, before item 1, is in every non-empty stream; it is left out
// of the costs.
constexpr int32_t flagWordInto(int32_t state) {
    return state == 0 ? kFlagWordSize : 0;
}

constexpr int32_t stateBefore(int32_t state) {
    return (state + kStates - 1) % kStates;
}

// The smallest key among the positions of a window that only moves forward:
// a queue of positions whose keys rise from front to back.
class SlidingMinimum {
  public:
    struct Entry {
        int32_t position;
        int32_t key;
    };

    void clear() { head_ = tail_ = 0; }
    bool empty() const { return head_ == tail_; }
    const Entry& front() const { return entries_[head_ % kCapacity]; }

    void push(int32_t position, int32_t key) {
        while (!empty() && entries_[(tail_ - 1) % kCapacity].key >= key) {
            --tail_;
        }
        entries_[tail_++ % kCapacity] = Entry{position, key};
    }

    void dropBefore(int32_t position) {
        while (!empty() && front().position < position) {
            ++head_;
        }
    }

  private:
    // A window of 127 starts plus the one pushed before the oldest is dropped.
    static constexpr uint32_t kCapacity = kMaxRunLength + 1;
    Entry entries_[kCapacity];
    uint32_t head_ = 0;
    uint32_t tail_ = 0;
};

// cost(j, r): the fewest stream bytes (the first flag word left out) of items
// that produce the first j bytes of the input, r of them modulo 16. Every
// item into position j starts before it, so one pass forward settles every
// position in turn; the items are then found again from the end backwards,
// as those whose cost accounts for the cost at their end.
class ShortestParse {
  public:
    ShortestParse(const uint8_t* data, int32_t size) : data_(data), size_(size) {}

    bool allocate() {
        cost_ = allocateArray<int32_t>((static_cast<size_t>(size_) + 1) * kStates);
        matchLength_ = allocateArray<uint8_t>(static_cast<size_t>(size_));
        matchDistance_ = allocateArray<uint16_t>(static_cast<size_t>(size_));
        return cost_ && matchLength_ && matchDistance_ &&
               findLongestMatches(data_, size_, {matchLength_.get(), matchDistance_.get()});
    }

    void run() {
        std::fill(cost_.get(), cost_.get() + (static_cast<size_t>(size_) + 1) * kStates,
                  kUnreached);
        cost_[0] = 0;
        for (int32_t end = 1; end <= size_; ++end) {
            offerStartsAt(end - 1);
            settle(end);
        }
    }

    // The items of a best parse into items, in order; their count.
    int32_t items(Item* items) const {
        int32_t state = 0;
        for (int32_t r = 1; r < kStates; ++r) {
            if (row(size_)[r] < row(size_)[state]) {
                state = r;
            }
        }
        int32_t count = 0;
        for (int32_t end = size_; end > 0; ++count) {
            items[count] = lastItem(end, state);
            end -= items[count].length;
            state = stateBefore(state);
        }
        std::reverse(items, items + count);
        return count;
    }

  private:
    int32_t* row(int32_t position) { return cost_.get() + static_cast<size_t>(position) * kStates; }
    const int32_t* row(int32_t position) const {
        return cost_.get() + static_cast<size_t>(position) * kStates;
    }

    // The position start is settled: it may now begin runs, and the
    // back-references from it reach their ends. entry[s] is the cost of
    // coming into state s with an item from start, its own bytes left out.
    void offerStartsAt(int32_t start) {
        const int32_t* const from = row(start);
        int32_t entry[kStates];
        for (int32_t s = 0; s < kStates; ++s) {
            entry[s] = from[stateBefore(s)] + flagWordInto(s);
        }
        const bool runBegins = start == 0 || data_[start] != data_[start - 1];
        for (int32_t s = 0; s < kStates; ++s) {
            if (runBegins) {
                fillRuns_[s].clear();
            }
            if (entry[s] < kUnreached) {
                literalRuns_[s].push(start, entry[s] - start);
                fillRuns_[s].push(start, entry[s]);
            }
        }
        for (int32_t length = kMinBackReferenceLength; length <= matchLength_[start]; ++length) {
            int32_t* const to = row(start + length);
            for (int32_t s = 0; s < kStates; ++s) {
                to[s] = std::min(to[s], entry[s] + kBackReferenceSize);
            }
        }
    }

    // A literal run from start to end costs 1 + (end - start), so the best
    // start has the smallest entry - start; a fill run costs 2 at any length
    // within a run of equal bytes, so the best start there has the smallest
    // entry.
    void settle(int32_t end) {
        const int32_t oldestStart = end - kMaxRunLength;
        int32_t* const to = row(end);
        for (int32_t s = 0; s < kStates; ++s) {
            SlidingMinimum& literals = literalRuns_[s];
            literals.dropBefore(oldestStart);
            if (!literals.empty()) {
                to[s] = std::min(to[s], literals.front().key + end + 1);
            }
            SlidingMinimum& fills = fillRuns_[s];
            fills.dropBefore(oldestStart);
            if (!fills.empty()) {
                to[s] = std::min(to[s], fills.front().key + kFillRunSize);
            }
        }
    }

    // An item that ends at end, into state, and accounts for its cost there:
    // a back-reference if one does, else a fill run, else a literal run, each
    // as long as it may be.
    Item lastItem(int32_t end, int32_t state) const {
        const int32_t target = row(end)[state] - flagWordInto(state);
        const int32_t before = stateBefore(state);
        const auto costBefore = [&](int32_t length) { return row(end - length)[before]; };
        for (int32_t length = std::min(kMaxBackReferenceLength, end);
             length >= kMinBackReferenceLength; --length) {
            if (matchLength_[end - length] >= length &&
                costBefore(length) + kBackReferenceSize == target) {
                return {ItemKind::BackReference, static_cast<uint8_t>(length),
                        matchDistance_[end - length]};
            }
        }
        int32_t run = 1;
        while (run < std::min(kMaxRunLength, end) && data_[end - 1 - run] == data_[end - 1]) {
            ++run;
        }
        for (int32_t length = run; length >= 1; --length) {
            if (costBefore(length) + kFillRunSize == target) {
                return {ItemKind::FillRun, static_cast<uint8_t>(length), 0};
            }
        }
        for (int32_t length = std::min(kMaxRunLength, end); length >= 1; --length) {
            if (costBefore(length) + lzformat::literalRunSize(length) == target) {
                return {ItemKind::LiteralRun, static_cast<uint8_t>(length), 0};
            }
        }
        // Unreachable while the costs are right; should they not be, a
        // literal run of one byte still holds the input's own byte.
        return {ItemKind::LiteralRun, 1, 0};
    }

    const uint8_t* data_;
    int32_t size_;
    std::unique_ptr<int32_t[]> cost_;
    std::unique_ptr<uint8_t[]> matchLength_;
    std::unique_ptr<uint16_t[]> matchDistance_;
    SlidingMinimum literalRuns_[kStates];
    SlidingMinimum fillRuns_[kStates];
};

int64_t itemSize(const Item& item) {
    switch (item.kind) {
        case ItemKind::LiteralRun:
            return lzformat::literalRunSize(item.length);
        case ItemKind::FillRun:
            return kFillRunSize;
        case ItemKind::BackReference:
            return kBackReferenceSize;
    }
    return 0;
}

}  // namespace

int32_t parseSmallest(const uint8_t* data, int32_t size, Item* items) {
    if (size <= 0) {
        return 0;
    }
    // About 4.5 MB for the largest input: heap, not the stack.
    std::unique_ptr<ShortestParse> parse(new (std::nothrow) ShortestParse(data, size));
    if (!parse || !parse->allocate()) {
        return -1;
    }
    parse->run();
    return parse->items(items);
}

int64_t streamSize(const Item* items, int32_t count) {
    int64_t size = lzformat::kFlagWordSize * lzformat::flagWordCount(count);
    for (int32_t k = 0; k < count; ++k) {
        size += itemSize(items[k]);
    }
    return size;
}

}  // namespace comp
