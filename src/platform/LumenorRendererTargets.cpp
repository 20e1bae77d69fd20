// Render targets: creation, binding (with the special ids of the windows), the viewport and 2D
// projection that follow, multisample resolve, and the full-target and letterboxed quads.

#include "platform/LumenorRenderer.h"

#include "host/DebugOutput.h"
#include "platform/RenderQuality.h"
#include "platform/RendererApi.h"

#include <cfloat>
#include <cstring>

namespace {

// Creates colour and depth render targets as texture slots, binds them or a window's buffers, and
// draws images over a whole target or letterboxed. A slot's handle indexes mSlots, mTextures,
// mViews and mSamplers alike, while rtvIndex or dsvIndex gives the first of its entries in
// mTargetViews or mDepthViews, so a cube owns six consecutive views. SetRenderTargets turns
// handles into views and records both in the mBound fields. The projection, size, scaling and
// clear helpers work from that record, so a target has to be bound before they are called.
const float kOpaqueBlack[4] = {0, 0, 0, 1};

} // namespace

// A kind of 1 makes a cube map, -1 a half-float flat texture and other values an 8-bit flat one.
// Without a device the slot is still filled in and its handle returned, but no view joins
// mTargetViews.
int32_t LumenorRenderer::CreateColourTarget(int32_t width, int32_t height, int32_t kind, int32_t samples) {
    const int32_t format = kind == -1 ? kGpuFormatRGBA16Float : kGpuFormatRGBA8Unorm;
    uint32_t quality = 0;
    if (mDevice) {
        uint32_t levels = 0;
        mDevice->CheckMultisampleQualityLevels(format, static_cast<uint32_t>(samples > 0 ? samples : 1),
                                               &levels);
        const int64_t q = mDisplayStore.GetValue("MSAAQ");
        // Valid qualities run from 0 to levels - 1, and the stored setting is a percentage of that
        // range: with 5 levels, 50 gives 4 * 50 / 100 = 2 and 100 gives 4, the highest allowed.
        // Zero levels means the format and sample count are not supported together, so quality
        // stays 0 and the subtraction is skipped.
        if (levels > 0) quality = static_cast<uint32_t>((static_cast<int64_t>(levels) - 1) * q / 100);
    }
    const int32_t h = AllocTextureSlot();
    TextureSlot& rec = mSlots[static_cast<size_t>(h)];
    rec.first = kind != 0 ? 1 : 0;
    rec.width = width;
    rec.height = height;
    // ResolveTarget reads this code back to choose the resolve format, so it has to change
    // together with the format picked at the top.
    rec.formatCode = kind == -1 ? 0x8033 : 0x1401;
    rec.wrapU = rec.wrapV = 2;
    rec.minification = rec.magnification = 8;
    rec.levelCount = kind == 1 ? 5 : 0;
    rec.level0 = nullptr;
    rec.flags = 0;
    // The list's present size is the index the first view will get. It has to be read before the
    // views are appended, and no other target may append in between.
    rec.rtvIndex = static_cast<int32_t>(mTargetViews.size());
    rec.dsvIndex = -1;
    rec.mipMark = 0;
    if (!mDevice) return h;

    GpuRef<GpuTexture2D> tex;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuSamplerState> sampler;
    const uint32_t w = static_cast<uint32_t>(width > 0 ? width : 1),
                   hh = static_cast<uint32_t>(height > 0 ? height : 1);
    if (kind == 1) {
        // Cube faces are square, so the width serves for both sides and the height is ignored. The
        // two sixes are mip levels and faces; six levels need a side of at least 32 (32, 16, 8, 4,
        // 2, 1).
        const GpuTextureDesc td{w,
                                w,
                                6,
                                6,
                                kGpuFormatRGBA8Unorm,
                                1,
                                0,
                                kGpuUsageDefault,
                                kGpuBindShaderResource | kGpuBindRenderTarget,
                                0,
                                kGpuMiscTextureCube | kGpuMiscGenerateMips};
        if (mDevice->CreateTexture2D(td, nullptr, tex.Put()) < 0) ReportRendererError();
        const GpuShaderResourceViewDesc vd{kGpuFormatRGBA8Unorm, kGpuViewTextureCube, 0, 6};
        if (tex && mDevice->CreateShaderResourceView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    } else {
        const uint32_t s = static_cast<uint32_t>(samples > 0 ? samples : 1);
        const GpuTextureDesc td{
            w, hh, 1, 1, format, s, quality, kGpuUsageDefault, kGpuBindShaderResource | kGpuBindRenderTarget,
            0, 0};
        if (mDevice->CreateTexture2D(td, nullptr, tex.Put()) < 0) ReportRendererError();
        const GpuShaderResourceViewDesc vd{format, s != 1 ? kGpuViewTexture2DMS : kGpuViewTexture2D, 0, 1};
        if (tex && mDevice->CreateShaderResourceView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    }
    GpuSamplerDesc sd{};
    sd.filter = rec.minification == 16 ? kGpuFilterPoint : kGpuFilterAnisotropic;
    sd.maxAnisotropy = static_cast<uint32_t>(Anisotropy());
    sd.addressU = sd.addressV = sd.addressW = kGpuAddressClamp;
    sd.comparison = kGpuCompareNever;
    sd.maxLod = FLT_MAX;
    if (mDevice->CreateSamplerState(sd, sampler.Put()) < 0) ReportRendererError();

    if (kind == 1) {
        for (uint32_t f = 0; f < 6; ++f) {
            GpuRef<GpuRenderTargetView> rtv;
            // Rendering reaches the cube as a 2D array, with f choosing the single face this view
            // covers at mip level 0.
            const GpuTargetViewDesc rd{kGpuFormatRGBA8Unorm, kGpuViewTexture2DArray, 0, f, 1};
            if (!tex || mDevice->CreateRenderTargetView(tex.Get(), &rd, rtv.Put()) < 0) ReportRendererError();
            // This binds on the context directly and leaves the mBound fields alone, so the last
            // face stays bound there until SetRenderTargets or another bind replaces it.
            if (rtv && mContext) {
                // Each face starts white.
                mContext->OMSetRenderTargets(rtv.Get(), nullptr);
                const float white[4] = {1, 1, 1, 1};
                mContext->ClearRenderTargetView(rtv.Get(), white);
            }
            // A null view is appended too, which keeps each face at rtvIndex + f and the indices
            // of later targets correct.
            mTargetViews.push_back(rtv);
        }
    } else {
        GpuRef<GpuRenderTargetView> rtv;
        const GpuTargetViewDesc rd{format, samples != 1 ? kGpuViewTexture2DMS : kGpuViewTexture2D, 0, 0, 1};
        if (!tex || mDevice->CreateRenderTargetView(tex.Get(), &rd, rtv.Put()) < 0) ReportRendererError();
        mTargetViews.push_back(rtv);
    }
    const size_t i = static_cast<size_t>(h);
    mTextures[i] = tex;
    mViews[i] = view;
    mSamplers[i] = sampler;
    return h;
}

// Any nonzero kind makes a cube with one depth view per face. As with colour targets, a missing
// device still yields a filled slot and a handle, with nothing added to mDepthViews.
int32_t LumenorRenderer::CreateDepthTarget(int32_t width, int32_t height, int32_t kind, int32_t samples) {
    const int32_t h = AllocTextureSlot();
    TextureSlot& rec = mSlots[static_cast<size_t>(h)];
    rec.first = kind != 0 ? 1 : 0;
    rec.width = width;
    rec.height = height;
    rec.formatCode = 0x1401;
    rec.wrapU = rec.wrapV = 2;
    rec.minification = rec.magnification = 8;
    rec.levelCount = 0;
    rec.level0 = nullptr;
    rec.flags = 0;
    rec.rtvIndex = -1;
    rec.dsvIndex = static_cast<int32_t>(mDepthViews.size());
    rec.mipMark = 0;
    if (!mDevice) return h;

    const bool cube = kind != 0;
    const uint32_t s = static_cast<uint32_t>(samples > 0 ? samples : 1);
    const uint32_t w = static_cast<uint32_t>(width > 0 ? width : 1),
                   hh = static_cast<uint32_t>(height > 0 ? height : 1);
    GpuRef<GpuTexture2D> tex;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuSamplerState> sampler;
    // The typeless format lets one texture be seen in two ways: as D32Float by the depth views
    // that write it and as R32Float by the shader view that samples it. A cube takes its width for
    // both sides and ignores the sample count.
    const GpuTextureDesc td{w,
                            cube ? w : hh,
                            1,
                            cube ? 6u : 1u,
                            kGpuFormatR32Typeless,
                            cube ? 1u : s,
                            0,
                            kGpuUsageDefault,
                            kGpuBindDepthStencil | kGpuBindShaderResource,
                            0,
                            cube ? kGpuMiscTextureCube : 0u};
    if (mDevice->CreateTexture2D(td, nullptr, tex.Put()) < 0) ReportRendererError();
    const GpuShaderResourceViewDesc vd{
        kGpuFormatR32Float, cube ? kGpuViewTextureCube : (s > 1 ? kGpuViewTexture2DMS : kGpuViewTexture2D), 0,
        1};
    if (tex && mDevice->CreateShaderResourceView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    GpuSamplerDesc sd{};
    sd.filter = kGpuFilterAnisotropic;
    sd.maxAnisotropy = static_cast<uint32_t>(Anisotropy());
    sd.addressU = sd.addressV = sd.addressW = kGpuAddressClamp;
    sd.comparison = kGpuCompareNever;
    sd.maxLod = FLT_MAX;
    if (mDevice->CreateSamplerState(sd, sampler.Put()) < 0) ReportRendererError();
    const uint32_t faces = cube ? 6 : 1;
    // Views are appended in face order because SetRenderTargets finds one by adding the face
    // number to dsvIndex.
    for (uint32_t f = 0; f < faces; ++f) {
        GpuRef<GpuDepthStencilView> dsv;
        const GpuTargetViewDesc dd{
            kGpuFormatD32Float,
            cube ? kGpuViewTexture2DArray : (s > 1 ? kGpuViewTexture2DMS : kGpuViewTexture2D), 0, f, 1};
        if (!tex || mDevice->CreateDepthStencilView(tex.Get(), &dd, dsv.Put()) < 0) ReportRendererError();
        mDepthViews.push_back(dsv);
    }
    const size_t i = static_cast<size_t>(h);
    mTextures[i] = tex;
    mViews[i] = view;
    mSamplers[i] = sampler;
    return h;
}

void LumenorRenderer::SetViewport(float width, float height) {
    if (mContext) mContext->RSSetViewport({0, 0, width, height, 0.0f, 1.0f});
}

// For slot targets, face is an offset into the view lists. For the main window with depth it is a
// switch instead: zero or more clears the picture to black, a negative value keeps it. Of all the
// branches, only the second window's clears depth; elsewhere the caller has to do it.
void LumenorRenderer::SetRenderTargets(int32_t colour, int32_t depth, int32_t face) {
    if (!mContext) {
        // With no context the requested handles are still recorded, but the views are -1, so the
        // size helpers answer with the swap chain's size.
        mBoundView = -1;
        mBoundColour = colour;
        mBoundDepthView = -1;
        mBoundDepth = depth;
        return;
    }
    mContext->PSSetShader(nullptr);
    mContext->VSSetShader(nullptr);
    BindTextureAt(3, mEnvCubeHandle);
    // The main window's back buffer.
    const float ww = static_cast<float>(mSwapChainWidth), wh = static_cast<float>(mSwapChainHeight);
    if (colour == kTargetMainWindow && depth == -1) {
        SetViewport(ww, wh);
        mBoundView = mBoundColour = mBoundDepthView = mBoundDepth = -1;
        mContext->OMSetRenderTargets(mMainRtv.Get(), mMainDsv.Get());
        if (face >= 0 && mMainRtv) mContext->ClearRenderTargetView(mMainRtv.Get(), kOpaqueBlack);
    } else if (colour == kTargetMainWindowNoDepth) {
        SetViewport(ww, wh);
        // Like -1, this value is below zero, so Update2DProjection and BoundTargetPixels use the
        // swap chain's size instead of looking up a slot.
        mBoundView = mBoundColour = -2;
        mBoundDepthView = mBoundDepth = -1;
        mContext->OMSetRenderTargets(mMainRtv.Get(), nullptr);
        if (mMainRtv) mContext->ClearRenderTargetView(mMainRtv.Get(), kOpaqueBlack);
    } else if (colour == kTargetSecondWindow) {
        SetViewport(static_cast<float>(mSecondW), static_cast<float>(mSecondH));
        mBoundView = mBoundColour = -2;
        mBoundDepthView = mBoundDepth = -1;
        mContext->OMSetRenderTargets(mSecondRtv.Get(), mSecondDsv.Get());
        if (mSecondRtv) mContext->ClearRenderTargetView(mSecondRtv.Get(), kOpaqueBlack);
        if (mSecondDsv) mContext->ClearDepthStencilView(mSecondDsv.Get(), kGpuClearDepth, 0.0f, 0);
    } else if (colour == kTargetThirdWindow) {
        SetViewport(static_cast<float>(mThirdW), static_cast<float>(mThirdH));
        mBoundView = mBoundColour = -2;
        mBoundDepthView = mBoundDepth = -1;
        mContext->OMSetRenderTargets(mThirdRtv.Get(), nullptr);
        if (mThirdRtv) mContext->ClearRenderTargetView(mThirdRtv.Get(), kOpaqueBlack);
    } else {
        int32_t view = -1, depthView = -1;
        if (colour >= 0 && colour < SlotCount()) {
            const int32_t first = mSlots[static_cast<size_t>(colour)].rtvIndex;
            // A cube whose first view is 4 gives view 6 for face 2. The face must be 0 for a flat
            // target and 0 to 5 for a cube, as a larger one would reach into the views of the next
            // target.
            view = first >= 0 ? first + face : -1;
        }
        if (depth >= 0 && depth < SlotCount()) {
            const int32_t first = mSlots[static_cast<size_t>(depth)].dsvIndex;
            depthView = first >= 0 ? first + face : -1;
        }
        // Indices outside the view lists bind nothing.
        if (view >= static_cast<int32_t>(mTargetViews.size())) view = -1;
        if (depthView >= static_cast<int32_t>(mDepthViews.size())) depthView = -1;
        // The context is only given targets when there is a colour view; a depth handle alone does
        // not get bound. The viewport uses the slot's real pixel size, not its layout size.
        if (view >= 0) {
            const TextureSlot& rec = mSlots[static_cast<size_t>(colour)];
            SetViewport(static_cast<float>(rec.width), static_cast<float>(rec.height));
            GpuRenderTargetView* rtv = mTargetViews[static_cast<size_t>(view)].Get();
            mContext->OMSetRenderTargets(
                rtv, depthView >= 0 ? mDepthViews[static_cast<size_t>(depthView)].Get() : nullptr);
            if (rtv) mContext->ClearRenderTargetView(rtv, kOpaqueBlack);
        }
        mBoundView = view;
        mBoundColour = colour;
        mBoundDepthView = depthView;
        mBoundDepth = depth;
    }
    // This has to come last, since it reads the mBoundView and mBoundColour just set.
    Update2DProjection();
}

void LumenorRenderer::Update2DProjection() {
    float w = static_cast<float>(mSwapChainWidth), h = static_cast<float>(mSwapChainHeight);
    if (mBoundView >= 0 && mBoundColour >= 0 && mBoundColour < SlotCount()) {
        const TextureSlot& slot = mSlots[static_cast<size_t>(mBoundColour)];
        // A nonzero layout size replaces the pixel size, so 2D drawing can keep its own units
        // while the viewport stretches them. With a layout 1280 wide on a target of 1920 pixels, x
        // = 640 lands on pixel 960.
        w = static_cast<float>(slot.layoutWidth ? slot.layoutWidth : slot.width);
        h = static_cast<float>(slot.layoutHeight ? slot.layoutHeight : slot.height);
    }
    OrthoOffCenterRHTransposed(w, h, mBlock2D.projection);
}

// Reports real pixels and ignores the layout size that Update2DProjection prefers. Either pointer
// may be null.
void LumenorRenderer::BoundTargetPixels(int32_t* width, int32_t* height) const {
    int32_t w = mSwapChainWidth, h = mSwapChainHeight;
    if (mBoundView >= 0 && mBoundColour >= 0 && mBoundColour < SlotCount()) {
        w = mSlots[static_cast<size_t>(mBoundColour)].width;
        h = mSlots[static_cast<size_t>(mBoundColour)].height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Converts a rectangle in place from the bound slot's layout units to its pixels. The values stay
// as they are when no slot view is bound or when either layout dimension is zero, which also keeps
// the divisions below from dividing by zero. Null pointers are skipped.
void LumenorRenderer::LayoutToPixels(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    if (mBoundView < 0 || mBoundColour < 0 || mBoundColour >= SlotCount()) return;
    const TextureSlot& slot = mSlots[static_cast<size_t>(mBoundColour)];
    if (!slot.layoutWidth || !slot.layoutHeight) return;
    auto scale = [](int32_t* v, int32_t pixels, int32_t layout) {
        // The product is taken in 64 bits so that large coordinates cannot overflow, and the
        // division drops the fraction: 101 * 1920 / 1280 is 151.5 and becomes 151.
        if (v) *v = static_cast<int32_t>(static_cast<int64_t>(*v) * pixels / layout);
    };
    scale(left, slot.width, slot.layoutWidth);
    scale(right, slot.width, slot.layoutWidth);
    scale(top, slot.height, slot.layoutHeight);
    scale(bottom, slot.height, slot.layoutHeight);
}

// Resolves subresource 0 only, so further mip levels or cube faces are not touched. Bad handles
// and slots without a texture are ignored.
void LumenorRenderer::ResolveTarget(int32_t destination, int32_t source) {
    if (!mContext || destination < 0 || destination >= SlotCount() || source < 0 || source >= SlotCount())
        return;
    GpuTexture2D* d = mTextures[static_cast<size_t>(destination)].Get();
    GpuTexture2D* s = mTextures[static_cast<size_t>(source)].Get();
    if (!d || !s) return;
    // Only the destination's code is consulted, so the source has to have been created with the
    // same format.
    const int32_t format = mSlots[static_cast<size_t>(destination)].formatCode == 0x1401
                               ? kGpuFormatRGBA8Unorm
                               : kGpuFormatRGBA16Float;
    mContext->ResolveSubresource(d, 0, s, 0, format);
}

void LumenorRenderer::ClearCurrentTarget() {
    if (!mContext) return;
    // A negative view index, as recorded for the windows, selects the main window's view. Depth is
    // left alone.
    GpuRenderTargetView* v = mBoundView >= 0 && mBoundView < static_cast<int32_t>(mTargetViews.size())
                                 ? mTargetViews[static_cast<size_t>(mBoundView)].Get()
                                 : mMainRtv.Get();
    if (v) mContext->ClearRenderTargetView(v, kOpaqueBlack);
}

void LumenorRenderer::DrawTargetQuad(int32_t texture, int32_t pixelSlot) {
    const float W = static_cast<float>(Renderer_GetTargetWidth());
    const float H = static_cast<float>(Renderer_GetTargetHeight());
    // Each vertex holds x, y, z, w, then u and v, then four values left at 1. The corners go left
    // to right along y = 0, then along y = H, the same order PresentBlit uses.
    const ScreenVertex v[4] = {{0, 0, 0, 1, 0, 0, 1, 1, 1, 1},
                               {W, 0, 0, 1, 1, 0, 1, 1, 1, 1},
                               {0, H, 0, 1, 0, 1, 1, 1, 1, 1},
                               {W, H, 0, 1, 1, 1, 1, 1, 1, 1}};
    BindBlendStateDirect(0);
    DrawTexturedQuad(texture, v, 0, pixelSlot);
}

namespace {

// The render size's picture letterboxed in a W x H area.
void LetterboxedPicture(float rw, float rh, float W, float H, float* x, float* y, float* w, float* h) {
    // The render height must not be zero here, nor the render width where it divides below.
    const float a = rw / rh;
    float pw, ph, px, py;
    // H * a is the width the picture would need at full height. For 1920 x 1080 in 1280 x 1024
    // that is about 1820, too wide, so the width is fixed at 1280, the height becomes 720 and py
    // is (1024 - 720) / 2 = 152.
    if (H * a > W) {
        pw = W;
        ph = (rh / rw) * W;
        px = 0;
        py = (H - ph) / 2;
    } else {
        // There is room at full height, so the spare width is split between the sides: 1920 x 1080
        // in 2560 x 1080 stays 1920 wide with px = 320.
        pw = H * a;
        ph = H;
        px = (W - pw) / 2;
        py = 0;
    }
    if (x) *x = px;
    if (y) *y = py;
    if (w) *w = pw;
    if (h) *h = ph;
}

} // namespace

// Measured in window coordinates, which is what WindowToRender needs for its points.
void LumenorRenderer::PictureRect(float* x, float* y, float* w, float* h) const {
    LetterboxedPicture(static_cast<float>(RenderWidth()), static_cast<float>(RenderHeight()),
                       static_cast<float>(mWindowWidth), static_cast<float>(mWindowHeight), x, y, w, h);
}

// The same fit measured in swap chain pixels, for drawing. The two rectangles differ whenever the
// window and its buffer differ in size, so they must not be exchanged.
void LumenorRenderer::BufferPictureRect(float* x, float* y, float* w, float* h) const {
    LetterboxedPicture(static_cast<float>(RenderWidth()), static_cast<float>(RenderHeight()),
                       static_cast<float>(mSwapChainWidth), static_cast<float>(mSwapChainHeight), x, y, w, h);
}

// Both pointers carry the wanted size in and receive the result, so neither may be null.
void LumenorRenderer::FitMainBuffer(int32_t* width, int32_t* height) const {
    MainBufferSize(*width, *height, mRenderWidth, mRenderHeight, mPixelWidth, mPixelHeight, width, height);
}

// The rectangle is in back buffer pixels, so the main window should be bound first. Only the
// picture is drawn; the bars around it keep what the buffer already holds.
void LumenorRenderer::PresentBlit(int32_t texture) {
    float x, y, w, h;
    BufferPictureRect(&x, &y, &w, &h);
    const ScreenVertex v[4] = {{x, y, 0, 1, 0, 0, 1, 1, 1, 1},
                               {x + w, y, 0, 1, 1, 0, 1, 1, 1, 1},
                               {x, y + h, 0, 1, 0, 1, 1, 1, 1, 1},
                               {x + w, y + h, 0, 1, 1, 1, 1, 1, 1, 1}};
    BindBlendStateDirect(0);
    DrawTexturedQuad(texture, v, 0, 9, true);
}

// Undoes the letterboxing. With a 1920 x 1080 render size in a 1280 x 1024 window, y = 512 becomes
// (512 - 152) / 720 * 1080 = 540. Nothing is clamped: y = 100 lies in the upper bar and gives -78,
// so callers have to expect values outside the render size.
void LumenorRenderer::WindowToRender(int32_t* x, int32_t* y) const {
    float px, py, pw, ph;
    PictureRect(&px, &py, &pw, &ph);
    // A window without area gives a picture of zero size; the coordinate is then left unchanged
    // instead of being divided by zero. Each axis is tested separately, and its pointer may be
    // null.
    if (x && pw != 0.0f)
        *x = static_cast<int32_t>(((static_cast<float>(*x) - px) / pw) * static_cast<float>(RenderWidth()));
    if (y && ph != 0.0f)
        *y = static_cast<int32_t>(((static_cast<float>(*y) - py) / ph) * static_cast<float>(RenderHeight()));
}
