// Recognising the two layouts by the sector IDs of the first disk: every
// check fails with its own code and leaves no trace, and what the checks do
// not look at cannot make a disk fail.
#include <functional>
#include <vector>

#include "expectedtext.h"
#include "layouts.h"
#include "titledisk.h"
#include "titletest.h"

namespace d88test {
namespace {

using d88title::extract2DD;
using d88title::extract2HD;
using d88title::LayoutCheck;
using d88title::LayoutResult;

using Damage = std::function<void(DiskBuilder&)>;

// One row of a detection table: the label shown by SCOPED_TRACE when a check fails, the damage
// applied to an intact disk, and the LayoutCheck code that damage must produce.
struct DetectionCase {
    const char* what;
    Damage damage;
    LayoutCheck code;
};

// Overwrites only C, H and N of the first sector listed on the track, leaving R, the data and the
// other sectors alone. Each value is cast to uint8_t, so it must fit in 0 to 255.
Damage firstId(int track, int c, int h, int n) {
    return [=](DiskBuilder& disk) {
        SectorSpec& first = disk.track(track).front();
        first.c = static_cast<uint8_t>(c);
        first.h = static_cast<uint8_t>(h);
        first.n = static_cast<uint8_t>(n);
    };
}

// Changes only how many sectors the track lists. It trims from the end, or appends copies of the
// last sector. Each copy's R is one above the sector it copies, and its C, H and N stay the same,
// so the ID checks see nothing new.
Damage sectorCount(int track, size_t count) {
    return [=](DiskBuilder& disk) {
        std::vector<SectorSpec>& sectors = disk.track(track);
        while (sectors.size() > count) {
            sectors.pop_back();
        }
        while (sectors.size() < count) {
            // Growing reads back(), so the track must already list at least one sector.
            SectorSpec extra = sectors.back();
            ++extra.r;
            sectors.push_back(extra);
        }
    };
}

// A track offset of 0 is how these tests make a track absent; the cases below expect it to fail
// the same sector-count check as a wrong count.
Damage missingTrack(int track) {
    return [=](DiskBuilder& disk) { disk.setTrackOffset(track, 0); };
}

// The two damages run in this order on the same builder, which matters only when both touch the
// same track.
Damage both(Damage first, Damage second) {
    return [=](DiskBuilder& disk) {
        first(disk);
        second(disk);
    };
}

using Extract = LayoutResult (*)(DiskImage&, const char*, std::FILE*, std::FILE*);

class LayoutDetection : public InScratchDirectory {
  protected:
    // The disk carries one entry, so a disk that passed would write FILE. Empty out and err
    // streams and no files show that a failed check writes and prints nothing. Each case takes a
    // builder from the intact disk, so damage from one case is not applied to the next.
    void expectCodes(TitleLayout layout, Extract extract, const std::vector<DetectionCase>& cases) {
        TitleDisk disk(layout);
        disk.addEntry(0, {"FILE", 2, 1, 2, 1, {}});
        for (const DetectionCase& c : cases) {
            SCOPED_TRACE(c.what);
            DiskBuilder damaged = disk.builder();
            c.damage(damaged);
            openImage(damaged.build());
            // A null filter extracts every entry.
            const LayoutResult result = extract(image, nullptr, out.get(), err.get());
            EXPECT_EQ(result.code, c.code);
            EXPECT_EQ(out.text(), "");
            EXPECT_EQ(err.text(), "");
            EXPECT_TRUE(files().empty());
        }
    }
};

// Tracks 0 and 1 are checked for count and lead ID, then the data tracks up to 153 for count, C, H
// and N. Each damage leaves the other fields valid, so only the intended check can fire. Track 153
// keeps its C 38 and H 0, so only N differs. The last two cases damage two things at once: the
// expected code shows that an earlier track wins over a later one, and within a track C wins over
// N.
TEST_F(LayoutDetection, EachCheckOf2HDFailsWithItsCodeAndLeavesNoTrace) {
    expectCodes(
        TitleLayout::TwoHD, extract2HD,
        {
            {"track 0 of 15 sectors", sectorCount(0, 15), LayoutCheck::LeadSectorCount},
            {"track 1 of 17 sectors", sectorCount(1, 17), LayoutCheck::LeadSectorCount},
            {"track 1 missing", missingTrack(1), LayoutCheck::LeadSectorCount},
            {"track 0 begins with C 1", firstId(0, 1, 0, 1), LayoutCheck::LeadSectorId},
            {"track 0 begins with H 1", firstId(0, 0, 1, 1), LayoutCheck::LeadSectorId},
            {"track 1 begins with H 0", firstId(1, 0, 0, 1), LayoutCheck::LeadSectorId},
            {"track 1 begins with N 2", firstId(1, 0, 1, 2), LayoutCheck::LeadSectorId},
            {"track 2 of 4 sectors", sectorCount(2, 4), LayoutCheck::DataSectorCount},
            {"track 153 of 6 sectors", sectorCount(153, 6), LayoutCheck::DataSectorCount},
            {"track 153 missing", missingTrack(153), LayoutCheck::DataSectorCount},
            {"track 4 begins with C 0", firstId(4, 0, 0, 3), LayoutCheck::DataCylinder},
            {"track 5 begins with H 1", firstId(5, 1, 1, 3), LayoutCheck::DataHead},
            {"track 153 begins with N 2", firstId(153, 38, 0, 2), LayoutCheck::DataSizeCode},
            {"checks run track by track: track 2 before track 5",
             both(firstId(5, 1, 1, 3), sectorCount(2, 4)), LayoutCheck::DataSectorCount},
            {"within a track C is checked before N", firstId(4, 0, 0, 2),
             LayoutCheck::DataCylinder},
        });
}

// Track 6 is checked, but the 2DD ignore test below leaves tracks 78, 79, 82, 154 and 155 missing.
// So not every track index up to 157 is compared, and a case added here must name a track the
// layout uses.
TEST_F(LayoutDetection, EachCheckOf2DDFailsWithItsCodeAndLeavesNoTrace) {
    expectCodes(
        TitleLayout::TwoDD, extract2DD,
        {
            {"track 0 of 15 sectors", sectorCount(0, 15), LayoutCheck::LeadSectorCount},
            {"track 1 of 16 sectors", sectorCount(1, 16), LayoutCheck::LeadSectorCount},
            {"track 1 missing", missingTrack(1), LayoutCheck::LeadSectorCount},
            {"track 0 begins with N 3", firstId(0, 0, 0, 3), LayoutCheck::LeadSectorId},
            {"track 0 begins with H 1", firstId(0, 0, 1, 1), LayoutCheck::LeadSectorId},
            {"track 1 begins with N 2", firstId(1, 0, 1, 2), LayoutCheck::LeadSectorId},
            {"track 1 begins with H 0", firstId(1, 0, 0, 3), LayoutCheck::LeadSectorId},
            {"track 2 missing", missingTrack(2), LayoutCheck::DataSectorCount},
            {"track 80 missing", missingTrack(80), LayoutCheck::DataSectorCount},
            {"track 157 of 4 sectors", sectorCount(157, 4), LayoutCheck::DataSectorCount},
            {"track 6 begins with C 1", firstId(6, 1, 0, 3), LayoutCheck::DataCylinder},
            {"track 77 begins with C 20", firstId(77, 20, 1, 3), LayoutCheck::DataCylinder},
            {"track 5 begins with H 0", firstId(5, 1, 0, 3), LayoutCheck::DataHead},
            {"track 157 begins with N 2", firstId(157, 39, 1, 2), LayoutCheck::DataSizeCode},
        });
}

// Each intact disk already fails the other layout's first check, the sector count of the lead
// tracks, so an image is recognised as at most one of the two.
TEST_F(LayoutDetection, NoDiskPassesBothLayouts) {
    openImage(TitleDisk(TitleLayout::TwoHD).build());
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), err.get()).code, LayoutCheck::LeadSectorCount);
    openImage(TitleDisk(TitleLayout::TwoDD).build());
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::LeadSectorCount);
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(files().empty());
}

TEST_F(LayoutDetection, AnImageWithoutAWholeDiskIsNeitherLayout) {
    // 100 zero bytes cannot hold a whole disk. Both layouts report it as a lead sector-count
    // failure rather than any other kind of failure.
    openImage(Bytes(100, 0));
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::LeadSectorCount);
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), err.get()).code, LayoutCheck::LeadSectorCount);
    EXPECT_EQ(out.text(), "");
}

// The image holds an intact 2DD disk followed by an intact 2HD disk. 2HD fails because only the
// first disk is examined, and out stays empty after that failure, so the 2DD announcement is the
// only line printed.
TEST_F(LayoutDetection, OnlyTheFirstDiskIsLookedAt) {
    openImage(
        concat({TitleDisk(TitleLayout::TwoDD).build(), TitleDisk(TitleLayout::TwoHD).build()}));
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::LeadSectorCount);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(out.text(), kAnnounce2DDLine);
}

// Only the first listed sector's C, H and N are compared, and only up to the
// last track that the layout checks.
TEST_F(LayoutDetection, WhatTheChecksIgnoreCannotMakeA2HDDiskFail) {
    // The intact disk has no entries, so passing writes no files. Every change below lies where
    // the 2HD checks do not compare.
    DiskBuilder disk = TitleDisk(TitleLayout::TwoHD).builder();
    // R of a data track's first sector is not compared, only C, H and N.
    disk.track(6).front().r = 9;
    // Sectors 1 to 4 of track 10 get IDs that would fail every data check if they were first on
    // the track.
    for (size_t i = 1; i < 5; ++i) {
        SectorSpec& other = disk.track(10)[i];
        other.c = 99;
        other.h = 7;
        other.n = 0;
    }
    // The lead checks compare only the first sector of track 0, so a wrong N on its fourth sector
    // passes.
    disk.track(0)[3].n = 3;
    // Tracks after 153, the last track the 2HD checks reach, may hold any IDs and counts.
    disk.addTrack(154, 0, 0, 1, 1, 0);
    disk.addTrack(163, 7, 7, 1, 20, 2);
    openImage(disk.build());
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(files().empty());
}

TEST_F(LayoutDetection, WhatTheChecksIgnoreCannotMakeA2DDDiskFail) {
    // Missing tracks, a bad first ID, a wrong count and a wrong C on a non-first sector all sit on
    // tracks or sectors the 2DD checks skip. Tracks 158 and 163 lie past 157, the last track they
    // reach.
    DiskBuilder disk = TitleDisk(TitleLayout::TwoDD).builder();
    for (int track : {78, 79, 82, 154, 155}) {
        disk.setTrackOffset(track, 0);
    }
    firstId(83, 0, 0, 0)(disk);
    sectorCount(86, 2)(disk);
    disk.track(9)[2].c = 50;
    disk.addTrack(158, 0, 0, 1, 1, 0);
    disk.addTrack(163, 7, 7, 1, 20, 2);
    openImage(disk.build());
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(out.text(), kAnnounce2DDLine);
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace d88test
