// The encoder of the compressed format (lzformat.h). Its stream is the
// smallest that the format allows for the input: an exact shortest parse over
// every literal run (1 to 127 bytes), fill run (1 to 127 equal bytes) and
// back-reference (3 to 18 bytes from 1 to 4095 bytes back, overlapping ones
// included), with the flag words counted where they fall. Its items add up to
// exactly the input, so that a decoder stops at the last one whatever it does
// with an item that runs past the decoded length.
//
// The cost is O(size) time and memory whatever the bytes are: a few hundred
// steps and under 100 bytes of memory per input byte.
#pragma once

#include <cstdint>

#include "buffer.h"

namespace comp {

// The whole compressed file of input: the decoded length, then the smallest
// stream (none for an empty input). size is 0 to 65535. False when there is
// no memory for the parse.
bool compressFile(const uint8_t* input, int32_t size, ByteBuffer& file);

enum class Verdict { Holds, Differs, NoMemory };

// Whether a compressed file holds exactly input: its decoded length is
// input's size, and its items decode to input and add up to exactly that
// many bytes, so that no item runs past the end.
Verdict verifyCompressed(const uint8_t* file, int32_t fileSize, const uint8_t* input, int32_t size);

}  // namespace comp
