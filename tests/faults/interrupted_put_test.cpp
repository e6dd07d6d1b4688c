// d88put replacing an image in place, ended by SIGQUIT (the quit key of a
// terminal) at each moment of its temporary file: the temporary file goes
// with it, and the image is whole, the old one or, once the rename was asked
// for, the new one.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>

#include "d88builder.h"
#include "programinscratch.h"
#include "stopat.h"

namespace {

using d88test::Bytes;

class InterruptedPut : public d88test::ProgramInScratch {
  protected:
    InterruptedPut() : ProgramInScratch(D88PUT_BIN) {}
};

TEST_F(InterruptedPut, SigquitLeavesNoTemporaryFileAndTheImageWhole) {
    d88test::DiskBuilder disk;
    disk.addStandardTrack(0, 1, 16, 1);
    const Bytes image = disk.build();
    Bytes file(512);
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    // The file fills sectors 1 and 2 of the track, 256 bytes each.
    d88test::DiskBuilder written = disk;
    written.setSectorData(0, 1, Bytes(file.begin(), file.begin() + 256));
    written.setSectorData(0, 2, Bytes(file.begin() + 256, file.end()));
    const Bytes result = written.build();
    ASSERT_NE(result, image);

    for (const d88test::StopAt at : d88test::kEveryStop) {
        SCOPED_TRACE(d88test::stopAtName(at));
        put("image.d88", image);
        put("file.bin", file);
        d88test::RunOptions options;
        options.environment = d88test::stopAtEnvironment(STOPAT_LIB, at);
        std::map<std::string, std::string> whileStopped;
        options.whenStopped = d88test::signalWhenStopped(work(), SIGQUIT, &whileStopped);
        const d88test::RunResult r =
            run({"--in-place", "image.d88", "sectors", "0", "0", "1", "file.bin"}, options);
        EXPECT_EQ(r.status, 1000 + SIGQUIT);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::string temporary = ".d88put-" + std::to_string(r.pid) + "-0.tmp";
        EXPECT_EQ(whileStopped.count(temporary), 1u) << "stopped while the temporary file stood";
        EXPECT_EQ(files(),
                  (d88test::Files{{"image.d88", at == d88test::StopAt::Rename ? result : image},
                                  {"file.bin", file}}));
    }
}

}  // namespace
