// The entry point run in-process: what it does before it opens the image,
// the filter it hands to the layouts, and what it says when the image cannot
// be read or indexed.
#include <string>
#include <utility>
#include <vector>

#include "expectedtext.h"
#include "readfault.h"
#include "titledisk.h"
#include "titletest.h"
#include "titletool.h"

namespace d88test {
namespace {

using d88title::runTitleTool;

class TitleTool : public InScratchDirectory {};

TEST_F(TitleTool, WithoutAProgramNameItPrintsNothing) {
    char* none[] = {nullptr};
    EXPECT_EQ(runTitleTool(0, none, image, out.get(), err.get()), 0);
    std::string empty;
    char* emptyName[] = {empty.data(), nullptr};
    EXPECT_EQ(runTitleTool(1, emptyName, image, out.get(), err.get()), 0);
    EXPECT_EQ(out.text(), "");
    std::string name = "./d88title";
    char* named[] = {name.data(), nullptr};
    EXPECT_EQ(runTitleTool(1, named, image, out.get(), err.get()), 0);
    EXPECT_EQ(out.text(), "./d88title\n");
    EXPECT_EQ(err.text(), "");
}

TEST_F(TitleTool, TheFilterIsUpperCasedInPlaceAndHandedToTheLayouts) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(1, {"ABC1", 2, 1, 2, 1, {}});
    disk.addEntry(1, {"abc1", 2, 1, 2, 1, {}});
    const std::string path = storeImage(disk.build());
    std::string words[] = {"d88title", path, "abc1"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    EXPECT_EQ(runTitleTool(3, argv, image, out.get(), err.get()), 0);
    EXPECT_STREQ(argv[2], "ABC1");
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(files(), (std::map<std::string, Bytes>{{"ABC1", sectorPattern(5, 1, 1024)}}));
}

// The words of a command line, as the program gets them.
class Words {
  public:
    explicit Words(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string& w : words_) {
            argv_.push_back(w.data());
        }
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return argv_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

// Without memory for the index no track can be read: that is said, not that
// the disk has no known layout.
TEST_F(TitleTool, WithoutMemoryNothingIsReadAndTheRunFails) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"FILE", 2, 1, 2, 1, {}});
    Words words({"d88title", storeImage(disk.build())});
    image.setMemoryLimit(1000);
    EXPECT_EQ(runTitleTool(words.argc(), words.argv(), image, out.get(), err.get()), 1);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), sjis("ディスク 0: メモリが足りません\n"));
    EXPECT_TRUE(files().empty());
}

// A read error in a file's sector: the file is written with what could be
// read, the error is told after it, and the run fails.
TEST_F(TitleTool, AReadErrorPartWayIsToldAndTheRunFails) {
    TitleDisk disk(TitleLayout::TwoDD);
    disk.addEntry(0, {"FILE", 2, 1, 2, 2, {}});
    const Bytes bytes = disk.build();
    // Sector R 2 of track index 4: its data follows the record of R 1.
    const int64_t trackStart = le32At(bytes, 0x20 + 4 * 4);
    const int64_t data = trackStart + (16 + kFileSector) + 16;
    const d88test::ReadFault fault(data + 10, data + 11);
    Words words({"d88title", storeImage(bytes)});
    EXPECT_EQ(runTitleTool(words.argc(), words.argv(), image, out.get(), err.get()), 1);
    EXPECT_EQ(out.text(), kAnnounce2DDLine);
    EXPECT_EQ(err.text(), sjis("ファイル「FILE」 トラック 4 セクタ 2: セクタのデータが 10 / 1024 "
                               "バイトしかありません (続く 1014 バイトを 0 で埋めました)\n"
                               "ディスク 0: イメージファイルの読み込みでエラーが起きました "
                               "(読めなかった部分は欠けています)\n"));
    EXPECT_EQ(
        files(),
        (std::map<std::string, Bytes>{{"FILE", concat({fileSector(4, 1), head(fileSector(4, 2), 10),
                                                       zeros(kFileSector - 10)})}}));
}

}  // namespace
}  // namespace d88test
