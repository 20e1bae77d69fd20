#pragma once

// A renderer of its own for one test: windows on the offscreen video driver, a device on the
// chosen GPU backend (the recording null backend or OpenGL on the software rasterizer), made the
// current renderer for the life of the object. The render size is 640 x 600 (the smallest the
// renderer accepts), single-sampled unless asked otherwise.

#include "host/Gpu.h"
#include "host/GpuNull.h"
#include "engine/SafeArea.h"
#include "host/Window.h"
#include "platform/Direct3DBase.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "support/TempDir.h"

#include <cstdint>
#include <memory>
#include <vector>

class HeadlessRenderer {
public:
    explicit HeadlessRenderer(int32_t backend, int32_t samples = 1) {
        mDir.Enter();
        Gpu_SetBackend(backend);
        if (backend == kGpuBackendNull) GpuNull_Reset();
        Direct3DBase_SetScreenRects(kRects);
        renderer = std::make_unique<LumenorRenderer>();
        KeyValueFile& store = renderer->DisplayStore();
        store["MSAAS"] = samples;
        store["MultiScreen"] = 1;
        store["Detail"] = 1; // the full profile, whatever the GL renderer
        store["BackBufferW"] = 640;
        store["BackBufferH"] = 600;
        LumenorRenderer::SetCurrent(renderer.get());
        // The 2D draw state a frame starts with: an earlier test may have left a tint behind.
        gDraw2D.alpha = 255;
        for (int i = 0; i < 4; ++i) {
            gDraw2D.fillColour[i] = 255;
            gDraw2D.colourBytes[i] = 255;
            gDraw2D.colour[i] = 1.0f;
        }
        ok = renderer->Initialize(nullptr, 0, Proc, 96.0f) == kResultOk && renderer->Device() != nullptr;
    }
    ~HeadlessRenderer() {
        LumenorRenderer::SetCurrent(nullptr);
        renderer.reset();
        Direct3DBase_SetScreenRects(nullptr);
        Gpu_SetBackend(kGpuBackendOpenGL);
        gScreenSizePtr = nullptr;
        Layout_SetHooks(nullptr);
    }
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    // Binds a colour target of its own as the 2D screen: the screen size and clip rectangle
    // follow it. Returns its texture handle.
    int32_t BindScreenTarget(int32_t width, int32_t height) {
        const int32_t target = renderer->CreateColourTarget(width, height, 0, 1);
        renderer->SetRenderTargets(target, -1, 0);
        InitScreenSize();
        gScreenSize[0] = static_cast<uint16_t>(width);
        gScreenSize[1] = static_cast<uint16_t>(height);
        Layout_ComputeSafeArea();
        return target;
    }

    // The RGBA bytes of a single-sampled colour target, top row first.
    std::vector<uint8_t> Read(int32_t target) const {
        const TextureSlot& slot = renderer->mSlots[static_cast<size_t>(target)];
        std::vector<uint8_t> pixels(static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height) * 4);
        renderer->Context()->ReadTexture(renderer->mTextures[static_cast<size_t>(target)].Get(), 0,
                                         pixels.data(), static_cast<uint32_t>(slot.width) * 4);
        return pixels;
    }

    std::unique_ptr<LumenorRenderer> renderer;
    bool ok = false;

private:
    static intptr_t Proc(HostWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
        return Host_DefWindowProc(w, m, wp, lp);
    }
    static constexpr float kRects[3][4] = {{0, 0, 64, 64}, {0, 0, 64, 64}, {0, 0, 64, 64}};
    TempDir mDir;
};
