// Raw sector runs over random images: what d88put writes against a walk of
// the run written out here over the image's bytes, byte by byte over the
// whole image; and the round trips with the cut-out, put then cut and cut
// then put, for runs that cross tracks and end inside a sector.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cutout.h"
#include "diskimage.h"
#include "puttest.h"

namespace d88test {
namespace {

constexpr size_t kHeader = 0x2B0;

// A disk of a few tracks of sectors R 1 to k in a shuffled order, of mixed
// size codes, some holding more data than their size code says; with where
// each sector's data lies in an image in which the disk starts at diskStart.
struct RandomDisk {
    struct Sector {
        int n;
        size_t position;  // of its data, from the image's start
        size_t held;
    };
    Bytes bytes;
    std::vector<std::vector<Sector>> tracks;  // [track][R - 1]
};

RandomDisk randomDisk(std::mt19937& random, size_t diskStart) {
    RandomDisk disk;
    DiskBuilder builder;
    size_t at = diskStart + kHeader;
    const int trackCount = 2 + static_cast<int>(random() % 6);
    for (int t = 0; t < trackCount; ++t) {
        const int count = 1 + static_cast<int>(random() % 12);
        std::vector<int> order(static_cast<size_t>(count));
        for (int r = 1; r <= count; ++r) {
            order[static_cast<size_t>(r - 1)] = r;
        }
        std::shuffle(order.begin(), order.end(), random);
        disk.tracks.emplace_back(static_cast<size_t>(count));
        for (const int r : order) {
            SectorSpec s;
            s.c = static_cast<uint8_t>(t / 2);
            s.h = static_cast<uint8_t>(t % 2);
            s.r = static_cast<uint8_t>(r);
            s.n = static_cast<uint8_t>(random() % 4);
            const size_t extra = random() % 5 == 0 ? 1 + random() % 40 : 0;
            s.data = sectorPattern(t, r, (128 << s.n) + static_cast<int>(extra));
            disk.tracks.back()[static_cast<size_t>(r - 1)] = {s.n, at + 16, s.data.size()};
            at += 16 + s.data.size();
            builder.addSector(t, std::move(s));
        }
    }
    disk.bytes = builder.build();
    return disk;
}

// The run as the cut-out walks it, written out over the disk's sectors: R
// upwards, R 1 of the next track past the track's count, pieces of 128 << N,
// the last one cut short.
Bytes referencePut(const RandomDisk& disk, Bytes image, int track, int r, const Bytes& file) {
    size_t done = 0;
    while (done < file.size()) {
        if (r > static_cast<int>(disk.tracks[static_cast<size_t>(track)].size())) {
            ++track;
            r = 1;
        }
        const RandomDisk::Sector& s =
            disk.tracks[static_cast<size_t>(track)][static_cast<size_t>(r - 1)];
        const size_t piece = std::min(static_cast<size_t>(128) << s.n, file.size() - done);
        std::copy_n(file.begin() + static_cast<long>(done), piece,
                    image.begin() + static_cast<long>(s.position));
        done += piece;
        ++r;
    }
    return image;
}

// The bytes of the run from (track, r) to the disk's last sector.
size_t runCapacity(const RandomDisk& disk, int track, int r) {
    size_t total = 0;
    for (size_t t = static_cast<size_t>(track); t < disk.tracks.size(); ++t) {
        for (size_t k = t == static_cast<size_t>(track) ? static_cast<size_t>(r - 1) : 0;
             k < disk.tracks[t].size(); ++k) {
            total += static_cast<size_t>(128) << disk.tracks[t][k].n;
        }
    }
    return total;
}

Bytes randomBytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// Cuts size bytes from the run of the disk of the image file.
Bytes cutOut(const std::string& image, const std::string& into, int disk, int track, int r,
             int size) {
    DiskImage reader;
    EXPECT_TRUE(reader.open(image.c_str()));
    EXPECT_TRUE(reader.selectDisk(disk));
    CapturedStream out;
    CapturedStream err;
    const d88tools::Console console{out.get(), err.get(), d88tools::Numbers::Decimal};
    EXPECT_EQ(d88title::cutOutSectors(into.c_str(), reader, {track, r, size}, {console, disk}),
              d88title::CutOutResult::Done);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "");
    return readFile(into).value_or(Bytes{});
}

class SectorRunRoundTrip : public PutInScratch {
  protected:
    // One or two disks; the run is on the last one.
    void makeImage(std::mt19937& random) {
        const bool twoDisks = random() % 3 == 0;
        Bytes first;
        if (twoDisks) {
            first = randomDisk(random, 0).bytes;
        }
        disk_ = randomDisk(random, first.size());
        diskNumber_ = twoDisks ? 1 : 0;
        image_ = concat({first, disk_.bytes});
        store("image.d88", image_);
        track_ = static_cast<int>(random() % disk_.tracks.size());
        r_ = 1 + static_cast<int>(random() % disk_.tracks[static_cast<size_t>(track_)].size());
    }
    std::vector<std::string> runWords(const std::string& file) const {
        return {"-o",
                path("out.d88"),
                path("image.d88"),
                "sectors",
                std::to_string(diskNumber_),
                std::to_string(track_),
                std::to_string(r_),
                path(file)};
    }

    RandomDisk disk_;
    Bytes image_;
    int diskNumber_ = 0;
    int track_ = 0;
    int r_ = 1;
};

TEST_F(SectorRunRoundTrip, PutThenCutGivesTheFileAndChangesOnlyTheRun) {
    std::mt19937 random(13);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        makeImage(random);
        const size_t capacity = runCapacity(disk_, track_, r_);
        // Most runs end inside a sector; some fill the disk to its end.
        const size_t size = round % 5 == 0 ? capacity : 1 + random() % capacity;
        const Bytes file = randomBytes(random, size);
        store("file.bin", file);
        const PutRun run = put(runWords("file.bin"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const Bytes expected = referencePut(disk_, image_, track_, r_, file);
        ASSERT_EQ(load("out.d88").size(), image_.size());
        ASSERT_EQ(load("out.d88"), expected);
        EXPECT_EQ(load("image.d88"), image_) << "the input stays as it was";
        EXPECT_EQ(cutOut(path("out.d88"), path("cut.bin"), diskNumber_, track_, r_,
                         static_cast<int>(size)),
                  file);
    }
}

TEST_F(SectorRunRoundTrip, CutThenPutLeavesTheImageIdentical) {
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        makeImage(random);
        const size_t size = 1 + random() % runCapacity(disk_, track_, r_);
        const Bytes cut = cutOut(path("image.d88"), path("cut.bin"), diskNumber_, track_, r_,
                                 static_cast<int>(size));
        ASSERT_EQ(cut.size(), size);
        const PutRun run = put(runWords("cut.bin"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(load("out.d88"), image_);
    }
}

}  // namespace
}  // namespace d88test
