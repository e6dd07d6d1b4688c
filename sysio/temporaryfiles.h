// Temporary files that must not outlive the process when a signal ends it.
// While any is recorded, a handler for every signal that a user or the
// system sends in normal use and whose default action ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGVTALRM, SIGPROF) removes every recorded file and then ends the
// process with the signal's default action; SIGXFSZ is ignored, so that a
// write beyond the file-size limit fails with EFBIG and the caller's own
// error path removes the file. With none left, the previous handlers are
// back. A signal that was ignored when the first file was recorded stays
// ignored. When to make such a file and what to do with it is the callers'
// part (tools/common/replacement.h).
#pragma once

#include <cstdint>

namespace sysio {

// Holds those signals back while a temporary file is created, renamed or
// removed, so that the handler never sees a file half recorded.
class SignalsHeldBack {
  public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    // The signal mask before, in the system's own form (posixsignals.cpp
    // checks that it fits).
    alignas(8) unsigned char saved_[256];
};

// Records a temporary file just created; returns its slot, or -1 when all
// slots are taken or the path is too long (the caller then removes the file).
// Call with the signals held back.
int recordTemporaryFile(const char* path);
// Forgets the file of the slot once it was renamed or removed. Call with the
// signals held back.
void forgetTemporaryFile(int slot);

}  // namespace sysio
