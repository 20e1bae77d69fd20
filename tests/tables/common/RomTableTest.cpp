// The board-neutral frame of the ROM tables: what a profile row writes, the registrar, the hooks a
// table installs for its life, the goal windows and counters at their edges, the game-over work
// done once, the sound-row patch that survives a machine reset, and the bounded helpers.

#include "RigTables.h"

#include "engine/Random.h"

namespace rom_table_test {

using namespace rig_tables;
using table_rig::RigTest;

class RomTableTest : public RigTest<CPBTableRigWpc> {
protected:
    static void Show(table_rig::Timeline& t, int frame, const char* text) {
        t.Text(frame, WpcAddressSpace, wpc_game_rom::kStatusText, std::string(text) + std::string(16, ' '));
    }
    // A case of its own on the same table: no goals, a blank display.
    void NextCase() {
        ForgetGoals();
        Show(timeline, timeline.Frame(), "");
    }
};

TEST_F(RomTableTest, TheProfileRowSetsTheCoreAndItsHooksLiveAsLongAsTheTable) {
    auto* table = new CPBTableRigWpc();
    EXPECT_STREQ(table->GetClassName(), "CPBTableRigWpc");
    EXPECT_EQ(table->mTableId, 61);
    EXPECT_EQ(gCurrentTableId, 61);
    EXPECT_EQ(table->mCpuRomRsid, RomRsid(3150, 0));
    EXPECT_EQ(table->mCpu2RomRsid, 0u);
    EXPECT_EQ(table->mEmuSamplesRsid, 3155u);
    EXPECT_EQ(table->mDefaultNvramRsid, RomRsid(3150, 9));
    EXPECT_EQ(table->mEmulationRunning, 0);
    EXPECT_EQ(table->mFreeCam.centre.y, -700.0f);
    EXPECT_EQ(table->mFreeCam.halfSize.z, 1300.0f);
    EXPECT_EQ(table->mFreeCam.rangeSpan, 90.0f);
    EXPECT_EQ(table->mHeadTracking[1].first.z, 9.0f);
    EXPECT_EQ(table->mLaunchSoundRsid, RomRsid(3151, 3));
    EXPECT_EQ(gNudgeBallFactor, 8.0f);
    EXPECT_EQ(gTiltThreshold, 2.25f);
    EXPECT_EQ(table->mTroughEjectInterval, 500);
    EXPECT_EQ(table->mMultiballCameraDelayLength, 3000);
    EXPECT_EQ(gStartPressLength, 125);
    EXPECT_EQ(table->mScoreRollsAt10M, 1);
    EXPECT_EQ(table->mScoreRollsAt1M + table->mScoreRollsAt100M + table->mScoreRollsAt1B, 0);
    EXPECT_EQ(table->mFlasherSmoothing, 1);
    EXPECT_EQ(table->mTiltDropsFlippers, 1);
    EXPECT_EQ(table->mFlipperDisabled[3], 1);
    EXPECT_EQ(table->mFlipperDisabled[2], 0);
    // The registrar, the board hooks, the module link and the sound-row patch.
    ASSERT_EQ(PBCallbackSet_Count(), 2);
    EXPECT_STREQ(PBCallbackSet_Entry(1)->name, "CPBRigImpactSetCB");
    EXPECT_EQ(Board_GetModuleHooks(61).AuxOutput, CountAuxWrite);
    EXPECT_EQ(gTableModuleLink.ballInTrap, BallInTrap);
    EXPECT_EQ(Emu_GetSoundRowPatch(), PatchRows);

    // A second table made while the first still exists keeps its own when the first goes.
    auto* second = new CPBTableRigWpc();
    delete table;
    EXPECT_EQ(Board_GetModuleHooks(61).AuxOutput, CountAuxWrite);
    EXPECT_EQ(Emu_GetSoundRowPatch(), PatchRows);
    delete second;
    EXPECT_EQ(Board_GetModuleHooks(61).AuxOutput, nullptr);
    EXPECT_EQ(gTableModuleLink.ballInTrap, nullptr);
    EXPECT_EQ(Emu_GetSoundRowPatch(), nullptr);
    EXPECT_EQ(gStartPressLength, 500);
}

TEST_F(RomTableTest, TheRegistrarRefusesAListLongerThanTheRegistry) {
    std::vector<std::string> names(kPBCallbackSetEntries + 1);
    std::vector<PBCallbackSetEntry> toys;
    for (int i = 0; i <= kPBCallbackSetEntries; ++i) {
        names[size_t(i)] = "CPBRigToy" + std::to_string(i) + "SetCB";
        toys.push_back({names[size_t(i)].c_str(), ImpactSoundTriggerSet});
    }
    RomTableProfile profile = kWpcProfile.rom;
    profile.toys = toys.data();
    for (int count : {kPBCallbackSetEntries, kPBCallbackSetEntries + 1, 0}) {
        SCOPED_TRACE(count);
        profile.toyCount = count;
        CPBRomTable table(profile);
        EXPECT_EQ(PBCallbackSet_Count(), count <= kPBCallbackSetEntries ? count : 0);
    }
    EXPECT_NE(mTrace.Text().find("Toy callback sets refused: 129 sets"), std::string::npos) << mTrace.Text();
}

TEST_F(RomTableTest, TheAttractStateIsDrawnWithinItsRangeAndAgainAtAQuietEnd) {
    std::set<RSID> drawn;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandomSeed(seed);
        CPBTableRigWpc table;
        EXPECT_GE(table.mAttractStateRsid, RomRsid(3150, 2));
        EXPECT_LE(table.mAttractStateRsid, RomRsid(3150, 5));
        drawn.insert(table.mAttractStateRsid);
    }
    EXPECT_GT(drawn.size(), 1u);
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    EXPECT_EQ(mTable->mAttractStateRsid, 0u) << "the rig loads the table without one";
    mTable->EndGame(0);
    EXPECT_EQ(mTable->mAttractStateRsid, 0u);
    mTable->EndGame(1);
    EXPECT_GE(mTable->mAttractStateRsid, RomRsid(3150, 2));
    EXPECT_LE(mTable->mAttractStateRsid, RomRsid(3150, 5));
}

// A goal window of 240 updates (goal 1) and one of 4,000 ms (goal 2, 16 ms updates), armed by a
// sound command at frame 10, with the text shown first at a later frame.
TEST_F(RomTableTest, GoalWindowsCountTheUpdatesOrMillisecondsTheyWereArmedFor) {
    struct Case {
        int goal;
        int command;
        const char* text;
        int shownAfter; // updates after the arming one
        bool recorded;
    };
    const Case cases[] = {
        {1, 0x41, "SUPER", 0, true},    {1, 0x41, "SUPER", 239, true},
        {1, 0x41, "SUPER", 240, false}, {2, 0x42, "MEGA", 244, true}, // 3,904 ms
        {2, 0x42, "MEGA", 249, true},                                 // the last update of the window
        {2, 0x42, "MEGA", 250, false},                                // 4,000 ms
        {2, 0x42, "MEGA", 256, false},                                // 4,096 ms
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.shownAfter));
        NextCase();
        const int armed = timeline.Frame() + 10;
        timeline.Sound(armed, c.command);
        Show(timeline, armed + c.shownAfter, c.text);
        Frames(11 + c.shownAfter);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        EXPECT_EQ(T()->GoalWindowOpen(c.goal), false);
    }
}

TEST_F(RomTableTest, ATriggerRestartsAWindowAndArmsNothingOnceTheGoalIsDone) {
    Play();
    timeline.Sound(0, 0x41);
    timeline.Sound(200, 0x41); // the window runs again from here
    Show(timeline, 430, "SUPER");
    Frames(431);
    EXPECT_TRUE(HasGoal(1));
    timeline.Sound(431, 0x41);
    Frames(1);
    EXPECT_FALSE(T()->GoalWindowOpen(1));

    // While goals are blocked a match records nothing, and closes the window all the same.
    timeline.Sound(432, 0x42);
    gTiltMeterDisplay = 1;
    Show(timeline, 440, "MEGA");
    Frames(9);
    EXPECT_FALSE(HasGoal(2));
    EXPECT_FALSE(T()->GoalWindowOpen(2));
    gTiltMeterDisplay = 0;
}

TEST_F(RomTableTest, AHeldCountRecordsAtItsUpdateAndStartsAgainAfterABreak) {
    Play();
    timeline.Lamp(0, 20, true);
    timeline.Lamp(60, 20, false); // lit for 60 updates
    timeline.Lamp(61, 20, true);
    Frames(61);
    EXPECT_FALSE(HasGoal(3));
    Frames(60);
    EXPECT_FALSE(HasGoal(3)) << "60 updates again";
    Frames(1);
    EXPECT_TRUE(HasGoal(3)) << "the 61st update in a row";
}

TEST_F(RomTableTest, AClosingSwitchReachesTheGoalChecker) {
    Play();
    mTable->SetSwitch(45, 1);
    EXPECT_FALSE(HasGoal(4));
    EMUIO.Lamps[21 / 8] |= 1 << (21 % 8);
    mTable->SetSwitch(45, 0);
    EXPECT_FALSE(HasGoal(4)) << "an opening switch";
    mTable->SetSwitch(45, 1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(RomTableTest, WizardGoalsWaitForTheGameAfterTheFifth) {
    Play();
    for (int g = 0; g < 5; ++g) mTable->CompleteGoal(61, g);
    ASSERT_EQ(gUnlocks.size(), 1u);
    timeline.Sound(1, 0x55);
    Frames(2);
    EXPECT_FALSE(HasGoal(5)) << "not in the game of the fifth goal";
    mTable->EndGame(0);
    StartGame();
    for (int c = 0x55; c <= 0x59; ++c) timeline.Sound(3 + c - 0x55, c);
    Frames(8);
    EXPECT_EQ(GoalMask(), 0x3FFu);
    ASSERT_EQ(gUnlocks.size(), 2u);
    EXPECT_EQ(gUnlocks[1], std::make_pair(61, 10));
}

// The machine shows its game over for ten seconds: the end-of-game work runs once, in the first
// update, also when the table's game over leaves the game running; the next game ends again.
TEST_F(RomTableTest, TheGameOverWorkRunsOncePerGame) {
    Play();
    T()->waitingGameOver = true;
    Show(timeline, 5, "GAME OVER");
    Frames(600);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(T()->gameOvers, 1);

    T()->waitingGameOver = false;
    StartGame();
    Show(timeline, 600, "PLAYER UP");
    Show(timeline, 630, "GAME OVER");
    Frames(600);
    EXPECT_EQ(T()->gameOvers, 2);
    EXPECT_EQ(gGameStarted, 0);
}

TEST_F(RomTableTest, ScoreRollOversCountTowardsAScoreCrossing) {
    struct Case {
        int32_t CPBTable::*flag;
        uint64_t before, after, threshold;
    };
    const Case cases[] = {
        {&CPBTable::mScoreRollsAt1M, 700000, 100000, 1000000},
        {&CPBTable::mScoreRollsAt10M, 9000000, 1000000, 10000000},
        {&CPBTable::mScoreRollsAt100M, 90000000, 10000000, 100000000},
        {&CPBTable::mScoreRollsAt1B, 900000000, 100000000, 1000000000},
    };
    Play();
    // A machine whose own score width adds no roll-over counting of the core's.
    EmuHW.ScoreBytes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        StartGame();
        mTable->mScoreRollsAt10M = 0;
        mTable->*c.flag = 1;
        // The score is watched from one second after the start.
        const int first = timeline.Frame();
        timeline.Score(first, 0, c.before);
        timeline.Score(first + 70, 0, c.after);
        Frames(71); // the update of frame 70 watches the score before it
        EXPECT_FALSE(T()->ScoreAtLeast(c.threshold));
        Frames(1);
        EXPECT_EQ(mTable->GetPlayerScore(0), c.threshold + c.after);
        EXPECT_TRUE(T()->ScoreAtLeast(c.threshold));
        EXPECT_FALSE(T()->ScoreAtLeast(c.threshold + c.after + 1));
        mTable->*c.flag = 0;
    }
}

TEST_F(RomTableTest, PatchedSoundRowsSurviveAMachineReset) {
    sounds.SetRow(kPatchedCommand, table_rig::RigSample(kPatchedCommand), 0, 1, 0, 40);
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    auto patched = [] {
        const EmuSoundCommand* row = RomTable_SoundRow(kPatchedCommand);
        const EmuSoundCommand* next = RomTable_SoundRow(kPatchedCommand + 1);
        return row && next && row->Channel == 7 && row->DuckPercent == 0 &&
               next->Sample == table_rig::RigSample(kPatchedCommand) && next->StartPosition == 2.5f;
    };
    EXPECT_TRUE(patched()) << "patched at the set-up's reset";
    Emu_Reset();
    EXPECT_TRUE(patched()) << "and after a reset of the machine";
    EmuSoundCommand loaded;
    ASSERT_EQ(RomTable_LoadedSoundRow(kPatchedCommand, &loaded), 1);
    EXPECT_EQ(loaded.Channel, 1) << "the loaded rows stay as they are";
    EXPECT_EQ(loaded.DuckPercent, 40);
    // The sound the patched row names plays from its start position.
    Emu_PlaySoundCmd(kPatchedCommand + 1, 2, 31);
    EXPECT_EQ(VoiceOf(2).rsid, table_rig::RigSample(kPatchedCommand));
    EXPECT_GT(VoiceOf(2).startSample, 0u);
    // Command numbers outside the table reach no row.
    for (int command : {-1, 4096, 512 + 4000}) EXPECT_EQ(RomTable_SoundRow(command), nullptr) << command;
    EXPECT_EQ(RomTable_LoadedSoundRow(4096, &loaded), 0);
    EXPECT_EQ(RomTable_BoundCommand(4096), -1);
    EXPECT_EQ(RomTable_BoundCommand(4095), 4095);
}

// The rig's dot pictures reach the display as the machine leaves them.
TEST_F(RomTableTest, TheTimelineDrawsDotPicturesTheMatchersSee) {
    std::vector<uint8_t> picture(DMD_REFERENCE_SIZE, 0);
    picture[0] = 0x81;       // plane 0, row 0: dots 0 and 7
    picture[512 + 17] = 0x3; // plane 1, row 1: dots 8 and 9
    picture[1024 + 17] = 0x1;
    timeline.Dots(0, picture);
    timeline.Step();
    EXPECT_EQ(Emu_DmdFrameMatches(EMUIO.DmdShades, picture.data(), DMD_REFERENCE_SIZE), 1);
    picture[1024 + 17] = 0x2; // the same dots, another intensity
    EXPECT_EQ(Emu_DmdFrameMatches(EMUIO.DmdShades, picture.data(), DMD_REFERENCE_SIZE), 0);
}

TEST_F(RomTableTest, TotalsAreParsedIntoSixtyFourBitsOrRefused) {
    struct Case {
        const char* text;
        int size;
        int ok;
        uint64_t value;
    };
    const Case cases[] = {
        {"$10,000,000", 30, 1, 10000000},
        {"TOTAL 1,234,567,890,123", 30, 1, 1234567890123ull},
        {"18446744073709551615", 30, 1, 18446744073709551615ull},
        {"18446744073709551616", 30, 0, 0},          // one more than fits
        {"12345678901234567890123456789", 30, 0, 0}, // 29 digits
        {"NO DIGITS", 30, 0, 0},
        {"5,000,000", 1, 1, 5},
    };
    for (const Case& c : cases) {
        uint64_t value = 77;
        EXPECT_EQ(RomTable_ParseDigits(c.text, c.size, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 77u) << c.text;
    }
}

// A display total reads the number the text begins with, and its commas only when that number is
// not 0; a text that does not begin with a number reads 0.
TEST_F(RomTableTest, DisplayTotalsReadTheLeadingNumberWithItsCommas) {
    struct Case {
        const char* text;
        int size;
        uint64_t total;
    };
    const Case cases[] = {
        {"12,500,000 ", 19, 12500000},
        {"  9,999,999", 19, 9999999},         // spaces before the number
        {"5,000,000 JACKPOT 7", 19, 5000000}, // digits after a word are not the number's
        {"JACKPOT 5,000,000", 19, 0},
        {"0,500,000", 19, 0},   // a number that begins with 0
        {"12,500,000", 4, 125}, // the first four characters
        {"", 19, 0},
        {"99999999999999999999", 20, 0}, // does not fit
    };
    for (const Case& c : cases) EXPECT_EQ(RomTable_DisplayTotal(c.text, c.size), c.total) << c.text;
    uint64_t value = 0;
    EXPECT_EQ(RomTable_LeadingNumber("-5", 2, &value), 0);
    EXPECT_EQ(RomTable_LeadingNumber("42,7", 4, &value), 1);
    EXPECT_EQ(value, 42u);
}

// The ball the camera follows by a class's own reading of its slots.
TEST_F(RomTableTest, TheTrackedBallFollowsTheFreeBallsAndRemembersTheLastOne) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    CPBTableRigWpc* t = T();
    std::vector<int> kinds(size_t(t->mBallCount), kRomBallOut);
    auto kindOf = [&](int i) { return kinds[size_t(i)]; };
    int32_t remembered = -1;
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), -2) << "nothing free, nothing held";
    kinds[1] = kRomBallFree;
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), 1);
    kinds[1] = kRomBallHeld;
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), 1) << "one held ball keeps the last";
    EXPECT_EQ(t->TrackBall(kindOf, 2, false, &remembered), -2) << "two are needed";
    kinds[2] = kRomBallHeld;
    EXPECT_EQ(t->TrackBall(kindOf, 2, false, &remembered), 1);
    kinds[2] = kRomBallOut;
    EXPECT_EQ(t->TrackBall(kindOf, 2, true, &remembered), 1) << "the one held ball itself";
    kinds[0] = kinds[2] = kRomBallFree;
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), -1);
    EXPECT_EQ(remembered, -1);
    t->mForcedTrackedBall = 2;
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), 2);
    t->mForcedTrackedBall = t->mBallCount; // not a ball of the table
    EXPECT_EQ(t->TrackBall(kindOf, 1, false, &remembered), -1);
}

} // namespace rom_table_test
