// The one step of d88put that puts a result in place, in two phases: a
// temporary file is created beside the target, filled and checked by the
// caller, then either committed (synced, given the target's permission bits,
// renamed over the target) or removed. The target is never written
// directly, so it is either wholly replaced or left as it was; the temporary
// file is removed also when SIGINT, SIGTERM or SIGHUP stops the process.
#pragma once

#include <cstdio>
#include <functional>

namespace d88put {

// Fills the temporary file, open for reading and writing at `fd`, and checks
// it; returns 0 to commit it, or the program's status to give up with.
using FillResult = std::function<int(int fd, const char* path)>;

// Returns 0 when the result is in place; the status of `fill` when it gave
// up; 1, with a message naming the target, when the temporary file could not
// be made or put in place. Only a regular file, or a path where nothing is
// yet, is replaced; a symbolic link leads to the file that is replaced.
int replaceWithResult(const char* target, const FillResult& fill, std::FILE* err);

}  // namespace d88put
