// Reading a compressed file whole into memory.
#pragma once

#include "wholeinput.h"

namespace decomp {

using FileContents = sysio::WholeInput;

// Reads the whole file, as long as a seek to its end finds it: a file that
// cannot seek (a pipe) cannot be opened, one longer than a header and the
// decoder's signed 32-bit stream length is too large, and one that gives
// fewer bytes than its length is a read error (a short read would decode a
// stream that is not the file).
sysio::InputRead readCompressedFile(const char* path, FileContents& contents);

}  // namespace decomp
