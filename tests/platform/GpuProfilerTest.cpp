#include "RendererTestSupport.h"
#include "engine/Log.h"
#include "platform/GpuProfiler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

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

    // A timer started two and a half seconds ago: every unit comes from the same count of ticks.
    HighResTimer t;
    t.startCount -= t.frequency * 5 / 2;
    t.Update();
    t.Update();
    EXPECT_EQ(t.frequencyD, double(t.frequency));
    EXPECT_GE(t.totalTicks, t.frequency * 5 / 2);
    EXPECT_LT(t.intervalTicks, t.frequency * 5 / 2);
    EXPECT_EQ(t.totalWholeSeconds, t.totalTicks / t.frequency);
    EXPECT_DOUBLE_EQ(t.totalSeconds, double(t.totalTicks) / double(t.frequency));
    EXPECT_DOUBLE_EQ(t.totalMsD, t.totalSeconds * 1000.0);
    EXPECT_EQ(t.totalMs, int64_t(t.totalMsD));
    EXPECT_FLOAT_EQ(t.totalMsF, float(t.totalMsD));
    EXPECT_DOUBLE_EQ(t.totalUsD, t.totalSeconds * 1000000.0);
    EXPECT_EQ(t.totalUs, int64_t(t.totalUsD));
    EXPECT_DOUBLE_EQ(t.intervalMsD, double(t.intervalTicks) / double(t.frequency) * 1000.0);
    EXPECT_DOUBLE_EQ(t.intervalUsD, t.intervalMsD * 1000.0);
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
    // Only the fifth frame end reads a slot that holds queries, the first frame's. The null device
    // stamps each query end 1,000 ticks after the one before, at 10^9 ticks a second: the section
    // took one microsecond.
    const std::string log = mDir.Read("log.txt");
    EXPECT_NE(log.find("target1: 0.00100000ms \r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("target1: "), log.rfind("target1: ")) << log;
    EXPECT_NE(log.find("Time spent waiting for queries: "), std::string::npos);
}

} // namespace gpu_profiler_test
