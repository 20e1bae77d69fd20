/*
 * Works out how much the renderer draws and at what sizes. A profile supplies a full set of
 * values, then numbers read from the display store override its samples, anisotropy and scale one
 * at a time, with zero meaning unset. The choosing functions change that store and save it; they
 * leave gRenderQuality alone, and RenderQuality_Next rebuilds a quality from the store on request.
 * The size helpers do arithmetic on their arguments and touch no renderer state.
 */
#include "platform/RenderQuality.h"

#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/SaveFiles.h"

#include <algorithm>
#include <cstring>

RenderQuality gRenderQuality = ProfileQuality(false);

const int32_t kRenderScales[] = {100, 75, 50};
const int32_t kRenderScaleCount = 3;

namespace {

// The display settings the renderer keeps; a choice is saved at once.
void Choose(const char* key, int64_t value) {
    KeyValueFile& store = LumenorRenderer::Instance()->DisplayStore();
    store[key] = value;
    store.Save();
}

} // namespace

bool IsSoftwareRenderer(const char* adapterName) {
    if (!adapterName) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (std::strstr(adapterName, name)) return true;
    return false;
}

RenderQuality ProfileQuality(bool lowDetail) {
    // The values fill RenderQuality in the order of its fields, so a field added or moved there
    // has to be matched in both lists.
    if (lowDetail) return {1, 1, 1, 50, 128, 0};
    return {0, 4, 16, 100, 512, 1};
}

RenderQuality ChooseRenderQuality(const KeyValueFile& settings, bool softwareRenderer) {
    const int64_t detail = settings.GetValue("Detail");
    // A stored detail outranks the adapter: 1 on a software renderer still gives the full profile.
    // Values other than 1 and 2 fall back to the adapter test.
    const bool low = detail == kDetailLow || (detail != kDetailHigh && softwareRenderer);
    RenderQuality q = ProfileQuality(low);
    const int64_t samples = settings.GetValue("MSAAS");
    if (samples != 0) q.samples = (samples == 1 || samples == 4 || samples == 8) ? int32_t(samples) : 4;
    const int64_t aniso = settings.GetValue("ANISO");
    if (aniso != 0)
        q.anisotropy = (aniso == 1 || aniso == 2 || aniso == 4 || aniso == 8) ? int32_t(aniso) : 16;
    const int64_t scale = settings.GetValue("RenderScale");
    // Clamped in 64 bits before the narrowing, so a huge number cannot wrap. 10 becomes 25 and 300
    // becomes 100.
    if (scale != 0) q.scalePercent = int32_t(std::clamp<int64_t>(scale, 25, 100));
    return q;
}

void RenderSizeOf(const KeyValueFile& settings, int32_t percent, int32_t* width, int32_t* height,
                  int32_t windowW, int32_t windowH) {
    const int64_t bw = settings.GetValue("BackBufferW"), bh = settings.GetValue("BackBufferH");
    // Both stored sizes must be unset for portrait: 1280 with an unset height gives 1280 x 1080
    // even in a tall window.
    const bool portrait = bw < 600 && bh < 600 && windowW > 0 && windowH > windowW;
    *width = bw >= 600 ? static_cast<int32_t>(bw) : portrait ? 1080 : 1920;
    *height = bh >= 600 ? static_cast<int32_t>(bh) : portrait ? 1920 : 1080;
    ScaleRenderSize(percent, width, height);
}

RenderQuality RenderQuality_Next() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    const bool software = r->Device() && IsSoftwareRenderer(r->Device()->AdapterName());
    return ChooseRenderQuality(r->DisplayStore(), software);
}

void RenderQuality_ChooseDetail(bool lowDetail) {
    KeyValueFile& store = LumenorRenderer::Instance()->DisplayStore();
    // These overrides would outrank the new profile in ChooseRenderQuality, so they go first; the
    // save inside Choose then writes their removal together with the detail.
    for (const char* key : {"MSAAS", "ANISO", "RenderScale"}) store.Entries().erase(key);
    Choose("Detail", lowDetail ? kDetailLow : kDetailHigh);
}

void RenderQuality_ChooseSamples(int32_t samples) {
    Choose("MSAAS", samples);
}

void RenderQuality_ChooseScale(int32_t percent) {
    Choose("RenderScale", percent);
}

void ScaleRenderSize(int32_t percent, int32_t* width, int32_t* height) {
    // Multiplying before dividing keeps the integer result exact enough: 1080 at 75 gives 810. 100
    // at 50 would give 50 and is raised to 64.
    if (width) *width = std::max(*width * percent / 100, 64);
    if (height) *height = std::max(*height * percent / 100, 64);
}

void MainBufferSize(int32_t windowW, int32_t windowH, int32_t renderW, int32_t renderH, int32_t pixelW,
                    int32_t pixelH, int32_t* width, int32_t* height) {
    *width = windowW;
    *height = windowH;
    if (windowW <= 0 || windowH <= 0 || renderW <= 0 || renderH <= 0 || pixelW >= renderW ||
        pixelH >= renderH)
        return;
    // The picture's width in the window (the render size's aspect, letterboxed), and the scene's
    // pixels across it.
    const double pictureW = std::min(double(windowW), double(windowH) * renderW / renderH);
    // A 1920 x 1080 window showing a 1920 x 1080 layout drawn at 960 x 540 gives 0.5, so the
    // buffer is 960 x 540. In a 960 x 1080 window the picture is 960 wide, the factor is 1 and the
    // window's size stays.
    const double factor = double(pixelW) / pictureW;
    if (factor >= 1.0) return;
    *width = std::max(int32_t(windowW * factor + 0.5), 1);
    *height = std::max(int32_t(windowH * factor + 0.5), 1);
}

uint8_t AntiAliasLevelOfSamples(int32_t samples) {
    return samples >= 8 ? 4 : samples >= 4 ? 2 : 0;
}

void RenderQuality_StoreOptions(uint8_t* saveBlock, const RenderQuality& quality) {
    if (!saveBlock) return;
    saveBlock[kSaveSettingsIni + 1] = AntiAliasLevelOfSamples(quality.samples);
    saveBlock[kSaveSettingsIni + 2] = quality.lowDetail ? 1 : 0;
}
