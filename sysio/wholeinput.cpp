#include "wholeinput.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "files.h"

namespace sysio {

namespace {

// The first block taken for an input whose length is not known before it
// is read; it doubles from there up to the bound.
constexpr int64_t kFirstBlock = int64_t{1} << 16;

// Closes the file on every way out.
struct OpenInput {
    FileHandle file;
    ~OpenInput() { closeFile(&file); }
};

uint8_t* allocate(int64_t bytes) {
    // One byte at least, so that an empty input has bytes to point at.
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(bytes, 1))));
}

// Until the end or one byte beyond the bound, in blocks that grow as they fill.
InputRead readToEnd(FileHandle file, int64_t bound, int64_t firstGuess, uint8_t** bytes,
                    int64_t* size) {
    const int64_t most = bound + 1;
    int64_t capacity = std::min(most, std::max<int64_t>(firstGuess, 1));
    *bytes = allocate(capacity);
    if (*bytes == nullptr) {
        return InputRead::NoMemory;
    }
    bool failed = false;
    for (;;) {
        *size += readInFull(file, *bytes + *size, capacity - *size, &failed);
        if (failed) {
            return InputRead::ReadError;
        }
        if (*size < capacity || capacity == most) {
            break;  // the end, or one byte beyond the bound
        }
        const int64_t grown = std::min(most, capacity * 2);
        auto* more = static_cast<uint8_t*>(std::realloc(*bytes, static_cast<size_t>(grown)));
        if (more == nullptr) {
            return InputRead::NoMemory;
        }
        *bytes = more;
        capacity = grown;
    }
    return *size > bound ? InputRead::TooLarge : InputRead::Read;
}

// Exactly as many bytes as a seek to the end finds.
InputRead readToSeekedEnd(FileHandle file, int64_t bound, uint8_t** bytes, int64_t* size) {
    const int64_t end = seekToEnd(file);
    if (end < 0) {
        return InputRead::CannotOpen;
    }
    if (end > bound) {
        *size = end;
        return InputRead::TooLarge;
    }
    if (!seekToStart(file)) {
        return InputRead::CannotOpen;
    }
    *bytes = allocate(end);
    if (*bytes == nullptr) {
        return InputRead::NoMemory;
    }
    bool failed = false;
    *size = readInFull(file, *bytes, end, &failed);
    return *size == end ? InputRead::Read : InputRead::ReadError;
}

}  // namespace

WholeInput::~WholeInput() {
    release();
}

WholeInput::WholeInput(WholeInput&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      sizeExact_(std::exchange(other.sizeExact_, false)) {}

WholeInput& WholeInput::operator=(WholeInput&& other) noexcept {
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        sizeExact_ = std::exchange(other.sizeExact_, false);
    }
    return *this;
}

void WholeInput::release() {
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    sizeExact_ = false;
}

InputRead readWholeInput(const char* path, int64_t bound, InputLength length, WholeInput* input) {
    input->release();
    bound = std::max<int64_t>(bound, 0);
    OpenInput opened{openToRead(path)};
    FileInfo info;
    if (!opened.file.isOpen() || !fileInfo(opened.file, &info) ||
        info.kind == FileKind::Directory) {
        return InputRead::CannotOpen;
    }
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    InputRead result;
    if (length == InputLength::WhereItsEndIs) {
        result = readToSeekedEnd(opened.file, bound, &bytes, &size);
        input->sizeExact_ = result == InputRead::TooLarge;
    } else if (info.kind == FileKind::Regular && info.size > bound) {
        // Too large whatever it holds: not read.
        size = info.size;
        input->sizeExact_ = true;
        result = InputRead::TooLarge;
    } else {
        // A regular file is read in one block with a byte to spare, which
        // tells whether it grew meanwhile.
        const int64_t firstGuess =
            info.kind == FileKind::Regular ? std::max<int64_t>(info.size + 1, 4096) : kFirstBlock;
        result = readToEnd(opened.file, bound, firstGuess, &bytes, &size);
    }
    if (result != InputRead::Read) {
        std::free(bytes);
        input->size_ = result == InputRead::TooLarge ? size : 0;
        if (result != InputRead::TooLarge) {
            input->sizeExact_ = false;
        }
        return result;
    }
    input->bytes_ = bytes;
    input->size_ = size;
    input->sizeExact_ = true;
    return InputRead::Read;
}

}  // namespace sysio
