// Yellowmere (70, System 11): goals only between a game's start and its game over or initials
// entry, the goal windows of lamps and the multiball, the drain sequence, the diverters on the
// special solenoid lines, the sound rows and the tilt words.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "support/tables/RomTableSmoke.h"
#include "tables/TableClasses.h"
#include "tables/other/Yellowmere.h"

#include <vector>

namespace yellowmere_test {

using rom_table_smoke::SmokeToy;

// The rows below are sixteen display words each and are shown whole through Row. A word's position
// matters as well as its value, as the tilt rows in the last test show.
const std::vector<uint16_t> kGoal3 = {0x0039, 0x0876, 0x0877, 0x1873, 0x0038, 0x2209, 0x0079, 0,
                                      0,      0,      0,      0x1470, 0x2209, 0x0038, 0x0038, 0};
// Goal 5 needs two displays in turn: this one moves the drain sequence on a step, and kGoal5Second
// completes it.
const std::vector<uint16_t> kGoal5First = {0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0,      0,
                                           0, 0,      0x0006, 0x085B, 0x8087, 0x003F, 0x003F, 0x003F};
const std::vector<uint16_t> kGoal5Second = {0, 0,      0,      0x5500, 0x087F, 0,      0,      0,
                                            0, 0x8086, 0x003F, 0x0006, 0x88FD, 0x003F, 0x003F, 0x003F};
const std::vector<uint16_t> kGoal9 = {0x0071, 0x2209, 0x083D, 0x0876, 0x2201, 0x0079, 0x1873, 0,
                                      0,      0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201};
// This row and kInitials both end the counting of goals until the next StartGame.
const std::vector<uint16_t> kGameOver = {0, 0x0071, 0x1873, 0x0079, 0x0079, 0,      0, 0,
                                         0, 0,      0x0873, 0x0038, 0x0877, 0x2500, 0, 0};
const std::vector<uint16_t> kInitials = {0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0,
                                         0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};

class YellowmereTest : public other_rig::OtherRigTest<CPBTableYellowmere> {};

// Loads the class by hand instead of calling Play, so that the goal's row can be shown while no
// game has started. The row stays up across StartGame, and the next update records the goal, which
// shows that the game's start was the only thing lacking.
TEST_F(YellowmereTest, GoalsCountFromTheGamesStartUntilItsGameOverOrInitials) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    Row(kGoal3);
    Frames(1);
    EXPECT_FALSE(HasGoal(3)) << "no game yet";
    StartGame();
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    // The initials entry ends the goals; a new game arms them again.
    for (const auto& end : {kInitials, kGameOver}) {
        // The goal from the previous round must be forgotten first, or HasGoal would still be true
        // from it.
        ForgetGoals();
        Row(end);
        Frames(1);
        Row(kGoal3);
        Frames(1);
        EXPECT_FALSE(HasGoal(3));
        StartGame();
        Frames(1);
        EXPECT_TRUE(HasGoal(3));
    }
}

TEST_F(YellowmereTest, LampWindowsOpenOnTheirSwitchesAndCloseAfterThirtyUpdates) {
    Play();
    struct Case {
        int sw;
        std::vector<int> lit; // before the switch
        int goal, goalLamp, after;
        bool recorded;
    };
    // In each case the lamps in "lit" are set before the switch closes, and goalLamp comes on
    // later. Switch 43 with lamp 42 marks the limit: lamp 54 seen on update 30 records goal 1, on
    // update 31 it does not. Switches 26 and 46 with no lamp lit open no window.
    const Case cases[] = {
        {25, {4}, 0, 7, 5, true},     {25, {4, 7}, 0, 7, 5, false}, // lamp 7 already lit: nothing
        {26, {6}, 0, 7, 30, true},    {26, {}, 0, 7, 5, false},     {43, {42}, 1, 54, 30, true},
        {43, {42}, 1, 54, 31, false}, {46, {}, 1, 54, 5, false},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        // Every lamp the cases use is put out first, since a goal lamp left lit by the case before
        // would keep the window from opening.
        for (int lamp : {4, 6, 7, 42, 54}) SetLamp(lamp, false);
        for (int lamp : c.lit) SetLamp(lamp, true);
        mTable->SetSwitch(c.sw, 1);
        mTable->SetSwitch(c.sw, 0);
        // One update fewer than "after", because the Frames(1) below is the update that first sees
        // the goal lamp.
        Frames(c.after - 1);
        SetLamp(c.goalLamp, true);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << "switch " << c.sw << " after " << c.after;
    }
    // Switches 61 and 62 with lamp 23 lit.
    ForgetGoals();
    mTable->SetSwitch(61, 1);
    EXPECT_FALSE(HasGoal(8));
    SetLamp(23, true);
    // Goal 8 is recorded in the switch call itself, without an update between.
    mTable->SetSwitch(62, 1);
    EXPECT_TRUE(HasGoal(8));
}

TEST_F(YellowmereTest, TheMultiballWindowNeedsTwoBallsInPlayWhenSolenoidThreeFires) {
    Play();
    for (int balls : {1, 2}) {
        ForgetGoals();
        BallsInPlay(balls);
        Row({});
        mTable->OnSolenoid(3, 1);
        // The row is seen on update 151 after the solenoid, so the window must last at least that
        // long. With one ball the same row at the same time records nothing.
        Frames(150);
        Row(kGoal9);
        Frames(1);
        EXPECT_EQ(HasGoal(9), balls == 2) << balls;
    }
}

TEST_F(YellowmereTest, TheDrainSequenceShowsBothDisplaysWithNoBallServedBetween) {
    Play();
    struct Case {
        bool servedBetween;
        bool recorded;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        ForgetGoals();
        BallsInPlay(1);
        // The drain itself starts the sequence: kDrainSeen is expected before any update has run.
        mTable->OnBallDrained(mTable->mBalls[0]);
        BallsInPlay(0);
        EXPECT_EQ(mTable->mGoalProgress[5], CPBTableYellowmere::kDrainSeen);
        Row(kGoal5First);
        Frames(1);
        EXPECT_EQ(mTable->mGoalProgress[5], CPBTableYellowmere::kDrainFirstShown);
        Row({});
        // The ball is in play for a single update and gone again before the second display. Goal 5
        // must still fail, so the sequence has to be dropped in that update and not judged by the
        // ball count at the end.
        if (c.servedBetween) BallsInPlay(1);
        Frames(1);
        BallsInPlay(0);
        Row(kGoal5Second);
        Frames(1);
        EXPECT_EQ(HasGoal(5), c.recorded) << c.servedBetween;
        Row({});
    }
    // The trough's eject ends the sequence.
    ForgetGoals();
    mTable->OnBallDrained(nullptr);
    // Uses the table's own trough solenoid number, so the check holds if that number changes.
    mTable->OnSolenoid(mTable->mTroughEjectSolenoid, 1);
    EXPECT_EQ(mTable->mGoalProgress[5], CPBTableYellowmere::kDrainIdle);
}

TEST_F(YellowmereTest, TheSpecialSolenoidLinesMoveBothDivertersOrNeither) {
    PBObjects_Register();
    // The two diverters are extra toys in the loaded definition; mDiverters needs both of them.
    ASSERT_EQ(LoadClass(SmokeToy("DiverterA", "") + SmokeToy("DiverterB", "")), 1) << mTrace.Text();
    ASSERT_NE(EmuHW.SolenoidBankHook[2], nullptr);
    EmuHW.SolenoidBankHook[2](0x30);
    EXPECT_EQ(T()->mDiverters.Set(true, false), 1);
    // With one diverter missing, Set must report 0 rather than move the other alone.
    T()->mDiverters.b = nullptr;
    EXPECT_EQ(T()->mDiverters.Set(true, true), 0);
}

TEST_F(YellowmereTest, SoundRowsTiltWordsAndTheCameraBall) {
    Play();
    for (int command : {390, 462, 467}) EXPECT_EQ(Emu_GetCommandChannel(command), 0) << command;
    EXPECT_EQ(RomTable_SoundRow(145)->DuckPercent, 100);
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    EXPECT_EQ(mTable->mTroughEjectInterval, 500);
    // The same four words count as a tilt from position 1 or position 10. From position 0, as in
    // the row after the loop, they do not.
    for (const auto& tilt :
         {std::vector<uint16_t>{0, 0x2201, 0x2209, 0x0038, 0x2201},
          std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201}}) {
        Row(tilt);
        EXPECT_EQ(T()->ShowsState(kRomStateTilt), 1);
    }
    Row({0x2201, 0x2209, 0x0038, 0x2201});
    EXPECT_EQ(T()->ShowsState(kRomStateTilt), 0);
    // One held ball is enough to keep the ball followed last.
    BallsInPlay(0);
    // -2 is the answer with no ball in play or held. Ball 0 is then followed; once it is gone and
    // only ball 1 is held, the answer stays 0, the last ball followed, and does not change to 1.
    EXPECT_EQ(mTable->GetTrackedBall(), -2);
    mTable->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    mTable->mBalls[0]->mState = kPBBallNone;
    mTable->mBalls[1]->mState = kPBBallTrapping;
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    EXPECT_NE(TableClasses_Find("CPBTableYellowmere"), nullptr);
}

} // namespace yellowmere_test
