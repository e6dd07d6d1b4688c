#include "putplan.h"

#include <algorithm>
#include <cstring>

#include "directory.h"
#include "putmessages.h"
#include "sectorrun.h"
#include "titlelayouts.h"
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
    Place entry() const { return {.disk = target.disk, .file = target.name.c_str()}; }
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

int planSectorRun(const Context& at) {
    const Target& target = at.target;
    if (target.sector <= 0) {
        d88tools::warn(at.console, at.sector(target.track, target.sector), "%s", kSectorNotFound);
        return kRefused;
    }
    d88formats::SectorRun run(at.image, target.track, target.sector);
    int64_t done = 0;
    while (done < at.fileSize) {
        SectorId id;
        const d88formats::SectorRun::Step step = run.current(&id);
        if (step == d88formats::SectorRun::Step::NoTrack) {
            d88tools::warn(at.console, {.disk = target.disk, .track = run.track()}, "%s",
                           kTrackWithoutSectors);
            return kRefused;
        }
        if (step == d88formats::SectorRun::Step::NoSector) {
            d88tools::warn(at.console, at.sector(run.track(), run.r()), "%s", kSectorNotFound);
            return kRefused;
        }
        const int64_t piece = d88formats::runPieceLength(id, at.fileSize - done);
        int64_t position = 0;
        if (!locate(at, run.track(), id, piece, &position)) {
            return kRefused;
        }
        at.plan->writes.push_back({run.track(), id, position, done, static_cast<int>(piece), 0});
        done += piece;
        run.advance();
    }
    return kPlanned;
}

// One entry of a directory whose name is the one wanted.
struct Match {
    int directory;
    int index;
    uint8_t bytes[16];
};

// The sectors of the span, each filled with the next bytes of FILE and then
// zero bytes; `address(k)` gives the track index and ID of the k-th.
// The ID of a sector the formats address by C, H and R, of size code n.
template <class Address>
SectorId idOf(const Address& s, uint8_t n) {
    return {static_cast<uint8_t>(s.c), static_cast<uint8_t>(s.h), static_cast<uint8_t>(s.r), n};
}

template <class Address>
int planSpan(const Context& at, int sectors, int sectorSize, Address address) {
    const int64_t capacity = int64_t{std::max(sectors, 0)} * sectorSize;
    if (at.fileSize > capacity) {
        d88tools::warn(at.console, at.entry(), kFileDoesNotFit, at.target.fileName.c_str(),
                       static_cast<long long>(at.fileSize), static_cast<long long>(capacity));
        return kRefused;
    }
    for (int k = 0; k < sectors; ++k) {
        int track = 0;
        const SectorId id = address(k, &track);
        int64_t position = 0;
        if (!locate(at, track, id, sectorSize, &position)) {
            return kRefused;
        }
        const int64_t offset = int64_t{k} * sectorSize;
        const int fileBytes =
            static_cast<int>(std::clamp<int64_t>(at.fileSize - offset, 0, sectorSize));
        at.plan->writes.push_back({track, id, position, std::min(offset, at.fileSize), fileBytes,
                                   sectorSize - fileBytes});
    }
    return kPlanned;
}

// The directory's own sectors, as far as the disk holds them.
void keepSector(const Context& at, int track, const SectorId& id, int length) {
    int64_t position = 0;
    int held = 0;
    if (at.image.locateSector(track, id.c, id.h, id.r, id.n, &position, &held) && held > 0) {
        at.plan->kept.push_back({track, id.r, position, std::min(held, length)});
    }
}

bool oneMatch(const Context& at, const std::vector<Match>& matches) {
    if (matches.empty()) {
        d88tools::warn(at.console, at.entry(), "%s", kNameNotFound);
        return false;
    }
    if (matches.size() == 1) {
        return true;
    }
    d88tools::warn(at.console, at.entry(), kNameShared, static_cast<int>(matches.size()));
    for (const Match& m : matches) {
        if (at.target.form == Form::Directory) {
            d88dir::DirectoryEntry entry;
            std::memcpy(&entry, m.bytes, sizeof entry);
            d88tools::warn(at.console, {}, kSharedDirectoryEntry, m.index,
                           d88dir::entryStartSector(entry), d88::le16(entry.endSector));
        } else {
            d88title::TitleDirectoryEntry entry;
            std::memcpy(&entry, m.bytes, sizeof entry);
            d88tools::warn(at.console, {}, kSharedTitleEntry, m.directory, m.index,
                           entry.startTrack, entry.startSector, entry.endTrack, entry.endSector);
        }
    }
    return false;
}

int planDirectoryFile(const Context& at) {
    using namespace d88dir;
    uint8_t directory[kDirectoryBytes] = {};
    const int got = readDirectory(at.image, at.target.directorySector, directory);
    for (int k = 0; k < kDirectoryBytes / kSectorSize; ++k) {
        const SectorAddress s = logicalSector(at.target.directorySector - 1 + k);
        keepSector(at, s.track, idOf(s, kSizeCode), kSectorSize);
    }
    // As d88dir lists them: the entries read, up to the end mark.
    std::vector<Match> matches;
    const int entries = d88formats::entriesBeforeEndMark<DirectoryEntry>(directory, got);
    for (int j = 0; j < entries; ++j) {
        const DirectoryEntry entry = d88formats::entryAt<DirectoryEntry>(directory, j);
        char name[kNameLength + 1];
        entryName(entry, name);
        if (at.target.name == name) {
            Match m{0, j, {}};
            std::memcpy(m.bytes, &entry, sizeof entry);
            matches.push_back(m);
        }
    }
    if (!oneMatch(at, matches)) {
        return kRefused;
    }
    DirectoryEntry entry;
    std::memcpy(&entry, matches[0].bytes, sizeof entry);
    const int start = entryStartSector(entry);
    return planSpan(at, entrySectorCount(entry), kSectorSize, [&](int k, int* track) {
        const SectorAddress s = logicalSector(start + k);
        *track = s.track;
        return idOf(s, kSizeCode);
    });
}

int planTitleFile(const Context& at) {
    using namespace d88title;
    const TitleLayout* layout = detectLayout(at.image, at.target.disk);
    if (layout == nullptr) {
        d88tools::warn(at.console, at.disk(), "%s", kUnknownLayout);
        return kRefused;
    }
    std::vector<Match> matches;
    for (int j = 0; j < layout->directoryCount; ++j) {
        const TitleDirectoryPlace& place = layout->directories[j];
        for (int r = 1; r <= place.bytes / kSectorSize; ++r) {
            keepSector(at, place.track, {0, 1, static_cast<uint8_t>(r), kSizeCode}, kSectorSize);
        }
        uint8_t directory[kMaxDirectoryBytes] = {};
        const int got = readDirectory(at.image, place, directory);
        // As d88title extracts them: the entries read, up to the end mark.
        const int entries = d88formats::entriesBeforeEndMark<TitleDirectoryEntry>(directory, got);
        for (int i = 0; i < entries; ++i) {
            const TitleDirectoryEntry entry =
                d88formats::entryAt<TitleDirectoryEntry>(directory, i);
            char name[kNameLength + 1];
            entryName(entry, name);
            if (filterSelects(at.target.name.c_str(), name)) {
                Match m{j, i, {}};
                std::memcpy(m.bytes, &entry, sizeof entry);
                matches.push_back(m);
            }
        }
    }
    if (!oneMatch(at, matches)) {
        return kRefused;
    }
    TitleDirectoryEntry entry;
    std::memcpy(&entry, matches[0].bytes, sizeof entry);
    const int set = layout->directories[matches[0].directory].set;
    // The span is walked in order, so each sector follows from the one before.
    TitleSector next = firstSectorOf(entry);
    return planSpan(at, entrySectorCount(entry), kSectorSize, [&](int, int* track) {
        const SectorAddress s = sectorAddress(*layout, set, next);
        next = sectorAfter(next);
        *track = s.track;
        return idOf(s, kSizeCode);
    });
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

}  // namespace

int makePlan(DiskImage& image, const Target& target, int64_t fileSize, Plan* plan,
             const d88tools::Console& console) {
    *plan = Plan{};
    const Context at{image, target, fileSize, plan, console};
    if (!image.selectDisk(target.disk)) {
        d88tools::warn(console, at.disk(), "%s", kNoSuchDisk);
        return kRefused;
    }
    int status = kRefused;
    switch (target.form) {
        case Form::Sectors:
            status = planSectorRun(at);
            break;
        case Form::Directory:
            status = planDirectoryFile(at);
            break;
        case Form::Title:
            status = planTitleFile(at);
            break;
    }
    if (status != kPlanned || !sharesNoData(at) || !writesNoStructure(at)) {
        plan->writes.clear();
        return kRefused;
    }
    return kPlanned;
}

}  // namespace d88put
