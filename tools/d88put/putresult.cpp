#include "putresult.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace d88put {

namespace {

constexpr size_t kBlock = size_t{1} << 16;

// Reads up to `length` bytes at `position`; fewer only at the end of the file.
bool readAt(sysio::FileHandle file, int64_t position, uint8_t* buffer, size_t length, size_t* got) {
    bool failed = false;
    *got = static_cast<size_t>(
        sysio::readInFullAt(file, position, buffer, static_cast<int64_t>(length), &failed));
    return !failed;
}

bool writeAt(sysio::FileHandle file, int64_t position, const uint8_t* data, size_t length) {
    return sysio::writeInFullAt(file, position, data, length);
}

// Byte i of what the write puts into its sector: FILE's bytes, then zeros.
uint8_t plannedByte(const SectorWrite& w, FileBytes file, int64_t i) {
    return i < w.fileBytes ? file[static_cast<size_t>(w.fileOffset + i)] : 0;
}

void fillPlanned(const SectorWrite& w, FileBytes file, int64_t from, int64_t to, uint8_t* out) {
    for (int64_t i = from; i < to; ++i) {
        *out++ = plannedByte(w, file, i);
    }
}

// Memory that may not be had: null then, never an exception.
template <typename T>
std::unique_ptr<T[]> allocate(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[std::max<size_t>(count, 1)]);
}

// The writes in the order of their positions; null when there is no memory.
std::unique_ptr<const SectorWrite* []> byPosition(const Plan& plan) {
    std::unique_ptr<const SectorWrite*[]> sorted = allocate<const SectorWrite*>(plan.writes.size());
    if (sorted == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < plan.writes.size(); ++i) {
        sorted[i] = &plan.writes[i];
    }
    std::sort(sorted.get(), sorted.get() + plan.writes.size(),
              [](const SectorWrite* a, const SectorWrite* b) { return a->position < b->position; });
    return sorted;
}

}  // namespace

// Block by block: the result against the image with the plan laid over it.
ResultCheck resultMatchesImageAndPlan(sysio::FileHandle image, sysio::FileHandle result,
                                      const Plan& plan, FileBytes file) {
    sysio::FileInfo imageInfo;
    sysio::FileInfo resultInfo;
    if (!sysio::fileInfo(image, &imageInfo) || !sysio::fileInfo(result, &resultInfo) ||
        imageInfo.size != resultInfo.size) {
        return ResultCheck::Differs;
    }
    const std::unique_ptr<const SectorWrite*[]> sorted = byPosition(plan);
    const std::unique_ptr<uint8_t[]> expected = allocate<uint8_t>(kBlock);
    const std::unique_ptr<uint8_t[]> actual = allocate<uint8_t>(kBlock);
    if (sorted == nullptr || expected == nullptr || actual == nullptr) {
        return ResultCheck::NoMemory;
    }
    const size_t writes = plan.writes.size();
    size_t next = 0;  // the first write that does not end before this block
    for (int64_t at = 0; at < imageInfo.size;) {
        size_t got = 0;
        size_t resultGot = 0;
        if (!readAt(image, at, expected.get(), kBlock, &got) ||
            !readAt(result, at, actual.get(), kBlock, &resultGot) || got != resultGot || got == 0) {
            return ResultCheck::Differs;
        }
        const int64_t end = at + static_cast<int64_t>(got);
        for (size_t k = next; k < writes && sorted[k]->position < end; ++k) {
            const SectorWrite& w = *sorted[k];
            const int64_t from = std::max(w.position, at);
            const int64_t to = std::min(w.position + w.length(), end);
            if (from < to) {
                fillPlanned(w, file, from - w.position, to - w.position,
                            expected.get() + (from - at));
            }
        }
        while (next < writes && sorted[next]->position + sorted[next]->length() <= end) {
            ++next;
        }
        if (std::memcmp(expected.get(), actual.get(), got) != 0) {
            return ResultCheck::Differs;
        }
        at = end;
    }
    return ResultCheck::AsPlanned;
}

namespace {

// Whether both files hold the same header of a disk at `position`.
bool sameDiskHeader(sysio::FileHandle image, sysio::FileHandle result, int64_t position) {
    uint8_t before[sizeof(DiskHeader)];
    uint8_t after[sizeof(DiskHeader)];
    size_t got = 0;
    size_t resultGot = 0;
    return readAt(image, position, before, sizeof before, &got) &&
           readAt(result, position, after, sizeof after, &resultGot) && got == sizeof before &&
           resultGot == sizeof after && std::memcmp(before, after, sizeof before) == 0;
}

// Every part of the structure at the same place, with the same bytes: the
// walks of every track then go the same way in both, and list the same IDs.
// The record headers are at the same positions in both; the result holds
// the image's bytes outside the planned data (resultMatchesImageAndPlan),
// so where no planned data holds a part of either, every header has the
// image's bytes.
bool sameStructure(DiskImage& original, DiskImage& again, sysio::FileHandle image,
                   sysio::FileHandle result, const Plan& plan) {
    if (original.diskCount() != again.diskCount()) {
        return false;
    }
    for (int disk = 0; disk < original.diskCount(); ++disk) {
        const int64_t start = original.diskStart(disk);
        if (again.diskStart(disk) != start || !sameDiskHeader(image, result, start)) {
            return false;
        }
    }
    if (!original.sameRecordHeaderPositions(again)) {
        return false;
    }
    for (const SectorWrite& w : plan.writes) {
        DiskImage::StructurePart part;
        if (original.findStructure(w.position, w.length(), &part) ||
            again.findStructure(w.position, w.length(), &part)) {
            return false;
        }
    }
    return !original.outOfMemory() && !again.outOfMemory();
}

}  // namespace

ResultCheck resultReadsBackAsPlanned(DiskImage& original, sysio::FileHandle image,
                                     sysio::FileHandle result, const char* resultPath,
                                     const Target& target, const Plan& plan, FileBytes file) {
    std::FILE* quiet = sysio::discardingStream();
    if (quiet == nullptr) {
        return ResultCheck::Differs;
    }
    DiskImage again;
    if (!again.open(resultPath)) {
        std::fclose(quiet);
        return again.outOfMemory() ? ResultCheck::NoMemory : ResultCheck::Differs;
    }
    again.wantStructure();
    if (!sameStructure(original, again, image, result, plan)) {
        std::fclose(quiet);
        // The readers find nothing without their index: that tells nothing
        // of the result.
        return original.outOfMemory() || again.outOfMemory() ? ResultCheck::NoMemory
                                                             : ResultCheck::Differs;
    }
    Plan replanned;
    // Refusals were told when the plan was made; here they only mean a difference.
    const d88tools::Console silent{quiet, quiet, d88tools::Numbers::Decimal};
    const PlanStatus replannedStatus =
        makePlan(again, target, static_cast<int64_t>(file.size()), &replanned, silent);
    const bool samePlan = replannedStatus == PlanStatus::Planned && replanned.writes == plan.writes;
    std::fclose(quiet);
    if (again.outOfMemory() || replannedStatus == PlanStatus::NoMemory) {
        return ResultCheck::NoMemory;
    }
    if (!samePlan) {
        return ResultCheck::Differs;
    }
    int64_t longest = 0;
    for (const SectorWrite& w : plan.writes) {
        longest = std::max(longest, w.length());
    }
    const std::unique_ptr<uint8_t[]> read = allocate<uint8_t>(static_cast<size_t>(longest));
    const std::unique_ptr<uint8_t[]> planned = allocate<uint8_t>(static_cast<size_t>(longest));
    if (read == nullptr || planned == nullptr) {
        return ResultCheck::NoMemory;
    }
    for (const SectorWrite& w : plan.writes) {
        const size_t length = static_cast<size_t>(w.length());
        fillPlanned(w, file, 0, w.length(), planned.get());
        if (again.readSector(w.track, w.id.c, w.id.h, w.id.r, w.id.n, read.get(),
                             static_cast<int>(length)) != static_cast<int>(length) ||
            std::memcmp(read.get(), planned.get(), length) != 0) {
            return again.outOfMemory() ? ResultCheck::NoMemory : ResultCheck::Differs;
        }
    }
    if (again.outOfMemory()) {
        return ResultCheck::NoMemory;
    }
    return again.readFailed() ? ResultCheck::Differs : ResultCheck::AsPlanned;
}

ResultWrite writeResult(sysio::FileHandle image, sysio::FileHandle result, const Plan& plan,
                        FileBytes file) {
    const std::unique_ptr<uint8_t[]> block = allocate<uint8_t>(kBlock);
    if (block == nullptr) {
        return ResultWrite::NoMemory;
    }
    for (int64_t at = 0;;) {
        size_t got = 0;
        if (!readAt(image, at, block.get(), kBlock, &got)) {
            return ResultWrite::Failed;
        }
        if (got == 0) {
            break;
        }
        if (!writeAt(result, at, block.get(), got)) {
            return ResultWrite::Failed;
        }
        at += static_cast<int64_t>(got);
    }
    const uint8_t zeros[1024] = {};
    for (const SectorWrite& w : plan.writes) {
        if (w.fileBytes > 0 && !writeAt(result, w.position, file.data() + w.fileOffset,
                                        static_cast<size_t>(w.fileBytes))) {
            return ResultWrite::Failed;
        }
        for (int64_t done = 0; done < w.zeroBytes;) {
            const size_t n =
                static_cast<size_t>(std::min<int64_t>(w.zeroBytes - done, sizeof zeros));
            if (!writeAt(result, w.position + w.fileBytes + done, zeros, n)) {
                return ResultWrite::Failed;
            }
            done += static_cast<int64_t>(n);
        }
    }
    return ResultWrite::Written;
}

ResultCheck resultIsAsPlanned(DiskImage& original, sysio::FileHandle image,
                              sysio::FileHandle result, const char* resultPath,
                              const Target& target, const Plan& plan, FileBytes file) {
    const ResultCheck bytes = resultMatchesImageAndPlan(image, result, plan, file);
    return bytes != ResultCheck::AsPlanned
               ? bytes
               : resultReadsBackAsPlanned(original, image, result, resultPath, target, plan, file);
}

}  // namespace d88put
