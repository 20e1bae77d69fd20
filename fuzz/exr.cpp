// EXR environment maps: a tiled RGBA half-float stream read level by level into a destination
// of a chosen capacity, with the environment attribute.
// Input: one byte choosing the capacity ((byte + 1) x 1024 bytes), then the stream.

#include "FuzzSupport.h"

#include "engine/ResourceJobs.h"
#include "platform/ExrEnvironment.h"
#include "support/BitmapFixture.h"

#include <cstring>

namespace fuzz_exr {
float Value(int level, int x, int y, int channel) {
    return float(level + x * 3 + y * 5 + channel) * 0.125f;
}
} // namespace fuzz_exr

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    const struct {
        int w, h, tile;
        bool env, mipmaps;
        uint8_t capacity;
    } kinds[] = {{8, 8, 4, true, true, 3},
                 {8, 4, 4, false, true, 0},
                 {2, 12, 4, false, false, 1},
                 {16, 2, 8, true, false, 0},
                 {5, 3, 2, true, true, 255}};
    for (const auto& k : kinds) {
        FuzzBytes seed{k.capacity};
        const FuzzBytes exr =
            EncodeTiledExr(k.w, k.h, k.tile, fuzz_exr::Value,
                           k.env ? std::vector<float>(40, 1.5f) : std::vector<float>{}, k.mipmaps);
        seed.insert(seed.end(), exr.begin(), exr.end());
        seeds->push_back(seed);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int32_t capacity = (int32_t(data[0]) + 1) * 1024;
    void* destination = nullptr;
    if (!MTResourceHeap_Alloc(&destination, size_t(capacity))) return 0;
    // The stream is a block of its own, so that a read past it is seen.
    void* stream = nullptr;
    if (!MTResourceHeap_Alloc(&stream, size - 1 ? size - 1 : 1)) {
        MTResourceHeap_Free(destination);
        return 0;
    }
    std::memcpy(stream, data + 1, size - 1);
    uint8_t env[kExrEnvBlockBytes];
    int32_t envSize = kExrEnvBlockBytes;
    Exr_ReadTiledRgbaMemory(stream, int32_t(size - 1), destination, capacity, env, &envSize);
    MTResourceHeap_Free(stream);
    MTResourceHeap_Free(destination);
    return 0;
}
