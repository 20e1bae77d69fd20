/*
 * Checks where the debug overlay places its text, without drawing anything real. The fixture packs
 * a font and blank glyph pages into a temporary archive, opens it, registers the debug style and
 * installs a draw hook that stores each region's position and width. The test then queues lines,
 * renders, and reads the layout back from the stored regions.
 */
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "engine/SafeArea.h"
#include "platform/DebugDisplay.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "support/BitmapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace debug_display_test {

struct Region {
    int dstX, dstY, w;
};
// Kept in draw order, so the test can tell glyphs apart by index alone.
std::vector<Region> gRegions;

int RecordRegion(BitmapHeader*, int, int, int dstX, int dstY, int w, int) {
    gRegions.push_back({dstX, dstY, w});
    return 1;
}

// The debug text style (gDebugTextStyle) on DejaVu Sans, glyph regions recorded.
class DebugDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
        const Bytes font = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        ASSERT_FALSE(font.empty());
        mDir.Write("font.ttf", std::string(font.begin(), font.end()));
        BitmapHeader page =
            MakeBitmapHeader(256, 128, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
        // One row is 256 * 4 = 1024 bytes, which matches the 256 * 128 * 4 byte pixel buffer
        // below.
        page.pitch = 256 * 4;
        const Bytes record = BitmapRecord(page, Bytes(size_t(256) * 128 * 4, 0));
        mDir.Write("page.bmp", std::string(record.begin(), record.end()));
        // The 72 here is the number Font_CreateStyle receives below; change both together.
        std::string manifest = "first 72\nentry 1 0 font.ttf\nentry 1 0 font.ttf\npackage\n";
        for (int i = 0; i < 7; ++i) manifest += "entry 141 0 page.bmp lz\n";
        manifest += "end\n";
        ASSERT_TRUE(PackArchive(mDir, "Fonts.rez", manifest));
        ASSERT_NE(OpenResourceArchive(mDir.File("Fonts.rez").c_str()), nullptr);

        LayoutHooks hooks{};
        hooks.drawBitmapRegion = RecordRegion;
        Layout_SetHooks(&hooks);
        ResetClipRect();
        ASSERT_EQ(Font_InitBuffer(), 1);
        ASSERT_EQ(Font_Init(), 1);
        TextColours c{};
        c.fill[0] = 255;
        const int32_t slot = Font_CreateStyle(72, &c, 16.0f, 0.0f);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(Font_RegisterStyle(gDebugTextStyle, slot), 1);
        // The test compares x positions with the literals 10 and 300, so keep them in step.
        gSafeArea.left = 10;
        gSafeArea.right = 300;
        gSafeArea.bottom = 200;
        gRegions.clear();
    }
    void TearDown() override {
        Font_ShutdownForTests();
        FreeResourceTables();
        Resource_SetTypeHooks(nullptr);
        Layout_SetHooks(nullptr);
    }

    // Members are destroyed in reverse order after TearDown, so the heap and slot scopes outlive
    // the resources freed there.
    ResourceHeapScope mHeap;
    SlotTableScope mSlots;
    TempDir mDir;
};

TEST_F(DebugDisplayTest, LinesStackUpFromTheSafeAreaBottom) {
    CDebugDisplay* display = DebugDisplay_Instance();
    ASSERT_EQ(display, DebugDisplay_Instance());
    EXPECT_STREQ(display->GetClassName(), "Debug Display");
    EXPECT_EQ(display->GetClassId(), 0);

    // Starts at a value other than 1, so the check below shows that Render sets the alignment even
    // with no lines to draw.
    gTextAlign = 2;
    display->Render();
    EXPECT_TRUE(gRegions.empty());
    EXPECT_EQ(gTextAlign, 1);

    ASSERT_EQ(Font_SetStyle(gDebugTextStyle), 1);
    const int lineHeight = Font_GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    display->AddLine("I");
    display->AddLine("I");
    display->SetKeyedLine(9, "I");
    display->SetKeyedLine(3, "II");
    display->Render();
    // Keyed lines first, left-aligned, the largest key at the bottom; then the frame's lines,
    // right-aligned, the first at the bottom.
    ASSERT_EQ(gRegions.size(), 5u);
    // Five glyphs: key 9 gives region 0, the two letters of key 3 give 1 and 2, and the two frame
    // lines give 3 and 4.
    const int bottom = gRegions[0].dstY;
    EXPECT_EQ(gRegions[0].dstX, 10);
    EXPECT_EQ(gRegions[1].dstY, bottom - lineHeight);
    EXPECT_EQ(gRegions[2].dstY, bottom - lineHeight);
    EXPECT_EQ(gRegions[3].dstY, bottom);
    EXPECT_EQ(gRegions[4].dstY, bottom - lineHeight);
    EXPECT_LE(gRegions[3].dstX + gRegions[3].w, 300);
    // The glyph may end a little short of the right edge, so a gap smaller than one line height is
    // accepted.
    EXPECT_GT(gRegions[3].dstX + gRegions[3].w, 300 - lineHeight);
    EXPECT_EQ(gTextAlign, 1);

    // The next frame shows only the keyed lines.
    gRegions.clear();
    display->Render();
    EXPECT_EQ(gRegions.size(), 3u);
    display->RemoveKeyedLine(9);
    display->RemoveKeyedLine(3);
    gRegions.clear();
    display->Render();
    EXPECT_TRUE(gRegions.empty());
}

} // namespace debug_display_test
