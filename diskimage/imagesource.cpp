#include "imagesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace d88 {

namespace {

constexpr int64_t kFirstStreamChunk = 1 << 20;

bool seeks(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

}  // namespace

ImageSource::OpenResult ImageSource::open(const char* path) {
    close();
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return OpenResult::CannotOpen;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        close();
        return OpenResult::CannotOpen;
    }
    if (seeks(st)) {
        return OpenResult::Opened;
    }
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
        const ssize_t n =
            ::read(fd_, bytes + streamLength_, static_cast<size_t>(capacity - streamLength_));
        if (n > 0) {
            streamLength_ += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            streamFailed_ = true;
            break;
        }
    }
    if (streamFailed_ && streamLength_ == 0) {
        std::free(bytes);
        return OpenResult::CannotOpen;
    }
    stream_ = bytes;
    return OpenResult::Opened;
}

void ImageSource::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    std::free(stream_);
    stream_ = nullptr;
    streamLength_ = 0;
    streamFailed_ = false;
    readAhead_.forget();
}

int64_t ImageSource::read(int64_t position, void* buffer, int64_t length, bool* failed) {
    if (fd_ < 0 || length <= 0 || position < 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    if (stream_ == nullptr) {
        return readAhead_.read(fd_, position, out, length, failed);
    }
    const int64_t got = std::max<int64_t>(0, std::min(length, streamLength_ - position));
    std::memcpy(out, stream_ + std::min(position, streamLength_), static_cast<size_t>(got));
    if (got < length && streamFailed_) {
        *failed = true;
    }
    return got;
}

int64_t ImageSource::readFresh(int64_t position, void* buffer, int64_t length, bool* failed) {
    if (stream_ != nullptr || fd_ < 0 || length <= 0 || position < 0) {
        return read(position, buffer, length, failed);
    }
    return readFully(fd_, position, static_cast<uint8_t*>(buffer), length, failed);
}

int64_t ImageSource::size() const {
    if (stream_ != nullptr || fd_ < 0) {
        return streamLength_;
    }
    // A block device has no size in its status; its end is where a seek lands.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

bool ImageSource::identity(dev_t* device, ino_t* inode) const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        return false;
    }
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

}  // namespace d88
