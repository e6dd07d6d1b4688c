// d88put's planning over arbitrary image bytes with steered targets: the raw
// run or any row of the table of directory formats. Every plan made is
// applied to an in-memory copy of the image, which must hold exactly the
// image with the plan laid over it and read back through a fresh reader, as
// d88put checks before it puts a result in place. Besides those checks,
// which follow the plan, each result is held against what the plan cannot
// have led astray:
//   - the raw run, on a plain image, against a model of the run written from
//     the image's bytes alone (sectorrunmodel.h): whether it is refused, and
//     every byte of the result;
//   - a file, against its entry as a fresh reader of the result finds it:
//     the sectors that the entry's span names hold FILE's bytes, then zeros.
// Nothing is written outside memory.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "directoryformat.h"
#include "memoryfile.h"
#include "putplan.h"
#include "putresult.h"
#include "sectorrunmodel.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::vector<uint8_t> contentsOf(const fuzzsupport::MemoryFile& file) {
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(file.fd(), block, sizeof block, at);
        if (n < 0) {
            fault("the result cannot be read");
        }
        if (n == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), block, block + n);
        at += n;
    }
}

// The image with FILE's bytes where the model's run puts them.
std::vector<uint8_t> modelledResult(const uint8_t* image, size_t size,
                                    const std::vector<fuzzsupport::SectorRunModel::Piece>& pieces,
                                    const std::vector<uint8_t>& file) {
    std::vector<uint8_t> result(image, image + size);
    for (const fuzzsupport::SectorRunModel::Piece& p : pieces) {
        std::memcpy(result.data() + p.position, file.data() + p.fileOffset, p.length);
    }
    return result;
}

// The one entry of the target's name in the first format of its word and
// mode that the result's disk has, as the tools list entries; its span read
// sector by sector must give FILE's bytes and then zeros.
bool fileLiesInItsSpan(const char* resultPath, const d88put::Target& target,
                       const std::vector<uint8_t>& file) {
    DiskImage result;
    if (!result.open(resultPath) || !result.selectDisk(target.disk)) {
        return false;
    }
    const d88formats::DirectoryFormat* format = nullptr;
    for (const d88formats::DirectoryFormat* f : d88formats::directoryFormats()) {
        if (d88formats::formatFits(*f, target.word.c_str(), target.mode.c_str()) &&
            f->detect(result)) {
            format = f;
            break;
        }
    }
    if (format == nullptr) {
        return false;
    }
    int matches = 0;
    d88formats::FormatEntry found{};
    for (int j = 0; j < format->directoryCount; ++j) {
        uint8_t directory[d88formats::kMaxDirectoryBytes] = {};
        const int got = format->readDirectory(result, j, directory);
        for (int i = 0; i < d88formats::DirectoryFormat::entryCount(directory, got); ++i) {
            const d88formats::FormatEntry entry =
                d88formats::DirectoryFormat::entryAt(directory, j, i);
            char name[d88formats::kMaxNameLength + 1];
            format->entryName(entry, name);
            if (target.name == name) {
                ++matches;
                found = entry;
            }
        }
    }
    if (matches != 1) {
        return false;
    }
    const int size = format->sectorSize;
    std::vector<uint8_t> read(static_cast<size_t>(size));
    std::vector<uint8_t> wanted(static_cast<size_t>(size));
    d88formats::SpanWalk span = format->spanStart(found);
    for (int k = 0; k < format->spanSectorCount(found); ++k) {
        const d88formats::SectorAddress s = format->spanStep(&span);
        const size_t from = static_cast<size_t>(k) * static_cast<size_t>(size);
        std::fill(wanted.begin(), wanted.end(), 0);
        if (from < file.size()) {
            std::memcpy(wanted.data(), file.data() + from,
                        std::min(file.size() - from, static_cast<size_t>(size)));
        }
        if (result.readSector(s.track, s.c, s.h, s.r, format->sizeCode, read.data(), size) !=
                size ||
            read != wanted) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::MemoryFile imageFile("put-fuzz-image");
    static fuzzsupport::MemoryFile resultFile("put-fuzz-result");
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const fuzzsupport::Steering steer(data, size, 16);
    d88put::Target target;
    // 0: the raw run; 1 on: a row of the table of directory formats.
    const auto formats = d88formats::directoryFormats();
    const size_t choice = steer.u8(0) % (formats.size() + 1);
    if (choice > 0) {
        const d88formats::DirectoryFormat& row = *formats[choice - 1];
        target.form = d88put::Form::File;
        target.word = row.word;
        target.mode = row.mode != nullptr ? row.mode : "";
    }
    target.disk = steer.u8(1) % 3;
    target.track = steer.s8(2);
    target.sector = steer.s8(3);
    for (int i = 0; i < steer.u8(5) % 9; ++i) {
        target.name.push_back(static_cast<char>(steer.u8(6 + i)));
    }
    target.fileName = "fuzz.bin";
    // Up to 8 KiB of FILE, a pattern of the steering bytes that repeats
    // nowhere within it, so that bytes from the wrong place of FILE show.
    std::vector<uint8_t> file(static_cast<size_t>(steer.u8(14) | ((steer.u8(15) & 0x1F) << 8)));
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 31 + steer.u8(i % 16));
    }

    DiskImage image;
    if (!image.open(imageFile.write(data, size))) {
        return 0;
    }
    image.wantStructure();
    d88put::Plan plan;
    const d88tools::Console console{sink, sink, d88tools::Numbers::Decimal};
    const bool planned = d88put::makePlan(image, target, static_cast<int64_t>(file.size()), &plan,
                                          console) == d88put::PlanStatus::Planned;
    std::optional<std::vector<fuzzsupport::SectorRunModel::Piece>> modelled;
    bool modelHolds = false;
    if (target.form == d88put::Form::Sectors && !image.outOfMemory()) {
        if (const auto model = fuzzsupport::SectorRunModel::of(data, size)) {
            modelHolds = true;
            modelled = model->run(target.disk, target.track, target.sector, file.size());
            if (modelled.has_value() != planned) {
                fault(planned ? "a run that the model refuses was planned"
                              : "a run that the model writes was refused");
            }
        }
    }
    if (!planned) {
        return 0;
    }
    resultFile.write(nullptr, 0);
    const sysio::FileHandle imageHandle{imageFile.fd()};
    const sysio::FileHandle resultHandle{resultFile.fd()};
    if (d88put::writeResult(imageHandle, resultHandle, plan, file) !=
            d88put::ResultWrite::Written ||
        d88put::resultMatchesImageAndPlan(imageHandle, resultHandle, plan, file) !=
            d88put::ResultCheck::AsPlanned) {
        fault("the result is not the image with the plan laid over it");
    }
    // A plan writes no byte of the structure, so the result's walks are the
    // image's: it must make the same plan and read the planned bytes back.
    if (d88put::resultReadsBackAsPlanned(image, imageHandle, resultHandle, resultFile.path(),
                                         target, plan, file) != d88put::ResultCheck::AsPlanned) {
        fault("the result does not read back as planned");
    }
    if (modelHolds && contentsOf(resultFile) != modelledResult(data, size, *modelled, file)) {
        fault("the result is not the image with the modelled run written into it");
    }
    if (target.form == d88put::Form::File && !fileLiesInItsSpan(resultFile.path(), target, file)) {
        fault("the entry's span in the result does not hold the file");
    }
    return 0;
}
