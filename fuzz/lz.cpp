// The engine's LZ scheme: a stream unpacked into a destination of exactly its stated length.
// Input: the stream.

#include "FuzzSupport.h"

#include "engine/Lz.h"
#include "engine/ResourceJobs.h"
#include "support/BitmapFixture.h"

#include <cstring>

// The seeds are four plain buffers run through LzPack, so mutation starts from well-formed
// streams. Each run reads the stated length, copies the stream into one heap block and unpacks it
// into another of that length.
void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    FuzzBytes text = Fuzz_Text("Table = Lamps\n1, 2, 3\n1, 2, 3\n1, 2, 3\nTableEnd = Lamps\n");
    FuzzBytes runs(600, 0);
    // Each value lasts 37 bytes, giving long runs: index 74 gives 2 * 11 = 22.
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t((i / 37) * 11);
    FuzzBytes noise(300);
    uint32_t x = 7;
    for (uint8_t& b : noise) b = uint8_t((x = x * 214013 + 2531011) >> 16);
    for (const FuzzBytes& b : {text, runs, noise, FuzzBytes{}}) seeds->push_back(LzPack(b));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t length = 0;
    // The length comes from the input itself, so it is capped at 1 MiB before anything is
    // allocated from it.
    if (!LzReadUnpackedLength(data, uint32_t(size), &length) || length > (1u << 20)) return 0;
    void* source = nullptr;
    void* destination = nullptr;
    if (!MTResourceHeap_Alloc(&source, size ? size : 1)) return 0;
    if (!MTResourceHeap_Alloc(&destination, length ? length : 1)) {
        MTResourceHeap_Free(source);
        return 0;
    }
    if (size) std::memcpy(source, data, size);
    RezDecompress(source, uint32_t(size), destination, length);
    MTResourceHeap_Free(destination);
    MTResourceHeap_Free(source);
    return 0;
}
