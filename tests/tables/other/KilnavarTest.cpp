// Kilnavar (54, System 11): the light level on the port's GI line, the music kept on channel 1
// and picked up again, command 496's variants, tilt, game over and initials from the segment rows,
// the bonus window and the ten goals, the camera's ball.

#include "OtherRig.h"

#include "emu/core/SoundChannels.h"
#include "tables/other/Kilnavar.h"

namespace kilnavar_test {

// Tests write segment rows, lamps and port bytes straight into the emulated hardware and read what
// the table makes of them, either at once or after Frames.
class KilnavarTest : public other_rig::OtherRigTest<CPBTableKilnavar> {
protected:
    // Row 0 (or 1) of the segment display now.
    static void Row(std::initializer_list<uint16_t> codes, int row = 0) {
        int p = 0;
        for (uint16_t c : codes) EMUIO.AlphaSegments[p++][row] = c;
        for (; p < 16; ++p) EMUIO.AlphaSegments[p][row] = 0;
    }
    // Valid only once channel 1 has been given a voice, so a music command must have played first.
    FakeVoice& Channel1() { return *FakeVoiceLayer::F(Emu_SoundChannels[1].Voice); }
};

TEST_F(KilnavarTest, ThePortsLineDimsTheTableInThreeUpdates) {
    Play();
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    ASSERT_NE(EmuHW.SolenoidBankHook[1], nullptr);
    // Bit 2 of the port byte controls the line. 0x04 clears GI bit 3, and 0xFB, which has every
    // bit but that one, sets it again.
    EmuHW.SolenoidBankHook[1](0x04);
    EXPECT_EQ(EMUIO.GI[0], 0);
    // The level moves by 0.34 an update, and the third step, 1.02, is held at 1. On the way back 1
    // - 0.34 leaves 0.66.
    for (float level : {0.34f, 0.68f, 1.0f, 1.0f}) {
        Frames(1);
        EXPECT_FLOAT_EQ(T()->mLightLevel, level);
    }
    EmuHW.SolenoidBankHook[1](0xFB);
    EXPECT_EQ(EMUIO.GI[0], 8);
    Frames(1);
    EXPECT_NEAR(T()->mLightLevel, 0.66f, 1e-5);
}

TEST_F(KilnavarTest, MusicStopsForALongSoundAndComesBackWhereItWas) {
    for (int command : {256, 300, 301}) sounds.SetRow(command, table_rig::RigSample(command), 0, 2);
    sounds.SetRow(510, table_rig::RigSample(510), 0, 3);
    Play();
    EXPECT_EQ(Emu_GetCommandChannel(276), 1);
    // An interrupting command with no music: nothing stops, no watch.
    Board_PlaySoundCommand(300);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, nullptr);
    Board_PlaySoundCommand(276);
    ASSERT_NE(Emu_SoundChannels[1].Voice, nullptr);
    EXPECT_EQ(Channel1().rsid, table_rig::RigSample(276));
    // Three seconds of play at 44,100 samples a second, which the table must save as 3.0 when the
    // music stops.
    Channel1().samplesPlayed = 44100 * 3;
    Board_PlaySoundCommand(301);
    EXPECT_FALSE(Channel1().playing) << "the music stopped";
    EXPECT_EQ(gKilnavarMusic.savedSample, table_rig::RigSample(276));
    EXPECT_FLOAT_EQ(gKilnavarMusic.savedSeconds, 3.0f);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 301);
    // The watch is for this one command and fires once.
    EXPECT_EQ(Emu_SoundEndWatch.Once, 1);
    // The test calls the watch itself in place of the sound's end.
    Emu_SoundEndWatch.Callback(301);
    EXPECT_TRUE(Channel1().playing);
    // The start is rounded down to a multiple of 128 samples: 132300 becomes 1033 x 128 = 132224.
    EXPECT_EQ(Channel1().startSample, 44100u * 3 / 128 * 128) << "from where it stopped";
    // 510 stops channel 2 and picks the music up again; 256 forgets it.
    Channel1().playing = false;
    Board_PlaySoundCommand(510);
    EXPECT_TRUE(Channel1().playing);
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 1);
    Board_PlaySoundCommand(256);
    Channel1().playing = false;
    Board_PlaySoundCommand(510);
    EXPECT_FALSE(Channel1().playing) << "nothing saved";
}

TEST_F(KilnavarTest, CommandFourNinetySixPlaysItsVariantsInTurn) {
    Play();
    // The 32 variants run from 768 to 799.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(mTable->FilterSoundCommand(496), 768 + i);
    EXPECT_EQ(mTable->FilterSoundCommand(496), 768);
    // After the wrap 768 is given twice before 769 follows.
    EXPECT_EQ(mTable->FilterSoundCommand(496), 768);
    EXPECT_EQ(mTable->FilterSoundCommand(496), 769);
    EXPECT_EQ(mTable->FilterSoundCommand(200), 200);
    ForgetGoals();
    EXPECT_EQ(mTable->FilterSoundCommand(496), 768) << "a new game starts the turn again";
}

TEST_F(KilnavarTest, TheTiltWordStandsAloneInTheFirstSevenPositions) {
    // No game is started: ShowsState reads the segment rows directly, without an update.
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    struct Case {
        std::vector<uint16_t> row;
        int tilted;
    };
    // The four codes may start at positions 0 to 3, so that the last lies at 6 or before. A mark
    // at position 5 spoils the match, while one at 7 lies outside the seven and is ignored.
    const Case cases[] = {
        {{0x2201, 0x2209, 0x0038, 0x2201}, 1},
        {{0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201}, 1},
        {{0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201}, 0}, // from position 4 on: not
        {{0x2201, 0x2209, 0x0038, 0x2201, 0, 0x0001}, 0},  // a mark beside it
        {{0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0x0001}, 1},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 16; ++p) EMUIO.AlphaSegments[p][0] = p < int(c.row.size()) ? c.row[size_t(p)] : 0;
        EXPECT_EQ(T()->ShowsState(kRomStateTilt), c.tilted) << c.row.size();
    }
    Row({0x0000, 0x0000, 0x083D, 0x0877, 0x0536, 0x0079, 0x0000, 0x0000, 0x0000, 0x0000, 0x003F, 0x4430,
         0x0079, 0x1873});
    EXPECT_EQ(T()->ShowsState(kRomStateGameOver), 1);
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 0);
}

TEST_F(KilnavarTest, TheBonusCountsOnlyInsideItsWindow) {
    Play();
    const std::initializer_list<uint16_t> bonus = {0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000, 0x0000,
                                                   0x0000, 0x0000, 0x0039, 0x003F, 0x003E, 0x1136, 0x2201, 0x0840};
    // Lamps: units 5,000 (48), tens 30,000 (55), multiplier 5 (59): 175,000; with tens 60,000
    // (58) and units 9,000 (52): 345,000.
    struct Case {
        std::vector<int> lamps;
        int shownAfter;
        uint32_t goals;
    };
    // By the step between lamps 48 and 52, lamp 47 stands for 4,000. That makes 34,000 x 5 =
    // 170,000, too little for goal 4, while 175,000 is enough.
    const Case cases[] = {{{48, 55, 59}, 0, 1u << 4},       {{48, 55, 59}, 119, 1u << 4},
                          {{48, 55, 59}, 120, 0},          {{47, 55, 59}, 0, 0},
                          {{52, 58, 59}, 10, 1u << 4 | 1u << 9}, {{48, 55, 60}, 0, 0}};
    for (const Case& c : cases) {
        ForgetGoals();
        // Clear the whole range first, or lamps of the case before would add to this bonus.
        for (int lamp = 40; lamp < 64; ++lamp) SetLamp(lamp, false);
        for (int lamp : c.lamps) SetLamp(lamp, true);
        Row({});
        mTable->SetSwitch(9, 1);
        // The text is seen one update after this wait. 119 puts it in update 120, still inside the
        // window, and 120 puts it in update 121, too late.
        Frames(c.shownAfter);
        Row(bonus);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goals) << c.lamps[0] << " shown after " << c.shownAfter;
    }
    // Once the count shows, at most 60 more updates.
    ForgetGoals();
    Row(bonus);
    mTable->SetSwitch(9, 1);
    Frames(1);
    // With the text already up, the first update cuts the remaining window down to 60.
    EXPECT_EQ(mTable->mGoalProgress[4], 60);
    Row({});
}

TEST_F(KilnavarTest, GoalsFromRowsLampsSwitchesAndASound) {
    Play();
    Row({0x0000, 0x0000, 0x2500, 0x003F, 0x003E, 0x0000, 0x0000, 0x0000, 0x0000, 0x0079, 0x086D, 0x0039, 0x0877,
         0x0873, 0x0079, 0x220F});
    Frames(1);
    // The whole mask is compared, so no other goal may be recorded by this row.
    EXPECT_EQ(GoalMask(), 1u << 6);
    Row({0x0000, 0x0000, 0x1873, 0x0877, 0x0536, 0x0873, 0x0000, 0x0000, 0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136,
         0x003E, 0x086D});
    Frames(1);
    EXPECT_FALSE(HasGoal(7)) << "row 1 must show its part";
    Row({0x0000, 0x085B, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000, 0x0000, 0x0000, 0x085B, 0x086D, 0x80BF,
         0x003F, 0x003F, 0x003F},
        1);
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    Row({});
    Row({}, 1);
    // Lamps 6 and 7 together for 61 updates; a break starts the count again.
    SetLamp(6, true);
    SetLamp(7, true);
    // Sixty updates are one short. The break sets the count to zero, so the next sixty are again
    // one short and only the one after them records the goal.
    Frames(60);
    SetLamp(7, false);
    Frames(1);
    SetLamp(7, true);
    Frames(60);
    EXPECT_FALSE(HasGoal(1));
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    // Each switch looks at its own lamp: 31 at lamp 3, and 32 at lamp 4, which is lit before the
    // second try.
    mTable->SetSwitch(31, 1);
    EXPECT_FALSE(HasGoal(5)) << "lamp 3 is off";
    SetLamp(4, true);
    mTable->SetSwitch(32, 1);
    EXPECT_TRUE(HasGoal(5));
    Board_PlaySoundCommand(500);
    EXPECT_TRUE(HasGoal(0));
}

TEST_F(KilnavarTest, TheCameraFollowsTheOneHeldBallAndCanResetWithoutItsHoldTimer) {
    Play();
    BallsInPlay(0);
    // With no ball in play and none held, the answer is -2. It differs from -1, given when two
    // balls are held and none has been followed yet.
    EXPECT_EQ(mTable->GetTrackedBall(), -2);
    mTable->mBalls[1]->mState = kPBBallTrapping;
    EXPECT_EQ(mTable->GetTrackedBall(), 1) << "one held ball";
    mTable->mBalls[2]->mState = kPBBallCaptive;
    EXPECT_EQ(mTable->GetTrackedBall(), -1) << "two held: the remembered ball (none yet)";
    mTable->mBalls[0]->mState = kPBBallInPlay;
    // A ball in play wins over the two held ones and is remembered, so slot 0 is still the answer
    // after it has gone.
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    EXPECT_EQ(mTable->CanResetCamera(), 0);
    mTable->mBalls[0]->mState = kPBBallNone;
    EXPECT_EQ(mTable->GetTrackedBall(), 0) << "the ball remembered";
    mTable->mCameraHoldTimer = 500;
    // Only the ball in play stood against the reset above. A running hold timer does not.
    EXPECT_EQ(mTable->CanResetCamera(), 1);
}

} // namespace kilnavar_test
