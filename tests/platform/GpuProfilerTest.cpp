#include "RendererTestSupport.h"
#include "engine/Log.h"
#include "platform/GpuProfiler.h"

#include <cstdio>

namespace gpu_profiler_test {

using renderer_test::RendererFixture;

TEST(GpuProfilerTexts, NumbersAndExceptions) {
    EXPECT_EQ(ToStringFixed8(1.5f), "1.50000000");
    EXPECT_EQ(ToStringFixed8(0.0f), "0.00000000");
    EXPECT_EQ(DXException(0x12345).Message(), "DirectX Error: n/a");
    EXPECT_EQ(DXException(kGpuErrDeviceRemoved).Message(), "DirectX Error: DXGI_ERROR_DEVICE_REMOVED");
    EXPECT_EQ(DXException(kGpuErrFail).Code(), kGpuErrFail);
    const Win32Exception w(2);
    EXPECT_EQ(w.Message().rfind("Win32 Error: ", 0), 0u);
    HighResTimer t;
    t.Update();
    t.Update();
    EXPECT_GE(t.totalTicks, t.intervalTicks);
}

class GpuProfilerTest : public RendererFixture {
protected:
    void SetUp() override { Start(kGpuBackendNull); }
    void TearDown() override {
        gProfilerOn = 0;
        GpuProfiler::Get().sections.clear();
        RendererFixture::TearDown();
    }
};

TEST_F(GpuProfilerTest, OffMeasuresNothingOnMeasuresFiveFramesLate) {
    EXPECT_EQ(gProfilerOn, 0);
    GpuNull_ClearCalls();
    mRenderer->BeginFrame(1);
    mRenderer->EndFrame(0, 1);
    EXPECT_EQ(std::count_if(GpuNull_Calls().begin(), GpuNull_Calls().end(),
                            [](const std::string& c) { return c.rfind("CreateQuery", 0) == 0; }),
              0);

    char path[512];
    std::snprintf(path, sizeof path, "%s/log.txt", mDir.Path().c_str());
    ASSERT_TRUE(OpenLogFile(path));
    gProfilerOn = 1;
    GpuProfiler& p = GpuProfiler::Get();
    p.frameIndex = 0;
    GpuNull_ClearCalls();
    p.BeginSection("target1");
    p.EndSection("target1");
    // Queries exist for the current slot only.
    EXPECT_TRUE(p.sections["target1"].disjoint[0]);
    EXPECT_FALSE(p.sections["target1"].disjoint[1]);
    for (int i = 0; i < 5; ++i) {
        p.EndFrame();
        p.BeginSection("target1");
        p.EndSection("target1");
    }
    CloseLogFile();
    const std::string log = mDir.Read("log.txt");
    EXPECT_NE(log.find("target1: "), std::string::npos) << log;
    EXPECT_NE(log.find("Time spent waiting for queries: "), std::string::npos);
}

} // namespace gpu_profiler_test
