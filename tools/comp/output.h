// Where comp's result goes: the one call into the family's output policy
// for paths that the user gave (a temporary file beside the target, renamed
// over it; devices, pipes and files the process already holds open for
// writing are written directly; a failure leaves the old file whole).
#pragma once

#include <cstddef>
#include <cstdint>

#include "outputstatus.h"

namespace comp {

// Makes size bytes the whole contents of path.
d88tools::OutputStatus writeResultFile(const char* path, const uint8_t* data, size_t size);

}  // namespace comp
