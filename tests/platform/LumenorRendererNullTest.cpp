// The renderer on the recording null backend: what it asks of the GPU layer, call by call.

#include "RendererTestSupport.h"
#include "platform/PostFx.h"
#include "platform/ProgramEnd.h"
#include "platform/RendererApi.h"
#include "engine/ResourceArchive.h"
#include "support/BitmapFixture.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace lumenor_renderer_null_test {

using renderer_test::RendererFixture;

// Counts the recorded calls that begin with the prefix; rfind at position 0 matches at the start
// alone. An object name at the end of a prefix also matches longer names that begin the same way.
int Count(const std::string& prefix) {
    int n = 0;
    for (const auto& c : GpuNull_Calls())
        if (c.rfind(prefix, 0) == 0) ++n;
    return n;
}
// The whole line has to match, arguments included, so a call with another state or size does not
// count.
bool Has(const std::string& line) {
    for (const auto& c : GpuNull_Calls())
        if (c == line) return true;
    return false;
}
// The name under which the null backend logs an object, for building expected lines.
std::string N(const void* o) {
    return GpuNull_Name(o);
}

class RendererNullTest : public RendererFixture {
protected:
    // Set-up itself makes many GPU calls; clearing the log at the end lets a test check what its
    // own calls recorded. A failed assertion here keeps the test body from running.
    void SetUp() override {
        Start(kGpuBackendNull);
        ASSERT_EQ(mResult, kResultOk);
        ASSERT_EQ(mRenderer->IsDeviceReady(), 1);
        GpuNull_ClearCalls();
    }
    // Looks straight into the null backend's memory for that ring buffer, so a pointer taken once
    // also shows the vertices that later draws write there.
    const RingVertex* Ring(int index) {
        const auto* bytes = GpuNull_BufferData(mRenderer->mRingBuffers[index].Get());
        return reinterpret_cast<const RingVertex*>(bytes->data());
    }
};

TEST(RendererSettings, FallbacksAndLimitsOfTheDisplaySettings) {
    struct Case {
        std::vector<std::pair<std::string, int64_t>> settings;
        int32_t renderW, renderH, samples, quality, aniso, modeW, modeH, multiScreen;
    };
    // An empty store gives the defaults. In the second case the values are just out of range and
    // fall back one by one: width 599 to 1920, 2 samples to 4, quality 101 to 0, anisotropy 3 to
    // 16, while height 600 is accepted. In the third case the values are valid, and with
    // Fullscreen set the mode size follows the render size instead of staying 640 x 480.
    const Case cases[] = {
        {{}, 1920, 1080, 4, 0, 16, 640, 480, 0},
        {{{"BackBufferW", 599}, {"BackBufferH", 600}, {"MSAAS", 2}, {"MSAAQ", 101}, {"ANISO", 3}},
         1920,
         600,
         4,
         0,
         16,
         640,
         480,
         0},
        {{{"BackBufferW", 1280},
          {"BackBufferH", 720},
          {"Fullscreen", 1},
          {"MSAAS", 8},
          {"MSAAQ", 100},
          {"ANISO", 8},
          {"MultiScreen", 2}},
         1280,
         720,
         8,
         100,
         8,
         1280,
         720,
         2},
    };
    for (const Case& c : cases) {
        // The settings differ per case and must be in place before the renderer starts, so the
        // fixture is built by hand. The empty TestBody makes the class concrete, and the using
        // lines open its protected members to this test.
        class Fixture : public RendererFixture {
        public:
            void TestBody() override {}
            using RendererFixture::mRenderer;
            using RendererFixture::Start;
            using RendererFixture::TearDown;
        } f;
        std::vector<std::pair<std::string, int64_t>> settings = c.settings;
        // Turns the extra screens on whatever displays the machine has, so that the third window
        // depends on MultiScreen alone.
        settings.push_back({"CabinetScreens", 1});
        f.Start(kGpuBackendNull, settings);
        LumenorRenderer* r = f.mRenderer;
        EXPECT_EQ(r->RenderWidth(), c.renderW);
        EXPECT_EQ(r->RenderHeight(), c.renderH);
        EXPECT_EQ(r->SampleCount(), c.samples);
        EXPECT_EQ(r->SampleQuality(), c.quality);
        EXPECT_EQ(r->Anisotropy(), c.aniso);
        EXPECT_EQ(r->FullscreenModeWidth(), c.modeW);
        EXPECT_EQ(r->FullscreenModeHeight(), c.modeH);
        EXPECT_EQ(gMultiScreen, c.multiScreen);
        // The third window and its swap chain exist just for MultiScreen 0.
        EXPECT_EQ(r->ThirdWindow() != nullptr, c.multiScreen == 0);
        EXPECT_EQ(r->ThirdSwapChain() != nullptr, c.multiScreen == 0);
        // The test framework does not run TearDown for an object made this way. gMultiScreen is a
        // global that outlives the renderer, so it is put back as well.
        f.TearDown();
        gMultiScreen = 0;
    }
}

TEST(RendererSettings, ADesktopHasTheMainWindowAlone) {
    // Left to the displays (one here) or switched off, the cabinet's screens stay closed.
    for (const int64_t cabinet : {int64_t(0), int64_t(2)}) {
        class Fixture : public RendererFixture {
        public:
            void TestBody() override {}
            using RendererFixture::mRenderer;
            using RendererFixture::Start;
            using RendererFixture::TearDown;
        } f;
        f.Start(kGpuBackendNull, {{"MSAAS", 1}, {"MultiScreen", 0}, {"CabinetScreens", cabinet}});
        LumenorRenderer* r = f.mRenderer;
        EXPECT_EQ(gCabinetScreens, 0);
        ASSERT_TRUE(r->MainWindow());
        EXPECT_FALSE(r->SecondWindow());
        EXPECT_FALSE(r->ThirdWindow());
        EXPECT_FALSE(r->SecondSwapChain());
        EXPECT_FALSE(r->SecondDepthView());
        // The set-up rectangle of the main screen sizes the one window, which has a frame.
        EXPECT_EQ(r->WindowWidth(), 64);
        EXPECT_EQ(r->WindowHeight(), 64);
        // Frames of the missing screens present nothing.
        GpuNull_ClearCalls();
        // With a second screen this pair presents its swap chain, as FramesOnEachTarget shows;
        // here it has to run through without one.
        r->BeginFrame(2);
        r->EndFrame(0, 2);
        EXPECT_EQ(Count("Present"), 0);
        f.TearDown();
        gMultiScreen = 0;
    }
}

TEST_F(RendererNullTest, TextureHandlesAreReusedSmallestFirst) {
    for (int i = 1; i <= 6; ++i) SolidTexture(2, 2, 1, 2, 3, 4);
    // The six textures are taken to sit in new slots at the end of the table, base to base + 5.
    const int32_t base = mRenderer->SlotCount() - 6;
    mRenderer->ReleaseTexture(base + 5);
    mRenderer->ReleaseTexture(base + 3);
    mRenderer->ReleaseTexture(base + 3); // a second release frees nothing more
    EXPECT_EQ(mRenderer->mFreeSlots.size(), 2u);
    // Released as 5 then 3, the slots come back as 3 then 5. With the free list empty again, the
    // third request extends the table to base + 6.
    EXPECT_EQ(mRenderer->AllocTextureSlot(), base + 3);
    EXPECT_EQ(mRenderer->AllocTextureSlot(), base + 5);
    EXPECT_EQ(mRenderer->AllocTextureSlot(), base + 6);
    // A slot without a view is left alone.
    mRenderer->ReleaseTexture(base + 6);
    EXPECT_TRUE(mRenderer->mFreeSlots.empty());
    // Handle 0 is the 256 x 256 default texture.
    EXPECT_EQ(mRenderer->mSlots[0].width, 256);
    EXPECT_TRUE(mRenderer->mViews[0]);
}

TEST_F(RendererNullTest, QuadsGoThroughTheRingWithDiscardThenNoOverwrite) {
    mRenderer->BeginFrame(1);
    const int ring = mRenderer->mRingIndex;
    GpuBuffer* buffer = mRenderer->mRingBuffers[ring].Get();
    GpuNull_ClearCalls();
    Renderer_SetColourRGB(0.5f, 0.25f, 1.0f);
    mRenderer->DrawQuad(10, 20, 30, 40);
    EXPECT_TRUE(Has("Map " + N(buffer) + " 0 discard"));
    EXPECT_TRUE(Has("DrawIndexed 6 0 0"));
    const RingVertex* v = Ring(ring);
    // The corners run top left, top right, bottom left, bottom right: x 10 + 30 = 40 and y 20 + 40
    // = 60.
    EXPECT_EQ(v[0].x, 10);
    EXPECT_EQ(v[0].y, 20);
    EXPECT_EQ(v[1].x, 40);
    EXPECT_EQ(v[2].y, 60);
    EXPECT_EQ(v[3].x, 40);
    EXPECT_EQ(v[3].y, 60);
    EXPECT_EQ(v[3].u, 0);
    EXPECT_EQ(v[3].w, 1);
    EXPECT_EQ(v[3].r, 0.5f);
    EXPECT_EQ(v[3].b, 1.0f);

    GpuNull_ClearCalls();
    const float tri[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    mRenderer->DrawTriangle(tri);
    EXPECT_TRUE(Has("Map " + N(buffer) + " 0 nooverwrite"));
    // A quad takes four vertices and six indices, so the second shape starts at index 6 and vertex
    // 4. The triangle fills a whole quad's place, which keeps the shared index pattern valid.
    EXPECT_TRUE(Has("DrawIndexed 6 6 0"));
    EXPECT_TRUE(Has("PSSetShader " + N(mRenderer->mPixelShaders[19].Get())));
    EXPECT_EQ(v[4].x, 1);
    EXPECT_EQ(v[6].x, 7);
    EXPECT_EQ(v[7].x, 7); // the third point again: the second triangle is empty

    // Past the capacity of 2000 quads the ring starts over with a discarded buffer.
    for (int i = 2; i < 2000; ++i) mRenderer->DrawQuad(0, 0, 1, 1);
    // The quad and the triangle took two places and the loop 1998, together 2000, so the next draw
    // is the first that no longer fits.
    GpuNull_ClearCalls();
    mRenderer->DrawQuad(0, 0, 1, 1);
    EXPECT_TRUE(Has("Map " + N(buffer) + " 0 discard"));
    EXPECT_TRUE(Has("DrawIndexed 6 0 0"));

    // The next frame uses the other buffer.
    mRenderer->BeginFrame(1);
    // Changing buffers leaves the previous frame's vertices untouched while the new frame starts
    // writing at vertex 0.
    EXPECT_NE(mRenderer->mRingIndex, ring);
    EXPECT_EQ(mRenderer->mRingVertexCount, 0);
}

// Mode 5 remembers the mode before it, and -1 goes back to that mode; with nothing remembered, -1
// does nothing. SetStageTexture uses the same switch: on stage 0, flag 4 turns mode 5 on and flags
// 0 turn it off, while stage 1 leaves the mode alone.
TEST_F(RendererNullTest, BlendModeFiveIsATemporarySwitch) {
    auto bound = [&](int state) {
        return "OMSetBlendState " + N(mRenderer->mBlendStates[state].Get()) + " ffffffff";
    };
    mRenderer->SetBlendMode(-1); // the very first call: nothing
    EXPECT_EQ(Count("OMSetBlendState"), 0);
    EXPECT_EQ(mRenderer->mBlendMode, -1);
    mRenderer->SetBlendMode(0);
    mRenderer->SetBlendMode(5);
    // Mode 0 was bound earlier too, so the log is emptied to show that the bind comes from the -1
    // call.
    GpuNull_ClearCalls();
    mRenderer->SetBlendMode(-1);
    EXPECT_TRUE(Has(bound(0)));
    const int32_t tex = SolidTexture(1, 1, 0, 0, 0, 0);
    mRenderer->SetStageTexture(1, tex, 4);
    EXPECT_EQ(mRenderer->mBlendMode, 0);
    mRenderer->SetStageTexture(0, tex, 4);
    EXPECT_EQ(mRenderer->mBlendMode, 5);
    mRenderer->SetStageTexture(0, tex, -1); // flags -1 leave the mode alone
    EXPECT_EQ(mRenderer->mBlendMode, 5);
    mRenderer->SetStageTexture(0, tex, 0);
    EXPECT_EQ(mRenderer->mBlendMode, 0);
}

TEST_F(RendererNullTest, MeshIdsAndShaderChoice) {
    // Types 7 and 17 are refused with -1 and take no id, even though the data pointers are null.
    EXPECT_EQ(mRenderer->CreateMesh(7, nullptr, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(mRenderer->CreateMesh(17, nullptr, 0, nullptr, 0, 0), -1);
    // Sized for the widest vertex used here, 76 bytes, so the same data also serves the type 1
    // meshes.
    std::vector<uint8_t> verts(76 * 4);
    const uint16_t idx[4] = {0, 1, 2, 3};
    GpuNull_ClearCalls();
    const int32_t skinned = mRenderer->CreateMesh(16, verts.data(), 4, idx, 4, 0);
    EXPECT_EQ(Count("CreateBuffer #"), 2);
    // The vertex buffer is created before the index buffer, and its size shows the stride of type
    // 16: 4 * 76 = 304 bytes.
    EXPECT_NE(GpuNull_Calls()[0].find(" 304 "), std::string::npos) << GpuNull_Calls()[0];
    std::vector<int32_t> ids = {skinned};
    for (int i = 0; i < 4; ++i) ids.push_back(mRenderer->CreateMesh(1, verts.data(), 4, idx, 4, 0));
    mRenderer->ReleaseMesh(ids[3]);
    // The freed id is used again; the next mesh finds no free id and gets a new one after the
    // last.
    EXPECT_EQ(mRenderer->CreateMesh(1, verts.data(), 4, idx, 4, 0), ids[3]);
    EXPECT_EQ(mRenderer->CreateMesh(1, verts.data(), 4, idx, 4, 0), ids[4] + 1);
    mRenderer->ReleaseMesh(ids[4]);
    mRenderer->ReleaseMesh(ids[2]);
    mRenderer->ReleaseMesh(ids[2]);
    // Both ids[4] and ids[2] are free, and the smaller is handed out. Releasing ids[2] twice does
    // no harm to that.
    EXPECT_EQ(mRenderer->CreateMesh(1, verts.data(), 4, idx, 4, 0), ids[2]);

    struct Case {
        float reflectivity;
        int capture;
        int vertexSlot, pixelSlot;
    };
    // A reflectivity of 0.01 still counts as none and 0.02 selects the other shader pair, unless
    // an environment capture is running. Isotropy and reflection factor are held at 0.01 below so
    // that they do not decide the choice.
    const Case cases[] = {{0.02f, 0, 17, 8}, {0.01f, 0, 1, 0}, {0.02f, 1, 1, 0}};
    for (const Case& c : cases) {
        mRenderer->mReflectivity = c.reflectivity;
        mRenderer->mIsotropy = mRenderer->mReflectionFactor = 0.01f;
        mRenderer->mEnvCapture = c.capture;
        GpuNull_ClearCalls();
        mRenderer->BindGeometry(ids[1], 0);
        EXPECT_TRUE(Has("VSSetShader " + N(mRenderer->mVertexShaders[c.vertexSlot].Get()))) << c.reflectivity;
        EXPECT_TRUE(Has("PSSetShader " + N(mRenderer->mPixelShaders[c.pixelSlot].Get()))) << c.reflectivity;
        EXPECT_TRUE(Has("IASetPrimitiveTopology 5"));
    }
    // The last case left the capture on, which would influence the shader choice below.
    mRenderer->mEnvCapture = 0;
    std::vector<uint8_t> v60(60 * 4);
    // The flags pick the pixel shader as whole values: 3 has its own slot, 13, rather than being
    // treated as 1 or 2.
    for (auto [flags, slot] : {std::pair{3, 13}, {4, 10}, {1, 12}, {2, 11}}) {
        const int32_t m = mRenderer->CreateMesh(15, v60.data(), 4, idx, 4, flags);
        GpuNull_ClearCalls();
        mRenderer->BindGeometry(m, 0);
        EXPECT_TRUE(Has("PSSetShader " + N(mRenderer->mPixelShaders[slot].Get()))) << flags;
    }
    GpuNull_ClearCalls();
    mRenderer->BindGeometry(100000, 0); // beyond the table: nothing
    EXPECT_TRUE(GpuNull_Calls().empty());
}

TEST_F(RendererNullTest, TheLightSphereAndTheCubeComeFirst) {
    // Start-up registers the cube and then the sphere, so a test's own meshes have ids from 2 on.
    EXPECT_EQ(mRenderer->mCubeMesh, 0);
    EXPECT_EQ(mRenderer->mSphereMesh, 1);
    EXPECT_EQ(mRenderer->mSphereVertices.size(), 30u * 5);
    EXPECT_EQ(mRenderer->mSphereIndices.size(), 96u);
    // A vertex has five floats, of which the first three are the position; its distance from the
    // centre must be 1.
    for (size_t i = 0; i < 30; ++i) {
        const float* p = &mRenderer->mSphereVertices[i * 5];
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-5);
    }
    // Six faces of two triangles with three indices each.
    EXPECT_EQ(mRenderer->mMeshIndexCounts[0], 36);
}

TEST_F(RendererNullTest, LampColoursAndDiffuseLighting) {
    // Lamp values run to 63 for full brightness, so 63 / 63 = 1.
    const int8_t one[4] = {63, 63, 63, 63};
    mRenderer->SetLampColour(one);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mRenderer->mLampRows[i], 1.0f);
    const int8_t rows[16] = {63, 0, 0, 63, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    mRenderer->SetLampColours(rows);
    EXPECT_FLOAT_EQ(mRenderer->mLampRows[0], 1.0f);
    EXPECT_FLOAT_EQ(mRenderer->mLampRows[3], 1.0f);
    // The second row has a colour value of 63 but 0 as its fourth value, and comes out dark; the
    // first row has 63 in both places and stays at 1.
    EXPECT_FLOAT_EQ(mRenderer->mLampRows[4], 0.0f);
    EXPECT_FLOAT_EQ(mRenderer->mLampRows[7], 0.0f);
    EXPECT_TRUE(Has("PSSetConstantBuffer 3 " + N(mRenderer->mLampBuffer.Get())));

    std::vector<uint8_t> block(200);
    // Each byte holds its index plus one, so a byte in the upload tells where it came from.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i + 1);
    mRenderer->StoreDiffuseLighting(7, block.data(), 200);
    mRenderer->ApplyDiffuseLightingSet(7);
    const auto* up = GpuNull_BufferData(mRenderer->mDiffuseBuffer.Get());
    // Of the 200 bytes stored, the buffer takes the first 160; its last byte, index 159, holds
    // 160.
    ASSERT_EQ(up->size(), 160u);
    EXPECT_EQ((*up)[159], 160);
    EXPECT_TRUE(Has("PSSetConstantBuffer 2 " + N(mRenderer->mDiffuseBuffer.Get())));
    GpuNull_ClearCalls();
    // Nothing was stored under 8: no upload, no binding, and a null block from the getter.
    mRenderer->ApplyDiffuseLightingSet(8);
    EXPECT_TRUE(GpuNull_Calls().empty());
    EXPECT_EQ(Renderer_GetDiffuseLighting(8), nullptr);
}

TEST_F(RendererNullTest, ScreenQuadsSwitchDepthOff) {
    // Written straight into the fields without a GPU call, so the change back to 0 must come from
    // BindGeometry.
    mRenderer->mDepthTest = mRenderer->mDepthWrite = 1;
    mRenderer->BindGeometry(-1, 0);
    EXPECT_EQ(mRenderer->mDepthTest, 0);
    EXPECT_EQ(mRenderer->mDepthWrite, 0);
    // The order is checked as well: the depth state is the second call. The size test avoids
    // reading past the end when too few calls were made.
    EXPECT_EQ(GpuNull_Calls().size() > 1 ? GpuNull_Calls()[1] : "",
              "OMSetDepthStencilState " + N(mRenderer->mDepthStates[1].Get()) + " 1");
}

TEST_F(RendererNullTest, TargetBindingWithTheWindowIds) {
    const std::string mainView = N(mRenderer->MainTargetView());
    // Flags -1 bind without clearing, while 0 clears the colour target once.
    mRenderer->SetRenderTargets(-1, -1, -1);
    EXPECT_EQ(Count("ClearRenderTargetView " + mainView), 0);
    mRenderer->SetRenderTargets(-1, -1, 0);
    EXPECT_EQ(Count("ClearRenderTargetView " + mainView), 1);

    const int32_t cube = mRenderer->mEnvCubeHandle;
    const int32_t cubeDepth = mRenderer->CreateDepthTarget(128, 128, 1, 1);
    GpuNull_ClearCalls();
    mRenderer->SetRenderTargets(cube, cubeDepth, 3);
    // A cube target owns consecutive views, one per face, starting at rtvIndex or dsvIndex. With a
    // cube the third argument is the face, so face 3 is the first index plus 3.
    const int32_t rtv = mRenderer->mSlots[static_cast<size_t>(cube)].rtvIndex + 3;
    const int32_t dsv = mRenderer->mSlots[static_cast<size_t>(cubeDepth)].dsvIndex + 3;
    EXPECT_TRUE(Has("OMSetRenderTargets " + N(mRenderer->mTargetViews[static_cast<size_t>(rtv)].Get()) + " " +
                    N(mRenderer->mDepthViews[static_cast<size_t>(dsv)].Get())));
    EXPECT_TRUE(Has("RSSetViewport 0 0 128 128 0 1"));
    EXPECT_EQ(Renderer_GetTargetWidth(), 128);

    GpuNull_ClearCalls();
    // Colour -1 together with a depth handle sends no binding to the device, and the depth target
    // stays on record.
    mRenderer->SetRenderTargets(-1, cubeDepth, 0);
    EXPECT_EQ(Count("OMSetRenderTargets"), 0);
    EXPECT_EQ(mRenderer->mBoundDepth, cubeDepth);

    // Id -3 also leads to the main window's view, but the reported target width is the render
    // width, not the window's.
    mRenderer->SetRenderTargets(-3, -1, 0);
    GpuNull_ClearCalls();
    mRenderer->ClearCurrentTarget();
    EXPECT_TRUE(Has("ClearRenderTargetView " + mainView + " 0 0 0 1"));
    EXPECT_EQ(Renderer_GetTargetWidth(), mRenderer->RenderWidth());

    // Wrapper: colour -1 with depth -1 binds the scene targets with flags 0.
    SetRenderTargets(-1, -1, 5);
    EXPECT_EQ(mRenderer->mBoundColour, mRenderer->mSceneColour);
    EXPECT_EQ(mRenderer->mBoundDepth, mRenderer->mSceneDepth);
}

TEST_F(RendererNullTest, ColourTargetQualityFollowsTheSetting) {
    // The setting is a percentage of the levels the device offers: with nine levels, 0 to 8, 50
    // gives quality 4. The expected text ends with four samples and that quality.
    mRenderer->DisplayStore()["MSAAQ"] = 50;
    GpuNull_SetQualityLevels(9);
    GpuNull_ClearCalls();
    mRenderer->CreateColourTarget(64, 64, 0, 4);
    // Rewritten for each texture created, so the last creation in the log decides.
    bool found = false;
    for (const auto& c : GpuNull_Calls())
        if (c.rfind("CreateTexture2D", 0) == 0) found = c.find(" 64 64 1 1 28 4 4 ") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(RendererNullTest, PresentBlitLetterboxesTheRenderSize) {
    struct Case {
        int32_t rw, rh, ww, wh;
        float x, y, w, h;
    };
    // The smaller ratio of window to render size sets the scale, and the rest is split into two
    // bars. At 1920 x 1200 the scale is 1 and the bars (1200 - 1080) / 2 = 60; at 2560 x 1080 they
    // are (2560 - 1920) / 2 = 320 wide.
    const Case cases[] = {{1920, 1080, 1280, 1024, 0, 152, 1280, 720},
                          {1920, 1080, 1920, 1200, 0, 60, 1920, 1080},
                          {1920, 1080, 2560, 1080, 320, 0, 1920, 1080}};
    for (const Case& c : cases) {
        mRenderer->DisplayStore()["BackBufferW"] = c.rw;
        mRenderer->DisplayStore()["BackBufferH"] = c.rh;
        // The render size is read at device creation.
        LumenorRenderer* r = mRenderer;
        r->CreateDeviceResources();
        r->UpdateForWindowSizeChange(r->MainWindow(), c.ww, c.wh);
        float x, y, w, h;
        r->PictureRect(&x, &y, &w, &h);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(w, c.w);
        EXPECT_FLOAT_EQ(h, c.h);
        int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        // The picture's top left corner maps to 0, 0, whatever the bars.
        r->WindowToRender(&px, &py);
        EXPECT_EQ(px, 0);
        EXPECT_EQ(py, 0);
        px = static_cast<int32_t>(x + w);
        py = static_cast<int32_t>(y + h);
        // The far edge maps to the full render size, one past the last pixel, so the conversion
        // does not clamp there. This half goes through the free function, which must agree with
        // the method.
        Renderer_WindowToScreen(&px, &py);
        EXPECT_EQ(px, c.rw);
        EXPECT_EQ(py, c.rh);
    }
}

TEST_F(RendererNullTest, FramesOnEachTarget) {
    // Any target but 2 and 3 is the main screen; presents follow the target given to EndFrame.
    EXPECT_EQ(mRenderer->BeginFrame(5), 1);
    EXPECT_EQ(mRenderer->mBoundColour, mRenderer->mSceneColour);
    GpuNull_ClearCalls();
    // Target 5 is drawn like the main screen, but its number belongs to no window, so the final
    // pass runs and nothing is presented.
    EXPECT_EQ(mRenderer->EndFrame(1, 5), 1);
    EXPECT_EQ(Count("Present"), 0);
    EXPECT_EQ(Count("DrawIndexed"), 1); // the final pass: one letterboxed quad (no resolve: one sample)
    EXPECT_EQ(Count("ResolveSubresource"), 0);
    mRenderer->BeginFrame(2);
    GpuNull_ClearCalls();
    mRenderer->EndFrame(0, 2);
    // The two numbers are the sync interval and the flags: the second screen is presented without
    // waiting for a refresh, the main one waits for one.
    EXPECT_TRUE(Has("Present " + N(mRenderer->SecondSwapChain()) + " 0 0"));
    mRenderer->BeginFrame(1);
    GpuNull_ClearCalls();
    mRenderer->EndFrame(0, 1);
    EXPECT_TRUE(Has("Present " + N(mRenderer->MainSwapChain()) + " 1 0"));
}

// Once an end is asked for, nothing more waits on the display before what is owed is saved: the
// frame under way is not shown and the window system's news is not taken; a message that asks for
// the end is the last one the pump takes. Before, the pass's pump took the news after the request,
// and the end's thread, given the game meanwhile, said that the main thread waited on the display.
TEST_F(RendererNullTest, OnceAnEndIsAskedForNoFrameIsShownAndNoMoreNewsIsTaken) {
    ProgramEnd_Reset();
    WindowProc_SetQuitHook([] { ProgramEnd_Request(kEndWindowClosed); });
    // The SDL queue is shared by the whole process; emptied, it holds just the two events pushed
    // below, the close first.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE; // to a window the program does not know: a close
    SDL_Event later{};
    later.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    ASSERT_EQ(SDL_PushEvent(&later), 1);
    // Peeks without removing the event, so the question can be asked again after each step.
    auto laterWaits = [] {
        SDL_Event e;
        return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1;
    };
    mRenderer->BeginFrame(1);
    GpuNull_ClearCalls();
    mRenderer->EndFrame(1, 1);
    // The close is still in the queue when the frame is presented; the pump in EndFrame takes it
    // afterwards, so this frame is shown and the next is not.
    EXPECT_EQ(Count("Present"), 1);
    EXPECT_EQ(ProgramEnd_Cause(), kEndWindowClosed) << "the close was not taken";
    EXPECT_TRUE(laterWaits()) << "the pump took the news after the close that asked for the end";
    mRenderer->BeginFrame(1);
    GpuNull_ClearCalls();
    mRenderer->EndFrame(1, 1);
    EXPECT_EQ(Count("Present"), 0) << "a frame was shown after the request";
    // The pass without a frame must also answer 0 and leave the queue alone.
    EXPECT_EQ(mRenderer->EndQuietPass(), 0);
    EXPECT_TRUE(laterWaits()) << "the window system's news was taken after the request";
    // The waiting event, the quit hook and the recorded cause all outlive the renderer and would
    // end a later test's frames.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    WindowProc_SetQuitHook(nullptr);
    ProgramEnd_Reset();
}

TEST_F(RendererNullTest, ARemovedDeviceIsRebuiltByThePresent) {
    GpuSwapChain* old = mRenderer->MainSwapChain();
    // The name is taken while the swap chain still exists. Names are compared, not pointers,
    // because a new object may get the old one's address.
    const std::string oldName = N(old);
    // The result stays in force until it is set again, so it goes back to kGpuOk right after the
    // call, before other presents happen.
    GpuNull_SetPresentResult(kGpuErrDeviceRemoved);
    mRenderer->Present();
    GpuNull_SetPresentResult(kGpuOk);
    EXPECT_EQ(Count("CreateDevice"), 1);
    // One swap chain each for the main and the second window.
    EXPECT_EQ(Count("CreateSwapChain"), 2);
    EXPECT_NE(N(mRenderer->MainSwapChain()), oldName);
    EXPECT_TRUE(mRenderer->MainTargetView());
    EXPECT_EQ(mRenderer->IsDeviceReady(), 1);
    // The ids 0 and 1 from the first set-up are not reused, so the sphere's id changes with the
    // rebuild; mSphereMesh has to be read afresh and not kept.
    EXPECT_EQ(mRenderer->mSphereMesh, 3); // registered again after the cube
    // Other failures are only reported.
    renderer_test::DebugText().clear();
    GpuNull_SetPresentResult(kGpuErrFail);
    mRenderer->PresentSecond();
    GpuNull_SetPresentResult(kGpuOk);
    EXPECT_EQ(renderer_test::DebugText(), "error\n");
}

TEST_F(RendererNullTest, FullScreenSwitchAndPresentSpacing) {
    mRenderer->SetFullscreenModeSize(1280, 720);
    mRenderer->SetFullscreen(0); // the same state: nothing
    EXPECT_TRUE(GpuNull_Calls().empty());
    mRenderer->SetFullscreen(1);
    const std::string sc = N(mRenderer->MainSwapChain());
    ASSERT_GE(GpuNull_Calls().size(), 3u);
    // The target is resized both before and after the switch to full screen, with the same mode
    // size and 60/1 refresh rate.
    EXPECT_EQ(GpuNull_Calls()[0], "ResizeTarget " + sc + " 1280 720 60/1 87");
    EXPECT_EQ(GpuNull_Calls()[1], "SetFullscreenState " + sc + " 1");
    EXPECT_EQ(GpuNull_Calls()[2], "ResizeTarget " + sc + " 1280 720 60/1 87");
    mRenderer->Present();
    // The clock starts after the first present, which sets the reference for the spacing. A
    // refresh at 60 Hz lasts about 16.7 ms; the bound of 14 ms leaves room for timer error.
    const auto t0 = std::chrono::steady_clock::now();
    mRenderer->Present();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::microseconds(14000));
}

TEST_F(RendererNullTest, SizeChangesRebuildOnlyWhatChanged) {
    GpuNull_ClearCalls();
    mRenderer->UpdateForWindowSizeChange(mRenderer->MainWindow(), mRenderer->WindowWidth(),
                                         mRenderer->WindowHeight());
    EXPECT_TRUE(GpuNull_Calls().empty());
    mRenderer->UpdateForWindowSizeChange(mRenderer->SecondWindow(), 40, 30);
    // Resizing one window leaves the other's swap chain alone, though SwapChainWidth now reports
    // the second window's 40.
    EXPECT_EQ(Count("ResizeBuffers " + N(mRenderer->MainSwapChain())), 0);
    EXPECT_EQ(Count("ResizeBuffers " + N(mRenderer->SecondSwapChain())), 1);
    EXPECT_EQ(mRenderer->SwapChainWidth(), 40);
    GpuNull_ClearCalls();
    mRenderer->UpdateForWindowSizeChange(mRenderer->MainWindow(), 50, 60);
    EXPECT_EQ(Count("ResizeBuffers " + N(mRenderer->MainSwapChain())), 1);
    EXPECT_TRUE(Has("RSSetViewport 0 0 50 60 0 1"));
    // The scale is 1 here, so just the rounding to the nearest pixel shows: 799.5 goes up, 799.4
    // down.
    EXPECT_FLOAT_EQ(mRenderer->ConvertDipsToPixels(799.5f), 800.0f);
    EXPECT_FLOAT_EQ(mRenderer->ConvertDipsToPixels(799.4f), 799.0f);
}

TEST_F(RendererNullTest, WrappersOfStateAndParameters) {
    GpuNull_ClearCalls();
    Renderer_SetScissorRect(1, 2, 3, 4);
    Renderer_SetScissorRect(5, 6, 7, 8);
    // The first rectangle switches scissoring on; the second finds it on and sends the rectangle
    // alone.
    EXPECT_EQ(Count("RSSetState"), 1);
    EXPECT_EQ(Count("RSSetScissorRect"), 2);
    Renderer_SetCullBack();
    // A null state means Direct3D's default rasterizer state, which culls back faces. The clear
    // that follows still binds a state, so the culling change did not make the renderer forget its
    // scissor.
    EXPECT_TRUE(Has("RSSetState null"));
    Renderer_ClearScissorRect();
    EXPECT_TRUE(Has("RSSetState " + N(mRenderer->mCullNone[0].Get())));
    GpuNull_ClearCalls();
    Renderer_ClearScissorRect();
    EXPECT_TRUE(GpuNull_Calls().empty());

    Renderer_SetScaleSelection(2, 1);
    // The value 4 is not taken: the selection stays at 2, and the scale is that of 2.
    Renderer_SetScaleSelection(4, 1);
    int32_t a, b;
    float s;
    Renderer_GetScaleSelection(&a, &b, &s);
    EXPECT_EQ(a, 2);
    EXPECT_FLOAT_EQ(s, 0.625f);
    Renderer_SetEnvCapture(1);
    Renderer_SetReflectivity(0.5f);
    // During a capture the new value does not reach the field; the same call works once the
    // capture is off.
    EXPECT_EQ(mRenderer->mReflectivity, 0.0f);
    Renderer_SetEnvCapture(0);
    Renderer_SetReflectivity(0.5f);
    EXPECT_EQ(mRenderer->mReflectivity, 0.5f);
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Renderer_SetEnvBoxMatrix(m);
    // The matrix is stored transposed: the fifth input value, start of the second row, lands at
    // index 1.
    EXPECT_EQ(mRenderer->mBoxInv[1], 5.0f);

    GpuNull_ClearCalls();
    // An end without a begin must not reach the device, where events have to pair up.
    Renderer_EndGpuEvent(); // before any begin: nothing
    EXPECT_TRUE(GpuNull_Calls().empty());
    Renderer_BeginGpuEvent(L"Render Scene");
    Renderer_EndGpuEvent();
    EXPECT_TRUE(Has("BeginEvent Render Scene"));
    EXPECT_TRUE(Has("EndEvent"));

    GpuNull_ClearCalls();
    const uint32_t px[4] = {1, 2, 3, 4};
    mRenderer->UpdateTextureRect(100000, 0, 0, 2, 2, px, 0);
    EXPECT_TRUE(GpuNull_Calls().empty());

    // Parameter 13 is kept in the renderer's lamp brightness, so the wrapper and the field must
    // agree; 21 is checked by reading it back.
    PostFx_SetParam(13, 0.8f);
    EXPECT_FLOAT_EQ(mRenderer->mLampBrightness, 0.8f);
    PostFx_SetParam(21, 2.5f);
    float tone = 0;
    PostFx_GetParam(21, &tone);
    EXPECT_FLOAT_EQ(tone, 2.5f);
}

TEST_F(RendererNullTest, TexturesFromSlotRecords) {
    // 64 x 64 with mark -7: seven levels, the built ones halved from the one above.
    std::vector<uint8_t> px(64 * 64 * 4, 200);
    const int32_t h = mRenderer->AllocTextureSlot();
    // No further slot is allocated while this reference is in use, because growing the table could
    // move the records.
    TextureSlot& s = mRenderer->mSlots[static_cast<size_t>(h)];
    // The fields are filled by position, so a change to the order in TextureSlot changes what this
    // means. The slot holds just a pointer to the pixels, which must stay alive until
    // CreateTexture has read them.
    s = TextureSlot{0, 64, 64, 0x1401, 1, 2, 2, 1, 1, px.data(), 0, 0, 0, -7, 0, 0};
    GpuNull_ClearCalls();
    mRenderer->CreateTexture(h);
    const GpuTexture2D* t = mRenderer->mTextures[static_cast<size_t>(h)].Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Desc().mipLevels, 7u);
    // Level 6 of a 64 x 64 image is 1 x 1, four bytes. In an image of one value, halving must keep
    // 200 at each level.
    EXPECT_EQ(GpuNull_TextureData(t, 6)->size(), 4u);
    EXPECT_EQ((*GpuNull_TextureData(t, 3))[0], 200);
    // -12 asks for the most, 9 levels; a 64 x 64 image has only 7.
    s.mipMark = -12;
    mRenderer->CreateTexture(h);
    EXPECT_EQ(mRenderer->mTextures[static_cast<size_t>(h)]->Desc().mipLevels, 7u);
    std::vector<uint8_t> big(512 * 512 * 4, 10);
    s.width = s.height = 512;
    s.level0 = big.data();
    mRenderer->CreateTexture(h);
    // A full chain for 512 x 512 would have ten levels, down to 1 x 1; the limit keeps nine.
    EXPECT_EQ(mRenderer->mTextures[static_cast<size_t>(h)]->Desc().mipLevels, 9u);
    // An odd chain (3 x 1) is filtered within the image.
    std::vector<uint8_t> odd(3 * 1 * 4, 90);
    s = TextureSlot{0, 3, 1, 0x1401, 1, 2, 2, 1, 1, odd.data(), 0, 0, 0, -3, 0, 0};
    mRenderer->CreateTexture(h);
    // All bytes are 90, so a mean that took in bytes from beyond the image could differ.
    EXPECT_EQ((*GpuNull_TextureData(mRenderer->mTextures[static_cast<size_t>(h)].Get(), 1))[0], 90);

    // A cube strip of 128 x 768: six 128 x 128 faces in order.
    std::vector<uint8_t> strip(128 * 768 * 4);
    // Each face is filled with its own number plus one, so a face taken from the wrong place in
    // the strip shows at once.
    for (size_t f = 0; f < 6; ++f)
        std::memset(&strip[f * 128 * 128 * 4], static_cast<int>(f + 1), 128 * 128 * 4);
    s = TextureSlot{0, 128, 768, 0x1401, 2, 2, 2, 1, 1, strip.data(), kTextureFlagCube, 0, 0, 0, 0, 0};
    mRenderer->CreateTexture(h);
    const GpuTexture2D* cube = mRenderer->mTextures[static_cast<size_t>(h)].Get();
    // The strip's height of 768 is divided into the six array slices: 768 / 6 = 128.
    EXPECT_EQ(cube->Desc().height, 128u);
    EXPECT_EQ(cube->Desc().arraySize, 6u);
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ((*GpuNull_TextureData(cube, f))[5], f + 1);

    // Handles outside the table and format codes without a format are ignored.
    GpuNull_ClearCalls();
    mRenderer->CreateTexture(-1);
    // The slot count is the first handle past the end, the nearest one that must be refused.
    mRenderer->CreateTexture(mRenderer->SlotCount());
    EXPECT_TRUE(GpuNull_Calls().empty());
}

TEST_F(RendererNullTest, SlotsAreReadAsTheirLayoutSays) {
    const int32_t h = mRenderer->AllocTextureSlot();
    TextureSlot& s = mRenderer->mSlots[static_cast<size_t>(h)];
    // Looks the texture up anew at each use, because CreateTexture replaces the object behind the
    // handle.
    const auto texture = [&] { return mRenderer->mTextures[static_cast<size_t>(h)].Get(); };
    // Records the renderer would read past get no texture: a cube bit on a square, a width whose
    // surface size overflows 32 bits, a level count past 1 x 1.
    std::vector<uint8_t> px(64, 7);
    // In the last record an 8 x 2 image has four levels, 8x2, 4x1, 2x1 and 1x1, so a fifth would
    // be read from beyond the chain.
    const TextureSlot refused[] = {
        {0, 4, 4, 0x1401, 1, 1, 1, 1, 1, px.data(), kTextureFlagCube, 0, 0, 0, 0, 0},
        {0, 4, 4, 0x1401, 1, 1, 1, 1, 1, px.data(), kTextureFlagCube, 0, 0, -3, 0, 0},
        {0, 54483, 2, 0x9036, 1, 1, 1, 1, 1, px.data(), kTextureFlagCube, 0, 0, 0, 0, 0},
        {0, 8, 2, 0x1401, 1, 1, 1, 1, 5, px.data(), 0, 0, 0, 0, 0, 0},
    };
    for (const TextureSlot& r : refused) {
        s = r;
        // Emptied for each record, so each refusal has to report exactly one error of its own.
        renderer_test::DebugText().clear();
        mRenderer->CreateTexture(h);
        EXPECT_EQ(texture(), nullptr) << r.width << "x" << r.height;
        EXPECT_EQ(renderer_test::DebugText(), "error\n");
    }
    // Sides that halve to 0 are read as 1: levels 8x2, 4x1, 2x1 take 64 + 16 + 8 bytes.
    std::vector<uint8_t> chain(88);
    for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<uint8_t>(i);
    s = TextureSlot{0, 8, 2, 0x1401, 1, 1, 1, 1, 3, chain.data(), 0, 0, 0, 0, 0, 0};
    mRenderer->CreateTexture(h);
    ASSERT_NE(texture(), nullptr);
    // The third level starts after the first two, at 64 + 16 = 80, and its eight bytes must arrive
    // unchanged.
    EXPECT_EQ(*GpuNull_TextureData(texture(), 2), std::vector<uint8_t>(chain.begin() + 80, chain.end()));

    // 16-bit pixels are read and built as 16-bit pixels: a 2 x 2 5-6-5 image with built levels.
    const uint16_t p565[4] = {0xF800, 0x0000, 0x07E0, 0x001F}; // red, black, green, blue
    s = TextureSlot{0, 2, 2, 0x8363, 1, 1, 2, 1, 1, p565, 0, 0, 0, -2, 0, 0};
    mRenderer->CreateTexture(h);
    ASSERT_NE(texture(), nullptr);
    EXPECT_EQ(GpuNull_TextureData(texture(), 0)->size(), 8u);
    const std::vector<uint8_t>& level1 = *GpuNull_TextureData(texture(), 1);
    ASSERT_EQ(level1.size(), 2u);
    // Each colour field is averaged by itself, with the remainder dropped: one red pixel of four
    // gives 31 / 4 = 7, green 63 / 4 = 15, blue 7. Averaging the raw bytes would mix the fields.
    EXPECT_EQ(level1[0] | level1[1] << 8, (31 / 4) << 11 | (63 / 4) << 5 | (31 / 4));
}

TEST_F(RendererNullTest, DynamicBitmapsAreUpdatedByTheirOwnPitchAndFormat) {
    ResourceHeapScope heap;
    // A PNG flagged dynamic and packed to 16 bits keeps rows of 2 x width bytes.
    Bytes rgba(4 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 8);
    BitmapHeader h =
        MakeBitmapHeader(4, 2, kFormatPngRgba, kPixelFormatRgba, 0, kBitmapDynamic | kBitmapPack16);
    const Bytes stored = BitmapRecord(h, EncodePng(4, 2, PNG_COLOR_TYPE_RGBA, 8, rgba));
    // Room for the header and the 16 packed bytes, 4 x 2 pixels of two bytes. Using 64-bit
    // elements, rounded up, gives the header the alignment it needs when the memory is read as a
    // BitmapHeader.
    std::vector<uint64_t> resident((kBitmapHeaderSize + 16 + 7) / 8);
    ResourceRecord rr{};
    rr.type = 141;
    ASSERT_EQ(Bitmap_Decode(&rr, stored.data(), uint32_t(stored.size()), resident.data(),
                            uint32_t(kBitmapHeaderSize + 16)),
              1);
    // Points into the resident block, which has to outlive the uses of b.
    auto* b = reinterpret_cast<BitmapHeader*>(resident.data());
    ASSERT_EQ(b->pitch, 8);
    ASSERT_EQ(Bitmap_UpdateTexture(b), 1);
    const GpuTexture2D* t = mRenderer->mTextures[static_cast<size_t>(b->textureHandle)].Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Desc().format, 115);
    EXPECT_EQ(*GpuNull_TextureData(t, 0), Bytes(BitmapHeader_Pixels(b), BitmapHeader_Pixels(b) + 16));

    // The 32-bit block update leaves textures of other formats alone.
    GpuNull_ClearCalls();
    const uint32_t block[8] = {};
    mRenderer->UpdateTextureRect(b->textureHandle, 0, 0, 4, 2, block, 0);
    EXPECT_EQ(Count("Map"), 0);
}

TEST(RendererFormats, SurfaceSizes) {
    struct Case {
        int32_t w, h, format, row, rows, total;
    };
    // Rows are counted in blocks where the format has them: width 10 needs 3 blocks of 4 pixels at
    // 8 bytes, 24 per row, and 3 rows make 72. A 1 x 1 image still takes a whole block of 16. In
    // format 68 two pixels share four bytes, so width 3 takes 8; in 66 a pixel is one bit, so 7
    // fit in a byte.
    const Case cases[] = {{10, 10, 71, 24, 3, 72}, {1, 1, 77, 16, 1, 16}, {0, 0, 71, 0, 0, 0},
                          {3, 2, 68, 8, 2, 16},    {5, 3, 28, 20, 3, 60}, {7, 1, 66, 1, 1, 1}};
    for (const Case& c : cases) {
        int32_t total = -1, row = -1, rows = -1;
        GetSurfaceInfo(c.w, c.h, c.format, &total, &row, &rows);
        EXPECT_EQ(row, c.row) << c.format;
        EXPECT_EQ(rows, c.rows) << c.format;
        EXPECT_EQ(total, c.total) << c.format;
    }
    // The three results are optional; null pointers are accepted together.
    GetSurfaceInfo(4, 4, 28, nullptr, nullptr, nullptr);
    EXPECT_EQ(BitsPerPixel(2), 128);
    EXPECT_EQ(BitsPerPixel(87), 32);
    EXPECT_EQ(BitsPerPixel(85), 16);
    // Codes without a known size give 0, which callers have to expect before dividing by it.
    EXPECT_EQ(BitsPerPixel(0), 0);
    EXPECT_EQ(BitsPerPixel(100), 0);
    const uint8_t src[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
    uint8_t dst[4];
    // The size given is that of the result, 1 x 1; the source is twice as large each way. A
    // channel is the sum of four pixels shifted down, without rounding up: 41 >> 2 = 10.
    HalveImageRgba8(src, 1, 1, dst);
    EXPECT_EQ(dst[0], (1 + 5 + 9 + 13) >> 2);
    EXPECT_EQ(dst[3], (4 + 8 + 12 + 17) >> 2);
    uint8_t* checker = nullptr;
    MakeCheckerboardPixels(&checker);
    // The squares are 8 pixels wide in a row of 256: pixel (0, 0) is light, (8, 0) dark, and (8,
    // 8), one square across and down, light again.
    EXPECT_EQ(checker[0], 255);
    EXPECT_EQ(checker[8 * 4], 0);
    EXPECT_EQ(checker[(8 * 256 + 8) * 4], 255);
    EXPECT_EQ(checker[(8 * 256 + 8) * 4 + 3], 255);
    // The function allocates the array and the caller frees it, with delete[].
    delete[] checker;
}

} // namespace lumenor_renderer_null_test
