// Hobbrenna (109, System 7): the spoken numbers and the two cycles of the speech filter, the runs
// of command 8, the goals from balls, lamps, switches and sounds, the knocker, flasher 10 on the
// port's line, tilt and game over from lamps; the diverter gate and the front gate.

#include "OtherRig.h"

#include "boards/Sys7Board.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Hobbrenna.h"

namespace hobbrenna_test {

class HobbrennaTest : public other_rig::OtherRigTest<CPBTableHobbrenna> {
protected:
    static void Ram(uint16_t address, uint8_t value) { Sys7_Board.Memory[0x1000 + address] = value; }
    static RSID Spoken() { return RomTable_SoundRow(9) ? RomTable_SoundRow(9)->Sample : 0; }
};

TEST_F(HobbrennaTest, CommandNineSpeaksTheNumberInTheMachinesRamOnceASecond) {
    Play();
    struct Case {
        uint8_t a, b, c;
        RSID sample; // 0: dropped
    };
    const Case cases[] = {
        {0x02, 0x0A, 0x10, RomRsid(0x158A, 54)}, // voice 2, 40 + 10 + 5
        {0x05, 0x21, 0xFF, RomRsid(0x158B, 88)}, // voice 3, 80 + 9 (bit 0 wins over C)
        {0x00, 0x00, 0x01, RomRsid(0x1588, 0)},  // no voice, 1
        {0x00, 0x00, 0x00, 0},                   // no number: nothing to speak
    };
    for (const Case& c : cases) {
        gHobbrennaSpeech.locked = 0;
        Ram(0x16, c.a);
        Ram(0x12, c.b);
        Ram(0x11, c.c);
        EXPECT_EQ(mTable->FilterSoundCommand(9), c.sample ? 9 : -1) << int(c.b);
        if (c.sample) {
            EXPECT_EQ(Spoken(), c.sample) << int(c.b);
        }
    }
    // A second number while one is spoken is dropped and holds the lock for another 60 updates.
    Ram(0x12, 0x04);
    ASSERT_EQ(mTable->FilterSoundCommand(9), 9);
    Frames(30);
    EXPECT_EQ(mTable->FilterSoundCommand(9), -1);
    Frames(59);
    EXPECT_EQ(mTable->FilterSoundCommand(9), -1);
    Frames(60);
    EXPECT_EQ(mTable->FilterSoundCommand(9), 9);
}

TEST_F(HobbrennaTest, CommandsThirteenAndFourteenCycleAndTheSoundRowsAreTheTables) {
    Play();
    EXPECT_EQ(Emu_GetCommandChannel(0x0D), 1);
    EXPECT_EQ(Emu_GetCommandChannel(0x0E), 3);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(mTable->FilterSoundCommand(0x0D), 0x30 + i % 32) << i;
    for (int i = 0; i < 36; ++i) EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x50 + i % 35) << i;
    EXPECT_EQ(mTable->FilterSoundCommand(0x0C), 0x0C);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x50);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x51);
    EXPECT_EQ(mTable->FilterSoundCommand(0x22), 0x22);
}

TEST_F(HobbrennaTest, RunsOfCommandEightEndAtAnotherCommandOrAfterSixtyQuietUpdates) {
    Play();
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) mTable->OnSoundCommand(8);
    };
    run(8);
    mTable->OnSoundCommand(3);
    EXPECT_EQ(GoalMask(), 0u);
    run(9);
    Frames(59);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    run(5);
    mTable->OnSoundCommand(3);
    EXPECT_TRUE(HasGoal(4));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(HasGoal(7));
        run(9);
        mTable->OnSoundCommand(1);
    }
    EXPECT_TRUE(HasGoal(7)) << "the fourth run of nine";
    ForgetGoals();
    run(9);
    mTable->OnSoundCommand(1);
    EXPECT_FALSE(HasGoal(7)) << "a new game counts the runs again";
}

TEST_F(HobbrennaTest, GoalsFromBallsLampsSwitchesAndSounds) {
    Play();
    // Balls in play from one to two: goal 2, and the third time goal 6.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(HasGoal(6));
        BallsInPlay(1);
        Frames(1);
        BallsInPlay(2);
        Frames(1);
        EXPECT_TRUE(HasGoal(2));
    }
    EXPECT_TRUE(HasGoal(6));

    // Command 0x12 within 60 updates of switches 34 to 37.
    struct Case {
        int after;
        bool recorded;
    };
    for (const Case& c : {Case{0, true}, Case{59, true}, Case{60, false}}) {
        ForgetGoals();
        mTable->SetSwitch(35, 1);
        Frames(c.after);
        mTable->OnSoundCommand(0x12);
        EXPECT_EQ(HasGoal(1), c.recorded) << c.after;
    }

    // Lamp 22 lit for more than 60 updates; switch 38 with lamp 37, switch 39 with lamp 38.
    ForgetGoals();
    SetLamp(22, true);
    Frames(60);
    EXPECT_FALSE(HasGoal(5));
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    mTable->SetSwitch(38, 1);
    EXPECT_FALSE(HasGoal(8));
    SetLamp(38, true);
    mTable->SetSwitch(39, 1);
    EXPECT_TRUE(HasGoal(8));

    // Command 9 after a ball drained with lamps 8 to 21 and 48 to 50 lit.
    for (int lamp = 8; lamp <= 21; ++lamp) SetLamp(lamp, true);
    for (int lamp : {48, 49}) SetLamp(lamp, true);
    mTable->OnBallDrained(nullptr);
    mTable->OnSoundCommand(9);
    EXPECT_FALSE(HasGoal(9)) << "lamp 50 is dark";
    SetLamp(50, true);
    mTable->OnBallDrained(nullptr);
    mTable->OnSoundCommand(9);
    EXPECT_TRUE(HasGoal(9));
}

TEST_F(HobbrennaTest, TheKnockerSoundsUntilAFifthOfASecondAfterItsRelease) {
    Play();
    mTable->OnSolenoid(15, 1);
    EXPECT_EQ(T()->mKnocker.sounding, 1);
    mTable->OnSolenoid(15, 0);
    EXPECT_EQ(T()->mKnocker.stopMs, 100);
    Frames(6);
    EXPECT_EQ(T()->mKnocker.sounding, 1);
    Frames(1);
    EXPECT_EQ(T()->mKnocker.sounding, 0);
    mTable->OnSolenoid(15, 1);
    mTable->GameOver(1);
    EXPECT_EQ(T()->mKnocker.sounding, 0) << "the game's end stops it";
}

TEST_F(HobbrennaTest, FlasherTenFollowsThePortsLineAndTheLampsTellTiltAndGameOver) {
    Play(2);
    ASSERT_NE(EmuHW.SolenoidBankHook[1], nullptr);
    EmuHW.SolenoidBankHook[1](0x04);
    EXPECT_EQ(T()->mPortFlag, 4);
    mTable->mInvertedFlashers[10] = 1;
    mTable->mFlasherLevels[10] = 0.0f;
    mTable->UpdateLightLevels();
    EXPECT_EQ(mTable->mFlasherLevels[10], 0.0f) << "the line is high";
    EmuHW.SolenoidBankHook[1](0xFB);
    mTable->UpdateLightLevels();
    EXPECT_GT(mTable->mFlasherLevels[10], 0.0f);
    // Lamp 2: tilt (the missing players are asked for); lamp 0: the machine's game over.
    timeline.Lamp(timeline.Frame(), 2, true);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(mTable->mAddPlayersRequest, 0);
    EmuHW.MachineGameOver = 0;
    timeline.Lamp(timeline.Frame(), 0, true);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

// ---- The toys ----

class HobbrennaToysTest : public ext_toy_fixture::ExtToyTest<CPBTableHobbrenna> {};

TEST_F(HobbrennaToysTest, TheDiverterSinksWhileHitClosesSwitchFortyAndLetsItsBallPastTheFrontGate) {
    CPBUnique* front = Toy("GateFront", kCBHobbrennaGateFront);
    CPBUnique* gate = Toy("Diverter", kCBHobbrennaDiverterGate, {}, "GateFront");
    MakeBall();
    MakeBall();
    auto* ball = static_cast<CPBBall*>(table->mBalls[0]);
    auto* other = static_cast<CPBBall*>(table->mBalls[1]);
    EXPECT_EQ(gate->mAffectsPhysics, 0);
    const float start = Rotation(gate).z;
    Touch(gate, ball, {0, 5, 0});
    Updates(gate, 1);
    EXPECT_FLOAT_EQ(Rotation(gate).z, start) << "a ball going up does not push it";
    for (int i = 1; i <= 3; ++i) {
        Touch(gate, ball, {0, -5, 0});
        Updates(gate, 1);
        EXPECT_FLOAT_EQ(start - Rotation(gate).z, 2.0f * float(i));
        EXPECT_FLOAT_EQ(Rotation(front).z, Rotation(gate).z) << "the two turn as one";
    }
    EXPECT_EQ(Emu_GetSwitch(40), 1);
    EXPECT_EQ(table->mGoalProgress[0], 60);
    // Back up: 0.1, 0.2, ... degrees an update.
    Updates(gate, 1);
    EXPECT_NEAR(start - Rotation(gate).z, 5.9f, 1e-4);
    Updates(gate, 1);
    EXPECT_NEAR(start - Rotation(gate).z, 5.7f, 1e-4);

    // The front gate lets the diverter's ball through for five updates, no other ball.
    Touch(front, other);
    EXPECT_EQ(front->mAffectsPhysics, 1);
    Touch(front, ball);
    EXPECT_EQ(front->mAffectsPhysics, 0);
    Updates(front, 1);
    EXPECT_EQ(front->mAffectsPhysics, 1);
    Updates(front, 4);
    Touch(front, ball);
    EXPECT_EQ(front->mAffectsPhysics, 1) << "the pass is over";
}

} // namespace hobbrenna_test
