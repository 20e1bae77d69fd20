#include "engine/CPCHeapManager.h"
#include "engine/MemManager.h"
#include "engine/Random.h"
#include "engine/Vector.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace math_test {

constexpr float kEps = 1e-5f;

// A point as a row vector through a matrix: v' = v x M.
CVector3 Transform(const CVector3& v, const CMatrix4& m) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12],
            v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
}

CMatrix4 Translation(float x, float y, float z) {
    CMatrix4 m;
    Matrix4Identity(&m);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

CMatrix4 RandomMatrix() {
    CMatrix4 m;
    for (float& f : m.m) f = static_cast<float>(RandomNext()) / 8192.0f - 2.0f;
    return m;
}

void ExpectVec(const CVector3& v, float x, float y, float z, float eps = kEps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void ExpectMatrixNear(const CMatrix4& a, const CMatrix4& b, float eps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

// Collects what the log and the assertion handler write while no log file is open.
struct DebugOutputCapture {
    std::string text;
    DebugOutputCapture() {
        Host_SetDebugOutputSink(
            [](const char* t, void* u) { static_cast<DebugOutputCapture*>(u)->text += t; }, this);
    }
    ~DebugOutputCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
};

TEST(Random, FifteenBitLinearCongruentialSequence) {
    RandomSeed(1);
    EXPECT_EQ(RandomNext(), 41);
    EXPECT_EQ(RandomNext(), 18467);
    EXPECT_EQ(RandomNext(), 6334);
    RandomSeed(0);
    EXPECT_EQ(RandomNext(), 38);
    EXPECT_EQ(RandomNext(), 7719);
    EXPECT_EQ(RandomNext(), 21238);
}

TEST(Matrix4, MultiplyYieldsSecondTimesFirstInRowVectorConvention) {
    CMatrix4 a = Translation(1, 0, 0), b;
    Matrix4RotationZ(&b, 90.0f);
    // The output aliases the first input: rotate first, then translate.
    Matrix4Multiply(&a, &b, &a);
    ExpectVec(Transform({1, 0, 0}, a), 1, 1, 0);
    // Swapped: translate first, then rotate.
    CMatrix4 t = Translation(1, 0, 0), out;
    Matrix4Multiply(&b, &t, &out);
    ExpectVec(Transform({1, 0, 0}, out), 0, 2, 0);
    // Translation stays in elements 12 to 14.
    EXPECT_NEAR(a.m[12], 1.0f, kEps);
    EXPECT_NEAR(a.m[13], 0.0f, kEps);
}

TEST(Matrix4, MultiplyElementsByHand) {
    // a = rows (1 2 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1); b = scale 3 in x plus translation (0, 5, 0).
    CMatrix4 a, b, out;
    Matrix4Identity(&a);
    a.m[1] = 2.0f;
    Matrix4Identity(&b);
    b.m[0] = 3.0f;
    b.m[13] = 5.0f;
    Matrix4Multiply(&a, &b, &out);
    // out = b x a: row 0 = 3 x (1 2 0 0); row 3 = (0 5 0 1) x a = (0 5 0 1).
    EXPECT_FLOAT_EQ(out.m[0], 3.0f);
    EXPECT_FLOAT_EQ(out.m[1], 6.0f);
    EXPECT_FLOAT_EQ(out.m[12], 0.0f);
    EXPECT_FLOAT_EQ(out.m[13], 5.0f);
    // The other order, a x b: row 0 = (3 0 0 0) + 2 x (0 1 0 0); row 3 = b's row 3.
    Matrix4Multiply(&b, &a, &out);
    EXPECT_FLOAT_EQ(out.m[0], 3.0f);
    EXPECT_FLOAT_EQ(out.m[1], 2.0f);
    EXPECT_FLOAT_EQ(out.m[13], 5.0f);
}

TEST(Matrix4, SimdMultiplyIsPlainProductInArgumentOrder) {
    RandomSeed(7);
    for (int i = 0; i < 20; ++i) {
        CMatrix4 a = RandomMatrix(), b = RandomMatrix(), simd, plain;
        Matrix4MultiplySIMD(&simd, &a, &b);
        Matrix4Multiply(&b, &a, &plain); // b x a in the other function's order is a x b
        ExpectMatrixNear(simd, plain, 1e-4f);
        Matrix4MultiplySIMD(&a, &a, &b); // aliasing the output
        ExpectMatrixNear(a, plain, 1e-4f);
    }
}

TEST(Matrix4, Rotations) {
    CMatrix4 m;
    Matrix4RotationZ(&m, 90.0f);
    ExpectVec(Transform({1, 0, 0}, m), 0, 1, 0);
    Matrix4RotationX(&m, 90.0f);
    ExpectVec(Transform({0, 1, 0}, m), 0, 0, 1);
    CVector3 axis = {0, 0, 5}; // normalised first
    Matrix4RotationAxis(&m, &axis, 90.0f);
    ExpectVec(Transform({1, 0, 0}, m), 0, -1, 0);
    CVector3 zero = {0, 0, 0};
    Matrix4RotationAxis(&m, &zero, 90.0f);
    EXPECT_TRUE(std::isfinite(m.m[0]));
}

TEST(Matrix4, EulerRollThenPitchThenYaw) {
    CMatrix4 e, r;
    Matrix4FromEulerDegrees(&e, 0, 0, 90);
    Matrix4RotationZ(&r, 90);
    ExpectMatrixNear(e, r, kEps);
    // Yaw alone: Ry rows (c,0,-s), (0,1,0), (s,0,c).
    Matrix4FromEulerDegrees(&e, 0, 90, 0);
    ExpectVec(Transform({1, 0, 0}, e), 0, 0, -1);
    // Roll 90 takes +x to +y, then pitch 90 takes +y to +z.
    Matrix4FromEulerDegrees(&e, 90, 0, 90);
    ExpectVec(Transform({1, 0, 0}, e), 0, 0, 1);
}

TEST(Matrix4, InversesUndoTheTransform) {
    RandomSeed(3);
    CMatrix4 m = RandomMatrix(), inv, prod, id;
    Matrix4Identity(&id);
    Matrix4Inverse(&m, &inv);
    Matrix4Multiply(&m, &inv, &prod);
    ExpectMatrixNear(prod, id, 1e-3f);

    float det[4];
    CMatrix4 d;
    Matrix4Identity(&d);
    d.m[0] = 2, d.m[5] = 3, d.m[10] = 4;
    Matrix4InverseSIMD(&inv, det, &d);
    for (float v : det) EXPECT_FLOAT_EQ(v, 24.0f);
    EXPECT_FLOAT_EQ(inv.m[0], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[10], 0.25f);
    Matrix4InverseSIMD(&d, nullptr, &d); // in place, no determinant
    EXPECT_FLOAT_EQ(d.m[5], 1.0f / 3.0f);

    // Affine: rotation and translation, against the general inverse.
    CMatrix4 rot, affine, general, fast;
    CVector3 axis = {1, 2, 3};
    Matrix4RotationAxis(&rot, &axis, 33.0f);
    CMatrix4 tr = Translation(4, -5, 6);
    Matrix4Multiply(&tr, &rot, &affine); // rotate, then translate
    Matrix4Inverse(&affine, &general);
    Matrix4InverseAffine(&affine, &fast);
    ExpectMatrixNear(fast, general, 1e-5f);
    ExpectVec(Transform(Transform({7, 8, 9}, affine), fast), 7, 8, 9, 1e-4f);

    // A rotation part with determinant 0 is divided by 1 instead.
    CMatrix4 flat = Translation(1, 2, 3);
    flat.m[0] = flat.m[5] = flat.m[10] = 0.0f;
    Matrix4InverseAffine(&flat, &fast);
    for (float v : fast.m) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(fast.m[15], 1.0f);
}

TEST(Matrix4, TransposeAndCopy) {
    CMatrix4 m, t, c;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    Matrix4Transpose(&m, &t);
    EXPECT_FLOAT_EQ(t.m[1], 4.0f);
    EXPECT_FLOAT_EQ(t.m[14], 11.0f);
    Matrix4TransposeOrCopy(&m, 0, &c);
    ExpectMatrixNear(c, m, 0.0f);
    Matrix4TransposeOrCopy(&m, 1, &m); // in place
    ExpectMatrixNear(m, t, 0.0f);
}

TEST(Matrix4, QuaternionMatrixByHand) {
    const float s = std::sqrt(0.5f);
    CQuaternion qz = {0, 0, s, s}; // 90 degrees about z
    CMatrix4 m;
    Matrix4FromQuat(&m, &qz);
    ExpectVec(Transform({1, 0, 0}, m), 0, 1, 0);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3], 0.0f);
}

TEST(Matrix4, LookAtByHand) {
    CVector3 eye = {0, 0, -10}, target = {0, 0, 0}, up = {0, 1, 0};
    CMatrix4 m;
    Matrix4LookAt(&eye, &target, &up, &m);
    // f = (0,0,1), s = f x up = (-1,0,0), t = s x f = (0,1,0).
    ExpectVec(Transform({0, 0, 0}, m), 0, 0, 10);
    ExpectVec(Transform({1, 0, 0}, m), -1, 0, 10);
    ExpectVec(Transform({0, 1, 0}, m), 0, -1, 10);
    // Eye on the target: f stays zero, no not-a-number.
    Matrix4LookAt(&eye, &eye, &up, &m);
    for (float v : m.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(Matrix4, OffAxisProjectionByHand) {
    CVector3 eye = {2, 1, 10};
    CMatrix4 m;
    Matrix4OffAxisProjection(&m, &eye, 1.0f, 101.0f, 4.0f, 2.0f);
    // a = 0.5, b = 0.5, k = 1/9, g = -1/100; rows 0 and 1 scaled by 1/4 and -1/2.
    EXPECT_FLOAT_EQ(m.m[0], 0.25f);
    EXPECT_FLOAT_EQ(m.m[5], -0.5f);
    EXPECT_FLOAT_EQ(m.m[8], -0.5f / 9.0f);
    EXPECT_FLOAT_EQ(m.m[9], 0.5f / 9.0f);
    EXPECT_FLOAT_EQ(m.m[10], -0.01f);
    EXPECT_FLOAT_EQ(m.m[11], -1.0f / 9.0f);
    EXPECT_FLOAT_EQ(m.m[12], 0.5f / 9.0f);
    EXPECT_FLOAT_EQ(m.m[13], -0.5f / 9.0f);
    EXPECT_FLOAT_EQ(m.m[14], 1.01f);
    EXPECT_FLOAT_EQ(m.m[15], 10.0f / 9.0f);
}

TEST(Quaternion, MultiplyComposesInMatrixOrder) {
    const float s = std::sqrt(0.5f);
    CQuaternion qz = {0, 0, s, s}, qx = {s, 0, 0, s}, out;
    QuatMultiply(&qz, &qz, &out); // 180 degrees about z
    EXPECT_NEAR(out.x, 0, kEps);
    EXPECT_NEAR(out.z, 1, kEps);
    EXPECT_NEAR(out.w, 0, kEps);

    // out = b a (Hamilton product): a turns first, then b. By hand, with a = z and b = x:
    // w = 0.5, vector = (0.5, -0.5, 0.5).
    QuatMultiply(&qz, &qx, &out);
    EXPECT_NEAR(out.x, 0.5f, kEps);
    EXPECT_NEAR(out.y, -0.5f, kEps);
    EXPECT_NEAR(out.z, 0.5f, kEps);
    EXPECT_NEAR(out.w, 0.5f, kEps);
    // +x turns to +y about z, then +y to +z about x; the matrices chained the same way agree.
    CMatrix4 mz, mx, mprod, mq;
    Matrix4FromQuat(&mz, &qz);
    Matrix4FromQuat(&mx, &qx);
    Matrix4Multiply(&mx, &mz, &mprod); // z first, then x
    Matrix4FromQuat(&mq, &out);
    ExpectMatrixNear(mq, mprod, 1e-5f);
    ExpectVec(Transform({1, 0, 0}, mq), 0, 0, 1);
    QuatMultiply(&qz, &qx, &qz); // aliasing
    EXPECT_NEAR(qz.w, out.w, kEps);
}

TEST(Quaternion, SlerpBranches) {
    // Opposite signs of the same rotation: the second is turned round in place.
    CQuaternion a = {0, 0, 0, 1}, b = {0, 0, 0, -1}, out;
    QuatSlerp(&a, &b, &out, 0.5f);
    EXPECT_FLOAT_EQ(out.w, 1.0f);
    EXPECT_FLOAT_EQ(b.w, 1.0f);

    // Half way from identity to 90 degrees about z is 45 degrees about z.
    const float s = std::sqrt(0.5f);
    a = {0, 0, 0, 1};
    b = {0, 0, s, s};
    QuatSlerp(&a, &b, &out, 0.5f);
    EXPECT_NEAR(out.z, 0.3826834f, kEps);
    EXPECT_NEAR(out.w, 0.9238795f, kEps);
    QuatSlerp(&a, &b, &out, 0.0f);
    EXPECT_NEAR(out.w, 1.0f, kEps);

    // Nearly opposite with w = 0: a is negated in place and the blend taken.
    a = {1, 0, 0, 0};
    b = {-1, 0, 0, 0};
    QuatSlerp(&a, &b, &out, 0.25f);
    EXPECT_FLOAT_EQ(a.x, -1.0f);
    EXPECT_NEAR(out.x, -1.0f, kEps);
}

TEST(Quaternion, ToEulerDegrees) {
    struct Case {
        CQuaternion q;
        float x, y, z;
    };
    const float s45 = std::sqrt(0.5f);
    const float s15 = std::sin(15.0f * kDegToRad), c15 = std::cos(15.0f * kDegToRad);
    const Case cases[] = {
        {{0, 0, 0, 1}, 0, 0, 0},        {{0, s45, 0, s45}, 0, 90, 0}, // gimbal branch, s < 0
        {{0, -s45, 0, s45}, 0, -90, 0},                               // gimbal branch, s > 0
        {{0, 0, s45, s45}, 0, 0, 90},   {{s15, 0, 0, c15}, 30, 0, 0},
    };
    for (const Case& c : cases) {
        float x, y, z;
        QuatToEulerDegrees(&c.q, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-3f);
        EXPECT_NEAR(y, c.y, 1e-3f);
        EXPECT_NEAR(z, c.z, 1e-3f);
    }
}

TEST(Vector3, NormalizeAngleAndHeading) {
    CVector3 v = {3, 0, 4};
    v.Normalize();
    ExpectVec(v, 0.6f, 0, 0.8f);
    CVector3 zero = {0, 0, 0};
    zero.Normalize();
    ExpectVec(zero, 0, 0, 0);

    EXPECT_NEAR((CVector3{1, 0, 0}).AngleTo({0, 2, 0}), 1.5707963f, kEps);
    EXPECT_NEAR((CVector3{1, 1, 0}).AngleTo({1, 1, 0}), 0.0f, 1e-3f); // never not-a-number
    EXPECT_NEAR((CVector3{1, 0, 0}).AngleTo({-3, 0, 0}), 3.1415927f, kEps);

    struct Heading {
        CVector3 v;
        float degrees;
    };
    const Heading headings[] = {{{0, 1, 0}, 0}, {{1, 0, 0}, 90}, {{0, -1, 0}, 180}, {{-1, 0, 0}, 270}};
    for (const Heading& h : headings) EXPECT_NEAR(h.v.GetHeadingDegrees(), h.degrees, 1e-4f);
}

TEST(Vector3, AngleToZeroVectorRaisesTheAssertion) {
    DebugOutputCapture log;
    float a = (CVector3{0, 0, 0}).AngleTo({1, 0, 0});
    EXPECT_EQ(a, 0.0f);
    EXPECT_NE(log.text.find("Assert(totalDist > 0.0f) failed"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("Libraries\\SourceCPP\\Game_API\\Types\\Vector, LINE - 106"), std::string::npos)
        << log.text;
}

TEST(Geometry, ClosestPointOnSegment) {
    CVector3 a = {0, 0, 0}, b = {10, 0, 0}, out;
    struct Case {
        CVector3 p, expected;
    };
    const Case cases[] = {{{-5, 3, 0}, {0, 0, 0}}, {{15, 1, 0}, {10, 0, 0}}, {{4, 7, 2}, {4, 0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Vec3ClosestPointOnSegment(&a, &b, &c.p, &out), 1);
        ExpectVec(out, c.expected.x, c.expected.y, c.expected.z);
    }
    CVector3 p = {3, 3, 3};
    Vec3ClosestPointOnSegment(&a, &a, &p, &out); // a = b gives a
    ExpectVec(out, 0, 0, 0);
}

TEST(Geometry, PointInTriangleAndEdgeContact) {
    CVector3 tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    CVector3 inside = {2, 2, 0}, outside = {8, 8, 0}, above = {2, 2, 5};
    EXPECT_TRUE(Vec3PointInTriangle(&inside, &tri[0], &tri[1], &tri[2]));
    EXPECT_FALSE(Vec3PointInTriangle(&outside, &tri[0], &tri[1], &tri[2]));
    EXPECT_FALSE(Vec3PointInTriangle(&above, &tri[0], &tri[1], &tri[2]));

    CVector3 point;
    float d2 = -1.0f;
    CVector3 nearHyp = {5.5f, 5.5f, 0}; // close to edge 1-2 only
    EXPECT_TRUE(Vec3SphereTouchesTriangleEdge(&nearHyp, tri, 1.0f, &point, &d2));
    ExpectVec(point, 5, 5, 0);
    EXPECT_NEAR(d2, 0.5f, 1e-4f);
    CVector3 nearBase = {3, -0.5f, 0}; // edge 0-1 comes first
    EXPECT_TRUE(Vec3SphereTouchesTriangleEdge(&nearBase, tri, 1.0f, &point, &d2));
    ExpectVec(point, 3, 0, 0);
    CVector3 far = {20, 20, 0};
    EXPECT_FALSE(Vec3SphereTouchesTriangleEdge(&far, tri, 1.0f, &point, &d2));
}

TEST(Numbers, RandomRange) {
    RandomSeed(1);
    EXPECT_EQ(RandomRange(0, 99), 41); // first value of the engine's generator, modulo 100
    for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomRange(5, 5), 5);
    EXPECT_EQ(RandomRange(6, 5), 0);
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        int v = RandomRange(-2, 1);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 1);
        seen[v + 2] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    int wide = RandomRange(INT_MIN, INT_MAX); // the span does not fit 32 bits
    (void)wide;
}

TEST(Numbers, TrigTablesFromTheCurrentHeap) {
    MemManager_ResetStackForTests(); // whatever heap an earlier test left current
    ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapObject));
    ASSERT_EQ(InitTrigTables(), 1);
    MemManager_PopHeap();
    ASSERT_NE(gSinTable, nullptr);
    EXPECT_EQ(gCosTable, gSinTable + 360);
    EXPECT_NEAR(gSinTable[0], 0.0f, 1e-6f);
    EXPECT_NEAR(gSinTable[90], 1.0f, 1e-5f);
    EXPECT_NEAR(gCosTable[180], -1.0f, 1e-5f);
    EXPECT_NEAR(gSinTable[359], std::sin(359.0f * kDegToRad), 1e-4f);
}

} // namespace math_test
