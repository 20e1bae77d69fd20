// Ashvenna: the relay and lamp copies, the object level between games, the trough and the trapped
// ball, the ball zones, the goals, the DIP switches through the menu; its sound filter and
// two-track music; and its two toys.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys80.h"
#include "emu/core/SoundChannels.h"
#include "menus/screens/DipOptionTables.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBTrap.h"
#include "platform/CabinetSettings.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/common/LampPictureToy.h"
#include "tables/gottlieb/Ashvenna.h"

namespace ashvenna_test {

using gottlieb_rig::Lamp;
using gottlieb_rig::Solenoid;

std::vector<int> gSolenoids;

class AshvennaTest : public rom_table_rig::RomRigTest<CPBTableAshvenna> {
protected:
    void TearDown() override {
        gCabinetLibrary.solenoidEvent = nullptr;
        gExtBridgeMenuBack = nullptr;
        RomRigTest::TearDown();
    }
    CPBBall* PhysicalBall(int i) { return dynamic_cast<CPBBall*>(mTable->mBalls[i]); }
    // A ball in play at a place.
    void PutBall(int i, CVector3 at) {
        CPBBall* ball = PhysicalBall(i);
        ASSERT_NE(ball, nullptr);
        ball->mState = kPBBallInPlay;
        ball->SetPosition(at.x, at.y, at.z);
    }
};

TEST_F(AshvennaTest, TheRelayLampCopiesAndTheObjectLevelBetweenGames) {
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 270);
    EXPECT_EQ(mTable->mScoreRollsAt100M, 1);
    gCabinetLibrary.solenoidEvent = [](int32_t, int32_t solenoid, int32_t) { gSolenoids.push_back(solenoid); };
    gSolenoids.clear();
    mTable->OnSolenoid(5, 1);
    EXPECT_EQ(gSolenoids.back(), 25);
    // Lamp 12 drives the relay; lamps 1, 2, 3, 13 their solenoids; 46 and 47 light 50 and 51 when dark.
    timeline.At(0, [] {
        for (int n : {0, 12, 2, 46}) Lamp(n, true);
    });
    Frames(1);
    EXPECT_EQ(T()->mRelayOn, 1);
    EXPECT_TRUE(CPBTable::IsSolenoidOn(10)) << "lamp 2, solenoid 11";
    EXPECT_TRUE(CPBTable::IsLampOn(1)) << "lamp 1 is always lit";
    Frames(1);
    EXPECT_TRUE(CPBTable::IsSolenoidOn(9)) << "so solenoid 10 is on from the next step";
    EXPECT_FALSE(CPBTable::IsLampOn(50));
    EXPECT_TRUE(CPBTable::IsLampOn(51));
    mTable->OnSolenoid(5, 1);
    EXPECT_EQ(gSolenoids.back(), 5);
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_FLOAT_EQ(T()->mObjectLevel, 0.0f);
    // Between games (lamp 0 dark) the objects rise to full level in three frames.
    timeline.Lamp(timeline.Frame(), 0, false);
    Frames(2);
    EXPECT_NEAR(T()->mObjectLevel, 0.68f, 1e-5f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mObjectLevel, 1.0f);
    EXPECT_EQ(EMUIO.GI[0], 0);
}

// The front end's initials screen is closed once, when the machine's initials text leaves the
// display, not on every frame of play without it.
TEST_F(AshvennaTest, TheInitialsScreenClosesOnceWhenItsTextLeavesTheDisplay) {
    static int backs;
    backs = 0;
    gExtBridgeMenuBack = [] { ++backs; };
    Play();
    const auto text = GottliebSegments("ENTER INITIALS  ");
    timeline.Alpha(timeline.Frame(), 0, std::vector<uint16_t>(text.begin(), text.end()));
    Frames(3);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(backs, 0);
    timeline.Alpha(timeline.Frame(), 0, std::vector<uint16_t>(text.size(), 0));
    Frames(3);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(backs, 1);
}

TEST_F(AshvennaTest, TheTroughHoldsTwoBallsAndTrapAHoldsTheThird) {
    gottlieb_rig::UsePlayfieldObjects();
    Play(1, gottlieb_rig::ObjectRows("TrapA", "PB_OBJECTTYPE_TRAP"));
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("TrapA"));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->mRearmAfterEject, 1);
    ASSERT_EQ(mTable->ResetBalls(1), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_EQ(mTable->mTrough.RollEnabled, 1);
    EXPECT_EQ(mTable->mTrough.RollPeriod, 100);
    EXPECT_EQ(trap->GetTrappedBall(), PhysicalBall(2));
    EXPECT_EQ(mTable->ResetBalls(0), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    // A restart with a ball on the playfield takes it back: two in the trough, one in the trap.
    mTable->OnSolenoid(12, 1); // the relay passes the eject solenoid on
    mTable->mTroughEjectHoldoff = 0;
    mTable->OnSolenoid(mTable->mTroughEjectSolenoid, 1);
    ASSERT_EQ(mTable->mTrough.BallCount, 1);
    mTable->ResetObjects(2);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_EQ(PhysicalBall(0)->mState, kPBBallNone);
    EXPECT_EQ(PhysicalBall(1)->mState, kPBBallNone);
    EXPECT_EQ(trap->GetTrappedBall(), PhysicalBall(2));
}

TEST_F(AshvennaTest, BallZonesSteerTheCameraTheSteeringAndGoals3And5) {
    gottlieb_rig::UsePlayfieldObjects();
    Play();
    // Steering off in zone A, back on in its zone.
    PutBall(0, {1035, 825, -9});
    Frames(1);
    EXPECT_EQ(PhysicalBall(0)->mControlLock, 1);
    PutBall(0, {0, 0, 0});
    Frames(1);
    EXPECT_EQ(PhysicalBall(0)->mControlLock, 1) << "elsewhere unchanged";
    PutBall(0, {683, 106, -9});
    Frames(1);
    EXPECT_EQ(PhysicalBall(0)->mControlLock, 0);
    // The ball in zone E at switch 46, later in zone G: goal 3; its drain forgets it.
    PutBall(0, {964, -1299, -35});
    mTable->SetSwitch(46, 1);
    EXPECT_EQ(T()->mSwitch46Ball, PhysicalBall(0));
    PutBall(0, {1217, -1785, 25});
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    mTable->OnBallDrained(PhysicalBall(0));
    EXPECT_EQ(T()->mSwitch46Ball, nullptr);
    // Two balls in zone T: goal 5 and the camera, every frame.
    PutBall(0, {1220, -2145, 25});
    PutBall(1, {1300, -2100, 25});
    mTable->SetCameraMode(1);
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    EXPECT_EQ(mTable->mCameraMode, 9);
    // The camera switches do nothing with two balls in play, and never reach the machine.
    mTable->SetSwitch(1001, 1);
    EXPECT_EQ(T()->mCameraSwitched, 0);
}

TEST_F(AshvennaTest, LampsHeldAndSeenRecentlyAwardTheSwitchGoals) {
    Play();
    // Two active balls for 181 frames: goal 0; three balls in between restarts the count.
    for (int i = 0; i < 3; ++i) mTable->mBalls[i]->mState = i < 2 ? kPBBallInPlay : kPBBallNone;
    Frames(100);
    mTable->mBalls[2]->mState = kPBBallInPlay;
    Frames(1);
    mTable->mBalls[2]->mState = kPBBallNone;
    Frames(180);
    EXPECT_FALSE(HasGoal(0));
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    mTable->mBalls[0]->mState = mTable->mBalls[1]->mState = kPBBallNone;
    // Switch 53: lamp 42 lit for 60 frames is not enough; 61 with lamp 3 recently lit: goals 1, 7.
    Lamp(42, true);
    Lamp(3, true);
    Frames(1);
    Lamp(3, false);
    Frames(59);
    mTable->SetSwitch(53, 1);
    EXPECT_FALSE(HasGoal(1));
    Frames(1);
    mTable->SetSwitch(53, 1);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_FALSE(HasGoal(7)) << "lamp 3 was lit a second ago";
    Lamp(3, true);
    Frames(1);
    mTable->SetSwitch(53, 1);
    EXPECT_TRUE(HasGoal(7));
    // Switch 65 with lamp 41 lit within 400 ms: goal 4; after the hold nothing at all.
    Lamp(41, true);
    Frames(1);
    Lamp(41, false);
    Frames(25);
    mTable->SetSwitch(65, 1);
    EXPECT_FALSE(HasGoal(4));
    Lamp(41, true);
    Frames(1);
    Lamp(41, false);
    mTable->SetSwitch(65, 1);
    EXPECT_TRUE(HasGoal(4));
    // The 8X text, then switch 45 with lamp 39 recently lit: goal 8 - but not after a drain.
    for (int p = 0; p < 16; ++p) EMUIO.AlphaSegments[p][1] = (p % 4 == 1) ? 0x087F : (p % 4 == 2 ? 0x5500 : 0);
    Frames(1);
    EXPECT_EQ(T()->mDisplayMultiplier, 8);
    for (int p = 0; p < 16; ++p) EMUIO.AlphaSegments[p][1] = 0;
    mTable->OnBallDrained(nullptr);
    Lamp(39, true);
    Frames(1);
    mTable->SetSwitch(45, 1);
    EXPECT_FALSE(HasGoal(8));
    T()->mDisplayMultiplier = 9;
    mTable->SetSwitch(45, 1);
    EXPECT_TRUE(HasGoal(8));
    // A score of 3,000,000: goal 9; sound 12 ends the game.
    timeline.Score(timeline.Frame(), 0, 3000000);
    timeline.Sound(timeline.Frame(), 12);
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(AshvennaTest, TheDipMenuChangesTheMachinesSwitches) {
    Play();
    EXPECT_EQ(GSys80_DipReader(3), 0x40);
    const DipOptionTable* menu = DipOptionTable_Find(74);
    ASSERT_NE(menu, nullptr);
    const DipOption& special = menu->options[0];
    ASSERT_EQ(special.first, 22);
    const char* before = DipOption_ValueText(mTable, special);
    ASSERT_EQ(DipOption_Step(mTable, special), 1);
    EXPECT_STRNE(DipOption_ValueText(mTable, special), before);
    EXPECT_EQ(GSys80_DipBanks[2], 0x60) << "switch 22 is bit 5 of the third bank";
    mTable->RestartMachine(0);
    EXPECT_EQ(GSys80_DipReader(3), 0x60);
    EXPECT_EQ(mTable->GetDipSwitch(-3), 0);
}

// ---- Sound and music ----

class AshvennaSoundTest : public rom_table_rig::RomRigTest<CPBTableAshvenna> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        using table_rig::RigSample;
        for (int c : {8, 12, 1033}) sounds.SetRow(c, RigSample(c), 0, 3, -1);
        for (int c : {19, 21, 24, 150, 531, 520}) sounds.SetRow(c, RigSample(c), 0, 2);
        sounds.SetRow(40, RigSample(40), 0, 4, 0, 50);
        sounds.SetRow(41, RigSample(41), 0, 4, 0, 100);
        Play();
    }
    static int Playing(int channel) {
        return Emu_SoundChannels[channel].Stopped ? 0 : Emu_SoundChannels[channel].Command;
    }
    int Filter(int c) { return mTable->FilterSoundCommand(c); }
};

TEST_F(AshvennaSoundTest, PrefixesRotationsAndRandomReplacements) {
    GSys80_Block.LastSoundCommand = 3;
    EXPECT_EQ(Filter(29), -1);
    EXPECT_EQ(Filter(5), 259);
    EXPECT_EQ(Filter(30), -1);
    EXPECT_EQ(Filter(31), -1);
    EXPECT_EQ(Filter(6), 6) << "31 cleared the prefix";
    std::vector<int> rotated;
    for (int i = 0; i < 9; ++i) rotated.push_back(Filter(26));
    EXPECT_EQ(rotated, (std::vector<int>{794, 795, 796, 797, 798, 799, 800, 801, 794}));
    struct Case {
        int command, first, count;
    };
    for (const Case& c : {Case{524, 544, 10}, Case{529, 560, 4}, Case{530, 576, 3}, Case{534, 592, 7}})
        for (int i = 0; i < 20; ++i) {
            const int r = Filter(c.command);
            EXPECT_GE(r, c.first);
            EXPECT_LT(r, c.first + c.count);
        }
}

TEST_F(AshvennaSoundTest, ChannelTwoSoundsGiveWayToTheSpeechPlaying) {
    Emu_PlaySoundCmd(19, 2, 31);
    EXPECT_EQ(Filter(21), 0) << "21 is dropped while 19 plays";
    EXPECT_EQ(Filter(150), 150);
    Emu_PlaySoundCmd(21, 2, 31);
    EXPECT_EQ(Filter(21), 21);
    Emu_PlaySoundCmd(265, 7, 31);
    EXPECT_EQ(Filter(21), 0) << "while any channel plays 265";
    Emu_StopSoundChannel(7);
    for (int speech : {531, 520}) {
        Emu_PlaySoundCmd(speech, 2, 31);
        EXPECT_EQ(Filter(150), 0) << speech;
        EXPECT_EQ(Filter(24), 0) << speech;
    }
    EXPECT_EQ(Filter(41), 41) << "another channel's command passes";
    EXPECT_EQ(Filter(40), 0) << "a row that ducked the music partly plays on channel 2";
}

TEST_F(AshvennaSoundTest, TheTwoTracksOfTheMusicAndTheirBalance) {
    // Tune 8 plays with its companion 1032 on channel 5, the machine's track heard.
    timeline.Sound(0, 8);
    Frames(1);
    EXPECT_EQ(Playing(3), 8);
    EXPECT_EQ(Playing(5), 1032);
    EXPECT_EQ(ashvenna::gSound.musicState, 8);
    // A channel-2 sound switches to the companion; the end of any sample switches back.
    EXPECT_EQ(Filter(150), 150);
    EXPECT_EQ(ashvenna::gSound.machineMusicAudible, 0);
    EXPECT_EQ(Emu_SoundChannels[5].Volume, 31);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 0);
    ASSERT_EQ(Emu_SoundEndWatch.Callback, &CPBTableAshvenna::OnSampleEnd);
    EXPECT_EQ(Emu_SoundEndWatch.Command, -1);
    Emu_SoundEndWatch.Callback(150);
    EXPECT_EQ(ashvenna::gSound.machineMusicAudible, 1);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 31);
    EXPECT_EQ(Emu_SoundChannels[5].Volume, 0);
    // Tune 9 plays as 1033 from a start point, each of the sixteen once before any again.
    std::set<float> starts;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Filter(9), 1033);
        starts.insert(RomTable_SoundRow(1033)->StartPosition);
        EXPECT_FLOAT_EQ(RomTable_SoundRow(1034)->StartPosition, RomTable_SoundRow(1033)->StartPosition);
    }
    EXPECT_EQ(starts.size(), 16u);
    Filter(9);
    int used = 0;
    for (int32_t played : ashvenna::gSound.musicStartPlayed) used += played;
    EXPECT_EQ(used, 1) << "the list started again";
    // Command 7 stops the tune and the companion.
    Filter(7);
    EXPECT_EQ(Playing(5), 0);
}

TEST_F(AshvennaSoundTest, TheRowPatchLeavesNoRowDuckingTheMusic) {
    EXPECT_EQ(RomTable_SoundRow(40)->Channel, 2);
    EXPECT_EQ(RomTable_SoundRow(40)->DuckPercent, 0);
    EXPECT_EQ(RomTable_SoundRow(41)->Channel, 4);
    EXPECT_EQ(RomTable_SoundRow(41)->DuckPercent, 0);
    EXPECT_EQ(RomTable_SoundRow(265)->Channel, 3);
    Emu_CopySoundCommandTable();
    EXPECT_EQ(RomTable_SoundRow(40)->Channel, 2) << "again after a refill";
}

// ---- The toys ----

class AshvennaToysTest : public ext_toy_fixture::ExtToyTest<CPBTableAshvenna> {};

TEST_F(AshvennaToysTest, TheRampLampsShowTheSolenoidOverTheLamp) {
    CPBUnique* lamps = Toy("RampLamps", kCBAshvennaRampLamps);
    field->Finish();
    auto* s = PBUnique_State<LampPictureState>(lamps);
    ASSERT_NE(s, nullptr);
    Updates(lamps, 1);
    EXPECT_EQ(s->index, 0);
    Lamp(10, true);
    Updates(lamps, 1);
    EXPECT_EQ(s->index, 2);
    Solenoid(5, true);
    Updates(lamps, 1);
    EXPECT_EQ(s->index, 1);
}

TEST_F(AshvennaToysTest, TheFlipperCatchHoldsItsFlipperAtHalfTravelAndThrowsTheBall) {
    CPBBall* ball = Ball();
    ball->Activate();
    CPBFlipper* flipper = field->MakeFlipper("FlipperUpperLeft", {0, 0, 0}, -30, 60, 10, 5, true, 4);
    ASSERT_NE(flipper, nullptr);
    CPBUnique* catcher = Toy("Catch", kCBAshvennaFlipperCatch, {100, 200, 0});
    field->Finish();
    auto* s = PBUnique_State<FlipperCatchState>(catcher);
    ASSERT_EQ(s->flipper, flipper);
    // Touched while the flipper stands lower than half raised: nothing.
    flipper->mRaiseFraction = 0.4f;
    Touch(catcher, ball);
    EXPECT_EQ(s->caughtBall, nullptr);
    // Caught while raised; when the flipper has fallen to half travel the ball is thrown.
    flipper->mRaiseFraction = 0.8f;
    Touch(catcher, ball);
    EXPECT_EQ(s->caughtBall, ball);
    flipper->mState = kPBFlipperFalling;
    flipper->mRaiseFraction = 0.5f;
    Updates(catcher, 1);
    EXPECT_EQ(flipper->mState, kPBFlipperPercentHeld);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 200.0f);
    EXPECT_EQ(s->caughtBall, nullptr);
    // The next update lets the flipper fall again.
    Updates(catcher, 1);
    EXPECT_EQ(flipper->mState, kPBFlipperFalling);
}

TEST_F(AshvennaToysTest, TheFlipperCatchWithoutItsFlipperDoesNothing) {
    CPBBall* ball = Ball();
    CPBUnique* catcher = Toy("Catch", kCBAshvennaFlipperCatch, {1, 2, 3});
    field->Finish();
    auto* s = PBUnique_State<FlipperCatchState>(catcher);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flipper, nullptr);
    Touch(catcher, ball);
    Updates(catcher, 1);
    EXPECT_EQ(s->caughtBall, nullptr);
    EXPECT_FLOAT_EQ(s->catchVelocity.z, 3.0f);
}

} // namespace ashvenna_test
