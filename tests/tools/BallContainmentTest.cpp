// No ball leaves the playfield of a demo table: balls fired at its walls, balls struck against
// its walls by other balls, and balls shifted by a nudge of the table stay on the playfield, in
// front of every wall.

#include "DemoTableFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ball_containment_test {

using namespace demo_table_fixture;

constexpr float kRadius = PlayfieldBounds::kRadius;

float ToUnits(float mps) {
    return mps * 0.032f / 0.0001875f; // units per physics step of 32 ms
}

// How far apart the places along a wall are that the balls are fired at: PB_SOAK_WALL_SPACING
// (the target play_soak: 20), else the test suite's own.
float Spacing(float suite) {
    const char* setting = std::getenv("PB_SOAK_WALL_SPACING");
    return setting && std::atof(setting) >= 1.0f ? float(std::atof(setting)) : suite;
}

// The shots of a test and the first that went wrong.
struct Tally {
    int shots = 0, faults = 0;
    std::string first;
    void Add(const std::string& shot, const std::string& fault) {
        ++shots;
        if (!fault.empty() && faults++ == 0) first = shot + ": " + fault;
    }
    // At least that many shots, and none went wrong.
    void Expect(int atLeast) const {
        EXPECT_GT(shots, atLeast);
        EXPECT_EQ(faults, 0) << "of " << shots << " shots; the first: " << first;
    }
};

class BallContainmentTest : public DemoTableTest {
protected:
    void SetUp() override {
        DemoTableTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Load(), 1) << mTrace.Text();
        ASSERT_TRUE(mBounds.ok);
    }

    // A face a ball meets: both sides of every wall and the playfield's edges, from a point along
    // a direction, looking out along its normal.
    struct Face {
        std::string name;
        CVector3 from, along, normal;
        float length;
    };
    std::vector<Face> Faces() const {
        std::vector<Face> faces;
        const float half = table_layout::kWallThickness * 0.5f;
        for (const PlayfieldBounds::Wall& w : mBounds.walls) {
            CVector3 along = {w.b.x - w.a.x, w.b.y - w.a.y, 0.0f};
            const float length = along.Length();
            along = along * (1.0f / length);
            for (float side : {1.0f, -1.0f}) {
                const CVector3 normal = CVector3{-along.y, along.x, 0.0f} * side;
                faces.push_back(
                    {w.name, CVector3{w.a.x, w.a.y, kRadius} + normal * half, along, normal, length});
            }
        }
        const float hw = mBounds.hw, hl = mBounds.hl;
        faces.push_back({"the left edge", {-hw, -hl, kRadius}, {0, 1, 0}, {1, 0, 0}, 2.0f * hl});
        faces.push_back({"the right edge", {hw, -hl, kRadius}, {0, 1, 0}, {-1, 0, 0}, 2.0f * hl});
        faces.push_back({"the top edge", {-hw, hl, kRadius}, {1, 0, 0}, {0, -1, 0}, 2.0f * hw});
        return faces;
    }

    // Calls shot(face, s) at places `spacing` apart along every face, the first half a spacing
    // from its start.
    template <class Shot> void AlongEveryFace(float spacing, Shot shot) {
        for (const Face& face : Faces())
            for (float s = spacing * 0.5f; s < face.length; s += spacing) shot(face, s);
    }

    // Puts balls still at places on the playfield and answers whether every place is free: no
    // object pushes a ball there away within a frame (a free ball only starts to roll).
    bool PlaceFree(const std::vector<CVector3>& places) {
        for (size_t i = 0; i < places.size(); ++i) {
            if (!mBounds.Fault(places[i]).empty()) return false;
            Place(Ball(int(i)), places[i]);
        }
        for (int i = int(places.size()); i < mTable->mBallCount; ++i) Ball(i)->Deactivate();
        Frame();
        for (size_t i = 0; i < places.size(); ++i)
            if (Ball(int(i))->mState != kPBBallInPlay ||
                (Ball(int(i))->GetPosition() - places[i]).Length() > 2.0f)
                return false;
        return true;
    }

    // Runs frames and answers the first fault of a ball in play, empty when there is none.
    std::string Watch(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
            for (int i = 0; i < mTable->mBallCount; ++i) {
                if (Ball(i)->mState != kPBBallInPlay) continue;
                const std::string fault = mBounds.Fault(Ball(i)->GetPosition());
                if (!fault.empty()) return "ball " + std::to_string(i) + " " + fault;
            }
            const std::string deep = TooDeep();
            if (!deep.empty()) return deep;
        }
        return "";
    }

    // Whether a ball ended the frame deeper in a solid or another ball than the tolerance; keeps
    // the deepest place.
    std::string TooDeep() {
        const PlayfieldBounds::Depth d = mBounds.Deepest(mTable);
        if (d.depth > mDeepest.depth) mDeepest = d;
        if (d.depth <= PlayfieldBounds::kTolerance) return "";
        return d.what + " " + std::to_string(d.depth) + " deep";
    }

    void TearDown() override {
        std::printf("%s: the deepest at a frame's end %.1f units (%s)\n", GetParam().name,
                    double(mDeepest.depth), mDeepest.what.c_str());
        DemoTableTest::TearDown();
    }

    PlayfieldBounds mBounds{GetParam().name};
    PlayfieldBounds::Depth mDeepest;
};

// One ball at a time, at places all along every face from end to end (150 units apart at most),
// at the flipper's fastest shot (5 m/s) and at the ball's speed limit (12 m/s), head-on and at 45
// and 80 degrees.
TEST_P(BallContainmentTest, NoBallFiredAtAWallGoesThroughIt) {
    Tally tally;
    const float spacing = Spacing(150.0f);
    for (const Face& face : Faces()) {
        const int places = int(std::ceil(face.length / spacing));
        for (int k = 0; k <= places; ++k) {
            const float s = face.length * float(k) / float(places);
            for (float speed : {5.0f, 12.0f}) {
                for (float angle : {0.0f, 45.0f, -45.0f, 80.0f, -80.0f}) {
                    const float a = angle * kDegToRad;
                    const CVector3 travel = -face.normal * std::cos(a) + face.along * std::sin(a);
                    const CVector3 start =
                        face.from + face.along * s + face.normal * kRadius - travel * 150.0f;
                    if (!PlaceFree({start})) continue;
                    Place(Ball(0), start, travel * ToUnits(speed));
                    tally.Add(face.name + " at " + std::to_string(int(s)) + ", " +
                                  std::to_string(int(speed)) + " m/s, " + std::to_string(int(angle)) +
                                  " degrees",
                              Watch(3));
                }
            }
        }
    }
    tally.Expect(500);
}

// One ball, or two in a line, lying against a face (300 units apart along it), struck towards it
// by another at 5 m/s, head-on and at 30 degrees: the multiball's balls bunched against a wall.
// Struck balls were once shoved on by the striking ball while no wall was tested for them,
// through a wall and off the playfield.
TEST_P(BallContainmentTest, BallsStruckAgainstAWallStayInFrontOfIt) {
    AddBalls(3);
    Tally tally;
    AlongEveryFace(Spacing(300.0f), [&](const Face& face, float s) {
        for (int lying = 1; lying <= 2; ++lying) {
            for (float angle : {0.0f, 30.0f, -30.0f}) {
                const float a = angle * kDegToRad;
                const CVector3 travel = -face.normal * std::cos(a) + face.along * std::sin(a);
                const CVector3 rest = face.from + face.along * s + face.normal * (kRadius + 0.5f);
                std::vector<CVector3> places;
                for (int i = 0; i <= lying; ++i)
                    places.push_back(
                        rest - travel * ((2.0f * kRadius + 0.5f) * float(i) + (i == lying ? 150.0f : 0.0f)));
                if (!PlaceFree(places)) continue;
                for (int i = 0; i < lying; ++i) Place(Ball(i), places[size_t(i)]);
                Place(Ball(lying), places.back(), travel * ToUnits(5.0f));
                tally.Add(face.name + " at " + std::to_string(int(s)) + ", " + std::to_string(lying) +
                              " lying, " + std::to_string(int(angle)) + " degrees",
                          Watch(12));
            }
        }
    });
    tally.Expect(50);
}

// A ball rolling along a face at 1 m/s runs into another coming at it at 3 or 8 m/s from ahead
// and off the face, 45 degrees out (places 300 units apart along every face): the blow, taken
// early in the rolling ball's own step, sends it against the face far faster than its step was
// planned for. It was once carried the rest of its step in one move, deep into the face and
// through the plunger lane's wall.
TEST_P(BallContainmentTest, ABallSentAgainstAWallByAnotherItMeetsStaysInFrontOfIt) {
    AddBalls(2);
    Tally tally;
    const float c = std::cos(45.0f * kDegToRad);
    AlongEveryFace(Spacing(300.0f), [&](const Face& face, float s) {
        for (float speed : {3.0f, 8.0f}) {
            for (float way : {1.0f, -1.0f}) {
                const CVector3 along = face.along * way, out = (along + face.normal) * c;
                const CVector3 rolling = face.from + face.along * s + face.normal * (kRadius + 0.5f);
                const CVector3 coming = rolling + out * (2.0f * kRadius + 5.0f);
                if (!PlaceFree({rolling, coming})) continue;
                Place(Ball(0), rolling, along * ToUnits(1.0f));
                Place(Ball(1), coming, -out * ToUnits(speed));
                tally.Add(face.name + " at " + std::to_string(int(s)) + ", " + std::to_string(int(speed)) +
                              " m/s, " + (way > 0.0f ? "onwards" : "backwards"),
                          Watch(12));
            }
        }
    });
    tally.Expect(50);
}

// A tap of one nudge key and a push of the other five frames later shift the balls with the
// table by about 70 units in one frame. A ball at a wall, rolling into it at 5 m/s at that moment,
// stays in front of it: the lane wall (40 thick) on the right, the cabinet's side along the left
// outlane.
TEST_P(BallContainmentTest, ANudgeShiftsNoBallThroughAWall) {
    struct Case {
        const char* what;
        uint8_t tap, push;
        CVector3 at, velocity; // the ball when the push comes
        float wallX;           // the line that the ball's centre must not cross
        float wallTop;         // below the wall's upper end
    };
    float lane = 0.0f, laneTop = 0.0f;
    for (const PlayfieldBounds::Wall& w : mBounds.walls)
        if (w.name == "LaneWall") lane = w.a.x, laneTop = std::fmax(w.a.y, w.b.y);
    ASSERT_GT(lane, 0.0f);
    const float inFront = table_layout::kWallThickness * 0.5f + kRadius + 0.5f;
    const Case cases[] = {
        {"the balls shifted right, into the plunger lane's wall",
         kNudgeRight,
         kNudgeLeft,
         {lane - inFront, -1000.0f, kRadius},
         {ToUnits(5.0f), 0, 0},
         lane,
         laneTop},
        {"the balls shifted left, into the cabinet's side",
         kNudgeLeft,
         kNudgeRight,
         {-mBounds.hw + kRadius + 0.5f, -2000.0f, kRadius},
         {-ToUnits(5.0f), 0, 0},
         -mBounds.hw,
         mBounds.hl},
    };
    PlayWithNudgeKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseNudgeKeys();
        float shift = 0.0f;
        std::string fault;
        bool behind = false;
        float lastX = c.at.x;
        for (int frame = 0; frame < 40; ++frame) {
            gKeyDown[c.tap] = frame == 0 ? 1 : 0;
            gKeyDown[c.push] = frame >= 6 && frame < 12 ? 1 : 0;
            mTable->UpdateNudge();
            if (frame == 6) {
                shift = mTable->mNudgeOffset[0];
                Place(Ball(0), c.at, c.velocity);
            }
            Frame();
            // Watched from the push until it drains.
            if (frame < 6 || Ball(0)->mState != kPBBallInPlay) continue;
            const CVector3 p = Ball(0)->GetPosition();
            if (fault.empty()) fault = mBounds.Fault(p);
            if (fault.empty()) fault = TooDeep();
            // Through the wall, not round its upper end (a ball may come into the lane from above).
            const bool beyond = c.velocity.x > 0.0f ? p.x > c.wallX : p.x < c.wallX;
            const bool wasBeyond = c.velocity.x > 0.0f ? lastX > c.wallX : lastX < c.wallX;
            behind = behind || (beyond && !wasBeyond && p.y < c.wallTop);
            lastX = p.x;
        }
        EXPECT_GT(std::fabs(shift), 60.0f) << "the push shifts the balls in one frame";
        EXPECT_GT(shift * c.velocity.x, 0.0f) << "towards the wall";
        EXPECT_EQ(fault, "");
        EXPECT_FALSE(behind) << "the ball went through the wall";
    }
}

INSTANTIATE_TEST_SUITE_P(DemoTables, BallContainmentTest,
                         testing::Values(kTables[0], kTables[1], BelvardineCase()), TableName);

} // namespace ball_containment_test
