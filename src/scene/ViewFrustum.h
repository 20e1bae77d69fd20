#pragma once

#include "engine/Vector.h"

// The camera record: a pivot, three angles in degrees, the eye's distance from the pivot and a
// zoom. The global view camera is one of these.
struct SCameraParams {
    float x, y, z;
    float angleX, angleY, angleZ;
    float distance;
    float zoom;
};

struct FrustumPlane {
    float nx, ny, nz, d;
};

// The view volume the scene culls against, refreshed from the view camera each frame.
struct ViewFrustum {
    float eye[4];
    CQuaternion orientation;
    FrustumPlane planes[6];

    // Refreshes the record from a camera and its view matrix (row-vector).
    void Update(const SCameraParams& camera, const CMatrix4& view);
};

// The frustum of the scene's view camera: the camera code installs a function that creates its
// camera on first use and answers its frustum. Until then a zeroed record stands in.
using ViewFrustumSource = ViewFrustum* (*)();
void Scene_SetViewFrustumSource(ViewFrustumSource source);
ViewFrustumSource Scene_GetViewFrustumSource();
ViewFrustum* Scene_GetViewFrustum();
// The eye of the view camera, from which actors measure their camera distance.
CVector3 Scene_GetViewEye();
