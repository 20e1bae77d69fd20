// The score wheels, turning reels and the inert toy, each made from a definition's "Func" on a
// fixture table: whose score they show, how many places, and how a reel turns.

#include "support/tables/ReelTableFixture.h"

#include "objects/CPBUnique.h"
#include "objects/PBCallbackSets.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"
#include "tables/nonrom/Estrovel.h"

#include <cmath>
#include <cstring>

namespace reel_toys_test {

using namespace reel_table_test;

// Checks score wheels and reels that are tied to a table only by the name of a callback set. The
// fixture registers this list, and toys are then made by set name with two numbers. Wheels are
// tested through the digits they would show for given scores and a given current player. The
// turning reel is instead updated frame by frame until it reports rest, and the number of frames
// and the final angle are compared.
const PBCallbackSetEntry kSets[] = {
    {kCBEstrovelScoreWheel, ReelToys_ScoreWheelEstrovel}, {kCBAbermossScoreWheel, ReelToys_ScoreWheelAbermoss},
    {kCBFerrowickScoreWheel, ReelToys_ScoreWheelFerrowick}, {kCBGaldrunScoreWheel, ReelToys_ScoreWheelGaldrun},
    {kCBFallowmereScoreWheel, ReelToys_TurningReel},       {kCBGrantholmeScoreWheel, ReelToys_Inert},
};

class ReelToysTest : public ReelTableTest<CPBTableEstrovel> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        // Registration has to precede the first Toy call, which finds its set by name.
        ASSERT_EQ(PBCallbackSet_Register(kSets, int(sizeof kSets / sizeof kSets[0])), 1);
    }
    CPBUnique* Toy(const char* set, float first, float second = 0.0f) {
        return MakeToy("Toy", set, {}, {first, second});
    }
    static std::vector<int> Digits(CPBUnique* toy) {
        int digits[5] = {};
        const int n = ReelToys_WheelDigits(toy, digits);
        // A toy without digits gives an empty vector; the test on n keeps a negative answer from
        // forming a range that ends before it begins.
        return std::vector<int>(digits, digits + (n > 0 ? n : 0));
    }
    static void SetScore(int player, uint64_t score) {
        CPBPlayerInfo::Instance()->Record(player).score = score;
    }
};

TEST_F(ReelToysTest, WheelsShowTheLowPlacesOfTheirPlayersScore) {
    CPBUnique* current = Toy(kCBEstrovelScoreWheel, 10);
    CPBUnique* own = Toy(kCBAbermossScoreWheel, 10, 1);
    CPBUnique* ownFar = Toy(kCBAbermossScoreWheel, 10, 4);
    CPBUnique* pair = Toy(kCBFerrowickScoreWheel, 10, 0);
    CPBUnique* four = Toy(kCBGaldrunScoreWheel, 10);
    for (CPBUnique* toy : {current, own, ownFar, pair, four}) {
        ASSERT_NE(toy, nullptr);
        ASSERT_NE(toy->onUpdate, nullptr);
    }
    EXPECT_EQ(Digits(current), (std::vector<int>{0, 0, 0, 0, 0}));
    SetScore(0, 123456);
    SetScore(1, 70);
    SetScore(2, 100000);
    table->mCurrentPlayer = 0;
    // Five places show 123456 as 23456, dropping the highest digit, while the four-place wheel
    // starts at 3.
    EXPECT_EQ(Digits(current), (std::vector<int>{2, 3, 4, 5, 6}));
    // The second number is a player index counted from 0, so this wheel shows the 70 of record 1
    // whoever is playing.
    EXPECT_EQ(Digits(own), (std::vector<int>{0, 0, 0, 7, 0}));
    EXPECT_EQ(Digits(ownFar), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Digits(pair), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Digits(four), (std::vector<int>{3, 4, 5, 6}));
    table->mCurrentPlayer = 2; // players 3 and 4 see the pair wheel's third player
    EXPECT_EQ(Digits(pair), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Digits(four), (std::vector<int>{0, 0, 0, 0}));
    table->mCurrentPlayer = 1;
    // The pair wheel stays with record 0 while the second player is up: it shows 23456, not that
    // player's 70.
    EXPECT_EQ(Digits(pair), (std::vector<int>{2, 3, 4, 5, 6}));
    table->mCurrentPlayer = 5; // outside 1 to 4: player 1
    EXPECT_EQ(Digits(current), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Digits(pair), (std::vector<int>{2, 3, 4, 5, 6}));
    table->UpdateObjects(); // without a model the wheels change no texture
}

TEST_F(ReelToysTest, TheInertToyDoesNothing) {
    CPBUnique* toy = Toy(kCBGrantholmeScoreWheel, 1);
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->onUpdate(toy), 0);
    EXPECT_EQ(toy->state, nullptr);
    EXPECT_EQ(Digits(toy).size(), 0u);
}

class TurningReelTest : public ReelToysTest {
protected:
    void SetUp() override {
        ReelToysTest::SetUp();
        reel = Toy(kCBFallowmereScoreWheel, 1); // the tens
        ASSERT_NE(reel, nullptr);
        state = PBUnique_State<ReelToysTurningReel>(reel);
        ASSERT_NE(state, nullptr);
    }
    // Frames until the reel rests (at most 100).
    int Turn() {
        // The result is the count of updates including the one that comes to rest, so a reel
        // already in place gives 1. The limit keeps a reel that never rests from hanging the test.
        for (int i = 1; i <= 100; ++i) {
            reel->onUpdate(reel);
            if (state->atRest) return i;
        }
        return -1;
    }
    CPBUnique* reel = nullptr;
    ReelToysTurningReel* state = nullptr;
};

TEST_F(TurningReelTest, AReelTurnsForwardsToItsDigitAndWrapsThroughZero) {
    EXPECT_EQ(Turn(), 1);
    EXPECT_EQ(state->angle, 0.0f) << "a reel on 0 staying 0 does not move";
    SetScore(0, 25); // 2 tens
    // A digit is 36 degrees and a frame turns 4, so two digits take 72 / 4 = 18 frames. The next
    // move, from 72 to 180, takes 108 / 4 = 27.
    EXPECT_EQ(Turn(), 18);
    EXPECT_FLOAT_EQ(state->angle, 72.0f);
    SetScore(0, 50);
    EXPECT_EQ(Turn(), 27);
    EXPECT_FLOAT_EQ(state->angle, 180.0f);
    SetScore(0, 10); // a lower digit is reached at once
    EXPECT_EQ(Turn(), 1);
    EXPECT_FLOAT_EQ(state->angle, 36.0f);
    SetScore(0, 30);
    Turn();
    // The tens digit is now 0, which the reel reaches by going on from 108 to 360: 252 / 4 = 63
    // frames, after which the angle is stored as 0.
    SetScore(0, 100); // 3 to 0 turns forwards through 9 and wraps
    EXPECT_EQ(Turn(), 63);
    EXPECT_EQ(state->angle, 0.0f);
    CSimObject* sim = state->actor ? state->actor->GetTransform() : nullptr;
    if (sim) {
        const CQuaternion* q = sim->GetOrientation();
        // A quaternion holds the sine of half the angle, here in radians and negative for the
        // turning direction. For a whole turn that is almost 0, hence the tolerance.
        EXPECT_NEAR(q->x, std::sin(-360.0f * 0.017453292f * 0.5f), 1e-5f);
    }
}

TEST_F(TurningReelTest, AReelFromNineToZeroTurnsOneDigit) {
    // Angle and target are set together so the reel stands on 9, at 9 x 36 = 324 degrees. The
    // remaining 36 degrees to 360 take nine frames.
    state->angle = 324.0f;
    state->target = 9;
    SetScore(0, 0);
    EXPECT_EQ(Turn(), 9);
    EXPECT_EQ(state->angle, 0.0f);
}

} // namespace reel_toys_test
