/*
 * Owns the view frustum that actors are tested against and registers it as their source during
 * static initialization. Update must run after the camera has been set for the frame and before
 * volumes are tested.
 */
#include "scene/CMultiViewCamera.h"

#include "scene/CBoundingVolume.h"
#include "scene/CCameraController.h"
#include "scene/SceneCamera.h"

namespace {

ViewFrustum* Frustum() {
    return &CMultiViewCamera::GetInstance()->mFrustum;
}

// The actors' view frustum is this camera's.
const int kFrustumSourceInstalled = (Scene_SetViewFrustumSource(Frustum), 1);

} // namespace

CMultiViewCamera::CMultiViewCamera() : mFrustum{} {}

CMultiViewCamera* CMultiViewCamera::GetInstance() {
    // Built on first use, so a call made during static initialization still finds a constructed
    // camera.
    static CMultiViewCamera sInstance;
    return &sInstance;
}

void CMultiViewCamera::Update() {
    // The controller goes first, so that the frustum is built from the view camera as it stands
    // after the controller's step.
    GetCameraControllers()[0].Update();
    mFrustum.Update(gViewCamera, gSceneProjection.view);
}

int CMultiViewCamera::IsCulled(CBoundingVolume* volume) {
    // A null volume counts as not culled.
    return volume && volume->IsInFrustum(&mFrustum) == 0 ? 1 : 0;
}
