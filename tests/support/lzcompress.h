// The product's encoder and decoder of the compressed format on the tests'
// byte vectors, for tests, samples, fuzz seeds and benchmarks.
#pragma once

#include "d88builder.h"

namespace d88test {

// The whole compressed file of data (at most 65535 bytes), as comp writes it.
Bytes lzCompressFile(const Bytes& data);

// What decomp makes of a whole compressed file: the bytes its stream decodes
// to, at most as many as its decoded length.
Bytes lzDecodeFile(const Bytes& file);

}  // namespace d88test
