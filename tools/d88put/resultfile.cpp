/*
 * Puts a result in place in two phases. The target is resolved to the regular file it names
 * (through its links), and an exclusive temporary file is created in that file's directory. While
 * the temporary file exists, its path sits in a static buffer, and handlers for SIGINT, SIGTERM
 * and SIGHUP unlink it and then re-raise the signal. The caller's fill writes and checks the
 * temporary file. Then it is either committed (owner, mode, fsync, rename over the target) or
 * unlinked. Signals are blocked whenever the path is recorded, renamed, removed or forgotten, so
 * the handler always sees a consistent state.
 */
#include "resultfile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "putmessages.h"
#include "warning.h"

namespace d88put {

namespace {

// The temporary file that a stopping signal removes.
char pendingPath[PATH_MAX];
// Set only after pendingPath is fully written, and cleared only after the handlers are restored,
// so the handler never unlinks a partial path.
volatile sig_atomic_t pendingRecorded = 0;

constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installed without SA_NODEFER, so the signal stays blocked while this runs. The raise is
// delivered on return under the default action, and the process ends by that signal as it would
// have without the handler.
extern "C" void removePendingAndStop(int signal) {
    if (pendingRecorded != 0) {
        ::unlink(pendingPath);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Holds the stopping signals back while the temporary file is created,
// recorded, renamed or removed, so that the handler never sees half of it.
class SignalsHeldBack {
  public:
    // The previous mask is saved and restored, so a nested hold leaves the outer hold in force.
    SignalsHeldBack() {
        sigset_t all;
        ::sigemptyset(&all);
        for (const int s : kStoppingSignals) {
            ::sigaddset(&all, s);
        }
        ::sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    sigset_t saved_;
};

// While it lives, a stopping signal removes the temporary file; a signal
// that was ignored stays ignored.
class RemovedOnSignal {
  public:
    explicit RemovedOnSignal(const std::string& path) {
        path.copy(pendingPath, sizeof pendingPath - 1);
        pendingPath[path.size()] = '\0';
        pendingRecorded = 1;
        // A signal that was ignored, such as SIGHUP under nohup, keeps SIG_IGN rather than gaining
        // the handler.
        for (int i = 0; i < 3; ++i) {
            struct sigaction handler {};
            handler.sa_handler = removePendingAndStop;
            ::sigemptyset(&handler.sa_mask);
            ::sigaction(kStoppingSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN) {
                ::sigaction(kStoppingSignals[i], &handler, nullptr);
            }
        }
    }
    // Restores the saved actions before clearing the flag; callers run this with the signals held
    // back.
    ~RemovedOnSignal() {
        for (int i = 0; i < 3; ++i) {
            ::sigaction(kStoppingSignals[i], &previous_[i], nullptr);
        }
        pendingRecorded = 0;
    }
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  private:
    struct sigaction previous_[3];
};

// Examples: "a/b/c" gives "a/b", "c" gives ".", "/c" gives "/".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that is replaced: the target, or the file its links lead to.
bool replacedFile(const char* target, std::string* replaced, struct stat* existing, bool* exists,
                  std::FILE* err) {
    struct stat link {};
    // Only ENOENT means a new file at the target's own path; any other lstat failure is a write
    // failure.
    if (::lstat(target, &link) != 0) {
        if (errno != ENOENT) {
            d88tools::warn(err, kOutputWriteFailed, target);
            return false;
        }
        *exists = false;
        *replaced = target;
        return true;
    }
    char resolved[PATH_MAX];
    // stat and realpath follow links, so the rename replaces the file the link leads to and leaves
    // the link itself in place.
    if (::stat(target, existing) != 0 || !S_ISREG(existing->st_mode) ||
        ::realpath(target, resolved) == nullptr) {
        d88tools::warn(err, kOutputNotRegular, target);
        return false;
    }
    *exists = true;
    *replaced = resolved;
    return true;
}

// The temporary file sits in the replaced file's directory, so the rename stays within one
// filesystem. O_EXCL never reuses an existing file. Only EEXIST moves on to the next of 100 names;
// any other error returns -1 at once.
int createTemporary(const std::string& directory, std::string* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = directory + "/.d88put-" + std::to_string(::getpid()) + "-" +
                std::to_string(attempt) + ".tmp";
        const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// umask can only be read by setting it, so it is put back at once. For example, a mask of 022
// gives 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool commit(int fd, const std::string& temporary, const std::string& replaced,
            const struct stat* existing) {
    if (existing != nullptr) {
        // Owner first: changing it may clear the set-ID bits that the mode restores.
        if (::geteuid() == 0) {
            (void)::fchown(fd, existing->st_uid, existing->st_gid);
        }
        // The mask 07777 keeps the set-ID and sticky bits as well as the permission bits.
        if (::fchmod(fd, existing->st_mode & 07777) != 0) {
            return false;
        }
    } else if (::fchmod(fd, newFileMode()) != 0) {
        return false;
    }
    // The data is synced before the rename, so the target's name never points at data that has not
    // reached the disk.
    if (::fsync(fd) != 0) {
        return false;
    }
    const SignalsHeldBack held;
    return ::rename(temporary.c_str(), replaced.c_str()) == 0;
}

}  // namespace

int replaceWithResult(const char* target, const FillResult& fill, std::FILE* err) {
    std::string replaced;
    struct stat existing {};
    bool exists = false;
    if (!replacedFile(target, &replaced, &existing, &exists, err)) {
        return 1;
    }
    std::string temporary;
    int fd = -1;
    std::unique_ptr<RemovedOnSignal> removal;
    {
        // Creation and recording happen under one hold, so a signal never finds the file created
        // but not yet recorded.
        const SignalsHeldBack held;
        fd = createTemporary(directoryOf(replaced), &temporary);
        if (fd < 0) {
            d88tools::warn(err, kOutputWriteFailed, target);
            return 1;
        }
        removal = std::make_unique<RemovedOnSignal>(temporary);
    }
    int status = fill(fd, temporary.c_str());
    // Commit runs only when fill returned 0. A nonzero status from fill is returned unchanged, and
    // the temporary file is unlinked below.
    if (status == 0 && !commit(fd, temporary, replaced, exists ? &existing : nullptr)) {
        d88tools::warn(err, kOutputWriteFailed, target);
        status = 1;
    }
    ::close(fd);
    if (status != 0) {
        const SignalsHeldBack held;
        ::unlink(temporary.c_str());
    }
    {
        const SignalsHeldBack held;
        removal.reset();
    }
    return status;
}

}  // namespace d88put
