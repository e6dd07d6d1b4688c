// The table of directory formats: each row's words for d88put, which disks
// it detects, where its directories lie, and each entry's name, span and
// description, against disks of the test builders and expectations written
// out here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dirdisk.h"
#include "directoryformat.h"
#include "diskimage.h"
#include "runprogram.h"
#include "titledisk.h"

namespace d88formats {

void PrintTo(const SectorAddress& s, std::ostream* os) {
    *os << "{track " << s.track << ", C " << s.c << ", H " << s.h << ", R " << s.r << "}";
}

}  // namespace d88formats

namespace d88test {
namespace {

using d88formats::DirectoryFormat;
using d88formats::EntryWording;
using d88formats::FormatEntry;
using d88formats::SectorAddress;

// The rows in the table's order: the directory tools' directory at its three
// places, then the layouts, 2HD first.
enum Row { kMode0, kMode1, kMode2, k2HD, k2DD, kRowCount };

const DirectoryFormat& row(Row r) {
    return *d88formats::directoryFormats()[static_cast<size_t>(r)];
}

TEST(FormatTable, EachRowHasItsWordsAndSectors) {
    const struct {
        const char* name;
        const char* word;
        int operandCount;
        const char* mode;  // null: picked by detection
        d88formats::NameCase nameCase;
        d88formats::WithoutFormat withoutFormat;
        int sizeCode;
        int sectorSize;
        int directoryCount;
    } expected[] = {
        {"dir mode 0", "dir", 4, "0", d88formats::NameCase::AsGiven,
         d88formats::WithoutFormat::NoEntries, 2, 512, 1},
        {"dir mode 1", "dir", 4, "1", d88formats::NameCase::AsGiven,
         d88formats::WithoutFormat::NoEntries, 2, 512, 1},
        {"dir mode 2", "dir", 4, "2", d88formats::NameCase::AsGiven,
         d88formats::WithoutFormat::NoEntries, 2, 512, 1},
        {"2HD layout", "title", 3, nullptr, d88formats::NameCase::UpperOneByteLetters,
         d88formats::WithoutFormat::UnknownLayout, 3, 1024, 2},
        {"2DD layout", "title", 3, nullptr, d88formats::NameCase::UpperOneByteLetters,
         d88formats::WithoutFormat::UnknownLayout, 3, 1024, 1},
    };
    ASSERT_EQ(d88formats::directoryFormats().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const DirectoryFormat& f = *d88formats::directoryFormats()[i];
        EXPECT_STREQ(f.name, expected[i].name);
        EXPECT_STREQ(f.word, expected[i].word);
        EXPECT_EQ(f.operandCount, expected[i].operandCount);
        if (expected[i].mode == nullptr) {
            EXPECT_EQ(f.mode, nullptr);
        } else {
            EXPECT_STREQ(f.mode, expected[i].mode);
        }
        EXPECT_EQ(f.nameCase, expected[i].nameCase);
        EXPECT_EQ(f.withoutFormat, expected[i].withoutFormat);
        EXPECT_EQ(f.sizeCode, expected[i].sizeCode);
        EXPECT_EQ(f.sectorSize, expected[i].sectorSize);
        EXPECT_EQ(f.directoryCount, expected[i].directoryCount);
    }
}

TEST(FormatTable, WordsAndModesFindTheirRows) {
    EXPECT_EQ(d88formats::findFormat("dir", nullptr), &row(kMode0));
    EXPECT_EQ(d88formats::findFormat("dir", "0"), &row(kMode0));
    EXPECT_EQ(d88formats::findFormat("dir", "1"), &row(kMode1));
    EXPECT_EQ(d88formats::findFormat("dir", "2"), &row(kMode2));
    EXPECT_EQ(d88formats::findFormat("title", nullptr), &row(k2HD));
    for (const char* mode : {"3", "12", "", " 1", "01"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(d88formats::findFormat("dir", mode), nullptr);
    }
    for (const char* word : {"sectors", "DIR", "titles", "", "2HD"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(d88formats::findFormat(word, nullptr), nullptr);
    }
    EXPECT_TRUE(d88formats::formatFits(row(kMode1), "dir", "1"));
    EXPECT_FALSE(d88formats::formatFits(row(kMode1), "dir", "2"));
    EXPECT_FALSE(d88formats::formatFits(row(kMode1), "title", "1"));
    EXPECT_TRUE(d88formats::formatFits(row(k2DD), "title", ""));
    EXPECT_FALSE(d88formats::formatFits(row(k2DD), "dir", ""));
}

// Opens the bytes as an image with its first disk selected.
class OnDisk : public ::testing::Test {
  protected:
    void open(const Bytes& bytes) {
        reader_ = std::make_unique<DiskImage>();
        ASSERT_TRUE(writeFile(dir_.file("image.d88"), bytes));
        ASSERT_TRUE(reader_->open(dir_.file("image.d88").c_str()));
        // An image without a whole disk has none to select.
        reader_->selectDisk(0);
    }

    DiskImage& image() { return *reader_; }

    std::unique_ptr<DiskImage> reader_;
    ScratchDir dir_;
};

// Track 0 of a directory tools' disk without sector 2.
Bytes withoutSectorTwo() {
    DiskBuilder disk = DirectoryDisk(80, 5).builder();
    disk.track(0).erase(disk.track(0).begin() + 1);
    return disk.build();
}

TEST_F(OnDisk, EachRowDetectsTheDisksOfItsFormat) {
    const struct {
        const char* what;
        Bytes disk;
        bool detected[kRowCount];  // mode 0, 1, 2, 2HD, 2DD
    } cases[] = {
        // The directory tools' disks hold every sector where any mode's
        // directory starts: only the layouts tell them apart.
        {"a directory tools' disk, mode 0",
         DirectoryDisk(80, 2).build(),
         {true, true, true, false, false}},
        {"a directory tools' disk, mode 1",
         DirectoryDisk(80, 5).build(),
         {true, true, true, false, false}},
        {"a directory tools' disk, mode 2",
         DirectoryDisk(80, 7).build(),
         {true, true, true, false, false}},
        {"a directory tools' disk without sector 2",
         withoutSectorTwo(),
         {false, true, true, false, false}},
        {"a 2HD layout disk",
         TitleDisk(TitleLayout::TwoHD).build(),
         {false, false, false, true, false}},
        {"a 2DD layout disk",
         TitleDisk(TitleLayout::TwoDD).build(),
         {false, false, false, false, true}},
        {"no disk at all", Bytes(100, 0), {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.disk);
        for (int r = 0; r < kRowCount; ++r) {
            SCOPED_TRACE(row(static_cast<Row>(r)).name);
            EXPECT_EQ(row(static_cast<Row>(r)).detect(image()), c.detected[r]);
        }
    }
}

TEST(FormatTable, EachRowKnowsItsDirectorySectors) {
    const struct {
        Row row;
        int directory;
        std::vector<SectorAddress> sectors;
    } cases[] = {
        // Logical sectors 1 to 6, 4 to 9 and 6 to 11.
        {kMode0,
         0,
         {{0, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 4}, {0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}}},
        {kMode1,
         0,
         {{0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}, {0, 0, 0, 8}, {0, 0, 0, 9}, {1, 0, 1, 1}}},
        {kMode2,
         0,
         {{0, 0, 0, 7}, {0, 0, 0, 8}, {0, 0, 0, 9}, {1, 0, 1, 1}, {1, 0, 1, 2}, {1, 0, 1, 3}}},
        {k2HD, 0, {{2, 0, 1, 1}, {2, 0, 1, 2}}},
        {k2HD, 1, {{3, 0, 1, 1}, {3, 0, 1, 2}}},
        {k2DD, 0, {{1, 0, 1, 1}}},
    };
    for (const auto& c : cases) {
        const DirectoryFormat& f = row(c.row);
        SCOPED_TRACE(std::string(f.name) + " directory " + std::to_string(c.directory));
        ASSERT_EQ(f.directorySectorCount(c.directory), static_cast<int>(c.sectors.size()));
        EXPECT_EQ(f.directoryBytes(c.directory), static_cast<int>(c.sectors.size()) * f.sectorSize);
        for (int k = 0; k < f.directorySectorCount(c.directory); ++k) {
            EXPECT_EQ(f.directorySector(c.directory, k), c.sectors[static_cast<size_t>(k)]) << k;
        }
    }
}

// One entry FILE of each format read from its disk, after one entry OTHER:
// its name, span in file order, file size and description.
struct EntryCase {
    const char* what;
    Row row;
    Bytes disk;
    int directory;
    int entries;  // in that directory, up to the end mark
    int fileBytes;
    std::vector<SectorAddress> span;
    EntryWording wording;
    std::vector<int> numbers;
};

Bytes directoryDiskWithFile(int directorySector) {
    DirectoryDisk d(80, directorySector);
    d.addEntry({"OTHER", 20, 20, {}}).addEntry({"FILE", 25, 29, {}});
    return d.build();
}

Bytes layoutDiskWithFile(TitleLayout layout, int directory) {
    TitleDisk d(layout);
    d.addEntry(0, {"OTHER", 10, 1, 10, 2, {}});
    d.addEntry(directory, {"FILE", 3, 4, 4, 2, {}});
    return d.build();
}

std::vector<EntryCase> entryCases() {
    // Logical sectors 25 to 29: track index 2 R 8 and 9, track index 3 R 1 to 3.
    const std::vector<SectorAddress> logical25to29 = {
        {2, 1, 0, 8}, {2, 1, 0, 9}, {3, 1, 1, 1}, {3, 1, 1, 2}, {3, 1, 1, 3}};
    return {
        {"mode 0",
         kMode0,
         directoryDiskWithFile(2),
         0,
         2,
         2560,
         logical25to29,
         EntryWording::LogicalSectors,
         {1, 25, 29}},
        {"mode 2",
         kMode2,
         directoryDiskWithFile(7),
         0,
         2,
         2560,
         logical25to29,
         EntryWording::LogicalSectors,
         {1, 25, 29}},
        // Set 0 keeps logical track t at track index 2t, set 1 at 1 + 2t.
        {"2HD, directory 0",
         k2HD,
         layoutDiskWithFile(TitleLayout::TwoHD, 0),
         0,
         2,
         4096,
         {{6, 1, 1, 4}, {6, 1, 1, 5}, {8, 2, 0, 1}, {8, 2, 0, 2}},
         EntryWording::LogicalTrackSectors,
         {0, 1, 3, 4, 4, 2}},
        {"2HD, directory 1",
         k2HD,
         layoutDiskWithFile(TitleLayout::TwoHD, 1),
         1,
         1,
         4096,
         {{7, 1, 1, 4}, {7, 1, 1, 5}, {9, 2, 0, 1}, {9, 2, 0, 2}},
         EntryWording::LogicalTrackSectors,
         {1, 0, 3, 4, 4, 2}},
        // Cylinder c at track indices 4c and 4c + 1.
        {"2DD",
         k2DD,
         layoutDiskWithFile(TitleLayout::TwoDD, 0),
         0,
         2,
         4096,
         {{5, 1, 1, 4}, {5, 1, 1, 5}, {8, 2, 0, 1}, {8, 2, 0, 2}},
         EntryWording::LogicalTrackSectors,
         {0, 1, 3, 4, 4, 2}},
    };
}

TEST_F(OnDisk, EachRowReadsItsEntriesAndTheirSpans) {
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(c.what);
        const DirectoryFormat& f = row(c.row);
        open(c.disk);
        uint8_t directory[d88formats::kMaxDirectoryBytes] = {};
        const int got = f.readDirectory(image(), c.directory, directory);
        EXPECT_EQ(got, f.directoryBytes(c.directory));
        ASSERT_EQ(DirectoryFormat::entryCount(directory, got), c.entries);
        const FormatEntry entry = DirectoryFormat::entryAt(directory, c.directory, c.entries - 1);
        EXPECT_EQ(entry.directory, c.directory);
        EXPECT_EQ(entry.index, c.entries - 1);
        char name[d88formats::kMaxNameLength + 1];
        f.entryName(entry, name);
        EXPECT_STREQ(name, "FILE");
        EXPECT_EQ(f.spanSectorCount(entry), static_cast<int>(c.span.size()));
        EXPECT_EQ(f.fileBytes(entry), c.fileBytes);
        d88formats::SpanWalk walk = f.spanStart(entry);
        for (size_t k = 0; k < c.span.size(); ++k) {
            EXPECT_EQ(f.spanStep(&walk), c.span[k]) << k;
        }
        const d88formats::EntryDescription d = f.describe(entry);
        EXPECT_EQ(d.wording, c.wording);
        EXPECT_EQ(std::vector<int>(d.numbers, d.numbers + c.numbers.size()), c.numbers);
    }
}

// A span's R runs on past what a track holds only up to 5 in the layouts,
// whatever R the entry starts at; an end before the start is an empty file.
TEST(FormatTable, LayoutSpansGoOnAtRFiveAndEmptySpansHaveNoBytes) {
    const DirectoryFormat& f = row(k2DD);
    // Logical track 2 R 7 to logical track 3 R 4: three sectors by the
    // count, R 7 and then R 1 and 2 of logical track 3.
    const FormatEntry entry{0, 0, {'A', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 2, 7, 3, 4}};
    EXPECT_EQ(f.spanSectorCount(entry), 3);
    EXPECT_EQ(f.fileBytes(entry), 3 * 1024);
    d88formats::SpanWalk walk = f.spanStart(entry);
    EXPECT_EQ(f.spanStep(&walk), (SectorAddress{4, 1, 0, 7}));
    EXPECT_EQ(f.spanStep(&walk), (SectorAddress{5, 1, 1, 1}));
    EXPECT_EQ(f.spanStep(&walk), (SectorAddress{5, 1, 1, 2}));
    const FormatEntry backwards{
        0, 0, {'B', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 4, 1, 3, 1}};
    EXPECT_EQ(f.spanSectorCount(backwards), -4);
    EXPECT_EQ(f.fileBytes(backwards), -4 * 1024);
    const FormatEntry dirBackwards{
        0, 0, {'C', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 10, 0, 8, 0}};
    EXPECT_EQ(row(kMode0).spanSectorCount(dirBackwards), -1);
    EXPECT_EQ(row(kMode0).fileBytes(dirBackwards), -512);
}

}  // namespace
}  // namespace d88test
