// Arrays of plain records for the reader's index, whose growth reports a lack
// of memory instead of throwing, and whose every byte is charged to one
// budget, so that the reader can say "no memory" instead of crashing or
// taking a slower road.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace d88 {

// The bytes the reader's index may hold at once; unlimited unless a caller
// (a test) sets a limit.
struct MemoryBudget {
    size_t limit = SIZE_MAX;
    size_t used = 0;

    bool take(size_t bytes) {
        if (bytes > limit - used) {
            return false;
        }
        used += bytes;
        return true;
    }
    void give(size_t bytes) { used -= bytes; }
};

template <class T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit GrowableArray(MemoryBudget& budget) : budget_(&budget) {}
    ~GrowableArray() { release(); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    bool push(const T& value) {
        if (size_ == capacity_ && !reserve(grownCapacity())) {
            return false;
        }
        data_[size_++] = value;
        return true;
    }

    T& back() { return data_[size_ - 1]; }
    void pop() { --size_; }
    void clear() { size_ = 0; }

    // Sets the size; new elements are filled with `value`.
    bool resize(size_t size, const T& value) {
        if (size > capacity_ && !reserve(size)) {
            return false;
        }
        for (size_t i = size_; i < size; ++i) {
            data_[i] = value;
        }
        size_ = size;
        return true;
    }

    bool reserve(size_t capacity) {
        if (capacity <= capacity_) {
            return true;
        }
        if (capacity > SIZE_MAX / sizeof(T) || !budget_->take((capacity - capacity_) * sizeof(T))) {
            return false;
        }
        T* grown = static_cast<T*>(std::realloc(data_, capacity * sizeof(T)));
        if (grown == nullptr) {
            budget_->give((capacity - capacity_) * sizeof(T));
            return false;
        }
        data_ = grown;
        capacity_ = capacity;
        return true;
    }

    // Gives back what growth set aside beyond the size.
    void shrinkToFit() {
        if (size_ == capacity_) {
            return;
        }
        if (size_ == 0) {
            release();
            return;
        }
        if (T* fitted = static_cast<T*>(std::realloc(data_, size_ * sizeof(T)))) {
            budget_->give((capacity_ - size_) * sizeof(T));
            data_ = fitted;
            capacity_ = size_;
        }
    }

    void release() {
        std::free(data_);
        budget_->give(capacity_ * sizeof(T));
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

  private:
    // Doubling while the array is small keeps reallocations few; a quarter
    // more once it is large keeps the memory set aside small.
    size_t grownCapacity() const {
        constexpr size_t kSmall = 16;
        constexpr size_t kLarge = size_t{1} << 20;
        if (capacity_ < kSmall) {
            return kSmall;
        }
        return capacity_ * sizeof(T) < kLarge ? capacity_ * 2 : capacity_ + capacity_ / 4;
    }

    MemoryBudget* budget_;
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace d88
