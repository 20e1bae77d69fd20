/*
 * Runs the 2D render state, the render interface and the factory without a graphics device. The
 * state keeps its alpha and colours in the global gDraw2D, which the tests set and read directly.
 * Where a call should reach the graphics layer, a headless renderer records it as text, and a test
 * clears that list, makes the call and looks at what was added. The interface takes a render state
 * at construction and changes it, so the two are checked together.
 */
#include "engine/ResourceArchive.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCFactory.h"
#include "platform/CPCRenderInterface.h"
#include "platform/CPCRenderState.h"
#include "platform/FrameTiming.h"
#include "engine/SafeArea.h"
#include "platform/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the recorded calls whose text starts with this name; each comparison adds 1 or 0. The
// count runs from the last GpuNull_ClearCalls().
int DepthStateBinds() {
    int n = 0;
    for (const std::string& c : GpuNull_Calls()) n += c.rfind("OMSetDepthStencilState", 0) == 0;
    return n;
}

} // namespace

TEST(CPCRenderStateTest, AlphaColourAndFill) {
    CPCRenderState state;
    EXPECT_EQ(state.IsHDREnabled(), 1);
    // The state lives in a global, so both alphas are set to a known value before the first
    // change.
    gDraw2D.alpha = gDraw2D.previousAlpha = 255;

    // The share is scaled to a byte and cut off: 0.5 * 255 = 127.5 becomes 127. GetAlpha returns
    // that byte value as a float, not the 0.5 passed in.
    EXPECT_EQ(state.SetAlphaFloat(0.5f), 1);
    float alpha = 0.0f;
    EXPECT_EQ(state.GetAlpha(&alpha), 1);
    EXPECT_EQ(alpha, 127.0f);
    EXPECT_EQ(gDraw2D.previousAlpha, 255);
    EXPECT_FLOAT_EQ(gDraw2D.colour[3], 127.0f / 255.0f);
    // RestoreAlpha leaves the previous alpha as it is: twice in a row restores the same value.
    EXPECT_EQ(state.RestoreAlpha(), 1);
    EXPECT_EQ(gDraw2D.alpha, 255);
    // Setting 20 remembers the 10 it replaces. Restoring brings that back without touching the
    // memory, so a second restore gives 10 again rather than 20.
    state.SetAlpha(10);
    state.SetAlpha(20);
    EXPECT_EQ(state.RestoreAlpha(), 1);
    EXPECT_EQ(gDraw2D.alpha, 10);
    EXPECT_EQ(state.RestoreAlpha(), 1);
    EXPECT_EQ(gDraw2D.alpha, 10);
    EXPECT_EQ(gDraw2D.fillColour[3], 10);
    // A share above 1 is limited to full alpha instead of wrapping round in the byte.
    state.SetAlphaFloat(7.0f);
    EXPECT_EQ(gDraw2D.alpha, 255);

    EXPECT_EQ(state.SetFillColour(1, 2, 3), 1);
    // The bytes are stored with blue first, so the third argument is found at index 0.
    // GetFillColour gives them back in the order they were passed.
    EXPECT_EQ(gDraw2D.fillColour[0], 3);
    EXPECT_EQ(gDraw2D.fillColour[3], 255);
    int32_t r = 0, g = 0, b = 0;
    EXPECT_EQ(state.GetFillColour(&r, &g, &b), 1);
    EXPECT_EQ(r * 100 + g * 10 + b, 123);

    // The components are cut to whole numbers and divided by 128, so 64.7 gives 64 / 128 = 0.5 and
    // 255 gives 1.9921875. The byte copy holds red at index 2, doubled from 64 to 128.
    EXPECT_EQ(state.SetColour(64.7f, 0.0f, 255.0f), 1);
    EXPECT_FLOAT_EQ(gDraw2D.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(gDraw2D.colour[2], 1.9921875f);
    EXPECT_EQ(gDraw2D.colourBytes[2], 128);

    EXPECT_EQ(state.SetBorderSize(3, 4), 1);
    EXPECT_EQ(gDraw2D.borderY, 4);

    // The parameter block: float, HDR flag, integer.
    state.SetParamFloat(2.5f);
    EXPECT_EQ(state.SetHDREnabled(0), 0);
    EXPECT_EQ(state.SetParamInt(9), 9);
    // One block holds a float followed by two integers, so the later slots have to be read through
    // an integer pointer.
    const float* block = state.GetParamBlock();
    EXPECT_EQ(block[0], 2.5f);
    EXPECT_EQ(reinterpret_cast<const int32_t*>(block)[1], 0);
    EXPECT_EQ(reinterpret_cast<const int32_t*>(block)[2], 9);

    // Reserved operations answer their constants.
    EXPECT_EQ(state.Reserved2(), 1);
    EXPECT_EQ(state.Reserved16(), 0);
    EXPECT_EQ(state.Reserved22(), 0);
    EXPECT_EQ(state.Reserved41(5), 1);
    EXPECT_EQ(state.Reserved44(1, 2, 3, 4), 0);
    EXPECT_EQ(state.SetAuxMatrix(nullptr), 1);
    EXPECT_EQ(state.SetObjectParam(0.5f), 0);
    IRenderState base;
    EXPECT_EQ(base.IsHDREnabled(), 0);
    EXPECT_EQ(base.Reserved2(), 0);
}

TEST(CPCRenderStateTest, TargetBitmapAndDepth) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    CPCRenderState state;
    ASSERT_EQ(state.Init(), 1);
    EXPECT_EQ(gScreenSizePtr, gScreenSize);

    BitmapHeader bitmap{};
    bitmap.width = 4;
    bitmap.height = 2;
    EXPECT_EQ(state.SetTargetBitmap(&bitmap), 1);
    EXPECT_EQ(state.HasTargetBitmap(), 1);
    EXPECT_EQ(state.SetTargetBitmapByRsid(0x00770001), 0); // no such resource: unchanged
    EXPECT_EQ(state.HasTargetBitmap(), 1);
    // Resource 0 removes the bitmap and counts as success, unlike the unknown resource before it,
    // which answers 0 and leaves the bitmap in place.
    EXPECT_EQ(state.SetTargetBitmapByRsid(0), 1);
    EXPECT_EQ(state.HasTargetBitmap(), 0);
    EXPECT_EQ(state.DrawTargetBitmap(), 0);

    // Depth flags re-apply the state only when they change.
    LumenorRenderer* r = hr.renderer.get();
    // Set directly in the renderer, so that enabling the depth test is no change and must not bind
    // anything.
    r->mDepthTest = 1;
    GpuNull_ClearCalls();
    EXPECT_EQ(state.EnableDepthTest(), 1);
    EXPECT_EQ(DepthStateBinds(), 0);
    EXPECT_EQ(state.DisableDepthTest(), 1);
    EXPECT_EQ(r->mDepthTest, 0);
    EXPECT_EQ(state.DisableDepthWrite(), 1);
    EXPECT_EQ(state.DisableDepthWrite(), 1);
    // Two binds from three calls: turning the test off and turning writing off each made one, and
    // the repeated call added none.
    EXPECT_EQ(DepthStateBinds(), 2);
    EXPECT_EQ(state.EnableDepthWrite(), 1);
    EXPECT_EQ(r->mDepthWrite, 1);

    EXPECT_EQ(state.SetBlendMode(1), 1);
    EXPECT_EQ(r->mBlendMode, 1);
    EXPECT_EQ(state.SetUVOffset(0.5f, 0.25f), 1);
    EXPECT_EQ(r->mObjectUvTransform[1], 0.25f);
    EXPECT_EQ(state.SetScissorRect(1, 2, 3, 4), 1);
    EXPECT_EQ(r->mScissorOn, 1);
    Layout_SetHooks(nullptr);
}

TEST(CPCRenderInterfaceTest, ConstructionAndForwards) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    CPCRenderState state;
    CPCRenderInterface ri(&state);
    // The state alone starts with HDR on, as the first test shows; building the interface on it
    // turns HDR off.
    EXPECT_EQ(state.IsHDREnabled(), 0);
    EXPECT_EQ(ri.mHdrLighting.mOwner, &ri);
    EXPECT_EQ(ri.mHdrLighting.mPostProcess.mOwner, &ri);
    EXPECT_STREQ(ri.mHdrLighting.GetClassName(), "CPCHDRLighting");
    EXPECT_STREQ(ri.mHdrLighting.mPostProcess.GetClassName(), "CPCPostProcess");
    EXPECT_EQ(ri.mHdrLighting.mPostProcess.GetClassId(), -1);
    // The glare stays empty until Init() selects its row.
    EXPECT_EQ(ri.mHdrLighting.mGlare.name[0], 0);

    EXPECT_EQ(ri.mHdrLighting.Init(), 0);
    EXPECT_FLOAT_EQ(ri.mHdrLighting.mMiddleGreyKeyValue, 0.366f);
    EXPECT_FLOAT_EQ(ri.mHdrLighting.mAdaptiveLuminanceRate, 1.0f / 60.0f);
    EXPECT_EQ(ri.mHdrLighting.mRenderBloom, 1);
    EXPECT_EQ(ri.mHdrLighting.mToneMap, 0);
    EXPECT_STREQ(ri.mHdrLighting.mGlare.name, "Spectral Cross Filter");

    EXPECT_EQ(ri.Reserved1(), 1);
    EXPECT_EQ(ri.Reserved2(), 0);
    EXPECT_EQ(ri.Reserved9(1, 2, 3), 0);
    EXPECT_EQ(ri.Reserved17(), 1);
    EXPECT_EQ(ri.DrawMeshHierarchy(nullptr), 1);

    // HDR on: the scene resolve is the HDR lighting's (empty) render.
    state.SetHDREnabled(1);
    // Cleared right before the call, so the empty list below proves that this resolve recorded
    // nothing.
    GpuNull_ClearCalls();
    EXPECT_EQ(ri.ResolveScene(), 1);
    EXPECT_TRUE(GpuNull_Calls().empty());
    // HDR off: the scene bitmap is drawn 1:1.
    state.SetHDREnabled(0);
    InitScreenSize();
    GpuNull_ClearCalls();
    EXPECT_EQ(ri.ResolveScene(), 1);
    EXPECT_EQ(gSceneBitmap.width, 640);
    EXPECT_EQ(gSceneBitmap.textureHandle, hr.renderer->mSceneColour);
    bool drew = false;
    // Six indices are two triangles, the rectangle that carries the scene bitmap.
    for (const std::string& c : GpuNull_Calls()) drew |= c.rfind("DrawIndexed 6", 0) == 0;
    EXPECT_TRUE(drew);

    const float tri[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    EXPECT_EQ(ri.DrawTriangle(tri), 0);
    Layout_SetHooks(nullptr);
}

TEST(CPCFactoryTest, StrideFromFlagsAndClassIds) {
    // Bits build on each other in the first three rows: 0x8 gives 24, adding 0x40 makes it 36, and
    // adding 0x100 makes it 52. No flags at all give 32, so the stride is not simply a sum that
    // starts from nothing.
    const std::pair<uint32_t, int32_t> strides[] = {{0x148, 52}, {0x48, 36}, {0x8, 24}, {0x400, 36}, {0, 32}};
    for (const auto& [flags, stride] : strides) EXPECT_EQ(MeshVertexStrideFromFlags(flags), stride) << flags;

    CPCFactory factory;
    EXPECT_STREQ(factory.GetClassName(), "CPCFactory");
    EXPECT_EQ(factory.GetClassId(), 48);
    EXPECT_EQ(factory.Reserved4(nullptr), nullptr);
    IModel* model = factory.CreateModel(nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetClassName(), "IModel");
    EXPECT_EQ(model->GetClassId(), 54);
    EXPECT_EQ(model->GetVertexStride(), 0);
    EXPECT_EQ(model->Reserved7(nullptr), 1);
    EXPECT_EQ(model->Reserved10(), 1);
    model->SetTexture(0x00050003, &factory);
    // The downcast holds because this factory makes a CPCModel behind the IModel pointer, although
    // the class name it reports is the interface's.
    EXPECT_EQ(static_cast<CPCModel*>(model)->mTextureRsid, 0x00050003);
    // The model belongs to the caller, who deletes it through the interface pointer.
    delete model;
}
