// Temporary files that must not outlive the process when it is stopped by
// SIGINT, SIGTERM or SIGHUP. While any is recorded, a handler for those
// signals removes every recorded file and then ends the process with the
// signal's default action; with none left, the previous handlers are back.
// A signal that was ignored when the first file was recorded stays ignored.
#pragma once

#include <signal.h>

namespace d88tools {

// Holds the three signals back while a temporary file is created, renamed
// or removed, so that the handler never sees a file half recorded.
class SignalsHeldBack {
  public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    sigset_t saved_;
};

// Records a temporary file just created; returns its slot, or -1 when all
// slots are taken or the path is too long (the caller then removes the file).
// Call with the signals held back.
int recordTemporaryFile(const char* path);
// Forgets the file of the slot once it was renamed or removed. Call with the
// signals held back.
void forgetTemporaryFile(int slot);

}  // namespace d88tools
