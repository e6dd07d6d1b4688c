// Entry point of d88title: everything but the streams and the one image of
// the run lives in the library, so that the tests can run the same code
// in-process.
#include <cstdio>

#include "diskimage.h"
#include "titletool.h"

int main(int argc, char** argv) {
    DiskImage image;
    return d88title::runTitleTool(argc, argv, image, stdout, stderr);
}
