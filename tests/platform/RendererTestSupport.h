#pragma once

#include "host/DebugOutput.h"
#include "host/Gpu.h"
#include "host/GpuNull.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/MeshModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace renderer_test {

// The settings files and save folder live in the test's own folder.
inline std::string& SaveFolder() {
    static std::string folder;
    return folder;
}
inline char* SaveFolderFn(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s/", SaveFolder().c_str());
    return buffer;
}

// Text written to the debugger output.
inline std::string& DebugText() {
    static std::string text;
    return text;
}
inline void DebugSink(const char* text, void*) {
    DebugText() += text;
}

// Small windows so that the software renderer stays quick.
inline const float kSmallRects[3][4] = {{0, 0, 64, 64}, {0, 0, 48, 32}, {0, 0, 32, 16}};

// A renderer made current for one test, on the chosen GPU backend, with settings written first
// (by default the cabinet's two screens, so that both windows' paths are there to test, and high
// detail whatever the GL renderer).
class RendererFixture : public testing::Test {
protected:
    void Start(int32_t backend,
               const std::vector<std::pair<std::string, int64_t>>& settings = {{"BackBufferW", 600},
                                                                               {"BackBufferH", 600},
                                                                               {"MSAAS", 1},
                                                                               {"MultiScreen", 1},
                                                                               {"CabinetScreens", 1},
                                                                               {"Detail", 1}}) {
        mDir.Enter();
        SaveFolder() = mDir.Path();
        KeyValueFile_SetDirectoryFn(SaveFolderFn);
        DebugText().clear();
        Host_SetDebugOutputSink(DebugSink, nullptr);
        KeyValueFile store("dx11_settings.dat");
        for (const auto& [k, v] : settings) store[k.c_str()] = v;
        store.Save();
        Gpu_SetBackend(backend);
        GpuNull_Reset();
        Direct3DBase_SetScreenRects(kSmallRects);
        mRenderer = new LumenorRenderer;
        LumenorRenderer::SetCurrent(mRenderer);
        mResult = mRenderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f);
    }
    void TearDown() override {
        // The capture targets, textures and mesh state made on this renderer go with it (a table's
        // load makes capture targets: the next test's renderer has none of their handles).
        MeshModel_ResetForTests();
        delete mRenderer;
        LumenorRenderer::SetCurrent(nullptr);
        Direct3DBase_SetScreenRects(nullptr);
        KeyValueFile_SetDirectoryFn(nullptr);
        Host_SetDebugOutputSink(nullptr, nullptr);
        Gpu_SetBackend(kGpuBackendOpenGL);
        GpuGl_SetRequiredVersion(45);
    }

    // Pixels of a colour target, top row first.
    std::vector<uint8_t> ReadTarget(int32_t handle) {
        GpuTexture2D* t = mRenderer->mTextures[static_cast<size_t>(handle)].Get();
        const uint32_t w = t->Desc().width, h = t->Desc().height;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        EXPECT_EQ(mRenderer->Context()->ReadTexture(t, 0, px.data(), w * 4), kGpuOk);
        return px;
    }

    // A texture of w x h pixels of one colour in a new slot.
    int32_t SolidTexture(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        auto& pixels = mPixels.emplace_back(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = a;
        const int32_t handle = mRenderer->AllocTextureSlot();
        TextureSlot& s = mRenderer->mSlots[static_cast<size_t>(handle)];
        s.width = w;
        s.height = h;
        s.formatCode = 0x1401;
        s.wrapU = s.wrapV = 2;
        s.minification = s.magnification = 16;
        s.levelCount = 1;
        s.level0 = pixels.data();
        mRenderer->CreateTexture(handle);
        return handle;
    }

    TempDir mDir;
    LumenorRenderer* mRenderer = nullptr;
    HResult mResult = 0;
    std::vector<std::vector<uint8_t>> mPixels;
};

} // namespace renderer_test
