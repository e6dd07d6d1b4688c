/*
 * Carries out one comp run. Usage, help and version requests are answered at once. Otherwise the
 * input is read whole into the file-level `input`, then either compared with a compressed file
 * (--check) or compressed, decoded back, checked against --max-size and written. runComp fills
 * `input` before calling checkCompressedFile or compress, and reportSizes reads it afterwards. A
 * later run overwrites it. User-side problems exit with kExitRefused; a lack of memory and a
 * failed self-check exit with kExitInternalError.
 */
#include "comptool.h"

#include <algorithm>

#include "compressedfile.h"
#include "decodedfile.h"
#include "inputfile.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "sharedmessages.h"
#include "warning.h"

namespace comp {

namespace {

// The input, read whole.
InputFile input;

// Whatever the problem, including None, the usage and the help hint follow the specific message,
// and the run is refused.
int refuseCommandLine(const CommandLine& line, const d88tools::Console& console) {
    switch (line.problem) {
        case UsageProblem::UnknownOption:
            d88tools::warn(console, {}, d88tools::messages::kUnknownOption, line.culprit);
            break;
        case UsageProblem::MissingValue:
            d88tools::warn(console, {}, d88tools::messages::kMissingValue, line.culprit);
            break;
        case UsageProblem::BadMaxSize:
            d88tools::warn(console, {}, kBadMaxSize, line.culprit);
            break;
        case UsageProblem::NoInput:
            d88tools::warn(console, {}, "%s", kNoInput);
            break;
        case UsageProblem::ExtraOperand:
            d88tools::warn(console, {}, kExtraOperand, line.culprit);
            break;
        case UsageProblem::None:
            break;
    }
    d88tools::warn(console, {}, "%s", kUsage);
    d88tools::warn(console, {}, d88tools::messages::kSeeHelp, "comp");
    return kExitRefused;
}

// Text for standard output: a failed write there is a failed run.
int print(std::FILE* out, const char* text) {
    std::fputs(text, out);
    // ferror also catches a failure from an earlier buffered write that this flush would not
    // report.
    return std::fflush(out) == 0 && std::ferror(out) == 0 ? kExitDone : kExitRefused;
}

// --help: the usage lines, then a line for each option of the table.
int printHelp(const d88tools::Console& console) {
    std::fputs(console.text(kUsage), console.out);
    std::fputs(console.text(kHelpIntro), console.out);
    for (int i = 0; i < kOptionCount; ++i) {
        std::fputs(console.text(*kOptionTable[i].helpLine), console.out);
    }
    // Only the last write goes through print, and its ferror check also covers the three writes
    // before it.
    return print(console.out, console.text(kHelpEnd));
}

// fileFromDisk stays false because these paths come from the command line, so they are shown as
// typed.
d88tools::Place file(const char* path) {
    return {.file = path};
}

int checkCompressedFile(const Options& options, const d88tools::Console& console) {
    const d88tools::Place checked = file(options.checkPath);
    decomp::FileContents compressed;
    switch (decomp::readCompressedFile(options.checkPath, compressed)) {
        case sysio::InputRead::Read:
            break;
        case sysio::InputRead::NoMemory:
            d88tools::warn(console, checked, "%s", d88tools::messages::kNoMemory);
            return kExitInternalError;
        case sysio::InputRead::TooLarge:
        // TooLarge is reported the same way as an unreadable file.
        case sysio::InputRead::CannotOpen:
        case sysio::InputRead::ReadError:
            d88tools::warn(console, checked, "%s", d88tools::messages::kCannotRead);
            return kExitRefused;
    }
    decomp::DecodedBytes decoded;
    if (!decomp::decodeFile(compressed.data(), static_cast<size_t>(compressed.size()), decoded)) {
        // A false result from decodeFile is reported as lack of memory.
        d88tools::warn(console, checked, "%s", d88tools::messages::kNoMemory);
        return kExitInternalError;
    }
    // What the file means is the length its header names: a stream that
    // ends before that has lost bytes, whatever the bytes it gives match.
    if (decoded.count < decoded.named) {
        d88tools::warn(console, checked, kCheckCutShort, decoded.named, decoded.count);
        return kExitRefused;
    }
    // For example, a header naming 100 bytes that decodes fully to 100, checked against a 120-byte
    // input, fails here before any byte is compared.
    if (decoded.count != input.size()) {
        d88tools::warn(console, checked, kCheckLengthDiffers, decoded.count, options.input,
                       input.size());
        return kExitRefused;
    }
    const uint8_t* const begin = input.bytes();
    const uint8_t* const end = begin + input.size();
    // With the lengths equal, mismatch reads exactly input.size() decoded bytes.
    const uint8_t* const differs = std::mismatch(begin, end, decoded.bytes.get()).first;
    if (differs != end) {
        const int offset = static_cast<int>(differs - begin);
        // The offset is passed twice, as an int and as an unsigned, for the two number forms in
        // the message.
        d88tools::warn(console, checked, kCheckBytesDiffer, options.input, offset,
                       static_cast<unsigned>(offset));
        return kExitRefused;
    }
    // Success is also reported on the error stream, which keeps standard output empty.
    d88tools::warn(console, checked, kCheckMatches, options.input);
    return kExitDone;
}

void reportSizes(const Options& options, int32_t compressedSize, const d88tools::Console& console) {
    // An empty input would divide by zero below, so it gets its own message without a percentage.
    if (input.size() == 0) {
        d88tools::warn(console, file(options.input), kCompressedEmpty, input.size(),
                       compressedSize);
        return;
    }
    // The compressed size in tenths of a percent of the input's, rounded.
    const long long tenths = (compressedSize * 1000LL + input.size() / 2) / input.size();
    d88tools::warn(console, file(options.input), kCompressed, input.size(), compressedSize,
                   tenths / 10, tenths % 10);
}

int compress(const Options& options, FileEncoder encode, const d88tools::Console& console) {
    const d88tools::Place source = file(options.input);
    ByteBuffer result;
    // encode is the injected FileEncoder, and a false result from it is taken as lack of memory.
    if (!encode(input.bytes(), input.size(), result)) {
        d88tools::warn(console, source, "%s", d88tools::messages::kNoMemory);
        return kExitInternalError;
    }
    // Every result is decoded back and compared before anything is written, so a faulty encoder
    // cannot replace the input.
    switch (verifyCompressed(result.bytes.get(), result.size, input.bytes(), input.size())) {
        case Verdict::Holds:
            break;
        case Verdict::Differs:
            d88tools::warn(console, source, "%s", kSelfCheckFailed);
            return kExitInternalError;
        case Verdict::NoMemory:
            d88tools::warn(console, source, "%s", d88tools::messages::kNoMemory);
            return kExitInternalError;
    }
    // The limit applies only when --max-size was given, and it is compared with the whole file,
    // header included.
    if (options.limited && result.size > options.maxSize) {
        d88tools::warn(console, source, kTooLarge, result.size,
                       static_cast<long long>(options.maxSize));
        return kExitRefused;
    }
    // Without OUTPUT, the input path itself is rewritten; the input is already fully in memory by
    // then.
    const char* const target = options.output != nullptr ? options.output : options.input;
    const d88tools::OutputStatus written =
        writeResultFile(target, result.bytes.get(), static_cast<size_t>(result.size));
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(console, file(target), written);
        return kExitRefused;
    }
    // The size report comes only after a successful write.
    if (options.verbose) {
        reportSizes(options, result.size, console);
    }
    return kExitDone;
}

}  // namespace

int runComp(int argc, const char* const* argv, std::FILE* out, std::FILE* err, FileEncoder encode,
            const d88tools::UserLocale& locale) {
    // Numbers stay decimal; only the encoding follows the locale.
    const d88tools::Console console{out, err, d88tools::Numbers::Decimal, locale.messages};
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.request) {
        case Request::Usage:
            return refuseCommandLine(line, console);
        case Request::Help:
            return printHelp(console);
        case Request::Version:
            return print(out, "comp (d88tools) " D88TOOLS_VERSION "\n");
        case Request::Run:
            break;
    }
    const Options& options = line.options;
    // The input is read in both modes, because --check compares the compressed file against it.
    switch (readInputFile(options.input, input)) {
        case InputRead::Read:
            break;
        case InputRead::CannotRead:
            d88tools::warn(console, file(options.input), "%s", d88tools::messages::kCannotRead);
            return kExitRefused;
        case InputRead::TooLong:
            d88tools::warn(console, file(options.input), "%s", kInputTooLong);
            return kExitRefused;
        case InputRead::NoMemory:
            d88tools::warn(console, file(options.input), "%s", d88tools::messages::kNoMemory);
            return kExitInternalError;
    }
    return options.checkPath != nullptr ? checkCompressedFile(options, console)
                                        : compress(options, encode, console);
}

}  // namespace comp
