// sample.lz: a short text, compressed by the encoder of comp, for decomp.
#include <string>

#include "lzcompress.h"
#include "samples.h"

namespace {

// Repeated words and two identical 64-dash lines give the encoder long back-references to find, so
// the compressed sample comes out visibly smaller.
const char kSampleText[] =
    "This file came out of a compressed file found on a floppy disk.\n"
    "Repeated words, repeated words and repeated lines shrink well:\n"
    "----------------------------------------------------------------\n"
    "Side A: track 00 sector 01 ... track 00 sector 16\n"
    "Side B: track 01 sector 01 ... track 01 sector 16\n"
    "----------------------------------------------------------------\n"
    "The end.\n";

}  // namespace

bool writeDecompSamples(const std::string& dir) {
    const std::string text = kSampleText;
    // The string stops at the array's terminating zero, so that byte is not compressed; the result
    // is writeFile's success.
    return d88test::writeFile(dir + "/sample.lz",
                              d88test::lzCompressFile(d88test::Bytes(text.begin(), text.end())));
}
