// The plunger, the launch button and the plunger-lane triggers.

#include "ObjectsFixture.h"

#include "emu/core/EmuSwitches.h"
#include "gui/GUIButtonGeneric.h"
#include "objects/CPBPlunger.h"
#include "objects/PBContact.h"

namespace plunger_lane_test {

using namespace objects_test;

// The plunger input the hooks hand the objects: an amount and whether it is analog.
struct Input {
    // The hook hands this out on every call. With analog input it is the pull itself, as 0.5 for
    // half a pull; with digital input it is a step added per frame.
    float amount = 0.0f;
    int analog = 1;
    int launchKey = 0;
};
Input gInput;

// The hooks read gInput afresh at each call, so a test steers the plunger by changing gInput
// between two Updates.
class PlungerLaneTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // gInput outlives the single test, so what the last test left in it must go before the
        // next one starts.
        gInput = {};
        PBObjectHooks hooks = {};
        // The lambdas capture nothing, which is why the input they answer with has to live at
        // namespace level.
        hooks.plungerInput = [](float* amount) {
            *amount = gInput.amount;
            return gInput.analog;
        };
        hooks.launchKeyHeld = [] { return gInput.launchKey; };
        PBObjects_SetHooks(hooks);
    }

    // min (-2, 20, 1), max (2, 40, 3), solenoid launch (0, 50, 0), pull 100, z travel 10.
    CPBPlunger* MakePlunger() {
        PBObjectDef d = Def(PB_OBJECTTYPE_PLUNGER, "Plunger");
        d.position = {1000.0f, -2000.0f, 30.0f};
        // Slots 3 to 5 hold the minimum, 6 the pull, 7 the z travel, 8 to 10 the solenoid launch
        // and 11 to 13 the maximum.
        const float vars[] = {0, 0, 0, -2, 20, 1, 100, 10, 0, 50, 0, 2, 40, 3};
        std::memcpy(d.params, vars, sizeof vars);
        return dynamic_cast<CPBPlunger*>(field->Make(d));
    }
    CPBPlungerButton* MakeButton(int switchNumber) {
        PBObjectDef d = Def(PB_OBJECTTYPE_PLUNGERBUTTON, "Button");
        // The launch box is the plunger's, but the layout is not: here the maximum sits in slots 8
        // to 10, so the two arrays cannot be swapped.
        const float vars[] = {0, 0, 0, -2, 20, 1, 0.5f, 0, 2, 40, 3};
        std::memcpy(d.params, vars, sizeof vars);
        d.switchNumber = switchNumber;
        return dynamic_cast<CPBPlungerButton*>(field->Make(d));
    }
    ContactRecord Touch(CPBBall* ball, CPBTableObject* object) {
        // The ball's actor goes first and the touched object's second.
        return Contact_Make(ball->GetPosition(), {0, 1, 0}, ball->BallActor(), object->GetActor());
    }
    // Full pull with the launch key for a frame, then the key released.
    void PullAndRelease(CPBPlunger* p, float fraction) {
        gInput.amount = fraction;
        // The held-key test shows the target moving only on every third frame. Three Updates in a
        // row contain such a frame wherever the count stands.
        for (int i = 0; i < 3; ++i) p->Update();
        gInput.amount = 0.0f;
        p->Update();
    }
};

TEST_F(PlungerLaneTest, AHeldDigitalKeyPullsFullyIn40Frames) {
    CPBPlunger* p = MakePlunger();
    gInput = {0.025f, 0, 0};
    std::vector<float> targets;
    // The pull grows by 0.025 a frame and the target takes it over on every third one: 3 x 0.025 x
    // 100 = 7.5 on frame 3. It is full after 40 frames, but 40 is no multiple of three, so the
    // target reaches 100 on frame 42.
    for (int frame = 1; frame <= 42; ++frame) {
        p->Update();
        targets.push_back(p->mTargetPull);
    }
    EXPECT_FLOAT_EQ(targets[0], 0.0f);
    EXPECT_FLOAT_EQ(targets[1], 0.0f);
    EXPECT_NEAR(targets[2], 7.5f, 1e-4f); // every third frame
    EXPECT_FLOAT_EQ(targets[3], targets[2]);
    EXPECT_NEAR(targets[41], 100.0f, 1e-3f);
    // The rod follows the pull: back by the pull, down the z travel.
    EXPECT_NEAR(p->GetActor()->GetPosition().y, -2100.0f, 1e-2f);
    EXPECT_NEAR(p->GetActor()->GetPosition().z, 40.0f, 1e-3f);
}

TEST_F(PlungerLaneTest, PullAndReleaseLaunchInsideTheBox) {
    CPBPlunger* p = MakePlunger();
    // The launch box shrinks with the pull: at 0.5 the y speed must lie between 10 and 20 instead
    // of 20 and 40.
    for (float fraction : {1.0f, 0.5f}) {
        SCOPED_TRACE(fraction);
        CPBBall* ball = field->AddBall({1000.0f, -1900.0f, 72.0f});
        for (int shot = 0; shot < 5; ++shot) {
            // Cleared by hand so that the capture does not depend on how much of the last shot's
            // cooldown the updates have used up.
            p->mLaunchCooldown = 0;
            ContactRecord contact = Touch(ball, p);
            p->CaptureBall(&contact);
            PullAndRelease(p, fraction);
            // Events of the pull are dropped, so the release found below must come from the second
            // contact or the Update after it.
            gEvents.clear();
            p->CaptureBall(&contact); // the released rod meets the ball
            p->Update();
            ASSERT_TRUE(Happened("plunger release"));
            const CVector3 v = ball->mVelocity;
            EXPECT_TRUE(v.x >= -2.0f * fraction && v.x <= 2.0f * fraction) << v.x;
            EXPECT_TRUE(v.y >= 20.0f * fraction && v.y <= 40.0f * fraction) << v.y;
            EXPECT_TRUE(v.z >= 1.0f * fraction && v.z <= 3.0f * fraction) << v.z;
            EXPECT_EQ(p->mHeldBall, nullptr);
            EXPECT_EQ(p->mLaunchCooldown, kPBLaunchCooldownMs);
            EXPECT_NEAR(p->mLastLaunchFraction, fraction, 1e-6f);
            // During the cooldown no ball is captured.
            p->CaptureBall(&contact);
            EXPECT_EQ(p->mHeldBall, nullptr);
            for (int i = 0; i < 40; ++i) p->Update(); // the spring comes to rest
        }
    }
}

TEST_F(PlungerLaneTest, TheReleaseSoundFollowsThePullAndAShortPullNeverLaunches) {
    CPBPlunger* p = MakePlunger();
    struct Case {
        float fraction;
        int sound;
        bool launches;
    };
    // The sound steps up with the pull, while 0.04 still sounds but is too short to move the ball.
    const Case cases[] = {{0.04f, 34, false}, {0.2f, 34, true}, {0.5f, 35, true}, {0.8f, 36, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        CPBBall* ball = field->AddBall({1000.0f, -1900.0f, 72.0f});
        p->mLaunchCooldown = 0;
        ContactRecord contact = Touch(ball, p);
        p->CaptureBall(&contact);
        gSounds.clear();
        PullAndRelease(p, c.fraction);
        EXPECT_EQ(CountSound(TableSoundId(c.sound)), 1);
        p->CaptureBall(&contact);
        p->Update();
        EXPECT_EQ(ball->mVelocity.y > 0.0f, c.launches);
        for (int i = 0; i < 40; ++i) p->Update();
        // The short pull launches nothing and may leave its ball held, which would get in the way
        // of the next case's new ball.
        p->mHeldBall = nullptr;
    }
}

TEST_F(PlungerLaneTest, TheSolenoidLaunchesAtItsOwnVelocity) {
    CPBPlunger* p = MakePlunger();
    CPBBall* ball = field->AddBall({1000.0f, -1900.0f, 72.0f});
    CPBBall* behind = field->AddBall({1000.0f, -1756.0f, 72.0f});
    ball->mRestingAgainst = behind;
    // The two balls rest against each other, so the links form a ring: a walk along the row must
    // stop when it comes back to the first ball.
    behind->mRestingAgainst = ball;
    ContactRecord contact = Touch(ball, p);
    p->CaptureBall(&contact);
    // Held first, so that the state and sphere checks below prove that the launch frees the ball.
    ball->SetHeld(1);
    p->OnSolenoid(1, 5);
    EXPECT_TRUE(Near(ball->mVelocity, {0.0f, 50.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(behind->mVelocity, {0.0f, 50.0f, 0.0f}, 0.0f)); // the row moves along
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mSphere->mEnabled, 1);
    EXPECT_EQ(CountSound(TableSoundId(7)), 1);
}

TEST_F(PlungerLaneTest, PlungeOnlyOnBallKeepsTheRodStillInAnEmptyLane) {
    CPBPlunger* p = MakePlunger();
    table->mPlungeOnlyOnBall = 1;
    gInput.amount = 1.0f;
    // Six frames hold two of the every-third-frame steps, so a target still at 0 is due to the
    // empty lane and not to timing.
    for (int i = 0; i < 6; ++i) p->Update();
    EXPECT_FLOAT_EQ(p->mTargetPull, 0.0f);
    // The launch key is exempt from the rule: it pulls fully in a single Update with no ball
    // there.
    gInput = {0.0f, 1, 1};
    p->Update();
    EXPECT_FLOAT_EQ(p->mTargetPull, 100.0f);
}

TEST_F(PlungerLaneTest, NothingMovesWithoutAGameOrWhileFrozen) {
    CPBPlunger* p = MakePlunger();
    // The key alone would bring the target to 100 in one Update, so one Update in each blocked
    // state is enough to show it.
    gInput.launchKey = 1;
    gGameStarted = 0;
    p->Update();
    gGameStarted = 1;
    gPhysicsFreeze = 1;
    p->Update();
    EXPECT_FLOAT_EQ(p->mTargetPull, 0.0f);
}

TEST_F(PlungerLaneTest, TheLaunchButtonPulsesItsSwitchAndLaunchesOnTheSolenoid) {
    table->mEmulated = 1;
    CPBPlungerButton* b = MakeButton(23);
    gInput = {0.0f, 1, 1};
    b->Update();
    EXPECT_EQ(Emu_GetSwitch(23), 1);
    gInput = {};

    // The plunger pulled and let go pulses the switch once.
    Emu_SetSwitch(23, 0);
    gInput.amount = 0.6f;
    b->Update();
    EXPECT_EQ(Emu_GetSwitch(23), 0);
    gInput.amount = 0.0f;
    b->Update();
    EXPECT_EQ(Emu_GetSwitch(23), 1);

    CPBBall* ball = field->AddBall({1000.0f, -1900.0f, 72.0f});
    ContactRecord contact = Touch(ball, b);
    CPBPlungerButton::OnBallContact(static_cast<CPBTableObject*>(b), &contact);
    EXPECT_EQ(b->mWaitingBall, ball);
    // The contact only stores the ball; the solenoid launches it, anywhere in the full box since
    // no pull scales it.
    b->OnSolenoid(1, 9);
    const CVector3 v = ball->mVelocity;
    EXPECT_TRUE(v.x >= -2.0f && v.x <= 2.0f && v.y >= 20.0f && v.y <= 40.0f && v.z >= 1.0f && v.z <= 3.0f);
    EXPECT_EQ(b->mWaitingBall, nullptr);
    CPBPlungerButton::OnBallContact(static_cast<CPBTableObject*>(b), &contact);
    EXPECT_EQ(b->mWaitingBall, nullptr) << "no capture during the cooldown";
}

// The touch launch button stands on the heads-up display, which is made anew for each game and
// each return to the table menu while the table and its plungers stay: after the first display
// has gone, the new one's button pulls the plunger and pulses the launch button's switch (the
// sanitizer sees a call on the first display's freed button).
GUIButtonBase* gLaunchButton = nullptr;

TEST_F(PlungerLaneTest, TheLaunchButtonOfTheHeadsUpDisplayMadeAnewWorksTheGoneOneIsNotRead) {
    // Starts from the hooks of SetUp, so that the plunger input and the launch key keep working
    // beside the added button lookup.
    PBObjectHooks hooks = PBObjects_Hooks();
    hooks.findScreenButton = [](const char*) { return gLaunchButton; };
    PBObjects_SetHooks(hooks);
    table->mEmulated = 1;
    CPBPlunger* p = MakePlunger();
    CPBPlungerButton* b = MakeButton(23);
    gLaunchButton = new GUIButtonGeneric(nullptr);
    // These frames give both objects the chance to look up the first button, so that a pointer
    // kept from them would show later.
    for (int frame = 0; frame < 5; ++frame) {
        p->Update();
        b->Update();
    }
    GUIButtonBase* gone = gLaunchButton;
    // The new button is made before the old one is deleted, so their addresses differ. The other
    // way round the allocator could reuse the address and a stale pointer would go unnoticed.
    gLaunchButton = new GUIButtonGeneric(nullptr);
    delete gone;

    CPBBall* ball = field->AddBall({1000.0f, -1900.0f, 72.0f});
    ContactRecord contact = Touch(ball, p);
    p->CaptureBall(&contact);
    gLaunchButton->PressNow();
    p->Update();
    EXPECT_FLOAT_EQ(p->mTargetPull, 100.0f);
    // Opened again so that the closed state below must come from the button's own Update.
    Emu_SetSwitch(23, 0);
    gLaunchButton->PressNow();
    b->Update();
    EXPECT_EQ(Emu_GetSwitch(23), 1);
    delete gLaunchButton;
    gLaunchButton = nullptr;
}

TEST_F(PlungerLaneTest, TheLaneTriggersLookAtTheBallsDirection) {
    PBObjectDef d = Def(PB_OBJECTTYPE_PLUNGER_EXIT, "Exit");
    const float vars[] = {0, 100, 0, 80, 0, -100, 0, 80, 4, 1};
    std::memcpy(d.params, vars, sizeof vars);
    d.switchNumber = 12;
    CPBPlungerExit* exit = dynamic_cast<CPBPlungerExit*>(field->Make(d));
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->mStartActor, nullptr);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    // One record serves both handlers, which are called directly; between the two halves of the
    // test only the ball's velocity is changed by hand.
    ContactRecord contact = Contact_Make({}, {0, 1, 0}, ball->BallActor(), exit->GetActor());

    ball->SetVelocity(0.0f, -10.0f, 0.0f); // rolling back down the lane
    exit->OnExitContact(&contact);
    EXPECT_FALSE(Happened("plunger exit"));
    EXPECT_EQ(exit->mContact, 0);
    EXPECT_TRUE(Happened("switch 12 0")) << "the switch state is re-reported";
    exit->OnStartContact(&contact);
    EXPECT_TRUE(Happened("camera 7"));

    // The first half already logged camera 7, so the log must be empty before the upward shot is
    // judged.
    gEvents.clear();
    ball->SetVelocity(0.0f, 10.0f, 0.0f); // shot up the lane
    exit->OnExitContact(&contact);
    EXPECT_TRUE(Happened("plunger exit"));
    EXPECT_TRUE(Happened("camera 9"));
    EXPECT_EQ(exit->mContact, 1);
    gEvents.clear();
    exit->OnStartContact(&contact);
    EXPECT_FALSE(Happened("camera 7"));
}

} // namespace plunger_lane_test
