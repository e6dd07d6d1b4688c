// The greedy parse that the project used before it had an encoder of its
// own, kept as the baseline that comp's sizes are compared with. At every
// position: a fill run where a run of one byte is at least 3 long and no
// shorter than the longest back-reference found, else that back-reference
// (sought among 256 earlier places with the same three bytes, through a hash
// of them), else one more literal byte.
#pragma once

#include <cstdint>
#include <vector>

#include "lzstream.h"

namespace bench {

using d88test::Bytes;
using d88test::LzItem;

std::vector<LzItem> greedyParse(const Bytes& data);

// The whole compressed file of the greedy parse; data holds at most 65535
// bytes.
Bytes greedyCompressFile(const Bytes& data);

}  // namespace bench
