// Matrix and spline evaluations per second.

#include "engine/CPCHeapManager.h"
#include "engine/Random.h"
#include "engine/Spline.h"
#include "engine/Vector.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times the engine's matrix, quaternion and spline routines on inputs that repeat from run to run.
// The random matrices come from the engine's generator, reseeded by each benchmark that uses them,
// while the spline benchmarks share one path: three walk along it and the last rebuilds it on
// every iteration. Each loop hands its result to DoNotOptimize, without which the compiler could
// drop the work being measured.
CMatrix4 RandomMatrix() {
    CMatrix4 m;
    // Scales and shifts the raw value: 0 gives -2, 16384 gives 0 and 24576 gives 1.
    for (float& f : m.m) f = static_cast<float>(RandomNext()) / 8192.0f - 2.0f;
    return m;
}

void BM_Matrix4Multiply(benchmark::State& state) {
    RandomSeed(1);
    CMatrix4 a = RandomMatrix(), b = RandomMatrix(), out;
    for (auto _ : state) {
        Matrix4Multiply(&a, &b, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4Multiply);

void BM_Matrix4MultiplySIMD(benchmark::State& state) {
    // The same seed as in BM_Matrix4Multiply gives the same two operands, so the two rates can be
    // compared directly.
    RandomSeed(1);
    CMatrix4 a = RandomMatrix(), b = RandomMatrix(), out;
    for (auto _ : state) {
        // The output is the first argument here but the last one in Matrix4Multiply.
        Matrix4MultiplySIMD(&out, &a, &b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4MultiplySIMD);

void BM_Matrix4Inverse(benchmark::State& state) {
    RandomSeed(2);
    CMatrix4 m = RandomMatrix(), out;
    for (auto _ : state) {
        Matrix4Inverse(&m, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4Inverse);

void BM_Matrix4InverseAffine(benchmark::State& state) {
    CMatrix4 m, out;
    CVector3 axis = {1, 2, 3};
    Matrix4RotationAxis(&m, &axis, 33.0f);
    // Set after the rotation call, which writes to the same matrix. A rotation with an offset
    // suits the affine inverse, which a matrix of sixteen random elements would not.
    m.m[12] = 4, m.m[13] = -5, m.m[14] = 6;
    for (auto _ : state) {
        Matrix4InverseAffine(&m, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4InverseAffine);

void BM_QuatSlerp(benchmark::State& state) {
    float t = 0.0f;
    for (auto _ : state) {
        CQuaternion a = {0, 0, 0, 1}, b = {0.2f, 0.3f, 0.1f, 0.927f}, out;
        QuatSlerp(&a, &b, &out, t);
        // Sweeps the blend in steps of 0.001 and restarts at 0 once it reaches 1; rounding can
        // carry the last value past 1 by less than one step.
        t = t < 1.0f ? t + 0.001f : 0.0f;
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuatSlerp);

// A closed camera path of twelve points on a wavy circle.
void MakePath(CCardinalSpline* s) {
    CVector3 points[12];
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 30.0f * kDegToRad;
        // The points stop at 330 degrees and do not repeat the first one. For i = 4 the angle is
        // 120 degrees and the point is about (-500, 693, 250), as the height cycles through 200,
        // 250 and 300.
        points[i] = {1000.0f * std::cos(a), 800.0f * std::sin(a), 200.0f + 50.0f * static_cast<float>(i % 3)};
    }
    s->SetVertices(12, points, 1, 0.0f);
}

void BM_SplineEvaluate(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    CCardinalSpline s;
    MakePath(&s);
    float t = 0.0f;
    int segment = 0;
    CVector3 p;
    for (auto _ : state) {
        s.Evaluate(t, segment, &p, 1);
        benchmark::DoNotOptimize(p);
        t += 0.01f;
        // About a hundred evaluations fall on each segment before moving to the next. The closed
        // path has twelve segments, the last one leading back to the first point, hence the
        // modulo.
        if (t > 1.0f) t = 0.0f, segment = (segment + 1) % 12;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineEvaluate);

void BM_SplinePointAtDistance(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    CCardinalSpline s;
    MakePath(&s);
    const float total = s.GetTotalLength();
    float d = 0.0f;
    CVector3 p;
    for (auto _ : state) {
        s.GetPointAtDistance(&p, d);
        benchmark::DoNotOptimize(p);
        d += 7.3f;
        // Keeps the remainder instead of restarting at 0, so each lap samples slightly different
        // distances. One subtraction is enough because a step of 7.3 is far shorter than the path.
        if (d > total) d -= total;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplinePointAtDistance);

void BM_SplinePointAndDirection(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    CCardinalSpline s;
    MakePath(&s);
    const float total = s.GetTotalLength();
    float d = 0.0f;
    CVector3 p, dir;
    for (auto _ : state) {
        s.GetPointAndDirectionAtDistance(&p, &dir, d);
        benchmark::DoNotOptimize(dir);
        d += 7.3f;
        if (d > total) d -= total;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplinePointAndDirection);

// Measuring a path: 1,000 evaluations per segment.
void BM_SplineSetVertices(benchmark::State& state) {
    CPCHeapManager::GetInstance();
    CCardinalSpline s;
    for (auto _ : state) {
        MakePath(&s);
        benchmark::DoNotOptimize(s.mTotalLength);
    }
    // An item here is one evaluation and not one rebuilt path: 10 iterations count as 120,000
    // items. The 12 must match the number of points in MakePath.
    state.SetItemsProcessed(state.iterations() * 12 * 1000);
}
BENCHMARK(BM_SplineSetVertices);

} // namespace

BENCHMARK_MAIN();
