#include "decomp.h"

#include <cstdint>
#include <memory>
#include <new>

#include "compressedfile.h"
#include "decoder.h"
#include "replacement.h"

namespace decomp {

using lzformat::kHeaderSize;

int runDecomp(int argc, const char* const* argv) {
    if (argc < 2) {
        return kExitDone;
    }
    const char* const compressedPath = argv[1];
    const char* const outputPath = argc >= 3 ? argv[2] : compressedPath;

    FileContents file;
    if (!readCompressedFile(compressedPath, file)) {
        return kExitFailed;
    }
    // A file without a whole header and a stream decodes to nothing.
    if (file.size <= static_cast<size_t>(kHeaderSize)) {
        return kExitDone;
    }
    const int32_t decodedLength = lzformat::decodedLengthOf(file.bytes.get());
    if (decodedLength == 0) {
        return kExitDone;
    }
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[decodedLength]);
    if (output == nullptr) {
        return kExitFailed;
    }
    const int32_t streamLength = static_cast<int32_t>(file.size - kHeaderSize);
    const int32_t count =
        decodeStream(file.bytes.get() + kHeaderSize, output.get(), decodedLength, streamLength);
    // Released before the output is written: the input is no longer needed.
    file = FileContents{};
    if (count <= 0) {
        return kExitDone;
    }
    d88tools::ReplaceOptions options;
    options.program = "decomp";
    // The original design wrote the output directly; where no temporary file
    // can be made, that is still better than refusing a file the user may write.
    options.writeDirectlyWithoutTemporary = true;
    const d88tools::OutputStatus written = d88tools::replaceFileContents(
        outputPath, output.get(), static_cast<size_t>(count), options);
    return written == d88tools::OutputStatus::Done ? kExitDone : kExitFailed;
}

}  // namespace decomp
