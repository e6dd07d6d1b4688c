#include "putcommand.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "directory.h"
#include "diskimage.h"
#include "fileidentity.h"
#include "files.h"
#include "imageopening.h"
#include "numberarg.h"
#include "putmessages.h"
#include "putplan.h"
#include "putresult.h"
#include "replacement.h"
#include "sharedmessages.h"
#include "titleentry.h"
#include "userpath.h"
#include "warning.h"
#include "wholeinput.h"

namespace d88put {

namespace {

namespace shared = d88tools::messages;

using d88tools::Console;
using d88tools::OutputStatus;
using d88tools::Place;

constexpr int kDone = 0;
constexpr int kRefusedStatus = 1;
constexpr int kResultDiffers = 2;

struct Options {
    const char* output = nullptr;
    bool inPlace = false;
    bool dryRun = false;
    bool help = false;
    bool version = false;
    const char* disk = nullptr;
    std::vector<const char*> operands;
};

// A command line that cannot be run: the reason (a format with one %s for
// `word`, or a plain text), then where to read more.
int usageError(const Console& console, const char* format, const char* word = nullptr) {
    if (word != nullptr) {
        d88tools::warn(console, {}, format, word);
    } else {
        d88tools::warn(console, {}, "%s", format);
    }
    d88tools::warn(console, {}, "%s", kSeeHelp);
    return kRefusedStatus;
}

// False, with the message written, for an option it does not know or
// without its value.
bool parseOptions(int argc, char** argv, Options* options, const Console& console) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            break;  // the first operand
        }
        if (arg == "--in-place") {
            options->inPlace = true;
        } else if (arg == "-n" || arg == "--dry-run") {
            options->dryRun = true;
        } else if (arg == "--help") {
            options->help = true;
        } else if (arg == "--version") {
            options->version = true;
        } else if (arg == "-o" || arg == "--disk") {
            if (i + 1 >= argc) {
                usageError(console, kOptionNeedsValue, argv[i]);
                return false;
            }
            (arg == "-o" ? options->output : options->disk) = argv[++i];
        } else if (arg.compare(0, 2, "-o") == 0) {
            options->output = argv[i] + 2;
        } else if (arg.compare(0, 7, "--disk=") == 0) {
            options->disk = argv[i] + 7;
        } else {
            usageError(console, kUnknownOption, argv[i]);
            return false;
        }
    }
    for (; i < argc; ++i) {
        options->operands.push_back(argv[i]);
    }
    return true;
}

// A disk, track or sector number; false, with the message written, for a
// word that is not wholly one: a typo must not name disk or sector 0.
bool readNumber(const char* word, int* value, const Console& console) {
    switch (d88tools::parseWholeNumber(word, value)) {
        case d88tools::NumberWord::Read:
            return true;
        case d88tools::NumberWord::NotANumber:
            usageError(console, kNotANumber, word);
            return false;
        case d88tools::NumberWord::TooLarge:
            usageError(console, kNumberTooLarge, word);
            return false;
    }
    return false;
}

// The target from the operands after IMAGE; false, with the message
// written, for a form it does not know, the wrong number of operands or a
// number that does not read.
bool parseTarget(const Options& options, Target* target, const Console& console) {
    const std::vector<const char*>& words = options.operands;
    if (words.size() < 2) {
        usageError(console, kWrongOperands);
        return false;
    }
    const std::string form = words[1];
    const size_t wanted = form == "sectors" ? 6 : form == "dir" ? 5 : form == "title" ? 4 : 0;
    if (wanted == 0) {
        usageError(console, kUnknownForm, words[1]);
        return false;
    }
    if (words.size() != wanted) {
        usageError(console, kWrongOperands);
        return false;
    }
    target->fileName = words.back();
    target->disk = 0;
    if (options.disk != nullptr && *options.disk == '\0') {
        usageError(console, kOptionNeedsValue, "--disk");
        return false;
    }
    if (options.disk != nullptr && !readNumber(options.disk, &target->disk, console)) {
        return false;
    }
    if (form == "sectors") {
        if (options.disk != nullptr) {
            usageError(console, kDiskOptionWithSectors);
            return false;
        }
        target->form = Form::Sectors;
        if (!readNumber(words[2], &target->disk, console) ||
            !readNumber(words[3], &target->track, console) ||
            !readNumber(words[4], &target->sector, console)) {
            return false;
        }
    } else if (form == "dir") {
        target->form = Form::Directory;
        const char* mode = words[2];
        target->directorySector =
            std::strlen(mode) == 1 ? d88dir::directorySectorFromMode(mode[0]) : 0;
        if (target->directorySector == 0) {
            usageError(console, kBadMode, mode);
            return false;
        }
        target->name = words[3];
    } else {
        target->form = Form::Title;
        // Matched as d88title's name filter matches, upper-cased, but never
        // inside a two-byte character: the file written is the one named.
        std::string name = words[2];
        d88title::upperCaseOneByteLetters(name.data());
        target->name = name;
    }
    return true;
}

void printPlan(const Target& target, const Plan& plan, std::FILE* out) {
    for (const SectorWrite& w : plan.writes) {
        std::fprintf(out, "%d %d %d %d %d %d %lld %d %d %lld\n", target.disk, w.track, w.id.c,
                     w.id.h, w.id.r, w.id.n, static_cast<long long>(w.fileOffset), w.fileBytes,
                     w.zeroBytes, static_cast<long long>(w.position));
    }
}

// The image opened twice: as a file to copy, and through the reader; both
// the same file, whose identity no output may have but through --in-place.
struct OpenImage {
    DiskImage reader;
    d88tools::ImageFile file;
};

bool openImage(const char* path, OpenImage* image, const Console& console) {
    const d88tools::ImageOpenWords words{kImageOpenFailed, d88tools::ImageOpenWords::Form::Warning,
                                         kImageNotRegular};
    if (!d88tools::openImage(image->reader, path, words, console, &image->file)) {
        return false;
    }
    // The plan is checked against where the structure lies.
    image->reader.wantStructure();
    return true;
}

// -o OUT: never the image, never FILE (whose bytes the user still needs),
// and never an output that the process holds open already (/dev/stdout,
// /dev/fd/N), which could only be written as a stream, before the result
// was checked.
bool outputMayBeReplaced(const char* output, const char* file, const OpenImage& image,
                         const Console& console) {
    const Place place{.file = output};
    if (d88tools::pathIsFile(output, image.file.identity)) {
        d88tools::warnOutput(console, place, OutputStatus::SameFileAsImage);
        d88tools::warn(console, {}, "%s", kUseInPlace);
        return false;
    }
    sysio::FileInfo named;
    const bool exists = sysio::pathInfo(output, true, &named) == sysio::PathLookup::Found;
    if (exists && d88tools::pathIsFile(file, named.identity)) {
        d88tools::warn(console, place, "%s", kOutputIsFile);
        return false;
    }
    if (exists && sysio::handleHoldingForWriting(output, named.identity).isOpen()) {
        d88tools::warn(console, place, "%s", kOutputAlreadyOpen);
        d88tools::warn(console, {}, "%s", kOutputMustBeFile);
        return false;
    }
    return true;
}

// Writes the result into a temporary file beside the target, checks it, and
// only then renames it over the target; on every other way out the temporary
// file goes and the target is as it was.
int replaceWithResult(const char* target, OpenImage& image, const Target& what, const Plan& plan,
                      FileBytes file, const Console& console, const PutHooks* hooks) {
    const Place place{.file = target};
    d88tools::PendingReplacement result;
    const OutputStatus begun = result.begin(target, "d88put");
    if (begun != OutputStatus::Done) {
        d88tools::warnOutput(console, place, begun);
        if (begun == OutputStatus::NotRegularFile) {
            d88tools::warn(console, {}, "%s", kOutputMustBeFile);
        }
        return kRefusedStatus;
    }
    switch (writeResult(image.file.copy, result.file(), plan, file)) {
        case ResultWrite::Written:
            break;
        case ResultWrite::Failed:
            d88tools::warnOutput(console, place, OutputStatus::WriteFailed);
            return kRefusedStatus;
        case ResultWrite::NoMemory:
            d88tools::warn(console, place, "%s", shared::kNoMemory);
            return kRefusedStatus;
    }
    if (hooks != nullptr && hooks->afterWrite) {
        hooks->afterWrite(result.file());
    }
    switch (resultIsAsPlanned(image.reader, image.file.copy, result.file(), result.temporaryPath(),
                              what, plan, file)) {
        case ResultCheck::AsPlanned:
            break;
        case ResultCheck::Differs:
            d88tools::warn(console, place, "%s", kVerifyFailed);
            return kResultDiffers;
        case ResultCheck::NoMemory:
            d88tools::warn(console, place, "%s", shared::kNoMemory);
            return kRefusedStatus;
    }
    if (hooks != nullptr && hooks->beforeCommit) {
        hooks->beforeCommit();
    }
    const OutputStatus committed = result.commit();
    if (committed != OutputStatus::Done) {
        d88tools::warnOutput(console, place, committed);
        return kRefusedStatus;
    }
    return kDone;
}

int run(const Options& options, const Console& console, const PutHooks* hooks) {
    Target target;
    if (!parseTarget(options, &target, console)) {
        return kRefusedStatus;
    }
    if (options.dryRun ? options.output != nullptr && options.inPlace
                       : (options.output != nullptr) == options.inPlace) {
        return usageError(console, kOneOutput);
    }
    const char* imagePath = options.operands[0];
    OpenImage image;
    if (!openImage(imagePath, &image, console)) {
        return kRefusedStatus;
    }
    if (!options.dryRun && options.output != nullptr &&
        !outputMayBeReplaced(options.output, target.fileName.c_str(), image, console)) {
        return kRefusedStatus;
    }
    const Place filePlace{.file = target.fileName.c_str()};
    // FILE may be no larger than the image, or it could be written nowhere:
    // a larger regular file is not read, and a stream no further than one
    // byte beyond.
    const int64_t imageSize = image.file.size;
    sysio::WholeInput file;
    switch (sysio::readWholeInput(target.fileName.c_str(), imageSize, sysio::InputLength::ToItsEnd,
                                  &file)) {
        case sysio::InputRead::Read:
            break;
        case sysio::InputRead::TooLarge:
            if (file.sizeExact()) {
                d88tools::warn(console, filePlace, kFileLargerThanImage,
                               static_cast<long long>(file.size()),
                               static_cast<long long>(imageSize));
            } else {
                d88tools::warn(console, filePlace, kStreamLargerThanImage,
                               static_cast<long long>(imageSize));
            }
            return kRefusedStatus;
        case sysio::InputRead::NoMemory:
            d88tools::warn(console, filePlace, "%s", shared::kNoMemory);
            return kRefusedStatus;
        case sysio::InputRead::CannotOpen:
        case sysio::InputRead::ReadError:
            d88tools::warn(console, filePlace, "%s", shared::kCannotRead);
            return kRefusedStatus;
    }
    const int64_t fileSize = file.size();
    // The cut-out's size 0 means one whole sector: no run can give an empty file.
    if (target.form == Form::Sectors && fileSize == 0) {
        d88tools::warn(console, filePlace, "%s", kFileEmpty);
        return kRefusedStatus;
    }
    Plan plan;
    const int planned = makePlan(image.reader, target, fileSize, &plan, console);
    if (d88tools::toldNoMemory(image.reader, console, {.disk = target.disk}) ||
        d88tools::toldReadError(image.reader, console, {.disk = target.disk})) {
        return kRefusedStatus;
    }
    if (planned != kPlanned) {
        return kRefusedStatus;
    }
    if (options.dryRun) {
        printPlan(target, plan, console.out);
        return kDone;
    }
    return replaceWithResult(options.inPlace ? imagePath : options.output, image, target, plan,
                             FileBytes(file.data(), static_cast<size_t>(fileSize)), console, hooks);
}

}  // namespace

int runPut(int argc, char** argv, std::FILE* out, std::FILE* err, const PutHooks* hooks) {
    const Console console{out, err, d88tools::Numbers::Decimal};
    Options options;
    int status = kRefusedStatus;
    if (parseOptions(argc, argv, &options, console)) {
        if (options.help) {
            std::fputs(kUsage, out);
        } else if (options.version) {
            std::fprintf(out, "d88put (d88tools) %s\n", D88TOOLS_VERSION);
        }
        status = options.help || options.version ? kDone : run(options, console, hooks);
    }
    // Standard output is the dry run's listing: a listing that did not reach it is a failure.
    if (!d88tools::finishStandardOutput(console) && status == kDone) {
        status = kRefusedStatus;
    }
    return status;
}

}  // namespace d88put
