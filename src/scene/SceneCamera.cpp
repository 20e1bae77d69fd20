/*
 * Turns the global view camera into the matrices the renderer draws with and into a separate
 * matrix for projecting world points to pixels. Camera_SetScreenProjection stores the target size,
 * scale factors and depth planes that Camera_UpdateMatrices reads, so it has to run first, and
 * again when the target size changes. Camera_ProjectToScreen then works from the matrix of the
 * last update. Matrices here are laid out for row vectors, with the translation in elements 12 to
 * 14.
 */
#include "scene/SceneCamera.h"

#include "scene/HeadTrack.h"
#include "scene/ScenePlatformHooks.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

SCameraParams gViewCamera = kDefaultViewCamera;
SceneProjection gSceneProjection = {};

namespace {

CQuaternion Hamilton(const CQuaternion& p, const CQuaternion& q) {
    return {p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y), p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
            p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x), p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
}

// Transposes both matrices for the renderer. The two hooks get the same local matrix, refilled in
// between, so a hook must not keep the pointer.
void HandToRenderer(const CMatrix4& view, const CMatrix4& projection) {
    CMatrix4 t;
    Matrix4Transpose(&view, &t);
    ScenePlatform().setViewMatrix(t.m);
    Matrix4Transpose(&projection, &t);
    ScenePlatform().setProjectionMatrix(t.m);
}

} // namespace

int32_t Camera_InitDefaults() {
    gViewCamera = kDefaultViewCamera;
    // The buffer is allocated once and kept by later calls. If that fails, the camera has already
    // been reset but mirrorView is unchanged.
    if (gSceneProjection.workBuffer == nullptr) {
        gSceneProjection.workBuffer = std::malloc(kCameraWorkBufferSize);
        if (gSceneProjection.workBuffer == nullptr) return 0;
    }
    gSceneProjection.mirrorView = 0;
    return 1;
}

int Camera_SetScreenProjection(float horizontalScale, float verticalScale, float nearPlane, float farPlane) {
    uint16_t w16 = 0, h16 = 0;
    ScenePlatform().targetSize(&w16, &h16);
    const float W = static_cast<float>(w16), H = static_cast<float>(h16);
    SceneProjection& s = gSceneProjection;

    // Shorter side over longer, so portrait and landscape both count: 1920x1080 gives 0.5625 and
    // sets the flag, while 1366x768 gives about 0.5622 and misses the tolerance.
    float ratio = H / W;
    if (H > W) ratio = W / H;
    s.isNineBySixteen = std::fabs(0.5625f - ratio) < 0.0001f ? 1 : 0;
    // The longer side's factor is reduced by the ratio to keep pixels square: at 1920x1080 with
    // both scales 1 the factors are 0.75 and 1.3333, and both scaled sizes come to 1440.
    if (W > H) {
        s.verticalFactor = 1.3333334f * verticalScale;
        s.horizontalFactor = ratio * 1.3333334f * horizontalScale;
    } else {
        s.horizontalFactor = 1.3333334f * horizontalScale;
        s.verticalFactor = ratio * 1.3333334f * verticalScale;
    }
    s.targetWidth = W;
    s.targetHeight = H;
    s.halfWidth = W * 0.5f;
    s.halfHeight = H * 0.5f;
    s.scaledWidth = s.horizontalFactor * W;
    s.scaledHeight = s.verticalFactor * H;
    s.nearPlane = nearPlane;
    s.farPlane = farPlane;
    return 1;
}

int Camera_UpdateMatrices() {
    const SCameraParams& c = gViewCamera;
    SceneProjection& s = gSceneProjection;

    // Rotation: qX (x) (qY (x) qZ).
    const float hx = c.angleX * 0.017453292f * 0.5f;
    const float hy = c.angleY * 0.017453292f * 0.5f;
    const float hz = c.angleZ * 0.017453292f * 0.5f;
    const CQuaternion qx = {std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const CQuaternion qy = {0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const CQuaternion qz = {0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    const CQuaternion q = Hamilton(qx, Hamilton(qy, qz));
    CMatrix4 R;
    Matrix4FromQuat(&R, &q);

    // View: translation by -pivot, then R; the eye sits `distance` behind the pivot.
    CMatrix4& V = s.view;
    V = R;
    V.m[3] = V.m[7] = V.m[11] = 0.0f;
    // Minus the rotated pivot, which puts the pivot at the view origin; adding the distance then
    // places it at (0, 0, distance).
    for (int k = 0; k < 3; ++k) V.m[12 + k] = -(c.x * R.m[k] + c.y * R.m[4 + k] + c.z * R.m[8 + k]);
    V.m[14] += c.distance;
    V.m[15] = 1.0f;
    // Negates view-space x. It must precede the multiplication by S so that projected points are
    // mirrored too.
    if (s.mirrorView) {
        V.m[0] = -V.m[0];
        V.m[4] = -V.m[4];
        V.m[8] = -V.m[8];
        V.m[12] = -V.m[12];
    }

    // Projection, reversed depth: the near plane maps to 1, the far plane to 0.
    CMatrix4& P = s.projection;
    P = {};
    if (s.orthoWidth != 0.0f && s.orthoHeight != 0.0f) {
        P.m[0] = 2.0f / s.orthoWidth;
        P.m[5] = -2.0f / s.orthoHeight;
        P.m[10] = 1.0f / (s.nearPlane - s.farPlane);
        P.m[14] = s.farPlane / (s.farPlane - s.nearPlane);
        P.m[15] = 1.0f;
    } else {
        P.m[0] = 2.0f * s.horizontalFactor * c.zoom;
        P.m[5] = -2.0f * s.verticalFactor * c.zoom;
        // With near 1 and far 101 this is -0.01 and m[14] is 1.01; after the divide by z, depth is
        // 1 at z = 1 and 0 at z = 101. Equal planes would divide by zero.
        P.m[10] = s.nearPlane / (s.nearPlane - s.farPlane);
        P.m[11] = 1.0f;
        P.m[14] = s.farPlane * s.nearPlane / (s.farPlane - s.nearPlane);
        P.m[15] = 0.0f;
    }

    // Screen projection M = V x S.
    CMatrix4 S = {};
    // Same scale as the perspective matrix, but in pixels from the screen centre.
    S.m[0] = s.scaledWidth * c.zoom;
    S.m[5] = s.scaledHeight * c.zoom;
    S.m[10] = 1.0f;
    S.m[11] = 1.0f / c.zoom;
    Matrix4Multiply(&S, &V, &s.screenProjection);

    HandToRenderer(V, P);

    if ((gHeadTrack.enabled || !gHeadTrack.suppressed) && gHeadTrack.mode == 1) HeadTrack_ApplyView();
    return 1;
}

int Camera_SetRendererMatrices(const CMatrix4* projection, const CMatrix4* view) {
    // The order of the two arguments is reversed here. gSceneProjection stays as it was, so
    // Camera_ProjectToScreen keeps following the camera.
    HandToRenderer(*view, *projection);
    return 1;
}

void Camera_ProjectToScreen(const CVector3* worldPoint, CVector3* out) {
    const CMatrix4& M = gSceneProjection.screenProjection;
    const CVector3& p = *worldPoint;
    const float sx = p.x * M.m[0] + p.y * M.m[4] + p.z * M.m[8] + M.m[12];
    const float sy = p.x * M.m[1] + p.y * M.m[5] + p.z * M.m[9] + M.m[13];
    const float d = p.x * M.m[2] + p.y * M.m[6] + p.z * M.m[10] + M.m[14];
    const float k = d == 0.0f ? FLT_MAX : 1.0f / d;
    out->z = d;
    // Behind the eye k is negative, and subtracting keeps the point on its own side: with
    // halfWidth 960 and sx 1440, a depth of 2 or -2 gives x = 1680. Callers tell the cases apart
    // by the sign of out->z. Depth 0 also takes the second branch, with FLT_MAX as the factor.
    if (d > 0.0f) {
        out->x = gSceneProjection.halfWidth + k * sx;
        out->y = gSceneProjection.halfHeight + k * sy;
    } else {
        out->x = gSceneProjection.halfWidth - k * sx;
        out->y = gSceneProjection.halfHeight - k * sy;
    }
}
