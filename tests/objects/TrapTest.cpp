// Ball traps (single ball and ball queues) and the catapult.

#include "ObjectKitFixture.h"

#include "objects/CPBTrap.h"

namespace trap_test {

using namespace object_kit_test;

// Follows a ball through a trap or catapult: contact, capture, hold and eject. The contact
// callback marks the ball as trapping, and the next Update decides on the capture and closes the
// switch; a solenoid pulse then throws the ball out with a velocity and a spell of free flight.
// One test lets a ball roll in through whole frames, the others call these steps directly. The
// table's mEmulated flag changes how held and second balls are treated, so tests that depend on it
// set it again after Reload. Times are counted in updates of 16 ms.
class TrapTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        table->mEmulated = 1;
    }
    // A trap at (0, 100, 0) on solenoid 12: hold offset (0, 0, 72), eject box (-2, 20, 0) to
    // (2, 30, 5) given the wrong way round on x, capture speed 10, free flight 300 ms, eject
    // hold-off 500 ms.
    PBObjectDef TrapDef(const char* name = "Trap") {
        // Counting from 0, numbers 3 to 5 and 14 to 16 are the corners of the eject box, 10 to 12
        // the fixed velocity for a power ball, and 13 keeps the ball over some resets. The ball is
        // held at position plus offset: (0, 100, 0) + (0, 0, 72) = (0, 100, 72).
        PBObjectDef d = Describe(PB_OBJECTTYPE_TRAP, name,
                                 {0, 0, 72, 2, 20, 0, 10, 300, 500, 0, 0, 0, 0, 0, -2, 30, 5}, 7, 12);
        d.position = {0, 100, 0};
        return d;
    }
    CPBTrap* MakeTrap() { return Make<CPBTrap>(TrapDef()); }
    // A queue of positions with switches 41.. (fifo: "BallQueue", else "BallStack").
    CPBTrap* MakeQueueTrap(int positions, int fifo) {
        PBObjectDef d = TrapDef();
        d.ballStack.switchCount = positions;
        // The trap keeps no more than six positions, but the definition may list more; the queue
        // test passes eight to show the cut.
        for (int i = 0; i < positions; ++i) d.ballStack.switches[i] = 41 + i;
        d.ballStack.mode = fifo;
        return Make<CPBTrap>(d);
    }
    static void Contact(CPBTableObject* trap, CPBBall* ball) { Touch(CPBTrap::ContactCallback, trap, ball); }
};

TEST_F(TrapTest, ATrapCatchesASlowBallAndEjectsItIntoItsBoxOncePerHoldOff) {
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0));
    CPBTrap* trap = Make<CPBTrap>(WithMesh(TrapDef(), Box({-40, -40, 0}, {40, 40, 30})));
    field->Finish();
    CPBBall* ball = BallAt({0, -100, 72}, {0, 8, 0});
    // The limit of 100 frames ends the loop if the ball is never caught, and the assertion after
    // it then stops the test.
    for (int frame = 0; frame < 100 && ball->mState != kPBBallCaptive; ++frame) field->Frame();
    ASSERT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(ball->mSphere->mEnabled, 0); // held on an emulated table
    EXPECT_EQ(static_cast<CPBTrapBase*>(trap)->IsHoldingBall(), 1); // as the head toy asks its eye traps
    EXPECT_EQ(trap->GetTrappedBall(), ball);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});
    Frames(5);
    EXPECT_EQ(ball->mState, kPBBallCaptive);

    gEvents.clear();
    // The eject velocity is drawn at random from the box, so the seed makes the run repeatable.
    // The checks still accept the whole box and not one exact draw.
    RandomSeed(7);
    // The table takes the solenoid number first and the state second, while a trap's own
    // OnSolenoid takes them the other way round.
    table->OnSolenoid(12, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mSphere->mEnabled, 1);
    EXPECT_TRUE(Near(ball->GetPosition(), {0, 100, 72}, 1e-4f));
    const CVector3 v = ball->mVelocity;
    EXPECT_TRUE(v.x >= -2 && v.x <= 2 && v.y >= 20 && v.y <= 30 && v.z >= 0 && v.z <= 5)
        << v.x << " " << v.y << " " << v.z;
    EXPECT_TRUE(Near(ball->mPostContactVelocity, v, 0));
    EXPECT_FLOAT_EQ(ball->mFreeFlightMs, 300.0f);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 0"});
    EXPECT_EQ(trap->mAffectsPhysics, 0); // the leaving ball is not caught again
    EXPECT_EQ(CountSound(TableSoundId(kPBEjectSound)), 1);

    // A second pulse inside the hold-off does nothing, not even restart the hold-off.
    trap->TrapBall(ball);
    table->OnSolenoid(12, 0);
    for (int i = 0; i < 10; ++i) trap->Update();
    table->OnSolenoid(12, 1);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    // Had the ignored pulse restarted the 500 ms, these 22 updates would make just 352 ms and the
    // trap would still hold the ball.
    for (int i = 0; i < 22; ++i) trap->Update(); // 32 frames: 512 ms since the first pulse
    table->OnSolenoid(12, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);

    // An empty trap's pulse still restarts the hold-off.
    for (int i = 0; i < 40; ++i) trap->Update();
    table->OnSolenoid(12, 1);
    EXPECT_EQ(trap->mEjectHoldOffLeft, 500);
}

TEST_F(TrapTest, OnlyABallSlowInTheFlatAndOverallIsCaptured) {
    struct Case {
        CVector3 velocity;
        bool switchCloses, captured;
    };
    // The speed in the plane decides on the switch and the speed in space on the capture, both
    // against 10. (6, 6, 9) is about 8.5 in the plane but 12.4 overall, so the switch closes and
    // the ball stays free; (6, 6, 2) is about 8.7 overall and is caught.
    const Case cases[] = {{{8, 6, 0}, false, false}, // 10: not below the capture speed
                          {{6, 6, 9}, true, false},  // slow in the plane, fast overall
                          {{6, 6, 2}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.z);
        Reload();
        table->mEmulated = 1;
        CPBTrap* trap = MakeTrap();
        CPBBall* ball = BallAt({0, 100, 72}, c.velocity);
        Contact(trap, ball);
        EXPECT_EQ(ball->mState, kPBBallTrapping);
        // The contact alone just marks the ball; the switch and the capture are settled here.
        trap->Update();
        EXPECT_EQ(gEvents.size(), c.switchCloses ? 1u : 0u);
        EXPECT_EQ(ball->mState, c.captured ? kPBBallCaptive : kPBBallTrapping);
        if (!c.captured) {
            ball->FrameUpdate();
            ball->FrameUpdate(); // two frames without trap contact: in play again
            trap->Update();
            EXPECT_EQ(trap->mHeldBall, nullptr);
        }
    }
}

TEST_F(TrapTest, TheEjectBoxIsOrderedAndAPowerBallTakesTheFixedVelocity) {
    PBObjectDef d = TrapDef();
    // Here y is the wrong way round, 20 before 10, while x and z are equal in both corners and
    // leave the random draw no range.
    const float vars[] = {0, 0, 72, 5, 20, 3, 10, 0, 0, 0, 9, 8, 7, 0, 5, 10, 3};
    std::memcpy(d.params, vars, sizeof vars);
    CPBTrap* trap = Make<CPBTrap>(d);
    EXPECT_TRUE(Near(trap->mEjectMin, {5, 10, 3}, 0));
    EXPECT_TRUE(Near(trap->mEjectMax, {5, 20, 3}, 0));
    CPBBall* ball = BallAt({0, 100, 72});
    for (int power : {0, 1}) {
        ball->mPowerBall = power;
        trap->TrapBall(ball);
        // No Update runs between the two rounds, so the hold-off is cleared by hand to let the
        // second pulse count.
        trap->mEjectHoldOffLeft = 0;
        trap->OnSolenoid(1, 12);
        const CVector3 v = ball->mVelocity;
        if (power) {
            EXPECT_TRUE(Near(v, {9, 8, 7}, 0));
        } else {
            EXPECT_FLOAT_EQ(v.x, 5.0f); // equal minimum and maximum: exactly that speed
            EXPECT_FLOAT_EQ(v.z, 3.0f);
            EXPECT_TRUE(v.y >= 10 && v.y <= 20);
        }
    }
}

TEST_F(TrapTest, ASecondBallIsThrownOutOnEverySecondContactWithoutEmulation) {
    for (int emulated : {0, 1}) {
        Reload();
        table->mEmulated = emulated;
        CPBTrap* trap = MakeTrap();
        CPBBall* held = BallAt({0, 100, 72});
        CPBBall* second = BallAt({200, 100, 72}, {1, 1, 1});
        trap->TrapBall(held);
        EXPECT_EQ(held->mSphere->mEnabled, emulated ? 0 : 1); // stopped with its sphere without emulation
        int thrown = 0;
        for (int contact = 0; contact < 4; ++contact) {
            // A throw moves the ball to the trap's hold point at x = 0. Place and velocity are
            // therefore set anew before each contact, and x = 0 afterwards tells a throw: contacts
            // 2 and 4 without emulation, none with it.
            second->SetPosition(200, 100, 72);
            second->SetVelocity(1, 1, 1);
            Contact(trap, second);
            thrown += second->GetPosition().x == 0.0f ? 1 : 0;
        }
        EXPECT_EQ(thrown, emulated ? 0 : 2);
        EXPECT_EQ(trap->mHeldBall, held);
        EXPECT_EQ(CountSound(TableSoundId(kPBEjectSound)), emulated ? 0 : 2);
    }
}

TEST_F(TrapTest, AQueueTrapFillsItsPositionsAndEjectsByItsKind) {
    struct Case {
        int fifo;
        int firstOut; // index of the ball that leaves first
    };
    // With mode 1 the first ball in leaves first, with mode 0 the last one in.
    for (const Case& c : {Case{1, 0}, Case{0, 2}}) {
        SCOPED_TRACE(c.fifo);
        Reload();
        table->mEmulated = 1;
        CPBTrap* trap = MakeQueueTrap(8, c.fifo); // eight switches given: six positions kept
        ASSERT_NE(trap, nullptr);
        EXPECT_EQ(trap->mQueue.queue.PositionCount, 6);
        EXPECT_EQ(trap->mQueue.queue.Capacity, 6);
        CPBBall* balls[3];
        for (int i = 0; i < 3; ++i) {
            balls[i] = BallAt({0, 100, 72}, {1, 1, 0});
            Contact(trap, balls[i]);
            // Each ball is captured before the next one touches the trap, so the balls enter the
            // queue in the order of the array.
            trap->Update();
        }
        EXPECT_EQ(trap->IsHoldingBall(), 3);
        EXPECT_EQ(Emu_GetSwitch(41) + Emu_GetSwitch(42) + Emu_GetSwitch(43), 3);
        EXPECT_EQ(Emu_GetSwitch(44), 0);
        EXPECT_EQ(trap->GetTrappedBall(), balls[c.firstOut]);
        trap->OnSolenoid(1, 12);
        EXPECT_EQ(balls[c.firstOut]->mState, kPBBallInPlay);
        EXPECT_EQ(trap->IsHoldingBall(), 2);
        // Two balls are left on switches 41 and 42 in both modes: a first-out ball makes the
        // others move up, a last-out ball simply leaves the third position.
        EXPECT_EQ(Emu_GetSwitch(43), 0);
        trap->ReleaseBall(); // the next one leaves without moving
        EXPECT_EQ(trap->IsHoldingBall(), 1);
        // The third ball is still held here, so this reset has to empty the queue and open its
        // switch.
        trap->Reset(2);
        EXPECT_EQ(trap->IsHoldingBall(), 0);
        EXPECT_EQ(Emu_GetSwitch(41), 0);
    }
}

TEST_F(TrapTest, ResetsKeepTheBallWhileTheOperatorMenuIsOpen) {
    struct Case {
        int kind, operatorMenu, keepOverResets;
        bool released;
    };
    // The operator menu stops kinds 0 and 4 but not 2 and 5. The keep setting also stops kind 0
    // with the menu closed, but kind 2 releases the ball even when both are set.
    const Case cases[] = {{0, 0, 0, true},  {0, 1, 0, false}, {4, 1, 0, false},
                          {0, 0, 1, false}, {2, 1, 1, true},  {5, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << c.operatorMenu << c.keepOverResets);
        Reload();
        PBObjectDef d = TrapDef();
        d.params[13] = float(c.keepOverResets);
        CPBTrap* trap = Make<CPBTrap>(d);
        trap->TrapBall(BallAt({0, 100, 72}));
        gEvents.clear();
        gOperatorMode = c.operatorMenu;
        trap->Reset(c.kind);
        EXPECT_EQ(trap->mHeldBall == nullptr, c.released);
        EXPECT_EQ(gEvents.size(), c.released ? 1u : 0u);
    }
}

TEST_F(TrapTest, LinkedObjectsAreSolidWhileTheTrapHoldsAndPassableAfterAnEject) {
    CPBTableObject* first = field->Make(Describe(PB_OBJECTTYPE_VISUAL, "Lid", {}));
    CPBTableObject* second = field->Make(Describe(PB_OBJECTTYPE_VISUAL, "Gate", {}));
    PBObjectDef d = TrapDef();
    std::strcpy(d.links[0], "Lid");
    std::strcpy(d.links[1], "Gate");
    d.linkCount = 2;
    CPBTrap* trap = Make<CPBTrap>(d);
    field->Finish();
    // The two links work in opposite ways. The first is solid just while a ball is held; the
    // second is solid while the trap is empty, opens at the capture and stays open for a while
    // after the eject.
    EXPECT_EQ(first->mAffectsPhysics, 0);
    EXPECT_EQ(second->mAffectsPhysics, 1);
    CPBBall* ball = BallAt({0, 100, 72}, {1, 0, 0});
    trap->TrapBall(ball);
    EXPECT_EQ(first->mAffectsPhysics, 1);
    EXPECT_EQ(second->mAffectsPhysics, 0);
    trap->OnSolenoid(1, 12);
    EXPECT_EQ(first->mAffectsPhysics, 0);
    EXPECT_EQ(second->mAffectsPhysics, 0);
    // 15 updates are 240 ms, still too short for the second link to become solid again.
    for (int i = 0; i < 15; ++i) trap->Update();
    EXPECT_EQ(second->mAffectsPhysics, 0);
    trap->Update(); // 256 ms
    EXPECT_EQ(second->mAffectsPhysics, 1);

    // Only a second name links nothing.
    PBObjectDef lone = TrapDef("Lone");
    std::strcpy(lone.links[1], "Lid");
    CPBTrap* loneTrap = Make<CPBTrap>(lone);
    loneTrap->LinkObjects();
    EXPECT_EQ(loneTrap->mFirstLink, nullptr);
    EXPECT_EQ(loneTrap->mSecondLink, nullptr);
}

TEST_F(TrapTest, ACatapultThrowsItsBallWithItsFixedVelocity) {
    table->mEmulated = 0;
    // The numbers are the hold offset (0, 10, 72), the throw velocity (0, 40, 30), the capture
    // speed 10 and the free flight of 200 ms.
    PBObjectDef d = Describe(PB_OBJECTTYPE_CATAPULT, "Catapult", {0, 10, 72, 0, 40, 30, 10, 200}, 7, 12);
    CPBCatapult* catapult = Make<CPBCatapult>(d);
    ASSERT_NE(catapult, nullptr);
    EXPECT_STREQ(catapult->GetActor()->mName, "PBTrap0");
    CPBBall* ball = BallAt({0, 0, 72}, {3, 3, 1});
    Touch(CPBCatapult::ContactCallback, catapult, ball);
    catapult->Update();
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});

    // A second ball is thrown out on every second contact.
    CPBBall* other = BallAt({300, 0, 72});
    for (int i = 0; i < 2; ++i) {
        other->SetPosition(300, 0, 72);
        Touch(CPBCatapult::ContactCallback, catapult, other);
    }
    EXPECT_TRUE(Near(other->mVelocity, {0, 40, 30}, 0));
    // Unlike a trap without emulation, which moves a second ball to its hold point, the catapult
    // throws it from where it is.
    EXPECT_TRUE(Near(other->GetPosition(), {300, 0, 72}, 0));

    table->OnSolenoid(12, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_TRUE(Near(ball->GetPosition(), {0, 10, 72}, 1e-5f));
    EXPECT_TRUE(Near(ball->mVelocity, {0, 40, 30}, 0));
    EXPECT_FLOAT_EQ(ball->mFreeFlightMs, 200.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 7 1", "switch 7 0"}));
    EXPECT_EQ(catapult->mAffectsPhysics, 0);
    Touch(CPBCatapult::ContactCallback, catapult, ball); // re-arms on the next update
    catapult->Update();
    EXPECT_EQ(catapult->mAffectsPhysics, 1);
}

} // namespace trap_test
