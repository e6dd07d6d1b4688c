/*
 * Runs decomp. It reads the compressed file whole, decodes it into a buffer, and frees the input
 * before writing the output through replaceFileContents. A failure at any step returns
 * kExitFailed.
 */
#include "decomp.h"

#include <cstddef>

#include "compressedfile.h"
#include "decodedfile.h"
#include "replacement.h"

namespace decomp {

int runDecomp(int argc, const char* const* argv) {
    if (argc < 2) {
        return kExitDone;
    }
    const char* const compressedPath = argv[1];
    // With no second argument, the output replaces the compressed file itself.
    const char* const outputPath = argc >= 3 ? argv[2] : compressedPath;

    FileContents file;
    if (readCompressedFile(compressedPath, file) != sysio::InputRead::Read) {
        return kExitFailed;
    }
    DecodedBytes decoded;
    if (!decodeFile(file.data(), static_cast<size_t>(file.size()), decoded)) {
        return kExitFailed;
    }
    // Released before the output is written: the input is no longer needed.
    file.release();
    // A file that decodes to nothing leaves the output untouched and still counts as done.
    if (decoded.count <= 0) {
        return kExitDone;
    }
    d88tools::ReplaceOptions options;
    options.program = "decomp";
    const d88tools::OutputStatus written = d88tools::replaceFileContents(
        outputPath, decoded.bytes.get(), static_cast<size_t>(decoded.count), options);
    // Any status other than Done is a failure.
    return written == d88tools::OutputStatus::Done ? kExitDone : kExitFailed;
}

}  // namespace decomp
