/*
 * Turns argv into a CommandLine in two stages. First, the options seen are applied in their order:
 * --help and --version return at once, and a bad --max-size returns a usage request. Only after
 * that are the shared parser's own problems reported, and then the number of operands is checked.
 * Every early return is a Request::Usage line that carries the problem and the argument concerned.
 */
#include "options.h"

#include <iterator>

#include "messages.h"
#include "numberarg.h"

namespace comp {

namespace {

enum OptionId { kVerbose = 1, kMaxSize, kCheck, kHelp, kVersion };

// Larger than any compressed file: a limit beyond it never refuses.
constexpr int64_t kLargestLimit = int64_t{1} << 40;

// The options of a usage line stay at their defaults, since the caller only reports the problem.
CommandLine usage(UsageProblem problem, const char* culprit) {
    CommandLine line;
    line.request = Request::Usage;
    line.problem = problem;
    line.culprit = culprit;
    return line;
}

}  // namespace

const d88tools::OptionDefinition kOptionTable[] = {
    {kVerbose, nullptr, 'v', false, &kHelpVerbose}, {kMaxSize, "max-size", 0, true, &kHelpMaxSize},
    {kCheck, "check", 0, true, &kHelpCheck},        {kHelp, "help", 0, false, &kHelpHelp},
    {kVersion, "version", 0, false, &kHelpVersion},
};
const int kOptionCount = static_cast<int>(std::size(kOptionTable));

CommandLine parseCommandLine(int argc, const char* const* argv) {
    const d88tools::ParsedCommandLine parsed =
        d88tools::parseCommandLine(argc, argv, kOptionTable, kOptionCount);
    CommandLine line;
    Options& options = line.options;
    // In their order, up to a problem: an option before it may answer at once.
    for (const d88tools::OptionSeen& seen : parsed.options) {
        switch (seen.id) {
            case kHelp:
                line.request = Request::Help;
                return line;
            case kVersion:
                line.request = Request::Version;
                return line;
            case kVerbose:
                options.verbose = true;
                break;
            case kMaxSize: {
                // Decimal digits alone; a number too large for the reader
                // is a limit that never refuses.
                int size = 0;
                switch (d88tools::parseWholeNumber(seen.value, &size,
                                                   d88tools::NumberBases::DecimalOnly)) {
                    case d88tools::NumberWord::Read:
                        options.maxSize = size;
                        break;
                    case d88tools::NumberWord::TooLarge:
                        options.maxSize = kLargestLimit;
                        break;
                    case d88tools::NumberWord::NotANumber:
                        return usage(UsageProblem::BadMaxSize, seen.value);
                }
                // Set for both Read and TooLarge, so an oversized number still counts as a limit
                // that was given.
                options.limited = true;
                break;
            }
            case kCheck:
                options.checkPath = seen.value;
                break;
        }
    }
    switch (parsed.problem) {
        case d88tools::OptionProblem::UnknownOption:
            return usage(UsageProblem::UnknownOption, parsed.culprit);
        case d88tools::OptionProblem::MissingValue:
            return usage(UsageProblem::MissingValue, parsed.culprit);
        case d88tools::OptionProblem::None:
            break;
    }
    const int operands = static_cast<int>(parsed.operands.size());
    // With --check the one operand is INPUT, the file the compressed one is compared against, so
    // an OUTPUT is not allowed.
    const int allowed = options.checkPath != nullptr ? 1 : 2;
    if (operands < 1) {
        return usage(UsageProblem::NoInput, nullptr);
    }
    if (operands > allowed) {
        // The culprit is the first operand beyond those allowed: with --check and operands "a b",
        // it is "b".
        return usage(UsageProblem::ExtraOperand, parsed.operands[allowed]);
    }
    options.input = parsed.operands[0];
    // A null output is what Options reads as "INPUT is replaced".
    options.output = operands == 2 ? parsed.operands[1] : nullptr;
    return line;
}

}  // namespace comp
