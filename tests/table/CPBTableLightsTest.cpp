// Light levels of lamps, flashers and GI strings rising and falling, the level of each light
// kind, and the dynamic lights of a frame: lit lighting rows, ball glows and special-ball glows.

#include "HudDisplayFixture.h"

#include "emu/core/EmuHW.h"
#include "host/GpuNull.h"
#include "platform/DynamicLights.h"
#include "platform/HeadlessRenderer.h"
#include "scene/CActorManager.h"

#include <cstring>

namespace table_lights_test {

using namespace table_test;

// The glow code reads a ball through these three virtual getters, so returning plain fields lets a
// test set place, motion and own glow directly, with no physics behind them.
class LightBall : public BallRec {
public:
    CVector3 GetPosition() const override { return position; }
    CVector3 GetVelocity() const override { return velocity; }
    int HasOwnGlow() const override { return ownGlow; }
    CVector3 position = {}, velocity = {};
    int ownGlow = 0;
};

// Replaces the base ApplyState with a counter, so a test can tell how often a lamp was applied,
// and not just what state it ended in.
class CountingLamp : public LampRec {
public:
    int ApplyState() override {
        ++applied;
        return 1;
    }
    int applied = 0;
};

class TableLightsTest : public testing::Test {
protected:
    void SetUp() override {
        // The heap is pushed before the table and the balls are allocated, and TearDown pops it
        // only after they are deleted.
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        std::memset(&EMUIO, 0, sizeof EMUIO);
        gLightsForcedOn = 0;
        gBallGlowEnabled = 0;
        mTable = new TestTable(20);
        mTable->mEmulated = 1;
    }
    void TearDown() override {
        // The loop variable is a reference to the slot itself, so each slot is null before the
        // table is deleted. Deleting an unused null slot does nothing.
        for (CPBBallBase*& b : mTable->mBalls) {
            delete b;
            b = nullptr;
        }
        delete mTable;
        gLightsForcedOn = 0;
        gBallGlowEnabled = 0;
        CPCHeapManager::GetInstance()->PopHeap();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) mTable->UpdateLightLevels();
    }
    // The ball goes into the next free slot and belongs to the fixture, which deletes it in
    // TearDown. The returned pointer lets a test change it between frames.
    LightBall* AddBall(int kind, CVector3 at, CVector3 velocity = {}) {
        auto* ball = new LightBall;
        ball->mState = kPBBallInPlay;
        ball->mKind = kind;
        ball->position = at;
        ball->velocity = velocity;
        mTable->mBalls[mTable->mBallCount++] = ball;
        return ball;
    }
    // Returns a reference into the table's own array, so a caller can still change fields after
    // the common set-up. The colour is the same for each row, which is why tests expect 0.5 for
    // green.
    PBLightRecord& Row(int kind, int index, float base, CVector3 at) {
        PBLightRecord& r = mTable->mLighting.records[mTable->mLighting.recordCount++];
        r = {};
        r.kind = kind;
        r.index = index;
        r.baseIntensity = base;
        r.position = at;
        r.colour = {1.0f, 0.5f, 0.25f};
        r.handle = -1;
        return r;
    }
    TestTable* mTable = nullptr;
};

TEST_F(TableLightsTest, LampsRiseAtOnceAndFallInFourFrames) {
    // A lamp's number is byte x 8 + bit: byte 0 bit 0 is lamp 0, and byte 23 bit 7 is 23 x 8 + 7 =
    // 191.
    EMUIO.Lamps[0] = 0x01;  // lamp 0
    EMUIO.Lamps[23] = 0x80; // lamp 191, the last the machine drives
    mTable->mLampLevels[200] = 1.0f;
    Step();
    EXPECT_FLOAT_EQ(mTable->mLampLevels[0], 1.0f);
    EXPECT_FLOAT_EQ(mTable->mLampLevels[191], 1.0f);
    EXPECT_FLOAT_EQ(mTable->mLampLevels[200], 0.7f) << "lamps above 191 only fall";
    EMUIO.Lamps[0] = 0;
    // Each frame takes off 0.3. The fourth would go from 0.1 to -0.2, so the level stops at 0. The
    // comparison allows a small difference because repeated float subtraction rounds.
    const float falling[] = {0.7f, 0.4f, 0.1f, 0.0f};
    for (float want : falling) {
        Step();
        EXPECT_NEAR(mTable->mLampLevels[0], want, 1e-6);
    }
}

TEST_F(TableLightsTest, FlashersAndTheirSmoothing) {
    EMUIO.Solenoids[0] = 0x01; // flasher 0 on
    // Solenoid 1 is off, so the inverted flasher 1 rises together with flasher 0, both by 0.5 a
    // frame: 0.5, then 1.0.
    mTable->mInvertedFlashers[1] = 1;
    Step();
    EXPECT_FLOAT_EQ(mTable->mFlasherLevels[0], 0.5f);
    EXPECT_FLOAT_EQ(mTable->mFlasherLevels[1], 0.5f)
        << "an inverted flasher is lit while its solenoid is off";
    Step();
    EXPECT_FLOAT_EQ(mTable->mFlasherLevels[0], 1.0f);

    // With smoothing an inverted flasher keeps falling for three frames after its solenoid goes
    // off and rises from the fourth.
    mTable->mFlasherSmoothing = 1;
    mTable->mFlasherLevels[1] = 1.0f;
    // This one write turns solenoid 0 off and solenoid 1 on. For the inverted flasher 1 that means
    // dark, so its level falls from 1.0 to 0.7.
    EMUIO.Solenoids[0] = 0x02;
    Step();
    EXPECT_FLOAT_EQ(mTable->mFlasherLevels[1], 0.7f);
    EMUIO.Solenoids[0] = 0;
    // The hold lasts three frames: 0.7 falls to 0.4, to 0.1 and then to 0, where it is clamped. In
    // the fourth the flasher counts as lit again and rises by 0.5.
    const float inverted[] = {0.4f, 0.1f, 0.0f, 0.5f};
    for (float want : inverted) {
        Step();
        EXPECT_NEAR(mTable->mFlasherLevels[1], want, 1e-6);
    }
    EXPECT_NEAR(mTable->mFlasherLevels[0], 0.0f, 1e-6) << "a normal flasher falls while off";
    EXPECT_EQ(mTable->mFlasherHold[0], 0);
}

TEST_F(TableLightsTest, GeneralIlluminationFollowsItsTarget) {
    // The target is (byte - 1) / 7, so 8 gives 1.0, 5 gives 4/7 and 1 gives 0. A level climbs by
    // 0.2 a frame and falls by 0.1.
    EMUIO.GI[0] = 8; // full
    EMUIO.GI[1] = 5; // 4/7
    EMUIO.GI[2] = 0; // no value: dark
    EMUIO.GI[3] = 1; // dark
    mTable->mGILevels[1] = 1.0f;
    mTable->mGILevels[2] = 0.05f;
    Step();
    EXPECT_FLOAT_EQ(mTable->mGILevels[0], 0.2f);
    EXPECT_FLOAT_EQ(mTable->mGILevels[1], 0.9f);
    EXPECT_FLOAT_EQ(mTable->mGILevels[2], 0.0f) << "a GI byte of 0 never drives the level below 0";
    // String 1 falls from 0.9 through 0.8 and 0.7 to 0.6, and the next step would pass 4/7 (about
    // 0.571). It must stop exactly on the target and stay there, not swing around it.
    Step(10);
    EXPECT_FLOAT_EQ(mTable->mGILevels[0], 1.0f);
    EXPECT_FLOAT_EQ(mTable->mGILevels[1], 4.0f / 7.0f);
    EXPECT_FLOAT_EQ(mTable->mGILevels[2], 0.0f);
    EXPECT_FLOAT_EQ(mTable->mGILevels[3], 0.0f);
}

TEST_F(TableLightsTest, TheLevelOfEachKind) {
    mTable->mLampLevels[3] = 0.25f;
    // Lamp 4 has level 0, and an inverted lamp reads as 1 minus its level, hence the 1.0 expected
    // below.
    mTable->mInvertedLamps[4] = 1;
    mTable->mFlasherLevels[63] = 0.5f;
    mTable->mGILevels[4] = 0.75f;
    mTable->mLighting.uniqueStates[2] = 1;
    struct Case {
        int kind, index;
        float level;
    };
    // An index outside its kind's range and an unknown kind (9) both read as dark. For the GI
    // kinds the string comes from the kind itself: kPBLightGI1 + 4 reads string 4 and ignores the
    // index 9.
    const Case cases[] = {
        {kPBLightLamp, 3, 0.25f},    {kPBLightLamp, 4, 1.0f},     {kPBLightLamp, 256, 0.0f},
        {kPBLightLamp, -1, 0.0f},    {kPBLightFlasher, 63, 0.5f}, {kPBLightFlasher, 64, 0.0f},
        {kPBLightGI1 + 4, 9, 0.75f}, {kPBLightUnique, 2, 1.0f},   {kPBLightUnique, 3, 0.0f},
        {kPBLightUnique, -5, 0.0f},  {kPBLightOn, 0, 1.0f},       {9, 0, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(mTable->GetLightLevel(c.kind, c.index), c.level) << c.kind << "/" << c.index;
    // Forcing the lights on overrides everything, including the bad indices and the unknown kind,
    // so it has to be decided before the index is checked.
    gLightsForcedOn = 1;
    for (const Case& c : cases) EXPECT_FLOAT_EQ(mTable->GetLightLevel(c.kind, c.index), 1.0f);
}

TEST_F(TableLightsTest, TheFramesLightsFromRowsBallsAndSpecialBalls) {
    CActorManager* actors = CActorManager::GetInstance();
    // The actor manager is a singleton that outlives the test, so its world matrix is kept here
    // and put back at the end.
    const CMatrix4 kept = actors->mWorldMatrix;
    Matrix4Identity(&actors->mWorldMatrix);
    actors->mWorldMatrix.m[12] = 1000.0f; // a shift along x
    EMUIO.Lamps[0] = 0x01;
    Row(kPBLightLamp, 0, 2.0f, {10, 20, 30}).scaledColour[0] = 0.5f;
    Row(kPBLightFlasher, 0, 2.0f, {0, 0, 0}); // dark
    gBallGlowEnabled = 1;
    // The velocity (3, 4, 0) has length 5, so its direction is (0.6, 0.8, 0). Thirty units along
    // it give the offsets 18 and 24 expected below.
    AddBall(77, {5, 5, 5}, {3, 4, 0})->ownGlow = 1;
    AddBall(77, {7, 7, 7})->mState = kPBBallNone;
    mTable->UpdateTableLighting();
    const PBFrameLights& l = mTable->mFrameLights;
    // One light each from the lit lamp row, the glow of the ball in play and that ball's special
    // glow. The dark flasher row and the ball in state kPBBallNone add none.
    ASSERT_EQ(l.count, 3);
    EXPECT_FLOAT_EQ(l.lights[0].x, 1010.0f);
    EXPECT_FLOAT_EQ(l.lights[0].radius, 2.0f);
    EXPECT_FLOAT_EQ(l.lights[0].g, 0.5f);
    EXPECT_FLOAT_EQ(l.lights[0].limits[0], 0.5f);
    EXPECT_FLOAT_EQ(mTable->mLighting.records[1].intensity, 0.0f);
    EXPECT_FLOAT_EQ(l.lights[1].x, 1005.0f) << "the glow of the ball in play";
    EXPECT_FLOAT_EQ(l.lights[1].radius, mTable->mBallGlowLight.intensity);
    // Kind 77 with its own glow: 30 units ahead along the motion, base x 0.25.
    EXPECT_FLOAT_EQ(l.lights[2].x, 1005.0f + 18.0f);
    EXPECT_FLOAT_EQ(l.lights[2].y, 5.0f + 24.0f);
    EXPECT_FLOAT_EQ(l.lights[2].radius, mTable->mSpecialBallLight.baseIntensity * 0.25f);
    EXPECT_FLOAT_EQ(l.lights[2].g, 4.0f);
    EXPECT_FLOAT_EQ(mTable->mSpecialBallLight.colour.x, 5.0f) << "the colour returns afterwards";

    // Without its own glow kind 77 adds nothing; kind 68 lights every ball in play.
    static_cast<LightBall*>(mTable->mBalls[0])->ownGlow = 0;
    gBallGlowEnabled = 0;
    mTable->UpdateTableLighting();
    // l refers to the table's own frame lights, so it shows the new frame. The count starts again
    // with each update, and only the lamp row is left.
    EXPECT_EQ(l.count, 1);
    mTable->mBalls[0]->mKind = 68;
    // Ball 1 is still kind 77 without its own glow, yet it is lit because ball 0 is kind 68. It
    // does not move, so its light sits at its own position, 7 + 1000.
    mTable->mBalls[1]->mState = kPBBallInPlay;
    mTable->UpdateTableLighting();
    ASSERT_EQ(l.count, 3);
    EXPECT_FLOAT_EQ(l.lights[2].r, 4.0f);
    EXPECT_FLOAT_EQ(l.lights[2].x, 1007.0f);
    actors->mWorldMatrix = kept;
}

// Through the recording GPU backend: the pass draws the frame's lights.
TEST_F(TableLightsTest, TheRendererDrawsTheLights) {
    HeadlessRenderer renderer(kGpuBackendNull);
    ASSERT_TRUE(renderer.ok);
    EMUIO.Lamps[0] = 0x01;
    Row(kPBLightLamp, 0, 0.5f, {1, 2, 3});
    Row(kPBLightOn, 0, 0.25f, {4, 5, 6});
    // Drops the calls recorded while the renderer was being built.
    GpuNull_ClearCalls();
    mTable->UpdateTableLighting();
    ASSERT_EQ(mTable->mFrameLights.count, 2);
    const std::vector<uint8_t>* block = GpuNull_BufferData(renderer.renderer->mLightBuffer.Get());
    ASSERT_NE(block, nullptr);
    // The lights share one constant buffer and each draw overwrites its start, so what can be read
    // back afterwards is the second row, at z = 6.
    LightConstants last{};
    ASSERT_GE(block->size(), sizeof last);
    std::memcpy(&last, block->data(), sizeof last);
    EXPECT_FLOAT_EQ(last.position[2], 6.0f) << "the last light drawn";
    EXPECT_FLOAT_EQ(last.colour[1], 0.5f);
}

TEST_F(TableLightsTest, LampGroupsAreAppliedAndReset) {
    auto* set = new LampSetRec;
    auto* lamp = new CountingLamp;
    auto* flasher = new CountingLamp;
    set->lamps[3] = lamp;
    set->flashers[7] = flasher;
    mTable->mLampGroups[0] = set;
    mTable->mLampGroupCount = 1;
    lamp->state = kPBLampBlinking;
    lamp->onTime = 40;
    lamp->offTime = 60;
    // The reset clears state and both times and applies the group's lamps, but leaves its flashers
    // alone. ApplyAllLamps reaches both, hence the counts 2 and 1 below.
    EXPECT_EQ(mTable->ResetLampGroup0(), 1);
    EXPECT_EQ(lamp->state, kPBLampOff);
    EXPECT_EQ(lamp->onTime, 0);
    EXPECT_EQ(lamp->offTime, 0);
    EXPECT_EQ(lamp->applied, 1);
    EXPECT_EQ(flasher->applied, 0);
    EXPECT_EQ(mTable->ApplyAllLamps(), 1);
    EXPECT_EQ(lamp->applied, 2);
    EXPECT_EQ(flasher->applied, 1);
    // The slot is emptied before the set is deleted, so the table holds no pointer to freed memory
    // when TearDown deletes it.
    mTable->mLampGroups[0] = nullptr;
    delete set;
}

} // namespace table_lights_test
