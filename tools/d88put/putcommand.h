// The whole run of d88put, with the console streams handed in so that it can
// be run in-process:
//   d88put [OPTION]... IMAGE sectors DISK TRACK SECTOR FILE
//   d88put [OPTION]... IMAGE dir MODE NAME FILE
//   d88put [OPTION]... IMAGE title NAME FILE
// Options come before the operands (the first operand, or --, ends them):
// -o OUT or --in-place (exactly one, unless -n), --disk N, -n/--dry-run,
// --help, --version.
#pragma once

#include <cstdio>
#include <functional>

#include "textencoding.h"
#include "files.h"

namespace d88put {

// Points where a test can step in; none in the program.
struct PutHooks {
    // After the result was written into the temporary file, before it is checked.
    std::function<void(sysio::FileHandle result)> afterWrite;
    // After the result was checked, before it is renamed into place.
    std::function<void()> beforeCommit;
};

// Returns the exit status: 0 done (or --help, --version, a dry run), 1 a
// refused command line, image, file or target, a result that could not be
// written or put in place, or standard output that could not be written; 2 a
// result that did not read back as planned. The result replaces its target
// through a temporary file (tools/common/replacement.h); warnings go to err,
// after out is flushed. Texts are written in the encoding that `locale`
// names (main() asks the locale; by default Shift-JIS), and a NAME typed in
// its character set also matches the entry of that name in Shift-JIS.
int runPut(int argc, char** argv, std::FILE* out, std::FILE* err, const PutHooks* hooks = nullptr,
           const d88tools::UserLocale& locale = {});

}  // namespace d88put
