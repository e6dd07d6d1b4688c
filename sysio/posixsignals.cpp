// The POSIX side of temporaryfiles.h: the handler and the signal mask.
#include "temporaryfiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace sysio {

namespace {

// The signals that end the process by default and that come in normal use:
// from the terminal, kill, a closed pipe, timers, CPU-time limits.
constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                                SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
constexpr int kSlots = 8;

// Read by the handler: only plain arrays and flags, written while the
// signals are held back.
char recordedPaths[kSlots][PATH_MAX];
volatile sig_atomic_t recorded[kSlots];
int recordedCount = 0;
struct sigaction previousActions[kSignalCount];
struct sigaction previousFileSizeAction;

void removeAndStop(int signal) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (recorded[slot] != 0) {
            ::unlink(recordedPaths[slot]);
        }
    }
    // The default action ends the process once the handler returns and the
    // signal, held back while it runs, is let through again.
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    ::raise(signal);
}

void installHandler() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeAndStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    // One call a signal, the handler set and the one before kept; an ignored
    // signal is put back at once (the signals are held back meanwhile, so
    // none reaches the handler), a tool may replace thousands of files.
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &action, &previousActions[i]);
        if (previousActions[i].sa_handler == SIG_IGN) {
            ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
        }
    }
    // By default a write beyond the file-size limit ends the process, which
    // would leave the file behind; ignored, the write fails with EFBIG and
    // the writer removes it as after any failed write.
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previousFileSizeAction);
}

void restoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
    }
    ::sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
}

}  // namespace

SignalsHeldBack::SignalsHeldBack() {
    static_assert(sizeof(sigset_t) <= sizeof saved_ && alignof(sigset_t) <= 8);
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kStopSignals) {
        sigaddset(&held, signal);
    }
    ::sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

SignalsHeldBack::~SignalsHeldBack() {
    ::sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

int recordTemporaryFile(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX) {
        return -1;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (recorded[slot] == 0) {
            std::memcpy(recordedPaths[slot], path, length + 1);
            recorded[slot] = 1;
            if (recordedCount++ == 0) {
                installHandler();
            }
            return slot;
        }
    }
    return -1;
}

void forgetTemporaryFile(int slot) {
    if (slot < 0 || slot >= kSlots || recorded[slot] == 0) {
        return;
    }
    recorded[slot] = 0;
    if (--recordedCount == 0) {
        restoreHandlers();
    }
}

}  // namespace sysio
