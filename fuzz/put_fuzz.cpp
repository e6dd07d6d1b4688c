// d88put's planning over arbitrary image bytes with steered targets: every
// plan made is applied to an in-memory copy of the image, which must hold
// exactly the image with the plan laid over it (anything else is a fault),
// and must then read back through a fresh reader, as d88put checks before it
// puts a result in place: the same structure, the same plan, the planned
// bytes. Nothing is written outside memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "directory.h"
#include "memoryfile.h"
#include "putplan.h"
#include "putresult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::MemoryFile imageFile("put-fuzz-image");
    static fuzzsupport::MemoryFile resultFile("put-fuzz-result");
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const fuzzsupport::Steering steer(data, size, 16);
    d88put::Target target;
    switch (steer.u8(0) % 3) {
        case 0:
            target.form = d88put::Form::Sectors;
            break;
        case 1:
            target.form = d88put::Form::Directory;
            break;
        default:
            target.form = d88put::Form::Title;
            break;
    }
    target.disk = steer.u8(1) % 3;
    target.track = steer.s8(2);
    target.sector = steer.s8(3);
    target.directorySector = d88dir::directorySectorFromMode("012"[steer.u8(4) % 3]);
    for (int i = 0; i < steer.u8(5) % 9; ++i) {
        target.name.push_back(static_cast<char>(steer.u8(6 + i)));
    }
    target.fileName = "fuzz.bin";
    // Up to 8 KiB of FILE, a pattern of the steering bytes.
    std::vector<uint8_t> file(static_cast<size_t>(steer.u8(14) | ((steer.u8(15) & 0x1F) << 8)));
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i * 7 + steer.u8(i % 16));
    }

    DiskImage image;
    if (!image.open(imageFile.write(data, size))) {
        return 0;
    }
    image.wantStructure();
    d88put::Plan plan;
    const d88tools::Console console{sink, sink, d88tools::Numbers::Decimal};
    if (d88put::makePlan(image, target, static_cast<int64_t>(file.size()), &plan, console) !=
        d88put::kPlanned) {
        return 0;
    }
    resultFile.write(nullptr, 0);
    const sysio::FileHandle imageHandle{imageFile.fd()};
    const sysio::FileHandle resultHandle{resultFile.fd()};
    if (d88put::writeResult(imageHandle, resultHandle, plan, file) !=
            d88put::ResultWrite::Written ||
        d88put::resultMatchesImageAndPlan(imageHandle, resultHandle, plan, file) !=
            d88put::ResultCheck::AsPlanned) {
        std::fprintf(stderr, "the result is not the image with the plan laid over it\n");
        std::abort();
    }
    // A plan writes no byte of the structure, so the result's walks are the
    // image's: it must make the same plan and read the planned bytes back.
    if (d88put::resultReadsBackAsPlanned(image, imageHandle, resultHandle, resultFile.path(),
                                         target, plan, file) != d88put::ResultCheck::AsPlanned) {
        std::fprintf(stderr, "the result does not read back as planned\n");
        std::abort();
    }
    return 0;
}
