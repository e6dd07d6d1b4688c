#include "optionparser.h"

#include <getopt.h>

#include <string>

namespace d88tools {

namespace {

// getopt_long's value for the long option at `index` of the table: past
// every char, so that it never meets a short option's letter.
constexpr int kLongOptionBase = 0x100;

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const OptionDefinition* table,
                                   int tableSize) {
    ParsedCommandLine parsed;
    // "+": options end at the first operand; ":": a missing value is told
    // apart from an unknown option.
    std::string shortOptions = "+:";
    std::vector<option> longOptions;
    for (int i = 0; i < tableSize; ++i) {
        const OptionDefinition& definition = table[i];
        if (definition.shortName != 0) {
            shortOptions += definition.shortName;
            if (definition.takesValue) {
                shortOptions += ':';
            }
        }
        if (definition.longName != nullptr) {
            longOptions.push_back({definition.longName,
                                   definition.takesValue ? required_argument : no_argument, nullptr,
                                   kLongOptionBase + i});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // With "+" getopt_long permutes nothing, so argv is only read.
    char* const* const words = const_cast<char* const*>(argv);
    opterr = 0;
    optind = 0;  // glibc: start afresh, forgetting any half-read argument
    for (;;) {
        // The argument that the next option is read from: getopt moves
        // optind past a group of short options only once it is read whole.
        const int current = optind == 0 ? 1 : optind;
        const int c = getopt_long(argc, words, shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1) {
            break;
        }
        if (c == '?' || c == ':') {
            parsed.problem = c == '?' ? OptionProblem::UnknownOption : OptionProblem::MissingValue;
            parsed.culprit = argv[current];
            return parsed;
        }
        int index = c - kLongOptionBase;
        if (c < kLongOptionBase) {
            index = 0;
            while (index < tableSize && table[index].shortName != c) {
                ++index;
            }
        }
        parsed.options.push_back(
            {table[index].id, table[index].takesValue ? optarg : nullptr, argv[current]});
    }
    for (int i = optind; i < argc; ++i) {
        parsed.operands.push_back(argv[i]);
    }
    return parsed;
}

}  // namespace d88tools
