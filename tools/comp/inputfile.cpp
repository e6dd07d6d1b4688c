#include "inputfile.h"

#include <cstdio>

namespace comp {

InputRead readInputFile(const char* path, InputFile& input) {
    input.size = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return InputRead::CannotRead;
    }
    // fread stops short only at the end of the file or on an error, pipes
    // included.
    const size_t got = std::fread(input.bytes, 1, sizeof input.bytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return InputRead::CannotRead;
    }
    if (got > static_cast<size_t>(lzformat::kMaxDecodedLength)) {
        return InputRead::TooLong;
    }
    input.size = static_cast<int32_t>(got);
    return InputRead::Read;
}

}  // namespace comp
