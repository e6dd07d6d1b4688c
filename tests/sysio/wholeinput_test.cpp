// The whole input within a bound: what each kind of input gives, at the
// bound and one byte beyond, in both ways of finding its length.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "casename.h"
#include "d88builder.h"
#include "interruptions.h"
#include "runprogram.h"
#include "sanitizer.h"
#include "wholeinput.h"

namespace {

using d88test::Bytes;
using sysio::InputLength;
using sysio::InputRead;

constexpr int64_t kBound = 1000;

using d88test::kAddressSanitizer;

Bytes pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 11 + 3);
    }
    return bytes;
}

const char* nameOf(InputRead result) {
    switch (result) {
        case InputRead::Read:
            return "Read";
        case InputRead::TooLarge:
            return "TooLarge";
        case InputRead::NoMemory:
            return "NoMemory";
        case InputRead::CannotOpen:
            return "CannotOpen";
        case InputRead::ReadError:
            return "ReadError";
    }
    return "?";
}

// What a read is expected to give: the result, size() and sizeExact(), and
// for Read the bytes.
struct Expected {
    InputRead result;
    int64_t size;
    bool sizeExact;
};

void expectInput(InputRead got, const sysio::WholeInput& input, const Expected& expected,
                 const Bytes* bytes) {
    EXPECT_STREQ(nameOf(got), nameOf(expected.result));
    EXPECT_EQ(input.size(), expected.size);
    EXPECT_EQ(input.sizeExact(), expected.sizeExact);
    if (expected.result == InputRead::Read) {
        ASSERT_NE(input.data(), nullptr) << "bytes to point at, even for an empty input";
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(Bytes(input.data(), input.data() + input.size()), *bytes);
    } else {
        EXPECT_EQ(input.data(), nullptr);
    }
}

// ---- Regular files, by size, in both ways of finding the length ----

struct FileCase {
    size_t size;
    InputLength length;
    Expected expected;
};

class RegularFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(RegularFiles, AreReadWholeUpToTheBoundAndNotReadBeyond) {
    const FileCase c = GetParam();
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(c.size);
    ASSERT_TRUE(d88test::writeFile(dir.file("input"), bytes));
    sysio::WholeInput input;
    const InputRead got =
        sysio::readWholeInput(dir.file("input").c_str(), kBound, c.length, &input);
    expectInput(got, input, c.expected, &bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sysio, RegularFiles,
    ::testing::Values(FileCase{0, InputLength::ToItsEnd, {InputRead::Read, 0, true}},
                      FileCase{1, InputLength::ToItsEnd, {InputRead::Read, 1, true}},
                      FileCase{999, InputLength::ToItsEnd, {InputRead::Read, 999, true}},
                      FileCase{1000, InputLength::ToItsEnd, {InputRead::Read, 1000, true}},
                      FileCase{1001, InputLength::ToItsEnd, {InputRead::TooLarge, 1001, true}},
                      FileCase{70000, InputLength::ToItsEnd, {InputRead::TooLarge, 70000, true}},
                      FileCase{0, InputLength::WhereItsEndIs, {InputRead::Read, 0, true}},
                      FileCase{1000, InputLength::WhereItsEndIs, {InputRead::Read, 1000, true}},
                      FileCase{
                          1001, InputLength::WhereItsEndIs, {InputRead::TooLarge, 1001, true}}),
    d88test::CaseNumber());

// ---- Pipes ----

// The read end of a pipe that got `bytes`, named as /dev/fd/N.
struct FilledPipe {
    explicit FilledPipe(const Bytes& bytes) {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        ok = write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(ends[1]);
        fd = ends[0];
        path = "/dev/fd/" + std::to_string(fd);
    }
    ~FilledPipe() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd = -1;
    bool ok = false;
    std::string path;
};

struct PipeCase {
    size_t size;
    InputLength length;
    Expected expected;
};

class Pipes : public ::testing::TestWithParam<PipeCase> {};

TEST_P(Pipes, AreReadToTheEndOrOneByteBeyondTheBound) {
    const PipeCase c = GetParam();
    const Bytes bytes = pattern(c.size);
    const FilledPipe filled(bytes);
    ASSERT_TRUE(filled.ok);
    sysio::WholeInput input;
    const InputRead got = sysio::readWholeInput(filled.path.c_str(), kBound, c.length, &input);
    expectInput(got, input, c.expected, &bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sysio, Pipes,
    ::testing::Values(PipeCase{0, InputLength::ToItsEnd, {InputRead::Read, 0, true}},
                      PipeCase{1000, InputLength::ToItsEnd, {InputRead::Read, 1000, true}},
                      // Only known to be beyond the bound: read no further.
                      PipeCase{1001, InputLength::ToItsEnd, {InputRead::TooLarge, 1001, false}},
                      PipeCase{5000, InputLength::ToItsEnd, {InputRead::TooLarge, 1001, false}},
                      // A pipe has no end to seek to.
                      PipeCase{10, InputLength::WhereItsEndIs, {InputRead::CannotOpen, 0, false}}),
    d88test::CaseNumber());

// A named pipe whose writer, another process, writes more than a pipe
// holds at once: the reader waits for it and reads it all.
TEST(NamedPipe, IsReadWhileItsWriterWrites) {
    d88test::ScratchDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Bytes bytes = pattern(200000);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const bool written =
            fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        _exit(written ? 0 : 1);
    }
    sysio::WholeInput input;
    const InputRead got =
        sysio::readWholeInput(fifo.c_str(), 300000, InputLength::ToItsEnd, &input);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectInput(got, input, {InputRead::Read, 200000, true}, &bytes);
}

// ---- What is no input ----

TEST(NoInput, ADirectoryAndAMissingPathCannotBeOpened) {
    d88test::ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    for (const InputLength length : {InputLength::ToItsEnd, InputLength::WhereItsEndIs}) {
        for (const std::string& path : {dir.path(), dir.file("sub"), dir.file("missing")}) {
            SCOPED_TRACE(path);
            sysio::WholeInput input;
            expectInput(sysio::readWholeInput(path.c_str(), kBound, length, &input), input,
                        {InputRead::CannotOpen, 0, false}, nullptr);
        }
    }
}

// A device that never ends is read no further than the bound; a seek on
// it finds its end at 0, as a compressed file's reader always found it.
TEST(Devices, ANeverEndingDeviceIsTooLargeOrEmptyByItsSeek) {
    sysio::WholeInput input;
    expectInput(sysio::readWholeInput("/dev/zero", kBound, InputLength::ToItsEnd, &input), input,
                {InputRead::TooLarge, kBound + 1, false}, nullptr);
    const Bytes none;
    expectInput(sysio::readWholeInput("/dev/zero", kBound, InputLength::WhereItsEndIs, &input),
                input, {InputRead::Read, 0, true}, &none);
}

// The descriptor that the next open gets: the one readWholeInput opens.
int nextDescriptor() {
    const int probe = open("/dev/null", O_RDONLY);
    if (probe >= 0) {
        close(probe);
    }
    return probe;
}

// Reading goes on through interruptions and short reads of the input.
TEST(Interruptions, DoNotCutAnInputShort) {
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(3000);
    ASSERT_TRUE(d88test::writeFile(dir.file("input"), bytes));
    const FilledPipe filled(bytes);
    ASSERT_TRUE(filled.ok);
    for (const std::string& path : {dir.file("input"), filled.path}) {
        SCOPED_TRACE(path);
        const int fd = nextDescriptor();
        ASSERT_GE(fd, 0);
        sysio::WholeInput input;
        InputRead got;
        int interrupted = 0;
        {
            const sysiotest::InterruptingCalls calls(fd, 100);
            got = sysio::readWholeInput(path.c_str(), 4000, InputLength::ToItsEnd, &input);
            interrupted = calls.seen().interrupted;
        }
        EXPECT_GT(interrupted, 10);
        expectInput(got, input, {InputRead::Read, 3000, true}, &bytes);
    }
}

// A read that fails is a read error, whatever was read before it.
TEST(ReadErrors, AreReadErrors) {
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(500);
    ASSERT_TRUE(d88test::writeFile(dir.file("input"), bytes));
    const int probe = nextDescriptor();
    ASSERT_GE(probe, 0);
    for (const InputLength length : {InputLength::ToItsEnd, InputLength::WhereItsEndIs}) {
        const sysiotest::InterruptingCalls calls(probe, 64, 200);
        sysio::WholeInput input;
        expectInput(sysio::readWholeInput(dir.file("input").c_str(), kBound, length, &input), input,
                    {InputRead::ReadError, 0, false}, nullptr);
        EXPECT_GT(calls.seen().interrupted, 0);
    }
}

// Where the memory cannot be had, that is the result: a child process
// whose address space is capped reads inputs larger than the cap.
TEST(Memory, LackingIsAResult) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer reserves more address space than the cap allows";
    }
    d88test::ScratchDir dir;
    const std::string large = dir.file("large");
    const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    constexpr int64_t kLarge = int64_t{1} << 31;
    ASSERT_EQ(ftruncate(fd, kLarge), 0);  // sparse: no disk space taken
    close(fd);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit cap{rlim_t{1} << 30, rlim_t{1} << 30};
        if (setrlimit(RLIMIT_AS, &cap) != 0) {
            _exit(10);
        }
        int failures = 0;
        sysio::WholeInput input;
        const InputLength lengths[] = {InputLength::ToItsEnd, InputLength::WhereItsEndIs};
        for (const InputLength length : lengths) {
            if (sysio::readWholeInput(large.c_str(), kLarge, length, &input) !=
                InputRead::NoMemory) {
                ++failures;
            }
        }
        // A device that never ends, with a bound beyond the cap.
        if (sysio::readWholeInput("/dev/zero", kLarge, InputLength::ToItsEnd, &input) !=
            InputRead::NoMemory) {
            ++failures;
        }
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "inputs that were not NoMemory";
}

}  // namespace
