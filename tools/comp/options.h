// The command line of comp: comp [OPTION]... INPUT [OUTPUT], and
// comp [OPTION]... --check COMPRESSED INPUT. Options come before the
// operands; the first argument that is not an option, or everything after
// "--", is an operand.
#pragma once

#include <cstdint>

#include "optionparser.h"

namespace comp {

struct Options {
    bool verbose = false;             // -v
    bool limited = false;             // --max-size given ...
    int64_t maxSize = 0;              // ... with this many bytes
    const char* checkPath = nullptr;  // --check COMPRESSED
    const char* input = nullptr;
    const char* output = nullptr;  // none: INPUT is replaced
};

enum class Request { Run, Help, Version, Usage };

enum class UsageProblem { None, UnknownOption, MissingValue, BadMaxSize, NoInput, ExtraOperand };

struct CommandLine {
    Request request = Request::Run;
    Options options;
    // For Request::Usage: what is wrong, and the argument concerned.
    UsageProblem problem = UsageProblem::None;
    const char* culprit = nullptr;
};

// comp's options, in the order of their lines in --help.
extern const d88tools::OptionDefinition kOptionTable[];
extern const int kOptionCount;

// --help and --version answer at once, whatever follows them.
CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace comp
