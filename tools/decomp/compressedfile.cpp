/*
 * Reads a compressed file whole, its length found by seeking to its end.
 */
#include "compressedfile.h"

#include <cstdint>

#include "lzformat.h"

namespace decomp {

namespace {

// The cap is 2 header bytes plus INT32_MAX stream bytes.
constexpr int64_t kMaxFileSize = lzformat::kHeaderSize + int64_t{INT32_MAX};

}  // namespace

sysio::InputRead readCompressedFile(const char* path, FileContents& contents) {
    return sysio::readWholeInput(path, kMaxFileSize, sysio::InputLength::WhereItsEndIs, &contents);
}

}  // namespace decomp
