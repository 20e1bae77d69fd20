// Texture loading through the bitmap path: one stored bitmap record (raw levels, palettes, PNG,
// JPEG, JPEG with alpha, half-float EXR) decoded into a resident record and uploaded through the
// renderer on the null GPU backend, then updated (dynamic bitmaps) and released.
// Input: one option byte (bit 0: the record is stored LZ-packed), then the record.

#include "FuzzSupport.h"
#include "TextureSeeds.h"

#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

#include <cstring>

void FuzzTarget_Init() {
    Fuzz_NullRenderer();
    InitResourceTables();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    *seeds = TextureSeedsWithOption();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const bool compress = (data[0] & 1) != 0;
    const FuzzBytes record(data + 1, data + size);
    const FuzzBytes bytes = compress ? LzPack(record) : record;
    // The stored bytes and the resident record live on the resource heap, as the resource
    // layer's do.
    void* stored = nullptr;
    void* resident = nullptr;
    const uint32_t residentSize =
        record.size() > kBitmapHeaderSize ? uint32_t(record.size()) : kBitmapHeaderSize;
    if (!MTResourceHeap_Alloc(&stored, bytes.size() ? bytes.size() : 1) ||
        !MTResourceHeap_Alloc(&resident, residentSize))
        return 0;
    if (!bytes.empty()) std::memcpy(stored, bytes.data(), bytes.size());
    ResourceRecord rr{};
    rr.type = 141;
    rr.flags = compress ? 1 : 0;
    if (Bitmap_Decode(&rr, stored, uint32_t(bytes.size()), resident, residentSize)) {
        Bitmap_UpdateTexture(static_cast<BitmapHeader*>(resident));
        Bitmap_ReleaseTexture(resident);
    }
    Bitmap_SetLastDecoded(nullptr);
    MTResourceHeap_Free(resident);
    MTResourceHeap_Free(stored);
    Fuzz_ForgetGpuCalls();
    return 0;
}
