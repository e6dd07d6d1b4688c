// Reading the file to compress: at most 65535 bytes, the most that the
// decoded length of a compressed file can name. Only one byte more is ever
// read, so a longer file, a device or a pipe that never ends costs no more.
#pragma once

#include <cstdint>

#include "lzformat.h"

namespace comp {

enum class InputRead { Read, CannotRead, TooLong };

struct InputFile {
    uint8_t bytes[lzformat::kMaxDecodedLength + 1];
    int32_t size = 0;
};

InputRead readInputFile(const char* path, InputFile& input);

}  // namespace comp
