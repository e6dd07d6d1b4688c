#include "options.h"

#include <cstring>

namespace comp {

namespace {

// Larger than any compressed file: a limit beyond it never refuses.
constexpr int64_t kLargestLimit = int64_t{1} << 40;

// A size in decimal digits and nothing else; larger ones count as the largest.
bool parseSize(const char* text, int64_t& size) {
    if (*text == '\0') {
        return false;
    }
    size = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        size = size * 10 + (*c - '0');
        if (size > kLargestLimit) {
            size = kLargestLimit;
        }
    }
    return true;
}

// The value of an option that takes one: after '=' in the same argument, or
// the next argument. Null when there is none.
const char* optionValue(const char* argument, const char* name, int argc, const char* const* argv,
                        int& next) {
    const size_t length = std::strlen(name);
    if (argument[length] == '=') {
        return argument + length + 1;
    }
    return next < argc ? argv[next++] : nullptr;
}

// Whether argument is the option name, alone or as name=VALUE.
bool isOption(const char* argument, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(argument, name, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

CommandLine usage(UsageProblem problem, const char* culprit) {
    CommandLine line;
    line.request = Request::Usage;
    line.problem = problem;
    line.culprit = culprit;
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    Options& options = line.options;
    int next = 1;
    while (next < argc) {
        const char* const argument = argv[next];
        if (argument[0] != '-' || argument[1] == '\0') {
            break;  // the first operand; "-" alone is one too
        }
        ++next;
        if (std::strcmp(argument, "--") == 0) {
            break;
        }
        if (std::strcmp(argument, "--help") == 0) {
            line.request = Request::Help;
            return line;
        }
        if (std::strcmp(argument, "--version") == 0) {
            line.request = Request::Version;
            return line;
        }
        if (std::strcmp(argument, "-v") == 0) {
            options.verbose = true;
        } else if (isOption(argument, "--max-size")) {
            const char* const value = optionValue(argument, "--max-size", argc, argv, next);
            if (value == nullptr) {
                return usage(UsageProblem::MissingValue, "--max-size");
            }
            if (!parseSize(value, options.maxSize)) {
                return usage(UsageProblem::BadMaxSize, value);
            }
            options.limited = true;
        } else if (isOption(argument, "--check")) {
            options.checkPath = optionValue(argument, "--check", argc, argv, next);
            if (options.checkPath == nullptr) {
                return usage(UsageProblem::MissingValue, "--check");
            }
        } else {
            return usage(UsageProblem::UnknownOption, argument);
        }
    }
    const int operands = argc - next;
    const int allowed = options.checkPath != nullptr ? 1 : 2;
    if (operands < 1) {
        return usage(UsageProblem::NoInput, nullptr);
    }
    if (operands > allowed) {
        return usage(UsageProblem::ExtraOperand, argv[next + allowed]);
    }
    options.input = argv[next];
    options.output = operands == 2 ? argv[next + 1] : nullptr;
    return line;
}

}  // namespace comp
