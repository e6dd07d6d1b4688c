#include "comptool.h"

#include <algorithm>

#include "compressedfile.h"
#include "decodedfile.h"
#include "inputfile.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "warning.h"

namespace comp {

namespace {

// The input, in the fixed-size buffer that the longest input needs.
InputFile input;

int refuseCommandLine(const CommandLine& line, std::FILE* err) {
    switch (line.problem) {
        case UsageProblem::UnknownOption:
            d88tools::warn(err, kUnknownOption, line.culprit);
            break;
        case UsageProblem::MissingValue:
            d88tools::warn(err, kMissingValue, line.culprit);
            break;
        case UsageProblem::BadMaxSize:
            d88tools::warn(err, kBadMaxSize, line.culprit);
            break;
        case UsageProblem::NoInput:
            d88tools::warn(err, "%s", kNoInput);
            break;
        case UsageProblem::ExtraOperand:
            d88tools::warn(err, kExtraOperand, line.culprit);
            break;
        case UsageProblem::None:
            break;
    }
    d88tools::warn(err, "%s%s", kUsage, kSeeHelp);
    return kExitRefused;
}

// Text for standard output: a failed write there is a failed run.
int print(std::FILE* out, const char* first, const char* second = "") {
    std::fputs(first, out);
    std::fputs(second, out);
    return std::fflush(out) == 0 && std::ferror(out) == 0 ? kExitDone : kExitRefused;
}

int checkCompressedFile(const Options& options, std::FILE* err) {
    decomp::FileContents compressed;
    if (!decomp::readCompressedFile(options.checkPath, compressed)) {
        d88tools::warn(err, kCannotRead, options.checkPath);
        return kExitRefused;
    }
    decomp::DecodedBytes decoded;
    if (!decomp::decodeFile(compressed.bytes.get(), compressed.size, decoded)) {
        d88tools::warn(err, kNoMemory, options.checkPath);
        return kExitInternalError;
    }
    if (decoded.count != input.size) {
        d88tools::warn(err, kCheckLengthDiffers, options.checkPath, decoded.count, options.input,
                       input.size);
        return kExitRefused;
    }
    const uint8_t* const begin = input.bytes;
    const uint8_t* const end = begin + input.size;
    const uint8_t* const differs = std::mismatch(begin, end, decoded.bytes.get()).first;
    if (differs != end) {
        const int offset = static_cast<int>(differs - begin);
        d88tools::warn(err, kCheckBytesDiffer, options.checkPath, options.input, offset,
                       static_cast<unsigned>(offset));
        return kExitRefused;
    }
    d88tools::warn(err, kCheckMatches, options.checkPath, options.input);
    return kExitDone;
}

void reportSizes(const Options& options, int32_t compressedSize, std::FILE* err) {
    if (input.size == 0) {
        d88tools::warn(err, kCompressedEmpty, options.input, input.size, compressedSize);
        return;
    }
    // The compressed size in tenths of a percent of the input's, rounded.
    const long long tenths = (compressedSize * 1000LL + input.size / 2) / input.size;
    d88tools::warn(err, kCompressed, options.input, input.size, compressedSize, tenths / 10,
                   tenths % 10);
}

int compress(const Options& options, FileEncoder encode, std::FILE* err) {
    ByteBuffer file;
    if (!encode(input.bytes, input.size, file)) {
        d88tools::warn(err, kNoMemory, options.input);
        return kExitInternalError;
    }
    switch (verifyCompressed(file.bytes.get(), file.size, input.bytes, input.size)) {
        case Verdict::Holds:
            break;
        case Verdict::Differs:
            d88tools::warn(err, kSelfCheckFailed, options.input);
            return kExitInternalError;
        case Verdict::NoMemory:
            d88tools::warn(err, kNoMemory, options.input);
            return kExitInternalError;
    }
    if (options.limited && file.size > options.maxSize) {
        d88tools::warn(err, kTooLarge, options.input, file.size,
                       static_cast<long long>(options.maxSize));
        return kExitRefused;
    }
    const char* const target = options.output != nullptr ? options.output : options.input;
    if (!writeResultFile(target, file.bytes.get(), static_cast<size_t>(file.size))) {
        d88tools::warn(err, kCannotWrite, target);
        return kExitRefused;
    }
    if (options.verbose) {
        reportSizes(options, file.size, err);
    }
    return kExitDone;
}

}  // namespace

int runComp(int argc, const char* const* argv, std::FILE* out, std::FILE* err, FileEncoder encode) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.request) {
        case Request::Usage:
            return refuseCommandLine(line, err);
        case Request::Help:
            return print(out, kUsage, kHelp);
        case Request::Version:
            return print(out, "comp (d88tools) " D88TOOLS_VERSION "\n");
        case Request::Run:
            break;
    }
    const Options& options = line.options;
    switch (readInputFile(options.input, input)) {
        case InputRead::Read:
            break;
        case InputRead::CannotRead:
            d88tools::warn(err, kCannotRead, options.input);
            return kExitRefused;
        case InputRead::TooLong:
            d88tools::warn(err, kInputTooLong, options.input);
            return kExitRefused;
    }
    return options.checkPath != nullptr ? checkCompressedFile(options, err)
                                        : compress(options, encode, err);
}

}  // namespace comp
