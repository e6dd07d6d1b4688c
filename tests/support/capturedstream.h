// A console stream for code run in-process: a temporary file that the code
// under test writes to, read back whole afterwards.
#pragma once

#include <cstdio>
#include <string>

namespace d88test {

class CapturedStream {
  public:
    CapturedStream() : file_(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(file_); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return file_; }
    // Everything written so far.
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string all;
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) {
            all.append(chunk, got);
        }
        return all;
    }

  private:
    std::FILE* file_;
};

}  // namespace d88test
