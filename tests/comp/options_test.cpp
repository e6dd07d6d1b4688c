// comp's command line read in-process through its table of options: every
// form that comp accepts, --help and --version answering at once, and each
// problem with the argument it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

using comp::Request;
using comp::UsageProblem;

std::string orNone(const char* text) {
    return text != nullptr ? text : "-";
}

// What was read, as one line: the request, then for a run the options and
// operands ("v" verbose, "max=N", "check=PATH", "in=…", "out=…"), for a
// problem its number and the argument concerned.
std::string describe(const std::vector<const char*>& words) {
    std::vector<const char*> argv{"comp"};
    argv.insert(argv.end(), words.begin(), words.end());
    const comp::CommandLine line =
        comp::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    switch (line.request) {
        case Request::Help:
            return "help";
        case Request::Version:
            return "version";
        case Request::Usage:
            return "usage " + std::to_string(static_cast<int>(line.problem)) + " " +
                   orNone(line.culprit);
        case Request::Run:
            break;
    }
    const comp::Options& o = line.options;
    std::string text = "run";
    if (o.verbose) {
        text += " v";
    }
    if (o.limited) {
        text += " max=" + std::to_string(o.maxSize);
    }
    if (o.checkPath != nullptr) {
        text += " check=" + std::string(o.checkPath);
    }
    return text + " in=" + orNone(o.input) + " out=" + orNone(o.output);
}

std::string problem(UsageProblem which, const char* culprit) {
    return "usage " + std::to_string(static_cast<int>(which)) + " " + orNone(culprit);
}

TEST(CompOptions, EachCommandLineReadsAsItShould) {
    struct Case {
        std::vector<const char*> words;
        std::string read;
    };
    const Case cases[] = {
        {{"a.txt"}, "run in=a.txt out=-"},
        {{"a.txt", "a.lz"}, "run in=a.txt out=a.lz"},
        {{"-v", "a.txt"}, "run v in=a.txt out=-"},
        {{"--max-size", "8192", "a.txt", "a.lz"}, "run max=8192 in=a.txt out=a.lz"},
        {{"--max-size=8192", "a.txt"}, "run max=8192 in=a.txt out=-"},
        // Decimal digits only: a leading 0 is a zero, not octal.
        {{"--max-size=010", "a.txt"}, "run max=10 in=a.txt out=-"},
        {{"--max-size=0", "a.txt"}, "run max=0 in=a.txt out=-"},
        // Beyond any compressed file: a limit that never refuses.
        {{"--max-size", "99999999999999999999", "a.txt"}, "run max=1099511627776 in=a.txt out=-"},
        {{"--check", "a.lz", "a.txt"}, "run check=a.lz in=a.txt out=-"},
        {{"--check=a.lz", "-v", "a.txt"}, "run v check=a.lz in=a.txt out=-"},
        {{"--", "-v"}, "run in=-v out=-"},
        {{"-", "b"}, "run in=- out=b"},
        {{"a.txt", "-v"}, "run in=a.txt out=-v"},
        {{"--help"}, "help"},
        {{"--version"}, "version"},
        // --help and --version answer at once, whatever follows them.
        {{"--help", "--bogus", "a", "b", "c"}, "help"},
        {{"--version", "--max-size=x"}, "version"},
        {{"-v", "--help", "--check"}, "help"},
        {{"--version", "--help"}, "version"},
        // A problem before them is told.
        {{"--bogus", "--help"}, problem(UsageProblem::UnknownOption, "--bogus")},
        {{"--max-size=x", "--help"}, problem(UsageProblem::BadMaxSize, "x")},
        {{}, problem(UsageProblem::NoInput, nullptr)},
        {{"-v"}, problem(UsageProblem::NoInput, nullptr)},
        {{"--check", "a.lz"}, problem(UsageProblem::NoInput, nullptr)},
        {{"-x", "a.txt"}, problem(UsageProblem::UnknownOption, "-x")},
        {{"-vx", "a.txt"}, problem(UsageProblem::UnknownOption, "-vx")},
        {{"--max-sizes=3", "a.txt"}, problem(UsageProblem::UnknownOption, "--max-sizes=3")},
        {{"--check"}, problem(UsageProblem::MissingValue, "--check")},
        {{"--max-size"}, problem(UsageProblem::MissingValue, "--max-size")},
        {{"--max-size", "-1", "a.txt"}, problem(UsageProblem::BadMaxSize, "-1")},
        {{"--max-size", "0x10", "a.txt"}, problem(UsageProblem::BadMaxSize, "0x10")},
        {{"--max-size=12k", "a.txt"}, problem(UsageProblem::BadMaxSize, "12k")},
        {{"--max-size=", "a.txt"}, problem(UsageProblem::BadMaxSize, "")},
        {{"a.txt", "b.lz", "c.lz"}, problem(UsageProblem::ExtraOperand, "c.lz")},
        {{"--check", "a.lz", "a.txt", "b.lz"}, problem(UsageProblem::ExtraOperand, "b.lz")},
    };
    for (const Case& c : cases) {
        std::string line = "comp";
        for (const char* word : c.words) {
            line += std::string(" ") + word;
        }
        EXPECT_EQ(describe(c.words), c.read) << line;
    }
}

}  // namespace
