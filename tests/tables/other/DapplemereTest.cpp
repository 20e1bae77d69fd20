// Dapplemere (7, System 11): the indicator of the lamp the machine flashes, the multiball flag,
// command 64 by the music, the goals of rows, balls and held lamps, the initials on row 1, the
// port-fed flashers and the lamps above 127, and the light-sequence toy.

#include "OtherRig.h"

#include "boards/Sys11Adapters.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBLamp.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Dapplemere.h"

#include <vector>

namespace dapplemere_test {

// Drives the Dapplemere table through a scripted machine: the tests write lamps, display rows,
// ball counts and sound channels, run updates, then read the table's fields and goals. An update
// is 16 ms, so the frame counts sit just on either side of the table's time limits. Lamp input
// goes through Blink, which flips whatever state EMUIO holds, so no call depends on how an earlier
// one left the lamp. The light-sequence toy has its own fixture further down, which steps one toy
// and writes solenoid bits directly.
class DapplemereTest : public other_rig::OtherRigTest<CPBTableDapplemere> {
protected:
    // Lamp n changes state every `every` updates, `changes` times.
    void Blink(int lamp, int changes, int every) {
        for (int i = 0; i < changes; ++i) {
            SetLamp(lamp, !IsOn(lamp));
            Frames(every);
        }
    }
    // Lamps are packed eight to a byte, low bit first: lamp 61 is byte 7, bit 5.
    static bool IsOn(int lamp) { return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1; }
};

TEST_F(DapplemereTest, TheIndicatorShowsTheLampFlashedEightTimesUntilAllSevenFlashOrThePause) {
    Play();
    EXPECT_EQ(T()->mFlashingLamp, -1) << "a new game";
    // Seven changes 960 ms apart are one short. The single change after them comes within the same
    // gap and makes the eighth, and the indicator then holds the lamp number less one.
    Blink(3, 7, 60);
    EXPECT_EQ(T()->mFlashingLamp, -1);
    Blink(3, 1, 1);
    EXPECT_EQ(T()->mFlashingLamp, 2);
    Frames(200); // it stays after the lamp stops
    EXPECT_EQ(T()->mFlashingLamp, 2);
    // At 61 updates the gap is 976 ms, against the 960 ms that still counted above, so eight
    // changes never add up.
    Blink(5, 8, 61); // too slow: its count starts again
    EXPECT_EQ(T()->mFlashingLamp, 2);
    for (int i = 0; i < 8; ++i) {
        // All seven lamps change in the same update, so they reach eight changes together and no
        // single lamp stands out.
        for (int lamp = 1; lamp <= 7; ++lamp) SetLamp(lamp, !IsOn(lamp));
        Frames(2);
    }
    EXPECT_EQ(T()->mFlashingLamp, -1) << "all seven";
    Blink(6, 8, 1);
    // 70 updates are 1,120 ms, longer than the gap that restarts a count, so the indicator
    // outlives the flashing.
    Frames(70);
    EXPECT_EQ(T()->mFlashingLamp, 5);
    // One paused update is enough to clear the indicator. The flag is a global, so it goes back to
    // 0 before the check.
    gGamePaused = 1;
    Frames(1);
    gGamePaused = 0;
    EXPECT_EQ(T()->mFlashingLamp, -1);
}

TEST_F(DapplemereTest, GoalsFromRowsBallsAndLampsHeldMoreThanTwoAndAHalfSeconds) {
    balls = 4;
    Play();
    Row({0, 0, 0, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877, 0, 0x2A0F, 0x0877, 0x0038, 0x0038});
    // A single character on row 1 withholds goal 1 although row 0 already shows its text; blanking
    // row 1 then gives it.
    Row({0x003F}, 1);
    Frames(1);
    EXPECT_FALSE(HasGoal(1)) << "row 1 not blank";
    Row({}, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    Row({});
    BallsInPlay(4);
    Frames(1);
    EXPECT_FALSE(HasGoal(2));
    BallsInPlay(3);
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    for (int lamp = 57; lamp <= 61; ++lamp) SetLamp(lamp, true);
    // 156 updates are 2,496 ms, just under the limit; one more makes 2,512 ms.
    Frames(156);
    EXPECT_FALSE(HasGoal(8));
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    // The multiball flag: no followed ball, the delay frozen, cleared by a drain to two balls.
    EXPECT_EQ(T()->mMultiball, 1);
    EXPECT_EQ(mTable->GetTrackedBall(), -1);
    // The value 5 is a marker: the call returns the full delay length but must leave the running
    // delay untouched.
    mTable->mMultiballCameraDelay = 5;
    EXPECT_EQ(mTable->SetMultiballCameraDelay(1), mTable->mMultiballCameraDelayLength);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 5);
    BallsInPlay(2);
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mMultiball, 0);
    // Initials on row 1 alone, never cleared by row 1 going blank.
    Row({0, 0x083D, 0x1873, 0x0877, 0x1136, 0x220F, 0, 0x0039, 0x0876, 0x0877, 0x0536, 0x0873, 0x2209, 0x003F,
         0x1136},
        1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row({}, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
}

TEST_F(DapplemereTest, CommandSixtyFourFollowsTheMusicOnChannelThree) {
    Play();
    struct Case {
        int music, stopped, answer;
    };
    // The music on channel 3 picks the answer: 3 gives 17, while 13 and 30 answer with themselves.
    // The last case repeats music 3 on a stopped channel and gets 0.
    const Case cases[] = {{3, 0, 17}, {1, 0, 12}, {21, 0, 15}, {13, 0, 13}, {30, 0, 30}, {3, 1, 0}};
    for (const Case& c : cases) {
        Emu_SoundChannels[3].Command = c.music;
        Emu_SoundChannels[3].Stopped = c.stopped;
        EXPECT_EQ(mTable->FilterSoundCommand(64), c.answer) << c.music << "/" << c.stopped;
    }
    EXPECT_EQ(mTable->FilterSoundCommand(65), 65);
}

TEST_F(DapplemereTest, TheFlashersOfTheSolenoidPortFollowItsLinesAndLampsAbove127StayAsTheyAre) {
    Play();
    mTable->mInvertedFlashers[10] = 1;
    mTable->mInvertedFlashers[15] = 1;
    // Both flashers start half lit with the same inversion, so moving opposite ways can only come
    // from the two port bits, which differ.
    mTable->mFlasherLevels[10] = mTable->mFlasherLevels[15] = 0.5f;
    mTable->mLampLevels[130] = 0.25f;
    Sys11_PortHookBitA = 0;
    Sys11_PortHookBitB = 1;
    mTable->UpdateLightLevels();
    EXPECT_GT(mTable->mFlasherLevels[10], 0.5f);
    EXPECT_LT(mTable->mFlasherLevels[15], 0.5f);
    EXPECT_FLOAT_EQ(mTable->mLampLevels[130], 0.25f);
    EXPECT_NE(TableClasses_Find("CPBTableDapplemere"), nullptr);
}

class DapplemereToyTest : public ext_toy_fixture::ExtToyTest<CPBTableDapplemere> {
protected:
    // Changes one bit and keeps its neighbours: solenoid 34 is byte 4, bit 2.
    static void Solenoid(int n, bool on) {
        if (on)
            EMUIO.Solenoids[n / 8] = uint8_t(EMUIO.Solenoids[n / 8] | (1u << (n % 8)));
        else
            EMUIO.Solenoids[n / 8] = uint8_t(EMUIO.Solenoids[n / 8] & ~(1u << (n % 8)));
    }
};

TEST_F(DapplemereToyTest, TheLightSequenceShowsItsSolenoidAfterItsOffDelayAndTheMachinesModes) {
    CPBUnique* toy = Toy("Lights", kCBDapplemereLightSequence, {4});
    auto* s = PBUnique_State<DapplemereLightState>(toy);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->lamp, nullptr);
    Updates(toy, 1);
    EXPECT_EQ(s->mode, 1);
    EXPECT_EQ(table->mLighting.uniqueStates[6], 1);
    toy->onSolenoid(toy, 1, 0);
    Updates(toy, 1);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(table->mLighting.uniqueStates[11], 0);
    toy->onSolenoid(toy, 0, 0);
    Updates(toy, 6); // 96 ms of the 100 ms off-delay
    EXPECT_EQ(s->mode, 0);
    // The seventh update brings the time to 112 ms and ends the delay. The mode is read one update
    // later.
    Updates(toy, 1);
    EXPECT_EQ(s->active, 0);
    Updates(toy, 1);
    EXPECT_EQ(s->mode, 1);
    struct Case {
        int solenoid, mode, light;
    };
    for (const Case& c : {Case{32, 2, 0}, Case{34, 4, 2}, Case{35, 5, 4}}) {
        Solenoid(c.solenoid, true);
        Updates(toy, 1);
        EXPECT_EQ(s->mode, c.mode);
        EXPECT_EQ(s->lamp->state, c.mode);
        EXPECT_EQ(table->mLighting.uniqueStates[c.light + 1], 1);
        // Switched off before the next case, so that one solenoid at a time decides the mode.
        Solenoid(c.solenoid, false);
    }
    toy->onReset(toy, 2);
    EXPECT_EQ(s->mode, 0);
}

} // namespace dapplemere_test
