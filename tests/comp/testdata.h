// Inputs for the encoder's tests: random bytes over an alphabet of any size,
// data shaped like what the format is made for, English and Shift-JIS text.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "d88builder.h"

namespace comptest {

using d88test::Bytes;

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// size bytes drawn from the first `letters` values after `first`.
inline Bytes randomBytes(std::mt19937& random, size_t size, unsigned letters = 256,
                         uint8_t first = 0) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(first + random() % letters);
    }
    return bytes;
}

// Copies of earlier stretches, runs of one byte and random literals, mixed
// at random.
inline Bytes structuredData(uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    Bytes data;
    while (data.size() < size) {
        const uint32_t choice = random() % 10;
        if (data.size() >= 18 && choice < 5) {
            const size_t length = 3 + random() % 16;
            const size_t distance = 1 + random() % std::min<size_t>(4095, data.size());
            for (size_t i = 0; i < length; ++i) {
                data.push_back(data[data.size() - distance]);
            }
        } else if (choice < 6) {
            data.insert(data.end(), random() % 200, static_cast<uint8_t>(random()));
        } else {
            const Bytes literals = randomBytes(random, 1 + random() % 40);
            data.insert(data.end(), literals.begin(), literals.end());
        }
    }
    data.resize(size);
    return data;
}

// Sentences of a game's script, in the order a random walk picks them.
Bytes englishText(uint32_t seed, size_t size);
Bytes shiftJisText(uint32_t seed, size_t size);

}  // namespace comptest
