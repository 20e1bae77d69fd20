#pragma once

#include "engine/Vector.h"

#include <cstdint>

struct BitmapHeader;

// The render state the game, scene and GUI code draw with: 2D colour, alpha and fill, depth,
// culling, blending, scissor, world matrix and UV offset, and a target bitmap. The operations
// are listed in their fixed order; the reserved ones keep that order and answer a constant. The
// interface's own operations answer 0 and do nothing, except the last five, which own the three
// fields below. Colours given as floats are on the 0..255 scale (128 is the neutral tint).
class IRenderState {
public:
    IRenderState() = default;
    virtual ~IRenderState();

    virtual int32_t Init();
    virtual int32_t Reserved2();
    virtual int32_t Reserved3();
    virtual int32_t SetTargetBitmapByRsid(int32_t rsid);
    virtual int32_t SetTargetBitmap(BitmapHeader* bitmap);
    virtual int32_t HasTargetBitmap();
    virtual int32_t DrawTargetBitmap();
    virtual int32_t SetFillColour(uint8_t r, uint8_t g, uint8_t b);
    virtual int32_t GetFillColour(int32_t* r, int32_t* g, int32_t* b);
    virtual int32_t SetBorderSize(int32_t x, int32_t y);
    virtual int32_t SetAlpha(uint8_t alpha);
    virtual int32_t SetAlphaFloat(float alpha);
    virtual int32_t GetAlpha(float* alpha);
    virtual int32_t RestoreAlpha();
    virtual int32_t SetColour(float r, float g, float b);
    virtual int32_t Reserved16();
    virtual int32_t Reserved17(int32_t);
    virtual int32_t DrawRect(float x, float y, float w, float h);
    virtual int32_t DrawRectOutline(float x, float y, float w, float h);
    virtual int32_t Reserved20();
    virtual int32_t Reserved21();
    virtual int32_t Reserved22();
    virtual int32_t Reserved23();
    virtual int32_t Reserved24();
    virtual int32_t EnableDepthWrite();
    virtual int32_t DisableDepthWrite();
    virtual int32_t DisableDepthTest();
    virtual int32_t EnableDepthTest();
    virtual int32_t Reserved29();
    virtual int32_t Reserved30();
    virtual int32_t Reserved31(int32_t);
    virtual int32_t SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual int32_t Reserved33(int32_t);
    virtual int32_t SetWorldMatrix(const CMatrix4* matrix);
    virtual int32_t Reserved35(int32_t);
    virtual int32_t SetCullNone();
    virtual int32_t SetCullBack();
    virtual int32_t Reserved38();
    virtual int32_t Reserved39();
    virtual int32_t SetBlendMode(int32_t mode);
    virtual int32_t Reserved41(int32_t);
    virtual int32_t Reserved42(int32_t);
    virtual int32_t SetAuxMatrix(const CMatrix4* matrix);
    virtual int32_t Reserved44(int32_t, int32_t, int32_t, int32_t);
    virtual int32_t Reserved45();
    virtual int32_t Reserved46();
    virtual int32_t ResetUVOffset();
    virtual int32_t SetUVOffset(float u, float v);
    virtual int32_t SetObjectParam(float value);
    virtual int32_t Reserved50(int32_t);
    virtual int32_t IsHDREnabled();
    // Stores and answers the flag.
    virtual int32_t SetHDREnabled(int32_t on);
    virtual void SetParamFloat(float value);
    // The float parameter, followed by the HDR flag and the integer parameter.
    virtual float* GetParamBlock();
    virtual int32_t SetParamInt(int32_t value);

protected:
    float mParamFloat = 0.0f;
    int32_t mHdrEnabled = 0;
    int32_t mParamInt = 0;
};
