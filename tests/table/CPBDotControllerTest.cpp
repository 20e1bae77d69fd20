// The dot-matrix controller: display clips of each encoding decoded frame by frame and handed to
// the HUD control, bad clips refused, the fill and the wipe band, and its two fonts.

#include "HudDisplayFixture.h"

#include "emu/core/EmuHW.h"
#include "engine/KeyedFile.h"
#include "table/CPBDotController.h"
#include "table/DmdClip.h"
#include "table/GUIDuzerizDotDisplay.h"

#include <cstring>

namespace dot_controller_test {

using namespace table_test;

constexpr int kTint[4] = {256, 256, 256, 256};

// A clip frame: header and data.
std::vector<uint8_t> Frame(uint16_t w, uint16_t h, uint16_t s, uint16_t r, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                              uint8_t(s), uint8_t(s >> 8), uint8_t(r), uint8_t(r >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// The intensity (red byte with an even tint) of dot i of a decoded picture.
int Dot(const uint8_t* picture, int i) {
    return picture[4 * i];
}
// Dot (x, y) of the 128-wide shade planes: its three plane bits.
int Shade(int x, int y) {
    const int g = x / 8 + 16 * y;
    const int bit = x % 8;
    return ((EMUIO.DmdShades[3 * g] >> bit) & 1) | (((EMUIO.DmdShades[3 * g + 1] >> bit) & 1) << 1) |
           (((EMUIO.DmdShades[3 * g + 2] >> bit) & 1) << 2);
}

class DotControllerTest : public HudDisplayTest {
protected:
    void SetUp() override {
        HudDisplayTest::SetUp();
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    }
    void TearDown() override {
        DmdClip_FreeBuffers();
        delete mHudDisplay;
        HudDisplayTest::TearDown();
    }

    // A HUD whose dot-matrix control is a plain control named "DOT MATRIX HUD".
    void InstallHud() {
        mHudDisplay = new GUIDuzerizDotDisplay(0);
        mHudDisplay->SetName("DOT MATRIX HUD");
        static GUIControlBase* hud;
        hud = mHudDisplay;
        PBHudLinkHooks hooks{};
        hooks.hudContainer = [] { return hud; };
        PBHudLink_SetHooks(&hooks);
    }

    GUIDuzerizDotDisplay* mHudDisplay = nullptr;
};

TEST_F(DotControllerTest, ClipEncodingsDecodeFrameByFrame) {
    std::vector<uint8_t> raw(2048);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = i == 0 ? 0xF1 : 0x00;
    // Eight 4-bit dots a row, two rows: (3, 0xF0) and (5, 0x0F) expand to F0 F0 F0 0F 0F 0F 0F 0F.
    const std::vector<uint8_t> rle = {3, 0xF0, 5, 0x0F};
    // 256 x 256 dots: the length is r + 65,536 x (low byte of s) and the indicator the high byte.
    std::vector<uint8_t> big(0x020304);
    for (size_t i = 0; i + 1 < big.size(); i += 2) big[i] = 255, big[i + 1] = 0x22;
    const std::vector<uint8_t> clip =
        Join({Frame(128, 32, 1, 0, raw), Frame(128, 32, 0, 3, {9, 9, 9}), Frame(8, 2, 1, 4, rle),
              Frame(256, 256, 0x0102, 0x0304, big), Frame(0, 0, 0, 0, {})});
    DmdClipCursor cursor{clip.data(), clip.data() + clip.size()};
    int w = 0, h = 0;

    const uint8_t* p = DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(cursor.frame, clip.data() + 8 + 2048) << "the next header follows the raw data";
    EXPECT_EQ(Dot(p, 0), 15 * 17);
    EXPECT_EQ(Dot(p, 1), 17);
    EXPECT_EQ(Dot(p, 2), 0);
    EXPECT_EQ(p[3], 255);

    p = DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Dot(p, 0), 15 * 17) << "a frame without pixel data repeats the picture";
    EXPECT_EQ(cursor.frame, clip.data() + 2 * 8 + 2048 + 3);

    p = DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 8);
    const int rleDots[16] = {15, 0, 15, 0, 15, 0, 0, 15, 0, 15, 0, 15, 0, 15, 0, 15};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Dot(p, i), rleDots[i] * 17) << i;

    p = DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(Dot(p, 0), 2 * 17);
    EXPECT_EQ(Dot(p, 65535), 2 * 17);
    EXPECT_EQ(cursor.frame, clip.data() + clip.size() - 8) << "8 + 0x020304 bytes";

    EXPECT_EQ(DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h), nullptr) << "the end marker";
    EXPECT_EQ(cursor.frame, nullptr);
}

TEST_F(DotControllerTest, BadClipsAreRefused) {
    const std::vector<uint8_t> raw(2048);
    struct Case {
        const char* what;
        std::vector<uint8_t> clip;
    };
    const Case cases[] = {
        {"a header cut short", {128, 0, 32, 0, 1}},
        {"raw data running past the end", Frame(128, 32, 1, 0, std::vector<uint8_t>(100))},
        {"run-length data running past the end", Frame(8, 2, 1, 200, {3, 0xF0})},
        {"a frame of 65535 x 65535 dots", Frame(65535, 65535, 0x0101, 0, raw)},
        {"a frame with no rows", Frame(128, 0, 1, 0, raw)},
        {"dots that do not fill whole bytes", Frame(3, 1, 1, 0, {0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        mTrace.Clear();
        DmdClipCursor cursor{c.clip.data(), c.clip.data() + c.clip.size()};
        int w = 1, h = 1;
        EXPECT_EQ(DmdClip_DecodeFrame(&cursor, kTint, 4, &w, &h), nullptr) << c.what;
        EXPECT_EQ(cursor.frame, nullptr) << c.what;
        EXPECT_EQ(w, 0);
        EXPECT_NE(mTrace.Text().find("Display clip refused"), std::string::npos) << c.what;
    }
    // A refused frame ends the controller's clip like the end marker.
    NewTable(90);
    InstallHud();
    const std::vector<uint8_t> bad = Frame(128, 32, 1, 0, std::vector<uint8_t>(10));
    CPBDotController dots;
    dots.mClipCursor = {bad.data(), bad.data() + bad.size()};
    dots.mClipPlaying = 1;
    dots.mClipId = 7;
    uint8_t stale[4] = {};
    mHudDisplay->mClipPixels = stale;
    dots.Update();
    EXPECT_EQ(dots.mClipPlaying, 0);
    EXPECT_EQ(dots.mClipId, -1);
    EXPECT_EQ(mHudDisplay->mClipPixels, nullptr);
}

TEST_F(DotControllerTest, ClipsPlayFromTheTablesFilesOneFrameInSix) {
    std::vector<uint8_t> clip;
    for (uint8_t v : {0x11, 0x22, 0x33}) clip = Join({clip, Frame(8, 2, 1, 0, std::vector<uint8_t>(8, v))});
    clip = Join({clip, Frame(0, 0, 0, 0, {})});
    Open("clips.rez", "first 5000\npackage\n entry 1 0 intro.bin\nend\n",
         {{"intro.bin", std::string(clip.begin(), clip.end())}});
    mDir.Write("PC11/Resource/Tables/TestTable_Enums.csv",
               "RSID_THALVERCROSS_DMD, 5000\n,[Offset],intro,0\n");
    NewTable(90);
    mTable->mEnumFile = KeyedFile_Open("TestTable_Enums.csv", "PC11\\Resource\\Tables");
    ASSERT_GE(mTable->mEnumFile, 0);
    ASSERT_EQ(CResourceManager::Instance()->LoadResource(5000), 1);
    InstallHud();

    CPBDotController dots;
    dots.mFillShades = 7;
    EXPECT_EQ(dots.LoadClip("Dev\\GrvnhDMDs\\intro", 3, 0), 1);
    EXPECT_NE(mTrace.Text().find("Found DMD: intro.mp4.dmd"), std::string::npos);
    EXPECT_EQ(dots.mClipPlaying, 1);
    EXPECT_EQ(dots.mClipId, 3);
    const int expected[] = {0x11, 0x22, 0x33};
    for (int frame = 0; frame < 3; ++frame) {
        dots.Update();
        ASSERT_NE(mHudDisplay->mClipPixels, nullptr) << frame;
        EXPECT_EQ(mHudDisplay->mClipWidth, 8);
        EXPECT_EQ(Dot(mHudDisplay->mClipPixels, 0), ((expected[frame] >> 4) * 17 * 144) >> 8)
            << "frame " << frame << " in the controller's tint";
        for (int skipped = 0; skipped < 5; ++skipped) dots.Update();
        EXPECT_EQ(Shade(0, 0), 0) << "no fill while a clip plays";
    }
    dots.Update(); // the end marker ends the clip in the same update
    EXPECT_EQ(dots.mClipPlaying, 0);
    EXPECT_EQ(dots.mClipId, -1);
    EXPECT_EQ(mHudDisplay->mClipPixels, nullptr);
    dots.Update();
    EXPECT_EQ(Shade(5, 5), 7) << "the fill returns";

    // A clip the table's files do not hold: the controller waits with the old cursor.
    mTrace.Clear();
    EXPECT_EQ(dots.LoadClip("Dev/GrvnhDMDs/missing", 4, 0), 1);
    EXPECT_NE(mTrace.Text().find("Missed DMD: missing.mp4.dmd"), std::string::npos);
    EXPECT_EQ(dots.mClipPlaying, 1);
    EXPECT_EQ(dots.mClipId, 4);
    dots.Update();
    EXPECT_EQ(dots.mClipPlaying, 1);
    EXPECT_EQ(dots.LoadClip("Dev\\GrvnhDMDs\\", 5, 0), 0) << "the bare clip folder";
}

TEST_F(DotControllerTest, TheFillAndTheWipeBand) {
    CPBDotController dots;
    dots.mFillShades = 5;
    for (int step = 0; step < 6; ++step) dots.Update();
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(EMUIO.DmdShades[3 * i], 0xFF);
        ASSERT_EQ(EMUIO.DmdShades[3 * i + 1], 0x00);
        ASSERT_EQ(EMUIO.DmdShades[3 * i + 2], 0xFF);
    }
    EXPECT_EQ(EMUIO.DmdShades[3 * 512], 0x00) << "only the 128 x 32 display";
    EXPECT_EQ(dots.mWipeBottom, -1) << "96 ms: the first step comes after 100 ms";
    dots.Update();
    EXPECT_EQ(dots.mWipeTop, -1);
    EXPECT_EQ(dots.mWipeBottom, 0);
    // The band grows one row a step down to row 33, then shrinks from the top.
    for (int step = 0; step < 33; ++step) dots.Update();
    EXPECT_EQ(dots.mWipeBottom, 33);
    EXPECT_EQ(dots.mWipeTop, -1);
    for (int step = 0; step < 32; ++step) dots.Update();
    EXPECT_EQ(dots.mWipeTop, 31);
    dots.Update();
    EXPECT_EQ(dots.mWipeTop, -1);
    EXPECT_EQ(dots.mWipeBottom, -1);
    EXPECT_EQ(dots.mWipeTimer, 2000);
}

TEST_F(DotControllerTest, TextInTheSmallAndTheLargeFont) {
    // The digit picture: every texel of the glyph strip lit.
    Open("digits.rez", "first 5119\npackage\n entry 141 0 digits.bmp lz\nend\n",
         {{"digits.bmp", PlainPicture(130, 32, {1, 0, 0, 255})}});
    ASSERT_EQ(CResourceManager::Instance()->LoadResource(5119), 1);
    CPBDotController dots;
    ASSERT_EQ(dots.LoadDigitFont(), 1);
    EXPECT_EQ(dots.mLargeFont[1].width, 7u);
    EXPECT_EQ(dots.mLargeFont[0].width, 10u);
    EXPECT_EQ(dots.mLargeFont[10].height, 3u);
    EXPECT_EQ(dots.mLargeFont[1].dots[10 * 25 + 6], 1);

    dots.mLargeFontOn = 1;
    EXPECT_EQ(dots.GetTextWidth("1,234"), 8 + 3 + 3 * 11);
    EXPECT_EQ(dots.GetTextWidth(nullptr), 0);
    EXPECT_EQ(dots.GetTextWidth(""), 0);
    EXPECT_EQ(dots.DrawText(nullptr, 0, 0), 0);
    ASSERT_EQ(dots.DrawText("1,2", 0, 0), 1);
    EXPECT_EQ(Shade(0, 0), 7);
    EXPECT_EQ(Shade(6, 25), 7);
    EXPECT_EQ(Shade(7, 0), 0);
    EXPECT_EQ(Shade(8, 23), 7) << "the comma sits 23 rows lower";
    EXPECT_EQ(Shade(8, 22), 0);
    EXPECT_EQ(Shade(12, 5), 0);
    EXPECT_EQ(Shade(13, 5), 7) << "the comma advances by its width + 2";

    // With the band at rows 0 to 10 a large digit shows only its rows 11 to 25.
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    dots.mWipeTop = 0;
    dots.mWipeBottom = 10;
    dots.DrawText("8", 40, 0);
    EXPECT_EQ(Shade(40, 10), 0);
    EXPECT_EQ(Shade(40, 11), 7);
    EXPECT_EQ(Shade(40, 25), 7);

    // The small font is never hidden: the ball line 4 dots a letter, 5 for the space.
    dots.mLargeFontOn = 0;
    ASSERT_EQ(dots.DrawText("Ball 1", 10, 27), 1);
    struct Lit {
        int x, y, shade;
    };
    const Lit ball[] = {{10, 27, 7}, {12, 27, 7}, {11, 28, 0}, {11, 29, 7}, {12, 29, 0},  // B
                        {13, 27, 0}, {14, 27, 7}, {15, 28, 0}, {16, 31, 7},               // A
                        {18, 27, 7}, {19, 27, 0}, {20, 31, 7}, {21, 31, 0},               // L
                        {22, 30, 7}, {24, 31, 7}, {25, 31, 0},                            // L
                        {26, 27, 0}, {30, 27, 0}, {31, 27, 7}, {31, 31, 7}, {32, 29, 0}}; // space, 1
    for (const Lit& l : ball) EXPECT_EQ(Shade(l.x, l.y), l.shade) << "dot " << l.x << "," << l.y;
    // Dots off the display are dropped.
    dots.DrawText("W", -2, 31);
    dots.DrawText("W", 126, 30);
    EXPECT_EQ(Shade(0, 31), 7);

    // The position: MoveTo works until a negative position is stored.
    EXPECT_EQ(dots.MoveTo(-1, 4), 1);
    EXPECT_EQ(dots.MoveTo(3, 4), 0);
    EXPECT_EQ(dots.mPosX, -1);
    EXPECT_EQ(dots.ResetPosition(), 1);
    EXPECT_EQ(dots.MoveTo(3, 4), 1);
}

} // namespace dot_controller_test
