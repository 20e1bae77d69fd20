#pragma once

#include "engine/Vector.h"
#include "scene/ViewFrustum.h"

#include <cstdint>

// The scene's one view camera and the screen projection derived from the render target. Every
// part of the game that wants to look somewhere writes the global view camera (all eight fields);
// Camera_UpdateMatrices turns it into the view, projection and screen-projection matrices once
// per drawn view and hands the first two to the renderer. Main thread only.

// The global view camera.
extern SCameraParams gViewCamera;

// Defaults of the global view camera.
constexpr SCameraParams kDefaultViewCamera = {0.0f, -6.0f, 1.458f, 119.18f, 0.0f, 0.0f, 100.25f, 1.0f};

// Bytes of the work buffer that Camera_InitDefaults reserves.
constexpr int kCameraWorkBufferSize = 204800;

struct SceneProjection {
    float targetWidth, targetHeight;        // render target size at the last Camera_SetScreenProjection
    float halfWidth, halfHeight;            // the screen centre
    float horizontalFactor, verticalFactor; // focal factors of the perspective projection
    float scaledWidth, scaledHeight;        // the focal factors times the target size
    float nearPlane, farPlane;
    float orthoWidth, orthoHeight; // both non-zero: orthographic projection
    int32_t mirrorView;            // mirror the picture left to right
    int32_t isNineBySixteen;       // the target has a 9:16 shape, either way round
    CMatrix4 view;                 // V
    CMatrix4 projection;           // P
    CMatrix4 screenProjection;     // M = V x S, read by Camera_ProjectToScreen
    void* workBuffer;
};

extern SceneProjection gSceneProjection;

// Sets the camera defaults and reserves the work buffer: 1, or 0 when the buffer cannot be had
// (the camera values stay set).
int32_t Camera_InitDefaults();
// Reads the render target size and derives the projection state. Returns 1.
int Camera_SetScreenProjection(float horizontalScale, float verticalScale, float nearPlane, float farPlane);
// Builds V, P and M from the global view camera and hands V and P to the renderer; then, when
// head tracking is active, the head-tracked view replaces what the renderer received. Returns 1.
int Camera_UpdateMatrices();
// Hands two matrices of the caller to the renderer (view first); the global ones stay. Returns 1.
int Camera_SetRendererMatrices(const CMatrix4* projection, const CMatrix4* view);
// Screen position in pixels (x, y) and view depth (z) of a world point, through M.
void Camera_ProjectToScreen(const CVector3* worldPoint, CVector3* out);
