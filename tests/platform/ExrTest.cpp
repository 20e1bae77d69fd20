/*
 * Checks that a tiled EXR image held in memory is decoded into a caller's buffer as half-float
 * RGBA levels, and that damaged or lying input is refused. Mem_Stream is first tried by itself,
 * for its bounds. Exr_ReadTiledRgbaMemory then returns the index of the last whole level read, or
 * -1, and hands out a block of forty floats kept in an attribute. Sound images come from
 * EncodeTiledExr; false headers are put together byte by byte.
 */
#include "engine/RezFixture.h"
#include "platform/ExrEnvironment.h"
#include "support/BitmapFixture.h"

#include <Imath/half.h>
#include <ImfRgba.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <exception>

namespace exr_test {

using testing::HasSubstr;

TEST(MemStream, ReadsUpToItsEndAndNoFurther) {
    const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Mem_Stream s(data, 8);
    EXPECT_TRUE(s.isMemoryMapped());
    char buf[8] = {};
    EXPECT_TRUE(s.read(buf, 3));
    EXPECT_EQ(s.tellg(), 3u);
    EXPECT_TRUE(s.read(buf, 5)); // exactly the rest
    EXPECT_EQ(s.tellg(), 8u);
    EXPECT_EQ(buf[4], 8);

    // 6 + 3 = 9 passes the 8 bytes. The position must not move on a failed read, so it is still 6
    // afterwards.
    s.seekg(6);
    std::memset(buf, 0, sizeof buf);
    EXPECT_THROW(s.read(buf, 3), std::exception); // past the end: nothing copied
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(s.tellg(), 6u);

    s.seekg(2);
    // The result points into the caller's array and is no copy, so the array must outlive it. The
    // position still advances: 2 + 4 = 6.
    const char* mapped = s.readMemoryMapped(4);
    EXPECT_EQ(mapped, data + 2);
    EXPECT_EQ(s.tellg(), 6u);
    testing::internal::CaptureStdout();
    EXPECT_THROW(s.readMemoryMapped(3), std::exception);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exception: Attempt to perform a memory-mapped read past the end of the file.");
}

TEST(MemStream, WritesInsideItsMemory) {
    char data[6] = {};
    Mem_Stream s(data, 6);
    s.write("abcd", 4);
    EXPECT_EQ(s.tellp(), 4u);
    // Unlike a read, a write that does not fit is dropped whole without an exception (4 + 3 = 7 >
    // 6); the unchanged tellp shows it.
    s.write("xyz", 3); // would pass the end: nothing written
    EXPECT_EQ(s.tellp(), 4u);
    s.write("ef", 2); // ends exactly at the end
    EXPECT_EQ(std::string(data, 6), "abcdef");
    s.seekp(1);
    s.write("B", 1);
    EXPECT_EQ(data[1], 'B');
    s.clear(); // clears error state only
    EXPECT_EQ(std::string(data, 6), "aBcdef");
}

// No two texels share an index: rows are at most 8 wide and levels at most 32 texels, within the
// steps of 8 and 64. Level 1, x 3, y 1, channel 2 gives 75 * 3 * 0.5 = 112.5. Half floats hold all
// the values used here exactly.
float Value(int level, int x, int y, int channel) {
    return float(level * 64 + y * 8 + x) * (channel + 1) * 0.5f;
}

class ExrReadTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 40; ++i) mEnv[size_t(i)] = float(i) + 0.5f;
        mExr = EncodeTiledExr(8, 4, 4, Value, mEnv); // levels 8x4, 4x2, 2x1, 1x1
    }
    // Reads into a buffer of `capacity` bytes followed by a guard area.
    int32_t Read(int32_t capacity, int32_t envRoom, int32_t* envSize, const Bytes& exr) {
        // The fill values show up writes past the capacity or into a block that should stay
        // untouched. envSize goes in as the block's room and comes back as the bytes stored.
        mOut.assign(size_t(capacity) + 64, 0xEE);
        *envSize = envRoom;
        std::memset(mBlock, 0xCC, sizeof mBlock);
        return Exr_ReadTiledRgbaMemory(exr.data(), int32_t(exr.size()), mOut.data(), capacity, mBlock,
                                       envSize);
    }
    // 43 texels of four 2-byte halves make 344 bytes.
    static constexpr int32_t kChain = (32 + 8 + 2 + 1) * 8;
    std::vector<float> mEnv = std::vector<float>(40);
    Bytes mExr;
    Bytes mOut;
    uint8_t mBlock[200];
    LogCapture mLog;
};

TEST_F(ExrReadTest, TheWholeChainFillsTheDestinationExactly) {
    int32_t envSize = 0;
    EXPECT_EQ(Read(kChain, 160, &envSize, mExr), 3);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(mOut.data());
    // Levels lie back to back with no padding, so one running index walks the whole chain.
    size_t at = 0;
    const int dims[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (int l = 0; l < 4; ++l)
        for (int y = 0; y < dims[l][1]; ++y)
            for (int x = 0; x < dims[l][0]; ++x)
                for (int c = 0; c < 4; ++c, ++at) {
                    Imath::half h;
                    h.setBits(px[at]);
                    ASSERT_EQ(float(h), float(Imath::half(Value(l, x, y, c))));
                }
    for (size_t i = kChain; i < mOut.size(); ++i) ASSERT_EQ(mOut[i], 0xEE);
    EXPECT_EQ(envSize, 160);
    EXPECT_EQ(std::memcmp(mBlock, mEnv.data(), 160), 0);
}

TEST_F(ExrReadTest, CapacityBoundsTheLevelsRead) {
    int32_t envSize = 0;
    EXPECT_EQ(Read(32 * 8, 160, &envSize, mExr), 0); // level 0 only
    for (size_t i = 32 * 8; i < mOut.size(); ++i) ASSERT_EQ(mOut[i], 0xEE);
    // 256 + 64 + 7 = 327 bytes: the 7 left over cannot hold level 2's 16, so level 1 is the last.
    EXPECT_EQ(Read(32 * 8 + 8 * 8 + 7, 160, &envSize, mExr), 1);
    EXPECT_EQ(Read(32 * 8 - 1, 160, &envSize, mExr), -1); // not even level 0
    for (uint8_t b : mOut) ASSERT_EQ(b, 0xEE);
}

TEST_F(ExrReadTest, TheEnvironmentBlockNeedsRoomAndFortyFloats) {
    int32_t envSize = 0;
    // Forty floats take 160 bytes. With room for 100 nothing is stored, not even a part.
    Read(kChain, 100, &envSize, mExr);
    EXPECT_EQ(envSize, 0);
    EXPECT_EQ(mBlock[0], 0xCC);

    Read(kChain, 160, &envSize, EncodeTiledExr(8, 4, 4, Value, std::vector<float>(10, 1.0f)));
    EXPECT_EQ(envSize, 0);
    Read(kChain, 160, &envSize, EncodeTiledExr(8, 4, 4, Value));
    EXPECT_EQ(envSize, 0);

    Imf::Header header(4, 4);
    EXPECT_EQ(Exr_FindEnvAttribute(header), nullptr);
    header.insert(kExrEnvAttributeName, Imf::FloatVectorAttribute(mEnv));
    ASSERT_NE(Exr_FindEnvAttribute(header), nullptr);
    EXPECT_EQ(Exr_FindEnvAttribute(header)->value().size(), 40u);
}

TEST_F(ExrReadTest, DamagedImagesAreRefused) {
    int32_t envSize = 0;
    // The cut takes the end of the pixel data; the header, with the environment in it, is still
    // whole. Even so envSize must come back as 0.
    const Bytes truncated(mExr.begin(), mExr.begin() + long(mExr.size() - 40));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(kChain, 160, &envSize, truncated), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(envSize, 0);
    EXPECT_THAT(mLog.Text(), HasSubstr("EXR:"));

    mLog.Clear();
    EXPECT_EQ(Read(kChain, 160, &envSize, Bytes(mExr.begin(), mExr.begin() + 20)), -1);
    EXPECT_THAT(mLog.Text(), HasSubstr("EXR:"));
    EXPECT_EQ(Read(kChain, 160, &envSize, Bytes(100, 0x76)), -1);
}

// A single-part tiled EXR header made by hand: magic, version 2 with the tiled bit, the given
// attributes (name, type, value) and the end mark, then `tail`.
struct ExrAttr {
    std::string name, type;
    Bytes value;
};
void PutI32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
Bytes HandMadeExr(const std::vector<ExrAttr>& attrs, const Bytes& tail = {}) {
    Bytes b = {0x76, 0x2F, 0x31, 0x01, 0x02, 0x02, 0x00, 0x00};
    for (const ExrAttr& a : attrs) {
        b.insert(b.end(), a.name.begin(), a.name.end());
        b.push_back(0);
        b.insert(b.end(), a.type.begin(), a.type.end());
        b.push_back(0);
        // The size written is the value's true one, so a header built here can lie only inside a
        // value. A false attribute size has to be appended by hand.
        PutI32(b, int32_t(a.value.size()));
        b.insert(b.end(), a.value.begin(), a.value.end());
    }
    b.push_back(0);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}
Bytes Ints(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) PutI32(b, x);
    return b;
}
Bytes HalfChannels() {
    Bytes b;
    // EXR lists channels in alphabetical order. Each entry takes 18 bytes, and the zero byte after
    // the loop is the empty name that ends the list.
    for (char c : std::string("ABGR")) {
        b.push_back(uint8_t(c));
        b.push_back(0);
        PutI32(b, 1);            // HALF
        b.insert(b.end(), 4, 0); // linear flag, reserved
        PutI32(b, 1);
        PutI32(b, 1);
    }
    b.push_back(0);
    return b;
}
Bytes Tiles(int32_t w, int32_t h, uint8_t mode) {
    Bytes b = Ints({w, h});
    b.push_back(mode);
    return b;
}

// OpenEXR sizes its buffers by what the header says: every such size is checked against the
// stream before OpenEXR reads it, and the map is refused.
TEST_F(ExrReadTest, SizesInTheHeaderAreCheckedAgainstTheStream) {
    // 44 bytes whose one attribute claims 2,130,706,432 bytes.
    Bytes claim = HandMadeExr({}, {});
    // Takes the end mark off so that another attribute can follow. The stream has 8 + 9 + 7 + 4 =
    // 28 bytes up to and including the claimed size, which leaves 16 bytes of value.
    claim.pop_back();
    for (char c : std::string("comments")) claim.push_back(uint8_t(c));
    claim.push_back(0);
    for (char c : std::string("string")) claim.push_back(uint8_t(c));
    claim.push_back(0);
    PutI32(claim, 0x7F000000);
    claim.resize(44, 'x');

    const ExrAttr channels{"channels", "chlist", HalfChannels()};
    // Both corners are inclusive: 0 to 65534 is 65535 pixels a side. At one tile a pixel that
    // means 4,294,836,225 offsets of 8 bytes each, against a tail of 64 bytes.
    const ExrAttr window{"dataWindow", "box2i", Ints({0, 0, 65534, 65534})};
    struct Case {
        const char* name;
        Bytes stream;
        const char* reason;
    } cases[] = {
        {"attribute of 2 GB", claim, "an attribute's size runs past the end of the stream"},
        {"preview of 65535 x 65535", HandMadeExr({{"preview", "preview", Ints({65535, 65535})}}),
         "an attribute is damaged"},
        {"string list entry of 2 GB", HandMadeExr({{"names", "stringvector", Ints({0x7F000000})}}),
         "an attribute is damaged"},
        {"1 x 1 tiles over 65535 x 65535 without their offsets",
         HandMadeExr({channels, window, {"tiles", "tiledesc", Tiles(1, 1, 0)}}, Bytes(64)),
         "its tile offsets run past the end of the stream"},
        {"tiles of 65535 x 65535",
         HandMadeExr({channels, window, {"tiles", "tiledesc", Tiles(65535, 65535, 0)}}),
         "its tiles are damaged or too large"},
        {"no tiles", HandMadeExr({channels, window}), "its header lacks the data window, tiles or channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A message left by the case before must not satisfy the check below.
        mLog.Clear();
        int32_t envSize = 0;
        EXPECT_EQ(Read(kChain, 160, &envSize, c.stream), -1);
        EXPECT_THAT(mLog.Text(), HasSubstr(std::string("EXR: refused, ") + c.reason));
    }
    // Set to something first, so that the null afterwards is known to come from the call. A sound
    // image must still pass the checks that refuse the others.
    const char* why = "unset";
    EXPECT_EQ(Exr_CheckStream(mExr.data(), mExr.size(), &why), 1);
    EXPECT_EQ(why, nullptr);
}

} // namespace exr_test
