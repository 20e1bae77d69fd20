// A seeded game plays the same every time: the whole ball state after a long run hashes equal.

#include "ObjectsFixture.h"

namespace determinism_test {

using namespace objects_test;

// Builds and plays one whole game from a fixed seed and answers its state hash; inPlay receives
// the number of balls in play at a finite position.
uint64_t RunArcade(int frames, int* inPlay) {
    Playfield field;
    TableSound_SetResourcePlayer(RecordSound);
    // Seeded ahead of the build, so any random draw made while building repeats as well.
    RandomSeed(12345);
    BuildArcade(field, 3);
    for (int frame = 0; frame < frames; ++frame) {
        PlayArcade(field, frame);
    }
    *inPlay = 0;
    for (int i = 0; i < field.table->mBallCount; ++i) {
        const CPBBall* ball = field.Ball(i);
        const CVector3 p = ball->GetPosition();
        // Two runs that both broke down to NaN could still hash alike; the finite test rules that
        // out.
        if (ball->mState == kPBBallInPlay && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            ++*inPlay;
    }
    const uint64_t hash = field.Hash();
    TableSound_SetResourcePlayer(nullptr);
    gSounds.clear();
    return hash;
}

TEST(DeterminismTest, ASeededTenThousandFrameRunHashesTheSameTwice) {
    int inPlayFirst = 0, inPlaySecond = 0;
    const uint64_t first = RunArcade(10000, &inPlayFirst);
    const uint64_t second = RunArcade(10000, &inPlaySecond);
    EXPECT_EQ(first, second);
    EXPECT_EQ(inPlayFirst, 3);
    EXPECT_EQ(inPlaySecond, 3);
}

} // namespace determinism_test
