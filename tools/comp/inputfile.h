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

// The bytes after InputRead::Read: never more than fit in an int32_t.
struct InputFile {
    sysio::WholeInput whole;
    const uint8_t* bytes() const { return whole.data(); }
    int32_t size() const { return static_cast<int32_t>(whole.size()); }
};

InputRead readInputFile(const char* path, InputFile& input);

}  // namespace comp
