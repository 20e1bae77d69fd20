#pragma once

#include "support/TestHeap.h"

// Fixtures for bitmap resources and the texture loader: PNG, JPEG and tiled EXR streams written
// with libpng, TurboJPEG and OpenEXR; 76-byte bitmap records; LZ packing; a resource heap for one
// test; and a texture slot table that records what the loader registers.

#include "engine/MemManager.h"
#include "platform/BitmapHeader.h"
#include "platform/TextureLoader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A PNG of the given libpng colour type and bit depth; rows holds height rows of the PNG's row
// size. palette: RGB triples (colour type 3); trns: the tRNS chunk's bytes (alpha per palette
// entry, or one 16-bit grey / RGB key).
Bytes EncodePng(int width, int height, int colourType, int bitDepth, const Bytes& rows,
                bool interlace = false, const Bytes& palette = {}, const Bytes& trns = {});
// A JPEG of RGBA pixels (alpha ignored).
Bytes EncodeJpeg(int width, int height, const Bytes& rgba, int quality = 100, bool fullChroma = true);

// A tiled RGBA half-float EXR with mipmap levels (rounded down). pixel(level, x, y, channel)
// gives each value. env: floats for the environment attribute (none when empty).
using ExrPixelFn = float (*)(int level, int x, int y, int channel);
Bytes EncodeTiledExr(int width, int height, int tileSize, ExrPixelFn pixel,
                     const std::vector<float>& env = {}, bool mipmaps = true);

// A header with the fields every test sets; the rest zero.
BitmapHeader MakeBitmapHeader(uint16_t width, uint16_t height, uint16_t formatCode, uint16_t pixelFormat,
                              int16_t levelCount = 0, uint16_t flags2 = 0, uint32_t flags = 0);
// The header followed by the payload.
Bytes BitmapRecord(const BitmapHeader& header, const Bytes& payload);
// n bytes that differ from their neighbours (the engine's random step from seed).
Bytes PatternBytes(size_t n, uint32_t seed);
// The engine's LZ stream of the bytes.
Bytes LzPack(const Bytes& bytes);
// The file's bytes (empty when it cannot be read).
Bytes ReadFileBytes(const std::string& path);

// A heap of its own made current for the life of the object (the resource heap of a test).
class ResourceHeapScope : public TestHeap {
public:
    explicit ResourceHeapScope(size_t bytes = 16u << 20);
};

// A slot table that records: slots as the loader fills them, a copy of the data each texture was
// created from (the bytes the renderer would read), releases, diffuse-lighting blocks and updates.
class RecordingSlotTable : public ITextureSlotTable {
public:
    struct Slot {
        int32_t words[14] = {};
        const void* level0 = nullptr;
        bool created = false;
        Bytes createdData; // level 0 .. as registered, sized by the format
    };
    struct Update {
        int32_t handle, x, y, w, h;
        Bytes pixels;
    };

    int32_t AllocTextureSlot() override;
    int32_t SlotCount() const override { return int32_t(slots.size()); }
    int32_t GetSlotWord(int32_t handle, int32_t word) const override {
        return slots[size_t(handle)].words[word];
    }
    void SetSlotWord(int32_t handle, int32_t word, int32_t value) override {
        slots[size_t(handle)].words[word] = value;
    }
    void SetSlotData(int32_t handle, const void* level0) override { slots[size_t(handle)].level0 = level0; }
    void CreateTexture(int32_t handle) override;
    void ReleaseTexture(int32_t handle) override;
    void StoreDiffuseLighting(int32_t key, const void* data, int32_t size) override;
    void UpdateTextureRect(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels,
                           int32_t byteOffset) override;
    void UpdateTexturePixels(int32_t handle, const void* pixels, int32_t pitch) override;

    std::vector<Slot> slots;
    std::set<int32_t> freeSlots;
    std::vector<int32_t> released;
    std::map<int32_t, Bytes> diffuse;
    struct PixelUpdate {
        int32_t handle, pitch;
        Bytes pixels; // what the renderer reads of level 0
    };

    std::vector<Update> updates;
    std::vector<PixelUpdate> pixelUpdates;
};

// Installs a recording table with the loader for the life of the object.
class SlotTableScope {
public:
    SlotTableScope() { TextureLoader_SetSlotTable(&table); }
    ~SlotTableScope() { TextureLoader_SetSlotTable(nullptr); }
    RecordingSlotTable table;
};
