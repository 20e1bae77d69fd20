#pragma once

#include <cstdint>

struct HostWindow;

// One-call wrappers through which the rest of the program reaches the current renderer
// (LumenorRenderer::Instance): one member call, one field, or one call on the immediate context.

// ---- Sizes and coordinates ----
// The size what is drawn to is laid out at (2D coordinates): the bound off-screen colour target's
// pixels, the render size for the scene's targets (drawn at fewer pixels at a render scale), else
// the render size. Scissor rectangles are given in this layout too.
int32_t Renderer_GetTargetWidth();
int32_t Renderer_GetTargetHeight();
void Renderer_GetBackBufferSize(int32_t* w, int32_t* h);
HostWindow* Renderer_GetMainWindow();
int32_t Renderer_WindowToScreen(int32_t* x, int32_t* y);
// The 2D layout's offset on the target: (0, 0). A null pointer skips that coordinate.
void GetLayoutOffset(float* x, float* y);

// ---- Frames and targets ----
int32_t Renderer_EndFrameSecond();
int32_t Renderer_EndFrameThird();
// colour -1 with depth -1: the renderer's scene colour and depth targets, flags 0.
void SetRenderTargets(int32_t colour, int32_t depth, int32_t flags);
void Renderer_ClearDepth();
// The viewport of the environment-map faces (512 x 512 at full quality).
void Renderer_SetViewport512();
void Renderer_GenerateMips(int32_t handle);
int32_t Renderer_ClearCurrentTarget();
int32_t MoveGameWindows(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
                        int32_t h2, int32_t x3, int32_t y3, int32_t w3, int32_t h3);

// ---- Matrices, geometry, textures ----
void Renderer_SetViewMatrix(const float m[16]);
void Renderer_SetProjectionMatrix(const float m[16]);
void Renderer_SetModelMatrix(const float m[16]);
void Renderer_BindGeometry(int32_t meshId);
void Renderer_DrawIndexed(int32_t startIndex, int32_t indexCount);
void Renderer_ReleaseMesh(int32_t meshId);
void Renderer_SetStageTexture(int32_t stage, int32_t handle, int32_t flags);

// ---- Environment parameters ----
void Renderer_SetEnvCapture(int32_t flag);
void Renderer_SetEnvBoxMatrix(const float m[16]);
void Renderer_SetEnvBoxEye(const float v[3]);
void Renderer_SetReflectivity(float value);
void Renderer_SetIsotropy(float value);
void Renderer_SetReflectionFactor(float value);

// ---- Rasterizer state and clipping ----
void Renderer_SetCullBack();
void Renderer_SetCullNone();
void Renderer_SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void Renderer_ClearScissorRect();

// ---- Shaders and lighting ----
void Renderer_UsePbrDetailShader();
void Renderer_SelectPbrShader(int32_t flags);
int32_t Renderer_GetEnvironmentCube();
void Renderer_UseLampShader();
void Renderer_SetLampColour(const int8_t rgba[4]);
void Renderer_UseLampLightShader();
void Renderer_SetLampColours(const int8_t rgba[16]);
const void* Renderer_GetDiffuseLighting(int32_t key);

// ---- Immediate drawing and parameters ----
int32_t Renderer_SetColourRGB(float r, float g, float b);
void Renderer_BeginGpuEvent(const wchar_t* name);
void Renderer_EndGpuEvent();
void Renderer_SetToneParam(float value);
float Renderer_GetToneParam();
void Renderer_SetScaleSelection(int32_t a, int32_t b);
void Renderer_GetScaleSelection(int32_t* a, int32_t* b, float* s);
