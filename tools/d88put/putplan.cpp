#include "putplan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "directoryformat.h"
#include "putmessages.h"
#include "sectorrun.h"
#include "sharedmessages.h"
#include "warning.h"

namespace d88put {

bool SectorWrite::operator==(const SectorWrite& other) const {
    return track == other.track && std::memcmp(&id, &other.id, sizeof id) == 0 &&
           position == other.position && fileOffset == other.fileOffset &&
           fileBytes == other.fileBytes && zeroBytes == other.zeroBytes;
}

namespace {

using d88tools::Place;

struct Context {
    DiskImage& image;
    const Target& target;
    int64_t fileSize;
    Plan* plan;
    const d88tools::Console& console;

    Place disk() const { return {.disk = target.disk}; }
    Place sector(int track, int r) const {
        return {.disk = target.disk, .track = track, .sector = r};
    }
    // An entry of the directory, by the name the user gave.
    Place entry() const {
        return {.disk = target.disk, .file = target.name.c_str(), .fileFromDisk = true};
    }
};

// Where the sector's data lies, when it holds at least `needed` bytes;
// otherwise the refusal is reported.
bool locate(const Context& at, int track, const SectorId& id, int64_t needed, int64_t* position) {
    int held = 0;
    if (!at.image.locateSector(track, id.c, id.h, id.r, id.n, position, &held)) {
        d88tools::warn(at.console, at.sector(track, id.r), "%s", kSectorNotFound);
        return false;
    }
    if (held < needed) {
        d88tools::warn(at.console, at.sector(track, id.r), kSectorShort, held,
                       static_cast<long long>(needed));
        return false;
    }
    return true;
}

PlanStatus planSectorRun(const Context& at) {
    const Target& target = at.target;
    if (target.sector <= 0) {
        d88tools::warn(at.console, at.sector(target.track, target.sector), "%s", kSectorNotFound);
        return PlanStatus::Refused;
    }
    d88formats::SectorRun run(at.image, target.track, target.sector);
    int64_t done = 0;
    while (done < at.fileSize) {
        SectorId id;
        const d88formats::SectorRun::Step step = run.current(&id);
        if (step == d88formats::SectorRun::Step::NoTrack) {
            d88tools::warn(at.console, {.disk = target.disk, .track = run.track()}, "%s",
                           kTrackWithoutSectors);
            return PlanStatus::Refused;
        }
        if (step == d88formats::SectorRun::Step::NoSector) {
            d88tools::warn(at.console, at.sector(run.track(), run.r()), "%s", kSectorNotFound);
            return PlanStatus::Refused;
        }
        const int64_t piece = d88formats::runPieceLength(id, at.fileSize - done);
        int64_t position = 0;
        if (!locate(at, run.track(), id, piece, &position)) {
            return PlanStatus::Refused;
        }
        at.plan->writes.push_back({run.track(), id, position, done, static_cast<int>(piece), 0});
        done += piece;
        run.advance();
    }
    return PlanStatus::Planned;
}

using d88formats::DirectoryFormat;
using d88formats::FormatEntry;
using d88formats::SectorAddress;

// The ID of a sector of a format.
SectorId idOf(const SectorAddress& s, uint8_t n) {
    return {static_cast<uint8_t>(s.c), static_cast<uint8_t>(s.h), static_cast<uint8_t>(s.r), n};
}

// The first format of the target's word and mode that the disk has; null,
// with the refusal reported, when it has none.
const DirectoryFormat* detectFormat(const Context& at) {
    const DirectoryFormat* last = nullptr;
    for (const DirectoryFormat* format : d88formats::directoryFormats()) {
        if (!d88formats::formatFits(*format, at.target.word.c_str(), at.target.mode.c_str())) {
            continue;
        }
        last = format;
        if (format->detect(at.image)) {
            return format;
        }
        // Without the memory for the index no track lists a sector: no
        // further check can pass.
        if (at.image.outOfMemory()) {
            break;
        }
    }
    if (last == nullptr || last->withoutFormat == d88formats::WithoutFormat::NoEntries) {
        d88tools::warn(at.console, at.entry(), "%s", kNameNotFound);
    } else {
        d88tools::warn(at.console, at.disk(), "%s", kUnknownLayout);
    }
    return nullptr;
}

// The directories' own sectors, as far as the disk holds them.
void keepDirectories(const Context& at, const DirectoryFormat& format) {
    for (int j = 0; j < format.directoryCount; ++j) {
        for (int k = 0; k < format.directorySectorCount(j); ++k) {
            const SectorAddress s = format.directorySector(j, k);
            int64_t position = 0;
            int held = 0;
            if (at.image.locateSector(s.track, s.c, s.h, s.r, format.sizeCode, &position, &held) &&
                held > 0) {
                at.plan->kept.push_back(
                    {s.track, s.r, position, std::min<int64_t>(held, format.sectorSize)});
            }
        }
    }
}

const d88tools::Text& sharedEntryText(d88formats::EntryWording wording) {
    switch (wording) {
        case d88formats::EntryWording::LogicalSectors:
            return kSharedDirectoryEntry;
        case d88formats::EntryWording::LogicalTrackSectors:
            return kSharedTitleEntry;
    }
    return kSharedTitleEntry;
}

// The one entry of the name, as the tools that read the format list them:
// the entries read, up to each directory's end mark. False, with the
// refusal reported, for none or several.
bool findEntry(const Context& at, const DirectoryFormat& format, FormatEntry* found) {
    std::vector<FormatEntry> matches;
    for (int j = 0; j < format.directoryCount; ++j) {
        uint8_t directory[d88formats::kMaxDirectoryBytes] = {};
        const int got = format.readDirectory(at.image, j, directory);
        const int entries = DirectoryFormat::entryCount(directory, got);
        for (int i = 0; i < entries; ++i) {
            const FormatEntry entry = DirectoryFormat::entryAt(directory, j, i);
            char name[d88formats::kMaxNameLength + 1];
            format.entryName(entry, name);
            // Byte for byte, the whole name: a NAME holding a 0x00 byte
            // (which no command line can) names no entry.
            if (at.target.name == name) {
                matches.push_back(entry);
            }
        }
    }
    if (matches.empty()) {
        at.plan->nameNotFound = true;
        if (!at.target.quietWhenNameNotFound) {
            d88tools::warn(at.console, at.entry(), "%s", kNameNotFound);
        }
        return false;
    }
    if (matches.size() > 1) {
        d88tools::warn(at.console, at.entry(), kNameShared, static_cast<int>(matches.size()));
        for (const FormatEntry& m : matches) {
            const d88formats::EntryDescription d = format.describe(m);
            d88tools::warn(at.console, {}, sharedEntryText(d.wording), d.numbers[0], d.numbers[1],
                           d.numbers[2], d.numbers[3], d.numbers[4], d.numbers[5]);
        }
        return false;
    }
    *found = matches[0];
    return true;
}

// The sectors of the entry's span, each filled with the next bytes of FILE
// and then zero bytes.
PlanStatus planFile(const Context& at) {
    const DirectoryFormat* format = detectFormat(at);
    if (format == nullptr) {
        return PlanStatus::Refused;
    }
    keepDirectories(at, *format);
    FormatEntry entry;
    if (!findEntry(at, *format, &entry)) {
        return PlanStatus::Refused;
    }
    const int sectors = format->spanSectorCount(entry);
    const int sectorSize = format->sectorSize;
    const int64_t capacity = int64_t{std::max(sectors, 0)} * sectorSize;
    if (at.fileSize > capacity) {
        d88tools::warn(at.console, at.entry(), kFileDoesNotFit, at.target.fileName.c_str(),
                       static_cast<long long>(at.fileSize), static_cast<long long>(capacity));
        return PlanStatus::Refused;
    }
    d88formats::SpanWalk walk = format->spanStart(entry);
    for (int k = 0; k < sectors; ++k) {
        const SectorAddress s = format->spanStep(&walk);
        const SectorId id = idOf(s, format->sizeCode);
        int64_t position = 0;
        if (!locate(at, s.track, id, sectorSize, &position)) {
            return PlanStatus::Refused;
        }
        const int64_t offset = int64_t{k} * sectorSize;
        const int fileBytes =
            static_cast<int>(std::clamp<int64_t>(at.fileSize - offset, 0, sectorSize));
        at.plan->writes.push_back({s.track, id, position, std::min(offset, at.fileSize), fileBytes,
                                   sectorSize - fileBytes});
    }
    return PlanStatus::Planned;
}

// Sorted by position, so that any two that share bytes meet: refuses a
// sector whose data is another's of the plan, or the directory's.
bool sharesNoData(const Context& at) {
    struct Region {
        int64_t position;
        int64_t end;
        int written;  // index into writes, or -1 - index into kept
    };
    const Plan& plan = *at.plan;
    std::vector<Region> regions;
    regions.reserve(plan.writes.size() + plan.kept.size());
    for (size_t i = 0; i < plan.writes.size(); ++i) {
        const SectorWrite& w = plan.writes[i];
        regions.push_back({w.position, w.position + w.length(), static_cast<int>(i)});
    }
    for (size_t i = 0; i < plan.kept.size(); ++i) {
        const KeptSector& k = plan.kept[i];
        regions.push_back({k.position, k.position + k.length, -1 - static_cast<int>(i)});
    }
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
        return a.position != b.position ? a.position < b.position : a.written > b.written;
    });
    // The region reaching furthest so far, of writes and of kept sectors.
    const Region* furthest[2] = {nullptr, nullptr};
    for (const Region& r : regions) {
        const bool isWrite = r.written >= 0;
        for (const Region* other : furthest) {
            if (other == nullptr || other->end <= r.position || (!isWrite && other->written < 0)) {
                continue;
            }
            const Region& write = isWrite ? r : *other;
            const Region& second = isWrite ? *other : r;
            const SectorWrite& w = plan.writes[static_cast<size_t>(write.written)];
            if (second.written < 0) {
                const KeptSector& k = plan.kept[static_cast<size_t>(-1 - second.written)];
                d88tools::warn(at.console, at.sector(w.track, w.id.r), kSectorInDirectory, k.track,
                               k.r);
            } else {
                // Named in walk order: the later sector, then the one it repeats.
                const SectorWrite& o = plan.writes[static_cast<size_t>(second.written)];
                const bool wLater = write.written > second.written;
                const SectorWrite& later = wLater ? w : o;
                const SectorWrite& earlier = wLater ? o : w;
                d88tools::warn(at.console, at.sector(later.track, later.id.r), kSectorTwice,
                               earlier.track, earlier.id.r);
            }
            return false;
        }
        const Region*& slot = furthest[isWrite ? 0 : 1];
        if (slot == nullptr || r.end > slot->end) {
            slot = &r;
        }
    }
    return true;
}

// Refuses a sector whose data holds a byte of the image's structure (a
// disk's header, a record's header that some track's walk reaches), which
// the write would change: other tracks or disks would lose their records.
bool writesNoStructure(const Context& at) {
    for (const SectorWrite& w : at.plan->writes) {
        DiskImage::StructurePart part;
        if (!at.image.findStructure(w.position, w.length(), &part)) {
            continue;
        }
        if (part.track < 0) {
            d88tools::warn(at.console, at.sector(w.track, w.id.r), kSectorHoldsDiskHeader,
                           part.disk);
        } else {
            d88tools::warn(at.console, at.sector(w.track, w.id.r), kSectorHoldsRecordHeader,
                           part.disk, part.track);
        }
        return false;
    }
    // Without the memory to know the structure, nothing is known safe.
    return !at.image.outOfMemory();
}

PlanStatus planWithin(DiskImage& image, const Target& target, int64_t fileSize, Plan* plan,
                      const d88tools::Console& console) {
    const Context at{image, target, fileSize, plan, console};
    if (!image.selectDisk(target.disk)) {
        d88tools::warn(console, at.disk(), "%s", kNoSuchDisk);
        return PlanStatus::Refused;
    }
    const PlanStatus status = target.form == Form::Sectors ? planSectorRun(at) : planFile(at);
    if (status != PlanStatus::Planned || !sharesNoData(at) || !writesNoStructure(at)) {
        plan->writes.clear();
        return PlanStatus::Refused;
    }
    return PlanStatus::Planned;
}

}  // namespace

PlanStatus makePlan(DiskImage& image, const Target& target, int64_t fileSize, Plan* plan,
                    const d88tools::Console& console) {
    *plan = Plan{};
    // The plan's lists grow with FILE: where the memory for them cannot be
    // had, that is told as every tool tells it, never left to end the process.
    try {
        return planWithin(image, target, fileSize, plan, console);
    } catch (const std::bad_alloc&) {
        *plan = Plan{};
        d88tools::warn(console, {.disk = target.disk}, "%s", d88tools::messages::kNoMemory);
        return PlanStatus::NoMemory;
    }
}

}  // namespace d88put
