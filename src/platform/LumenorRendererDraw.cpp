// Shaders, meshes and geometry binding, blend and depth modes, and immediate drawing through the
// quad ring.

#include "platform/LumenorRenderer.h"

#include "host/DebugOutput.h"
#include "platform/DrawRecord.h"
#include "platform/FrameTiming.h"
#include "platform/PostFx.h"
#include "platform/RendererShaders.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Keeps the pipeline state a draw needs and drives the device context from it. Shaders, constant
// blocks, blend states and meshes are created first; the matrix setters then keep the 3D transform
// block and its product current, and BindGeometry uploads that block and binds a mesh, leaving the
// draw call to its caller. The 2D path draws by itself: the quad, rectangle and triangle methods
// build four corners and hand them to WriteQuad, which appends them to the current ring buffer,
// binds everything and draws. Both paths share the depth flags, the remembered blend mode and the
// context, so what one leaves bound is what the other starts from.
int NoHeadTrack(float*) {
    return 0;
}
// Holds a callable function at all times, because the setter swaps null for the stub;
// GetEyePosition calls it without a check.
HeadTrackFn gHeadTrack = NoHeadTrack;

// out = a x b on the stored (row-major) arrays.
void Multiply(const float a[16], const float b[16], float out[16]) {
    // The product is built in a local array, so out may be the same array as a or b.
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r * 4 + c] = a[r * 4 + 0] * b[0 * 4 + c] + a[r * 4 + 1] * b[1 * 4 + c] +
                           a[r * 4 + 2] * b[2 * 4 + c] + a[r * 4 + 3] * b[3 * 4 + c];
    std::memcpy(out, t, sizeof t);
}

} // namespace

void Renderer_SetHeadTrackFn(HeadTrackFn fn) {
    gHeadTrack = fn ? fn : NoHeadTrack;
}

// Indexed by vertex format. The zeros mark formats without a mesh layout, which CreateMesh
// refuses; format 17, a shader slot only, falls outside the table and also gives 0.
int32_t VertexStride(int32_t format) {
    static const int32_t kStrides[17] = {48, 32, 20, 36, 48, 52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 76};
    return format >= 0 && format <= 16 ? kStrides[format] : 0;
}

int32_t RingVertexStride() {
    return 48;
}

// ---- Shader slots and constant buffers ----

void LumenorRenderer::CreateVertexShaderSlot(int32_t slot, const void* code, uint32_t size) {
    if (!code || slot < 0 || slot >= kVertexFormatCount || !mDevice) return;
    mVertexShaders[slot] = nullptr;
    if (mDevice->CreateVertexShader(code, size, mVertexShaders[slot].Put()) < 0) {
        ReportRendererError();
        return;
    }
    // The input layout is checked by Direct3D against the input signature in the vertex shader's
    // bytecode, so it is made from the same code and replaced together with the shader. When the
    // shader fails, the method has already returned and the slot's earlier layout stays.
    uint32_t count = 0;
    const GpuInputElement* elements = VertexLayout(slot, &count);
    mLayouts[slot] = nullptr;
    if (mDevice->CreateInputLayout(elements, count, code, size, mLayouts[slot].Put()) < 0)
        ReportRendererError();
}

void LumenorRenderer::CreateConstantBuffers() {
    if (!mDevice) return;
    struct Entry {
        GpuRef<GpuBuffer>* buffer;
        uint32_t bytes;
    };
    // The sizes must match the blocks uploaded later: 96 bytes are the 24 floats and 48 bytes the
    // 12 floats built in BindGeometry, and 160 is the block in ApplyDiffuseLightingSet. Direct3D
    // wants constant buffers in multiples of 16 bytes, which each of these is (33 * 64 = 2112 =
    // 132 * 16).
    const Entry entries[] = {{&mObjectBuffer, 288},  {&mLightBuffer, 224},   {&mDownsampleBuffer, 272},
                             {&mGaussBuffer, 800},   {&mFinalBuffer, 176},   {&mEnvVertexBuffer, 96},
                             {&mEnvPixelBuffer, 48}, {&mDiffuseBuffer, 160}, {&mBoneBuffer, 33 * 64}};
    for (const Entry& e : entries) {
        const GpuBufferDesc d{e.bytes, kGpuUsageDynamic, kGpuBindConstantBuffer, kGpuCpuAccessWrite, 0};
        // A failed creation leaves that buffer empty.
        mDevice->CreateBuffer(d, nullptr, e.buffer->Put());
    }
}

void LumenorRenderer::CreateBlendStates() {
    if (!mDevice) return;
    for (int i = 0; i < kBlendStateCount; ++i) {
        GpuBlendDesc d{};
        d.alphaToCoverage = 0;
        // With independent blending off, the description of target 0 holds for all targets bound.
        d.independentBlend = 0;
        GpuTargetBlendDesc& t = d.target0;
        t.writeMask = kGpuColorWriteAll;
        t.blendOp = t.blendOpAlpha = kGpuBlendOpAdd;
        t.srcBlendAlpha = kGpuBlendZero; // the destination's alpha is kept
        t.destBlendAlpha = kGpuBlendOne;
        // State 5 overwrites the target, alpha included, whereas the others leave the target's
        // alpha as it was.
        if (i == 5) {
            t.blendEnable = 0;
            t.srcBlend = kGpuBlendOne;
            t.destBlend = kGpuBlendZero;
            t.srcBlendAlpha = kGpuBlendOne;
            t.destBlendAlpha = kGpuBlendZero;
        } else {
            t.blendEnable = 1;
            t.srcBlend = kGpuBlendSrcAlpha;
            // State 0 mixes by source alpha and states 1 to 4 add. A source of 0.8 with alpha 0.25
            // over 0.4 gives 0.2 + 0.3 = 0.5 in state 0 and 0.2 + 0.4 = 0.6 in the additive ones.
            t.destBlend = i == 0 ? kGpuBlendInvSrcAlpha : kGpuBlendOne;
        }
        mBlendStates[i] = nullptr;
        if (mDevice->CreateBlendState(d, mBlendStates[i].Put()) < 0) ReportRendererError();
    }
}

// ---- Meshes ----

int32_t LumenorRenderer::CreateMesh(int32_t format, const void* vertices, int32_t vertexCount,
                                    const uint16_t* indices, int32_t indexCount, int32_t materialFlags) {
    // A zero stride rejects negative formats as well as those without a mesh layout, before
    // anything is allocated.
    const int32_t stride = VertexStride(format);
    if (format > 16 || stride == 0 || !mDevice) return -1;
    GpuRef<GpuBuffer> vb, ib;
    const uint32_t vbytes = static_cast<uint32_t>(stride) * static_cast<uint32_t>(std::max(vertexCount, 0));
    const GpuBufferDesc vd{vbytes, kGpuUsageDefault, kGpuBindVertexBuffer, 0, 0};
    const GpuSubresourceData vinit{vertices, vbytes, vbytes};
    if (!vertices || mDevice->CreateBuffer(vd, &vinit, vb.Put()) < 0) ReportRendererError();
    const uint32_t ibytes = static_cast<uint32_t>(std::max(indexCount, 0)) * 2;
    const GpuBufferDesc id{ibytes, kGpuUsageDefault, kGpuBindIndexBuffer, 0, 0};
    const GpuSubresourceData iinit{indices, ibytes, ibytes};
    if (!indices || mDevice->CreateBuffer(id, &iinit, ib.Put()) < 0) ReportRendererError();
    // The five mesh vectors are parallel and indexed by mesh id, so they must grow together.
    if (mFreeMeshes.empty()) {
        mMeshVertexBuffers.push_back(vb);
        mMeshIndexBuffers.push_back(ib);
        mMeshIndexCounts.push_back(indexCount);
        mMeshFormats.push_back(format);
        mMeshFlags.push_back(materialFlags);
        return static_cast<int32_t>(mMeshFormats.size() - 1);
    }
    // The set is ordered, so the lowest freed id is reused first: after releasing 3 and then 1,
    // the next mesh gets 1. An id kept by a caller past its release can therefore come to name
    // another mesh.
    const int32_t id2 = *mFreeMeshes.begin();
    mFreeMeshes.erase(mFreeMeshes.begin());
    const size_t i = static_cast<size_t>(id2);
    mMeshVertexBuffers[i] = vb;
    mMeshIndexBuffers[i] = ib;
    mMeshIndexCounts[i] = indexCount;
    mMeshFormats[i] = format;
    mMeshFlags[i] = materialFlags;
    return id2;
}

void LumenorRenderer::ReleaseMesh(int32_t meshId) {
    if (meshId < 0 || meshId >= static_cast<int32_t>(mMeshFormats.size())) return;
    const size_t i = static_cast<size_t>(meshId);
    // An empty vertex buffer marks an id already released, so a second release changes nothing.
    if (!mMeshVertexBuffers[i]) return;
    mMeshVertexBuffers[i] = nullptr;
    mMeshIndexBuffers[i] = nullptr;
    mMeshIndexCounts[i] = 0;
    // The material flags keep their old value until the id is reused. BindGeometry reads them only
    // for formats 15 and 16, and the format is 0 from here on.
    mMeshFormats[i] = 0;
    mFreeMeshes.insert(meshId);
}

// A slot outside the table binds null, which leaves the pixel stage without a shader rather than
// keeping the previous one.
void LumenorRenderer::BindPixelShader(int32_t slot) {
    if (!mContext) return;
    mContext->PSSetShader(slot >= 0 && slot < kPixelShaderCount ? mPixelShaders[slot].Get() : nullptr);
}

void LumenorRenderer::ApplyTransform(GpuBuffer* buffer, const TransformBlock& block) {
    UploadTransformBlock(mContext.Get(), buffer, &block);
}

// Binds all that a draw of this mesh needs but does not draw. A negative id selects the quad ring,
// and an id past the table returns with the pipeline as it was.
void LumenorRenderer::BindGeometry(int32_t meshId, int32_t pixelSlot) {
    if (!mContext) return;
    // The depth flags cleared for quads are not set again here. A mesh drawn afterwards has
    // neither depth test nor depth write until its caller sets both flags and calls
    // ApplyDepthState.
    if (meshId < 0) {
        // Screen quads draw without depth.
        if (mDepthWrite) {
            mDepthWrite = 0;
            ApplyDepthState();
        }
        if (mDepthTest) {
            mDepthTest = 0;
            ApplyDepthState();
        }
        mContext->IASetPrimitiveTopology(kGpuTopologyTriangleList);
        mContext->IASetInputLayout(mLayouts[0].Get());
        mContext->VSSetShader(mVertexShaders[0].Get());
        // Clip mode 2 draws through the same 2D projection: nothing in the system gives it a
        // matrix of its own.
        ApplyTransform(mTransform2D.Get(), mBlock2D);
        BindPixelShader(pixelSlot);
        // The buffer is bound from its start; which quad is drawn follows from the start index
        // WriteQuad passes.
        mContext->IASetVertexBuffer(0, mRingBuffers[mRingIndex].Get(), 48, 0);
        mContext->IASetIndexBuffer(mQuadIndexBuffer.Get(), kGpuFormatR16Uint, 0);
        return;
    }
    if (meshId >= static_cast<int32_t>(mMeshFormats.size())) return;
    const size_t i = static_cast<size_t>(meshId);
    const int32_t format = mMeshFormats[i];
    const int32_t stride = VertexStride(format);
    // Meshes are indexed as triangle strips, unlike the quad ring, which uses a triangle list.
    // Index data given to CreateMesh has to be in strip order.
    mContext->IASetPrimitiveTopology(kGpuTopologyTriangleStrip);
    const int32_t layoutSlot = format >= 0 && format < kVertexFormatCount ? format : 0;
    mContext->IASetInputLayout(mLayouts[layoutSlot].Get());
    int32_t vs = layoutSlot;
    // A format 1 mesh with any reflection setting above 0.01 takes the reflecting shader pair:
    // vertex shader 17 and pixel shader 8, whatever pixelSlot says. The input layout bound above
    // is still that of format 1, so shader 17 has to accept its vertices. During an environment
    // capture the plain shaders are used.
    if (format == 1 && !mEnvCapture &&
        (mIsotropy > 0.01f || mReflectionFactor > 0.01f || mReflectivity > 0.01f))
        vs = 17;
    mContext->VSSetShader(mVertexShaders[vs].Get());
    ApplyTransform(mTransform3D.Get(), mBlock3D);
    if (vs == 17) {
        // The eye of this view: the one the last physically based draw kept goes stale (or stays
        // at the origin) in a scene that has no such mesh, which would mirror the surroundings
        // as seen from elsewhere.
        GetEyePosition(mPbrEye);
        mWorldEye[0] = mPbrEye[0];
        mWorldEye[1] = mPbrEye[1];
        mWorldEye[2] = mPbrEye[2];
        mWorldEye[3] = 0.0f;
        // The 96 bytes are laid out as a 4 x 4 matrix in floats 0 to 15, the box eye in 16 to 19
        // and the world eye in 20 to 23.
        float env[24];
        std::memcpy(env, mBoxInv, 64);
        std::memcpy(env + 16, mBoxEye, 16);
        std::memcpy(env + 20, mWorldEye, 16);
        UploadEnvVertexBlock(mContext.Get(), mEnvVertexBuffer.Get(), env);
        BindPixelShader(8);
        const float iso = 10.0f * mIsotropy;
        const float pix[12] = {mReflectivity, mReflectionFactor, 0, 0, iso, iso, iso, iso, 0, 0, 0, 0};
        UploadEnvPixelBlock(mContext.Get(), mEnvPixelBuffer.Get(), pix);
    } else if (format == 15 || format == 16) {
        SelectPbrPixelShader(mMeshFlags[i]);
        UploadPbrEnvironment();
    } else {
        BindPixelShader(pixelSlot);
    }
    mContext->IASetVertexBuffer(0, mMeshVertexBuffers[i].Get(), static_cast<uint32_t>(stride), 0);
    mContext->IASetIndexBuffer(mMeshIndexBuffers[i].Get(), kGpuFormatR16Uint, 0);
}

// ---- Matrices and constant blocks ----

void LumenorRenderer::RecomputeMvp() {
    // The order is projection x view x model on the stored arrays, where translations sit in
    // elements 3, 7 and 11. Each matrix setter runs this, so mvp is never behind its factors as
    // long as the matrices are changed through the setters.
    float pv[16];
    Multiply(mBlock3D.projection, mBlock3D.view, pv);
    Multiply(pv, mBlock3D.model, mBlock3D.mvp);
}

void LumenorRenderer::SetViewMatrix(const float m[16]) {
    if (!m) return;
    std::memcpy(mBlock3D.view, m, 64);
    RecomputeMvp();
}

void LumenorRenderer::SetProjectionMatrix(const float m[16]) {
    if (!m) return;
    std::memcpy(mBlock3D.projection, m, 64);
    RecomputeMvp();
}

void LumenorRenderer::SetModelMatrix(const float m[16]) {
    if (!m) return;
    std::memcpy(mBlock3D.model, m, 64);
    RecomputeMvp();
}

// Recovers the eye by inverting the view matrix as a rotation plus a translation, which holds only
// while its 3 x 3 part is a pure rotation.
void LumenorRenderer::GetEyePosition(float out[3]) {
    float view[16];
    std::memcpy(view, mBlock3D.view, 64);
    float head[16];
    if (gHeadTrack(head)) {
        float ht[16];
        // The head matrix arrives in the opposite element order to the stored view, so it is
        // transposed before the product.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) ht[c * 4 + r] = head[r * 4 + c];
        Multiply(mBlock3D.view, ht, view);
    }
    // Applies minus the transposed rotation to the translation. With no rotation and a translation
    // of (0, 0, -5) the eye comes out at (0, 0, 5). The added elements 12 to 14 are zero in an
    // ordinary view matrix.
    const float t0 = view[3], t1 = view[7], t2 = view[11];
    for (int i = 0; i < 3; ++i)
        out[i] = -(t0 * view[0 * 4 + i] + t1 * view[1 * 4 + i] + t2 * view[2 * 4 + i]) + view[12 + i];
}

void LumenorRenderer::UploadObjectConstants() {
    // Works on a copy, so the colour and texture transform of this object do not get into
    // mBlock3D, which BindGeometry uploads for meshes.
    TransformBlock b = mBlock3D;
    std::memcpy(b.colourModulation, mCurrentColour, 16);
    std::memcpy(b.uvTransform, mObjectUvTransform, 16);
    UploadTransformBlock(mContext.Get(), mObjectBuffer.Get(), &b);
}

// Fills the same pixel buffer as the reflecting branch of BindGeometry but with other contents:
// the reflection factor is scaled by 0.1 and the eye goes into floats 8 to 10. Each kind of draw
// must therefore upload its own block first.
void LumenorRenderer::UploadPbrEnvironment() {
    float eye[3];
    GetEyePosition(eye);
    std::memcpy(mPbrEye, eye, sizeof eye);
    const float iso = 10.0f * mIsotropy;
    const float block[12] = {
        mReflectivity, 0.1f * mReflectionFactor, 0, 0, iso, iso, iso, iso, eye[0], eye[1], eye[2], 0};
    UploadConstantBlock(mContext.Get(), mEnvPixelBuffer.Get(), block, 48, 1, 1);
}

// Bit 0 adds 2 and bit 1 adds 1, so flags 0, 1, 2 and 3 give slots 10, 12, 11 and 13. Higher bits
// have no effect.
void LumenorRenderer::SelectPbrPixelShader(int32_t flags) {
    BindPixelShader(10 + (flags & 1) * 2 + ((flags >> 1) & 1));
}

// Components run up to 63 for full strength: at brightness 1, 63 becomes 1.0 and 21 becomes 0.333.
// Only the first row changes; the other three keep what SetLampColours last wrote, and all 64
// bytes are uploaded.
void LumenorRenderer::SetLampColour(const int8_t rgba[4]) {
    if (!rgba) return;
    const float scale = mLampBrightness / 63.0f;
    for (int c = 0; c < 4; ++c) mLampRows[c] = static_cast<float>(rgba[c]) * scale;
    UploadConstantBlock(mContext.Get(), mLampBuffer.Get(), mLampRows, 64, 1, 3);
}

// Sets four lamps, one row each, with the colour multiplied by the fourth component as its weight.
// At brightness 1, a red of 63 with a weight of 21 is stored as 0.333 in both red and weight.
void LumenorRenderer::SetLampColours(const int8_t rgba[16]) {
    if (!rgba) return;
    const float scale = mLampBrightness / 63.0f;
    for (int k = 0; k < 4; ++k) {
        const float w = static_cast<float>(rgba[4 * k + 3]) * scale;
        for (int c = 0; c < 3; ++c) mLampRows[4 * k + c] = static_cast<float>(rgba[4 * k + c]) * w * scale;
        mLampRows[4 * k + 3] = w;
    }
    UploadConstantBlock(mContext.Get(), mLampBuffer.Get(), mLampRows, 64, 1, 3);
}

// Keeps its own copy, so the caller's data may go away afterwards. Null data or a size of zero or
// less stores an empty entry, replacing what the key had.
void LumenorRenderer::StoreDiffuseLighting(int32_t key, const void* data, int32_t size) {
    std::vector<uint8_t> copy;
    if (data && size > 0)
        copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    mDiffuse[key] = std::move(copy);
}

// An unknown key or an empty entry uploads nothing, so the lighting set before stays in force.
// Data shorter than 160 bytes is filled up with zeros and longer data is cut.
void LumenorRenderer::ApplyDiffuseLightingSet(int32_t key) {
    auto it = mDiffuse.find(key);
    if (it == mDiffuse.end() || it->second.empty()) return;
    uint8_t block[160] = {};
    std::memcpy(block, it->second.data(), std::min<size_t>(it->second.size(), sizeof block));
    UploadDiffuseBlock(mContext.Get(), mDiffuseBuffer.Get(), block);
}

// The pointer goes into the stored copy and holds only until the same key is stored again.
const void* LumenorRenderer::GetDiffuseLighting(int32_t key) const {
    auto it = mDiffuse.find(key);
    return it == mDiffuse.end() ? nullptr : it->second.data();
}

// ---- Blend and depth ----

void LumenorRenderer::SetBlendMode(int32_t mode) {
    // Entering mode 5 saves the mode it replaces, and a later -1 brings that one back. Other
    // changes leave the remembered mode alone: after 0, 1, 5 a call with -1 gives 1, but after 0,
    // 1 it gives 0.
    if (mode == 5 && mBlendMode != 5) mRememberedBlendMode = mBlendMode;
    // The first mode set becomes the remembered one, so that -1 has something to resolve to.
    if (mRememberedBlendMode == -1) mRememberedBlendMode = mode;
    const int32_t resolved = mode == -1 ? mRememberedBlendMode : mode;
    if (resolved >= 0 && resolved <= 5) {
        static const float kZero[4] = {0, 0, 0, 0};
        if (mContext) mContext->OMSetBlendState(mBlendStates[resolved].Get(), kZero, 0xFFFFFFFFu);
        mBlendMode = resolved;
    } else {
        // Reached when the mode is out of range, or is -1 with nothing remembered. The context
        // keeps its old blend state, and -1 records that no mode is known.
        mBlendMode = -1;
    }
}

// Unlike SetBlendMode(5), this does not save the mode it replaces; a later SetBlendMode(-1)
// returns to whatever was remembered earlier.
void LumenorRenderer::BindBlendStateDirect(int32_t state) {
    if (mRememberedBlendMode == -1) mRememberedBlendMode = state;
    static const float kZero[4] = {0, 0, 0, 0};
    if (mContext && state >= 0 && state < kBlendStateCount)
        mContext->OMSetBlendState(mBlendStates[state].Get(), kZero, 0xFFFFFFFFu);
    mBlendMode = state;
}

// Changes to the two depth flags reach the device only through this call. The index follows the
// order of mDepthStates.
void LumenorRenderer::ApplyDepthState() {
    if (!mContext) return;
    int index;
    if (mDepthTest && mDepthWrite)
        index = 0;
    else if (mDepthTest)
        index = 3;
    else if (mDepthWrite)
        index = 2;
    else
        index = 1;
    mContext->OMSetDepthStencilState(mDepthStates[index].Get(), 1);
}

// ---- The quad ring ----

bool LumenorRenderer::CreateQuadRing() {
    mQuadCapacity = kQuadCapacity;
    if (!mDevice) return false;
    // Room for 2000 quads of four 48-byte vertices, 384,000 bytes in each of the two ring buffers.
    const uint32_t vbytes = static_cast<uint32_t>(mQuadCapacity) * 4 * 48;
    std::unique_ptr<uint8_t[]> zero(new (std::nothrow) uint8_t[vbytes]());
    std::unique_ptr<uint16_t[]> idx(new (std::nothrow) uint16_t[static_cast<size_t>(mQuadCapacity) * 6]);
    if (!zero || !idx) return false;
    for (int k = 0; k < mQuadCapacity; ++k) {
        // Corners come as top left, top right, bottom left, bottom right, and the two triangles
        // are 0-1-3 and 0-3-2. Quad 2 gets 8, 9, 11, 8, 11, 10. The highest index is 7999; 16-bit
        // indices would allow a capacity of up to 16,384 quads.
        const uint16_t b = static_cast<uint16_t>(4 * k);
        const uint16_t q[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                               b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
        std::memcpy(&idx[static_cast<size_t>(k) * 6], q, sizeof q);
    }
    const GpuBufferDesc vd{vbytes, kGpuUsageDynamic, kGpuBindVertexBuffer, kGpuCpuAccessWrite, 0};
    const GpuSubresourceData vinit{zero.get(), vbytes, vbytes};
    for (auto& ring : mRingBuffers)
        if (mDevice->CreateBuffer(vd, &vinit, ring.Put()) < 0) return false;
    // The index pattern never changes, so one buffer in default usage serves both rings.
    const uint32_t ibytes = static_cast<uint32_t>(mQuadCapacity) * 6 * 2;
    const GpuBufferDesc id{ibytes, kGpuUsageDefault, kGpuBindIndexBuffer, 0, 0};
    const GpuSubresourceData iinit{idx.get(), ibytes, ibytes};
    return mDevice->CreateBuffer(id, &iinit, mQuadIndexBuffer.Put()) >= 0;
}

// Every call is a draw of its own, with no batching, so state changed between two quads applies
// from the second one on.
void LumenorRenderer::WriteQuad(const RingVertex v[4], int32_t texture, int32_t pixelSlot, bool opaque) {
    if (!mContext) return;
    GpuBuffer* ring = mRingBuffers[mRingIndex].Get();
    if (!ring) return;
    // A full ring starts over with a discarded buffer: the quads already drawn keep the old one.
    if (mRingVertexCount + 4 > mQuadCapacity * 4) {
        // The two counters must move together, because quad k takes its vertices from 4k and its
        // indices from 6k. With 2000 quads written, 8000 + 4 exceeds 8000 and both return to zero.
        mRingVertexCount = 0;
        mRingIndexCount = 0;
    }
    if (DrawRecord_Attached()) {
        const float x[4] = {v[0].x, v[1].x, v[2].x, v[3].x}, y[4] = {v[0].y, v[1].y, v[2].y, v[3].y};
        const float u[4] = {v[0].u, v[1].u, v[2].u, v[3].u}, tv[4] = {v[0].v, v[1].v, v[2].v, v[3].v};
        // The record takes one colour per quad, that of the first corner, even when the corners
        // differ.
        const float colour[4] = {v[0].r, v[0].g, v[0].b, v[0].a};
        DrawRecord_Quad(texture, x, y, u, tv, colour, mScissorOn == 1 ? mScissorLayout : nullptr);
    }
    // Discard gives fresh memory for the first quad of a pass through the ring. No-overwrite
    // promises Direct3D that vertices already submitted are not touched, which holds because
    // writing goes only past mRingVertexCount. If mapping fails, the counters stay put and nothing
    // is drawn.
    GpuMapped m{};
    if (mContext->Map(ring, 0, mRingVertexCount == 0 ? kGpuMapWriteDiscard : kGpuMapWriteNoOverwrite, 0, &m) <
            0 ||
        !m.data)
        return;
    std::memcpy(static_cast<uint8_t*>(m.data) + static_cast<size_t>(mRingVertexCount) * 48, v,
                4 * sizeof(RingVertex));
    mContext->Unmap(ring, 0);
    BindGeometry(-1, pixelSlot);
    BindTextureAt(0, texture);
    // Quads use the remembered blend mode, which need not be the one set last.
    SetBlendMode(-1);
    // Opaque: written over what the target holds without reading it (blending is what a software
    // rasterizer pays most for per pixel).
    static const float kZero[4] = {0, 0, 0, 0};
    // State 5 is bound on the context directly, so the mode bookkeeping stays untouched and the
    // call after the draw can restore the remembered mode.
    if (opaque) mContext->OMSetBlendState(mBlendStates[5].Get(), kZero, 0xFFFFFFFFu);
    // The base vertex is 0 because the indices already contain the quad's offset: the third quad
    // starts at index 12, whose value is 8.
    mContext->DrawIndexed(6, static_cast<uint32_t>(mRingIndexCount), 0);
    if (opaque) SetBlendMode(-1);
    mRingVertexCount += 4;
    mRingIndexCount += 6;
}

// Draws a plain rectangle in the current colour, with texture 0 and all four corners sampling its
// texel at (0, 0).
void LumenorRenderer::DrawQuad(float x, float y, float w, float h) {
    const float* c = mCurrentColour;
    const RingVertex v[4] = {{x, y, 0, 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {x + w, y, 0, 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {x, y + h, 0, 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {x + w, y + h, 0, 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]}};
    WriteQuad(v, 0, 0);
}

// Corners must come in the order of the ring's index pattern: top left, top right, bottom left,
// bottom right. The caller's w is replaced by 1.
void LumenorRenderer::DrawTexturedQuad(int32_t texture, const ScreenVertex s[4], int32_t, int32_t pixelSlot,
                                       bool opaque) {
    if (!s) return;
    RingVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {s[i].x, s[i].y, s[i].z, 1.0f, s[i].u, s[i].v, 0, 0, s[i].r, s[i].g, s[i].b, s[i].a};
    WriteQuad(v, texture, pixelSlot, opaque);
}

// du and dv are extents, not end coordinates: u 0.25 with du 0.5 ends at 0.75. A negative extent
// mirrors the picture.
void LumenorRenderer::DrawTexturedRect(const TexturedRect& r) {
    const float* c = mCurrentColour;
    const RingVertex v[4] = {
        {r.x, r.y, 0, 1, r.u, r.v, 0, 0, c[0], c[1], c[2], c[3]},
        {r.x + r.w, r.y, 0, 1, r.u + r.du, r.v, 0, 0, c[0], c[1], c[2], c[3]},
        {r.x, r.y + r.h, 0, 1, r.u, r.v + r.dv, 0, 0, c[0], c[1], c[2], c[3]},
        {r.x + r.w, r.y + r.h, 0, 1, r.u + r.du, r.v + r.dv, 0, 0, c[0], c[1], c[2], c[3]}};
    WriteQuad(v, r.texture, 0);
}

// The third point is given twice to fit the four-corner ring: triangle 0-1-3 is the one wanted,
// and 0-3-2 collapses to a line and covers no pixels.
void LumenorRenderer::DrawTriangle(const float p[9]) {
    if (!p) return;
    const float* c = mCurrentColour;
    const RingVertex v[4] = {{p[0], p[1], p[2], 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {p[3], p[4], p[5], 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {p[6], p[7], p[8], 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]},
                             {p[6], p[7], p[8], 1, 0, 0, 0, 0, c[0], c[1], c[2], c[3]}};
    WriteQuad(v, 0, 19);
}

void LumenorRenderer::UpdateTextureRect(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h,
                                        const uint32_t* pixels, int32_t byteOffset) {
    if (texture < 0 || texture >= SlotCount() || !mContext || !pixels) return;
    GpuTexture2D* t = mTextures[static_cast<size_t>(texture)].Get();
    // The block is made of 32-bit pixels: a texture of another format would take other rows.
    if (!t || BitsPerPixel(t->Desc().format) != 32) return;
    GpuMapped m{};
    if (mContext->Map(t, 0, kGpuMapWriteDiscard, 0, &m) < 0 || !m.data) return;
    // The block is kept inside the texture.
    const int32_t tw = static_cast<int32_t>(t->Desc().width), th = static_cast<int32_t>(t->Desc().height);
    // Clipping shortens only what is copied; source rows stay w pixels apart. For a 256-wide
    // texture with x = 250 and w = 16, six pixels (24 bytes) are copied per row while the source
    // moves on by 64 bytes. A negative x or y copies nothing.
    const int32_t cols = std::min(w, tw - x), rowsToCopy = std::min(h, th - y);
    if (x >= 0 && y >= 0 && cols > 0 && rowsToCopy > 0) {
        const auto* src = reinterpret_cast<const uint8_t*>(pixels) + byteOffset;
        for (int32_t r = 0; r < rowsToCopy; ++r)
            std::memcpy(static_cast<uint8_t*>(m.data) + static_cast<size_t>(y + r) * m.rowPitch +
                            static_cast<size_t>(x) * 4,
                        src + static_cast<size_t>(r) * static_cast<size_t>(w) * 4,
                        static_cast<size_t>(cols) * 4);
    }
    mContext->Unmap(t, 0);
}

// Replaces the whole of level 0. pitch is the distance in bytes between the caller's rows and may
// exceed the bytes a row holds.
void LumenorRenderer::UpdateTexturePixels(int32_t texture, const void* pixels, int32_t pitch) {
    if (texture < 0 || texture >= SlotCount() || !mContext || !pixels || pitch <= 0) return;
    GpuTexture2D* t = mTextures[static_cast<size_t>(texture)].Get();
    if (!t) return;
    uint64_t rowBytes = 0, rows = 0;
    SurfaceSize(t->Desc().width, t->Desc().height, t->Desc().format, nullptr, &rowBytes, &rows);
    // A pitch shorter than a row would make each copy run into the following row, and the last one
    // past the caller's data.
    if (rowBytes == 0 || uint64_t(pitch) < rowBytes) return;
    GpuMapped m{};
    if (mContext->Map(t, 0, kGpuMapWriteDiscard, 0, &m) < 0 || !m.data) return;
    // The copy is limited to the smaller of the row size and the mapped pitch, so no row spills
    // into the next.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(rowBytes, m.rowPitch));
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (uint64_t r = 0; r < rows; ++r)
        std::memcpy(static_cast<uint8_t*>(m.data) + r * m.rowPitch, src + r * static_cast<uint64_t>(pitch),
                    n);
    mContext->Unmap(t, 0);
}
