/*
 * Keeps a placed actor's world matrix current by rebuilding it inside the position, rotation,
 * scale and transform setters, so Update has no matrix work left: it notifies the attached object
 * and runs the visibility test. Render picks the detail level just before drawing under
 * kEnvironmentRules. Code that writes mPosition, mRotation or mScale directly must call
 * RebuildWorldMatrix afterwards.
 */
#include "scene/CEnvironmentActor.h"

#include "scene/ActorDraw.h"
#include "scene/CMovingActor.h"

namespace {

const ActorDrawRules kEnvironmentRules = {
    true,  // testCulled
    true,  // debugSelection
    false, // checkAnswers
    false, // useParent
    false, // uvWithoutSpeed
    false, // tintAndAlpha
    false, // fullDrawMode
    true,  // drawMode2Flag
    false, // lightingTexture
    false, // reflection
    true,  // transparentMaterial
    true,  // alphaTest
    -1.0f, // the object's alpha-test level
};

} // namespace

CEnvironmentActor::CEnvironmentActor() {
    // CSim3DObject's constructor leaves these matrices all zero; identity makes them usable before
    // the first setter runs.
    Matrix4Identity(&mWorldMatrix);
    Matrix4Identity(&mRotationMatrix);
    Matrix4Identity(&mThirdMatrix);
}

CEnvironmentActor& CEnvironmentActor::operator=(const CEnvironmentActor& other) {
    if (this == &other) return *this;
    CopyVisibleFrom(other);
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mOrientation = other.mOrientation;
    mMass = other.mMass;
    mParent = other.mParent;
    mWorldMatrix = other.mWorldMatrix;
    mRotationMatrix = other.mRotationMatrix;
    mThirdMatrix = other.mThirdMatrix;
    CopyActorFrom(other);
    return *this;
}

void CEnvironmentActor::RebuildWorldMatrix() {
    Actor_BuildWorldMatrix(*this, mScale, false);
}

void CEnvironmentActor::SetPosition(CVector3 position) {
    mPosition = position;
    RebuildWorldMatrix();
}

void CEnvironmentActor::SetRotation(CVector3 degrees) {
    CSim3DObject::SetRotation(degrees);
    RebuildWorldMatrix();
}

void CEnvironmentActor::SetScale(CVector3 scale) {
    mScale = scale;
    RebuildWorldMatrix();
}

void CEnvironmentActor::SetTransform(CVector3 rotation, CVector3 position) {
    mRotation = rotation;
    UpdateOrientation();
    mPosition = position;
    RebuildWorldMatrix();
}

int CEnvironmentActor::UpdateModel() {
    // The answer is dropped, so a change of level keeps the present bounding box, unlike
    // CMovingActor::UpdateModel.
    Actor_ChooseDetailLevel(*this, *this);
    return 1;
}

int CEnvironmentActor::Update() {
    if (mAttached) mAttached->OnActorUpdate();
    UpdateBounds();
    return 1;
}

void CEnvironmentActor::UpdateBounds() {
    // A hidden actor is marked culled at once, without creating a box or testing it.
    if (!mVisible) {
        mCulled = 1;
        return;
    }
    // The box is made on first need, once there is a model to fit it to.
    if (!mBoundingVolume && mModel) Actor_CreateFittedBox(*this, mModel);
    Actor_FrustumTest(*this);
}

int CEnvironmentActor::Render() {
    if (mDetailCount != 0) UpdateModel();
    Actor_DrawModel(*this, *this, this, kEnvironmentRules);
    return 1;
}
