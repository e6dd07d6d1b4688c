// The shared option parser on a table of its own: what it hands back for
// each command line, options in their order, operands, or the problem and
// the argument concerned. Called again and again in one process, as the
// programs' in-process runs do.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "optionparser.h"

namespace {

using d88tools::OptionDefinition;
using d88tools::OptionProblem;

enum { kAll = 1, kName, kLevel, kQuiet };

const OptionDefinition kTable[] = {
    {kAll, "all", 'a', false, nullptr},
    {kName, "name", 'N', true, nullptr},
    {kLevel, "level", 0, true, nullptr},
    {kQuiet, nullptr, 'q', false, nullptr},
};

// What was read, as one line of text: "id=value@argument ..." then
// "| operands" or "! problem culprit".
std::string describe(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"prog"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    const d88tools::ParsedCommandLine parsed = d88tools::parseCommandLine(
        static_cast<int>(argv.size()), argv.data(), kTable, static_cast<int>(std::size(kTable)));
    std::string text;
    for (const d88tools::OptionSeen& seen : parsed.options) {
        text += std::to_string(seen.id);
        if (seen.value != nullptr) {
            text += "=" + std::string(seen.value);
        }
        text += "@" + std::string(seen.argument) + " ";
    }
    switch (parsed.problem) {
        case OptionProblem::None:
            text += "|";
            for (const char* operand : parsed.operands) {
                text += " " + std::string(operand);
            }
            break;
        case OptionProblem::UnknownOption:
            text += "! unknown " + std::string(parsed.culprit);
            break;
        case OptionProblem::MissingValue:
            text += "! no value " + std::string(parsed.culprit);
            break;
    }
    return text;
}

TEST(OptionParser, ReadsEachCommandLineOfTheTable) {
    struct Case {
        std::vector<std::string> words;
        std::string read;
    };
    const Case cases[] = {
        {{}, "|"},
        {{"x", "y"}, "| x y"},
        {{"-a", "x"}, "1@-a | x"},
        {{"--all", "x"}, "1@--all | x"},
        {{"--al", "x"}, "1@--al | x"},
        {{"-N", "v", "x"}, "2=v@-N | x"},
        {{"-Nv", "x"}, "2=v@-Nv | x"},
        {{"--name", "v"}, "2=v@--name |"},
        {{"--name=v", "x"}, "2=v@--name=v | x"},
        {{"--name="}, "2=@--name= |"},
        {{"--name", "-a"}, "2=-a@--name |"},
        {{"--level", "3", "--level=4"}, "3=3@--level 3=4@--level=4 |"},
        {{"-aq", "x"}, "1@-aq 4@-aq | x"},
        {{"-qNv"}, "4@-qNv 2=v@-qNv |"},
        // Options end at the first operand, and at "--"; "-" is an operand.
        {{"x", "-a"}, "| x -a"},
        {{"--", "-a"}, "| -a"},
        {{"-a", "--", "--", "x"}, "1@-a | -- x"},
        {{"-", "-a"}, "| - -a"},
        // Problems: the options before them are kept.
        {{"-a", "-x", "y"}, "1@-a ! unknown -x"},
        {{"-ax"}, "1@-ax ! unknown -ax"},
        {{"--bogus", "-a"}, "! unknown --bogus"},
        {{"--all=1"}, "! unknown --all=1"},
        {{"--names=v"}, "! unknown --names=v"},
        {{"-a", "-N"}, "1@-a ! no value -N"},
        {{"--name"}, "! no value --name"},
        {{"--lev"}, "! no value --lev"},
        {{"-aN"}, "1@-aN ! no value -aN"},
    };
    // Twice, so that what one call leaves in getopt's state cannot reach the next.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            std::string line;
            for (const std::string& word : c.words) {
                line += " " + word;
            }
            EXPECT_EQ(describe(c.words), c.read) << "prog" << line;
        }
    }
}

TEST(OptionParser, AShortenedNameThatFitsTwoOptionsIsUnknown) {
    const OptionDefinition table[] = {
        {1, "dry-run", 0, false, nullptr},
        {2, "disk", 0, true, nullptr},
    };
    const char* argv[] = {"prog", "--d", "x"};
    const d88tools::ParsedCommandLine parsed = d88tools::parseCommandLine(3, argv, table, 2);
    EXPECT_EQ(parsed.problem, OptionProblem::UnknownOption);
    EXPECT_STREQ(parsed.culprit, "--d");
    EXPECT_TRUE(parsed.options.empty());
}

}  // namespace
