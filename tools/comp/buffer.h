// Memory that the encoder and comp own, had without exceptions: a failed
// allocation is a result (an empty pointer) that the caller reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace comp {

template <class T>
std::unique_ptr<T[]> allocateArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count > 0 ? count : 1]);
}

// A block of bytes and how many of them are used.
struct ByteBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;

    const uint8_t* begin() const { return bytes.get(); }
    const uint8_t* end() const { return bytes.get() + size; }
};

}  // namespace comp
