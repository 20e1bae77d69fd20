/*
 * Builds PNG, JPEG and tiled EXR images and bitmap records in memory, and implements a texture
 * slot table that remembers what it was told. The encoders pass raw pixels, or values from a pixel
 * function, to an image library and collect its output in a byte vector that the caller owns. The
 * slot table copies texture and update data during the call, so a test can compare bytes after the
 * source memory is gone. A slot goes through allocation, filling of its words and data pointer,
 * creation and release, after which its handle is used again.
 */
#include "support/BitmapFixture.h"

#include "engine/Lz.h"
#include "platform/TextureLayout.h"

#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfFloatVectorAttribute.h>
#include <ImfRgba.h>
#include <ImfTiledRgbaFile.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    // libpng delivers the stream in pieces, in order, so appending them gives the whole file.
    out->insert(out->end(), data, data + n);
}

void PngFlush(png_structp) {}

// An OpenEXR output stream into a growing vector.
class VectorOStream : public Imf::OStream {
public:
    VectorOStream() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        // Grows only when the write passes the end, because OpenEXR seeks back to fill in its tile
        // offset table. With 100 bytes held, writing 8 at position 40 overwrites in place and the
        // size stays 100.
        if (mPos + uint64_t(n) > mData.size()) mData.resize(size_t(mPos) + size_t(n));
        std::memcpy(mData.data() + mPos, c, size_t(n));
        mPos += uint64_t(n);
    }
    uint64_t tellp() override { return mPos; }
    void seekp(uint64_t pos) override { mPos = pos; }
    Bytes mData;

private:
    uint64_t mPos = 0;
};

} // namespace

Bytes EncodePng(int width, int height, int colourType, int bitDepth, const Bytes& rows, bool interlace,
                const Bytes& palette, const Bytes& trns) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, and the caller then gets an
    // empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette.data()), int(palette.size() / 3));
    // A palette image takes one alpha byte per entry. Other colour types take a single key colour
    // of big-endian 16-bit samples, so the bytes 1, 2 give 258. Two bytes set the grey key, six
    // also set red, green and blue.
    if (!trns.empty()) {
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
        } else {
            png_color_16 key{};
            key.gray = uint16_t(trns[0] << 8 | trns[1]);
            if (trns.size() >= 6) {
                key.red = uint16_t(trns[0] << 8 | trns[1]);
                key.green = uint16_t(trns[2] << 8 | trns[3]);
                key.blue = uint16_t(trns[4] << 8 | trns[5]);
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // Known only once the image header is set. Ten 8-bit RGB pixels make 30 bytes, and rows must
    // hold height times that, in plain top-to-bottom order even for an interlaced image, since
    // png_write_image runs the passes itself.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rowPointers[size_t(y)] = const_cast<png_bytep>(rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(int width, int height, const Bytes& rgba, int quality, bool fullChroma) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    Bytes out;
    // A null buffer with size 0 makes TurboJPEG allocate the output, hence the tjFree below. On
    // failure the result stays empty.
    if (tjCompress2(tj, rgba.data(), width, width * 4, height, TJPF_RGBA, &jpeg, &size,
                    fullChroma ? TJSAMP_444 : TJSAMP_420, quality, 0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

Bytes EncodeTiledExr(int width, int height, int tileSize, ExrPixelFn pixel, const std::vector<float>& env,
                     bool mipmaps) {
    Imf::Header header(width, height);
    if (!env.empty()) header.insert("lumenor.diffuse.env.fn", Imf::FloatVectorAttribute(env));
    VectorOStream stream;
    {
        // The inner scope matters: the file's destructor writes the final tile offsets to the
        // stream, so it must run before mData is returned.
        Imf::TiledRgbaOutputFile file(stream, header, Imf::WRITE_RGBA, tileSize, tileSize,
                                      mipmaps ? Imf::MIPMAP_LEVELS : Imf::ONE_LEVEL, Imf::ROUND_DOWN);
        // Sizes halve and round down to 1: a 10x6 image has levels 10x6, 5x3, 2x1 and 1x1.
        for (int l = 0; l < file.numLevels(); ++l) {
            const int w = file.levelWidth(l), h = file.levelHeight(l);
            std::vector<Imf::Rgba> pixels(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Imf::Rgba& p = pixels[size_t(y) * size_t(w) + size_t(x)];
                    p.r = pixel(l, x, y, 0);
                    p.g = pixel(l, x, y, 1);
                    p.b = pixel(l, x, y, 2);
                    p.a = pixel(l, x, y, 3);
                }
            // Strides count pixels, not bytes. The buffer lasts for one level only, so each level
            // sets its own before writing.
            file.setFrameBuffer(pixels.data(), 1, size_t(w));
            file.writeTiles(0, file.numXTiles(l) - 1, 0, file.numYTiles(l) - 1, l);
        }
    }
    return stream.mData;
}

BitmapHeader MakeBitmapHeader(uint16_t width, uint16_t height, uint16_t formatCode, uint16_t pixelFormat,
                              int16_t levelCount, uint16_t flags2, uint32_t flags) {
    BitmapHeader h{};
    h.width = width;
    h.height = height;
    h.imageWidth = width;
    h.imageHeight = height;
    h.formatCode = formatCode;
    h.pixelFormat = pixelFormat;
    h.levelCount = levelCount;
    h.flags2 = flags2;
    h.flags = flags;
    // A zero size gives factor 0 instead of a division by zero; a width of 256 gives 0.00390625.
    h.texelFactorX = width ? 1.0f / width : 0.0f;
    h.texelFactorY = height ? 1.0f / height : 0.0f;
    // Matches no slot, as handles start at 0.
    h.textureHandle = -1;
    return h;
}

Bytes BitmapRecord(const BitmapHeader& header, const Bytes& payload) {
    Bytes out(sizeof header + payload.size());
    std::memcpy(out.data(), &header, sizeof header);
    if (!payload.empty()) std::memcpy(out.data() + sizeof header, payload.data(), payload.size());
    return out;
}

Bytes PatternBytes(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps, so a seed always gives the same bytes. Seed 0 steps to
        // 2531011, whose bits 16 to 23 make the first byte 38.
        seed = seed * 214013 + 2531011;
        b[i] = uint8_t(seed >> 16);
    }
    return b;
}

Bytes LzPack(const Bytes& bytes) {
    Bytes out(LzCompressBound(uint32_t(bytes.size())));
    const uint32_t n = LzCompress(bytes.data(), uint32_t(bytes.size()), out.data(), uint32_t(out.size()));
    out.resize(n);
    return out;
}

Bytes ReadFileBytes(const std::string& path) {
    Bytes out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

ResourceHeapScope::ResourceHeapScope(size_t bytes) : TestHeap(bytes, 8192, 16, false) {
    // The base is already constructed, so its destructor still runs when this throws.
    if (!Ready()) throw std::runtime_error("no test heap");
}

// Takes the lowest released handle before growing the table: with 1 and 2 free, it returns 1.
// Growing can move the slots, so don't keep references to them across this call.
int32_t RecordingSlotTable::AllocTextureSlot() {
    if (freeSlots.empty()) {
        slots.emplace_back();
        return int32_t(slots.size() - 1);
    }
    const int32_t h = *freeSlots.begin();
    freeSlots.erase(freeSlots.begin());
    slots[size_t(h)] = Slot{};
    return h;
}

// The slot's words and data pointer must be set first, since they decide how many bytes are
// copied. Without a data pointer the slot counts as created with no data.
void RecordingSlotTable::CreateTexture(int32_t handle) {
    if (handle < 0 || handle >= SlotCount()) return;
    Slot& s = slots[size_t(handle)];
    s.created = true;
    s.createdData.clear();
    if (!s.level0) return;
    // The bytes the renderer reads, by the same layout it uses.
    TextureDataLayout layout{};
    if (!TextureDataLayout_Compute(s.words[kSlotFormat], s.words[kSlotWidth], s.words[kSlotHeight],
                                   s.words[kSlotLevelCount], s.words[kSlotFlags], 0, &layout, nullptr)) {
        // A slot whose layout can't be computed isn't created, so ReleaseTexture will log its
        // handle but not free it.
        s.created = false;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(s.level0);
    s.createdData.assign(p, p + layout.totalBytes);
}
// Logs every call, even for a bad handle. Resetting the slot clears created, so releasing handle 3
// twice logs it twice but frees it once.
void RecordingSlotTable::ReleaseTexture(int32_t handle) {
    released.push_back(handle);
    if (handle < 0 || handle >= SlotCount() || !slots[size_t(handle)].created) return;
    slots[size_t(handle)] = Slot{};
    freeSlots.insert(handle);
}

// A second block under the same key replaces the first.
void RecordingSlotTable::StoreDiffuseLighting(int32_t key, const void* data, int32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    diffuse[key] = Bytes(p, p + size);
}

void RecordingSlotTable::UpdateTexturePixels(int32_t handle, const void* pixels, int32_t pitch) {
    if (handle < 0 || handle >= SlotCount()) return;
    const Slot& s = slots[size_t(handle)];
    TextureDataLayout layout{};
    // One level and the caller's pitch limit the copy to the level 0 update. The slot's
    // createdData is left as it was.
    if (!TextureDataLayout_Compute(s.words[kSlotFormat], s.words[kSlotWidth], s.words[kSlotHeight], 1,
                                   s.words[kSlotFlags], pitch, &layout, nullptr))
        return;
    const uint8_t* p = static_cast<const uint8_t*>(pixels);
    pixelUpdates.push_back({handle, pitch, Bytes(p, p + layout.updateBytes)});
}

void RecordingSlotTable::UpdateTextureRect(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h,
                                           const uint32_t* pixels, int32_t byteOffset) {
    // The offset is in bytes, so the cast comes before the addition; on the uint32_t pointer, 16
    // would skip 64 bytes.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels) + byteOffset;
    // Pixels are read as tightly packed rows of 4 bytes each: an 8x4 rectangle copies 128 bytes.
    updates.push_back({handle, x, y, w, h, Bytes(p, p + size_t(w) * size_t(h) * 4)});
}
