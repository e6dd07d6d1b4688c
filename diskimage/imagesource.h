// The bytes of an image file. A file that can seek is read where asked,
// through a read-ahead block; a stream that cannot (a pipe, a socket, a
// terminal) is read whole into memory when it is opened, since users pipe
// images out of archives and the reader needs to go back and forth.
#pragma once

#include <cstdint>

#include "files.h"
#include "readahead.h"

namespace d88 {

class ImageSource {
  public:
    // The longest stream that is read into memory: image offsets are 32-bit
    // and the disks of an image end before 2 GiB.
    static constexpr int64_t kMaxStreamBytes = int64_t{1} << 31;

    enum class OpenResult { Opened, CannotOpen, OutOfMemory };

    ImageSource() = default;
    ~ImageSource() { close(); }
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // A directory, a path that cannot be opened for reading and a stream
    // that fails before its first byte, or that is too long, cannot be opened.
    OpenResult open(const char* path);
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // Reads up to length bytes at position; fewer at the end of the image.
    // `failed` is set when a read error, not the end of the image, cut them
    // short; it is never cleared here, so that callers can gather failures.
    int64_t read(int64_t position, void* buffer, int64_t length, bool* failed);

    // As read, but from the file as it stands now, past the read-ahead block.
    int64_t readFresh(int64_t position, void* buffer, int64_t length, bool* failed);
    // Later reads go to the file again, for when it has changed.
    void forgetReadAhead() { readAhead_.forget(); }

    // The `length` bytes at `position` where they are in memory already (a
    // stream, the read-ahead block), else null; then read them.
    const uint8_t* held(int64_t position, int64_t length) const {
        if (stream_ != nullptr) {
            return position >= 0 && position + length <= streamLength_ ? stream_ + position
                                                                       : nullptr;
        }
        return readAhead_.held(position, length);
    }

    // The image's length in bytes as it stands now.
    int64_t size() const;
    bool identity(sysio::FileIdentity* identity) const;

  private:
    OpenResult readStream();

    sysio::FileHandle file_;
    // The stream's bytes (malloc'd), for an image that cannot seek; null for a file.
    uint8_t* stream_ = nullptr;
    int64_t streamLength_ = 0;
    bool streamFailed_ = false;  // a read error ended the stream early
    ReadAhead readAhead_;
};

}  // namespace d88
