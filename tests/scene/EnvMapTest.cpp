/*
 * Runs the environment-map slot code against five fake balls and a global table, then checks which
 * texture buffers were swapped. SetUp clears the shared slots and gives each buffer a recognisable
 * texture number. Frame runs one selection step and reports the balls that received a texture, and
 * the tests read the cursor, buffer choices and current texture back from EnvMap_GetSlots.
 */
#include "scene/CEnvData.h"
#include "scene/CMovingActor.h"
#include "scene/EnvMap.h"

#include "SceneFixture.h"

namespace env_map_test {

using namespace scene_test;

class EnvMapTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        EnvMapSlots* s = EnvMap_GetSlots();
        *s = EnvMapSlots{};
        // The number encodes buffer and slot: buffer 0 holds 100 + i and buffer 1 holds 200 + i,
        // so 205 means slot 5 on buffer 1.
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < kEnvMapSlots; ++i) s->renderTargets[b][i] = uint32_t(100 * (b + 1) + i);
        for (int i = 0; i < 5; ++i) {
            balls[i].actor = &actor;
            gTable.balls.push_back(&balls[i]);
        }
        gTable.loaded = 1;
        gTable.ballCount = 5;
    }

    // The slots whose buffers changed in one frame.
    std::vector<int> Frame() {
        TakeCalls();
        EnvMap_SelectNextBall();
        std::vector<int> swapped;
        // A nonzero texture marks a swap. It is cleared at once so that the next frame reports its
        // own changes alone.
        for (int i = 0; i < 5; ++i)
            if (balls[i].texture) swapped.push_back(i), balls[i].texture = 0;
        return swapped;
    }

    FakeOwner balls[6];
    CMovingActor actor;
};

TEST_F(EnvMapTest, OneBallPerFrameGoesRoundTheBallsInPlay) {
    balls[0].state = 1;
    balls[3].state = 1;
    // The cursor moves on by one slot per frame, not to just past the ball found. Searches from
    // slots 1, 2 and 3 therefore all stop at ball 3, and the one from slot 4 wraps round to ball
    // 0.
    const std::vector<std::vector<int>> expected = {{0}, {3}, {3}, {3}, {0}};
    const int cursors[] = {1, 2, 3, 4, 0};
    for (size_t f = 0; f < expected.size(); ++f) {
        EXPECT_EQ(Frame(), expected[f]) << "frame " << f + 1;
        EXPECT_EQ(EnvMap_GetSlots()->ballCursor, cursors[f]) << "frame " << f + 1;
    }
    // Slot 0 changed buffers twice: back on buffer 0.
    EXPECT_EQ(EnvMap_GetSlots()->bufferChoice[0], 0);
    EXPECT_EQ(EnvMap_GetSlots()->currentTexture[0], 100u);
    EXPECT_EQ(EnvMap_GetSlots()->currentSlot, 0);
}

TEST_F(EnvMapTest, ModesTwoAndZeroAndNoBallInPlay) {
    balls[1].state = 1;
    balls[4].state = 1;
    gTable.envMapMode = 2;
    EXPECT_EQ(Frame(), (std::vector<int>{1, 4}));
    EXPECT_EQ(EnvMap_GetSlots()->ballCursor, 0); // the search ran through: the cursor stays

    // Mode 0 swaps nothing, yet the cursor still moves on from 0 to 1.
    gTable.envMapMode = 0;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(EnvMap_GetSlots()->ballCursor, 1);

    balls[1].state = balls[4].state = 0;
    gTable.envMapMode = 1;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(EnvMap_GetSlots()->ballCursor, 1);

    // No balls: nothing, and a later table starts its search at slot 0.
    gTable.ballCount = 0;
    EXPECT_TRUE(Frame().empty());
    gTable.ballCount = 5;
    balls[0].state = 1;
    EXPECT_EQ(Frame(), std::vector<int>{0});
}

TEST_F(EnvMapTest, TableThirtySixSwapsSlotFiveAndBallSlotsStopAtNine) {
    gTable.id = 36;
    FakeOwner sixth;
    sixth.actor = &actor;
    gTable.balls.push_back(&sixth);
    EnvMap_SelectNextBall();
    EXPECT_EQ(EnvMap_GetSlots()->bufferChoice[5], 1);
    EXPECT_EQ(sixth.texture, 205u);

    // A ball array of twelve: balls in slots 10 and 11 have no slot of their own.
    gTable.id = 1;
    std::vector<FakeOwner> more(12);
    gTable.balls.clear();
    for (FakeOwner& b : more) b.actor = &actor, gTable.balls.push_back(&b);
    gTable.ballCount = 12;
    more[11].state = 1;
    // Object slots begin at 10, so a swap made for ball 11 would land in one of them and show up
    // in this copy.
    EnvMapSlots before = *EnvMap_GetSlots();
    EnvMap_SelectNextBall();
    EXPECT_EQ(std::memcmp(before.bufferChoice, EnvMap_GetSlots()->bufferChoice, sizeof before.bufferChoice),
              0);
    EXPECT_EQ(more[11].texture, 0u);
    // A ball without an actor is skipped.
    FakeOwner bare;
    EXPECT_EQ(EnvMap_SwapBall(&bare, 2), 1);
    EXPECT_EQ(EnvMap_GetSlots()->bufferChoice[2], 0);
}

TEST_F(EnvMapTest, ObjectSlotsRefreshForThreeFramesAfterALoad) {
    EnvMap_ArmObjectRefresh(3);
    // Three flips from buffer 0 end on buffer 1, and the counter stops at 0 although two more
    // calls follow.
    for (int frame = 0; frame < 5; ++frame) EnvMap_AdvanceFaces();
    const EnvMapSlots* s = EnvMap_GetSlots();
    for (int k = 0; k < kEnvMapObjectSlots; ++k) EXPECT_EQ(s->bufferChoice[10 + k], 1);
    EXPECT_EQ(s->objectRefreshCount, 0);
    // The argument counts from the first object slot: 2 is slot 12, which flips back to buffer 0
    // and gives 100 + 12. Indexes outside the range give 0.
    EXPECT_EQ(EnvMap_FlipObjectSlot(2), 112u);
    EXPECT_EQ(EnvMap_FlipObjectSlot(12), 0u);
    EXPECT_EQ(EnvMap_FlipObjectSlot(-1), 0u);
    EXPECT_TRUE(Contains(TakeCalls(), "ResetDrawColour 255"));

    CEnvDataMap holder;
    ASSERT_NE(holder.mData, nullptr);
    EXPECT_EQ(holder.mTables[3][249], 0u);
}

} // namespace env_map_test
