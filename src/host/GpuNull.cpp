/*
 * Stands in for a GPU: device and context calls become lines of text in one list, and the objects
 * they return hold little more than their description. A create call asks the failure table
 * whether to refuse, makes its object, whose constructor gives it the next number, and then
 * records a line with that number. Buffer bytes, initial texture data and texture maps are kept so
 * that a test can read them back. The list, numbers, failures and settings are globals shared by
 * all devices, so a test resets them before it counts lines.
 */
#include "host/GpuNull.h"
#include "host/GpuInternal.h"
#include "host/Window.h"

#include <algorithm>
#include <cstdarg>
#include <utility>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Grows with each recorded line until GpuNull_ClearCalls or GpuNull_Reset empties it.
std::vector<std::string> gCalls;
// Failures still to come, by call name. An entry that has run down to 0 stays in the map and
// counts as none.
std::map<std::string, int> gFailures;
GpuResult gPresentResult = kGpuOk;
uint32_t gQualityLevels = 1;
// Never set back, not even by GpuNull_Reset, so two objects never share a number within one run.
int gNextId = 1;
// Keyed by address. An address can be used again after an object is deleted, so constructors enter
// themselves and destructors take themselves out.
std::map<const void*, int> gIds;

// Called from the constructors, so numbers follow the order of construction, also for an object
// that another one builds inside its own constructor.
void Name(const void* o) {
    gIds[o] = gNextId++;
}
void Forget(const void* o) {
    gIds.erase(o);
}

// The attribute has the compiler check the arguments against the format, as it does for printf.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...) {
    // A longer line is cut to 511 characters and its end mark; vsnprintf never writes past the
    // buffer.
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

void Record(std::string line) {
    gCalls.push_back(std::move(line));
}

// Uses up one planned failure for each time it answers true: with "Map" set to 2, two maps fail
// and the third succeeds. As asking changes the count, a call must ask just once, and where it
// asks among its other checks decides whether a call refused for another reason uses up a failure.
bool ShouldFail(const char* call) {
    auto it = gFailures.find(call);
    if (it == gFailures.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

// The bytes a GPU reads from the initial data of one level: whole blocks of a block-compressed
// format, else rows of the format's pixel size rowPitch apart (the row size when rowPitch is 0 or
// no whole number of pixels), as the OpenGL backend unpacks them.
uint64_t InitialReadBytes(const GpuTextureDesc& d, uint32_t level, const GpuSubresourceData& sd) {
    // A side halves per level but stops at 1: for 256 x 64, level 7 is 2 x 1, since 64 >> 7 is 0.
    const uint64_t w = std::max<uint64_t>(d.width >> level, 1), h = std::max<uint64_t>(d.height >> level, 1);
    // Blocks cover 4 x 4 pixels and a partly covered one counts whole: 10 x 6 pixels are 3 x 2
    // blocks, so 48 bytes at 8 per block or 96 at 16. The row pitch plays no part here.
    if (d.format == kGpuFormatBC1Unorm || d.format == kGpuFormatBC3Unorm)
        return (w + 3) / 4 * ((h + 3) / 4) * (d.format == kGpuFormatBC1Unorm ? 8 : 16);
    const uint64_t bytes = static_cast<uint64_t>(Gpu_FormatBitsPerPixel(d.format)) / 8;
    // A format of less than 8 bits per pixel has no whole pixel size to count with, so the
    // caller's slice pitch is taken as the size.
    if (bytes == 0) return sd.slicePitch;
    const uint64_t row = w * bytes;
    // With 4-byte pixels a pitch of 16 is used as given, while 10 is no multiple of 4 and gives
    // way to the row size.
    const uint64_t pitch = sd.rowPitch && sd.rowPitch % bytes == 0 ? sd.rowPitch : row;
    // The last row counts without its padding, as the caller's memory may end right after its
    // pixels: 3 x 2 pixels of 4 bytes at pitch 16 are 16 + 12 = 28 bytes, not 32.
    return pitch * (h - 1) + row;
}

// Gives a C string for a %s. The four slots are used in turn, so up to four names can stand in one
// Fmt call; with a single slot, both names of OMSetRenderTargets would read the same. A pointer
// holds its text until the fourth call after it, so it must not be kept.
const char* N(const void* o) {
    static std::string s[4];
    static int i = 0;
    i = (i + 1) & 3;
    s[i] = GpuNull_Name(o);
    return s[i].c_str();
}

// The bytes start as zeros and keep their size for life. Map hands out a pointer straight into
// them, so they must not be resized.
class NBuffer final : public GpuBuffer {
public:
    explicit NBuffer(const GpuBufferDesc& d) : GpuBuffer(d), bytes(d.byteWidth, 0) { Name(this); }
    ~NBuffer() override { Forget(this); }
    std::vector<uint8_t> bytes;
};

class NTexture final : public GpuTexture2D {
public:
    explicit NTexture(const GpuTextureDesc& d) : GpuTexture2D(d) { Name(this); }
    ~NTexture() override { Forget(this); }
    // One entry per subresource, the levels of slice 0 first, then those of slice 1. An entry
    // stays empty when no initial data was given for it.
    std::vector<std::vector<uint8_t>> subs;
    // What Map last handed out; empty until the first map, which is how GpuNull_TextureData tells
    // whether there was one.
    std::vector<uint8_t> mapped;
};

class NSrv final : public GpuShaderResourceView {
public:
    NSrv(GpuTexture2D* t, const GpuShaderResourceViewDesc& d) : GpuShaderResourceView(t, d) { Name(this); }
    ~NSrv() override { Forget(this); }
};
class NRtv final : public GpuRenderTargetView {
public:
    NRtv(GpuTexture2D* t, const GpuTargetViewDesc& d) : GpuRenderTargetView(t, d) { Name(this); }
    ~NRtv() override { Forget(this); }
};
class NDsv final : public GpuDepthStencilView {
public:
    NDsv(GpuTexture2D* t, const GpuTargetViewDesc& d) : GpuDepthStencilView(t, d) { Name(this); }
    ~NDsv() override { Forget(this); }
};
class NSampler final : public GpuSamplerState {
public:
    explicit NSampler(const GpuSamplerDesc& d) : GpuSamplerState(d) { Name(this); }
    ~NSampler() override { Forget(this); }
};
class NBlend final : public GpuBlendState {
public:
    explicit NBlend(const GpuBlendDesc& d) : GpuBlendState(d) { Name(this); }
    ~NBlend() override { Forget(this); }
};
class NDepth final : public GpuDepthStencilState {
public:
    explicit NDepth(const GpuDepthStencilDesc& d) : GpuDepthStencilState(d) { Name(this); }
    ~NDepth() override { Forget(this); }
};
class NRaster final : public GpuRasterizerState {
public:
    explicit NRaster(const GpuRasterizerDesc& d) : GpuRasterizerState(d) { Name(this); }
    ~NRaster() override { Forget(this); }
};
class NLayout final : public GpuInputLayout {
public:
    explicit NLayout(uint32_t n) : GpuInputLayout(n) { Name(this); }
    ~NLayout() override { Forget(this); }
};
class NVs final : public GpuVertexShader {
public:
    NVs() { Name(this); }
    ~NVs() override { Forget(this); }
};
class NPs final : public GpuPixelShader {
public:
    NPs() { Name(this); }
    ~NPs() override { Forget(this); }
};
class NQuery final : public GpuQuery {
public:
    explicit NQuery(int32_t k) : GpuQuery(k) { Name(this); }
    ~NQuery() override { Forget(this); }
    // Set by End from gClock; 0 until the query has ended once.
    uint64_t stamp = 0;
};

// Moves on by 1000 at each End of a query of whatever kind, never by real time, so timings are the
// same in each run: three queries ended in turn on a fresh clock get 1000, 2000 and 3000.
uint64_t gClock = 0;

class NSwapChain final : public GpuSwapChain {
public:
    explicit NSwapChain(const GpuSwapChainDesc& d) : mDesc(d) {
        // Named before Build makes the back buffer, so the chain has the lower number: chain #5
        // has #6 as its first buffer.
        Name(this);
        Build(d.width, d.height);
    }
    ~NSwapChain() override { Forget(this); }
    // Replaces the back buffer by a new texture with a new number. A side of 0 takes the window's
    // client size, at least 1: 0 x 720 in a client area of 1280 x 800 gives 1280 x 720. Without a
    // window the rectangle stays zero, so 0 x 0 gives 1 x 1.
    void Build(uint32_t w, uint32_t h) {
        if (w == 0 || h == 0) {
            HostRect r{};
            if (mDesc.window) Host_GetClientRect(mDesc.window, &r);
            if (w == 0) w = static_cast<uint32_t>(std::max(r.right, 1));
            if (h == 0) h = static_cast<uint32_t>(std::max(r.bottom, 1));
        }
        mDesc.width = w;
        mDesc.height = h;
        GpuTextureDesc td{
            w, h, 1, 1, mDesc.format, 1, 0, kGpuUsageDefault, kGpuBindRenderTarget | kGpuBindShaderResource,
            0, 0};
        auto* t = new NTexture(td);
        mBuffer.Attach(t);
    }
    // Buffer 0 is the one there is, whatever count was asked for. The reference added here belongs
    // to the caller, who must release it.
    GpuResult GetBuffer(uint32_t index, GpuTexture2D** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (index != 0) return kGpuErrInvalidArg;
        mBuffer->AddRef();
        *out = mBuffer.Get();
        return kGpuOk;
    }
    // Recorded before the failure check, so a refused resize is in the list too, with the old
    // buffer and description left as they were. The line shows the sizes as passed, zeros
    // included. Format 0 keeps the present format; count and flags are recorded and not used
    // further.
    GpuResult ResizeBuffers(uint32_t count, uint32_t w, uint32_t h, int32_t format, uint32_t flags) override {
        Record(Fmt("ResizeBuffers %s %u %u %u %d %u", N(this), count, w, h, format, flags));
        if (ShouldFail("ResizeBuffers")) return kGpuErrFail;
        if (format) mDesc.format = format;
        Build(w, h);
        return kGpuOk;
    }
    // Leaves the window and the back buffer as they are; a new buffer size comes from
    // ResizeBuffers alone.
    GpuResult ResizeTarget(const GpuModeDesc& m) override {
        Record(Fmt("ResizeTarget %s %u %u %u/%u %d", N(this), m.width, m.height, m.refreshNumerator,
                   m.refreshDenominator, m.format));
        return kGpuOk;
    }
    GpuResult SetFullscreenState(int32_t on) override {
        Record(Fmt("SetFullscreenState %s %d", N(this), on));
        mFullscreen = on;
        return kGpuOk;
    }
    GpuResult GetFullscreenState(int32_t* on) override {
        if (on) *on = mFullscreen;
        return kGpuOk;
    }
    // Answers what GpuNull_SetPresentResult set, until that is changed. The failure table is not
    // asked, so planning a failure of "Present" has no effect.
    GpuResult Present(uint32_t sync, uint32_t flags) override {
        Record(Fmt("Present %s %u %u", N(this), sync, flags));
        return gPresentResult;
    }

private:
    GpuSwapChainDesc mDesc;
    GpuRef<NTexture> mBuffer;
    int32_t mFullscreen = 0;
};

// The create calls share one order: a null out is refused first, then *out is cleared, so that a
// failed call leaves null behind, and only then is the failure table asked. Most refusals leave no
// line; CreateBuffer, CreateTexture2D and the calls that go through Make write a "failed" line
// instead.
class NDevice final : public GpuDevice {
public:
    explicit NDevice(int32_t level) : mLevel(level) { Name(this); }
    ~NDevice() override { Forget(this); }
    int32_t GetFeatureLevel() override { return mLevel; }
    const char* AdapterName() override { return "null"; }

    GpuResult CreateBuffer(const GpuBufferDesc& d, const GpuSubresourceData* init, GpuBuffer** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        // The table is asked before the size, so a buffer of 0 bytes uses up a planned failure as
        // well.
        if (ShouldFail("CreateBuffer") || d.byteWidth == 0) {
            Record(Fmt("CreateBuffer failed %u", d.byteWidth));
            return kGpuErrInvalidArg;
        }
        auto* b = new NBuffer(d);
        // Reads byteWidth bytes, so the caller's data must be at least that long.
        if (init && init->data) std::memcpy(b->bytes.data(), init->data, d.byteWidth);
        Record(Fmt("CreateBuffer %s %u %d %u %u", N(b), d.byteWidth, d.usage, d.bindFlags, d.cpuAccess));
        *out = b;
        return kGpuOk;
    }
    GpuResult CreateTexture2D(const GpuTextureDesc& d, const GpuSubresourceData* init,
                              GpuTexture2D** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (ShouldFail("CreateTexture2D") || d.width == 0 || d.height == 0) {
            Record(Fmt("CreateTexture2D failed %u %u", d.width, d.height));
            return kGpuErrInvalidArg;
        }
        auto* t = new NTexture(d);
        // A level count of 0 is stored as one level per slice, while the recorded line keeps the
        // 0.
        const uint32_t levels = d.mipLevels ? d.mipLevels : 1;
        t->subs.resize(static_cast<size_t>(levels) * d.arraySize);
        if (init) {
            // The init array needs an entry for each subresource. With 3 levels and 2 slices there
            // are 6, and entry 4 is level 4 % 3 = 1 of slice 1. An entry with null data is passed
            // over.
            for (size_t i = 0; i < t->subs.size(); ++i) {
                const auto* p = static_cast<const uint8_t*>(init[i].data);
                if (p) t->subs[i].assign(p, p + InitialReadBytes(d, uint32_t(i % levels), init[i]));
            }
        }
        Record(Fmt("CreateTexture2D %s %u %u %u %u %d %u %u %d %u %u", N(t), d.width, d.height, d.mipLevels,
                   d.arraySize, d.format, d.sampleCount, d.sampleQuality, d.usage, d.bindFlags, d.miscFlags));
        *out = t;
        return kGpuOk;
    }
    GpuResult CreateShaderResourceView(GpuTexture2D* t, const GpuShaderResourceViewDesc* d,
                                       GpuShaderResourceView** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        // The texture is checked first, so a call with a null texture does not use up a planned
        // failure. The two target views below do the same.
        if (!t || ShouldFail("CreateShaderResourceView")) return kGpuErrInvalidArg;
        // Without a description the view takes the texture's own format as a plain 2D view; the
        // line then shows these filled-in values, not that none were given.
        GpuShaderResourceViewDesc desc =
            d ? *d : GpuShaderResourceViewDesc{t->Desc().format, kGpuViewTexture2D, 0, 0};
        auto* v = new NSrv(t, desc);
        Record(Fmt("CreateShaderResourceView %s %s %d %d", N(v), N(t), desc.format, desc.dimension));
        *out = v;
        return kGpuOk;
    }
    GpuResult CreateRenderTargetView(GpuTexture2D* t, const GpuTargetViewDesc* d,
                                     GpuRenderTargetView** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (!t || ShouldFail("CreateRenderTargetView")) return kGpuErrInvalidArg;
        GpuTargetViewDesc desc = d ? *d : GpuTargetViewDesc{t->Desc().format, kGpuViewTexture2D, 0, 0, 1};
        auto* v = new NRtv(t, desc);
        Record(Fmt("CreateRenderTargetView %s %s %u %u", N(v), N(t), desc.mipSlice, desc.firstArraySlice));
        *out = v;
        return kGpuOk;
    }
    GpuResult CreateDepthStencilView(GpuTexture2D* t, const GpuTargetViewDesc* d,
                                     GpuDepthStencilView** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (!t || ShouldFail("CreateDepthStencilView")) return kGpuErrInvalidArg;
        GpuTargetViewDesc desc = d ? *d : GpuTargetViewDesc{t->Desc().format, kGpuViewTexture2D, 0, 0, 1};
        auto* v = new NDsv(t, desc);
        Record(Fmt("CreateDepthStencilView %s %s %u %u", N(v), N(t), desc.mipSlice, desc.firstArraySlice));
        *out = v;
        return kGpuOk;
    }
    GpuResult CreateSamplerState(const GpuSamplerDesc& d, GpuSamplerState** out) override {
        return Make<NSampler>("CreateSamplerState", d, out);
    }
    GpuResult CreateBlendState(const GpuBlendDesc& d, GpuBlendState** out) override {
        return Make<NBlend>("CreateBlendState", d, out);
    }
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& d, GpuDepthStencilState** out) override {
        return Make<NDepth>("CreateDepthStencilState", d, out);
    }
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& d, GpuRasterizerState** out) override {
        return Make<NRaster>("CreateRasterizerState", d, out);
    }
    // The elements and the code's size are not looked at; what counts is that there is some code.
    // The line tells the number of elements.
    GpuResult CreateInputLayout(const GpuInputElement*, uint32_t count, const void* code, size_t,
                                GpuInputLayout** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (!code || ShouldFail("CreateInputLayout")) return kGpuErrInvalidArg;
        auto* l = new NLayout(count);
        Record(Fmt("CreateInputLayout %s %u", N(l), count));
        *out = l;
        return kGpuOk;
    }
    // The code is not parsed or kept: any non-null pointer with a size above 0 makes a shader.
    GpuResult CreateVertexShader(const void* code, size_t size, GpuVertexShader** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (!code || !size || ShouldFail("CreateVertexShader")) return kGpuErrInvalidArg;
        auto* s = new NVs;
        Record(Fmt("CreateVertexShader %s", N(s)));
        *out = s;
        return kGpuOk;
    }
    GpuResult CreatePixelShader(const void* code, size_t size, GpuPixelShader** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (!code || !size || ShouldFail("CreatePixelShader")) return kGpuErrInvalidArg;
        auto* s = new NPs;
        Record(Fmt("CreatePixelShader %s", N(s)));
        *out = s;
        return kGpuOk;
    }
    GpuResult CreateQuery(int32_t kind, GpuQuery** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (ShouldFail("CreateQuery")) return kGpuErrFail;
        auto* q = new NQuery(kind);
        Record(Fmt("CreateQuery %s %d", N(q), kind));
        *out = q;
        return kGpuOk;
    }
    // One sample always has one quality level. Above that the set number is given for whatever
    // format: set to 0, a question for 4 samples answers 0 and one for 1 sample still 1. The call
    // itself succeeds either way.
    GpuResult CheckMultisampleQualityLevels(int32_t format, uint32_t samples, uint32_t* levels) override {
        if (!levels) return kGpuErrPointer;
        *levels = samples <= 1 ? 1 : gQualityLevels;
        Record(Fmt("CheckMultisampleQualityLevels %d %u", format, samples));
        return kGpuOk;
    }
    GpuResult CreateSwapChain(const GpuSwapChainDesc& d, GpuSwapChain** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (ShouldFail("CreateSwapChain")) return kGpuErrFail;
        auto* s = new NSwapChain(d);
        // Shows the size as passed, so a 0 stays 0 here although the back buffer has already got
        // its real size.
        Record(Fmt("CreateSwapChain %s %u %u %d", N(s), d.width, d.height, d.format));
        *out = s;
        return kGpuOk;
    }
    GpuResult SetMaximumFrameLatency(uint32_t frames) override {
        Record(Fmt("SetMaximumFrameLatency %u", frames));
        return kGpuOk;
    }

private:
    // The common path of the four state objects. T is the class made, D its description and O the
    // interface handed out, so T must derive from O. The call's name serves both as key in the
    // failure table and as the start of the line.
    template <class T, class D, class O> GpuResult Make(const char* call, const D& d, O** out) {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (ShouldFail(call)) {
            Record(Fmt("%s failed", call));
            return kGpuErrInvalidArg;
        }
        auto* o = new T(d);
        Record(Fmt("%s %s", call, N(o)));
        *out = o;
        return kGpuOk;
    }
    int32_t mLevel;
};

// Keeps no bindings: a set call leaves its line and nothing else, and a draw does not check what
// is bound. It is its own annotation interface.
class NContext final : public GpuContext, public GpuAnnotation {
public:
    NContext() { Name(this); }
    ~NContext() override { Forget(this); }
    void IASetInputLayout(GpuInputLayout* l) override { Record(Fmt("IASetInputLayout %s", N(l))); }
    void IASetPrimitiveTopology(int32_t t) override { Record(Fmt("IASetPrimitiveTopology %d", t)); }
    void IASetVertexBuffer(uint32_t slot, GpuBuffer* b, uint32_t stride, uint32_t offset) override {
        Record(Fmt("IASetVertexBuffer %u %s %u %u", slot, N(b), stride, offset));
    }
    void IASetIndexBuffer(GpuBuffer* b, int32_t format, uint32_t offset) override {
        Record(Fmt("IASetIndexBuffer %s %d %u", N(b), format, offset));
    }
    void VSSetShader(GpuVertexShader* s) override { Record(Fmt("VSSetShader %s", N(s))); }
    void PSSetShader(GpuPixelShader* s) override { Record(Fmt("PSSetShader %s", N(s))); }
    void VSSetConstantBuffer(uint32_t slot, GpuBuffer* b) override {
        Record(Fmt("VSSetConstantBuffer %u %s", slot, N(b)));
    }
    void PSSetConstantBuffer(uint32_t slot, GpuBuffer* b) override {
        Record(Fmt("PSSetConstantBuffer %u %s", slot, N(b)));
    }
    void PSSetShaderResource(uint32_t slot, GpuShaderResourceView* v) override {
        Record(Fmt("PSSetShaderResource %u %s", slot, N(v)));
    }
    void PSSetSampler(uint32_t slot, GpuSamplerState* s) override {
        Record(Fmt("PSSetSampler %u %s", slot, N(s)));
    }
    void OMSetRenderTargets(GpuRenderTargetView* t, GpuDepthStencilView* d) override {
        Record(Fmt("OMSetRenderTargets %s %s", N(t), N(d)));
    }
    // The blend factor is left out of the line, so two calls that differ in it alone read the
    // same. The mask is written in hex: all bits set gives ffffffff.
    void OMSetBlendState(GpuBlendState* s, const float*, uint32_t mask) override {
        Record(Fmt("OMSetBlendState %s %x", N(s), mask));
    }
    void OMSetDepthStencilState(GpuDepthStencilState* s, uint32_t ref) override {
        Record(Fmt("OMSetDepthStencilState %s %u", N(s), ref));
    }
    void RSSetState(GpuRasterizerState* s) override { Record(Fmt("RSSetState %s", N(s))); }
    void RSSetViewport(const GpuViewport& v) override {
        Record(Fmt("RSSetViewport %g %g %g %g %g %g", v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth));
    }
    void RSSetScissorRect(const GpuRect& r) override {
        Record(Fmt("RSSetScissorRect %d %d %d %d", r.left, r.top, r.right, r.bottom));
    }
    void ClearRenderTargetView(GpuRenderTargetView* v, const float c[4]) override {
        Record(Fmt("ClearRenderTargetView %s %g %g %g %g", N(v), c[0], c[1], c[2], c[3]));
    }
    void ClearDepthStencilView(GpuDepthStencilView* v, uint32_t flags, float depth,
                               uint8_t stencil) override {
        Record(Fmt("ClearDepthStencilView %s %u %g %u", N(v), flags, depth, stencil));
    }
    // Null arguments are refused before anything is recorded. Past that the line is written first
    // and *out is cleared, so a planned failure shows in the list and leaves the caller a null
    // data pointer. The map type changes the line alone, not what happens to the memory.
    GpuResult Map(GpuResource* r, uint32_t sub, int32_t type, uint32_t, GpuMapped* out) override {
        if (!r || !out) return kGpuErrPointer;
        const char* kind = type == kGpuMapWriteDiscard       ? "discard"
                           : type == kGpuMapWriteNoOverwrite ? "nooverwrite"
                                                             : "other";
        Record(Fmt("Map %s %u %s", N(r), sub, kind));
        *out = {};
        if (ShouldFail("Map")) return kGpuErrFail;
        if (r->Kind() == kGpuResourceBuffer) {
            // The pointer goes into the buffer's own bytes: writes show in GpuNull_BufferData at
            // once, and a discard does not clear what was there.
            auto* b = static_cast<NBuffer*>(r);
            out->data = b->bytes.data();
            out->rowPitch = out->depthPitch = static_cast<uint32_t>(b->bytes.size());
            return kGpuOk;
        }
        auto* t = static_cast<NTexture*>(r);
        // Rows of the texture's own pixel size, as the OpenGL backend maps them.
        const int32_t bits = Gpu_FormatBitsPerPixel(t->Desc().format);
        // A format under 8 bits per pixel is given 4 bytes per pixel. At 32 bits, 5 x 3 pixels
        // have a pitch of 20 and take 60 bytes.
        const uint32_t pitch = t->Desc().width * static_cast<uint32_t>(bits >= 8 ? bits / 8 : 4);
        // Each map starts again from zeros, so what an earlier map wrote is gone, and a pointer
        // from that earlier map must no longer be used.
        t->mapped.assign(static_cast<size_t>(pitch) * t->Desc().height, 0);
        out->data = t->mapped.data();
        out->rowPitch = pitch;
        out->depthPitch = pitch * t->Desc().height;
        return kGpuOk;
    }
    // Has nothing to copy, as the map pointed into the kept memory; a texture's written rows stay
    // readable until its next map.
    void Unmap(GpuResource* r, uint32_t sub) override { Record(Fmt("Unmap %s %u", N(r), sub)); }
    void UpdateSubresource(GpuResource* r, uint32_t sub, const void*, uint32_t rowPitch, uint32_t) override {
        Record(Fmt("UpdateSubresource %s %u %u", N(r), sub, rowPitch));
    }
    void DrawIndexed(uint32_t count, uint32_t start, int32_t base) override {
        Record(Fmt("DrawIndexed %u %u %d", count, start, base));
    }
    void Draw(uint32_t count, uint32_t start) override { Record(Fmt("Draw %u %u", count, start)); }
    void ResolveSubresource(GpuResource* d, uint32_t ds, GpuResource* s, uint32_t ss,
                            int32_t format) override {
        Record(Fmt("ResolveSubresource %s %u %s %u %d", N(d), ds, N(s), ss, format));
    }
    void GenerateMips(GpuShaderResourceView* v) override { Record(Fmt("GenerateMips %s", N(v))); }
    void Begin(GpuQuery* q) override { Record(Fmt("Begin %s", N(q))); }
    // A null query is recorded as "null" and leaves the clock where it is.
    void End(GpuQuery* q) override {
        Record(Fmt("End %s", N(q)));
        if (q) static_cast<NQuery*>(q)->stamp = (gClock += 1000);
    }
    // The result is ready at once, so a caller that polls never waits, and no line is written.
    // When data is null or too small, nothing is copied and the answer is still success.
    GpuResult GetData(GpuQuery* q, void* data, uint32_t size, uint32_t) override {
        if (!q) return kGpuErrPointer;
        if (q->QueryKind() == kGpuQueryTimestampDisjoint) {
            GpuTimestampDisjoint r{1000000000ull, 0, 0};
            if (data && size >= sizeof r) std::memcpy(data, &r, sizeof r);
        } else if (data && size >= 8) {
            const uint64_t s = static_cast<NQuery*>(q)->stamp;
            std::memcpy(data, &s, 8);
        }
        return kGpuOk;
    }
    void Flush() override { Record("Flush"); }
    // The same object under its other interface, with no reference added.
    GpuAnnotation* QueryAnnotation() override { return this; }
    // Characters from 128 up become '?', which keeps the line plain ASCII. The line is joined
    // without Fmt, so a long name is not cut. Returns the depth after the call: two nested events
    // give 1 and 2, and their ends 1 and 0.
    int32_t BeginEvent(const wchar_t* name) override {
        std::string s;
        for (const wchar_t* p = name; p && *p; ++p) s.push_back(*p < 128 ? static_cast<char>(*p) : '?');
        Record("BeginEvent " + s);
        return ++mDepth;
    }
    int32_t EndEvent() override {
        Record("EndEvent");
        return --mDepth;
    }
    // Nothing is drawn, so there are no pixels to give back.
    GpuResult ReadTexture(GpuTexture2D*, uint32_t, void*, uint32_t) override { return kGpuErrUnsupported; }

private:
    int32_t mDepth = 0;
};

} // namespace

// Grants the first level of the list unchecked, or 11_0 when there is no list. A planned failure
// of "CreateDevice" returns before any of the out values is written. The device is made before the
// context, so it has the lower number.
GpuResult GpuNull_CreateDevice(const int32_t* levels, uint32_t count, GpuDevice** device, int32_t* obtained,
                               GpuContext** context) {
    if (ShouldFail("CreateDevice")) return kGpuErrUnsupported;
    const int32_t level = levels && count ? levels[0] : kGpuFeatureLevel11_0;
    auto* d = new NDevice(level);
    Record(Fmt("CreateDevice %s %x", N(d), level));
    if (obtained) *obtained = level;
    if (context) *context = new NContext;
    // A caller may ask for the level alone; the device then has no owner and its one reference is
    // dropped here.
    if (device)
        *device = d;
    else
        d->Release();
    return kGpuOk;
}

// Refers to the live list, not a copy: later calls add to it and clearing empties it under the
// reader.
const std::vector<std::string>& GpuNull_Calls() {
    return gCalls;
}

void GpuNull_ClearCalls() {
    gCalls.clear();
}

// Gives "?" for an address without a number, such as that of an object already deleted.
std::string GpuNull_Name(const void* o) {
    if (!o) return "null";
    auto it = gIds.find(o);
    return it == gIds.end() ? "?" : std::string(1, '#').append(std::to_string(it->second));
}

// The cast requires a buffer made by this backend. The result points into the buffer and lives no
// longer than it.
const std::vector<uint8_t>* GpuNull_BufferData(const GpuBuffer* b) {
    return b ? &static_cast<const NBuffer*>(b)->bytes : nullptr;
}

// Once a dynamic texture has been mapped, its mapped rows take the place of the initial data for
// subresource 0. Otherwise the number indexes the stored entries: with 3 levels and 2 slices 5 is
// the last, and 6 gives null.
const std::vector<uint8_t>* GpuNull_TextureData(const GpuTexture2D* t, uint32_t sub) {
    if (!t) return nullptr;
    const auto* n = static_cast<const NTexture*>(t);
    if (t->Desc().usage == kGpuUsageDynamic && sub == 0 && !n->mapped.empty()) return &n->mapped;
    return sub < n->subs.size() ? &n->subs[sub] : nullptr;
}

void GpuNull_SetPresentResult(GpuResult r) {
    gPresentResult = r;
}

// Sets the count and does not add to it: 2 given twice still means two failures, and 0 takes back
// what was planned. The name must match the text the call passes to ShouldFail.
void GpuNull_FailCalls(const char* call, int count) {
    if (call) gFailures[call] = count;
}

void GpuNull_SetQualityLevels(uint32_t levels) {
    gQualityLevels = levels;
}

// Numbers, names and the query clock carry on, so objects still alive keep their names and a test
// must not expect its first object to be #1.
void GpuNull_Reset() {
    gFailures.clear();
    gPresentResult = kGpuOk;
    gQualityLevels = 1;
    gCalls.clear();
}
