// Opening a disk tool's image: each tool's own words for an image that
// cannot be opened, where they go, the shared "no memory" after them or in
// their stead, the regular file that d88put copies, and the identity that
// no output may have. The tools' texts are stand-ins written here.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "capturedstream.h"
#include "casename.h"
#include "d88builder.h"
#include "imageopening.h"
#include "runprogram.h"
#include "sjis.h"

namespace {

using d88test::sjis;
using d88tools::ImageOpenWords;
using Captured = d88test::CapturedStream;

// Each tool's words: kPlain goes to the error stream as it stands (PlainOnError), while kWithPath
// has a %s that the opened path fills and goes to standard output with no line end, as the
// d88title cases below expect.
constexpr char kPlain[] = "cannot open\n";
constexpr char kWithPath[] = "no such file (%s";
// d88put's two texts go to the error stream after a prefix naming the file; kNotRegular is the one
// told for a directory and for a pipe.
constexpr char kWarning[] = "the image cannot be opened\n";
constexpr char kNotRegular[] = "the image must be a regular file\n";

// The three inputs that cannot be opened as an image: a path with nothing under it, a directory,
// and the read end of a pipe named through /dev/fd.
enum class What { Missing, Directory, Pipe };

struct Case {
    ImageOpenWords words;
    What what;
    // With PATH standing for the path opened.
    std::string out;
    std::string err;
};

// Replaces each PATH in the text with the path, searching from the start each time, because the
// path is only known once the scratch directory exists.
std::string withPath(std::string text, const std::string& path) {
    for (size_t at; (at = text.find("PATH")) != std::string::npos;) {
        text.replace(at, 4, path);
    }
    return text;
}

class ImageOpening : public ::testing::TestWithParam<Case> {};

TEST_P(ImageOpening, TellsEachToolsWordsWhereItsImageCannotBeOpened) {
    const Case& c = GetParam();
    d88test::ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0700), 0);
    int ends[2] = {-1, -1};
    // The pipe gets a whole built image and its write end is closed, so that a reader finds a
    // complete image and then the end; d88put still refuses it.
    ASSERT_EQ(pipe(ends), 0);
    const d88test::Bytes image = d88test::DiskBuilder().build();
    ASSERT_EQ(write(ends[1], image.data(), image.size()), static_cast<ssize_t>(image.size()));
    close(ends[1]);
    // Only the Pipe case names a descriptor; the other two are paths in the scratch directory,
    // "missing" never being created.
    const std::string path = c.what == What::Missing     ? dir.file("missing")
                             : c.what == What::Directory ? dir.file("dir")
                                                         : "/dev/fd/" + std::to_string(ends[0]);
    Captured out;
    Captured err;
    const d88tools::Console console{out.get(), err.get()};
    DiskImage reader;
    d88tools::ImageFile file;
    // In every case the open fails, and only the expected words may appear on each stream.
    EXPECT_FALSE(d88tools::openImage(reader, path.c_str(), c.words, console, &file));
    EXPECT_EQ(out.text(), withPath(c.out, path));
    EXPECT_EQ(err.text(), sjis(withPath(c.err, path)));
    close(ends[0]);
}

// Only d88put's words carry a notRegularFile text, which the identity test takes as the sign that
// a copy is made.
const ImageOpenWords kD88dir{kPlain, ImageOpenWords::Form::PlainOnError};
const ImageOpenWords kD88title{kWithPath, ImageOpenWords::Form::WithPathOnOutput};
const ImageOpenWords kD88put{kWarning, ImageOpenWords::Form::Warning, kNotRegular};

INSTANTIATE_TEST_SUITE_P(
    Tools, ImageOpening,
    ::testing::Values(
        Case{kD88dir, What::Missing, "", "cannot open\n"},
        Case{kD88dir, What::Directory, "", "cannot open\n"},
        Case{kD88title, What::Missing, "no such file (PATH", ""},
        Case{kD88title, What::Directory, "no such file (PATH", ""},
        Case{kD88put, What::Missing, "", "ファイル「PATH」: the image cannot be opened\n"},
        Case{kD88put, What::Directory, "", "ファイル「PATH」: the image must be a regular file\n"},
        // A pipe cannot be read a second time to be copied.
        Case{kD88put, What::Pipe, "", "ファイル「PATH」: the image must be a regular file\n"}),
    d88test::CaseNumber());

TEST(ImageOpening, AnOpenImageHasItsFilesIdentityAndForD88putACopyToRead) {
    d88test::ScratchDir dir;
    const d88test::Bytes image = d88test::DiskBuilder().build();
    ASSERT_TRUE(d88test::writeFile(dir.file("image.d88"), image));
    // A second hard link: the identity read through the other name must equal the one openImage
    // gives, so the identity belongs to the file, not to the name opened.
    ASSERT_EQ(link(dir.file("image.d88").c_str(), dir.file("other name").c_str()), 0);
    sysio::FileInfo named;
    ASSERT_EQ(sysio::pathInfo(dir.file("other name").c_str(), true, &named),
              sysio::PathLookup::Found);
    for (const ImageOpenWords& words : {kD88dir, kD88title, kD88put}) {
        Captured out;
        Captured err;
        DiskImage reader;
        d88tools::ImageFile file;
        ASSERT_TRUE(d88tools::openImage(reader, dir.file("image.d88").c_str(), words,
                                        {out.get(), err.get()}, &file));
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), "");
        ASSERT_NE(file.identityOrNull(), nullptr);
        EXPECT_TRUE(sysio::sameFile(*file.identityOrNull(), named.identity));
        EXPECT_FALSE(file.diskChainCut);
        EXPECT_EQ(reader.diskCount(), 1);
        // A copy is opened only for words with a notRegularFile text; then its size is the image's
        // and its first 4 bytes, read at offset 0, match.
        const bool copied = words.notRegularFile != nullptr;
        EXPECT_EQ(file.copy.isOpen(), copied);
        if (copied) {
            EXPECT_EQ(file.size, static_cast<int64_t>(image.size()));
            uint8_t first[4] = {};
            bool failed = false;
            EXPECT_EQ(sysio::readInFullAt(file.copy, 0, first, sizeof first, &failed), 4);
            EXPECT_TRUE(std::equal(first, first + 4, image.begin()));
        }
    }
}

TEST(ImageOpening, NoMemoryAndReadErrorsAreToldAtTheirPlaceOnlyWhenTheyHappened) {
    d88test::ScratchDir dir;
    d88test::DiskBuilder disk;
    disk.addStandardTrack(0, 1, 16, 1);
    ASSERT_TRUE(d88test::writeFile(dir.file("image.d88"), disk.build()));
    Captured out;
    Captured err;
    const d88tools::Console console{out.get(), err.get()};
    DiskImage reader;
    d88tools::ImageFile file;
    ASSERT_TRUE(
        d88tools::openImage(reader, dir.file("image.d88").c_str(), kD88dir, console, &file));
    ASSERT_TRUE(reader.selectDisk(0));
    uint8_t sector[256];
    // With the whole image readable the sector gives its 256 bytes, so neither check below has
    // anything to tell and err stays empty.
    EXPECT_EQ(reader.readSector(0, 0, 0, 1, 1, sector, sizeof sector), 256);
    EXPECT_FALSE(d88tools::toldNoMemory(reader, console, {.disk = 0}));
    EXPECT_FALSE(d88tools::toldReadError(reader, console, {.disk = 0}));
    EXPECT_EQ(err.text(), "");
    // No memory at all for the index of the tracks.
    DiskImage starved;
    ASSERT_TRUE(starved.open(dir.file("image.d88").c_str()));
    // A memory limit of 0 leaves no room even for the track index, so the read yields 0 bytes.
    starved.setMemoryLimit(0);
    ASSERT_TRUE(starved.selectDisk(0));
    EXPECT_EQ(starved.readSector(0, 0, 0, 1, 1, sector, sizeof sector), 0);
    // The disk number in the message comes from the argument {.disk = 3}, not from the disk
    // selected in the reader (0).
    EXPECT_TRUE(d88tools::toldNoMemory(starved, console, {.disk = 3}));
    EXPECT_EQ(err.text(), sjis("ディスク 3: メモリが足りません\n"));
}

}  // namespace
