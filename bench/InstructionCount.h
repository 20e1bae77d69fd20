#pragma once

// The emulation benchmarks' main. Run with --count=NAME:UNITS, a program sets up the machine of
// its counted run NAME, runs UNITS units of its work (a unit is what one benchmark iteration
// runs), prints the emulated instructions that took and exits; bench/instructions.py runs that
// under callgrind at two lengths and divides the difference of the host instructions by the
// difference of the emulated ones, so the start-up cancels out. Without --count the program runs
// its benchmarks as usual.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "emu/core/EmuHW.h"
#include "emu/cpu/CpuInstructions.h"

struct BenchCountedRun {
    const char* name;
    void (*run)(int64_t units); // sets up, runs the units, tears down
};

// The loop of a machine's benchmark: EmuHW.Step, each one frame of machine time (1/60 s), and the
// emulated seconds per host second as its times-real-time counter.
inline void BenchMachine_Steps(benchmark::State& state) {
    for (auto _ : state) EmuHW.Step();
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}

inline int BenchCounted_Main(int argc, char** argv, std::initializer_list<BenchCountedRun> runs) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--count=", 8) != 0) continue;
        const char* spec = argv[i] + 8;
        const char* colon = std::strchr(spec, ':');
        if (colon == nullptr) {
            std::fprintf(stderr, "--count wants NAME:UNITS\n");
            return 2;
        }
        const int64_t units = std::strtoll(colon + 1, nullptr, 10);
        for (const BenchCountedRun& r : runs) {
            if (std::strlen(r.name) != static_cast<size_t>(colon - spec) ||
                std::strncmp(r.name, spec, static_cast<size_t>(colon - spec)) != 0)
                continue;
            const uint64_t before = EmuCpu_Instructions;
            r.run(units);
            std::printf("emulated_instructions %llu\n",
                        static_cast<unsigned long long>(EmuCpu_Instructions - before));
            return 0;
        }
        std::fprintf(stderr, "no counted run named %.*s\n", static_cast<int>(colon - spec), spec);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
