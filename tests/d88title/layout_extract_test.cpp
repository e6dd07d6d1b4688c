// Extracting the files of a recognised layout: which sectors, in which order,
// from which track set, under which name, selected by which filter.
#include <set>
#include <string>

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

// Keeps only the names of the written files, so a test can check which entries were extracted
// without comparing their contents.
std::set<std::string> names(const std::map<std::string, Bytes>& files) {
    std::set<std::string> all;
    for (const auto& [name, bytes] : files) {
        all.insert(name);
    }
    return all;
}

class LayoutExtraction : public InScratchDirectory {
  protected:
    // Each run rebuilds the image from the disk. A null filter, the default, extracts every entry.
    LayoutResult run2HD(const TitleDisk& disk, const char* filter = nullptr) {
        openImage(disk.build());
        return extract2HD(image, filter, out.get(), err.get());
    }
    LayoutResult run2DD(const TitleDisk& disk, const char* filter = nullptr) {
        openImage(disk.build());
        return extract2DD(image, filter, out.get(), err.get());
    }
};

// Directory 1 lists its files in the odd track indices, directory 0 in the
// even ones; C and H follow the logical track in both.
TEST_F(LayoutExtraction, A2HDEntryReadsItsSectorsInOrderFromItsOwnTrackSet) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"EVEN", 3, 4, 4, 2, {}});
    disk.addEntry(1, {"ODD", 3, 4, 4, 2, {}});
    const LayoutResult result = run2HD(disk);
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(result.filesNotWritten, 0);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(err.text(), "");
    // Each entry starts at track 3 sector 4 and ends at track 4 sector 2. Directory 0 reads its
    // track 3 as index 6, sectors 4 and 5, then track 4 as index 8, sectors 1 and 2. Directory 1
    // reads indices 7 and 9.
    const std::map<std::string, Bytes> expected{
        {"EVEN", concat({fileSector(6, 4), fileSector(6, 5), fileSector(8, 1), fileSector(8, 2)})},
        {"ODD", concat({fileSector(7, 4), fileSector(7, 5), fileSector(9, 1), fileSector(9, 2)})},
    };
    EXPECT_EQ(files(), expected);
}

// Head 0 to head 1 moves one track index on, head 1 to the next cylinder three.
TEST_F(LayoutExtraction, A2DDEntryReadsItsSectorsInOrderOverTheCylinderGap) {
    TitleDisk disk(TitleLayout::TwoDD);
    disk.addEntry(0, {"FOUR", 3, 4, 4, 2, {}});
    disk.addEntry(0, {"TWO", 2, 5, 3, 1, {}});
    const LayoutResult result = run2DD(disk);
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(result.filesNotWritten, 0);
    EXPECT_EQ(out.text(), kAnnounce2DDLine);
    EXPECT_EQ(err.text(), "");
    // Track 2 is index 4, track 3 index 5 and track 4 index 8. So FOUR (3,4 to 4,2) reads index 5
    // sectors 4 and 5, then index 8 sectors 1 and 2. TWO (2,5 to 3,1) reads index 4 sector 5, then
    // index 5 sector 1.
    const std::map<std::string, Bytes> expected{
        {"FOUR", concat({fileSector(5, 4), fileSector(5, 5), fileSector(8, 1), fileSector(8, 2)})},
        {"TWO", concat({fileSector(4, 5), fileSector(5, 1)})},
    };
    EXPECT_EQ(files(), expected);
}

TEST_F(LayoutExtraction, AnEntryThatEndsBeforeItStartsGivesAnEmptyFile) {
    TitleDisk disk(TitleLayout::TwoDD);
    // End sector 2 comes before start sector 3 on the same track. BACK ends on an earlier track
    // than it starts. Both give empty files, while ONE, starting and ending on the same sector,
    // gives one sector.
    disk.addEntry(0, {"ZERO", 5, 3, 5, 2, {}});
    disk.addEntry(0, {"BACK", 6, 1, 5, 1, {}});
    disk.addEntry(0, {"ONE", 5, 3, 5, 3, {}});
    EXPECT_EQ(run2DD(disk).code, LayoutCheck::Passed);
    const std::map<std::string, Bytes> expected{
        {"ZERO", {}}, {"BACK", {}}, {"ONE", fileSector(disk.trackIndex(0, 5), 3)}};
    EXPECT_EQ(files(), expected);
}

TEST_F(LayoutExtraction, ALaterEntryOfTheSameNameLeavesItsContent) {
    TitleDisk disk(TitleLayout::TwoHD);
    // Within directory 0 the second SAME is written last, so the file holds index 4 sector 3.
    // TWICE from directory 1 (index 5) overwrites the one from directory 0 (index 6), so directory
    // 0 is walked before directory 1.
    disk.addEntry(0, {"SAME", 2, 1, 2, 2, {}});
    disk.addEntry(0, {"SAME", 2, 3, 2, 3, {}});
    disk.addEntry(1, {"TWICE", 2, 1, 2, 1, {}});
    disk.addEntry(0, {"TWICE", 3, 1, 3, 1, {}});
    EXPECT_EQ(run2HD(disk).code, LayoutCheck::Passed);
    const std::map<std::string, Bytes> expected{{"SAME", fileSector(4, 3)},
                                                {"TWICE", fileSector(5, 1)}};
    EXPECT_EQ(files(), expected);
}

TEST_F(LayoutExtraction, AnEndMarkInTheFirstEntryEndsThatDirectoryOnly) {
    TitleDisk disk(TitleLayout::TwoHD);
    // The 0xFF entry at slot 0 ends directory 0 before HIDDEN, but directory 1 is still walked.
    disk.setRawEntry(0, 0, Bytes(16, 0xFF));
    disk.setRawEntry(0, 1, titleDirectoryEntry({"HIDDEN", 2, 1, 2, 1, {}}));
    disk.addEntry(1, {"SHOWN", 2, 1, 2, 1, {}});
    EXPECT_EQ(run2HD(disk).code, LayoutCheck::Passed);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(names(files()), (std::set<std::string>{"SHOWN"}));
}

TEST_F(LayoutExtraction, BothDirectoriesEmptyStillRecognisesTheDisk) {
    // Recognising the disk does not depend on any entry: with both directories empty it still
    // passes and announces the layout.
    const LayoutResult result = run2HD(TitleDisk(TitleLayout::TwoHD));
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_TRUE(files().empty());
}

// Only 0xFF ends the walk; further bytes after it are never looked at.
TEST_F(LayoutExtraction, TheWalkEndsAtTheFirstEndMark) {
    TitleDisk disk(TitleLayout::TwoDD);
    disk.addEntry(0, {"A", 2, 1, 2, 1, {}});
    disk.setRawEntry(0, 1, titleDirectoryEntry({"B", 2, 2, 2, 2, {}}));
    // Only the first byte is set to 0xFF. The rest is still a well-formed entry, so the end mark
    // is recognised by that one byte, and C after it is never reached.
    Bytes endMark = titleDirectoryEntry({"", 2, 1, 2, 1, {}});
    endMark[0] = 0xFF;
    disk.setRawEntry(0, 2, endMark);
    disk.setRawEntry(0, 3, titleDirectoryEntry({"C", 2, 1, 2, 1, {}}));
    EXPECT_EQ(run2DD(disk).code, LayoutCheck::Passed);
    EXPECT_EQ(names(files()), (std::set<std::string>{"A", "B"}));
}

// The name ends at the first byte of 0x20 or below, after 7 bytes at most;
// every byte above 0x20 counts, 0xFF after the first byte too.
TEST_F(LayoutExtraction, EntryNamesAreTheBytesAbove0x20UpToSeven) {
    struct NameCase {
        // Twelve name bytes followed by the four track and sector bytes make one 16-byte entry.
        std::string field;  // the 12 bytes before the track fields
        std::string name;
    };
    // In order, the cases show that a space ends the name, that an eighth byte is dropped, that
    // 0x01 ends it, and that a zero ends it even with R after it. The last case shows that bytes
    // above 0x7F count, 0xFF included, once it is not the first byte.
    const NameCase cases[] = {
        {"AB CD       ", "AB"},
        {"ABCDEFGH    ", "ABCDEFG"},
        {std::string("AB\x01X\0\0\0\0\0\0\0\0", 12), "AB"},
        {std::string("Q\0R\0\0\0\0\0\0\0\0\0", 12), "Q"},
        {"\x83\x41\x83\x43\xFF~!     ", "\x83\x41\x83\x43\xFF~!"},
    };
    TitleDisk disk(TitleLayout::TwoHD);
    std::set<std::string> expected;
    int index = 0;
    for (const NameCase& c : cases) {
        Bytes entry(c.field.begin(), c.field.end());
        // Every entry reads the same single sector, track 2 sector 1, so only the names differ.
        const Bytes tail = {2, 1, 2, 1};
        entry.insert(entry.end(), tail.begin(), tail.end());
        disk.setRawEntry(0, index++, entry);
        expected.insert(c.name);
    }
    EXPECT_EQ(run2HD(disk).code, LayoutCheck::Passed);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(names(files()), expected);
}

// Exact bytes, no case folding: a filter of 8 bytes or with a byte of 0x20
// or below can match no entry name.
TEST_F(LayoutExtraction, TheFilterSelectsOnlyTheEntryOfExactlyThatName) {
    struct FilterCase {
        const char* filter;
        std::set<std::string> extracted;
    };
    // Matching is exact: "ab" does not match "AB", and "A" is only a prefix of a name. "ABCDEFGH"
    // cannot match, since names stop at seven bytes. "AB " and the empty filter match nothing,
    // because no entry here has a name ending in a space or an empty name.
    const FilterCase cases[] = {
        {nullptr, {"AB", "ABC", "ab", "ABCDEFG", "\x83\x70"}},
        {"AB", {"AB"}},
        {"ab", {"ab"}},
        {"ABCDEFG", {"ABCDEFG"}},
        {"ABCDEFGH", {}},
        {"AB ", {}},
        {"A", {}},
        {"\x83\x70", {"\x83\x70"}},
        {"", {}},
        {"NONE", {}},
    };
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"AB", 2, 1, 2, 1, {}});
    disk.addEntry(0, {"ABC", 2, 1, 2, 1, {}});
    disk.addEntry(1, {"ab", 2, 1, 2, 1, {}});
    Bytes eight = titleDirectoryEntry({"ABCDEFG", 2, 1, 2, 1, {}});
    // This puts an eighth name byte into the entry. The reader drops it, so the entry is named
    // ABCDEFG and matches only the seven-byte filter.
    eight[7] = 'H';
    disk.setRawEntry(1, 1, eight);
    disk.setRawEntry(1, 2, titleDirectoryEntry({"\x83\x70", 2, 1, 2, 1, {}}));
    openImage(disk.build());
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter == nullptr ? "no filter" : c.filter);
        // Removes the previous case's output, so that files() lists only what this filter wrote.
        for (const auto& [name, bytes] : files()) {
            std::remove(name.c_str());
        }
        const LayoutResult result = extract2HD(image, c.filter, out.get(), err.get());
        EXPECT_EQ(result.code, LayoutCheck::Passed);
        EXPECT_EQ(result.filesNotWritten, 0);
        EXPECT_EQ(names(files()), c.extracted);
    }
    EXPECT_EQ(err.text(), "");
}

// A directory without an end mark ends with its last entry, silently.
TEST_F(LayoutExtraction, AFullDirectoryEndsAfterItsLastEntry) {
    // 128 entries of 16 bytes fill the 2048 bytes of a 2HD directory, and 64 fill the 1024 bytes
    // of a 2DD one. No end mark is present, yet the walk stops cleanly, and directory 1 is still
    // read, as LAST shows.
    TitleDisk hd(TitleLayout::TwoHD);
    TitleDisk dd(TitleLayout::TwoDD);
    std::set<std::string> expectedHD{"LAST"};
    std::set<std::string> expectedDD;
    for (int i = 0; i < 128; ++i) {
        const std::string name = formatted("N%03d", i);
        hd.addEntry(0, {name, 2, 1, 2, 1, {}});
        expectedHD.insert(name);
        if (i < 64) {
            dd.addEntry(0, {name, 2, 1, 2, 1, {}});
            expectedDD.insert(name);
        }
    }
    hd.addEntry(1, {"LAST", 2, 1, 2, 1, {}});
    EXPECT_EQ(run2HD(hd).code, LayoutCheck::Passed);
    EXPECT_EQ(names(files()), expectedHD);
    // Clears the 2HD output so the 2DD run is judged on its own files.
    for (const auto& [name, bytes] : files()) {
        std::remove(name.c_str());
    }
    EXPECT_EQ(run2DD(dd).code, LayoutCheck::Passed);
    EXPECT_EQ(names(files()), expectedDD);
    EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace d88test
