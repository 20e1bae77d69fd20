// The OpenGL 4.5 core backend of the GPU layer.
//
// One SDL GL context per device, made on a small hidden window; every call makes the
// device's context current first, so several devices can live side by side. All drawing goes
// into framebuffer objects with the clip origin at the upper left and clip depth 0 to 1, so
// texture rows, viewports, scissor rectangles and pixel positions all count from the top; a
// swap chain's back buffer is a texture that Present copies (flipped) onto its window.

#include "host/Gpu.h"
#include "host/GpuInternal.h"
#include "host/Window.h"
#include "host/DebugOutput.h"
#include "host/OutsideWait.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lowest GL version a device may have, coded as major times ten plus minor, so 45 means 4.5.
// GpuGl_CreateDevice compares it with epoxy_gl_version(), which uses the same coding, and turns an
// older context away.
int32_t gRequiredVersion = 45;
std::string gStartFailure; // why the last device could not be made

// One format in GL terms: the sized internal format for storage, and the format and type pair that
// describes pixels in client memory for uploads and reads. An entry whose internal is 0 stands for
// an unsupported format, and creation code tests just that field.
struct FormatInfo {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    int bytes = 0; // per pixel (per 4x4 block for compressed formats)
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
};

// Maps a format used for colour or sampling. Depth formats are not listed, so they fall to the
// empty entry here; TextureFormat handles them when the texture is bound as depth.
FormatInfo ColourFormat(int32_t f) {
    switch (f) {
    case kGpuFormatRGBA32Float:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16};
    case kGpuFormatRGB32Float:
        return {GL_RGB32F, GL_RGB, GL_FLOAT, 12};
    case kGpuFormatRGBA16Float:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8};
    case kGpuFormatRG32Float:
        return {GL_RG32F, GL_RG, GL_FLOAT, 8};
    case kGpuFormatR11G11B10Float:
        return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4};
    case kGpuFormatRGBA8Unorm:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case kGpuFormatRGBA8Uint:
        return {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4};
    case kGpuFormatR32Typeless:
    case kGpuFormatR32Float:
        return {GL_R32F, GL_RED, GL_FLOAT, 4};
    case kGpuFormatR32Uint:
        return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4};
    case kGpuFormatR16Uint:
        return {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2};
    case kGpuFormatBC1Unorm:
        // Block formats carry no format and type pair because they are uploaded as whole blocks
        // through the glCompressed calls. Their bytes value counts a 4x4 block, so it must not be
        // used for per-pixel pitch arithmetic; Map, UpdateSubresource and ReadTexture turn
        // compressed textures away before they get that far.
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true};
    case kGpuFormatBC3Unorm:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true};
    case kGpuFormatB5G6R5Unorm:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case kGpuFormatB5G5R5A1Unorm:
        // The REV type puts the first component of GL_BGRA in the lowest bits: blue in bits 0 to
        // 4, green in 5 to 9, red in 10 to 14, alpha in bit 15. The value 0xFC00 is therefore
        // opaque red.
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case kGpuFormatBGRA8Unorm:
        // GL has no BGRA internal format in core, so storage is plain RGBA8 and the byte order
        // lives in the transfer format alone. Uploads and ReadTexture both use GL_BGRA, so the
        // bytes a caller writes come back in the same order.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case kGpuFormatB4G4R4A4Unorm:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    default:
        return {};
    }
}

// The bind flags decide how the format is read. R32Typeless bound as depth becomes a 32-bit float
// depth texture, and without that flag a single red float channel. A colour format such as RGBA8
// with the depth flag gives the empty entry, which makes CreateTexture2D fail.
FormatInfo TextureFormat(const GpuTextureDesc& d) {
    if (d.bindFlags & kGpuBindDepthStencil) {
        switch (d.format) {
        case kGpuFormatR32Typeless:
        case kGpuFormatD32Float:
        case kGpuFormatR32Float:
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true, false};
        case kGpuFormatD24UnormS8Uint:
            return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true};
        default:
            return {};
        }
    }
    return ColourFormat(d.format);
}

// Values outside the list, kGpuCompareAlways among them, come out as GL_ALWAYS, so an unknown
// comparison passes instead of raising a GL error.
GLenum CompareFunc(int32_t c) {
    switch (c) {
    case kGpuCompareNever:
        return GL_NEVER;
    case kGpuCompareLess:
        return GL_LESS;
    case kGpuCompareEqual:
        return GL_EQUAL;
    case kGpuCompareLessEqual:
        return GL_LEQUAL;
    case kGpuCompareGreater:
        return GL_GREATER;
    case kGpuCompareNotEqual:
        return GL_NOTEQUAL;
    case kGpuCompareGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Serves the colour and the alpha factors alike. Whatever is not listed becomes GL_ONE, which is
// also how kGpuBlendOne gets its value.
GLenum BlendFactor(int32_t b) {
    switch (b) {
    case kGpuBlendZero:
        return GL_ZERO;
    case kGpuBlendSrcColor:
        return GL_SRC_COLOR;
    case kGpuBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kGpuBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kGpuBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kGpuBlendDestAlpha:
        return GL_DST_ALPHA;
    case kGpuBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kGpuBlendDestColor:
        return GL_DST_COLOR;
    case kGpuBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendOp(int32_t o) {
    switch (o) {
    case kGpuBlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kGpuBlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kGpuBlendOpMin:
        return GL_MIN;
    case kGpuBlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The saturating operations map to GL's plain INCR and DECR, and the plain ones to the WRAP
// variants. With an 8-bit stencil at 255, kGpuStencilIncrSat stays at 255 while kGpuStencilIncr
// goes to 0, so the similar names must not be paired by eye.
GLenum StencilOp(int32_t o) {
    switch (o) {
    case kGpuStencilZero:
        return GL_ZERO;
    case kGpuStencilReplace:
        return GL_REPLACE;
    case kGpuStencilIncrSat:
        return GL_INCR;
    case kGpuStencilDecrSat:
        return GL_DECR;
    case kGpuStencilInvert:
        return GL_INVERT;
    case kGpuStencilIncr:
        return GL_INCR_WRAP;
    case kGpuStencilDecr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Anything not listed is drawn as a triangle list.
GLenum Topology(int32_t t) {
    switch (t) {
    case kGpuTopologyPointList:
        return GL_POINTS;
    case kGpuTopologyLineList:
        return GL_LINES;
    case kGpuTopologyLineStrip:
        return GL_LINE_STRIP;
    case kGpuTopologyTriangleStrip:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLES;
    }
}

// Number of mip levels down to 1x1, counted on the larger side. For 256x64 the loop halves 256
// eight times, so the result is 9; for 5x3 it goes 5, 2, 1 and gives 3. A 1x1 texture has 1 level.
uint32_t FullChain(uint32_t w, uint32_t h) {
    uint32_t n = 1;
    uint32_t m = std::max(w, h);
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// The software rasteriser keeps small blocks for the shader variants it builds on a first draw and
// never frees them; the leak checker is told to look away while the driver draws.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    // Disabling and enabling are counted per thread by the leak checker, so the two must pair up.
    // Tying them to construction and destruction keeps the pair intact for the scope of one draw.
    // Without the address sanitizer the type is empty and costs nothing.
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#endif
};

void Report(const char* what) {
    Host_OutputDebugString(what);
}

class GlDevice;

// Every GL object keeps its device (and so the context) alive and deletes its names with that
// context current.
class DeviceLink {
public:
    explicit DeviceLink(GlDevice* d);
    ~DeviceLink();
    GlDevice* Dev() const { return mDev; }

private:
    // A plain pointer whose reference is taken in the constructor and given back in the
    // destructor. The device keeps no reference to the objects linked to it, so there is no cycle
    // to break.
    GlDevice* mDev;
};

// Source of the numbers that identify target views in the device's framebuffer cache. They count
// up from 1 and are not reused, unlike addresses, so a new view cannot hit the entry of a deleted
// one. The value 0 is left to mean that no view is present. The counter has no lock.
uint64_t gNextViewSerial = 1;

class GlBuffer final : public GpuBuffer {
public:
    GlBuffer(GlDevice* d, const GpuBufferDesc& desc) : GpuBuffer(desc), mLink(d) {}
    ~GlBuffer() override;
    GLuint name = 0;
    DeviceLink mLink;
};

// The texture's GL name plus what later calls need to address it: target picks between the 2D and
// the layered entry points, and info gives the transfer format. CreateTexture2D fills these in
// after construction, and a texture released before its name exists is harmless, since GL ignores
// the name 0 on deletion.
class GlTexture final : public GpuTexture2D {
public:
    GlTexture(GlDevice* d, const GpuTextureDesc& desc) : GpuTexture2D(desc), mLink(d) {}
    ~GlTexture() override;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    FormatInfo info;
    std::vector<uint8_t> staging; // CPU copy of level 0 of a dynamic texture while mapped
    GLuint presentFbo = 0;        // read framebuffer of a back buffer
    DeviceLink mLink;
};

// A description laid over a texture, with no GL object of its own. PSSetShaderResource binds the
// texture's own name, which is why this class needs no destructor to release anything in GL.
class GlSrv final : public GpuShaderResourceView {
public:
    GlSrv(GlDevice* d, GlTexture* t, const GpuShaderResourceViewDesc& desc)
        : GpuShaderResourceView(t, desc), mLink(d) {}
    GlTexture* Tex() const { return static_cast<GlTexture*>(mTexture.Get()); }
    DeviceLink mLink;
};

// The view makes no GL object when created. Its framebuffer is built by GlDevice::Framebuffer on
// first use, keyed by serial, and removed again when the view dies.
class GlRtv final : public GpuRenderTargetView {
public:
    GlRtv(GlDevice* d, GlTexture* t, const GpuTargetViewDesc& desc)
        : GpuRenderTargetView(t, desc), serial(gNextViewSerial++), mLink(d) {}
    ~GlRtv() override;
    GlTexture* Tex() const { return static_cast<GlTexture*>(mTexture.Get()); }
    uint64_t serial;
    DeviceLink mLink;
};

class GlDsv final : public GpuDepthStencilView {
public:
    GlDsv(GlDevice* d, GlTexture* t, const GpuTargetViewDesc& desc)
        : GpuDepthStencilView(t, desc), serial(gNextViewSerial++), mLink(d) {}
    ~GlDsv() override;
    GlTexture* Tex() const { return static_cast<GlTexture*>(mTexture.Get()); }
    uint64_t serial;
    DeviceLink mLink;
};

class GlSampler final : public GpuSamplerState {
public:
    GlSampler(GlDevice* d, const GpuSamplerDesc& desc) : GpuSamplerState(desc), mLink(d) {}
    ~GlSampler() override;
    GLuint name = 0;
    DeviceLink mLink;
};

// Blend, depth and rasteriser states hold nothing but their description. GlContext turns them into
// GL calls in its Apply functions, so creating or deleting one needs no current context.
class GlBlend final : public GpuBlendState {
public:
    GlBlend(GlDevice* d, const GpuBlendDesc& desc) : GpuBlendState(desc), mLink(d) {}
    DeviceLink mLink;
};

class GlDepth final : public GpuDepthStencilState {
public:
    GlDepth(GlDevice* d, const GpuDepthStencilDesc& desc) : GpuDepthStencilState(desc), mLink(d) {}
    DeviceLink mLink;
};

class GlRaster final : public GpuRasterizerState {
public:
    GlRaster(GlDevice* d, const GpuRasterizerDesc& desc) : GpuRasterizerState(desc), mLink(d) {}
    DeviceLink mLink;
};

// A vertex array object that holds the attribute formats. The buffers are not part of it:
// GlContext attaches them at each draw, so one layout can serve many vertex buffers.
class GlLayout final : public GpuInputLayout {
public:
    GlLayout(GlDevice* d, uint32_t count) : GpuInputLayout(count), mLink(d) {}
    ~GlLayout() override;
    GLuint vao = 0;
    DeviceLink mLink;
};

GLuint BuildProgram(GLenum stage, const std::string& source);

// A stage's program, compiled from its source when first asked for: on the software rasteriser
// the GL compiler costs over a millisecond a shader, and a start or a menu binds only a few of
// the renderer's shaders. Code that does not compile is reported then and binds no program.
class LazyProgram {
public:
    LazyProgram(GLenum stage, std::string source) : mStage(stage), mSource(std::move(source)) {}
    // Needs the device's context current, which the callers see to first. mTried is set before the
    // build, so a shader that fails is compiled and reported once and then yields 0 at once on
    // later binds. The source is dropped after the attempt, as it is not needed again.
    GLuint Get() {
        if (!mTried) {
            mTried = true;
            mProgram = BuildProgram(mStage, mSource);
            mSource.clear();
            mSource.shrink_to_fit();
        }
        return mProgram;
    }
    // Returns the program without compiling. Destructors use it, since Get() would build a shader
    // that was never bound just to delete it.
    GLuint Built() const { return mProgram; }

private:
    GLenum mStage;
    std::string mSource;
    bool mTried = false;
    GLuint mProgram = 0;
};

class GlVs final : public GpuVertexShader {
public:
    GlVs(GlDevice* d, std::string source) : program(GL_VERTEX_SHADER, std::move(source)), mLink(d) {}
    ~GlVs() override;
    int32_t Compile() override;
    LazyProgram program;
    DeviceLink mLink;
};

class GlPs final : public GpuPixelShader {
public:
    GlPs(GlDevice* d, std::string source) : program(GL_FRAGMENT_SHADER, std::move(source)), mLink(d) {}
    ~GlPs() override;
    int32_t Compile() override;
    LazyProgram program;
    DeviceLink mLink;
};

class GlQuery final : public GpuQuery {
public:
    GlQuery(GlDevice* d, int32_t kind) : GpuQuery(kind), mLink(d) {}
    ~GlQuery() override;
    GLuint name = 0;
    // Set by GlContext::End. GetData refuses a query that has not been ended, as a timestamp query
    // would have no result to wait for.
    bool issued = false;
    DeviceLink mLink;
};

class GlDevice final : public GpuDevice {
public:
    // Expects ctx to be current on the calling thread, because it queries the driver and creates
    // objects straight away. The device takes over both the window and the context and destroys
    // them in its destructor.
    GlDevice(SDL_Window* hidden, SDL_GLContext ctx, int32_t level)
        : mHidden(hidden), mCtx(ctx), mLevel(level) {
        GLint v = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &v);
        // At least 1, so the clamp of a texture's sample count against this limit can never yield
        // zero.
        mMaxSamples = std::max(v, 1);
        if (const GLubyte* name = glGetString(GL_RENDERER))
            mAdapterName = reinterpret_cast<const char*>(name);
        // The software rasterisers' anisotropic filter visits every texel under a pixel's
        // footprint: on a far, minified texture one draw can take minutes. They filter linearly.
        const bool software =
            mAdapterName.rfind("llvmpipe", 0) == 0 || mAdapterName.rfind("softpipe", 0) == 0;
        mHasAniso = !software && (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
                                  epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"));
        if (mHasAniso) {
            GLfloat a = 1;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &a);
            mMaxAniso = a;
        }
        // A framebuffer without attachments is complete only if it has a default width and height
        // above zero, hence the 16x16. It stands in when neither a colour nor a depth view is set,
        // so that drawing never reaches the window's own framebuffer by accident.
        glCreateFramebuffers(1, &mEmptyFbo);
        glNamedFramebufferParameteri(mEmptyFbo, GL_FRAMEBUFFER_DEFAULT_WIDTH, 16);
        glNamedFramebufferParameteri(mEmptyFbo, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 16);
        // The core profile refuses to draw with no vertex array bound. This one serves draws
        // without an input layout, where the vertex shader works out its vertices from the vertex
        // number.
        glCreateVertexArrays(1, &mEmptyVao);
    }
    // Runs when the last reference goes, which is after all linked objects have given theirs back.
    // GL names go first while the context is current, then the context is unbound and deleted, and
    // the window that it was made on goes last.
    ~GlDevice() override {
        MakeCurrent();
        for (auto& kv : mFbos) glDeleteFramebuffers(1, &kv.second);
        glDeleteFramebuffers(1, &mEmptyFbo);
        glDeleteVertexArrays(1, &mEmptyVao);
        SDL_GL_MakeCurrent(mHidden, nullptr);
        SDL_GL_DeleteContext(mCtx);
        SDL_DestroyWindow(mHidden);
    }

    // All drawing goes into framebuffer objects, so any drawable serves: the context stays on the
    // window it last presented to. A change of drawable makes the window system check and rebuild
    // that drawable's buffers; under X with a software rasteriser, doing it twice a frame took
    // longer than drawing the frame.
    void MakeCurrent() {
        // The test compares the context and not the window. After a Present the context stays on
        // the presented window, and the calls that follow leave it there; the hidden window is
        // used when another context, or none, is current.
        if (SDL_GL_GetCurrentContext() != mCtx) SDL_GL_MakeCurrent(mHidden, mCtx);
    }
    SDL_GLContext Context() const { return mCtx; }
    SDL_Window* Hidden() const { return mHidden; }
    int MaxSamples() const { return mMaxSamples; }

    // The framebuffer for a colour and depth view pair.
    GLuint Framebuffer(GlRtv* rtv, GlDsv* dsv) {
        if (!rtv && !dsv) return mEmptyFbo;
        const auto key = std::make_pair(rtv ? rtv->serial : 0, dsv ? dsv->serial : 0);
        auto it = mFbos.find(key);
        if (it != mFbos.end()) return it->second;
        GLuint fbo = 0;
        glCreateFramebuffers(1, &fbo);
        if (rtv) Attach(fbo, GL_COLOR_ATTACHMENT0, rtv->Tex(), rtv->Desc());
        if (dsv) {
            // A packed depth and stencil texture has to go on the combined attachment point, or
            // the stencil part would not be attached and stencil tests would pass as if there were
            // no stencil buffer.
            const GLenum at = dsv->Tex()->info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            Attach(fbo, at, dsv->Tex(), dsv->Desc());
        }
        // With no colour attachment, both buffers are set to GL_NONE, so a depth-only framebuffer
        // has no colour buffer to draw to or read from.
        glNamedFramebufferDrawBuffer(fbo, rtv ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        glNamedFramebufferReadBuffer(fbo, rtv ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        mFbos[key] = fbo;
        return fbo;
    }
    // Attaches one level and, for cubes and arrays, one layer. Using glNamedFramebufferTexture on
    // those would attach all layers together as a layered target; the Layer call picks one, with a
    // cube's faces counted 0 to 5. Multisample textures have a single level, so the level is
    // forced to 0 for them.
    static void Attach(GLuint fbo, GLenum at, GlTexture* t, const GpuTargetViewDesc& d) {
        if (t->target == GL_TEXTURE_CUBE_MAP || t->target == GL_TEXTURE_2D_ARRAY)
            glNamedFramebufferTextureLayer(fbo, at, t->name, static_cast<GLint>(d.mipSlice),
                                           static_cast<GLint>(d.firstArraySlice));
        else
            glNamedFramebufferTexture(fbo, at, t->name,
                                      t->target == GL_TEXTURE_2D_MULTISAMPLE ? 0 : d.mipSlice);
    }
    // Drops the cached framebuffers that contain a view, called from the view's destructor. colour
    // selects which half of the key to compare. One view may sit in several pairs, for instance
    // one depth view with different colour views, so the walk goes through the whole map. erase
    // returns the next valid position, so the loop advances by hand in the other branch alone.
    void ForgetView(uint64_t serial, bool colour) {
        MakeCurrent();
        for (auto it = mFbos.begin(); it != mFbos.end();) {
            if ((colour ? it->first.first : it->first.second) == serial) {
                glDeleteFramebuffers(1, &it->second);
                it = mFbos.erase(it);
            } else {
                ++it;
            }
        }
    }
    GLuint EmptyVao() const { return mEmptyVao; }

    int32_t GetFeatureLevel() override { return mLevel; }
    const char* AdapterName() override { return mAdapterName.c_str(); }
    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                           GpuBuffer** out) override;
    GpuResult CreateTexture2D(const GpuTextureDesc& desc, const GpuSubresourceData* initial,
                              GpuTexture2D** out) override;
    GpuResult CreateShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc* desc,
                                       GpuShaderResourceView** out) override;
    GpuResult CreateRenderTargetView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                     GpuRenderTargetView** out) override;
    GpuResult CreateDepthStencilView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                     GpuDepthStencilView** out) override;
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerState** out) override;
    GpuResult CreateBlendState(const GpuBlendDesc& desc, GpuBlendState** out) override {
        if (!out) return kGpuErrPointer;
        *out = new GlBlend(this, desc);
        return kGpuOk;
    }
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilState** out) override {
        if (!out) return kGpuErrPointer;
        *out = new GlDepth(this, desc);
        return kGpuOk;
    }
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerState** out) override {
        if (!out) return kGpuErrPointer;
        *out = new GlRaster(this, desc);
        return kGpuOk;
    }
    GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count, const void* code,
                                size_t size, GpuInputLayout** out) override;
    GpuResult CreateVertexShader(const void* code, size_t size, GpuVertexShader** out) override;
    GpuResult CreatePixelShader(const void* code, size_t size, GpuPixelShader** out) override;
    GpuResult CreateQuery(int32_t kind, GpuQuery** out) override;
    // Answers 1 for 1, 2, 4 or 8 samples of a usable format and 0 otherwise. RGBA8 with 8 samples
    // gives 1 even where the driver stops at 4, as CreateTexture2D then lowers the count; 3
    // samples, or a block-compressed format, gives 0.
    GpuResult CheckMultisampleQualityLevels(int32_t format, uint32_t samples, uint32_t* levels) override {
        if (!levels) return kGpuErrPointer;
        const FormatInfo fi = ColourFormat(format);
        const bool depth = format == kGpuFormatD32Float || format == kGpuFormatD24UnormS8Uint;
        // Counts above what the driver offers are served with its largest count; one quality level each.
        const bool offered = samples == 1 || samples == 2 || samples == 4 || samples == 8;
        *levels = offered && (depth || (fi.internal && !fi.compressed)) ? 1 : 0;
        return kGpuOk;
    }
    GpuResult CreateSwapChain(const GpuSwapChainDesc& desc, GpuSwapChain** out) override;
    // Accepts the request and changes nothing.
    GpuResult SetMaximumFrameLatency(uint32_t) override { return kGpuOk; }

    bool mHasAniso = false;
    float mMaxAniso = 1.0f;
    std::string mAdapterName;

private:
    SDL_Window* mHidden;
    SDL_GLContext mCtx;
    int32_t mLevel;
    int mMaxSamples = 1;
    GLuint mEmptyFbo = 0;
    GLuint mEmptyVao = 0;
    // Framebuffers by the serials of their colour and depth views, in that order. The map owns the
    // GL names; it holds no references to the views themselves, which must call ForgetView when
    // they go.
    std::map<std::pair<uint64_t, uint64_t>, GLuint> mFbos;
};

// Defined after GlDevice because the class is only declared where DeviceLink is written. Whoever
// drops the last link or reference destroys the device, so an object may safely outlive the
// caller's own device pointer.
DeviceLink::DeviceLink(GlDevice* d) : mDev(d) {
    mDev->AddRef();
}
DeviceLink::~DeviceLink() {
    mDev->Release();
}

// The destructor's body runs before the members are destroyed, so mLink still holds the device and
// its context here. The other destructors below that delete GL names depend on the same order.
GlBuffer::~GlBuffer() {
    mLink.Dev()->MakeCurrent();
    glDeleteBuffers(1, &name);
}
GlTexture::~GlTexture() {
    mLink.Dev()->MakeCurrent();
    // The framebuffer that Present made on this texture belongs to the texture. A resized swap
    // chain therefore gets rid of it together with the old back buffer.
    if (presentFbo) glDeleteFramebuffers(1, &presentFbo);
    glDeleteTextures(1, &name);
}
GlRtv::~GlRtv() {
    mLink.Dev()->ForgetView(serial, true);
}
GlDsv::~GlDsv() {
    mLink.Dev()->ForgetView(serial, false);
}
GlSampler::~GlSampler() {
    mLink.Dev()->MakeCurrent();
    glDeleteSamplers(1, &name);
}
GlLayout::~GlLayout() {
    mLink.Dev()->MakeCurrent();
    glDeleteVertexArrays(1, &vao);
}
GlVs::~GlVs() {
    mLink.Dev()->MakeCurrent();
    if (program.Built()) glDeleteProgram(program.Built());
}
// Forces the build that would otherwise happen on first bind, and returns 1 if a program exists
// and 0 if the source did not compile. Calling it again does not compile again.
int32_t GlVs::Compile() {
    mLink.Dev()->MakeCurrent();
    return program.Get() ? 1 : 0;
}
GlPs::~GlPs() {
    mLink.Dev()->MakeCurrent();
    if (program.Built()) glDeleteProgram(program.Built());
}
int32_t GlPs::Compile() {
    mLink.Dev()->MakeCurrent();
    return program.Get() ? 1 : 0;
}
GlQuery::~GlQuery() {
    mLink.Dev()->MakeCurrent();
    // A disjoint query has no GL object, so its name is 0 and there is nothing to delete.
    if (name) glDeleteQueries(1, &name);
}

// Gives a buffer a new store of its size (with data, or undefined), leaving the old one to the
// draws already queued.
void Orphan(GlBuffer* b, const void* data) {
    glNamedBufferData(b->name, b->Desc().byteWidth, data,
                      b->Desc().usage == kGpuUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

// Clears errors left by earlier calls, so that the glGetError after a creation reports that
// creation alone. GL hands out one recorded error a call, hence the loop; its limit of 16 keeps it
// from spinning for ever should the driver go on returning an error.
void DrainErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

GpuResult GlDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                 GpuBuffer** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    // GL would accept an empty store, but mapping a range of length zero is an error, so an empty
    // buffer is refused at creation.
    if (desc.byteWidth == 0) return kGpuErrInvalidArg;
    MakeCurrent();
    DrainErrors();
    auto* b = new GlBuffer(this, desc);
    glCreateBuffers(1, &b->name);
    glNamedBufferData(b->name, desc.byteWidth, initial ? initial->data : nullptr,
                      desc.usage == kGpuUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // The store is allocated by the call above, and its failure shows up in the GL error flag
    // alone. Releasing the object deletes the GL name through its destructor, and the caller's
    // pointer stays null.
    if (glGetError() != GL_NO_ERROR) {
        b->Release();
        return kGpuErrOutOfMemory;
    }
    *out = b;
    return kGpuOk;
}

// Works on a copy of the description, since zero values are replaced by real ones and the texture
// must record what was in fact made: later calls split subresource numbers with the stored
// mipLevels. Checks that need no GL come first, then the storage is allocated, then the initial
// pixels are uploaded. Any failure after construction releases the texture.
GpuResult GlDevice::CreateTexture2D(const GpuTextureDesc& in, const GpuSubresourceData* initial,
                                    GpuTexture2D** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    GpuTextureDesc desc = in;
    if (desc.width == 0 || desc.height == 0 || desc.arraySize == 0) return kGpuErrInvalidArg;
    if (desc.sampleCount == 0) desc.sampleCount = 1;
    const bool cube = (desc.miscFlags & kGpuMiscTextureCube) != 0;
    // A cube is six square faces; GL's cube target allows nothing else, and cube arrays are not
    // made here.
    if (cube && (desc.arraySize != 6 || desc.width != desc.height)) return kGpuErrInvalidArg;
    // Zero levels asks for the full chain, so 256x64 gets 9. Multisample textures have no mips in
    // GL, so the next line overrides any count with 1.
    if (desc.mipLevels == 0) desc.mipLevels = FullChain(desc.width, desc.height);
    if (desc.sampleCount > 1) desc.mipLevels = 1;
    const FormatInfo fi = TextureFormat(desc);
    if (!fi.internal) return kGpuErrInvalidArg;
    MakeCurrent();
    DrainErrors();
    auto* t = new GlTexture(this, desc);
    t->info = fi;
    const GLsizei w = static_cast<GLsizei>(desc.width), h = static_cast<GLsizei>(desc.height);
    if (desc.sampleCount > 1) {
        if (fi.compressed) {
            t->Release();
            return kGpuErrInvalidArg;
        }
        t->target = GL_TEXTURE_2D_MULTISAMPLE;
        glCreateTextures(t->target, 1, &t->name);
        // The request is lowered to the driver's maximum: 8 samples on a driver that offers 4
        // makes a 4-sample texture. The stored description keeps the 8.
        const GLsizei s = std::min<GLsizei>(static_cast<GLsizei>(desc.sampleCount), MaxSamples());
        // The last argument asks for the same sample positions in every pixel. GL requires this
        // setting to match between attachments of one framebuffer, so colour and depth textures
        // both made here go together.
        glTextureStorage2DMultisample(t->name, s, fi.internal, w, h, GL_TRUE);
    } else {
        // A cube is tested before the array size because it also has an arraySize of 6 and would
        // otherwise become a plain array.
        t->target = cube ? GL_TEXTURE_CUBE_MAP : desc.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
        glCreateTextures(t->target, 1, &t->name);
        const GLsizei levels = static_cast<GLsizei>(desc.mipLevels);
        if (t->target == GL_TEXTURE_2D_ARRAY)
            glTextureStorage3D(t->name, levels, fi.internal, w, h, static_cast<GLsizei>(desc.arraySize));
        else
            glTextureStorage2D(t->name, levels, fi.internal, w, h);
        glTextureParameteri(t->name, GL_TEXTURE_MAX_LEVEL, levels - 1);
        if (fi.depth) glTextureParameteri(t->name, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (glGetError() != GL_NO_ERROR) {
        t->Release();
        return kGpuErrInvalidArg;
    }
    // Depth and multisample textures ignore initial data. For the rest, initial must point to one
    // entry for each level of each slice, arraySize times mipLevels in all; an entry with null
    // data leaves that level undefined.
    if (initial && desc.sampleCount == 1 && !fi.depth) {
        // Rows may end on any byte. GL's default alignment of 4 would skip padding that the
        // caller's data lacks: a row of three 2-byte pixels is 6 bytes long, yet GL would step 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (uint32_t slice = 0; slice < desc.arraySize; ++slice) {
            for (uint32_t level = 0; level < desc.mipLevels; ++level) {
                const GpuSubresourceData& sd = initial[GpuSubresource(level, slice, desc.mipLevels)];
                if (!sd.data) continue;
                // Each level halves the size, rounding down, and stops at 1. For a 256x64 texture,
                // level 7 has 64 >> 7 = 0 rows, which the max turns into 1, giving 2x1.
                const GLsizei lw = std::max<GLsizei>(w >> level, 1), lh = std::max<GLsizei>(h >> level, 1);
                if (fi.compressed) {
                    // The compressed calls take the byte count from slicePitch, and GL demands
                    // that it match the level's blocks exactly. A 64x64 BC1 level is 16 by 16
                    // blocks of 8 bytes, so 2048. Cubes and arrays use the 3D call, with the slice
                    // or face as the depth offset.
                    if (t->target == GL_TEXTURE_2D)
                        glCompressedTextureSubImage2D(t->name, static_cast<GLint>(level), 0, 0, lw, lh,
                                                      fi.internal, static_cast<GLsizei>(sd.slicePitch),
                                                      sd.data);
                    else
                        glCompressedTextureSubImage3D(t->name, static_cast<GLint>(level), 0, 0,
                                                      static_cast<GLint>(slice), lw, lh, 1, fi.internal,
                                                      static_cast<GLsizei>(sd.slicePitch), sd.data);
                    continue;
                }
                // GL wants the row length in pixels, so a pitch of 1024 bytes at 4 bytes a pixel
                // becomes 256. Zero tells GL that rows are packed to the width of the level, and
                // is used when the pitch is zero or no whole number of pixels.
                const GLint rowLength =
                    (sd.rowPitch && sd.rowPitch % static_cast<uint32_t>(fi.bytes) == 0)
                        ? static_cast<GLint>(sd.rowPitch / static_cast<uint32_t>(fi.bytes))
                        : 0;
                glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
                if (t->target == GL_TEXTURE_2D)
                    glTextureSubImage2D(t->name, static_cast<GLint>(level), 0, 0, lw, lh, fi.format, fi.type,
                                        sd.data);
                else
                    glTextureSubImage3D(t->name, static_cast<GLint>(level), 0, 0, static_cast<GLint>(slice),
                                        lw, lh, 1, fi.format, fi.type, sd.data);
            }
        }
        // Unpack settings belong to the context and not to the texture, so they go back to GL's
        // defaults. Unmap sets just the alignment and relies on the row length being 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (glGetError() != GL_NO_ERROR) {
            t->Release();
            return kGpuErrInvalidArg;
        }
    }
    *out = t;
    return kGpuOk;
}

// Requires the shader-resource flag given when the texture was made. Without a description the
// view takes the texture's own format, the kind that fits its GL target, and all its mip levels.
GpuResult GlDevice::CreateShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc* desc,
                                             GpuShaderResourceView** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    auto* t = static_cast<GlTexture*>(texture);
    if (!t || !(t->Desc().bindFlags & kGpuBindShaderResource)) return kGpuErrInvalidArg;
    GpuShaderResourceViewDesc d{};
    if (desc)
        d = *desc;
    else
        d = {t->Desc().format,
             t->target == GL_TEXTURE_CUBE_MAP         ? kGpuViewTextureCube
             : t->target == GL_TEXTURE_2D_MULTISAMPLE ? kGpuViewTexture2DMS
                                                      : kGpuViewTexture2D,
             0, t->Desc().mipLevels};
    *out = new GlSrv(this, t, d);
    return kGpuOk;
}

GpuResult GlDevice::CreateRenderTargetView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                           GpuRenderTargetView** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    auto* t = static_cast<GlTexture*>(texture);
    // A depth texture is refused even with the render-target flag, as it cannot go on a colour
    // attachment point.
    if (!t || !(t->Desc().bindFlags & kGpuBindRenderTarget) || t->info.depth) return kGpuErrInvalidArg;
    GpuTargetViewDesc d = desc ? *desc : GpuTargetViewDesc{t->Desc().format, kGpuViewTexture2D, 0, 0, 1};
    // Level and slice are checked here because the framebuffer is built much later, on first use,
    // where a bad value could no longer be returned as an error. With 3 mip levels, mipSlice may
    // be 0 to 2.
    if (d.mipSlice >= t->Desc().mipLevels || d.firstArraySlice >= t->Desc().arraySize)
        return kGpuErrInvalidArg;
    *out = new GlRtv(this, t, d);
    return kGpuOk;
}

GpuResult GlDevice::CreateDepthStencilView(GpuTexture2D* texture, const GpuTargetViewDesc* desc,
                                           GpuDepthStencilView** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    auto* t = static_cast<GlTexture*>(texture);
    // info.depth is set only for textures made with the depth-stencil bind flag, so this one test
    // covers the flag as well as the format.
    if (!t || !t->info.depth) return kGpuErrInvalidArg;
    GpuTargetViewDesc d = desc ? *desc : GpuTargetViewDesc{t->Desc().format, kGpuViewTexture2D, 0, 0, 1};
    if (d.mipSlice >= t->Desc().mipLevels || d.firstArraySlice >= t->Desc().arraySize)
        return kGpuErrInvalidArg;
    *out = new GlDsv(this, t, d);
    return kGpuOk;
}

GLenum AddressMode(int32_t a) {
    switch (a) {
    case kGpuAddressWrap:
        return GL_REPEAT;
    case kGpuAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kGpuAddressBorder:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

// Sampler objects override the filtering and wrapping stored in a texture, so one texture can be
// read in different ways from different units. Filters other than point are trilinear, with
// anisotropy on top where it was asked for and the device offers it.
GpuResult GlDevice::CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerState** out) {
    if (!out) return kGpuErrPointer;
    MakeCurrent();
    auto* s = new GlSampler(this, desc);
    glCreateSamplers(1, &s->name);
    const GLuint n = s->name;
    if (desc.filter == kGpuFilterPoint) {
        glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (desc.filter == kGpuFilterAnisotropic && mHasAniso)
            glSamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY,
                                std::clamp(static_cast<float>(desc.maxAnisotropy), 1.0f, mMaxAniso));
    }
    glSamplerParameteri(n, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(desc.addressU)));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(desc.addressV)));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(desc.addressW)));
    glSamplerParameterf(n, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
    glSamplerParameterf(n, GL_TEXTURE_MIN_LOD, desc.minLod);
    // GL's own default limit is 1000, far above any real mip count, so capping a huge value such
    // as the largest float changes nothing in what is sampled.
    glSamplerParameterf(n, GL_TEXTURE_MAX_LOD, std::min(desc.maxLod, 1000.0f));
    glSamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, desc.borderColor);
    *out = s;
    return kGpuOk;
}

// How one vertex attribute lies in memory. normalized scales an integer to 0 to 1 on the way to a
// float input, while integer passes it unscaled to an integer input; no format in VertexFormat
// sets both.
struct AttribFormat {
    GLint size;
    GLenum type;
    bool normalized;
    bool integer;
};

// Both RGBA8 formats are four bytes, but Unorm reaches the shader as floats, 255 becoming 1.0, and
// Uint as whole numbers, 255 staying 255. Returns false and leaves the output alone for a format
// that vertices cannot use.
bool VertexFormat(int32_t f, AttribFormat* a) {
    switch (f) {
    case kGpuFormatRGBA32Float:
        *a = {4, GL_FLOAT, false, false};
        return true;
    case kGpuFormatRGB32Float:
        *a = {3, GL_FLOAT, false, false};
        return true;
    case kGpuFormatRG32Float:
        *a = {2, GL_FLOAT, false, false};
        return true;
    case kGpuFormatR32Float:
        *a = {1, GL_FLOAT, false, false};
        return true;
    case kGpuFormatRGBA8Unorm:
        *a = {4, GL_UNSIGNED_BYTE, true, false};
        return true;
    case kGpuFormatRGBA8Uint:
        *a = {4, GL_UNSIGNED_BYTE, false, true};
        return true;
    case kGpuFormatR32Uint:
        *a = {1, GL_UNSIGNED_INT, false, true};
        return true;
    default:
        return false;
    }
}

// An element's place in the array is its attribute location, so elements[2] feeds location 2 in
// the vertex shader. The shader code must be given but is not read. The limit of 16 is the number
// of attributes GL guarantees.
GpuResult GlDevice::CreateInputLayout(const GpuInputElement* elements, uint32_t count, const void* code,
                                      size_t, GpuInputLayout** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    if ((!elements && count) || !code || count > 16) return kGpuErrInvalidArg;
    MakeCurrent();
    auto* l = new GlLayout(this, count);
    glCreateVertexArrays(1, &l->vao);
    for (uint32_t i = 0; i < count; ++i) {
        AttribFormat a{};
        if (!VertexFormat(elements[i].format, &a)) {
            // The layout already owns its vertex array, so releasing it cleans up whatever
            // attributes were set before the bad one.
            l->Release();
            return kGpuErrInvalidArg;
        }
        glEnableVertexArrayAttrib(l->vao, i);
        if (a.integer)
            glVertexArrayAttribIFormat(l->vao, i, a.size, a.type, elements[i].byteOffset);
        else
            glVertexArrayAttribFormat(l->vao, i, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                                      elements[i].byteOffset);
        // All attributes read from binding point 0, the one that BindVertexState attaches the
        // vertex buffer to. Vertices are therefore interleaved in a single buffer, told apart by
        // byteOffset.
        glVertexArrayAttribBinding(l->vao, i, 0);
    }
    *out = l;
    return kGpuOk;
}

// The code as a string, without the terminating zeros the callers count in its size.
std::string ShaderSource(const void* code, size_t size) {
    std::string src(static_cast<const char*>(code), size);
    while (!src.empty() && src.back() == 0) src.pop_back();
    return src;
}

// Compiles and links one stage as a separable program, so vertex and pixel shaders can be combined
// freely in the context's pipeline object without linking each pair. Returns 0 for an empty source
// or a failure, after sending the log to the debug output. GL cuts the log to the buffer and
// terminates it.
GLuint BuildProgram(GLenum stage, const std::string& source) {
    if (source.empty()) return 0;
    const char* p = source.c_str();
    const GLuint prog = glCreateShaderProgramv(stage, 1, &p);
    if (!prog) return 0;
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(prog, sizeof log, &n, log);
        Report("GLSL: ");
        Report(log);
        Report("\n");
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Succeeds for any source that is not empty, since compiling is put off. A caller that has to know
// whether the shader works must call Compile(), or it will find out at the first bind.
GpuResult GlDevice::CreateVertexShader(const void* code, size_t size, GpuVertexShader** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    if (!code || size == 0) return kGpuErrInvalidArg;
    std::string source = ShaderSource(code, size);
    if (source.empty()) return kGpuErrInvalidArg;
    *out = new GlVs(this, std::move(source));
    return kGpuOk;
}

GpuResult GlDevice::CreatePixelShader(const void* code, size_t size, GpuPixelShader** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    if (!code || size == 0) return kGpuErrInvalidArg;
    std::string source = ShaderSource(code, size);
    if (source.empty()) return kGpuErrInvalidArg;
    *out = new GlPs(this, std::move(source));
    return kGpuOk;
}

GpuResult GlDevice::CreateQuery(int32_t kind, GpuQuery** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    if (kind != kGpuQueryTimestamp && kind != kGpuQueryTimestampDisjoint) return kGpuErrInvalidArg;
    MakeCurrent();
    auto* q = new GlQuery(this, kind);
    // Timestamps need a GL query object. The disjoint kind is answered by GetData from constants,
    // so its name stays 0.
    if (kind == kGpuQueryTimestamp) glCreateQueries(GL_TIMESTAMP, 1, &q->name);
    *out = q;
    return kGpuOk;
}

// ---- Swap chain ----

class GlSwapChain final : public GpuSwapChain {
public:
    GlSwapChain(GlDevice* d, const GpuSwapChainDesc& desc) : mLink(d), mDesc(desc) {}
    // Makes the back buffer for creation and for resizing. A side given as 0 takes the size of the
    // window's drawable area, at least 1 so that a minimised window still gets a texture. The old
    // buffer is replaced only after the new one exists, so on failure mBuffer and the recorded
    // size stay as they were.
    GpuResult Build(uint32_t w, uint32_t h) {
        if (w == 0 || h == 0) {
            int32_t cw = 0, ch = 0;
            Host_GetDrawableSize(mDesc.window, &cw, &ch);
            if (w == 0) w = static_cast<uint32_t>(std::max(cw, 1));
            if (h == 0) h = static_cast<uint32_t>(std::max(ch, 1));
        }
        GpuTextureDesc td{
            w, h, 1, 1, mDesc.format, 1, 0, kGpuUsageDefault, kGpuBindRenderTarget | kGpuBindShaderResource,
            0, 0};
        GpuTexture2D* t = nullptr;
        const GpuResult r = mLink.Dev()->CreateTexture2D(td, nullptr, &t);
        if (GpuFailed(r)) return r;
        mBuffer.Attach(static_cast<GlTexture*>(t));
        mDesc.width = w;
        mDesc.height = h;
        return kGpuOk;
    }
    // Index 0 is the sole buffer. The caller gets its own reference, so a buffer fetched before
    // ResizeBuffers stays alive afterwards, but it is no longer the one that Present shows. Fetch
    // it again after a resize.
    GpuResult GetBuffer(uint32_t index, GpuTexture2D** out) override {
        if (!out) return kGpuErrPointer;
        *out = nullptr;
        if (index != 0 || !mBuffer) return kGpuErrInvalidArg;
        mBuffer->AddRef();
        *out = mBuffer.Get();
        return kGpuOk;
    }
    // The buffer count and flags are ignored. An unknown format keeps the current one, and zero
    // for a side means the window's size, as in Build.
    GpuResult ResizeBuffers(uint32_t, uint32_t width, uint32_t height, int32_t format, uint32_t) override {
        if (format != kGpuFormatUnknown) mDesc.format = format;
        return Build(width, height);
    }
    // Resizes the window and not the back buffer; ResizeBuffers does that. The mode is stored
    // first, since SetFullscreenState takes its size from there.
    GpuResult ResizeTarget(const GpuModeDesc& mode) override {
        mMode = mode;
        if (!Host_IsWindow(mDesc.window)) return kGpuErrFail;
        if (mFullscreen)
            return Host_SetWindowFullscreen(mDesc.window, 1, static_cast<int32_t>(mode.width),
                                            static_cast<int32_t>(mode.height))
                       ? kGpuOk
                       : kGpuErrFail;
        HostRect r{};
        Host_GetWindowRect(mDesc.window, &r);
        HostRect c{};
        Host_GetClientRect(mDesc.window, &c);
        // Width and height of the frame, from the outer window minus the client area. A window
        // 816x639 with a client area of 800x600 has a frame of 16x39, so a mode of 1280x720 asks
        // for 1296x759. The client rectangle is taken to start at zero.
        const int32_t fw = (r.right - r.left) - c.right, fh = (r.bottom - r.top) - c.bottom;
        Host_MoveWindow(mDesc.window, r.left, r.top, static_cast<int32_t>(mode.width) + fw,
                        static_cast<int32_t>(mode.height) + fh, 1);
        return kGpuOk;
    }
    GpuResult SetFullscreenState(int32_t fullscreen) override {
        if (!Host_IsWindow(mDesc.window)) return kGpuErrFail;
        mFullscreen = fullscreen != 0;
        return Host_SetWindowFullscreen(mDesc.window, mFullscreen ? 1 : 0, static_cast<int32_t>(mMode.width),
                                        static_cast<int32_t>(mMode.height))
                   ? kGpuOk
                   : kGpuErrFail;
    }
    GpuResult GetFullscreenState(int32_t* fullscreen) override {
        if (fullscreen) *fullscreen = mFullscreen ? 1 : 0;
        return kGpuOk;
    }
    GpuResult Present(uint32_t syncInterval, uint32_t) override;

private:
    DeviceLink mLink;
    GpuSwapChainDesc mDesc;
    GpuModeDesc mMode{};
    bool mFullscreen = false;
    // Starts at -1, which no requested interval equals, so the first Present sets it.
    int mSwapInterval = -1; // as last set on the window
    GpuRef<GlTexture> mBuffer;
};

GpuResult GlDevice::CreateSwapChain(const GpuSwapChainDesc& desc, GpuSwapChain** out) {
    if (!out) return kGpuErrPointer;
    *out = nullptr;
    // All three are needed later: Present draws through the native window, and Build may ask the
    // window for its size.
    if (!desc.window || !Host_IsWindow(desc.window) || !Host_GetNativeWindow(desc.window))
        return kGpuErrInvalidArg;
    auto* sc = new GlSwapChain(this, desc);
    const GpuResult r = sc->Build(desc.width, desc.height);
    if (GpuFailed(r)) {
        sc->Release();
        return r;
    }
    *out = sc;
    return kGpuOk;
}

// Copies the back buffer to the window and swaps. It runs on the same GL context that GlContext
// draws with, so the scissor test, colour mask and draw framebuffer are saved and put back;
// GlContext does not set them again by itself before the next draw.
GpuResult GlSwapChain::Present(uint32_t syncInterval, uint32_t) {
    // The window's context, the blit to the window and the swap each may wait on the display (Mesa's
    // software driver asks the X server for the window's size at the blit and puts the picture at
    // the swap) and on the renderer's threads.
    const HostOutsideWait waiting;
    GlDevice* dev = mLink.Dev();
    auto* win = static_cast<SDL_Window*>(Host_GetNativeWindow(mDesc.window));
    if (!win || !mBuffer) return kGpuErrFail;
    dev->MakeCurrent();
    GlTexture* t = mBuffer.Get();
    // Made once for each back buffer and kept on the texture. A resize brings a new texture with
    // presentFbo at 0, so the framebuffer is built again for it.
    if (!t->presentFbo) {
        glCreateFramebuffers(1, &t->presentFbo);
        glNamedFramebufferTexture(t->presentFbo, GL_COLOR_ATTACHMENT0, t->name, 0);
        glNamedFramebufferReadBuffer(t->presentFbo, GL_COLOR_ATTACHMENT0);
    }
    // The switch is skipped when the context already sits on this window, the usual case from the
    // second frame on. If it fails, the device goes back to a usable drawable before the error is
    // returned.
    if ((SDL_GL_GetCurrentWindow() != win || SDL_GL_GetCurrentContext() != dev->Context()) &&
        SDL_GL_MakeCurrent(win, dev->Context()) != 0) {
        dev->MakeCurrent();
        return kGpuErrFail;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(win, &dw, &dh);
    // The scissor test applies to blits too, and would cut the picture to whatever rectangle was
    // set last. The state is read from GL because the swap chain has no access to the GlContext
    // that set it.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4];
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLint w = static_cast<GLint>(mDesc.width), h = static_cast<GLint>(mDesc.height);
    // The window's own framebuffer is bound for the blit: the GL driver takes a new size of the
    // window only while that is bound (Mesa's software driver on X kept drawing at the size the
    // window had when it was first drawn: after a resize, a corner of the picture).
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Rows count from the top in the back buffer and from the bottom on the window.
    glBlitNamedFramebuffer(t->presentFbo, 0, 0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                           (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
    // The interval belongs to the window: set when it changes.
    const int interval = syncInterval ? 1 : 0;
    if (interval != mSwapInterval && SDL_GL_SetSwapInterval(interval) == 0) mSwapInterval = interval;
    SDL_GL_SwapWindow(win);
    dev->MakeCurrent();
    // Binds the render target that was current before. Without this, draws after a Present would
    // land in the window's framebuffer until OMSetRenderTargets is called again.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glColorMaski(0, mask[0], mask[1], mask[2], mask[3]);
    return kGpuOk;
}

// ---- Immediate context ----

class GlContext final : public GpuContext, public GpuAnnotation {
public:
    // Sets the state that stays the same for the context's life, then applies the defaults for
    // blend, depth and raster, which hold while no state object is bound.
    explicit GlContext(GlDevice* d) : mLink(d) {
        d->MakeCurrent();
        // The depth range of 0 to 1 and the upper-left origin are what the shaders' positions and
        // the winding choice in ApplyRaster rely on. Changing either turns pictures over or loses
        // half the depth range.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        // The highest index value ends a strip and starts another: 0xFFFF with 16-bit indices,
        // 0xFFFFFFFF with 32-bit ones. Such a value can therefore not be used as a real vertex
        // number.
        glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
        glEnable(GL_MULTISAMPLE);
        glCreateProgramPipelines(1, &mPipeline);
        glBindProgramPipeline(mPipeline);
        glBindFramebuffer(GL_FRAMEBUFFER, d->Framebuffer(nullptr, nullptr));
        ApplyBlend();
        ApplyDepth();
        ApplyRaster();
    }
    ~GlContext() override {
        mLink.Dev()->MakeCurrent();
        // Closes events the caller left open, since the debug groups live in the GL context, which
        // may outlast this object.
        while (mEventDepth > 0) {
            glPopDebugGroup();
            --mEventDepth;
        }
        glBindProgramPipeline(0);
        glDeleteProgramPipelines(1, &mPipeline);
    }

    void IASetInputLayout(GpuInputLayout* layout) override { mLayout.Share(static_cast<GlLayout*>(layout)); }
    void IASetPrimitiveTopology(int32_t t) override { mTopology = Topology(t); }
    void IASetVertexBuffer(uint32_t slot, GpuBuffer* b, uint32_t stride, uint32_t offset) override {
        // One vertex buffer is supported, so other slots are ignored without an error.
        if (slot != 0) return;
        mVb.Share(static_cast<GlBuffer*>(b));
        mStride = stride;
        mVbOffset = offset;
    }
    void IASetIndexBuffer(GpuBuffer* b, int32_t format, uint32_t offset) override {
        mIb.Share(static_cast<GlBuffer*>(b));
        // Any format other than R32Uint is treated as 16-bit indices.
        mIndex32 = format == kGpuFormatR32Uint;
        mIbOffset = offset;
    }
    // The first bind of a shader compiles it, so this call can be slow once. Null, or a shader
    // that did not compile, gives 0 and leaves the stage empty.
    void VSSetShader(GpuVertexShader* s) override {
        Cur();
        mVs.Share(static_cast<GlVs*>(s));
        glUseProgramStages(mPipeline, GL_VERTEX_SHADER_BIT, mVs ? mVs->program.Get() : 0);
    }
    void PSSetShader(GpuPixelShader* s) override {
        Cur();
        mPs.Share(static_cast<GlPs*>(s));
        glUseProgramStages(mPipeline, GL_FRAGMENT_SHADER_BIT, mPs ? mPs->program.Get() : 0);
    }
    void VSSetConstantBuffer(uint32_t slot, GpuBuffer* b) override {
        if (slot >= static_cast<uint32_t>(kGpuConstantSlots)) return;
        Cur();
        mVsCb[slot].Share(static_cast<GlBuffer*>(b));
        // GL has one set of uniform binding points for all stages. Vertex slots start at 0 and
        // pixel slots at kGpuPixelCBufferBase, so the same slot in both stages does not collide;
        // the shaders' block bindings must follow this numbering.
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, mVsCb[slot] ? mVsCb[slot]->name : 0);
    }
    void PSSetConstantBuffer(uint32_t slot, GpuBuffer* b) override {
        if (slot >= static_cast<uint32_t>(kGpuConstantSlots)) return;
        Cur();
        mPsCb[slot].Share(static_cast<GlBuffer*>(b));
        glBindBufferBase(GL_UNIFORM_BUFFER, kGpuPixelCBufferBase + slot, mPsCb[slot] ? mPsCb[slot]->name : 0);
    }
    // A GL texture unit has a separate binding for each target, so binding a 2D texture leaves an
    // earlier cube map in place. mUnitTarget remembers which kind the unit holds, so that the old
    // one can be cleared when the kind changes. A null view has target 0, which clears whatever
    // was there.
    void PSSetShaderResource(uint32_t slot, GpuShaderResourceView* v) override {
        if (slot >= static_cast<uint32_t>(kGpuTextureSlots)) return;
        Cur();
        auto* srv = static_cast<GlSrv*>(v);
        mSrv[slot].Share(srv);
        GlTexture* t = srv ? srv->Tex() : nullptr;
        const GLenum target = t ? t->target : 0;
        // One view per register: whatever other kind of texture the unit held goes.
        if (mUnitTarget[slot] && mUnitTarget[slot] != target) {
            glActiveTexture(GL_TEXTURE0 + slot);
            glBindTexture(mUnitTarget[slot], 0);
        }
        mUnitTarget[slot] = target;
        if (t) glBindTextureUnit(slot, t->name);
    }
    void PSSetSampler(uint32_t slot, GpuSamplerState* s) override {
        if (slot >= static_cast<uint32_t>(kGpuTextureSlots)) return;
        Cur();
        mSampler[slot].Share(static_cast<GlSampler*>(s));
        glBindSampler(slot, mSampler[slot] ? mSampler[slot]->name : 0);
    }
    // Either view may be null, and with both null the empty framebuffer is bound. The references
    // taken here also keep the views' cached framebuffer from being deleted while it is bound. The
    // viewport is left as it was.
    void OMSetRenderTargets(GpuRenderTargetView* target, GpuDepthStencilView* depth) override {
        Cur();
        mRtv.Share(static_cast<GlRtv*>(target));
        mDsv.Share(static_cast<GlDsv*>(depth));
        glBindFramebuffer(GL_FRAMEBUFFER, mLink.Dev()->Framebuffer(mRtv.Get(), mDsv.Get()));
    }
    void OMSetBlendState(GpuBlendState* s, const float factor[4], uint32_t) override {
        Cur();
        mBlend.Share(static_cast<GlBlend*>(s));
        // A null factor keeps the one set before.
        if (factor) std::memcpy(mBlendFactor, factor, sizeof mBlendFactor);
        ApplyBlend();
    }
    void OMSetDepthStencilState(GpuDepthStencilState* s, uint32_t ref) override {
        Cur();
        mDepth.Share(static_cast<GlDepth*>(s));
        // The reference value is not part of the state object, so it is stored here; ApplyDepth
        // needs it again when a clear restores the state.
        mStencilRef = ref;
        ApplyDepth();
    }
    void RSSetState(GpuRasterizerState* s) override {
        Cur();
        mRaster.Share(static_cast<GlRaster*>(s));
        ApplyRaster();
    }
    void RSSetViewport(const GpuViewport& v) override {
        Cur();
        glViewportIndexedf(0, v.x, v.y, v.width, v.height);
        glDepthRangeIndexed(0, v.minDepth, v.maxDepth);
    }
    void RSSetScissorRect(const GpuRect& r) override {
        Cur();
        // GL takes a width and height and raises an error on negative ones. A rectangle with left
        // 100 and right 60 becomes width 0, which lets no pixel through. The rectangle has an
        // effect only while the raster state turns the scissor test on.
        glScissorIndexed(0, r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    }
    // Clears through a framebuffer that holds just this view, so the view need not be bound and
    // the bound targets stay as they are.
    void ClearRenderTargetView(GpuRenderTargetView* view, const float colour[4]) override {
        auto* rtv = static_cast<GlRtv*>(view);
        if (!rtv || !colour) return;
        Cur();
        const GLuint fbo = mLink.Dev()->Framebuffer(rtv, nullptr);
        BeginClear();
        glClearNamedFramebufferfv(fbo, GL_COLOR, 0, colour);
        EndClear();
    }
    void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                               uint8_t stencil) override {
        auto* dsv = static_cast<GlDsv*>(view);
        if (!dsv) return;
        Cur();
        const GLuint fbo = mLink.Dev()->Framebuffer(nullptr, dsv);
        BeginClear();
        const bool hasStencil = dsv->Tex()->info.stencil;
        // Depth and stencil share one packed texture, so both are cleared in a single call when
        // both are asked for. Otherwise each is cleared alone and the other keeps its contents. A
        // stencil request on a texture without stencil is ignored.
        if ((flags & kGpuClearDepth) && (flags & kGpuClearStencil) && hasStencil) {
            glClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, depth, stencil);
        } else {
            if (flags & kGpuClearDepth) glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &depth);
            if ((flags & kGpuClearStencil) && hasStencil) {
                const GLint s = stencil;
                glClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &s);
            }
        }
        EndClear();
    }
    // Buffers are mapped directly and in full; textures get a staging copy in main memory that
    // Unmap uploads. A mapped buffer must be unmapped before a draw uses it, as GL rejects draws
    // from a store mapped in this way.
    GpuResult Map(GpuResource* res, uint32_t sub, int32_t type, uint32_t, GpuMapped* out) override {
        if (!res || !out) return kGpuErrPointer;
        *out = {};
        Cur();
        if (res->Kind() == kGpuResourceBuffer) {
            auto* b = static_cast<GlBuffer*>(res);
            if (sub != 0) return kGpuErrInvalidArg;
            GLbitfield access = 0;
            switch (type) {
            case kGpuMapWriteDiscard:
                // A fresh store for the buffer (the old one lives on while queued draws read it),
                // so the map never waits for them: a software rasterizer would otherwise draw
                // everything queued so far at each upload of a draw's constants.
                Orphan(b, nullptr);
                access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                break;
            case kGpuMapWriteNoOverwrite:
                // The unsynchronised map does not wait for queued draws. The caller promises to
                // write only to parts that no queued draw still reads; after a discard the promise
                // is met by the new store.
                access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                break;
            case kGpuMapRead:
                access = GL_MAP_READ_BIT;
                break;
            default:
                // A plain write map keeps the old contents and lets GL wait until queued draws
                // have finished with the buffer, so it can stall.
                access = GL_MAP_WRITE_BIT;
                break;
            }
            void* p = glMapNamedBufferRange(b->name, 0, b->Desc().byteWidth, access);
            if (!p) return kGpuErrInvalidArg;
            out->data = p;
            out->rowPitch = b->Desc().byteWidth;
            out->depthPitch = b->Desc().byteWidth;
            return kGpuOk;
        }
        auto* t = static_cast<GlTexture*>(res);
        if (sub != 0 || t->Desc().usage != kGpuUsageDynamic || t->info.compressed || !t->info.bytes)
            return kGpuErrInvalidArg;
        // Rows in the staging copy are tightly packed: 256 pixels of RGBA8 give a pitch of 1024
        // bytes.
        const uint32_t pitch = t->Desc().width * static_cast<uint32_t>(t->info.bytes);
        // The copy starts as zeros and not as the texture's present pixels. Unmap uploads all of
        // it, so a caller has to write the whole picture; rows left out become zero.
        t->staging.assign(static_cast<size_t>(pitch) * t->Desc().height, 0);
        out->data = t->staging.data();
        out->rowPitch = pitch;
        out->depthPitch = pitch * t->Desc().height;
        return kGpuOk;
    }
    void Unmap(GpuResource* res, uint32_t sub) override {
        if (!res) return;
        Cur();
        if (res->Kind() == kGpuResourceBuffer) {
            glUnmapNamedBuffer(static_cast<GlBuffer*>(res)->name);
            return;
        }
        auto* t = static_cast<GlTexture*>(res);
        // An empty staging copy means the texture is not mapped, so a stray Unmap does nothing.
        if (sub != 0 || t->staging.empty()) return;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(t->name, 0, 0, 0, static_cast<GLsizei>(t->Desc().width),
                            static_cast<GLsizei>(t->Desc().height), t->info.format, t->info.type,
                            t->staging.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // clear() alone would keep the memory. Shrinking gives it back, and the empty vector marks
        // the texture as unmapped.
        t->staging.clear();
        t->staging.shrink_to_fit();
    }
    // Writes a whole buffer or one whole level of one slice. Compressed, depth and multisample
    // textures are skipped without an error.
    void UpdateSubresource(GpuResource* res, uint32_t sub, const void* data, uint32_t rowPitch,
                           uint32_t) override {
        if (!res || !data) return;
        Cur();
        if (res->Kind() == kGpuResourceBuffer) {
            // The whole buffer is replaced: a fresh store, as for a discarding map.
            Orphan(static_cast<GlBuffer*>(res), data);
            return;
        }
        auto* t = static_cast<GlTexture*>(res);
        if (t->info.compressed || t->info.depth || t->target == GL_TEXTURE_2D_MULTISAMPLE) return;
        const uint32_t levels = t->Desc().mipLevels;
        // The subresource number counts levels first, then slices. With 5 levels, number 7 is
        // level 2 of slice 1.
        const uint32_t level = sub % levels, slice = sub / levels;
        const GLsizei w = std::max<GLsizei>(static_cast<GLsizei>(t->Desc().width >> level), 1);
        const GLsizei h = std::max<GLsizei>(static_cast<GLsizei>(t->Desc().height >> level), 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Converts the pitch from bytes to pixels. A pitch of 0 passes the test and gives 0, which
        // GL reads as tightly packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH,
                      rowPitch % static_cast<uint32_t>(t->info.bytes) == 0
                          ? static_cast<GLint>(rowPitch / static_cast<uint32_t>(t->info.bytes))
                          : 0);
        if (t->target == GL_TEXTURE_2D)
            glTextureSubImage2D(t->name, static_cast<GLint>(level), 0, 0, w, h, t->info.format, t->info.type,
                                data);
        else
            glTextureSubImage3D(t->name, static_cast<GLint>(level), 0, 0, static_cast<GLint>(slice), w, h, 1,
                                t->info.format, t->info.type, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    void DrawIndexed(uint32_t count, uint32_t start, int32_t base) override {
        if (!mIb || count == 0) return;
        Cur();
        const GLuint vao = BindVertexState();
        // The index buffer binding is part of the vertex array and not of the context, so it is
        // attached after the layout is chosen. The same layout may have been drawn with another
        // index buffer before.
        glVertexArrayElementBuffer(vao, mIb->name);
        // Byte position of the first index. With a buffer offset of 100 and start 30, 16-bit
        // indices begin at 100 + 30 * 2 = 160. start is widened before multiplying, so a large
        // value does not wrap at 32 bits on a 64-bit build.
        const uintptr_t offset = mIbOffset + static_cast<uintptr_t>(start) * (mIndex32 ? 4u : 2u);
        [[maybe_unused]] const DriverAllocations quiet;
        glDrawElementsBaseVertex(mTopology, static_cast<GLsizei>(count),
                                 mIndex32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(offset), base);
    }
    void Draw(uint32_t count, uint32_t start) override {
        if (count == 0) return;
        Cur();
        BindVertexState();
        [[maybe_unused]] const DriverAllocations quiet;
        glDrawArrays(mTopology, static_cast<GLint>(start), static_cast<GLsizei>(count));
    }
    // Averages a multisample texture into a plain one with a blit between two temporary
    // framebuffers. Both sides use the same rectangle, the smaller of the two sizes, because GL
    // refuses to scale a multisample source.
    void ResolveSubresource(GpuResource* dst, uint32_t dstSub, GpuResource* src, uint32_t srcSub,
                            int32_t) override {
        if (!dst || !src || dst->Kind() != kGpuResourceTexture2D || src->Kind() != kGpuResourceTexture2D)
            return;
        Cur();
        auto* d = static_cast<GlTexture*>(dst);
        auto* s = static_cast<GlTexture*>(src);
        if (d->info.depth || s->info.depth) return;
        GLuint fbos[2];
        glCreateFramebuffers(2, fbos);
        AttachSub(fbos[0], s, srcSub);
        AttachSub(fbos[1], d, dstSub);
        glNamedFramebufferReadBuffer(fbos[0], GL_COLOR_ATTACHMENT0);
        glNamedFramebufferDrawBuffer(fbos[1], GL_COLOR_ATTACHMENT0);
        // Borrowed from the clears: it turns the scissor test off, which would otherwise limit the
        // blit. EndClear brings the context's own state back.
        BeginClear();
        const GLint w = static_cast<GLint>(std::min(s->Desc().width, d->Desc().width));
        const GLint h = static_cast<GLint>(std::min(s->Desc().height, d->Desc().height));
        glBlitNamedFramebuffer(fbos[0], fbos[1], 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        EndClear();
        glDeleteFramebuffers(2, fbos);
    }
    // Works on the whole texture behind the view, filling the lower levels from the first one.
    // Multisample textures have no levels and are skipped.
    void GenerateMips(GpuShaderResourceView* v) override {
        auto* srv = static_cast<GlSrv*>(v);
        if (!srv || !srv->Tex() || srv->Tex()->target == GL_TEXTURE_2D_MULTISAMPLE) return;
        Cur();
        glGenerateTextureMipmap(srv->Tex()->name);
    }
    // Both supported kinds mark a moment and not a span, so there is nothing to start.
    void Begin(GpuQuery*) override {}
    void End(GpuQuery* q) override {
        auto* gq = static_cast<GlQuery*>(q);
        if (!gq) return;
        Cur();
        if (gq->QueryKind() == kGpuQueryTimestamp) glQueryCounter(gq->name, GL_TIMESTAMP);
        gq->issued = true;
    }
    // Does not wait for the result. kGpuFalse means not ready yet and the caller should ask again;
    // the data is written only if the given size is large enough, and the return value is the same
    // either way.
    GpuResult GetData(GpuQuery* q, void* data, uint32_t size, uint32_t) override {
        auto* gq = static_cast<GlQuery*>(q);
        if (!gq) return kGpuErrPointer;
        if (!gq->issued) return kGpuErrInvalidArg;
        Cur();
        if (gq->QueryKind() == kGpuQueryTimestampDisjoint) {
            if (data && size >= sizeof(GpuTimestampDisjoint)) {
                // GL timestamps count nanoseconds, so the frequency is fixed at 1,000,000,000
                // ticks a second. Two timestamps 2,000,000 apart are 2 ms.
                GpuTimestampDisjoint r{1000000000ull, 0, 0};
                std::memcpy(data, &r, sizeof r);
            }
            return kGpuOk;
        }
        GLint available = 0;
        glGetQueryObjectiv(gq->name, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) {
            // The query command may still sit in the client's queue. Flushing sends it on, so that
            // a caller who polls in a loop gets an answer in the end.
            glFlush();
            return kGpuFalse;
        }
        GLuint64 t = 0;
        glGetQueryObjectui64v(gq->name, GL_QUERY_RESULT, &t);
        if (data && size >= sizeof(uint64_t)) std::memcpy(data, &t, sizeof(uint64_t));
        return kGpuOk;
    }
    void Flush() override {
        Cur();
        glFlush();
    }
    GpuAnnotation* QueryAnnotation() override { return this; }
    // Opens a named debug group and returns the new nesting depth. GL takes the name as bytes, so
    // the wide string is encoded as UTF-8 by hand; a null name gives an empty one.
    int32_t BeginEvent(const wchar_t* name) override {
        Cur();
        std::string utf8;
        for (const wchar_t* p = name; p && *p; ++p) {
            const uint32_t c = static_cast<uint32_t>(*p);
            if (c < 0x80) {
                utf8.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                // Two bytes carry 5 and 6 bits. For U+00E9 the top part is 3, giving 0xC3, and the
                // low part 0x29, giving 0xA9.
                utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                // Three bytes carry 4, 6 and 6 bits, so U+20AC becomes 0xE2, 0x82, 0xAC.
                utf8.push_back(static_cast<char>(0xE0 | ((c >> 12) & 0x0F)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, utf8.c_str());
        return ++mEventDepth;
    }
    int32_t EndEvent() override {
        // Without an open event GL's group stack is left alone, as popping it when empty is an
        // error. Otherwise the return value is the number of events still open: 0 after closing
        // the outermost.
        if (mEventDepth <= 0) return -1;
        Cur();
        glPopDebugGroup();
        return --mEventDepth;
    }
    // Reads one level of one slice back to main memory, waiting for all queued work first. The
    // pixels arrive in the same layout that uploads use, except for depth textures.
    GpuResult ReadTexture(GpuTexture2D* texture, uint32_t sub, void* dst, uint32_t rowPitch) override {
        auto* t = static_cast<GlTexture*>(texture);
        if (!t || !dst) return kGpuErrPointer;
        if (t->target == GL_TEXTURE_2D_MULTISAMPLE || t->info.compressed) return kGpuErrInvalidArg;
        Cur();
        const uint32_t levels = t->Desc().mipLevels;
        const uint32_t level = sub % levels, slice = sub / levels;
        if (slice >= t->Desc().arraySize) return kGpuErrInvalidArg;
        const GLsizei w = std::max<GLsizei>(static_cast<GLsizei>(t->Desc().width >> level), 1);
        const GLsizei h = std::max<GLsizei>(static_cast<GLsizei>(t->Desc().height >> level), 1);
        GLenum fmt = t->info.format, type = t->info.type;
        int bpp = t->info.bytes;
        if (t->info.depth) {
            // Depth is read as one 32-bit float a pixel whatever the storage, which also leaves
            // out the stencil part of a packed texture.
            fmt = GL_DEPTH_COMPONENT;
            type = GL_FLOAT;
            bpp = 4;
        }
        const size_t tight = static_cast<size_t>(w) * static_cast<size_t>(bpp);
        std::vector<uint8_t> tmp(tight * static_cast<size_t>(h));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFinish();
        glGetTextureSubImage(t->name, static_cast<GLint>(level), 0, 0, static_cast<GLint>(slice), w, h, 1,
                             fmt, type, static_cast<GLsizei>(tmp.size()), tmp.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (glGetError() != GL_NO_ERROR) return kGpuErrFail;
        // The picture is read tightly packed and copied row by row to the caller's pitch. For 100
        // RGBA8 pixels a row is 400 bytes; with a pitch of 512 the rows start 512 apart and the
        // 112 bytes between them are untouched. A pitch below the row size cuts the rows short, so
        // they never overlap.
        const size_t pitch = rowPitch ? rowPitch : tight;
        for (GLsizei y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(dst) + pitch * static_cast<size_t>(y),
                        tmp.data() + tight * static_cast<size_t>(y), std::min(tight, pitch));
        return kGpuOk;
    }

private:
    void Cur() { mLink.Dev()->MakeCurrent(); }

    // Splits a subresource number in the same way as UpdateSubresource and attaches that level and
    // slice, using the device's rules for cubes, arrays and multisample textures.
    static void AttachSub(GLuint fbo, GlTexture* t, uint32_t sub) {
        const uint32_t levels = t->Desc().mipLevels;
        GpuTargetViewDesc d{t->Desc().format, kGpuViewTexture2D, sub % levels, sub / levels, 1};
        GlDevice::Attach(fbo, GL_COLOR_ATTACHMENT0, t, d);
    }

    // Joins the recorded layout and vertex buffer just before a draw and returns the vertex array,
    // which DrawIndexed needs for its index buffer. It has to happen this late because stride and
    // offset come with the buffer and not with the layout.
    GLuint BindVertexState() {
        const GLuint vao = mLayout ? mLayout->vao : mLink.Dev()->EmptyVao();
        glBindVertexArray(vao);
        if (mLayout) {
            if (mVb)
                glVertexArrayVertexBuffer(vao, 0, mVb->name, static_cast<GLintptr>(mVbOffset),
                                          static_cast<GLsizei>(mStride));
            else
                glVertexArrayVertexBuffer(vao, 0, 0, 0, 0);
        }
        return vao;
    }

    // Clears in this layer ignore the scissor test and the write masks, as the renderer expects.
    void BeginClear() {
        glDisable(GL_SCISSOR_TEST);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
    }
    // Sets the blend, depth and raster state again from the bound objects, or from the defaults if
    // none are bound. This is why the Apply functions read all they need from members.
    void EndClear() {
        ApplyBlend();
        ApplyDepth();
        ApplyRaster();
    }

    // Uses the first target's description, or blending off with all channels written if no state
    // is bound.
    void ApplyBlend() {
        GpuTargetBlendDesc b{0,
                             kGpuBlendOne,
                             kGpuBlendZero,
                             kGpuBlendOpAdd,
                             kGpuBlendOne,
                             kGpuBlendZero,
                             kGpuBlendOpAdd,
                             kGpuColorWriteAll};
        if (mBlend) b = mBlend->Desc().target0;
        if (b.blendEnable) {
            glEnablei(GL_BLEND, 0);
            glBlendFuncSeparatei(0, BlendFactor(b.srcBlend), BlendFactor(b.destBlend),
                                 BlendFactor(b.srcBlendAlpha), BlendFactor(b.destBlendAlpha));
            glBlendEquationSeparatei(0, BlendOp(b.blendOp), BlendOp(b.blendOpAlpha));
        } else {
            glDisablei(GL_BLEND, 0);
        }
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A mask of 7 writes colour and
        // keeps the alpha that is there. The mask applies with blending off too, so it is set
        // outside the branch.
        glColorMaski(0, (b.writeMask & 1) != 0, (b.writeMask & 2) != 0, (b.writeMask & 4) != 0,
                     (b.writeMask & 8) != 0);
        glBlendColor(mBlendFactor[0], mBlendFactor[1], mBlendFactor[2], mBlendFactor[3]);
        if (mBlend && mBlend->Desc().alphaToCoverage)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
    // Without a bound state, depth testing is on with the less comparison, depth is written, and
    // stencil is off.
    void ApplyDepth() {
        GpuDepthStencilDesc d{1,
                              1,
                              kGpuCompareLess,
                              0,
                              0xFF,
                              0xFF,
                              {kGpuStencilKeep, kGpuStencilKeep, kGpuStencilKeep, kGpuCompareAlways},
                              {kGpuStencilKeep, kGpuStencilKeep, kGpuStencilKeep, kGpuCompareAlways}};
        if (mDepth) d = mDepth->Desc();
        if (d.depthEnable) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(d.depthFunc));
            glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
        if (d.stencilEnable) {
            glEnable(GL_STENCIL_TEST);
            const GLint ref = static_cast<GLint>(mStencilRef);
            // Front and back faces have their own comparison and operations but share the
            // reference value and both masks. Which face is the front is decided by ApplyRaster.
            glStencilFuncSeparate(GL_FRONT, CompareFunc(d.front.func), ref, d.stencilReadMask);
            glStencilFuncSeparate(GL_BACK, CompareFunc(d.back.func), ref, d.stencilReadMask);
            glStencilOpSeparate(GL_FRONT, StencilOp(d.front.failOp), StencilOp(d.front.depthFailOp),
                                StencilOp(d.front.passOp));
            glStencilOpSeparate(GL_BACK, StencilOp(d.back.failOp), StencilOp(d.back.depthFailOp),
                                StencilOp(d.back.passOp));
            glStencilMask(d.stencilWriteMask);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    // Without a bound state, polygons are solid, back faces are culled, clockwise is the front,
    // and depth clipping is on.
    void ApplyRaster() {
        GpuRasterizerDesc r{kGpuFillSolid, kGpuCullBack, 0, 0, 0.0f, 0.0f, 1, 0, 0, 0};
        if (mRaster) r = mRaster->Desc();
        glPolygonMode(GL_FRONT_AND_BACK, r.fill == kGpuFillWireframe ? GL_LINE : GL_FILL);
        if (r.cull == kGpuCullNone) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(r.cull == kGpuCullFront ? GL_FRONT : GL_BACK);
        }
        // The winding GL sees matches the winding on screen (the clip origin keeps it).
        glFrontFace(r.frontCounterClockwise ? GL_CCW : GL_CW);
        // The slope-scaled part is GL's factor and the constant part its units. The offset is
        // enabled for filled polygons, so wireframe drawing is not shifted.
        if (r.depthBias != 0 || r.slopeScaledDepthBias != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(r.slopeScaledDepthBias, static_cast<float>(r.depthBias));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        // GL states this the other way round: clamping on means that clipping at the near and far
        // planes is off, and depths beyond them are held to the range's ends.
        if (r.depthClip)
            glDisable(GL_DEPTH_CLAMP);
        else
            glEnable(GL_DEPTH_CLAMP);
        if (r.scissor)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }

    // Declared first and so destroyed last. The references below are released before it, while the
    // device is certain to exist.
    DeviceLink mLink;
    GLuint mPipeline = 0;
    GpuRef<GlLayout> mLayout;
    GLenum mTopology = GL_TRIANGLES;
    GpuRef<GlBuffer> mVb, mIb;
    uint32_t mStride = 0, mVbOffset = 0, mIbOffset = 0;
    bool mIndex32 = false;
    GpuRef<GlVs> mVs;
    GpuRef<GlPs> mPs;
    GpuRef<GlBuffer> mVsCb[kGpuConstantSlots], mPsCb[kGpuConstantSlots];
    GpuRef<GlSrv> mSrv[kGpuTextureSlots];
    // Kind of texture each unit holds, with 0 for none. Kept in step by PSSetShaderResource.
    GLenum mUnitTarget[kGpuTextureSlots] = {};
    GpuRef<GlSampler> mSampler[kGpuTextureSlots];
    GpuRef<GlRtv> mRtv;
    GpuRef<GlDsv> mDsv;
    GpuRef<GlBlend> mBlend;
    float mBlendFactor[4] = {0, 0, 0, 0};
    GpuRef<GlDepth> mDepth;
    uint32_t mStencilRef = 0;
    GpuRef<GlRaster> mRaster;
    int32_t mEventDepth = 0;
};

} // namespace

// The pointer refers to the module's own string and is good until the next GpuGl_CreateDevice,
// which clears it. The text is empty if the last attempt succeeded.
const char* Gpu_LastStartFailure() {
    return gStartFailure.c_str();
}

// Changes the check and not the request: the context is still asked for as 4.5. With 46 set and a
// driver that gives 4.5, device creation fails and the reason reads that the driver offers OpenGL
// 4.5 only.
void GpuGl_SetRequiredVersion(int32_t version) {
    gRequiredVersion = version;
}

// Starts video, makes the hidden window and its context, checks the version, and only then builds
// the device, which takes over both. Each failure before that point undoes what was made so far
// and leaves a reason for Gpu_LastStartFailure. The three output pointers are optional.
GpuResult GpuGl_CreateDevice(const int32_t* levels, uint32_t count, GpuDevice** device, int32_t* obtained,
                             GpuContext** context) {
    gStartFailure.clear();
    if (!Host_InitVideo()) {
        Report("GL: the video system cannot start\n");
        gStartFailure = std::string("the video system cannot start: ") + SDL_GetError();
        return kGpuErrFail;
    }
    // The attributes apply to windows and contexts made after they are set, so they come before
    // the window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_Window* hidden =
        SDL_CreateWindow("gpu", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!hidden) {
        Report("GL: no GL window: ");
        Report(SDL_GetError());
        Report("\n");
        gStartFailure = std::string("no OpenGL window: ") + SDL_GetError();
        return kGpuErrUnsupported;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(hidden);
    if (!ctx) {
        Report("GL: no OpenGL 4.5 core context: ");
        Report(SDL_GetError());
        Report("\n");
        gStartFailure = std::string("no OpenGL 4.5 core context: ") + SDL_GetError();
        SDL_DestroyWindow(hidden);
        return kGpuErrUnsupported;
    }
    SDL_GL_MakeCurrent(hidden, ctx);
    // epoxy asks the current context, so this must follow SDL_GL_MakeCurrent. An OpenGL ES context
    // counts as version 0 and fails the check whatever its own number is.
    const int version = epoxy_is_desktop_gl() ? epoxy_gl_version() : 0;
    if (version < gRequiredVersion) {
        Report("GL: the context is too old\n");
        gStartFailure = "the driver offers OpenGL " + std::to_string(version / 10) + "." +
                        std::to_string(version % 10) + " only";
        SDL_GL_MakeCurrent(hidden, nullptr);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(hidden);
        return kGpuErrUnsupported;
    }
    // OpenGL 4.5 offers everything the highest level asks; take the first level requested.
    int32_t level = kGpuFeatureLevel11_0;
    // Just the first entry counts, lowered to 11_0 if it is higher. The rest of the list is not
    // looked at.
    if (levels && count > 0) level = levels[0] > kGpuFeatureLevel11_0 ? kGpuFeatureLevel11_0 : levels[0];
    auto* dev = new GlDevice(hidden, ctx, level);
    if (obtained) *obtained = level;
    // The context takes its own reference to the device through its link, so either may be
    // released first.
    if (context) *context = new GlContext(dev);
    if (device)
        *device = dev;
    else
        dev->Release();
    return kGpuOk;
}
