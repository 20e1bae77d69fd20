// Abbotsreach (106, MPU-35): the two-place trough, the bonus and switch sounds read from lamps,
// the light while tilted, its own roll-over counting, the goals.

#include "OtherRig.h"

#include "objects/CPBBall.h"
#include "support/tables/ExtToyFixture.h"
#include "table/TableGlobals.h"
#include "tables/other/Abbotsreach.h"

namespace abbotsreach_test {

class AbbotsreachTest : public other_rig::OtherRigTest<CPBTableAbbotsreach> {
protected:
    // Clears all 64 lamps before lighting the listed ones, so a case sees exactly its own list and
    // nothing left over from the case before.
    void Lit(std::initializer_list<int> lamps) {
        for (int lamp = 0; lamp < 64; ++lamp) SetLamp(lamp, false);
        for (int lamp : lamps) SetLamp(lamp, true);
    }
};

TEST_F(AbbotsreachTest, TheBonusSoundIsReadFromTheBackboxLamps) {
    Play();
    struct Case {
        std::initializer_list<int> lamps;
        int item, bonus, multiplier;
    };
    // Lamp 22 goes with multiplier 5, 21 with 3, 20 with 2 and none of them with 1. The item is
    // the bonus plus a start that depends on the multiplier: 184 + 59 = 243 and 184 + 48 = 232 at
    // 5, 136 + 1 = 137 at 3, 86 + 25 = 111 at 2, 37 + 1 = 38 at 1. Without a bonus the item is 6.
    const Case cases[] = {{{22, 12, 9, 8}, 243, 59, 5}, {{22, 12, 7}, 232, 48, 5}, {{0, 21}, 137, 1, 3},
                          {{0}, 38, 1, 1},              {{}, 6, 0, 1},            {{20, 10, 4}, 111, 25, 2}};
    for (const Case& c : cases) {
        Lit(c.lamps);
        // Starting at -1, which no case expects, shows that both values are really written, even
        // for a bonus of 0.
        int b = -1, m = -1;
        EXPECT_EQ(T()->BonusSoundItem(&b, &m), c.item) << c.item;
        EXPECT_EQ(b, c.bonus);
        EXPECT_EQ(m, c.multiplier);
    }
    Lit({22, 12, 9, 8});
    mTable->OnBallDrained(nullptr);
    EXPECT_TRUE(HasGoal(9));
    ForgetGoals();
    Lit({22, 12, 7});
    mTable->OnBallDrained(nullptr);
    EXPECT_FALSE(HasGoal(9));
}

TEST_F(AbbotsreachTest, SwitchSoundsFollowLampsAndRecentLamps) {
    Play();
    struct Case {
        int switchNumber;
        std::initializer_list<int> lamps;
        int item;
    };
    // Several lamps can decide one switch: for switch 32, lamp 58 alone gives 12, but with lamp 46
    // also lit it gives 15. Item 0 (switch 27) and -1 (switch 5) are different answers.
    const Case cases[] = {{1, {}, 10},        {32, {59}, 18},       {32, {58, 46}, 15}, {32, {58}, 12},
                          {32, {45}, 19},     {32, {}, 17},         {28, {57}, 37},     {28, {}, 36},
                          {37, {}, 24},       {5, {}, -1},          {27, {}, 0}};
    for (const Case& c : cases) {
        Lit(c.lamps);
        Frames(20); // the lamp timers see the lamps (and forget those before)
        EXPECT_EQ(T()->SwitchSoundItem(c.switchNumber), c.item) << c.switchNumber;
    }
    // Switch 28 150 ms after lamp 17 went dark.
    Lit({17});
    // One update with lamp 17 lit lets its timer see it; nine dark updates then make the 150 ms.
    // The answer is 31 instead of the 36 that switch 28 gives after a long dark spell.
    Frames(1);
    Lit({});
    Frames(9);
    EXPECT_EQ(T()->SwitchSoundItem(28), 31);
}

TEST_F(AbbotsreachTest, ATiltDarkensTheLightAndStopsTheGoals) {
    Play();
    Frames(1);
    EXPECT_EQ(EMUIO.GI[0], 8);
    gTilted = 1;
    Frames(1);
    EXPECT_EQ(EMUIO.GI[0], 0);
    mTable->SetSwitch(28, 1);
    EXPECT_FALSE(HasGoal(1));
    EXPECT_EQ(T()->mArmed, 1) << "any switch arms the roll-over counting";
    gTilted = 0;
    mTable->SetSwitch(28, 1);
    mTable->SetSwitch(2, 1);
    // Bits 1 and 3: with the tilt over, switches 28 and 2 record goals 1 and 3.
    EXPECT_EQ(GoalMask(), 0xAu);
    SetLamp(10, true);
    // Lamp 10 has to stay lit for 241 updates; after 240 the goal is still open.
    Frames(240);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

class AbbotsreachBallsTest : public ext_toy_fixture::ExtToyTest<CPBTableAbbotsreach> {};

TEST_F(AbbotsreachBallsTest, AScoreFallingWhileArmedAndAwayFromTheLaunchCountsOneRollOver) {
    CPBBall* ball = BallInPlay();
    // The origin lies outside the launch area, so the fall from 650000 to 300000 can count.
    ball->SetPosition(0.0f, 0.0f, 0.0f);
    table->mPrevScores[0] = 650000;
    table->mArmed = 1;
    CPBTableAbbotsreach::TrackPlayerScore(300000);
    EXPECT_EQ(table->mScoreRollovers[4][0], 1);
    EXPECT_EQ(table->mPrevScores[0], 300000u);
    // Right after a launch the fall is not counted.
    table->mPrevScores[0] = 650000;
    table->LaunchBall(ball);
    CPBTableAbbotsreach::TrackPlayerScore(300000);
    EXPECT_EQ(table->mScoreRollovers[4][0], 1);
    // Nor with ball 0 in the launch area, which disarms.
    table->mArmed = 1;
    ball->SetPosition(1616.0f, -1525.0f, 8.0f);
    CPBTableAbbotsreach::TrackPlayerScore(300000);
    EXPECT_EQ(table->mArmed, 0);
    EXPECT_EQ(table->mScoreRollovers[4][0], 1);
}

} // namespace abbotsreach_test
