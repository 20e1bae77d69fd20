// Gates, one-way gates and spinners.

#include "ObjectKitFixture.h"

#include "objects/CPBGate.h"

#include <algorithm>

namespace gate_test {

using namespace object_kit_test;

// A box whose first face is one of its sides (Box: top, bottom, +x, -x, +y, -y, two faces each).
std::vector<Tri> BoxFacing(CVector3 lo, CVector3 hi, int side) {
    std::vector<Tri> faces = Box(lo, hi);
    std::rotate(faces.begin(), faces.begin() + 2 * side, faces.end());
    return faces;
}
constexpr int kPlusY = 4, kMinusY = 5;

class GateTest : public ObjectKitTest {
protected:
    // A one-way gate across y = 0: the front box (y -20..0, first face looking toward -y) and
    // the back box (y 0..20, first face toward +y), on solenoid 16; swing limit 80, spring -0.05,
    // damping 0.9, switch angle 20 (which also builds the front volume first).
    CPBGateOneway* MakeOneway(float oneWay = 1, float noSwing = 0, float relock = 3) {
        field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0));
        PBObjectDef d = Describe(PB_OBJECTTYPE_GATE_ONEWAY, "OneWay",
                                 {80, -0.05f, 0.9f, 20, oneWay, noSwing, relock, 0, 0}, 7, 16);
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = field->Mesh(BoxFacing({-150, -20, 0}, {150, 0, 150}, kMinusY));
        d.collision.models[1] = field->Mesh(BoxFacing({-150, 0, 0}, {150, 20, 150}, kPlusY));
        d.collision.modelCount = 2;
        CPBGateOneway* gate = Make<CPBGateOneway>(d);
        field->Finish();
        return gate;
    }
    // Runs until the ball is 300 beyond the gate on either side; answers its y velocity.
    float Cross(CPBBall* ball) {
        for (int frame = 0; frame < 200 && std::fabs(ball->GetPosition().y) < 300.0f; ++frame) field->Frame();
        return ball->mVelocity.y;
    }
};

TEST_F(GateTest, AOneWayGateLetsTheBallThroughFromItsFrontOnly) {
    CPBGateOneway* gate = MakeOneway();
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->mBackActor->mName, "PBGateOnewayBack0");
    EXPECT_TRUE(Near(gate->mFrontNormal, {0, -1, 0}, 1e-5f));
    EXPECT_TRUE(Near(gate->mBackNormal, {0, 1, 0}, 1e-5f));

    CPBBall* front = BallAt({0, -200, 72}, {0, 20, 0});
    EXPECT_GT(Cross(front), 0.0f);
    EXPECT_GT(front->GetPosition().y, 250.0f); // through
    front->Deactivate();
    for (int i = 0; i < 10; ++i) field->Frame();

    CPBBall* back = BallAt({0, 200, 72}, {0, -20, 0});
    EXPECT_GT(Cross(back), 0.0f); // bounced off the back
    EXPECT_GT(back->GetPosition().y, 250.0f);
    EXPECT_EQ(gate->mAffectsPhysics, 1);
}

TEST_F(GateTest, TheSolenoidHoldsTheGateOpenUntilTheRelockDelayAfterItsRelease) {
    CPBGateOneway* gate = MakeOneway();
    table->OnSolenoid(16, 1);
    EXPECT_EQ(gate->mAffectsPhysics, 0);
    gate->Update();
    EXPECT_FLOAT_EQ(Rotation(gate).x, -80.0f); // rest less the swing limit
    CPBBall* back = BallAt({0, 200, 72}, {0, -20, 0});
    EXPECT_LT(Cross(back), 0.0f); // from the back too while held open
    table->OnSolenoid(16, 0);
    gate->Update();
    gate->Update();
    EXPECT_EQ(gate->mOneWay, 0);
    gate->Update(); // three frames after the release
    EXPECT_EQ(gate->mOneWay, 1);
    EXPECT_EQ(gate->mAffectsPhysics, 1);
}

TEST_F(GateTest, ABlockedBallSwingsTheFlapHarderUnlessTheGateSaysNot) {
    for (float noSwing : {0.0f, 1.0f}) {
        Reload();
        CPBGateOneway* gate = MakeOneway(1, noSwing);
        CPBBall* ball = BallAt({0, 100, 72}, {0, -20, 0});
        ContactRecord contact =
            Contact_Make(ball->GetPosition(), {0, 1, 0}, ball->BallActor(), gate->mBackActor);
        gate->OnBackContact(&contact);
        EXPECT_FLOAT_EQ(gate->mFlap.angularVelocity, noSwing ? 0.0f : 15.0f * 20.0f * 0.5f);
        EXPECT_EQ(gate->mAffectsPhysics, 1);
        // A front contact within the next five frames is ignored.
        ball->SetVelocity(0, 20, 0);
        gate->OnFrontContact(&contact);
        EXPECT_EQ(gate->mAffectsPhysics, 1);
    }
}

TEST_F(GateTest, AOneWayGateWithoutItsFlagPassesBothWays) {
    MakeOneway(0);
    CPBBall* back = BallAt({0, 200, 72}, {0, -20, 0});
    EXPECT_LT(Cross(back), 0.0f);
    EXPECT_LT(back->GetPosition().y, -250.0f);
}

TEST_F(GateTest, AGateSwungBackwardClosesItsSwitchBeyondItsSwitchAngle) {
    CPBGate* gate = Make<CPBGate>(Describe(PB_OBJECTTYPE_GATE, "Gate", {80, -0.05f, 0.9f, 20}));
    CPBBall* ball = BallAt({0, 0, 72}, {0, -20, 0});
    Touch(CPBGate::ContactCallback, gate, ball);
    EXPECT_FLOAT_EQ(gate->mFlap.angularVelocity, -10.0f);
    gate->Update();
    EXPECT_FLOAT_EQ(Rotation(gate).x, 350.0f);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});
    // Back at rest, the switch opens.
    for (int i = 0; i < 300 && gate->mFlap.angularVelocity != 0.0f; ++i) gate->Update();
    EXPECT_FLOAT_EQ(Rotation(gate).x, 0.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 7 1", "switch 7 0"}));
}

TEST_F(GateTest, ASpinnerCountsItsTurns) {
    struct Case {
        float switchOffset;
        int holdFrames;
        int closes;
    };
    // 30 degrees a frame for 24 frames: two turns. A switch angle at 0 lies on the 0/360 boundary
    // and is never seen.
    const Case cases[] = {{175, 1, 2}, {85, 3, 2}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switchOffset);
        Reload();
        CPBSpinner* spinner = Make<CPBSpinner>(
            Describe(PB_OBJECTTYPE_SPINNER, "Spinner", {0, 1, c.switchOffset, float(c.holdFrames)}));
        spinner->mAngularVelocity = 30.0f;
        std::vector<std::string> perFrame;
        for (int frame = 0; frame < 24; ++frame) {
            gEvents.clear();
            spinner->Update();
            perFrame.push_back(gEvents.empty() ? "-" : gEvents.back());
        }
        // Closed for the hold frames from each pass on.
        EXPECT_EQ(std::count(perFrame.begin(), perFrame.end(), "switch 7 1"), c.closes * c.holdFrames);
        EXPECT_EQ(std::count(perFrame.begin(), perFrame.end(), "switch 7 0"), c.closes);
        if (c.switchOffset == 175) {
            // 150 -> 180 passes 175 in frame 5: closed there, open in the next frame.
            EXPECT_EQ(perFrame[5], "switch 7 1");
            EXPECT_EQ(perFrame[6], "switch 7 0");
        }
    }
}

} // namespace gate_test
