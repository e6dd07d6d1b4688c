// The 64 KiB inputs (65535 bytes, the most a compressed file holds) that
// comp is measured on: what a game disk's compressed files hold.
#pragma once

#include <string>
#include <vector>

#include "d88builder.h"

namespace bench {

struct CompInput {
    std::string name;         // file name in bench/run-tools' image directory
    std::string description;  // for the tables
    d88test::Bytes bytes;
};

// English script text, Shift-JIS script text, binary data with runs and
// repeats (tiles, maps, tables), random bytes; and one byte repeated, the
// input that costs the encoder most (every position starts a back-reference
// of every length).
std::vector<CompInput> compInputs();

}  // namespace bench
