/*
 * Supplies the neutral answers of the base transform, the conversion from Euler angles to
 * quaternion and matrix, and the motion step. The Euler angles in mRotation are the source:
 * Integrate adds spin to them, and UpdateOrientation derives the quaternion and the rotation
 * matrix from them. Code that writes mRotation directly must call UpdateOrientation, or the
 * derived values stay old.
 */
#include "scene/CSimObject.h"

#include "scene/RenderServices.h"

#include <cmath>
#include <cstring>

const CVector3 kSimZeroVector = {0.0f, 0.0f, 0.0f};

namespace {

// Hamilton product p q.
CQuaternion QuatProduct(const CQuaternion& p, const CQuaternion& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

} // namespace

// ---- CSimObject ----

const CVector3* CSimObject::GetRotation() const {
    return &kSimZeroVector;
}

void CSimObject::GetRotationMatrix(CMatrix4* out) const {
    // The neutral matrix is all zero, not identity, so it would collapse any point put through it.
    std::memset(out->m, 0, sizeof out->m);
}

CVector3 CSimObject::GetPosition() const {
    return {0.0f, 0.0f, 0.0f};
}

float CSimObject::GetMass() const {
    return 0.0f;
}

const CQuaternion* CSimObject::GetOrientation() const {
    // There is no neutral quaternion; callers must be ready for null.
    return nullptr;
}

void CSimObject::GetWorldMatrix(CMatrix4* out) const {
    std::memset(out->m, 0, sizeof out->m);
}

const CVector3* CSimObject::GetVelocity() const {
    return &kSimZeroVector;
}

const CVector3* CSimObject::GetAngularVelocity() const {
    return &kSimZeroVector;
}

const CVector3* CSimObject::GetAcceleration() const {
    return &kSimZeroVector;
}

const CVector3* CSimObject::GetAngularAcceleration() const {
    return &kSimZeroVector;
}

// ---- CSim3DObject ----

CSim3DObject::CSim3DObject() {
    std::memset(mWorldMatrix.m, 0, sizeof mWorldMatrix.m);
    std::memset(mRotationMatrix.m, 0, sizeof mRotationMatrix.m);
    std::memset(mThirdMatrix.m, 0, sizeof mThirdMatrix.m);
}

void CSim3DObject::SetRotation(CVector3 degrees) {
    mRotation = degrees;
    UpdateOrientation();
}

void CSim3DObject::SetOrientation(CQuaternion q) {
    mOrientation = q;
    // The angles are derived from the quaternion because a later UpdateOrientation starts from
    // them and would otherwise bring the old rotation back.
    QuatToEulerDegrees(&q, &mRotation.x, &mRotation.y, &mRotation.z);
}

void CSim3DObject::UpdateOrientation() {
    // Degrees become radians and are halved, as a quaternion holds the sine and cosine of half the
    // angle. A rotation of 90 about z gives hz 0.7854 and qz (0, 0, 0.7071, 0.7071).
    const float hx = mRotation.x * 0.017453292f * 0.5f;
    const float hy = mRotation.y * 0.017453292f * 0.5f;
    const float hz = mRotation.z * 0.017453292f * 0.5f;
    const CQuaternion qx = {std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const CQuaternion qy = {0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const CQuaternion qz = {0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    // In a quaternion product the right-hand factor acts first, which gives the order x, y, z.
    CQuaternion q = QuatProduct(qz, QuatProduct(qy, qx));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Normalizing removes rounding error before the matrix is built; a zero length is left alone
    // to avoid the division.
    if (length != 0.0f) q = {q.x / length, q.y / length, q.z / length, q.w / length};
    mOrientation = q;
    Matrix4FromQuat(&mRotationMatrix, &mOrientation);
}

// ---- CSimMovable3DObject ----

CSimMovable3DObject::CSimMovable3DObject() = default;

void CSimMovable3DObject::SetDrag(int model, float coefficient, float area) {
    static const float kCoefficients[6] = {0.48f, 0.1f, 0.5f, 1.05f, 0.8f, 0.295f};
    // A refused model leaves both the coefficient and the area unchanged. Model 2 stores 0.5
    // whatever coefficient is passed.
    if (model < 0 || model > 6) return;
    mDragCoefficient = model == 6 ? coefficient : kCoefficients[model];
    mDragArea = area;
}

// Stops all motion but keeps position, rotation and the drag settings.
void CSimMovable3DObject::ResetMotion() {
    SetVelocity(kSimZeroVector);
    SetAngularVelocity(kSimZeroVector);
    SetAcceleration(kSimZeroVector);
    SetAngularAcceleration(kSimZeroVector);
}

void CSimMovable3DObject::Integrate() {
    const float dt = Scene_FrameTimeScale();
    // Drag needs a mass to act on; a massless object takes none.
    if (mDragCoefficient != 0.0f && mMass != 0.0f) {
        const CVector3& v = mVelocity;
        // The force grows with the square of the speed. At speed 10, coefficient 0.5, area 1 and
        // dt 1 it is 100 * 0.573 * 0.5 = 28.65, which for mass 1 changes the acceleration by
        // 0.02865 against the motion.
        const float force = (v.x * v.x * 0.573f + v.y * v.y * 0.573f + v.z * v.z * 0.573f) *
                            mDragCoefficient * mDragArea * dt;
        if (force != 0.0f) {
            CVector3 d = -mVelocity;
            const float length = d.Length();
            if (length != 0.0f) d *= 1.0f / length;
            mAcceleration += d * force * (1.0f / mMass) * 0.001f;
        }
    }
    // Velocities are advanced before positions, so the step uses the new velocity: velocity 2,
    // acceleration 1 and dt 1 move the object by 3, not 2.
    mVelocity += mAcceleration * dt;
    mAngularVelocity += mAngularAcceleration * dt;
    mPosition += mVelocity * dt;
    mRotation += mAngularVelocity * dt;
    const CVector3& w = mAngularVelocity;
    const CVector3& a = mAngularAcceleration;
    // Without angular motion the angles have not changed, so the trigonometry is skipped.
    if (w.x != 0.0f || w.y != 0.0f || w.z != 0.0f || a.x != 0.0f || a.y != 0.0f || a.z != 0.0f)
        UpdateOrientation();
}
