// Renderer settings files: "dx11_settings.dat" (display settings) and "p.dat" (player data),
// read by a renderer that is then created on the null GPU backend, and read and written back
// as key-value stores.
// Input: the display settings file, a zero byte, then the player data file.

#include "FuzzSupport.h"

#include "host/Gpu.h"
#include "platform/Direct3DBase.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"

#include <cstring>

void FuzzTarget_Init() {
    static const float kRects[3][4] = {{0, 0, 64, 64}, {0, 0, 48, 32}, {0, 0, 32, 16}};
    Gpu_SetBackend(kGpuBackendNull);
    Direct3DBase_SetScreenRects(kRects);
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Both files as the key-value store writes them.
    KeyValueFile display("dx11_settings.dat");
    display["BackBufferW"] = 640;
    display["BackBufferH"] = 600;
    display["MSAAS"] = 4;
    display["MSAAQ"] = 1;
    display["ANISO"] = 8;
    display["MultiScreen"] = 1;
    display["Fullscreen"] = 0;
    display.Save();
    KeyValueFile player("p.dat");
    player.SetUserID("123456789");
    player["update"] = 7;
    player.Save();
    FuzzBytes seed = Fuzz_ReadFile("dx11_settings.dat");
    seed.push_back(0);
    const FuzzBytes p = Fuzz_ReadFile("p.dat");
    seed.insert(seed.end(), p.begin(), p.end());
    seeds->push_back(seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t first = split ? size_t(split - data) : size;
    Fuzz_WriteFile("dx11_settings.dat", data, first);
    Fuzz_WriteFile("p.dat", data + (split ? first + 1 : first), split ? size - first - 1 : 0);
    KeyValueFile player("p.dat");
    player.Load();
    char id[32];
    player.GetUserID(id, int32_t(sizeof id));
    player.Save();
    LumenorRenderer* renderer = new LumenorRenderer;
    LumenorRenderer::SetCurrent(renderer);
    renderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f);
    delete renderer;
    LumenorRenderer::SetCurrent(nullptr);
    Fuzz_ForgetGpuCalls();
    return 0;
}
