// Gilmorrow (15, Corvexa): goals and machine states read from the display RAM when its third byte
// changes, sound-call goals, the mode music's stack and the closing sequence after a watched
// command ends, the drop targets' switches sent again, switch 36 at a new game, the stopper's
// light and the camera that waits for the trap; the bike and the four-ball trap.

#include "GilmorrowRows.h"
#include "OtherRig.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBScenery.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBTile.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "scene/CBoundingMesh.h"
#include "support/PhysicsPlayfield.h"
#include "support/tables/ExtToyFixture.h"
#include "table/CPBPlayerInfo.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Gilmorrow.h"

#include <cstring>
#include <string>
#include <vector>

namespace gilmorrow_test {

class GilmorrowTest : public other_rig::OtherRigTest<CPBTableGilmorrow> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Screen({0, 0, 0});
    }
    static void Screen(std::vector<uint8_t> bytes) {
        std::memcpy(CorvexaDmd_Memory + 0x100, bytes.data(), 3);
    }
    rom_table_rig::FadeVoices voices;
};

TEST_F(GilmorrowTest, TheScreenIsReadOnlyWhenItsThirdByteChanges) {
    Play();
    struct Case {
        uint8_t first, third;
        int goal;
    };
    for (const Case& c : {Case{0x09, 0x9E, 0}, Case{0x08, 0xAC, 1}, Case{0x02, 0x34, 3}, Case{0x02, 0xBE, 5},
                          Case{0x08, 0xAE, 6}, Case{0x08, 0x96, 7}, Case{0x09, 0x89, 8}, Case{0x09, 0x51, 9},
                          Case{0x08, 0x9E, -1}, Case{0x09, 0xAC, -1}}) {
        ForgetGoals();
        Screen({c.first, 0x9B, c.third});
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.third);
    }
    // The first byte comes late: nothing until the third changes and comes back.
    ForgetGoals();
    Screen({0x08, 0x9B, 0x9E});
    Frames(1);
    Screen({0x09, 0x9B, 0x9E});
    Frames(2);
    EXPECT_FALSE(HasGoal(0));
    Screen({0x09, 0x9B, 0x00});
    Frames(1);
    Screen({0x09, 0x9B, 0x9E});
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    // Without 0x9B in the second byte nothing is read, and the last byte is kept.
    ForgetGoals();
    Screen({0x09, 0x9A, 0x89});
    Frames(1);
    EXPECT_FALSE(HasGoal(8));
    EXPECT_EQ(T()->mLastScreenByte, 0);

    // The machine's states.
    Screen({0x03, 0x9B, 0xDE});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Screen({0x77, 0x9B, 0xE4});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "whatever the first byte";
    Screen({0x02, 0x9B, 0xE1});
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Screen({0x00, 0x9B, 0x00});
    Frames(1);
    EXPECT_EQ(gTilted, 1) << "the table never clears it";
    Screen({0x02, 0x9B, 0xF8});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(mTable->mGameEndPending, 0) << "the end of the game ran";
}

TEST_F(GilmorrowTest, SoundCommandsCompleteGoalsGoalTwoWithOneBallAndNoMultiballCamera) {
    Play();
    struct Case {
        int command;
        int goal;
    };
    for (const Case& c : {Case{0x149, 0}, Case{0x70, 1}, Case{0x15B, 4}, Case{0x1B0, 4}, Case{0x71, 5},
                          Case{0x78, 6}, Case{0x82, 7}, Case{0x80, 8}, Case{0x83, 9}, Case{0x84, -1}}) {
        ForgetGoals();
        mTable->OnSoundCommand(c.command);
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << c.command;
    }
    PBPlayerRecord& record = CPBPlayerInfo::Instance()->Record(0);
    struct Balls {
        int inPlay;
        int multiballCamera;
        bool recorded;
    };
    for (const Balls& b : {Balls{1, 0, true}, Balls{2, 0, false}, Balls{1, 1, false}}) {
        ForgetGoals();
        BallsInPlay(b.inPlay);
        record.multiballCamera = b.multiballCamera;
        mTable->OnSoundCommand(0x171);
        EXPECT_EQ(HasGoal(2), b.recorded) << b.inPlay << " " << b.multiballCamera;
    }
    record.multiballCamera = 0;
}

TEST_F(GilmorrowTest, TheMusicStackAndTheClosingSequence) {
    Play();
    struct Case {
        std::vector<int> sent;
        std::vector<int> played;
    };
    for (const Case& c :
         {Case{{0x2A, 0x16, 0x2B}, {0x2A, 0, 0x16}}, Case{{0x28, 0x2C, 0x29, 0x2D}, {0x28, 0x2C, 0, 7}},
          Case{{0x29, 0x54, 0x64, 0x97, 0x0B}, {0, 0, 0, 0, 0x0B}},
          Case{{0x36, 0x28, 0x37}, {0x36, 0x28, 0}}}) {
        T()->mMusic = {};
        T()->mMusic.background = 7;
        std::vector<int> played;
        for (int command : c.sent) played.push_back(mTable->FilterSoundCommand(command));
        EXPECT_EQ(played, c.played) << c.sent.front();
    }
    // The end of 0x0D (120 updates) or 0x15C (60): channel 3 stops and the four sounds play.
    struct End {
        int command;
        int updates;
    };
    for (const End& e : {End{0x0D, 120}, End{0x15C, 60}}) {
        T()->mMusic = {};
        Emu_SoundEndWatch = {};
        EXPECT_EQ(mTable->FilterSoundCommand(e.command), e.command);
        ASSERT_EQ(Emu_SoundEndWatch.Command, e.command);
        EXPECT_EQ(Emu_SoundEndWatch.Once, 1);
        SetChannel(3, 5);
        voices.ambientVoice.mRepeatCount = voices.kNoRequest;
        Emu_SoundEndWatch.Callback(e.command);
        Frames(e.updates - 1);
        EXPECT_EQ(Emu_SoundChannels[3].Stopped, 0) << e.command;
        Frames(1);
        EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1) << e.command;
        EXPECT_NE(voices.ambientVoice.mRepeatCount, voices.kNoRequest) << "the sequence plays";
    }
    // A mode on the stack answers 0 for the background music: nothing is watched.
    Emu_SoundEndWatch = {};
    mTable->FilterSoundCommand(0x30);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0D), 0);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, nullptr);
    // A new game forgets a countdown that runs.
    Gilmorrow_OnMusicEnd(0x0D);
    mTable->ResetGoalState();
    EXPECT_EQ(gGilmorrow.endCountdown, 0);
}

TEST_F(GilmorrowTest, DropTargetsAreSentAgainTheStopperCarriesItsLightTheTrapHoldsTheCamera) {
    ASSERT_EQ(LoadWithRealBalls(2, gilmorrow_rows::Objects()), 1) << mTrace.Text();
    UseTimeline();
    Emu_SetSwitch(36, 0);
    StartGame();
    EXPECT_EQ(Emu_GetSwitch(36), 1) << "closed at every new game";
    Corvexa_Memory[0x1007] = Corvexa_Memory[0x100B] = 0;

    // Target 1 lies down, the machine's bit clear: its switch opens on the 31st update and closes
    // on the 37th. Target 5 lies down too, until its bit comes on after 20 updates.
    auto* one = dynamic_cast<CPBTile*>(T()->mDropTargets[0]);
    auto* five = dynamic_cast<CPBTile*>(T()->mDropTargets[4]);
    ASSERT_TRUE(one && five);
    one->mState = five->mState = kPBTileDown;
    Emu_SetSwitch(41, 1);
    Emu_SetSwitch(45, 1);
    Frames(20);
    Corvexa_Memory[0x100B] = 0x08;
    Frames(10);
    EXPECT_EQ(Emu_GetSwitch(41), 1);
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(41), 0) << "31st update";
    EXPECT_EQ(Emu_GetSwitch(45), 1) << "its bit came on";
    EXPECT_EQ(T()->mResync[4], 0);
    Frames(5);
    EXPECT_EQ(Emu_GetSwitch(41), 0);
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(41), 1) << "37th update";
    Frames(1);
    EXPECT_EQ(T()->mResync[0], 36) << "the cycle starts over";
    mTable->StartNewGame(1);
    EXPECT_EQ(T()->mResync[0], 0);

    // Light 60 rises and falls with the stopper.
    mTable->mLighting.recordCount = 61;
    mTable->mLighting.records[60].position = {5, 6, 100};
    CPBTableObject* stopper = mTable->FindObject("Stopper");
    ASSERT_NE(stopper, nullptr);
    PBActor_MoveTo(stopper->GetActor(), {0, 0, 10});
    ASSERT_EQ(T()->OnInit(), 1);
    PBActor_MoveTo(stopper->GetActor(), {0, 0, 35});
    Frames(1);
    EXPECT_FLOAT_EQ(mTable->mLighting.records[60].position.z, 125.0f);
    mTable->mLighting.recordCount = 0;

    // No camera reset while the trap holds a ball.
    BallsInPlay(0);
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("TrapB"));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    trap->TrapBall(dynamic_cast<CPBBall*>(mTable->mBalls[0]));
    EXPECT_EQ(mTable->CanResetCamera(), 0);
}

// ---- The toys ----

class GilmorrowToysTest : public ext_toy_fixture::ExtToyTest<CPBTableGilmorrow> {
protected:
    // The bike at x 100: 10 a step out to x -50, switches 21 (far end) and 22 (at rest), spring
    // factor 0.5, kick 2.
    CPBUnique* Bike() {
        Toy("UniqueGilmorrowBrace", nullptr);
        front = dynamic_cast<CPBCollision*>(field->MakeWithMesh(
            PB_OBJECTTYPE_COLLISION, "BigBikeFront_Col", physics_playfield::Box({0, 0, 0}, {10, 10, 10})));
        CPBUnique* bike =
            Toy("Bike", kCBGilmorrowBike, {10, 50, 0, 21, 22, 0.5f, 0, 2}, nullptr, {100, 7, 3});
        bikeState = PBUnique_State<GilmorrowBikeState>(bike);
        return bike;
    }
    static int Switches() { return Emu_GetSwitch(21) * 10 + Emu_GetSwitch(22); }
    bool FrontSolid() const { return front && front->mMeshVolume && front->mMeshVolume->mEnabled != 0; }
    // The trap: switches 31 to 34, speed limit 26, spacing (0, 10, 0), last place (0, 500, 20),
    // speed factors 1 to 4.
    CPBUnique* Trap() {
        CPBUnique* trap =
            Toy("Trap", kCBGilmorrowTrap, {31, 32, 33, 34, 26, 0, 10, 0, 0, 500, 20, 1, 2, 3, 4});
        trapState = PBUnique_State<GilmorrowTrapState>(trap);
        return trap;
    }
    static int Held() {
        int n = 0;
        for (int sw = 31; sw <= 34; ++sw) n += Emu_GetSwitch(sw);
        return n;
    }
    CPBCollision* front = nullptr;
    GilmorrowBikeState* bikeState = nullptr;
    GilmorrowTrapState* trapState = nullptr;
};

TEST_F(GilmorrowToysTest, TheBikeWaitsSlidesOutWaitsAndComesBack) {
    CPBUnique* bike = Bike();
    ASSERT_NE(bikeState, nullptr);
    ASSERT_NE(front, nullptr);
    gTableShake[0] = gTableShake[1] = 0.0f;
    EXPECT_EQ(Switches(), 1) << "at rest";
    Updates(bike, 5);
    EXPECT_EQ(bikeState->phase, 0) << "parked";
    bike->onSolenoid(bike, 1, 0);
    Updates(bike, 20);
    EXPECT_EQ(Switches(), 1);
    Updates(bike, 1);
    EXPECT_EQ(bikeState->phase, 2);
    EXPECT_EQ(Switches(), 0);
    EXPECT_FLOAT_EQ(bikeState->springVelocity, 1.0f) << "the kick, through one spring step";
    EXPECT_FLOAT_EQ(bikeState->saved.x, 100.0f);
    Updates(bike, 3);
    EXPECT_FLOAT_EQ(bikeState->saved.x, 70.0f);
    // Off while moving out: it stops where it is and goes on from there.
    bike->onSolenoid(bike, 0, 0);
    Updates(bike, 4);
    EXPECT_FLOAT_EQ(bikeState->saved.x, 70.0f);
    bike->onSolenoid(bike, 1, 0);
    Updates(bike, 12);
    EXPECT_FLOAT_EQ(bikeState->saved.x, -50.0f);
    EXPECT_EQ(bikeState->phase, 3);
    EXPECT_EQ(Switches(), 10);
    EXPECT_FALSE(FrontSolid());
    Updates(bike, 21);
    EXPECT_EQ(bikeState->phase, 1);
    EXPECT_TRUE(FrontSolid()) << "solid on the way back";
    Updates(bike, 15);
    EXPECT_EQ(bikeState->phase, 0);
    EXPECT_FLOAT_EQ(bikeState->saved.x, 100.0f);
    EXPECT_EQ(Switches(), 1);
    EXPECT_FLOAT_EQ(At(bike).y, 7.0f + bikeState->springOffset) << "the spring sways it sideways";
}

TEST_F(GilmorrowToysTest, ABallStrikeKicksTheSpringAndAResetReturnsTheBikeToRest) {
    CPBUnique* bike = Bike();
    ASSERT_NE(bikeState, nullptr);
    CPBBall* ball = BallInPlay();
    Touch(bike, ball, {0, 60, 0});
    EXPECT_EQ(bikeState->springVelocity, 0.0f);
    Touch(bike, ball, {0, 80, 0});
    EXPECT_FLOAT_EQ(bikeState->springVelocity, 0.4f) << "0.2 x kick";
    // Out of its rest place a strike does nothing; a reset of kind 2 parks it at rest.
    bike->onSolenoid(bike, 1, 0);
    Updates(bike, 25);
    ASSERT_EQ(bikeState->phase, 2);
    bikeState->springVelocity = 0.0f;
    Touch(bike, ball, {0, 200, 0});
    EXPECT_EQ(bikeState->springVelocity, 0.0f);
    bike->onReset(bike, 2);
    EXPECT_EQ(bikeState->phase, 0);
    EXPECT_EQ(bikeState->parked, 1);
    EXPECT_EQ(Switches(), 1);
    Updates(bike, 1);
    EXPECT_FLOAT_EQ(At(bike).x, 100.0f) << "it stays at rest where its phase says it is";
}

TEST_F(GilmorrowToysTest, TheTrapHoldsFourSlowBallsAndFiresThemOutInARow) {
    CPBUnique* trap = Trap();
    ASSERT_NE(trapState, nullptr);
    std::vector<CPBBall*> balls;
    for (int i = 0; i < 6; ++i) balls.push_back(BallInPlay());
    // Speed squared 26.64 against a limit of 26 (3 and 4, squared 25, below it).
    Touch(trap, balls[0], {3, 4.2f, 0});
    EXPECT_EQ(Held(), 0) << "too fast";
    for (int i = 0; i < 4; ++i) Touch(trap, balls[size_t(i)], {3, 4, 0});
    EXPECT_EQ(Held(), 4);
    EXPECT_EQ(balls[3]->mState, kPBBallCaptive);
    EXPECT_FLOAT_EQ(balls[3]->mFixedPartnerRestitution, 0.01f);
    // A fifth ball finds the trap full: not held, but quiet against the others, and listed once
    // however often it touches.
    for (int i = 0; i < 20; ++i) Touch(trap, balls[4], {0, 1, 0});
    EXPECT_EQ(balls[4]->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(balls[4]->mFixedPartnerRestitution, 0.01f);
    EXPECT_EQ(trapState->listedCount, 5);

    trap->onReset(trap, 2);
    EXPECT_EQ(Held(), 4) << "kind 2 keeps them";
    trap->onSolenoid(trap, 1, 0);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(trapState->listedCount, 0);
    // In the order caught, each 10 further along y, each at its own speed (the fifth at the last).
    for (int i = 0; i < 5; ++i) {
        const CVector3 at = balls[size_t(i)]->GetPosition();
        EXPECT_FLOAT_EQ(at.y, 460.0f + 10.0f * float(i)) << i;
        EXPECT_FLOAT_EQ(balls[size_t(i)]->mVelocity.y, -10.0f * float(std::min(i + 1, 4))) << i;
        EXPECT_EQ(balls[size_t(i)]->mState, kPBBallInPlay);
        EXPECT_FLOAT_EQ(balls[size_t(i)]->mFixedPartnerRestitution, 0.5f);
    }
    // For 10 updates after an eject no ball is caught.
    Updates(trap, 9);
    Touch(trap, balls[5], {0, 0, 0});
    EXPECT_EQ(Held(), 0);
    Updates(trap, 1);
    Touch(trap, balls[5], {0, 0, 0});
    EXPECT_EQ(Held(), 1);
    trap->onReset(trap, 1);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(trapState->listedCount, 0);
}

} // namespace gilmorrow_test
