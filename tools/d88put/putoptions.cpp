/*
 * Turns d88put's command line into Options: the shared parser reads argv against the option table
 * below, and each option it reports sets its field in turn. The parser's problem, culprit and
 * operands are passed on as they are, for runPut to act on.
 */
#include "putoptions.h"

#include <iterator>

#include "putmessages.h"

namespace d88put {

namespace {

// Each id ties a row of kOptionTable to its case in the switch of readOptions.
enum OptionId { kOutput = 1, kInPlace, kDisk, kDryRun, kHelp, kVersion };

}  // namespace

const d88tools::OptionDefinition kOptionTable[] = {
    {kOutput, nullptr, 'o', true, &kHelpOutput}, {kInPlace, "in-place", 0, false, &kHelpInPlace},
    {kDisk, "disk", 0, true, &kHelpDisk},        {kDryRun, "dry-run", 'n', false, &kHelpDryRun},
    {kHelp, "help", 0, false, &kHelpHelp},       {kVersion, "version", 0, false, &kHelpVersion},
};
const int kOptionCount = static_cast<int>(std::size(kOptionTable));

OptionsRead readOptions(int argc, const char* const* argv) {
    const d88tools::ParsedCommandLine parsed =
        d88tools::parseCommandLine(argc, argv, kOptionTable, kOptionCount);
    OptionsRead read;
    read.problem = parsed.problem;
    read.culprit = parsed.culprit;
    Options& options = read.options;
    // An option given more than once sets its field each time it is seen, so the last one read
    // wins, for example -o a -o b keeps b.
    for (const d88tools::OptionSeen& seen : parsed.options) {
        switch (seen.id) {
            case kOutput:
                options.output = seen.value;
                break;
            case kInPlace:
                options.inPlace = true;
                break;
            case kDisk:
                options.disk = seen.value;
                break;
            case kDryRun:
                options.dryRun = true;
                break;
            case kHelp:
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
        }
    }
    // Copied even when a problem was found; runPut only reaches the operands when the problem is
    // None.
    options.operands = parsed.operands;
    return read;
}

}  // namespace d88put
