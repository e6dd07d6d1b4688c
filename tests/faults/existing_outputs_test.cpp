// A file that stands already where a disk tool writes (a file named by a
// disk in the working directory, the cut-out's output) holds bytes that the
// user may still need: it is replaced whole or left as it was, never cut
// short. A write that fails part-way (a file-size limit), a directory where
// no temporary file can be made, and a signal at any moment of the write
// each leave the old file as it was and no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "casename.h"
#include "dirdisk.h"
#include "programinscratch.h"
#include "runprogram.h"
#include "sjis.h"
#include "stopat.h"
#include "titledisk.h"

namespace {

using d88test::Bytes;
using d88test::Files;
using d88test::RunOptions;
using d88test::RunResult;

const Bytes kOld = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', '\n'};

// One program writing one file of 2048 bytes or more, OUT, in the
// directory where it runs; the image is elsewhere.
struct WriterCase {
    const char* what;
    const char* program;
    Bytes image;
    std::vector<std::string> args;  // after the image's path
    Bytes out;                      // what OUT holds when the run succeeds
    bool synced;                    // whether the new OUT is synced before its rename
};

Bytes directoryImage() {
    d88test::DirectoryDisk disk;
    disk.addEntry({"OUT", 20, 23, {}});
    return disk.build();
}

Bytes directoryFile() {
    d88test::DirectoryDisk disk;
    return disk.sectors(20, 4);
}

Bytes layoutImage() {
    d88test::TitleDisk disk(d88test::TitleLayout::TwoHD);
    disk.addEntry(0, {"OUT", 2, 1, 2, 3, {}});
    return disk.build();
}

Bytes layoutFile() {
    d88test::TitleDisk disk(d88test::TitleLayout::TwoHD);
    return disk.fileBytes(0, {"OUT", 2, 1, 2, 3, {}});
}

// The cut-out takes the same three sectors that the layout's entry spans:
// logical track 2 of directory 0 is track index 4.
std::vector<WriterCase> writerCases() {
    return {
        {"d88dir", D88DIR_BIN, directoryImage(), {"0"}, directoryFile(), false},
        {"d88title", D88TITLE_BIN, layoutImage(), {}, layoutFile(), false},
        {"the cut-out",
         D88TITLE_BIN,
         layoutImage(),
         {"OUT", "0", "4", "1", "3072"},
         layoutFile(),
         true},
    };
}

class ExistingOutput : public d88test::ProgramInScratch,
                       public ::testing::WithParamInterface<WriterCase> {
  protected:
    void SetUp() override {
        image_ = storeOutside(GetParam().image, "image.d88");
        put("OUT", kOld);
    }
    RunResult run(const RunOptions& options = {}) const {
        std::vector<std::string> args{image_};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        return runProgram(GetParam().program, args, options);
    }

  private:
    std::string image_;
};

TEST_P(ExistingOutput, ASuccessfulRunReplacesItWhole) {
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(), (Files{{"OUT", GetParam().out}}));
}

TEST_P(ExistingOutput, AWriteThatFailsLeavesItAsItWas) {
    for (const bool signalAtDefault : {false, true}) {
        SCOPED_TRACE(signalAtDefault ? "SIGXFSZ at its default" : "SIGXFSZ ignored");
        RunOptions limited;
        limited.fileSizeLimit = 1000;
        limited.fileSizeSignalAtDefault = signalAtDefault;
        const RunResult r = run(limited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(d88test::sjis("書き出せません")), std::string::npos) << r.err;
        EXPECT_EQ(files(), (Files{{"OUT", kOld}}));
    }
}

TEST_P(ExistingOutput, ADirectoryWithoutRoomForATemporaryFileRefusesIt) {
    ASSERT_EQ(chmod(path("OUT").c_str(), 0666), 0);
    ASSERT_EQ(chmod(work().path().c_str(), 0555), 0);
    RunOptions options;
    options.obeyPermissions = true;
    const RunResult r = run(options);
    if (r.status == d88test::kCannotDropCapabilities) {
        GTEST_SKIP() << "the capabilities of the superuser could not be dropped";
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(d88test::sjis("「OUT」: 同じディレクトリに一時ファイルを作れないため"
                                       "書き出せません\n")),
              std::string::npos)
        << r.err;
    ASSERT_EQ(chmod(work().path().c_str(), 0755), 0);
    EXPECT_EQ(files(), (Files{{"OUT", kOld}}));
}

TEST_P(ExistingOutput, ASignalAtAnyMomentLeavesItWholeAndNoTemporaryFile) {
    for (const d88test::StopAt at : d88test::kEveryStop) {
        SCOPED_TRACE(d88test::stopAtName(at));
        // The files named by a disk, thousands in some runs, are not synced
        // one by one; the cut-out's one file is.
        if (at == d88test::StopAt::Sync && !GetParam().synced) {
            continue;
        }
        put("OUT", kOld);
        RunOptions options;
        options.environment = d88test::stopAtEnvironment(STOPAT_LIB, at);
        std::map<std::string, std::string> whileStopped;
        options.whenStopped = d88test::signalWhenStopped(work(), SIGTERM, &whileStopped);
        const RunResult r = run(options);
        EXPECT_FALSE(whileStopped.empty()) << "stopped at that moment";
        EXPECT_EQ(r.status, 1000 + SIGTERM);
        // Once the rename was asked for, the signal waits for it.
        const Bytes expected = at == d88test::StopAt::Rename ? GetParam().out : kOld;
        EXPECT_EQ(files(), (Files{{"OUT", expected}}));
    }
}

INSTANTIATE_TEST_SUITE_P(DiskTools, ExistingOutput, ::testing::ValuesIn(writerCases()),
                         d88test::CaseNumber());

}  // namespace
