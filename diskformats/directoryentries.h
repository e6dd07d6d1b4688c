// How both directory formats hold their entries: 16-byte entries one after
// another from the directory's first byte, ended by the first entry whose
// byte 0 is the end mark 0xFF. Only what a read delivered holds entries:
// zero bytes in place of a missing sector would otherwise read as entries of
// empty name.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace d88formats {

inline constexpr uint8_t kDirectoryEndMark = 0xFF;

// The entries that `got` bytes of directory read into `directory` hold:
// whole entries only, up to the end mark, which is not one of them.
template <class Entry>
int entriesBeforeEndMark(const uint8_t* directory, int got) {
    static_assert(std::is_trivially_copyable_v<Entry> && sizeof(Entry) == 16);
    const int whole = got > 0 ? got / static_cast<int>(sizeof(Entry)) : 0;
    for (int i = 0; i < whole; ++i) {
        if (directory[i * sizeof(Entry)] == kDirectoryEndMark) {
            return i;
        }
    }
    return whole;
}

// Entry `index` of the directory.
template <class Entry>
Entry entryAt(const uint8_t* directory, int index) {
    Entry entry;
    std::memcpy(&entry, directory + index * sizeof entry, sizeof entry);
    return entry;
}

}  // namespace d88formats
