#include "titletool.h"

#include "cutout.h"
#include "diskimage.h"
#include "layouts.h"
#include "titleentry.h"
#include "titlemessages.h"
#include "warning.h"

namespace d88title {

namespace {

using d88tools::Console;

int extractLayout(DiskImage& image, const char* filter, const Console& console) {
    LayoutResult result = extract2HD(image, filter, console.out, console.err);
    if (result.code != 0) {
        result = extract2DD(image, filter, console.out, console.err);
    }
    if (result.code != 0) {
        std::fputs(kUnsupportedFormat, console.out);
        return 1;
    }
    return result.filesNotWritten == 0 ? 0 : 1;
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
    if (!image.open(argv[1])) {
        std::fprintf(console.out, kOpenFailed, argv[1]);
        return 1;
    }
    const int status = runWithImage(image, argc, argv, console);
    image.close();
    return status;
}

}  // namespace

int runTitleTool(int argc, char** argv, DiskImage& image, std::FILE* out, std::FILE* err) {
    const Console console{out, err, d88tools::Numbers::Decimal};
    const int status = runCommand(argc, argv, image, console);
    std::fflush(out);
    return status;
}

}  // namespace d88title
