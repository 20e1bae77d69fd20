#pragma once

#include <cstddef>
#include <cstdint>

// The GPU layer the renderer draws through: a device that creates buffers, textures, views,
// samplers, pipeline states, input layouts, shaders, queries and swap chains, and an immediate
// context that binds them and draws. It is shaped after the calls the renderer makes and keeps
// their semantics (dynamic buffers mapped with discard or no-overwrite, one texture and one
// sampler per pixel register, constant buffers per stage and slot, reversed-depth friendly
// depth states, multisample resolve, timestamp queries, per-window presents).
//
// Two backends implement it: OpenGL 4.5 core (through libepoxy, one SDL GL context per device)
// and a recording null backend for unit tests (host/GpuNull.h).
//
// Conventions every backend keeps:
// - Results: 0 success, 1 "not yet" (query data pending), negative failure (kGpuErr*).
// - Objects are counted: creation hands out one reference; GpuRef<T> holds one and releases it.
//   Views hold their texture; a swap chain holds its back buffer.
// - Window coordinates have their origin at the top left of the target (viewports, scissor
//   rectangles, pixel positions in pixel shaders), and clip-space depth runs 0 to 1.
// - Texture memory rows run top to bottom: row 0 of level 0 is texture coordinate v = 0.
// - Shader "code" is GLSL source text (#version 450 core). Vertex shaders read their inputs at
//   layout locations 0, 1, ... in the order of the input layout's elements and pass varyings at
//   fixed locations (0 TEXCOORD0, 1 COLOR, 2.. TEXCOORD1..); vertex constant buffer slot i is
//   uniform block binding i, pixel constant buffer slot i is binding kGpuPixelCBufferBase + i;
//   pixel texture register n is texture unit n (with sampler n).

struct HostWindow;

using GpuResult = int32_t;
constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuFalse = 1; // query data not ready yet
constexpr GpuResult kGpuErrFail = int32_t(0x80004005);
constexpr GpuResult kGpuErrPointer = int32_t(0x80004003);
constexpr GpuResult kGpuErrInvalidArg = int32_t(0x80070057);
constexpr GpuResult kGpuErrOutOfMemory = int32_t(0x8007000E);
constexpr GpuResult kGpuErrUnsupported = int32_t(0x887A0004);
constexpr GpuResult kGpuErrDeviceRemoved = int32_t(0x887A0005);
inline bool GpuFailed(GpuResult r) {
    return r < 0;
}

// Feature levels, numbered as the renderer reports them.
enum : int32_t {
    kGpuFeatureLevel9_1 = 0x9100,
    kGpuFeatureLevel9_2 = 0x9200,
    kGpuFeatureLevel9_3 = 0x9300,
    kGpuFeatureLevel10_0 = 0xa000,
    kGpuFeatureLevel10_1 = 0xa100,
    kGpuFeatureLevel11_0 = 0xb000,
};

// Pixel and vertex formats. The numbers are the format numbers the renderer's tables use
// (bits per pixel and surface sizes are looked up by them).
enum : int32_t {
    kGpuFormatUnknown = 0,
    kGpuFormatRGBA32Float = 2,
    kGpuFormatRGB32Float = 6,
    kGpuFormatRGBA16Float = 10,
    kGpuFormatRG32Float = 16,
    kGpuFormatR11G11B10Float = 26,
    kGpuFormatRGBA8Unorm = 28,
    kGpuFormatRGBA8Uint = 30,
    kGpuFormatR32Typeless = 39,
    kGpuFormatD32Float = 40,
    kGpuFormatR32Float = 41,
    kGpuFormatR32Uint = 42,
    kGpuFormatD24UnormS8Uint = 45,
    kGpuFormatR16Uint = 57,
    kGpuFormatBC1Unorm = 71,
    kGpuFormatBC3Unorm = 77,
    kGpuFormatB5G6R5Unorm = 85,
    kGpuFormatB5G5R5A1Unorm = 86,
    kGpuFormatBGRA8Unorm = 87,
    kGpuFormatB4G4R4A4Unorm = 115,
};

enum : int32_t {
    kGpuUsageDefault = 0,
    kGpuUsageImmutable = 1,
    kGpuUsageDynamic = 2,
    kGpuUsageStaging = 3,
};

enum : uint32_t {
    kGpuBindVertexBuffer = 0x1,
    kGpuBindIndexBuffer = 0x2,
    kGpuBindConstantBuffer = 0x4,
    kGpuBindShaderResource = 0x8,
    kGpuBindRenderTarget = 0x20,
    kGpuBindDepthStencil = 0x40,
};

enum : uint32_t {
    kGpuCpuAccessWrite = 0x10000,
    kGpuCpuAccessRead = 0x20000,
};

enum : uint32_t {
    kGpuMiscGenerateMips = 0x1,
    kGpuMiscTextureCube = 0x4,
};

// Uniform block binding of pixel constant buffer slot 0.
constexpr int kGpuPixelCBufferBase = 8;
// Slots per stage.
constexpr int kGpuConstantSlots = 8;
constexpr int kGpuTextureSlots = 16;

// ---- Descriptions ----

struct GpuBufferDesc {
    uint32_t byteWidth;
    int32_t usage;
    uint32_t bindFlags;
    uint32_t cpuAccess;
    uint32_t miscFlags;
};

struct GpuSubresourceData {
    const void* data;
    uint32_t rowPitch;   // bytes of one row (of blocks, for block-compressed formats)
    uint32_t slicePitch; // bytes of the whole level
};

// Subresource index of (level, array slice) for a texture of `levels` levels.
inline uint32_t GpuSubresource(uint32_t level, uint32_t slice, uint32_t levels) {
    return level + slice * levels;
}

struct GpuTextureDesc {
    uint32_t width;
    uint32_t height;
    uint32_t mipLevels; // 0: the full chain
    uint32_t arraySize; // 6 with kGpuMiscTextureCube for a cube map
    int32_t format;
    uint32_t sampleCount;
    uint32_t sampleQuality;
    int32_t usage;
    uint32_t bindFlags;
    uint32_t cpuAccess;
    uint32_t miscFlags;
};

enum : int32_t {
    kGpuViewTexture2D = 0,
    kGpuViewTexture2DMS = 1,
    kGpuViewTexture2DArray = 2,
    kGpuViewTextureCube = 3,
};

struct GpuShaderResourceViewDesc {
    int32_t format;
    int32_t dimension;
    uint32_t mostDetailedMip;
    uint32_t mipLevels; // 0 or ~0u: all from mostDetailedMip
};

// Render-target and depth-stencil views: one level of one slice (a cube face is slice 0..5).
struct GpuTargetViewDesc {
    int32_t format;
    int32_t dimension; // kGpuViewTexture2D, kGpuViewTexture2DMS or kGpuViewTexture2DArray
    uint32_t mipSlice;
    uint32_t firstArraySlice;
    uint32_t arraySize;
};

enum : int32_t {
    kGpuFilterPoint = 0x00,       // minification, magnification and mip point
    kGpuFilterLinear = 0x15,      // minification, magnification and mip linear
    kGpuFilterAnisotropic = 0x55, // anisotropic
};

enum : int32_t {
    kGpuAddressWrap = 1,
    kGpuAddressMirror = 2,
    kGpuAddressClamp = 3,
    kGpuAddressBorder = 4,
};

enum : int32_t {
    kGpuCompareNever = 1,
    kGpuCompareLess = 2,
    kGpuCompareEqual = 3,
    kGpuCompareLessEqual = 4,
    kGpuCompareGreater = 5,
    kGpuCompareNotEqual = 6,
    kGpuCompareGreaterEqual = 7,
    kGpuCompareAlways = 8,
};

struct GpuSamplerDesc {
    int32_t filter;
    int32_t addressU, addressV, addressW;
    float mipLodBias;
    uint32_t maxAnisotropy;
    int32_t comparison;
    float borderColor[4];
    float minLod, maxLod;
};

enum : int32_t {
    kGpuBlendZero = 1,
    kGpuBlendOne = 2,
    kGpuBlendSrcColor = 3,
    kGpuBlendInvSrcColor = 4,
    kGpuBlendSrcAlpha = 5,
    kGpuBlendInvSrcAlpha = 6,
    kGpuBlendDestAlpha = 7,
    kGpuBlendInvDestAlpha = 8,
    kGpuBlendDestColor = 9,
    kGpuBlendInvDestColor = 10,
};

enum : int32_t {
    kGpuBlendOpAdd = 1,
    kGpuBlendOpSubtract = 2,
    kGpuBlendOpRevSubtract = 3,
    kGpuBlendOpMin = 4,
    kGpuBlendOpMax = 5,
};

enum : uint8_t {
    kGpuColorWriteAll = 0x0F,
};

struct GpuTargetBlendDesc {
    int32_t blendEnable;
    int32_t srcBlend, destBlend, blendOp;
    int32_t srcBlendAlpha, destBlendAlpha, blendOpAlpha;
    uint8_t writeMask;
};

// Only render target 0 is blended (the renderer draws to one target at a time).
struct GpuBlendDesc {
    int32_t alphaToCoverage;
    int32_t independentBlend;
    GpuTargetBlendDesc target0;
};

enum : int32_t {
    kGpuStencilKeep = 1,
    kGpuStencilZero = 2,
    kGpuStencilReplace = 3,
    kGpuStencilIncrSat = 4,
    kGpuStencilDecrSat = 5,
    kGpuStencilInvert = 6,
    kGpuStencilIncr = 7, // increment with wrap
    kGpuStencilDecr = 8, // decrement with wrap
};

struct GpuStencilFace {
    int32_t failOp, depthFailOp, passOp, func;
};

struct GpuDepthStencilDesc {
    int32_t depthEnable;
    int32_t depthWriteAll; // 0: depth write mask zero, else all
    int32_t depthFunc;
    int32_t stencilEnable;
    uint8_t stencilReadMask, stencilWriteMask;
    GpuStencilFace front, back;
};

enum : int32_t {
    kGpuFillWireframe = 2,
    kGpuFillSolid = 3,
};
enum : int32_t {
    kGpuCullNone = 1,
    kGpuCullFront = 2,
    kGpuCullBack = 3,
};

// Front faces are the clockwise ones on screen unless frontCounterClockwise is set. Binding no
// rasterizer state binds the default: solid, back faces culled, clockwise fronts, depth clip on,
// no scissor, no multisample.
struct GpuRasterizerDesc {
    int32_t fill, cull;
    int32_t frontCounterClockwise;
    int32_t depthBias;
    float depthBiasClamp, slopeScaledDepthBias;
    int32_t depthClip, scissor, multisample, antialiasedLines;
};

// One vertex element; every element reads input slot 0, per vertex.
struct GpuInputElement {
    const char* semantic;
    uint32_t semanticIndex;
    int32_t format;
    uint32_t inputSlot;
    uint32_t byteOffset;
};

enum : int32_t {
    kGpuTopologyPointList = 1,
    kGpuTopologyLineList = 2,
    kGpuTopologyLineStrip = 3,
    kGpuTopologyTriangleList = 4,
    kGpuTopologyTriangleStrip = 5, // index 0xFFFF restarts the strip
};

struct GpuViewport {
    float x, y, width, height, minDepth, maxDepth;
};

struct GpuRect {
    int32_t left, top, right, bottom;
};

enum : int32_t {
    kGpuMapRead = 1,
    kGpuMapWrite = 2,
    kGpuMapWriteDiscard = 4,     // the old contents are dropped
    kGpuMapWriteNoOverwrite = 5, // the caller writes only where the GPU does not read
};

struct GpuMapped {
    void* data;
    uint32_t rowPitch;
    uint32_t depthPitch;
};

enum : uint32_t {
    kGpuClearDepth = 1,
    kGpuClearStencil = 2,
};

enum : int32_t {
    kGpuQueryTimestamp = 1,
    kGpuQueryTimestampDisjoint = 2,
};

// What a disjoint query answers (16 bytes).
struct GpuTimestampDisjoint {
    uint64_t frequency;
    int32_t disjoint;
    int32_t pad;
};

enum : int32_t {
    kGpuScalingUnspecified = 0,
    kGpuScalingCentered = 1,
    kGpuScalingStretched = 2,
};

enum : uint32_t {
    kGpuSwapChainAllowModeSwitch = 2,
};

struct GpuSwapChainDesc {
    uint32_t width, height; // 0: the window's client size
    uint32_t refreshNumerator, refreshDenominator;
    int32_t format;
    int32_t scaling;
    uint32_t sampleCount, sampleQuality;
    uint32_t bufferCount;
    HostWindow* window;
    int32_t windowed;
    uint32_t flags;
};

struct GpuModeDesc {
    uint32_t width, height;
    uint32_t refreshNumerator, refreshDenominator;
    int32_t format;
    int32_t scanlineOrdering;
    int32_t scaling;
};

// ---- Objects ----

class GpuObject {
public:
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;
    uint32_t AddRef() { return ++mRefs; }
    uint32_t Release() {
        const uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }

protected:
    GpuObject() = default;
    virtual ~GpuObject() = default;

private:
    uint32_t mRefs = 1;
};

// A counted reference: assigning one releases the object held before.
template <class T> class GpuRef {
public:
    GpuRef() = default;
    GpuRef(std::nullptr_t) {}
    GpuRef(const GpuRef& o) : mP(o.mP) {
        if (mP) mP->AddRef();
    }
    GpuRef(GpuRef&& o) noexcept : mP(o.mP) { o.mP = nullptr; }
    ~GpuRef() { Reset(); }
    GpuRef& operator=(const GpuRef& o) {
        if (o.mP) o.mP->AddRef();
        Reset();
        mP = o.mP;
        return *this;
    }
    GpuRef& operator=(GpuRef&& o) noexcept {
        if (this != &o) {
            Reset();
            mP = o.mP;
            o.mP = nullptr;
        }
        return *this;
    }
    GpuRef& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    // Takes over a reference the caller owns.
    void Attach(T* p) {
        Reset();
        mP = p;
    }
    // Shares an object: adds a reference.
    void Share(T* p) {
        if (p) p->AddRef();
        Reset();
        mP = p;
    }
    void Reset() {
        if (mP) {
            T* p = mP;
            mP = nullptr;
            p->Release();
        }
    }
    // Releases what is held and hands out the slot for a creation call to fill.
    T** Put() {
        Reset();
        return &mP;
    }
    T* Get() const { return mP; }
    T* operator->() const { return mP; }
    explicit operator bool() const { return mP != nullptr; }

private:
    T* mP = nullptr;
};

enum : int32_t {
    kGpuResourceBuffer = 1,
    kGpuResourceTexture2D = 2,
};

class GpuResource : public GpuObject {
public:
    virtual int32_t Kind() const = 0;
};

class GpuBuffer : public GpuResource {
public:
    int32_t Kind() const override { return kGpuResourceBuffer; }
    const GpuBufferDesc& Desc() const { return mDesc; }

protected:
    explicit GpuBuffer(const GpuBufferDesc& d) : mDesc(d) {}
    GpuBufferDesc mDesc;
};

class GpuTexture2D : public GpuResource {
public:
    int32_t Kind() const override { return kGpuResourceTexture2D; }
    const GpuTextureDesc& Desc() const { return mDesc; }

protected:
    explicit GpuTexture2D(const GpuTextureDesc& d) : mDesc(d) {}
    GpuTextureDesc mDesc;
};

class GpuShaderResourceView : public GpuObject {
public:
    GpuTexture2D* Texture() const { return mTexture.Get(); }
    const GpuShaderResourceViewDesc& Desc() const { return mDesc; }

protected:
    GpuShaderResourceView(GpuTexture2D* t, const GpuShaderResourceViewDesc& d) : mDesc(d) {
        mTexture.Share(t);
    }
    GpuRef<GpuTexture2D> mTexture;
    GpuShaderResourceViewDesc mDesc;
};

class GpuRenderTargetView : public GpuObject {
public:
    GpuTexture2D* Texture() const { return mTexture.Get(); }
    const GpuTargetViewDesc& Desc() const { return mDesc; }

protected:
    GpuRenderTargetView(GpuTexture2D* t, const GpuTargetViewDesc& d) : mDesc(d) { mTexture.Share(t); }
    GpuRef<GpuTexture2D> mTexture;
    GpuTargetViewDesc mDesc;
};

class GpuDepthStencilView : public GpuObject {
public:
    GpuTexture2D* Texture() const { return mTexture.Get(); }
    const GpuTargetViewDesc& Desc() const { return mDesc; }

protected:
    GpuDepthStencilView(GpuTexture2D* t, const GpuTargetViewDesc& d) : mDesc(d) { mTexture.Share(t); }
    GpuRef<GpuTexture2D> mTexture;
    GpuTargetViewDesc mDesc;
};

class GpuSamplerState : public GpuObject {
public:
    const GpuSamplerDesc& Desc() const { return mDesc; }

protected:
    explicit GpuSamplerState(const GpuSamplerDesc& d) : mDesc(d) {}
    GpuSamplerDesc mDesc;
};

class GpuBlendState : public GpuObject {
public:
    const GpuBlendDesc& Desc() const { return mDesc; }

protected:
    explicit GpuBlendState(const GpuBlendDesc& d) : mDesc(d) {}
    GpuBlendDesc mDesc;
};

class GpuDepthStencilState : public GpuObject {
public:
    const GpuDepthStencilDesc& Desc() const { return mDesc; }

protected:
    explicit GpuDepthStencilState(const GpuDepthStencilDesc& d) : mDesc(d) {}
    GpuDepthStencilDesc mDesc;
};

class GpuRasterizerState : public GpuObject {
public:
    const GpuRasterizerDesc& Desc() const { return mDesc; }

protected:
    explicit GpuRasterizerState(const GpuRasterizerDesc& d) : mDesc(d) {}
    GpuRasterizerDesc mDesc;
};

class GpuInputLayout : public GpuObject {
public:
    // Elements as given at creation (semantic names are not kept).
    uint32_t ElementCount() const { return mCount; }

protected:
    explicit GpuInputLayout(uint32_t count) : mCount(count) {}
    uint32_t mCount;
};

// A device may compile a shader's code when the shader is first bound rather than when it is
// created: Compile does it at once and answers 1 when the code compiled, 0 when it did not.
class GpuVertexShader : public GpuObject {
public:
    virtual int32_t Compile() { return 1; }

protected:
    GpuVertexShader() = default;
};

class GpuPixelShader : public GpuObject {
public:
    virtual int32_t Compile() { return 1; }

protected:
    GpuPixelShader() = default;
};

class GpuQuery : public GpuObject {
public:
    int32_t QueryKind() const { return mKind; }

protected:
    explicit GpuQuery(int32_t kind) : mKind(kind) {}
    int32_t mKind;
};

// Markers that name stretches of work for graphics debuggers.
class GpuAnnotation {
public:
    virtual int32_t BeginEvent(const wchar_t* name) = 0;
    virtual int32_t EndEvent() = 0;

protected:
    virtual ~GpuAnnotation() = default;
};

// A window's chain of back buffers. The back buffer is an ordinary texture (usable as a render
// target); Present puts it on the window.
class GpuSwapChain : public GpuObject {
public:
    virtual GpuResult GetBuffer(uint32_t index, GpuTexture2D** out) = 0;
    // Width or height 0: the window's client size. Views of the old buffers must be released.
    virtual GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, int32_t format,
                                    uint32_t flags) = 0;
    // Resizes the window (in full screen: asks the display for that mode).
    virtual GpuResult ResizeTarget(const GpuModeDesc& mode) = 0;
    virtual GpuResult SetFullscreenState(int32_t fullscreen) = 0;
    virtual GpuResult GetFullscreenState(int32_t* fullscreen) = 0;
    // Sync interval 0: no wait for the vertical blank; 1: wait for one.
    virtual GpuResult Present(uint32_t syncInterval, uint32_t flags) = 0;

protected:
    GpuSwapChain() = default;
};

class GpuDevice : public GpuObject {
public:
    virtual int32_t GetFeatureLevel() = 0;
    // The name of the adapter that draws (OpenGL's renderer string, such as "llvmpipe (LLVM 15.0.6,
    // 256 bits)"); never null.
    virtual const char* AdapterName() { return ""; }
    virtual GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                   GpuBuffer** out) = 0;
    // initial: null, or one entry per subresource (level + slice x levels).
    virtual GpuResult CreateTexture2D(const GpuTextureDesc& desc, const GpuSubresourceData* initial,
                                      GpuTexture2D** out) = 0;
    // desc null: a view of the whole texture in its own format.
    virtual GpuResult CreateShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc* desc,
                                               GpuShaderResourceView** out) = 0;
    virtual GpuResult CreateRenderTargetView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                             GpuRenderTargetView** out) = 0;
    virtual GpuResult CreateDepthStencilView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                             GpuDepthStencilView** out) = 0;
    virtual GpuResult CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerState** out) = 0;
    virtual GpuResult CreateBlendState(const GpuBlendDesc& desc, GpuBlendState** out) = 0;
    virtual GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                              GpuDepthStencilState** out) = 0;
    virtual GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerState** out) = 0;
    virtual GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                        const void* vertexCode, size_t codeSize, GpuInputLayout** out) = 0;
    virtual GpuResult CreateVertexShader(const void* code, size_t size, GpuVertexShader** out) = 0;
    virtual GpuResult CreatePixelShader(const void* code, size_t size, GpuPixelShader** out) = 0;
    virtual GpuResult CreateQuery(int32_t kind, GpuQuery** out) = 0;
    // Quality levels available for a format at a sample count (0: that count is not offered).
    virtual GpuResult CheckMultisampleQualityLevels(int32_t format, uint32_t sampleCount,
                                                    uint32_t* levels) = 0;
    virtual GpuResult CreateSwapChain(const GpuSwapChainDesc& desc, GpuSwapChain** out) = 0;
    virtual GpuResult SetMaximumFrameLatency(uint32_t frames) = 0;

protected:
    GpuDevice() = default;
};

class GpuContext : public GpuObject {
public:
    virtual void IASetInputLayout(GpuInputLayout* layout) = 0;
    virtual void IASetPrimitiveTopology(int32_t topology) = 0;
    virtual void IASetVertexBuffer(uint32_t slot, GpuBuffer* buffer, uint32_t stride, uint32_t offset) = 0;
    virtual void IASetIndexBuffer(GpuBuffer* buffer, int32_t format, uint32_t offset) = 0;
    virtual void VSSetShader(GpuVertexShader* shader) = 0;
    virtual void PSSetShader(GpuPixelShader* shader) = 0;
    virtual void VSSetConstantBuffer(uint32_t slot, GpuBuffer* buffer) = 0;
    virtual void PSSetConstantBuffer(uint32_t slot, GpuBuffer* buffer) = 0;
    virtual void PSSetShaderResource(uint32_t slot, GpuShaderResourceView* view) = 0;
    virtual void PSSetSampler(uint32_t slot, GpuSamplerState* sampler) = 0;
    // One colour target (or none) and a depth view (or none).
    virtual void OMSetRenderTargets(GpuRenderTargetView* target, GpuDepthStencilView* depth) = 0;
    virtual void OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sampleMask) = 0;
    virtual void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef) = 0;
    virtual void RSSetState(GpuRasterizerState* state) = 0;
    virtual void RSSetViewport(const GpuViewport& viewport) = 0;
    virtual void RSSetScissorRect(const GpuRect& rect) = 0;
    // Clears ignore the scissor, the write masks and the bound targets.
    virtual void ClearRenderTargetView(GpuRenderTargetView* view, const float colour[4]) = 0;
    virtual void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                       uint8_t stencil) = 0;
    virtual GpuResult Map(GpuResource* resource, uint32_t subresource, int32_t mapType, uint32_t flags,
                          GpuMapped* out) = 0;
    virtual void Unmap(GpuResource* resource, uint32_t subresource) = 0;
    // Replaces a whole subresource (buffer: subresource 0) from memory.
    virtual void UpdateSubresource(GpuResource* resource, uint32_t subresource, const void* data,
                                   uint32_t rowPitch, uint32_t slicePitch) = 0;
    virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
    virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    virtual void ResolveSubresource(GpuResource* destination, uint32_t destinationSub, GpuResource* source,
                                    uint32_t sourceSub, int32_t format) = 0;
    virtual void GenerateMips(GpuShaderResourceView* view) = 0;
    virtual void Begin(GpuQuery* query) = 0;
    virtual void End(GpuQuery* query) = 0;
    // kGpuOk with the data, kGpuFalse while the result is pending, or a failure.
    virtual GpuResult GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags) = 0;
    virtual void Flush() = 0;
    // The marker interface, or null when the backend has none.
    virtual GpuAnnotation* QueryAnnotation() = 0;
    // Copies level `subresource` of a texture (a single-sampled colour or depth texture, or a
    // swap chain's back buffer) into memory, top row first, rowPitch bytes per destination row.
    // For tests and screenshots.
    virtual GpuResult ReadTexture(GpuTexture2D* texture, uint32_t subresource, void* destination,
                                  uint32_t rowPitch) = 0;

protected:
    GpuContext() = default;
};

// ---- Creating a device ----

enum : int32_t {
    kGpuBackendOpenGL = 0,
    kGpuBackendNull = 1,
};

// Which backend Gpu_CreateDevice builds (OpenGL unless changed).
void Gpu_SetBackend(int32_t backend);
int32_t Gpu_GetBackend();

// Creates a device and its immediate context. featureLevels lists the acceptable levels in
// order of preference (null: 11_0 down to 9_1); the first the backend offers is obtained.
// Failures: kGpuErrUnsupported when no usable context of the needed version exists (the GL
// backend needs OpenGL 4.5 core), kGpuErrFail when the video system cannot start.
GpuResult Gpu_CreateDevice(uint32_t flags, const int32_t* featureLevels, uint32_t levelCount,
                           GpuDevice** device, int32_t* obtainedLevel, GpuContext** context);

// Why the last Gpu_CreateDevice failed, in a few words ("" when it did not).
const char* Gpu_LastStartFailure();

// The OpenGL version (major x 10 + minor) the GL backend insists on; 45 unless changed (tests
// raise it to see a context refused as unusable).
void GpuGl_SetRequiredVersion(int32_t version);

// Bits per pixel of a format (0 for formats the layer does not know); block-compressed
// formats give their average.
int32_t Gpu_FormatBitsPerPixel(int32_t format);
