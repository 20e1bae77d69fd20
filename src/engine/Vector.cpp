/*
 * Vector, matrix, quaternion and triangle maths, with a ranged random integer and sine and cosine
 * tables. Matrices are sixteen floats stored row by row and act on row vectors, so the translation
 * sits in elements 12 to 14 and the left factor of a product applies first. The rotation builders
 * start from Matrix4Identity and overwrite the cells they need, and the Euler builder chains three
 * such matrices through Matrix4Multiply. Matrix and heading angles are in degrees, while
 * CVector3::AngleTo answers in radians. The table pointers stay null until InitTrigTables
 * succeeds.
 */
#include "engine/Vector.h"

#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/Random.h"

#include <xmmintrin.h>

#include <cstdint>
#include <cstdlib>

namespace {

const char kVectorSource[] = "..\\..\\..\\..\\Libraries\\SourceCPP\\Game_API\\Types\\Vector";

// acos of a value that rounding may have carried just outside [-1, 1].
float SafeAcos(float v) {
    // Without the clamp, acos of a value such as 1.0000001 would be NaN and spoil the angle sum in
    // Vec3PointInTriangle.
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
    return std::acos(v);
}

// Cofactor expansion of the general inverse; writes the adjugate over the determinant and
// returns the determinant. out may be m.
float InverseWithDeterminant(const float* m, float* out) {
    // Every cofactor reads the source, so they are gathered here first; writing straight to out
    // would corrupt later terms when out is m.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expands along the first row of m, reusing the four cofactors already stored in the first
    // column of inv.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
    return det;
}

void Normalised(CVector3* v) {
    v->Normalize();
}

} // namespace

// ---- CVector3 ----

void CVector3::Normalize() {
    float len = Length();
    // A zero vector stays zero; Matrix4LookAt and Vec3ClosestPointOnSegment can therefore meet a
    // zero direction, but no NaN from this division.
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

float CVector3::AngleTo(const CVector3& other) const {
    static int sAssertSwitch = 0;
    float totalDist = std::sqrt(LengthSquared() * other.LengthSquared());
    // Written as a negated test so that a NaN product is caught as well as a zero-length vector;
    // both report the assertion and answer 0.
    if (!(totalDist > 0.0f)) {
        AssertFailed(kVectorSource, 106, &sAssertSwitch, "Assert(totalDist > 0.0f) failed");
        return 0.0f;
    }
    return SafeAcos(Dot(other) / totalDist);
}

// Compass-style heading: 0 along +y, 90 along +x, growing clockwise. For (-1, 1) atan2 gives 135
// degrees, 90 - 135 is -45, and adding 360 makes 315.
float CVector3::GetHeadingDegrees() const {
    float heading = 90.0f - std::atan2(y, x) * 57.29578f;
    if (heading < 0.0f) heading += 360.0f;
    return heading;
}

// ---- Matrices ----

void Matrix4Multiply(const CMatrix4* a, const CMatrix4* b, CMatrix4* out) {
    // The product is b x a, so b acts first on a row vector. It is built in a temporary, which
    // lets out be a or b.
    CMatrix4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t.m[r * 4 + c] = b->m[r * 4 + 0] * a->m[0 * 4 + c] + b->m[r * 4 + 1] * a->m[1 * 4 + c] +
                             b->m[r * 4 + 2] * a->m[2 * 4 + c] + b->m[r * 4 + 3] * a->m[3 * 4 + c];
        }
    }
    *out = t;
}

// The product is a x b, the reverse of the argument order in Matrix4Multiply. All three matrices
// must be 16-byte aligned for the aligned loads and stores.
void Matrix4MultiplySIMD(CMatrix4* out, const CMatrix4* a, const CMatrix4* b) {
    const __m128 b0 = _mm_load_ps(b->m + 0);
    const __m128 b1 = _mm_load_ps(b->m + 4);
    const __m128 b2 = _mm_load_ps(b->m + 8);
    const __m128 b3 = _mm_load_ps(b->m + 12);
    __m128 rows[4];
    for (int r = 0; r < 4; ++r) {
        const float* ar = a->m + r * 4;
        // Row r of the result is the sum of b's four rows, each weighted by one element of row r
        // of a.
        __m128 acc = _mm_mul_ps(_mm_set1_ps(ar[0]), b0);
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(ar[1]), b1));
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(ar[2]), b2));
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(ar[3]), b3));
        rows[r] = acc;
    }
    // Stored only after all four rows are done, so out may be the same matrix as a or b.
    for (int r = 0; r < 4; ++r) _mm_store_ps(out->m + r * 4, rows[r]);
}

// Source and destination must be different matrices: in place, element 4 would be overwritten by
// element 1 before it was read.
void Matrix4Transpose(const CMatrix4* source, CMatrix4* destination) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) destination->m[c * 4 + r] = source->m[r * 4 + c];
}

void Matrix4TransposeOrCopy(const CMatrix4* source, int flag, CMatrix4* destination) {
    if (flag == 0) {
        *destination = *source;
    } else {
        // The temporary lets source and destination be the same matrix, which Matrix4Transpose
        // alone does not allow.
        CMatrix4 t;
        Matrix4Transpose(source, &t);
        *destination = t;
    }
}

void Matrix4Inverse(const CMatrix4* source, CMatrix4* destination) {
    InverseWithDeterminant(source->m, destination->m);
}

void Matrix4InverseSIMD(CMatrix4* out, float* determinant, const CMatrix4* m) {
    float det = InverseWithDeterminant(m->m, out->m);
    if (determinant) {
        // The determinant is written to four consecutive floats, so a caller that passes a pointer
        // must provide room for all four.
        for (int i = 0; i < 4; ++i) determinant[i] = det;
    }
}

// Inverts the upper 3x3 block, scale included, and the translation. The fourth column is not read
// but taken as 0, 0, 0, 1, so a projection matrix needs Matrix4Inverse. The local result allows
// out to be source.
void Matrix4InverseAffine(const CMatrix4* source, CMatrix4* out) {
    const float* s = source->m;
    // Cofactors of the 3x3 rotation part.
    float c00 = s[5] * s[10] - s[6] * s[9];
    float c01 = s[6] * s[8] - s[4] * s[10];
    float c02 = s[4] * s[9] - s[5] * s[8];
    float det = s[0] * c00 + s[1] * c01 + s[2] * c02;
    // A singular block is divided by 1 instead of 0, which keeps infinities out but does not yield
    // a true inverse.
    if (det == 0.0f) det = 1.0f;
    float inv = 1.0f / det;
    float r[9];
    r[0] = c00 * inv;
    r[1] = (s[2] * s[9] - s[1] * s[10]) * inv;
    r[2] = (s[1] * s[6] - s[2] * s[5]) * inv;
    r[3] = c01 * inv;
    r[4] = (s[0] * s[10] - s[2] * s[8]) * inv;
    r[5] = (s[2] * s[4] - s[0] * s[6]) * inv;
    r[6] = c02 * inv;
    r[7] = (s[1] * s[8] - s[0] * s[9]) * inv;
    r[8] = (s[0] * s[5] - s[1] * s[4]) * inv;
    float tx = -s[12], ty = -s[13], tz = -s[14];
    CMatrix4 t;
    t.m[0] = r[0], t.m[1] = r[1], t.m[2] = r[2], t.m[3] = 0.0f;
    t.m[4] = r[3], t.m[5] = r[4], t.m[6] = r[5], t.m[7] = 0.0f;
    t.m[8] = r[6], t.m[9] = r[7], t.m[10] = r[8], t.m[11] = 0.0f;
    // Row 3: the negated translation carried through the inverse rotation.
    t.m[12] = tx * r[0] + ty * r[3] + tz * r[6];
    // With a uniform scale of 2 and translation (4, 0, 0), r[0] is 4 / 8 = 0.5 and the new x
    // translation is -4 * 0.5 = -2.
    t.m[13] = tx * r[1] + ty * r[4] + tz * r[7];
    t.m[14] = tx * r[2] + ty * r[5] + tz * r[8];
    t.m[15] = 1.0f;
    *out = t;
}

void Matrix4Identity(CMatrix4* out) {
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4RotationX(CMatrix4* out, float degrees) {
    float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix4Identity(out);
    out->m[5] = c, out->m[6] = s;
    out->m[9] = -s, out->m[10] = c;
}

// A positive angle turns +x towards +y: at 90 degrees the row vector (1, 0, 0) becomes (0, 1, 0).
void Matrix4RotationZ(CMatrix4* out, float degrees) {
    float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix4Identity(out);
    out->m[0] = c, out->m[1] = s;
    out->m[4] = -s, out->m[5] = c;
}

// The axis need not be unit length, but it must not be zero. The sine signs are opposite to those
// of Matrix4RotationX and Matrix4RotationZ: about (0, 0, 1), element 1 is -sin here and +sin
// there, so the same angle turns the other way.
void Matrix4RotationAxis(CMatrix4* out, const CVector3* axis, float degrees) {
    CVector3 n = *axis;
    Normalised(&n);
    float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a), C = 1.0f - c;
    float x = n.x, y = n.y, z = n.z;
    Matrix4Identity(out);
    out->m[0] = x * x + (1.0f - x * x) * c;
    out->m[1] = x * y * C - z * s;
    out->m[2] = x * z * C + y * s;
    out->m[4] = x * y * C + z * s;
    out->m[5] = y * y + (1.0f - y * y) * c;
    out->m[6] = y * z * C - x * s;
    out->m[8] = x * z * C - y * s;
    out->m[9] = y * z * C + x * s;
    out->m[10] = z * z + (1.0f - z * z) * c;
}

// A row vector is turned about z first, then x, then y. Changing the order of the two products
// changes the orientation.
void Matrix4FromEulerDegrees(CMatrix4* out, float x, float y, float z) {
    CMatrix4 rx, rz, ry, rzx;
    Matrix4RotationX(&rx, x);
    Matrix4RotationZ(&rz, z);
    float a = y * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix4Identity(&ry);
    ry.m[0] = c, ry.m[2] = -s;
    ry.m[8] = s, ry.m[10] = c;
    // Matrix4Multiply (a, b) gives b x a.
    Matrix4Multiply(&rx, &rz, &rzx); // Rz x Rx
    Matrix4Multiply(&ry, &rzx, out); // (Rz x Rx) x Ry
}

// Expects a unit quaternion, since nothing is normalised here. (0, 0, 0.7071, 0.7071) gives
// elements 0, 1 and 4 as 0, 1 and -1, the same as Matrix4RotationZ at 90 degrees.
void Matrix4FromQuat(CMatrix4* out, const CQuaternion* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    Matrix4Identity(out);
    out->m[0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[1] = 2.0f * (x * y + w * z);
    out->m[2] = 2.0f * (x * z - w * y);
    out->m[4] = 2.0f * (x * y - w * z);
    out->m[5] = 1.0f - 2.0f * (x * x + z * z);
    out->m[6] = 2.0f * (y * z + w * x);
    out->m[8] = 2.0f * (x * z + w * y);
    out->m[9] = 2.0f * (y * z - w * x);
    out->m[10] = 1.0f - 2.0f * (x * x + y * y);
}

// View matrix with x to the right, y down and z forward. The eye must differ from the target and
// up must not be parallel to the view direction, or the cross product leaves zero columns.
void Matrix4LookAt(const CVector3* eye, const CVector3* target, const CVector3* up, CMatrix4* out) {
    CVector3 f = *target - *eye;
    f.Normalize();
    CVector3 u = *up;
    u.Normalize();
    CVector3 s = f.Cross(u);
    s.Normalize();
    CVector3 t = s.Cross(f);
    // The basis rows s, -t, f, transposed: they become the columns.
    CMatrix4 r;
    r.m[0] = s.x, r.m[1] = -t.x, r.m[2] = f.x, r.m[3] = 0.0f;
    r.m[4] = s.y, r.m[5] = -t.y, r.m[6] = f.y, r.m[7] = 0.0f;
    r.m[8] = s.z, r.m[9] = -t.z, r.m[10] = f.z, r.m[11] = 0.0f;
    // T(-eye) x basis: the last row is -eye carried through the basis.
    r.m[12] = -eye->Dot(s);
    // Positive, unlike its neighbours, because the second column is -t and the two signs cancel.
    r.m[13] = eye->Dot(t);
    r.m[14] = -eye->Dot(f);
    r.m[15] = 1.0f;
    *out = r;
}

// Points on the plane z = nearZ get w = 1 and land at x / halfWidth and -y / halfHeight wherever
// the eye is. Depth runs from 1 at nearZ to 0 at farZ. The eye must not lie in the nearZ plane,
// nearZ and farZ must differ, and both half sizes must be non-zero.
void Matrix4OffAxisProjection(CMatrix4* out, const CVector3* eye, float nearZ, float farZ, float halfWidth,
                              float halfHeight) {
    float a = eye->x / halfWidth;
    float b = eye->y / halfHeight;
    float k = 1.0f / (eye->z - nearZ);
    float g = 1.0f / (nearZ - farZ);
    CMatrix4 p;
    Matrix4Identity(&p);
    p.m[8] = -a * k;
    p.m[9] = b * k;
    p.m[10] = g;
    // Together with element 15 this makes w = (eye z - z) * k: with the eye at 2 and nearZ at 0, a
    // point at z = 1 gets w = 0.5.
    p.m[11] = -k;
    p.m[12] = a * nearZ * k;
    p.m[13] = -b * nearZ * k;
    p.m[14] = -farZ * g;
    p.m[15] = eye->z * k;
    // S x P with S = diag(1 / half width, -1 / half height, 1, 1) scales the first two rows.
    float sx = 1.0f / halfWidth, sy = -1.0f / halfHeight;
    for (int c = 0; c < 4; ++c) {
        p.m[c] *= sx;
        p.m[4 + c] *= sy;
    }
    *out = p;
}

// ---- Quaternions ----

void QuatMultiply(const CQuaternion* a, const CQuaternion* b, CQuaternion* out) {
    // This is the product b * a, the rotation a followed by b. The local result lets out be either
    // operand.
    CQuaternion r;
    // Vector part: b.w a.v + a.w b.v + b.v x a.v
    r.x = b->w * a->x + a->w * b->x + (b->y * a->z - b->z * a->y);
    r.y = b->w * a->y + a->w * b->y + (b->z * a->x - b->x * a->z);
    r.z = b->w * a->z + a->w * b->z + (b->x * a->y - b->y * a->x);
    r.w = b->w * a->w - (b->x * a->x + b->y * a->y + b->z * a->z);
    *out = r;
}

namespace {

void QuatNormalise(CQuaternion* q) {
    float len = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    if (len != 0.0f) {
        q->x /= len, q->y /= len, q->z /= len, q->w /= len;
    }
}

void QuatNegate(CQuaternion* q) {
    q->x = -q->x, q->y = -q->y, q->z = -q->z, q->w = -q->w;
}

} // namespace

// Expects unit quaternions. Both inputs may be changed: a negative w flips all four signs, which
// leaves the rotation the same.
void QuatSlerp(CQuaternion* a, CQuaternion* b, CQuaternion* out, float t) {
    if (a->w < 0.0f) QuatNegate(a);
    if (b->w < 0.0f) QuatNegate(b);
    float d = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    // Nearly parallel inputs would leave c almost zero and its direction unreliable, so they are
    // blended linearly and renormalised. Nearly opposite ones first have a negated, or the blend
    // could pass through zero.
    if (d > 0.9995f || d < -0.9995f) {
        if (d < -0.9995f) QuatNegate(a);
        CQuaternion r = {a->x * (1.0f - t) + b->x * t, a->y * (1.0f - t) + b->y * t,
                         a->z * (1.0f - t) + b->z * t, a->w * (1.0f - t) + b->w * t};
        QuatNormalise(&r);
        *out = r;
        return;
    }
    // c is the unit part of b at right angles to a, so the result moves along the arc from a. For
    // d = 0 and t = 0.5, theta is 90 degrees and both weights are 0.7071.
    CQuaternion c = {b->x - a->x * d, b->y - a->y * d, b->z - a->z * d, b->w - a->w * d};
    QuatNormalise(&c);
    float theta = std::acos(d);
    float ca = std::cos(theta * t), sa = std::sin(theta * t);
    *out = {a->x * ca + c.x * sa, a->y * ca + c.y * sa, a->z * ca + c.z * sa, a->w * ca + c.w * sa};
}

// The angles describe turns about x, then y, then z. Matrix4FromEulerDegrees turns z, x, y, so in
// general feeding them to it does not restore the rotation.
void QuatToEulerDegrees(const CQuaternion* q, float* x, float* y, float* z) {
    float qx = q->x, qy = q->y, qz = q->z, qw = q->w;
    float s = 2.0f * (qx * qz - qw * qy);
    // Near y = +/-90 degrees both atan2 calls lose their arguments, as x and z then turn about one
    // axis; x is fixed at 0 and z takes the whole turn.
    if (std::fabs(s) <= 0.999999f) {
        *x = std::atan2(2.0f * (qy * qz + qw * qx), qw * qw - qx * qx - qy * qy + qz * qz) * kRadToDeg;
        *y = std::asin(-s) * kRadToDeg;
        *z = std::atan2(2.0f * (qx * qy + qw * qz), qw * qw + qx * qx - qy * qy - qz * qz) * kRadToDeg;
    } else {
        *x = 0.0f;
        *y = s > 0.0f ? -90.0f : 90.0f;
        *z = std::atan2(-2.0f * (qx * qy - qw * qz), -2.0f * s * (qw * qy + qx * qz)) * kRadToDeg;
    }
}

// ---- Geometry ----

int Vec3ClosestPointOnSegment(const CVector3* a, const CVector3* b, const CVector3* p, CVector3* out) {
    CVector3 ab = *b - *a;
    CVector3 d = ab;
    d.Normalize();
    // t is a distance along the segment, not a fraction. From (0, 0, 0) to (4, 0, 0), p = (3, 2,
    // 0) gives t = 3 and the point (3, 0, 0). When a equals b, the direction is zero, t is 0 and a
    // is returned.
    float t = d.Dot(*p - *a);
    if (t <= 0.0f) {
        *out = *a;
    } else if (ab.LengthSquared() <= t * t) {
        *out = *b;
    } else {
        *out = *a + d * t;
    }
    return 1;
}

// Adds the angles under which p sees the three edges. Inside the triangle and in its plane they
// total 2 pi, as 3 * 2.0944 at the centre of an equilateral one; outside or off the plane they
// total less.
bool Vec3PointInTriangle(const CVector3* p, const CVector3* v0, const CVector3* v1, const CVector3* v2) {
    const CVector3* v[3] = {v0, v1, v2};
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        CVector3 e0 = *v[k] - *p;
        CVector3 e1 = *v[(k + 1) % 3] - *p;
        float lengths = std::sqrt(e0.LengthSquared() * e1.LengthSquared());
        if (lengths != 0.0f) sum += SafeAcos(e0.Dot(e1) / lengths);
    }
    // The limit is 99 percent of 2 pi, leaving room for rounding and for points slightly off the
    // plane.
    return sum >= 6.2203536f;
}

bool Vec3SphereTouchesTriangleEdge(const CVector3* centre, const CVector3* triangle, float radius,
                                   CVector3* outPoint, float* outDistanceSquared) {
    for (int k = 0; k < 3; ++k) {
        Vec3ClosestPointOnSegment(&triangle[k], &triangle[(k + 1) % 3], centre, outPoint);
        *outDistanceSquared = (*outPoint - *centre).LengthSquared();
        // The first edge within reach ends the search, so the outputs need not describe the
        // nearest edge; on false they hold the third edge's values. A distance exactly equal to
        // the radius does not count.
        if (*outDistanceSquared < radius * radius) return true;
    }
    return false;
}

// ---- Numbers ----

int RandomRange(int lo, int hi) {
    if (lo > hi) return 0;
    // Both ends are included, and 64 bits keep the widest int range from overflowing. For 5 to 8
    // the span is 4, so r = 10 gives 10 % 4 + 5 = 7.
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    int64_t r = std::abs(RandomNext());
    int64_t v = r % span + lo;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int>(v);
}

float* gSinTable = nullptr;
float* gCosTable = nullptr;

int InitTrigTables() {
    if (gSinTable) return 1;
    void* block = nullptr;
    // On failure the pointers stay null, so a later call tries again.
    if (!MemManager_Alloc(&block, 720 * sizeof(float)) || !block) return 0;
    float* table = static_cast<float*>(block);
    float angle = 0.0f;
    for (int i = 0; i < 360; ++i) {
        // Index i is a whole degree from 0 to 359; callers must wrap their angle into that range
        // first.
        table[i] = std::sin(angle);
        table[360 + i] = std::cos(angle);
        angle += kDegToRad;
    }
    gSinTable = table;
    // The cosines are the second half of the same block, so this pointer must not be freed on its
    // own.
    gCosTable = table + 360;
    return 1;
}
