#include "titletool.h"

#include "cutout.h"
#include "diskimage.h"
#include "imageopening.h"
#include "layouts.h"
#include "titleentry.h"
#include "titlelayouts.h"
#include "titlemessages.h"
#include "warning.h"

namespace d88title {

namespace {

using d88tools::Console;

// The layouts read only the first disk.
constexpr int kLayoutDisk = 0;

int extractLayout(DiskImage& image, const char* filter, const Console& console) {
    const TitleLayout* layout = detectLayout(image, kLayoutDisk);
    const int filesNotWritten =
        layout != nullptr
            ? extractLayoutFiles(image, *layout, filter, console.out, console.err).filesNotWritten
            : 0;
    // Without the index no track can be read: the disk is not of an
    // unknown layout, it could not be looked at.
    if (d88tools::toldNoMemory(image, console, {.disk = kLayoutDisk})) {
        return 1;
    }
    int status = 0;
    if (layout == nullptr) {
        std::fputs(kUnsupportedFormat, console.out);
        status = 1;
    } else if (filesNotWritten != 0) {
        status = 1;
    }
    // The disk was selected once for the detection of both layouts and the
    // extraction, so that this tells of a read error in any of them.
    if (d88tools::toldReadError(image, console, {.disk = kLayoutDisk})) {
        status = 1;
    }
    return status;
}

int runWithImage(DiskImage& image, int argc, char** argv, const Console& console) {
    if (argc == 2) {
        return extractLayout(image, nullptr, console);
    }
    if (argc == 3) {
        upperCaseAscii(argv[2]);
        return extractLayout(image, argv[2], console);
    }
    if (argc >= 6) {
        return cutOutCommand(argc, argv, image, console.out, console.err);
    }
    std::fputs(kWrongArgumentCount, console.out);
    return 1;
}

int runCommand(int argc, char** argv, DiskImage& image, const Console& console) {
    if (argc < 2) {
        // Some systems can start a program with no words at all, and Linux
        // then hands it an empty name instead: either way there is no name
        // to print.
        if (argc == 1 && argv[0] != nullptr && argv[0][0] != '\0') {
            std::fprintf(console.out, "%s\n", argv[0]);
        }
        return 0;
    }
    const d88tools::ImageOpenWords words{kOpenFailed,
                                         d88tools::ImageOpenWords::Form::WithPathOnOutput};
    d88tools::ImageFile file;
    if (!d88tools::openImage(image, argv[1], words, console, &file)) {
        return 1;
    }
    const int status = runWithImage(image, argc, argv, console);
    image.close();
    return status;
}

}  // namespace

int runTitleTool(int argc, char** argv, DiskImage& image, std::FILE* out, std::FILE* err) {
    const Console console{out, err, d88tools::Numbers::Decimal};
    int status = runCommand(argc, argv, image, console);
    if (!d88tools::finishStandardOutput(console) && status == 0) {
        status = 1;
    }
    return status;
}

}  // namespace d88title
