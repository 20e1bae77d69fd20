/*
 * Exercises the ball queue, which keeps a row of position switches in step with the balls it
 * holds. Add plays the owner: it changes the queue's fields directly, then either starts a roll or
 * has the switches applied at once. BallQueue_Eject removes a ball, and BallQueue_Update advances
 * the delay and roll timers by one 16 ms frame. The tests read the result back from the emulated
 * switches.
 */
#include "EmuFixture.h"

class BallQueueTest : public EmuTest {
protected:
    // A queue whose positions use switches 11, 12, ...
    void Make(int positions, int capacity) {
        BallQueue_Init(&q, positions, capacity);
        // Runs to the count BallQueue_Init stored, not to the argument, because Init limits it to
        // 6.
        for (int i = 0; i < q.PositionCount; ++i) q.PositionSwitch[i] = 11 + i;
    }
    // The owner's add, as the trough does it.
    void Add(int tag) {
        // A failed ASSERT here leaves only Add, and the calling test goes on. A ball may not be
        // added while another is still rolling.
        ASSERT_LT(q.BallCount, q.Capacity);
        ASSERT_EQ(q.Rolling, 0);
        q.BallCount += 1;
        q.Occupied[q.BallCount - 1] = 1;
        q.Tag[q.BallCount - 1] = tag;
        if (q.RollEnabled) {
            // The ball enters at the highest position, closes that switch at once and takes its
            // first step 100 ms later.
            q.RollPosition = q.PositionCount - 1;
            Emu_SetSwitch(q.PositionSwitch[q.RollPosition], 1);
            q.RollTimer = 100;
            q.Rolling = 1;
        } else {
            BallQueue_ApplySwitches(&q);
        }
    }
    // The leftmost character is position 0, the exit end.
    std::string Switches(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Emu_GetSwitch(11 + i) ? '1' : '0';
        return s;
    }
    BallQueue q;
};

TEST_F(BallQueueTest, InitClampsAndClears) {
    std::memset(&q, 0x77, sizeof(q));
    BallQueue_Init(&q, 9, -2);
    EXPECT_EQ(q.PositionCount, 6);
    EXPECT_EQ(q.Capacity, 0);
    EXPECT_EQ(q.BallCount, 0);
    EXPECT_EQ(q.OverflowSwitch, -1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q.PositionSwitch[i], -1);
    EXPECT_EQ(q.FifoTags, 0);
    EXPECT_EQ(BallQueue_PeekTag(&q), 0);
    EXPECT_EQ(BallQueue_Eject(&q), 0);
}

TEST_F(BallQueueTest, OverflowSwitchFollowsTheStackedBall) {
    Make(4, 6);
    q.OverflowSwitch = 30;
    for (int i = 0; i < 4; ++i) Add(i + 1);
    EXPECT_EQ(Switches(4), "1111");
    EXPECT_EQ(Emu_GetSwitch(30), 0);
    // The fifth ball fits the capacity of 6 but has no position of its own, so it closes the
    // overflow switch instead.
    Add(5);
    EXPECT_EQ(Emu_GetSwitch(30), 1);
    EXPECT_EQ(BallQueue_Eject(&q), 1);
    EXPECT_EQ(Emu_GetSwitch(30), 0);
    EXPECT_EQ(Switches(4), "1111");
    EXPECT_EQ(BallQueue_Eject(&q), 1);
    EXPECT_EQ(Switches(4), "1110");
}

TEST_F(BallQueueTest, DelayedSwitchUpdateAfterAnEjectIn16msTicks) {
    Make(3, 3);
    q.ApplyDelay = 500;
    for (int i = 0; i < 3; ++i) Add(i);
    EXPECT_EQ(BallQueue_Eject(&q), 1);
    // Only the exit switch opens at once; the others keep their old state until ApplyTimer runs
    // out.
    EXPECT_EQ(Switches(3), "011");
    int frames = 0;
    while (q.ApplyTimer > 0) {
        EXPECT_EQ(Switches(3), "011") << frames;
        BallQueue_Update(&q);
        ++frames;
    }
    // 500 / 16 = 31.25, rounded up to whole frames.
    EXPECT_EQ(frames, 32); // 500 ms in 16 ms frames
    EXPECT_EQ(Switches(3), "110");
}

TEST_F(BallQueueTest, NewBallRollsInFromTheEntryEnd) {
    Make(5, 5);
    Add(1);
    Add(2);
    q.RollEnabled = 1;
    q.RollPeriod = 200;
    Add(3);
    EXPECT_EQ(Switches(5), "11001");
    std::vector<std::string> seen;
    int frames = 0;
    std::string last = Switches(5);
    while (q.Rolling && frames < 100) {
        BallQueue_Update(&q);
        ++frames;
        if (Switches(5) != last) {
            last = Switches(5);
            seen.push_back(last + "@" + std::to_string(frames));
        }
    }
    // 100 ms is seven frames, 200 ms thirteen more; the roll ends on the following timeout.
    EXPECT_EQ(seen, (std::vector<std::string>{"11010@7", "11100@20"}));
    // Each period starts afresh without carrying over the overshoot: 7 + 13 + 13 = 33.
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(q.RollTimer, 0);
}

TEST_F(BallQueueTest, TagsLeaveInOrderAndABlockingSwitchHoldsTheBalls) {
    Make(3, 3);
    q.FifoTags = 1;
    Add(7);
    Add(8);
    Add(9);
    EXPECT_EQ(BallQueue_PeekTag(&q), 7);
    EXPECT_EQ(BallQueue_Eject(&q), 1);
    EXPECT_EQ(BallQueue_PeekTag(&q), 8);
    // The tags moved down one place with the eject, and the vacated last entry is cleared.
    EXPECT_EQ(q.Tag[2], 0);

    q.FifoTags = 0;
    // Without FifoTags the newest ball answers: two are left, so Tag[1], which is 9.
    EXPECT_EQ(BallQueue_PeekTag(&q), 9);

    q.BlockSwitch = 40;
    Emu_SetSwitch(40, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BallQueue_Eject(&q), 0);
    EXPECT_EQ(q.BallCount, 2);
    Emu_SetSwitch(40, 0);
    EXPECT_EQ(BallQueue_Eject(&q), 1);
}

TEST_F(BallQueueTest, FieldsOutOfRangeAreBounded) {
    BallQueue_Init(&q, 0, 6);
    q.FifoTags = 1;
    q.BallCount = 1;
    EXPECT_EQ(BallQueue_Eject(&q), 1); // no positions: no tags to shift
    q.BallCount = 9;                   // an owner that overfilled it
    EXPECT_EQ(BallQueue_PeekTag(&q), q.Tag[0]);
    q.FifoTags = 0;
    // With a count of 9 the newest tag would be at index 8, and the answer is 0 instead.
    EXPECT_EQ(BallQueue_PeekTag(&q), 0);
    EXPECT_EQ(BallQueue_Eject(&q), 1);
    // A roll that runs below position 0 touches no switch.
    Make(2, 2);
    q.RollEnabled = 1;
    q.RollPosition = 0;
    q.RollTimer = 1;
    q.RollPeriod = 1;
    q.BallCount = 0;
    // The 1 ms timer expires within this first frame and moves the roll from position 0 to -1.
    BallQueue_Update(&q);
    EXPECT_EQ(q.RollPosition, -1);
    BallQueue_Update(&q);
    EXPECT_EQ(Switches(2), "00");
}
