// decodeStream on 64 KiB outputs of the three item kinds, in bytes per second
// of output.
#include <benchmark/benchmark.h>

#include <random>

#include "decoder.h"
#include "lzcompress.h"

namespace {

using d88test::Bytes;

constexpr int kOutput = 65535;

// Uniformly random bytes rarely repeat a stretch, so the compressed stream is measured with little
// to match.
Bytes literalHeavy() {
    std::mt19937 random(1);
    Bytes data(kOutput);
    for (uint8_t& b : data) {
        b = static_cast<uint8_t>(random());
    }
    return data;
}

Bytes fillHeavy() {
    std::mt19937 random(2);
    Bytes data;
    while (data.size() < kOutput) {
        // Each run is 64 to 263 copies of one random byte value.
        data.insert(data.end(), 64 + random() % 200, static_cast<uint8_t>(random()));
    }
    data.resize(kOutput);
    return data;
}

Bytes backReferenceHeavy() {
    // Text-like data: words drawn from a small vocabulary, so nearly every
    // stretch repeats one seen within the window.
    static const char* const words[] = {"track ",  "sector ", "disk ", "image ", "file ",
                                        "header ", "record ", "data ", "size ",  "name "};
    std::mt19937 random(3);
    Bytes data;
    while (data.size() < kOutput) {
        const char* w = words[random() % 10];
        data.insert(data.end(), w, w + std::char_traits<char>::length(w));
    }
    data.resize(kOutput);
    return data;
}

// Compression runs once, before timing, and the kHeaderSize-byte file header is stripped so only
// the stream is decoded. The output buffer is allocated once and overwritten on each iteration.
// The result is compared with the input after the loop, so the check is not timed; a mismatch
// marks the benchmark as failed.
void decode(benchmark::State& state, const Bytes& data) {
    const Bytes file = d88test::lzCompressFile(data);
    const Bytes stream(file.begin() + lzformat::kHeaderSize, file.end());
    Bytes output(data.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decomp::decodeStream(stream.data(), output.data(),
                                                      static_cast<int32_t>(data.size()),
                                                      static_cast<int32_t>(stream.size())));
        // Makes the compiler treat the writes into output as observable, so the decode cannot be
        // dropped as dead work.
        benchmark::ClobberMemory();
    }
    if (output != data) {
        state.SkipWithError("decoded bytes differ");
    }
    // The rate counts output bytes per iteration, not compressed bytes; the stream's size is
    // reported separately in stream_bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
}

void BM_DecodeLiteralHeavy(benchmark::State& state) {
    decode(state, literalHeavy());
}
void BM_DecodeFillHeavy(benchmark::State& state) {
    decode(state, fillHeavy());
}
void BM_DecodeBackReferenceHeavy(benchmark::State& state) {
    decode(state, backReferenceHeavy());
}

BENCHMARK(BM_DecodeLiteralHeavy);
BENCHMARK(BM_DecodeFillHeavy);
BENCHMARK(BM_DecodeBackReferenceHeavy);

}  // namespace
