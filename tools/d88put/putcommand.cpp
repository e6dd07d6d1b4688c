#include "putcommand.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "directoryformat.h"
#include "diskimage.h"
#include "fileidentity.h"
#include "files.h"
#include "imageopening.h"
#include "numberarg.h"
#include "putmessages.h"
#include "putoptions.h"
#include "putplan.h"
#include "putresult.h"
#include "replacement.h"
#include "sharedmessages.h"
#include "textencoding.h"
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

// A command line that cannot be run: the reason (a format with one %s for
// `word`, or a plain text), then where to read more.
int usageError(const Console& console, const d88tools::Text& format, const char* word = nullptr) {
    if (word != nullptr) {
        d88tools::warn(console, {}, format, word);
    } else {
        d88tools::warn(console, {}, "%s", format);
    }
    d88tools::warn(console, {}, shared::kSeeHelp, "d88put");
    return kRefusedStatus;
}

// --help: how the program is called, then a line for each option of the table.
void printHelp(const Console& console) {
    std::fputs(console.text(kUsage), console.out);
    for (int i = 0; i < kOptionCount; ++i) {
        std::fputs(console.text(*kOptionTable[i].helpLine), console.out);
    }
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

// NAME as the format matches it: for the layouts upper-cased as d88title's
// name filter is, but never inside a two-byte character, so that the file
// written is the one named.
std::string nameToMatch(const d88formats::DirectoryFormat& format, std::string name) {
    if (format.nameCase == d88formats::NameCase::UpperOneByteLetters) {
        d88title::upperCaseOneByteLetters(name.data());
    }
    return name;
}

// The words of the raw run: "sectors DISK TRACK SECTOR FILE".
constexpr size_t kSectorsOperands = 5;

// The target from the operands after IMAGE; false, with the message
// written, for a form it does not know, the wrong number of operands or a
// number that does not read. The forms besides the raw run are the words of
// the table of directory formats.
bool parseTarget(const Options& options, Target* target, const Console& console) {
    const std::vector<const char*>& words = options.operands;
    if (words.size() < 2) {
        usageError(console, kWrongOperands);
        return false;
    }
    const std::string form = words[1];
    const d88formats::DirectoryFormat* format =
        form == "sectors" ? nullptr : d88formats::findFormat(words[1], nullptr);
    if (form != "sectors" && format == nullptr) {
        usageError(console, kUnknownForm, words[1]);
        return false;
    }
    // IMAGE and the form's words.
    const size_t wanted =
        1 + (format == nullptr ? kSectorsOperands : static_cast<size_t>(format->operandCount));
    if (words.size() != wanted) {
        usageError(console, kWrongOperands);
        return false;
    }
    target->fileName = words.back();
    target->disk = 0;
    if (options.disk != nullptr && *options.disk == '\0') {
        usageError(console, shared::kMissingValue, "--disk");
        return false;
    }
    if (options.disk != nullptr && !readNumber(options.disk, &target->disk, console)) {
        return false;
    }
    if (format == nullptr) {
        if (options.disk != nullptr) {
            usageError(console, kDiskOptionWithSectors);
            return false;
        }
        target->form = Form::Sectors;
        return readNumber(words[2], &target->disk, console) &&
               readNumber(words[3], &target->track, console) &&
               readNumber(words[4], &target->sector, console);
    }
    target->form = Form::File;
    target->word = form;
    size_t next = 2;
    // A MODE operand picks the row among the rows of its word.
    if (format->mode != nullptr) {
        const char* mode = words[next++];
        if (d88formats::findFormat(words[1], mode) == nullptr) {
            usageError(console, kBadMode, mode);
            return false;
        }
        target->mode = mode;
    }
    target->name = nameToMatch(*format, words[next]);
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
    const d88tools::ImageOpenWords words{console.text(kImageOpenFailed),
                                         d88tools::ImageOpenWords::Form::Warning,
                                         console.text(kImageNotRegular)};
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

// Plans with NAME as typed; when no entry has it and the name typed reads
// otherwise in Shift-JIS (メモ typed in a UTF-8 terminal), plans again with
// that, as the disk would write it.
PlanStatus planForTypedName(DiskImage& image, const Options& options, Target* target,
                            int64_t fileSize, Plan* plan, const Console& console,
                            const d88tools::UserLocale& locale) {
    if (target->form == Form::Sectors) {
        return makePlan(image, *target, fileSize, plan, console);
    }
    // NAME stands before FILE in every form that names a file.
    const char* typed = options.operands[options.operands.size() - 2];
    std::string shiftJis;
    if (!d88tools::typedNameInShiftJis(typed, locale, &shiftJis)) {
        return makePlan(image, *target, fileSize, plan, console);
    }
    shiftJis = nameToMatch(*d88formats::findFormat(target->word.c_str(), nullptr), shiftJis);
    if (shiftJis == target->name) {
        return makePlan(image, *target, fileSize, plan, console);
    }
    target->quietWhenNameNotFound = true;
    const PlanStatus planned = makePlan(image, *target, fileSize, plan, console);
    target->quietWhenNameNotFound = false;
    if (planned == PlanStatus::Planned || !plan->nameNotFound) {
        return planned;
    }
    target->name = shiftJis;
    return makePlan(image, *target, fileSize, plan, console);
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

int run(const Options& options, const Console& console, const d88tools::UserLocale& locale,
        const PutHooks* hooks) {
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
    const PlanStatus planned =
        planForTypedName(image.reader, options, &target, fileSize, &plan, console, locale);
    if (d88tools::toldNoMemory(image.reader, console, {.disk = target.disk}) ||
        d88tools::toldReadError(image.reader, console, {.disk = target.disk})) {
        return kRefusedStatus;
    }
    if (planned != PlanStatus::Planned) {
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

int runPut(int argc, char** argv, std::FILE* out, std::FILE* err, const PutHooks* hooks,
           const d88tools::UserLocale& locale) {
    const Console console{out, err, d88tools::Numbers::Decimal, locale.messages};
    const OptionsRead read = readOptions(argc, argv);
    const Options& options = read.options;
    int status = kRefusedStatus;
    switch (read.problem) {
        case d88tools::OptionProblem::UnknownOption:
            usageError(console, shared::kUnknownOption, read.culprit);
            break;
        case d88tools::OptionProblem::MissingValue:
            usageError(console, shared::kMissingValue, read.culprit);
            break;
        case d88tools::OptionProblem::None:
            if (options.help) {
                printHelp(console);
            } else if (options.version) {
                std::fprintf(out, "d88put (d88tools) %s\n", D88TOOLS_VERSION);
            }
            status = options.help || options.version ? kDone : run(options, console, locale, hooks);
            break;
    }
    // Standard output is the dry run's listing: a listing that did not reach it is a failure.
    if (!d88tools::finishStandardOutput(console) && status == kDone) {
        status = kRefusedStatus;
    }
    return status;
}

}  // namespace d88put
