// Entry point of d88put: everything but the streams lives in the library, so
// that the tests can run the same code in-process.
#include <cstdio>

#include "putcommand.h"
#include "textencoding.h"

int main(int argc, char** argv) {
    return d88put::runPut(argc, argv, stdout, stderr, nullptr, d88tools::userLocale());
}
