// Heatherwick: the goals from texts, a lamp, the SUPER picture, the combo window and sound
// commands; the follower's initials; the hold zone, the camera's ball and the drained count; the
// sound rows; the conveyor (carrying, a second ball, a reset) and the slalom.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "objects/CPBLamp.h"
#include "platform/FrameTiming.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Heatherwick.h"

#include <cmath>
#include <cstring>

namespace heatherwick_test {

using gottlieb_rig::Lamp;

class HeatherwickTest : public rom_table_rig::RomRigTest<CPBTableHeatherwick> {
protected:
    static void Text(uint32_t address, const char* text) {
        std::memcpy(&GSys3Dmd_Memory[address], text, std::strlen(text));
    }
    static void Blank() { std::memset(&GSys3Dmd_Memory[0x26E], ' ', 0x60); }
    void Forget() {
        ForgetGoals();
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        GSys3Dmd_Memory[0x392] = GSys3Dmd_Memory[0x3B4] = 0;
    }
};

TEST_F(HeatherwickTest, TextsLampPictureComboAndSoundsAwardTheGoals) {
    gottlieb_rig::UsePlayfieldObjects();
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 600);
    EXPECT_EQ(mTable->mAddPlayersTimer, 840);
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    struct TextCase {
        const char* line1;
        const char* line2;
        const char* line3;
        uint32_t goals;
    };
    for (const TextCase& c : {TextCase{"", "Pump Shot", "5,000,000", 1u << 2}, TextCase{"", "Pump Shot", "", 0},
                              TextCase{"STROBING SHOTS = 20", "SPECIAL", "", 1u << 8},
                              TextCase{"Course Bonus", "", "", 1u << 3},
                              TextCase{"", "3 Gates hit", "50,000,000", 1u << 5}}) {
        Forget();
        Blank();
        Text(0x26E, c.line1);
        Text(0x28E, c.line2);
        Text(0x2AE, c.line3);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goals) << c.line1 << c.line2;
    }
    Blank();
    Forget();
    Lamp(0, true);
    Frames(1);
    EXPECT_EQ(GoalMask(), 1u << 4);

    // Goal 9: the SUPER picture with display RAM 0x3B4 at 3 or more.
    const uint8_t* super = T()->PictureData(0);
    for (uint8_t value : {2, 3}) {
        Forget();
        GSys3Dmd_Memory[0x3B4] = value;
        timeline.Dots(timeline.Frame(), std::vector<uint8_t>(super, super + DMD_REFERENCE_SIZE));
        Frames(2);
        EXPECT_EQ(HasGoal(9), value == 3);
        DarkDisplay(timeline.Frame());
        Frames(1);
    }

    // The combo: 113 under lamp 52 opens the window (615 updates' worth of ms); 115 counts only
    // once the lamp was dark at the last update, with display RAM 0x392 at 3 or more.
    Forget();
    GSys3Dmd_Memory[0x392] = 3;
    mTable->SetSwitch(113, 1);
    EXPECT_EQ(T()->mComboTimer, 0) << "lamp 52 dark: no window";
    Lamp(51, true);
    mTable->SetSwitch(113, 1);
    EXPECT_EQ(T()->mComboTimer, int32_t(float(gFrameTimeMs) * 10.25f * 60.0f));
    Frames(1);
    mTable->SetSwitch(115, 1);
    EXPECT_FALSE(HasGoal(7)) << "the lamp still lit";
    Lamp(51, false);
    Frames(1);
    mTable->SetSwitch(115, 1);
    EXPECT_TRUE(HasGoal(7));
    Forget();
    T()->mComboTimer = 2 * gFrameTimeMs;
    Frames(2);
    EXPECT_EQ(T()->mComboTimer, 0);
    GSys3Dmd_Memory[0x392] = 3;
    mTable->SetSwitch(115, 1);
    EXPECT_FALSE(HasGoal(7)) << "the window ran out";

    // Sound commands: 112 always; 113, 116 and 18 with an active ball (18 with 0x3B4 at 3).
    struct Sound {
        int command;
        bool active;
        uint8_t ram;
        int goal;
        bool recorded;
    };
    for (const Sound& c : {Sound{112, false, 0, 0, true}, Sound{113, false, 0, 1, false}, Sound{113, true, 0, 1, true},
                           Sound{116, false, 0, 6, false}, Sound{116, true, 0, 6, true},
                           Sound{18, true, 2, 9, false}, Sound{18, true, 3, 9, true}}) {
        Forget();
        GSys3Dmd_Memory[0x3B4] = c.ram;
        for (int i = 0; i < mTable->mBallCount; ++i)
            mTable->mBalls[i]->mState = i == 0 && c.active ? kPBBallInPlay : kPBBallNone;
        mTable->OnSoundCommand(c.command);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.command << " " << c.active;
    }
}

TEST_F(HeatherwickTest, TheFollowerTheHoldZoneTheCountsAndTheSoundRows) {
    gottlieb_rig::UsePlayfieldObjects();
    balls = 4;
    Play();
    auto* fourth = dynamic_cast<CPBBall*>(mTable->mBalls[3]);
    ASSERT_NE(fourth, nullptr);
    EXPECT_FLOAT_EQ(fourth->GetPosition().z, 72.0f);
    EXPECT_EQ(fourth->mState, kPBBallInPlay);
    EXPECT_EQ(Emu_GetSwitch(24), 1);

    // The initials entry holds while "HIGH GAME TO DATE" stands on the second line.
    gGameRunning = 1;
    Blank();
    Text(0x26E, "Enter Initials");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Blank();
    Text(0x28E, "HIGH GAME TO DATE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Blank();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);

    // The hold zone: a ball inside floats; outside gravity and the standard contacts return.
    const CVector3 zone = {758, 2592, 516};
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ball->mState = kPBBallInPlay;
    ball->SetPosition(zone.x + 200, zone.y, zone.z);
    Frames(1);
    EXPECT_EQ(ball->mGravityOff, 1);
    EXPECT_EQ(ball->mNotWatchable, 1);
    EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.001f);
    ball->SetPosition(zone.x + 248, zone.y, zone.z);
    Frames(1);
    EXPECT_EQ(ball->mGravityOff, 0);
    EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.5f);

    struct Case {
        int states[4];
        int zoned; // the slot in the hold zone, -1 none
        int tracked;
    };
    for (const Case& c : {Case{{1, 1, 0, 0}, 1, 0}, Case{{1, 1, 0, 0}, -1, -1}, Case{{0, 1, 0, 0}, 1, -1},
                          Case{{0, 0, 0, 0}, -1, -2}, Case{{0, 1, 0, 0}, -1, 1}}) {
        for (int i = 0; i < 4; ++i) {
            mTable->mBalls[i]->mState = c.states[i];
            const bool in = i == c.zoned;
            mTable->mBalls[i]->SetPosition(in ? zone.x : 0.0f, in ? zone.y : 100.0f * float(i), in ? zone.z : 0.0f);
        }
        EXPECT_EQ(mTable->GetTrackedBall(), c.tracked) << c.zoned;
    }
    // A ball in the outhole empties the count.
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = i < 3 ? kPBBallInPlay : kPBBallNone;
    EXPECT_EQ(mTable->CountBallsInPlay(), 3);
    CPBBallDrainOld outhole;
    outhole.mHeld[0] = fourth;
    outhole.mHeldCount = 1;
    T()->mBallDrain = &outhole;
    EXPECT_EQ(mTable->CountBallsInPlay(), 0);
    T()->mBallDrain = nullptr;

    mTable->ResetObjects(2);
    struct Row {
        int command;
        uint32_t next;
        int nextCommand;
    };
    for (const Row& r : {Row{251, 0, 253}, Row{253, RomTable_SoundRow(253)->NextSample, 256}, Row{254, 0, 253}}) {
        EXPECT_EQ(RomTable_SoundRow(r.command)->NextSample, r.next) << r.command;
        EXPECT_EQ(RomTable_SoundRow(r.command)->Loop, 0);
        EXPECT_EQ(RomTable_SoundRow(r.command)->NextCommand, r.nextCommand);
    }
}

// ---- The toys ----

class HeatherwickToysTest : public ext_toy_fixture::ExtToyTest<CPBTableHeatherwick> {};

TEST_F(HeatherwickToysTest, TheConveyorCarriesOneBallAtATimeAndAResetLetsItGo) {
    Toy("BeltA", nullptr);
    Toy("BeltB", nullptr);
    Toy("PointA", nullptr, {}, nullptr, {100, 0, 10});
    Toy("PointB", nullptr, {}, nullptr, {100, 400, 210});
    CPBUnique* conveyor = ToyWith("Conveyor", kCBHeatherwickConveyor, {0.004f, 0.25f, 30},
                                  {"BeltA", "BeltB", "PointA", "PointB"});
    CPBBall* ball = BallInPlay();
    CPBBall* second = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<heatherwick::ConveyorState>(conveyor);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(conveyor->onSolenoid(conveyor, 1, 5), 0) << "the motor has no default handling";

    // Caught at phase 0.2: it waits until the phase lands in the next bucket window, [0.222, 0.227).
    s->phase = 0.2f;
    Touch(conveyor, ball, {5, 5, 0});
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_FLOAT_EQ(ball->GetPosition().y, 0.0f);
    Updates(conveyor, 5);
    EXPECT_EQ(s->carrying, 0);
    Updates(conveyor, 1);
    EXPECT_EQ(s->carrying, 1) << "phase 0.224";
    EXPECT_FLOAT_EQ(ball->GetPosition().y, 0.0f) << "it moves from the next update on";
    EXPECT_FLOAT_EQ(s->beltB->mUVOffsetU, s->phase);
    EXPECT_FLOAT_EQ(s->beltA->mUVOffsetU, -s->phase);

    // A second ball touching the belt while it carries is not taken.
    Touch(conveyor, second, {5, 5, 0});
    EXPECT_EQ(s->ball, ball);
    EXPECT_EQ(second->mState, kPBBallInPlay);

    // Four updates of 0.25: 0.25, 0.5, 0.75, then thrown out at its place with (0, 30, 0).
    Updates(conveyor, 1);
    EXPECT_FLOAT_EQ(ball->GetPosition().y, 100.0f);
    Updates(conveyor, 2);
    EXPECT_EQ(s->ball, ball);
    Updates(conveyor, 1);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(ball->GetPosition().x, -916.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, 30.0f);

    // The motor off: the belt and a caught ball wait.
    Touch(conveyor, second, {5, 5, 0});
    conveyor->onSolenoid(conveyor, 0, 5);
    const float phase = s->phase;
    Updates(conveyor, 3);
    EXPECT_FLOAT_EQ(s->phase, phase);
    EXPECT_EQ(s->soundOn, 0);

    // A reset lets the caught ball go back into play; the belt takes the next ball again.
    gTableMenuStub.state = 66; // the coin-door screen
    conveyor->onReset(conveyor, 0);
    EXPECT_EQ(s->ball, second) << "a new game with the coin door open leaves the conveyor";
    gTableMenuStub.state = kMenuInGame;
    conveyor->onReset(conveyor, 2);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_EQ(second->mState, kPBBallInPlay);
    Touch(conveyor, ball, {5, 5, 0});
    EXPECT_EQ(s->ball, ball);
}

TEST_F(HeatherwickToysTest, TheSlalomSwingsByItsCoilsReturnsToRestAndLightsItsLamps) {
    Toy("PartA", nullptr, {}, nullptr, {100, 0, 0});
    CPBUnique* slalom = ToyWith("Slalom", kCBHeatherwickSlalom, {5, 3, -20, 30}, {"PartA"});
    field->Finish();
    auto* s = PBUnique_State<heatherwick::SlalomState>(slalom);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(slalom->onSolenoid(slalom, 1, 7), 0);
    slalom->onSolenoid(slalom, 1, 8);
    Updates(slalom, 2);
    EXPECT_FLOAT_EQ(s->angle, -10.0f) << "coil A wins";
    slalom->onSolenoid(slalom, 0, 7);
    Updates(slalom, 10);
    EXPECT_FLOAT_EQ(s->angle, 30.0f) << "coil B alone: toward the other end, not beyond";
    EXPECT_NEAR(At(s->parts[0]).x, 100.0f * std::cos(30.0 * 0.017453292), 1e-3);
    slalom->onSolenoid(slalom, 0, 8);
    s->angle = 10.0f;
    for (float expected : {7.0f, 4.0f, 1.0f, 0.0f, 0.0f}) {
        Updates(slalom, 1);
        EXPECT_FLOAT_EQ(s->angle, expected);
    }

    // Lamps 0..5 from matrix bits 34.. and 58..; 6..8 while solenoid 30 is off.
    EMUIO.Lamps[34 / 8] |= 1 << (34 % 8);
    Updates(slalom, 1);
    EXPECT_EQ(s->lamps[0]->state, 1);
    EXPECT_EQ(s->lamps[1]->state, 0);
    EXPECT_EQ(s->lamps[6]->state, 1);
    gottlieb_rig::Solenoid(30, true);
    Updates(slalom, 1);
    EXPECT_EQ(s->lamps[6]->state, 0);
    EXPECT_EQ(s->lamps[8]->state, 0);
    gottlieb_rig::Solenoid(30, false);

    slalom->onSolenoid(slalom, 1, 8);
    Updates(slalom, 1);
    gTableMenuStub.state = 66;
    slalom->onReset(slalom, 0);
    EXPECT_EQ(s->coilB, 1) << "the coin door open: no reset";
    gTableMenuStub.state = kMenuInGame;
    slalom->onReset(slalom, 1);
    EXPECT_EQ(s->coilB, 0);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);
}

} // namespace heatherwick_test
