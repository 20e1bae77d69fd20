// The Embervick table on a fixture of its two lamp groups and three balls: the start-of-ball
// countdown, bank targets and the clock, drains down to the end-of-ball bonus, and the LCD's
// segment words.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "engine/RezFixture.h"
#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "tables/nonrom/Embervick.h"

#include <cstring>

namespace embervick_test {

using namespace reel_table_test;

class EmbervickTest : public ReelTableTest<CPBTableEmbervick> {
protected:
    void SetUp() override {
        Embervick_ResetModule();
        std::memset(&EMUIO, 0, sizeof EMUIO);
        ReelTableTest::SetUp();
        MakeLamps(2, 35);
        for (int i = 0; i < 3; ++i) MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        Embervick_ResetModule();
    }
    void Start() {
        table->StartNewGame(1);
        Frames(1);
    }
    // The digit a cell shows (-1 for another pattern).
    static int Cell(int cell) {
        const uint16_t word = EMUIO.AlphaSegments[cell % 16][cell / 16];
        for (int d = 0; d < 10; ++d)
            if (kEmbervickDigitSegments[d] == word) return d;
        return -1;
    }
    int InPlay() {
        int n = 0;
        for (int i = 0; i < table->mBallCount; ++i) n += table->mBalls[i]->mState == kPBBallInPlay;
        return n;
    }
};

TEST_F(EmbervickTest, TheCountdownWalksDownThenThePlayStartsAndTheBallsComeOut) {
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(gEmbervick.introActive, 1);
    EXPECT_EQ(table->mBallsOnTable, 3);
    EXPECT_EQ(InPlay(), 1);
    std::vector<int32_t> shown;
    for (int i = 0; i < 400 && gEmbervick.introActive; ++i) {
        Frames(1);
        if (shown.empty() || shown.back() != gEmbervick.hudValue) shown.push_back(gEmbervick.hudValue);
    }
    ASSERT_EQ(gEmbervick.introActive, 0);
    const std::vector<int32_t> expected = {0, 900, 90, 9, 800, 80, 8, 700, 70, 7, 600, 60, 6, 500,  50,
                                           5, 400, 40, 4, 300, 30, 3, 200, 20, 2, 100, 10, 1, 1000, 0};
    EXPECT_EQ(shown, expected);
    // The eject after 500 ms, and a second later the next ball.
    Frames(32 + 64);
    EXPECT_EQ(InPlay(), 2);
    EXPECT_EQ(table->mLaunchesLeft, 1);
}

TEST_F(EmbervickTest, BanksAddTimeTheClockRunsWithOneBallAndTheLcdShowsIt) {
    table->mBallsPerGame = 3;
    Start();
    for (int i = 0; i < 400 && gEmbervick.introActive; ++i) Frames(1);
    ASSERT_EQ(gEmbervick.introActive, 0);
    for (int w : {12, 13, 14}) Hit(w); // bank 0 with three balls on the table
    EXPECT_EQ(Score(), 30000u);
    EXPECT_EQ(table->mClock, 9000);
    EXPECT_EQ(table->mCounts[0], 1);
    EXPECT_TRUE(Lit(0, 4));
    for (int pass = 0; pass < 2; ++pass)
        for (int w : {12, 13, 14}) Hit(w);
    EXPECT_EQ(table->mCounts[0], 4); // 1, 2, then 4
    EXPECT_EQ(table->GetLampMode(0, 7), 11);
    Frames(1);
    EXPECT_EQ((std::vector<int>{Cell(0), Cell(1), Cell(2), Cell(3), Cell(4), Cell(5)}),
              (std::vector<int>{0, 9, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{Cell(38), Cell(39), Cell(40)}), (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(Cell(36), 3);
    EXPECT_EQ(Cell(8), -1); // one player: the second player's cells are not written

    // Two drains leave one ball: the clock runs down.
    table->OnBallDrained(nullptr);
    table->OnBallDrained(nullptr);
    EXPECT_EQ(table->mBallsOnTable, 1);
    Frames(63);
    EXPECT_EQ(table->mClock, 27000 - 63 * 16);
    EXPECT_EQ(gEmbervick.hudValue, 25);
    // The last drain pays the banks and the seconds, then the next ball begins.
    const uint64_t before = Score();
    table->OnBallDrained(nullptr);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(6 * 13 + 25 * 4 + 60);
    EXPECT_EQ(Score(), before + 40000 + 25000);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
}

TEST_F(EmbervickTest, TheClockStopsAtItsTopAndTimeRunsOutOnce) {
    Start();
    table->mClock = 989000;
    gEmbervick.hudValue = 989;
    table->AddTime(3);
    EXPECT_EQ(table->mClock, 990000);
    EXPECT_EQ(gEmbervick.hudValue, 990);
    table->AddTime(3);
    EXPECT_EQ(table->mClock, 990000);
    // One ball left and 20 ms on the clock: the flippers die once, closures score nothing.
    table->mBallsOnTable = 1;
    table->mClock = 20;
    Frames(3);
    EXPECT_EQ(gEmbervick.timesUp, 1);
    EXPECT_EQ(table->mFlippersBlocked, 1);
    EXPECT_EQ(Chimes((RSID(embervick::kSoundPackage) << 16) | embervick::kSoundTimesUp), 1);
    const uint64_t before = Score();
    Hit(10);
    EXPECT_EQ(Score(), before);
}

TEST_F(EmbervickTest, TwoBallsAndOneHundredSeventyNineSecondsGiveTheClockGoal) {
    Start();
    table->mBallsOnTable = 2;
    table->mClock = 179000;
    Hit(15);
    EXPECT_TRUE(HasGoal(38, 1));
    EXPECT_EQ(table->mClock, 181000);
}

// A long sound still playing when the table goes (the player left it) reports its end to no table:
// the end of the voice, or the next table's sound in its place, runs no handler of the table
// that is gone (the sanitizer sees a write into the freed table).
TEST_F(EmbervickTest, ASoundPlayingWhenTheTableGoesReportsItsEndToNoTable) {
    Start();
    table->PlayLong(embervick::kSoundSwitch31);
    ASSERT_EQ(table->mSoundLock, 1);
    field.reset();
    table = nullptr;
    gCurrentTable = nullptr;
    EXPECT_EQ(TableSound_FireDone(), 1);
}

TEST_F(EmbervickTest, TheScoreHudTakesThePictureOfTheDisplayClassAndSixPlaces) {
    struct Case {
        int32_t displayClass;
        RSID picture;
        int16_t scale;
    };
    const Case cases[] = {{0, 3361, 1}, {1, 3362, 2}, {2, 3363, 4}};
    const int32_t saved = gDisplayClass;
    for (const Case& c : cases) {
        gDisplayClass = c.displayClass;
        ASSERT_EQ(table->LayoutScoreDisplay(), 1);
        const PBScoreLayout& l = table->mScoreHud.mLayout;
        EXPECT_EQ(l.panelRsid, c.picture) << c.displayClass;
        EXPECT_EQ(l.digitCount, 6) << c.displayClass;
        EXPECT_EQ(l.panels[0].w, 160 * c.scale) << c.displayClass;
        EXPECT_EQ(l.digitHeight, 26 * c.scale) << c.displayClass;
        // The second player's panel is measured from the right edge.
        EXPECT_EQ(l.panels[1].x + l.panels[1].w, gSafeArea.right) << c.displayClass;
    }
    gDisplayClass = saved;
}

// ---- The LCD over its pictures ----

// A one-colour RGBA picture as a dynamic bitmap resource; the colour is told by its red.
std::string Picture(uint16_t w, uint16_t h, uint8_t red) {
    BitmapHeader header = MakeBitmapHeader(w, h, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    header.pitch = uint16_t(w * 4);
    Bytes texels(size_t(w) * h * 4);
    for (size_t i = 0; i < texels.size(); i += 4) texels[i] = red, texels[i + 3] = 255;
    const Bytes record = BitmapRecord(header, texels);
    return std::string(record.begin(), record.end());
}

// The panel 3644 and the segment package 3645 (the unlit cell, then segment s as a picture of red
// 100 + s all over, of which the display copies only the segment's own rectangle), packed and
// opened; the table's LCD is built again over them.
class EmbervickLcdTest : public EmbervickTest {
protected:
    void SetUp() override {
        mDir.Enter();
        EmbervickTest::SetUp();
        TextureLoader_InstallResourceHooks();
        mDir.Write("panel.bmp", Picture(660, 150, 50));
        mDir.Write("cell.bmp", Picture(32, 46, 10));
        std::string manifest = "first 3644\nentry 141 0 panel.bmp lz\npackage\n entry 141 0 cell.bmp lz\n";
        for (int seg = 0; seg < 16; ++seg) {
            const std::string name = "seg" + std::to_string(seg) + ".bmp";
            mDir.Write(name, Picture(32, 46, uint8_t(100 + seg)));
            manifest += " entry 141 0 " + name + " lz\n";
        }
        manifest += "end\n";
        ASSERT_TRUE(PackArchive(mDir, "lcd.rez", manifest));
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(mDir.File("lcd.rez").c_str()), nullptr);
        table->BuildLcd();
        ASSERT_NE(table->mLcd, nullptr);
    }
    void TearDown() override {
        table->ReleaseLcd();
        UnloadAllResources();
        CResourceManager::Instance()->CloseRezFile(mDir.File("lcd.rez").c_str());
        Resource_SetTypeHooks(nullptr);
        EmbervickTest::TearDown();
    }
    // The digit that cell c of the picture shows, read from one texel inside each of the seven
    // segments (-1 for another pattern, -2 for no picture).
    int Shown(const BitmapHeader* picture, int cell) const {
        if (!picture) return -2;
        static const int kProbe[7][2] = {{15, 5}, {26, 12}, {25, 30}, {15, 38}, {3, 30}, {3, 12}, {10, 21}};
        uint16_t mask = 0;
        for (int seg = 0; seg < 7; ++seg) {
            const int x = table->mLcdX[cell] + kProbe[seg][0], y = table->mLcdY[cell] + kProbe[seg][1];
            const uint8_t red = BitmapHeader_Pixels(picture)[size_t(y) * picture->pitch + 4 * size_t(x)];
            if (red == 100 + seg) mask |= uint16_t(1u << seg);
        }
        for (int d = 0; d < 10; ++d)
            if (kEmbervickDigitSegments[d] == mask) return d;
        return -1;
    }
    std::vector<int> ShownCells(int first, int count) const {
        std::vector<int> digits;
        for (int c = first; c < first + count; ++c) digits.push_back(Shown(table->mLcd->mQuadMain.bitmap, c));
        return digits;
    }

    TempDir mDir;
};

TEST_F(EmbervickLcdTest, TheDisplayShowsTheScoresTheClockAndTheBallsLeft) {
    EXPECT_EQ(table->mLcd->mName, std::string("LCD HUD"));
    ASSERT_NE(table->mLcd->mBuffers[0], nullptr);
    ASSERT_NE(table->mLcd->mBuffers[1], nullptr);
    gNumPlayers = 2;
    Start();
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    players->mPlayers[0].score = 1234567; // the six lowest digits
    players->mPlayers[1].score = 42;      // leading zeros
    table->mClock = 125400;
    players->mPlayers[0].ballsLeft = 12; // at most 9
    Frames(1);
    const BitmapHeader* first = table->mLcd->mQuadMain.bitmap;
    EXPECT_EQ(ShownCells(0, 6), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ShownCells(8, 6), (std::vector<int>{0, 0, 0, 0, 4, 2}));
    EXPECT_EQ(ShownCells(38, 3), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(ShownCells(36, 1), (std::vector<int>{9}));
    EXPECT_EQ(ShownCells(32, 4), (std::vector<int>{0, 0, -1, 0})); // cell 34 is never drawn
    EXPECT_EQ(ShownCells(16, 1), (std::vector<int>{-1}));          // no third player

    // Scoring: the next frame draws into the other picture, which catches up on every cell.
    table->AddScore(10);
    Frames(1);
    EXPECT_NE(table->mLcd->mQuadMain.bitmap, first);
    EXPECT_EQ(ShownCells(0, 6), (std::vector<int>{2, 3, 4, 5, 7, 7}));
    EXPECT_EQ(ShownCells(8, 6), (std::vector<int>{0, 0, 0, 0, 4, 2}));
    Frames(1);
    EXPECT_EQ(table->mLcd->mQuadMain.bitmap, first);
    EXPECT_EQ(ShownCells(0, 6), (std::vector<int>{2, 3, 4, 5, 7, 7}));

    // Released, the control is gone and the segment package unloaded.
    table->ReleaseLcd();
    EXPECT_EQ(table->mLcd, nullptr);
    EXPECT_FALSE(CResourceManager::Instance()->IsLoaded(embervick::kLcdPackage));
}

} // namespace embervick_test
