#include "engine/CPCHeapManager.h"
#include "engine/Spline.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace spline_test {

void ExpectVec(const CVector3& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

struct DebugOutputCapture {
    std::string text;
    DebugOutputCapture() {
        Host_SetDebugOutputSink(
            [](const char* t, void* u) { static_cast<DebugOutputCapture*>(u)->text += t; }, this);
    }
    ~DebugOutputCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
};

class SplineTest : public ::testing::Test {
protected:
    void SetUp() override { CPCHeapManager::GetInstance(); }
};

// Four points on the x axis, 100 apart: the open curve runs straight from point 1 to point 2.
const CVector3 kLine[4] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
// Corners of the unit square, counter-clockwise.
const CVector3 kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Arc length of one side of the closed square (the chord-scaled Hermite segment with tangents
// (1, -1) / sqrt 2 and (1, 1) / sqrt 2), integrated by hand with Simpson's rule.
constexpr float kSquareSide = 1.0869899f;

TEST_F(SplineTest, OpenStraightLineMeasuresOneSegment) {
    CCardinalSpline s;
    s.SetVertices(4, kLine, 0, 0.0f);
    EXPECT_NEAR(s.GetTotalLength(), 100.0f, 1e-2f);
    EXPECT_NEAR(s.GetSegmentLength(1), 100.0f, 1e-2f);
    EXPECT_NEAR(s.GetDistanceAtVertex(1), s.GetTotalLength(), 1e-6f);
    EXPECT_EQ(s.mSegmentLengths[0], 0.0f);
    EXPECT_EQ(s.mSegmentLengths[2], 0.0f);

    CVector3 p;
    struct Case {
        float d, x;
    };
    for (const Case& c : {Case{0, 100}, Case{25, 125}, Case{50, 150}, Case{s.GetTotalLength(), 200}}) {
        ASSERT_EQ(s.GetPointAtDistance(&p, c.d), 1) << c.d;
        ExpectVec(p, c.x, 0, 0, 1e-2f);
    }
    EXPECT_EQ(s.GetPointAtDistance(&p, -0.5f), 0);
    EXPECT_EQ(s.GetPointAtDistance(&p, s.GetTotalLength() + 1.0f), 0);
}

TEST_F(SplineTest, ClosedSquareLengthsAndWrapping) {
    CCardinalSpline s;
    s.SetVertices(4, kSquare, 1, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.GetSegmentLength(i), kSquareSide, 2e-4f) << i;
    EXPECT_NEAR(s.GetTotalLength(), 4 * kSquareSide, 1e-3f);
    EXPECT_NEAR(s.GetDistanceAtVertex(1), 2 * kSquareSide, 1e-3f);

    CVector3 p;
    ASSERT_EQ(s.GetPointAtDistance(&p, s.GetTotalLength()), 1); // wraps to the start
    ExpectVec(p, 0, 0, 0);
    // Half way along side 0 is parameter 0.5: (0.5, -L / (4 sqrt 2)) with the length-scaled
    // tangents L (1, -1) / sqrt 2 and L (1, 1) / sqrt 2.
    float half = s.GetSegmentLength(0) * 0.5f;
    ASSERT_EQ(s.GetPointAtDistance(&p, half), 1);
    ExpectVec(p, 0.5f, -0.1767767f * kSquareSide, 0, 1e-3f);
    // A negative distance wraps from the end: the last side's middle, mirrored onto the y axis.
    ASSERT_EQ(s.GetPointAtDistance(&p, -half), 1);
    ExpectVec(p, -0.1767767f * kSquareSide, 0.5f, 0, 1e-3f);
    ASSERT_EQ(s.GetPointAtDistance(&p, 9 * s.GetTotalLength() + half), 1);
    ExpectVec(p, 0.5f, -0.1767767f * kSquareSide, 0, 1e-3f);
}

TEST_F(SplineTest, TooFewPointsHaveNoCurve) {
    CCardinalSpline s;
    for (int n = 1; n <= 3; ++n) {
        s.SetVertices(n, kLine, 0, 0.0f);
        EXPECT_EQ(s.GetVertexCount(), n);
        EXPECT_EQ(s.GetTotalLength(), 0.0f);
        CVector3 p;
        EXPECT_EQ(s.GetPointAtDistance(&p, 0.0f), 0);
        EXPECT_EQ(s.GetPointAndDirectionAtDistance(&p, nullptr, 0.0f), 0);
    }
    s.SetVertices(1, kSquare, 1, 0.0f); // a closed single point: nothing measured either
    CVector3 p;
    EXPECT_EQ(s.GetPointAtDistance(&p, 3.0f), 0);
}

TEST_F(SplineTest, SetVerticesValidatesItsArguments) {
    CCardinalSpline s;
    s.SetVertices(4, kLine, 0, 0.0f);
    const float length = s.GetTotalLength();
    s.SetVertices(4, kSquare, 1, 1.5f); // tension out of range: nothing changes
    s.SetVertices(0, kSquare, 1, 0.5f);
    s.SetVertices(4, nullptr, 1, 0.5f);
    EXPECT_EQ(s.GetTotalLength(), length);
    EXPECT_EQ(s.mTension, 0.0f);
    EXPECT_EQ(s.IsLoop(), 0u);

    CCardinalSpline tense;
    tense.SetVertices(4, kSquare, 1, 1.0f);
    s.SetVertices(4, kSquare, 1, 0.0f);
    EXPECT_EQ(tense.mTension, 1.0f);
    CVector3 a, b;
    tense.Evaluate(0.3f, 2, &a, 0);
    s.Evaluate(0.3f, 2, &b, 0);
    ExpectVec(a, b.x, b.y, b.z, 0.0f); // the tension does not shape the curve

    s.Reset();
    EXPECT_EQ(s.GetVertexCount(), 0);
    EXPECT_EQ(s.GetTotalLength(), 0.0f);
    EXPECT_EQ(s.mVertices, nullptr);
    s.Reset(); // a spline without arrays is left alone
}

TEST_F(SplineTest, EvaluateAndTangentBounds) {
    CCardinalSpline s;
    s.SetVertices(4, kLine, 0, 0.0f);
    CVector3 p, t;
    EXPECT_EQ(s.Evaluate(0.5f, 0, &p, 0), 0); // open: segments 1 to count - 2
    EXPECT_EQ(s.Evaluate(0.5f, 3, &p, 0), 0);
    EXPECT_EQ(s.Evaluate(1.5f, 1, &p, 0), 0);
    EXPECT_EQ(s.Evaluate(-0.1f, 1, &p, 0), 0);
    EXPECT_EQ(s.Evaluate(NAN, 1, &p, 0), 0);
    EXPECT_EQ(s.Evaluate(0.5f, 1, nullptr, 0), 0);
    EXPECT_EQ(s.Evaluate(0.5f, 2, &p, 0), 1); // beyond the measured part, still a point

    EXPECT_FALSE(s.GetTangent(0, &t));
    EXPECT_FALSE(s.GetTangent(3, &t));
    ASSERT_TRUE(s.GetTangent(1, &t));
    ExpectVec(t, 100, 0, 0);

    CCardinalSpline c;
    c.SetVertices(4, kSquare, 1, 0.0f);
    ASSERT_TRUE(c.GetTangent(-4, &t)); // wraps to point 0: (p1 - p3) / 2
    ExpectVec(t, 0.5f, -0.5f, 0);
}

TEST_F(SplineTest, VertexQueriesWrapAndAssert) {
    CCardinalSpline s;
    s.SetVertices(4, kLine, 0, 0.0f);
    CVector3 p;
    EXPECT_EQ(s.GetVertex(-1, &p), 1);
    ExpectVec(p, 300, 0, 0);
    EXPECT_EQ(s.GetVertex(5, &p), 1);
    ExpectVec(p, 100, 0, 0);

    DebugOutputCapture log;
    EXPECT_EQ(s.GetVertex(-5, &p), 0);
    EXPECT_NE(log.text.find("Assert(index>=0 && index<mVertexCount) failed"), std::string::npos);
    EXPECT_NE(log.text.find("Game_API\\Types\\Spline, LINE - 213"), std::string::npos) << log.text;
    EXPECT_EQ(s.GetDistanceAtVertex(4), 0.0f);
    EXPECT_NE(log.text.find("Assert(vertex>=0 && vertex<mVertexCount) failed"), std::string::npos);
    EXPECT_EQ(s.GetSegmentLength(0), 0.0f); // open: 1 to count - 2
    EXPECT_NE(log.text.find("LINE - 227"), std::string::npos) << log.text;
}

TEST_F(SplineTest, PointAndDirection) {
    CCardinalSpline s;
    s.SetVertices(4, kLine, 0, 0.0f);
    // Half window h = 100 / 4 / 12.5 / 2 = 1.
    CVector3 p, d;
    EXPECT_EQ(s.GetPointAndDirectionAtDistance(&p, &d, 50.0f), 1);
    ExpectVec(p, 149.1f, 0, 0, 1e-2f);
    ExpectVec(d, 1, 0, 0);
    // At the start the window is moved inside: sampling begins at 0.1.
    EXPECT_EQ(s.GetPointAndDirectionAtDistance(&p, &d, 0.0f), 0);
    ExpectVec(p, 100.1f, 0, 0, 1e-2f);
    ExpectVec(d, 1, 0, 0);
    EXPECT_EQ(s.GetPointAndDirectionAtDistance(nullptr, &d, s.GetTotalLength()), 0);
    ExpectVec(d, 1, 0, 0);
    EXPECT_EQ(s.GetPointAndDirectionAtDistance(&p, nullptr, -1.0f), 0);
}

TEST_F(SplineTest, ArraysComeFromTheObjectHeapWhateverIsPushed) {
    MemHeap* object = HeapManager_HeapOfType(kHeapObject);
    MemHeap* resource = HeapManager_HeapOfType(kHeapResource);
    ASSERT_TRUE(object && resource);
    ASSERT_EQ(MemManager_PushHeap(resource), 1);
    {
        CCardinalSpline s;
        s.SetVertices(4, kLine, 0, 0.0f);
        auto inObject = [&](const void* p) {
            auto* b = static_cast<const uint8_t*>(p);
            return b >= object->regionStart && b < reinterpret_cast<const uint8_t*>(object->descriptorBase);
        };
        EXPECT_TRUE(inObject(s.mVertices));
        EXPECT_TRUE(inObject(s.mDistances));
        EXPECT_TRUE(inObject(s.mSegmentLengths));
        EXPECT_EQ(MemManager_GetCurrentHeap(), resource);
    }
    MemManager_PopHeap();
}

} // namespace spline_test
