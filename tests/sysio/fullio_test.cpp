// Reading and writing in full: the layer goes on after calls that a signal
// interrupted (EINTR) and after calls that moved fewer bytes than asked,
// and stops at the end of a file or a failure, telling which.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "casename.h"
#include "d88builder.h"
#include "files.h"
#include "interruptions.h"
#include "runprogram.h"

namespace {

using d88test::Bytes;

// Byte i is i*37 plus i/251, cut to eight bits, so the sequence does not repeat every 256 bytes:
// byte 0 is 0 but byte 256 is 1, and a read from the wrong offset shows in the comparison.
Bytes pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 251);
    }
    return bytes;
}

sysio::FileHandle handleOf(int fd) {
    return {fd};
}

// A pipe whose writing end got `bytes` and was closed.
int pipeHolding(const Bytes& bytes) {
    // Every byte is written before anyone reads, so the count must fit in the pipe's buffer (at
    // most 1000 bytes here). Closing the writing end lets a reader meet the end after those bytes.
    // Returns -1, with both ends closed, when the pipe or the write fails.
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const bool written =
        write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(ends[1]);
    if (!written) {
        close(ends[0]);
        return -1;
    }
    return ends[0];
}

// Each case reads a pipe that holds `held` bytes, asking for `asked`.
struct PipeCase {
    // held is the number of bytes put in the pipe, asked is the count handed to readInFull, and
    // step is the most bytes each call that is not interrupted may move.
    size_t held;
    int64_t asked;
    size_t step;
};

class ReadInFull : public ::testing::TestWithParam<PipeCase> {};

TEST_P(ReadInFull, GoesOnThroughInterruptionsAndShortReadsToTheEnd) {
    const PipeCase c = GetParam();
    const Bytes held = pattern(c.held);
    const int fd = pipeHolding(held);
    ASSERT_GE(fd, 0);
    // One byte past `asked`, set to 0xEE, catches a read that writes beyond the count.
    std::vector<uint8_t> buffer(static_cast<size_t>(c.asked) + 1, 0xEE);
    bool failed = false;
    int64_t got = 0;
    int interrupted = 0;
    {
        // The inner block ends the interruptions before close and the checks run; seen() must be
        // read while calls still lives.
        const sysiotest::InterruptingCalls calls(fd, c.step);
        got = sysio::readInFull(handleOf(fd), buffer.data(), c.asked, &failed);
        interrupted = calls.seen().interrupted;
    }
    close(fd);
    // For {1000, 4096, 5} the pipe ends first, giving 1000; for {10, 0, 3} nothing is asked,
    // giving 0.
    const int64_t expected = std::min<int64_t>(c.asked, static_cast<int64_t>(c.held));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(failed) << "the end of a pipe is no failure";
    EXPECT_TRUE(std::equal(held.begin(), held.begin() + expected, buffer.begin()));
    EXPECT_EQ(buffer[static_cast<size_t>(c.asked)], 0xEE) << "nothing beyond what was asked";
    // When nothing is asked, no call meets the interruptions, which leave zero-byte calls alone.
    // An empty pipe is still interrupted, because the first call on the descriptor always fails
    // with EINTR.
    if (c.asked > 0) {
        EXPECT_GT(interrupted, 0) << "the case must meet interruptions to test them";
    }
}

INSTANTIATE_TEST_SUITE_P(Sysio, ReadInFull,
                         ::testing::Values(PipeCase{1000, 1000, 3},  // exactly what is there
                                           PipeCase{1000, 999, 7},   // less than is there
                                           PipeCase{1000, 4096, 5},  // beyond the end
                                           PipeCase{0, 16, 3},       // an empty pipe
                                           PipeCase{10, 0, 3},       // nothing asked
                                           PipeCase{1, 1, 1}),       // one byte
                         d88test::CaseNumber());

// Asking 3000 bytes of a 5000-byte file from offset 2500 leaves only 2500 to read, in steps of 64,
// and the descriptor's own position must stay at 0.
TEST(ReadInFullAt, ReadsAtThePositionThroughInterruptionsAndLeavesThePositionAlone) {
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(5000);
    ASSERT_TRUE(d88test::writeFile(dir.file("f"), bytes));
    const int fd = open(dir.file("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Bytes buffer(3000);
    bool failed = false;
    int64_t got = 0;
    {
        const sysiotest::InterruptingCalls calls(fd, 64);
        got = sysio::readInFullAt(handleOf(fd), 2500, buffer.data(), 3000, &failed);
    }
    EXPECT_EQ(got, 2500) << "the file ends 2500 bytes on";
    EXPECT_FALSE(failed);
    EXPECT_TRUE(std::equal(bytes.begin() + 2500, bytes.end(), buffer.begin()));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    close(fd);
}

// Reads of at most 4 bytes reach 40 after ten transfers, and every read after that fails with EIO.
// Both ways of reading must return the 40 and set failed.
TEST(ReadInFull, StopsAtAFailureAndSaysSoKeepingWhatWasRead) {
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(100);
    ASSERT_TRUE(d88test::writeFile(dir.file("f"), bytes));
    for (const bool positional : {false, true}) {
        SCOPED_TRACE(positional ? "at a position" : "at the file's position");
        const int fd = open(dir.file("f").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        Bytes buffer(100, 0);
        bool failed = false;
        int64_t got = 0;
        {
            const sysiotest::InterruptingCalls calls(fd, 4, 40);
            got = positional ? sysio::readInFullAt(handleOf(fd), 0, buffer.data(), 100, &failed)
                             : sysio::readInFull(handleOf(fd), buffer.data(), 100, &failed);
        }
        close(fd);
        EXPECT_EQ(got, 40);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 40, buffer.begin()));
    }
}

TEST(WriteInFull, WritesEveryByteThroughInterruptionsAndShortWrites) {
    d88test::ScratchDir dir;
    const Bytes bytes = pattern(10000);
    // O_EXCL makes sure the file is new, so no old bytes can pass for written ones.
    const int fd = open(dir.file("out").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    int interrupted = 0;
    {
        const sysiotest::InterruptingCalls calls(fd, 333);
        EXPECT_TRUE(sysio::writeInFull(handleOf(fd), bytes.data(), bytes.size()));
        // At a position: the middle written again with other bytes.
        const Bytes middle(1000, 0x5A);
        // Overwrites bytes 4000 to 4999; the file's position, left at 10000 by the first write,
        // must not move.
        EXPECT_TRUE(sysio::writeInFullAt(handleOf(fd), 4000, middle.data(), middle.size()));
        interrupted = calls.seen().interrupted;
    }
    EXPECT_GT(interrupted, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 10000) << "writeInFullAt leaves the position alone";
    close(fd);
    Bytes expected = bytes;
    std::fill(expected.begin() + 4000, expected.begin() + 5000, 0x5A);
    EXPECT_EQ(d88test::readFile(dir.file("out")), expected);
}

TEST(WriteInFull, AFailedWriteIsFalse) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[1]);
    // A descriptor open only for reading cannot be written.
    const uint8_t byte = 1;
    EXPECT_FALSE(sysio::writeInFull(handleOf(ends[0]), &byte, 1));
    // A pipe has no position either, so the positional write fails whichever reason is met first.
    EXPECT_FALSE(sysio::writeInFullAt(handleOf(ends[0]), 0, &byte, 1));
    close(ends[0]);
}

}  // namespace
