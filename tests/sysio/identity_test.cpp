// The identity of a file: two names of one file (a hard link, a symbolic
// link followed) are the same file, two files are not, whether asked of a
// path or of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "d88builder.h"
#include "files.h"
#include "runprogram.h"

namespace {

// This uses EXPECT rather than ASSERT because gtest's ASSERT works only in functions that return
// void; the path is printed when the lookup is not Found.
sysio::FileIdentity identityOf(const std::string& path, bool followLinks = true) {
    sysio::FileInfo info;
    EXPECT_EQ(sysio::pathInfo(path.c_str(), followLinks, &info), sysio::PathLookup::Found) << path;
    return info.identity;
}

TEST(FileIdentity, TwoNamesOfOneFileAreTheSameFileAndTwoFilesAreNot) {
    d88test::ScratchDir dir;
    ASSERT_TRUE(d88test::writeFile(dir.file("one"), {1, 2, 3}));
    ASSERT_TRUE(d88test::writeFile(dir.file("two"), {1, 2, 3}));
    ASSERT_EQ(link(dir.file("one").c_str(), dir.file("hard").c_str()), 0);
    // The link target is relative, so it resolves inside the scratch directory.
    ASSERT_EQ(symlink("one", dir.file("soft").c_str()), 0);
    const sysio::FileIdentity one = identityOf(dir.file("one"));
    const struct {
        const char* name;
        bool followLinks;
        bool same;
    } cases[] = {
        {"one", true, true},  {"hard", true, true},
        {"soft", true, true}, {"soft", false, false},  // the link itself is a file of its own
        {"two", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pair is checked in both orders, so sameFile must agree either way round.
        EXPECT_EQ(sysio::sameFile(identityOf(dir.file(c.name), c.followLinks), one), c.same);
        EXPECT_EQ(sysio::sameFile(one, identityOf(dir.file(c.name), c.followLinks)), c.same);
    }
    // An open file has the identity of its path, as the system numbers it.
    const sysio::FileHandle opened = sysio::openToRead(dir.file("hard").c_str());
    ASSERT_TRUE(opened.isOpen());
    sysio::FileInfo info;
    ASSERT_TRUE(sysio::fileInfo(opened, &info));
    EXPECT_TRUE(sysio::sameFile(info.identity, one));
    struct stat st {};
    ASSERT_EQ(stat(dir.file("one").c_str(), &st), 0);
    // The identity is the device and inode numbers that stat reports.
    EXPECT_EQ(info.identity.volume, st.st_dev);
    EXPECT_EQ(info.identity.object, st.st_ino);
    // opened is const, so a copy is handed to closeFile, which must leave the handle it was given
    // not open.
    sysio::FileHandle closing = opened;
    EXPECT_TRUE(sysio::closeFile(&closing));
    EXPECT_FALSE(closing.isOpen());
}

TEST(FileInfo, TellsWhatAPathIs) {
    d88test::ScratchDir dir;
    ASSERT_TRUE(d88test::writeFile(dir.file("file"), {1, 2, 3, 4, 5}));
    // The mode is set after writing, so the permissions checked do not depend on the umask.
    ASSERT_EQ(chmod(dir.file("file").c_str(), 0640), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    sysio::FileInfo info;
    ASSERT_EQ(sysio::pathInfo(dir.file("file").c_str(), true, &info), sysio::PathLookup::Found);
    EXPECT_EQ(info.kind, sysio::FileKind::Regular);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.permissions, 0640u);
    EXPECT_EQ(info.owner, getuid());
    ASSERT_EQ(sysio::pathInfo(dir.file("fifo").c_str(), true, &info), sysio::PathLookup::Found);
    EXPECT_EQ(info.kind, sysio::FileKind::NamedPipe);
    ASSERT_EQ(sysio::pathInfo(dir.path().c_str(), true, &info), sysio::PathLookup::Found);
    EXPECT_EQ(info.kind, sysio::FileKind::Directory);
    ASSERT_EQ(sysio::pathInfo("/dev/null", true, &info), sysio::PathLookup::Found);
    EXPECT_EQ(info.kind, sysio::FileKind::CharacterDevice);
    // Not followed, the dangling link is found as a link; followed, it points at nothing and is
    // Missing, like a path that was never made.
    ASSERT_EQ(sysio::pathInfo(dir.file("dangling").c_str(), false, &info),
              sysio::PathLookup::Found);
    EXPECT_EQ(info.kind, sysio::FileKind::SymbolicLink);
    EXPECT_EQ(sysio::pathInfo(dir.file("dangling").c_str(), true, &info),
              sysio::PathLookup::Missing);
    EXPECT_EQ(sysio::pathInfo(dir.file("missing").c_str(), true, &info),
              sysio::PathLookup::Missing);
    // Through a regular file, as if it were a directory: no such path, but
    // not for want of an entry.
    EXPECT_EQ(sysio::pathInfo(dir.file("file/inside").c_str(), true, &info),
              sysio::PathLookup::Failed);
}

TEST(CreateNew, MakesAFileThatDidNotExistAndTellsATakenName) {
    d88test::ScratchDir dir;
    // With the mask at 022, Anyone gives 0666 & ~022 = 0644 and OwnerOnly gives 0600; the old mask
    // is put back before the checks by stat.
    const mode_t mask = umask(022);
    sysio::FileHandle file;
    ASSERT_EQ(sysio::createNew(dir.file("new").c_str(), sysio::NewFileAccess::Anyone, &file),
              sysio::CreateResult::Created);
    EXPECT_TRUE(sysio::closeFile(&file));
    ASSERT_EQ(sysio::createNew(dir.file("own").c_str(), sysio::NewFileAccess::OwnerOnly, &file),
              sysio::CreateResult::Created);
    EXPECT_TRUE(sysio::closeFile(&file));
    // A second create on "new" must report the name as taken and leave the handle closed rather
    // than open the old file.
    EXPECT_EQ(sysio::createNew(dir.file("new").c_str(), sysio::NewFileAccess::Anyone, &file),
              sysio::CreateResult::NameTaken);
    EXPECT_FALSE(file.isOpen());
    // A missing parent directory is a failure, not a taken name.
    EXPECT_EQ(
        sysio::createNew(dir.file("missing/new").c_str(), sysio::NewFileAccess::Anyone, &file),
        sysio::CreateResult::Failed);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "0666 narrowed by the mask";
    ASSERT_EQ(stat(dir.file("own").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
