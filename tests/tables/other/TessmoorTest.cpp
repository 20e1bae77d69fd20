// Tessmoor (57, System 11): the game over from commands 78 and 203, the music resumed after jingle
// 163, command 10 by the music, the motor sound of solenoid 14, the goals of switch 49, the clock
// and lamp 8, the initials texts, the warp trap, the clock on the solenoid port and the metal plate.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/BallActors.h"
#include "objects/CPBTrap.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableSmoke.h"
#include "table/TableSound.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Tessmoor.h"
#include "table/TableLoadReason.h"

#include <vector>

namespace tessmoor_test {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Checks how the table class turns sound commands, display rows, switches, lamps and solenoids
// into machine flags, replayed music and goals, and how its clock and metal plate move. Most tests
// load the warp trap, its target location and the clock, start a game, feed inputs and step a
// counted number of updates, since many rules are time windows that open with one input and close
// with another or run out. The toy tests call the hooks of one object directly. Resource sounds
// are collected in this list, which is shared between tests and must be cleared before it is
// counted.
inline std::vector<RSID> gPlayed;
// Takes the place of the resource player while installed through TableSound_SetResourcePlayer, so
// that sounds can be counted instead of heard.
inline int Record(RSID rsid, uint32_t) {
    gPlayed.push_back(rsid);
    return 1;
}

class TessmoorTest : public other_rig::OtherRigTest<CPBTableTessmoor> {
protected:
    // The trap and the warp location get different positions, so that a test can tell which of the
    // two a ball leaves from. The clock is there for the solenoid port.
    static std::string Rows() {
        return SmokeObject("Trap_Teleport", "PB_OBJECTTYPE_TRAP", "Pos, 100, 200, 30\n") +
               SmokeObject("BallWarpLocation", "PB_OBJECTTYPE_TRAP", "Pos, -400, 900, 50\n") +
               SmokeToy("Clock", kCBTessmoorClock);
    }
    // The class on the playfield's own object classes (the warp trap is a real one).
    void PlayHere() {
        ASSERT_EQ(LoadWithRealBalls(3, Rows()), 1) << mTrace.Text();
        UseTimeline();
        StartGame();
    }
    static int MotorSounds() { return int(std::count(gPlayed.begin(), gPlayed.end(), RSID(0x0FF80000))); }
    // The clock's lines written through the solenoid port until its counter is there (forward).
    static void ClockTo(int counter) {
        static const int lines[4] = {0x00, 0x40, 0xC0, 0x80}; // phases 0 to 3 on bits 6 and 7
        CPBUnique* clock = dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("Clock"));
        auto* s = PBUnique_State<TessmoorClockState>(clock);
        for (int i = 0; s && s->motor.position != counter && i < 400; ++i)
            TessmoorSolenoidPortHook(lines[(s->motor.phase + 1) % 4]);
    }
};

// Only the trap is defined here. The load has to fail and name the absent object, not start a
// table whose trap has nowhere to send its balls.
TEST_F(TessmoorTest, TheInitNeedsTheWarpLocation) {
    EXPECT_EQ(LoadWithRealBalls(3, SmokeObject("Trap_Teleport", "PB_OBJECTTYPE_TRAP")), 0);
    EXPECT_NE(std::string(TableLoad_Reason())
                  .find("its definition has no object \"BallWarpLocation\", which its table "
                        "class's start needs"),
              std::string::npos)
        << TableLoad_Reason();
}

TEST_F(TessmoorTest, TheTrapsBallsLeaveFromTheWarpLocation) {
    PlayHere();
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("Trap_Teleport"));
    ASSERT_NE(trap, nullptr);
    // The hold point is the position of BallWarpLocation, not the trap's own 100, 200, 30.
    const CVector3 at = trap->HoldPoint();
    EXPECT_FLOAT_EQ(at.x, -400.0f);
    EXPECT_FLOAT_EQ(at.y, 900.0f);
    EXPECT_FLOAT_EQ(at.z, 50.0f);
    EXPECT_NE(TableClasses_Find("CPBTableTessmoor"), nullptr);
}

TEST_F(TessmoorTest, CommandTwoHundredThreeEndsTheGameOnlyRightAfterSeventyEight) {
    PlayHere();
    struct Case {
        int frames;  // updates between 78 and 203
        int between; // a command between them (0 none)
        bool over;
    };
    // At 16 ms an update, 62 updates are 992 ms and 63 are 1008, so the window closes at about one
    // second. Any wait inside it is fine, but command 5 in between closes it after a single
    // update.
    for (const Case& c : {Case{0, 0, true}, Case{62, 0, true}, Case{63, 0, false}, Case{1, 5, false}}) {
        EmuHW.MachineGameOver = 0;
        mTable->OnSoundCommand(78);
        Frames(c.frames);
        if (c.between) mTable->OnSoundCommand(c.between);
        mTable->OnSoundCommand(203);
        EXPECT_EQ(EmuHW.MachineGameOver, c.over ? 1 : 0) << c.frames << "/" << c.between;
        // The window is 0 after 203 in each case, so a second 203 could not end a game on the same
        // 78.
        EXPECT_EQ(T()->mGameOverWindowMs, 0);
    }
    EmuHW.MachineEnterInitials = 1;
    // Command 4 ends the entry of initials. The display text below must then set the flag again by
    // itself.
    mTable->OnSoundCommand(4);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // The initials of any of the four players; the tilt on row 0.
    Row({0x0873, 0x0038, 0x0877, 0x2500, 0x0079, 0x1873, 0, 0x084F, 0, 0, 0, 0x0008, 0x0008, 0x0008});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row({0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201});
    Frames(1);
    EXPECT_EQ(gTilted, 1);
}

TEST_F(TessmoorTest, TheJingleResumesTheMusicAndCommandTenIsNeverPlayedAsTen) {
    PlayHere();
    // Command 163 takes over channel 3, so the filter remembers the music found there before it
    // plays.
    SetChannel(3, 40);
    EXPECT_EQ(mTable->FilterSoundCommand(163), 163);
    EXPECT_EQ(gTessmoor.rememberedMusic, 40);
    // With the jingle itself now in channel 3, the next command brings the remembered music back
    // and is still played under its own number.
    SetChannel(3, 163);
    EXPECT_EQ(mTable->FilterSoundCommand(170), 170);
    EXPECT_EQ(RomTable_NewestCommand(), 40) << "the music played again";
    // With nothing in channel 3 the jingle stores 0, which replaces the old 40 so that outdated
    // music is not resumed later.
    SetChannel(3, 0);
    mTable->FilterSoundCommand(163);
    EXPECT_EQ(gTessmoor.rememberedMusic, 0);
    for (int music : {6, 0, 5}) {
        SetChannel(3, music);
        // Music 6 turns command 10 into 8. Other music, and silence, turn it into 7.
        EXPECT_EQ(mTable->FilterSoundCommand(10), music == 6 ? 8 : 7) << music;
    }
    gTessmoor.rememberedMusic = 9;
    ForgetGoals();
    EXPECT_EQ(gTessmoor.rememberedMusic, 0);
}

TEST_F(TessmoorTest, SolenoidFourteenPlaysTheMotorOnceASecondAndTwentyUpdatesAfterItGoesOff) {
    PlayHere();
    gPlayed.clear();
    TableSound_SetResourcePlayer(Record);
    mTable->OnSolenoid(14, 1);
    // The second call falls inside the hold-off started by the first, so it adds no sound.
    mTable->OnSolenoid(14, 1);
    EXPECT_EQ(MotorSounds(), 1);
    mTable->OnSolenoid(14, 0);
    Frames(19);
    EXPECT_EQ(MotorSounds(), 1);
    Frames(1);
    // The release is heard on the 20th update after the solenoid goes off, and it starts the
    // hold-off anew, so switching on right after it stays silent.
    EXPECT_EQ(MotorSounds(), 2);
    mTable->OnSolenoid(14, 1);
    EXPECT_EQ(MotorSounds(), 2) << "the release set the hold-off again";
    // Removes the recorder, so that later tests do not go on filling the list.
    TableSound_SetResourcePlayer(nullptr);
}

TEST_F(TessmoorTest, GoalsOfSwitch49TheClockHandAndLampEight) {
    PlayHere();
    // Command 82 has to follow switch 49 within about one second: 62 updates are 992 ms, 63 are
    // 1008. The goals are cleared on each pass so that the first result does not carry over.
    for (int frames : {62, 63}) {
        ForgetGoals();
        mTable->SetSwitch(49, 1);
        Frames(frames);
        mTable->OnSoundCommand(82);
        EXPECT_EQ(HasGoal(0), frames == 62) << frames;
    }
    // The clock's index switch closes from 99 and opens at 0; the hand at 115.2 degrees holds goal 1.
    ClockTo(98);
    EXPECT_EQ(Emu_GetSwitch(59), 0);
    ClockTo(99);
    EXPECT_EQ(Emu_GetSwitch(59), 1);
    // 64 steps of 1.8 degrees make 115.2. No line is written after this, so the hand stands still
    // while the updates are counted.
    ClockTo(64);
    EXPECT_NEAR(T()->ClockAngle(), 115.2f, 1e-3);
    Frames(60);
    EXPECT_FALSE(HasGoal(1));
    Frames(1);
    EXPECT_TRUE(HasGoal(1)) << "the 61st update";
    ClockTo(0);
    EXPECT_EQ(Emu_GetSwitch(59), 0);
    SetLamp(8, true);
    // Lamp 8 has to stay lit for more than 150 updates: the 150th does not record the goal, the
    // 151st does.
    Frames(150);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

class TessmoorToyTest : public ext_toy_fixture::ExtToyTest<CPBTableTessmoor> {};

TEST_F(TessmoorToyTest, TheClockStartsAtElevenAndGoesBackThereOnMachineResets) {
    CPBUnique* clock = Toy("Clock", kCBTessmoorClock);
    auto* s = PBUnique_State<TessmoorClockState>(clock);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->motor.position, 11);
    EXPECT_NEAR(s->angle, 19.8f, 1e-4);
    // The model turns the other way and is offset by 8 degrees: the angle 11 x 1.8 = 19.8 becomes
    // -(19.8 + 8) = -27.8.
    EXPECT_NEAR(Rotation(clock).y, -27.8f, 1e-4);
    TessmoorClock_Drive(s, 0, 0); // 3 to 0: forward
    EXPECT_EQ(s->motor.position, 12);
    EXPECT_NEAR(Rotation(clock).y, -(12 * 1.8f + 8.0f), 1e-4);
    // The second argument tells the resets apart: 0 is a new game and leaves the hand at 12, 2 is
    // a machine reset and puts it back at 11.
    clock->onReset(clock, 0);
    EXPECT_EQ(s->motor.position, 12) << "a new game leaves it";
    clock->onReset(clock, 2);
    EXPECT_EQ(s->motor.position, 11);
}

TEST_F(TessmoorToyTest, TheMetalPlateFiresEveryBallOfItsTrapAndRestsAfterItsDelay) {
    auto* trap = dynamic_cast<CPBTrap*>(field->Make(physics_playfield::Def(PB_OBJECTTYPE_TRAP, "Lock")));
    ASSERT_NE(trap, nullptr);
    // The two models and the trap exist before the plate, because the plate finds them by name
    // when it is made.
    MakeToy("Rest", "", {}, {});
    MakeToy("Raised", "", {}, {});
    CPBUnique* plate = ToyWith("Plate", kCBTessmoorMetalPlate, {100}, {"Rest", "Raised", "Lock"});
    auto* s = PBUnique_State<TessmoorPlateState>(plate);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(PBActor_IsVisible(s->resting));
    EXPECT_FALSE(PBActor_IsVisible(s->raised));
    plate->onSolenoid(plate, 1, 0);
    EXPECT_EQ(s->fireMs, 0) << "an empty trap fires nothing";
    CPBBall* ball = BallInPlay();
    trap->TrapBall(ball);
    plate->onSolenoid(plate, 1, 0);
    EXPECT_EQ(s->ballsLeft, 1);
    // The solenoid only starts a delay. After 31 updates, 496 ms, nothing has moved; the 32nd, at
    // 512 ms, raises the plate and frees the ball.
    Updates(plate, 31); // 496 ms
    EXPECT_FALSE(PBActor_IsVisible(s->raised));
    Updates(plate, 1);
    EXPECT_TRUE(PBActor_IsVisible(s->raised));
    EXPECT_EQ(trap->IsHoldingBall(), 0) << "fired";
    EXPECT_EQ(s->restMs, 100);
    // The rest delay is the plate's first parameter, 100 ms. Six updates are 96 ms, so the
    // seventh, at 112, puts the plate back.
    Updates(plate, 7);
    EXPECT_TRUE(PBActor_IsVisible(s->resting));
    EXPECT_FALSE(PBActor_IsVisible(s->raised));
}

} // namespace tessmoor_test
