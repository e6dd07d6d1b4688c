/*
 * Adapts the product's encoder and decoder to the tests' byte vectors. Compression runs
 * comp::compressFile into a ByteBuffer and copies it out. Decoding takes the length named in the
 * header, sizes the output to it and lets decomp::decodeStream fill it.
 */
#include "lzcompress.h"

#include <algorithm>
#include <stdexcept>

#include "decoder.h"
#include "encoder.h"
#include "lzformat.h"

namespace d88test {

Bytes lzCompressFile(const Bytes& data) {
    comp::ByteBuffer file;
    // The length check comes first, so an over-long input throws before it is cast to int32_t or
    // reaches the encoder.
    if (data.size() > static_cast<size_t>(lzformat::kMaxDecodedLength) ||
        !comp::compressFile(data.data(), static_cast<int32_t>(data.size()), file)) {
        throw std::runtime_error("lzCompressFile: too long, or no memory");
    }
    return Bytes(file.begin(), file.end());
}

Bytes lzDecodeFile(const Bytes& file) {
    if (file.size() < static_cast<size_t>(lzformat::kHeaderSize)) {
        // A file shorter than its header decodes to nothing rather than being read past its end.
        return {};
    }
    const int32_t decodedLength = lzformat::decodedLengthOf(file.data());
    Bytes output(static_cast<size_t>(decodedLength));
    const int32_t count =
        decomp::decodeStream(file.data() + lzformat::kHeaderSize, output.data(), decodedLength,
                             static_cast<int32_t>(file.size()) - lzformat::kHeaderSize);
    // A negative count gives an empty result; otherwise the output is cut to the bytes actually
    // decoded.
    output.resize(static_cast<size_t>(std::max(count, 0)));
    return output;
}

}  // namespace d88test
