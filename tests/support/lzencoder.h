// A greedy encoder of the compressed format for tests, benchmarks and samples.
#pragma once

#include <cstdint>
#include <vector>

#include "lzstream.h"

namespace d88test {

// A greedy parse of data into items: fill runs for runs of one byte, the
// longest back-reference within reach, literal runs for the rest.
std::vector<LzItem> lzParse(const Bytes& data);

// The stream of data, and the whole compressed file (header and stream);
// data may hold at most 65535 bytes.
Bytes lzCompressStream(const Bytes& data);
Bytes lzCompressFile(const Bytes& data);

}  // namespace d88test
