// Runs a built program as a separate process in a directory of the test's
// choosing and captures everything it did: status, stdout, stderr, files.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "d88builder.h"

namespace d88test {

// A fresh, empty directory below $TMPDIR (or /tmp), removed with its contents
// when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Every file below the directory, by relative path, with its bytes;
    // directories appear with a trailing '/' and no bytes, and so does
    // anything else that is no regular file (a named pipe is never opened).
    std::map<std::string, Bytes> contents() const;
    // Every entry directly in the directory, by name, as what it is, nothing
    // followed: "file:" and the bytes, "link:" and the target, "dir", "fifo",
    // "socket", "device".
    std::map<std::string, std::string> entries() const;

  private:
    std::string path_;
};

// The signals that a user or the system sends in normal use and whose default
// action ends the process: a program under test gets each at its default,
// and a temporary file of the tools must not outlive any of them.
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                                         SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// An unprivileged user for the child, taken on by a runner that is the
// superuser: the groups first, then the user.
struct RunAs {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> supplementaryGroups;
};

struct RunOptions {
    // Replaces argument 0 (by default the program's path).
    std::optional<std::string> argv0;
    // Starts the program with an argument vector that holds nothing at all.
    bool emptyArgv = false;
    // RLIMIT_FSIZE for the child, in bytes; SIGXFSZ is ignored so that writes
    // beyond it fail with EFBIG instead of killing the process.
    std::optional<long> fileSizeLimit;
    // With fileSizeLimit: SIGXFSZ stays at its default action, which ends the
    // process at its first write beyond the limit unless it sees to that itself.
    bool fileSizeSignalAtDefault = false;
    // RLIMIT_AS for the child, in bytes: memory beyond it cannot be had.
    // Of no use under AddressSanitizer, which reserves far more at start.
    std::optional<long> addressSpaceLimit;
    // The child's environment, NAME=value each; empty by default.
    std::vector<std::string> environment;
    // Run as the superuser, the child loses the capabilities that let it
    // write and search where the permission bits say no (dropped from its
    // bounding set before it starts the program), so that permissions hold
    // for it as for anyone. Status kCannotDropCapabilities when that fails.
    bool obeyPermissions = false;
    // Called whenever the child stops (SIGSTOP); by default it is continued.
    std::function<void(pid_t)> whenStopped;
    // Run as the superuser, the child becomes this user before it starts the
    // program. Status kCannotChangeUser when that fails.
    std::optional<RunAs> runAs;
};

// The status of a child that could not give up its capabilities.
inline constexpr int kCannotDropCapabilities = 125;
// The status of a child that could not become the user of RunOptions::runAs.
inline constexpr int kCannotChangeUser = 124;

struct RunResult {
    pid_t pid = 0;
    int status = -1;  // the exit status (0 to 255), or 1000 + signal number
    std::string out;
    std::string err;
};

// For RunOptions::whenStopped: notes what stands in `dir` then
// (ScratchDir::entries) in *seen, sends `signal` and lets the program go on.
std::function<void(pid_t)> signalWhenStopped(const ScratchDir& dir, int signal,
                                             std::map<std::string, std::string>* seen);

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir, const RunOptions& options = {});

}  // namespace d88test
