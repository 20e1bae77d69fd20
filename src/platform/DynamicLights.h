#pragma once

#include <cstdint>

class LumenorRenderer;

// The dynamic lights of a frame and the bloom chain. After the table and its actors are drawn,
// every light source is drawn as a sphere volume that adds its colour into the full-size light
// buffer (the light shaders rebuild the scene position from the depth buffer); the light buffer
// then goes through a bright-pass downsample to 1/8 size, two passes of a 5 x 5 blur, and a final
// composite of the scene colour, the light buffer and the blurred bloom into the composite
// target, which the frame end presents. All calls work on the current renderer
// (LumenorRenderer::Instance) and run on the main thread.

// The light record DrawDynamicLight takes.
struct DynamicLight {
    float x, y, z;
    float radius;
    float r, g, b;
};

// The light block of the light shaders (pixel constant slot 0).
struct LightConstants {
    float invView[16];
    float position[4];
    float colour[4];
    float size2i[4];
    float depthTransform[4];
    float vx[4];
    float vy[4];
    float vc[4];
    float vp[4];
    float shadowMapInfo[4];
    float limit[4];
};
static_assert(sizeof(LightConstants) == 224, "the light block takes 224 bytes");

// What the light pass needs of the scene: the camera's orthographic view extents (both above 0
// select the orthographic light shaders) and the head tracker's four screen corners (x, y, z
// each; answers nonzero while head tracking is on). Until the scene installs its own: a
// perspective camera and no head tracking.
struct DynamicLightHooks {
    void (*orthoExtents)(float* width, float* height);
    int (*headTrackCorners)(float corners[4][3]);
};
// Null members keep their defaults; a null table restores every default.
void DynamicLights_SetHooks(const DynamicLightHooks* hooks);

// Prepares the light pass: binds and clears the light buffer, the light sphere and the light
// shader, and raises the pass counter.
void BeginDynamicLights();
// Draws one light. kind below 0 marks a light without shadow information; the three words after
// it are not read; limits are the source's three colour limits.
void DrawDynamicLight(const DynamicLight* light, int32_t kind, int32_t unused1, int32_t unused2,
                      int32_t unused3, const float limits[3]);
// The standard bloom chain and the light-adjust chain.
void RunBloom();
void RunLightAdjustBloom();
// What the caller of the light pass does after the lights: rebind the no-culling rasterizer
// state and, when the pass counter is not 0, run the chain the light-adjust value selects and
// raise the counter.
void FinishDynamicLights();

// The light block DrawDynamicLight fills for a light (exposed for tests and tools).
void BuildLightConstants(LumenorRenderer* renderer, const DynamicLight* light, int32_t kind,
                         const float limits[3], LightConstants* out);
// The sphere scale of a light radius: radius x 1024 - 1, at most 769.
float DynamicLightScale(float radius);

// The post-processing blend time (0 once a table's settings are applied).
extern float gPostFxBlendTime;
// Resets the seven colour vectors of the adjustable post-processing set.
void PostFx_ResetColourParams();
// After the table definition stored its light scales: blend time 0 and the light adjustments.
void PostFx_ApplyTableSettings();
