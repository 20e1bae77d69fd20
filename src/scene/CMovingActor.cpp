/*
 * Runs the frame step of a moving actor and supplies the fitted bounding box that other actors use
 * too. Update settles the detail level, integrates the motion unless the actor is held, and only
 * then builds the world matrix and tests the bounds, so both see this frame's position. Render
 * draws with what Update left behind.
 */
#include "scene/CMovingActor.h"

#include "scene/ActorDraw.h"
#include "scene/CBoundingAABB.h"
#include "scene/CBoundingVolumeManager.h"

namespace {

const ActorDrawRules kMovingRules = {
    true,  // testCulled
    true,  // debugSelection
    true,  // checkAnswers
    true,  // useParent
    false, // uvWithoutSpeed
    true,  // tintAndAlpha
    false, // fullDrawMode
    false, // drawMode2Flag
    false, // lightingTexture
    true,  // reflection
    false, // transparentMaterial
    false, // alphaTest
    0.0f,
};

} // namespace

void Actor_CreateFittedBox(CActor& actor, IModel* model) {
    CBoundingAABB* box = new CBoundingAABB();
    if (!box) return;
    // The actor receives the box before it is fitted; FitToModel must still precede Update, which
    // works on the fitted box.
    actor.ReplaceBoundingVolume(box);
    box->FitToModel(model);
    box->Update();
    CBoundingVolumeManager::GetInstance()->mAllVolumes.push_back(box);
}

CMovingActor::CMovingActor() {
    Matrix4Identity(&mWorldMatrix);
    Matrix4Identity(&mRotationMatrix);
    Matrix4Identity(&mThirdMatrix);
    mEnvironmentMap = 0;
    mReflectionAmount = 0.0f;
}

// Shared with CSkeletalActor, whose assignment calls this first and then copies its own animation
// state.
void CMovingActor::CopyMovingFrom(const CMovingActor& other) {
    CopyVisibleFrom(other);
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mOrientation = other.mOrientation;
    mMass = other.mMass;
    mParent = other.mParent;
    mWorldMatrix = other.mWorldMatrix;
    mRotationMatrix = other.mRotationMatrix;
    mThirdMatrix = other.mThirdMatrix;
    mVelocity = other.mVelocity;
    mAngularVelocity = other.mAngularVelocity;
    mAcceleration = other.mAcceleration;
    mAngularAcceleration = other.mAngularAcceleration;
    CopyActorFrom(other);
    mHold = other.mHold;
    mHoldThisFrame = other.mHoldThisFrame;
    mStrings = other.mStrings;
}

CMovingActor& CMovingActor::operator=(const CMovingActor& other) {
    if (this != &other) CopyMovingFrom(other);
    return *this;
}

void CMovingActor::UpdateWorldMatrix() {
    Actor_BuildWorldMatrix(*this, mScale, false);
}

int CMovingActor::UpdateModel() {
    // A changed level means a different model, so the old box would no longer match it.
    if (Actor_ChooseDetailLevel(*this, *this)) Actor_CreateFittedBox(*this, mModel);
    return 1;
}

int CMovingActor::Update() {
    if (mAttached) mAttached->OnActorUpdate();
    // mHold and mHoldWord hold the actor for as long as they are set. mHoldThisFrame set from
    // outside skips a single integration, because it is cleared right after the check below.
    if (mHold != 0 || mHoldWord != 0) mHoldThisFrame = 1;
    if (mDetailCount != 0) UpdateModel();
    if (!mHoldThisFrame) Integrate();
    mHoldThisFrame = 0;
    UpdateWorldMatrix();
    mCameraDistance = Actor_CameraDistance(GetPosition());
    if (mModel) mModel->Reserved10();
    UpdateBounds();
    return 1;
}

void CMovingActor::UpdateBounds() {
    if (!mVisible) return; // an invisible moving actor keeps its culled value
    if (!mBoundingVolume && mModel) Actor_CreateFittedBox(*this, mModel);
    Actor_FrustumTest(*this);
}

int CMovingActor::Render() {
    Actor_DrawModel(*this, *this, this, kMovingRules);
    return 1;
}
