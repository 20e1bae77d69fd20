/*
 * Maps 24 numeric indices onto the tuning values of the final image, and fills and binds the
 * constant buffers that shaders read. A set or get tries the index against the colour vectors,
 * then single colour components, then plain floats, and handles the debug view and the tone value
 * by themselves. Most values simply wait in globals for a reader, but the lamp brightness and the
 * tone value are passed on to the renderer. The upload functions all go through one shared routine
 * and differ only in size, shader stage and slot.
 */
#include "platform/PostFx.h"

#include "host/DebugOutput.h"
#include "platform/LumenorRenderer.h"
#include "platform/RendererApi.h"

#include <cstring>

PostFxBlock gPostFx = {
    {1, 1, 1, 1}, {0, 0, 0, 0}, {0.05f, 0.05f, 0.05f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0.31f, 0.31f, 0.31f, 1},
    {1, 1, 1, 1}, {0, 0, 0, 1}};
float gPostFxTLightAdj = 1.0f, gPostFxDLightAdj = 1.0f, gPostFxSource0Adj = 0.0f, gPostFxSource01Adj = 0.0f;
float gPostFxSource1Adj = 1.0f, gPostFxEnv0Adj = 1.0f, gPostFxEnv1Adj = 1.0f;
float gPostFxGammaMin = 1.0f, gPostFxGammaMax = 3.0f;
int32_t gPostFxShowEnv = -2;

namespace {

// The position of a label is its parameter index, so the order must match the cases of Vector,
// Component and Scalar, and indices 20 and 21 in the setter and getter.
const char* const kLabels[24] = {"GScale 0",    "Source 0",     "Bright 0",     "Bright 3",    "Threshold R",
                                 "Threshold G", "Threshold B",  "Tint R",       "Tint G",      "Tint B",
                                 "Base R",      "Base G",       "Base B",       "T LIGHT ADJ", "D LIGHT ADJ",
                                 "Source0 ADJ", "Source01 ADJ", "Source1 ADJ",  "Env0 ADJ",    "Env1 ADJ",
                                 "Show Env",    "GammaTM",      "GammaTM(MIN)", "GammaTM(MAX)"};

// Index 0 is the grey vector and index 1 the source vector, the reverse of their order in
// PostFxBlock.
float* Vector(int32_t index) {
    switch (index) {
    case 0:
        return gPostFx.grey0c;
    case 1:
        return gPostFx.source0c;
    case 2:
        return gPostFx.bright0c;
    case 3:
        return gPostFx.bright3c;
    default:
        return nullptr;
    }
}

// Components 4 to 12.
float* Component(int32_t index) {
    if (index >= 4 && index <= 6) return &gPostFx.threshold[index - 4];
    if (index >= 7 && index <= 9) return &gPostFx.tint[index - 7];
    if (index >= 10 && index <= 12) return &gPostFx.base[index - 10];
    return nullptr;
}

float* Scalar(int32_t index) {
    switch (index) {
    case 13:
        return &gPostFxTLightAdj;
    case 14:
        return &gPostFxDLightAdj;
    case 15:
        return &gPostFxSource0Adj;
    case 16:
        return &gPostFxSource01Adj;
    case 17:
        return &gPostFxSource1Adj;
    case 18:
        return &gPostFxEnv0Adj;
    case 19:
        return &gPostFxEnv1Adj;
    case 22:
        return &gPostFxGammaMin;
    case 23:
        return &gPostFxGammaMax;
    default:
        return nullptr;
    }
}

} // namespace

const char* PostFx_ParamLabel(int32_t index) {
    return index >= 0 && index < 24 ? kLabels[index] : nullptr;
}

// Restores the colour block only: the light, source, environment and gamma floats, the debug view
// and the tone value keep what was last set.
void PostFx_ResetParams() {
    gPostFx = {{1, 1, 1, 1},
               {0, 0, 0, 0},
               {0.05f, 0.05f, 0.05f, 1},
               {0.05f, 0.05f, 0.05f, 1},
               {0.31f, 0.31f, 0.31f, 1},
               {1, 1, 1, 1},
               {0, 0, 0, 1}};
}

void PostFx_SetParam(int32_t index, float value) {
    if (float* v = Vector(index)) {
        // The fourth component keeps its value. The three written here stay equal, which is why
        // the getter can answer with the first alone.
        v[0] = v[1] = v[2] = value;
    } else if (float* c = Component(index)) {
        *c = value;
    } else if (index == 13) {
        // Index 13 must be tested before Scalar, which also knows it but would store the global
        // without reaching the renderer.
        gPostFxTLightAdj = value;
        LumenorRenderer::Instance()->mLampBrightness = value;
    } else if (float* s = Scalar(index)) {
        *s = value;
    } else if (index == 20) {
        // The cast drops the fraction, so 2.9 selects view 2.
        gPostFxShowEnv = static_cast<int32_t>(value);
    } else if (index == 21) {
        Renderer_SetToneParam(value);
    }
}

void PostFx_GetParam(int32_t index, float* out) {
    if (!out) return;
    if (const float* v = Vector(index))
        *out = v[0];
    else if (const float* c = Component(index))
        *out = *c;
    else if (const float* s = Scalar(index))
        *out = *s;
    else if (index == 20)
        *out = static_cast<float>(gPostFxShowEnv);
    else if (index == 21)
        *out = Renderer_GetToneParam();
    else
        *out = 0.0f;
}

// Pushes the stored value to the renderer again, for when the global was written directly or the
// renderer's own value has changed since.
void PostFx_ApplyLightAdjust() {
    LumenorRenderer::Instance()->mLampBrightness = gPostFxTLightAdj;
}

void PostFx_BuildGaussKernel(float out[25][4]) {
    static const float b[5] = {1, 4, 6, 4, 1};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            // The row 1 4 6 4 1 sums to 16, so the 25 products sum to 256 and the division makes
            // the weights total 1, which keeps the image's brightness. The centre gets 36/256, a
            // corner 1/256.
            const float w = b[j] * b[i] / 256.0f;
            for (int c = 0; c < 4; ++c) out[j * 5 + i][c] = w;
        }
}

void UploadConstantBlock(GpuContext* context, GpuBuffer* buffer, const void* source, uint32_t bytes,
                         int pixelStage, uint32_t slot) {
    if (!context || !buffer || !source) return;
    GpuMapped m{};
    if (context->Map(buffer, 0, kGpuMapWriteDiscard, 0, &m) < 0 || !m.data) {
        Host_OutputDebugString("error\n");
        return;
    }
    // A buffer smaller than the block takes only its leading bytes, so the copy never runs past
    // the mapped memory. The source must hold at least n bytes.
    const uint32_t n = bytes < buffer->Desc().byteWidth ? bytes : buffer->Desc().byteWidth;
    std::memcpy(m.data, source, n);
    context->Unmap(buffer, 0);
    if (pixelStage)
        context->PSSetConstantBuffer(slot, buffer);
    else
        context->VSSetConstantBuffer(slot, buffer);
}

void UploadTransformBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 288, 0, 0);
}
void UploadEnvVertexBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 96, 0, 1);
}
// This block and the downsample, Gauss and final ones share pixel slot 0, so each upload replaces
// the previous binding and belongs right before the draw that reads it.
void UploadEnvPixelBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 48, 1, 0);
}
void UploadDownsampleBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 272, 1, 0);
}
void UploadGaussBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 800, 1, 0);
}
void UploadFinalBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 176, 1, 0);
}
void UploadDiffuseBlock(GpuContext* c, GpuBuffer* b, const void* s) {
    UploadConstantBlock(c, b, s, 160, 1, 2);
}
