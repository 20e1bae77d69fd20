#pragma once

#include "platform/BitmapHeader.h"

#include <cstddef>
#include <cstdint>

// Texture loading: turns the stored bytes of a bitmap resource into its resident record and a
// GPU texture. Undoes the engine's LZ compression, decodes PNG (libpng), JPEG (TurboJPEG) and
// tiled half-float EXR streams, expands palettes, optionally packs 8-bit pixels into 16 bits,
// registers the levels in a texture slot of the renderer and has the renderer create the
// texture. Everything runs on the loading (main) thread; one bitmap is decoded at a time.

struct ResourceRecord;

// ---- The renderer's texture slot table, as the loader sees it ----

// Words of a slot record, in the record's order.
enum : int32_t {
    kSlotWidth = 1,
    kSlotHeight = 2,
    kSlotFormat = 3,
    kSlotWrapU = 4,
    kSlotWrapV = 5,
    kSlotMinFilter = 6,
    kSlotMagFilter = 7,
    kSlotLevelCount = 8,
    kSlotFlags = 10,
    kSlotMipMark = 13,
};

// Wrap, minification and magnification codes written into slots.
enum : int32_t {
    kWrapRepeat = 1,
    kWrapClamp = 2,
    kFilterNoLevels = 1,
    kFilterLevels = 2,
    kFilterLevelsAlt = 4,
    kFilterPoint = 16,
};

// What the loader and the text renderer need of the renderer: its slot table (allocation as
// AllocTextureSlot does it, the record words, the level-0 data pointer), texture creation and
// release, the diffuse-lighting store and texel updates of dynamic textures.
class ITextureSlotTable {
public:
    virtual ~ITextureSlotTable() = default;
    virtual int32_t AllocTextureSlot() = 0;
    virtual int32_t SlotCount() const = 0;
    // Handles are inside the table when these are called.
    virtual int32_t GetSlotWord(int32_t handle, int32_t word) const = 0;
    virtual void SetSlotWord(int32_t handle, int32_t word, int32_t value) = 0;
    virtual void SetSlotData(int32_t handle, const void* level0) = 0;
    // These check their handle themselves.
    virtual void CreateTexture(int32_t handle) = 0;
    virtual void ReleaseTexture(int32_t handle) = 0;
    virtual void StoreDiffuseLighting(int32_t key, const void* data, int32_t size) = 0;
    virtual void UpdateTextureRect(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h,
                                   const uint32_t* pixels, int32_t byteOffset) = 0;
    // Writes the whole of level 0 of a dynamic texture from pixels whose rows lie pitch bytes
    // apart, each row as long as a row of the texture's own format; a pitch shorter than that
    // row writes nothing.
    virtual void UpdateTexturePixels(int32_t handle, const void* pixels, int32_t pitch) = 0;
};

// Installs the slot table the loader fills (the renderer does at device creation; tests install
// their own). Null: no renderer; slots cannot be had and textures are not created.
void TextureLoader_SetSlotTable(ITextureSlotTable* table);
ITextureSlotTable* TextureLoader_GetSlotTable();

// Installs Bitmap_Decode, Bitmap_CreateTexture and Bitmap_ReleaseTexture as the resource layer's
// hooks for bitmap resources (type 141). The application calls it once the renderer exists.
void TextureLoader_InstallResourceHooks();

// ---- Slot calls (on the installed table) ----
// Takes a slot as AllocTextureSlot does; *handle = -1 when there is no table.
void Renderer_GenTexture(int32_t* handle);
void Renderer_BindTexture(int32_t handle);
// Level 0 records size, format code and data in the current slot; every call raises the slot's
// level count to at least level + 1. These do nothing while the current handle lies outside.
void Renderer_TexImage(int32_t level, int32_t width, int32_t height, int32_t format, const void* data);
void Renderer_CompressedTexImage(int32_t level, int32_t format, int32_t width, int32_t height,
                                 const void* data);
// name: 1 minification, 2 magnification, 3 wrap U, 4 wrap V, 5 flags.
void Renderer_TexParameter(int32_t name, int32_t value);
void Renderer_MarkMipGeneration(int32_t value);
void Renderer_DeleteTexture(int32_t handle);

// ---- Bitmap resources ----

// The resource layer's decode step for a bitmap. record: the resource's directory record (its
// compressed flag is read); stored: the bytes read from the archive; resident: the resource's
// memory, which receives the header (and a dynamic bitmap's pixels). 1 on success, 0 on failure.
int Bitmap_Decode(const ResourceRecord* record, const void* stored, uint32_t storedSize, void* resident,
                  uint32_t residentSize);
// Registers the bitmap's levels in a texture slot, copies the header into the resident record
// (unless both are one record) and has the renderer create the texture. bytes: the size of the
// block that holds the bitmap record (0: unknown; a copy, which is its own resident record, is
// then refused). 0 when a resource the bitmap names cannot be found or the pixels do not fit.
int Bitmap_CreateTexture(void* bitmap, void* resident, uint32_t bytes);
int Bitmap_ReleaseTexture(void* bitmap);
// A dynamic bitmap's resident level-0 pixels (rows pitch bytes apart) to its texture. Returns 1.
int Bitmap_UpdateTexture(BitmapHeader* bitmap);
// Whether a bitmap record's unpacked bytes decode as Bitmap_Decode decodes them and hold the pixels
// its texture takes, without making a texture (the table checks run it on a table's pictures).
// 1 when they do; 0 with one line of reason in why (whySize bytes) when not.
int Bitmap_Verify(const void* bytes, uint32_t size, char* why, int whySize);
// The resident record the most recent Bitmap_Decode wrote (null when cleared).
BitmapHeader* Bitmap_GetLastDecoded();
void Bitmap_SetLastDecoded(BitmapHeader* bitmap);

// With flags2 0x80, packs 8-bit pixels into 16 bits in place (RGBA to 4-4-4-4, RGB and JPEG to
// 5-6-5; pitch and data size follow); without it, rebuilds stored 4-4-4-4 pixels. recordBytes is
// the size of the block holding the record and its pixels: pixels past it are left alone.
void Bitmap_ReduceTo16Bit(BitmapHeader* bitmap, uint64_t recordBytes);

// The GPU format number of a format code.
int32_t TextureFormatToDxgi(int32_t formatCode);

// ---- Decoders ----
// Each answers 1 on success and 0 (with a log line) on failure.

// A PNG stream of size bytes into rows of the PNG's own row size, packed one after another from
// destination, which holds capacity bytes. Transparency is expanded into alpha.
int read_png_file(const void* stream, uint32_t size, void* destination, uint32_t capacity);
// JPEG into RGBA (alpha 255); the image must be width x height.
int Jpeg_DecodeRgba(const void* stream, uint32_t size, void* destination, int32_t width, int32_t height);
// width x height alpha bytes, then a JPEG: RGBA with the stored alpha.
int Jpeg_DecodeWithAlpha(const void* data, uint32_t size, void* destination, int32_t width, int32_t height);
// The same layout; level 0 gets alpha 0, levels 1 to levelCount - 1 are box-filtered colour with
// the stored alpha (the alpha bytes hold levels 1, 2, ... one after another).
int Jpeg_DecodeWithAlphaLevels(const void* data, uint32_t size, void* destination, int32_t width,
                               int32_t height, int32_t levelCount);
// One half-float RGBA level from the level above it; width and height are the new level's.
void Half_BoxFilterLevel(int32_t width, int32_t height, const void* source, void* destination);
