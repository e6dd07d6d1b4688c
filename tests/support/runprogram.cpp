/*
 * Runs a program in a forked child and collects what it did. The child reads /dev/null, writes
 * stdout and stderr into files of a private ScratchDir and enters the working directory. It then
 * applies the RunOptions limits, signal settings, capabilities and user, and execs with only the
 * given environment. The parent waits, hands each stop to whenStopped, and reads the output back
 * before that directory goes. ScratchDir also serves tests directly, listing a tree by contents or
 * by entry type.
 */
#include "runprogram.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>

namespace d88test {

namespace fs = std::filesystem;

namespace {

std::string tempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
}

// An unreadable or missing file gives an empty string, which cannot be told apart from an empty
// file.
std::string slurp(const std::string& path) {
    const auto bytes = readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer that then
    // holds the real path.
    std::string pattern = tempRoot() + "/d88test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Tests may leave read-only directories behind; make them removable.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    // The iterator never visits path_ itself, so the root gets owner rights here. Every error goes
    // into ec and is never thrown, so a destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::map<std::string, Bytes> ScratchDir::contents() const {
    std::map<std::string, Bytes> all;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        const std::string rel = fs::relative(entry.path(), path_).string();
        // The trailing '/' keeps a directory apart from a file of the same name. Other types get
        // empty bytes and are never opened.
        if (entry.is_directory()) {
            all[rel + "/"] = {};
        } else if (entry.is_regular_file()) {
            all[rel] = readFile(entry.path().string()).value_or(Bytes{});
        } else {
            all[rel] = {};
        }
    }
    return all;
}

std::map<std::string, std::string> ScratchDir::entries() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(path_)) {
        const std::string name = entry.path().filename().string();
        // symlink_status reports a link as a link instead of following it.
        const fs::file_status status = entry.symlink_status();
        switch (status.type()) {
            case fs::file_type::regular: {
                const Bytes bytes = readFile(entry.path().string()).value_or(Bytes{});
                all[name] = "file:" + std::string(bytes.begin(), bytes.end());
                break;
            }
            case fs::file_type::symlink:
                all[name] = "link:" + fs::read_symlink(entry.path()).string();
                break;
            case fs::file_type::directory:
                all[name] = "dir";
                break;
            case fs::file_type::fifo:
                all[name] = "fifo";
                break;
            case fs::file_type::socket:
                all[name] = "socket";
                break;
            // Block and character devices, and any other type, land here.
            default:
                all[name] = "device";
                break;
        }
    }
    return all;
}

std::function<void(pid_t)> signalWhenStopped(const ScratchDir& dir, int signal,
                                             std::map<std::string, std::string>* seen) {
    // Dir is captured by reference, so the ScratchDir and *seen must outlive every call. SIGCONT
    // follows the signal because a stopped process does not act on it until continued.
    return [&dir, signal, seen](pid_t pid) {
        *seen = dir.entries();
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
    };
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir, const RunOptions& options) {
    // The output files are read back before capture is destroyed at return.
    ScratchDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");

    std::vector<std::string> words;
    // With emptyArgv, argv holds only the terminating null pointer.
    if (!options.emptyArgv) {
        words.push_back(options.argv0.value_or(program));
        words.insert(words.end(), args.begin(), args.end());
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    // The copy gives writable char pointers for execve. Both vectors are built before fork and
    // must stay alive until the exec.
    std::vector<std::string> variables = options.environment;
    std::vector<char*> env;
    for (std::string& v : variables) {
        env.push_back(v.data());
    }
    env.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any failed redirection or chdir exits with 127, the same status as a failed execve.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(workingDir.c_str()) != 0) {
            _exit(127);
        }
        if (options.fileSizeLimit) {
            signal(SIGXFSZ, options.fileSizeSignalAtDefault ? SIG_DFL : SIG_IGN);
            // The soft and hard limits are equal, so the child cannot raise its limit again.
            const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                               static_cast<rlim_t>(*options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A test runner started in the background may ignore or block these;
        // the programs under test get them as a user's shell would give them.
        sigset_t ending;
        sigemptyset(&ending);
        for (const int stop : kEndingSignals) {
            signal(stop, SIG_DFL);
            sigaddset(&ending, stop);
        }
        sigprocmask(SIG_UNBLOCK, &ending, nullptr);
        // A program ended by a signal that dumps core (SIGQUIT, SIGXCPU,
        // SIGXFSZ) leaves no core file among the files a test looks at.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (options.addressSpaceLimit) {
            const rlimit limit{static_cast<rlim_t>(*options.addressSpaceLimit),
                               static_cast<rlim_t>(*options.addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // Without an effective uid of 0, the drop is skipped and no error is reported.
        if (options.obeyPermissions && geteuid() == 0) {
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
                    _exit(kCannotDropCapabilities);
                }
            }
        }
        if (options.runAs && geteuid() == 0) {
            const RunAs& user = *options.runAs;
            // Groups first, then gid, then uid: once setuid drops root, the other two calls would
            // fail.
            if (setgroups(user.supplementaryGroups.size(), user.supplementaryGroups.data()) != 0 ||
                setgid(user.gid) != 0 || setuid(user.uid) != 0) {
                _exit(kCannotChangeUser);
            }
        }
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
    int wstatus = 0;
    for (;;) {
        // WUNTRACED reports stops as well as exits. The loop retries on EINTR and ends only on an
        // exit or a death by signal.
        if (waitpid(pid, &wstatus, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("waitpid failed");
        }
        if (!WIFSTOPPED(wstatus)) {
            break;
        }
        if (options.whenStopped) {
            options.whenStopped(pid);
        } else {
            kill(pid, SIGCONT);
        }
    }
    RunResult result;
    result.pid = pid;
    // For example, exit 3 gives 3, and death by SIGTERM (15) gives 1015.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1000 + WTERMSIG(wstatus);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

}  // namespace d88test
