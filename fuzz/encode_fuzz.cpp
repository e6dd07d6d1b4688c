// The encoder over arbitrary inputs of up to 65535 bytes: its file decodes
// to exactly the input, its items add up to no more than the input (decoded
// with room to spare, the count stays at the input's length), and it is
// never larger than the input in literal runs alone. The output buffers are
// heap blocks of exactly their lengths.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "decoder.h"
#include "encoder.h"
#include "lzformat.h"

namespace {

int64_t literalOnlyFileSize(int64_t size) {
    const int64_t runs = (size + lzformat::kMaxRunLength - 1) / lzformat::kMaxRunLength;
    return lzformat::kHeaderSize + size + runs +
           lzformat::kFlagWordSize * lzformat::flagWordCount(runs);
}

// The count of decoding the stream into a buffer of exactly decodedLength.
int32_t decode(const comp::ByteBuffer& file, int32_t decodedLength, uint8_t* output) {
    const int32_t streamLength = file.size - lzformat::kHeaderSize;
    std::unique_ptr<uint8_t[]> stream(new uint8_t[streamLength > 0 ? streamLength : 1]);
    std::memcpy(stream.get(), file.bytes.get() + lzformat::kHeaderSize,
                static_cast<size_t>(streamLength));
    return decomp::decodeStream(stream.get(), output, decodedLength, streamLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(size, lzformat::kMaxDecodedLength));
    comp::ByteBuffer file;
    if (!comp::compressFile(data, n, file) || file.size > literalOnlyFileSize(n) ||
        file.size < lzformat::kHeaderSize || lzformat::decodedLengthOf(file.bytes.get()) != n) {
        __builtin_trap();
    }
    std::unique_ptr<uint8_t[]> exact(new uint8_t[n > 0 ? n : 1]);
    const int32_t count = decode(file, n, exact.get());
    if (count != n || !std::equal(data, data + n, exact.get())) {
        __builtin_trap();
    }
    const int32_t room = n + lzformat::kMaxRunLength;
    std::unique_ptr<uint8_t[]> roomy(new uint8_t[room]);
    if (n > 0 && decode(file, room, roomy.get()) != n) {
        __builtin_trap();
    }
    return 0;
}
