/*
 * Builds bitmap records in memory, decodes them into a resident buffer and compares two results:
 * the header left in that buffer and the texture data the recording slot table received. The first
 * fixture calls Bitmap_Decode directly. The second packs the same kind of records into archives
 * and loads, copies and unloads them through the resource layer, which needs its tables set up and
 * the loader's hooks installed first. Both lean on shared state that outlives a single decode: the
 * slot table, the captured log and the last decoded bitmap, which a palette pair picks up as its
 * companion.
 */
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "engine/RezFixture.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

#include <Imath/half.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>

namespace texture_loader_test {

using testing::HasSubstr;

// A resident record: the memory a resource gets, aligned for the header.
struct Resident {
    // Rounds n up to whole 8-byte words, so 20 bytes take 3 words, while size keeps the exact 20
    // that the decoder is told it may use. The 0xAB fill makes unwritten fields stand out: a
    // header field that reads 0 or -1 afterwards was set by the decoder.
    explicit Resident(size_t n = kBitmapHeaderSize) : words((n + 7) / 8, 0xABABABABABABABABull), size(n) {}
    BitmapHeader* Header() { return reinterpret_cast<BitmapHeader*>(words.data()); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    std::vector<uint64_t> words;
    size_t size;
};

class TextureLoaderTest : public testing::Test {
protected:
    // Decodes a stored record (LZ-packed unless told otherwise) into res.
    int Decode(const Bytes& record, Resident& res, bool compress = true) {
        // Value-initialised, so the fields not set here reach the decoder as zero.
        ResourceRecord rr{};
        rr.type = 141;
        // Flag value 1 tells the decoder that the stored bytes are LZ-packed. It must agree with
        // what the next line puts into mStored, or the decoder would unpack plain bytes or read
        // packed ones as a header.
        rr.flags = compress ? 1 : 0;
        // Held in a member rather than a local, so the bytes passed to the decoder stay valid
        // until the next Decode replaces them.
        mStored = compress ? LzPack(record) : record;
        return Bitmap_Decode(&rr, mStored.data(), uint32_t(mStored.size()), res.Bytes(), uint32_t(res.size));
    }
    // Uses the record's texture handle as an index into the slot table. The EXPECT lines don't
    // stop the test, so a negative handle is turned into 0 and at() throws on an index out of
    // range instead of reading past the slots. Take the reference after the decode it belongs to,
    // since a later one may grow the container.
    const RecordingSlotTable::Slot& SlotOf(Resident& res) {
        const int32_t h = res.Header()->textureHandle;
        EXPECT_GE(h, 0);
        EXPECT_LT(h, Slots().SlotCount());
        return Slots().slots.at(size_t(h < 0 ? 0 : h));
    }
    RecordingSlotTable& Slots() { return mSlots.table; }

    // Members are built in this order and destroyed in reverse, so the heap scope is set up before
    // the slot table and outlives it.
    ResourceHeapScope mHeap;
    SlotTableScope mSlots;
    LogCapture mLog;
    Bytes mStored;
};

// Equal size and seed must give equal bytes: several tests call it once to build a record and
// again to state what should arrive.
Bytes Pattern(size_t n, uint32_t seed) {
    return PatternBytes(n, seed);
}

// ---- Raw pixels and sampling ----

TEST_F(TextureLoaderTest, RawLevelsAreRegisteredAndUploadedAsStored) {
    // 8x8 RGBA with level count 2: levels 0, 1 and 2 follow the header.
    const Bytes pixels = Pattern(8 * 8 * 4 + 4 * 4 * 4 + 2 * 2 * 4, 7);
    // The payload is 256 + 64 + 16 = 336 bytes for sides of 8, 4 and 2. The pitch set next is one
    // row of level 0, 8 x 4 bytes.
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatUnsignedByte, kPixelFormatRgba, 2, kBitmapClampV);
    h.pitch = 32;
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, pixels), res), 1);

    const auto& slot = SlotOf(res);
    EXPECT_TRUE(slot.created);
    EXPECT_EQ(slot.words[kSlotWidth], 8);
    EXPECT_EQ(slot.words[kSlotHeight], 8);
    EXPECT_EQ(slot.words[kSlotFormat], kFormatUnsignedByte);
    // For raw pixels the header counts the levels beyond level 0, so a stored 2 becomes 3 in the
    // slot.
    EXPECT_EQ(slot.words[kSlotLevelCount], 3);
    EXPECT_EQ(slot.words[kSlotMinFilter], kFilterLevels);
    EXPECT_EQ(slot.words[kSlotMagFilter], kFilterNoLevels);
    EXPECT_EQ(slot.words[kSlotWrapU], kWrapRepeat);
    EXPECT_EQ(slot.words[kSlotWrapV], kWrapClamp);
    EXPECT_EQ(slot.words[kSlotFlags], kBitmapClampV);
    // Zero because the levels came with the record. The PNG and JPEG tests expect a negative mark
    // here, which asks for levels to be built.
    EXPECT_EQ(slot.words[kSlotMipMark], 0);
    EXPECT_EQ(slot.createdData, pixels);
    // After upload the resident record keeps only its header.
    EXPECT_EQ(res.Header()->pixels, 0u);
    EXPECT_EQ(res.Header()->width, 8);
    EXPECT_EQ(Bitmap_GetLastDecoded(), res.Header());
}

TEST_F(TextureLoaderTest, SamplingCodesFollowLevelsAndFlags) {
    // The rows fix an order of precedence. Without levels kBitmapMinFilter4 has no effect; with
    // levels it gives a min filter of 4 and wins over kBitmapPointSample. Point sampling otherwise
    // sets both filters to 16. The clamp bits act on U and V separately, turning 1 into 2.
    struct Case {
        int16_t levels;
        uint16_t flags2;
        int32_t minF, magF, wrapU, wrapV;
    } cases[] = {
        {0, 0, 1, 1, 1, 1},
        {0, kBitmapPointSample, 16, 16, 1, 1},
        {0, kBitmapMinFilter4, 1, 1, 1, 1},
        {1, 0, 2, 1, 1, 1},
        {1, kBitmapMinFilter4 | kBitmapPointSample, 4, 1, 1, 1},
        {1, kBitmapPointSample | kBitmapClampU, 16, 16, 2, 1},
        {1, kBitmapClampU | kBitmapClampV, 2, 1, 2, 2},
    };
    for (const Case& c : cases) {
        BitmapHeader h = MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatRgba, c.levels, c.flags2);
        h.pitch = 16;
        Resident res;
        // The payload holds level 0 (64 bytes) and level 1 (16 bytes) for all rows. Rows with a
        // level count of 0 therefore carry 16 surplus bytes and are still expected to load.
        ASSERT_EQ(Decode(BitmapRecord(h, Pattern(4 * 4 * 4 + 2 * 2 * 4, 1)), res), 1);
        const auto& s = SlotOf(res);
        EXPECT_EQ(s.words[kSlotMinFilter], c.minF) << c.levels << " " << c.flags2;
        EXPECT_EQ(s.words[kSlotMagFilter], c.magF) << c.levels << " " << c.flags2;
        EXPECT_EQ(s.words[kSlotWrapU], c.wrapU);
        EXPECT_EQ(s.words[kSlotWrapV], c.wrapV);
    }
}

TEST_F(TextureLoaderTest, RawDataShorterThanItsLevelsIsRefused) {
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatUnsignedByte, kPixelFormatRgba, 1);
    Resident res;
    // A level count of 1 needs 256 + 64 = 320 bytes, and only 256 are given.
    EXPECT_EQ(Decode(BitmapRecord(h, Pattern(8 * 8 * 4, 3)), res), 0); // level 1 is missing
    EXPECT_THAT(mLog.Text(), HasSubstr("bytes its levels need"));
    // A refused record must not stay behind as the last decoded bitmap, because a following
    // palette pair would treat it as its companion.
    EXPECT_EQ(Bitmap_GetLastDecoded(), nullptr);
}

// Every record the renderer would read past is refused before a slot is taken; the records next
// to them, which hold what the renderer reads, load.
TEST_F(TextureLoaderTest, RecordsAreCheckedAgainstWhatTheRendererReads) {
    struct Case {
        const char* name;
        uint16_t w, h;
        int16_t levels;
        uint16_t flags2;
        // Payload size after the header. The 8x2 rows add up as 64 (8x2) + 16 (4x1) + 8 (2x1) + 4
        // (1x1), so 80 lacks the third level, 88 is exact for two extra levels and 92 for three.
        // The strip needs 4 x 24 x 4 = 384.
        size_t bytes;
        const char* refusal; // null: loads, and the renderer reads all `bytes`
    } cases[] = {
        // The cube bit makes the renderer read six faces of width x width.
        {"cube bit on a square", 4, 4, 0, kBitmapCubeMap, 64, "no strip of six square faces"},
        {"cube bit, built levels", 4, 4, -3, kBitmapCubeMap, 64, "no strip of six square faces"},
        {"cube bit, wide", 54483, 2, 0, kBitmapCubeMap, 64, "no strip of six square faces"},
        {"raw strip with the cube bit", 4, 24, 0, kBitmapCubeMap, 384, nullptr},
        // Sides that halve to 0 are read as 1.
        {"levels 8x2, 4x1, 2x0", 8, 2, 2, 0, 80, "holds 80 of the 88 bytes"},
        {"levels 8x2, 4x1, 2x1", 8, 2, 2, 0, 88, nullptr},
        {"down to 1x1", 8, 2, 3, 0, 92, nullptr},
        {"past 1x1", 8, 2, 4, 0, 96, "past the 1x1 level"},
        {"wider than a texture", 16385, 1, 0, 0, 16385 * 4, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        // Emptied for each row, so that the check for no slots after a refusal isn't upset by a
        // row that loaded before it.
        Slots().slots.clear();
        BitmapHeader h =
            MakeBitmapHeader(c.w, c.h, kFormatUnsignedByte, kPixelFormatRgba, c.levels, c.flags2);
        // The cast cuts the pitch to 16 bits: 54483 x 4 = 217932 becomes 21324 and 16385 x 4 =
        // 65540 becomes 4. Both of those rows are expected to fail on their shape or size, not on
        // their pitch.
        h.pitch = uint16_t(c.w * 4);
        Resident res;
        const int result = Decode(BitmapRecord(h, Pattern(c.bytes, 9)), res);
        if (c.refusal) {
            EXPECT_EQ(result, 0);
            EXPECT_THAT(mLog.Text(), HasSubstr(c.refusal));
            EXPECT_TRUE(Slots().slots.empty());
        } else {
            ASSERT_EQ(result, 1);
            // Compares the whole payload, so a level that was dropped or read from the wrong
            // offset fails here.
            EXPECT_EQ(SlotOf(res).createdData, Pattern(c.bytes, 9));
        }
    }
}

TEST_F(TextureLoaderTest, FormatMap) {
    // Format code on the left, DXGI number on the right. Several codes, 0 among them, share a
    // number, so the mapping can't be run backwards.
    const std::pair<int32_t, int32_t> map[] = {{0, 28},      {0x1401, 28}, {0x902E, 28}, {0x9033, 28},
                                               {0x8363, 85}, {0x9031, 85}, {0x8034, 86}, {0x84F0, 71},
                                               {0x84F3, 77}, {0x9036, 10}, {0x9037, 26}, {0x8033, 115}};
    for (auto [code, dxgi] : map) EXPECT_EQ(TextureFormatToDxgi(code), dxgi) << std::hex << code;
}

TEST_F(TextureLoaderTest, BlockCompressedLevelsStopAtZeroWidth) {
    // 8x4 BC1: levels 8x4, 4x2, 2x1, 1x0 (stop) with a level count of 5.
    BitmapHeader h = MakeBitmapHeader(8, 4, kFormatUnsignedByte, kPixelFormatBc1, 5);
    Resident res;
    // BC1 stores 4x4 blocks of 8 bytes. Level 8x4 takes two blocks, 16 bytes; 4x2, 2x1 and 1x0
    // take one block each, even though the last has no height. The next width would be 0, which
    // ends the chain at four levels although the header's count of 5 promises more.
    ASSERT_EQ(Decode(BitmapRecord(h, Pattern(16 + 8 + 8 + 8, 2)), res), 1);
    const auto& s = SlotOf(res);
    // A compressed bitmap is registered under its pixel format. The raw RGBA test gets the
    // header's format code in the same word.
    EXPECT_EQ(s.words[kSlotFormat], kPixelFormatBc1);
    EXPECT_EQ(s.words[kSlotLevelCount], 4);
}

// ---- PNG ----

TEST_F(TextureLoaderTest, PngRgbaDecodesAndAsksForBuiltLevels) {
    const Bytes rgba = Pattern(4 * 3 * 4, 11);
    const Bytes png = EncodePng(4, 3, PNG_COLOR_TYPE_RGBA, 8, rgba);
    // The level count of 3 has no stored levels behind it, since the PNG carries level 0 only. It
    // is a request that travels on to the slot as the mip mark.
    BitmapHeader h = MakeBitmapHeader(4, 3, kFormatPngRgba, kPixelFormatRgba, 3);
    h.pitch = 16;
    h.dataSize = uint32_t(png.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, png), res), 1);
    const auto& s = SlotOf(res);
    EXPECT_EQ(s.createdData, rgba);
    EXPECT_EQ(s.words[kSlotFormat], kFormatUnsignedByte);
    EXPECT_EQ(s.words[kSlotLevelCount], 1);
    // The negated level count: one level is uploaded and the mark of -3 asks for the rest to be
    // built. The min filter is already the one for levels, and the header keeps its positive 3.
    EXPECT_EQ(s.words[kSlotMipMark], -3);
    EXPECT_EQ(s.words[kSlotMinFilter], kFilterLevels);
    EXPECT_EQ(res.Header()->levelCount, 3);
    // The header is rewritten to describe the decoded texels, so later readers of the resident
    // record no longer see a PNG code.
    EXPECT_EQ(res.Header()->formatCode, kFormatUnsignedByte);
    EXPECT_EQ(res.Header()->pixelFormat, kPixelFormatRgba);
}

TEST_F(TextureLoaderTest, PngVariantsDecodeToTheirTexels) {
    // An RGB PNG whose tRNS key makes one colour transparent, interlaced.
    Bytes rgb = Pattern(3 * 3 * 3, 5);
    // Gives pixel 0 exactly the colour named by the tRNS key below, so that it alone should come
    // out with alpha 0.
    rgb[0] = 10, rgb[1] = 20, rgb[2] = 30;
    // A tRNS key for RGB holds three 16-bit big-endian samples, hence a zero byte before each of
    // 10, 20 and 30.
    const Bytes keyed = EncodePng(3, 3, PNG_COLOR_TYPE_RGB, 8, rgb, true, {}, {0, 10, 0, 20, 0, 30});
    BitmapHeader h = MakeBitmapHeader(3, 3, kFormatPngRgba, kPixelFormatRgba);
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, keyed), res), 1);
    const Bytes& t = SlotOf(res).createdData;
    ASSERT_EQ(t.size(), 36u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(t[size_t(i) * 4], rgb[size_t(i) * 3]);
        EXPECT_EQ(t[size_t(i) * 4 + 2], rgb[size_t(i) * 3 + 2]);
        EXPECT_EQ(t[size_t(i) * 4 + 3], i == 0 ? 0 : 255) << i;
    }

    // 5-6-5 and 4-4-4-4 pixels carried in the rows of a grey-alpha PNG.
    const Bytes two = {0x1F, 0xF8, 0xE0, 0x07, 0x12, 0x34, 0xFF, 0xFF};
    // An 8-bit grey-alpha pixel is two bytes, the size of one 16-bit pixel, so PNG can carry the
    // packed pixels without loss. The bitmap's format code tells the decoder how to read them.
    const Bytes ga = EncodePng(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, two);
    Resident r565;
    ASSERT_EQ(Decode(BitmapRecord(MakeBitmapHeader(2, 2, kFormatPng565, 0), ga), r565), 1);
    EXPECT_EQ(r565.Header()->formatCode, kFormat565);
    EXPECT_EQ(r565.Header()->pixelFormat, kPixelFormatRgb);
    // The 5-6-5 bytes go through unchanged, while the same PNG read as 4-4-4-4 is reordered below.
    EXPECT_EQ(SlotOf(r565).createdData, two);

    Resident r4444;
    ASSERT_EQ(Decode(BitmapRecord(MakeBitmapHeader(2, 2, kFormatPng4444, 0), ga), r4444), 1);
    EXPECT_EQ(r4444.Header()->formatCode, kFormat4444);
    EXPECT_EQ(r4444.Header()->pixelFormat, kPixelFormatRgba);
    // ((b0 << 8 | b1) << 4 | b0 >> 4) & 0xFFFF, stored little-endian.
    Bytes rebuilt;
    for (size_t i = 0; i < two.size(); i += 2) {
        // Turns the 16-bit value left by one nibble, moving the top one to the bottom. The pair
        // 0x12, 0x34 gives 0x12341, masked to 0x2341 and stored as 0x41, 0x23.
        const uint32_t v = ((uint32_t(two[i]) << 8 | two[i + 1]) << 4 | two[i] >> 4) & 0xFFFF;
        rebuilt.push_back(uint8_t(v));
        rebuilt.push_back(uint8_t(v >> 8));
    }
    EXPECT_EQ(SlotOf(r4444).createdData, rebuilt);
}

TEST_F(TextureLoaderTest, PalettedPngExpandsThroughItsPalette) {
    // The palette is 256 entries of 4 bytes and precedes the PNG in the payload. Each channel
    // follows its own formula, so swapped channels show up: entry 200 is (200, 55, 88, 146).
    Bytes palette(1024);
    for (int i = 0; i < 256; ++i) {
        palette[size_t(i) * 4] = uint8_t(i);
        palette[size_t(i) * 4 + 1] = uint8_t(255 - i);
        palette[size_t(i) * 4 + 2] = uint8_t(i * 3);
        palette[size_t(i) * 4 + 3] = uint8_t(i ^ 0x5A);
    }
    const Bytes indices = {0, 1, 2, 200, 255, 17};
    Bytes payload = palette;
    // The grey samples are palette indices, not brightness, so they must reach the lookup without
    // any scaling.
    const Bytes png = EncodePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, indices);
    payload.insert(payload.end(), png.begin(), png.end());
    Resident res;
    ASSERT_EQ(
        Decode(BitmapRecord(MakeBitmapHeader(3, 2, kFormatPalettePng, kPixelFormatRgba, 1), payload), res),
        1);
    Bytes want;
    for (uint8_t i : indices) want.insert(want.end(), palette.begin() + i * 4, palette.begin() + i * 4 + 4);
    const auto& s = SlotOf(res);
    EXPECT_EQ(s.createdData, want);
    EXPECT_EQ(s.words[kSlotMipMark], -1);
    EXPECT_EQ(res.Header()->formatCode, kFormatUnsignedByte);
}

TEST_F(TextureLoaderTest, PalettePairGivesItsSecondImageToTheBitmapBefore) {
    // The companion: a record without pixels of the same size, decoded just before.
    Resident companion;
    ASSERT_EQ(Decode(BitmapRecord(MakeBitmapHeader(2, 2, kFormatNoPixels, 0), {}), companion), 1);
    EXPECT_EQ(Bitmap_GetLastDecoded(), companion.Header());
    EXPECT_TRUE(Slots().slots.empty()); // a record without pixels gets no texture

    // Two palettes of 1024 bytes, followed by one PNG of indices that both palettes are applied
    // to.
    Bytes payload(2048);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 4; ++c) {
            payload[size_t(i) * 4 + size_t(c)] = uint8_t(i + c);        // first palette
            payload[1024 + size_t(i) * 4 + size_t(c)] = uint8_t(i * 2); // second palette
        }
    }
    const Bytes indices = {1, 2, 3, 4};
    const Bytes png = EncodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, indices);
    payload.insert(payload.end(), png.begin(), png.end());
    Resident pair;
    ASSERT_EQ(
        Decode(BitmapRecord(MakeBitmapHeader(2, 2, kFormatPalettePair, kPixelFormatRgba), payload), pair), 1);

    Bytes first, second;
    for (uint8_t i : indices)
        for (int c = 0; c < 4; ++c) {
            // The palettes swap places. Index 3 gives (6, 6, 6, 6) from the second palette for the
            // pair itself, and (3, 4, 5, 6) from the first for the companion.
            first.push_back(uint8_t(i * 2));  // from the second palette
            second.push_back(uint8_t(i + c)); // from the first palette
        }
    EXPECT_EQ(SlotOf(pair).createdData, first);
    EXPECT_EQ(SlotOf(pair).words[kSlotFormat], kFormatUnsignedByte);
    ASSERT_NE(companion.Header()->textureHandle, pair.Header()->textureHandle);
    EXPECT_EQ(SlotOf(companion).createdData, second);
    // The companion was stored with kFormatNoPixels. Receiving an image also rewrites its format
    // code.
    EXPECT_EQ(companion.Header()->formatCode, kFormatUnsignedByte);
    // The pair, not the companion it filled on the way, counts as the last decoded bitmap.
    EXPECT_EQ(Bitmap_GetLastDecoded(), pair.Header());

    // A pair whose predecessor has another size keeps to its own texture.
    Resident other;
    ASSERT_EQ(Decode(BitmapRecord(MakeBitmapHeader(4, 4, kFormatNoPixels, 0), {}), other), 1);
    const int32_t otherHandle = other.Header()->textureHandle;
    const size_t slotsBefore = Slots().slots.size();
    Resident pair2;
    ASSERT_EQ(
        Decode(BitmapRecord(MakeBitmapHeader(2, 2, kFormatPalettePair, kPixelFormatRgba), payload), pair2),
        1);
    // Exactly one new slot: the pair's own image. The image from the first palette gets no texture
    // because the 4x4 bitmap before it doesn't match 2x2.
    EXPECT_EQ(Slots().slots.size(), slotsBefore + 1);
    EXPECT_EQ(other.Header()->textureHandle, otherHandle);
}

// ---- JPEG ----

Bytes Gradient(int w, int h) {
    Bytes rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A smooth ramp loses little in JPEG compression, which lets the tests use a small
            // tolerance. Steps of 16 reach 240 at coordinate 15 and would wrap to 0 at 16, so keep
            // both sides at 16 or less.
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = uint8_t(128);
            p[3] = 255;
        }
    return rgba;
}

void ExpectNear(const Bytes& got, const Bytes& want, int tolerance, bool checkAlpha) {
    // A failed ASSERT leaves only this helper. The calling test carries on, so it must not rely on
    // the sizes having matched.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (i % 4 == 3 && !checkAlpha) continue;
        ASSERT_NEAR(int(got[i]), int(want[i]), tolerance) << "byte " << i;
    }
}

TEST_F(TextureLoaderTest, JpegDecodesToRgbaWithOpaqueAlpha) {
    const Bytes rgba = Gradient(16, 8);
    const Bytes jpeg = EncodeJpeg(16, 8, rgba);
    // The header says RGB although the decoder produces four bytes per pixel. The pixel format
    // must therefore be corrected to RGBA, which the last check covers.
    BitmapHeader h = MakeBitmapHeader(16, 8, kFormatJpeg, kPixelFormatRgb, 4);
    h.dataSize = uint32_t(jpeg.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, jpeg), res), 1);
    const auto& s = SlotOf(res);
    ExpectNear(s.createdData, rgba, 4, true);
    EXPECT_EQ(s.words[kSlotMipMark], -4);
    EXPECT_EQ(res.Header()->formatCode, kFormatUnsignedByte);
    EXPECT_EQ(res.Header()->pixelFormat, kPixelFormatRgba);
}

TEST_F(TextureLoaderTest, JpegWithAlphaTakesTheStoredAlpha) {
    const Bytes rgba = Gradient(8, 8);
    const Bytes alpha = Pattern(64, 9);
    // The alpha plane comes first, one byte per pixel (8 x 8 = 64), then the JPEG stream. The data
    // size set below covers both parts.
    Bytes payload = alpha;
    const Bytes jpeg = EncodeJpeg(8, 8, rgba);
    payload.insert(payload.end(), jpeg.begin(), jpeg.end());
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatJpegAlpha, kPixelFormatRgba);
    h.dataSize = uint32_t(payload.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, payload), res), 1);
    const Bytes& t = SlotOf(res).createdData;
    ExpectNear(t, rgba, 4, false);
    // Alpha is compared exactly, because it never passes through the lossy JPEG data.
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(t[i * 4 + 3], alpha[i]);
}

TEST_F(TextureLoaderTest, JpegWithAlphaLevelsBuildsItsLevels) {
    const Bytes rgba = Gradient(8, 8);
    const Bytes alpha = Pattern(64, 4); // levels 1 (16 bytes) and 2 (4 bytes) from the start
    Bytes payload = alpha;
    const Bytes jpeg = EncodeJpeg(8, 8, rgba);
    payload.insert(payload.end(), jpeg.begin(), jpeg.end());
    // With kBitmapAlphaLevels the count of 3 is the total number of levels, 8x8, 4x4 and 2x2, all
    // built at load. That is why the slot's mip mark is 0 and not -3.
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatJpegAlpha, kPixelFormatRgba, 3, 0, kBitmapAlphaLevels);
    h.dataSize = uint32_t(payload.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, payload), res), 1);
    const auto& s = SlotOf(res);
    ASSERT_EQ(s.words[kSlotLevelCount], 3);
    EXPECT_EQ(s.words[kSlotMipMark], 0);
    EXPECT_EQ(s.words[kSlotMinFilter], kFilterLevels);
    EXPECT_EQ(res.Header()->levelCount, 3);
    const Bytes& t = s.createdData;
    ASSERT_EQ(t.size(), size_t(64 + 16 + 4) * 4);
    // Level 0 gets alpha 0 throughout: the stored alpha bytes are spent on the smaller levels, 16
    // for level 1 and 4 for level 2.
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(t[i * 4 + 3], 0);
    // alphaAt counts alpha bytes used so far across levels. above and at are byte offsets in the
    // texture: the level being averaged and the level being checked. They run 0 and 256 for level
    // 1, then 256 and 320 for level 2.
    size_t alphaAt = 0, above = 0, at = 64 * 4;
    for (int l = 1, pw = 8; l < 3; ++l, pw /= 2) {
        const int lw = pw / 2;
        for (int y = 0; y < lw; ++y)
            for (int x = 0; x < lw; ++x) {
                const uint8_t* a = &t[above + (size_t(2 * y) * size_t(pw) + size_t(2 * x)) * 4];
                const uint8_t* c = a + size_t(pw) * 4;
                const uint8_t* o = &t[at + (size_t(y) * size_t(lw) + size_t(x)) * 4];
                // Colour is the truncated mean of a 2x2 block in the level directly above, not in
                // level 0, so rounding adds up from level to level. A sum of 23 gives 5.
                for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(o[ch], (a[ch] + a[4 + ch] + c[ch] + c[4 + ch]) / 4);
                ASSERT_EQ(o[3], alpha[alphaAt++]);
            }
        above = at;
        at += size_t(lw) * size_t(lw) * 4;
    }
}

// ---- EXR ----

float ExrValue(int level, int x, int y, int channel) {
    // Gives a value of its own to each channel of each texel while y x 10 + x stays below 100, as
    // in an 8x8 image. Level 1, x 3, y 1, channel 2 is 113.5, so a misplaced level or row can be
    // read off the number.
    return float(level * 100 + y * 10 + x) + 0.25f * float(channel);
}

float ExrHalf(float v) {
    // Rounds to the nearest value a half can hold, so expected values go through the same loss as
    // stored ones.
    return float(Imath::half(v));
}

TEST_F(TextureLoaderTest, ExrReadsItsLevelsAndEnvironmentBlock) {
    std::vector<float> env(40);
    for (int i = 0; i < 40; ++i) env[size_t(i)] = float(i) * 0.5f;
    const Bytes exr = EncodeTiledExr(8, 8, 4, ExrValue, env);
    // A negative level count on an EXR is replaced by the number of levels read: sides 8, 4, 2 and
    // 1 make it 4 in both the header and the slot.
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatExr, kPixelFormatRgba, -4);
    h.dataSize = uint32_t(exr.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, exr), res), 1);
    const auto& s = SlotOf(res);
    EXPECT_EQ(res.Header()->levelCount, 4);
    EXPECT_EQ(res.Header()->formatCode, kFormatExr);
    EXPECT_EQ(s.words[kSlotLevelCount], 4);
    EXPECT_EQ(s.words[kSlotMipMark], 0);
    const Bytes& t = s.createdData;
    // 85 texels over four levels, each with four 16-bit half channels, 8 bytes per texel.
    ASSERT_EQ(t.size(), size_t(64 + 16 + 4 + 1) * 8);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(t.data());
    // Counts 16-bit channels, not bytes, and runs on from one level to the next, because the
    // levels lie back to back.
    size_t at = 0;
    for (int l = 0, w = 8; l < 4; ++l, w /= 2)
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x, at += 4)
                for (int c = 0; c < 4; ++c) {
                    Imath::half v;
                    v.setBits(px[at + size_t(c)]);
                    ASSERT_EQ(float(v), ExrHalf(ExrValue(l, x, y, c))) << l << " " << x << " " << y;
                }
    // Checked before the lookup below, which on a standard map would add an empty block for a
    // missing handle.
    ASSERT_EQ(Slots().diffuse.count(res.Header()->textureHandle), 1u);
    const Bytes& block = Slots().diffuse[res.Header()->textureHandle];
    ASSERT_EQ(block.size(), 160u);
    EXPECT_EQ(std::memcmp(block.data(), env.data(), 160), 0);
}

TEST_F(TextureLoaderTest, ExrLevelsTheReaderDidNotFillAreBoxFiltered) {
    const Bytes exr = EncodeTiledExr(4, 4, 4, ExrValue, {}, false); // level 0 only
    // For an EXR the count of 3 includes level 0: the levels are 4x4, 2x2 and 1x1, or 16 + 4 + 1
    // texels. The raw pixel test counts its levels without level 0.
    BitmapHeader h = MakeBitmapHeader(4, 4, kFormatExr, kPixelFormatRgba, 3);
    h.dataSize = uint32_t(exr.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, exr), res), 1);
    const Bytes& t = SlotOf(res).createdData;
    ASSERT_EQ(t.size(), size_t(16 + 4 + 1) * 8);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(t.data());
    auto at = [&](size_t pixel, int c) {
        Imath::half v;
        v.setBits(px[pixel * 4 + size_t(c)]);
        return float(v);
    };
    // Level 1 pixel (1, 0) from level 0 pixels (2..3, 0..1); level 2 from the whole of level 1.
    for (int c = 0; c < 4; ++c) {
        // Level 0 is 4 texels wide, so indices 2, 3, 6 and 7 are the top right 2x2 block. In
        // channel 0 that is (2 + 3 + 12 + 13) / 4 = 7.5, expected at index 17, the second texel
        // after the 16 of level 0.
        const float want = ExrHalf((at(2, c) + at(3, c) + at(6, c) + at(7, c)) * 0.25f);
        EXPECT_EQ(at(16 + 1, c), want);
        EXPECT_EQ(at(20, c), ExrHalf((at(16, c) + at(17, c) + at(18, c) + at(19, c)) * 0.25f));
    }
    // Neither an environment block in the file nor a cube shape, so no diffuse block is sent.
    EXPECT_TRUE(Slots().diffuse.empty());
}

TEST_F(TextureLoaderTest, ExrCubeStripGetsTheCubeFlagAndTheDefaultBlock) {
    const Bytes exr = EncodeTiledExr(4, 24, 4, ExrValue, {}, false);
    // The cube bit is left out of the header on purpose: the loader has to derive it from the
    // shape, 24 being six times 4.
    BitmapHeader h = MakeBitmapHeader(4, 24, kFormatExr, kPixelFormatRgba, 1);
    h.dataSize = uint32_t(exr.size());
    Resident res;
    ASSERT_EQ(Decode(BitmapRecord(h, exr), res), 1);
    const auto& s = SlotOf(res);
    EXPECT_EQ(res.Header()->flags2 & kBitmapCubeMap, kBitmapCubeMap);
    EXPECT_EQ(s.words[kSlotFlags] & kBitmapCubeMap, kBitmapCubeMap);
    EXPECT_EQ(s.createdData.size(), size_t(4 * 24 * 8));
    const Bytes& block = Slots().diffuse[res.Header()->textureHandle];
    ASSERT_EQ(block.size(), 160u);
    float f[40];
    std::memcpy(f, block.data(), 160);
    // Without an environment block in the file, a cube gets a default of 40 floats: four ones,
    // then zeros.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(f[i], i < 4 ? 1.0f : 0.0f) << i;
}

TEST(HalfBoxFilter, AveragesEachChannelToTheNearestHalf) {
    auto bits = [](float v) { return Imath::half(v).bits(); };
    // One 1x1 level from a 2x2 source: channels 0..3 hold (1,2,3,4), (-0 x4), (0.1 ...), (65504 ...).
    const float src[4][4] = {
        {1, -0.0f, 0.1f, 65504}, {2, -0.0f, 0.2f, 65504}, {3, -0.0f, 0.3f, 65504}, {4, -0.0f, 0.7f, 65504}};
    // Texel after texel with four channels each, so channel c of texel p sits at p * 4 + c.
    uint16_t in[16];
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c) in[p * 4 + c] = bits(src[p][c]);
    uint16_t out[4];
    // The sizes given are those of the output level. The source is read as twice as wide and high.
    Half_BoxFilterLevel(1, 1, in, out);
    EXPECT_EQ(out[0], bits(2.5f));
    EXPECT_EQ(out[1], 0x8000); // an exact zero keeps its sign
    // Values such as 0.1 have no exact half. The expected mean is therefore taken from the rounded
    // inputs, as the filter sees them, and not from the float literals.
    Imath::half h[4];
    for (int p = 0; p < 4; ++p) h[p].setBits(in[p * 4 + 2]);
    EXPECT_EQ(out[2], bits((float(h[0]) + float(h[1]) + float(h[2]) + float(h[3])) * 0.25f));
    // 65504 is the largest finite half. The sum of four, 262016, only fits in a float, so summing
    // in half precision would end in infinity.
    EXPECT_EQ(out[3], bits(65504.0f));
}

// ---- 16-bit packing ----

TEST_F(TextureLoaderTest, PackingTo16BitRoundsAndRepacks) {
    // RGBA to 4-4-4-4 with A in the top bits.
    const Bytes rgba = {255, 247, 8, 7, 0, 16, 23, 24};
    BitmapHeader h = MakeBitmapHeader(2, 1, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapPack16);
    h.pitch = 8;
    Resident r1;
    ASSERT_EQ(Decode(BitmapRecord(h, rgba), r1), 1);
    EXPECT_EQ(r1.Header()->formatCode, kFormat4444);
    // Pitch and data size are rewritten for two bytes per pixel: 2 x 2 = 4 for the single row.
    EXPECT_EQ(r1.Header()->pitch, 4);
    EXPECT_EQ(r1.Header()->dataSize, 4u);
    // (255,247,8,7) -> R 15 G 15 B 1 A 0; (0,16,23,24) -> R 0 G 1 B 1 A 2.
    EXPECT_EQ(SlotOf(r1).createdData, (Bytes{0xF1, 0x0F, 0x11, 0x20}));

    // RGB (3 bytes) to 5-6-5.
    const Bytes rgb = {255, 255, 255, 4, 2, 3, 0, 0, 0};
    h = MakeBitmapHeader(3, 1, kFormatUnsignedByte, kPixelFormatRgb, 0, kBitmapPack16);
    h.pitch = 9;
    Resident r2;
    ASSERT_EQ(Decode(BitmapRecord(h, rgb), r2), 1);
    EXPECT_EQ(r2.Header()->formatCode, kFormat565);
    EXPECT_EQ(r2.Header()->pitch, 6);
    // (4,2,3): R (4+4)>>3 = 1, G (2+2)>>2 = 1, B (3+4)>>3 = 0 -> 0x0820.
    EXPECT_EQ(SlotOf(r2).createdData, (Bytes{0xFF, 0xFF, 0x20, 0x08, 0x00, 0x00}));

    // A JPEG becomes 5-6-5 with pixel format RGB.
    const Bytes jpeg = EncodeJpeg(4, 4, Bytes(64, 255));
    h = MakeBitmapHeader(4, 4, kFormatJpeg, kPixelFormatRgba, 0, kBitmapPack16);
    h.dataSize = uint32_t(jpeg.size());
    Resident r3;
    ASSERT_EQ(Decode(BitmapRecord(h, jpeg), r3), 1);
    // A JPEG has no alpha to keep, so it packs to 5-6-5 even though its header asked for RGBA,
    // where raw RGBA packs to 4-4-4-4.
    EXPECT_EQ(r3.Header()->formatCode, kFormat565);
    EXPECT_EQ(r3.Header()->pixelFormat, kPixelFormatRgb);
    EXPECT_EQ(r3.Header()->pitch, 8);
    EXPECT_EQ(SlotOf(r3).createdData, Bytes(32, 0xFF));
}

// ---- Dynamic bitmaps ----

TEST_F(TextureLoaderTest, DynamicBitmapKeepsItsPixelsForUpdates) {
    const Bytes pixels = Pattern(4 * 2 * 4, 21);
    BitmapHeader h = MakeBitmapHeader(4, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    h.pitch = 16;
    // A dynamic bitmap keeps level 0 behind its header, so the resident memory must have room for
    // both.
    Resident res(kBitmapHeaderSize + pixels.size());
    ASSERT_EQ(Decode(BitmapRecord(h, pixels), res), 1);
    BitmapHeader* b = res.Header();
    // The pixels field is an offset from the start of the header, not an address, and 0 means that
    // no pixels are resident. BitmapHeader_Pixels turns it into a pointer.
    EXPECT_EQ(b->pixels, kBitmapHeaderSize);
    ASSERT_NE(BitmapHeader_Pixels(b), nullptr);
    EXPECT_EQ(std::memcmp(BitmapHeader_Pixels(b), pixels.data(), pixels.size()), 0);

    // Changes one byte in place. Finding it in the recorded update shows that the update reads the
    // resident pixels and not the data from load time.
    BitmapHeader_Pixels(b)[5] = 0x42;
    EXPECT_EQ(Bitmap_UpdateTexture(b), 1);
    ASSERT_EQ(Slots().pixelUpdates.size(), 1u);
    const auto& u = Slots().pixelUpdates[0];
    EXPECT_EQ(u.handle, b->textureHandle);
    EXPECT_EQ(u.pitch, 16);
    EXPECT_EQ(u.pixels.size(), pixels.size());
    EXPECT_EQ(u.pixels[5], 0x42);

    // A resident record too small for the pixels is refused.
    Resident small;
    EXPECT_EQ(Decode(BitmapRecord(h, pixels), small), 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("do not fit"));
}

TEST_F(TextureLoaderTest, DynamicBitmapsAreUpdatedByTheirOwnPitch) {
    // A PNG flagged dynamic and packed to 16 bits: level 0 keeps rows of 2 x width bytes.
    const Bytes rgba = Pattern(4 * 2 * 4, 22);
    BitmapHeader h =
        MakeBitmapHeader(4, 2, kFormatPngRgba, kPixelFormatRgba, 0, kBitmapDynamic | kBitmapPack16);
    // Sized for the packed result, 4 x 2 pixels of 2 bytes, and not for the 32 bytes the PNG
    // decodes to first.
    Resident res(kBitmapHeaderSize + 4 * 2 * 2);
    ASSERT_EQ(Decode(BitmapRecord(h, EncodePng(4, 2, PNG_COLOR_TYPE_RGBA, 8, rgba)), res), 1);
    BitmapHeader* b = res.Header();
    EXPECT_EQ(b->formatCode, kFormat4444);
    EXPECT_EQ(b->pitch, 8);
    ASSERT_EQ(Bitmap_UpdateTexture(b), 1);
    ASSERT_EQ(Slots().pixelUpdates.size(), 1u);
    EXPECT_EQ(Slots().pixelUpdates[0].pitch, 8);
    EXPECT_EQ(Slots().pixelUpdates[0].pixels, Bytes(BitmapHeader_Pixels(b), BitmapHeader_Pixels(b) + 16));

    // A pitch shorter than a row of its format cannot be updated: refused at load.
    BitmapHeader raw = MakeBitmapHeader(4, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    // A row of four RGBA pixels takes 16 bytes. The payload has its full 32 bytes, so the pitch is
    // the only ground for refusal.
    raw.pitch = 12;
    Resident res2(kBitmapHeaderSize + 32);
    EXPECT_EQ(Decode(BitmapRecord(raw, Pattern(32, 4)), res2), 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("pitch is shorter than a row"));
}

// ---- Failures ----

TEST_F(TextureLoaderTest, CorruptStreamsAreRefusedWithALogLine) {
    const Bytes rgba = Gradient(8, 8);
    const Bytes png = EncodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rgba);
    const Bytes jpeg = EncodeJpeg(8, 8, rgba);
    const Bytes exr = EncodeTiledExr(8, 8, 4, ExrValue, {}, true);

    Bytes pngBadData = png;
    // Starts past the 8-byte signature, the 25-byte IHDR chunk and the head of the next chunk, and
    // spares the 12-byte IEND chunk. The reader then accepts the file's structure and fails only
    // on the pixel data.
    for (size_t i = 60; i < pngBadData.size() - 12; ++i) pngBadData[i] ^= 0x5A; // inside IDAT
    Bytes exrGarbage = exr;
    // The first 8 bytes, EXR's magic number and version field, stay intact, so the reader gets
    // past recognising the file and fails in what follows.
    for (size_t i = 8; i < exrGarbage.size(); ++i) exrGarbage[i] = uint8_t(i * 7);

    struct Case {
        const char* name;
        uint16_t code;
        int w, h;
        Bytes stream;
        const char* stdoutText; // what libpng's reader prints, or null
    } cases[] = {
        {"not a png", kFormatPngRgba, 8, 8, Bytes(64, 'x'),
         "[read_png_file] data is not recognized as a PNG file\n"},
        {"truncated png", kFormatPngRgba, 8, 8, Bytes(png.begin(), png.begin() + long(png.size() / 2)),
         "[read_png_file] Error during read_image"},
        {"damaged png data", kFormatPngRgba, 8, 8, pngBadData, "[PNG Error]"},
        {"png larger than its bitmap", kFormatPngRgba, 4, 4, png, "does not fit its bitmap"},
        {"truncated jpeg", kFormatJpeg, 8, 8, Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)),
         nullptr},
        {"garbage jpeg", kFormatJpeg, 8, 8, Bytes(300, 0x77), nullptr},
        {"jpeg of another size", kFormatJpeg, 4, 8, jpeg, nullptr},
        {"truncated exr", kFormatExr, 8, 8, Bytes(exr.begin(), exr.begin() + long(exr.size() * 2 / 3)),
         nullptr},
        {"garbage exr", kFormatExr, 8, 8, exrGarbage, nullptr},
        {"exr larger than its bitmap", kFormatExr, 4, 4, exr, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        BitmapHeader h = MakeBitmapHeader(uint16_t(c.w), uint16_t(c.h), c.code, kPixelFormatRgba, 2);
        h.dataSize = uint32_t(c.stream.size());
        Resident res;
        // The PNG reader prints its messages to standard output. The capture must be ended by
        // GetCapturedStdout before the next round starts another.
        testing::internal::CaptureStdout();
        const int result = Decode(BitmapRecord(h, c.stream), res);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        // Whatever the codec, a stream that fails must leave this line in the log. The text on
        // standard output comes only with the PNG rows.
        EXPECT_THAT(mLog.Text(), HasSubstr("does not decode"));
        if (c.stdoutText) {
            EXPECT_THAT(out, HasSubstr(c.stdoutText));
        }
        // The table isn't cleared between rows: none may take a slot, so one left by an earlier
        // row would fail here too.
        EXPECT_TRUE(Slots().slots.empty());
        EXPECT_EQ(Bitmap_GetLastDecoded(), nullptr);
    }
}

TEST_F(TextureLoaderTest, DamagedRecordsAreRefused) {
    Resident res;
    // Shorter than a header.
    EXPECT_EQ(Decode(Bytes(40, 1), res), 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("no bitmap header"));
    // A damaged LZ stream.
    ResourceRecord rr{};
    rr.type = 141;
    rr.flags = 1;
    const Bytes whole =
        LzPack(BitmapRecord(MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba), Bytes(16)));
    // Loses its last three bytes after packing. The Decode helper would pack the data whole again,
    // so the decoder is called directly here.
    const Bytes packed(whole.begin(), whole.end() - 3);
    EXPECT_EQ(Bitmap_Decode(&rr, packed.data(), uint32_t(packed.size()), res.Bytes(), uint32_t(res.size)), 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("damaged"));
    // A JPEG data size that runs past the stored bytes.
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatJpeg, kPixelFormatRgba);
    h.dataSize = 100000;
    EXPECT_EQ(Decode(BitmapRecord(h, Bytes(50)), res), 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("runs past"));
    EXPECT_TRUE(Slots().slots.empty());
}

TEST_F(TextureLoaderTest, WithoutCompressionTheStoredBytesAreTheRecord) {
    const Bytes rgba = Pattern(2 * 2 * 4, 8);
    BitmapHeader h = MakeBitmapHeader(2, 2, kFormatPngRgba, kPixelFormatRgba);
    Resident res;
    // The false argument stores the record unpacked with flag 0, so the decoder has to take the
    // header straight from the stored bytes.
    ASSERT_EQ(Decode(BitmapRecord(h, EncodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, rgba)), res, false), 1);
    EXPECT_EQ(SlotOf(res).createdData, rgba);
}

// ---- Through the resource layer ----

class BitmapResourceTest : public TextureLoaderTest {
protected:
    // The order matters: the directory is entered before files are written, and the resource
    // tables exist before any record is loaded. The hooks route bitmap records through the
    // decoder.
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
    }
    // Runs before the fixture's members are destroyed, so the tables are freed while the heap and
    // the slot table still exist. Clearing the hooks afterwards keeps them from reaching the next
    // test.
    void TearDown() override {
        FreeResourceTables();
        Resource_SetTypeHooks(nullptr);
    }
    void WriteRecord(const std::string& name, const Bytes& record) {
        // Built from an iterator range, so zero bytes in the record don't end the string early.
        mDir.Write(name, std::string(record.begin(), record.end()));
    }
    TempDir mDir;
};

TEST_F(BitmapResourceTest, AtlasEntriesShareTheirParentsTexture) {
    BitmapHeader parent = MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatRgba);
    parent.pitch = 16;
    WriteRecord("parent.bmp", BitmapRecord(parent, Pattern(64, 1)));
    BitmapHeader entry =
        MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, 0, kBitmapAtlasEntry);
    entry.pixels = 10; // the parent's RSID
    WriteRecord("entry.bmp", BitmapRecord(entry, {}));
    BitmapHeader none = MakeBitmapHeader(2, 2, kFormatNoPixels, 0);
    none.textureHandle = 0; // as a file may hold it: the default texture's handle
    WriteRecord("none.bmp", BitmapRecord(none, {}));
    // The list numbers its entries from 10: the parent is 10, the atlas entry 11 and the record
    // without pixels 12. The word lz stores an entry packed; without it the bytes go in plain.
    ASSERT_TRUE(PackArchive(
        mDir, "atlas.rez",
        "first 10\nentry 141 0 parent.bmp lz\nentry 141 0 entry.bmp lz\nentry 141 0 none.bmp lz\n"));
    ASSERT_NE(OpenResourceArchive(mDir.File("atlas.rez").c_str()), nullptr);

    auto* p = static_cast<BitmapHeader*>(LoadResource(10));
    auto* e = static_cast<BitmapHeader*>(LoadResource(11));
    auto* n = static_cast<BitmapHeader*>(LoadResource(12));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(e->textureHandle, p->textureHandle);
    // The parent's number in this field was only needed to find the texture. It has to be cleared,
    // or it would read as an offset to resident pixels.
    EXPECT_EQ(e->pixels, 0u);
    EXPECT_EQ(n->pixels, 0u);
    // The handle of 0 from the file must be replaced by -1, or unloading this record would release
    // the default texture.
    EXPECT_EQ(n->textureHandle, -1);
    EXPECT_EQ(Slots().slots.size(), 1u);

    // The entry made no slot of its own, yet unloading it releases the parent's handle once.
    ASSERT_EQ(UnloadResource(11), 1);
    ASSERT_EQ(Slots().released.size(), 1u);
    EXPECT_EQ(Slots().released[0], p->textureHandle);
    ASSERT_EQ(UnloadResource(12), 1); // a record without a texture releases nothing
    EXPECT_EQ(Slots().released.size(), 1u);
}

TEST_F(BitmapResourceTest, ACorruptBitmapDoesNotLoad) {
    BitmapHeader h = MakeBitmapHeader(8, 8, kFormatPngRgba, kPixelFormatRgba);
    WriteRecord("bad.bmp", BitmapRecord(h, Bytes(100, 'z')));
    ASSERT_TRUE(PackArchive(mDir, "bad.rez", "first 20\nentry 141 0 bad.bmp lz\n"));
    ASSERT_NE(OpenResourceArchive(mDir.File("bad.rez").c_str()), nullptr);
    // Keeps the PNG reader's messages out of the test output. The captured text is dropped, as the
    // log is what counts here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadResource(20), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(mLog.Text(), HasSubstr("does not decode"));
    EXPECT_EQ(IsResourceLoaded(20), 0);
}

TEST_F(BitmapResourceTest, ACubeBitOnASquareDoesNotLoad) {
    BitmapHeader h = MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapCubeMap);
    h.pitch = 16;
    WriteRecord("cube.bmp", BitmapRecord(h, Pattern(64, 3)));
    ASSERT_TRUE(PackArchive(mDir, "cube.rez", "first 40\nentry 141 0 cube.bmp lz\n"));
    ASSERT_NE(OpenResourceArchive(mDir.File("cube.rez").c_str()), nullptr);
    // The decoder's refusal has to reach the caller as a null resource.
    EXPECT_EQ(LoadResource(40), nullptr);
    EXPECT_THAT(mLog.Text(), HasSubstr("no strip of six square faces"));
    EXPECT_TRUE(Slots().slots.empty());
}

// Every bitmap goes through the decoder, stored packed or plain: a plain record's run-time fields
// (pixels, texture handle) are then never taken from the file.
TEST_F(BitmapResourceTest, PlainRecordsAreDecodedLikePackedOnes) {
    BitmapHeader h = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    h.pitch = 8;
    h.pixels = 0x7FFFFF00; // as a damaged file may hold them
    h.textureHandle = 0;
    WriteRecord("plain.bmp", BitmapRecord(h, Pattern(16, 5)));
    WriteRecord("short.bmp", Bytes(30, 0));
    ASSERT_TRUE(PackArchive(mDir, "plain.rez", "first 50\nentry 141 0 plain.bmp\nentry 141 0 short.bmp\n"));
    ASSERT_NE(OpenResourceArchive(mDir.File("plain.rez").c_str()), nullptr);
    auto* b = static_cast<BitmapHeader*>(LoadResource(50));
    ASSERT_NE(b, nullptr);
    // The huge offset from the file has been replaced by the real one, directly behind the header.
    EXPECT_EQ(b->pixels, kBitmapHeaderSize);
    ASSERT_GE(b->textureHandle, 0);
    EXPECT_TRUE(Slots().slots[size_t(b->textureHandle)].created);
    EXPECT_EQ(Bytes(BitmapHeader_Pixels(b), BitmapHeader_Pixels(b) + 16), Pattern(16, 5));
    void* copy = nullptr;
    ASSERT_EQ(DuplicateResource(50, &copy), 1);
    // The copy isn't tracked by the resource tables, so the test returns it to the heap itself.
    MTResourceHeap_Free(copy);

    // A record shorter than its header: refused by the decoder, and without the decoder too.
    EXPECT_EQ(LoadResource(51), nullptr);
    EXPECT_THAT(mLog.Text(), HasSubstr("Resource 51: its stored bytes do not unpack"));
    // Without hooks the record no longer goes through the decoder, so this second load tests the
    // resource layer's own length check, which logs a different message.
    Resource_SetTypeHooks(nullptr);
    EXPECT_EQ(LoadResource(51), nullptr);
    EXPECT_THAT(mLog.Text(), HasSubstr("type 141 is damaged"));
    EXPECT_EQ(IsResourceLoaded(51), 0);
}

TEST_F(BitmapResourceTest, CopiesOfDynamicBitmapsGetTextureOfTheirOwn) {
    BitmapHeader h = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    h.pitch = 8;
    WriteRecord("dyn.bmp", BitmapRecord(h, Pattern(16, 5)));
    BitmapHeader s = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba);
    s.pitch = 8;
    WriteRecord("static.bmp", BitmapRecord(s, Pattern(16, 6)));
    ASSERT_TRUE(
        PackArchive(mDir, "dyn.rez", "first 30\nentry 141 0 dyn.bmp lz\nentry 141 0 static.bmp lz\n"));
    ASSERT_NE(OpenResourceArchive(mDir.File("dyn.rez").c_str()), nullptr);
    auto* d = static_cast<BitmapHeader*>(LoadResource(30));
    ASSERT_NE(d, nullptr);
    void* copy = nullptr;
    // The copy still has its pixels, so it can be given a new texture. Sharing the handle would
    // make an update to one bitmap show in the other.
    ASSERT_EQ(DuplicateResource(30, &copy), 1);
    auto* c = static_cast<BitmapHeader*>(copy);
    EXPECT_NE(c->textureHandle, d->textureHandle);
    ASSERT_GE(c->textureHandle, 0);
    EXPECT_EQ(Slots().slots[size_t(c->textureHandle)].createdData, Pattern(16, 5));

    ASSERT_NE(LoadResource(31), nullptr);
    void* copy2 = nullptr;
    ASSERT_EQ(DuplicateResource(31, &copy2), 1);
    // A static bitmap drops its pixels after upload, so there is nothing to build a second texture
    // from. The copy still succeeds but carries no texture, and the log says why.
    EXPECT_EQ(static_cast<BitmapHeader*>(copy2)->textureHandle, -1);
    EXPECT_THAT(mLog.Text(), HasSubstr("without resident pixels"));
    MTResourceHeap_Free(copy);
    MTResourceHeap_Free(copy2);
}

// A bitmap loaded as stored (before the renderer's hooks were installed) keeps the header its
// file gave it: a copy made later takes no more pixels from pitch and height than it holds.
TEST_F(BitmapResourceTest, CopiesHoldingFewerPixelsThanPitchAndHeightSayAreRefused) {
    const struct {
        const char* name;
        uint32_t height, pitch;
        // Expected result of DuplicateResource. All three files hold 16 bytes of pixels: 2 rows of
        // 8 fit exactly, 3 rows would need 24, and 2 rows of 0x10000 would need 131072.
        int copied;
    } cases[] = {{"fits.bmp", 2, 8, 1}, {"tall.bmp", 3, 8, 0}, {"wide.bmp", 2, 0x10000, 0}};
    std::string list = "first 60\n";
    for (const auto& k : cases) {
        BitmapHeader h =
            MakeBitmapHeader(2, k.height, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
        h.pitch = k.pitch;
        WriteRecord(k.name, BitmapRecord(h, Pattern(16, 3))); // two rows of 8 bytes
        list += std::string("entry 141 0 ") + k.name + "\n";
    }
    ASSERT_TRUE(PackArchive(mDir, "raw.rez", list));
    ASSERT_NE(OpenResourceArchive(mDir.File("raw.rez").c_str()), nullptr);
    // The hooks are off only while loading, so the headers stay as the files hold them. They are
    // installed again before copying, because the check under test belongs to the copy.
    Resource_SetTypeHooks(nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(LoadResource(60 + i), nullptr);
    TextureLoader_InstallResourceHooks();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        void* copy = nullptr;
        EXPECT_EQ(DuplicateResource(60 + i, &copy), cases[i].copied);
        // A refused copy is expected to leave the pointer null, so there is something to free only
        // after a success.
        if (copy) MTResourceHeap_Free(copy);
    }
    EXPECT_THAT(mLog.Text(), HasSubstr("its copy holds fewer pixels than its pitch and height say"));
}

} // namespace texture_loader_test
