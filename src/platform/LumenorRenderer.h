#pragma once

#include "platform/Direct3DBase.h"
#include "platform/KeyValueFile.h"
#include "platform/TextureLayout.h"
#include "platform/TextureLoader.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// The one renderer of the system: the windows and device of Direct3DBase plus everything the
// game draws with (shaders and input layouts per vertex format, meshes, constant blocks, blend,
// depth and rasterizer states, the quad ring for immediate 2D drawing, the texture slot table,
// render targets and the frame bracket), and the two settings stores.

// The transform block every vertex shader reads at vertex constant slot 0 (288 bytes). Matrices
// are stored transposed, as the shaders read them.
struct TransformBlock {
    float model[16];
    float view[16];
    float projection[16];
    float mvp[16];
    float colourModulation[4];
    float uvTransform[4];
};
static_assert(sizeof(TransformBlock) == 288);

// One record of the texture slot table (filled by the texture loader or by target creation).
struct TextureSlot {
    int32_t first;
    int32_t width;
    int32_t height;
    int32_t formatCode;
    int32_t wrapU;
    int32_t wrapV;
    int32_t minification;
    int32_t magnification;
    int32_t levelCount;
    const void* level0; // pixels of level 0, the further levels following
    int32_t flags;      // 0x1000 dynamic, 0x4000 cube map
    int32_t rtvIndex;
    int32_t dsvIndex;
    int32_t mipMark; // negative: build that many levels at creation
    // A target drawn at less than the render size: the size its 2D drawing is laid out at (the
    // render size), which its pixels cover; 0 when that is its own size.
    int32_t layoutWidth;
    int32_t layoutHeight;
};

enum : int32_t {
    kTextureFlagDynamic = 0x1000,
    kTextureFlagCube = 0x4000,
};

// A vertex of the quad ring (vertex format 0, 48 bytes).
struct RingVertex {
    float x, y, z, w;
    float u, v;
    float unused0, unused1;
    float r, g, b, a;
};
static_assert(sizeof(RingVertex) == 48);

// A 2D quad vertex as the callers give it: x, y, z, a fourth float not read, u, v, r, g, b, a.
struct ScreenVertex {
    float x, y, z, w;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(ScreenVertex) == 40);

// What DrawTexturedRect draws: a texture region in the current colour.
struct TexturedRect {
    int32_t texture;
    float x, y, w, h;
    float u, v, du, dv;
};

// Render-target ids of the windows (SetRenderTargets).
enum : int32_t {
    kTargetMainWindow = -1, // with depth -1: the main window and its depth
    kTargetMainWindowNoDepth = -2,
    kTargetSecondWindow = -3,
    kTargetThirdWindow = -4,
};

constexpr int kVertexFormatCount = 18;
constexpr int kPixelShaderCount = 23;
constexpr int kBlendStateCount = 6;
constexpr int kQuadCapacity = 2000;

// Bytes of a mesh vertex of a format (0 for formats 6 to 14 and above 16), and of a ring vertex.
int32_t VertexStride(int32_t format);
int32_t RingVertexStride();

// One level down of a 32-bit image (2 x 2 box filter, truncating).
void HalveImageRgba8(const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst);
// The transpose of the right-handed off-centre orthographic projection with left 0, right width,
// bottom height, top 0, near 0 and far 1000 (screen pixels, y downwards).
void OrthoOffCenterRHTransposed(float width, float height, float out[16]);
// The 262,144 bytes of the default texture: 256 x 256 RGBA, 8 x 8 squares, white where
// (x / 8 + y / 8) is even. The caller frees the block with delete[].
void MakeCheckerboardPixels(uint8_t** out);

// Settings the renderer needs from the game settings file (its display resolution, used as the
// full-screen mode while "Fullscreen" is 0). Until the settings code installs its own: 640 x 480.
using DisplayResolutionFn = void (*)(int32_t* width, int32_t* height);
void Renderer_SetDisplayResolutionFn(DisplayResolutionFn fn);

// Head tracking as the eye position needs it: non-zero while on, with the head-tracked camera
// matrix. Off until the scene installs its own.
using HeadTrackFn = int (*)(float matrix[16]);
void Renderer_SetHeadTrackFn(HeadTrackFn fn);

// Copies of "MultiScreen" (gMultiScreen, Direct3DBase.h) and "BallBrighten".
extern int32_t gBallBrighten;

class LumenorRenderer : public Direct3DBase, public ITextureSlotTable {
public:
    LumenorRenderer();
    ~LumenorRenderer() override;

    // The current renderer: the one set with SetCurrent, else the static instance, made on first
    // use.
    static LumenorRenderer* Instance();
    // Makes another renderer current (tests); null returns to the static instance.
    static void SetCurrent(LumenorRenderer* renderer);

    HResult Initialize(void* instance, int32_t showCommand, HostWndProc procedure, float dpi) override;
    void CreateDeviceResources() override;
    void CreateWindowSizeDependentResources(HostWindow* window) override;
    void Render() override;

    int32_t BuildSphereMesh();
    void SubdivideTriangle(int32_t a, int32_t b, int32_t c, int32_t level);
    int32_t AddMidpointVertex(int32_t i, int32_t j);
    void GetScaleSelection(int32_t* a, int32_t* b, float* s) const;

    // ---- Frames and texture slots ----
    int32_t BeginFrame(int32_t target);
    int32_t EndFrame(int32_t pump, int32_t target);
    // A pass that draws no main-screen frame: waits for the next pass's time as the frame pacing
    // says, then pumps the window's messages as a frame's end does. Answers how many it pumped.
    int32_t EndQuietPass();
    int32_t AllocTextureSlot() override;
    void CreateTexture(int32_t handle) override;
    void CreateCheckerTexture(const uint8_t* pixels);
    void ReleaseTexture(int32_t handle) override;
    // The slot table as the texture loader reaches it.
    int32_t SlotCount() const override { return static_cast<int32_t>(mSlots.size()); }
    int32_t GetSlotWord(int32_t handle, int32_t word) const override;
    void SetSlotWord(int32_t handle, int32_t word, int32_t value) override;
    void SetSlotData(int32_t handle, const void* level0) override;
    void SetStageTexture(int32_t stage, int32_t handle, int32_t flags);

    // ---- Shaders, meshes and geometry ----
    void CreateVertexShaderSlot(int32_t slot, const void* code, uint32_t size);
    void CreateConstantBuffers();
    void CreateBlendStates();
    int32_t CreateMesh(int32_t format, const void* vertices, int32_t vertexCount, const uint16_t* indices,
                       int32_t indexCount, int32_t materialFlags);
    void ReleaseMesh(int32_t meshId);
    void BindGeometry(int32_t meshId, int32_t pixelSlot);
    void SetViewMatrix(const float m[16]);
    void SetProjectionMatrix(const float m[16]);
    void SetModelMatrix(const float m[16]);
    void GetEyePosition(float out[3]);
    void UploadObjectConstants();
    void UploadPbrEnvironment();
    void SelectPbrPixelShader(int32_t flags);
    void SetLampColour(const int8_t rgba[4]);
    void SetLampColours(const int8_t rgba[16]);
    void StoreDiffuseLighting(int32_t key, const void* data, int32_t size) override;
    void ApplyDiffuseLightingSet(int32_t key);
    const void* GetDiffuseLighting(int32_t key) const;
    void SetBlendMode(int32_t mode);
    void ApplyDepthState();
    // Binds blend state 0 or 1 directly (the passes that draw full-target quads), remembering
    // that mode when none is remembered.
    void BindBlendStateDirect(int32_t state);
    void BindPixelShader(int32_t slot);
    // The handle a texture bind really uses (the environment cube during a capture of the
    // replaced handle).
    int32_t SubstituteTexture(int32_t handle) const;
    // Binds a texture's sampler and view at a pixel register (after substitution).
    void BindTextureAt(int32_t stage, int32_t handle);

    // ---- Immediate drawing ----
    bool CreateQuadRing();
    void DrawQuad(float x, float y, float w, float h);
    // opaque: written without blending.
    void DrawTexturedQuad(int32_t texture, const ScreenVertex v[4], int32_t unused, int32_t pixelSlot,
                          bool opaque = false);
    void DrawTexturedRect(const TexturedRect& rect);
    void DrawTriangle(const float points[9]);
    void UpdateTextureRect(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h,
                           const uint32_t* pixels, int32_t byteOffset) override;
    void UpdateTexturePixels(int32_t texture, const void* pixels, int32_t pitch) override;

    // ---- Render targets ----
    int32_t CreateColourTarget(int32_t width, int32_t height, int32_t kind, int32_t samples);
    int32_t CreateDepthTarget(int32_t width, int32_t height, int32_t kind, int32_t samples);
    void SetRenderTargets(int32_t colour, int32_t depth, int32_t face);
    void SetViewport(float width, float height);
    void Update2DProjection();
    void ResolveTarget(int32_t destination, int32_t source);
    void ClearCurrentTarget();
    void DrawTargetQuad(int32_t texture, int32_t pixelSlot);
    void PresentBlit(int32_t texture);
    void WindowToRender(int32_t* x, int32_t* y) const;
    // The letterboxed picture rectangle of PresentBlit in the main window.
    void PictureRect(float* x, float* y, float* w, float* h) const;
    // The same in the main window's back buffer (smaller than the window when FitMainBuffer cuts
    // it).
    void BufferPictureRect(float* x, float* y, float* w, float* h) const;

    // ---- State the wrappers and later parts read and write ----
    int32_t IsReady() const { return mReady; }
    int32_t IsDeviceReady() const { return mDeviceReady; }
    int32_t FullscreenSetting() const { return mFullscreenSetting; }
    KeyValueFile& DisplayStore() { return mDisplayStore; }
    KeyValueFile& PlayerStore() { return mPlayerStore; }
    // The render size: what the scene and the 2D drawing on it are laid out at (the layout the
    // GUI, the HUD and the pointer see).
    int32_t RenderWidth() const { return mRenderWidth; }
    int32_t RenderHeight() const { return mRenderHeight; }
    // The pixels the scene targets have: the render size at the quality's render scale.
    int32_t PixelWidth() const { return mPixelWidth; }
    int32_t PixelHeight() const { return mPixelHeight; }
    // The pixel size of the colour target bound (the main window's when none is bound).
    void BoundTargetPixels(int32_t* width, int32_t* height) const;
    // A rectangle in the bound target's layout turned into its pixels.
    void LayoutToPixels(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    int32_t SampleCount() const { return mSampleCount; }
    int32_t SampleQuality() const { return mSampleQuality; }
    int32_t Anisotropy() const { return mAnisotropy; }

    TransformBlock mBlock3D{};
    TransformBlock mBlock2D{};
    float mLampRows[16] = {};
    float mCurrentColour[4] = {1, 1, 1, 1};
    float mObjectUvTransform[4] = {1, 1, 1, 1};
    float mBoxInv[16] = {};
    float mBoxEye[4] = {};
    float mWorldEye[4] = {};
    float mPbrEye[3] = {};
    float mReflectivity = 0, mIsotropy = 0, mReflectionFactor = 0;
    int32_t mEnvCapture = 0;
    int32_t mEnvReplacedHandle = 0;
    int32_t mEnvCubeHandle = 0;
    float mLampBrightness = 1.0f;
    uint8_t mDepthTest = 1, mDepthWrite = 1;
    int32_t mBlendMode = -1, mRememberedBlendMode = -1;
    int32_t mScaleA = 0, mScaleB = 0;
    float mToneParam = 0.0f;
    int32_t mScissorOn = 0;
    int32_t mScissorLayout[4] = {}; // the scissor rectangle in the layout (left, top, right, bottom)

    // Texture slot table.
    std::vector<TextureSlot> mSlots;
    std::vector<GpuRef<GpuTexture2D>> mTextures;
    std::vector<GpuRef<GpuShaderResourceView>> mViews;
    std::vector<GpuRef<GpuSamplerState>> mSamplers;
    std::set<int32_t> mFreeSlots;

    // Mesh table.
    std::vector<GpuRef<GpuBuffer>> mMeshVertexBuffers, mMeshIndexBuffers;
    std::vector<int32_t> mMeshIndexCounts, mMeshFormats, mMeshFlags;
    std::set<int32_t> mFreeMeshes;
    int32_t mCubeMesh = -1;
    int32_t mSphereMesh = -1;
    std::vector<float> mSphereVertices;
    std::vector<uint16_t> mSphereIndices;

    std::map<int32_t, std::vector<uint8_t>> mDiffuse;

    // Pipeline objects.
    GpuRef<GpuInputLayout> mLayouts[kVertexFormatCount];
    GpuRef<GpuVertexShader> mVertexShaders[kVertexFormatCount];
    GpuRef<GpuPixelShader> mPixelShaders[kPixelShaderCount];
    GpuRef<GpuBlendState> mBlendStates[kBlendStateCount];
    // Depth states: test and write, neither, write only, test only.
    GpuRef<GpuDepthStencilState> mDepthStates[4];
    GpuRef<GpuRasterizerState> mCullNone[2];
    GpuRef<GpuRasterizerState> mCullBack[2]; // stay empty: the device's default state
    GpuRef<GpuBuffer> mTransform3D, mTransform2D, mTransformThird, mLampBuffer;
    GpuRef<GpuBuffer> mObjectBuffer, mLightBuffer, mDownsampleBuffer, mGaussBuffer, mFinalBuffer;
    GpuRef<GpuBuffer> mEnvVertexBuffer, mEnvPixelBuffer, mDiffuseBuffer, mBoneBuffer;

    // Quad ring.
    int32_t mQuadCapacity = kQuadCapacity;
    int32_t mRingIndex = 0;
    int32_t mRingVertexCount = 0, mRingIndexCount = 0;
    GpuRef<GpuBuffer> mRingBuffers[2];
    GpuRef<GpuBuffer> mQuadIndexBuffer;

    // Render targets.
    std::vector<GpuRef<GpuRenderTargetView>> mTargetViews;
    std::vector<GpuRef<GpuDepthStencilView>> mDepthViews;
    int32_t mBoundView = -1, mBoundColour = -1, mBoundDepthView = -1, mBoundDepth = -1;
    int32_t mSceneColour = -1, mSceneDepth = -1, mResolveTarget = -1, mBloomResult = -1, mPlainDepth = -1;
    int32_t mHdrTarget = -1, mHdrEighthA = -1, mHdrEighthB = -1;

    // Frame and bloom.
    int32_t mFrameParity = 0;
    int32_t mBloomStage = 0;
    int32_t mOrthographic = 0;
    float mLightAdjust = 0.0f;
    float mFinalBlock[44] = {};      // 176 bytes
    float mDownsampleBlock[68] = {}; // 272 bytes
    float mGaussBlock[200] = {};     // 800 bytes

protected:
    void FitMainBuffer(int32_t* width, int32_t* height) const override;

private:
    // Dispatches the window's messages waiting; answers how many.
    int32_t PumpMessages();
    void ApplyTransform(GpuBuffer* buffer, const TransformBlock& block);
    void WriteQuad(const RingVertex v[4], int32_t texture, int32_t pixelSlot, bool opaque = false);
    void RecomputeMvp();

    uint8_t mReady = 0;
    uint8_t mDeviceReady = 0;
    int32_t mFullscreenSetting = 0;
    int32_t mAnisotropy = 16;
    int32_t mRenderWidth = 1920, mRenderHeight = 1080;
    int32_t mPixelWidth = 1920, mPixelHeight = 1080;
    int32_t mSampleCount = 4, mSampleQuality = 0;
    KeyValueFile mDisplayStore{"dx11_settings.dat"};
    KeyValueFile mPlayerStore{"p.dat"};
};
