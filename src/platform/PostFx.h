#pragma once

#include "host/Gpu.h"

#include <cstdint>

// The post-processing values that tune the final image: the colour vectors of the final
// composite, the light adjustments, scene adjustments, the environment-view debug switch and the
// tone-mapping values, read and written through 24 indices; the 5 x 5 blur kernel of the bloom
// passes; and the helpers that copy a constant block into a constant buffer and bind it.

struct PostFxBlock {
    float source0c[4];
    float grey0c[4];
    float bright0c[4];
    float bright3c[4];
    float threshold[4];
    float tint[4];
    float base[4];
};
static_assert(sizeof(PostFxBlock) == 112);

// The adjustable set the final composite copies.
extern PostFxBlock gPostFx;
// "T LIGHT ADJ", "D LIGHT ADJ", "Source0 ADJ", "Source01 ADJ", "Source1 ADJ", "Env0 ADJ",
// "Env1 ADJ", "GammaTM(MIN)", "GammaTM(MAX)".
extern float gPostFxTLightAdj, gPostFxDLightAdj, gPostFxSource0Adj, gPostFxSource01Adj, gPostFxSource1Adj;
extern float gPostFxEnv0Adj, gPostFxEnv1Adj, gPostFxGammaMin, gPostFxGammaMax;
// "Show Env": the debug view index of the render phases; -2 is off.
extern int32_t gPostFxShowEnv;

// The label the GPU effects menu shows for an index (null outside 0 to 23).
const char* PostFx_ParamLabel(int32_t index);

void PostFx_ResetParams();
void PostFx_SetParam(int32_t index, float value);
void PostFx_GetParam(int32_t index, float* out);
void PostFx_ApplyLightAdjust();
void PostFx_BuildGaussKernel(float out[25][4]);

// Map with discard, copy, unmap, bind. A failed map writes "error\n" and changes nothing.
void UploadTransformBlock(GpuContext* context, GpuBuffer* buffer, const void* source);  // 288, vertex 0
void UploadEnvVertexBlock(GpuContext* context, GpuBuffer* buffer, const void* source);  // 96, vertex 1
void UploadEnvPixelBlock(GpuContext* context, GpuBuffer* buffer, const void* source);   // 48, pixel 0
void UploadDownsampleBlock(GpuContext* context, GpuBuffer* buffer, const void* source); // 272, pixel 0
void UploadGaussBlock(GpuContext* context, GpuBuffer* buffer, const void* source);      // 800, pixel 0
void UploadFinalBlock(GpuContext* context, GpuBuffer* buffer, const void* source);      // 176, pixel 0
void UploadDiffuseBlock(GpuContext* context, GpuBuffer* buffer, const void* source);    // 160, pixel 2
// The same for any size and slot (the other constant blocks of the renderer).
void UploadConstantBlock(GpuContext* context, GpuBuffer* buffer, const void* source, uint32_t bytes,
                         int pixelStage, uint32_t slot);
