// Foxendale (113, Alvin G with the dot-matrix display): goals and the camera from the display
// board's scenes, goal 0 after solenoid 30, tilt, initials and game over, the sound filter, the
// light fade on solenoid 15, the rest zone; the front gate's swing and the diverter gate.

#include "OtherRig.h"

#include "boards/AlvinG.h"
#include "emu/core/SoundChannels.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Foxendale.h"

#include <cstring>
#include <set>
#include <vector>

namespace foxendale_test {

// The fixture plays the display board's part: tests write scene bytes straight into its RAM, run
// frames so that the table reads them, then look at the goals and flags that result. Solenoids,
// switches and sound commands go to the table by direct calls.
class FoxendaleTest : public other_rig::OtherRigTest<CPBTableFoxendale> {
protected:
    // The display board's RAM outlives a test: each starts on a blank scene.
    void SetUp() override {
        OtherRigTest::SetUp();
        Scene({});
    }
    // Takes at most three bytes. All three are zeroed first, so a shorter scene ends in zeros, and
    // the two end bytes are written on every call, so an earlier case's 0x99 and 0x90 cannot
    // linger.
    static void Scene(std::vector<uint8_t> bytes, uint8_t end1 = 0, uint8_t end2 = 0) {
        std::memset(AlvinGDmd_Block.Ram + kFoxendaleScene, 0, 3);
        if (!bytes.empty()) std::memcpy(AlvinGDmd_Block.Ram + kFoxendaleScene, bytes.data(), bytes.size());
        AlvinGDmd_Block.Ram[0x7919] = end1;
        AlvinGDmd_Block.Ram[0x791A] = end2;
    }
};

TEST_F(FoxendaleTest, ScenesCompleteTheirGoalsAndSwitchTheCameraUntilSolenoidTwentyFiveOrSix) {
    Play();
    struct Case {
        std::vector<uint8_t> scene;
        uint8_t end1, end2;
        int goal; // -1: none
    };
    // Near misses stand beside the matches: A4 09 0B differs from a goal 2 scene in its last byte
    // alone, and AA 00 00 gives goal 9 only with both end bytes in place.
    const Case cases[] = {
        {{0x9E, 0x0D}, 0, 0, 5},
        {{0x9E, 0xD6}, 0, 0, 5},
        {{0xB0, 0x01}, 0, 0, 1},
        {{0xA8, 0x01}, 0, 0, 3},
        {{0xA1, 0x00}, 0, 0, 4},
        {{0xA4, 0x01, 0x02}, 0, 0, 2},
        {{0xA4, 0x09, 0x0A}, 0, 0, 2},
        {{0xA4, 0x11, 0x12}, 0, 0, 2},
        {{0xA4, 0x09, 0x0B}, 0, 0, -1},
        {{0xAA, 0x00, 0x00}, 0x99, 0x90, 9},
        {{0xAA, 0x00, 0x00}, 0x99, 0x00, -1},
        {{0xAA, 0x00, 0x01}, 0x99, 0x90, -1},
        {{0x83, 0xAA}, 0, 0, 7},
        {{0xD2, 0x01}, 0, 0, 6},
        {{0xBA, 0x05}, 0, 0, 8},
        {{0xB0, 0x02}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        Scene(c.scene, c.end1, c.end2);
        Frames(1);
        // The whole mask is compared, so a second goal from the same scene fails too: goal 5 must
        // give exactly 1 << 5 = 32.
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.scene[0]) << " " << int(c.scene[1]);
    }
    // A camera scene switches the camera once; solenoid 6 gives it back.
    ForgetGoals();
    Scene({0xAE, 0x00});
    Frames(1);
    EXPECT_EQ(T()->mCameraSwitched, 1);
    EXPECT_EQ(mTable->mCameraMode, 9);
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(T()->mCameraSwitched, 1);
    mTable->OnSolenoid(6, 1);
    EXPECT_EQ(T()->mCameraSwitched, 0);
    // Command 0x51 switches it too; a new game's goal state forgets it.
    Scene({});
    // No frame runs after the display is blanked, so the switch can come only from the command.
    mTable->OnSoundCommand(0x51);
    EXPECT_EQ(T()->mCameraSwitched, 1);
    ForgetGoals();
    EXPECT_EQ(T()->mCameraSwitched, 0);
}

TEST_F(FoxendaleTest, SceneGoalsFromFiveOnWaitForTheFirstFiveOfAnEarlierGame) {
    // With this at 0 the lock applies: 83 AA is refused while wizard1 is 0, though the same scene
    // records goal 7 in the test above.
    gTestGoals = 0;
    Play();
    struct Case {
        std::vector<uint8_t> scene;
        int goal;
        uint8_t wizard1;
        int fiveThisGame;
        bool recorded;
    };
    // Goal 1 needs no unlocking. Goal 7 needs wizard1 set and fiveThisGame at 0: in the fourth
    // case the five were reached in this very game, so it is still refused.
    const Case cases[] = {
        {{0xB0, 0x01}, 1, 0, 0, true},  {{0x83, 0xAA}, 7, 0, 0, false}, {{0x83, 0xAA}, 7, 1, 0, true},
        {{0x83, 0xAA}, 7, 1, 1, false}, {{0x9E, 0x0D}, 5, 1, 0, true},
    };
    PBTableOptionRecord* options = CPBSaveData::TableOptions(113);
    ASSERT_NE(options, nullptr);
    for (const Case& c : cases) {
        ForgetGoals();
        options->wizard1 = c.wizard1;
        gFiveGoalsThisGame = c.fiveThisGame;
        Scene(c.scene);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.goal << " " << int(c.wizard1) << c.fiveThisGame;
        Scene({});
    }
    // Both values live outside the fixture, so they are put back by hand.
    options->wizard1 = 0;
    gFiveGoalsThisGame = 0;
}

TEST_F(FoxendaleTest, GoalZeroNeedsSolenoidThirtyAndNoOtherSwitchSince) {
    Play();
    struct Case {
        int sw; // closed between solenoid 30 and the command; 0 none
        int command;
        bool recorded;
    };
    // Switches 26, 52 and 21 leave the goal armed, while 30 and 29 disarm it. Command 0x92 records
    // nothing even with no switch in between.
    const Case cases[] = {{0, 0x91, true},   {26, 0x91, true},  {52, 0xCB, true}, {21, 0x91, true},
                          {30, 0x91, false}, {29, 0xCB, false}, {0, 0x92, false}};
    for (const Case& c : cases) {
        ForgetGoals();
        mTable->OnSolenoid(30, 1);
        if (c.sw) mTable->SetSwitch(c.sw, 1);
        mTable->OnSoundCommand(c.command);
        EXPECT_EQ(HasGoal(0), c.recorded) << c.sw << " " << c.command;
        // The last case closes no switch and records nothing, so its arming could otherwise still
        // stand when 0x91 is sent after the loop.
        mTable->SetSwitch(40, 1); // disarmed for the next case
    }
    ForgetGoals();
    mTable->OnSoundCommand(0x91);
    EXPECT_FALSE(HasGoal(0)) << "never armed";
}

TEST_F(FoxendaleTest, TiltInitialsAndGameOverFromTheDisplayAndCommandTwoTwentyNine) {
    Play();
    Scene({0x99});
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Scene({0x8F});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Scene({});
    // The command passes through unchanged; the flags are checked before the next frame, so the
    // filter itself must set them. The frame after that ends the game.
    EXPECT_EQ(mTable->FilterSoundCommand(229), 229);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Frames(1);
    EXPECT_EQ(mTable->mGameState, kPBGameNone) << "the game ended";
}

TEST_F(FoxendaleTest, TheFilterVariesTheTuneFadesItAndDropsTheCallOverItsSounds) {
    Play();
    std::set<int> variants;
    // The set drops repeats, so equality asks for all three variants and no other. If the picks
    // are even and random, 60 calls miss one with a chance of about 3 x (2/3)^60, below one in a
    // billion.
    for (int i = 0; i < 60; ++i) variants.insert(mTable->FilterSoundCommand(101));
    EXPECT_EQ(variants, (std::set<int>{0x100, 0x101, 0x102}));
    EXPECT_EQ(Emu_GetCommandChannel(0x101), 3);
    EXPECT_EQ(Emu_GetCommandChannel(0x8C), 8);

    Emu_SoundChannels[3] = {};
    Emu_SoundChannels[3].Stopped = 1;
    // Command 196 is swallowed either way; its only visible effect is FadeHold on channel 3, the
    // tune's channel, and only while that channel is running.
    EXPECT_EQ(mTable->FilterSoundCommand(196), 0);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 0) << "nothing to fade";
    Emu_SoundChannels[3].Stopped = 0;
    EXPECT_EQ(mTable->FilterSoundCommand(196), 0);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 1);
    Emu_SoundChannels[3] = {};

    struct Case {
        int command8;
        int stopped;
        int played;
    };
    // Command 20 is dropped while channel 8 is running 201 or 6. The same 201 on a stopped channel
    // lets it through, and so does a running 7.
    for (const Case& c : {Case{201, 0, 0}, Case{6, 0, 0}, Case{201, 1, 20}, Case{7, 0, 20}}) {
        Emu_SoundChannels[8] = {};
        Emu_SoundChannels[8].Command = c.command8;
        Emu_SoundChannels[8].Stopped = c.stopped;
        EXPECT_EQ(mTable->FilterSoundCommand(20), c.played) << c.command8;
    }
    Emu_SoundChannels[8] = {};
    EXPECT_EQ(mTable->FilterSoundCommand(0x33), 0x33);
}

TEST_F(FoxendaleTest, TheLightFadesWithSolenoidFifteen) {
    Play();
    // Solenoid 15 on from the start: the fade rests at 0.
    timeline.Solenoid(timeline.Frame(), 15, true);
    Frames(3);
    EXPECT_EQ(T()->mLightFade, 0.0f);
    timeline.Solenoid(timeline.Frame(), 15, false);
    Frames(1); // the fade steps before the machine's step
    // Each frame adds 0.34, and the third step, 1.02, is cut to 1.
    for (float level : {0.34f, 0.68f, 1.0f}) {
        Frames(1);
        EXPECT_FLOAT_EQ(T()->mLightFade, level);
    }
}

// ---- The toys ----

class FoxendaleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableFoxendale> {};

TEST_F(FoxendaleToysTest, AHitSwingsTheFrontGateUpAndBackToExactlyItsClosedRotation) {
    CPBUnique* flap = Toy("GateFlap", nullptr);
    CPBUnique* gate = Toy("GateFront", kCBFoxendaleGateFront, {}, "GateFlap");
    CPBBall* ball = BallInPlay();
    // Read before the hit, so the angles below are relative to the rotation the flap was made
    // with.
    const float closed = Rotation(flap).x;
    Touch(gate, ball);
    EXPECT_EQ(gate->mAffectsPhysics, 0);
    EXPECT_EQ(flap->mAffectsPhysics, 0);
    Updates(gate, 5);
    EXPECT_NEAR(Rotation(flap).x, closed + 25.0f, 1e-3);
    EXPECT_EQ(gate->mAffectsPhysics, 1) << "hittable again while it closes";
    Updates(gate, 2);
    // The gate is still partly open here, so five updates now reach the 30 degree limit, where the
    // same five from closed gave 25.
    Touch(gate, ball); // a new opening phase from the angle reached
    Updates(gate, 5);
    EXPECT_NEAR(Rotation(flap).x, closed + 30.0f, 1e-3) << "never beyond the open angle";
    Updates(gate, 5);
    EXPECT_NEAR(Rotation(flap).x, closed, 1e-3);
    Updates(gate, 3);
    EXPECT_NEAR(Rotation(flap).x, closed, 1e-3) << "at rest";

    CPBUnique* diverter = Toy("Diverter", kCBFoxendaleDiverterGate);
    // The angle is already there before any update, and the updates leave it alone.
    EXPECT_NEAR(Rotation(diverter).z, 34.4f, 1e-3);
    Updates(diverter, 3);
    EXPECT_NEAR(Rotation(diverter).z, 34.4f, 1e-3);
}

TEST_F(FoxendaleToysTest, BallsRestingInTheRestZoneAreWeightlessAndCountAsHeld) {
    CPBBall* resting = BallInPlay();
    CPBBall* rolling = BallInPlay();
    resting->SetPosition(994, -32, 13);
    rolling->SetPosition(0, -900, 30);
    // The flags change in this call and not in SetPosition, so it must follow each move.
    table->PlaceBalls();
    EXPECT_EQ(resting->mGravityOff, 1);
    EXPECT_EQ(resting->mImmovable, 1);
    EXPECT_FLOAT_EQ(resting->mFixedPartnerRestitution, 0.001f);
    EXPECT_EQ(resting->mBallSoundCooldownMs, 2000);
    EXPECT_EQ(rolling->mGravityOff, 0);
    // The rolling ball, made second, is preferred to the resting one at index 0, which is tracked
    // only once no other ball is in play.
    EXPECT_EQ(table->GetTrackedBall(), 1);
    EXPECT_EQ(table->CanResetCamera(), 0);
    rolling->mState = kPBBallNone;
    EXPECT_EQ(table->GetTrackedBall(), 0) << "the resting ball alone";
    EXPECT_EQ(table->CanResetCamera(), 1);
    // Out of the zone again (223 from its centre, its radius is 222): the flags clear.
    resting->SetPosition(994 + 223, -32, 13);
    table->PlaceBalls();
    EXPECT_EQ(resting->mGravityOff, 0);
    EXPECT_FLOAT_EQ(resting->mFixedPartnerRestitution, 0.5f);
    EXPECT_EQ(table->CanResetCamera(), 0);
}

} // namespace foxendale_test
