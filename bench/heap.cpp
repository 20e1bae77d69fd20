// Allocate/free pairs per second of the engine's heap against malloc/free, measured in the same run
// on the same pattern: a working set of live blocks of mixed sizes in which one block at a time is
// freed and replaced. The counter "heap_vs_malloc" is the heap's rate over malloc's rate.

#include "engine/MemManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr int kLive = 512;
constexpr int kPairsPerBatch = 4096;

struct Pattern {
    std::vector<uint32_t> slot;
    std::vector<uint32_t> size;
};

// The engine's own generator step, so the pattern is the same on every run.
Pattern MakePattern() {
    Pattern p;
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7FFF;
    };
    for (int i = 0; i < kPairsPerBatch; ++i) {
        p.slot.push_back(next() % kLive);
        p.size.push_back(16 + (next() % 48) * 16); // 16 to 768 bytes
    }
    return p;
}

struct Heap {
    MemHeap heap;
    uint8_t* region;
    size_t bytes;
    Heap(size_t size) : bytes(size) {
        region = static_cast<uint8_t*>(
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
        MemManager_InitHeap(&heap, region, region + size, 8192, 1);
    }
    ~Heap() { munmap(region, bytes); }
};

double HeapBatch(MemHeap* heap, std::vector<void*>& live, const Pattern& p) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairsPerBatch; ++i) {
        void*& slot = live[p.slot[size_t(i)]];
        MemManager_FreeFromHeap(slot, 0, heap);
        MemManager_AllocFromHeap(p.size[size_t(i)], heap, &slot);
        benchmark::DoNotOptimize(slot);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double MallocBatch(std::vector<void*>& live, const Pattern& p) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairsPerBatch; ++i) {
        void*& slot = live[p.slot[size_t(i)]];
        std::free(slot);
        slot = std::malloc(p.size[size_t(i)]);
        benchmark::DoNotOptimize(slot);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_HeapVsMalloc(benchmark::State& state) {
    const Pattern p = MakePattern();
    Heap h(64u << 20);
    std::vector<void*> heapLive(kLive), mallocLive(kLive);
    for (int i = 0; i < kLive; ++i) {
        MemManager_AllocFromHeap(p.size[size_t(i)], &h.heap, &heapLive[size_t(i)]);
        mallocLive[size_t(i)] = std::malloc(p.size[size_t(i)]);
    }
    double heapSeconds = 0, mallocSeconds = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        heapSeconds += HeapBatch(&h.heap, heapLive, p);
        mallocSeconds += MallocBatch(mallocLive, p);
        ++batches;
    }
    for (void* m : mallocLive) std::free(m);
    const double pairs = double(batches) * kPairsPerBatch;
    state.counters["heap_pairs_per_s"] = pairs / heapSeconds;
    state.counters["malloc_pairs_per_s"] = pairs / mallocSeconds;
    state.counters["heap_vs_malloc"] = mallocSeconds / heapSeconds;
}
BENCHMARK(BM_HeapVsMalloc)->Unit(benchmark::kMillisecond);

// The plain pair on an empty heap: the cost of the bookkeeping alone.
void BM_HeapEmptyPair(benchmark::State& state) {
    Heap h(1u << 20);
    for (auto _ : state) {
        void* p = nullptr;
        MemManager_AllocFromHeap(64, &h.heap, &p);
        benchmark::DoNotOptimize(p);
        MemManager_FreeFromHeap(p, 0, &h.heap);
    }
}
BENCHMARK(BM_HeapEmptyPair);

void BM_MallocEmptyPair(benchmark::State& state) {
    for (auto _ : state) {
        void* p = std::malloc(64);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocEmptyPair);

} // namespace

BENCHMARK_MAIN();
