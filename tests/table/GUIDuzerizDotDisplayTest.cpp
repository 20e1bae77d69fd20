// The dot-matrix display control: shade planes and clip frames to dot blocks of its frame
// pictures, the alternating pictures, the screen quad by table id, and what reaches the GPU.

#include "HudDisplayFixture.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "host/GpuNull.h"
#include "platform/HeadlessRenderer.h"
#include "table/CPBDotController.h"
#include "table/DmdClip.h"
#include "table/GUIDuzerizDotDisplay.h"

#include <cstring>

namespace dot_display_test {

using namespace table_test;

constexpr Texel kBezel = {0, 0, 0, 255};

class DotDisplayTest : public HudDisplayTest {
protected:
    void SetUp() override {
        HudDisplayTest::SetUp();
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
        EmuHW.DmdWidth = 128;
        EmuHW.DmdHeight = 32;
        Dmd_SetDefaultPalette();
        Dmd_SetPalette8();
    }
    void TearDown() override {
        delete mDisplay;
        mDisplay = nullptr;
        HudDisplayTest::TearDown();
    }

    // Packages: 8442 two 400 x 100 frames, 4340 two 720 x 200 frames, 4571 one frame; 9000 a
    // plain picture.
    void OpenPictures() {
        Open("dots.rez", "first 4340\npackage\n entry 141 0 big.bmp lz\n entry 141 0 big.bmp lz\nend\n",
             {{"big.bmp", PlainPicture(720, 200, kBezel)}});
        Open("dots2.rez", "first 4571\npackage\n entry 141 0 frame.bmp lz\n entry 141 0 frame.bmp lz\nend\n",
             {{"frame.bmp", PlainPicture(400, 100, kBezel)}});
        Open("dots3.rez",
             "first 8442\npackage\n entry 141 0 frame.bmp lz\n entry 141 0 frame.bmp lz\nend\n"
             "entry 141 0 frame.bmp lz\n",
             {});
    }

    void Make(int tableId, RSID package = GUIDuzerizDotDisplay::kPackageDefault) {
        NewTable(tableId);
        mDisplay = new GUIDuzerizDotDisplay(package);
        ASSERT_NE(mDisplay, nullptr);
    }

    // Sets the three plane bits of dot (c, r) (rows of EmuHW.DmdWidth dots).
    static void SetDot(int c, int r, int p0, int p1, int p2) {
        const int g = r * (EmuHW.DmdWidth / 8) + c / 8;
        const uint8_t bit = uint8_t(1u << (c % 8));
        if (p0) EMUIO.DmdShades[3 * g] |= bit;
        if (p1) EMUIO.DmdShades[3 * g + 1] |= bit;
        if (p2) EMUIO.DmdShades[3 * g + 2] |= bit;
    }

    // The four texels of dot (c, r) in a frame picture against four colour words.
    void ExpectBlock(const BitmapHeader* frame, int ox, int oy, int c, int r, const uint32_t colours[4]) {
        const int x = ox + 2 * c, y = oy + 2 * r;
        EXPECT_EQ(TexelAt(frame, x, y), TexelOf(colours[0])) << "dot " << c << "," << r;
        EXPECT_EQ(TexelAt(frame, x + 1, y), TexelOf(colours[1])) << "dot " << c << "," << r;
        EXPECT_EQ(TexelAt(frame, x, y + 1), TexelOf(colours[2])) << "dot " << c << "," << r;
        EXPECT_EQ(TexelAt(frame, x + 1, y + 1), TexelOf(colours[3])) << "dot " << c << "," << r;
    }

    GUIDuzerizDotDisplay* mDisplay = nullptr;
};

class OwnDotsTable : public TestTable {
public:
    using TestTable::TestTable;
    int HasOwnDmd() override { return 1; }
};

TEST_F(DotDisplayTest, ShadePlanesBecomeDotBlocksByIntensity) {
    OpenPictures();
    Make(20);
    ASSERT_NE(mDisplay->mDotFrames[0], nullptr);
    ASSERT_NE(mDisplay->mDotFrames[1], nullptr);
    SetDot(0, 0, 1, 1, 1);    // intensity 3
    SetDot(5, 1, 1, 0, 0);    // 1
    SetDot(127, 31, 0, 1, 1); // 2
    ASSERT_EQ(mDisplay->Render(), 1);
    const BitmapHeader* frame = mDisplay->mDotFrames[0];
    EXPECT_EQ(mDisplay->CurrentFrame(), frame);
    auto colours = [](int level) {
        static uint32_t c[4];
        for (int set = 0; set < 4; ++set) c[set] = Dmd_Palette4[set][level];
        return c;
    };
    ExpectBlock(frame, 126, 31, 0, 0, colours(3));
    ExpectBlock(frame, 126, 31, 5, 1, colours(1));
    ExpectBlock(frame, 126, 31, 127, 31, colours(2));
    ExpectBlock(frame, 126, 31, 1, 0, colours(0));
    EXPECT_EQ(TexelAt(frame, 125, 31), kBezel) << "left of the first dot";
    EXPECT_EQ(TexelAt(frame, 382, 94), kBezel) << "right of the last dot";

    // The second render draws into the other picture, which then becomes the current one.
    ASSERT_EQ(mDisplay->Render(), 1);
    EXPECT_EQ(mDisplay->CurrentFrame(), mDisplay->mDotFrames[1]);
    ExpectBlock(mDisplay->mDotFrames[1], 126, 31, 0, 0, colours(3));

    // A table with a display board of its own has eight shades: plane 0 + 2 plane 1 + 4 plane 2.
    delete mDisplay;
    delete mTable;
    mTable = new OwnDotsTable(20);
    mDisplay = new GUIDuzerizDotDisplay(GUIDuzerizDotDisplay::kPackageDefault);
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    SetDot(2, 0, 1, 0, 1); // 5
    mDisplay->Render();
    uint32_t eight[4];
    for (int set = 0; set < 4; ++set) eight[set] = Dmd_Palette8[set][5];
    ExpectBlock(mDisplay->mDotFrames[0], 126, 31, 2, 0, eight);
}

TEST_F(DotDisplayTest, TheQuadShowsTheDotAreaInTheBoostedColour) {
    OpenPictures();
    Make(20);
    // A 1920 x 1080 screen: the control spans 1024 x 256 from 240 left of the safe area.
    EXPECT_FLOAT_EQ(mDisplay->mLeft, 96.0f - 240.0f);
    EXPECT_FLOAT_EQ(mDisplay->mRight, 96.0f - 240.0f + 1024.0f);
    EXPECT_FLOAT_EQ(mDisplay->mBottom, 256.0f);
    mDisplay->Render();
    ASSERT_EQ(gHud.quads.size(), 1u);
    const HudRecord::Quad& q = gHud.quads[0];
    EXPECT_EQ(q.quad.bitmap, mDisplay->mDotFrames[0]);
    EXPECT_FLOAT_EQ(q.quad.srcU, 116.0f);
    EXPECT_FLOAT_EQ(q.quad.srcV, 23.0f);
    EXPECT_FLOAT_EQ(q.quad.srcW, 278.0f);
    EXPECT_FLOAT_EQ(q.quad.srcH, 85.0f);
    EXPECT_FLOAT_EQ(q.quad.dstX, -144.0f + 234.0f);
    EXPECT_FLOAT_EQ(q.quad.dstY, 43.0f);
    EXPECT_FLOAT_EQ(q.quad.dstW, 1024.0f - 468.0f);
    EXPECT_FLOAT_EQ(q.quad.dstH, 256.0f - 86.0f);
    EXPECT_FLOAT_EQ(q.colour[0], 1.9921875f);
    EXPECT_FLOAT_EQ(q.colour[1], 1.5625f);
    EXPECT_FLOAT_EQ(q.colour[2], 1.5625f);
    EXPECT_FLOAT_EQ(gDraw2D.colour[0], 1.0f) << "the colour is restored";
    EXPECT_EQ(mDisplay->mDotQuadRect[0], 90);
    EXPECT_EQ(mDisplay->mDotQuadRect[3], 170);

    // Table 71: 80 pixels lower, the whole picture from (0, 0).
    delete mDisplay;
    Make(71, GUIDuzerizDotDisplay::kPackageTable71);
    gHud.quads.clear();
    mDisplay->Render();
    ASSERT_EQ(gHud.quads.size(), 1u);
    EXPECT_FLOAT_EQ(gHud.quads[0].quad.dstY, 43.0f + 80.0f);
    EXPECT_FLOAT_EQ(gHud.quads[0].quad.srcU, 0.0f);
    EXPECT_FLOAT_EQ(gHud.quads[0].quad.srcW, 547.0f);
    EXPECT_EQ(mDisplay->mDotQuadRect[1], 123);

    // Table 64: 192 x 64 dots from (318, 62); in landscape the quad grows by a quarter about its
    // centre, the recorded rectangle keeps the size before.
    delete mDisplay;
    EmuHW.DmdWidth = 192;
    EmuHW.DmdHeight = 64;
    Make(64, GUIDuzerizDotDisplay::kPackageTable64);
    SetDot(191, 63, 1, 1, 1);
    gHud.quads.clear();
    mDisplay->Render();
    uint32_t full[4];
    for (int set = 0; set < 4; ++set) full[set] = Dmd_Palette4[set][3];
    ExpectBlock(mDisplay->mDotFrames[0], 318, 62, 191, 63, full);
    ASSERT_EQ(gHud.quads.size(), 1u);
    const BitmapQuad& big = gHud.quads[0].quad;
    EXPECT_FLOAT_EQ(big.srcU, 232.0f);
    EXPECT_FLOAT_EQ(big.srcH, 170.0f);
    EXPECT_FLOAT_EQ(big.dstW, 556.0f * 1.25f);
    EXPECT_FLOAT_EQ(big.dstX, 90.0f - 0.125f * 556.0f);
    EXPECT_EQ(mDisplay->mDotQuadRect[2], 556);
}

TEST_F(DotDisplayTest, HiddenControlsStillDrawTheirPicture) {
    SlotTableScope slots;
    OpenPictures();
    Make(20);
    SetDot(0, 0, 1, 1, 1);
    mDisplay->mVisible = 0;
    const size_t uploads = slots.table.pixelUpdates.size();
    mDisplay->Render();
    gCameraFlyByActive = 1;
    mDisplay->mVisible = 1;
    mDisplay->Render();
    EXPECT_TRUE(gHud.quads.empty());
    EXPECT_EQ(slots.table.pixelUpdates.size(), uploads + 2) << "the playfield material keeps changing";
    EXPECT_EQ(TexelAt(mDisplay->mDotFrames[1], 126, 31), TexelOf(Dmd_Palette4[0][3]));
}

// A hand-made frame of 8 x 2 dots at 2, 4 and 8 bits per dot, decoded and handed to the control:
// every dot is a block of the pixel, two half-bright texels and a quarter-bright one; the clip's
// last row is drawn at the top.
TEST_F(DotDisplayTest, ClipFramesOfEachDepthBecomeDotBlocks) {
    OpenPictures();
    Make(20);
    struct Case {
        int bits;
        std::vector<uint8_t> data; // bottom row first
        int top[8];                // intensities of the top row as drawn
        int bottom[8];
    };
    const Case cases[] = {
        {2, {0x1B, 0xE4, 0xFF, 0x00}, {240, 240, 240, 240, 0, 0, 0, 0}, {0, 80, 160, 240, 240, 160, 80, 0}},
        {4,
         {0x01, 0x23, 0x45, 0x67, 0xF0, 0x00, 0x00, 0x0F},
         {255, 0, 0, 0, 0, 0, 0, 255},
         {0, 17, 34, 51, 68, 85, 102, 119}},
        {8,
         {0, 1, 2, 3, 4, 5, 6, 7, 200, 0, 0, 0, 0, 0, 0, 100},
         {200, 0, 0, 0, 0, 0, 0, 100},
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> clip = {8, 0, 2, 0, 1, 0, 0, 0};
        clip.insert(clip.end(), c.data.begin(), c.data.end());
        DmdClipCursor cursor{clip.data(), clip.data() + clip.size()};
        int w = 0, h = 0;
        const uint8_t* picture = DmdClip_DecodeFrame(&cursor, kDotControllerTint, c.bits, &w, &h);
        ASSERT_NE(picture, nullptr) << c.bits;
        ASSERT_EQ(w, 8);
        ASSERT_EQ(h, 2);
        EXPECT_EQ(cursor.frame, clip.data() + clip.size());
        mDisplay->mClipPixels = picture;
        mDisplay->mClipWidth = w;
        mDisplay->mClipHeight = h;
        mDisplay->mDotFrameIndex = 0;
        mDisplay->Render();
        const BitmapHeader* frame = mDisplay->mDotFrames[0];
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 8; ++col) {
                const int i = row == 0 ? c.top[col] : c.bottom[col];
                const int r = (i * 144) >> 8, g = (i * 240) >> 8, b = i;
                const int x = 126 + 2 * col, y = 31 + 2 * row;
                EXPECT_EQ(TexelAt(frame, x, y), (Texel{uint8_t(r), uint8_t(g), uint8_t(b), 255}))
                    << c.bits << " bits, dot " << col << "," << row;
                EXPECT_EQ(TexelAt(frame, x + 1, y),
                          (Texel{uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2), 255}));
                EXPECT_EQ(TexelAt(frame, x, y + 1),
                          (Texel{uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2), 255}));
                EXPECT_EQ(TexelAt(frame, x + 1, y + 1),
                          (Texel{uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4), 255}));
            }
    }
    DmdClip_FreeBuffers();
    mDisplay->mClipPixels = nullptr;
}

TEST_F(DotDisplayTest, LibraryTablesShowTheLibraryFrame) {
    OpenPictures();
    static int calls = 0, atX = 0, atY = 0, pitch = 0;
    calls = 0;
    PBHudLinkHooks hooks{};
    hooks.convertLibraryDotFrame = [](uint8_t* pixels, int x, int y, int p) {
        ++calls, atX = x, atY = y, pitch = p;
        pixels[size_t(y) * p + 4 * size_t(x)] = 77;
    };
    PBHudLink_SetHooks(&hooks);
    Make(79);
    uint8_t clip[4 * 8 * 2] = {};
    mDisplay->mClipPixels = clip; // a clip does not replace the library's frame
    mDisplay->mClipWidth = 8;
    mDisplay->mClipHeight = 2;
    mDisplay->Render();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(atX, 126);
    EXPECT_EQ(atY, 31);
    EXPECT_EQ(pitch, 400 * 4);
    EXPECT_EQ(TexelAt(mDisplay->mDotFrames[0], 126, 31).r, 77);
    mDisplay->mClipPixels = nullptr;

    // Without a table nothing is drawn into the picture, but the frames still alternate.
    delete mDisplay;
    Make(20);
    delete mTable;
    mTable = nullptr;
    SetDot(1, 0, 1, 1, 1);
    mDisplay->Render();
    EXPECT_EQ(TexelAt(mDisplay->mDotFrames[0], 128, 31), kBezel);
    EXPECT_EQ(mDisplay->mDotFrameIndex, 1);
}

TEST_F(DotDisplayTest, RefusedPackagesAndClones) {
    OpenPictures();
    Make(20);
    EXPECT_EQ(mDisplay->SetRSID(8443), 0) << "a picture is no package";
    EXPECT_EQ(mDisplay->SetRSID(777), 0) << "nothing there";
    EXPECT_EQ(mDisplay->GetRSID(), GUIDuzerizDotDisplay::kPackageDefault);
    EXPECT_NE(mDisplay->mDotFrames[0], nullptr);
    GUIControlBase* clone = mDisplay->Clone();
    auto* copy = static_cast<GUIDuzerizDotDisplay*>(clone);
    EXPECT_EQ(copy->mType, kGUIDotDisplay);
    EXPECT_EQ(copy->mDotFrames[0], nullptr);
    EXPECT_EQ(copy->GetRSID(), GUIDuzerizDotDisplay::kPackageDefault);
    EXPECT_EQ(copy->Render(), 1);
    EXPECT_EQ(copy->SetRSID(GUIDuzerizDotDisplay::kPackageDefault), 1);
    EXPECT_NE(copy->mDotFrames[0], nullptr);
    delete clone;

    // A package whose pictures are too small for the dots is drawn around, not past.
    GUIDuzerizDotDisplay small(4571);
    EmuHW.DmdWidth = 192;
    EmuHW.DmdHeight = 64;
    SetDot(191, 63, 1, 1, 1);
    EXPECT_EQ(small.Render(), 1);
}

// Through the recording GPU backend: the dots reach the frame picture's texture.
TEST_F(DotDisplayTest, TheDotsReachTheTexture) {
    HeadlessRenderer renderer(kGpuBackendNull);
    ASSERT_TRUE(renderer.ok);
    OpenPictures();
    Make(20);
    BitmapHeader* frame = mDisplay->mDotFrames[0];
    ASSERT_GE(frame->textureHandle, 0);
    SetDot(3, 2, 1, 1, 1);
    mDisplay->Render();
    EXPECT_EQ(GpuTexel(renderer.renderer.get(), frame, 126 + 6, 31 + 4), TexelOf(Dmd_Palette4[0][3]));
    EXPECT_EQ(GpuTexel(renderer.renderer.get(), frame, 126 + 5, 31 + 4), TexelOf(Dmd_Palette4[1][0]));
    delete mDisplay;
    mDisplay = nullptr;
}

// On the software OpenGL device: a lit dot of the default palette shows orange on screen (red
// over green over blue), so the pictures' byte order is the textures' byte order.
TEST_F(DotDisplayTest, TheDefaultPaletteShowsOrangeOnScreen) {
    HeadlessRenderer renderer(kGpuBackendOpenGL);
    if (!renderer.ok) GTEST_SKIP() << "no OpenGL 4.5 device";
    OpenPictures();
    gHud.width = 640;
    gHud.height = 600;
    gSafeArea = {16, 15, 624, 585, 320, 300, 608, 570};
    Make(20);
    const int32_t target = renderer.BindScreenTarget(640, 600);
    renderer.renderer->SetBlendMode(0);
    gDraw2D.alpha = gDraw2D.previousAlpha = 255;
    gDraw2D.colour[3] = 1.0f;
    gDraw2D.clipMode = 0;
    GuiPlatformHooks hooks{};
    hooks.drawBitmapQuad = DrawBitmapQuad;
    hooks.screenSize = [](uint16_t* w, uint16_t* h) { *w = 640, *h = 600; };
    GuiPlatform_SetHooks(&hooks);
    std::memset(EMUIO.DmdShades, 0xFF, 3 * 512);
    ASSERT_EQ(mDisplay->Render(), 1);
    const std::vector<uint8_t> px = renderer.Read(target);
    const int32_t* r = mDisplay->mDotQuadRect;
    const int cx = r[0] + r[2] / 2, cy = r[1] + r[3] / 2;
    const uint8_t* c = &px[(size_t(cy) * 640 + size_t(cx)) * 4];
    EXPECT_GT(c[0], 150) << "red";
    EXPECT_GT(c[0], c[1]) << "red over green";
    EXPECT_GT(c[1], c[2]) << "green over blue";
    EXPECT_LT(c[2], 100) << "blue";
    delete mDisplay;
    mDisplay = nullptr;
}

} // namespace dot_display_test
