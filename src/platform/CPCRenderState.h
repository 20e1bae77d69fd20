#pragma once

#include "platform/IRenderState.h"

#include <cstdint>

// The PC render state. It keeps no state of its own: the 2D state lives in Draw2DState, depth,
// culling, blending, UV offset and world matrix in the renderer, and the target bitmap in the
// global below.

// The bitmap DrawTargetBitmap draws (null: none).
extern BitmapHeader* gTargetBitmap;

class CPCRenderState : public IRenderState {
public:
    // The HDR flag starts set.
    CPCRenderState();
    ~CPCRenderState() override = default;

    // InitScreenSize, then InitPerformanceCounter. Answers 1.
    int32_t Init() override;
    int32_t Reserved2() override { return 1; }
    int32_t Reserved3() override { return 1; }
    // RSID 0 clears the target (1). Otherwise 0, and no change, unless the resource is loaded
    // with data.
    int32_t SetTargetBitmapByRsid(int32_t rsid) override;
    int32_t SetTargetBitmap(BitmapHeader* bitmap) override;
    int32_t HasTargetBitmap() override;
    // The whole target bitmap 1:1 at the layout origin; 1 when drawn.
    int32_t DrawTargetBitmap() override;
    int32_t SetFillColour(uint8_t r, uint8_t g, uint8_t b) override;
    int32_t GetFillColour(int32_t* r, int32_t* g, int32_t* b) override;
    int32_t SetBorderSize(int32_t x, int32_t y) override;
    int32_t SetAlpha(uint8_t alpha) override;
    // alpha = integer part of value x 255 (held to 0..255).
    int32_t SetAlphaFloat(float alpha) override;
    // The alpha on the 0..255 scale.
    int32_t GetAlpha(float* alpha) override;
    int32_t RestoreAlpha() override;
    int32_t SetColour(float r, float g, float b) override;
    int32_t DrawRect(float x, float y, float w, float h) override;
    int32_t DrawRectOutline(float x, float y, float w, float h) override;
    int32_t Reserved20() override { return 1; }
    int32_t Reserved21() override { return 1; }
    int32_t Reserved23() override { return 1; }
    int32_t Reserved24() override { return 1; }
    // The depth calls re-apply the renderer's depth state only when the flag changes.
    int32_t EnableDepthWrite() override;
    int32_t DisableDepthWrite() override;
    int32_t DisableDepthTest() override;
    int32_t EnableDepthTest() override;
    int32_t SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t Reserved33(int32_t) override { return 1; }
    int32_t SetWorldMatrix(const CMatrix4* matrix) override;
    int32_t Reserved35(int32_t) override { return 1; }
    int32_t SetCullNone() override;
    int32_t SetCullBack() override;
    int32_t Reserved38() override { return 1; }
    int32_t Reserved39() override { return 1; }
    int32_t SetBlendMode(int32_t mode) override;
    int32_t Reserved41(int32_t) override { return 1; }
    int32_t SetAuxMatrix(const CMatrix4* matrix) override;
    int32_t ResetUVOffset() override;
    int32_t SetUVOffset(float u, float v) override;
};
