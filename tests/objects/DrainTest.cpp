// The drains: the immediate drain and the outhole of emulated tables.

#include "ObjectsFixture.h"

#include "objects/CPBBallDrain.h"
#include "objects/PBContact.h"

namespace drain_test {

using namespace objects_test;

class DrainTest : public ObjectsTest {
protected:
    // The field picks the drain's class from the definition, so the result is the base type and
    // the tests cast it. On an emulated table, solenoid -1 gives the immediate drain and solenoid
    // 14 the outhole.
    CPBTableObject* MakeDrain(bool emulated, int solenoid, float reportFirst, int switchNumber = 30) {
        table->mEmulated = emulated ? 1 : 0;
        PBObjectDef d = Def(PB_OBJECTTYPE_BALLDRAIN, "Drain");
        d.solenoids[0] = solenoid;
        d.params[0] = reportFirst;
        d.switchNumber = switchNumber;
        return field->Make(d);
    }
    // Calls the contact handler directly with a hand-made contact, so no frame has to run and no
    // ball has to roll in. The ball is the contact's first actor and the drain its second.
    static int Touch(CPBTableObject* drain, PBContactHandler handler, CPBBall* ball) {
        ContactRecord contact =
            Contact_Make(ball->GetPosition(), {0, 0, 1}, ball->BallActor(), drain->GetActor());
        return handler(drain, &contact);
    }
};

TEST_F(DrainTest, TheImmediateDrainReportsAndRemovesTheBall) {
    struct Case {
        const char* what;
        bool emulated;
        float reportFirst;
        int startState;
        const char* report; // what the table sees, or null for no report
    };
    // The state in the report tells when it was sent: 1 is a ball still in play, 0 one already
    // removed. An emulated table hears of the ball before its removal, and not at all if it was
    // out before. With rules in code the report follows the removal, even for a ball already out,
    // unless reportFirst is set.
    const Case cases[] = {
        {"emulated", true, 0, kPBBallInPlay, "drained state=1"},
        {"emulated, ball already out", true, 0, kPBBallNone, nullptr},
        {"rules in code", false, 0, kPBBallInPlay, "drained state=0"},
        {"rules in code, already out", false, 0, kPBBallNone, "drained state=0"},
        {"rules in code, report first", false, 1, kPBBallInPlay, "drained state=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPBTableObject* drain = MakeDrain(c.emulated, -1, c.reportFirst);
        ASSERT_NE(dynamic_cast<CPBBallDrain*>(drain), nullptr);
        CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
        if (c.startState == kPBBallNone) ball->Deactivate();
        // Cleared after the ball is placed and perhaps deactivated, so that only what the touch
        // causes is compared.
        gEvents.clear();
        gSounds.clear();
        Touch(drain, CPBBallDrain::OnBallContact, ball);
        EXPECT_EQ(drain->mContact, 1);
        EXPECT_EQ(ball->mState, kPBBallNone);
        if (c.report) {
            EXPECT_EQ(gEvents, std::vector<std::string>{c.report});
        } else {
            EXPECT_TRUE(gEvents.empty());
        }
        // The drain sound goes with the report: the one case without a report is silent too.
        EXPECT_EQ(CountSound(TableSoundId(38)), c.report ? 1 : 0);
    }
}

TEST_F(DrainTest, ADrainWithAMechanismSoundPlaysThatOne) {
    CPBTableObject* drain = MakeDrain(true, -1, 0);
    drain->mMechSounds[0] = {kPBSoundGeneric, 26, 26, 1, 0};
    Touch(drain, CPBBallDrain::OnBallContact, field->AddBall({0.0f, 0.0f, 72.0f}));
    EXPECT_EQ(CountSound(TableSoundId(38)), 0);
    EXPECT_EQ(CountSound(TableSoundId(26)), 1);
}

TEST_F(DrainTest, TheOutholeHoldsBallsUntilItsSolenoidKicksThemOut) {
    CPBTableObject* object = MakeDrain(true, 14, 0);
    CPBBallDrainOld* outhole = dynamic_cast<CPBBallDrainOld*>(object);
    ASSERT_NE(outhole, nullptr);
    CPBBall* first = field->AddBall({0.0f, 0.0f, 72.0f});
    CPBBall* second = field->AddBall({200.0f, 0.0f, 72.0f});
    Touch(outhole, CPBBallDrainOld::OnBallContact, first);
    Touch(outhole, CPBBallDrainOld::OnBallContact, second);
    Touch(outhole, CPBBallDrainOld::OnBallContact, second); // already held
    // The switch closes for the first ball only; the second joins it without another report.
    EXPECT_EQ(Count("switch 30 1"), 1);
    EXPECT_EQ(outhole->mHeldCount, 2);
    EXPECT_EQ(first->mState, kPBBallCaptive);
    // A held ball's sphere is switched off, so it takes no part in collisions while it waits.
    EXPECT_EQ(first->mSphere->mEnabled, 0);
    EXPECT_EQ(CountSound(TableSoundId(38)), 2);

    gEvents.clear();
    outhole->OnSolenoid(1, 14);
    // The order counts: the ball is reported while still captive (state 3), and the switch opens
    // after that.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"drained state=3", "switch 30 0"}));
    EXPECT_EQ(first->mState, kPBBallNone);
    outhole->OnSolenoid(0, 14);
    outhole->OnSolenoid(1, 14); // within 250 ms: ignored
    // The second pulse released nothing, so the second ball is still held.
    EXPECT_EQ(outhole->mHeldCount, 1);
    gEvents.clear();
    // 15 x 16 ms = 240 ms, just short of the 250, so the switch must stay quiet.
    for (int frame = 0; frame < 15; ++frame) outhole->Update();
    EXPECT_TRUE(gEvents.empty());
    outhole->Update(); // 16 x 16 ms >= 250 ms: the next ball rolls onto the switch
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 30 1"}));
    outhole->OnSolenoid(1, 14);
    EXPECT_EQ(second->mState, kPBBallNone);
    EXPECT_EQ(outhole->mHeldCount, 0);
}

TEST_F(DrainTest, AnOutholeWithoutASwitchStillHoldsAndReleases) {
    CPBBallDrainOld* outhole = dynamic_cast<CPBBallDrainOld*>(MakeDrain(true, 14, 0, kPBNoSwitch));
    ASSERT_NE(outhole, nullptr);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    outhole->AddBall(ball);
    // A null ball is ignored and does not raise the held count.
    outhole->AddBall(nullptr);
    EXPECT_EQ(outhole->mHeldCount, 1);
    outhole->OnSolenoid(1, 14);
    EXPECT_EQ(ball->mState, kPBBallNone);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // Other events, such as the drained report, are allowed.
    for (const std::string& e : gEvents) EXPECT_EQ(e.rfind("switch", 0), std::string::npos) << e;
}

} // namespace drain_test
