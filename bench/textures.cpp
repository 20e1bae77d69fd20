// Texture decode throughput (decoded MB/s per bitmap format, through Bitmap_Decode as resource
// loading calls it) and text throughput (glyphs rasterised per second, plain and outlined, and
// glyphs laid out and drawn per second from the cache).

#include "engine/Lz.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFormat.h"
#include "engine/SafeArea.h"
#include "platform/FontRenderer.h"
#include "platform/TextureLoader.h"

#include <ImfFloatVectorAttribute.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgba.h>
#include <ImfTiledRgbaFile.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A power of two, so halving gives nine whole mip levels: 256, 128, 64, 32, 16, 8, 4, 2, 1. The
// raw and EXR fixtures both store that full chain.
constexpr int kSide = 256;
const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---- The engine around the loader ----

// A slot table without a GPU: slots are handed out and taken back, nothing is created.
class NullSlots : public ITextureSlotTable {
public:
    // A handle is an index into mWords, which never shrinks, so live handles stay valid. Freed
    // slots are reused before the table grows, lowest first: after 0, 1 and 2 are handed out and 2
    // and 0 released, the next call returns 0.
    int32_t AllocTextureSlot() override {
        if (mFree.empty()) {
            mWords.emplace_back();
            return int32_t(mWords.size() - 1);
        }
        const int32_t h = *mFree.begin();
        mFree.erase(mFree.begin());
        // A reused slot must start zeroed like a fresh one, or the words of its last texture would
        // show through.
        mWords[size_t(h)] = {};
        return h;
    }
    int32_t SlotCount() const override { return int32_t(mWords.size()); }
    int32_t GetSlotWord(int32_t h, int32_t w) const override { return mWords[size_t(h)].w[w]; }
    void SetSlotWord(int32_t h, int32_t w, int32_t v) override { mWords[size_t(h)].w[w] = v; }
    void SetSlotData(int32_t, const void*) override {}
    void CreateTexture(int32_t) override {}
    void ReleaseTexture(int32_t h) override {
        // Handles outside the table are ignored, and since mFree is a set, releasing a handle
        // twice still leaves it free only once.
        if (h >= 0 && h < SlotCount()) mFree.insert(h);
    }
    void StoreDiffuseLighting(int32_t, const void*, int32_t) override {}
    void UpdateTextureRect(int32_t, int32_t, int32_t, int32_t, int32_t, const uint32_t*, int32_t) override {}
    void UpdateTexturePixels(int32_t, const void*, int32_t) override {}

private:
    struct Words {
        int32_t w[14] = {};
    };
    std::vector<Words> mWords;
    std::set<int32_t> mFree;
};

struct Engine {
    // The order matters: the heap is set up and made current first, then the resource tables, and
    // the slot table is in place before the loader's hooks are installed. Storage is counted in
    // uint64_t so that the heap's start is aligned to 8 bytes.
    Engine() : storage(new uint64_t[kHeapBytes / 8]) {
        uint8_t* start = reinterpret_cast<uint8_t*>(storage.get());
        MemManager_InitHeap(&heap, start, start + kHeapBytes, 16384, 16);
        MemManager_PushHeap(&heap);
        InitResourceTables();
        TextureLoader_SetSlotTable(&slots);
        TextureLoader_InstallResourceHooks();
    }
    // 512 MiB, which is 67,108,864 words of 8 bytes. The memory is left uninitialised.
    static constexpr size_t kHeapBytes = size_t(512) << 20;
    std::unique_ptr<uint64_t[]> storage;
    MemHeap heap{};
    NullSlots slots;
};

Engine& TheEngine() {
    // Built on the first call and kept until the program exits, so the benchmarks share one heap
    // and one slot table and each can run without the others.
    static Engine engine;
    return engine;
}

// ---- Fixtures ----

Bytes Picture(int channels) {
    // Pixels are packed with no row padding. The first channel is the column, which makes the
    // one-channel picture usable as palette indices that cover 0 to 255.
    Bytes px(size_t(kSide) * kSide * size_t(channels));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * size_t(channels)];
            const double d = std::sqrt(double((x - 128) * (x - 128) + (y - 100) * (y - 100)));
            p[0] = uint8_t(x);
            if (channels > 1) p[1] = uint8_t(y);
            // Rings around (128, 100). The sine keeps the value between 1 and 255, so the cast
            // can't wrap; at the centre d is 0 and the value is 128.
            if (channels > 2) p[2] = uint8_t(128 + 127 * std::sin(d / 9.0));
            if (channels > 3) p[3] = uint8_t(d < 90 ? 255 : 64);
        }
    return px;
}

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    // The pointer is the vector given to png_set_write_fn. libpng delivers its output in pieces,
    // in order, so appending them rebuilds the stream.
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes EncodePng(int colourType, const Bytes& pixels, int channels) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failed encode frees its structures and
    // returns an empty vector instead of a partial stream.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + size_t(y) * kSide * size_t(channels)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(const Bytes& rgba) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    Bytes out;
    // With a null buffer and size 0, TurboJPEG allocates the output itself, which is why tjFree
    // must release it after the copy. The alpha byte of each pixel is skipped, and a failed call
    // leaves the result empty.
    if (tjCompress2(tj, rgba.data(), kSide, kSide * 4, kSide, TJPF_RGBA, &jpeg, &size, TJSAMP_420, 90, 0) ==
        0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

class VectorOStream : public Imf::OStream {
public:
    VectorOStream() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        // Grows only when the write ends past the data; otherwise it overwrites in place. With 100
        // bytes held and the position at 40, writing 8 bytes replaces 40 to 47 and the size stays
        // 100. OpenEXR needs this, since it seeks back to fill in its tile offsets.
        if (mPos + uint64_t(n) > data.size()) data.resize(size_t(mPos) + size_t(n));
        std::memcpy(data.data() + mPos, c, size_t(n));
        mPos += uint64_t(n);
    }
    uint64_t tellp() override { return mPos; }
    void seekp(uint64_t p) override { mPos = p; }
    Bytes data;

private:
    uint64_t mPos = 0;
};

Bytes EncodeExr() {
    Imf::Header header(kSide, kSide);
    header.insert("lumenor.diffuse.env.fn", Imf::FloatVectorAttribute(std::vector<float>(40, 0.5f)));
    VectorOStream stream;
    {
        // The inner block ends the file's life before the bytes are returned: the destructor
        // writes the final tile offsets into the stream, and a copy taken earlier would lack them.
        Imf::TiledRgbaOutputFile file(stream, header, Imf::WRITE_RGBA, 64, 64, Imf::MIPMAP_LEVELS,
                                      Imf::ROUND_DOWN);
        for (int l = 0; l < file.numLevels(); ++l) {
            const int w = file.levelWidth(l), h = file.levelHeight(l);
            std::vector<Imf::Rgba> px(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px[size_t(y) * size_t(w) + size_t(x)] =
                        Imf::Rgba(float(x) / w, float(y) / h, 0.25f, 1.0f);
            // Strides count pixels, not bytes: 1 between neighbours and the level's own width
            // between rows, as each level has a buffer of its own size.
            file.setFrameBuffer(px.data(), 1, size_t(w));
            file.writeTiles(0, file.numXTiles(l) - 1, 0, file.numYTiles(l) - 1, l);
        }
    }
    return stream.data;
}

// The sizes describe a kSide square with 4 bytes per pixel, giving a pitch of 1024; a caller with
// another size must overwrite them afterwards, as the glyph pages do. What dataSize covers depends
// on the format, so each caller passes its own figure.
BitmapHeader Header(uint16_t code, uint16_t pixelFormat, int16_t levels, uint32_t dataSize,
                    uint32_t flags = 0) {
    BitmapHeader h{};
    h.width = h.height = h.imageWidth = h.imageHeight = kSide;
    h.pitch = kSide * 4;
    h.formatCode = code;
    h.pixelFormat = pixelFormat;
    h.levelCount = levels;
    h.dataSize = dataSize;
    h.flags = flags;
    h.texelFactorX = h.texelFactorY = 1.0f / kSide;
    return h;
}

Bytes Record(const BitmapHeader& h, const Bytes& payload) {
    // The payload follows the header directly, with no padding between them.
    Bytes out(sizeof h + payload.size());
    std::memcpy(out.data(), &h, sizeof h);
    std::memcpy(out.data() + sizeof h, payload.data(), payload.size());
    return out;
}

Bytes Pack(const Bytes& b) {
    Bytes out(LzCompressBound(uint32_t(b.size())));
    // The buffer starts at the worst-case size and is then cut to the length that LzCompress
    // returns, so no slack bytes end up in the stored record.
    out.resize(LzCompress(b.data(), uint32_t(b.size()), out.data(), uint32_t(out.size())));
    return out;
}

struct Fixture {
    Bytes stored;     // LZ-packed record, as the archive stores it
    uint64_t decoded; // bytes of decoded pixels (all levels)
};

// Builds the record for one format number; the numbers must match the order of kFormatNames and
// the range given to BM_Decode. The decoded size is worked out from the dimensions rather than
// measured, and anything above 4 gives the EXR fixture.
Fixture Make(int format) {
    const Bytes rgba = Picture(4);
    switch (format) {
    case 0: { // raw RGBA, 9 levels stored
        Bytes levels;
        // Each level is filled with its own number, then the picture replaces level 0 exactly. The
        // chain holds 349,524 bytes, while dataSize gives only the 262,144 of the top level.
        for (int l = 0, s = kSide; l < 9; ++l, s /= 2)
            levels.insert(levels.end(), size_t(s) * size_t(s) * 4, uint8_t(l));
        std::memcpy(levels.data(), rgba.data(), rgba.size());
        return {Pack(Record(Header(kFormatUnsignedByte, kPixelFormatRgba, 8, uint32_t(rgba.size())), levels)),
                levels.size()};
    }
    case 1: {
        const Bytes png = EncodePng(PNG_COLOR_TYPE_RGBA, rgba, 4);
        return {Pack(Record(Header(kFormatPngRgba, kPixelFormatRgba, 9, uint32_t(png.size())), png)),
                rgba.size()};
    }
    case 2: {
        // 256 palette entries of 4 bytes come before the PNG of indices. Values wrap at 256, so
        // byte 37 is 259 - 256 = 3. Here dataSize counts the PNG alone, without the palette.
        Bytes payload(1024);
        for (int i = 0; i < 1024; ++i) payload[size_t(i)] = uint8_t(i * 7);
        const Bytes png = EncodePng(PNG_COLOR_TYPE_GRAY, Picture(1), 1);
        payload.insert(payload.end(), png.begin(), png.end());
        return {Pack(Record(Header(kFormatPalettePng, kPixelFormatRgba, 9, uint32_t(png.size())), payload)),
                rgba.size()};
    }
    case 3: {
        const Bytes jpeg = EncodeJpeg(rgba);
        // Counted at 4 bytes per pixel although a JPEG carries no alpha, so its MB/s can be
        // compared with the PNG figures.
        return {Pack(Record(Header(kFormatJpeg, kPixelFormatRgb, 9, uint32_t(jpeg.size())), jpeg)),
                rgba.size()};
    }
    case 4: {
        Bytes payload(size_t(kSide) * kSide);
        // The alpha plane is stored raw, one byte per pixel taken from every fourth byte of the
        // picture: 65,536 bytes ahead of the JPEG. Unlike the palette case, dataSize covers both
        // parts.
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = rgba[i * 4 + 3];
        const Bytes jpeg = EncodeJpeg(rgba);
        payload.insert(payload.end(), jpeg.begin(), jpeg.end());
        return {
            Pack(Record(Header(kFormatJpegAlpha, kPixelFormatRgba, 9, uint32_t(payload.size())), payload)),
            rgba.size()};
    }
    default: {
        const Bytes exr = EncodeExr();
        uint64_t bytes = 0;
        // Half-float RGBA takes 8 bytes per pixel, so the levels from 256 down to 1 add up to
        // 699,048 bytes.
        for (int s = kSide; s > 0; s /= 2) bytes += uint64_t(s) * uint64_t(s) * 8;
        return {Pack(Record(Header(kFormatExr, kPixelFormatRgba, 9, uint32_t(exr.size())), exr)), bytes};
    }
    }
}

const char* const kFormatNames[] = {
    "raw RGBA + levels", "PNG RGBA", "PNG paletted", "JPEG", "JPEG + alpha", "EXR half RGBA + levels"};

void BM_Decode(benchmark::State& state) {
    TheEngine();
    // Encoding and packing happen before the loop, so only decoding and releasing are timed.
    const Fixture f = Make(int(state.range(0)));
    ResourceRecord record{};
    // The same type number that WriteFontArchive gives its glyph pages.
    record.type = 141;
    record.flags = 1;
    alignas(16) uint8_t resident[kBitmapHeaderSize];
    for (auto _ : state) {
        if (!Bitmap_Decode(&record, f.stored.data(), uint32_t(f.stored.size()), resident, sizeof resident)) {
            state.SkipWithError("decode failed");
            break;
        }
        // Paired with each successful decode so that textures don't pile up over the iterations;
        // its cost is part of the measured time.
        Bitmap_ReleaseTexture(resident);
        benchmark::ClobberMemory();
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.decoded));
    state.counters["MB"] =
        benchmark::Counter(double(f.decoded) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Decode)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// ---- Text ----

// A .rez image: resource 72 the font, 74 a package of seven 512 x 512 glyph pages.
bool WriteFontArchive(const std::string& path) {
    FILE* in = std::fopen(kFontPath, "rb");
    if (!in) return false;
    Bytes font;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) font.insert(font.end(), buf, buf + n);
    std::fclose(in);

    Bytes image;
    std::vector<RezDirEntry> dir;
    // Appends the bytes and returns their directory entry. The offset is read before the append
    // and counts from the start of the image, for package members too.
    auto store = [&](const Bytes& bytes, uint16_t type, bool pack, uint32_t unpacked) {
        RezDirEntry e{};
        e.offset = uint32_t(image.size());
        e.unpackedSize = unpacked;
        e.type = type;
        e.flags = pack ? kRezFlagCompressed : 0;
        e.storedSize = uint32_t(bytes.size());
        image.insert(image.end(), bytes.begin(), bytes.end());
        return e;
    };
    dir.push_back(store(font, 1, false, uint32_t(font.size())));
    // A 16-byte filler for resource 73. Entries are numbered by position from 72, so without it
    // the package would become 73 instead of 74.
    dir.push_back(store(Bytes(16, 0), 1, false, 16));
    BitmapHeader page = Header(kFormatUnsignedByte, kPixelFormatRgba, 0, 512 * 512 * 4);
    page.width = page.height = 512;
    page.pitch = 512 * 4;
    page.flags2 = kBitmapDynamic;
    const Bytes record = Record(page, Bytes(size_t(512) * 512 * 4, 0));
    const Bytes packed = Pack(record);
    const uint32_t start = uint32_t(image.size());
    std::vector<RezDirEntry> members;
    for (int i = 0; i < 7; ++i) members.push_back(store(packed, 141, true, uint32_t(record.size())));
    // The package's own directory comes after its seven members: a header, then one entry for each
    // member in order.
    Bytes pdir(kRezPackageHeaderSize + kRezEntrySize * members.size(), 0);
    RezPackageHeader ph{};
    ph.memberCount = uint32_t(members.size());
    RezPackageHeader_Write(ph, pdir.data());
    for (size_t i = 0; i < members.size(); ++i)
        RezDirEntry_Write(members[i], pdir.data() + kRezPackageHeaderSize + kRezEntrySize * i);
    image.insert(image.end(), pdir.begin(), pdir.end());
    RezDirEntry pe{};
    pe.offset = start;
    // The package spans its members and its directory, so this size must be taken after the
    // directory is appended.
    pe.storedSize = pe.unpackedSize = uint32_t(image.size() - start);
    pe.type = kRezTypePackage;
    // For a package this field holds the byte size of its directory, not compression flags.
    pe.flags = uint16_t(pdir.size());
    dir.push_back(pe);

    // The main directory is padded with zeros to a multiple of 2048 bytes, and the trailer with
    // the first index and count follows as the last bytes of the image.
    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * dir.size());
    const size_t dirStart = image.size();
    image.resize(dirStart + dirBytes + kRezTrailerSize, 0);
    for (size_t i = 0; i < dir.size(); ++i)
        RezDirEntry_Write(dir[i], image.data() + dirStart + kRezEntrySize * i);
    RezHeader h{};
    h.firstIndex = 72;
    h.count = int32_t(dir.size());
    RezHeader_Write(h, image.data() + dirStart + dirBytes);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    std::fclose(out);
    return ok;
}

int gDrawn = 0;
// Takes the place of real drawing and counts the regions asked for. BM_GlyphDraw builds its rate
// on this count, so characters that cause no draw are not included.
int CountDraw(BitmapHeader*, int, int, int, int, int, int) {
    ++gDrawn;
    return 1;
}

// Opens the font archive once and starts the text renderer; 0 when the font is missing.
bool TextReady() {
    // -1 means not tried, 0 failed and 1 ready. It is set to 0 before the first step that can
    // fail, so a failure is remembered and later benchmarks skip at once instead of trying again.
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    TheEngine();
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X characters.
    char folder[] = "/tmp/bench_textures_XXXXXX";
    ready = 0;
    if (!mkdtemp(folder)) return false;
    const std::string path = std::string(folder) + "/Fonts.rez";
    if (!WriteFontArchive(path) || !OpenResourceArchive(path.c_str())) return false;
    LayoutHooks hooks{};
    hooks.drawBitmapRegion = CountDraw;
    Layout_SetHooks(&hooks);
    ResetClipRect();
    if (!Font_InitBuffer() || !Font_Init()) return false;
    ready = 1;
    return true;
}

const char kGlyphs[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!?-+*/()[]{}<>=#%&$@";

void BM_GlyphRasterise(benchmark::State& state) {
    if (!TextReady()) {
        state.SkipWithError("no font");
        return;
    }
    TextColours colours{{230, 230, 230}, {30, 30, 30}, {0, 0}, state.range(0) ? 0.06f : 0.0f};
    const int32_t slot = Font_CreateStyle(72, &colours, 24.0f, -1.0f);
    // Leaves out the terminating zero, which gives 86 glyphs per pass.
    const int count = int(sizeof kGlyphs - 1);
    for (auto _ : state) {
        // Without this, passes after the first would find their glyphs already made and measure
        // the cache. The emptying is timed along with the rasterising.
        Font_Init(); // empties every style's glyphs
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(Font_RenderGlyph(slot, kGlyphs[i]));
    }
    state.SetLabel(state.range(0) ? "outlined" : "plain");
    state.counters["glyphs/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GlyphRasterise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GlyphDraw(benchmark::State& state) {
    if (!TextReady()) {
        state.SkipWithError("no font");
        return;
    }
    TextColours colours{{230, 230, 230}, {30, 30, 30}, {0, 0}, 0.0f};
    const int32_t slot = Font_CreateStyle(72, &colours, 20.0f, -1.25f);
    const char* text = "Score 1,234,567,890  Ball 3  Extra Ball Lit  Jackpot: 25,000,000";
    Font_DrawString(slot, 10, 10, text, 0, nullptr, nullptr); // render the glyphs once
    // Reset after the warm-up draw, so neither that draw nor an earlier run of this benchmark
    // enters the count.
    gDrawn = 0;
    for (auto _ : state) Font_DrawString(slot, 10, 10, text, int32_t(state.range(0)), nullptr, nullptr);
    state.SetLabel(state.range(0) ? "centred (measures each line)" : "left aligned");
    // gDrawn is already the total over all iterations, so it is only divided by the time; the
    // iteration-invariant kind used for rasterising would multiply it by the iterations again.
    state.counters["glyphs/s"] = benchmark::Counter(double(gDrawn), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphDraw)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

// Each benchmark sets up the engine and the text renderer on demand, so any subset picked with a
// filter works.
BENCHMARK_MAIN();
