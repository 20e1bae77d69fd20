// Stoppers (normal, inverted, two-solenoid and toggle) and the ramp lift.

#include "ObjectKitFixture.h"

#include "objects/CPBStopper.h"
#include "scene/CBoundingMesh.h"

namespace stopper_test {

using namespace object_kit_test;

class StopperTest : public ObjectKitTest {
protected:
    // Solenoid 26 (and 27): travel and speed (both negative: inverted), 3 hold frames, a down
    // solenoid, "Vars" 4 offset 5, toggle switch 33.
    CPBStopper* MakeStopper(float travel, float speed, int downSolenoid = 0, int useXAxis = 0,
                            bool mesh = false) {
        PBObjectDef d = Describe(PB_OBJECTTYPE_STOPPER, "Stopper",
                                 {travel, speed, 3, float(downSolenoid), 5, 33}, kPBNoSwitch, 26);
        d.solenoids[1] = 27;
        d.useXAxis = useXAxis;
        d.mechSounds[0] = {kPBSoundGeneric, 30, 30, 1, 0};
        d.mechSounds[1] = {kPBSoundGeneric, 31, 31, 1, 0};
        return Make<CPBStopper>(mesh ? WithMesh(d, Box({-150, 0, 0}, {150, 40, 150})) : d);
    }
    // Updates; answers the states seen after each.
    static std::vector<int32_t> Run(CPBStopper* stopper, int frames) {
        std::vector<int32_t> states;
        for (int i = 0; i < frames; ++i) {
            stopper->Update();
            states.push_back(stopper->mState);
        }
        return states;
    }
};

TEST_F(StopperTest, ANormalStopperRisesWhileOnAndSinksHoldFramesAfter) {
    CPBStopper* stopper = MakeStopper(30, 10);
    ASSERT_NE(stopper, nullptr);
    EXPECT_EQ(stopper->mAffectsPhysics, 0);
    EXPECT_FLOAT_EQ(Position(stopper).z, 5.0f);
    table->OnSolenoid(26, 1);
    EXPECT_EQ(stopper->mAffectsPhysics, 1);
    EXPECT_EQ(CountSound(TableSoundId(31)), 1);
    EXPECT_EQ(Run(stopper, 3), (std::vector<int32_t>{kPBStopperRaising, kPBStopperRaising, kPBStopperUp}));
    EXPECT_FLOAT_EQ(Position(stopper).z, 35.0f);

    // Released and fired again within the hold frames: it stays up.
    table->OnSolenoid(26, 0);
    Run(stopper, 2);
    table->OnSolenoid(26, 1);
    EXPECT_EQ(Run(stopper, 5), std::vector<int32_t>(5, kPBStopperUp));

    table->OnSolenoid(26, 0);
    EXPECT_EQ(Run(stopper, 3), (std::vector<int32_t>{kPBStopperUp, kPBStopperUp, kPBStopperLowering}));
    EXPECT_FLOAT_EQ(Position(stopper).z, 35.0f); // the frame the wait ends moves nothing
    EXPECT_EQ(stopper->mAffectsPhysics, 1);      // solid until fully down
    EXPECT_EQ(Run(stopper, 3),
              (std::vector<int32_t>{kPBStopperLowering, kPBStopperLowering, kPBStopperDown}));
    EXPECT_EQ(stopper->mAffectsPhysics, 0);
    EXPECT_FLOAT_EQ(Position(stopper).z, 5.0f);
    EXPECT_EQ(CountSound(TableSoundId(30)), 1);
}

TEST_F(StopperTest, AnInvertedStopperRestsUpAndSinksWhileOn) {
    CPBStopper* stopper = MakeStopper(-30, -10);
    EXPECT_EQ(stopper->mInverted, 1);
    EXPECT_EQ(stopper->mState, kPBStopperUp);
    EXPECT_EQ(stopper->mAffectsPhysics, 1);
    EXPECT_FLOAT_EQ(Position(stopper).z, 5.0f);
    table->OnSolenoid(26, 1);
    EXPECT_EQ(stopper->mAffectsPhysics, 0);
    Run(stopper, 3);
    EXPECT_EQ(stopper->mState, kPBStopperDown);
    EXPECT_FLOAT_EQ(Position(stopper).z, -25.0f);
    table->OnSolenoid(26, 0);
    EXPECT_EQ(Run(stopper, 4),
              (std::vector<int32_t>{kPBStopperDown, kPBStopperDown, kPBStopperRaising, kPBStopperRaising}));
    EXPECT_EQ(stopper->mAffectsPhysics, 0); // solid again only when fully up
    Run(stopper, 2);
    EXPECT_EQ(stopper->mState, kPBStopperUp);
    EXPECT_EQ(stopper->mAffectsPhysics, 1);
}

TEST_F(StopperTest, TwoSolenoidsRaiseAndLowerAndAToggleAlternates) {
    CPBStopper* two = MakeStopper(30, 10, 27);
    table->OnSolenoid(26, 1);
    Run(two, 3);
    EXPECT_EQ(two->mState, kPBStopperUp);
    table->OnSolenoid(26, 0);
    Run(two, 10);
    EXPECT_EQ(two->mState, kPBStopperUp); // no wait in this mode: only the down solenoid lowers
    table->OnSolenoid(27, 1);
    EXPECT_EQ(two->mState, kPBStopperLowering);

    Reload();
    CPBStopper* toggle = MakeStopper(30, 10, 0, 1);
    EXPECT_EQ(toggle->mState, kPBStopperUp);
    EXPECT_FLOAT_EQ(Position(toggle).y, 5.0f); // the offset goes along y
    gEvents.clear();
    toggle->Update();
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 33 0"}); // reported open every frame up
    toggle->OnSolenoid(1, 26); // toggle 0 raises: already up, no movement, the toggle flips
    EXPECT_EQ(toggle->mToggle, 1);
    toggle->OnSolenoid(1, 26); // lowers
    EXPECT_EQ(toggle->mState, kPBStopperLowering);
    EXPECT_EQ(toggle->mToggle, 0);
    toggle->mOffset = 20.0f;
    Run(toggle, 2);
    EXPECT_EQ(toggle->mState, kPBStopperDown);
    EXPECT_FLOAT_EQ(Position(toggle).y, 5.0f);
    gEvents.clear();
    Run(toggle, 2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 33 1", "switch 33 1"}));
}

TEST_F(StopperTest, AStopperWithoutSpeedStaysMovingUnlessAtItsEnd) {
    CPBStopper* stopper = MakeStopper(30, 0);
    table->OnSolenoid(26, 1);
    EXPECT_EQ(Run(stopper, 3), std::vector<int32_t>(3, kPBStopperRaising));
    stopper->Reset(0);
    EXPECT_EQ(stopper->mState, kPBStopperDown);
    stopper->mState = kPBStopperLowering; // at its lower end already
    Run(stopper, 1);
    EXPECT_EQ(stopper->mState, kPBStopperDown);
}

TEST_F(StopperTest, ARaisedStopperStopsTheBallAndALoweredOneLetsItPass) {
    for (int raised : {0, 1}) {
        Reload();
        field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0));
        MakeStopper(10, 10, 0, 0, true);
        field->Finish();
        if (raised) table->OnSolenoid(26, 1);
        CPBBall* ball = BallAt({0, -300, 72}, {0, 20, 0});
        Frames(60);
        EXPECT_EQ(ball->mVelocity.y > 0.0f, !raised) << raised;
        EXPECT_EQ(ball->GetPosition().y > 100.0f, !raised) << raised;
    }
}

TEST_F(StopperTest, ARampLiftRisesWhileOnAndIsNotMovedByResets) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_RAMP_LIFT, "Lift", {40, 20}, kPBNoSwitch, 28);
    d.position = {0, 0, 10};
    CPBRampLift* lift = Make<CPBRampLift>(WithMesh(d, Box({-50, -50, 0}, {50, 50, 10})));
    ASSERT_NE(lift, nullptr);
    field->Finish();
    const CBoundingMesh* volume = static_cast<CBoundingMesh*>(lift->GetActor()->mBoundingVolume);
    const float low = volume->mModel.faces[0].vertices[0].z; // the top face
    table->OnSolenoid(28, 1);
    std::vector<float> heights;
    for (int i = 0; i < 4; ++i) {
        lift->Update();
        heights.push_back(Position(lift).z);
        // The volume stays where it was while the lift moves and jumps to the end with it.
        EXPECT_FLOAT_EQ(volume->mModel.faces[0].vertices[0].z, i < 3 ? low : low + 40.0f) << i;
    }
    EXPECT_EQ(heights, (std::vector<float>{20, 30, 40, 50})); // 20 x 0.5 a frame
    EXPECT_EQ(lift->mState, kPBLiftUp);
    table->OnSolenoid(28, 0);
    lift->Update();
    lift->Reset(0);
    EXPECT_EQ(lift->mState, kPBLiftLowering);
    EXPECT_FLOAT_EQ(Position(lift).z, 40.0f);
    lift->mSpeed = 0.0f;
    for (int i = 0; i < 5; ++i) lift->Update();
    EXPECT_EQ(lift->mState, kPBLiftLowering); // without speed the end test never holds
}

} // namespace stopper_test
