/*
 * Draws a few triangles through the Gpu interface on its OpenGL backend and reads the pixels back,
 * to check orientation, culling, depth, scissor and filtering; two further tests cover shaders
 * that do not compile and a context version that cannot be had. The fixture makes a device, its
 * targets and a complete pipeline before each test. A drawing test then binds the states it is
 * about, calls Draw, and looks at single pixels of Read's copy through At. States stay bound on
 * the context until replaced, so they have to be set before the draw they are meant for.
 */
#include "host/Gpu.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace gpu_gl_test {

// Positions pass through untouched with w = 1, so the tests give vertices straight in clip space:
// x and y from -1 to 1, and z as the depth. Output location 1 has to match the input location of
// the pixel shaders below.
const char kVs[] = R"(#version 450 core
layout(location = 0) in vec3 inPos;
layout(location = 1) in vec4 inColour;
layout(location = 1) out vec4 vColour;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(inPos, 1.0); vColour = inColour; }
)";

const char kPs[] = R"(#version 450 core
layout(location = 1) in vec4 vColour;
layout(location = 0) out vec4 outColour;
void main() { outColour = vColour; }
)";

// The input layout in SetUp reads this struct by byte offset: the position at 0 and the colour at
// 12, after three floats, with 28 bytes to a vertex. A change of the fields' order or type needs
// the same change there.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

// A device with a 64 x 64 colour target and a depth target, cleared to black and depth 0.
class GpuGlTest : public testing::Test {
protected:
    void SetUp() override {
        Gpu_SetBackend(kGpuBackendOpenGL);
        // A failed ASSERT in SetUp keeps googletest from running the test's body, so the tests use
        // the members below without checking them.
        ASSERT_EQ(Gpu_CreateDevice(0, nullptr, 0, mDevice.Put(), &mLevel, mContext.Put()), kGpuOk);
        GpuTextureDesc td{64,
                          64,
                          1,
                          1,
                          kGpuFormatRGBA8Unorm,
                          1,
                          0,
                          kGpuUsageDefault,
                          kGpuBindRenderTarget | kGpuBindShaderResource,
                          0,
                          0};
        ASSERT_EQ(mDevice->CreateTexture2D(td, nullptr, mColour.Put()), kGpuOk);
        ASSERT_EQ(mDevice->CreateRenderTargetView(mColour.Get(), nullptr, mRtv.Put()), kGpuOk);
        GpuTextureDesc dd{64,
                          64,
                          1,
                          1,
                          kGpuFormatR32Typeless,
                          1,
                          0,
                          kGpuUsageDefault,
                          kGpuBindDepthStencil | kGpuBindShaderResource,
                          0,
                          0};
        ASSERT_EQ(mDevice->CreateTexture2D(dd, nullptr, mDepthTex.Put()), kGpuOk);
        // The depth texture is typeless, so the view has to name the format in which depth is
        // written and tested.
        GpuTargetViewDesc dv{kGpuFormatD32Float, kGpuViewTexture2D, 0, 0, 1};
        ASSERT_EQ(mDevice->CreateDepthStencilView(mDepthTex.Get(), &dv, mDsv.Put()), kGpuOk);
        ASSERT_EQ(mDevice->CreateVertexShader(kVs, sizeof kVs, mVs.Put()), kGpuOk);
        ASSERT_EQ(mDevice->CreatePixelShader(kPs, sizeof kPs, mPs.Put()), kGpuOk);
        const GpuInputElement el[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                      {"COLOR", 0, kGpuFormatRGBA32Float, 0, 12}};
        ASSERT_EQ(mDevice->CreateInputLayout(el, 2, kVs, sizeof kVs, mLayout.Put()), kGpuOk);
        GpuBufferDesc vb{sizeof(Vertex) * 64, kGpuUsageDynamic, kGpuBindVertexBuffer, kGpuCpuAccessWrite, 0};
        ASSERT_EQ(mDevice->CreateBuffer(vb, nullptr, mVb.Put()), kGpuOk);
        uint16_t idx[64];
        // Index i names vertex i, so DrawIndexed takes the vertices in the order they were given
        // and the vertex count serves as the index count.
        for (int i = 0; i < 64; ++i) idx[i] = static_cast<uint16_t>(i);
        GpuBufferDesc ib{sizeof idx, kGpuUsageDefault, kGpuBindIndexBuffer, 0, 0};
        GpuSubresourceData init{idx, sizeof idx, sizeof idx};
        ASSERT_EQ(mDevice->CreateBuffer(ib, &init, mIb.Put()), kGpuOk);

        mContext->OMSetRenderTargets(mRtv.Get(), mDsv.Get());
        mContext->RSSetViewport({0, 0, 64, 64, 0, 1});
        const float black[4] = {0, 0, 0, 1};
        mContext->ClearRenderTargetView(mRtv.Get(), black);
        // With a "greater" depth test 0 is the farthest value, so the first thing drawn at a depth
        // above 0 passes.
        mContext->ClearDepthStencilView(mDsv.Get(), kGpuClearDepth, 0.0f, 0);
        mContext->IASetInputLayout(mLayout.Get());
        mContext->IASetPrimitiveTopology(kGpuTopologyTriangleList);
        mContext->IASetVertexBuffer(0, mVb.Get(), sizeof(Vertex), 0);
        mContext->IASetIndexBuffer(mIb.Get(), kGpuFormatR16Uint, 0);
        mContext->VSSetShader(mVs.Get());
        mContext->PSSetShader(mPs.Get());
    }

    // Takes at most 64 vertices, the room in both the vertex and the index buffer. Each call maps
    // with discard and writes its list from the buffer's start, so nothing of an earlier draw is
    // reused.
    void Draw(const std::vector<Vertex>& v) {
        GpuMapped m{};
        ASSERT_EQ(mContext->Map(mVb.Get(), 0, kGpuMapWriteDiscard, 0, &m), kGpuOk);
        std::memcpy(m.data, v.data(), v.size() * sizeof(Vertex));
        mContext->Unmap(mVb.Get(), 0);
        mContext->DrawIndexed(static_cast<uint32_t>(v.size()), 0, 0);
    }

    std::vector<uint8_t> Read() {
        std::vector<uint8_t> px(64 * 64 * 4);
        // EXPECT, because googletest's fatal ASSERT can only stand in a function that returns
        // void. Rows are packed without padding, 64 * 4 = 256 bytes each.
        EXPECT_EQ(mContext->ReadTexture(mColour.Get(), 0, px.data(), 64 * 4), kGpuOk);
        return px;
    }
    // Gives the four bytes of one pixel, red first: At(px, 2, 2) points at byte (2 * 64 + 2) * 4 =
    // 520. The pointer goes into px, so it is good only as long as px lives and is not reassigned.
    static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) { return &px[(y * 64 + x) * 4]; }

    int32_t mLevel = 0;
    // Declared before the objects made from it, so destroyed after them: members go in reverse
    // order.
    GpuRef<GpuDevice> mDevice;
    GpuRef<GpuContext> mContext;
    GpuRef<GpuTexture2D> mColour, mDepthTex;
    GpuRef<GpuRenderTargetView> mRtv;
    GpuRef<GpuDepthStencilView> mDsv;
    GpuRef<GpuVertexShader> mVs;
    GpuRef<GpuPixelShader> mPs;
    GpuRef<GpuInputLayout> mLayout;
    GpuRef<GpuBuffer> mVb, mIb;
};

TEST_F(GpuGlTest, RowsCountFromTheTopAndClockwiseTrianglesFaceTheViewer) {
    EXPECT_EQ(mLevel, kGpuFeatureLevel11_0);
    // With the depth test out of the way, only culling can keep a triangle out of the picture.
    GpuDepthStencilDesc off{};
    GpuRef<GpuDepthStencilState> ds;
    ASSERT_EQ(mDevice->CreateDepthStencilState(off, ds.Put()), kGpuOk);
    mContext->OMSetDepthStencilState(ds.Get(), 0);
    // Default rasterizer: back faces culled, clockwise (on screen) fronts. The red triangle
    // covers the top-left half going clockwise on screen; the green one the bottom-right half
    // counter-clockwise, so it is culled.
    Draw({{-1, 1, 0.5f, 1, 0, 0, 1},
          {1, 1, 0.5f, 1, 0, 0, 1},
          {-1, -1, 0.5f, 1, 0, 0, 1},
          {1, 1, 0.5f, 0, 1, 0, 1},
          {-1, -1, 0.5f, 0, 1, 0, 1},
          {1, -1, 0.5f, 0, 1, 0, 1}});
    auto px = Read();
    EXPECT_EQ(At(px, 2, 2)[0], 255); // top left of the picture is row 0
    // The red triangle does not reach this corner and the green one was culled, so the black of
    // the clear remains.
    EXPECT_EQ(At(px, 61, 61)[1], 0);
    EXPECT_EQ(At(px, 61, 61)[0], 0);
}

TEST_F(GpuGlTest, ReversedDepthKeepsTheNearerOfTwoQuads) {
    // Traced for the quads below: red's 0.8 is greater than the cleared 0, passes and is stored;
    // green's 0.3 is not greater than 0.8 and is dropped.
    GpuDepthStencilDesc greater{1, 1, kGpuCompareGreater, 0, 0xFF, 0xFF, {}, {}};
    GpuRef<GpuDepthStencilState> ds;
    ASSERT_EQ(mDevice->CreateDepthStencilState(greater, ds.Put()), kGpuOk);
    mContext->OMSetDepthStencilState(ds.Get(), 1);
    GpuRasterizerDesc none{kGpuFillSolid, kGpuCullNone, 0, 0, 0, 0, 1, 0, 0, 0};
    GpuRef<GpuRasterizerState> rs;
    ASSERT_EQ(mDevice->CreateRasterizerState(none, rs.Put()), kGpuOk);
    mContext->RSSetState(rs.Get());
    auto quad = [](float z, float r, float g) {
        return std::vector<Vertex>{{-1, 1, z, r, g, 0, 1}, {1, 1, z, r, g, 0, 1},  {-1, -1, z, r, g, 0, 1},
                                   {1, 1, z, r, g, 0, 1},  {1, -1, z, r, g, 0, 1}, {-1, -1, z, r, g, 0, 1}};
    };
    // Near is large: the red quad at 0.8 stays in front of the green one at 0.3 drawn after it.
    std::vector<Vertex> both = quad(0.8f, 1, 0);
    const auto far = quad(0.3f, 0, 1);
    // Both quads go in one draw of 12 vertices. Triangles of a draw take effect in index order, so
    // green still comes after red.
    both.insert(both.end(), far.begin(), far.end());
    Draw(both);
    auto px = Read();
    EXPECT_EQ(At(px, 32, 32)[0], 255);
    EXPECT_EQ(At(px, 32, 32)[1], 0);
    std::vector<float> depth(64 * 64);
    ASSERT_EQ(mContext->ReadTexture(mDepthTex.Get(), 0, depth.data(), 64 * 4), kGpuOk);
    // The depth must arrive as given. OpenGL's default mapping of z from -1..1 to 0..1 would store
    // (0.8 + 1) / 2 = 0.9 here.
    EXPECT_NEAR(depth[32 * 64 + 32], 0.8f, 1e-5);
}

TEST_F(GpuGlTest, ScissorClipsDrawsButNotClears) {
    // Differs from the other tests' state without culling in the eighth value alone, which turns
    // the scissor on.
    GpuRasterizerDesc sc{kGpuFillSolid, kGpuCullNone, 0, 0, 0, 0, 1, 1, 0, 0};
    GpuRef<GpuRasterizerState> rs;
    ASSERT_EQ(mDevice->CreateRasterizerState(sc, rs.Put()), kGpuOk);
    // The quad lies at depth 0, the very value the target was cleared to, so a strict depth test
    // would reject it.
    GpuDepthStencilDesc off{};
    GpuRef<GpuDepthStencilState> ds;
    ASSERT_EQ(mDevice->CreateDepthStencilState(off, ds.Put()), kGpuOk);
    mContext->OMSetDepthStencilState(ds.Get(), 0);
    mContext->RSSetState(rs.Get());
    mContext->RSSetScissorRect({0, 0, 32, 16}); // the top-left strip
    Draw({{-1, 1, 0, 1, 1, 1, 1},
          {1, 1, 0, 1, 1, 1, 1},
          {-1, -1, 0, 1, 1, 1, 1},
          {1, 1, 0, 1, 1, 1, 1},
          {1, -1, 0, 1, 1, 1, 1},
          {-1, -1, 0, 1, 1, 1, 1}});
    auto px = Read();
    // Inside the strip, while the next two pixels lie below it and to its right. A rectangle
    // counted from the bottom would cover rows 48 to 63 and leave this pixel black.
    EXPECT_EQ(At(px, 5, 5)[0], 255);
    EXPECT_EQ(At(px, 5, 40)[0], 0);
    EXPECT_EQ(At(px, 40, 5)[0], 0);
    const float blue[4] = {0, 0, 1, 1};
    // The scissor state is still bound. OpenGL's own clears obey the scissor test, so the pixel
    // checked next, far outside the strip, turns blue only if the backend keeps the scissor out of
    // its clears.
    mContext->ClearRenderTargetView(mRtv.Get(), blue);
    px = Read();
    EXPECT_EQ(At(px, 60, 60)[2], 255);
}

// The software rasteriser's anisotropic filter visits every texel under a pixel's footprint at the
// level it samples: far off on a texture without smaller levels (or at a cube's smallest one), one
// pixel can walk millions of texels, and one draw takes minutes. On it a sampler asked for
// anisotropic filtering filters as a linear one does.
TEST_F(GpuGlTest, OnTheSoftwareRasteriserAnAnisotropicSamplerFiltersAsALinearOne) {
    const std::string adapter = mDevice->AdapterName();
    // rfind from position 0 asks whether the name starts with the word. On other renderers the two
    // filters may rightly differ, so there is nothing to compare.
    if (adapter.rfind("llvmpipe", 0) != 0 && adapter.rfind("softpipe", 0) != 0)
        GTEST_SKIP() << "not the software rasteriser: " << adapter;
    // The vertex colour's red and green carry the texture coordinates, so Vertex and the input
    // layout serve unchanged.
    static const char kTexturedPs[] = R"(#version 450 core
layout(location = 1) in vec4 vColour;
layout(location = 0) out vec4 outColour;
layout(binding = 0) uniform sampler2D tex;
void main() { outColour = texture(tex, vColour.xy); }
)";
    GpuRef<GpuPixelShader> ps;
    ASSERT_EQ(mDevice->CreatePixelShader(kTexturedPs, sizeof kTexturedPs, ps.Put()), kGpuOk);
    // A 4 x 4 checker of one level.
    uint32_t texels[16];
    // i / 4 is the row, and adding it shifts the pattern by one texel a row: texel 0 is black, and
    // texel 4 right below it gives 4 + 1 = 5, odd, so white.
    for (int i = 0; i < 16; ++i) texels[i] = ((i + i / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    GpuTextureDesc td{4, 4, 1, 1, kGpuFormatRGBA8Unorm, 1, 0, kGpuUsageDefault, kGpuBindShaderResource, 0, 0};
    GpuSubresourceData init{texels, 16, sizeof texels};
    GpuRef<GpuTexture2D> tex;
    ASSERT_EQ(mDevice->CreateTexture2D(td, &init, tex.Put()), kGpuOk);
    GpuRef<GpuShaderResourceView> srv;
    ASSERT_EQ(mDevice->CreateShaderResourceView(tex.Get(), nullptr, srv.Put()), kGpuOk);
    GpuDepthStencilDesc off{};
    GpuRef<GpuDepthStencilState> ds;
    ASSERT_EQ(mDevice->CreateDepthStencilState(off, ds.Put()), kGpuOk);
    mContext->OMSetDepthStencilState(ds.Get(), 0);
    GpuRasterizerDesc none{kGpuFillSolid, kGpuCullNone, 0, 0, 0, 0, 1, 0, 0, 0};
    GpuRef<GpuRasterizerState> rs;
    ASSERT_EQ(mDevice->CreateRasterizerState(none, rs.Put()), kGpuOk);
    mContext->RSSetState(rs.Get());
    mContext->PSSetShader(ps.Get());
    mContext->PSSetShaderResource(0, srv.Get());

    // The texture repeated tens of thousands of times across 64 pixels: a footprint of thousands of
    // texels a pixel, far longer one way than the other.
    auto drawWith = [&](int32_t filter) {
        // Both samplers share every value but the filter, the anisotropy limit of 16 included.
        // Wrapping is needed because the coordinates run far past 1.
        GpuSamplerDesc sd{
            filter, kGpuAddressWrap, kGpuAddressWrap, kGpuAddressWrap, 0, 16, kGpuCompareNever, {}, 0, 1000};
        GpuRef<GpuSamplerState> sampler;
        EXPECT_EQ(mDevice->CreateSamplerState(sd, sampler.Put()), kGpuOk);
        mContext->PSSetSampler(0, sampler.Get());
        // Across, 60000 repeats of 4 texels over 64 pixels make 3750 texels a pixel; down, 700
        // repeats make about 44.
        const float u = 60000.0f, v = 700.0f;
        Draw({{-1, 1, 0, 0, 0, 0, 1},
              {1, 1, 0, u, 0, 0, 1},
              {-1, -1, 0, 0, v, 0, 1},
              {1, 1, 0, u, 0, 0, 1},
              {1, -1, 0, u, v, 0, 1},
              {-1, -1, 0, 0, v, 0, 1}});
        return Read();
    };
    // Compares all 16384 bytes for equality. C++ does not fix which of the two draws runs first,
    // and it does not matter: each binds its own sampler and covers the whole target.
    EXPECT_EQ(drawWith(kGpuFilterAnisotropic), drawWith(kGpuFilterLinear));
}

// Shaders compile when first bound (or asked to): a source that does not compile is made, and
// says so when compiled; an empty source is refused at once.
TEST_F(GpuGlTest, AShaderThatDoesNotCompileFailsWhenCompiled) {
    const char broken[] = "#version 450 core\nvoid main() { this is not GLSL }\n";
    GpuRef<GpuPixelShader> ps;
    ASSERT_EQ(mDevice->CreatePixelShader(broken, sizeof broken, ps.Put()), kGpuOk);
    EXPECT_EQ(ps->Compile(), 0);
    // The fixture's own shader compiles on the same device, so the failure above comes from the
    // source.
    EXPECT_EQ(mPs->Compile(), 1);
    EXPECT_EQ(mDevice->CreatePixelShader("", 1, ps.Put()), kGpuErrInvalidArg);
}

TEST_F(GpuGlTest, RefusesAContextOlderThanRequired) {
    // The required version is set apart from any device and would hold for those made later, so it
    // is lowered again at the end. The checks between are EXPECTs, which let the test reach that
    // call even when one fails.
    GpuGl_SetRequiredVersion(99);
    GpuRef<GpuDevice> d;
    GpuRef<GpuContext> c;
    EXPECT_EQ(Gpu_CreateDevice(0, nullptr, 0, d.Put(), nullptr, c.Put()), kGpuErrUnsupported);
    EXPECT_FALSE(d);
    GpuGl_SetRequiredVersion(45);
}

} // namespace gpu_gl_test
