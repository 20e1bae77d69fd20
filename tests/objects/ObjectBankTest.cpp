// The drop-target bank that sinks its targets below the playfield and raises them again.

#include "ObjectKitFixture.h"

#include "objects/CPBObjectBank.h"
#include "objects/CPBTarget.h"

namespace object_bank_test {

using namespace object_kit_test;

// Sinks and raises a bank of three drop targets and checks its state, switches, collision flags,
// heights and sounds. MakeBank builds the targets first and then the bank that links to them by
// name; the tests start a move through the table's solenoid or the bank's own methods, and Run
// updates the bank until it arrives. RaiseTargets starts the descent and OnBankSolenoid the rise,
// whatever their names suggest, and each answers 0 when the bank is already at that end.
class ObjectBankTest : public ObjectKitTest {
protected:
    void SetUp() override {
        // The base SetUp creates the table, so the flag can be set only after it.
        ObjectKitTest::SetUp();
        table->mEmulated = 1;
    }
    // Three targets at z 100 and a bank (down switch 21, up switch 22, 10 a frame, travel 50,
    // lift 0.5, the margin) on solenoid 25.
    CPBObjectBank* MakeBank(float margin, int startsDown = 0, int downSwitch = 21, int upSwitch = 22) {
        // The bank has found its targets by the time Make returns, so they must exist before it is
        // made.
        for (int i = 0; i < 3; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "T%d", i + 1);
            PBObjectDef d = Describe(PB_OBJECTTYPE_TARGET, name, {0, 100}, 30 + i);
            d.position = {float(i) * 100.0f, 0, 100};
            targets[i] = Make<CPBTarget>(WithMesh(d, Box({-40, 0, 0}, {40, 20, 60})));
        }
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_OBJBANK, "Bank",
                     {float(downSwitch), float(upSwitch), 10, 50, float(startsDown), 0.5f, margin}, 20, 25);
        d.position = {100, 30, 80};
        d.linkCount = 4;
        for (int i = 0; i < 3; ++i) std::snprintf(d.links[i], kPBNameSize, "T%d", i + 1);
        // A fourth link that matches no object, to show that the bank passes over it.
        std::strcpy(d.links[3], "Nobody");
        return Make<CPBObjectBank>(WithMesh(d, Box({-200, 0, 0}, {200, 20, 60})));
    }
    static int Enabled(CPBTableObject* o) { return o->GetActor()->mBoundingVolume->mEnabled; }
    int TargetsEnabled() const {
        int n = 0;
        for (CPBTarget* t : targets) n += Enabled(t);
        return n;
    }
    // Updates until the state; answers the frames taken, recording in which frame each switch
    // first closed.
    int Run(CPBObjectBank* bank, int32_t state, int* downAt, int* upAt) {
        for (int frame = 1; frame <= 50; ++frame) {
            bank->Update();
            if (downAt && !*downAt && Emu_GetSwitch(21)) *downAt = frame;
            if (upAt && !*upAt && Emu_GetSwitch(22)) *upAt = frame;
            if (bank->mState == state) return frame;
        }
        return -1;
    }

    // Borrowed from the playfield: after Reload they dangle until MakeBank fills them again.
    CPBTarget* targets[3] = {};
};

TEST_F(ObjectBankTest, TheSolenoidSinksTheBankAndRaisesItAgain) {
    struct Case {
        float margin;
        int downAt, upAt;
    };
    // A switch closes once the bank is within the margin of its end: travel 50 at 10 a frame with
    // margin 10 closes at 40, in frame 4; with margin 0 it closes on arrival, in frame 5.
    const Case cases[] = {{10, 4, 4}, {0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        Reload();
        // Reload made a new table, so the flag from SetUp is gone.
        table->mEmulated = 1;
        CPBObjectBank* bank = MakeBank(c.margin);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(bank->mTargetCount, 3); // the unknown name is skipped
        EXPECT_EQ(targets[1]->mBank, bank);
        EXPECT_EQ(Emu_GetSwitch(22), 1);
        EXPECT_EQ(Emu_GetSwitch(21), 0);

        table->OnSolenoid(25, 1);
        EXPECT_EQ(bank->mState, kPBBankLowering);
        EXPECT_EQ(Emu_GetSwitch(22), 0);
        EXPECT_EQ(TargetsEnabled(), 0); // off from the start of the descent
        EXPECT_EQ(Enabled(bank), 1);
        int downAt = 0;
        EXPECT_EQ(Run(bank, kPBBankDown, &downAt, nullptr), 5);
        EXPECT_EQ(downAt, c.downAt);
        EXPECT_EQ(Enabled(bank), 0);
        // Bank and targets sink by the same travel of 50: 80 to 30 and 100 to 50.
        EXPECT_FLOAT_EQ(Position(bank).z, 30.0f);
        EXPECT_FLOAT_EQ(Position(targets[2]).z, 50.0f);

        table->OnSolenoid(25, 0);
        table->OnSolenoid(25, 1);
        EXPECT_EQ(bank->mState, kPBBankRising);
        EXPECT_EQ(Emu_GetSwitch(21), 0);
        EXPECT_EQ(Enabled(bank), 1);
        table->OnSolenoid(25, 1); // a moving bank ignores its solenoid
        EXPECT_EQ(bank->mState, kPBBankRising);
        int upAt = 0;
        EXPECT_EQ(Run(bank, kPBBankUp, nullptr, &upAt), 5);
        EXPECT_EQ(upAt, c.upAt);
        EXPECT_EQ(TargetsEnabled(), 3); // back only at the top
        EXPECT_EQ(bank->OnBankSolenoid(), 0);
        EXPECT_FLOAT_EQ(Position(targets[0]).z, 100.0f);
    }
}

TEST_F(ObjectBankTest, ResetsPutTheBankAtItsStartUnlessTheOperatorMenuHoldsTheGameOverReset) {
    CPBObjectBank* bank = MakeBank(10, 1);
    EXPECT_EQ(bank->mState, kPBBankDown);
    EXPECT_EQ(Emu_GetSwitch(21), 1);
    EXPECT_EQ(bank->RaiseTargets(), 0);
    bank->OnBankSolenoid();
    Run(bank, kPBBankUp, nullptr, nullptr);
    gOperatorMode = 1;
    bank->Reset(4);
    EXPECT_EQ(bank->mState, kPBBankUp);
    // The reset snaps: state, height and collision are checked with no update in between.
    bank->Reset(0); // a new game resets even with the operator menu open
    EXPECT_EQ(bank->mState, kPBBankDown);
    EXPECT_EQ(TargetsEnabled(), 0);
    EXPECT_EQ(Enabled(bank), 0);
    EXPECT_FLOAT_EQ(Position(targets[0]).z, 50.0f);
}

TEST_F(ObjectBankTest, AHitTargetLiftsTheBallRestingAgainstTheBank) {
    CPBObjectBank* bank = MakeBank(10);
    CPBBall* resting = BallAt({0, 100, 72}, {1, 1, 1});
    CPBBall* other = BallAt({300, 100, 72}, {2, 2, 2});
    CPBBall* hitter = BallAt({0, -100, 72}, {0, -20, 0});
    Touch(CPBObjectBank::ContactCallback, bank, resting);
    Touch(CPBObjectBank::ContactCallback, bank, other); // one ball at a time
    Touch(CPBTarget::ContactCallback, targets[0], hitter);
    EXPECT_TRUE(Near(resting->mVelocity, {1, 1, 1}, 0)); // a hit from above lifts nothing
    hitter->SetVelocity(0, 30, 0);
    Touch(CPBTarget::ContactCallback, targets[0], hitter);
    // The hitter's 30 times the lift of 0.5 gives 15, which replaces the ball's old velocity
    // instead of adding to it.
    EXPECT_TRUE(Near(resting->mVelocity, {0, 15, 0}, 1e-5f));
    EXPECT_TRUE(Near(other->mVelocity, {2, 2, 2}, 0));

    bank->Update();
    Touch(CPBObjectBank::ContactCallback, bank, other);
    EXPECT_EQ(bank->mTouchingBall, resting);
    bank->Update(); // two frames after its contact the ball is forgotten
    Touch(CPBObjectBank::ContactCallback, bank, other);
    EXPECT_EQ(bank->mTouchingBall, other);
}

TEST_F(ObjectBankTest, DedicatedSwitchesGoStraightIntoTheIoBlock) {
    // A negative number selects a dedicated switch: -3 is bit 2 of the first byte, 0x04.
    CPBObjectBank* bank = MakeBank(0, 0, -3, -40);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x00); // down: open; up switch -40 names nothing
    bank->RaiseTargets();
    Run(bank, kPBBankDown, nullptr, nullptr);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x04);
    bank->OnBankSolenoid();
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x00);
}

TEST_F(ObjectBankTest, TheBankSoundsNeedTheirNumbers) {
    CPBObjectBank* bank = MakeBank(10);
    bank->RaiseTargets();
    Run(bank, kPBBankDown, nullptr, nullptr);
    bank->OnBankSolenoid();
    Run(bank, kPBBankUp, nullptr, nullptr);
    EXPECT_TRUE(gSounds.empty());
    // The first number is the raising sound and the second the lowering one, the reverse of the
    // ramp's order in MechanismTest. Set after the bank was made, it still takes effect on the
    // next move.
    bank->mSolenoidSound = {kPBSoundUnique, int32_t(TableSoundId(50)), int32_t(TableSoundId(51)), 0, 0};
    bank->RaiseTargets();
    Run(bank, kPBBankDown, nullptr, nullptr);
    bank->OnBankSolenoid();
    EXPECT_EQ(CountSound(TableSoundId(51)), 1); // lowering
    EXPECT_EQ(CountSound(TableSoundId(50)), 1); // raising
}

} // namespace object_bank_test
