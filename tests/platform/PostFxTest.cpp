/*
 * Checks the post-processing parameters and their constant buffer uploads against a null GPU
 * backend, so no real device is needed. Each test starts from reset parameters. The first sets
 * values by index and looks for them in the globals and the renderer; the second checks the blur
 * weights, then reads the backend's call record to see what an upload did.
 */
#include "RendererTestSupport.h"
#include "platform/PostFx.h"

namespace post_fx_test {

using renderer_test::RendererFixture;

class PostFxTest : public RendererFixture {
protected:
    void SetUp() override {
        Start(kGpuBackendNull);
        PostFx_ResetParams();
    }
    static float Get(int32_t i) {
        // Starts at a value no test expects, so an index whose read writes nothing shows up
        // instead of passing for 0.
        float v = -99;
        PostFx_GetParam(i, &v);
        return v;
    }
};

TEST_F(PostFxTest, IndexedParametersAndTheirStorage) {
    EXPECT_FLOAT_EQ(Get(4), 0.31f);
    EXPECT_FLOAT_EQ(Get(0), 0.0f);
    EXPECT_FLOAT_EQ(Get(1), 1.0f);
    PostFx_SetParam(2, 0.2f);
    EXPECT_FLOAT_EQ(gPostFx.bright0c[0], 0.2f);
    EXPECT_FLOAT_EQ(gPostFx.bright0c[2], 0.2f);
    EXPECT_FLOAT_EQ(gPostFx.bright0c[3], 1.0f);
    EXPECT_FLOAT_EQ(Get(2), 0.2f);
    PostFx_SetParam(11, 0.7f);
    EXPECT_FLOAT_EQ(gPostFx.base[1], 0.7f);
    PostFx_SetParam(14, 0.8f);
    EXPECT_FLOAT_EQ(Get(14), 0.8f);
    EXPECT_FLOAT_EQ(mRenderer->mLampBrightness, 1.0f);
    PostFx_SetParam(13, 0.6f);
    EXPECT_FLOAT_EQ(mRenderer->mLampBrightness, 0.6f);
    // This one is stored as an integer: 3.9 is cut to 3, and reads back as 3.0.
    PostFx_SetParam(20, 3.9f);
    EXPECT_EQ(gPostFxShowEnv, 3);
    EXPECT_FLOAT_EQ(Get(20), 3.0f);
    EXPECT_FLOAT_EQ(Get(24), 0.0f);
    EXPECT_FLOAT_EQ(Get(-1), 0.0f);
    PostFx_SetParam(24, 5.0f); // nothing
    EXPECT_STREQ(PostFx_ParamLabel(21), "GammaTM");
    EXPECT_EQ(PostFx_ParamLabel(24), nullptr);
    // The reset touches only the seven vectors.
    PostFx_ResetParams();
    EXPECT_FLOAT_EQ(Get(2), 0.05f);
    EXPECT_FLOAT_EQ(Get(14), 0.8f);
    // Parameter 13 still holds 0.6 after the reset, so applying it must overwrite this 0.1.
    mRenderer->mLampBrightness = 0.1f;
    PostFx_ApplyLightAdjust();
    EXPECT_FLOAT_EQ(mRenderer->mLampBrightness, 0.6f);
}

TEST_F(PostFxTest, GaussKernelAndUploads) {
    float k[25][4];
    PostFx_BuildGaussKernel(k);
    float sum = 0;
    for (auto& w : k) sum += w[0];
    EXPECT_FLOAT_EQ(sum, 1.0f);
    // Entry 12 is the centre of the 5x5 grid: row weights 1 4 6 4 1 give 6 * 6 = 36 of 256.
    EXPECT_FLOAT_EQ(k[12][0], 36.0f / 256.0f);
    EXPECT_FLOAT_EQ(k[0][3], 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(k[1][0], 4.0f / 256.0f);

    float block[200];
    // Each float equals its index, so finding 199 at the end shows the copy reached the last one.
    for (int i = 0; i < 200; ++i) block[i] = static_cast<float>(i);
    GpuNull_ClearCalls();
    UploadGaussBlock(mRenderer->Context(), mRenderer->mGaussBuffer.Get(), block);
    const auto& calls = GpuNull_Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Map " + GpuNull_Name(mRenderer->mGaussBuffer.Get()) + " 0 discard");
    EXPECT_EQ(calls[2], "PSSetConstantBuffer 0 " + GpuNull_Name(mRenderer->mGaussBuffer.Get()));
    EXPECT_EQ(reinterpret_cast<const float*>(GpuNull_BufferData(mRenderer->mGaussBuffer.Get())->data())[199],
              199.0f);
    // A failed map is reported and nothing else happens.
    GpuNull_FailCalls("Map", 1);
    GpuNull_ClearCalls();
    renderer_test::DebugText().clear();
    UploadFinalBlock(mRenderer->Context(), mRenderer->mFinalBuffer.Get(), block);
    EXPECT_EQ(GpuNull_Calls().size(), 1u);
    EXPECT_EQ(renderer_test::DebugText(), "error\n");
}

} // namespace post_fx_test
