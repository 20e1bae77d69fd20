// LZ decoder throughput, reported as a ratio to memcpy of the same bytes in the same run.

#include "engine/Lz.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds a 4 MiB synthetic input and its packed form once each, on first use, then times the
// decoder and a plain memcpy into output buffers of the same size. Both benchmarks pass their byte
// counts to the library, the reporter picks the resulting rates out of the finished runs by name,
// and main divides one by the other. Generating and packing happen before the timed loops, so
// neither counts towards a rate.
constexpr uint32_t kSize = 4u << 20;

// Resource-like data: runs of text, repeated records and some noise.
const std::vector<uint8_t>& Original() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d;
        d.reserve(kSize);
        uint32_t x = 1;
        const char* words[] = {"vertex ", "normal ", "texture ", "0.5 ", "-1.25 ", "lamp ", "switch ", "\n"};
        while (d.size() < kSize) {
            x = x * 214013 + 2531011;
            const uint32_t r = (x >> 16) & 0x7FFF;
            if (r % 5 == 0) {
                // Writes the four bytes of x, lowest first, four times over, so even the noise
                // repeats at a distance of 4. The size tests in both inner loops cut the last run
                // short, which makes the result exactly kSize bytes long.
                for (int i = 0; i < 16 && d.size() < kSize; ++i) d.push_back(uint8_t(x >> (i % 4 * 8)));
            } else {
                for (const char* p = words[r % 8]; *p && d.size() < kSize; ++p) d.push_back(uint8_t(*p));
            }
        }
        return d;
    }();
    return data;
}

const std::vector<uint8_t>& Packed() {
    static std::vector<uint8_t> packed = [] {
        const std::vector<uint8_t>& in = Original();
        std::vector<uint8_t> out(LzCompressBound(uint32_t(in.size())));
        // The buffer starts at the compressor's bound and is cut to the size it returns, so
        // packed.size() is the exact input length handed to the decoder.
        out.resize(LzCompress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size())));
        return out;
    }();
    return packed;
}

void BM_LzDecode(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Packed();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        if (!RezDecompress(packed.data(), uint32_t(packed.size()), out.data(), kSize))
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compared after the loop so that the check is not timed; it sees the output of the last
    // iteration.
    if (std::memcmp(out.data(), Original().data(), kSize) != 0) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
    state.counters["packed_ratio"] = double(packed.size()) / kSize;
}
BENCHMARK(BM_LzDecode)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& in = Original();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// Keeps the output bytes per second of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            // A later run with the same name replaces the earlier rate.
            if (it != run.counters.end()) mRates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> mRates;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double lz = reporter.mRates["BM_LzDecode"];
    const double copy = reporter.mRates["BM_Memcpy"];
    // Looking up a missing name yields 0, so the line is left out when a filter skips either
    // benchmark. Rates of 2e9 and 10e9 would print as 2000.0 MB/s and 0.200.
    if (lz > 0 && copy > 0)
        std::printf("LZ decoder: %.1f MB/s output, %.3f of memcpy (%.1f MB/s) on the same bytes\n", lz / 1e6,
                    lz / copy, copy / 1e6);
    benchmark::Shutdown();
    return 0;
}
