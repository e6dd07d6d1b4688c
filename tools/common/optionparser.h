// The one parser of the command lines of the programs that take options
// (comp, d88put), on getopt_long: each program describes its options in a
// table, and the parser hands back what it found, printing nothing, so that
// the program words every problem itself and the parser is tested alone.
// Options come first: the first operand, or "--", ends them; "-" alone is an
// operand. A long option may be shortened to any unambiguous beginning of its
// name (--dry for --dry-run), and takes its value after '=' or as the next
// argument; a short one takes it in the same argument (-oOUT) or the next,
// and short options without values may share one argument (-nv).
#pragma once

#include <vector>

#include "text.h"

namespace d88tools {

struct OptionDefinition {
    int id;                // the program's name for the option, not 0
    const char* longName;  // without the "--"; null when it has none
    char shortName;        // 0 when it has none
    bool takesValue;
    const Text* helpLine;  // its line of --help, or null
};

enum class OptionProblem { None, UnknownOption, MissingValue };

struct OptionSeen {
    int id;
    const char* value;     // null for an option without value
    const char* argument;  // the argument it was given in
};

struct ParsedCommandLine {
    std::vector<OptionSeen> options;  // in their order; with a problem, those before it
    std::vector<const char*> operands;
    OptionProblem problem = OptionProblem::None;
    // For a problem, the argument concerned: an unknown option as given
    // (the whole of "-nx" or "--in-place=x"), or the option without value.
    const char* culprit = nullptr;
};

// Reads argv[1..argc) against the table. getopt's state is set afresh on
// every call, so that it may be called again and again in one process.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const OptionDefinition* table,
                                   int tableSize);

}  // namespace d88tools
