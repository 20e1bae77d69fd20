#pragma once

#include "engine/Vector.h"

// The transform of everything the scene places and moves. CSimObject answers neutral values;
// CSim3DObject keeps a placed transform; CSimMovable3DObject adds motion and a per-frame
// integration step. Angles in degrees, time in units of 1/30 s (the frame-time scale).
class CSimObject {
public:
    virtual ~CSimObject() = default;

    virtual const CVector3* GetRotation() const;
    virtual void GetRotationMatrix(CMatrix4* out) const;
    virtual CVector3 GetPosition() const;
    virtual float GetMass() const;
    virtual const CQuaternion* GetOrientation() const;
    virtual void GetWorldMatrix(CMatrix4* out) const;
    virtual const CVector3* GetVelocity() const;
    virtual const CVector3* GetAngularVelocity() const;
    virtual const CVector3* GetAcceleration() const;
    virtual const CVector3* GetAngularAcceleration() const;
    virtual void SetVelocity(CVector3 v) {}
    virtual void SetAngularVelocity(CVector3 v) {}
    virtual void SetAcceleration(CVector3 v) {}
    virtual void SetAngularAcceleration(CVector3 v) {}
    virtual void SetDrag(int model, float coefficient, float area) {}
    virtual void SetRotation(CVector3 degrees) {}
    virtual void SetPosition(CVector3 position) {}
    virtual void SetMass(float mass) {}
    virtual void SetParent(CSimObject* parent) {}
    virtual void SetOrientation(CQuaternion q) {}
    virtual void SetWorldMatrix(const CMatrix4& m) {}
    virtual void ResetMotion() {}
};

// The shared zero vector that getters without a field of their own point to.
extern const CVector3 kSimZeroVector;

class CSim3DObject : public CSimObject {
public:
    CSim3DObject();

    const CVector3* GetRotation() const override { return &mRotation; }
    void GetRotationMatrix(CMatrix4* out) const override { *out = mRotationMatrix; }
    CVector3 GetPosition() const override { return mPosition; }
    float GetMass() const override { return mMass; }
    const CQuaternion* GetOrientation() const override { return &mOrientation; }
    void GetWorldMatrix(CMatrix4* out) const override { *out = mWorldMatrix; }
    void SetRotation(CVector3 degrees) override;
    void SetPosition(CVector3 position) override { mPosition = position; }
    void SetMass(float mass) override { mMass = mass; }
    void SetParent(CSimObject* parent) override { mParent = parent; }
    void SetOrientation(CQuaternion q) override;
    void SetWorldMatrix(const CMatrix4& m) override { mWorldMatrix = m; }

    // Rebuilds the orientation and the rotation matrix from the Euler angles (x first, then y,
    // then z). The world matrix is left alone.
    void UpdateOrientation();

    CVector3 mPosition{};
    CVector3 mRotation{};
    CQuaternion mOrientation{};
    float mMass = 0.0f;
    CSimObject* mParent = nullptr;
    CMatrix4 mWorldMatrix;
    CMatrix4 mRotationMatrix;
    CMatrix4 mThirdMatrix;
};

class CSimMovable3DObject : public CSim3DObject {
public:
    CSimMovable3DObject();

    const CVector3* GetVelocity() const override { return &mVelocity; }
    const CVector3* GetAngularVelocity() const override { return &mAngularVelocity; }
    const CVector3* GetAcceleration() const override { return &mAcceleration; }
    const CVector3* GetAngularAcceleration() const override { return &mAngularAcceleration; }
    void SetVelocity(CVector3 v) override { mVelocity = v; }
    void SetAngularVelocity(CVector3 v) override { mAngularVelocity = v; }
    void SetAcceleration(CVector3 v) override { mAcceleration = v; }
    void SetAngularAcceleration(CVector3 v) override { mAngularAcceleration = v; }
    // Models 0 to 5 take their own coefficient, model 6 the given one; other models are refused.
    void SetDrag(int model, float coefficient, float area) override;
    void ResetMotion() override;

    // One motion step over the frame-time scale.
    virtual void Integrate();

    CVector3 mVelocity{};
    CVector3 mAngularVelocity{};
    CVector3 mAcceleration{};
    CVector3 mAngularAcceleration{};
    float mDragArea = 0.0f;
    float mDragCoefficient = 0.0f;
};
