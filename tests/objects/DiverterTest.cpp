// Diverters that turn and switch collision shapes, and on/off diverters.

#include "ObjectKitFixture.h"

#include "objects/CPBDiverter.h"
#include "objects/CPBScenery.h"
#include "scene/CBoundingMesh.h"

namespace diverter_test {

using namespace object_kit_test;

class DiverterTest : public ObjectKitTest {
protected:
    // Two collision meshes "Closed" and "Open" and a diverter linked to them (or none) on solenoid
    // 29: 10 degrees a frame towards +30 from its rotation z of 5, hold frames, open switch 45,
    // closed switch 46.
    CPBDiverter* MakeDiverter(float holdFrames, bool linked = true) {
        shapes[0] = static_cast<CPBCollision*>(
            field->Make(WithMesh(Def(PB_OBJECTTYPE_COLLISION, "Closed"), Box({0, 0, 0}, {10, 10, 10}))));
        shapes[1] = static_cast<CPBCollision*>(
            field->Make(WithMesh(Def(PB_OBJECTTYPE_COLLISION, "Open"), Box({0, 0, 0}, {10, 10, 10}))));
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_DIVERTER, "Diverter", {10, 30, holdFrames, 0, 0, 45, 46}, kPBNoSwitch, 29);
        d.rotation = {0, 0, 5};
        // One link string carries both names, the closed shape first and the open one after the
        // semicolon, so linkCount is 1 and not 2.
        if (linked) std::strcpy(d.links[0], "Closed;Open");
        d.linkCount = linked ? 1 : 0;
        CPBDiverter* diverter = Make<CPBDiverter>(WithMesh(d, Box({0, 0, 0}, {100, 10, 50})));
        field->Finish();
        return diverter;
    }
    int Solid(int shape) const { return shapes[shape]->mMeshVolume->mEnabled; }
    // Updates until the state (at most 20); answers the updates taken.
    static int Until(CPBDiverter* diverter, int8_t state) {
        // The update comes before the check, so the answer is at least 1 even if the diverter is
        // in the state already. The answer -1 means that 20 updates did not bring it there.
        for (int i = 1; i <= 20; ++i) {
            diverter->Update();
            if (diverter->mState == state) return i;
        }
        return -1;
    }

    CPBCollision* shapes[2] = {};
};

TEST_F(DiverterTest, TheFlapOpensOnItsSolenoidAndSwitchesShapesAtTheEnds) {
    CPBDiverter* diverter = MakeDiverter(2);
    ASSERT_NE(diverter, nullptr);
    EXPECT_STREQ(diverter->mClosedShapeName, "Closed");
    EXPECT_STREQ(diverter->mOpenShapeName, "Open");
    EXPECT_EQ(diverter->mClosedShape, shapes[0]);
    EXPECT_EQ(Solid(0), 1);
    EXPECT_EQ(Solid(1), 0);
    EXPECT_EQ(diverter->IsEnabled(), 0);

    table->OnSolenoid(29, 1);
    diverter->Update();
    // One update after the solenoid fires: 5 + 10 = 15 degrees.
    EXPECT_FLOAT_EQ(Rotation(diverter).z, 15.0f);
    EXPECT_EQ(Solid(0), 1); // the old shape stays solid during the turn
    // Two more turns, 15 to 25 to 35, which is the rest angle of 5 plus the travel of 30. Only on
    // arrival do the shapes swap and the open switch close.
    EXPECT_EQ(Until(diverter, kPBDiverterOpen), 2);
    EXPECT_FLOAT_EQ(Rotation(diverter).z, 35.0f);
    EXPECT_EQ(Solid(0), 0);
    EXPECT_EQ(Solid(1), 1);
    EXPECT_EQ(Emu_GetSwitch(45), 1);
    EXPECT_EQ(Emu_GetSwitch(46), 0);

    table->OnSolenoid(29, 0);
    EXPECT_EQ(Until(diverter, kPBDiverterClosing), 2); // the hold frames, turning nothing yet
    EXPECT_FLOAT_EQ(Rotation(diverter).z, 35.0f);
    EXPECT_EQ(Emu_GetSwitch(45), 0);
    // This update turns the flap back from 35 to 25, so after the next firing a single update is
    // enough to reach 35 and the open state again.
    diverter->Update();
    table->OnSolenoid(29, 1); // fired while closing: turns back towards open at once
    EXPECT_EQ(diverter->mState, kPBDiverterOpening);
    EXPECT_EQ(Until(diverter, kPBDiverterOpen), 1);
    table->OnSolenoid(29, 0);
    diverter->Update();
    table->OnSolenoid(29, 1); // fired while open: only the pending close is cancelled
    EXPECT_EQ(diverter->mState, kPBDiverterOpen);
    // Five updates outlast the 2 hold frames, so a close that was still pending would have shown
    // by now.
    for (int i = 0; i < 5; ++i) diverter->Update();
    EXPECT_EQ(diverter->mState, kPBDiverterOpen);

    table->OnSolenoid(29, 0);
    // Five updates are 2 hold frames without a turn and then three turns of 10 degrees: 35 to 25
    // to 15 to 5.
    EXPECT_EQ(Until(diverter, kPBDiverterClosed), 5);
    EXPECT_FLOAT_EQ(Rotation(diverter).z, 5.0f);
    EXPECT_EQ(Solid(0), 1);
    EXPECT_EQ(Solid(1), 0);
    EXPECT_EQ(Emu_GetSwitch(46), 1);
}

TEST_F(DiverterTest, WithoutHoldFramesTheFlapStaysOpenUntilAReset) {
    CPBDiverter* diverter = MakeDiverter(0);
    table->OnSolenoid(29, 1);
    Until(diverter, kPBDiverterOpen);
    table->OnSolenoid(29, 0);
    // A hold of 0 means no timed close at all, not an immediate one: the solenoid is off and 20
    // updates still leave the flap open.
    for (int i = 0; i < 20; ++i) diverter->Update();
    EXPECT_EQ(diverter->mState, kPBDiverterOpen);
    // The reset puts angle, state and shapes back in one call, with no update in between to turn
    // the flap.
    diverter->Reset(2);
    EXPECT_EQ(diverter->mState, kPBDiverterClosed);
    EXPECT_FLOAT_EQ(Rotation(diverter).z, 5.0f);
    EXPECT_EQ(Solid(0), 1);
    EXPECT_EQ(Solid(1), 0);
}

TEST_F(DiverterTest, TwoDifferentSolenoidSoundsAreTheOpeningAndClosingSounds) {
    CPBDiverter* diverter = MakeDiverter(1);
    diverter->mSolenoidSound = {kPBSoundUnique, int32_t(TableSoundId(70)), int32_t(TableSoundId(71)), 0, 0};
    // Filled in so that the empty event list at the end shows the diverter ignores it, and not
    // merely that there was nothing to play.
    diverter->mSolenoidVibration = {1, 1, 50};
    table->OnSolenoid(29, 1);
    EXPECT_EQ(CountSound(TableSoundId(70)), 1);
    Until(diverter, kPBDiverterOpen);
    table->OnSolenoid(29, 0);
    // The second sound belongs to the start of the closing turn, so the test first waits out the
    // hold frame that follows the release.
    Until(diverter, kPBDiverterClosing);
    EXPECT_EQ(CountSound(TableSoundId(71)), 1);
    Until(diverter, kPBDiverterClosed);

    // Within the repeat guard a sound is not played again.
    diverter->mSolenoidSound.value = 100;
    table->OnSolenoid(29, 1);
    // The counts run on through the whole test: one from the first opening and one from this
    // firing.
    EXPECT_EQ(CountSound(TableSoundId(70)), 2);
    diverter->Update();
    table->OnSolenoid(29, 1);
    EXPECT_EQ(CountSound(TableSoundId(70)), 2);
    EXPECT_TRUE(gEvents.empty()); // never a vibration
}

TEST_F(DiverterTest, AFlapWithoutLinksTurnsItsOwnVolume) {
    CPBDiverter* diverter = MakeDiverter(1, false);
    EXPECT_EQ(diverter->mOwnVolume, 1);
    // Taken as a copy, so it keeps the closed position while the turn changes the mesh's own
    // vertex.
    const CVector3 before =
        static_cast<CBoundingMesh*>(diverter->GetActor()->mBoundingVolume)->mModel.faces[0].vertices[1];
    table->OnSolenoid(29, 1);
    Until(diverter, kPBDiverterOpen);
    const CVector3 after =
        static_cast<CBoundingMesh*>(diverter->GetActor()->mBoundingVolume)->mModel.faces[0].vertices[1];
    EXPECT_GT((after - before).Length(), 1.0f);
    // With links this shape would have lost its collision on reaching the open state, as the first
    // test shows.
    EXPECT_EQ(Solid(0), 1); // the unlinked shapes are not touched
}

TEST_F(DiverterTest, AnOnOffDiverterFollowsItsSolenoidAfterItsDelay) {
    struct Case {
        // These three go straight into the object's parameters 2, 3 and 4, hence floats even for
        // the two flags.
        float delay, inverted, immediate;
        int solidOff, solidOn; // affects physics with the solenoid off, on
        int framesToOn, framesToOff;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 1}, // delay 0 stands for 1: the first update after the change
        {3, 0, 0, 0, 1, 3, 3},
        {3, 0, 1, 0, 1, 0, 3}, // switching on at once
        {2, 1, 0, 1, 0, 2, 2}, // "Vars" 3 non-zero: solid while off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delay << c.inverted << c.immediate);
        Reload();
        CPBDiverterOnOff* onOff =
            Make<CPBDiverterOnOff>(Describe(PB_OBJECTTYPE_DIVERTER_ONOFF, "OnOff",
                                            {0, 0, c.delay, c.inverted, c.immediate}, kPBNoSwitch, 29));
        EXPECT_EQ(onOff->mAffectsPhysics, c.solidOff);
        // Counts the updates until the physics flag has the wanted value. The check comes before
        // the update, so a change made inside OnSolenoid itself counts as 0 frames, which the
        // immediate case relies on. The limit of 10 ends the loop if the flag never changes, and
        // no case expects that count.
        auto framesUntil = [&](int value) {
            int frames = 0;
            while (onOff->mAffectsPhysics != value && frames < 10) {
                onOff->Update();
                ++frames;
            }
            return frames;
        };
        table->OnSolenoid(29, 1);
        EXPECT_EQ(framesUntil(c.solidOn), c.framesToOn);
        // Immediate applies to switching on only: the third case takes 0 frames to go on but still
        // its full delay of 3 to go off.
        table->OnSolenoid(29, 0);
        EXPECT_EQ(framesUntil(c.solidOff), c.framesToOff);
        // Forces the flag to the opposite of its solenoid-off value, so the check after the reset
        // cannot pass by the flag having been right already. In the inverted case that is 1 - 1 =
        // 0, and the reset must bring back 1.
        onOff->mAffectsPhysics = 1 - c.solidOff;
        onOff->Reset(0);
        EXPECT_EQ(onOff->mAffectsPhysics, c.solidOff);
    }
}

TEST_F(DiverterTest, AnOnOffDiverterStopsTheBallOnlyWhileSolid) {
    // Both passes set up the same object and the same roll; the solenoid is the only difference
    // between them.
    for (int on : {0, 1}) {
        Reload();
        PBObjectDef d = Describe(PB_OBJECTTYPE_DIVERTER_ONOFF, "OnOff", {0, 0, 1}, kPBNoSwitch, 29);
        CPBBall* ball = RollInto(d, 20.0f);
        if (on) table->OnSolenoid(29, 1);
        Frames(60);
        // A negative y velocity means the ball was thrown back. That must happen with the solenoid
        // on, when the diverter is solid, and must not happen with it off.
        EXPECT_EQ(ball->mVelocity.y < 0.0f, on == 1) << on;
    }
}

} // namespace diverter_test
