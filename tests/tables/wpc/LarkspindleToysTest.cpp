// The Larkspindle toys made from their definitions' "Func" on a fixture of the table's class: the
// magnet's kick, the lever's travel and hold, the vanishing ramp and its trigger, the toggling
// ramp, the one-way sound trigger, the loop's sound; and the parking spheres as the table counts
// and follows the balls.

#include "support/tables/ExtToyFixture.h"

#include "support/tables/TableVoices.h"
#include "table/TableSound.h"
#include "tables/common/BallToys.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/Larkspindle.h"
#include "tables/wpc/LarkspindleToys.h"

#include <cmath>

namespace larkspindle_toys_test {

// Each test makes a toy by the name of its callback set with a list of parameters, lets the field
// finish, then hands it a touching ball with a chosen velocity and runs its updates. Touches
// mostly just note the ball or start a timer, and the updates carry out the effect, so both are
// needed and in that order. One update stands for 16 ms, which turns the parameters in
// milliseconds into the update counts used here. Results are read from the toy's state, its
// physics flag, the switches or the ball. The last test works on the table itself instead.
class LarkspindleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableLarkspindle> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        // The flag is a global that outlives the toys; left at 1 it would keep the loop sound from
        // starting in a later test.
        gLarkLoopSoundOn = 0;
    }
    CPBBall* ball = nullptr;
};

TEST_F(LarkspindleToysTest, TheRegistrarNamesItsSevenSets) {
    const char* names[] = {"CPBLarkspindleMagnetSetCB",     "CPBLarkspindlePlungerLeverSetCB",
                           "CPBLarkspindleVanishRampSetCB", "CPBLarkspindleVanishTriggerSetCB",
                           "CPBLarkspindleToggleRampSetCB", "CPBLarkspindleSoundTriggerSetCB",
                           "CPBLarkspindleLoopTriggerSetCB"};
    // Stops here on a wrong count, since the loop reads seven entries by index. The order of the
    // entries is checked too.
    ASSERT_EQ(PBCallbackSet_Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(LarkspindleToysTest, TheMagnetKicksATouchingBallOncePerInterval) {
    // The parameters are the kick's strength, 100, and the interval between kicks, 200 ms.
    CPBUnique* magnet = Toy("Magnet", "CPBLarkspindleMagnetSetCB", {100.0f, 200.0f});
    field->Finish();
    // High enough that the speed limit does not touch the first kicks.
    ball->mMaxSpeed = 1000.0f;
    Touch(magnet, ball, {0, 0, 0});
    Updates(magnet, 1);
    EXPECT_EQ(ball->mVelocity.x, 0.0f) << "off: no kick";
    magnet->onSolenoid(magnet, 1, 7);
    Touch(magnet, ball, {5, 0, 0});
    Updates(magnet, 1);
    // The kick is added to what the ball already has: 5 + 95.2601 in x.
    EXPECT_NEAR(ball->mVelocity.x, 5.0f + 95.2601f, 1e-3f);
    EXPECT_NEAR(ball->mVelocity.y, 28.379f, 1e-3f);
    // Within the interval (200 ms) a touch kicks nothing; after it, a ball moving fast in -x
    // starts from rest.
    Touch(magnet, ball, {-50, 0, 0});
    Updates(magnet, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, -50.0f);
    // With the update before it this makes 13 updates, or 208 ms, since the kick, just past the
    // interval of 200 ms.
    Updates(magnet, 12);
    Touch(magnet, ball, {-50, 0, 0});
    Updates(magnet, 1);
    // Adding to -50 would give 45.2601; the full 95.2601 shows that the x speed was set to 0
    // first.
    EXPECT_NEAR(ball->mVelocity.x, 95.2601f, 1e-3f);
    // Above the ball's top speed the kick is scaled down.
    ball->mMaxSpeed = 50.0f;
    Updates(magnet, 13);
    Touch(magnet, ball, {0, 0, 0});
    Updates(magnet, 1);
    const CVector3 v = ball->mVelocity;
    // The x and y parts of the kick alone come to about 99.4, so the whole vector is scaled to the
    // limit of 50.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 50.0f, 1e-3f);
    // Off: five updates later.
    magnet->onSolenoid(magnet, 0, 7);
    // Switching off is delayed: the magnet holds through four updates and lets go in the fifth, so
    // a short gap in the solenoid need not drop it.
    Updates(magnet, 4);
    EXPECT_EQ(PBUnique_State<LarkspindleMagnetState>(magnet)->magnetOn, 1);
    Updates(magnet, 1);
    EXPECT_EQ(PBUnique_State<LarkspindleMagnetState>(magnet)->magnetOn, 0);
}

TEST_F(LarkspindleToysTest, TheLeverTravelsHoldsAndComesBack) {
    // The lever holds for 48 ms, turns up to 20 degrees and moves 5 degrees an update, so a full
    // travel takes 4 updates.
    CPBUnique* lever = Toy("PlungerLever", "CPBLarkspindlePlungerLeverSetCB", {48.0f, 20.0f, 5.0f});
    field->Finish();
    auto* s = PBUnique_State<LarkspindleLeverState>(lever);
    ASSERT_NE(s, nullptr);
    // 1 pulls and closes switch 34, 0 pushes and closes switch 33. The switch closes at the kick,
    // before the lever has moved.
    LarkspindleLeverKick(lever, 1);
    EXPECT_EQ(Emu_GetSwitch(34), 1);
    Updates(lever, 4);
    EXPECT_EQ(s->state, kLeverPulled);
    EXPECT_FLOAT_EQ(s->offset, 20.0f);
    EXPECT_FLOAT_EQ(Rotation(lever).y, 20.0f);
    LarkspindleLeverKick(lever, 1);
    EXPECT_EQ(s->state, kLeverPulled) << "a second pull keeps the hold";
    Updates(lever, 2);
    EXPECT_EQ(s->state, kLeverPulled);
    // The third update at full travel completes 3 x 16 = 48 ms, and the hold ends.
    Updates(lever, 1);
    EXPECT_EQ(s->state, kLeverReturning) << "48 ms held";
    Updates(lever, 4);
    EXPECT_EQ(s->state, kLeverRest);
    EXPECT_EQ(s->offset, 0.0f);
    // A push the other way while pulled starts at once.
    LarkspindleLeverKick(lever, 1);
    Updates(lever, 4);
    LarkspindleLeverKick(lever, 0);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    Updates(lever, 1);
    // The push moves on from where the lever stands, 20 - 5 = 15, without waiting for the hold or
    // jumping to rest.
    EXPECT_FLOAT_EQ(s->offset, 15.0f);
    EXPECT_EQ(s->state, kLeverPushing);
    // A reset puts the lever at rest at once instead of letting it travel back.
    lever->onReset(lever, 2);
    EXPECT_EQ(s->state, kLeverRest);
    EXPECT_EQ(s->offset, 0.0f);
}

TEST_F(LarkspindleToysTest, TheVanishingRampComesWithItsTriggerAndGoesUnderADescendingBall) {
    // The trigger asks for an upward speed of 30 and shows the ramp for 160 ms.
    CPBUnique* trigger = Toy("VanishTrigger", "CPBLarkspindleVanishTriggerSetCB", {30.0f, 160.0f});
    CPBUnique* ramp = Toy("VanishRampA", "CPBLarkspindleVanishRampSetCB", {10.0f, 5.0f});
    field->Finish();
    trigger->onReset(trigger, 0);
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "the trigger keeps it away";
    Touch(trigger, ball, {0, 20, 0});
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "too slow";
    // The speed of 40 would be enough, so it is the direction that fails here.
    Touch(trigger, ball, {0, -40, 0});
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "going down";
    Touch(trigger, ball, {0, 40, 0});
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
    Touch(ramp, ball, {0, 10, 0});
    Updates(ramp, 1);
    EXPECT_EQ(ramp->mAffectsPhysics, 1) << "a ball going up rides it";
    // The ramp's own update above did not advance the trigger's timer: 9 updates are 144 ms, and
    // the tenth reaches 160.
    Updates(trigger, 9);
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
    Updates(trigger, 1);
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "160 ms later";
    Touch(trigger, ball, {0, 40, 0});
    Touch(ramp, ball, {0, -10, 0});
    // The trigger gets no update here, so the ramp goes because of the descending ball and not
    // because the time ran out.
    Updates(ramp, 1);
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "a ball coming down falls through";
}

TEST_F(LarkspindleToysTest, ASlowBallOnTheMetalRampOpensItsHole) {
    CPBUnique* metal = Toy("ColMetalRamp", nullptr);
    CPBUnique* hole = Toy("ColMetalRampHole", nullptr);
    // 30 is the speed that carries a ball across; the toggle swaps the two surfaces by their
    // names, so one is solid while the other is not.
    CPBUnique* toggle = Toy("Toggle", "CPBLarkspindleToggleRampSetCB", {30.0f, 4.0f});
    field->Finish();
    EXPECT_EQ(metal->mAffectsPhysics, 1);
    EXPECT_EQ(hole->mAffectsPhysics, 0);
    Touch(toggle, ball, {-50, 0, 0});
    Updates(toggle, 1);
    EXPECT_EQ(metal->mAffectsPhysics, 1) << "fast enough";
    // At -20 the ball is slower than 30, so the ramp gives way to its hole.
    Touch(toggle, ball, {-20, 0, 0});
    Updates(toggle, 1);
    EXPECT_EQ(metal->mAffectsPhysics, 0);
    EXPECT_EQ(hole->mAffectsPhysics, 1);
    Touch(toggle, ball, {-50, 0, 0});
    EXPECT_EQ(PBUnique_State<VanishRampState>(toggle)->ball, nullptr) << "no touch counts while it is open";
    // The hole stays open through these four updates, and the fifth puts the ramp back.
    Updates(toggle, 4);
    EXPECT_EQ(hole->mAffectsPhysics, 1);
    Updates(toggle, 1);
    EXPECT_EQ(metal->mAffectsPhysics, 1);
    EXPECT_EQ(hole->mAffectsPhysics, 0);
    // The sign counts and not just the size: 50 is as fast as the -50 that passed above, yet it
    // opens the hole.
    Touch(toggle, ball, {50, 0, 0});
    Updates(toggle, 1);
    EXPECT_EQ(hole->mAffectsPhysics, 1) << "a ball going toward +x too";
    toggle->onReset(toggle, 1);
    EXPECT_EQ(hole->mAffectsPhysics, 0);
}

TEST_F(LarkspindleToysTest, TheSoundTriggerSoundsByItsModeWithItsHoldOff) {
    // Mode 0 sounds in either direction and holds off for 250 ms; mode 3 sounds for a falling ball
    // and holds off for 1000 ms.
    CPBUnique* any = Toy("AnyTrigger", "CPBLarkspindleSoundTriggerSetCB", {0.0f});
    CPBUnique* falling = Toy("DownTrigger", "CPBLarkspindleSoundTriggerSetCB", {3.0f});
    field->Finish();
    Touch(any, ball, {0, 10, 0});
    EXPECT_EQ(PBUnique_State<DirectionalSoundTriggerState>(any)->holdOff, 250);
    Touch(falling, ball, {0, 10, 0});
    // A hold-off still at 0 shows that the rising ball made no sound.
    EXPECT_EQ(PBUnique_State<DirectionalSoundTriggerState>(falling)->holdOff, 0);
    Touch(falling, ball, {0, -10, 0});
    EXPECT_EQ(PBUnique_State<DirectionalSoundTriggerState>(falling)->holdOff, 1000);
    // 16 updates are 256 ms, more than the 250 left, and the count stops at 0 instead of going
    // below it.
    Updates(any, 16);
    EXPECT_EQ(PBUnique_State<DirectionalSoundTriggerState>(any)->holdOff, 0);
}

TEST_F(LarkspindleToysTest, TheLoopSoundStartsOnceAndItsEndStopsIt) {
    CPBUnique* start = Toy("LoopStart", "CPBLarkspindleLoopTriggerSetCB", {1.0f});
    CPBUnique* end = Toy("LoopEnd", "CPBLarkspindleLoopTriggerSetCB", {0.0f});
    field->Finish();
    // Has to exist before the first touch, so that the loop sound has a voice whose record can be
    // read.
    table_voices::TableVoices voices;
    VoiceRecord& effect = voices.effectVoice;
    Touch(start, ball);
    EXPECT_EQ(gLarkLoopSoundOn, 1);
    EXPECT_EQ(effect.mRepeatCount, 1);
    // A marker: a second start would write 1 over it, so finding 7 again proves that the sound was
    // not restarted.
    effect.mRepeatCount = 7;
    Touch(start, ball);
    EXPECT_EQ(effect.mRepeatCount, 7) << "once";
    Touch(end, ball);
    EXPECT_EQ(gLarkLoopSoundOn, 0);
    Touch(start, ball);
    // A reset of the start trigger clears the flag too, without a ball reaching the end trigger.
    start->onReset(start, 0);
    EXPECT_EQ(gLarkLoopSoundOn, 0);
}

TEST_F(LarkspindleToysTest, ParkedBallsAreHiddenFromTheCountAndTheCamera) {
    MakeBall();
    MakeBall();
    auto* second = static_cast<CPBBall*>(table->mBalls[1]);
    auto* third = static_cast<CPBBall*>(table->mBalls[2]);
    second->Activate();
    third->Activate();
    ball->SetPosition(1279.1f, -230.5f, 1244.9f);          // in the first sphere
    second->SetPosition(1279.1f, 89.6f + 200.0f, 1244.9f); // in the second, near its edge
    third->SetPosition(0, 1000, 0);                        // free, in the power zone
    table->mBallSpeedLimit = 200.0f;
    table->mPowerBallSpeedLimit = 300.0f;
    // The two balls in the spheres are left out, so one ball counts, and the camera follows it by
    // its index, 2.
    EXPECT_EQ(table->CountActiveBalls(), 1);
    EXPECT_EQ(table->GetTrackedBall(), 2);
    // A slow drift still counts as resting, so the frame below gives the parked ball its sound
    // cooldown.
    ball->SetVelocity(10, 0, 0);
    table->OnFrame();
    EXPECT_EQ(ball->mNudgeImmune, 1);
    EXPECT_EQ(ball->mControlLock, 1);
    EXPECT_EQ(ball->mNotWatchable, 1);
    EXPECT_EQ(ball->mBallSoundCooldownMs, 500) << "resting: no clicks";
    EXPECT_EQ(third->mNudgeImmune, 0);
    // The ball in the power zone gets the higher limit, 300, while the parked one keeps the
    // ordinary 200.
    EXPECT_FLOAT_EQ(third->mMaxSpeed, 300.0f);
    EXPECT_FLOAT_EQ(ball->mMaxSpeed, 200.0f);
    // The ball leaving its sphere is free again at once.
    ball->SetPosition(0, 0, 0);
    // The count and the tracked ball go by the positions at the time of the call, so no frame is
    // needed; the flags on the ball change with the next OnFrame.
    EXPECT_EQ(table->CountActiveBalls(), 2);
    // -1 means that more than one ball is free, so there is no single ball to follow.
    EXPECT_EQ(table->GetTrackedBall(), -1);
    table->OnFrame();
    EXPECT_EQ(ball->mNudgeImmune, 0);
    // No free ball: the last followed ball while one is held.
    ball->SetPosition(1279.1f, -230.5f, 1244.9f);
    third->SetPosition(1279.1f, -230.5f, 1244.9f);
    // With no free ball the answer falls back on this remembered index, even though ball 2 itself
    // is parked.
    table->mTrackedBall = 2;
    EXPECT_EQ(table->GetTrackedBall(), 2);
    for (CPBBall* b : {ball, second, third}) b->Deactivate();
    // -2 means that no ball is active at all; the remembered index no longer counts.
    EXPECT_EQ(table->GetTrackedBall(), -2);
}

} // namespace larkspindle_toys_test
