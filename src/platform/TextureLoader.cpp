/*
 * Turns bitmap records into textures: it unpacks and decodes their pixels, packs some to 16 bits,
 * checks them against the computed layout and fills a texture slot through gSlots. Bitmap_Decode
 * drives a load and ends in CreateTextureImpl, which Bitmap_CreateTexture also enters directly.
 * The slot calls write to the slot bound last, so a handle must be generated and bound before
 * them. The slot table, bound slot, last decoded bitmap, block allocator, PNG cursor and refusal
 * text are file-level state without a lock here, so decodes must not overlap.
 */
#include "platform/TextureLoader.h"

#include "engine/Log.h"
#include "engine/Lz.h"
#include "engine/Str.h"
#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "platform/ExrEnvironment.h"
#include "platform/TextureLayout.h"

#include <Imath/half.h>
#include <png.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Installed by TextureLoader_SetSlotTable and not freed here. Null is a usable state: the slot
// calls then do nothing and new handles come out as -1, while the decoding and its checks still
// run.
ITextureSlotTable* gSlots = nullptr;
int32_t gCurrentSlot = -1;
// The resident record of the last bitmap that decoded, kept so that a palette pair can give it the
// second image. The pointer is borrowed, which is why Bitmap_ReleaseTexture clears it when that
// record is released.
BitmapHeader* gLastDecoded = nullptr;

// Where the decode takes its working blocks: the resource heap while the game loads, plain memory
// while a picture's bytes are only checked (Bitmap_Verify, which the tools run too).
struct BlockAllocator {
    void* (*alloc)(size_t size);
    void (*free)(void* block);
};
const BlockAllocator kHeapBlocks = {[](size_t size) -> void* {
                                        void* p = nullptr;
                                        return MTResourceHeap_AllocLow(&p, size) ? p : nullptr;
                                    },
                                    [](void* p) { MTResourceHeap_Free(p); }};
const BlockAllocator kPlainBlocks = {[](size_t size) { return std::malloc(size); },
                                     [](void* p) { std::free(p); }};
// A block has to go back to the allocator it came from, so this may change only between decodes,
// as Bitmap_Verify does it.
const BlockAllocator* gBlocks = &kHeapBlocks;

// The most bytes a decoded picture takes (the resource heap's size): a header that gives more is
// refused before anything is taken for it.
constexpr uint64_t kMaxDecodedBytes = 512u << 20;
// The widest and tallest encoded picture the game draws.
constexpr uint32_t kMaxEncodedSide = 8192;
// The most bytes of pixels a byte of a PNG or JPEG stream gives (deflate's own limit is 1,032).
constexpr uint64_t kMaxEncodedRatio = 1100;

// Why the last bitmap was refused, in words for the player ("its PNG image has 16 bits a channel:
// ..."); the log keeps its own line.
char gWhy[256] = "";
void Why(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text longer than the buffer is cut off. Each call replaces the text before it, so a caller that
// knows more can call again after a general reason, as CreateTextureImpl does after RefuseBitmap.
void Why(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(gWhy, sizeof gWhy, format, ap);
    va_end(ap);
}

// A resource id as the manifests write it: "2726:3", or "4290".
void SayId(uint32_t rsid, char* out, size_t size) {
    if (rsid >> 16)
        std::snprintf(out, size, "%u:%u", rsid >> 16, rsid & 0xFFFFu);
    else
        std::snprintf(out, size, "%u", rsid);
}

// The PNG read cursor and the end of the stream it reads.
const uint8_t* gPngCursor = nullptr;
const uint8_t* gPngEnd = nullptr;

// One TurboJPEG decompressor per loading thread, created on first use and kept.
constexpr int kJpegThreads = 1;
tjhandle gJpegDecompressors[kJpegThreads] = {};

constexpr uint32_t kPaletteBytes = 1024;
constexpr uint32_t kPalette16Bytes = 64;
constexpr int kMaxLevels = 32;
constexpr uint32_t kEnvBlockBytes = 160;

// A level's size along one axis: v >> l, 0 once the shift reaches the width.
uint32_t LevelDim(uint32_t v, int l) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the range test. Unlike the sizes
    // in the layout, a side here may reach 0: 4 >> 3 gives 0.
    return (l < 0 || l >= 32) ? 0 : v >> l;
}

int32_t AbsLevels(int32_t count) {
    return count < 0 ? -count : count;
}

bool CurrentSlotInside() {
    return gSlots && gCurrentSlot >= 0 && gCurrentSlot < gSlots->SlotCount();
}

void RegisterImage(int32_t level, int32_t width, int32_t height, int32_t format, const void* data) {
    // A missing table or an unbound slot is passed over silently, so a check without a renderer
    // can run the same path as a real load.
    if (!CurrentSlotInside()) return;
    if (level == 0) {
        // Level 0 alone leaves its size, format and data pointer in the slot. Lower levels have no
        // pointer of their own, because they are found at offsets from the level-0 data.
        gSlots->SetSlotWord(gCurrentSlot, kSlotWidth, width);
        gSlots->SetSlotWord(gCurrentSlot, kSlotHeight, height);
        gSlots->SetSlotWord(gCurrentSlot, kSlotFormat, format);
        gSlots->SetSlotData(gCurrentSlot, data);
    }
    // Raises the slot's count to cover this level and does not lower it: registering levels 0 to 4
    // brings a smaller count to 5.
    if (gSlots->GetSlotWord(gCurrentSlot, kSlotLevelCount) < level + 1)
        gSlots->SetSlotWord(gCurrentSlot, kSlotLevelCount, level + 1);
}

// ---- Resources named by a bitmap ----

// The data (and its size) of a loaded resource; waits once for the loader's pending tasks when
// it is not there yet. 0 when it is still not loaded.
int ResolveResource(uint32_t rsid, uint8_t** data, uint64_t* size) {
    void* p = nullptr;
    if (!GetResourceHandle(RSID(rsid), &p)) {
        MT_WaitForTasks();
        if (!GetResourceHandle(RSID(rsid), &p)) {
            DebugLog("Bitmap: resource %d it names is not loaded", int(rsid));
            char id[24];
            SayId(rsid, id, sizeof id);
            Why("it names the resource %s, which is not loaded", id);
            return 0;
        }
    }
    // The size is 0 when no record is found. CreateTextureImpl takes that as a known size, so
    // pixels from such a resource are refused as cut short.
    ResourceRecord* r = nullptr;
    *data = static_cast<uint8_t*>(p);
    *size = LookupResource(RSID(rsid), &r) && r ? r->unpackedSize : 0;
    return 1;
}

// The atlas parent: its data when its record says it is loaded, else as ResolveResource.
BitmapHeader* FindParent(uint32_t rsid) {
    ResourceRecord* r = nullptr;
    if (LookupResource(RSID(rsid), &r) && r && r->loaded && r->data)
        return static_cast<BitmapHeader*>(r->data);
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!ResolveResource(rsid, &data, &size)) return nullptr;
    return reinterpret_cast<BitmapHeader*>(data);
}

void CopyHeader(const BitmapHeader* from, BitmapHeader* to) {
    // Both pointers are the same when a record is its own resident record; memcpy must not be
    // given overlapping blocks.
    if (to && to != from) std::memcpy(to, from, kBitmapHeaderSize);
}

void SetSampling(const BitmapHeader* b, int32_t levelCount) {
    int32_t minF, magF;
    // Filters that use levels are chosen only when there are levels below level 0. There
    // kBitmapMinFilter4 wins over kBitmapPointSample; without such levels it has no effect.
    if (levelCount > 0) {
        if (b->flags2 & kBitmapMinFilter4) {
            minF = kFilterLevelsAlt;
            magF = kFilterNoLevels;
        } else if (b->flags2 & kBitmapPointSample) {
            minF = magF = kFilterPoint;
        } else {
            minF = kFilterLevels;
            magF = kFilterNoLevels;
        }
    } else if (b->flags2 & kBitmapPointSample) {
        minF = magF = kFilterPoint;
    } else {
        minF = magF = kFilterNoLevels;
    }
    Renderer_TexParameter(1, minF);
    Renderer_TexParameter(2, magF);
    Renderer_TexParameter(3, (b->flags2 & kBitmapClampU) ? kWrapClamp : kWrapRepeat);
    Renderer_TexParameter(4, (b->flags2 & kBitmapClampV) ? kWrapClamp : kWrapRepeat);
}

// Copies the header into the resident record and has the renderer create the texture.
void FinishTexture(BitmapHeader* b, BitmapHeader* resident, int32_t handle) {
    CopyHeader(b, resident);
    // The header just copied may hold an offset that suits the decode block. A resident record has
    // pixels behind its header only when the bitmap is dynamic, so the field is set again for it.
    if (resident) resident->pixels = (resident->flags2 & kBitmapDynamic) ? kBitmapHeaderSize : 0;
    // This comes last because the size, format, filters and flags must already be in the slot when
    // the renderer creates the texture from it.
    if (gSlots) gSlots->CreateTexture(handle);
}

// The palette pair: this bitmap takes the first RGBA image, the last decoded bitmap (when it has
// the same size) the second. Pairs hold level 0 of each image only.
int CreatePalettePair(BitmapHeader* b, BitmapHeader* resident, uint8_t* pixels) {
    b->levelCount = 0;
    const uint32_t w = b->width, h = b->height;
    RegisterImage(0, int32_t(w), int32_t(h), kFormatUnsignedByte, pixels);
    // The second image lies directly behind the first: for 64 x 64 pixels it starts 64 * 64 * 4 =
    // 16,384 bytes in.
    uint8_t* cursor = pixels + uint64_t(w) * h * 4;
    b->formatCode = kFormatUnsignedByte;
    SetSampling(b, 0);
    Renderer_TexParameter(5, b->flags2);
    FinishTexture(b, resident, b->textureHandle);

    BitmapHeader* last = gLastDecoded;
    // The partner has to be a different record of equal size, since the second image has this
    // bitmap's width and height. Its handle and format are written straight into it, as it is a
    // resident record already. Without a partner the second image goes unused.
    if (last && last != resident && last->width == w && last->height == h) {
        Renderer_GenTexture(&last->textureHandle);
        Renderer_BindTexture(last->textureHandle);
        RegisterImage(0, int32_t(w), int32_t(h), kFormatUnsignedByte, cursor);
        last->formatCode = kFormatUnsignedByte;
        last->levelCount = 0;
        // The partner is used up, so that a later pair cannot hand it another image.
        gLastDecoded = nullptr;
        SetSampling(b, 0);
        Renderer_TexParameter(5, b->flags2);
        CopyHeader(b, resident);
        if (resident) resident->pixels = (resident->flags2 & kBitmapDynamic) ? kBitmapHeaderSize : 0;
        if (gSlots) gSlots->CreateTexture(last->textureHandle);
    }
    return 1;
}

// Logs why a bitmap gets no texture and answers 0.
int RefuseBitmap(const BitmapHeader* b, const char* why) {
    DebugLog("Bitmap: %dx%d, format %x: refused, %s", int(b->width), int(b->height), int(b->formatCode), why);
    Why("%s", why);
    return 0;
}

// Bitmap_CreateTexture with what the loader knows: bytes is the size of the block that holds
// the bitmap record (0: unknown), maxLevels the levels its decoder filled (-1: as stored).
// Everything the renderer will read is checked before a texture slot is taken.
int CreateTextureImpl(BitmapHeader* b, uint64_t bytes, BitmapHeader* resident, int32_t maxLevels) {
    if (!b) return 0;
    uint8_t* rec = reinterpret_cast<uint8_t*>(b);

    // The slot: a new one, or the atlas parent's.
    bool newSlot = true;
    int32_t parentHandle = -1;
    if (b->flags & kBitmapAtlasEntry) {
        // For an entry without a slot of its own, the pixels field holds the parent's resource id
        // and not an offset. It has to be read here, before it is zeroed below.
        if (!(b->flags & kBitmapAtlasOwnSlot)) {
            if (b->pixels == 0) {
                DebugLog("Bitmap: an atlas entry names no parent");
                Why("it is a part of another picture (an atlas entry) that names no picture");
                return 0;
            }
            BitmapHeader* parent = FindParent(b->pixels);
            if (!parent) return 0;
            parentHandle = parent->textureHandle;
            newSlot = false;
        }
        b->pixels = 0;
        if (b->flags & kBitmapLinked) {
            uint8_t* data = nullptr;
            uint64_t size = 0;
            // This only makes sure that the linked resource is there. Its address is not kept, as
            // BitmapHeader_Linked looks it up by id at each call.
            if (!ResolveResource(b->linked, &data, &size)) return 0;
        }
        if (!(b->flags & kBitmapAtlasOwnPixels)) {
            // An entry without pixels ends here: it takes the parent's handle, or a newly
            // generated slot, and registers no image.
            if (newSlot)
                Renderer_GenTexture(&b->textureHandle);
            else
                b->textureHandle = parentHandle;
            CopyHeader(b, resident);
            return 1;
        }
    } else {
        if (b->formatCode == kFormatNoPixels) {
            b->pixels = 0;
            b->textureHandle = -1; // no texture: a release must not free whatever slot the file named
            if (b->flags & kBitmapLinked) {
                uint8_t* data = nullptr;
                uint64_t size = 0;
                if (!ResolveResource(b->linked, &data, &size)) return 0;
            }
            CopyHeader(b, resident);
            return 1;
        }
        if (b->flags & kBitmapLinked) {
            uint8_t* data = nullptr;
            uint64_t size = 0;
            if (!ResolveResource(b->linked, &data, &size)) return 0;
        }
    }

    // Where the levels are, and how many bytes lie there.
    const bool paletted = (b->flags & kBitmapPaletted) != 0;
    const uint32_t paletteBytes = b->pixelFormat == kPixelFormatPalette16 ? kPalette16Bytes : kPaletteBytes;
    uint8_t* data = nullptr;
    uint64_t available = 0; // 0 with bytes 0: unknown
    bool sizeKnown = bytes != 0;
    if (!(b->flags & kBitmapPixelsElsewhere)) {
        data = rec + kBitmapHeaderSize;
        if (paletted) {
            // Both fields are offsets from the start of the record. With the 76-byte header and a
            // 1,024-byte palette the indices start at 1,100; with a 64-byte palette they start at
            // 140.
            b->palette = kBitmapHeaderSize;
            b->pixels = kBitmapHeaderSize + paletteBytes;
        } else {
            b->pixels = kBitmapHeaderSize;
        }
        available = bytes > kBitmapHeaderSize ? bytes - kBitmapHeaderSize : 0;
    } else {
        if (b->pixels == 0) {
            DebugLog("Bitmap: its pixel resource is not named");
            Why("its pixels are in another resource, which it does not name");
            return 0;
        }
        uint64_t size = 0;
        if (!ResolveResource(b->pixels, &data, &size)) return 0;
        b->pixels = 0; // another resource: not an address inside this record
        available = size;
        sizeKnown = true;
    }

    // A copy of a loaded record (the record is its own resident record) holds only its header,
    // plus level 0 of a dynamic bitmap's pixels.
    const bool copy = b == resident;
    if (copy && !(b->flags & kBitmapPixelsElsewhere)) {
        // This is no failure, so the answer is 1. The offsets are zeroed and the handle becomes
        // -1, because the copied header still names pixels that did not come along and the texture
        // of the record it was copied from.
        if (!(b->flags2 & kBitmapDynamic) || paletted) {
            DebugLog("Bitmap: a copy without resident pixels gets no texture");
            b->pixels = 0;
            if (paletted) b->palette = 0;
            b->textureHandle = -1;
            return 1;
        }
        // Rows pitch bytes apart, all inside the copy's own block.
        available = uint64_t(b->pitch) * b->height;
        const uint64_t held = bytes > kBitmapHeaderSize ? bytes - kBitmapHeaderSize : 0;
        // The copy's block must hold pitch times height: a pitch of 256 and 64 rows need 16,384
        // bytes behind the header. A block size passed as 0 counts as holding nothing here.
        if (available > held)
            return RefuseBitmap(b, "its copy holds fewer pixels than its pitch and height say");
        sizeKnown = true;
        // Keeps the loop below to level 0, whatever level count the copied header carries.
        maxLevels = 1;
    }

    // The levels to register, and the slot's format and flags.
    const uint32_t w = b->width, h = b->height;
    const bool blocks = b->pixelFormat == kPixelFormatBc1 || b->pixelFormat == kPixelFormatBc3;
    const bool pair = b->formatCode == kFormatPalettePair;
    int32_t count = b->levelCount;
    // levelCount counts the levels below level 0, and a negative one means that they are still to
    // be generated. last is the index of the lowest stored level: a count of 4 gives levels 0 to
    // 4, a count of -4 gives level 0 alone.
    int32_t last = count > 0 ? count : 0;
    // A decoder's count includes level 0 and last is an index, hence the minus one: 4 filled
    // levels allow indices 0 to 3.
    if (maxLevels >= 0 && last > maxLevels - 1) last = maxLevels > 0 ? maxLevels - 1 : 0;
    if (last > kMaxLevels) last = kMaxLevels;
    if (pair) last = 0;
    // Multiplied in 64 bits, so a very wide picture cannot wrap round to a matching height.
    const bool strip = uint64_t(w) * 6 == h;
    if ((b->flags2 & kBitmapCubeMap) && !strip)
        return RefuseBitmap(b, "it is flagged as a cube map but is no strip of six square faces");
    const bool cube = strip && (b->formatCode == kFormatExr || (b->flags2 & kBitmapCubeMap));
    // An EXR strip's own level chain runs on past the 1x1 faces of its cube: those levels are not read.
    if (cube && b->formatCode == kFormatExr) {
        const int32_t faceChain = TextureChainLength(w, w);
        // Faces of 64 x 64 have 7 levels, from 64 down to 1, so the last index is at most 6.
        if (last > faceChain - 1) last = faceChain > 0 ? faceChain - 1 : 0;
    }
    int32_t registered = 0;
    for (int32_t l = 0; l <= last; ++l) {
        // Block formats stop where the width has shifted down to 0: a picture 8 pixels wide
        // registers levels 0 to 3 at most.
        if (blocks && LevelDim(w, l) == 0) break;
        registered = l + 1;
    }
    int32_t slotFormat = pair ? int32_t(kFormatUnsignedByte) : int32_t(b->formatCode);
    if (blocks || paletted) slotFormat = b->pixelFormat;
    const uint16_t slotFlags = uint16_t(b->flags2 | (cube ? uint16_t(kBitmapCubeMap) : uint16_t(0)));

    // What the renderer will read, checked against what is there.
    TextureDataLayout layout{};
    const char* why = nullptr;
    if (!TextureDataLayout_Compute(slotFormat, int32_t(w), int32_t(h), registered, slotFlags, 0, &layout,
                                   &why)) {
        RefuseBitmap(b, why);
        Why("its header does not describe a picture the game draws (%s)", why);
        return 0;
    }
    // A pair brings two images with the same layout, one behind the other, so it needs twice the
    // bytes.
    const uint64_t need = layout.totalBytes * (pair ? 2 : 1);
    if (sizeKnown && need > available) {
        DebugLog("Bitmap: %dx%d pixel data holds %d of the %d bytes its levels need", int(w), int(h),
                 int(available > 0x7FFFFFFF ? 0x7FFFFFFF : available),
                 int(need > 0x7FFFFFFF ? 0x7FFFFFFF : need));
        Why("its pixels are cut short: its %u x %u levels need %llu bytes, it holds %llu", w, h,
            (unsigned long long)need, (unsigned long long)available);
        return 0;
    }
    if ((b->flags2 & kBitmapDynamic) && resident) {
        // Updates read level 0 from the resident pixels, rows pitch bytes apart.
        TextureDataLayout rows{};
        // The layout reads a pitch of 0 as rows without gaps. For a dynamic bitmap it has to be
        // refused before the call, since Bitmap_UpdateTexture sends nothing when the pitch is 0.
        if (b->pitch == 0 || !TextureDataLayout_Compute(slotFormat, int32_t(w), int32_t(h), 1, slotFlags,
                                                        b->pitch, &rows, &why))
            return RefuseBitmap(b, "its pitch is shorter than a row");
        if (rows.updateBytes > uint64_t(b->pitch) * h)
            return RefuseBitmap(b, "its pitch is shorter than a row");
    }

    // No refusal follows from here on, so a slot taken here is not left behind half filled. Any
    // new check belongs above this point.
    if (newSlot)
        Renderer_GenTexture(&b->textureHandle);
    else
        b->textureHandle = parentHandle;
    Renderer_BindTexture(b->textureHandle);
    if (pair) return CreatePalettePair(b, resident, data);

    // Each level is given the same data pointer, because RegisterImage stores it for level 0 alone
    // and the other levels only raise the count.
    for (int32_t l = 0; l < registered; ++l) {
        if (blocks || paletted)
            Renderer_CompressedTexImage(l, b->pixelFormat, int32_t(LevelDim(w, l)), int32_t(LevelDim(h, l)),
                                        data);
        else
            Renderer_TexImage(l, int32_t(LevelDim(w, l)), int32_t(LevelDim(h, l)), b->formatCode, data);
        // The stored levels end before the width is down to 1, so the chain is incomplete and the
        // slot is marked: 256 pixels wide with a levelCount of 4 ends at 16.
        if (l != 0 && l == count && LevelDim(w, l) > 1) Renderer_MarkMipGeneration(0);
    }

    // A negative count gets here with level 0 alone registered. The slot is marked with the
    // negative value first; then the header takes the positive one, which also makes SetSampling
    // choose the filters for levels.
    if (count < 0) {
        Renderer_MarkMipGeneration(count);
        count = -count;
        b->levelCount = int16_t(count);
    }

    SetSampling(b, count);
    // Set before FinishTexture copies the header, so that the resident record carries the flag as
    // well. The slot receives it through slotFlags.
    if (cube) b->flags2 |= kBitmapCubeMap;
    Renderer_TexParameter(5, slotFlags);

    FinishTexture(b, resident, b->textureHandle);
    if (resident && resident != b && paletted)
        resident->palette = 0; // the palette stayed in the decode block
    return 1;
}

// ---- PNG ----

void Png_ReadCallback(png_structp png, png_bytep out, png_size_t n) {
    // png_error does not return, so the copy below is not reached when fewer than n bytes are
    // left.
    if (n > size_t(gPngEnd - gPngCursor)) png_error(png, "read past the end of the PNG stream");
    std::memcpy(out, gPngCursor, n);
    gPngCursor += n;
}

void Png_Error(png_structp png, png_const_charp message) {
    // libpng does not allow an error handler to return. The jump lands at the setjmp in
    // PngReadImage, which must still be running when an error is raised through here.
    DebugPrintf("[PNG Error] %s", message);
    Why("its PNG image does not decode (%s)", message);
    png_longjmp(png, 1);
}

void Png_Warning(png_structp, png_const_charp message) {
    DebugPrintf("[PNG Warn] %s", message);
}

png_voidp Png_Malloc(png_structp, png_alloc_size_t n) {
    void* p = gBlocks->alloc(n);
    // The block is handed over zeroed. A null result goes back to libpng as it is, which treats it
    // as being out of memory.
    if (p) std::memset(p, 0, n);
    return p;
}

void Png_Free(png_structp, png_voidp p) {
    if (p) gBlocks->free(p);
}

// What a PNG image is, in words: "RGB", "grey with alpha".
const char* PngColourWords(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return "grey";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "grey with alpha";
    case PNG_COLOR_TYPE_PALETTE:
        return "paletted";
    case PNG_COLOR_TYPE_RGB:
        return "RGB without alpha";
    default:
        return "RGBA";
    }
}

// What a bitmap takes from its PNG stream: the image of its header's size, rows of bytesPerPixel
// bytes a pixel as the reader hands them out (0: any).
struct PngWanted {
    uint32_t width = 0, height = 0, bytesPerPixel = 0;
};

// Reads the image with libpng's error point set; no object with a destructor lives here.
int PngReadImage(png_structp png, png_infop info, uint8_t* destination, uint32_t capacity, PngWanted wanted) {
    // Both locals change after setjmp and are read after the jump back. Without volatile their
    // values would be indeterminate there, and the row table could leak or a wild pointer could be
    // freed.
    png_bytep* volatile rows = nullptr;
    volatile int phase = 0;
    if (setjmp(png_jmpbuf(png))) {
        TracePrintf("%s", phase == 0 ? "[read_png_file] Error during init_io"
                                     : "[read_png_file] Error during read_image");
        if (rows) png_free(png, rows);
        return 0;
    }
    png_set_read_fn(png, nullptr, Png_ReadCallback);
    // ReadPng has checked the 8 signature bytes and starts the cursor behind them, so libpng must
    // be told not to expect them.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Transparency stored as a tRNS chunk becomes a full alpha channel: an 8-bit RGB image with
    // one is read as 4 bytes a pixel. The row size is therefore asked for only after
    // png_read_update_info has taken this into account.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    phase = 1;

    const png_uint_32 height = png_get_image_height(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    // A wanted width of 0 skips this test, which is how read_png_file takes an image of any size
    // that fits its capacity.
    if (wanted.width && (width != wanted.width || height != wanted.height)) {
        TracePrintf("[read_png_file] image of %dx%d does not fit its bitmap of %dx%d\n", int(width),
                    int(height), int(wanted.width), int(wanted.height));
        Why("its PNG image is %u x %u pixels, its picture's header says %u x %u", unsigned(width),
            unsigned(height), wanted.width, wanted.height);
        return 0;
    }
    // The check is on bytes, not on colour type. An RGBA image of 16 bits a channel and 64 pixels
    // wide has rows of 512 bytes where 256 are wanted, and is refused; for a wanted 2 bytes, grey
    // with alpha at 8 bits a channel fits.
    if (wanted.bytesPerPixel && rowBytes != uint64_t(width) * wanted.bytesPerPixel) {
        const int depth = png_get_bit_depth(png, info), colour = png_get_color_type(png, info);
        TracePrintf("[read_png_file] image rows of %d bytes are not the %d its bitmap takes\n", int(rowBytes),
                    int(width * wanted.bytesPerPixel));
        if (wanted.bytesPerPixel == 4)
            Why("its PNG image is %s with %d bits a channel; the game draws it from an RGBA PNG image of 8 "
                "bits "
                "a channel: save it as RGBA, 8 bits a channel",
                PngColourWords(colour), depth);
        else
            Why("its PNG image (%s, %d bits a channel) gives %u bytes a pixel, its picture's format takes %u",
                PngColourWords(colour), depth, unsigned(width ? rowBytes / width : 0), wanted.bytesPerPixel);
        return 0;
    }
    // This is the one bound on writes into the destination when nothing was wanted. It is computed
    // in 64 bits so that large sizes cannot wrap below the capacity.
    if (uint64_t(rowBytes) * height > capacity) {
        TracePrintf("[read_png_file] image of %d rows of %d bytes does not fit its bitmap\n", int(height),
                    int(rowBytes));
        Why("its PNG image of %u x %u does not fit its picture", unsigned(width), unsigned(height));
        return 0;
    }
    // png_malloc raises a libpng error instead of returning null, so a failure ends at the setjmp
    // above and the pointer needs no test.
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * (height ? height : 1)));
    // The row pointers lead straight into the destination, without gaps between rows, so libpng
    // writes the pixels where they are wanted and no copy follows.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = destination + uint64_t(y) * rowBytes;
    png_read_image(png, rows);
    png_free(png, rows);
    rows = nullptr;
    return 1;
}

// ---- JPEG ----

tjhandle JpegDecompressor() {
    int index = MT_GetWorkerIndex();
    // A caller whose index lies outside the array falls back to entry 0. A TurboJPEG handle must
    // not be used by two threads at once, which matters whenever an entry is shared.
    if (index < 0 || index >= kJpegThreads) index = 0;
    if (!gJpegDecompressors[index]) gJpegDecompressors[index] = tjInitDecompress();
    return gJpegDecompressors[index];
}

int JpegDecodeInto(const uint8_t* stream, uint32_t size, uint8_t* destination, int32_t width,
                   int32_t height) {
    tjhandle tj = JpegDecompressor();
    if (!tj) {
        DebugLog("JPEG: no decompressor");
        return 0;
    }
    if (!stream || size == 0) {
        DebugLog("JPEG: empty stream");
        return 0;
    }
    int w = 0, h = 0, subsampling = 0;
    unsigned char* src = const_cast<unsigned char*>(stream);
    if (tjDecompressHeader2(tj, src, size, &w, &h, &subsampling) != 0) {
        DebugLog("JPEG: %s", tjGetErrorStr2(tj));
        Why("its JPEG image does not decode (%s)", tjGetErrorStr2(tj));
        return 0;
    }
    // The destination was sized from the bitmap's header, while the decoder writes as many pixels
    // as the stream says. The two have to agree exactly before tjDecompress2 runs.
    if (w != width || h != height) {
        DebugLog("JPEG: image is %dx%d, its bitmap %dx%d", w, h, int(width), int(height));
        Why("its JPEG image is %d x %d pixels, its picture's header says %d x %d", w, h, int(width),
            int(height));
        return 0;
    }
    // Rows are w * 4 bytes apart without padding, first row at the top, the same layout that the
    // PNG path produces.
    if (tjDecompress2(tj, src, size, destination, w, w * 4, h, TJPF_RGBA, 0) != 0) {
        DebugLog("JPEG: %s", tjGetErrorStr2(tj));
        Why("its JPEG image does not decode (%s)", tjGetErrorStr2(tj));
        return 0;
    }
    return 1;
}

// ---- Half floats ----

void HalfBoxFilter(int32_t width, int32_t height, int32_t sourceWidth, const void* source,
                   void* destination) {
    // width and height are those of the smaller level. The source must have at least twice as many
    // rows and columns, as row 2y + 1 and column 2x + 1 are read; a side of 0 writes nothing.
    const uint16_t* src = static_cast<const uint16_t*>(source);
    uint16_t* dst = static_cast<uint16_t*>(destination);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The step between rows uses the true source width, since an odd one is not twice the
            // new width. A source 5 pixels wide gives 2 pixels, and its last column is left out.
            const uint16_t* a = src + (uint64_t(2 * y) * sourceWidth + 2 * x) * 4;
            const uint16_t* c = a + uint64_t(sourceWidth) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                Imath::half h[4];
                h[0].setBits(a[ch]);
                h[1].setBits(a[4 + ch]);
                h[2].setBits(c[ch]);
                h[3].setBits(c[4 + ch]);
                // Halves have to become floats before they can be added, as their raw bits do not
                // sum. The values 1, 2, 3 and 6 add up to 12 and give 3.
                const float sum = float(h[0]) + float(h[1]) + float(h[2]) + float(h[3]);
                dst[(uint64_t(y) * width + x) * 4 + ch] = Imath::half(sum * 0.25f).bits();
            }
        }
    }
}

void FreeBlock(void* block, const void* keep1, const void* keep2) {
    // The decode steps may share a block: output can be input, and input can be the caller's
    // stored bytes. The two keep pointers prevent a double free and the freeing of memory that is
    // not owned here.
    if (block && block != keep1 && block != keep2) gBlocks->free(block);
}

// A PNG stream into rows, as read_png_file reads it, with what the bitmap takes of it checked.
int ReadPng(const void* stream, uint32_t size, void* destination, uint32_t capacity, PngWanted wanted);

// The bytes a bitmap's PNG or raw data decodes to per pixel.
uint32_t DecodedBytesPerPixel(uint16_t code) {
    // The default of 8 serves the palette pair, which becomes two images of 4 bytes a pixel, and
    // EXR pictures with four half floats a pixel.
    switch (code) {
    case kFormatPng565:
    case kFormatPng4444:
        return 2;
    case kFormatPalettePng:
    case kFormatPngRgba:
    case kFormatJpeg:
    case kFormatJpegAlpha:
        return 4;
    default:
        return 8;
    }
}

} // namespace

// ---- Installation ----

void TextureLoader_SetSlotTable(ITextureSlotTable* table) {
    // The bound slot is an index into the old table, so it is dropped together with it.
    gSlots = table;
    gCurrentSlot = -1;
}

ITextureSlotTable* TextureLoader_GetSlotTable() {
    return gSlots;
}

void TextureLoader_InstallResourceHooks() {
    ResourceTypeHooks hooks{};
    hooks.bitmapDecode = Bitmap_Decode;
    hooks.bitmapCreateTexture = Bitmap_CreateTexture;
    hooks.bitmapReleaseTexture = Bitmap_ReleaseTexture;
    Resource_SetTypeHooks(&hooks);
}

// ---- Slot calls ----

void Renderer_GenTexture(int32_t* handle) {
    // Without a slot table the handle becomes -1, which the later calls treat as having no
    // texture.
    if (handle) *handle = gSlots ? gSlots->AllocTextureSlot() : -1;
}

void Renderer_BindTexture(int32_t handle) {
    gCurrentSlot = handle;
}

void Renderer_TexImage(int32_t level, int32_t width, int32_t height, int32_t format, const void* data) {
    RegisterImage(level, width, height, format, data);
}

void Renderer_CompressedTexImage(int32_t level, int32_t format, int32_t width, int32_t height,
                                 const void* data) {
    RegisterImage(level, width, height, format, data);
}

void Renderer_TexParameter(int32_t name, int32_t value) {
    // Names 1 to 5 index this table directly; entry 0 is filler and the range test below keeps it
    // from being used.
    static const int32_t kWords[6] = {-1, kSlotMinFilter, kSlotMagFilter, kSlotWrapU, kSlotWrapV, kSlotFlags};
    if (!CurrentSlotInside() || name < 1 || name > 5) return;
    gSlots->SetSlotWord(gCurrentSlot, kWords[name], value);
}

void Renderer_MarkMipGeneration(int32_t value) {
    if (!CurrentSlotInside()) return;
    gSlots->SetSlotWord(gCurrentSlot, kSlotMipMark, value);
}

void Renderer_DeleteTexture(int32_t handle) {
    if (gSlots) gSlots->ReleaseTexture(handle);
}

// ---- Formats ----

int32_t TextureFormatToDxgi(int32_t formatCode) {
    // BitsPerPixel works on these numbers, so the sizes of a layout follow from the choice made
    // here. Codes not listed, RGBA bytes and palette pairs among them, count as format 28 with 32
    // bits a pixel.
    switch (formatCode) {
    case kFormat565:
    case kFormatPng565:
        return 85;
    case kFormat5551:
        return 86;
    case kFormat4444:
        return 115; // B4G4R4A4: A in the top four bits, as the packing writes them
    case kPixelFormatBc1:
        return 71;
    case kPixelFormatBc3:
        return 77;
    case kFormatExr:
        return 10;
    case kFormatR11G11B10:
        return 26;
    default:
        return 28;
    }
}

// ---- Bitmaps ----

void* BitmapHeader_Linked(const BitmapHeader* b) {
    // The header stores the linked resource by id. The answer is null both for a bitmap without a
    // link and for a resource that is not loaded.
    if (!b || !(b->flags & kBitmapLinked)) return nullptr;
    void* p = nullptr;
    return GetResourceHandle(RSID(b->linked), &p) ? p : nullptr;
}

BitmapHeader* Bitmap_GetLastDecoded() {
    return gLastDecoded;
}

void Bitmap_SetLastDecoded(BitmapHeader* bitmap) {
    gLastDecoded = bitmap;
}

void Bitmap_ReduceTo16Bit(BitmapHeader* b, uint64_t recordBytes) {
    if (!b) return;
    // Pixels are touched only when they lie in this record as plain colours. In the other cases
    // the packing branch below still rewrites the header, so that it names the packed format.
    const bool pixelWork = (!(b->flags & kBitmapAtlasEntry) || (b->flags & kBitmapAtlasOwnPixels)) &&
                           !(b->flags & kBitmapPixelsElsewhere) && !(b->flags & kBitmapPaletted);
    uint8_t* px = reinterpret_cast<uint8_t*>(b) + kBitmapHeaderSize;
    const uint64_t room = recordBytes > kBitmapHeaderSize ? recordBytes - kBitmapHeaderSize : 0;
    const uint32_t w = b->width, h = b->height;

    if (!(b->flags2 & kBitmapPack16)) {
        // Without the packing flag the only work is on pixels that have 4 bits a channel already;
        // they need their channels reordered and not reduced.
        if (!pixelWork || (b->formatCode != kFormat4444 && b->formatCode != kFormatPng4444)) return;
        // Every stored level, as far as the record holds it.
        int32_t levels = b->levelCount > 0 ? b->levelCount + 1 : 1;
        if (levels > kMaxLevels) levels = kMaxLevels;
        uint64_t at = 0;
        for (int32_t l = 0; l < levels; ++l) {
            const uint64_t n = uint64_t(LevelDim(w, l)) * LevelDim(h, l);
            // Stops at the first level that the record does not hold in full, so a header that
            // claims too many levels cannot lead past the block.
            if (at + n * 2 > room) break;
            for (uint64_t i = 0; i < n; ++i) {
                uint8_t* p = px + at + i * 2;
                const uint32_t b0 = p[0], b1 = p[1];
                // Moves the lowest four bits to the top: the stored bytes 34 12 are the value
                // 0x1234 and become 0x4123, written back as 23 41. This brings alpha from the last
                // place to the first.
                const uint32_t v = (((b0 << 8) | b1) << 4 | b0 >> 4) & 0xFFFF;
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
            }
            at += n * 2;
        }
        return;
    }

    const uint16_t code = b->formatCode;
    int kind = 0; // 1: 4-4-4-4 from 4 bytes, 2: 5-6-5 from 3 bytes, 3: 5-6-5 from 4 bytes
    if (code == kFormatUnsignedByte || code == kFormatPngRgba || code == kFormatPalettePng) {
        if (b->pixelFormat == kPixelFormatRgba)
            kind = 1;
        else if (b->pixelFormat == kPixelFormatRgb)
            kind = 2;
    } else if (code == kFormatJpeg) {
        kind = 3;
    }
    // Other formats are left as they are, header included, even though the packing flag is set.
    if (kind == 0) return;
    // Decoded pixels are packed rows; stored ones follow the record's pitch.
    const uint32_t srcBpp = kind == 2 ? 3 : 4;
    const bool decoded = code == kFormatPngRgba || code == kFormatPalettePng || code == kFormatJpeg;
    // A stored pitch is used only when it covers a whole row. Three pixels of 3 bytes with a pitch
    // of 12 are read 12 bytes apart; with a pitch below 9 the rows count as packed.
    const uint64_t srcPitch = !decoded && b->pitch >= w * srcBpp ? b->pitch : uint64_t(w) * srcBpp;

    if (pixelWork) {
        // The last row need not be padded up to the pitch, so only its pixels are counted. This
        // must be checked before the loop, which overwrites the source.
        if (h > 0 && srcPitch * (h - 1) + uint64_t(w) * srcBpp > room) {
            DebugLog("Bitmap: %dx%d pixels run past their record; not packed", int(w), int(h));
            return;
        }
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = px + y * srcPitch;
            // Packing works in place from front to back. A packed pixel takes 2 bytes and its
            // source at least 3, so the write position does not overtake pixels still to be read.
            uint8_t* d = px + uint64_t(y) * w * 2;
            for (uint32_t x = 0; x < w; ++x, s += srcBpp) {
                uint32_t v;
                if (kind == 1) {
                    // Adding 8 rounds to the nearest step before the low four bits are dropped,
                    // and the cap at 255 keeps bright values from wrapping: 200 gives 208 >> 4 =
                    // 13, and 250 gives 255 >> 4 = 15.
                    auto c4 = [](uint32_t c) { return (c + 8 > 255 ? 255 : c + 8) >> 4; };
                    v = c4(s[3]) << 12 | c4(s[0]) << 8 | c4(s[1]) << 4 | c4(s[2]);
                } else {
                    // Rounds by half a step in the same way, with six bits for green. The colour
                    // 200, 100, 50 gives 25, 25 and 6, which pack to 0xCB26.
                    const uint32_t r = (s[0] + 4 > 255 ? 255 : s[0] + 4) >> 3;
                    const uint32_t g = (s[1] + 2 > 255 ? 255 : s[1] + 2) >> 2;
                    const uint32_t bl = (s[2] + 4 > 255 ? 255 : s[2] + 4) >> 3;
                    v = r << 11 | g << 5 | bl;
                }
                d[x * 2] = uint8_t(v);
                d[x * 2 + 1] = uint8_t(v >> 8);
            }
        }
    }
    if (kind == 1) {
        b->formatCode = kFormat4444;
    } else {
        b->formatCode = kFormat565;
        if (kind == 3) b->pixelFormat = kPixelFormatRgb;
    }
    // The packed rows have no gaps, so pitch and data size are replaced too. Bitmap_Decode relies
    // on the new pitch when it copies a dynamic bitmap's pixels.
    b->pitch = uint16_t(w * 2);
    b->dataSize = uint32_t(b->pitch) * h;
}

// Takes a stored bitmap record through unpacking, decoding, palette expansion, 16-bit packing and
// texture creation, and leaves its header in residentBlock. A failure answers 0, frees the blocks
// taken so far and clears gLastDecoded; the bitmap then gets no texture.
int Bitmap_Decode(const ResourceRecord* record, const void* stored, uint32_t storedSize, void* residentBlock,
                  uint32_t residentSize) {
    BitmapHeader* resident = static_cast<BitmapHeader*>(residentBlock);
    // Cleared first, because a later test for an empty text decides whether a decoder has given a
    // reason of its own.
    gWhy[0] = '\0';
    if (!record || !stored || !resident || residentSize < kBitmapHeaderSize) {
        DebugLog("Bitmap: nothing to decode into");
        gLastDecoded = nullptr;
        return 0;
    }

    // 1. The input record: the unpacked bytes, or the stored bytes themselves.
    uint8_t* input = const_cast<uint8_t*>(static_cast<const uint8_t*>(stored));
    uint64_t inputSize = storedSize;
    if (record->flags & 1) {
        uint32_t length = 0;
        void* block = nullptr;
        // The length the stream claims, bounded by what its bytes can give before it is taken.
        if (!LzReadUnpackedLength(stored, storedSize, &length) || length > LzUnpackedBound(storedSize) ||
            length > kMaxDecodedBytes) {
            DebugLog("Bitmap: its compressed bytes are damaged");
            Why("its compressed bytes are damaged");
            gLastDecoded = nullptr;
            return 0;
        }
        // At least one byte is asked for, so that an empty result is not mistaken for a failed
        // allocation.
        if (!(block = gBlocks->alloc(length ? length : 1))) {
            DebugTrace("Make sure ATLAS_BEGIN/ATLAS textures use include_bitmap not compress_bitmap\n");
            Why("the machine lacks the memory to unpack it");
            gLastDecoded = nullptr;
            return 0;
        }
        if (!RezDecompress(stored, storedSize, block, length)) {
            DebugLog("Bitmap: its compressed bytes are damaged");
            Why("its compressed bytes are damaged");
            gBlocks->free(block);
            gLastDecoded = nullptr;
            return 0;
        }
        input = static_cast<uint8_t*>(block);
        inputSize = length;
    }
    if (inputSize < kBitmapHeaderSize) {
        DebugLog("Bitmap: %d bytes hold no bitmap header", int(inputSize));
        Why("it is shorter than a picture's 76-byte header");
        FreeBlock(input, stored, nullptr);
        gLastDecoded = nullptr;
        return 0;
    }
    const BitmapHeader* in = reinterpret_cast<const BitmapHeader*>(input);
    const uint16_t code = in->formatCode;
    const uint32_t w = in->width, h = in->height;
    // An atlas entry without its own pixels passes through undecoded, as does a format code
    // outside the encoded range.
    const bool decodeIt = (!(in->flags & kBitmapAtlasEntry) || (in->flags & kBitmapAtlasOwnPixels)) &&
                          code >= kFormatPalettePair && code <= kFormatExr;

    // 2. The output record.
    uint8_t* output = input;
    // Without decoding, the later steps work in place on the input. When the record is not
    // compressed, that is the caller's stored memory, so its header fields and 16-bit pixels may
    // change.
    uint64_t outputSize = inputSize;
    uint8_t envBlock[kEnvBlockBytes];
    int32_t envSize = 0;
    int32_t filledLevels = -1;
    if (decodeIt) {
        const uint64_t bpp = DecodedBytesPerPixel(code);
        const int32_t levels =
            AbsLevels(in->levelCount) > kMaxLevels ? kMaxLevels : AbsLevels(in->levelCount);
        // Room for level 0, then for those lower levels that are filled on the CPU. Palette
        // pictures get one more byte a pixel for their indices, which must stay readable while the
        // colours are written.
        uint64_t size = kBitmapHeaderSize + uint64_t(w) * h * bpp;
        if (code == kFormatExr || (code == kFormatJpegAlpha && (in->flags & kBitmapAlphaLevels)))
            for (int32_t l = 1; l < levels; ++l) size += uint64_t(LevelDim(w, l)) * LevelDim(h, l) * bpp;
        if (code == kFormatPalettePair || code == kFormatPalettePng) size += uint64_t(w) * h;
        void* block = nullptr;
        const bool encoded = code >= kFormatPalettePng && code <= kFormatJpegAlpha;
        // What the header claims, bounded before the block is taken: by the game's own limits, and an
        // encoded picture by what its bytes can give (no PNG or JPEG stream packs more than about a
        // thousand bytes of pixels into one).
        const uint64_t encodedBytes = inputSize - kBitmapHeaderSize;
        if (size > kMaxDecodedBytes || (encoded && (w > kMaxEncodedSide || h > kMaxEncodedSide))) {
            DebugLog("Bitmap: %dx%d, format %x: larger than the game decodes", int(w), int(h), int(code));
            Why("its header gives a picture of %u x %u, larger than the game draws (%u pixels a side)", w, h,
                kMaxEncodedSide);
            FreeBlock(input, stored, nullptr);
            gLastDecoded = nullptr;
            return 0;
        }
        // For a 1024 x 1024 picture of 4 bytes a pixel, at least 3,754 encoded bytes must be
        // there. The extra 65,536 bytes keep very small pictures from being refused.
        if (encoded && size > encodedBytes * kMaxEncodedRatio + kBitmapHeaderSize + (1u << 16)) {
            DebugLog("Bitmap: %dx%d, format %x: more than its %d encoded bytes hold", int(w), int(h),
                     int(code), int(encodedBytes));
            Why("its header gives a picture of %u x %u, more than its %llu bytes of image data can hold", w,
                h, (unsigned long long)encodedBytes);
            FreeBlock(input, stored, nullptr);
            gLastDecoded = nullptr;
            return 0;
        }
        if (!(block = gBlocks->alloc(size_t(size)))) {
            DebugTrace("ran out of memory!!!\n");
            Why("the machine lacks the memory to decode it");
            FreeBlock(input, stored, nullptr);
            gLastDecoded = nullptr;
            return 0;
        }
        output = static_cast<uint8_t*>(block);
        outputSize = size;
        std::memset(output, 0, size_t(size));
        // Changes from here on go to the copied header. The original behind in keeps its flags and
        // level count, which the steps below still read.
        std::memcpy(output, input, kBitmapHeaderSize);
        BitmapHeader* out = reinterpret_cast<BitmapHeader*>(output);

        const uint64_t paletteBytes =
            code == kFormatPalettePair ? 2 * kPaletteBytes : (code == kFormatPalettePng ? kPaletteBytes : 0);
        const uint8_t* stream = input + kBitmapHeaderSize + paletteBytes;
        const uint64_t streamRoom =
            inputSize >= kBitmapHeaderSize + paletteBytes ? inputSize - kBitmapHeaderSize - paletteBytes : 0;
        uint8_t* dest = output + kBitmapHeaderSize;
        uint64_t destRoom = size - kBitmapHeaderSize;
        if (paletteBytes) {
            // The indices are decoded behind the space for the finished images, so that the
            // expansion in step 5 does not write over them.
            dest = output + kBitmapHeaderSize + uint64_t(w) * h * bpp;
            destRoom = uint64_t(w) * h;
        }

        // 3. Decode by format code.
        bool ok = true;
        const char* what = "PNG";
        if (inputSize < kBitmapHeaderSize + paletteBytes) {
            ok = false;
            what = "palette";
        } else if (code == kFormatJpeg || code == kFormatJpegAlpha || code == kFormatExr) {
            what = code == kFormatExr ? "EXR" : "JPEG";
            // The length of a JPEG or EXR stream is taken from the header and has to be held
            // against the bytes present. A PNG stream marks its own end, so it is simply given the
            // room that is left.
            if (in->dataSize > streamRoom) {
                DebugLog("Bitmap: its %s stream of %d bytes runs past its %d stored bytes", what,
                         int(in->dataSize), int(streamRoom));
                Why("its %s stream of %u bytes runs past its %llu stored bytes", what, in->dataSize,
                    (unsigned long long)streamRoom);
                ok = false;
            } else if (code == kFormatJpeg) {
                ok = Jpeg_DecodeRgba(stream, in->dataSize, dest, int32_t(w), int32_t(h)) != 0;
            } else if (code == kFormatJpegAlpha && !(in->flags & kBitmapAlphaLevels)) {
                ok = Jpeg_DecodeWithAlpha(stream, in->dataSize, dest, int32_t(w), int32_t(h)) != 0;
            } else if (code == kFormatJpegAlpha) {
                ok = Jpeg_DecodeWithAlphaLevels(stream, in->dataSize, dest, int32_t(w), int32_t(h), levels) !=
                     0;
                filledLevels = levels > 0 ? levels : 1;
                // The sign is turned here because step 4 turns it once more for this format. The
                // count ends up positive, so CreateTextureImpl registers the decoded levels
                // instead of level 0 alone.
                if (ok && out->levelCount > 0) out->levelCount = int16_t(-out->levelCount);
            } else {
                envSize = int32_t(kEnvBlockBytes);
                const int32_t read = Exr_ReadTiledRgbaMemory(stream, int32_t(in->dataSize), dest,
                                                             int32_t(destRoom), envBlock, &envSize);
                if (read < 0) {
                    ok = false;
                } else {
                    if (out->levelCount < 0) out->levelCount = int16_t(-out->levelCount);
                    const int32_t count = out->levelCount > kMaxLevels ? kMaxLevels : out->levelCount;
                    // Unless the reader's answer matches the level count, levels 1 and up are made
                    // here, each from the one above it. They fit the block because its size was
                    // summed over the same levels.
                    if (read + 1 != count) {
                        uint8_t* level = dest;
                        for (int32_t l = 1; l < count; ++l) {
                            const uint32_t pw = LevelDim(w, l - 1), ph = LevelDim(h, l - 1);
                            uint8_t* next = level + uint64_t(pw) * ph * 8;
                            HalfBoxFilter(int32_t(LevelDim(w, l)), int32_t(LevelDim(h, l)), int32_t(pw),
                                          level, next);
                            level = next;
                        }
                    }
                    filledLevels = count > 0 ? count : 1;
                    // A cube strip for which the reader gave no lighting block gets a default one:
                    // 1.0 in the first four floats and zero in the rest.
                    if (w * 6u == h && envSize == 0) {
                        std::memset(envBlock, 0, sizeof envBlock);
                        const float one = 1.0f;
                        for (int i = 0; i < 4; ++i) std::memcpy(envBlock + 4 * i, &one, 4);
                        envSize = int32_t(kEnvBlockBytes);
                    }
                }
            }
        } else {
            PngWanted wanted;
            wanted.width = w;
            wanted.height = h;
            // Palette pictures must come as one index byte a pixel, whatever their finished size
            // is; bpp describes the expanded image.
            wanted.bytesPerPixel = paletteBytes ? 1 : uint32_t(bpp);
            ok = ReadPng(stream, uint32_t(streamRoom > 0xFFFFFFFFu ? 0xFFFFFFFFu : streamRoom), dest,
                         uint32_t(destRoom), wanted) != 0;
        }
        if (!ok) {
            DebugLog("Bitmap: %dx%d, format %x: its %s data does not decode", int(w), int(h), int(code),
                     what);
            // A decoder that set its own reason knows more than this general one, so that text is
            // kept.
            if (!gWhy[0]) Why("its %s image does not decode", what);
            FreeBlock(output, input, stored);
            FreeBlock(input, stored, nullptr);
            gLastDecoded = nullptr;
            return 0;
        }

        // 4. Code fix-ups.
        if (code == kFormatPng565) {
            out->formatCode = kFormat565;
            out->pixelFormat = kPixelFormatRgb;
        } else if (code == kFormatPng4444) {
            // Bitmap_ReduceTo16Bit looks at this code next and reorders the channels when the
            // packing flag is not set.
            out->formatCode = kFormat4444;
            out->pixelFormat = kPixelFormatRgba;
        } else if ((code == kFormatPalettePng || code == kFormatPngRgba || code == kFormatJpeg ||
                    code == kFormatJpegAlpha) &&
                   !(in->flags2 & kBitmapPack16)) {
            // Bitmaps that are to be packed are left out of this branch, because
            // Bitmap_ReduceTo16Bit picks its conversion by the encoded format code and writes the
            // final one itself.
            out->formatCode = kFormatUnsignedByte;
            out->pixelFormat = kPixelFormatRgba;
        }
        // A positive count turns negative, which tells CreateTextureImpl that level 0 alone is
        // decoded and the rest is to be generated: 4 becomes -4 and is put back to 4 there.
        if (code >= kFormatPalettePng && code <= kFormatJpegAlpha)
            out->levelCount = int16_t(-out->levelCount);

        // 5. Palette expansion.
        if (paletteBytes) {
            const uint8_t* indices = dest;
            const uint64_t n = uint64_t(w) * h;
            const int palettes = code == kFormatPalettePair ? 2 : 1;
            // The images come out in reverse order of the palettes. For a pair, the second palette
            // colours the first image, which goes to this bitmap, and the first palette colours
            // the second image, which goes to the partner.
            for (int p = palettes - 1; p >= 0; --p) {
                const uint8_t* palette = input + kBitmapHeaderSize + uint64_t(p) * kPaletteBytes;
                uint8_t* image = output + kBitmapHeaderSize + uint64_t(palettes - 1 - p) * n * 4;
                for (uint64_t i = 0; i < n; ++i)
                    std::memcpy(image + i * 4, palette + uint32_t(indices[i]) * 4, 4);
            }
        }
    }

    BitmapHeader* out = reinterpret_cast<BitmapHeader*>(output);

    // 6. 16-bit packing.
    Bitmap_ReduceTo16Bit(out, outputSize);

    // 7. A dynamic bitmap keeps its level-0 pixels in the resident record.
    std::memset(resident, 0, residentSize);
    if (out->flags2 & kBitmapDynamic) {
        const uint64_t bytes = uint64_t(out->pitch) * out->height;
        // Tested against both blocks, as the copy below reads from one and writes to the other.
        // The pitch is the one after packing, so step 6 has to come first.
        if (kBitmapHeaderSize + bytes > residentSize || kBitmapHeaderSize + bytes > outputSize) {
            DebugLog("Bitmap: %dx%d dynamic pixels do not fit its record", int(out->width), int(out->height));
            Why("its pixels, which the game changes while it plays (a dynamic picture), do not fit its "
                "record");
            FreeBlock(output, input, stored);
            FreeBlock(input, stored, nullptr);
            gLastDecoded = nullptr;
            return 0;
        }
        out->pixels = kBitmapHeaderSize;
        // Copied before the texture is created. CreateTextureImpl writes only the header of the
        // resident record, so these pixels stay in place behind it.
        std::memcpy(reinterpret_cast<uint8_t*>(resident) + kBitmapHeaderSize, output + kBitmapHeaderSize,
                    size_t(bytes));
    }

    // 8. The texture.
    const int result = CreateTextureImpl(out, outputSize, resident, filledLevels);

    // 9. The environment block.
    if (result && envSize > 0 && gSlots) gSlots->StoreDiffuseLighting(out->textureHandle, envBlock, envSize);

    // 10. Clean up.
    gLastDecoded = result ? resident : nullptr;
    // The slot's data pointer may lead into these blocks, so the renderer must be done with the
    // pixels by now. Later updates of a dynamic bitmap pass the resident copy.
    FreeBlock(output, input, stored);
    FreeBlock(input, stored, nullptr);
    return result;
}

// The -1 means that no decoder limits the levels, so the count stored in the header is used as it
// stands.
int Bitmap_CreateTexture(void* bitmap, void* resident, uint32_t bytes) {
    return CreateTextureImpl(static_cast<BitmapHeader*>(bitmap), bytes, static_cast<BitmapHeader*>(resident),
                             -1);
}

int Bitmap_ReleaseTexture(void* bitmap) {
    BitmapHeader* b = static_cast<BitmapHeader*>(bitmap);
    if (!b) return 0;
    // The record may go away after its release, and a later palette pair would otherwise write a
    // handle and format into it.
    if (gLastDecoded == b) gLastDecoded = nullptr;
    if (b->textureHandle >= 0) Renderer_DeleteTexture(b->textureHandle);
    return 1;
}

int Bitmap_UpdateTexture(BitmapHeader* b) {
    // Answers 1 when there is nothing to send as well: a bitmap that is not dynamic, or has no
    // texture, does not count as a failure.
    if (!b || !(b->flags2 & kBitmapDynamic) || b->textureHandle < 0) return 1;
    // Level 0 as the bitmap holds it: rows pitch bytes apart, in the texture's own format.
    const uint8_t* px = BitmapHeader_Pixels(b);
    if (px && gSlots && b->pitch > 0) gSlots->UpdateTexturePixels(b->textureHandle, px, b->pitch);
    return 1;
}

// ---- Decoders ----

int Bitmap_Verify(const void* bytes, uint32_t size, char* why, int whySize) {
    auto refuse = [&](const char* text) {
        if (why && whySize > 0) StrPrintf(why, whySize, "%s", text);
        return 0;
    };
    if (!bytes || size < kBitmapHeaderSize) return refuse("it is shorter than a picture's 76-byte header");
    // The load's own decode and texture steps, on a copy, with no renderer's slots (nothing goes to
    // a GPU), plain memory for its blocks and the bitmap decoded before it left as it was.
    void* copy = std::malloc(size);
    // Zeroed and of the same size as the bytes under test, so a dynamic bitmap passes only when
    // its pixels fit a record of that size.
    void* resident = std::calloc(size, 1);
    if (!copy || !resident) {
        std::free(copy);
        std::free(resident);
        return refuse("the machine lacks the memory to check it");
    }
    // Bitmap_Decode may write into the bytes it is given, so it works on a copy and the caller's
    // bytes stay untouched.
    std::memcpy(copy, bytes, size);
    ResourceRecord record{};
    record.type = 141;
    // The record's flags stay 0, so the bytes are taken as an unpacked bitmap.
    record.storedSize = record.unpackedSize = size;
    ITextureSlotTable* slots = gSlots;
    BitmapHeader* last = gLastDecoded;
    const int32_t slot = gCurrentSlot;
    // With no slot table the slot calls do nothing, while the layout and size checks in
    // CreateTextureImpl still run. The saved values go back right after the decode, whether it
    // worked or not.
    gSlots = nullptr;
    gLastDecoded = nullptr;
    gBlocks = &kPlainBlocks;
    const int ok = Bitmap_Decode(&record, copy, size, resident, size);
    gBlocks = &kHeapBlocks;
    gSlots = slots;
    gLastDecoded = last;
    gCurrentSlot = slot;
    std::free(copy);
    std::free(resident);
    // The decode's own reason is preferred; the general text covers failures that only reached the
    // log.
    return ok ? 1 : refuse(gWhy[0] ? gWhy : "it does not decode as a picture the game draws");
}

int read_png_file(const void* stream, uint32_t size, void* destination, uint32_t capacity) {
    // An empty PngWanted turns off the size and format tests, so the capacity alone limits what is
    // accepted.
    return ReadPng(stream, size, destination, capacity, PngWanted{});
}

namespace {

int ReadPng(const void* stream, uint32_t size, void* destination, uint32_t capacity, PngWanted wanted) {
    const uint8_t* s = static_cast<const uint8_t*>(stream);
    if (!s || size < 8 || png_sig_cmp(s, 0, 8) != 0) {
        DebugPrintf("[read_png_file] data is not recognized as a PNG file");
        Why("its picture data is no PNG image");
        return 0;
    }
    // The cursor starts behind the signature, in step with the 8 bytes that PngReadImage reports
    // as read. Both pointers must be set before libpng asks for data.
    gPngCursor = s + 8;
    gPngEnd = s + size;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Png_Error, Png_Warning,
                                               nullptr, Png_Malloc, Png_Free);
    if (!png) {
        TracePrintf("[read_png_file] png_create_read_struct failed");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        TracePrintf("[read_png_file] png_create_info_struct failed");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    const int ok = PngReadImage(png, info, static_cast<uint8_t*>(destination), capacity, wanted);
    // Reached after a failed read too, because PngReadImage catches the jump and returns 0. Had
    // the jump gone past this function, both structures would leak.
    png_destroy_read_struct(&png, &info, nullptr);
    gPngCursor = gPngEnd = nullptr;
    return ok;
}

} // namespace

int Jpeg_DecodeRgba(const void* stream, uint32_t size, void* destination, int32_t width, int32_t height) {
    return JpegDecodeInto(static_cast<const uint8_t*>(stream), size, static_cast<uint8_t*>(destination),
                          width, height);
}

int Jpeg_DecodeWithAlpha(const void* data, uint32_t size, void* destination, int32_t width, int32_t height) {
    // The data starts with one alpha byte a pixel and the JPEG stream follows: for 64 x 64 it
    // begins at byte 4,096. A negative side counts as 0.
    const uint64_t n = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
    if (n > size) {
        DebugLog("JPEG: %d bytes hold no %dx%d alpha plane", int(size), int(width), int(height));
        return 0;
    }
    const uint8_t* alpha = static_cast<const uint8_t*>(data);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (!JpegDecodeInto(alpha + n, uint32_t(size - n), d, width, height)) return 0;
    // Written after the JPEG, since the decoder fills the fourth byte of each RGBA pixel itself.
    for (uint64_t i = 0; i < n; ++i) d[i * 4 + 3] = alpha[i];
    return 1;
}

int Jpeg_DecodeWithAlphaLevels(const void* data, uint32_t size, void* destination, int32_t width,
                               int32_t height, int32_t levelCount) {
    const uint64_t n = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
    if (n > size) {
        DebugLog("JPEG: %d bytes hold no %dx%d alpha plane", int(size), int(width), int(height));
        return 0;
    }
    const uint8_t* alpha = static_cast<const uint8_t*>(data);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (!JpegDecodeInto(alpha + n, uint32_t(size - n), d, width, height)) return 0;
    // In this format the alpha plane describes the levels from 1 on, so level 0 becomes fully
    // transparent.
    for (uint64_t i = 0; i < n; ++i) d[i * 4 + 3] = 0;
    if (levelCount > kMaxLevels) levelCount = kMaxLevels;
    uint8_t* above = d;
    uint64_t alphaAt = 0;
    for (int32_t l = 1; l < levelCount; ++l) {
        const uint32_t pw = LevelDim(uint32_t(width), l - 1);
        const uint32_t lw = LevelDim(uint32_t(width), l), lh = LevelDim(uint32_t(height), l);
        // Levels lie one behind another without gaps, so this one starts where the level above
        // ends. The caller's block must have room for all levelCount of them.
        uint8_t* level = above + uint64_t(pw) * LevelDim(uint32_t(height), l - 1) * 4;
        for (uint32_t y = 0; y < lh; ++y) {
            for (uint32_t x = 0; x < lw; ++x) {
                const uint8_t* a = above + (uint64_t(2 * y) * pw + 2 * x) * 4;
                const uint8_t* c = a + uint64_t(pw) * 4;
                uint8_t* o = level + (uint64_t(y) * lw + x) * 4;
                // Colour is the average of the 2x2 pixels above, rounded down: 10, 11, 12 and 14
                // add up to 47 and give 11.
                for (int ch = 0; ch < 3; ++ch) o[ch] = uint8_t((a[ch] + a[4 + ch] + c[ch] + c[4 + ch]) / 4);
                // alphaAt runs on across the levels and is not reset. A 64 x 64 picture with 7
                // levels uses 1,024 + 256 + 64 + 16 + 4 + 1 = 1,365 of its 4,096 alpha bytes; past
                // the end of the plane alpha is 0.
                o[3] = alphaAt < n ? alpha[alphaAt] : 0;
                ++alphaAt;
            }
        }
        above = level;
    }
    return 1;
}

void Half_BoxFilterLevel(int32_t width, int32_t height, const void* source, void* destination) {
    // Takes the source to be exactly twice as wide as the result, so it does not suit a level with
    // an odd width; Bitmap_Decode calls HalfBoxFilter with the true width instead.
    HalfBoxFilter(width, height, width * 2, source, destination);
}
