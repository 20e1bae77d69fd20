// Quad-ring draws per second and the cost of one frame begin and end (final pass, present, no
// message pump) on the software renderer, headless.

#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/RendererApi.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string gFolder;
char* Folder(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s/", gFolder.c_str());
    return buffer;
}

const float kRects[3][4] = {{0, 0, 640, 360}, {0, 0, 64, 64}, {0, 0, 64, 64}};

LumenorRenderer* gRenderer = nullptr;

// The renderer with the smallest scene targets the settings allow (600 x 600, one sample) and
// a 640 x 360 main window.
bool MakeRenderer() {
    char dir[] = "/tmp/pb_bench_rendererXXXXXX";
    if (!mkdtemp(dir)) return false;
    gFolder = dir;
    KeyValueFile_SetDirectoryFn(Folder);
    KeyValueFile settings("dx11_settings.dat");
    settings["BackBufferW"] = 600;
    settings["BackBufferH"] = 600;
    settings["MSAAS"] = 1;
    settings["MultiScreen"] = 1;
    settings.Save();
    Direct3DBase_SetScreenRects(kRects);
    gRenderer = LumenorRenderer::Instance();
    return gRenderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f) >= 0 &&
           gRenderer->IsDeviceReady();
}

void BM_QuadRingDraw(benchmark::State& state) {
    gRenderer->BeginFrame(1);
    gRenderer->SetBlendMode(0);
    Renderer_SetColourRGB(1, 0.5f, 0.25f);
    int32_t n = 0;
    for (auto _ : state) {
        gRenderer->DrawQuad(static_cast<float>(n % 64) * 8.0f, static_cast<float>((n / 64) % 64) * 8.0f, 8,
                            8);
        ++n;
    }
    gRenderer->Context()->Flush();
    gRenderer->EndFrame(0, 0);
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuadRingDraw)->UseRealTime();

void BM_FrameBeginEnd(benchmark::State& state) {
    for (auto _ : state) {
        gRenderer->BeginFrame(1);
        gRenderer->EndFrame(0, 1);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameBeginEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise: the offscreen video driver and the software rasteriser.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!MakeRenderer()) {
        std::fprintf(stderr, "renderer: no usable OpenGL 4.5 context\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((gFolder + "/dx11_settings.dat").c_str());
    rmdir(gFolder.c_str());
    return 0;
}
