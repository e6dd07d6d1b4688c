// d88put's options read in-process through its table: every form it
// accepts, the operands after them, and each problem with the argument it
// names. Nothing is printed while they are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "putoptions.h"

namespace {

using d88tools::OptionProblem;

// Turns what readOptions gives back into one line of text. A problem gives "unknown" or "no value"
// with the word it names, and nothing read before that word is shown. Otherwise the set options
// are listed in a fixed order (out, in-place, disk, dry, help, version), then "|", then each
// operand after a space. For example, -o new.d88 g.d88 gives "out=new.d88 | g.d88".
std::string describe(const std::vector<const char*>& words) {
    // The program name fills argv[0], so the words under test start at index 1, as they would from
    // a shell.
    std::vector<const char*> argv{"d88put"};
    argv.insert(argv.end(), words.begin(), words.end());
    const d88put::OptionsRead read =
        d88put::readOptions(static_cast<int>(argv.size()), argv.data());
    switch (read.problem) {
        case OptionProblem::UnknownOption:
            return "unknown " + std::string(read.culprit);
        case OptionProblem::MissingValue:
            return "no value " + std::string(read.culprit);
        case OptionProblem::None:
            break;
    }
    // The fixed order makes each expected text independent of the order the options were typed in.
    // A repeated option shows only the value it ended with, so --disk 2 --disk 3 reads as disk=3.
    const d88put::Options& o = read.options;
    std::string text;
    if (o.output != nullptr) {
        text += "out=" + std::string(o.output) + " ";
    }
    if (o.inPlace) {
        text += "in-place ";
    }
    if (o.disk != nullptr) {
        text += "disk=" + std::string(o.disk) + " ";
    }
    if (o.dryRun) {
        text += "dry ";
    }
    if (o.help) {
        text += "help ";
    }
    if (o.version) {
        text += "version ";
    }
    text += "|";
    for (const char* operand : o.operands) {
        text += " " + std::string(operand);
    }
    return text;
}

TEST(PutOptions, EachCommandLineReadsAsItShould) {
    struct Case {
        std::vector<const char*> words;
        std::string read;
    };
    // The cases show that "--", or any operand, ends the options: after g.d88 the word -n is an
    // operand. A lone "-" is an operand too. A value glued on (-onew.d88, --disk=1) counts like a
    // separate one, and an empty one stays empty. --dry is read as --dry-run, while --d is
    // refused.
    const Case cases[] = {
        {{"g.d88", "title", "a", "f"}, "| g.d88 title a f"},
        {{"-o", "new.d88", "g.d88"}, "out=new.d88 | g.d88"},
        {{"-onew.d88", "g.d88"}, "out=new.d88 | g.d88"},
        {{"-o", "--", "g.d88"}, "out=-- | g.d88"},
        {{"--in-place", "g.d88"}, "in-place | g.d88"},
        {{"--disk", "1", "g.d88"}, "disk=1 | g.d88"},
        {{"--disk=1", "g.d88"}, "disk=1 | g.d88"},
        {{"--disk=", "g.d88"}, "disk= | g.d88"},
        {{"-n", "g.d88"}, "dry | g.d88"},
        {{"--dry-run", "g.d88"}, "dry | g.d88"},
        {{"--dry", "g.d88"}, "dry | g.d88"},
        {{"--help"}, "help |"},
        {{"--version", "x"}, "version | x"},
        {{"--disk", "2", "--disk", "3", "-o", "a", "-o", "b"}, "out=b disk=3 |"},
        {{"--", "-n"}, "| -n"},
        {{"g.d88", "-n"}, "| g.d88 -n"},
        {{"-", "x"}, "| - x"},
        // Every option is read: a problem after --help is told.
        {{"--help", "--force"}, "unknown --force"},
        {{"--force", "g.d88"}, "unknown --force"},
        {{"-nx"}, "unknown -nx"},
        {{"--in-place=yes"}, "unknown --in-place=yes"},
        {{"--d", "g.d88"}, "unknown --d"},
        {{"-o"}, "no value -o"},
        {{"--disk"}, "no value --disk"},
        {{"-n", "--disk"}, "no value --disk"},
    };
    // Rebuilds the command line of the case, so that a failing expectation names the words it came
    // from.
    for (const Case& c : cases) {
        std::string line = "d88put";
        for (const char* word : c.words) {
            line += std::string(" ") + word;
        }
        EXPECT_EQ(describe(c.words), c.read) << line;
    }
}

}  // namespace
