// The renderer's creation, its device resources, the frame bracket and the texture slot table.

#include "platform/LumenorRenderer.h"

#include "host/DebugOutput.h"
#include "platform/DrawRecord.h"
#include "platform/FramePacing.h"
#include "platform/FrameTiming.h"
#include "platform/GpuProfiler.h"
#include "platform/ProgramEnd.h"
#include "platform/PostFx.h"
#include "platform/RenderQuality.h"
#include "platform/RendererShaders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

// Creates the renderer's device objects, brackets its frames and keeps the table of texture slots.
// Initialize passes stored settings to the window code, CreateDeviceResources builds states,
// shaders, meshes and targets and sets mDeviceReady last, and BeginFrame returns that flag. A
// frame runs from BeginFrame, which picks the targets and resets the ring counters, to EndFrame,
// which blits, presents and may pump messages. Textures are integer handles into parallel arrays:
// AllocTextureSlot gives one, the slot setters describe it, CreateTexture builds the GPU objects,
// BindTextureAt uses them and ReleaseTexture returns the handle for reuse.
int32_t gBallBrighten = 0;

namespace {

// The renderer that Instance() hands out. It is not owned here: SetCurrent may point it at another
// object, and the destructor clears it when that object goes away.
LumenorRenderer* gCurrent = nullptr;

// The fallback when no resolution function is set, so gDisplayResolution can be called without a
// null test.
void DefaultDisplayResolution(int32_t* w, int32_t* h) {
    *w = 640;
    *h = 480;
}
DisplayResolutionFn gDisplayResolution = DefaultDisplayResolution;

// The transposes of the standard right-handed projections.
void PerspectiveFovRH(float fovY, float aspect, float nearZ, float farZ, float out[16]) {
    // The cotangent of half the vertical angle, which is in radians. An angle of 90 degrees with
    // an aspect of 2 gives h = 1 and w = 0.5.
    const float h = 1.0f / std::tan(fovY * 0.5f);
    const float w = h / aspect;
    // Maps view depth to 0..1: z = -nearZ gives 0, and z = -farZ gives farZ, which becomes 1 after
    // the divide by w = -z. nearZ and farZ must differ.
    const float range = farZ / (nearZ - farZ);
    std::memset(out, 0, 16 * sizeof(float));
    // Row-vector matrix rows: (w 0 0 0) (0 h 0 0) (0 0 range -1) (0 0 range*near 0), transposed.
    out[0] = w;
    out[5] = h;
    out[10] = range;
    out[11] = range * nearZ;
    out[14] = -1.0f;
}

void Identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

} // namespace

// Maps layout pixels to clip space with the origin at the top left. For a width of 640, x = 0
// gives -1, 320 gives 0 and 640 gives 1; y = 0 gives 1 and y = height gives -1. Depth becomes -z /
// 1000, so z from 0 down to -1000 fills 0..1. Width and height are divisors and must not be zero.
void OrthoOffCenterRHTransposed(float width, float height, float out[16]) {
    // left 0, right width, bottom height, top 0, near 0, far 1000
    const float l = 0, r = width, b = height, t = 0, n = 0, f = 1000;
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / (r - l);
    out[5] = 2.0f / (t - b);
    out[10] = 1.0f / (n - f);
    // The translations stand in the fourth column, elements 3, 7 and 11, because the matrix is
    // stored transposed. A reader expecting them in elements 12 to 14 would lose the offset.
    out[3] = (l + r) / (l - r);
    out[7] = (t + b) / (b - t);
    out[11] = n / (n - f);
    out[15] = 1.0f;
}

// A null function restores the default, which keeps the pointer callable at all times.
void Renderer_SetDisplayResolutionFn(DisplayResolutionFn fn) {
    gDisplayResolution = fn ? fn : DefaultDisplayResolution;
}

// Averages 2 x 2 blocks channel by channel. The source must be exactly 2 * dstWidth by 2 *
// dstHeight pixels with no padding between rows, as nothing is clamped here; BuildLevel checks
// this before it calls.
void HalveImageRgba8(const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst) {
    // Bytes in a source row: twice the destination's pixels at four bytes each, so a 16 pixel wide
    // result reads rows of 128 bytes.
    const int32_t srcRow = dstWidth * 8;
    for (int32_t y = 0; y < dstHeight; ++y)
        for (int32_t x = 0; x < dstWidth; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                const uint8_t* s = src + (2 * y) * srcRow + (2 * x) * 4 + c;
                const int sum = s[0] + s[4] + s[srcRow] + s[srcRow + 4];
                // The shift drops the remainder, so 255, 255, 255 and 254 sum to 1019 and give
                // 254.
                dst[(y * dstWidth + x) * 4 + c] = static_cast<uint8_t>(sum >> 2);
            }
}

namespace lumenor_renderer {

// The channel fields of a 16-bit format: shift and width of each.
struct PackedFields {
    // How many entries of shift and bits are in use; a format without alpha has 3 and leaves the
    // last entry zero.
    int32_t count;
    int32_t shift[4];
    int32_t bits[4];
};

// Fills the fields in the order red, green, blue, alpha. Returns false and leaves *out untouched
// for a format not listed, which is how callers learn that it cannot be averaged here.
bool PackedFieldsOf(int32_t format, PackedFields* out) {
    switch (format) {
    case 85: // B5G6R5
        *out = {3, {11, 5, 0, 0}, {5, 6, 5, 0}};
        return true;
    case 86: // B5G5R5A1
        *out = {4, {10, 5, 0, 15}, {5, 5, 5, 1}};
        return true;
    case 115: // B4G4R4A4
        *out = {4, {8, 4, 0, 12}, {4, 4, 4, 4}};
        return true;
    default:
        return false;
    }
}

// Must accept the same formats as BuildLevel: CreateTexture asks here first and then ignores
// BuildLevel's result, so a format accepted only here would upload blocks that were never filled.
bool BuildsLevels(int32_t format) {
    PackedFields f{};
    return format == 28 || PackedFieldsOf(format, &f);
}

// One level down of an image of RGBA8 or 16-bit pixels of the given GPU format: each pixel is
// the 2 x 2 box of the level above, read within that level (a side of 1 is read twice). False
// for formats whose levels are not built.
bool BuildLevel(int32_t format, const uint8_t* src, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH,
                uint8_t* dst) {
    PackedFields f{};
    const bool rgba8 = format == 28;
    if (!rgba8 && !PackedFieldsOf(format, &f)) return false;
    // The quick path holds only when both sides halve exactly. Odd sides and sides of 1 go through
    // the clamped loop below.
    if (rgba8 && srcW == 2 * dstW && srcH == 2 * dstH) {
        HalveImageRgba8(src, dstW, dstH, dst);
        return true;
    }
    const int32_t bytes = rgba8 ? 4 : 2;
    for (int32_t y = 0; y < dstH; ++y)
        for (int32_t x = 0; x < dstW; ++x) {
            // The clamp repeats the only column or row of a side of 1: with srcW = 1 both entries
            // are 0. With srcW = 5 and dstW = 2 the pairs are 0, 1 and 2, 3, and column 4 is not
            // read.
            const int32_t xs[2] = {std::min(2 * x, srcW - 1), std::min(2 * x + 1, srcW - 1)};
            const int32_t ys[2] = {std::min(2 * y, srcH - 1), std::min(2 * y + 1, srcH - 1)};
            const uint8_t* p[4];
            // Bit 0 of i picks the column and bit 1 the row, so the order is top left, top right,
            // bottom left, bottom right. The size_t casts keep the byte offset from overflowing 32
            // bits on large images.
            for (int32_t i = 0; i < 4; ++i)
                p[i] = src + (static_cast<size_t>(ys[i / 2]) * static_cast<size_t>(srcW) +
                              static_cast<size_t>(xs[i % 2])) *
                                 static_cast<size_t>(bytes);
            uint8_t* o = dst + (static_cast<size_t>(y) * static_cast<size_t>(dstW) + static_cast<size_t>(x)) *
                                   static_cast<size_t>(bytes);
            if (rgba8) {
                for (int32_t c = 0; c < 4; ++c)
                    o[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
                continue;
            }
            uint32_t v = 0;
            for (int32_t k = 0; k < f.count; ++k) {
                // Each field is taken out, summed and put back on its own, since averaging whole
                // 16-bit words would carry from one channel into the next. Five-bit values 31, 31,
                // 30 and 30 sum to 122 and give 30.
                const uint32_t mask = (1u << f.bits[k]) - 1;
                uint32_t sum = 0;
                for (int32_t i = 0; i < 4; ++i)
                    sum += (uint32_t(p[i][0] | p[i][1] << 8) >> f.shift[k]) & mask;
                v |= (sum >> 2) << f.shift[k];
            }
            // Written low byte first, matching how the source pixels are put together above.
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
        }
    return true;
}

} // namespace lumenor_renderer

// Allocates a 256 x 256 RGBA image with new[]; the caller owns it and must free it with delete[].
// With a null out nothing is allocated.
void MakeCheckerboardPixels(uint8_t** out) {
    if (!out) return;
    auto* p = new uint8_t[256 * 256 * 4];
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Squares of 8 pixels: (0, 0) is white, (8, 0) is black and (8, 8) is white again.
            const uint8_t v = ((x / 8 + y / 8) % 2 == 0) ? 255 : 0;
            uint8_t* q = p + (y * 256 + x) * 4;
            q[0] = q[1] = q[2] = v;
            q[3] = 255;
        }
    *out = p;
}

// ---- The instance ----

LumenorRenderer* LumenorRenderer::Instance() {
    // The static object is built on the first call that finds no current renderer. After
    // SetCurrent(nullptr) the next call therefore goes back to the static one.
    if (gCurrent) return gCurrent;
    static LumenorRenderer instance;
    gCurrent = &instance;
    return gCurrent;
}

void LumenorRenderer::SetCurrent(LumenorRenderer* renderer) {
    gCurrent = renderer;
}

// The stores are loaded here because Initialize and CreateDeviceResources read their settings from
// mDisplayStore.
LumenorRenderer::LumenorRenderer() {
    mDisplayStore.Load();
    mPlayerStore.Load();
}

// Takes this object out of both global pointers, but only where they still point at it, so a
// renderer put in its place stays registered.
LumenorRenderer::~LumenorRenderer() {
    if (TextureLoader_GetSlotTable() == this) TextureLoader_SetSlotTable(nullptr);
    if (gCurrent == this) gCurrent = nullptr;
}

// The stored settings are handed over before Direct3DBase::Initialize, so that they are in place
// when it runs. Its result is returned to the caller.
HResult LumenorRenderer::Initialize(void* instance, int32_t show, HostWndProc procedure, float dpi) {
    gMultiScreen = static_cast<int32_t>(mDisplayStore.GetValue("MultiScreen"));
    gCabinetScreens =
        CabinetScreensWanted(mDisplayStore.GetValue("CabinetScreens"), Host_GetDisplayCount()) ? 1 : 0;
    SetStoredWindowRect({static_cast<int32_t>(mDisplayStore.GetValue("WindowX")),
                         static_cast<int32_t>(mDisplayStore.GetValue("WindowY")),
                         static_cast<int32_t>(mDisplayStore.GetValue("WindowW")),
                         static_cast<int32_t>(mDisplayStore.GetValue("WindowH"))});
    gBallBrighten = static_cast<int32_t>(mDisplayStore.GetValue("BallBrighten"));
    SetFullscreenModeSize(static_cast<int32_t>(mDisplayStore.GetValue("BackBufferW")),
                          static_cast<int32_t>(mDisplayStore.GetValue("BackBufferH")));
    mFullscreenSetting = static_cast<int32_t>(mDisplayStore.GetValue("Fullscreen"));
    // With the setting at 0 the stored back buffer size is replaced by what gDisplayResolution
    // reports. The 640 x 480 start values stand if that function writes nothing.
    if (mFullscreenSetting == 0) {
        int32_t w = 640, h = 480;
        gDisplayResolution(&w, &h);
        SetFullscreenModeSize(w, h);
    }
    const HResult hr = Direct3DBase::Initialize(instance, show, procedure, dpi);
    mReady = 1;
    return hr;
}

// Builds what does not depend on the window's later size changes. An early return skips the
// assignment of mDeviceReady at the end; most single failures below are only reported, and the
// rest is still built.
void LumenorRenderer::CreateDeviceResources() {
    // The texture arrays share one index per handle and the mesh arrays are reserved to the same
    // count. This sets capacity only, so more than 4000 entries still work and merely cost a
    // reallocation.
    mSlots.reserve(4000);
    mTextures.reserve(4000);
    mViews.reserve(4000);
    mSamplers.reserve(4000);
    mMeshVertexBuffers.reserve(4000);
    mMeshIndexBuffers.reserve(4000);
    mMeshIndexCounts.reserve(4000);
    mMeshFormats.reserve(4000);
    mMeshFlags.reserve(4000);
    mTargetViews.reserve(4000);
    mDepthViews.reserve(4000);

    Direct3DBase::CreateDeviceResources();
    if (!mDevice) return;
    TextureLoader_SetSlotTable(this);
    // The quality profile and the player's choices (RenderQuality.h): the shaders, the samples
    // and the part of the render size drawn.
    gRenderQuality = ChooseRenderQuality(mDisplayStore, IsSoftwareRenderer(mDevice->AdapterName()));

    // Two states that differ only in the scissor test: index 0 has it off and index 1 has it on.
    // mScissorOn must agree with the one set on the context, so both are set together.
    for (int s = 0; s < 2; ++s) {
        const GpuRasterizerDesc rd{kGpuFillSolid, kGpuCullNone, 1, 0, 0.0f, 0.0f, 1, s, 1, 0};
        if (mDevice->CreateRasterizerState(rd, mCullNone[s].Put()) < 0) return;
    }
    mContext->RSSetState(mCullNone[0].Get());
    mScissorOn = 0;

    PostFx_ResetParams();
    CreateConstantBuffers();

    for (int slot = 0; slot < kVertexFormatCount; ++slot) {
        // A slot may have no source; it is then passed on as null with size 0. Otherwise the size
        // counts the terminating zero.
        const char* src = VertexShaderSource(slot);
        CreateVertexShaderSlot(slot, src, src ? static_cast<uint32_t>(std::strlen(src) + 1) : 0);
    }
    for (int slot = 0; slot < kPixelShaderCount; ++slot) {
        const char* src = PixelShaderSource(slot, gRenderQuality.lowDetail);
        // Cleared first, so that a slot without source or with a failed compile holds null and not
        // an earlier shader.
        mPixelShaders[slot] = nullptr;
        if (!src || mDevice->CreatePixelShader(src, std::strlen(src) + 1, mPixelShaders[slot].Put()) < 0)
            ReportRendererError();
    }

    for (float& c : mCurrentColour) c = 1.0f;
    for (float& c : mObjectUvTransform) c = 1.0f;

    const GpuStencilFace front{kGpuStencilKeep, kGpuStencilIncr, kGpuStencilKeep, kGpuCompareAlways};
    const GpuStencilFace back{kGpuStencilKeep, kGpuStencilDecr, kGpuStencilKeep, kGpuCompareAlways};
    const GpuDepthStencilDesc states[4] = {
        {1, 1, kGpuCompareGreater, 1, 0xFF, 0xFF, front, back}, // test and write
        {0, 0, kGpuCompareGreater, 1, 0xFF, 0xFF, front, back}, // neither
        {1, 1, kGpuCompareAlways, 1, 0xFF, 0xFF, front, back},  // write only
        {1, 0, kGpuCompareGreater, 1, 0xFF, 0xFF, front, back}, // test only
    };
    for (int i = 0; i < 4; ++i)
        if (mDevice->CreateDepthStencilState(states[i], mDepthStates[i].Put()) < 0) ReportRendererError();

    // Direct3D wants constant buffer sizes in multiples of 16 bytes: 288 is 18 rows of four floats
    // and 64 is 4 rows. They are dynamic because the CPU rewrites them.
    const GpuBufferDesc cb288{288, kGpuUsageDynamic, kGpuBindConstantBuffer, kGpuCpuAccessWrite, 0};
    const GpuBufferDesc cb64{64, kGpuUsageDynamic, kGpuBindConstantBuffer, kGpuCpuAccessWrite, 0};
    if (mDevice->CreateBuffer(cb288, nullptr, mTransform3D.Put()) < 0) ReportRendererError();
    if (mDevice->CreateBuffer(cb288, nullptr, mTransform2D.Put()) < 0) ReportRendererError();
    if (mDevice->CreateBuffer(cb288, nullptr, mTransformThird.Put()) < 0) ReportRendererError();
    if (mDevice->CreateBuffer(cb64, nullptr, mLampBuffer.Put()) < 0) ReportRendererError();

    // Kept for CreateTexture, which puts it into the samplers it makes. Textures created earlier
    // would keep their old value.
    mAnisotropy = gRenderQuality.anisotropy;

    // The unit cube: corner i has x from bit 2, y from bit 1, z from bit 0; its colour is its
    // position plus 0.5.
    {
        float cube[8][12] = {};
        for (int i = 0; i < 8; ++i) {
            const float x = (i & 4) ? 0.5f : -0.5f, y = (i & 2) ? 0.5f : -0.5f, z = (i & 1) ? 0.5f : -0.5f;
            // Twelve floats a vertex: position with w = 1, four zeros, then the colour. Corner 5
            // is binary 101, so it lies at (0.5, -0.5, 0.5) and is coloured (1, 0, 1).
            const float v[12] = {x, y, z, 1.0f, 0, 0, 0, 0, x + 0.5f, y + 0.5f, z + 0.5f, 1.0f};
            std::memcpy(cube[i], v, sizeof v);
        }
        static const uint16_t idx[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 5, 0, 5, 4,
                                         2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        mCubeMesh = CreateMesh(0, cube, 8, idx, 36, 0);
    }

    CreateQuadRing();

    {
        uint8_t* pixels = nullptr;
        MakeCheckerboardPixels(&pixels);
        CreateCheckerTexture(pixels);
        delete[] pixels;
    }

    CreateBlendStates();

    // The scene is laid out at the render size and drawn at the quality's part of it.
    RenderSizeOf(mDisplayStore, 100, &mRenderWidth, &mRenderHeight, mWindowWidth, mWindowHeight);
    // Two sizes are kept: mRenderWidth and mRenderHeight for layout, mPixelWidth and mPixelHeight
    // for the real targets. At a scale of 50 percent a layout 1920 wide is drawn into about 960
    // pixels.
    RenderSizeOf(mDisplayStore, gRenderQuality.scalePercent, &mPixelWidth, &mPixelHeight, mWindowWidth,
                 mWindowHeight);
    const int64_t mq = mDisplayStore.GetValue("MSAAQ");
    mSampleCount = gRenderQuality.samples;
    // A stored quality outside 0 to 100 falls back to 0. It is set before the targets are created.
    mSampleQuality = (mq >= 0 && mq <= 100) ? static_cast<int32_t>(mq) : 0;

    const int32_t w = mPixelWidth, h = mPixelHeight, w8 = w / 8, h8 = h / 8;
    // The scene's colour and depth use the same sample count, which Direct3D requires of targets
    // bound together. The resolve, bloom and plain depth targets have one sample each.
    mSceneColour = CreateColourTarget(w, h, 0, mSampleCount);
    mSceneDepth = CreateDepthTarget(w, h, 0, mSampleCount);
    mResolveTarget = CreateColourTarget(w, h, 0, 1);
    mBloomResult = CreateColourTarget(w, h, 0, 1);
    mPlainDepth = CreateDepthTarget(w, h, 0, 1);
    mHdrTarget = CreateColourTarget(w, h, -1, 1);
    for (int32_t target :
         {mSceneColour, mSceneDepth, mResolveTarget, mBloomResult, mPlainDepth, mHdrTarget}) {
        TextureSlot& slot = mSlots[static_cast<size_t>(target)];
        // These targets report the layout size although their textures may be smaller, so that
        // drawing code can go on using layout coordinates at any quality scale.
        slot.layoutWidth = mRenderWidth;
        slot.layoutHeight = mRenderHeight;
    }
    mHdrEighthA = CreateColourTarget(w8, h8, -1, 1);
    mHdrEighthB = CreateColourTarget(w8, h8, -1, 1);

    std::memset(mDownsampleBlock, 0, sizeof mDownsampleBlock);
    std::memset(mGaussBlock, 0, sizeof mGaussBlock);
    std::memset(mFinalBlock, 0, sizeof mFinalBlock);
    // One texel of the eighth-size targets in texture coordinates; both offset tables below are
    // measured in it.
    const float u = 1.0f / static_cast<float>(w8), v = 1.0f / static_cast<float>(h8);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Sixteen offsets start at float 4, after the first group of four. Along each axis
            // they are -0.25, 0.25, 0.75 and 1.25 texels, or about -2, 2, 6 and 10 pixels of the
            // full-size image.
            float* o = &mDownsampleBlock[4 + (j * 4 + i) * 4];
            o[0] = (0.5f * static_cast<float>(i) - 0.25f) * u;
            o[1] = (0.5f * static_cast<float>(j) - 0.25f) * v;
        }
    PostFx_BuildGaussKernel(reinterpret_cast<float(*)[4]>(mGaussBlock));
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            // The 25 offsets begin at float 100, after 25 groups of four floats, and run from -2
            // to 2 texels on each axis. The entry for i = j = 2 is the centre, with offset 0.
            float* o = &mGaussBlock[100 + (j * 5 + i) * 4];
            o[0] = static_cast<float>(i - 2) * u;
            o[1] = static_cast<float>(j - 2) * v;
        }

    mBloomStage = 0;
    mSphereMesh = BuildSphereMesh();

    mEnvCapture = 0;
    mEnvCubeHandle = CreateColourTarget(128, 128, 1, 1);
    mEnvReplacedHandle = 0;
    mReflectivity = mIsotropy = mReflectionFactor = 0.0f;
    mLampBrightness = 1.0f;
    // -1 stands for nothing bound; BeginFrame tests mBoundDepthView for it before using it as an
    // index.
    mBoundView = mBoundColour = mBoundDepthView = mBoundDepth = -1;
    // Set last, so BeginFrame does not report success before the resources above have been gone
    // through.
    mDeviceReady = 1;
}

// Rebuilds the projections for a new window size. The base class runs first and the sizes are read
// after it. The 3D block takes its aspect from the window, the 2D block its pixels from the swap
// chain; mBlock3D.model is left as it was.
void LumenorRenderer::CreateWindowSizeDependentResources(HostWindow* window) {
    Direct3DBase::CreateWindowSizeDependentResources(window);
    const float w = static_cast<float>(mWindowWidth), h = static_cast<float>(mWindowHeight);
    // The angle is 70 degrees in radians. A window of height 0 gets an aspect of 1 in place of a
    // division by zero.
    PerspectiveFovRH(1.2217305f, h != 0.0f ? w / h : 1.0f, 0.01f, 100.0f, mBlock3D.projection);
    Identity(mBlock2D.model);
    Identity(mBlock2D.view);
    OrthoOffCenterRHTransposed(static_cast<float>(mSwapChainWidth), static_cast<float>(mSwapChainHeight),
                               mBlock2D.projection);
    for (float& c : mBlock2D.colourModulation) c = 1.0f;
    Identity(mBlock3D.view);
    for (float& c : mBlock3D.colourModulation) c = 1.0f;
}

// ---- The light sphere ----

int32_t LumenorRenderer::BuildSphereMesh() {
    // Puts the four corners of the middle square at distance 1 from the centre, like the top and
    // bottom corners.
    const float s = 1.0f / std::sqrt(2.0f);
    const float corners[6][3] = {{0, -1, 0}, {0, 1, 0}, {-s, 0, -s}, {-s, 0, s}, {s, 0, -s}, {s, 0, s}};
    int32_t id[6];
    for (int i = 0; i < 6; ++i) {
        // A vertex takes five floats, three for position and two left at zero, so the array size
        // divided by 5 is the next index.
        id[i] = static_cast<int32_t>(mSphereVertices.size() / 5);
        mSphereVertices.insert(mSphereVertices.end(),
                               {corners[i][0], corners[i][1], corners[i][2], 0.0f, 0.0f});
    }
    const int32_t B = id[0], T = id[1], E1 = id[2], E2 = id[3], E3 = id[4], E4 = id[5];
    SubdivideTriangle(E1, B, E3, 0);
    SubdivideTriangle(E3, T, E1, 0);
    SubdivideTriangle(E2, B, E1, 0);
    SubdivideTriangle(T, E2, E1, 0);
    SubdivideTriangle(E3, B, E4, 0);
    SubdivideTriangle(T, E3, E4, 0);
    SubdivideTriangle(E4, B, E2, 0);
    SubdivideTriangle(T, E4, E2, 0);
    return CreateMesh(2, mSphereVertices.data(), static_cast<int32_t>(mSphereVertices.size() / 5),
                      mSphereIndices.data(), static_cast<int32_t>(mSphereIndices.size()), 0);
}

// Appends the middle of the edge, pushed out to the unit sphere, and returns its index. The
// midpoint is computed before the insert because growing the vector can invalidate a and b.
int32_t LumenorRenderer::AddMidpointVertex(int32_t i, int32_t j) {
    const float* a = &mSphereVertices[static_cast<size_t>(i) * 5];
    const float* b = &mSphereVertices[static_cast<size_t>(j) * 5];
    float m[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
    const float len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // Two opposite points have their middle at the centre, which has no direction to normalise; it
    // is then stored as it is.
    if (len > 0.0f)
        for (float& c : m) c /= len;
    const int32_t index = static_cast<int32_t>(mSphereVertices.size() / 5);
    mSphereVertices.insert(mSphereVertices.end(), {m[0], m[1], m[2], 0.0f, 0.0f});
    return index;
}

// Splits a face at its edge midpoints. BuildSphereMesh passes level 0, for which the four smaller
// triangles are written straight to the index list.
void LumenorRenderer::SubdivideTriangle(int32_t a, int32_t b, int32_t c, int32_t level) {
    const int32_t ab = AddMidpointVertex(a, b);
    const int32_t ac = AddMidpointVertex(a, c);
    const int32_t bc = AddMidpointVertex(b, c);
    if (level != 0) {
        SubdivideTriangle(a, ab, ac, level + 1);
        SubdivideTriangle(b, bc, ab, level + 1);
        SubdivideTriangle(c, ac, bc, level + 1);
        SubdivideTriangle(ab, bc, ac, level + 1);
        return;
    }
    // Three corner triangles and then the middle one. All four wind the opposite way to (a, b, c),
    // so the pieces of a face stay consistent with one another. Indices are 16-bit, which limits
    // the mesh to 65536 vertices.
    for (int32_t v : {a, ac, ab, b, ab, bc, c, bc, ac, ab, ac, bc})
        mSphereIndices.push_back(static_cast<uint16_t>(v));
}

void LumenorRenderer::GetScaleSelection(int32_t* a, int32_t* b, float* s) const {
    if (a) *a = mScaleA;
    if (b) *b = mScaleB;
    // The scale rises with 4 * mScaleA + mScaleB: 0 and 0 give 10 / 25 = 0.4, 3 and 3 give 10 / 10
    // = 1. The sum must stay below 25. Any of the three pointers may be null.
    if (s) *s = 10.0f / static_cast<float>(25 - (4 * mScaleA + mScaleB));
}

// ---- Frames ----

int32_t LumenorRenderer::BeginFrame(int32_t target) {
    // Alternates between 0 and 1, so successive frames fill different ring buffers and one frame's
    // vertices are not written over by the next.
    mFrameParity = 1 - mFrameParity;
    mRingIndex = mFrameParity;
    mRingVertexCount = 0;
    mRingIndexCount = 0;
    mBloomStage = 0;
    DrawRecord_MainFrame(target != 2 && target != 3);
    if (target == 2) {
        GpuProfiler::Get().BeginSection("target2");
        SetRenderTargets(kTargetSecondWindow, -1, 0);
    } else if (target == 3) {
        GpuProfiler::Get().BeginSection("target3");
        SetRenderTargets(kTargetThirdWindow, -1, 0);
    } else {
        GpuProfiler::Get().BeginSection("target1");
        SetRenderTargets(mSceneColour, mSceneDepth, 0);
    }
    if (mContext) {
        // Clears the depth view that SetRenderTargets has just bound, or the main one when the
        // index is -1 or out of range. This must follow the binding above.
        GpuDepthStencilView* depth =
            mBoundDepthView >= 0 && mBoundDepthView < static_cast<int32_t>(mDepthViews.size())
                ? mDepthViews[static_cast<size_t>(mBoundDepthView)].Get()
                : mMainDsv.Get();
        // Cleared to 0, the lowest depth, because the depth states pass only a greater value; a
        // clear to 1 would make those tests fail.
        if (depth) mContext->ClearDepthStencilView(depth, kGpuClearDepth, 0.0f, 0);
    }
    return mDeviceReady ? 1 : 0;
}

int32_t LumenorRenderer::EndFrame(int32_t pump, int32_t target) {
    DrawRecord_MainFrame(false);
    if (mContext) {
        // A bloom stage below 2 means mBloomResult was not completed this frame, so the scene
        // itself is shown. A multisampled scene must first be resolved to one sample before the
        // blit can use it.
        if (mBloomStage < 2) {
            if (mSampleCount > 1) ResolveTarget(mResolveTarget, mSceneColour);
            SetRenderTargets(kTargetMainWindow, -1, 0);
            PresentBlit(mSampleCount > 1 ? mResolveTarget : mSceneColour);
        } else {
            SetRenderTargets(kTargetMainWindow, -1, 0);
            PresentBlit(mBloomResult);
        }
        // Replaces what the passes left on the first three stages. Direct3D does not let a texture
        // be read and drawn to at once, and the next BeginFrame makes the scene colour a target
        // again.
        for (int stage = 0; stage < 3; ++stage) {
            BindTextureAt(stage, 0);
            if (stage == 0) SetBlendMode(-1);
        }
        BindGeometry(0, 0);
    }
    GpuProfiler& profiler = GpuProfiler::Get();
    // An end asked for meanwhile: nothing more waits on the display before what is owed is saved
    // (ProgramEnd.h), so the frame is not shown.
    const bool show = !ProgramEnd_Asked();
    switch (target) {
    case 1: {
        profiler.EndSection("target1");
        profiler.EndFrame();
        if (!show) break;
        // The frame pacing's wait comes between the present and the messages' pump.
        const int64_t beforeSwap = FrameTiming_NowUs();
        Present();
        FramePacing_MainPresented(mMainWindow, beforeSwap);
        break;
    }
    case 2:
        profiler.EndSection("target2");
        profiler.EndFrame();
        if (show) PresentChain(mSecondSwapChain.Get(), static_cast<uint32_t>(gSecondSyncInterval));
        break;
    case 3:
        profiler.EndSection("target3");
        profiler.EndFrame();
        if (show) PresentThird();
        break;
    default:
        break;
    }
    // Pumped even when the frame was not shown, though PumpMessages itself takes nothing once an
    // end was asked for.
    if (pump) PumpMessages();
    return 1;
}

// Ends a pass that presents no frame: the pacing is told so, and the messages are pumped after it,
// in the same order as in EndFrame.
int32_t LumenorRenderer::EndQuietPass() {
    FramePacing_MainQuiet();
    return PumpMessages();
}

// Returns how many messages were dispatched; 0 means an empty queue or an end already asked for.
int32_t LumenorRenderer::PumpMessages() {
    int32_t pumped = 0;
    HostMessage msg{};
    // The window system's news waits on the display: none is taken once an end was asked for (a
    // message may ask for it), and the pass goes on to the end.
    while (!ProgramEnd_Asked() && Host_PeekMessage(&msg, 1)) {
        Host_TranslateMessage(&msg);
        Host_DispatchMessage(&msg);
        ++pumped;
    }
    return pumped;
}

void LumenorRenderer::Render() {
    LumenorRenderer* r = Instance();
    if (r->BeginFrame(1) == 1) {
        for (float& c : r->mCurrentColour) c = 1.0f;
        r->DrawQuad(0, 0, 300, 300);
        for (float& c : r->mCurrentColour) c = 1.0f;
        r->DrawTexturedRect({0, 700, 100, 200, 200, 0, 0, 1, 1});
    }
    // Runs even if BeginFrame returned 0, so the window's messages are still handled while nothing
    // can be drawn.
    r->EndFrame(1, 1);
}

// ---- Texture slots ----

int32_t LumenorRenderer::AllocTextureSlot() {
    if (mFreeSlots.empty()) {
        mTextures.emplace_back();
        mViews.emplace_back();
        mSamplers.emplace_back();
        mSlots.push_back(TextureSlot{});
        return static_cast<int32_t>(mSlots.size() - 1);
    }
    const int32_t h = *mFreeSlots.begin();
    mFreeSlots.erase(mFreeSlots.begin());
    const size_t i = static_cast<size_t>(h);
    // Clears anything still held at the reused index, so the new owner does not inherit the former
    // texture or its settings.
    mTextures[i] = nullptr;
    mViews[i] = nullptr;
    mSamplers[i] = nullptr;
    mSlots[i] = TextureSlot{};
    return h;
}

// Reads a slot field by number. Word 9 has no field and reads as 0, as do unknown words and
// handles out of range.
int32_t LumenorRenderer::GetSlotWord(int32_t handle, int32_t word) const {
    if (handle < 0 || handle >= SlotCount()) return 0;
    const TextureSlot& s = mSlots[static_cast<size_t>(handle)];
    const int32_t words[14] = {s.first, s.width,        s.height,        s.formatCode, s.wrapU,
                               s.wrapV, s.minification, s.magnification, s.levelCount, 0,
                               s.flags, s.rtvIndex,     s.dsvIndex,      s.mipMark};
    return word >= 0 && word < 14 ? words[word] : 0;
}

void LumenorRenderer::SetSlotWord(int32_t handle, int32_t word, int32_t value) {
    if (handle < 0 || handle >= SlotCount()) return;
    TextureSlot& s = mSlots[static_cast<size_t>(handle)];
    // Must list the fields in the same order as GetSlotWord. The null at word 9 makes a write
    // there do nothing.
    int32_t* words[14] = {&s.first, &s.width,        &s.height,        &s.formatCode, &s.wrapU,
                          &s.wrapV, &s.minification, &s.magnification, &s.levelCount, nullptr,
                          &s.flags, &s.rtvIndex,     &s.dsvIndex,      &s.mipMark};
    if (word >= 0 && word < 14 && words[word]) *words[word] = value;
}

void LumenorRenderer::SetSlotData(int32_t handle, const void* level0) {
    if (handle < 0 || handle >= SlotCount()) return;
    // Only the pointer is stored. The pixels must stay alive until CreateTexture has read them.
    mSlots[static_cast<size_t>(handle)].level0 = level0;
}

// Turns a slot's record into a texture, view and sampler. Without a device or with a bad handle
// nothing happens; a layout that cannot be computed is reported and leaves the slot's existing
// objects alone.
void LumenorRenderer::CreateTexture(int32_t handle) {
    if (handle < 0 || handle >= SlotCount() || !mDevice) return;
    const TextureSlot rec = mSlots[static_cast<size_t>(handle)];
    // The data is read exactly as the layout says; the texture loader checked it against the same.
    TextureDataLayout layout{};
    if (!TextureDataLayout_Compute(rec.formatCode, rec.width, rec.height, rec.levelCount, rec.flags, 0,
                                   &layout, nullptr)) {
        ReportRendererError();
        return;
    }
    const int32_t format = layout.format;
    const int32_t faces = layout.faces;
    const int32_t width = layout.width;
    const int32_t height = layout.height;
    int32_t levels = layout.levels;
    // Built levels: only face 0 gets them, and only formats with a box filter; they stop at 1 x 1.
    const bool build = rec.mipMark < 0 && lumenor_renderer::BuildsLevels(format);
    if (build)
        levels = std::min({-rec.mipMark, kTextureMaxLevels,
                           TextureChainLength(static_cast<uint32_t>(width), static_cast<uint32_t>(height))});

    std::vector<GpuSubresourceData> init(static_cast<size_t>(levels * faces),
                                         GpuSubresourceData{nullptr, 0, 0});
    // Owns the built levels. init holds plain pointers into these blocks, so the vector must live
    // until CreateTexture2D has been called.
    std::vector<std::unique_ptr<uint8_t[]>> built;
    const bool hasData = rec.level0 != nullptr;
    if (hasData) {
        const uint8_t* base = static_cast<const uint8_t*>(rec.level0);
        for (int32_t l = 0; l < std::min(levels, layout.levels); ++l)
            for (int32_t f = 0; f < faces; ++f)
                init[static_cast<size_t>(f * levels + l)] = {
                    base + layout.levelOffset[l] + static_cast<uint64_t>(f) * layout.levelBytes[l],
                    layout.levelRowBytes[l], layout.levelBytes[l]};
        // Each level is made from the one just above it, so the order matters. Built levels
        // replace entries the first loop took from the data.
        for (int32_t l = 1; build && l < levels; ++l) {
            const int32_t w = std::max(width >> l, 1), h = std::max(height >> l, 1);
            const int32_t aw = std::max(width >> (l - 1), 1), ah = std::max(height >> (l - 1), 1);
            uint64_t total = 0, row = 0;
            SurfaceSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h), format, &total, &row, nullptr);
            std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(total)]);
            const auto* above = static_cast<const uint8_t*>(init[static_cast<size_t>(l - 1)].data);
            lumenor_renderer::BuildLevel(format, above, aw, ah, w, h, block.get());
            init[static_cast<size_t>(l)] = {block.get(), static_cast<uint32_t>(row),
                                            static_cast<uint32_t>(total)};
            built.push_back(std::move(block));
        }
    }

    const bool dynamic = (rec.flags & kTextureFlagDynamic) != 0;
    GpuTextureDesc td{static_cast<uint32_t>(width),
                      static_cast<uint32_t>(height),
                      static_cast<uint32_t>(levels),
                      static_cast<uint32_t>(faces),
                      format,
                      1,
                      0,
                      dynamic ? kGpuUsageDynamic : kGpuUsageDefault,
                      kGpuBindShaderResource,
                      dynamic ? kGpuCpuAccessWrite : 0u,
                      faces > 1 ? kGpuMiscTextureCube : 0u};
    GpuRef<GpuTexture2D> tex;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuSamplerState> sampler;
    // Without data the texture is created with undefined contents. A failure leaves tex and view
    // null, and the slot is still given those nulls below.
    if (mDevice->CreateTexture2D(td, hasData ? init.data() : nullptr, tex.Put()) < 0) {
        ReportRendererError();
    } else {
        GpuShaderResourceViewDesc vd{format, faces > 1 ? kGpuViewTextureCube : kGpuViewTexture2D, 0,
                                     static_cast<uint32_t>(levels)};
        if (mDevice->CreateShaderResourceView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    }
    GpuSamplerDesc sd{};
    // A minification code of 16 selects point sampling, and any other code anisotropic filtering.
    // A wrap code of 1 repeats the image; others clamp to its edge.
    sd.filter = rec.minification == 16 ? kGpuFilterPoint : kGpuFilterAnisotropic;
    sd.addressU = rec.wrapU == 1 ? kGpuAddressWrap : kGpuAddressClamp;
    sd.addressV = rec.wrapV == 1 ? kGpuAddressWrap : kGpuAddressClamp;
    sd.addressW = kGpuAddressWrap;
    sd.mipLodBias = 0.0f;
    sd.maxAnisotropy = static_cast<uint32_t>(mAnisotropy);
    sd.comparison = kGpuCompareNever;
    sd.minLod = 0.0f;
    // No upper limit, so the sampler can reach however many levels the view has.
    sd.maxLod = FLT_MAX;
    if (mDevice->CreateSamplerState(sd, sampler.Put()) < 0) ReportRendererError();
    const size_t i = static_cast<size_t>(handle);
    mSamplers[i] = sampler;
    mViews[i] = view;
    mTextures[i] = tex;
}

void LumenorRenderer::CreateCheckerTexture(const uint8_t* pixels) {
    if (!mDevice) return;
    const int32_t format = TextureFormatToDxgi(0);
    int32_t total = 0, row = 0;
    GetSurfaceInfo(256, 256, format, &total, &row, nullptr);
    const GpuTextureDesc td{256, 256, 1, 1, format, 1, 0, kGpuUsageDefault, kGpuBindShaderResource, 0, 0};
    const GpuSubresourceData init{pixels, static_cast<uint32_t>(row), static_cast<uint32_t>(total)};
    GpuRef<GpuTexture2D> tex;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuSamplerState> sampler;
    if (mDevice->CreateTexture2D(td, &init, tex.Put()) < 0) {
        ReportRendererError();
    } else {
        const GpuShaderResourceViewDesc vd{format, kGpuViewTexture2D, 0, 1};
        if (mDevice->CreateShaderResourceView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    }
    GpuSamplerDesc sd{};
    sd.filter = kGpuFilterLinear;
    sd.addressU = sd.addressV = sd.addressW = kGpuAddressClamp;
    sd.comparison = kGpuCompareNever;
    sd.maxLod = FLT_MAX;
    if (mDevice->CreateSamplerState(sd, sampler.Put()) < 0) ReportRendererError();
    // Asked before AllocTextureSlot, which may take the last free handle and so change the answer.
    const bool appended = mFreeSlots.empty();
    const int32_t h = AllocTextureSlot();
    const size_t i = static_cast<size_t>(h);
    if (appended) {
        mSlots[i].width = 256;
        mSlots[i].height = 256;
    }
    mTextures[i] = tex;
    mViews[i] = view;
    mSamplers[i] = sampler;
}

void LumenorRenderer::ReleaseTexture(int32_t handle) {
    if (handle < 0 || handle >= SlotCount()) return;
    const size_t i = static_cast<size_t>(handle);
    // The view marks a slot as filled. A second release of the same handle finds none and stops,
    // so a later owner's record is not reset while the slot is still empty.
    if (!mViews[i]) return;
    mTextures[i] = nullptr;
    mViews[i] = nullptr;
    mSamplers[i] = nullptr;
    mFreeSlots.insert(handle);
    mSlots[i] = TextureSlot{};
}

// While an environment capture runs, the one replaced handle is answered with the environment
// cube; every other handle passes through.
int32_t LumenorRenderer::SubstituteTexture(int32_t handle) const {
    if (mEnvCapture && handle == mEnvReplacedHandle) return mEnvCubeHandle;
    return handle;
}

void LumenorRenderer::BindTextureAt(int32_t stage, int32_t handle) {
    if (!mContext || stage < 0) return;
    const int32_t h = SubstituteTexture(handle);
    const bool valid = h >= 0 && h < SlotCount();
    const uint32_t s = static_cast<uint32_t>(stage);
    // A handle out of range unbinds the stage by setting null, so a texture from an earlier draw
    // does not linger there.
    mContext->PSSetSampler(s, valid ? mSamplers[static_cast<size_t>(h)].Get() : nullptr);
    mContext->PSSetShaderResource(s, valid ? mViews[static_cast<size_t>(h)].Get() : nullptr);
}

void LumenorRenderer::SetStageTexture(int32_t stage, int32_t handle, int32_t flags) {
    BindTextureAt(stage, handle);
    // Only stage 0 decides the blend mode. Flags of -1 mean leave it alone and must be tested
    // first, because -1 has bit 4 set too; flags of 6 give mode 5, and flags of 2 give -1.
    if (stage == 0 && flags != -1) SetBlendMode((flags & 4) ? 5 : -1);
}
