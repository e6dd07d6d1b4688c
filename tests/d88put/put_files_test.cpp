// Files put back into their entries on both directory formats and both
// game-disk layouts, on the first disk and on a later disk of an image: the
// whole result against the same disks built with the new contents, the rest
// of the span zero; and the checks of a result before it is put in place.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "casename.h"
#include "dirdisk.h"
#include "diskimage.h"
#include "putplan.h"
#include "putresult.h"
#include "puttest.h"
#include "sjis.h"
#include "titledisk.h"

namespace d88test {
namespace {

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The contents followed by zero bytes up to the span's size.
Bytes padded(const Bytes& contents, size_t span) {
    Bytes bytes = contents;
    bytes.resize(span, 0);
    return bytes;
}

// The image with the entry's file holding `data` from its first sector on.
using DiskWithFile = std::function<Bytes(const Bytes& data)>;

struct FileCase {
    std::vector<std::string> form;  // the words between IMAGE and FILE
    int disk;                       // the disk that holds the entry: 0, or 1 of two
    DiskWithFile build;
    size_t span;  // bytes of the entry's sectors
    Bytes contents;
};

Bytes onDisk(int disk, const Bytes& withFile, const Bytes& other) {
    return disk == 0 ? concat({withFile, other}) : concat({other, withFile});
}

// Entry FILE over sectors 25 to 29: track index 2 R 8 to track index 3 R 3.
DiskWithFile directoryDisk(int directorySector, int disk) {
    return [=](const Bytes& data) {
        DirectoryDisk d(80, directorySector);
        d.addEntry({"OTHER", 20, 20, {}}).addEntry({"FILE", 25, 29, data});
        DirectoryDisk other(80, directorySector);
        other.addEntry({"FILE", 40, 41, {}});
        return onDisk(disk, d.build(), other.build());
    };
}

// Entry FILE over logical tracks 3 R 4 to 4 R 2 of the directory's set.
DiskWithFile layoutDisk(TitleLayout layout, int directory, int disk) {
    return [=](const Bytes& data) {
        TitleDisk d(layout);
        d.addEntry(0, {"OTHER", 10, 1, 10, 2, {}});
        d.addEntry(directory, {"FILE", 3, 4, 4, 2, data});
        TitleDisk other(layout);
        other.addEntry(0, {"FILE", 20, 1, 20, 5, {}});
        return onDisk(disk, d.build(), other.build());
    };
}

const Bytes kShort = text("new contents, shorter than one sector");

const FileCase kFileCases[] = {
    {{"dir", "0", "FILE"}, 0, directoryDisk(2, 0), 5 * 512, kShort},
    {{"dir", "1", "FILE"}, 0, directoryDisk(5, 0), 5 * 512, Bytes(700, 0xA5)},
    {{"--disk", "1", "dir", "2", "FILE"}, 1, directoryDisk(7, 1), 5 * 512, Bytes(5 * 512, 0x5A)},
    {{"dir", "0", "FILE"}, 0, directoryDisk(2, 0), 5 * 512, {}},
    {{"title", "file"}, 0, layoutDisk(TitleLayout::TwoHD, 0, 0), 4 * 1024, kShort},
    {{"title", "FILE"}, 0, layoutDisk(TitleLayout::TwoHD, 1, 0), 4 * 1024, Bytes(3000, 0x11)},
    {{"--disk=1", "title", "File"}, 1, layoutDisk(TitleLayout::TwoHD, 1, 1), 4 * 1024, kShort},
    {{"title", "FILE"}, 0, layoutDisk(TitleLayout::TwoDD, 0, 0), 4 * 1024, Bytes(4096, 0x22)},
    {{"--disk", "1", "title", "FILE"}, 1, layoutDisk(TitleLayout::TwoDD, 0, 1), 4 * 1024, {}},
};

class FilePut : public PutInScratch, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FilePut, TheEntrysSectorsGetTheFileAndZerosAndNothingElseChanges) {
    const FileCase& c = GetParam();
    const Bytes image = c.build({});
    store("image.d88", image);
    store("new.bin", c.contents);
    std::vector<std::string> words{"-o", path("out.d88")};
    words.insert(words.end(), c.form.begin(), c.form.end());
    words.insert(words.begin() + 2, path("image.d88"));
    words.push_back(path("new.bin"));
    // Options before operands: move the form's own options in front.
    if (words[3].rfind("--disk", 0) == 0) {
        std::rotate(words.begin(), words.begin() + 3,
                    words.begin() + 3 + (words[3] == "--disk" ? 2 : 1));
    }
    const PutRun run = put(words);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const Bytes expected = c.build(padded(c.contents, c.span));
    ASSERT_EQ(load("out.d88").size(), expected.size());
    EXPECT_EQ(load("out.d88"), expected);
    EXPECT_EQ(load("image.d88"), image);
    EXPECT_EQ(files().size(), 3u) << "the image, the file and the result";
}

INSTANTIATE_TEST_SUITE_P(BothFormats, FilePut, ::testing::ValuesIn(kFileCases), CaseNumber());

// NAME is matched whole, on both formats: a name that holds a 0x00 byte
// (which no command line can give) names no entry, not even the one whose
// name its bytes before the 0x00 are.
TEST_F(PutInScratch, ANameHoldingAZeroByteNamesNoEntry) {
    const struct {
        const char* what;
        Bytes image;
        std::string word;
        std::string mode;
    } cases[] = {
        {"a directory tools' disk", directoryDisk(2, 0)({}), "dir", "0"},
        {"a 2HD layout disk", layoutDisk(TitleLayout::TwoHD, 0, 0)({}), "title", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store("image.d88", c.image);
        DiskImage image;
        ASSERT_TRUE(image.open(path("image.d88").c_str()));
        image.wantStructure();
        d88put::Target target;
        target.form = d88put::Form::File;
        target.word = c.word;
        target.mode = c.mode;
        target.fileName = "new.bin";
        d88put::Plan plan;
        for (const std::string& name : {std::string("FILE", 4), std::string("FILE\0", 5)}) {
            target.name = name;
            CapturedStream out;
            CapturedStream err;
            const d88tools::Console console{out.get(), err.get(), d88tools::Numbers::Decimal};
            const bool planned =
                d88put::makePlan(image, target, 10, &plan, console) == d88put::PlanStatus::Planned;
            EXPECT_EQ(planned, name.size() == 4) << name.size();
            EXPECT_EQ(err.text(), planned ? ""
                                          : sjis("ディスク 0 ファイル「FILE」: "
                                                 "ディレクトリにありません\n"));
            EXPECT_EQ(out.text(), "");
        }
    }
}

// ---- Before the result is put in place ----

class ResultCheck : public PutInScratch {
  protected:
    void SetUp() override {
        TitleDisk disk(TitleLayout::TwoDD);
        disk.addEntry(0, {"FILE", 2, 1, 2, 2, {}});
        image_ = disk.build();
        store("image.d88", image_);
        store("new.bin", kShort);
    }
    std::vector<std::string> inPlace() const {
        return {"--in-place", path("image.d88"), "title", "FILE", path("new.bin")};
    }
    // The image as it was, and nothing beside it but the file.
    void expectNothingChanged() {
        const std::map<std::string, Bytes> expected{{"image.d88", image_}, {"new.bin", kShort}};
        EXPECT_EQ(files(), expected);
    }

    Bytes image_;
};

// A result that differs from the plan anywhere, in the sectors written or
// outside them, is never put in place.
TEST_F(ResultCheck, AResultThatDiffersFromThePlanIsThrownAway) {
    const struct {
        const char* what;
        off_t position;
    } cases[] = {
        {"a byte of the disk header", 3},
        {"a byte of a sector header", 0x2B0 + 4},
        {"a byte in the middle of the image", static_cast<off_t>(image_.size() / 2)},
        {"the last byte of the image", static_cast<off_t>(image_.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d88put::PutHooks hooks;
        hooks.afterWrite = [&](sysio::FileHandle result) {
            const int fd = static_cast<int>(result.native);
            uint8_t byte = 0;
            ASSERT_EQ(pread(fd, &byte, 1, c.position), 1);
            byte ^= 0x40;
            ASSERT_EQ(pwrite(fd, &byte, 1, c.position), 1);
        };
        const PutRun run = put(inPlace(), &hooks);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, sjis("ファイル「" + path("image.d88") +
                                "」: 書き出した結果を読み返すと書くはずの内容と違うため、"
                                "書き換えません\n"));
        expectNothingChanged();
    }
}

// Stopped by a signal after the result was written and checked, just before
// the rename: the temporary file goes, and the image is as it was.
TEST_F(ResultCheck, AnInPlaceRunStoppedBeforeTheRenameLeavesTheImageIntact) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            d88put::PutHooks hooks;
            hooks.beforeCommit = [signal] { raise(signal); };
            put(inPlace(), &hooks);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        expectNothingChanged();
    }
}

// The check of a result looks at every byte of the image, the structure
// included, not only at what the plan touches: a changed byte of any disk
// or record header, even one that no walk looks at (a reserved byte), fails
// it, and so does a changed data byte outside the plan.
TEST_F(ResultCheck, AChangedByteAnywhereFailsTheCheck) {
    // 2DD layout: track index 0 holds 16 records of 16 + 256 bytes, and the
    // file's sectors lie on later tracks.
    const struct {
        const char* what;
        size_t position;
        bool asPlanned;
    } cases[] = {
        {"nothing changed", 0, true},
        {"the disk name", 1, false},
        {"a reserved byte of the disk header", 0x12, false},
        {"a reserved byte of track 0's ninth record header", 0x2B0 + 8 * 272 + 0x08, false},
        {"the data size of track 0's last record header", 0x2B0 + 15 * 272 + 0x0E, false},
        {"a data byte of track 0's third sector", 0x2B0 + 2 * 272 + 16 + 100, false},
    };
    const Bytes file = kShort;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskImage image;
        ASSERT_TRUE(image.open(path("image.d88").c_str()));
        image.wantStructure();
        d88put::Target target;
        target.form = d88put::Form::File;
        target.word = "title";
        target.name = "FILE";
        target.fileName = "new.bin";
        d88put::Plan plan;
        std::FILE* sink = std::fopen("/dev/null", "w");
        ASSERT_NE(sink, nullptr);
        const d88tools::Console quiet{sink, sink, d88tools::Numbers::Decimal};
        ASSERT_EQ(d88put::makePlan(image, target, static_cast<int64_t>(file.size()), &plan, quiet),
                  d88put::PlanStatus::Planned);
        std::fclose(sink);
        const int in = open(path("image.d88").c_str(), O_RDONLY);
        const int out = open(path("result.d88").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        ASSERT_EQ(d88put::writeResult(sysio::FileHandle{in}, sysio::FileHandle{out}, plan, file),
                  d88put::ResultWrite::Written);
        if (c.position != 0) {
            uint8_t byte = 0;
            ASSERT_EQ(pread(out, &byte, 1, static_cast<off_t>(c.position)), 1);
            byte ^= 0x01;
            ASSERT_EQ(pwrite(out, &byte, 1, static_cast<off_t>(c.position)), 1);
        }
        EXPECT_EQ(d88put::resultIsAsPlanned(image, sysio::FileHandle{in}, sysio::FileHandle{out},
                                            path("result.d88").c_str(), target, plan, file),
                  c.asPlanned ? d88put::ResultCheck::AsPlanned : d88put::ResultCheck::Differs);
        close(in);
        close(out);
    }
}

// A plan that writes over a record header (one that the planner would have
// refused, made by hand here) gives a result that is exactly the image with
// the plan laid over it; the read-back still refuses it, since a track's
// walk in the result no longer finds what it found in the image.
TEST_F(ResultCheck, AResultWhoseWritesHoldARecordHeaderDoesNotReadBack) {
    // Track index 0 of the 2DD layout: record 2's header lies 272 bytes
    // after record 1's, whose data the plan runs over by 8 bytes.
    DiskImage image;
    ASSERT_TRUE(image.open(path("image.d88").c_str()));
    image.wantStructure();
    d88put::Target target;
    target.form = d88put::Form::Sectors;
    target.disk = 0;
    target.track = 0;
    target.sector = 1;
    target.fileName = "new.bin";
    const Bytes file(264, 0x5A);
    d88put::Plan plan;
    plan.writes.push_back({0, {0, 0, 1, 1}, 0x2B0 + 16, 0, 264, 0});
    const int in = open(path("image.d88").c_str(), O_RDONLY);
    const int out = open(path("result.d88").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_EQ(d88put::writeResult(sysio::FileHandle{in}, sysio::FileHandle{out}, plan, file),
              d88put::ResultWrite::Written);
    EXPECT_EQ(d88put::resultMatchesImageAndPlan(sysio::FileHandle{in}, sysio::FileHandle{out}, plan,
                                                file),
              d88put::ResultCheck::AsPlanned);
    EXPECT_EQ(d88put::resultReadsBackAsPlanned(image, sysio::FileHandle{in}, sysio::FileHandle{out},
                                               path("result.d88").c_str(), target, plan, file),
              d88put::ResultCheck::Differs);
    close(in);
    close(out);
}

TEST_F(ResultCheck, InPlaceKeepsThePermissionBitsAndLeavesNoTemporaryFile) {
    ASSERT_EQ(chmod(path("image.d88").c_str(), 0640), 0);
    const PutRun run = put(inPlace());
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(stat(path("image.d88").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_NE(load("image.d88"), image_);
}

}  // namespace
}  // namespace d88test
