// Preloaded into a program under test (LD_PRELOAD): the program stops itself
// (SIGSTOP) at every fsync, before the file is synced, so that a test sees
// what it has on disk at that moment and can send it a signal there.
#include <dlfcn.h>
#include <signal.h>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    raise(SIGSTOP);
    return real(fd);
}
