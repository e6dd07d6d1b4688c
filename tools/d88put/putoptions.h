// The options of d88put, read before its operands by the shared parser
// (tools/common/optionparser.h): -o OUT or --in-place, --disk N, -n or
// --dry-run, --help, --version. Nothing is printed here: the run words every
// problem.
#pragma once

#include <vector>

#include "optionparser.h"

namespace d88put {

struct Options {
    const char* output = nullptr;  // -o OUT
    bool inPlace = false;
    bool dryRun = false;
    bool help = false;
    bool version = false;
    const char* disk = nullptr;  // --disk N, as given
    std::vector<const char*> operands;
};

struct OptionsRead {
    Options options;
    // An unknown option or one without its value, and the argument concerned.
    d88tools::OptionProblem problem = d88tools::OptionProblem::None;
    const char* culprit = nullptr;
};

// d88put's options, in the order of their lines in --help.
extern const d88tools::OptionDefinition kOptionTable[];
extern const int kOptionCount;

// Every option is read before --help or --version answers: a problem
// anywhere on the command line is told instead.
OptionsRead readOptions(int argc, const char* const* argv);

}  // namespace d88put
