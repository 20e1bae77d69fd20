#pragma once

#include "engine/CObject.h"
#include "scene/ViewFrustum.h"

class CBoundingVolume;

// The camera the application's input poll updates once per frame: it advances the first camera
// controller and rebuilds the view frustum from the global view camera, against which the actors
// test their bounding volumes.
class CMultiViewCamera : public CObject {
public:
    static CMultiViewCamera* GetInstance();

    const char* GetClassName() const override { return "CMultiViewCamera"; }
    int GetClassId() const override { return 28; }

    void Update();
    // 1 when the volume lies outside the frustum, else 0.
    int IsCulled(CBoundingVolume* volume);

    ViewFrustum mFrustum;

private:
    CMultiViewCamera();
    ~CMultiViewCamera() override = default;
    CMultiViewCamera(const CMultiViewCamera&) = delete;
    CMultiViewCamera& operator=(const CMultiViewCamera&) = delete;
};
