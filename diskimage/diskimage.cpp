#include "diskimage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>

#include "trackindex.h"
#include "trackwalk.h"

namespace {

// Disk sizes, track offsets and disk starts beyond the signed 32-bit range
// lead to no disk or track that the reader could address.
constexpr int64_t kMaxOffset = INT32_MAX;

bool isByte(int value) {
    return value >= 0 && value <= 255;
}

}  // namespace

DiskImage::DiskImage() = default;

DiskImage::~DiskImage() = default;

size_t DiskImage::indexMemoryBound(int64_t imageBytes) {
    const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(imageBytes, 0));
    return static_cast<size_t>(
        std::min<uint64_t>(bytes + bytes / 2 + (uint64_t{8} << 20), SIZE_MAX));
}

void DiskImage::setMemoryLimit(size_t bytes) {
    memoryLimit_ = bytes;
    budget_.limit = std::min(bytes, indexMemoryBound(source_.isOpen() ? source_.size() : 0));
}

bool DiskImage::open(const char* path) {
    close();
    if (path == nullptr) {
        return true;
    }
    const d88::ImageSource::OpenResult opened = source_.open(path);
    if (opened != d88::ImageSource::OpenResult::Opened) {
        outOfMemory_ = opened == d88::ImageSource::OpenResult::OutOfMemory;
        return false;
    }
    budget_.limit = std::min(memoryLimit_, indexMemoryBound(source_.size()));
    int64_t running = 0;
    while (diskCount_ < d88::kMaxDisks) {
        DiskHeader header;
        diskStarts_[diskCount_] = static_cast<int>(running);
        if (source_.read(running, &header, sizeof header, &readFailed_) != int64_t{sizeof header}) {
            break;
        }
        diskTables_[diskCount_] = trackTableOf(header);
        ++diskCount_;
        running += d88::le32(header.diskSize);
        if (running > kMaxOffset) {
            break;
        }
    }
    return true;
}

bool DiskImage::close() {
    source_.close();
    dropIndex();
    wantStructure_ = false;
    readFailed_ = false;
    outOfMemory_ = false;
    diskCount_ = 0;
    mediaType_ = -1;
    return true;
}

bool DiskImage::fileIdentity(sysio::FileIdentity* identity) const {
    return source_.identity(identity);
}

DiskImage::TrackTable DiskImage::trackTableOf(const DiskHeader& header) {
    TrackTable table;
    std::memcpy(&table, reinterpret_cast<const uint8_t*>(&header) + offsetof(DiskHeader, diskSize),
                sizeof table);
    return table;
}

bool DiskImage::selectDisk(int index) {
    if (!source_.isOpen()) {
        return false;
    }
    diskStart_ = -1;
    mediaType_ = -1;
    diskSize_ = 0;
    diskName_[0] = '\0';
    readFailed_ = false;
    if (index < 0 || index >= diskCount_) {
        return false;
    }
    diskStart_ = diskStarts_[index];
    // The header is read as the file stands now, not as an earlier read saw it.
    DiskHeader header;
    if (source_.readFresh(diskStart_, &header, sizeof header, &readFailed_) !=
        int64_t{sizeof header}) {
        // The file shrank since open: a disk without a readable header has no tracks.
        std::fill(std::begin(trackOffsets_), std::end(trackOffsets_), 0);
        return true;
    }
    const uint32_t size = d88::le32(header.diskSize);
    const bool sizeUsable = size <= kMaxOffset;
    diskSize_ = sizeUsable ? static_cast<int>(size) : 0;
    for (int i = 0; i < d88::kTrackCount; ++i) {
        const uint32_t offset = d88::le32(header.trackTable[i]);
        trackOffsets_[i] = (sizeUsable && offset <= kMaxOffset) ? static_cast<int>(offset) : 0;
    }
    mediaType_ = header.mediaType;
    int nameLength = 0;
    while (nameLength < d88::kDiskNameLength && header.name[nameLength] != 0) {
        diskName_[nameLength] = static_cast<char>(header.name[nameLength]);
        ++nameLength;
    }
    diskName_[nameLength] = '\0';
    // A header that changed since open (the file was rewritten) names tracks
    // that the index may not hold: it is made again.
    const TrackTable table = trackTableOf(header);
    if (std::memcmp(&table, &diskTables_[index], sizeof table) != 0) {
        diskTables_[index] = table;
        source_.forgetReadAhead();
        dropIndex();
    }
    return true;
}

bool DiskImage::trackStart(int track, int64_t* position) const {
    if (!source_.isOpen() || track < 0 || track >= d88::kTrackCount) {
        return false;
    }
    const int offset = trackOffsets_[track];
    if (offset == 0 || offset > diskSize_) {
        return false;
    }
    *position = static_cast<int64_t>(diskStart_) + offset;
    return true;
}

void DiskImage::dropIndex() {
    index_.reset();
    structureBits_.release();
}

bool DiskImage::trackStartOf(int disk, int track, int64_t* position) const {
    // The same rules as trackStart, on the table as the index walks it.
    const TrackTable& table = diskTables_[disk];
    const uint32_t size = d88::le32(table.diskSize);
    const uint32_t offset = d88::le32(table.offsets[track]);
    if (size > kMaxOffset || offset == 0 || offset > size) {
        return false;
    }
    *position = diskStarts_[disk] + int64_t{offset};
    return true;
}

bool DiskImage::buildIndex() {
    index_.reset(new (std::nothrow) d88::TrackIndex(budget_));
    if (!index_) {
        return false;
    }
    d88::GrowableArray<int64_t>& starts = index_->starts();
    if (!starts.reserve(static_cast<size_t>(diskCount_) * d88::kTrackCount)) {
        index_.reset();
        return false;
    }
    for (int disk = 0; disk < diskCount_; ++disk) {
        for (int track = 0; track < d88::kTrackCount; ++track) {
            int64_t start = 0;
            if (trackStartOf(disk, track, &start) && !starts.push(start)) {
                index_.reset();
                return false;
            }
        }
    }
    std::sort(starts.data(), starts.data() + starts.size());
    const int64_t* last = std::unique(starts.data(), starts.data() + starts.size());
    starts.resize(static_cast<size_t>(last - starts.data()), 0);
    starts.shrinkToFit();
    // A tool that asks where the structure lies has the sweep mark it, with
    // a bit per byte of the image, so that the image is walked once.
    if (wantStructure_ && !structureBits_.resize(static_cast<size_t>(source_.size() / 64 + 1), 0)) {
        index_.reset();
        return false;
    }
    if (!index_->build(source_, wantStructure_ ? structureBits_.data() : nullptr, source_.size())) {
        index_.reset();
        structureBits_.release();
        return false;
    }
    return true;
}

const d88::WalkReach* DiskImage::reachOf(int64_t trackPosition) {
    if (!index_ && !buildIndex()) {
        outOfMemory_ = true;
        return nullptr;
    }
    return index_->reachOf(trackPosition);
}

bool DiskImage::findSector(int track, int c, int h, int r, int n, d88::WalkedRecord* found) {
    int64_t position = 0;
    if (!trackStart(track, &position)) {
        return false;
    }
    if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) {
        return false;  // no record's ID byte can equal such a value
    }
    const d88::WalkReach* reach = reachOf(position);
    if (reach == nullptr) {
        return false;
    }
    readFailed_ = readFailed_ || reach->lookupFailed;
    d88::PathPlace place;
    return index_->find(*reach, d88::sectorKey(c, h, r, n), &place) &&
           index_->recordAt(source_, place, found, &readFailed_);
}

int DiskImage::readSector(int track, int c, int h, int r, int n, uint8_t* buffer, int length) {
    d88::WalkedRecord record;
    if (length <= 0 || !findSector(track, c, h, r, n, &record)) {
        return 0;
    }
    const int wanted = std::min<int>(record.dataSize, length);
    // Data cut short by the end of the file gives what the file holds.
    return static_cast<int>(source_.read(d88::dataPosition(record), buffer, wanted, &readFailed_));
}

bool DiskImage::locateSector(int track, int c, int h, int r, int n, int64_t* position,
                             int* dataSize) {
    d88::WalkedRecord record;
    if (!findSector(track, c, h, r, n, &record)) {
        return false;
    }
    *position = d88::dataPosition(record);
    const int64_t held = std::max<int64_t>(0, source_.size() - *position);
    *dataSize = static_cast<int>(std::min<int64_t>(record.dataSize, held));
    return true;
}

int DiskImage::readSectors(int track, int c, int h, int r, int n, uint8_t* buffer, int length) {
    // No sector carries a size code outside 0 to 255, and from 24 on the
    // nominal size no longer fits in 32 bits: cap it instead of shifting.
    if (n < 0 || n > 255) {
        return 0;
    }
    const int64_t sectorSize = n >= 24 ? int64_t{INT32_MAX} : (int64_t{128} << n);
    int done = 0;
    while (done < length) {
        const int chunk = static_cast<int>(std::min<int64_t>(sectorSize, length - done));
        const int got = readSector(track, c, h, r, n, buffer + done, chunk);
        if (got < chunk) {
            return done;
        }
        done += chunk;
        // A sector was found, so track, c, h and r are all within 0 to 255
        // here and none of the steps below can overflow.
        if (r == lastSector_) {
            r = firstSector_;
            ++track;
            if (h == 0) {
                h = 1;
            } else {
                h = 0;
                ++c;
            }
        } else {
            ++r;
        }
    }
    return done;
}

int DiskImage::listSectorIds(int track, uint8_t* buffer, int length) {
    int64_t position = 0;
    if (!trackStart(track, &position) || length < 4) {
        return 0;
    }
    // The listing walks the track itself, as far as the buffer takes it; but
    // like every track operation it finds nothing where the index of the
    // tracks could not be had, so that a tool learns of that before it
    // writes anything.
    if (reachOf(position) == nullptr) {
        return 0;
    }
    return 4 * d88::listTrack(source_, position, buffer, length / 4, &readFailed_);
}

bool DiskImage::indexStructure() {
    if (!source_.isOpen()) {
        return false;
    }
    if (!structureBits_.empty()) {
        return true;
    }
    // The index is made again, its sweep marking where the records lie.
    wantStructure_ = true;
    dropIndex();
    if (!buildIndex()) {
        outOfMemory_ = true;
        return false;
    }
    return true;
}

int64_t DiskImage::nextRecordFrom(int64_t position) const {
    const int64_t limit = static_cast<int64_t>(structureBits_.size()) * 64;
    for (int64_t at = std::max<int64_t>(position, 0); at < limit;) {
        const uint64_t word = structureBits_[static_cast<size_t>(at / 64)] >> (at % 64);
        if (word != 0) {
            return at + __builtin_ctzll(word);
        }
        at += 64 - at % 64;
    }
    return INT64_MAX;
}

bool DiskImage::sameRecordHeaderPositions(DiskImage& other) {
    if (!indexStructure() || !other.indexStructure()) {
        return false;
    }
    // Bits beyond the shorter image are all clear in the longer one, or the
    // records differ.
    for (size_t i = 0; i < structureBits_.size() || i < other.structureBits_.size(); ++i) {
        const uint64_t mine = i < structureBits_.size() ? structureBits_[i] : 0;
        const uint64_t theirs = i < other.structureBits_.size() ? other.structureBits_[i] : 0;
        if (mine != theirs) {
            return false;
        }
    }
    return true;
}

bool DiskImage::nextRecordHeader(int64_t from, int64_t* position) {
    if (!indexStructure()) {
        return false;
    }
    *position = nextRecordFrom(from);
    return *position != INT64_MAX;
}

bool DiskImage::findStructure(int64_t position, int64_t length, StructurePart* part) {
    if (length <= 0 || !indexStructure()) {
        return false;
    }
    const int64_t end = position + length;
    bool found = false;
    for (int disk = 0; disk < diskCount_; ++disk) {
        const int64_t start = diskStarts_[disk];
        if (start < end && start + int64_t{d88::kDiskHeaderSize} > position &&
            (!found || start < part->position)) {
            *part = {start, static_cast<int>(d88::kDiskHeaderSize), disk, -1};
            found = true;
        }
    }
    // Record headers are all of one size: the first that reaches into the
    // range begins at most 15 bytes before it.
    const int64_t at = nextRecordFrom(position - int64_t{d88::kSectorHeaderSize} + 1);
    if (at >= end || (found && part->position <= at)) {
        return found;
    }
    *part = {at, static_cast<int>(d88::kSectorHeaderSize), -1, -1};
    trackReaching(at, &part->disk, &part->track);
    return true;
}

void DiskImage::trackReaching(int64_t position, int* disk, int* track) {
    // Each start ranks as the first disk and track that name it; a sweep of
    // its own looks for the walks that take the record, and keeps the least.
    const d88::GrowableArray<int64_t>& starts = index_->starts();
    d88::GrowableArray<uint32_t> rank(budget_);
    d88::GrowableArray<d88::WalkReach> reach(budget_);
    if (!rank.resize(starts.size(), d88::kNoRecord) ||
        !reach.resize(starts.size(), d88::WalkReach{})) {
        outOfMemory_ = true;
        return;
    }
    for (int d = diskCount_ - 1; d >= 0; --d) {
        for (int t = d88::kTrackCount - 1; t >= 0; --t) {
            int64_t start = 0;
            if (!trackStartOf(d, t, &start)) {
                continue;
            }
            const int64_t* found =
                std::lower_bound(starts.data(), starts.data() + starts.size(), start);
            rank[static_cast<size_t>(found - starts.data())] =
                static_cast<uint32_t>(d * d88::kTrackCount + t);
        }
    }
    d88::WalkWatch watch;
    watch.position = position;
    watch.rank = rank.data();
    d88::WalkOutputs outputs;
    outputs.listings = true;
    outputs.watch = &watch;
    if (!d88::walkTracks(source_, starts.data(), starts.size(), reach.data(), outputs, budget_)) {
        outOfMemory_ = true;
        return;
    }
    if (watch.best != d88::kNoRecord) {
        *disk = static_cast<int>(watch.best / d88::kTrackCount);
        *track = static_cast<int>(watch.best % d88::kTrackCount);
    }
}
