// Texture loading through a .rez: the fuzzed bitmap record is resource 10 of an archive (stored
// LZ-packed or plain, as the option byte says), beside a 4 x 4 RGBA bitmap (11) and raw bytes (12)
// that the record may name as its atlas parent, its pixel resource or its linked resource. It is
// loaded, copied, updated (dynamic bitmaps) and unloaded through the resource layer, with the
// renderer on the null GPU backend. A record may also be loaded as stored, before the renderer's
// hooks are installed (as a bitmap the program loads before its renderer exists), and copied after.
// Input: one option byte (bit 0: stored LZ-packed; bit 1: loaded as stored), then the record.

#include "FuzzSupport.h"
#include "TextureSeeds.h"

#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

void FuzzTarget_Init() {
    Fuzz_NullRenderer();
    TextureLoader_InstallResourceHooks();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    *seeds = TextureSeedsWithOption();
    // Records that name the other two resources.
    BitmapHeader entry =
        MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, 0, kBitmapAtlasEntry);
    entry.pixels = 11;
    FuzzBytes seed{1};
    const FuzzBytes a = BitmapRecord(entry, {});
    seed.insert(seed.end(), a.begin(), a.end());
    seeds->push_back(seed);
    BitmapHeader elsewhere = MakeBitmapHeader(4, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, 0,
                                              kBitmapPixelsElsewhere | kBitmapLinked);
    elsewhere.pixels = 12;
    elsewhere.linked = 12;
    seed = {0};
    const FuzzBytes b = BitmapRecord(elsewhere, {});
    seed.insert(seed.end(), b.begin(), b.end());
    seeds->push_back(seed);
    // A dynamic bitmap loaded as stored, then copied.
    BitmapHeader dynamic = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    dynamic.pitch = 8;
    seed = {2};
    const FuzzBytes c = BitmapRecord(dynamic, FuzzBytes(16, 0x33));
    seed.insert(seed.end(), c.begin(), c.end());
    seeds->push_back(seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    BitmapHeader parent = MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatRgba);
    parent.pitch = 16;
    const FuzzBytes parentRecord = BitmapRecord(parent, FuzzBytes(64, 0x80));
    FuzzArchive archive("texture.rez",
                        Fuzz_MakeRez(10, {{141, (data[0] & 1) != 0, FuzzBytes(data + 1, data + size)},
                                          {141, false, parentRecord},
                                          {1, false, FuzzBytes(256, 0x40)}}));
    if (!archive.Open()) return 0;
    const bool asStored = (data[0] & 2) != 0;
    if (asStored) Resource_SetTypeHooks(nullptr);
    void* loaded = LoadResource(10);
    TextureLoader_InstallResourceHooks();
    if (auto* b = static_cast<BitmapHeader*>(loaded)) {
        if (!asStored) Bitmap_UpdateTexture(b);
        void* copy = nullptr;
        if (DuplicateResource(10, &copy) && copy) {
            Bitmap_UpdateTexture(static_cast<BitmapHeader*>(copy));
            Bitmap_ReleaseTexture(copy);
            MTResourceHeap_Free(copy);
        }
    }
    // A record loaded as stored holds no texture of ours: it goes without the renderer's hooks.
    if (asStored) Resource_SetTypeHooks(nullptr);
    UnloadResourceRange(10, 10);
    TextureLoader_InstallResourceHooks();
    UnloadResourceRange(11, 12);
    Bitmap_SetLastDecoded(nullptr);
    Fuzz_ForgetGpuCalls();
    return 0;
}
