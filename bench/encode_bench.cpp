// The encoder in-process on the 64 KiB inputs of bench/run-tools, in bytes of
// input per second, with the compressed sizes beside those of the greedy
// parse.
#include <benchmark/benchmark.h>

#include "compinputs.h"
#include "encoder.h"
#include "greedyparse.h"

namespace {

// Each iteration compresses into the same ByteBuffer, so after the loop it holds the last result,
// whose size is reported. The greedy baseline is computed once, outside the timed loop.
void encode(benchmark::State& state, const bench::CompInput& input) {
    const d88test::Bytes& data = input.bytes;
    comp::ByteBuffer file;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            comp::compressFile(data.data(), static_cast<int32_t>(data.size()), file));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size);
    state.counters["greedy_bytes"] = static_cast<double>(bench::greedyCompressFile(data).size());
}

// The function-local static generates the inputs once, on first use, and shares them among all the
// benchmarks.
const std::vector<bench::CompInput>& inputs() {
    static const std::vector<bench::CompInput> all = bench::compInputs();
    return all;
}

void BM_EncodeText(benchmark::State& state) {
    // Indices follow the order of compInputs(): 0 text, 1 Shift-JIS, 2 runs, 3 random.
    encode(state, inputs()[0]);
}
void BM_EncodeShiftJisText(benchmark::State& state) {
    encode(state, inputs()[1]);
}
void BM_EncodeBinaryWithRuns(benchmark::State& state) {
    encode(state, inputs()[2]);
}
void BM_EncodeRandom(benchmark::State& state) {
    encode(state, inputs()[3]);
}

BENCHMARK(BM_EncodeText);
BENCHMARK(BM_EncodeShiftJisText);
BENCHMARK(BM_EncodeBinaryWithRuns);
BENCHMARK(BM_EncodeRandom);

}  // namespace
