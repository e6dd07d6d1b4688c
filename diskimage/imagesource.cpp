/*
 * Opens an image and serves its bytes. Regular files and block devices are read where asked,
 * through the read-ahead block. Anything else is read whole into one malloc'd buffer when it is
 * opened, and later reads copy from that buffer. readFresh skips the read-ahead block, and size
 * asks a seekable file for its end each time.
 */
#include "imagesource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace d88 {

namespace {

// Stream buffers start at 1 MiB and double up to the limit plus one byte.
constexpr int64_t kFirstStreamChunk = 1 << 20;

bool seeks(const sysio::FileInfo& info) {
    return info.kind == sysio::FileKind::Regular || info.kind == sysio::FileKind::BlockDevice;
}

}  // namespace

ImageSource::OpenResult ImageSource::open(const char* path) {
    // Closing first drops any stream buffer and read-ahead block from an earlier open.
    close();
    file_ = sysio::openToRead(path);
    if (!file_.isOpen()) {
        return OpenResult::CannotOpen;
    }
    sysio::FileInfo info;
    if (!sysio::fileInfo(file_, &info) || info.kind == sysio::FileKind::Directory) {
        close();
        return OpenResult::CannotOpen;
    }
    if (seeks(info)) {
        return OpenResult::Opened;
    }
    // A stream that fails to read closes the file, so isOpen stays false.
    const OpenResult result = readStream();
    if (result != OpenResult::Opened) {
        close();
    }
    return result;
}

ImageSource::OpenResult ImageSource::readStream() {
    int64_t capacity = 0;
    uint8_t* bytes = nullptr;
    for (;;) {
        // From 1 MiB, eleven doublings reach 2^31, and the next step is capped at 2^31 + 1.
        // Filling that last byte means the stream is too long.
        if (streamLength_ == capacity) {
            if (capacity == kMaxStreamBytes + 1) {
                std::free(bytes);
                return OpenResult::CannotOpen;  // longer than any image the reader reads
            }
            // One byte beyond the limit tells a stream of exactly the limit
            // from a longer one.
            const int64_t grown =
                std::min(kMaxStreamBytes + 1, capacity == 0 ? kFirstStreamChunk : capacity * 2);
            auto* more = static_cast<uint8_t*>(std::realloc(bytes, static_cast<size_t>(grown)));
            if (more == nullptr) {
                std::free(bytes);
                return OpenResult::OutOfMemory;
            }
            bytes = more;
            capacity = grown;
        }
        const int64_t wanted = capacity - streamLength_;
        const int64_t got = sysio::readInFull(file_, bytes + streamLength_, wanted, &streamFailed_);
        streamLength_ += got;
        // A short read ends the loop, and streamFailed_ records whether an error caused it.
        if (got < wanted) {
            break;  // the end of the stream, or a read error
        }
    }
    // A stream that failed before giving any bytes cannot be opened. A later failure keeps the
    // bytes read so far.
    if (streamFailed_ && streamLength_ == 0) {
        std::free(bytes);
        return OpenResult::CannotOpen;
    }
    stream_ = bytes;
    return OpenResult::Opened;
}

void ImageSource::close() {
    sysio::closeFile(&file_);
    std::free(stream_);
    stream_ = nullptr;
    streamLength_ = 0;
    streamFailed_ = false;
    readAhead_.forget();
}

int64_t ImageSource::read(int64_t position, void* buffer, int64_t length, bool* failed) {
    if (!file_.isOpen() || length <= 0 || position < 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    if (stream_ == nullptr) {
        return readAhead_.read(file_, position, out, length, failed);
    }
    // With 100 bytes held, a read at position 90 for 20 bytes gets 10, and one at 150 gets 0. The
    // pointer is clamped so the copy of 0 bytes still starts inside the buffer.
    const int64_t got = std::max<int64_t>(0, std::min(length, streamLength_ - position));
    std::memcpy(out, stream_ + std::min(position, streamLength_), static_cast<size_t>(got));
    // Only a stream cut short by an error reports a failure; reading past its true end does not.
    if (got < length && streamFailed_) {
        *failed = true;
    }
    return got;
}

int64_t ImageSource::readFresh(int64_t position, void* buffer, int64_t length, bool* failed) {
    // A stream has no file position to read again, so its held bytes are the answer.
    if (stream_ != nullptr || !file_.isOpen() || length <= 0 || position < 0) {
        return read(position, buffer, length, failed);
    }
    return sysio::readInFullAt(file_, position, buffer, length, failed);
}

int64_t ImageSource::size() const {
    if (stream_ != nullptr || !file_.isOpen()) {
        return streamLength_;
    }
    // A block device has no size in its status; its end is where a seek lands.
    const int64_t end = sysio::seekToEnd(file_);
    return end < 0 ? 0 : end;
}

bool ImageSource::identity(sysio::FileIdentity* identity) const {
    sysio::FileInfo info;
    if (!sysio::fileInfo(file_, &info)) {
        return false;
    }
    *identity = info.identity;
    return true;
}

}  // namespace d88
