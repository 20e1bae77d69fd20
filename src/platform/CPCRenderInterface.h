#pragma once

#include "engine/CObject.h"
#include "platform/GlareDef.h"
#include "platform/IRenderingInterface.h"

#include <cstdint>

struct BitmapHeader;
class CPCRenderInterface;
class IRenderState;

// The post-processing member of the HDR lighting: the bright-pass threshold and offset.
class CPCPostProcess : public CObject {
public:
    explicit CPCPostProcess(CPCRenderInterface* owner = nullptr) : mOwner(owner) {}
    ~CPCPostProcess() override = default;
    const char* GetClassName() const override { return "CPCPostProcess"; }
    int GetClassId() const override { return -1; }

    CPCRenderInterface* mOwner;
    float mBrightPassThreshold = 0.0f;
    float mBrightPassOffset = 0.0f;
};

// The HDR lighting of the rendering interface. Its values are set up by Init and edited by the
// test mode; no drawing reads them on this platform (Render does nothing).
class CPCHDRLighting : public CObject {
public:
    explicit CPCHDRLighting(CPCRenderInterface* owner = nullptr);
    ~CPCHDRLighting() override = default;
    const char* GetClassName() const override { return "CPCHDRLighting"; }
    int GetClassId() const override { return -1; }

    // Stores the HDR constants and selects glare definition 5. Answers 0.
    virtual int32_t Init();
    virtual int32_t Reserved4() { return 0; }
    virtual int32_t Render() { return 0; }

    CPCRenderInterface* mOwner;
    CPCPostProcess mPostProcess;
    GlareDef mGlare{};
    float mConstants[8] = {};
    float mScale0 = 0.0f;
    float mScale1 = 0.0f;
    float mMiddleGreyKeyValue = 0.0f;
    float mBloomScale = 0.0f;
    float mTightDeviation = 0.0f;
    float mBroadDeviation = 0.0f;
    float mTightBrightness = 0.0f;
    float mBroadBrightness = 0.0f;
    float mStarScale = 0.0f;
    float mAdaptiveLuminanceRate = 0.0f;
    float mAdaptationBlend = 0.0f;
    int32_t mToneMap = 0;
    int32_t mBlueShift = 0;
    int32_t mRenderStar = 0;
    int32_t mRenderBloom = 0;
};

// The record of the off-screen scene target that ResolveScene draws when HDR is off (refreshed
// from the renderer: its size and the texture of the scene colour as read).
extern BitmapHeader gSceneBitmap;

// The PC rendering interface: thin forwards to the 2D quad calls, the mesh draws and the
// renderer. Created by the application with the render state it sets the HDR flag of.
class CPCRenderInterface : public IRenderingInterface {
public:
    // Links the member objects back, clears the glare definition and sets the render state's
    // HDR flag to 0; CPCModel draws go through this interface from now on.
    explicit CPCRenderInterface(IRenderState* renderState);
    ~CPCRenderInterface() override;
    CPCRenderInterface(const CPCRenderInterface&) = delete;
    CPCRenderInterface& operator=(const CPCRenderInterface&) = delete;

    int32_t Reserved1() override { return 1; }
    // HDR off: the scene bitmap 1:1 at the layout origin; on: the HDR lighting's Render. 1.
    int32_t ResolveScene() override;
    int32_t Reserved4() override { return 1; }
    int32_t Reserved5(int32_t) override { return 1; }
    int32_t Reserved6(int32_t, int32_t) override { return 1; }
    int32_t DrawBitmapQuad(BitmapQuad* quad) override;
    int32_t DrawBitmapQuadRotated(BitmapQuad* quad, float degrees) override;
    int32_t Reserved9(int32_t, int32_t, int32_t) override { return 0; }
    void Reserved10(int32_t, int32_t) override {}
    int32_t DrawMeshHierarchy(MeshHeader* mesh) override;
    int32_t DrawMesh(MeshHeader* mesh) override;
    int32_t Reserved13(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // Answers 0 after drawing.
    int32_t DrawTriangle(const float points[9]) override;
    int32_t Reserved15(int32_t) override { return 0; }
    int32_t Reserved16(int32_t) override { return 1; }
    int32_t Reserved17() override { return 1; }
    int32_t Reserved18() override { return 1; }

    CPCHDRLighting mHdrLighting;
    IRenderState* mRenderState;
};
