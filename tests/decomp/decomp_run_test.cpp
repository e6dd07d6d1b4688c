// decomp's run in-process: the parts of the command line that are easier to
// pin down from inside than through the program. How it writes its output
// is the tools' output policy, tested in tests/common.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "decomp.h"
#include "runprogram.h"

namespace {

using d88test::Bytes;
using Files = std::map<std::string, Bytes>;

const Bytes kExample{0x10, 0x00, 0x00, 0x60, 0x06, 0x41, 0x42,
                     0x43, 0x03, 0x00, 0x06, 0x30, 0x09, 0x5A};
const Bytes kExampleDecoded{'A', 'B', 'C', 'A', 'B', 'C', 'A', 'B',
                            'C', 'A', 'B', 'C', 'Z', 'Z', 'Z', 'Z'};

TEST(RunDecomp, DecodesIntoTheSecondPathOrInPlace) {
    d88test::ScratchDir dir;
    const std::string packed = dir.file("packed");
    const std::string out = dir.file("out");
    ASSERT_TRUE(d88test::writeFile(packed, kExample));

    const char* const toSecond[] = {"decomp", packed.c_str(), out.c_str(), nullptr};
    EXPECT_EQ(decomp::runDecomp(3, toSecond), decomp::kExitDone);
    EXPECT_EQ(dir.contents(), (Files{{"packed", kExample}, {"out", kExampleDecoded}}));

    const char* const inPlace[] = {"decomp", packed.c_str(), nullptr};
    EXPECT_EQ(decomp::runDecomp(2, inPlace), decomp::kExitDone);
    EXPECT_EQ(dir.contents(), (Files{{"packed", kExampleDecoded}, {"out", kExampleDecoded}}));
}

TEST(RunDecomp, NoArgumentIsDoneAndAMissingFileFails) {
    const char* const noArgument[] = {"decomp", nullptr};
    EXPECT_EQ(decomp::runDecomp(1, noArgument), decomp::kExitDone);
    EXPECT_EQ(decomp::runDecomp(0, noArgument + 1), decomp::kExitDone);

    d88test::ScratchDir dir;
    const std::string missing = dir.file("missing");
    const char* const missingFile[] = {"decomp", missing.c_str(), nullptr};
    EXPECT_EQ(decomp::runDecomp(2, missingFile), decomp::kExitFailed);
    EXPECT_EQ(dir.contents(), Files{});
}

}  // namespace
