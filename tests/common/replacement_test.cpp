// Replacing a file that the user named, in-process: the two phases
// (temporary file, then commit or abort), the one-shot replacement built on
// them, the files written in place instead (held open, no regular file), the
// protected image, and the temporary file removed when a signal stops the
// process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "casename.h"
#include "replacement.h"
#include "runprogram.h"
#include "temporaryfiles.h"

namespace {

using d88test::Bytes;
using d88test::ScratchDir;
using d88tools::FileIdentity;
using d88tools::OutputStatus;
using d88tools::PendingReplacement;
using Entries = std::map<std::string, std::string>;

// The bytes that every replacement in this file writes, 13 of them; expected directory contents
// compare the files against "file:" followed by this text.
const std::string kNew = "decoded bytes";

// Copies the string's characters byte for byte into the vector that writeFile and readFile use,
// with no terminating zero.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Masks the mode with 07777, which drops the file-type bits and keeps setuid, setgid, sticky and
// rwx: a file chmod-ed to 0640 gives 0640. If stat fails, an expectation fails and the zeroed
// struct gives 0.
mode_t permissionBits(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// One-shot replacement of path with kNew. The options are default-constructed unless the caller
// sets a field such as program or protectedFile.
OutputStatus replace(const std::string& path, const d88tools::ReplaceOptions& options = {}) {
    return d88tools::replaceFileContents(
        path.c_str(), reinterpret_cast<const uint8_t*>(kNew.data()), kNew.size(), options);
}

// Each test gets a fresh ScratchDir. put writes a file in it and path gives a name's full path
// there, so every file a test touches is inside that directory.
class Replacement : public ::testing::Test {
  protected:
    // A failed ASSERT inside this void helper returns only from put. The calling test then goes
    // on, and its later expectations on the directory report the problem.
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(d88test::writeFile(dir.file(name), text(bytes)));
    }
    std::string path(const std::string& name) const { return dir.file(name); }

    ScratchDir dir;
};

// ---- Two phases ----

TEST_F(Replacement, TheTemporaryFileStandsBesideTheTargetUntilTheCommit) {
    put("target", "old");
    // A mode other than the usual umask result, so the check after the commit shows that the new
    // file took the target's permission bits.
    ASSERT_EQ(::chmod(path("target").c_str(), 0640), 0);
    PendingReplacement replacement;
    // begin makes the temporary file in the target's directory. The second argument is the program
    // name that the temporary file's name carries.
    ASSERT_EQ(replacement.begin(path("target").c_str(), "d88put"), OutputStatus::Done);
    const std::string temporary = replacement.temporaryPath();
    // The expected name is a dot, the program, a dash, the pid, a dash, a counter and ".tmp",
    // beside the target: with pid 1234 it is ".d88put-1234-0.tmp". The test expects counter 0
    // here.
    EXPECT_EQ(temporary, path(".d88put-" + std::to_string(::getpid()) + "-0.tmp"));
    EXPECT_STREQ(replacement.replacedPath(), path("target").c_str());
    // The open temporary file is reached through file().native. Writes go there and never to the
    // target before the commit.
    ASSERT_EQ(::write(static_cast<int>(replacement.file().native), kNew.data(), kNew.size()),
              static_cast<ssize_t>(kNew.size()));
    char back[64] = {};
    // Reading back at offset 0 shows that the descriptor is open for reading as well as writing.
    ASSERT_EQ(::pread(static_cast<int>(replacement.file().native), back, sizeof back, 0),
              static_cast<ssize_t>(kNew.size()))
        << "the caller can read what it wrote";
    EXPECT_EQ(back, kNew);
    // Before the commit both entries stand side by side: the target still "old", and the temporary
    // file, named by the part after the last slash, with the new bytes.
    EXPECT_EQ(dir.entries(),
              (Entries{{"target", "file:old"},
                       {temporary.substr(temporary.rfind('/') + 1), "file:" + kNew}}));
    // The commit puts the temporary file in the target's place, so only "target" remains, with the
    // new contents and the permission bits checked next.
    EXPECT_EQ(replacement.commit(), OutputStatus::Done);
    EXPECT_EQ(dir.entries(), (Entries{{"target", "file:" + kNew}}));
    EXPECT_EQ(permissionBits(path("target")), 0640u);
}

TEST_F(Replacement, AbortAndDestructionLeaveTheTargetAsItWas) {
    put("target", "old");
    {
        PendingReplacement replacement;
        ASSERT_EQ(replacement.begin(path("target").c_str(), "d88put"), OutputStatus::Done);
        // Writes one byte into the temporary file, so the abort must throw away written content,
        // not only an empty file.
        ASSERT_EQ(::write(static_cast<int>(replacement.file().native), "x", 1), 1);
        // abort removes the temporary file and leaves the target untouched.
        replacement.abort();
        EXPECT_EQ(dir.entries(), (Entries{{"target", "file:old"}}));
        // After an abort the object holds no temporary file, so commit reports WriteFailed and
        // changes nothing.
        EXPECT_EQ(replacement.commit(), OutputStatus::WriteFailed) << "nothing left to commit";
        // The same object can begin again after an abort. This replacement, for a name that does
        // not exist yet, is never committed.
        ASSERT_EQ(replacement.begin(path("new").c_str(), "d88put"), OutputStatus::Done);
    }
    // Leaving the scope destroys the uncommitted second replacement, which removes its temporary
    // file: "new" never appears.
    EXPECT_EQ(dir.entries(), (Entries{{"target", "file:old"}}));
}

// d88put --in-place replaces the image it reads, on purpose; -o OUT must not
// name it, which the caller checks with pathIsFile.
TEST_F(Replacement, TheImageMayBeReplacedOnPurposeAndToldByAnyOfItsNames) {
    put("image.d88", "image");
    // Three names reach one file: the name itself, a symbolic link and a hard link. "other" is a
    // separate file with its own inode.
    ASSERT_EQ(::symlink("image.d88", path("link").c_str()), 0);
    ASSERT_EQ(::link(path("image.d88").c_str(), path("hard").c_str()), 0);
    put("other", "other");
    struct stat st {};
    ASSERT_EQ(::stat(path("image.d88").c_str(), &st), 0);
    // Identity is the device and inode pair, which stays the same whatever name is used to reach
    // the file.
    const FileIdentity image{st.st_dev, st.st_ino};
    for (const char* name : {"image.d88", "link", "hard"}) {
        // pathIsFile follows the symbolic link and compares identities, so each of the three names
        // matches the image.
        EXPECT_TRUE(d88tools::pathIsFile(path(name).c_str(), image)) << name;
    }
    EXPECT_FALSE(d88tools::pathIsFile(path("other").c_str(), image));
    // A missing path has no identity to compare and does not match.
    EXPECT_FALSE(d88tools::pathIsFile(path("missing").c_str(), image));

    PendingReplacement replacement;
    // Beginning through the link resolves it: replacedPath is the file the link names, so the
    // commit replaces image.d88 and the link stays a link.
    ASSERT_EQ(replacement.begin(path("link").c_str(), "d88put"), OutputStatus::Done);
    EXPECT_STREQ(replacement.replacedPath(), path("image.d88").c_str());
    ASSERT_EQ(::write(static_cast<int>(replacement.file().native), "new image", 9), 9);
    EXPECT_EQ(replacement.commit(), OutputStatus::Done);
    EXPECT_EQ(d88test::readFile(path("image.d88")), text("new image"));
    // The hard link still names the old inode with the old bytes. This shows the commit installed
    // a new file under image.d88 instead of writing into the old one.
    EXPECT_EQ(d88test::readFile(path("hard")), text("image")) << "another name of the old file";
    char target[32] = {};
    // readlink returns 9, the length of "image.d88", so the link still points at the same name
    // after the commit.
    EXPECT_EQ(::readlink(path("link").c_str(), target, sizeof target - 1), 9);
}

TEST_F(Replacement, OnlyARegularFileOrANewOneIsReplaced) {
    ASSERT_EQ(::mkdir(path("directory").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
    put("file", "x");
    struct Case {
        std::string target;
        OutputStatus status;
    };
    // A directory, a fifo and a device are refused as not regular. A dangling link, or a path
    // through a regular file, cannot be opened. A path under a missing directory fails when the
    // temporary file is made.
    const Case cases[] = {
        {path("directory"), OutputStatus::NotRegularFile},
        {path("pipe"), OutputStatus::NotRegularFile},
        {"/dev/null", OutputStatus::NotRegularFile},
        {path("dangling"), OutputStatus::CannotOpen},
        {path("file/below"), OutputStatus::CannotOpen},
        {path("missing/below"), OutputStatus::NoTemporaryFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        PendingReplacement replacement;
        EXPECT_EQ(replacement.begin(c.target.c_str(), "d88put"), c.status);
        // Whatever the failure, no descriptor is left open: native stays negative.
        EXPECT_LT(static_cast<int>(replacement.file().native), 0);
    }
    // No failed begin leaves a temporary file or changes anything that stood before.
    EXPECT_EQ(dir.entries(), (Entries{{"directory", "dir"},
                                      {"pipe", "fifo"},
                                      {"dangling", "link:nowhere"},
                                      {"file", "file:x"}}));
}

// ---- Signals ----

struct SignalCase {
    int signal;
};

// Turns each ending signal into one parameter, so each signal runs as a separate test case.
std::vector<SignalCase> everyEndingSignal() {
    std::vector<SignalCase> cases;
    for (const int signal : d88test::kEndingSignals) {
        cases.push_back({signal});
    }
    return cases;
}

// Combines the scratch-directory fixture with a SignalCase parameter.
class StoppedBySignal : public Replacement, public ::testing::WithParamInterface<SignalCase> {};

// The child stops itself with the signal while the temporary file exists.
TEST_P(StoppedBySignal, LeavesNoTemporaryFileAndTheTargetWhole) {
    put("target", "old");
    // The signal is raised in a forked child so that it ends only the child; the parent checks how
    // the child ended and what is left on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, the signal is set to its default action and the core size limit is set to 0,
    // so the raise ends the child without a core file.
    if (child == 0) {
        ::signal(GetParam().signal, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        PendingReplacement replacement;
        // Exit 3 means the setup failed, and exit 4 means the raised signal did not end the child.
        // The parent sees either as a normal exit and fails.
        if (replacement.begin(path("target").c_str(), "decomp") != OutputStatus::Done ||
            ::write(static_cast<int>(replacement.file().native), "new", 3) != 3) {
            ::_exit(3);
        }
        ::raise(GetParam().signal);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die by the very signal it raised, and no temporary file may be left. The
    // replacement's signal handling has to remove the file and still end the process that way.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    // Only the untouched target remains.
    EXPECT_EQ(dir.entries(), (Entries{{"target", "file:old"}}));
}

INSTANTIATE_TEST_SUITE_P(Replacement, StoppedBySignal, ::testing::ValuesIn(everyEndingSignal()),
                         d88test::CaseNumber());

// A write beyond the file-size limit, SIGXFSZ at its default: the write
// fails instead of ending the process, so that the caller can remove the
// temporary file; afterwards the signal is at its default again.
TEST_F(Replacement, AWriteBeyondTheFileSizeLimitFails) {
    put("target", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, SIGXFSZ is at its default and RLIMIT_FSIZE is 2 bytes, so writing the 13 bytes
    // of kNew goes past the limit.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{2, 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The write past the limit must come back as WriteFailed instead of the process dying by
        // SIGXFSZ; if not, the child exits with 3.
        if (replace(path("target")) != OutputStatus::WriteFailed) {
            ::_exit(3);
        }
        // Afterwards SIGXFSZ must be at SIG_DFL again; if not, the child exits with 5.
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The target keeps "old" and the temporary file was removed.
    EXPECT_EQ(dir.entries(), (Entries{{"target", "file:old"}}));
}

// While the signals are held back, none of them is delivered, so that a
// file is never half recorded or half forgotten when the handler runs.
TEST(SignalsHeldBack, HoldsBackEverySignalThatEndsTheProcess) {
    sigset_t before;
    // SIG_BLOCK with a null set only reads the current mask and changes nothing.
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &before), 0);
    {
        // The guard holds the signals back for as long as it lives.
        const sysio::SignalsHeldBack held;
        sigset_t now;
        ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &now), 0);
        for (const int signal : d88test::kEndingSignals) {
            EXPECT_EQ(::sigismember(&now, signal), 1) << strsignal(signal);
        }
    }
    sigset_t after;
    // After the guard is destroyed, each ending signal is blocked exactly as before. The guard
    // restores the earlier mask rather than unblocking everything.
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &after), 0);
    for (const int signal : d88test::kEndingSignals) {
        EXPECT_EQ(::sigismember(&after, signal), ::sigismember(&before, signal))
            << strsignal(signal);
    }
}

// As under nohup: the signal does not stop the process, so the replacement
// goes on.
TEST_F(Replacement, AnIgnoredSignalStaysIgnored) {
    put("target", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, SIGHUP is ignored before begin. The replacement must keep it ignored, so the
    // raised SIGHUP is discarded and the child goes on to write and commit.
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        PendingReplacement replacement;
        if (replacement.begin(path("target").c_str(), "decomp") != OutputStatus::Done) {
            ::_exit(3);
        }
        ::raise(SIGHUP);
        // The child exits with 0 only if both the write after the signal and the commit succeed.
        const bool written = ::write(static_cast<int>(replacement.file().native), "new", 3) == 3;
        ::_exit(written && replacement.commit() == OutputStatus::Done ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.entries(), (Entries{{"target", "file:new"}}));
}

// Does nothing; its address tells the test's own handler apart from any other when handlers are
// read back.
void countSignal(int) {}

// The handlers of the ending signals and of SIGXFSZ, which is ignored while
// a temporary file stands.
TEST_F(Replacement, TheHandlersBeforeComeBackWhenNoTemporaryFileIsLeft) {
    std::vector<int> signals(std::begin(d88test::kEndingSignals),
                             std::end(d88test::kEndingSignals));
    // SIGXFSZ gets the test's handler too, because a replacement changes it as well.
    signals.push_back(SIGXFSZ);
    struct sigaction mine {};
    mine.sa_handler = countSignal;
    std::vector<struct sigaction> before(signals.size());
    for (size_t i = 0; i < signals.size(); ++i) {
        // Installs countSignal for each signal and saves the previous action at the same index, to
        // be restored at the end.
        ASSERT_EQ(::sigaction(signals[i], &mine, &before[i]), 0);
    }
    // Reads a signal's current handler without changing it.
    const auto handler = [](int signal) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        return now.sa_handler;
    };
    {
        // Two replacements stand at once, to show that the handlers stay changed until the last
        // temporary file is gone.
        PendingReplacement first;
        PendingReplacement second;
        ASSERT_EQ(first.begin(path("a").c_str(), "decomp"), OutputStatus::Done);
        ASSERT_EQ(second.begin(path("b").c_str(), "decomp"), OutputStatus::Done);
        // While a temporary file stands, each ending signal has a handler that is neither the
        // test's nor SIG_IGN.
        for (const int signal : d88test::kEndingSignals) {
            EXPECT_NE(handler(signal), countSignal) << strsignal(signal);
            EXPECT_NE(handler(signal), SIG_IGN) << strsignal(signal);
        }
        // SIGXFSZ is ignored while a temporary file stands, so a write past the size limit fails
        // instead of ending the process.
        EXPECT_EQ(handler(SIGXFSZ), SIG_IGN);
        EXPECT_EQ(first.commit(), OutputStatus::Done);
        EXPECT_NE(handler(SIGQUIT), countSignal) << "the second file still stands";
        EXPECT_EQ(handler(SIGXFSZ), SIG_IGN) << "the second file still stands";
        // With the second one aborted no temporary file is left, so every handler, SIGXFSZ's
        // included, is countSignal again.
        second.abort();
        for (const int signal : signals) {
            EXPECT_EQ(handler(signal), countSignal) << strsignal(signal);
        }
    }
    // Puts back the actions that were in place before the test.
    for (size_t i = 0; i < signals.size(); ++i) {
        ::sigaction(signals[i], &before[i], nullptr);
    }
    // "a" was committed with nothing written, so it exists and is empty; "b" was aborted and never
    // appears.
    EXPECT_EQ(dir.entries(), (Entries{{"a", "file:"}}));
}

// ---- One shot ----

TEST_F(Replacement, ARegularFileIsReplacedWholeAndANewOneCreated) {
    put("old", "older and longer contents");
    // A mode other than the usual umask result, to show that the replaced file keeps its
    // permission bits.
    ASSERT_EQ(::chmod(path("old").c_str(), 0604), 0);
    const d88tools::ReplaceOptions options;
    EXPECT_EQ(replace(path("old"), options), OutputStatus::Done);
    EXPECT_EQ(replace(path("new"), options), OutputStatus::Done);
    EXPECT_EQ(dir.entries(), (Entries{{"old", "file:" + kNew}, {"new", "file:" + kNew}}));
    EXPECT_EQ(permissionBits(path("old")), 0604u);
    // umask can be read only by setting it, so it is set to 0 and then given back its old value.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A newly created file gets 0666 less the umask: with umask 022 that is 0644.
    EXPECT_EQ(permissionBits(path("new")), 0666u & ~mask);
}

TEST_F(Replacement, ATemporaryNameTakenByAnotherFileIsNotReused) {
    // Takes the first name a "decomp" temporary file would get in this process, before any
    // replacement runs.
    const std::string taken = ".decomp-" + std::to_string(::getpid()) + "-0.tmp";
    put(taken, "mine");
    d88tools::ReplaceOptions options;
    options.program = "decomp";
    EXPECT_EQ(replace(path("out"), options), OutputStatus::Done);
    // The file that held the name is left with "mine", and the replacement used some other name
    // and removed it.
    EXPECT_EQ(dir.entries(), (Entries{{taken, "file:mine"}, {"out", "file:" + kNew}}));
}

// decomp X /dev/stdout >> log, and { echo header; decomp X /dev/stdout;
// echo footer; } > log: the descriptor's file is written where it stands.
TEST_F(Replacement, AFileHeldOpenForWritingIsWrittenAtTheDescriptorsPosition) {
    put("log", "earlier\n");
    // The O_APPEND descriptor acts like ">>". The other acts like ">" and gets writes of its own
    // before and after the replacement.
    const int appending = ::open(path("log").c_str(), O_WRONLY | O_APPEND);
    const int framed = ::open(path("framed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(appending, 0);
    ASSERT_GE(framed, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(appending, &before), 0);
    // /dev/fd/N names a file that is already open. It is written through that file in place, so
    // the bytes follow "earlier\n".
    EXPECT_EQ(replace("/dev/fd/" + std::to_string(appending)), OutputStatus::Done);
    ASSERT_EQ(::write(framed, "header\n", 7), 7);
    // The new bytes land after "header\n", at the descriptor's position, and the "footer\n"
    // written next follows them.
    EXPECT_EQ(replace("/proc/self/fd/" + std::to_string(framed)), OutputStatus::Done);
    ASSERT_EQ(::write(framed, "footer\n", 7), 7);
    EXPECT_EQ(dir.entries(), (Entries{{"log", "file:earlier\n" + kNew},
                                      {"framed", "file:header\n" + kNew + "footer\n"}}));
    struct stat after {};
    ASSERT_EQ(::stat(path("log").c_str(), &after), 0);
    // The same inode shows that the file was written where it stands, not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one under its name";
    ::close(appending);
    ::close(framed);
}

TEST_F(Replacement, TheProtectedFileIsRefusedUnderAnyName) {
    put("image.d88", "image");
    ASSERT_EQ(::symlink("image.d88", path("link").c_str()), 0);
    ASSERT_EQ(::link(path("image.d88").c_str(), path("hard").c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("image.d88").c_str(), &st), 0);
    const FileIdentity image{st.st_dev, st.st_ino};
    d88tools::ReplaceOptions options;
    // The protected identity is compared against whatever file each name reaches.
    options.protectedFile = &image;
    for (const char* name : {"image.d88", "link", "hard"}) {
        EXPECT_EQ(replace(path(name), options), OutputStatus::SameFileAsImage) << name;
    }
    // A descriptor open on the image, reached through /dev/fd, is refused as well.
    const int held = ::open(path("image.d88").c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    EXPECT_EQ(replace("/dev/fd/" + std::to_string(held), options), OutputStatus::SameFileAsImage);
    ::close(held);
    // Every refusal leaves the image, its hard link and the link as they were.
    EXPECT_EQ(
        dir.entries(),
        (Entries{{"image.d88", "file:image"}, {"hard", "file:image"}, {"link", "link:image.d88"}}));
}

// A device or a named pipe is written as it is, never replaced.
TEST_F(Replacement, WhatIsNoRegularFileIsWrittenDirectly) {
    // /dev/null takes the bytes and the write succeeds.
    EXPECT_EQ(replace("/dev/null"), OutputStatus::Done);
    // Runs only where /dev/full can be written. Every write to it fails, so this checks that the
    // failure is reported.
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(replace("/dev/full"), OutputStatus::WriteFailed);
    }
    ASSERT_EQ(::symlink("made-here", path("dangling").c_str()), 0);
    // A link to nothing yet: the file is created where the link points, and the link stays in
    // place.
    EXPECT_EQ(replace(path("dangling")), OutputStatus::Done);
    EXPECT_EQ(dir.entries(),
              (Entries{{"dangling", "link:made-here"}, {"made-here", "file:" + kNew}}))
        << "a link to nothing yet: the file is made where it points";
}

}  // namespace
