/*
 * Replaces the drawing hooks with recorders and checks the debug views, the status texts and the
 * dump files against what was recorded. A rectangle or text is stored with the colour set last, so
 * the colour call has to come before the draw call it applies to. Several tests find a shape by
 * counting how many were drawn before it, so a change in draw order moves those indexes. gDrawn
 * grows until a test clears it, which is done between draws that are checked separately.
 */
#include "EmuFixture.h"

#include "support/TempDir.h"

namespace emu_debug_test {

// Everything drawn since the last clear, in draw order. Colours are packed as 0xRRGGBB, and texts
// and textColours run in parallel, one entry each per drawn text.
struct Drawn {
    std::vector<std::string> texts;
    std::vector<uint32_t> textColours;
    struct Rect {
        float x, y, w, h;
        uint32_t colour;
    };
    std::vector<Rect> rects;
    uint32_t colour = 0;
    uint32_t textColour = 0xFFFFFF;
    int styleSelections = 0;
};
Drawn gDrawn;
int gSizeClass = 0;
const char* gStatusText = "";

void SetDrawColour(uint8_t r, uint8_t g, uint8_t b) {
    gDrawn.colour = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
void DrawRect(float x, float y, float w, float h) {
    gDrawn.rects.push_back({x, y, w, h, gDrawn.colour});
}
void SelectStyle() {
    ++gDrawn.styleSelections;
}
float LineHeight() {
    return 10.0f;
}
void SetTextColour(uint8_t r, uint8_t g, uint8_t b) {
    gDrawn.textColour = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
void DrawText(float x, float y, const char* text) {
    // Positions are cut to whole numbers, so a text at (5, 30) becomes "5,30:ABD" and one string
    // comparison covers place and content.
    gDrawn.texts.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + ":" + text);
    gDrawn.textColours.push_back(gDrawn.textColour);
}
int SizeClass() {
    return gSizeClass;
}
void Screen(float* w, float* h) {
    *w = 1000;
    *h = 500;
}
void StatusText(char* text, int size) {
    // The text is cut to the caller's buffer and still ends with a zero, so the core's buffer size
    // decides how much of a long status arrives.
    std::snprintf(text, static_cast<size_t>(size), "%s", gStatusText);
}

class EmuDebugTest : public EmuTest {
protected:
    void SetUp() override {
        // The base set-up clears the platform hooks, so it has to run before the recorders are
        // installed. Hooks not assigned below stay null.
        EmuTest::SetUp();
        gDrawn = Drawn{};
        gSizeClass = 0;
        EmuPlatformHooks h{};
        h.setDrawColour = SetDrawColour;
        h.drawScreenRect = DrawRect;
        h.selectDebugTextStyle = SelectStyle;
        h.lineHeight = LineHeight;
        h.setTextColour = SetTextColour;
        h.drawText = DrawText;
        h.displaySizeClass = SizeClass;
        h.screenSize = Screen;
        Emu_SetPlatformHooks(&h);
    }
};

TEST_F(EmuDebugTest, ThousandsSeparators) {
    char text[EMU_THOUSANDS_TEXT_SIZE];
    const struct {
        uint64_t value;
        const char* expected;
    } cases[] = {
        {1234567, "1,234,567"},
        {123, "123"},
        {0, "0"},
        {1000, "1,000"},
        {12345678901ull, "12,345,678,901"},
        {uint64_t(-1234), "-1,234"},
        {0x8000000000000000ull, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        // The value is passed as two 32-bit halves and read as a signed number. The lowest value
        // has no positive counterpart in 64 bits and gives the longest text here: 26 characters
        // plus the ending zero.
        Emu_FormatThousands(text, uint32_t(c.value >> 32), uint32_t(c.value));
        EXPECT_STREQ(text, c.expected);
    }
}

TEST_F(EmuDebugTest, StatusTextsKeepTheLastTenDistinctLines) {
    EmuHW.GetStatusText = StatusText;
    gStatusText = "ABC";
    Emu_DrawInfoText(5, 20);
    gStatusText = "AB"; // equal to the newest over its own length
    Emu_DrawInfoText(5, 20);
    // "AB" matches the first two characters of "ABC", so no line is added. "ABD" differs in the
    // third and becomes a new line.
    EXPECT_EQ(Emu_InfoLines.Count, 1);
    gStatusText = "ABD";
    gDrawn.texts.clear();
    Emu_DrawInfoText(5, 20);
    EXPECT_EQ(gDrawn.texts, (std::vector<std::string>{"5,20:ABC", "5,30:ABD"}));

    gDrawn.texts.clear();
    gStatusText = "";
    Emu_DrawInfoText(5, 20);
    // With an empty status nothing is drawn, not even the lines shown a moment ago.
    EXPECT_TRUE(gDrawn.texts.empty());

    char text[24];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(text, sizeof(text), "LINE %d", i);
        gStatusText = text;
        Emu_DrawInfoText(0, 0);
    }
    EXPECT_EQ(Emu_InfoLines.Count, 10);
    EXPECT_STREQ(Emu_InfoLines.Lines[0], "LINE 0");
    EXPECT_STREQ(Emu_InfoLines.Lines[9], "LINE 9");

    gStatusText = "A STATUS TEXT LONGER THAN THIRTY CHARACTERS";
    Emu_DrawInfoText(0, 0);
    // A line keeps 30 characters, and the newest one takes the last slot of the full list.
    EXPECT_STREQ(Emu_InfoLines.Lines[9], "A STATUS TEXT LONGER THAN THIR");
}

TEST_F(EmuDebugTest, GameStatusLines) {
    EMUIO.CurrentPlayer = 2;
    // Players count from 1 in CurrentPlayer but from 0 in the arrays, so index 1 belongs to player
    // 2.
    EMUIO.PlayerScores[1].Set(1234567);
    EMUIO.PlayerBall[1] = 3;
    std::memcpy(EMUIO.ChampionInitials, "ABCD", 4); // four characters, no zero
    // This score does not fit in 32 bits, so the check fails if the upper half is lost on the way
    // to the text.
    EMUIO.ChampionScore.Set(50000000000ull);
    // Here the fourth byte is the string's zero, which ends the name early, unlike the full four
    // characters above.
    std::memcpy(EMUIO.HighScoreInitials[0], "JOE", 4);
    EMUIO.HighScores[0].Set(999);
    Emu_DrawGameStatus(1, 2);
    ASSERT_EQ(gDrawn.texts.size(), 14u);
    // Line i is drawn at y = 2 + 10 * i, so the last one, index 13, lands at 132.
    EXPECT_EQ(gDrawn.texts[0], "1,2:* Player #2 is up *");
    EXPECT_EQ(gDrawn.texts[2], "1,22:Player 2: 1,234,567 : Ball 3");
    EXPECT_EQ(gDrawn.texts[5], "1,52:");
    EXPECT_EQ(gDrawn.texts[6], "1,62:G. Champ: ABCD 50,000,000,000");
    EXPECT_EQ(gDrawn.texts[7], "1,72:Hiscore 1: JOE 999");
    EXPECT_EQ(gDrawn.texts[12], "1,122:# Players 0");
    EXPECT_EQ(gDrawn.texts[13], "1,132:Max Balls 0");
    EMUIO.CurrentPlayer = 0;
    gDrawn.texts.clear();
    Emu_DrawGameStatus(1, 2);
    EXPECT_EQ(gDrawn.texts[0], "1,2:* Game Over *");
}

TEST_F(EmuDebugTest, MatrixViewPlacesItsBlocks) {
    Emu_DebugOptions.ShowMatrixes = 1;
    gSizeClass = 1;
    EMUIO.Switches[0] = 0x01;
    EMUIO.HealthLED = 0x02;
    Emu_DrawDebugMatrices();
    // 48 bytes of bits (4 + 12 + 24 + 8) with a background each, 5 GI squares, 2 LEDs.
    ASSERT_EQ(gDrawn.rects.size(), 48u * 8 + 4 + 5 + 2);
    // The view hangs off the lower right corner of the 1000 by 500 screen, so it starts at (400,
    // 420).
    const float x = 1000 - 600, y = 500 - 80;
    EXPECT_FLOAT_EQ(gDrawn.rects[0].x, x);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].y, y);
    // Cells are 10 apart, so four columns and eight rows give a background of 36 by 76 after the 4
    // taken off each side.
    EXPECT_FLOAT_EQ(gDrawn.rects[0].w, 10 * 4 - 4);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].h, 80 - 4);
    EXPECT_EQ(gDrawn.rects[0].colour, 0u);
    const auto& firstSwitch = gDrawn.rects[1 + 32 + 1]; // after the system switches and its background
    EXPECT_FLOAT_EQ(firstSwitch.x, x + 50);
    EXPECT_FLOAT_EQ(firstSwitch.w, 6);
    EXPECT_EQ(firstSwitch.colour, 0xFF8000u);
    EXPECT_EQ(gDrawn.rects[1 + 32 + 2].colour, 0x804000u);
    const auto& led0 = gDrawn.rects[gDrawn.rects.size() - 2];
    const auto& led1 = gDrawn.rects.back();
    // HealthLED is 0x02, so bit 0 is drawn dark and bit 1 bright.
    EXPECT_EQ(led0.colour, 0x800000u);
    EXPECT_EQ(led1.colour, 0xFF0000u);
    EXPECT_FLOAT_EQ(led1.y, y + 20);
    // The blocks advance by ten per column plus ten: 4, 12, 24 and 8 columns give 50, 130, 250 and
    // 90. The GI squares take the last 50.
    EXPECT_FLOAT_EQ(led0.x, x + 50 + 130 + 250 + 90 + 50);
}

TEST_F(EmuDebugTest, DotCharactersUseTheDebugColours) {
    // The fixture does not reset this palette, so the test sets its own entries. Two lit planes
    // select entry 2, whichever planes they are.
    Dmd_DebugColours[0] = 0x1E1E00;
    Dmd_DebugColours[2] = 0xCC6600;
    EMUIO.DotCharacters[1][4][0] = 0x40; // top dot of column 4, two planes
    EMUIO.DotCharacters[1][4][2] = 0x40;
    Dmd_DebugDrawDotChar(100, 200, 1);
    ASSERT_EQ(gDrawn.rects.size(), 1u + 35);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].w, 23);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].h, 33);
    // One background comes first, then seven dots per column starting from bit 0. Bit 6 of column
    // 4 is therefore at 1 + 28 + 6 = 35, the last rectangle.
    const auto& top = gDrawn.rects[1 + 4 * 7 + 6];
    EXPECT_FLOAT_EQ(top.x, 120);
    EXPECT_FLOAT_EQ(top.y, 200);
    EXPECT_EQ(top.colour, 0xCC6600u);
    gDrawn.rects.clear();
    // Neither index is accepted, and not even the background is drawn for them.
    Dmd_DebugDrawDotChar(0, 0, 32);
    Dmd_DebugDrawDotChar(0, 0, -1);
    EXPECT_TRUE(gDrawn.rects.empty());
}

TEST_F(EmuDebugTest, SoundHistoryDrawsMissingCommandsInBlue) {
    StartMachine();
    Emu_ClearSoundHistory();
    // The row is all zero, so the command has no sample and fails to play, yet it still enters the
    // history.
    EXPECT_EQ(Emu_PlaySoundCmd(0x123, 0, 31), 0);
    sounds.SetRow(0x45, 900);
    // SetRow changes just the resource. The core plays from its own copy, which was made at
    // start-up and has to be renewed.
    Emu_CopySoundCommandTable();
    EXPECT_EQ(Emu_PlaySoundCmd(0x45, 1, 31), 1);
    Emu_DrawSoundHistory(10, 100);
    EXPECT_EQ(gDrawn.texts,
              (std::vector<std::string>{"10,100:Sound Call #01 = 123", "10,110:Sound Call #02 = 045"}));
    EXPECT_EQ(gDrawn.textColours[0], 0x0000FFu);
    EXPECT_EQ(gDrawn.textColours[1], 0xFFFFFFu);
    Emu_StopAllSounds();
}

TEST_F(EmuDebugTest, DumpFilesAreNumberedAndListTheBlock) {
    TempDir dir;
    dir.Enter();
    StartMachine();
    std::strcpy(EmuHW.ShortName, "tst");
    EMUIO.Lamps[2] = 0x81;
    EMUIO.SystemSwitches[0] = 0x02;
    EMUIO.DmdShades[3] = 0xAB; // shade 0, second byte
    EMUIO.AlphaSegments[1][2] = 0xBEEF;
    EMUIO.GI[4] = 8;
    Emu_RecordSoundCmd(0x12);
    // The dump index is not reset by the fixture, so file names are worked out from its value at
    // this point.
    const int before = Emu_DumpIndex;
    ASSERT_EQ(Emu_DumpIO(), 0);
    ASSERT_EQ(Emu_DumpIO(), 0);
    char name[96];
    std::snprintf(name, sizeof(name), "tst.dumpio_%04d.txt", before + 1);
    const std::string text = dir.Read(name);
    std::snprintf(name, sizeof(name), "tst.dumpio_%04d.txt", before + 2);
    EXPECT_FALSE(dir.Read(name).empty());

    // Searching backwards from position 0 can match at the very start alone, so this is a check of
    // how the file begins.
    EXPECT_EQ(text.rfind("EMUIO Data\n\nHealthLED = 0\n\nLamp Matrix\n", 0), 0u);
    // Column 2 starts at lamp 2 * 8 + 1 = 17. 0x81 has bits 0 and 7 set, so lamps 17 and 24 are
    // on.
    EXPECT_NE(
        text.find("Col 02 = 81 (#17 = 1, #18 = 0, #19 = 0, #20 = 0, #21 = 0, #22 = 0, #23 = 0, #24 = 1)\n"),
        std::string::npos);
    EXPECT_NE(text.find("System Switch Matrix\nCol 00 = 02 (#01 = 0, #02 = 1,"), std::string::npos);
    EXPECT_NE(text.find("static UINT8 dmd_shade[3][0x200] = \n{\n\t// Shade 0\n\t{\n\t\t0x00,\t\t0xab,"),
              std::string::npos);
    EXPECT_NE(text.find("Col 04 = 08\n\nAlpha Data\n"), std::string::npos);
    // The first index of AlphaSegments is the column and the second the row, so [1][2] is the
    // second value of row 2.
    EXPECT_NE(text.find("Row 02\n0x0000,0xbeef,"), std::string::npos);
    EXPECT_NE(text.find("Sound Command History\nSound Call #01 = 012\n\n"), std::string::npos);
    EXPECT_NE(text.find("Sound Channel Data\nSC#00: 000 vol:00(1.0) \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // With a lamp unmap the bits take the logical numbers; negative numbers repeat.
    int32_t unmap[EMU_LAMPS];
    for (int i = 0; i < EMU_LAMPS; ++i) unmap[i] = -1;
    EmuHW.LampUnmap = unmap;
    ASSERT_EQ(Emu_DumpIO(), 0);
    std::snprintf(name, sizeof(name), "tst.dumpio_%04d.txt", before + 3);
    EXPECT_NE(dir.Read(name).find("Col 02 = 81 (#-1 = 1, #-1 = 0,"), std::string::npos);
    EmuHW.LampUnmap = nullptr;

    std::strcpy(EmuHW.ShortName, "missing_folder/tst");
    TraceCapture trace;
    EXPECT_EQ(Emu_DumpIO(), -1);
    // A dump that cannot create its file still uses up a number, so this is the fourth after the
    // starting one.
    std::snprintf(name, sizeof(name), "Failed to create missing_folder/tst.dumpio_%04d.txt dump file!\n",
                  before + 4);
    EXPECT_EQ(trace.Text(), name);
    Emu_StopAllSounds();
}

TEST_F(EmuDebugTest, DisplayViewAndLevelsUseTheirColours) {
    // g is 49, the group of eight dots holding column 9, which is bit 1 of its bytes. The three
    // plane bytes of a group lie side by side, hence 3 * g.
    const int g = 16 * 3 + 9 / 8; // row 3, column 9
    EMUIO.DmdShades[3 * g] = 0x02;
    EMUIO.DmdShades[3 * g + 1] = 0x02;
    EMUIO.DmdShades[3 * g + 2] = 0x02;
    Emu_DebugDrawDmd();
    // Unlit dots are drawn too, in black: 128 * 32 rectangles in row order, two units apart.
    ASSERT_EQ(gDrawn.rects.size(), 4096u);
    const auto& dot = gDrawn.rects[3 * 128 + 9];
    EXPECT_FLOAT_EQ(dot.x, 18);
    EXPECT_FLOAT_EQ(dot.y, 6);
    EXPECT_FLOAT_EQ(dot.w, 2);
    EXPECT_EQ(dot.colour, 0xE18040u);
    EXPECT_EQ(gDrawn.rects[0].colour, 0u);

    gDrawn.rects.clear();
    EMUIO.GI[0] = 0;
    EMUIO.GI[1] = 8;
    EMUIO.GI[2] = 9;
    Emu_DebugDrawGi(0, 0);
    ASSERT_EQ(gDrawn.rects.size(), 5u);
    EXPECT_EQ(gDrawn.rects[0].colour, 0x1E1E00u);
    EXPECT_EQ(gDrawn.rects[1].colour, 0xFFFF00u);
    EXPECT_EQ(gDrawn.rects[2].colour, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(gDrawn.rects[1].x, 4);

    // The extra drawers of the boards and tables.
    gDrawn.rects.clear();
    Emu_DebugDrawLampLevels(); // no level array: nothing
    EXPECT_TRUE(gDrawn.rects.empty());
    uint8_t levels[128] = {};
    levels[127] = 4;
    Emu_DebugLampLevels = levels;
    Emu_DebugDrawLampLevels();
    ASSERT_EQ(gDrawn.rects.size(), 128u);
    EXPECT_FLOAT_EQ(gDrawn.rects[127].x, 1000 - 300 + 127 * 5);
    EXPECT_FLOAT_EQ(gDrawn.rects[127].y, 500 - 50);
    EXPECT_EQ(gDrawn.rects[127].colour, 0x997A00u);
    // The fixture does not reset this pointer, and levels is a local array, so it must be cleared
    // before the test returns.
    Emu_DebugLampLevels = nullptr;

    gDrawn.rects.clear();
    EmuHW.DebugDrawExtra = Dmd_DebugDrawDotChars;
    Emu_DebugOptions.ShowAuxDmd = 1;
    Emu_DrawDebugMatrices();
    // The matrix view is off, so these are just three characters of one background and 35 dots
    // each, placed 35 apart.
    ASSERT_EQ(gDrawn.rects.size(), 3u * 36);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].x, 260);
    EXPECT_FLOAT_EQ(gDrawn.rects[36].x, 295);
    EXPECT_FLOAT_EQ(gDrawn.rects[72].x, 330);
    EXPECT_FLOAT_EQ(gDrawn.rects[0].y, 460);
}

} // namespace emu_debug_test
