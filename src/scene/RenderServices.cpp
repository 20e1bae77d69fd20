/*
 * Holds the two global tables the scene draws through, the platform services and the renderer
 * hooks, and hands both out by reference, so a later installation shows through references already
 * taken. The hook table starts out full and installation skips null members, so a hook can be used
 * without a null check. The services start null and are copied in as given, so their users have to
 * check them.
 */
#include "scene/RenderServices.h"

#include <cmath>

namespace {

SceneServices gServices{};

const float kFixedFrameTimeScale = 0.5f;

void DefaultSetActorDrawMode(int) {}
int DefaultGetDiffuseLightingSet() {
    return 0;
}
void DefaultSetDiffuseLightingSet(int) {}
int DefaultTextureOfBitmap(void*) {
    return 0;
}
int DefaultResetDrawColour(int, uint8_t) {
    return 1;
}
int DefaultSetWorldMatrix(const CMatrix4*) {
    return 1;
}
int DefaultUpdateMeshTextureAnimation(MeshHeader*) {
    return 1;
}
int DefaultDrawMeshHierarchy(MeshHeader*) {
    return 1;
}

// Shorter-arc spherical interpolation.
void DefaultQuaternionSlerp(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t) {
    CQuaternion b = *q1;
    float dot = q0->x * b.x + q0->y * b.y + q0->z * b.z + q0->w * b.w;
    // q and -q are the same rotation; negating one makes the dot positive and the blend take the
    // shorter way round.
    if (dot < 0.0f) {
        dot = -dot;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Plain linear weights stay in use from a dot of 0.9999 up: sin(theta) nears 0 as a divisor
    // there, and a dot rounded above 1 would make acos return NaN. Below that, dot 0 with t 0.5
    // gives theta pi/2 and both weights 0.7071.
    float wa = 1.0f - t, wb = t;
    if (dot < 0.9999f) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    *out = {q0->x * wa + b.x * wb, q0->y * wa + b.y * wb, q0->z * wa + b.z * wb, q0->w * wa + b.w * wb};
}

// Filled by position, so the order must match SceneRendererHooks. Some members share a signature,
// such as the two void(int) setters, and swapping those would still compile.
const SceneRendererHooks kDefaultRenderHooks = {
    &kFixedFrameTimeScale,        DefaultSetActorDrawMode,
    DefaultGetDiffuseLightingSet, DefaultSetDiffuseLightingSet,
    DefaultTextureOfBitmap,       DefaultResetDrawColour,
    DefaultSetWorldMatrix,        DefaultUpdateMeshTextureAnimation,
    DefaultDrawMeshHierarchy,     DefaultQuaternionSlerp,
};

SceneRendererHooks gRenderHooks = kDefaultRenderHooks;

} // namespace

void Scene_SetServices(const SceneServices& services) {
    gServices = services;
}

const SceneServices& Scene_Services() {
    return gServices;
}

void Scene_SetRendererHooks(const SceneRendererHooks* hooks) {
    if (!hooks) {
        gRenderHooks = kDefaultRenderHooks;
        return;
    }
    // A null member leaves the hook now in place, so tables installed in turn add up; only a null
    // table brings the defaults back.
    if (hooks->frameTimeScale) gRenderHooks.frameTimeScale = hooks->frameTimeScale;
    if (hooks->setActorDrawMode) gRenderHooks.setActorDrawMode = hooks->setActorDrawMode;
    if (hooks->getDiffuseLightingSet) gRenderHooks.getDiffuseLightingSet = hooks->getDiffuseLightingSet;
    if (hooks->setDiffuseLightingSet) gRenderHooks.setDiffuseLightingSet = hooks->setDiffuseLightingSet;
    if (hooks->textureOfBitmap) gRenderHooks.textureOfBitmap = hooks->textureOfBitmap;
    if (hooks->resetDrawColour) gRenderHooks.resetDrawColour = hooks->resetDrawColour;
    if (hooks->setWorldMatrix) gRenderHooks.setWorldMatrix = hooks->setWorldMatrix;
    if (hooks->updateMeshTextureAnimation)
        gRenderHooks.updateMeshTextureAnimation = hooks->updateMeshTextureAnimation;
    if (hooks->drawMeshHierarchy) gRenderHooks.drawMeshHierarchy = hooks->drawMeshHierarchy;
    if (hooks->quaternionSlerp) gRenderHooks.quaternionSlerp = hooks->quaternionSlerp;
}

const SceneRendererHooks& Scene_Renderer() {
    return gRenderHooks;
}

float Scene_FrameTimeScale() {
    // Read through the pointer on each call, so the installed float must stay alive while it is in
    // use.
    return *gRenderHooks.frameTimeScale;
}

void Scene_SetActorDrawMode(int mode) {
    gRenderHooks.setActorDrawMode(mode);
}

void Scene_QuaternionSlerp(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t) {
    gRenderHooks.quaternionSlerp(q0, q1, out, t);
}
