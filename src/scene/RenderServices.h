#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "platform/IFactory.h"
#include "platform/ILighting.h"
#include "platform/IModel.h"
#include "platform/IRenderState.h"
#include "platform/IRenderingInterface.h"
#include "platform/MeshModel.h"

#include <cstdint>

// What the scene draws through: the platform's render state, rendering interface, lighting
// service and factory of model objects. The application holds one of each; the scene reaches
// them through Scene_Services().
struct SceneServices {
    IRenderState* renderState;
    IRenderingInterface* renderInterface;
    ILighting* lighting;
    IFactory* factory;
};

// The application installs its services once they exist; all four are null before.
void Scene_SetServices(const SceneServices& services);
const SceneServices& Scene_Services();

// The renderer's free functions and globals that the scene uses. Null members keep a default
// that does nothing (and answers 1), except where said.
struct SceneRendererHooks {
    // The frame step in units of 1/30 s; the default reads 0.5 (the fixed 16 ms frame).
    const float* frameTimeScale;
    // The renderer's actor draw mode: 2 while an actor model is drawn, 0 for a plain draw, 1 else.
    void (*setActorDrawMode)(int mode);
    // The current diffuse-lighting set (a texture handle); default 0.
    int (*getDiffuseLightingSet)();
    void (*setDiffuseLightingSet)(int set);
    // The texture handle of a loaded bitmap resource; default 0.
    int (*textureOfBitmap)(void* bitmap);
    // The 2D draw colour to neutral with the given alpha.
    int (*resetDrawColour)(int ignored, uint8_t alpha);
    // The renderer's world matrix, null for identity.
    int (*setWorldMatrix)(const CMatrix4* matrix);
    // Picks the current frame of each animated texture of the node; 0 when a frame is missing.
    int (*updateMeshTextureAnimation)(MeshHeader* node);
    // Draws one mesh node with its materials.
    int (*drawMeshHierarchy)(MeshHeader* node);
    // Spherical blend taking the shorter arc; the default computes it directly.
    void (*quaternionSlerp)(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t);
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Scene_SetRendererHooks(const SceneRendererHooks* hooks);
const SceneRendererHooks& Scene_Renderer();

// Shortcuts over the hooks.
float Scene_FrameTimeScale();
void Scene_SetActorDrawMode(int mode);
void Scene_QuaternionSlerp(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t);
