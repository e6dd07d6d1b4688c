#include "putcommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "directory.h"
#include "diskimage.h"
#include "numberarg.h"
#include "putmessages.h"
#include "putplan.h"
#include "putresult.h"
#include "resultfile.h"
#include "titleentry.h"
#include "warning.h"

namespace d88put {

namespace {

constexpr int kDone = 0;
constexpr int kRefusedStatus = 1;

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
int usageError(std::FILE* err, const char* format, const char* word = nullptr) {
    if (word != nullptr) {
        d88tools::warn(err, format, word);
    } else {
        d88tools::warn(err, "%s", format);
    }
    d88tools::warn(err, "%s", kSeeHelp);
    return kRefusedStatus;
}

// False, with the message written, for an option it does not know or
// without its value.
bool parseOptions(int argc, char** argv, Options* options, std::FILE* err) {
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
                usageError(err, kOptionNeedsValue, argv[i]);
                return false;
            }
            (arg == "-o" ? options->output : options->disk) = argv[++i];
        } else if (arg.compare(0, 2, "-o") == 0) {
            options->output = argv[i] + 2;
        } else if (arg.compare(0, 7, "--disk=") == 0) {
            options->disk = argv[i] + 7;
        } else {
            usageError(err, kUnknownOption, argv[i]);
            return false;
        }
    }
    for (; i < argc; ++i) {
        options->operands.push_back(argv[i]);
    }
    return true;
}

// The target from the operands after IMAGE; false, with the message
// written, for a form it does not know or the wrong number of operands.
bool parseTarget(const Options& options, Target* target, std::FILE* err) {
    const std::vector<const char*>& words = options.operands;
    if (words.size() < 2) {
        usageError(err, kWrongOperands);
        return false;
    }
    const std::string form = words[1];
    const size_t wanted = form == "sectors" ? 6 : form == "dir" ? 5 : form == "title" ? 4 : 0;
    if (wanted == 0) {
        usageError(err, kUnknownForm, words[1]);
        return false;
    }
    if (words.size() != wanted) {
        usageError(err, kWrongOperands);
        return false;
    }
    target->fileName = words.back();
    target->disk = options.disk != nullptr ? d88tools::parseNumber(options.disk) : 0;
    if (form == "sectors") {
        if (options.disk != nullptr) {
            usageError(err, kDiskOptionWithSectors);
            return false;
        }
        target->form = Form::Sectors;
        target->disk = d88tools::parseNumber(words[2]);
        target->track = d88tools::parseNumber(words[3]);
        target->sector = d88tools::parseNumber(words[4]);
    } else if (form == "dir") {
        target->form = Form::Directory;
        const char* mode = words[2];
        target->directorySector =
            std::strlen(mode) == 1 ? d88dir::directorySectorFromMode(mode[0]) : 0;
        if (target->directorySector == 0) {
            usageError(err, kBadMode, mode);
            return false;
        }
        target->name = words[3];
    } else {
        target->form = Form::Title;
        // Matched as d88title's name filter matches: upper-cased, a to z only.
        std::string name = words[2];
        d88title::upperCaseAscii(name.data());
        target->name = name;
    }
    return true;
}

// FILE's bytes, as many as `limit`, and its whole size however large: no
// more than the image can hold is kept in memory.
bool readFile(const char* path, int64_t limit, std::vector<uint8_t>* bytes, int64_t* size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    *size = 0;
    if (ok && S_ISREG(st.st_mode) && st.st_size > limit) {
        *size = st.st_size;  // too large to be written anywhere: not read
    } else {
        uint8_t block[65536];
        while (ok) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            const int64_t room = std::max<int64_t>(0, limit - *size);
            bytes->insert(bytes->end(), block, block + std::min<int64_t>(n, room));
            *size += n;
        }
    }
    ::close(fd);
    return ok;
}

void printPlan(const Target& target, const Plan& plan, std::FILE* out) {
    for (const SectorWrite& w : plan.writes) {
        std::fprintf(out, "%d %d %d %d %d %d %lld %d %d %lld\n", target.disk, w.track, w.id.c,
                     w.id.h, w.id.r, w.id.n, static_cast<long long>(w.fileOffset), w.fileBytes,
                     w.zeroBytes, static_cast<long long>(w.position));
    }
}

// The image opened twice: as a file to copy, and through the reader.
struct OpenImage {
    int fd = -1;
    struct stat st {};
    DiskImage reader;
    ~OpenImage() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool openImage(const char* path, OpenImage* image, std::FILE* err) {
    image->fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (image->fd < 0 || ::fstat(image->fd, &image->st) != 0) {
        d88tools::warn(err, kImageOpenFailed, path);
        return false;
    }
    // The result is a copy of the image: a pipe cannot be read a second time.
    if (!S_ISREG(image->st.st_mode)) {
        d88tools::warn(err, kImageNotRegular, path);
        return false;
    }
    if (!image->reader.open(path)) {
        d88tools::warn(err, image->reader.outOfMemory() ? kOutOfMemory : kImageOpenFailed, path);
        return false;
    }
    return true;
}

bool isTheImage(const char* path, const OpenImage& image) {
    struct stat st {};
    return ::stat(path, &st) == 0 && st.st_dev == image.st.st_dev && st.st_ino == image.st.st_ino;
}

int run(const Options& options, std::FILE* out, std::FILE* err, const PutHooks* hooks) {
    Target target;
    if (!parseTarget(options, &target, err)) {
        return kRefusedStatus;
    }
    if (options.dryRun ? options.output != nullptr && options.inPlace
                       : (options.output != nullptr) == options.inPlace) {
        return usageError(err, kOneOutput);
    }
    const char* imagePath = options.operands[0];
    OpenImage image;
    if (!openImage(imagePath, &image, err)) {
        return kRefusedStatus;
    }
    if (!options.dryRun && options.output != nullptr && isTheImage(options.output, image)) {
        d88tools::warn(err, kOutputIsImage, options.output);
        return kRefusedStatus;
    }
    std::vector<uint8_t> file;
    int64_t fileSize = 0;
    if (!readFile(target.fileName.c_str(), image.st.st_size, &file, &fileSize)) {
        d88tools::warn(err, kFileReadFailed, target.fileName.c_str());
        return kRefusedStatus;
    }
    if (fileSize > image.st.st_size) {
        d88tools::warn(err, kFileLargerThanImage, target.fileName.c_str(),
                       static_cast<long long>(fileSize), static_cast<long long>(image.st.st_size));
        return kRefusedStatus;
    }
    // The cut-out's size 0 means one whole sector: no run can give an empty file.
    if (target.form == Form::Sectors && fileSize == 0) {
        d88tools::warn(err, kFileEmpty, target.fileName.c_str());
        return kRefusedStatus;
    }
    Plan plan;
    const int planned = makePlan(image.reader, target, fileSize, &plan, err);
    if (image.reader.outOfMemory()) {
        d88tools::warn(err, "%s", kOutOfMemory);
        return kRefusedStatus;
    }
    if (image.reader.readFailed()) {
        d88tools::warn(err, kImageReadFailed, imagePath);
        return kRefusedStatus;
    }
    if (planned != kPlanned) {
        return kRefusedStatus;
    }
    if (options.dryRun) {
        printPlan(target, plan, out);
        return kDone;
    }
    const char* resultPath = options.inPlace ? imagePath : options.output;
    return replaceWithResult(
        resultPath,
        [&](int fd, const char* temporary) {
            if (!writeResult(image.fd, fd, plan, file)) {
                d88tools::warn(err, kOutputWriteFailed, resultPath);
                return kRefusedStatus;
            }
            if (hooks != nullptr && hooks->afterWrite) {
                hooks->afterWrite(fd);
            }
            if (!resultIsAsPlanned(image.fd, fd, temporary, target, plan, file)) {
                d88tools::warn(err, kVerifyFailed, resultPath);
                return 2;
            }
            if (hooks != nullptr && hooks->beforeCommit) {
                hooks->beforeCommit();
            }
            return kDone;
        },
        err);
}

}  // namespace

int runPut(int argc, char** argv, std::FILE* out, std::FILE* err, const PutHooks* hooks) {
    Options options;
    if (!parseOptions(argc, argv, &options, err)) {
        return kRefusedStatus;
    }
    if (options.help) {
        std::fputs(kUsage, out);
    } else if (options.version) {
        std::fprintf(out, "d88put (d88tools) %s\n", D88TOOLS_VERSION);
    }
    const int status = options.help || options.version ? kDone : run(options, out, err, hooks);
    // Standard output is the dry run's listing: a listing that did not reach it is a failure.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        d88tools::warn(err, kOutputWriteFailed, "-");
        return status == kDone ? kRefusedStatus : status;
    }
    return status;
}

}  // namespace d88put
