// The segment display control: segment words to segment images on the panel picture, the word
// positions, the buffers and their uploads, the screen quads and the masked blit.

#include "HudDisplayFixture.h"

#include "emu/core/EmuHW.h"
#include "host/GpuNull.h"
#include "platform/HeadlessRenderer.h"
#include "table/GUIDuzerizLCDDisplay.h"

#include <cstring>

namespace lcd_display_test {

using namespace table_test;

// The ids follow the manifest of OpenPictures: counting starts at 8441, the package takes that one
// id, and the two loose pictures after it take 8442 and 8443. Reordering the manifest shifts them.
constexpr RSID kPackage = 8441;
constexpr RSID kPanel = 8442;
constexpr RSID kNotAPackage = 8443;
constexpr Texel kCell = {10, 10, 10, 255};
constexpr Texel kPanelColour = {50, 50, 50, 255};

// Segment image s is one colour all over: only its rectangle may reach the panel.
Texel SegmentColour(int s) {
    // The red channel alone tells the images apart, 100 for image 0 up to 115 for image 15, so a
    // failed comparison shows which image was drawn.
    return {uint8_t(100 + s), 150, 200, 255};
}

// Cells: 0 Numeric at (10, 8), 1 Alpha at (60, 8), 2 None at (110, 8).
const int32_t kX[] = {10, 60, 110};
const int32_t kY[] = {8, 8, 8};
const int32_t kKinds[] = {1, 0, 2};

class LcdDisplayTest : public HudDisplayTest {
protected:
    // The segment words and the layout flag are globals that outlive a test, so both are reset
    // before a display is made.
    void SetUp() override {
        HudDisplayTest::SetUp();
        std::memset(EMUIO.AlphaSegments, 0, sizeof EMUIO.AlphaSegments);
        gCabinetLayout = 0;
    }
    void TearDown() override {
        // The display goes before the base fixture tears down what it was built on. Deleting null
        // is harmless, so tests that make no display need nothing extra.
        delete mDisplay;
        mDisplay = nullptr;
        HudDisplayTest::TearDown();
    }

    void OpenPictures() {
        std::vector<std::pair<std::string, std::string>> files = {
            {"cell.bmp", PlainPicture(32, 46, kCell)},
            {"panel.bmp", PlainPicture(256, 64, kPanelColour)},
            {"other.bmp", PlainPicture(4, 4, kCell)}};
        // Inside the package, entry 0 is the unlit cell and entry s + 1 is segment image s.
        std::string manifest = "first 8441\npackage\n entry 141 0 cell.bmp lz\n";
        for (int s = 0; s < 16; ++s) {
            const std::string name = "seg" + std::to_string(s) + ".bmp";
            files.emplace_back(name, PlainPicture(32, 46, SegmentColour(s)));
            manifest += " entry 141 0 " + name + " lz\n";
        }
        manifest += "end\nentry 141 0 panel.bmp lz\nentry 141 0 other.bmp lz\n";
        Open("lcd.rez", manifest, files);
    }

    // Does not delete an earlier display, so a test that calls it twice must do that first. The
    // constructor already lays out the quads, so the table id, screen size and cabinet layout have
    // to be set before it runs.
    void Make(int tableId, uint32_t count = 3, const int32_t* x = kX, const int32_t* y = kY,
              const int32_t* kinds = kKinds) {
        NewTable(tableId);
        mDisplay = new GUIDuzerizLCDDisplay(kPackage, count, x, y, kinds, kPanel);
        ASSERT_NE(mDisplay, nullptr);
    }

    // The texel at (x, y) of cell i in a buffer.
    Texel CellTexel(int buffer, int cell, int x, int y) const {
        // Adds the position from kX and kY, so it is only right for displays made with the default
        // cells.
        return TexelAt(mDisplay->mBuffers[buffer], kX[cell] + x, kY[cell] + y);
    }

    GUIDuzerizLCDDisplay* mDisplay = nullptr;
};

TEST_F(LcdDisplayTest, SegmentWordsBecomeSegmentImages) {
    OpenPictures();
    Make(20);
    // Both buffers start with the unlit cell on every drawn cell; a None cell keeps the panel.
    for (int b = 0; b < 2; ++b) {
        ASSERT_NE(mDisplay->mBuffers[b], nullptr);
        EXPECT_EQ(CellTexel(b, 0, 0, 0), kCell);
        EXPECT_EQ(CellTexel(b, 1, 31, 45), kCell);
        EXPECT_EQ(CellTexel(b, 2, 0, 0), kPanelColour);
    }
    EXPECT_NE(mDisplay->mBuffers[0], mDisplay->mBuffers[1]);

    struct Case {
        const char* what;
        int cell;
        uint16_t word;
        int dotAsBar;
        int x, y;
        int image; // -1: the unlit cell
    };
    // Bit n of a word lights image n, with exceptions for two bits. Bit 6 (0x0040) on a numeric
    // cell also lights image 11, which completes the bar. Bit 7 (0x0080) is the dot, image 7, but
    // with mNumericDotAsBar set a numeric cell shows images 9 and 13 instead.
    const Case cases[] = {
        {"middle bar on a numeric cell: both halves", 0, 0x0040, 0, 5, 20, 6},
        {"middle bar on a numeric cell: both halves", 0, 0x0040, 0, 25, 20, 11},
        {"middle bar on an alphanumeric cell: the left half", 1, 0x0040, 0, 5, 20, 6},
        {"middle bar on an alphanumeric cell: the left half", 1, 0x0040, 0, 25, 20, -1},
        {"top and upper-left diagonal", 1, 0x0101, 0, 20, 4, 0},
        {"top and upper-left diagonal", 1, 0x0101, 0, 5, 15, 8},
        {"dot as bar on a numeric cell: the centre bars", 0, 0x0080, 1, 15, 10, 9},
        {"dot as bar on a numeric cell: the centre bars", 0, 0x0080, 1, 15, 35, 13},
        {"dot as bar on a numeric cell: no dot", 0, 0x0080, 1, 30, 44, -1},
        {"dot as bar on an alphanumeric cell: the dot", 1, 0x0080, 1, 30, 44, 7},
        {"dot as bar on an alphanumeric cell: no bars", 1, 0x0080, 1, 15, 10, -1},
        {"a word of 0 shows the unlit cell", 0, 0x0000, 0, 5, 20, -1},
    };
    for (const Case& c : cases) {
        std::memset(EMUIO.AlphaSegments, 0, sizeof EMUIO.AlphaSegments);
        mDisplay->mNumericDotAsBar = c.dotAsBar;
        // Neighbouring cases often repeat the same cell and word, which alone would not count as a
        // change, so a redraw is forced for each case.
        mDisplay->mForceRedraw = 1;
        EMUIO.AlphaSegments[c.cell][0] = c.word;
        // The main quad's bitmap selects the buffer to compose into; setting it to buffer 0 is
        // what allows the texels to be read there.
        mDisplay->mQuadMain.bitmap = mDisplay->mBuffers[0];
        mDisplay->ComposeDigits();
        const Texel want = c.image < 0 ? kCell : SegmentColour(c.image);
        EXPECT_EQ(CellTexel(0, c.cell, c.x, c.y), want) << c.what << " at " << c.x << "," << c.y;
    }
    // The None cell is never drawn.
    EXPECT_EQ(CellTexel(0, 2, 5, 20), kPanelColour);

    // A segment map sends bit 0 to image 3.
    uint32_t map[16];
    // Starts from the identity map so that only bit 0 is redirected. The word 0x0001 must then
    // light (10, 38), inside image 3, and leave (20, 4) unlit, where the case table above found
    // image 0.
    for (uint32_t b = 0; b < 16; ++b) map[b] = b;
    map[0] = 3;
    mDisplay->SetSegmentMap(map);
    EMUIO.AlphaSegments[1][0] = 0x0001;
    mDisplay->ComposeDigits();
    EXPECT_EQ(CellTexel(0, 1, 10, 38), SegmentColour(3));
    EXPECT_EQ(CellTexel(0, 1, 20, 4), kCell);
}

TEST_F(LcdDisplayTest, WordPositionsStayInsideTheDisplayWords) {
    OpenPictures();
    // All 64 cells share one position, since only the mapping from cell number to word matters
    // here and nothing is composed.
    std::vector<int32_t> x(64, 0), y(64, 0), kinds(64, 0);
    Make(20, 64, x.data(), y.data(), kinds.data());
    // The first index is the column and the second the row. A cell's row is its number divided by
    // mColumnsPerRow and its column the remainder.
    EMUIO.AlphaSegments[1][1] = 0x1111; // column 1, row 1
    EMUIO.AlphaSegments[17][0] = 0x2222;
    EMUIO.AlphaSegments[1][0] = 0x3333;
    EXPECT_EQ(mDisplay->GetSegmentWord(17), 0x1111) << "16 a row: cell 17 is row 1, column 1";
    mDisplay->mColumnsPerRow = 20;
    EXPECT_EQ(mDisplay->GetSegmentWord(17), 0x2222) << "20 a row: cell 17 is row 0, column 17";
    mDisplay->mColumnsPerRow = 16;
    EXPECT_EQ(mDisplay->GetSegmentWord(1), 0x3333);
    EXPECT_EQ(mDisplay->GetSegmentWord(48), 0) << "row 3 is not a row of the display words";
    EXPECT_EQ(mDisplay->GetSegmentWord(63), 0);
    EXPECT_EQ(mDisplay->GetSegmentWord(64), 0) << "one past the last cell";
    // With 24 a row, cell 21 is row 0, column 21: a valid cell whose column lies outside the
    // words, so it reads as 0.
    mDisplay->mColumnsPerRow = 24;
    EXPECT_EQ(mDisplay->GetSegmentWord(21), 0) << "column 21 is past the 20 columns";
    // A row length of 0 cannot be divided by; the word is 0 instead.
    mDisplay->mColumnsPerRow = 0;
    EXPECT_EQ(mDisplay->GetSegmentWord(1), 0);
}

TEST_F(LcdDisplayTest, OnlyChangedCellsAreRedrawnAndUploadedPerBuffer) {
    SlotTableScope slots;
    OpenPictures();
    Make(20);
    // A None cell's word is never read.
    class Counting : public GUIDuzerizLCDDisplay {
    public:
        using GUIDuzerizLCDDisplay::GUIDuzerizLCDDisplay;
        uint16_t GetSegmentWord(uint32_t i) override {
            // Numbers from 3 up are counted in the last slot too, so the later check that reads[2]
            // is 0 also catches reads past the last cell.
            ++reads[i < 3 ? i : 2];
            return GUIDuzerizLCDDisplay::GetSegmentWord(i);
        }
        int reads[3] = {};
    };
    // Only the display is replaced; the table made by Make stays. The new one is stored in
    // mDisplay so that TearDown deletes it.
    delete mDisplay;
    auto* display = new Counting(kPackage, 3, kX, kY, kKinds, kPanel);
    mDisplay = display;
    const auto uploads = [&] { return slots.table.pixelUpdates.size(); };

    EMUIO.AlphaSegments[0][0] = 0x0006; // a "1"
    const size_t before = uploads();
    ASSERT_EQ(display->Render(), 1);
    EXPECT_EQ(CellTexel(0, 0, 25, 10), SegmentColour(1));
    EXPECT_EQ(uploads(), before + 1);
    // The word has not changed since the first render, but this render uses the other buffer,
    // which still lacks it. Changes therefore have to be tracked for each buffer separately.
    ASSERT_EQ(display->Render(), 1);
    EXPECT_EQ(CellTexel(1, 0, 25, 10), SegmentColour(1)) << "the second buffer gets the change too";
    EXPECT_EQ(uploads(), before + 2);
    EXPECT_EQ(display->reads[2], 0);
    EXPECT_GT(display->reads[0], 0);

    // Nothing changes: no redraw, and no upload once each buffer was uploaded in both phases.
    EXPECT_EQ(display->ComposeDigits(), 0);
    // Buffers alternate on every render and the blink phase on every second one, so four renders
    // in a row cover all pairs: buffer 0 and 1 in one phase, then 0 and 1 in the other. The next
    // four meet the same pairs and have nothing to upload.
    for (int i = 0; i < 4; ++i) display->Render();
    const size_t quiet = uploads();
    for (int i = 0; i < 4; ++i) display->Render();
    EXPECT_EQ(uploads(), quiet);
    // The blink phase turns every second render.
    const int phase = gLcdBlinkPhase;
    // Two renders contain exactly one turn of the phase, wherever in its cycle the count stands.
    display->Render();
    display->Render();
    EXPECT_NE(gLcdBlinkPhase, phase);
}

TEST_F(LcdDisplayTest, QuadsAndRectanglesFollowTheTable) {
    OpenPictures();
    gHud.width = 1920, gHud.height = 1080;
    Make(20);
    // Any table: the whole panel at its natural size, the second quad gone.
    const BitmapQuad& m = mDisplay->mQuadMain;
    EXPECT_FLOAT_EQ(m.srcW, 256.0f);
    EXPECT_FLOAT_EQ(m.dstW, 256.0f);
    // The centring uses the fixed width 600, not the panel's 256, so the left edge is 660.
    EXPECT_FLOAT_EQ(m.dstX, float(960 - 300)) << "centred on the reference width 600";
    EXPECT_EQ(mDisplay->mQuadSecond.bitmap, nullptr);
    gHud.quads.clear();
    mDisplay->Render();
    ASSERT_EQ(gHud.quads.size(), 1u);
    EXPECT_EQ(gHud.quads[0].quad.bitmap, mDisplay->mBuffers[0]);
    int32_t x, y, w, h;
    // The last two arguments widen the rectangle beyond the main quad: the first of them takes in
    // the third quad, the other the second quad.
    mDisplay->GetSourceRect(&x, &y, &w, &h, 0, 0);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 64);

    // Tables 28 and 29 keep a second quad from source row 75.
    delete mDisplay;
    Make(28);
    EXPECT_NE(mDisplay->mQuadSecond.bitmap, nullptr);
    EXPECT_FLOAT_EQ(mDisplay->mQuadSecond.srcV, 75.0f);
    mDisplay->GetSourceRect(&x, &y, &w, &h, 0, 1);
    EXPECT_EQ(h, 75 + 65) << "down to the end of the second quad's source";
    gHud.quads.clear();
    mDisplay->Render();
    EXPECT_EQ(gHud.quads.size(), 2u);

    // The cabinet layout of table 2: left and right halves of the panel in the screen's corners.
    gCabinetLayout = 1;
    delete mDisplay;
    Make(2);
    EXPECT_FLOAT_EQ(mDisplay->mQuadMain.srcW, 353.0f);
    EXPECT_FLOAT_EQ(mDisplay->mQuadThird.srcU, 353.0f);
    // The right half ends at 1824, which is 96 short of the screen's 1920, so it starts at 1471.
    EXPECT_FLOAT_EQ(mDisplay->mQuadThird.dstX, 1824.0f - 353.0f);
    mDisplay->GetSourceRect(&x, &y, &w, &h, 1, 0);
    // Both halves together: 353 + 353 = 706.
    EXPECT_EQ(w, 706);

    // A hidden control or a camera fly-by draws nothing.
    gHud.quads.clear();
    // Each condition is tried alone: first hidden without a fly-by, then visible during one.
    mDisplay->mVisible = 0;
    mDisplay->Render();
    mDisplay->mVisible = 1;
    gCameraFlyByActive = 1;
    mDisplay->Render();
    EXPECT_TRUE(gHud.quads.empty());
}

TEST_F(LcdDisplayTest, EmptyControlsAndRefusedPackages) {
    OpenPictures();
    NewTable(20);
    // A panel id of 0 gives a display without buffers. Rendering it still reports 1 but draws no
    // quad.
    GUIDuzerizLCDDisplay empty(kPackage, 3, kX, kY, kKinds, 0);
    EXPECT_EQ(empty.Render(), 1);
    EXPECT_EQ(empty.ComposeDigits(), 0);
    EXPECT_TRUE(gHud.quads.empty());

    Make(20);
    // A refused id returns 0 and leaves the current package and its cell image in place.
    EXPECT_EQ(mDisplay->SetRSID(kNotAPackage), 0);
    EXPECT_EQ(mDisplay->GetRSID(), kPackage);
    EXPECT_EQ(mDisplay->SetRSID(12345), 0);
    EXPECT_NE(mDisplay->mCellImage, nullptr);

    // A clone takes over the package id but not the buffers, and can be rendered in that state.
    // The caller deletes it.
    GUIControlBase* clone = mDisplay->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRSID(), kPackage);
    EXPECT_EQ(static_cast<GUIDuzerizLCDDisplay*>(clone)->mBuffers[0], nullptr);
    EXPECT_EQ(clone->Render(), 1);
    delete clone;
}

TEST_F(LcdDisplayTest, MaskedBlitsStayInsideBothPictures) {
    OpenPictures();
    ASSERT_EQ(CResourceManager::Instance()->LoadResource(kPackage), 1);
    // An entry of a package is addressed by the package id in the upper 16 bits and the entry
    // number in the lower; entry 1 is segment image 0. The package is loaded first.
    BitmapHeader* src = static_cast<BitmapHeader*>(LoadResource(RSID((kPackage << 16) | 1)));
    BitmapHeader* dst = static_cast<BitmapHeader*>(LoadResource(RSID(kPanel + 1)));
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr); // 4 x 4
    uint8_t* s = BitmapHeader_Pixels(src);
    s[3] = 0;   // texel (0, 0) transparent
    s[7] = 128; // texel (1, 0) half transparent
    // The arguments after the pictures are destination x and y, source x and y, then width and
    // height.
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, 0, 0, 0, 0, 32, 46);
    EXPECT_EQ(TexelAt(dst, 0, 0), kCell) << "a source rectangle larger than the destination is refused";
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, 2, 2, 0, 0, 4, 4);
    EXPECT_EQ(TexelAt(dst, 3, 3), kCell) << "a destination rectangle that runs out is refused";
    // A negative destination column does not refuse the blit; texel (0, 0) is still written.
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, -1, 0, 1, 0, 2, 2);
    EXPECT_EQ(TexelAt(dst, 0, 0), (Texel{100, 150, 200, 255})) << "alpha forced to 0xFF";
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, 0, 0, 0, 0, 2, 2);
    EXPECT_EQ(TexelAt(dst, 1, 1), (Texel{100, 150, 200, 255}));
    // Five texels are wider than the 4 x 4 destination, so nothing is copied, not even the part
    // that would fit.
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, 0, 0, 0, 0, 5, 1);
    EXPECT_EQ(TexelAt(dst, 3, 0), kCell);
    GUIDuzerizLCDDisplay::BlitMasked(src, dst, 2, 0, 0, 0, 1, 1);
    EXPECT_EQ(TexelAt(dst, 2, 0), kCell) << "a transparent texel leaves the destination";
}

// Through the recording GPU backend: the composed panel is what the texture receives and the
// quad is drawn from it.
TEST_F(LcdDisplayTest, TheComposedPanelReachesTheTexture) {
    // The renderer has to exist before the pictures are opened, so that the panel buffers get
    // texture handles.
    HeadlessRenderer renderer(kGpuBackendNull);
    ASSERT_TRUE(renderer.ok);
    OpenPictures();
    Make(20);
    BitmapHeader* panel = mDisplay->mBuffers[0];
    ASSERT_GE(panel->textureHandle, 0);
    GuiPlatformHooks hooks{};
    // Quads go to the real drawing function here, so that they end up as GPU calls.
    hooks.drawBitmapQuad = DrawBitmapQuad;
    GuiPlatform_SetHooks(&hooks);
    renderer.BindScreenTarget(640, 600);
    EMUIO.AlphaSegments[0][0] = 0x0040;
    // Drops the calls made during setup, so a draw found below comes from Render.
    GpuNull_ClearCalls();
    ASSERT_EQ(mDisplay->Render(), 1);
    auto texel = [&](int x, int y) { return GpuTexel(renderer.renderer.get(), panel, x, y); };
    EXPECT_EQ(texel(kX[0] + 5, kY[0] + 20), SegmentColour(6));
    EXPECT_EQ(texel(kX[0] + 25, kY[0] + 20), SegmentColour(11));
    EXPECT_EQ(texel(kX[0] + 0, kY[0] + 0), kCell);
    EXPECT_EQ(texel(0, 0), kPanelColour);
    bool drawn = false;
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    for (const std::string& call : GpuNull_Calls()) drawn |= call.rfind("DrawIndexed", 0) == 0;
    EXPECT_TRUE(drawn);
    // The renderer is a local and is gone before TearDown runs, so the display is deleted while it
    // still exists and the pointer cleared against a second delete.
    delete mDisplay;
    mDisplay = nullptr;
}

} // namespace lcd_display_test
