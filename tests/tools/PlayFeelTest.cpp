// How the demo tables play, measured as a player feels it: the ball's pace on the slope, balls
// coming to rest, the held flipper's cradle and the shots from it, fast balls against flippers,
// walls and posts, balls against balls, and many balls flipped about for a long time.

#include "DemoTableFixture.h"

#include "objects/CPBTile.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace play_feel_test {

using namespace demo_table_fixture;

constexpr float kUnitMetres = 0.0001875f; // a playfield unit (the 27 mm ball is 144 across)
constexpr float kStepSeconds = 0.032f;    // a physics step: two 16 ms frames
constexpr float kFrameSeconds = 0.016f;
constexpr float kRadius = 72.0f;
constexpr float kGlass = 174.0f; // the glass's height above the playfield
constexpr float kHalfLength = 2400.0f;

float ToMps(float units) {
    return units * kUnitMetres / kStepSeconds;
}
float ToUnits(float mps) {
    return mps * kStepSeconds / kUnitMetres;
}
int Frames(float seconds) {
    return int(seconds / kFrameSeconds + 0.5f);
}
// Prints a measured figure when PB_FIGURES is set (the figures of the play-feel notes).
void Figure(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Figure(const char* format, ...) {
    if (!std::getenv("PB_FIGURES")) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

// Balls flipped about at random: what a long play of many balls shows.
struct SoakFigures {
    int glass = 0;        // ball-frames with a ball in the glass
    int outside = 0;      // ball-frames with a ball off the playfield, behind a wall or sunk into one
    int still = 0;        // balls that lay still too long where nothing holds a ball
    float highest = 0.0f; // the highest centre
    int deep = 0;         // ball-frames ending with a ball deeper in a solid or a ball than the tolerance
    PlayfieldBounds::Depth deepest; // the deepest place of a ball at a frame's end
};

// The rules of a soak: its balls and frames, how long a ball may lie still outside the places
// that hold balls (the kick-out hole, the plunger lane and, with `cradles`, a raised flipper),
// whether the drop tiles stay up (no hit drops them: the bank as it stands before the balls clear
// it, the worst case for a ball among its tiles) and whether the player nudges the table (A, D or
// W held 50 to 300 ms at random moments, through the table's own nudge, up to its tilt).
struct SoakRules {
    int balls;
    int frames;
    float stillSeconds;
    bool cradles;
    bool tilesUp;
    bool nudges = false;
};

// The minutes of a multiball soak: PB_SOAK_PLAY_MINUTES, else the test suite's own.
float SoakMinutes(float suite) {
    const char* setting = std::getenv("PB_SOAK_PLAY_MINUTES");
    return setting && std::atof(setting) > 0.0f ? float(std::atof(setting)) : suite;
}

class PlayFeelTest : public DemoTableTest {
protected:
    void SetUp() override {
        DemoTableTest::SetUp();
        ASSERT_EQ(Load(), 1) << mTrace.Text();
        mSavedRandom = RandomGetState();
        RandomSeed(62);
    }
    void TearDown() override {
        RandomSeed(mSavedRandom);
        DemoTableTest::TearDown();
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    // Holds a flipper up (or lets it fall) and runs the frames it takes to get there.
    void Hold(int slot, bool up) {
        Flipper(slot)->OnSolenoid(up ? 1 : 0, -1);
        Run(12);
    }
    // Whether the flipper's collision has answered the ball since the record was cleared.
    static bool FlipperAnswered() { return gPBLastFlipperHit.kind != 0; }

    // Rolls a ball from an inlane onto the held flipper of that side; answers the frames from its
    // first touch of the flipper until it lies still on it, -1 when it never does within 3 s.
    int Cradle(int slot) {
        const float side = slot == 0 ? -1.0f : 1.0f;
        Hold(slot, true);
        CPBBall* ball = Ball(0);
        Place(ball, {side * 760.0f, -1260.0f, kRadius});
        gPBLastFlipperHit = {};
        int touched = -1, still = 0;
        CVector3 last = ball->GetPosition();
        for (int frame = 0; frame < Frames(3.0f); ++frame) {
            Frame();
            const CVector3 p = ball->GetPosition();
            if (touched < 0 && FlipperAnswered()) touched = frame;
            still = (p - last).Length() < 0.1f && ToMps(ball->mSpeed) < 0.005f ? still + 1 : 0;
            last = p;
            if (touched >= 0 && still >= 10) return frame - 9 - touched;
        }
        return -1;
    }

    // Balls flipped about at random for a long time. Balls that drain or wait in the hole or the
    // lane are put back on the upper playfield.
    SoakFigures Soak(const SoakRules& rules) {
        const PlayfieldBounds bounds(GetParam().name);
        EXPECT_TRUE(bounds.ok);
        AddBalls(rules.balls);
        if (rules.nudges) PlayWithNudgeKeys();
        CVector3 kicker = {};
        if (CPBTableObject* k = mTable->FindObject("KickOut")) k->GetPosition(&kicker);
        CVector3 hinges[2] = {};
        for (int side = 0; side < 2; ++side) Flipper(side)->GetPosition(&hinges[side]);
        for (int i = 0; i < mTable->mObjectCount && rules.tilesUp; ++i)
            if (mTable->mObjects[i] && mTable->mObjects[i]->GetObjectType() == PB_OBJECTTYPE_TILE)
                static_cast<CPBTile*>(mTable->mObjects[i])->mMinimumSpeed = 1e9f;
        auto random = [](float lo, float hi) { return lo + (hi - lo) * float(RandomNext()) / 32767.0f; };
        // A ball is put back at a free place: clear of the solids and of the other balls.
        auto feed = [&](CPBBall* ball) {
            CVector3 at;
            for (int attempt = 0; attempt < 100; ++attempt) {
                at = {random(-800.0f, 800.0f), random(300.0f, 1700.0f), kRadius};
                bool free = bounds.DeepestSolid(at, mTable).depth < -20.0f;
                for (int i = 0; i < rules.balls && free; ++i)
                    free = Ball(i) == ball || Ball(i)->mState != kPBBallInPlay ||
                           (Ball(i)->GetPosition() - at).Length() > 2.0f * kRadius + 20.0f;
                if (free) break;
            }
            Place(ball, at, {random(-300.0f, 300.0f), random(-300.0f, 300.0f), 0.0f});
        };
        for (int i = 0; i < rules.balls; ++i) feed(Ball(i));
        struct Watch {
            CVector3 at;
            int since = 0;
            int waiting = 0;
        };
        std::vector<Watch> watch(size_t(rules.balls));
        SoakFigures f;
        int nextFlip[2] = {0, 0}, release[2] = {-1, -1};
        uint8_t nudgeKey = kNudgeLeft;
        int nextNudge = 100, nudgeEnd = -1;
        const int stillFrames = Frames(rules.stillSeconds);
        for (int frame = 0; frame < rules.frames; ++frame) {
            if (rules.nudges) {
                if (frame == nextNudge) {
                    const uint8_t keys[3] = {kNudgeLeft, kNudgeRight, kNudgeUp};
                    nudgeKey = keys[RandomNext() % 3];
                    gKeyDown[nudgeKey] = 1;
                    nudgeEnd = frame + 3 + RandomNext() % 16;
                    nextNudge = nudgeEnd + 2 + RandomNext() % 40;
                }
                if (frame == nudgeEnd) gKeyDown[nudgeKey] = 0;
                mTable->UpdateNudge();
            }
            for (int side = 0; side < 2; ++side) {
                if (frame == nextFlip[side]) {
                    Flipper(side)->OnSolenoid(1, -1);
                    release[side] = frame + 3 + RandomNext() % 60;
                    nextFlip[side] = release[side] + 5 + RandomNext() % 120;
                }
                if (frame == release[side]) Flipper(side)->OnSolenoid(0, -1);
            }
            Frame();
            const PlayfieldBounds::Depth depth = bounds.Deepest(mTable);
            if (depth.depth > f.deepest.depth) f.deepest = depth;
            if (depth.depth > PlayfieldBounds::kTolerance && f.deep++ == 0)
                ADD_FAILURE() << depth.what << " " << depth.depth << " deep at the end of frame " << frame;
            for (int i = 0; i < rules.balls; ++i) {
                CPBBall* ball = Ball(i);
                Watch& w = watch[size_t(i)];
                const CVector3 p = ball->GetPosition();
                const bool lane = p.x > 1000.0f, hole = (p - kicker).Length() < 150.0f;
                if (ball->mState == kPBBallNone ||
                    ((lane || hole || ball->mState != kPBBallInPlay) && ++w.waiting > 120)) {
                    feed(ball);
                    w = {ball->GetPosition(), frame, 0};
                    continue;
                }
                f.highest = std::fmax(f.highest, p.z);
                if (p.z + kRadius > kGlass + 1.0f) ++f.glass;
                std::string fault = bounds.Fault(p);
                if (fault.empty() && p.z < kRadius - 10.0f) fault = "under the playfield";
                if (!fault.empty() && f.outside++ == 0)
                    ADD_FAILURE() << "ball " << i << " " << fault << " in frame " << frame;
                bool cradled = false;
                for (int side = 0; side < 2 && rules.cradles; ++side)
                    cradled = cradled || (Flipper(side)->mRaiseFraction > 0.5f &&
                                          (p - hinges[side]).Length() < 330.0f + kRadius + 40.0f);
                if ((p - w.at).Length() > 10.0f || lane || hole || cradled) {
                    w.at = p;
                    w.since = frame;
                } else if (frame - w.since > stillFrames) {
                    ++f.still;
                    ADD_FAILURE() << "ball " << i << " still at (" << p.x << ", " << p.y << ", " << p.z
                                  << ") from frame " << w.since;
                    w.since = frame;
                }
            }
        }
        Figure(
            "%s, %d frames of %d balls%s: %d ball-frames in the glass (highest centre %.1f), %d outside the "
            "playfield, %d balls still for %.0f s",
            GetParam().name, rules.frames, rules.balls,
            rules.nudges ? (gTilted ? " nudged to the tilt" : " nudged") : "", f.glass, f.highest, f.outside,
            f.still, double(rules.stillSeconds));
        // The depth is said in every run.
        std::printf(
            "%s, %d frames of %d balls%s: the deepest at a frame's end %.1f units (%s); %d ball-frames "
            "deeper than %.0f\n",
            GetParam().name, rules.frames, rules.balls, rules.nudges ? " nudged" : "",
            double(f.deepest.depth), f.deepest.what.c_str(), f.deep, double(PlayfieldBounds::kTolerance));
        return f;
    }

    uint32_t mSavedRandom = 0;
};

// A rolling ball: 5/7 g sin(slope) down the 6.5 degree playfield, about 0.79 m/s^2.
TEST_P(PlayFeelTest, ABallOnTheOpenPlayfieldSpeedsUpLikeARollingBall) {
    const float rolling = 5.0f / 7.0f * 9.81f * std::sin(6.5f * kDegToRad);
    const CVector3 starts[] = {
        {0.0f, -300.0f, kRadius}, {300.0f, -600.0f, kRadius}, {-300.0f, -600.0f, kRadius}};
    CPBBall* ball = Ball(0);
    for (const CVector3& start : starts) {
        Place(ball, start);
        Run(10);
        const float v0 = ball->mVelocity.y;
        Run(30);
        const float a = -ToMps(ball->mVelocity.y - v0) / (30.0f * kFrameSeconds);
        Figure("%s downhill acceleration from (%.0f, %.0f): %.3f m/s^2 (rolling %.3f)", GetParam().name,
               start.x, start.y, a, rolling);
        EXPECT_NEAR(a, rolling, rolling * 0.1f) << "from " << start.x << ", " << start.y;
        EXPECT_NEAR(ball->GetPosition().z, kRadius, 0.5f) << "the ball rolls on the playfield";
    }
}

// A ball pressed by the slope against a face comes to rest there; a ball touching a face that
// looks down the slope rolls away from it.
TEST_P(PlayFeelTest, BallsComeToRestAgainstFacesAndRollAwayFromFacesAbove) {
    struct Case {
        const char* what;
        CVector3 at, velocity;
        bool rests;
    };
    const Case cases[] = {
        {"on the plunger at the foot of its lane", {1120.0f, -2100.0f, kRadius}, {}, true},
        {"under the foot of a top lane guide",
         {-600.0f, 1780.0f - kRadius - 0.5f, kRadius},
         {0, 1, 0},
         false},
    };
    CPBBall* ball = Ball(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(ball, c.at, c.velocity);
        if (!c.rests) {
            Run(Frames(0.5f));
            const float away = c.at.y - ball->GetPosition().y;
            Figure("%s %s: %.0f units away after 0.5 s", GetParam().name, c.what, away);
            EXPECT_GT(away, 200.0f) << "the ball rolls down the slope";
            continue;
        }
        Run(Frames(1.5f));
        const CVector3 settled = ball->GetPosition();
        Run(Frames(0.5f));
        const CVector3 p = ball->GetPosition();
        Figure("%s %s: speed %.4f m/s, moved %.2f units in the last 0.5 s", GetParam().name, c.what,
               ToMps(ball->mSpeed), (p - settled).Length());
        EXPECT_EQ(ball->mState, kPBBallInPlay);
        EXPECT_LT(ToMps(ball->mSpeed), 0.001f);
        EXPECT_LT((p - settled).Length(), 0.5f);
    }
}

TEST_P(PlayFeelTest, AHeldFlipperCradlesABallRollingOntoIt) {
    for (int slot = 0; slot < 2; ++slot) {
        const int frames = Cradle(slot);
        Figure("%s flipper %d cradles in %d frames (%.2f s)", GetParam().name, slot, frames,
               float(frames) * kFrameSeconds);
        EXPECT_GE(frames, 0) << "flipper " << slot << " never cradles the ball";
        EXPECT_LE(float(frames) * kFrameSeconds, 1.5f) << "flipper " << slot;
        Hold(slot, false);
    }
}

// From the cradle: the flipper drops, the ball rolls down it, and the flipper fires again at one
// of fourteen moments, from the ball near its base to the ball far out. Every shot leaves at 3 to
// 5 m/s along the flipper's aim (within 30 degrees of the table's axis); the posts and targets in
// the way stop some, but at least half reach the upper third of the table.
TEST_P(PlayFeelTest, ACradledBallFlippedReachesTheUpperThird) {
    CPBBall* ball = Ball(0);
    for (int slot = 0; slot < 2; ++slot) {
        int shots = 0, reached = 0;
        for (int wait = 4; wait <= 30; wait += 2) {
            SCOPED_TRACE(testing::Message()
                         << "flipper " << slot << ", fired " << wait << " frames after the drop");
            ASSERT_GE(Cradle(slot), 0);
            Flipper(slot)->OnSolenoid(0, -1);
            Run(wait);
            const CVector3 from = ball->GetPosition();
            Flipper(slot)->OnSolenoid(1, -1);
            float launch = 0.0f, highest = from.y;
            CVector3 direction = {};
            for (int frame = 0; frame < Frames(2.0f) && ball->mState == kPBBallInPlay; ++frame) {
                Frame();
                if (frame < 8 && ball->mSpeed > launch) launch = ball->mSpeed, direction = ball->mVelocity;
                highest = std::fmax(highest, ball->GetPosition().y);
            }
            const float angle = std::atan2(direction.x, direction.y) / kDegToRad;
            Figure("%s flipper %d, fired %d frames after the drop at (%.0f, %.0f): %.2f m/s at %.0f degrees "
                   "from the table's axis, up to y %.0f",
                   GetParam().name, slot, wait, from.x, from.y, ToMps(launch), angle, highest);
            EXPECT_GE(ToMps(launch), 3.0f);
            EXPECT_LE(ToMps(launch), 5.0f);
            EXPECT_LT(std::fabs(angle), 30.0f);
            ++shots;
            reached += highest > kHalfLength - 2.0f * kHalfLength / 3.0f ? 1 : 0;
            Flipper(slot)->OnSolenoid(0, -1);
            Run(20);
        }
        Figure("%s flipper %d: %d of %d shots reach the upper third", GetParam().name, slot, reached, shots);
        EXPECT_GE(2 * reached, shots) << "flipper " << slot;
    }
}

// A raised flipper is not where it lies at rest: a ball rolls through that place untouched.
TEST_P(PlayFeelTest, ARaisedFlipperLeavesItsRestPlaceClear) {
    Hold(0, true);
    CPBBall* ball = Ball(0);
    const CVector3 start = {0.0f, -1930.0f, kRadius}, velocity = {-ToUnits(1.5f), 0.0f, 0.0f};
    Place(ball, start, velocity);
    const float g = ball->mGravity1.y;
    int frames = 0;
    float worst = 0.0f;
    while (ball->GetPosition().x > -280.0f && frames < 60) {
        Frame();
        ++frames;
        // Rolling freely: x at the start speed, y falling under the slope's pull.
        const float t = float(frames) * 0.5f;
        const CVector3 free = {start.x + velocity.x * t, start.y + 0.5f * g * t * t, kRadius};
        worst = std::fmax(worst, (ball->GetPosition() - free).Length());
    }
    Figure("%s through the raised flipper's rest place: off the free path by %.1f units", GetParam().name,
           worst);
    EXPECT_LT(worst, 2.0f);
}

// Balls at 3 and 10 m/s against a flipper, a wall and a post, from head-on to a graze: each
// meets the face and neither passes through it nor sinks into it. A ball bounces off a face where
// it meets it, so the straight line between its places at the ends of two frames never comes
// nearer the face than its radius; one that went through does.
TEST_P(PlayFeelTest, NoFastBallPassesThroughAFlipperAWallOrAPost) {
    struct Target {
        const char* what;
        CVector3 aim;    // a point of the face (a post: its centre)
        CVector3 normal; // the face's outward normal there (a post: the side the ball comes from)
        CVector3 along;  // the way a slanting path runs
        float reach;     // a post's radius; 0 for a flat face
        float extent;    // how far along the face the test looks
        const CPBTableObject* object; // the object that is touched (the flipper: none)
    };
    // The left flipper at rest: hinge (-400, -1800), along (0.866, -0.5); its upper side.
    const CVector3 along = {0.8660254f, -0.5f, 0.0f}, up = {0.5f, 0.8660254f, 0.0f};
    const CVector3 mid = CVector3{-400.0f, -1800.0f, kRadius} + along * 165.0f;
    // A rubber post with room below it.
    CVector3 post = {};
    const CPBTableObject* rubber =
        mTable->FindObject(std::strcmp(GetParam().name, "Estrovel") == 0 ? "Rubber27" : "Rubber5");
    ASSERT_NE(rubber, nullptr);
    rubber->GetPosition(&post);
    post.z = kRadius;
    const Target targets[] = {
        {"the left flipper", mid + up * 33.5f, up, along, 0.0f, 60.0f, nullptr},
        {"the plunger lane's wall",
         {1000.0f, -1000.0f, kRadius},
         {-1, 0, 0},
         {0, 1, 0},
         0.0f,
         400.0f,
         mTable->FindObject("Walls")},
        {"a rubber post", post, {0, -1, 0}, {1, 0, 0}, 40.0f, 0.0f, mTable->FindObject("Rubbers")},
    };
    CPBBall* ball = Ball(0);
    int through = 0, shots = 0;
    for (const Target& target : targets) {
        for (float speed : {3.0f, 10.0f}) {
            for (float angle : {0.0f, 30.0f, 60.0f, 80.0f}) {
                SCOPED_TRACE(testing::Message() << target.what << " at " << speed << " m/s, " << angle
                                                << " degrees from head-on");
                const float a = angle * kDegToRad;
                const CVector3 n = target.normal;
                // The path meets the face (a post: its rim) at the angle to the normal there.
                CVector3 travel = -n * std::cos(a) + target.along * std::sin(a);
                CVector3 touch = target.aim + n * kRadius;
                if (target.reach > 0.0f) {
                    travel = -n;
                    touch = target.aim +
                            (n * std::cos(a) + target.along * std::sin(a)) * (target.reach + kRadius);
                }
                Place(ball, touch - travel * 150.0f, travel * ToUnits(speed));
                gPBLastFlipperHit = {};
                bool met = false;
                float deepest = 0.0f;
                CVector3 from = ball->GetPosition();
                for (int frame = 0; frame < 2; ++frame) {
                    Frame();
                    met = met || (target.object ? target.object->mContact != 0 : FlipperAnswered());
                    const CVector3 to = ball->GetPosition();
                    for (int k = 0; k <= 32; ++k) {
                        const CVector3 q = from + (to - from) * (float(k) / 32.0f);
                        const CVector3 off = q - target.aim;
                        if (target.reach > 0.0f)
                            deepest = std::fmax(deepest, target.reach + kRadius - off.Length());
                        else if (std::fabs(off.Dot(target.along)) < target.extent)
                            deepest = std::fmax(deepest, kRadius - off.Dot(n));
                    }
                    from = to;
                }
                const bool passed = deepest > 4.0f || !met;
                ++shots;
                through += passed ? 1 : 0;
                EXPECT_TRUE(met) << "the ball never touched it";
                EXPECT_LE(deepest, 4.0f) << "sank into it";
            }
        }
    }
    Figure("%s: %d of %d fast shots pass through or sink in", GetParam().name, through, shots);
}

// Two balls at 10 m/s: they only meet while they touch. The ball-against-ball response is
// watched where the contact search calls it.
int (*gBallBallResponse)(SContactInfo*) = nullptr;
float gFarthestMeeting = 0.0f;
int WatchBallBall(SContactInfo* contact) {
    if (contact && contact->ownerA && contact->ownerB) {
        const float apart = (contact->ownerA->GetPosition() - contact->ownerB->GetPosition()).Length();
        gFarthestMeeting = std::fmax(gFarthestMeeting, apart);
    }
    return gBallBallResponse ? gBallBallResponse(contact) : 1;
}

TEST_P(PlayFeelTest, BallsMeetOnlyWhenTheyTouch) {
    AddBalls(2);
    CPBBall* a = Ball(0);
    CPBBall* b = Ball(1);
    SceneGameHooks hooks = Scene_Game();
    gBallBallResponse = hooks.ballBallCollide;
    gFarthestMeeting = 0.0f;
    hooks.ballBallCollide = WatchBallBall;
    Scene_SetGameHooks(&hooks);
    for (float gap : {0.0f, 100.0f, 200.0f, 400.0f}) { // between the paths
        Place(a, {-700.0f, 0.0f, kRadius}, {ToUnits(10.0f), 0.0f, 0.0f});
        Place(b, {700.0f, gap, kRadius}, {-ToUnits(10.0f), 0.0f, 0.0f});
        Run(2);
    }
    hooks.ballBallCollide = gBallBallResponse;
    Scene_SetGameHooks(&hooks);
    Figure("%s: balls meet while %.0f units apart (touching at %.0f)", GetParam().name, gFarthestMeeting,
           2.0f * kRadius);
    EXPECT_GT(gFarthestMeeting, 0.0f) << "the balls on crossing paths meet";
    EXPECT_LE(gFarthestMeeting, 2.0f * kRadius + 1.0f);
}

// Balls let go all over the playfield, ten at a time and passing through each other: every one
// rolls on until it drains or comes to rest in the kick-out hole or the plunger lane; none is held
// in a gap narrower than a ball or anywhere else. (A ball let go in a corner that a wall closes
// off stays there, behind the wall.)
TEST_P(PlayFeelTest, NoBallComesToRestOnTheOpenPlayfield) {
    constexpr int kBalls = 10;
    AddBalls(kBalls);
    CVector3 hole = {};
    if (const CPBTableObject* k = mTable->FindObject("KickOut")) k->GetPosition(&hole);
    // Places on the playfield: not in a corner that a wall closes off, where a ball is held.
    const PlayfieldBounds bounds(GetParam().name);
    std::vector<CVector3> starts;
    for (float y = -1250.0f; y <= 2300.0f; y += 150.0f)
        for (float x = -1093.0f; x <= 980.0f; x += 80.0f)
            if (!bounds.Behind({x, y, kRadius})) starts.push_back({x, y, kRadius});
    int held = 0;
    for (size_t first = 0; first < starts.size(); first += kBalls) {
        struct Watch {
            CVector3 at;
            int still = 0;
            bool done = false;
        } watch[kBalls];
        int count = 0;
        for (int i = 0; i < kBalls && first + i < starts.size(); ++i, ++count) {
            Ball(i)->mCollision.skipAsPartner = 1;
            Place(Ball(i), starts[first + i]);
            watch[i].at = starts[first + i];
        }
        for (int i = count; i < kBalls; ++i) Ball(i)->Deactivate();
        for (int frame = 0, left = count; frame < Frames(6.0f) && left > 0; ++frame) {
            Frame();
            for (int i = 0; i < count; ++i) {
                Watch& w = watch[i];
                if (w.done) continue;
                CPBBall* ball = Ball(i);
                const CVector3 p = ball->GetPosition();
                const bool rests =
                    ball->mState != kPBBallInPlay || p.x > 1000.0f || (p - hole).Length() < 120.0f;
                w.still = (p - w.at).Length() < 2.0f ? w.still + 1 : 0;
                w.at = p;
                if (!rests && w.still < Frames(1.0f)) continue;
                w.done = true;
                --left;
                if (!rests) {
                    ++held;
                    ADD_FAILURE() << "a ball let go at (" << starts[first + i].x << ", "
                                  << starts[first + i].y << ") is held at (" << p.x << ", " << p.y << ")";
                }
            }
        }
    }
    Figure("%s: %d of %zu balls let go over the playfield are held outside the hole and the lane",
           GetParam().name, held, starts.size());
}

// Ten balls flipped about at random for a long time: none goes up into the glass, leaves the
// playfield, goes behind a wall or sinks into one, and none lies still for 10 s outside the
// kick-out hole and the plunger lane. The test suite plays 20,000 frames (5 minutes of play); the
// target play_soak plays 100,000 (PB_SOAK_FRAMES).
TEST_P(PlayFeelTest, TenBallsFlippedAtRandomStayOnThePlayfieldAndKeepMoving) {
    const char* setting = std::getenv("PB_SOAK_FRAMES");
    const SoakFigures f = Soak({10, setting ? std::atoi(setting) : 20000, 10.0f, false, false});
    EXPECT_EQ(f.glass, 0);
    EXPECT_EQ(f.outside, 0);
    EXPECT_EQ(f.deep, 0);
    EXPECT_EQ(f.still, 0);
}

// The multiball of six balls flipped about at random with the drop tiles kept up: none leaves the
// playfield, and none lies still for 5 s outside the kick-out hole, the plunger lane and the
// cradle of a raised flipper. Two minutes of play in the test suite; the target play_soak plays
// ten (PB_SOAK_PLAY_MINUTES).
class PlaySoakTest : public PlayFeelTest {};

TEST_P(PlaySoakTest, SixBallsFlippedAtRandomWithTheTilesUpNeverRestOutsideAHoleOrACradle) {
    const SoakFigures f = Soak({6, Frames(60.0f * SoakMinutes(2.0f)), 5.0f, true, true});
    EXPECT_EQ(f.outside, 0);
    EXPECT_EQ(f.deep, 0);
    EXPECT_EQ(f.still, 0);
}

// The multiball of six flipped and nudged about at random, the table tilting when nudged too
// hard: no ball leaves the playfield, goes behind a wall or sinks into one, and none lies still
// for 5 s outside the kick-out hole, the plunger lane and the cradle of a raised flipper. Two
// minutes of play in the test suite; the target play_soak plays ten (PB_SOAK_PLAY_MINUTES).
TEST_P(PlaySoakTest, SixBallsFlippedAndNudgedAtRandomStayOnThePlayfield) {
    const SoakFigures f = Soak({6, Frames(60.0f * SoakMinutes(2.0f)), 5.0f, true, false, true});
    EXPECT_EQ(f.outside, 0);
    EXPECT_EQ(f.deep, 0);
    EXPECT_EQ(f.still, 0);
}

INSTANTIATE_TEST_SUITE_P(DemoTables, PlayFeelTest, testing::ValuesIn(kTables), TableName);
// The soak plays the machine table too: its balls, objects and machine, without its class's rules.
const DemoTableCase kSoakTables[] = {kTables[0], kTables[1], BelvardineCase()};
INSTANTIATE_TEST_SUITE_P(DemoTables, PlaySoakTest, testing::ValuesIn(kSoakTables), TableName);

} // namespace play_feel_test
