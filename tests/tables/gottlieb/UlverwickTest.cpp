// Ulverwick: goals from sound commands, from sound-armed windows closed by a display text and from
// the score passing one billion; its ball counts, the camera reading and the extra balls put back
// at a ball reset; the wheel with its slots, the captive ball and its bumper, the flasher pair.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Ulverwick.h"

#include <cstring>

namespace ulverwick_test {

// Feeds Ulverwick sound commands, display texts and scores at chosen frames and checks which goals
// they record, then checks ball placement and counting after a reset. A sound can award a goal at
// once or open a window that a later text must close in time, so the cases are built around frame
// distances. The toy tests cover the wheel with its twelve slots and the captive ball with its
// bumper. There, balls are found by their place in the creation order, so filler balls are made
// first.
class UlverwickTest : public rom_table_rig::RomRigTest<CPBTableUlverwick> {
protected:
    void Show(int frame, uint32_t address, const std::string& text) {
        // The text is captured by value because the write runs on a later frame, when the caller's
        // string may be gone. An empty text just blanks the area from 0x26E to 0x2CD.
        timeline.At(frame, [address, text] {
            std::memset(&GSys3Dmd_Memory[0x26E], ' ', 0x60);
            std::memcpy(&GSys3Dmd_Memory[address], text.data(), text.size());
        });
    }
    void Forget() {
        ForgetGoals();
        // This also forgets the last score seen, which decides whether a score above one billion
        // counts as newly passed.
        mTable->ResetGoalState();
    }
};

TEST_F(UlverwickTest, SoundsAwardGoalsAndOpenWindowsThatADisplayTextCloses) {
    Play();
    EXPECT_EQ(mTable->GetCoinDoorType(), 1);
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    struct Direct {
        int command;
        int goal;
        bool inGame;
        bool recorded;
    };
    // Goal 3 has two commands, 0x38 and 0xF0. The last row repeats 0x38 outside a game, where it
    // must record nothing.
    for (const Direct& c :
         {Direct{0x4A, 0, true, true}, Direct{0x55, 1, true, true}, Direct{0xF5, 4, true, true},
          Direct{0x38, 3, true, true}, Direct{0xF0, 3, true, true}, Direct{0x38, 3, false, false}}) {
        Forget();
        const uint8_t state = mTable->mGameState;
        if (!c.inGame) mTable->mGameState = kPBGameNone;
        mTable->OnSoundCommand(c.command);
        // Restored before the check, so the next case starts with the game running again.
        mTable->mGameState = state;
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.command;
    }
    struct Window {
        int command;
        int goal;
        uint32_t address;
        const char* text;
        int after; // frames from the command to the text
        bool recorded;
    };
    // The gopher rows bracket the end of their window: a text 59 frames after the command counts,
    // and one after 61 doesn't. The last row differs from the one before it in command, address
    // and delay.
    for (const Window& c :
         {Window{0x61, 2, 0x28E, "You found the gopher!", 59, true},
          Window{0x61, 2, 0x28E, "You found the gopher!", 61, false},
          Window{0x54, 5, 0x26E, "SUPER", 200, true}, Window{0x59, 6, 0x2AE, "BIG SCORE", 10, true},
          Window{0x37, 7, 0x28E, "DOUBLING", 10, true}, Window{0xF9, 9, 0x26E, "Anything Goes", 239, true},
          Window{0x53, 9, 0x28E, "Anything Goes", 10, false}}) {
        Forget();
        const int armed = timeline.Frame();
        timeline.Sound(armed, c.command);
        Show(armed + c.after, c.address, c.text);
        Frames(c.after + 2);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.text << " after " << c.after;
        // Takes the text down on a frame of its own. If it stayed, the next case could find it as
        // soon as its window opened, and the late gopher row would pass as an early one.
        Show(timeline.Frame(), 0x26E, "");
        Frames(1);
    }
    // The score: passing one billion records goal 8 once; a score above it after a reset at once.
    Forget();
    // 10 points below one billion; the next score is 10 above it.
    timeline.Score(timeline.Frame(), 0, 999999990ull);
    Frames(2);
    EXPECT_FALSE(HasGoal(8));
    timeline.Score(timeline.Frame(), 0, 1000000010ull);
    Frames(2);
    EXPECT_TRUE(HasGoal(8));
    Forget();
    Frames(3);
    EXPECT_TRUE(HasGoal(8)) << "the reset forgets the score seen";
    *CPBSaveData::Goals(44) = 0; // the goal forgotten, the score seen kept
    // Only the saved goal was cleared, without ResetGoalState, so the table still remembers a
    // score above the limit and sees no new passing.
    mTable->RefreshGoalFlags();
    Frames(3);
    EXPECT_FALSE(HasGoal(8)) << "a score that stays above awards nothing more";
}

TEST_F(UlverwickTest, BallResetsPutTheExtraBallsBackAndTheCountsSkipTheLowerLock) {
    gottlieb_rig::UsePlayfieldObjects();
    // Slots 0 to 3 are the ones counted as in play; slot 5 takes the wheel ball.
    balls = 6;
    Play(1, gottlieb_rig::SmokeToy("WheelBallStart", "") + gottlieb_rig::SmokeToy("CaptiveBallStart", ""));
    // Gives the start a known place, so that the position after the reset can be compared.
    T()->mWheelBallStart = {10, 1500, 20};
    mTable->ResetBalls(0);
    auto* wheelBall = dynamic_cast<CPBBall*>(mTable->mBalls[5]);
    ASSERT_NE(wheelBall, nullptr);
    EXPECT_EQ(wheelBall->mState, kPBBallInPlay);
    EXPECT_EQ(wheelBall->mControlLock, 1);
    EXPECT_FLOAT_EQ(wheelBall->GetPosition().y, 1500.0f);
    ASSERT_NE(wheelBall->BallActor(), nullptr);
    EXPECT_EQ(wheelBall->BallActor()->mDrawPriority, 2550u);
    // The reset sends slot 3 down into the lower lock, and switch 24 reads closed there. Unlike
    // the wheel ball, this one carries no control lock.
    EXPECT_FLOAT_EQ(mTable->mBalls[3]->GetPosition().y, -2950.0f);
    EXPECT_EQ(dynamic_cast<CPBBall*>(mTable->mBalls[3])->mControlLock, 0);
    EXPECT_EQ(Emu_GetSwitch(24), 1);

    // The first four slots: a captive ball deep in the lower playfield is not in play.
    struct Case {
        int states[4];
        float y3;
        int inPlay;
        int tracked;
    };
    // A ball in state 3 counts only above y -2800: at -2800 the total is 1, at -2799 it is 2. The
    // tracked ball doesn't follow that total, as the second row still tracks ball 0. Two or three
    // balls in state 1 give -1, and no ball at all gives -2.
    for (const Case& c :
         {Case{{1, 0, 0, 3}, -2800, 1, 0}, Case{{1, 0, 0, 3}, -2799, 2, 0}, Case{{0, 0, 0, 3}, -2000, 1, 0},
          Case{{1, 1, 0, 0}, 0, 2, -1}, Case{{1, 1, 1, 0}, 0, 3, -1}, Case{{0, 0, 0, 0}, 0, 0, -2}}) {
        for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = c.states[i];
        mTable->mBalls[3]->SetPosition(0, c.y3, 0);
        EXPECT_EQ(mTable->CountBallsInPlay(), c.inPlay) << c.y3;
        EXPECT_EQ(mTable->GetTrackedBall(), c.tracked) << c.states[0] << c.states[1] << c.states[3];
    }
    // All states are 0 here, which gave -2 above, so the forced number wins without a look at the
    // ball.
    mTable->mForcedTrackedBall = 2;
    EXPECT_EQ(mTable->GetTrackedBall(), 2);
}

// ---- The toys ----

class UlverwickToysTest : public ext_toy_fixture::ExtToyTest<CPBTableUlverwick> {};

TEST_F(UlverwickToysTest, TheWheelSpinsHoldsReturnsAndFreesItsSlots) {
    static const char* const kSlots[12] = {"Slot1G", "Slot1O", "Slot1P", "Slot1H", "Slot1E", "Slot1R",
                                           "Slot2G", "Slot2O", "Slot2P", "Slot2H", "Slot2E", "Slot2R"};
    std::vector<CPBUnique*> slots;
    // Each slot gets its own switch, 40 to 51, and its own distance from the wheel's centre, so
    // the offsets can be told apart.
    for (int i = 0; i < 12; ++i)
        slots.push_back(ToyWith(kSlots[i], kCBUlverwickWheelSlot, {}, {}, {100.0f + float(i), 0, 0}, 40 + i));
    // 10 is the spin per update, 32 the hold in milliseconds and 2 the return step.
    CPBUnique* wheel = Toy("Wheel", kCBUlverwickGopherWheel, {1, 10, 32, 2}, nullptr, {0, 0, 0});
    for (int i = 0; i < 5; ++i) MakeBall();
    CPBBall* ball = BallInPlay(); // the sixth: the wheel ball
    field->Finish();
    // Held first, so that the release by the kick can be seen.
    ball->SetHeld(1);
    auto* w = PBUnique_State<ulverwick::WheelState>(wheel);
    auto* slot = PBUnique_State<ulverwick::WheelSlotState>(slots[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->offset.x, 100.0f);

    EXPECT_EQ(wheel->onSolenoid(wheel, 1, 7), 0) << "no default solenoid handling";
    EXPECT_EQ(ball->mState, kPBBallInPlay) << "the kick frees the wheel ball";
    EXPECT_FLOAT_EQ(w->spin, -10.0f);
    EXPECT_EQ(slot->busy, 1);
    // Slow and low enough for a free slot to catch, so the busy flag is the only thing that stops
    // it.
    CPBBall* rolling = Ball({0, 0, -400});
    rolling->Activate();
    Touch(slots[0], rolling, {1, 1, 0});
    EXPECT_EQ(rolling->mState, kPBBallInPlay) << "a busy slot catches nothing";
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(Rotation(wheel).z, -10.0f);
    // The slot is carried round with the wheel: 100 along x turned by -10 degrees gives y of about
    // -17.4.
    EXPECT_NEAR(At(slots[0]).y, -100.0f * std::sin(10.0f * 0.017453292f), 0.01f);

    // Off: 32 ms hold (two frames), then the spin returns by 2 a frame and the slots are free.
    wheel->onSolenoid(wheel, 0, 7);
    Updates(wheel, 2);
    EXPECT_FLOAT_EQ(w->returnStep, 2.0f);
    EXPECT_FLOAT_EQ(w->spin, -8.0f);
    // Four steps of 2 bring -8 back to 0, and the slots become free at the end of the return.
    Updates(wheel, 4);
    EXPECT_FLOAT_EQ(w->spin, 0.0f);
    EXPECT_EQ(slot->busy, 0);

    // A slow ball low in a free slot is held and closes the slot's switch; a fast one is not.
    struct Case {
        CVector3 velocity;
        float z;
        bool caught;
    };
    // Only the y speed matters, since 6 along x is still caught. It must be below 3, and the ball
    // must be at z -340 or lower; both misses are just past a limit.
    for (const Case& c :
         {Case{{6, 2.9f, 0}, -340, true}, Case{{6, 3, 0}, -340, false}, Case{{1, 1, 0}, -339, false}}) {
        // Undoes the previous case, which may have left the ball captive and the slot's switch
        // closed.
        rolling->SetHeld(0);
        rolling->SetPosition(0, 0, c.z);
        Emu_SetSwitch(40, 0);
        Touch(slots[0], rolling, c.velocity);
        EXPECT_EQ(rolling->mState == kPBBallCaptive, c.caught) << c.velocity.y << " " << c.z;
        EXPECT_EQ(Emu_GetSwitch(40), c.caught ? 1 : 0);
    }
    // The next turn opens every slot's switch.
    wheel->onSolenoid(wheel, 1, 7);
    Updates(wheel, 1);
    EXPECT_EQ(Emu_GetSwitch(40), 0);
}

TEST_F(UlverwickToysTest, TheCaptiveBallArmsOnItsStopAndTheBumperLaunchesItOnce) {
    Toy("CaptiveBallStart", nullptr, {}, nullptr, {300, 2000, 0});
    CPBUnique* captive = Toy("CaptiveBallBack", kCBUlverwickCaptiveBall, {100, 50});
    CPBUnique* bumper = Toy("Bumper", kCBUlverwickCaptiveBumper);
    // These fill slots 0 to 3, because the captive toy takes the fifth ball made.
    for (int i = 0; i < 4; ++i) MakeBall();
    CPBBall* held = BallInPlay();
    CPBBall* striker = Ball();
    striker->Activate();
    field->Finish();
    // The first update puts the ball in its place, so it has to run before the toy's ball is
    // checked.
    Updates(captive, 1);
    auto* c = PBUnique_State<ulverwick::CaptiveState>(captive);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->ball, held);
    EXPECT_FLOAT_EQ(held->GetPosition().x, 300.0f) << "out of its box: back at the start";

    Touch(bumper, striker, {0, 200, 0});
    EXPECT_FLOAT_EQ(held->GetVelocity().y, 0.0f) << "not armed: no kick";
    struct Case {
        CVector3 velocity;
        CVector3 kicked;
    };
    // The kick is 0.4 of the striker's velocity, limited to a speed of 50. {30, 40} gives {12,
    // 16}; 200 would give 80 and is cut to 50. A striker moving towards negative y gives no push.
    for (const Case& k :
         {Case{{0, 200, 0}, {0, 50, 0}}, Case{{30, 40, 0}, {12, 16, 0}}, Case{{0, -50, 0}, {0, 0, 0}}}) {
        // The previous kick left 100 here, which would keep the touch below from arming the ball.
        c->kickCooldown = 0;
        Touch(captive, held);
        ASSERT_EQ(c->armed, 1);
        Touch(bumper, striker, k.velocity);
        EXPECT_NEAR(held->GetVelocity().x, k.kicked.x, 1e-3f);
        EXPECT_NEAR(held->GetVelocity().y, k.kicked.y, 1e-3f);
        EXPECT_EQ(c->kickCooldown, 100);
        Touch(captive, held);
        EXPECT_EQ(c->armed, 0) << "no arming within 100 ms of a kick";
    }
    // One chime for each of the three armed hits, including the one that gave no push; the first,
    // unarmed hit was silent.
    EXPECT_EQ(Chimes(0x970027), 3);
}

TEST(UlverwickFlasherTest, TwoCoilsPickOneOfFourPictures) {
    for (int s = 0; s < 4; ++s) {
        // Bit 0 of s goes to bit 4 and bit 1 to bit 5, so 3 gives 0x3F. The low four bits are set
        // throughout to show that neighbouring coils don't change the result.
        EMUIO.Solenoids[1] = uint8_t(((s & 1) << 4) | ((s >> 1) << 5) | 0x0F);
        EXPECT_EQ(ulverwick::FlasherPicture(), s);
    }
    // The solenoid bytes are global, so they are cleared for whatever test runs next.
    EMUIO.Solenoids[1] = 0;
}

} // namespace ulverwick_test
