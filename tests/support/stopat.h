// The moments at which a program under test stops itself while it writes a
// temporary file (the library tests/support/preload/stopat.cpp, preloaded),
// so that a test can send it a signal at each of them.
#pragma once

#include <string>
#include <vector>

#include "runprogram.h"

namespace d88test {

enum class StopAt {
    Created,  // the temporary file just created, empty
    Writing,  // half of the first write into it done
    Sync,     // written whole, before it is synced
    Rename,   // before it is renamed over the target
};

inline constexpr StopAt kEveryStop[] = {StopAt::Created, StopAt::Writing, StopAt::Sync,
                                        StopAt::Rename};

inline const char* stopAtName(StopAt at) {
    switch (at) {
        case StopAt::Created:
            return "created";
        case StopAt::Writing:
            return "writing";
        case StopAt::Sync:
            return "sync";
        case StopAt::Rename:
            return "rename";
    }
    return "";
}

// A signal sent at a moment: every ending signal at every moment, for the
// tests of the programs that replace a file.
struct StopCase {
    int signal;
    StopAt at;
};

inline std::vector<StopCase> everySignalAtEveryMoment() {
    std::vector<StopCase> cases;
    for (const int signal : kEndingSignals) {
        for (const StopAt at : kEveryStop) {
            cases.push_back({signal, at});
        }
    }
    return cases;
}

// The environment of a program that stops itself at that moment, with the
// library at that path preloaded.
inline std::vector<std::string> stopAtEnvironment(const std::string& library, StopAt at) {
    return {"LD_PRELOAD=" + library, std::string("D88TEST_STOP_AT=") + stopAtName(at),
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

}  // namespace d88test
