// Ramp, wire and wheel.

#include "ObjectsFixture.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBPlunger.h"
#include "objects/CPBRamp.h"
#include "objects/CPBWheel.h"
#include "objects/CPBWire.h"
#include "objects/PBContact.h"
#include "scene/CSimObject.h"

namespace mechanism_test {

using namespace objects_test;

// Drives ramps, wires and a wheel frame by frame and checks their angle, switches, sounds and
// effect on a ball. Some tests call an object's OnSolenoid, Update and contact handler themselves,
// so the order of calls in the test is the order of events in a frame; others call field->Finish()
// and let field->Frame() run the simulation. Results are read from the object's own fields, the
// emulator's switches and the sounds collected in gSounds. The helpers build a ramp and count the
// updates it takes to reach a state.
class MechanismTest : public ObjectsTest {
protected:
    // A ramp raised by solenoid 20 (and lowered by `lower` when given), travel and speed as
    // given, up switch 41, down switch 42.
    CPBRamp* MakeRamp(float travel, float speed, int lower = -1, int physicsMode = 0,
                      const std::vector<Tri>& surface = {}) {
        PBObjectDef d = Def(PB_OBJECTTYPE_RAMP, "Ramp");
        d.solenoids[0] = 20;
        d.solenoids[1] = lower;
        // The order here is the layout of params that the ramp reads, switch numbers and mode
        // included, all as floats. The copy overwrites just these five entries.
        const float vars[] = {travel, speed, 41, 42, float(physicsMode)};
        std::memcpy(d.params, vars, sizeof vars);
        d.solenoidSound = {kPBSoundUnique, int32_t(TableSoundId(60)), int32_t(TableSoundId(61)), 0, 0};
        if (!surface.empty()) {
            d.collision.given = 1;
            d.collision.shape = kVolumeMesh;
            d.collision.models[0] = field->Mesh(surface);
            d.collision.modelCount = 1;
        }
        return dynamic_cast<CPBRamp*>(field->Make(d));
    }
    static float Angle(CPBRamp* r) { return r->GetActor()->GetTransform()->GetRotation()->x; }
    // Updates before looking at the state, so the answer includes the update that reached it and
    // is at least 1; -1 means the limit ran out. The cast is unchecked: the object must be a ramp.
    int FramesUntil(CPBTableObject* o, uint8_t state, int limit = 100) {
        CPBRamp* r = static_cast<CPBRamp*>(o);
        for (int frame = 1; frame <= limit; ++frame) {
            r->Update();
            if (r->mRampState == state) return frame;
        }
        return -1;
    }
};

TEST_F(MechanismTest, AOneSolenoidRampRisesWhileEnergisedAndDropsAfter100ms) {
    table->mGameState = kPBGameBallInPlay;
    CPBRamp* ramp = MakeRamp(30.0f, 10.0f);
    ASSERT_NE(ramp, nullptr);
    ramp->OnSolenoid(1, 20);
    EXPECT_EQ(CountSound(TableSoundId(61)), 1); // the raising sound
    EXPECT_EQ(FramesUntil(ramp, kPBRampUp), 6); // 5 degrees a frame
    EXPECT_FLOAT_EQ(Angle(ramp), 30.0f);
    EXPECT_EQ(Emu_GetSwitch(41), 1);
    EXPECT_EQ(Emu_GetSwitch(42), 0);

    // Re-energised within the drop delay: it never starts lowering.
    ramp->OnSolenoid(0, 20);
    // Four updates are 64 ms, short of the 100 ms drop delay, so the coil returns in time. The 20
    // updates after that (320 ms) would expose a delay that was still running.
    for (int i = 0; i < 4; ++i) ramp->Update();
    ramp->OnSolenoid(1, 20);
    for (int i = 0; i < 20; ++i) ramp->Update();
    EXPECT_EQ(ramp->mRampState, kPBRampUp);

    ramp->OnSolenoid(0, 20);
    EXPECT_EQ(FramesUntil(ramp, kPBRampLowering), 7); // 100 ms of 16 ms frames, the first step taken
    EXPECT_EQ(CountSound(TableSoundId(60)), 1);
    // Six updates are 96 ms and the seventh makes 112, so the seventh both ended the delay and
    // turned the first 5 degrees; the remaining 25 take 5 more.
    EXPECT_EQ(FramesUntil(ramp, kPBRampDown), 5);
    EXPECT_FLOAT_EQ(Angle(ramp), 0.0f);
    EXPECT_EQ(Emu_GetSwitch(41), 0);
    EXPECT_EQ(Emu_GetSwitch(42), 1);
}

TEST_F(MechanismTest, ATwoSolenoidRampFollowsItsCoilsAndANegativeSpeedTurnsTheOtherWay) {
    CPBRamp* ramp = MakeRamp(-30.0f, -10.0f, 21);
    ramp->OnSolenoid(1, 20);
    EXPECT_EQ(FramesUntil(ramp, kPBRampUp), 6);
    EXPECT_FLOAT_EQ(Angle(ramp), -30.0f);
    ramp->OnSolenoid(0, 20);
    // Twenty updates (320 ms) outlast the drop delay of the one-solenoid ramp: with a lowering
    // coil, losing the raising coil does not bring the ramp down.
    for (int i = 0; i < 20; ++i) ramp->Update();
    EXPECT_EQ(ramp->mRampState, kPBRampUp);
    ramp->OnSolenoid(1, 21);
    // No drop delay here: the first update already moves, and 30 degrees at 5 a frame take 6
    // frames.
    EXPECT_EQ(FramesUntil(ramp, kPBRampDown), 6);
}

TEST_F(MechanismTest, ANewGameSnapsARaisedRampDownWithItsLoweringSound) {
    CPBRamp* ramp = MakeRamp(30.0f, 10.0f);
    ramp->OnSolenoid(1, 20);
    FramesUntil(ramp, kPBRampUp);
    // Forgets the raising sound, so that the count below covers the reset alone.
    gSounds.clear();
    ramp->Reset(0);
    EXPECT_EQ(ramp->mRampState, kPBRampDown);
    EXPECT_FLOAT_EQ(Angle(ramp), 0.0f);
    EXPECT_EQ(CountSound(TableSoundId(60)), 1);
    gOperatorMode = 1;
    ramp->OnSolenoid(1, 20);
    FramesUntil(ramp, kPBRampUp);
    ramp->Reset(4); // game over while the operator menu is open: left alone
    EXPECT_EQ(ramp->mRampState, kPBRampUp);
    // ObjectsTest::TearDown does not reset this global, so it is put back here. The check above is
    // an EXPECT, which lets the test reach this line even when it fails.
    gOperatorMode = 0;
}

// A ramp surface sloping down towards -y carries the ball; raised, a ramp that deflects only
// while down lets it fall through.
TEST_F(MechanismTest, ARampCarriesABall) {
    // The vector along points up the slope and up is the surface normal: their dot product is -cos
    // x sin + sin x cos = 0. The surface passes through the origin, so a position's dot product
    // with up is its height above the ramp, 72 for the ball at the start.
    const float slope = 8.0f * kDegToRad;
    const CVector3 along = {0.0f, std::cos(slope), std::sin(slope)};
    const CVector3 up = {0.0f, -std::sin(slope), std::cos(slope)};
    std::vector<Tri> surface;
    const CVector3 a = along * -1500.0f, b = along * 1500.0f, side = {300.0f, 0.0f, 0.0f};
    Quad(surface, a - side, a + side, b + side, b - side);
    CPBRamp* ramp = MakeRamp(20.0f, 10.0f, -1, 2, surface);
    ASSERT_NE(ramp, nullptr);
    field->Finish();
    field->gravity = {0.0f, 0.0f, -2.0f};
    CPBBall* ball = field->AddBall(along * 800.0f + up * 72.0f);
    for (int frame = 0; frame < 60; ++frame) {
        field->Frame();
        ASSERT_NEAR((ball->GetPosition() - CVector3{}).Dot(up), 72.0f, 1.5f) << frame;
    }
    EXPECT_LT(ball->mVelocity.Dot(along), -1.0f) << "rolls down the ramp";
    EXPECT_EQ(ramp->mAffectsPhysics, 1);

    ramp->OnSolenoid(1, 20);
    // Raising by 20 degrees at 5 a frame takes 4 frames; the others give the ball time to drop
    // below the plane of the lowered surface.
    for (int frame = 0; frame < 30; ++frame) field->Frame();
    EXPECT_EQ(ramp->mAffectsPhysics, 0);
    EXPECT_LT(ball->GetPosition().Dot(up), 0.0f) << "fell through the raised ramp";
}

TEST_F(MechanismTest, AWireLetsTheBallRollOverAndPulsesItsSwitch) {
    table->mEmulated = 1;
    field->gravity = {0.0f, 0.0f, -2.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0.0f));
    PBObjectDef d = Def(PB_OBJECTTYPE_WIRE, "Wire");
    d.switchNumber = 17;
    d.params[0] = 5.0f; // dips 5 down
    d.collision.given = 1;
    d.collision.shape = kVolumeMesh;
    d.collision.models[0] = field->Mesh(Box({-10.0f, -100.0f, 0.0f}, {10.0f, 100.0f, 20.0f}));
    d.collision.modelCount = 1;
    CPBWire* wire = dynamic_cast<CPBWire*>(field->Make(d));
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->mAffectsPhysics, 0);
    field->Finish();
    CPBBall* ball = field->AddBall({-400.0f, 0.0f, 72.0f}, {20.0f, 0.0f, 0.0f});
    // Latched over the whole run, because neither the closed switch nor the dip has to last until
    // the final frame.
    bool pulsed = false, dipped = false;
    for (int frame = 0; frame < 80; ++frame) {
        field->Frame();
        pulsed = pulsed || Emu_GetSwitch(17);
        dipped = dipped || wire->GetActor()->GetPosition().z < -4.9f;
    }
    EXPECT_TRUE(pulsed);
    EXPECT_TRUE(dipped);
    EXPECT_GT(ball->GetPosition().x, 300.0f);
    EXPECT_NEAR(ball->mVelocity.x, 20.0f, 1e-3f) << "the wire does not deflect the ball";
}

TEST_F(MechanismTest, APlungerLaneWireToldThePlungerOfTheBallAndSoundsOnce) {
    table->mEmulated = 1;
    PBObjectDef p = Def(PB_OBJECTTYPE_PLUNGER, "Plunger");
    p.params[6] = 100.0f;
    CPBPlunger* plunger = dynamic_cast<CPBPlunger*>(field->Make(p));
    PBObjectDef d = Def(PB_OBJECTTYPE_WIRE, "LaneWire");
    d.switchNumber = 18;
    d.plungerWire = 0;
    d.sound = {kPBSoundGeneric, 26, 26, 1, 0};
    CPBWire* wire = dynamic_cast<CPBWire*>(field->Make(d));
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(wire->mPlunger, plunger);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    ContactRecord contact = Contact_Make(ball->GetPosition(), {0, 0, 1}, ball->BallActor(), wire->GetActor());
    for (int frame = 0; frame < 2; ++frame) {
        // Opened by hand before each contact, so that a closed switch afterwards comes from this
        // contact and not from the previous one.
        Emu_SetSwitch(18, 0);
        CPBWire::OnBallContact(static_cast<CPBTableObject*>(wire), &contact);
        EXPECT_EQ(Emu_GetSwitch(18), 1) << "pulsed on every contact";
        wire->Update();
    }
    // Contacts in two successive frames count as one pass over the wire: the switch is pulsed
    // twice but the sound starts once.
    EXPECT_EQ(CountSound(TableSoundId(26)), 1);
    EXPECT_EQ(plunger->mHeldBall, ball);
    for (int frame = 0; frame < 4; ++frame) wire->Update();
    EXPECT_TRUE(Near(wire->GetActor()->GetPosition(), wire->mRestPosition, 0.0f));
}

TEST_F(MechanismTest, TheWheelDragsTheBallWhileItSpinsAndCoasts) {
    PBObjectDef d = Def(PB_OBJECTTYPE_WHEEL, "Wheel");
    const float vars[] = {0.01f, 10.0f, 33, 500, 0.0f};
    std::memcpy(d.params, vars, sizeof vars);
    CPBWheel* wheel = dynamic_cast<CPBWheel*>(field->Make(d));
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->mSecondActor, nullptr);
    EXPECT_STREQ(wheel->GetActor()->mName, "PBWheelCollision0");
    EXPECT_STREQ(wheel->mSecondActor->mName, "PBWheelVisible1");
    CPBBall* ball = field->AddBall({100.0f, 0.0f, 72.0f});
    ContactRecord contact =
        Contact_Make(ball->GetPosition(), {0, 0, 1}, ball->BallActor(), wheel->GetActor());

    wheel->Update();
    EXPECT_EQ(wheel->mAffectsPhysics, 0) << "a still wheel takes no part";
    wheel->OnSolenoid(1, 33);
    // This update is what makes the energised wheel take part in the physics, so it comes before
    // the contact.
    wheel->Update();
    EXPECT_EQ(wheel->mAffectsPhysics, 1);
    CPBWheel::OnBallContact(static_cast<CPBTableObject*>(wheel), &contact);
    // With n = (0, 0, 1) and r = (100, 0, 72), n x r is (0, 100, 0), and -0.1 times that is the
    // expected push.
    EXPECT_TRUE(Near(wheel->mPushVector, {0.0f, -10.0f, 0.0f}, 1e-4f)); // reversed: -10 x 0.01 x (n x r)

    // Released with a coast time of 500 ms and no slow-down: spins 31 frames more, then stops.
    wheel->OnSolenoid(0, 33);
    // 31 frames are 496 ms, still within the 500; the next one makes 512 and stops the wheel.
    for (int frame = 0; frame < 31; ++frame) wheel->Update();
    EXPECT_FLOAT_EQ(wheel->mSpeed, -10.0f);
    wheel->Update();
    EXPECT_FLOAT_EQ(wheel->mSpeed, 0.0f);

    // Slowing down by 4 a frame; re-energised it spins at full speed again.
    wheel->mCoastTime = 0;
    wheel->mSlowDown = 4.0f;
    // Solenoid 7 is not the 33 given in the vars, and it turns the wheel the other way, at +10.
    wheel->OnSolenoid(1, 7);
    wheel->OnSolenoid(0, 7);
    EXPECT_FLOAT_EQ(wheel->mSpeed, 0.0f) << "no coast time: stops at once";
    wheel->mCoastTime = 16;
    wheel->OnSolenoid(1, 7);
    wheel->OnSolenoid(0, 7);
    wheel->Update();
    // One update takes the slow-down off once: 10 - 4 = 6.
    EXPECT_FLOAT_EQ(wheel->mSpeed, 6.0f);
    wheel->OnSolenoid(1, 7);
    for (int frame = 0; frame < 5; ++frame) wheel->Update();
    EXPECT_FLOAT_EQ(wheel->mSpeed, 10.0f);
}

} // namespace mechanism_test
