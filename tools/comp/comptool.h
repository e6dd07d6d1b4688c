// The whole run of comp, callable in-process: comp [OPTION]... INPUT [OUTPUT]
// compresses INPUT into OUTPUT, or over INPUT itself when no OUTPUT is given;
// comp --check COMPRESSED INPUT tells whether COMPRESSED decodes to INPUT.
// Messages go to err in Japanese, in the locale's encoding (UTF-8 or
// Shift-JIS, as main() finds it); --help and --version print to out.
#pragma once

#include <cstdint>
#include <cstdio>

#include "buffer.h"
#include "encoder.h"
#include "textencoding.h"

namespace comp {

constexpr int kExitDone = 0;
// A command line that does not fit, an input that cannot be read or is too
// long, a result larger than --max-size, an output that could not be
// written, a compressed file that does not decode to the input (--check).
constexpr int kExitRefused = 1;
// No memory, or a stream that does not decode to its input: nothing is
// written.
constexpr int kExitInternalError = 2;

// How a run compresses; tests hand in a faulty one to see the check before
// writing at work.
using FileEncoder = bool (*)(const uint8_t* input, int32_t size, ByteBuffer& file);

int runComp(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
            FileEncoder encode = compressFile, const d88tools::UserLocale& locale = {});

}  // namespace comp
