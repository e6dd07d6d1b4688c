// Entry point of comp: everything but the streams lives in the library, so
// that the tests can run the same code in-process.
#include <cstdio>

#include "comptool.h"
#include "textencoding.h"

int main(int argc, char** argv) {
    return comp::runComp(argc, argv, stdout, stderr, comp::compressFile, d88tools::userLocale());
}
