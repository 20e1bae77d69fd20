#pragma once

#include <cmath>
#include <cstdint>

// The engine's math layer: float vectors, the 4x4 matrix, the rotation quaternion, angle
// conversions, a bounded random integer and the geometric tests of the collision and camera
// code. Angles are degrees at every interface unless stated otherwise.
//
// Matrices follow the row-vector convention: a point is a row that multiplies from the left
// (v' = v x M). Rows 0 to 2 hold the rotated and scaled axes, row 3 (elements 12, 13, 14) the
// translation, element 15 is 1 for affine transforms.

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

struct CVector2 {
    float x, y;
};

struct CVector3 {
    float x, y, z;

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Dot(const CVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    CVector3 Cross(const CVector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }

    // Divides by the length in place; a zero vector stays zero.
    void Normalize();
    // Angle to the other vector in radians. Two vectors of which one has no length raise the
    // assertion "Assert(totalDist > 0.0f) failed" and give 0.
    float AngleTo(const CVector3& other) const;
    // Heading in the x-y plane in [0, 360): 0 along +y, 90 along +x.
    float GetHeadingDegrees() const;

    CVector3 operator+(const CVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CVector3 operator-(const CVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    CVector3 operator-() const { return {-x, -y, -z}; }
    CVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    CVector3& operator+=(const CVector3& o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    CVector3& operator-=(const CVector3& o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    CVector3& operator*=(float s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
};

// Sixteen floats row by row (element r x 4 + c). Aligned to 16 bytes for the renderer's
// four-lane multiply and inverse.
struct alignas(16) CMatrix4 {
    float m[16];

    float& operator()(int r, int c) { return m[r * 4 + c]; }
    float operator()(int r, int c) const { return m[r * 4 + c]; }
};
static_assert(sizeof(CMatrix4) == 64);

// Rotation quaternion, vector part first.
struct CQuaternion {
    float x, y, z, w;
};

// ---- Matrices ----

// out = b x a: the transform a applied after b. Computed into a temporary, so out may be a or b.
void Matrix4Multiply(const CMatrix4* a, const CMatrix4* b, CMatrix4* out);
// out = a x b, four rows of four lanes (the renderer's multiply). out may be a or b.
void Matrix4MultiplySIMD(CMatrix4* out, const CMatrix4* a, const CMatrix4* b);
// destination must differ from source.
void Matrix4Transpose(const CMatrix4* source, CMatrix4* destination);
// A copy when flag is 0, else the transpose.
void Matrix4TransposeOrCopy(const CMatrix4* source, int flag, CMatrix4* destination);
// General inverse: the adjugate over the determinant. A singular matrix yields infinities or
// not-a-number values.
void Matrix4Inverse(const CMatrix4* source, CMatrix4* destination);
// The same inverse, four lanes at a time (the renderer's inverse). When determinant is not null,
// the determinant is written into its four floats.
void Matrix4InverseSIMD(CMatrix4* out, float* determinant, const CMatrix4* m);
// Inverse of an affine transform [R 0; t 1]; a rotation part with a determinant of exactly 0 is
// divided by 1.
void Matrix4InverseAffine(const CMatrix4* source, CMatrix4* out);

void Matrix4Identity(CMatrix4* out);
void Matrix4RotationX(CMatrix4* out, float degrees);
void Matrix4RotationZ(CMatrix4* out, float degrees);
// Rotation about a normalised axis; turns the opposite way from Matrix4RotationX and
// Matrix4RotationZ for the same axis and angle.
void Matrix4RotationAxis(CMatrix4* out, const CVector3* axis, float degrees);
// out = Rz x Rx x Ry: roll about z first, then pitch about x, then yaw about y.
void Matrix4FromEulerDegrees(CMatrix4* out, float x, float y, float z);
void Matrix4FromQuat(CMatrix4* out, const CQuaternion* q);
// View matrix of an eye looking at target.
void Matrix4LookAt(const CVector3* eye, const CVector3* target, const CVector3* up, CMatrix4* out);
// Projection for an eye (screen units) in front of a screen of the given half sizes.
void Matrix4OffAxisProjection(CMatrix4* out, const CVector3* eye, float nearZ, float farZ, float halfWidth,
                              float halfHeight);

// ---- Quaternions ----

// Hamilton product out = b a (the same order as Matrix4Multiply). out may be a or b.
void QuatMultiply(const CQuaternion* a, const CQuaternion* b, CQuaternion* out);
// Spherical blend from a (t = 0) to b (t = 1). a and b are each negated in place first when their
// w is below 0.
void QuatSlerp(CQuaternion* a, CQuaternion* b, CQuaternion* out, float t);
void QuatToEulerDegrees(const CQuaternion* q, float* x, float* y, float* z);

// ---- Geometry ----

// Closest point of the segment a-b to p. Returns 1.
int Vec3ClosestPointOnSegment(const CVector3* a, const CVector3* b, const CVector3* p, CVector3* out);
// True when p lies inside the triangle (the angles seen from p add up to a full turn).
bool Vec3PointInTriangle(const CVector3* p, const CVector3* v0, const CVector3* v1, const CVector3* v2);
// Tests the triangle's edges 0-1, 1-2, 2-0 in order: the first whose closest point to the centre
// lies closer than the radius answers true with that point and its squared distance.
bool Vec3SphereTouchesTriangleEdge(const CVector3* centre, const CVector3* triangle, float radius,
                                   CVector3* outPoint, float* outDistanceSquared);

// ---- Numbers ----

// A random integer from lo to hi inclusive (the engine's 15-bit generator); 0 when lo > hi.
int RandomRange(int lo, int hi);

// The sine and cosine tables for 0 to 359 degrees (one block of 720 floats, the cosines after
// the sines), drawn from the current heap by InitTrigTables; null before.
extern float* gSinTable;
extern float* gCosTable;
// 0 when the current heap has no room.
int InitTrigTables();
