// Particle systems per frame: the manager's update of test systems built from a definition with
// a box generator, a bouncing box container, forces and two control points, and the camera-path
// step of a looping path.

#include "engine/CPCHeapManager.h"
#include "engine/Random.h"
#include "scene/CCameraPath.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "scene/TestParticleSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Sets up and times two per-frame updates outside any game. Definition fills the global
// gParticleDefinition, and the manager benchmark reads it back to construct its systems, so it has
// to run first. Those systems go to the shared manager, whose Update is the timed work. The camera
// benchmark keeps its path and progress in locals. Setup stays outside both timed loops.
void Definition(int32_t count) {
    ParticleSystemDefinition& d = gParticleDefinition;
    // Clears the whole global, so a field not set below can't keep a value from an earlier run.
    d = {};
    d.particleCount = count;
    d.generatorType = kDomainBox;
    d.containerType = kDomainBox;
    const float generator[6] = {-5, 5, -5, 5, 5, 0};
    const float container[6] = {-50, 50, -50, 50, 80, 0};
    for (int k = 0; k < 6; ++k) d.generatorParams[k] = generator[k], d.containerParams[k] = container[k];
    d.containerBounce = 1;
    d.autoRespawnParticles = 1;
    d.alpha = 255.0f;
    d.size = 2.0f;
    d.alphaRateMin = -2.0f, d.alphaRateMax = -0.5f;
    d.lifeMin = 50, d.lifeMax = 200;
    d.gravity = 0.3f;
    d.initialVelocity[0] = -2, d.initialVelocity[1] = 2, d.initialVelocity[2] = -2, d.initialVelocity[3] = 2;
    d.initialVelocity[4] = 1, d.initialVelocity[5] = 6;
    d.changeInVelocity[0] = -0.1f, d.changeInVelocity[1] = 0.1f;
    d.controlPoints[0] = {10, 0, 20, 15, 30};
    d.controlPoints[1] = {-10, 0, 20, 15, -30};
    d.growFrames = 10, d.shrinkFrames = 40;
    d.initialRotationMax = 360.0f, d.changeInRotationMin = -4.0f, d.changeInRotationMax = 4.0f;
}

void BM_ParticleManagerUpdate(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    RandomSeed(1);
    const int systems = static_cast<int>(state.range(0));
    const int32_t perSystem = static_cast<int32_t>(state.range(1));
    Definition(perSystem);
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    // The library may call this function several times while it settles the iteration count;
    // systems left in the shared manager would add to the load.
    manager->DeleteAll();
    const ParticleSystemDefinition& d = gParticleDefinition;
    for (int k = 0; k < systems; ++k)
        manager->AddSystem(new TestParticleSystem(d.particleCount, d.generatorParams, d.generatorType,
                                                  d.containerParams, d.containerType));
    for (auto _ : state) {
        manager->Update();
        benchmark::ClobberMemory();
    }
    // An item is one particle in one update: 16 systems of 500 count 8000 per iteration.
    state.SetItemsProcessed(state.iterations() * systems * perSystem);
    state.counters["particles"] = static_cast<double>(systems) * perSystem;
    manager->DeleteAll();
}
BENCHMARK(BM_ParticleManagerUpdate)->Args({1, 1000})->Args({16, 500})->Args({64, 256});

void BM_CameraPathUpdate(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    CCameraPath path;
    const int n = 30;
    std::vector<CVector3> points;
    path.AllocWaypoints(n);
    for (int k = 0; k < n; ++k) {
        // x climbs steadily while y repeats every 3 points and z every 5, so k = 7 gives (700, 50,
        // 20).
        points.push_back({100.0f * k, 50.0f * (k % 3), 10.0f * (k % 5)});
        path.mWaypoints[k].SetDirection(100.0f, 0.0f, 12.0f * k, 40.0f, 3, 4, 2, 0, 8.0f, 12.0f);
    }
    path.mSpline = new CCardinalSpline();
    // The qualified name calls CSpline's own version, whatever CCardinalSpline declares.
    path.mSpline->CSpline::SetVertices(n, points.data(), 1);
    path.Reset();
    float progress = 0.0f;
    for (auto _ : state) {
        path.Update(&progress);
        // Reset isn't passed progress, so both are rewound together, and later iterations keep
        // timing a path under way.
        if (progress >= 1.0f) {
            path.Reset();
            progress = 0.0f;
        }
        benchmark::DoNotOptimize(path.mPosition);
    }
}
BENCHMARK(BM_CameraPathUpdate);

} // namespace

BENCHMARK_MAIN();
