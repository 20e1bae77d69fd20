// Gravenholt: the light that follows the third GI string, the renumbered music, the tilt from a
// sound and a picture, game over and initials in mixed case, the ten goals and the lamp strip's
// place below the heads-up display.

#include "support/tables/RomTableRig.h"

#include "tables/wpc/Gravenholt.h"

namespace gravenholt_test {

// Feeds the table texts, dot pictures, sound commands, switches and GI levels and checks the
// goals, flags and drawing data that come out. Inputs placed on the timeline take effect when
// Frames() runs over them, while direct calls such as SetSwitch and FilterSoundCommand are checked
// at once. The display here uses mixed case and the comparisons respect it, so capitals serve as
// counterexamples. Game flags, lamps and GI levels are globals, which the tests set up before use.
class GravenholtTest : public rom_table_rig::RomRigTest<CPBTableGravenholt> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
};

TEST_F(GravenholtTest, TextGoalsReadTheMixedCaseDisplay) {
    struct Case {
        const char* text;
        int goal;
        bool recorded;
    };
    // "Video Mode" has to be the whole text, since a longer text that begins with it records
    // nothing. The loops count from 50 to 55 in these cases and 56 is outside.
    const Case cases[] = {
        {"Video Mode", 1, true},      {"Video Mode Lit", 1, false},   {"VIDEO MODE", 1, false},
        {"Zenthaporing", 2, true},    {"High 50 Loops", 7, true},     {"High 55 Loops", 7, true},
        {"High 56 Loops", 7, false},  {"Targets 2,000,000", 5, true}, {"7 Valmers, Same Ball", 9, true},
        {"Last Wave Bonus", 6, true},
    };
    Play();
    for (const Case& c : cases) {
        ForgetGoals();
        Show(timeline.Frame(), c.text);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.text;
    }
}

TEST_F(GravenholtTest, TheJackpotGoalNeedsItsTotalRightBefore) {
    struct Case {
        std::vector<const char*> texts;
        bool recorded;
    };
    // The total may stay for more than one frame, as the first case shows, but another text
    // between it and the jackpot breaks the link.
    const Case cases[] = {
        {{"300,000,000", "300,000,000", "KORBUL JACKPOT"}, true},
        {{"KORBUL JACKPOT"}, false},
        {{"300,000,000", "Lord Valmer", "KORBUL JACKPOT"}, false},
    };
    Play();
    for (const Case& c : cases) {
        ForgetGoals();
        // Without the blank, the first case's "KORBUL JACKPOT" would still be on the display when
        // the second case shows the same text.
        Show(timeline.Frame(), "");
        Frames(1);
        for (const char* text : c.texts) {
            Show(timeline.Frame(), text);
            Frames(1);
        }
        EXPECT_EQ(HasGoal(8), c.recorded) << c.texts.size();
    }
}

TEST_F(GravenholtTest, PictureSwitchAndBallGoals) {
    Play();
    // Goal 3 compares the top seven rows only.
    DotPicture top = CPBTableGravenholt::WordPicture();
    // Rows 20 to 31 lie below the compared part, so the filled box must not matter; the dot
    // cleared in row 3 lies inside it and spoils the match.
    DotPicture_Box(top, 0, 20, 127, 31, 1);
    ShowPicture(0, top);
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    ForgetGoals();
    DotPicture_Dot(top, 64, 3, 0);
    ShowPicture(1, top);
    Frames(1);
    EXPECT_FALSE(HasGoal(3));
    for (int sw : {64, 67}) {
        ForgetGoals();
        T()->SetSwitch(sw, 1);
        EXPECT_TRUE(HasGoal(4)) << sw;
    }
    ForgetGoals();
    T()->SetSwitch(65, 1);
    // Switch 64 was closed in the loop above, so this is a real opening.
    T()->SetSwitch(64, 0);
    EXPECT_FALSE(HasGoal(4)) << "another switch, or one that opens";
    // Two balls in play are not enough; the third records goal 0.
    for (int i = 0; i < 2; ++i) Ball(i)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_FALSE(HasGoal(0));
    Ball(2)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
}

TEST_F(GravenholtTest, TheTiltNeedsItsSoundAndItsPicture) {
    Play(2);
    ShowPicture(0, CPBTableGravenholt::TiltPicture());
    Frames(2);
    EXPECT_EQ(gTilted, 0) << "the picture without the sound";
    // Takes the tilt picture away before the sound is played, so that the sound is tested by
    // itself.
    DarkDisplay(2);
    timeline.Sound(2, 135);
    Frames(2);
    EXPECT_EQ(gTilted, 0) << "the sound without the picture";
    EXPECT_EQ(T()->mTiltSoundHeard, 1);
    // The sound came in an earlier frame and was remembered in mTiltSoundHeard; the picture
    // completes the pair and uses the memory up, so a later picture needs a new sound.
    ShowPicture(4, CPBTableGravenholt::TiltPicture());
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mTiltSoundHeard, 0);
    EXPECT_EQ(T()->mAddPlayersRequest, 0);
}

TEST_F(GravenholtTest, GameOverAndInitialsInMixedCase) {
    Play();
    Show(0, "GAME OVER");
    Show(1, "Initials.");
    Frames(2);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "capitals are another text";
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Show(2, "Lord Valmer");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // "Lord" clears nothing in the update in which the game over is taken.
    EmuHW.MachineEnterInitials = 1;
    Show(3, "Game Over");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gGameStarted, 0);
    // Game over has ended the game, so a new one is started before the French text is tried.
    StartGame();
    EmuHW.MachineGameOver = 0;
    EmuHW.MachineEnterInitials = 1;
    Show(4, "FIN DE PARTIE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(GravenholtTest, SixteenMusicCommandsAreRenumbered) {
    // 64 to 79 become 1 to 16, mostly by subtracting 63: 70 gives 7. Three are out of line: 75
    // gives 14, 76 gives 12 and 77 gives 13. 63 and 80 mark the ends of the range, and 135, the
    // tilt's sound, has to arrive unchanged.
    const std::pair<int, int> cases[] = {{63, 63}, {64, 1},  {70, 7},  {74, 11}, {75, 14},  {76, 12},
                                         {77, 13}, {78, 15}, {79, 16}, {80, 80}, {135, 135}};
    Play();
    for (const auto& [command, answer] : cases)
        EXPECT_EQ(T()->FilterSoundCommand(command), answer) << command;
}

TEST_F(GravenholtTest, TheLightFollowsTheThirdGIStringAlsoWhilePaused) {
    Play();
    EMUIO.GI[2] = 8;
    // The first string is held at 0 so that a light following the wrong string would stay dark.
    EMUIO.GI[0] = 0;
    std::vector<float> levels;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        levels.push_back(T()->mLightLevel);
    }
    // The level moves by at most 0.34 an update: 0.34, 0.68, and then 1.02 is cut to the target of
    // 1.
    EXPECT_FLOAT_EQ(levels[0], 0.34f);
    EXPECT_FLOAT_EQ(levels[1], 0.68f);
    EXPECT_FLOAT_EQ(levels[2], 1.0f) << "stops on the target";
    EXPECT_FLOAT_EQ(levels[3], 1.0f);
    gGamePaused = 1;
    EMUIO.GI[2] = 4;
    Frames(1);
    // One step down, 1 - 0.34, although the game is paused.
    EXPECT_FLOAT_EQ(T()->mLightLevel, 0.66f);
    // The pause flag is a global and would otherwise stay set after this test.
    gGamePaused = 0;
}

TEST_F(GravenholtTest, TheLampStripSitsBelowTheDisplayWithItsLitLamps) {
    Play();
    // All lamps are cleared first, since the number of quads depends on how many are lit: the
    // strip itself plus one for each of the two.
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    // Lamp numbers start at 1 and bits at 0: lamp 32 is bit 31, so byte 3, bit 7; lamp 11 is bit
    // 10, so byte 1, bit 2.
    EMUIO.Lamps[31 / 8] |= 1 << (31 % 8); // lamp 32
    EMUIO.Lamps[10 / 8] |= 1 << (10 % 8); // lamp 11
    auto quads = CPBTableGravenholt::LampStripQuads(100, 150, 400, 100, 1920, 1080);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].dstX, 100.0f);
    EXPECT_FLOAT_EQ(quads[0].dstY, 150.0f);
    // In landscape the scale is 0.8, so the 512 wide strip becomes 409.6. A lamp's offset in the
    // strip is scaled too: 19 rows down gives 150 + 15.2 = 165.2.
    EXPECT_FLOAT_EQ(quads[0].dstW, 512.0f * 0.8f);
    EXPECT_FLOAT_EQ(quads[0].srcH, 128.0f);
    EXPECT_FLOAT_EQ(quads[1].srcU, 1.0f) << "lamp 32's image";
    EXPECT_FLOAT_EQ(quads[1].srcV, 128.0f);
    EXPECT_FLOAT_EQ(quads[1].dstX, 100.0f + 0.8f);
    EXPECT_FLOAT_EQ(quads[1].dstY, 150.0f + 19.0f * 0.8f);
    EXPECT_FLOAT_EQ(quads[2].srcU, 435.0f) << "lamp 11's image";
    EXPECT_FLOAT_EQ(quads[2].dstW, 73.0f * 0.8f);
    // Portrait: the strip's x from the control's left edge and width.
    quads = CPBTableGravenholt::LampStripQuads(100, 150, 400, 100, 1080, 1920);
    // In portrait the scale is 0.7: the strip is 358.4 wide and starts at 100 + (500 - 358.4) / 2
    // = 170.8, where 500 is the left edge of 100 plus the width of 400.
    EXPECT_FLOAT_EQ(quads[0].dstX, 100.0f + (500.0f - 512.0f * 0.7f) / 2.0f);
    EXPECT_FLOAT_EQ(quads[0].dstH, 128.0f * 0.7f);
}

TEST_F(GravenholtTest, ThePlungerExitTakesTheDefaultCamera) {
    Play();
    // Starts from another mode and a set flag, so that both changes can be seen.
    T()->mCameraMode = 1;
    T()->mLaunchCameraFlag = 1;
    T()->OnPlungerExit();
    EXPECT_EQ(T()->mCameraMode, 9);
    EXPECT_EQ(T()->mLaunchCameraFlag, 0);
}

} // namespace gravenholt_test
