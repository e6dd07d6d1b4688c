// Reading a whole input into memory, within a bound: the file a tool
// compresses, decodes or writes into an image. Regular files, pipes and
// devices are read alike, a pipe that never ends costs no more than the
// bound, and a lack of memory is a result like any other.
#pragma once

#include <cstdint>

namespace sysio {

enum class InputRead {
    Read,
    // More bytes than the bound; see WholeInput::size and sizeExact.
    TooLarge,
    // The memory for the bytes could not be had.
    NoMemory,
    // The path cannot be opened for reading, names a directory, or (with
    // InputLength::WhereItsEndIs) names a file that cannot seek.
    CannotOpen,
    // A read failed; with InputLength::WhereItsEndIs also a file that gave
    // fewer bytes than its end promised.
    ReadError,
};

// How the length of an input is found.
enum class InputLength {
    // By reading to its end. A regular file larger than the bound is not
    // read at all; anything else is read no further than one byte beyond it.
    ToItsEnd,
    // Where a seek to its end lands (a regular file's size, a block
    // device's; 0 for a character device such as /dev/zero), and then
    // exactly that many bytes are read. For inputs that name their own
    // length, where a stream cut short must not pass: an input that cannot
    // seek (a pipe, a terminal) cannot be opened.
    WhereItsEndIs,
};

// The bytes read, owned until the object goes or another read replaces them.
class WholeInput {
  public:
    WholeInput() = default;
    ~WholeInput();
    WholeInput(WholeInput&& other) noexcept;
    WholeInput& operator=(WholeInput&& other) noexcept;
    WholeInput(const WholeInput&) = delete;
    WholeInput& operator=(const WholeInput&) = delete;

    // Never null after Read, even for an empty input.
    const uint8_t* data() const { return bytes_; }
    // After Read, the bytes read. After TooLarge, the input's size when
    // sizeExact (a regular file, not read), else only a number beyond the
    // bound (a stream read that far). Otherwise 0.
    int64_t size() const { return size_; }
    bool sizeExact() const { return sizeExact_; }
    void release();

  private:
    friend InputRead readWholeInput(const char*, int64_t, InputLength, WholeInput*);

    uint8_t* bytes_ = nullptr;  // malloc'd
    int64_t size_ = 0;
    bool sizeExact_ = false;
};

// Reads the input at `path`, at most `bound` bytes (0 or more), into *input.
InputRead readWholeInput(const char* path, int64_t bound, InputLength length, WholeInput* input);

}  // namespace sysio
