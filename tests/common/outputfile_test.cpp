// Output files of the disk tools, in-process: a name from a disk reaches
// only a regular file in the working directory, never through a link, never
// into a pipe, a device or a directory, never the image; a path the user
// gave follows links, but never to the image, and a file the process holds
// open for writing is written at its position.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "casename.h"
#include "outputfile.h"
#include "runprogram.h"

namespace {

using d88test::Bytes;
using d88test::ScratchDir;
using d88tools::FileIdentity;
using d88tools::OutputFile;
using d88tools::OutputStatus;
using Entries = std::map<std::string, std::string>;

// Three bytes; a file written with them shows as "file:new" in ScratchDir::entries().
const Bytes kNew{'n', 'e', 'w'};

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Device and inode from stat, the same for every hard link to one file, which is how the image is
// recognised under another name.
FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_dev, st.st_ino};
}

// Runs each test in a fresh working directory, with a second one beside it
// that stands for "anywhere else".
class InWorkingDirectory : public ::testing::Test {
  protected:
    // The working directory is saved and replaced by the scratch one, since names from a disk are
    // taken relative to it; TearDown goes back so later tests find the directory they started in.
    void SetUp() override {
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        previous_ = here;
        ASSERT_EQ(::chdir(work.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(previous_.c_str()), 0); }

  public:
    // Writes a file of the given text into the working scratch directory.
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(d88test::writeFile(work.file(name), text(bytes)));
    }

    ScratchDir work;
    // A second directory outside the working one, holding the target that a planted link points
    // at.
    ScratchDir elsewhere;

  private:
    std::string previous_;
};

// ---- Names from a disk ----

// Each case plants something under the name and returns what must stand
// there afterwards, as ScratchDir::entries() shows it.
struct StandingCase {
    const char* what;
    // Plants something under NAME in the working directory and returns how entries() must show
    // NAME afterwards; it gets the victim's path for the link cases.
    std::function<std::string(InWorkingDirectory&, const std::string& victim)> plant;
    OutputStatus status;
};

class DiskName : public InWorkingDirectory, public ::testing::WithParamInterface<StandingCase> {};

TEST_P(DiskName, WhatStandsUnderTheNameDecides) {
    const StandingCase& c = GetParam();
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(d88test::writeFile(victim, text("outside")));
    const std::string after = c.plant(*this, victim);
    EXPECT_EQ(d88tools::writeDiskNameFile("NAME", kNew.data(), kNew.size(), nullptr, "test"),
              c.status);
    // Only NAME may stand in the working directory afterwards, so no other file is left beside it
    // whatever the status.
    EXPECT_EQ(work.entries(), (Entries{{"NAME", after}}));
    EXPECT_EQ(elsewhere.entries(), (Entries{{"victim", "file:outside"}}))
        << "nothing is written or created elsewhere";
}

// Binding a Unix socket to the name creates a socket file there; closing the descriptor leaves
// that file in place. The address is zeroed and strncpy copies one byte short of the field, so the
// path keeps its terminating NUL.
std::string bindSocket(const char* name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return "socket";
}

// A symbolic link named NAME; entries() shows it as "link:" and its target, and it must still
// stand unchanged after the refusal.
std::string linkTo(const std::string& target) {
    EXPECT_EQ(::symlink(target.c_str(), "NAME"), 0);
    return "link:" + target;
}

INSTANTIATE_TEST_SUITE_P(
    OutputFile, DiskName,
    ::testing::Values(StandingCase{"nothing: the file is created",
                                   [](auto&, auto&) { return "file:new"; }, OutputStatus::Done},
                      StandingCase{"a longer regular file is truncated and rewritten",
                                   [](InWorkingDirectory& t, auto&) {
                                       // The old contents are longer than "new", so "file:new"
                                       // afterwards shows the file was truncated, not overwritten
                                       // in place.
                                       t.put("NAME", "old contents");
                                       return "file:new";
                                   },
                                   OutputStatus::Done},
                      StandingCase{"a symbolic link to a file elsewhere",
                                   [](auto&, const std::string& victim) { return linkTo(victim); },
                                   OutputStatus::SymbolicLink},
                      StandingCase{
                          "a symbolic link to nothing yet",
                          [](auto&, const std::string& victim) { return linkTo(victim + "2"); },
                          OutputStatus::SymbolicLink},
                      StandingCase{"a named pipe without a reader",
                                   [](auto&, auto&) {
                                       // A FIFO with no reader: the status must name it as a pipe.
                                       EXPECT_EQ(::mkfifo("NAME", 0600), 0);
                                       return "fifo";
                                   },
                                   OutputStatus::NamedPipe},
                      StandingCase{"a directory",
                                   [](auto&, auto&) {
                                       EXPECT_EQ(::mkdir("NAME", 0755), 0);
                                       return "dir";
                                   },
                                   OutputStatus::Directory},
                      StandingCase{"a socket", [](auto&, auto&) { return bindSocket("NAME"); },
                                   OutputStatus::Socket}),
    d88test::CaseNumber());

// With a reader present the pipe opens at once; it is refused all the same
// and the reader gets nothing.
TEST_F(InWorkingDirectory, ANamedPipeWithAReaderGetsNothing) {
    ASSERT_EQ(::mkfifo("NAME", 0600), 0);
    // Opened non-blocking so that opening a FIFO for reading does not wait for a writer; a read
    // then giving 0 or -1 shows no byte arrived.
    const int reader = ::open("NAME", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(d88tools::writeDiskNameFile("NAME", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::NamedPipe);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

TEST_F(InWorkingDirectory, ADeviceUnderADiskNameIsRefused) {
    // Disk names only reach files in the working directory, so the test moves into /dev to name
    // null, and moves back to the scratch directory before checking.
    ASSERT_EQ(::chdir("/dev"), 0);
    const OutputStatus status =
        d88tools::writeDiskNameFile("null", kNew.data(), kNew.size(), nullptr, "test");
    ASSERT_EQ(::chdir(work.path().c_str()), 0);
    EXPECT_EQ(status, OutputStatus::Device);
}

TEST_F(InWorkingDirectory, NamesThatCannotBeFilesHereAreRefused) {
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    // A slash anywhere, even at the start of an absolute path, is refused before anything is
    // opened; the empty name cannot be opened, and "." and ".." are directories.
    EXPECT_EQ(d88tools::writeDiskNameFile("sub/x", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::NameHasSlash);
    EXPECT_EQ(d88tools::writeDiskNameFile("/x", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::NameHasSlash);
    EXPECT_EQ(d88tools::writeDiskNameFile("", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::CannotOpen);
    EXPECT_EQ(d88tools::writeDiskNameFile(".", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::Directory);
    EXPECT_EQ(d88tools::writeDiskNameFile("..", kNew.data(), kNew.size(), nullptr, "test"),
              OutputStatus::Directory);
    // Only the directory made above remains: none of the refused names created anything.
    EXPECT_EQ(work.entries(), (Entries{{"sub", "dir"}}));
}

// Under its own name or another name of the same file.
TEST_F(InWorkingDirectory, TheImageIsNeverADiskNamesFile) {
    put("GAME.D88", "the image");
    // The image gets a hard link, so the same file is reachable under a second name that the
    // identity check must also catch.
    ASSERT_EQ(::link("GAME.D88", "ALIAS"), 0);
    const FileIdentity image = identityOf("GAME.D88");
    for (const char* name : {"GAME.D88", "ALIAS"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d88tools::writeDiskNameFile(name, kNew.data(), kNew.size(), &image, "test"),
                  OutputStatus::SameFileAsImage);
    }
    // Both refusals left the image's bytes as they were; another name is written even with the
    // image's identity given.
    EXPECT_EQ(d88test::readFile("GAME.D88"), text("the image"));
    EXPECT_EQ(d88tools::writeDiskNameFile("OTHER", kNew.data(), kNew.size(), &image, "test"),
              OutputStatus::Done);
}

TEST_F(InWorkingDirectory, AFileWrittenInPiecesIsCheckedToTheClose) {
    OutputFile file;
    ASSERT_EQ(file.createForDiskName("PIECES", nullptr, "test"), OutputStatus::Done);
    // Two writes then finish: the status comes from finish, which closes the file; a second finish
    // has nothing open.
    file.write(kNew.data(), kNew.size());
    file.write(kNew.data(), kNew.size());
    EXPECT_EQ(file.finish(), OutputStatus::Done);
    EXPECT_EQ(file.finish(), OutputStatus::CannotOpen) << "nothing is open any more";
    EXPECT_EQ(d88test::readFile("PIECES"), text("newnew"));

    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Writes to /dev/full fail for lack of space, so the failure is reported by finish, not by
    // write, which returns nothing.
    ASSERT_EQ(file.createAtUserPath("/dev/full", nullptr, "test"), OutputStatus::Done);
    file.write(kNew.data(), kNew.size());
    EXPECT_EQ(file.finish(), OutputStatus::WriteFailed);
}

// ---- Paths the user gave ----

TEST_F(InWorkingDirectory, AUserPathFollowsLinksButNeverReachesTheImage) {
    put("image.d88", "the image");
    put("out", "old output, longer");
    ASSERT_EQ(::symlink("out", "to-out"), 0);
    ASSERT_EQ(::symlink("image.d88", "to-image"), 0);
    ASSERT_EQ(::link("image.d88", "hard-image"), 0);
    const FileIdentity image = identityOf("image.d88");
    // Each path reaches the image, by its own name, a symbolic link, a hard link or a "./" prefix,
    // and each is refused with nothing left open.
    for (const char* path : {"image.d88", "to-image", "hard-image", "./image.d88"}) {
        SCOPED_TRACE(path);
        OutputFile file;
        EXPECT_EQ(file.createAtUserPath(path, &image, "test"), OutputStatus::SameFileAsImage);
        EXPECT_FALSE(file.isOpen());
    }
    OutputFile file;
    // A link to an ordinary file is followed: "out" is truncated to "new" while the link itself
    // stays.
    ASSERT_EQ(file.createAtUserPath("to-out", &image, "test"), OutputStatus::Done);
    file.write(kNew.data(), kNew.size());
    EXPECT_EQ(file.finish(), OutputStatus::Done);
    EXPECT_EQ(work.entries(), (Entries{{"image.d88", "file:the image"},
                                       {"hard-image", "file:the image"},
                                       {"to-image", "link:image.d88"},
                                       {"out", "file:new"},
                                       {"to-out", "link:out"}}));
}

// As /dev/stdout names standard output redirected with >>: the file is
// written at the descriptor's position, never reopened or truncated.
TEST_F(InWorkingDirectory, AFileHeldOpenForWritingIsWrittenThroughItsDescriptor) {
    put("log", "earlier lines\n");
    // The file is held open for appending; each of the three paths below names it, through the
    // descriptor or by its path.
    const int held = ::open("log", O_WRONLY | O_APPEND);
    ASSERT_GE(held, 0);
    for (const std::string& path : {"/proc/self/fd/" + std::to_string(held),
                                    "/dev/fd/" + std::to_string(held), work.file("log")}) {
        SCOPED_TRACE(path);
        OutputFile file;
        ASSERT_EQ(file.createAtUserPath(path.c_str(), nullptr, "test"), OutputStatus::Done);
        file.write(kNew.data(), kNew.size());
        EXPECT_EQ(file.finish(), OutputStatus::Done);
    }
    // Three appends after the earlier line: no path reopened the file with truncation, not even
    // its plain path.
    EXPECT_EQ(d88test::readFile("log"), text("earlier lines\nnewnewnew"));
    EXPECT_EQ(::write(held, "!", 1), 1) << "the descriptor itself stays open";
    ::close(held);
}

}  // namespace
