/*
 * Puts the finished scene on screen and forwards 2D and mesh draws to free functions and the
 * renderer. ResolveScene asks the render state for its HDR flag: when set, control goes to
 * mHdrLighting, otherwise gSceneBitmap is rebuilt from the renderer and drawn. The constructor
 * registers the object with the CPCModel code and the destructor withdraws it, so models reach the
 * live interface through that registration.
 */
#include "platform/CPCRenderInterface.h"

#include "platform/BitmapHeader.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/IRenderState.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"

#include <cstring>

BitmapHeader gSceneBitmap{};

namespace {

void RefreshSceneBitmap() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    const int32_t w = r->RenderWidth(), h = r->RenderHeight();
    std::memset(&gSceneBitmap, 0, sizeof gSceneBitmap);
    gSceneBitmap.width = static_cast<uint16_t>(w);
    gSceneBitmap.height = static_cast<uint16_t>(h);
    gSceneBitmap.imageWidth = gSceneBitmap.width;
    gSceneBitmap.imageHeight = gSceneBitmap.height;
    // Size of one texel in texture coordinates, for example 1 / 1280 = 0.00078125. A zero size
    // gives 0 instead of a division by zero.
    gSceneBitmap.texelFactorX = w > 0 ? 1.0f / static_cast<float>(w) : 0.0f;
    gSceneBitmap.texelFactorY = h > 0 ? 1.0f / static_cast<float>(h) : 0.0f;
    // With more than one sample the image is taken from the resolve target, otherwise straight
    // from the scene colour.
    gSceneBitmap.textureHandle = r->SampleCount() > 1 ? r->mResolveTarget : r->mSceneColour;
}

} // namespace

IRenderingInterface::~IRenderingInterface() = default;

// CPCRenderInterface does not override this, so it answers 0 there as well.
int32_t IRenderingInterface::Reserved2() {
    return 0;
}

CPCHDRLighting::CPCHDRLighting(CPCRenderInterface* owner) : mOwner(owner), mPostProcess(owner) {
    std::memset(&mGlare, 0, sizeof mGlare);
}

// Not called by the constructor; until it runs these values are zero.
int32_t CPCHDRLighting::Init() {
    static const float kConstants[8] = {4.0f, 2.0f, 18.0f, 1.0f, 11.0f, 2.0f, 18.0f, 1.0f};
    std::memcpy(mConstants, kConstants, sizeof mConstants);
    mScale0 = 16.0f;
    mScale1 = 4.0f;
    mMiddleGreyKeyValue = 0.366f;
    mBloomScale = 3.5f;
    mTightDeviation = 1.37f;
    mBroadDeviation = 1.0f;
    mTightBrightness = 2.5f;
    mBroadBrightness = 1.23f;
    mStarScale = 1.5f;
    mAdaptiveLuminanceRate = 0.016666668f;
    mAdaptationBlend = 0.5f;
    mToneMap = 0;
    mBlueShift = 1;
    mRenderStar = 1;
    mRenderBloom = 1;
    mGlare.Init(5);
    return 0;
}

CPCRenderInterface::CPCRenderInterface(IRenderState* renderState)
    : mHdrLighting(this), mRenderState(renderState) {
    // A CPCRenderState starts with the flag set, so without this ResolveScene would take the HDR
    // branch.
    if (mRenderState) mRenderState->SetHDREnabled(0);
    CPCModel_SetRenderingInterface(this);
}

CPCRenderInterface::~CPCRenderInterface() {
    // If a newer interface has registered since, its registration is left alone.
    if (CPCModel_GetRenderingInterface() == this) CPCModel_SetRenderingInterface(nullptr);
}

int32_t CPCRenderInterface::ResolveScene() {
    if (mRenderState && mRenderState->IsHDREnabled()) {
        mHdrLighting.Render();
        return 1;
    }
    // Done on every call, before the draw reads width and height, so a changed render size or
    // sample count is picked up.
    RefreshSceneBitmap();
    DrawBitmapRegion(&gSceneBitmap, 0, 0, 0, 0, gSceneBitmap.width, gSceneBitmap.height);
    return 1;
}

int32_t CPCRenderInterface::DrawBitmapQuad(BitmapQuad* quad) {
    // The leading :: selects the free function; without it the method would call itself. The same
    // holds for the three forwards below.
    return ::DrawBitmapQuad(quad);
}

int32_t CPCRenderInterface::DrawBitmapQuadRotated(BitmapQuad* quad, float degrees) {
    return ::DrawBitmapQuadRotated(quad, degrees);
}

int32_t CPCRenderInterface::DrawMeshHierarchy(MeshHeader* mesh) {
    return ::DrawMeshHierarchy(mesh);
}

int32_t CPCRenderInterface::DrawMesh(MeshHeader* mesh) {
    return ::DrawMesh(mesh);
}

int32_t CPCRenderInterface::DrawTriangle(const float points[9]) {
    LumenorRenderer::Instance()->DrawTriangle(points);
    return 0;
}
