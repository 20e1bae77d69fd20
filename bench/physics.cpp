// The ball physics on a generated table (floor, walls, inlane guides, two flippers, slingshots and
// pop bumpers) with 1, 3, 6 and 10 balls in play and the flippers flipping: ball-seconds
// simulated per host second, and the physics time of one 16 ms frame (median and 99th
// percentile). Target: 10 balls under 250 us a frame on one core.

#include "../tests/support/PhysicsPlayfield.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace physics_playfield;

int Mute(RSID, uint32_t) {
    return 1;
}

void BM_PhysicsFrame(benchmark::State& state) {
    const int balls = int(state.range(0));
    Playfield field;
    TableSound_SetResourcePlayer(Mute);
    RandomSeed(2024);
    BuildArcade(field, balls);
    int frame = 0;
    for (; frame < 300; ++frame) PlayArcade(field, frame); // the balls spread over the table

    std::vector<double> frameUs;
    frameUs.reserve(1 << 16);
    double totalSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlayArcade(field, frame++);
        const auto end = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(end - start).count();
        frameUs.push_back(us);
        totalSeconds += us * 1e-6;
    }
    std::sort(frameUs.begin(), frameUs.end());
    const size_t n = frameUs.size();
    state.counters["balls"] = double(balls);
    state.counters["median_us"] = n ? frameUs[n / 2] : 0.0;
    state.counters["p99_us"] = n ? frameUs[std::min(n - 1, size_t(double(n) * 0.99))] : 0.0;
    state.counters["ball_s_per_s"] =
        totalSeconds > 0.0 ? double(balls) * 0.016 * double(n) / totalSeconds : 0.0;
    TableSound_SetResourcePlayer(nullptr);
}
BENCHMARK(BM_PhysicsFrame)->Arg(1)->Arg(3)->Arg(6)->Arg(10)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
