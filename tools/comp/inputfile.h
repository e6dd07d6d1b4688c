// Reading the file to compress: at most 65535 bytes, the most that the
// decoded length of a compressed file can name. A regular file longer than
// that is not read, and anything else (a device, a pipe that never ends) no
// further than one byte beyond, so a longer input costs no more.
#pragma once

#include <cstdint>

#include "lzformat.h"
#include "wholeinput.h"

namespace comp {

enum class InputRead { Read, CannotRead, TooLong, NoMemory };

struct InputFile {
    sysio::WholeInput whole;
    const uint8_t* bytes = nullptr;  // whole's bytes
    int32_t size = 0;
};

InputRead readInputFile(const char* path, InputFile& input);

}  // namespace comp
