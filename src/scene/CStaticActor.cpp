/*
 * Keeps a placed actor's world matrix, culling state and draw call up to date. Each setter stores
 * its value first and then rebuilds the world matrix from the stored position, rotation and scale,
 * so a direct write to those fields needs its own RebuildWorldMatrix call. Update refreshes the
 * detail level, camera distance and culling result, and Render passes the actor to the shared
 * model drawing with one fixed rule set.
 */
#include "scene/CStaticActor.h"

#include "scene/ActorDraw.h"

namespace {

const ActorDrawRules kStaticRules = {
    true,  // testCulled
    true,  // debugSelection
    true,  // checkAnswers
    true,  // useParent
    true,  // uvWithoutSpeed
    true,  // tintAndAlpha
    true,  // fullDrawMode
    false, // drawMode2Flag
    true,  // lightingTexture
    true,  // reflection
    false, // transparentMaterial
    false, // alphaTest
    0.0f,
};

} // namespace

CStaticActor::CStaticActor() {
    Matrix4Identity(&mWorldMatrix);
    Matrix4Identity(&mRotationMatrix);
    Matrix4Identity(&mThirdMatrix);
    mEnvironmentMap = 0;
    mReflectionAmount = 0.0f;
    mLightingTexture = 0;
    mLightingIntensity = 1.0f;
}

CStaticActor& CStaticActor::operator=(const CStaticActor& other) {
    if (this == &other) return *this;
    CopyVisibleFrom(other);
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mOrientation = other.mOrientation;
    mMass = other.mMass;
    mParent = other.mParent;
    // The matrices come across with the values they were built from, scale included through
    // CopyVisibleFrom, so the copy needs no rebuild.
    mWorldMatrix = other.mWorldMatrix;
    mRotationMatrix = other.mRotationMatrix;
    mThirdMatrix = other.mThirdMatrix;
    CopyActorFrom(other);
    return *this;
}

void CStaticActor::RebuildWorldMatrix() {
    Actor_BuildWorldMatrix(*this, mScale, mQuatRotation == 0);
}

void CStaticActor::SetPosition(CVector3 position) {
    mPosition = position;
    RebuildWorldMatrix();
}

void CStaticActor::SetRotation(CVector3 degrees) {
    CSim3DObject::SetRotation(degrees);
    RebuildWorldMatrix();
}

void CStaticActor::SetScale(CVector3 scale) {
    mScale = scale;
    RebuildWorldMatrix();
}

void CStaticActor::SetTransform(CVector3 rotation, CVector3 position) {
    mRotation = rotation;
    UpdateOrientation();
    mPosition = position;
    RebuildWorldMatrix();
}

int CStaticActor::UpdateModel() {
    Actor_ChooseDetailLevel(*this, *this);
    return 1;
}

int CStaticActor::Update() {
    if (mAttached) mAttached->OnActorUpdate();
    // With an empty detail list the current model stays in place and no level is chosen.
    if (mDetailCount != 0) UpdateModel();
    mCameraDistance = Actor_CameraDistance(GetPosition());
    if ((mFlags & kVisTransparentMaterial) && mModel) mModel->Reserved10();
    UpdateBounds();
    return 1;
}

void CStaticActor::UpdateBounds() {
    // An invisible actor skips the test and keeps its last mCulled value.
    if (!mVisible) return;
    if (mParent) {
        // A parented actor follows its parent, which keeps no culled value.
        mCulled = 0;
        return;
    }
    Actor_FrustumTest(*this);
}

int CStaticActor::Render() {
    Actor_DrawModel(*this, *this, this, kStaticRules);
    return 1;
}
