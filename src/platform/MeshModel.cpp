/*
 * Turns a loaded mesh block into a drawable tree in place, and draws it. The fix-up walks the
 * bytes depth first, checks that each section fits, writes section positions into the headers as
 * offsets from the block's start and exchanges texture ids for handles; once the whole tree is
 * accepted, the GPU meshes are made. The accessors and draw calls read those offsets and handles
 * back, so they need a block whose fix-up succeeded. Handles index one shared table, so a texture
 * can be swapped there without touching the block, and release hands them back. World matrix, bone
 * array and lighting set are shared state, set before drawing.
 */
#include "platform/MeshModel.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "platform/BitmapHeader.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/PostFx.h"
#include "platform/RenderQuality.h"
#include "platform/RendererApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Handle of the texture bound to stage 3 when a node is drawn. DrawNodeMaterials takes the
// environment cube instead when this is 0 or negative.
int32_t gDiffuseLightingSet = 0;

namespace {

// Deeper trees than this are refused (a corrupt block could otherwise recurse without end).
constexpr int kMaxTreeDepth = 256;
// Sizes the matrix array on the stack in DrawSkinned: 33 matrices of 64 bytes are 2112 bytes.
constexpr int kMaxPaletteBones = 33;

// The bitmap records that material texture fields name: field value = index + 1.
std::vector<BitmapHeader*> gTextureRefs;
// Handles given back and ready for reuse, the latest first. The slot of a handle in this list is
// null, which is how FreeTextureRef knows not to list it twice.
std::vector<uint32_t> gFreeTextureRefs;

// Capture targets of the environment maps.
std::vector<int32_t> gCaptureColour, gCaptureDepth;
// Runs parallel to the two target lists: entry i of all three describes the same capture target.
// The bitmaps are held by pointer, so addresses handed out stay valid when the list grows.
std::vector<std::unique_ptr<BitmapHeader>> gCaptureBitmaps;
int32_t gNewestCaptureTarget = -1;

// Kept untransposed for the multiplication with bone matrices; what goes to the GPU is a
// transposed copy.
CMatrix4 gWorldMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
// Borrowed from the caller of SetSkinningBones and not copied, so the array must stay alive until
// the skinned draws that use it are done.
const CMatrix4* gBones = nullptr;
int32_t gBoneCount = 0;

uint8_t Read8(const void* base, uint32_t byte) {
    return static_cast<const uint8_t*>(base)[byte];
}

// Puts the value together from single bytes, low byte first, so the field needs no alignment.
uint16_t Read16(const void* base, uint32_t byte) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + byte;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A handle is the slot index plus one, which leaves 0 to mean "no texture". It fits the four-byte
// field of a material, where a 64-bit pointer would not. With an empty table the first bitmap gets
// 1 and the second 2; after handle 1 is freed, the next bitmap gets 1 again.
uint32_t AllocTextureRef(BitmapHeader* bitmap) {
    if (!gFreeTextureRefs.empty()) {
        const uint32_t ref = gFreeTextureRefs.back();
        gFreeTextureRefs.pop_back();
        gTextureRefs[ref - 1] = bitmap;
        return ref;
    }
    gTextureRefs.push_back(bitmap);
    return static_cast<uint32_t>(gTextureRefs.size());
}

// Zero, a handle beyond the table and one already freed are ignored. A handle that was freed and
// then given out again looks live, though, so whoever frees one must also clear or overwrite the
// field that held it.
void FreeTextureRef(uint32_t ref) {
    if (ref == 0 || ref > gTextureRefs.size() || !gTextureRefs[ref - 1]) return;
    gTextureRefs[ref - 1] = nullptr;
    gFreeTextureRefs.push_back(ref);
}

BitmapHeader* TextureOfRef(uint32_t ref) {
    return ref != 0 && ref <= gTextureRefs.size() ? gTextureRefs[ref - 1] : nullptr;
}

// The loaded bitmap of an RSID, waiting once for queued loads when it is not there yet.
BitmapHeader* ResolveTexture(uint32_t rsid) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        ResourceRecord* record = nullptr;
        if (LookupResource(static_cast<RSID>(rsid), &record) && record && record->loaded && record->data)
            return static_cast<BitmapHeader*>(record->data);
        if (attempt == 0) MT_WaitForTasks();
    }
    return nullptr;
}

// The state of one walk over a block. Every offset counts from root, which is either the real
// block or a scratch copy that is thrown away after a check.
struct FixupContext {
    uint8_t* root;
    uint32_t size;
    std::vector<uint32_t> refs;  // texture handles taken by this fix-up
    std::string why;             // why it was refused
    bool quiet = false;          // a check of the bytes: nothing is logged
    bool missingTexture = false; // refused for a texture that is not loaded
    // Not null: the textures the materials name are listed here, not looked up.
    std::vector<uint32_t>* named = nullptr;
    uint64_t triangles = 0; // the indices of the nodes' sub-meshes, counted as the fix-up goes
};

// Compares against the space left and never adds offset and bytes, so the test itself cannot
// overflow. With a size of 100, 20 bytes at offset 90 are refused because only 10 are left. The
// 64-bit parameters let callers pass products of a 32-bit count and a record size unwrapped.
bool Fits(const FixupContext& ctx, uint64_t offset, uint64_t bytes) {
    return offset <= ctx.size && bytes <= ctx.size - offset;
}

// Its answer is false every time, so a caller can refuse and leave in one statement. The reason is
// kept in quiet mode too, because MeshResource_Problem hands it on.
bool Refuse(FixupContext& ctx, const char* what, uint32_t offset) {
    ctx.why = std::string(what) + " at byte " + std::to_string(offset);
    if (!ctx.quiet) DebugLog("Mesh fix-up failed: %s at offset %d\n", what, static_cast<int>(offset));
    return false;
}

// The bone tree: each node's children follow it, depth first. *cursor ends after the subtree.
bool FixupBone(FixupContext& ctx, uint32_t bone, uint32_t* cursor, int depth) {
    if (depth > kMaxTreeDepth) return Refuse(ctx, "bone tree too deep", bone);
    if (!Fits(ctx, bone, MeshLayout::kBoneSize)) return Refuse(ctx, "bone past the end", bone);
    // In a bone record, byte 16 holds the child count, byte 20 the offset of the first child and
    // byte 24 that of the next sibling. With a bone size of S, a bone at B with two leaf children
    // has them at B + S and B + 2S, and the cursor ends at B + 3S.
    uint32_t next = bone + MeshLayout::kBoneSize;
    const uint32_t children = MeshHeader_Read32(ctx.root + bone, 16);
    // Zero can stand for "no child yet", since a child lies at least one bone record after the
    // start of the block.
    uint32_t previous = 0;
    for (uint32_t i = 0; i < children; ++i) {
        // The recursive call moves next past the child's whole subtree, so on the following turn
        // it is where the sibling starts.
        const uint32_t child = next;
        if (i == 0)
            MeshHeader_Write32(ctx.root + bone, 20, child);
        else
            MeshHeader_Write32(ctx.root + previous, 24, child);
        if (!FixupBone(ctx, child, &next, depth + 1)) return false;
        previous = child;
    }
    if (children == 0) MeshHeader_Write32(ctx.root + bone, 20, 0);
    // The last child's link must be cleared, or a walk along the siblings would follow whatever
    // the stored bytes hold.
    if (previous) MeshHeader_Write32(ctx.root + previous, 24, 0);
    *cursor = next;
    return true;
}

// Steps 1 to 7 of a node's fix-up (everything but the GPU buffers).
bool FixupNode(FixupContext& ctx, uint32_t node, uint32_t* end, int depth) {
    if (depth > kMaxTreeDepth) return Refuse(ctx, "node tree too deep", node);
    if (!Fits(ctx, node, MeshLayout::kHeaderSize)) return Refuse(ctx, "node header past the end", node);
    uint8_t* n = ctx.root + node;
    const uint32_t flags = MeshHeader_Read32(n, MeshLayout::kFlags);
    // Kept in 64 bits so that large counts from the header cannot wrap the position around before
    // Fits has seen it.
    uint64_t cursor = uint64_t(node) + MeshLayout::kHeaderSize;
    // MeshHeader_Root subtracts this value from the node's address to find the start of the block,
    // so all later offset lookups through the node depend on it.
    MeshHeader_Write32(n, MeshLayout::kNodeOffset, node);

    const uint32_t vertexCount = MeshHeader_Read32(n, MeshLayout::kVertexCount);
    if (vertexCount != 0) {
        const uint64_t stride = Read8(n, MeshLayout::kVertexStride);
        const uint64_t bytes = stride * vertexCount;
        if (!Fits(ctx, cursor, bytes)) return Refuse(ctx, "vertices past the end", node);
        // The renderer reads the vertices at its own stride for the format: that must stay
        // inside the block too.
        const uint64_t formatBytes =
            uint64_t(VertexStride(Read8(n, MeshLayout::kVertexFormat))) * vertexCount;
        if (!Fits(ctx, cursor, formatBytes)) return Refuse(ctx, "vertices of the format past the end", node);
        MeshHeader_Write32(n, MeshLayout::kVertexData, static_cast<uint32_t>(cursor));
        // The next section follows at the stride the block itself states, so the cursor moves by
        // bytes and not by formatBytes.
        cursor += bytes;
    }
    const uint32_t indexCount = MeshHeader_Read32(n, MeshLayout::kIndexCount);
    // Only whole triangles count, so 5 indices add 1 and 2 indices add nothing. A node without
    // vertices or sub-meshes adds none, since its indices would never be drawn.
    if (vertexCount != 0 && MeshHeader_Read32(n, MeshLayout::kSubMeshCount) != 0)
        ctx.triangles += indexCount / 3;
    if (indexCount != 0) {
        const uint64_t bytes = 2ull * indexCount;
        if (!Fits(ctx, cursor, bytes)) return Refuse(ctx, "indices past the end", node);
        MeshHeader_Write32(n, MeshLayout::kIndexData, static_cast<uint32_t>(cursor));
        cursor += bytes;
    }
    // The skinned flag decides the record size here, and SubMesh must make the same choice when it
    // reads the table.
    const uint64_t subMeshBytes =
        uint64_t(MeshHeader_Read32(n, MeshLayout::kSubMeshCount)) *
        ((flags & MeshLayout::kFlagSkinned) ? MeshLayout::kSkinnedSubMeshSize : MeshLayout::kSubMeshSize);
    if (!Fits(ctx, cursor, subMeshBytes)) return Refuse(ctx, "sub-meshes past the end", node);
    MeshHeader_Write32(n, MeshLayout::kSubMeshTable, static_cast<uint32_t>(cursor));
    cursor += subMeshBytes;

    const uint32_t materialCount = MeshHeader_Read32(n, MeshLayout::kMaterialCount);
    const uint64_t materialBytes = uint64_t(materialCount) * MeshLayout::kMaterialSize;
    if (!Fits(ctx, cursor, materialBytes)) return Refuse(ctx, "materials past the end", node);
    MeshHeader_Write32(n, MeshLayout::kMaterialTable, static_cast<uint32_t>(cursor));
    // A material has three texture slots of 8 bytes each: the resource id at 8 * k and the handle
    // at 8 * k + 4. Slot 1 therefore has its id at byte 8 and its handle at byte 12.
    for (uint32_t m = 0; m < materialCount; ++m) {
        uint8_t* material = ctx.root + cursor + uint64_t(m) * MeshLayout::kMaterialSize;
        for (int k = 0; k < 3; ++k) {
            const uint32_t rsid = MeshHeader_Read32(material, 8 * k);
            // Cleared before anything can fail or be skipped, so that stored bytes are never taken
            // for a live handle.
            MeshHeader_Write32(material, 8 * k + 4, 0);
            // An id of 0 leaves slots 1 and 2 empty. Slot 0 gets no such exception: its id is
            // looked up even when it is 0, and the mesh is refused if nothing is loaded under it.
            if (k > 0 && rsid == 0) continue;
            if (ctx.named) {
                ctx.named->push_back(rsid);
                continue;
            }
            BitmapHeader* texture = ResolveTexture(rsid);
            // In the message an rsid of 0x00030005 reads "3:5", while 7 reads just "7".
            if (!texture) {
                // The id as the packages' manifests write it: "P:I" for an item of a package.
                const std::string id = (rsid >> 16) != 0
                                           ? std::to_string(rsid >> 16) + ":" + std::to_string(rsid & 0xFFFFu)
                                           : std::to_string(rsid);
                ctx.why = "its material " + std::to_string(m) + " names the texture " + id +
                          ", which is not loaded";
                ctx.missingTexture = true;
                if (!ctx.quiet)
                    DebugLog("Mesh fix-up failed: texture %x not found\n", static_cast<int>(rsid));
                return false;
            }
            const uint32_t ref = AllocTextureRef(texture);
            // Noted down so that the caller can give back all handles when a later material or
            // node is refused.
            ctx.refs.push_back(ref);
            MeshHeader_Write32(material, 8 * k + 4, ref);
        }
    }
    // After the rounding below, a position of 100 becomes 112 and 112 stays as it is.
    cursor += materialBytes;
    // Filler up to the next multiple of 16 (counted from the start of the block).
    cursor = (cursor + 15) & ~uint64_t(15);

    // Before the fix-up this field only says whether a skeleton follows; afterwards it holds the
    // skeleton's offset.
    if (MeshHeader_Read32(n, MeshLayout::kSkeleton) != 0) {
        if (!Fits(ctx, cursor, MeshLayout::kSkeletonHeadSize))
            return Refuse(ctx, "skeleton past the end", node);
        uint8_t* head = ctx.root + cursor;
        const uint64_t count = MeshHeader_Read32(head, 0);
        const uint64_t arrays = cursor + MeshLayout::kSkeletonHeadSize;
        // Behind the skeleton head come two arrays of count four-byte entries, then the bone tree.
        // With 10 bones the second array starts 40 bytes after the first and the tree 80 bytes
        // after it.
        const uint64_t tree = arrays + 8 * count;
        if (!Fits(ctx, arrays, 8 * count)) return Refuse(ctx, "skeleton arrays past the end", node);
        MeshHeader_Write32(n, MeshLayout::kSkeleton, static_cast<uint32_t>(cursor));
        MeshHeader_Write32(head, 4, static_cast<uint32_t>(arrays));
        MeshHeader_Write32(head, 8, static_cast<uint32_t>(arrays + 4 * count));
        MeshHeader_Write32(head, 12, static_cast<uint32_t>(tree));
        uint32_t after = 0;
        // The bone tree starts at depth 0 again, so its depth limit is separate from that of the
        // node tree.
        if (!FixupBone(ctx, static_cast<uint32_t>(tree), &after, 0)) return false;
        cursor = after;
    }

    const uint32_t children = MeshHeader_Read32(n, MeshLayout::kChildCount);
    if (children == 0) MeshHeader_Write32(n, MeshLayout::kFirstChild, 0);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < children; ++i) {
        // The filler is not checked when it is added, so the rounding can carry the cursor up to
        // 15 bytes past the end. This test stops that before the position is used for a child.
        if (cursor > ctx.size) return Refuse(ctx, "child past the end", node);
        const uint32_t child = static_cast<uint32_t>(cursor);
        if (i == 0)
            MeshHeader_Write32(n, MeshLayout::kFirstChild, child);
        else
            MeshHeader_Write32(ctx.root + previous, MeshLayout::kNextSibling, child);
        uint32_t childEnd = 0;
        if (!FixupNode(ctx, child, &childEnd, depth + 1)) return false;
        previous = child;
        cursor = childEnd;
    }
    if (previous) MeshHeader_Write32(ctx.root + previous, MeshLayout::kNextSibling, 0);
    // The root has no sibling, and clearing the link keeps a walk that starts at the root inside
    // this tree.
    if (depth == 0) MeshHeader_Write32(n, MeshLayout::kNextSibling, 0);
    *end = static_cast<uint32_t>(cursor);
    return true;
}

// Step 8 for every node of a fixed-up tree, children first.
void CreateBuffers(MeshHeader* node) {
    // Runs only after the whole tree has been accepted, so a refused mesh never leaves GPU meshes
    // behind. Nodes without vertices or indices are passed on too, with null data and a count of
    // 0.
    for (MeshHeader* child = MeshHeader_FirstChild(node); child; child = MeshHeader_NextSibling(child))
        CreateBuffers(child);
    const uint32_t flags = MeshHeader_Flags(node);
    // For nodes with the PBR flag the low three bits of the isotropy byte go along as material
    // flags, so 13 gives 5. All other nodes pass 0.
    const int32_t materialFlags =
        (flags & MeshLayout::kFlagPbr) ? (Read8(node, MeshLayout::kIsotropy) & 7) : 0;
    const int32_t meshId = LumenorRenderer::Instance()->CreateMesh(
        Read8(node, MeshLayout::kVertexFormat), MeshHeader_VertexData(node),
        static_cast<int32_t>(MeshHeader_VertexCount(node)), MeshHeader_IndexData(node),
        static_cast<int32_t>(MeshHeader_Read32(node, MeshLayout::kIndexCount)), materialFlags);
    MeshHeader_Write32(node, MeshLayout::kMeshId, static_cast<uint32_t>(meshId));
}

uint8_t* MaterialRecord(const MeshHeader* node, uint32_t material) {
    if (material >= MeshHeader_Read32(node, MeshLayout::kMaterialCount)) return nullptr;
    return reinterpret_cast<uint8_t*>(MeshHeader_Root(node)) +
           MeshHeader_Read32(node, MeshLayout::kMaterialTable) + material * MeshLayout::kMaterialSize;
}

void BindStage(int32_t stage, const BitmapHeader* texture) {
    Renderer_SetStageTexture(stage, texture->textureHandle, texture->flags2);
}

// Sub-mesh i: material index, first index and index count.
void SubMesh(const MeshHeader* node, uint32_t i, uint32_t* material, uint32_t* first, uint32_t* count) {
    const uint8_t* table = reinterpret_cast<const uint8_t*>(MeshHeader_Root(node)) +
                           MeshHeader_Read32(node, MeshLayout::kSubMeshTable);
    // The two record forms order their fields differently. A skinned record has first index, count
    // and then the 16-bit material; a plain one has material and first index, both 16 bits, and
    // the count at byte 12. A plain sub-mesh can therefore not start beyond index 65535.
    if (MeshHeader_Flags(node) & MeshLayout::kFlagSkinned) {
        const uint8_t* r = table + uint64_t(i) * MeshLayout::kSkinnedSubMeshSize;
        *first = MeshHeader_Read32(r, 0);
        *count = MeshHeader_Read32(r, 4);
        *material = Read16(r, 8);
    } else {
        const uint8_t* r = table + uint64_t(i) * MeshLayout::kSubMeshSize;
        *material = Read16(r, 0);
        *first = Read16(r, 2);
        *count = MeshHeader_Read32(r, 12);
    }
}

// An indexed draw of a sub-mesh's range; ranges outside the node's indices are not drawn.
void DrawRange(const MeshHeader* node, uint32_t first, uint32_t count) {
    const uint64_t total = MeshHeader_Read32(node, MeshLayout::kIndexCount);
    // The sum is formed in 64 bits, since a huge first index plus the count could wrap in 32 bits
    // and pass the test.
    if (count == 0 || uint64_t(first) + count > total) return;
    Renderer_DrawIndexed(static_cast<int32_t>(first), static_cast<int32_t>(count));
}

// Turns the header's bytes into factors: 50 becomes a reflectivity of 0.5, and 25 becomes a
// reflection factor of 2.5. It also binds the node's geometry, so it has to run before the node's
// index ranges are drawn.
void EnvironmentParameters(const MeshHeader* node) {
    Renderer_SetReflectivity(static_cast<float>(Read8(node, MeshLayout::kReflectivity)) * 0.01f);
    Renderer_SetIsotropy(static_cast<float>(Read8(node, MeshLayout::kIsotropy)) * 0.01f);
    Renderer_SetReflectionFactor(static_cast<float>(Read8(node, MeshLayout::kReflectionFactor)) * 0.1f);
    LumenorRenderer::Instance()->BindGeometry(MeshHeader_MeshId(node), 0);
}

// Lamp colours are carried in the palette area of the texture's bitmap and read there as signed
// bytes.
const int8_t* LampBytes(const BitmapHeader* texture) {
    return texture ? reinterpret_cast<const int8_t*>(BitmapHeader_Palette(texture)) : nullptr;
}

// Draws the sub-meshes of one node that is not told apart as skinned except in the record form.
// Stage bindings carry over from one sub-mesh to the next: a material slot without a texture
// leaves the stage as it was.
void DrawNodeMaterials(MeshHeader* node) {
    const uint32_t flags = MeshHeader_Flags(node);
    const uint32_t subMeshes = MeshHeader_Read32(node, MeshLayout::kSubMeshCount);
    const uint32_t materials = MeshHeader_Read32(node, MeshLayout::kMaterialCount);
    const bool pbr = (flags & MeshLayout::kFlagPbr) != 0;
    EnvironmentParameters(node);
    Renderer_SetStageTexture(3, gDiffuseLightingSet > 0 ? gDiffuseLightingSet : Renderer_GetEnvironmentCube(),
                             0);
    if (pbr) SetDiffuseLightingSet(gDiffuseLightingSet);

    bool lamp = (flags & MeshLayout::kFlagLampShading) != 0;
    const bool lampLight = (flags & MeshLayout::kFlagLampLightShading) != 0;
    const uint8_t format = Read8(node, MeshLayout::kVertexFormat);
    // The lamp shaders are chosen for these two vertex formats alone, and the plain lamp flag wins
    // when both are set. With the lamp-light flag alone, lamp becomes true only here, which is
    // what makes the loop send lamp colours.
    if (format == 2 || format == 15) {
        if (lamp)
            Renderer_UseLampShader();
        else if (lampLight)
            Renderer_UseLampLightShader();
        if (lamp || lampLight) lamp = true;
    }

    // Remembers which PBR shader is current so that it is switched only on a change. If the second
    // textures ask for plain, detail, detail and plain in turn, there are two switches.
    bool detail = false;
    BitmapHeader* stage4 = nullptr;
    for (uint32_t i = 0; i < subMeshes; ++i) {
        uint32_t m = 0, first = 0, count = 0;
        SubMesh(node, i, &m, &first, &count);
        // A material index outside the table has nothing to bind; that sub-mesh is skipped.
        if (m >= materials) continue;
        BitmapHeader* tex0 = MeshHeader_MaterialTexture(node, m, 0);
        BitmapHeader* tex1 = MeshHeader_MaterialTexture(node, m, 1);
        BitmapHeader* tex2 = MeshHeader_MaterialTexture(node, m, 2);
        if (tex0) BindStage(0, tex0);
        if (tex1) {
            BindStage(1, tex1);
            if (pbr) {
                const bool wantDetail = (tex1->flags & 0x1000) != 0;
                if (wantDetail != detail) {
                    if (wantDetail)
                        Renderer_UsePbrDetailShader();
                    else
                        Renderer_SelectPbrShader(Read8(node, MeshLayout::kIsotropy));
                    detail = wantDetail;
                }
            }
        }
        if (tex2) BindStage(2, tex2);
        // A PBR material takes further textures from the record after it. With 4 records, material
        // 2 puts the first texture of record 3 on stage 4, while material 3 has no successor and
        // stays paired with itself.
        uint32_t paired = m;
        if (pbr && m + 1 < materials) {
            paired = m + 1;
            stage4 = MeshHeader_MaterialTexture(node, paired, 0);
            if (stage4) BindStage(4, stage4);
        }
        if (lamp) {
            if (lampLight) {
                static const int8_t kNoLamps[16] = {};
                const int8_t* bytes = LampBytes(tex0);
                Renderer_SetLampColours(bytes ? bytes : kNoLamps);
                if (pbr) {
                    // Stage 5 gets the second texture of the paired record. Failing that, it gets
                    // the last stage 4 texture found, which may come from an earlier sub-mesh
                    // because stage4 lives outside the loop.
                    BitmapHeader* pairedTex1 = MeshHeader_MaterialTexture(node, paired, 1);
                    if (pairedTex1)
                        BindStage(5, pairedTex1);
                    else if (stage4)
                        BindStage(5, stage4);
                }
            } else {
                static const int8_t kNeutralLamp[4] = {127, 127, 127, 0};
                const int8_t* bytes = LampBytes(tex0);
                Renderer_SetLampColour(bytes ? bytes : kNeutralLamp);
            }
        }
        DrawRange(node, first, count);
    }
    LumenorRenderer::Instance()->UploadObjectConstants();
}

// Each sub-mesh has its own short bone list, so the matrix palette is rebuilt and uploaded before
// each draw that has one. World matrix and bones must be set beforehand, because they are combined
// here and not when they are set.
void DrawSkinned(MeshHeader* node) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    const uint32_t flags = MeshHeader_Flags(node);
    const uint32_t subMeshes = MeshHeader_Read32(node, MeshLayout::kSubMeshCount);
    const uint32_t materials = MeshHeader_Read32(node, MeshLayout::kMaterialCount);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(MeshHeader_Root(node)) +
                           MeshHeader_Read32(node, MeshLayout::kSubMeshTable);
    for (uint32_t i = 0; i < subMeshes; ++i) {
        const uint8_t* record = table + uint64_t(i) * MeshLayout::kSkinnedSubMeshSize;
        const uint32_t first = MeshHeader_Read32(record, 0);
        const uint32_t count = MeshHeader_Read32(record, 4);
        const uint32_t m = Read16(record, 8);
        // Bone numbers fill the rest of the 64-byte record.
        const uint32_t boneCount =
            std::min<uint32_t>(Read8(record, 10), MeshLayout::kSkinnedSubMeshSize - 11);
        if (m < materials) {
            BitmapHeader* tex[3] = {MeshHeader_MaterialTexture(node, m, 0),
                                    MeshHeader_MaterialTexture(node, m, 1),
                                    MeshHeader_MaterialTexture(node, m, 2)};
            for (int k = 0; k < 3; ++k) {
                if (!tex[k]) continue;
                r->BindTextureAt(k, tex[k]->textureHandle);
                // The first texture alone decides the blend mode: 5 if bit 2 of its flags2 is set,
                // otherwise -1. Without a first texture the mode stays as it was.
                if (k == 0) r->SetBlendMode((tex[0]->flags2 & 0x4) ? 5 : -1);
            }
            if ((flags & MeshLayout::kFlagPbr) && m + 1 < materials) {
                BitmapHeader* next = MeshHeader_MaterialTexture(node, m + 1, 0);
                if (next) r->BindTextureAt(4, next->textureHandle);
            }
        }
        // The bone count was already capped at 64 - 11 = 53, which keeps the reads inside the
        // record. This second limit keeps the writes inside the palette array.
        if (boneCount <= kMaxPaletteBones) {
            float palette[kMaxPaletteBones * 16];
            for (uint32_t b = 0; b < boneCount; ++b) {
                // The record maps palette slots to skeleton bones. If bytes 11 and 12 hold 7 and
                // 2, slot 0 gets the matrix of bone 7 and slot 1 that of bone 2.
                const uint32_t bone = Read8(record, 11 + b);
                CMatrix4 combined;
                // A bone number outside the array, or no array at all, leaves the world matrix
                // alone, so that slot moves with the object as a rigid part.
                if (gBones && bone < static_cast<uint32_t>(gBoneCount))
                    Matrix4Multiply(&gWorldMatrix, &gBones[bone], &combined); // bone x world
                else
                    combined = gWorldMatrix;
                CMatrix4 transposed;
                Matrix4Transpose(&combined, &transposed);
                std::memcpy(&palette[b * 16], transposed.m, sizeof transposed.m);
            }
            // With no bones the palette holds nothing but uninitialised floats, so it is not sent.
            if (boneCount > 0)
                UploadConstantBlock(r->Context(), r->mBoneBuffer.Get(), palette, boneCount * 64, 0, 2);
        }
        DrawRange(node, first, count);
    }
}

// The whole fix-up of a mesh resource. A model is something to draw: a tree without a triangle
// (a block of zeros, say) shows nothing.
bool FixupWhole(FixupContext& ctx, uint32_t offset, uint32_t* end) {
    if (!FixupNode(ctx, offset, end, 0)) return false;
    // The triangles of the whole tree are counted together, so a root that only groups its
    // children is fine. A run that just lists textures is let through without any.
    if (ctx.triangles > 0 || ctx.named) return true;
    ctx.why = "it holds no triangle to draw (no node has vertices, sub-meshes and indices)";
    if (!ctx.quiet) DebugLog("Mesh fix-up failed: no triangle to draw\n");
    return false;
}

} // namespace

// ---- Reading fixed-up nodes ----

uint32_t MeshHeader_Read32(const void* base, uint32_t byte) {
    // Fields are read byte by byte, low byte first, because a node may start at any address in the
    // block.
    const uint8_t* p = static_cast<const uint8_t*>(base) + byte;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void MeshHeader_Write32(void* base, uint32_t byte, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(base) + byte;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

MeshHeader* MeshHeader_Root(const MeshHeader* node) {
    if (!node) return nullptr;
    // Works for any node of a fixed-up tree: a node at byte 480 stores 480, and its address minus
    // 480 is the root. Before the fix-up the field holds arbitrary bytes and the result would be
    // meaningless.
    const uint8_t* p =
        reinterpret_cast<const uint8_t*>(node) - MeshHeader_Read32(node, MeshLayout::kNodeOffset);
    return reinterpret_cast<MeshHeader*>(const_cast<uint8_t*>(p));
}

uint32_t MeshHeader_Flags(const MeshHeader* node) {
    return node ? MeshHeader_Read32(node, MeshLayout::kFlags) : 0;
}

void* MeshHeader_VertexData(const MeshHeader* node) {
    // The fix-up writes the vertex offset only when there are vertices. With a count of 0 the
    // field still holds stored bytes and must not be used.
    if (!node || MeshHeader_Read32(node, MeshLayout::kVertexCount) == 0) return nullptr;
    return reinterpret_cast<uint8_t*>(MeshHeader_Root(node)) +
           MeshHeader_Read32(node, MeshLayout::kVertexData);
}

uint32_t MeshHeader_VertexCount(const MeshHeader* node) {
    return node ? MeshHeader_Read32(node, MeshLayout::kVertexCount) : 0;
}

const uint16_t* MeshHeader_IndexData(const MeshHeader* node) {
    // As with the vertices, the offset is set only for a count other than 0.
    if (!node || MeshHeader_Read32(node, MeshLayout::kIndexCount) == 0) return nullptr;
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<uint8_t*>(MeshHeader_Root(node)) +
                                             MeshHeader_Read32(node, MeshLayout::kIndexData));
}

int32_t MeshHeader_MeshId(const MeshHeader* node) {
    // A negative id means that there is no GPU mesh; the draw calls skip such nodes and the
    // release has nothing to free.
    return node ? static_cast<int32_t>(MeshHeader_Read32(node, MeshLayout::kMeshId)) : -1;
}

MeshHeader* MeshHeader_FirstChild(const MeshHeader* node) {
    if (!node || MeshHeader_Read32(node, MeshLayout::kChildCount) == 0) return nullptr;
    const uint32_t offset = MeshHeader_Read32(node, MeshLayout::kFirstChild);
    return offset ? reinterpret_cast<MeshHeader*>(reinterpret_cast<uint8_t*>(MeshHeader_Root(node)) + offset)
                  : nullptr;
}

MeshHeader* MeshHeader_NextSibling(const MeshHeader* node) {
    if (!node) return nullptr;
    const uint32_t offset = MeshHeader_Read32(node, MeshLayout::kNextSibling);
    return offset ? reinterpret_cast<MeshHeader*>(reinterpret_cast<uint8_t*>(MeshHeader_Root(node)) + offset)
                  : nullptr;
}

BitmapHeader* MeshHeader_MaterialTexture(const MeshHeader* node, uint32_t material, int which) {
    if (!node || which < 0 || which > 2) return nullptr;
    const uint8_t* record = MaterialRecord(node, material);
    return record ? TextureOfRef(MeshHeader_Read32(record, 8 * which + 4)) : nullptr;
}

uint32_t MeshHeader_MaterialTextureId(const MeshHeader* node, uint32_t material, int which) {
    if (!node || which < 0 || which > 2) return 0;
    const uint8_t* record = MaterialRecord(node, material);
    return record ? MeshHeader_Read32(record, 8 * which) : 0;
}

// Changes both the id and the texture of a slot. A null bitmap empties the slot but still stores
// the id. The answer is 0 if the node, the material or the slot number is not valid.
int32_t MeshHeader_SetMaterialTexture(MeshHeader* node, uint32_t material, int which, uint32_t rsid,
                                      BitmapHeader* bitmap) {
    if (!node || which < 0 || which > 2) return 0;
    uint8_t* record = MaterialRecord(node, material);
    if (!record) return 0;
    // Freed before the new handle is taken, so replacing a live texture normally yields the same
    // handle number again.
    FreeTextureRef(MeshHeader_Read32(record, 8 * which + 4));
    MeshHeader_Write32(record, 8 * which, rsid);
    MeshHeader_Write32(record, 8 * which + 4, bitmap ? AllocTextureRef(bitmap) : 0);
    return 1;
}

void* MeshHeader_MaterialRecord(const MeshHeader* node, uint32_t material) {
    return node ? MaterialRecord(node, material) : nullptr;
}

BitmapHeader* MeshMaterial_GetTexture(const void* material, int which) {
    if (!material || which < 0 || which > 2) return nullptr;
    return TextureOfRef(MeshHeader_Read32(material, 8 * which + 4));
}

void MeshMaterial_SetTexture(void* material, int which, BitmapHeader* bitmap) {
    if (!material || !bitmap || which < 0 || which > 2) return;
    const uint32_t ref = MeshHeader_Read32(material, 8 * which + 4);
    // A live handle keeps its number and only the table entry changes, so anything else that holds
    // this handle sees the new bitmap too. The id in the record is left alone, unlike in
    // MeshHeader_SetMaterialTexture.
    if (ref != 0 && ref <= gTextureRefs.size() && gTextureRefs[ref - 1]) {
        gTextureRefs[ref - 1] = bitmap;
        return;
    }
    MeshHeader_Write32(material, 8 * which + 4, AllocTextureRef(bitmap));
}

// ---- Resource steps ----

int32_t FixupMeshResource(MeshCursor* cursor) {
    if (!cursor || !cursor->root) return 0;
    FixupContext ctx{cursor->root, cursor->size, {}};
    uint32_t end = 0;
    // On refusal the handles taken so far go back and the cursor does not move. The block may be
    // partly rewritten by then.
    if (!FixupWhole(ctx, cursor->offset, &end)) {
        for (uint32_t ref : ctx.refs) FreeTextureRef(ref);
        return 0;
    }
    CreateBuffers(reinterpret_cast<MeshHeader*>(cursor->root + cursor->offset));
    // Leaves the cursor behind the tree, filler included, so a mesh that follows in the same block
    // can be fixed up next.
    cursor->offset = end;
    return 1;
}

int32_t ReleaseMeshBuffers(MeshHeader* node) {
    if (!node) return 1;
    const int32_t meshId = MeshHeader_MeshId(node);
    if (meshId >= 0) LumenorRenderer::Instance()->ReleaseMesh(meshId);
    // Released once: the id may be given to another mesh afterwards.
    MeshHeader_Write32(node, MeshLayout::kMeshId, 0xFFFFFFFFu);
    return 1;
}

namespace {

// Expects a fixed-up tree, since it follows the links written there. The block's memory is not
// freed, so a child's sibling link can still be read after the child was released.
void ReleaseTree(MeshHeader* node, int depth) {
    if (depth > kMaxTreeDepth) return;
    for (MeshHeader* child = MeshHeader_FirstChild(node); child; child = MeshHeader_NextSibling(child))
        ReleaseTree(child, depth + 1);
    const uint32_t materials = MeshHeader_Read32(node, MeshLayout::kMaterialCount);
    for (uint32_t m = 0; m < materials; ++m) {
        uint8_t* record = MaterialRecord(node, m);
        for (int k = 0; k < 3; ++k) {
            FreeTextureRef(MeshHeader_Read32(record, 8 * k + 4));
            // Clearing the field makes a second release harmless: otherwise it could free a handle
            // that by then belongs to another material.
            MeshHeader_Write32(record, 8 * k + 4, 0);
        }
    }
    ReleaseMeshBuffers(node);
}

} // namespace

// The tree has to start at byte 0. Where it ends is not looked at, so extra bytes behind it are
// accepted.
int MeshResource_Fixup(void* data, uint32_t size) {
    MeshCursor cursor{static_cast<uint8_t*>(data), size, 0};
    return FixupMeshResource(&cursor);
}

// Answers 0 when the mesh would be accepted, 2 when a texture it names is not loaded, and 1 for
// any other reason. The distinction matters because a 2 can turn into a 0 once the texture is
// there.
int MeshResource_Problem(const void* data, uint32_t size, std::string* why) {
    if (!data || size == 0) {
        if (why) *why = "it has no bytes";
        return 1;
    }
    // The fix-up itself, on a copy: it reads the textures as they are loaded now.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    FixupContext ctx{copy.data(), size, {}, {}, true};
    uint32_t end = 0;
    const bool ok = FixupWhole(ctx, 0, &end);
    // The copy is thrown away, so its handles go back even when the check succeeds. No GPU meshes
    // were made.
    for (uint32_t ref : ctx.refs) FreeTextureRef(ref);
    if (ok) return 0;
    if (why) *why = ctx.why;
    return ctx.missingTexture ? 2 : 1;
}

// Lists the ids in the order they are met, with repeats. When the answer is false, the list may
// still hold the ids found before the bytes were refused.
bool MeshResource_NamedTextures(const void* data, uint32_t size, std::vector<uint32_t>* named) {
    named->clear();
    if (!data || size == 0) return false;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    FixupContext ctx{copy.data(), size, {}, {}, true};
    ctx.named = named;
    uint32_t end = 0;
    return FixupWhole(ctx, 0, &end);
}

int MeshResource_Release(void* data) {
    if (!data) return 0;
    ReleaseTree(static_cast<MeshHeader*>(data), 0);
    return 1;
}

void MeshModel_InstallResourceHooks() {
    ResourceTypeHooks hooks{};
    hooks.fixupMesh = MeshResource_Fixup;
    hooks.releaseMesh = MeshResource_Release;
    Resource_SetTypeHooks(&hooks);
}

// ---- Drawing ----

int32_t DrawMeshHierarchy(MeshHeader* node) {
    // A node without sub-meshes or without a GPU mesh draws nothing itself, but its children are
    // still visited.
    if (!node) return 1;
    if (MeshHeader_Read32(node, MeshLayout::kSubMeshCount) != 0 && MeshHeader_MeshId(node) >= 0)
        DrawNodeMaterials(node);
    for (MeshHeader* child = MeshHeader_FirstChild(node); child; child = MeshHeader_NextSibling(child))
        DrawMeshHierarchy(child);
    return 1;
}

// Draws this one node and leaves its children to the caller. This is also the only way to the
// skinned path.
int32_t DrawMesh(MeshHeader* node) {
    if (!node || MeshHeader_Read32(node, MeshLayout::kSubMeshCount) == 0 || MeshHeader_MeshId(node) < 0)
        return 1;
    EnvironmentParameters(node);
    // Unlike DrawNodeMaterials, this binds a set of 0 as well; a negative one leaves stage 3 as it
    // is.
    if (gDiffuseLightingSet >= 0) Renderer_SetStageTexture(3, gDiffuseLightingSet, 0);
    const uint32_t flags = MeshHeader_Flags(node);
    if (flags & MeshLayout::kFlagSkinned) {
        DrawSkinned(node);
        return 1;
    }
    const uint32_t subMeshes = MeshHeader_Read32(node, MeshLayout::kSubMeshCount);
    const uint32_t materials = MeshHeader_Read32(node, MeshLayout::kMaterialCount);
    for (uint32_t i = 0; i < subMeshes; ++i) {
        uint32_t m = 0, first = 0, count = 0;
        SubMesh(node, i, &m, &first, &count);
        // The first material index outside the table ends the drawing of this node, while
        // DrawNodeMaterials goes on with the next sub-mesh.
        if (m >= materials) break;
        for (int k = 0; k < 3; ++k) {
            BitmapHeader* texture = MeshHeader_MaterialTexture(node, m, k);
            if (texture) BindStage(k, texture);
        }
        if ((flags & MeshLayout::kFlagPbr) && m + 1 < materials) {
            BitmapHeader* next = MeshHeader_MaterialTexture(node, m + 1, 0);
            if (next) BindStage(4, next);
        }
        DrawRange(node, first, count);
    }
    return 1;
}

// Shows the frame that is due by the frame clock, for the first texture slot of this node's own
// materials. Children are not visited, so the caller has to walk the tree.
int32_t UpdateMeshTextureAnimation(MeshHeader* node) {
    if (!node) return 1;
    const uint32_t materials = MeshHeader_Read32(node, MeshLayout::kMaterialCount);
    for (uint32_t m = 0; m < materials; ++m) {
        uint8_t* record = MaterialRecord(node, m);
        BitmapHeader* texture = TextureOfRef(MeshHeader_Read32(record, 4));
        if (!texture || texture->frameDurationMs == 0) continue;
        // The high half of the id names a package, and all its members in order are the frames. If
        // the package or one of its frames is not loaded, the update stops with 0 and the
        // remaining materials keep their frames.
        const uint32_t rsid = MeshHeader_Read32(record, 0);
        ResourceRecord* package = nullptr;
        if (!LookupResource(static_cast<RSID>(rsid >> 16), &package) || !package || !package->data) return 0;
        const PackageDirectory* dir = static_cast<const PackageDirectory*>(package->data);
        const uint32_t frames = dir->memberCount;
        if (frames == 0 || !dir->records) return 0;
        auto frame = [&](uint32_t i) { return static_cast<BitmapHeader*>(dir->records[i].data); };
        for (uint32_t i = 0; i < frames; ++i)
            if (!frame(i)) return 0;
        int64_t total = 0;
        for (uint32_t i = 0; i < frames; ++i) total += frame(i)->frameDurationMs;
        // Mode 2 plays forward and then back without repeating either end. Frames of 100, 50 and
        // 80 ms give 2 * 230 - 80 - 100 = 280 ms: 230 forward and 50 back.
        if (frame(frames - 1)->animationMode == 2 && frames > 1)
            total = 2 * total - frame(frames - 1)->frameDurationMs - frame(0)->frameDurationMs;
        if (total <= 0) continue;
        int64_t t = static_cast<int64_t>(gFrameClockMs) % total;
        if (t < 0) t += total;
        int64_t chosen = -1;
        for (uint32_t i = 0; i < frames && chosen < 0; ++i) {
            t -= frame(i)->frameDurationMs;
            if (t < 0) chosen = i;
        }
        // Reached only on the way back. In the example of 280 ms, a time of 250 leaves 20 after
        // the three forward frames, and taking off the 50 of frame 1 goes below zero, so frame 1
        // is shown.
        for (int64_t i = int64_t(frames) - 2; i >= 0 && chosen < 0; --i) {
            t -= frame(static_cast<uint32_t>(i))->frameDurationMs;
            if (t < 0) chosen = i;
        }
        if (chosen < 0) chosen = frames - 1;
        const uint32_t ref = MeshHeader_Read32(record, 4);
        // Only the table entry is changed. The record keeps its handle and its id, so the package
        // can be found again next time.
        if (ref != 0 && ref <= gTextureRefs.size())
            gTextureRefs[ref - 1] = frame(static_cast<uint32_t>(chosen));
    }
    return 1;
}

// A null array also sets the count to 0, after which skinned meshes are drawn with the world
// matrix alone.
void SetSkinningBones(const CMatrix4* bones, int32_t count) {
    gBones = bones;
    gBoneCount = bones ? count : 0;
}

// ---- Render-state calls ----

void SetDiffuseLightingSet(int32_t setId) {
    // Three places hold the set and must agree: the variable read by the draw calls, the
    // renderer's applied state and its mEnvReplacedHandle.
    gDiffuseLightingSet = setId;
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->ApplyDiffuseLightingSet(setId);
    r->mEnvReplacedHandle = setId;
}

int32_t GetDiffuseLightingSet() {
    return gDiffuseLightingSet;
}

// Null selects the identity. The untransposed matrix is kept for skinned draws, and a transposed
// copy goes to the renderer for all others.
int32_t SetWorldMatrix(const CMatrix4* matrix) {
    if (matrix)
        gWorldMatrix = *matrix;
    else
        Matrix4Identity(&gWorldMatrix);
    CMatrix4 transposed;
    Matrix4Transpose(&gWorldMatrix, &transposed);
    Renderer_SetModelMatrix(transposed.m);
    return 1;
}

const CMatrix4* GetWorldMatrix() {
    return &gWorldMatrix;
}

int32_t SetBlendMode(int32_t mode) {
    LumenorRenderer::Instance()->SetBlendMode(mode);
    return 1;
}

// The offset is held in two places of the renderer, and both are written so that they agree.
// Nothing is uploaded here.
int32_t SetUVOffset(float u, float v) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->mBlock3D.uvTransform[0] = u;
    r->mBlock3D.uvTransform[1] = v;
    r->mObjectUvTransform[0] = u;
    r->mObjectUvTransform[1] = v;
    return 1;
}

int32_t ResetUVOffset() {
    return SetUVOffset(0.0f, 0.0f);
}

// An index without a capture target, such as -1, passes -1 for both targets and drops the flags.
int32_t SelectRenderTarget(int32_t index, int32_t flags) {
    if (index >= 0 && index < static_cast<int32_t>(gCaptureColour.size()))
        SetRenderTargets(gCaptureColour[static_cast<size_t>(index)],
                         gCaptureDepth[static_cast<size_t>(index)], flags);
    else
        SetRenderTargets(-1, -1, 0);
    return 1;
}

// The side length comes from the quality setting envMapSize and is not fixed by the name. Each
// call adds one more target; its colour handle also becomes the renderer's mEnvReplacedHandle.
int32_t CreateOffscreenTarget512() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    const int32_t size = gRenderQuality.envMapSize;
    const int32_t depth = r->CreateDepthTarget(size, size, 1, 1);
    const int32_t colour = r->CreateColourTarget(size, size, 1, 1);
    gCaptureDepth.push_back(depth);
    gCaptureColour.push_back(colour);
    r->mEnvReplacedHandle = colour;
    auto bitmap = std::make_unique<BitmapHeader>();
    // Fields that are not filled in below have to read as zero, among them flags and the animation
    // data.
    std::memset(bitmap.get(), 0, sizeof(BitmapHeader));
    bitmap->width = size;
    bitmap->height = size;
    bitmap->pitch = size * 4;
    bitmap->texelFactorX = 1.0f / float(size);
    bitmap->texelFactorY = 1.0f / float(size);
    bitmap->dataSize = size * size;
    bitmap->textureHandle = colour;
    gCaptureBitmaps.push_back(std::move(bitmap));
    gNewestCaptureTarget = static_cast<int32_t>(gCaptureColour.size()) - 1;
    return 1;
}

int32_t GetCaptureTargetCount() {
    return static_cast<int32_t>(gCaptureColour.size());
}

// The list keeps ownership, so the pointer must not be freed by the caller and ends with
// MeshModel_ResetForTests.
BitmapHeader* GetCaptureTargetBitmap(int32_t index) {
    if (index < 0 || index >= GetCaptureTargetCount()) return nullptr;
    return gCaptureBitmaps[static_cast<size_t>(index)].get();
}

// The first argument is ignored. In the colour bytes 128 stands for a factor of 1.0, while alpha
// is scaled by 255: an alpha of 51 gives 0.2.
int32_t ResetDrawColour(int32_t, uint8_t alpha) {
    gDraw2D.colourBytes[0] = gDraw2D.colourBytes[1] = gDraw2D.colourBytes[2] = 128;
    gDraw2D.colourBytes[3] = alpha;
    gDraw2D.colour[0] = gDraw2D.colour[1] = gDraw2D.colour[2] = 1.0f;
    gDraw2D.colour[3] = static_cast<float>(alpha) / 255.0f;
    return 1;
}

int32_t LoadingFrameStep() {
    return FileIO_WaitStep();
}

int32_t DebugDrawCubeMapCross(BitmapHeader* bitmap, int32_t size, int32_t x) {
    if (!bitmap) return 0;
    struct Face {
        int32_t x, y;
        int channel;
        uint8_t alpha;
    };
    // The six squares form a cross three columns wide and four rows high. With size 64 and x 0 the
    // middle column runs from (64, 0) to (64, 192), and the side faces lie at (0, 64) and (128,
    // 64). All squares use the same bitmap area, so only the colour channel and the alpha tell
    // them apart.
    const Face faces[6] = {{x + size, 2 * size, 0, 0},   {x + size, 0, 0, 255}, {x + size, size, 1, 0},
                           {x + size, 3 * size, 1, 255}, {x, size, 2, 0},       {x + 2 * size, size, 2, 255}};
    const float w = static_cast<float>(size);
    for (const Face& f : faces) {
        SetDrawAlpha(f.alpha);
        // 1.9921875 is 255 / 128, the float that belongs to a colour byte of 255.
        for (int c = 0; c < 3; ++c) gDraw2D.colour[c] = c == f.channel ? 1.9921875f : 0.0f;
        BitmapQuad quad{bitmap,
                        0,
                        0,
                        static_cast<float>(bitmap->width),
                        static_cast<float>(bitmap->height),
                        static_cast<float>(f.x),
                        static_cast<float>(f.y),
                        w,
                        w,
                        0};
        DrawBitmapQuad(&quad);
    }
    for (int c = 0; c < 4; ++c) gDraw2D.colourBytes[c] = 255;
    for (int c = 0; c < 3; ++c) gDraw2D.colour[c] = 1.9921875f;
    SetDrawAlpha(255);

    LumenorRenderer* r = LumenorRenderer::Instance();
    auto it = r->mDiffuse.find(bitmap->textureHandle);
    // 160 bytes are 40 floats, that is ten entries of four, of which the first three are printed.
    // Without such data the cross has still been drawn, but the answer is 0.
    if (it == r->mDiffuse.end() || it->second.size() < 160) return 0;
    float entries[40];
    std::memcpy(entries, it->second.data(), sizeof entries);
    int result = 0;
    gTextAlign = 0;
    const int textX = static_cast<int>(gScreenSize[0]) - 3 * size;
    for (int i = 0; i < 10; ++i)
        result = Font_Printf(textX, 4 * size + 40 * i, "d[%i]:(%.02f,%.02f,%.02f)", i, entries[4 * i],
                             entries[4 * i + 1], entries[4 * i + 2]);
    return result;
}

// Clears the tables without releasing GPU objects. Blocks fixed up earlier still hold old handle
// numbers, which may soon name other bitmaps, so they must not be drawn or released after this.
void MeshModel_ResetForTests() {
    gTextureRefs.clear();
    gFreeTextureRefs.clear();
    gCaptureColour.clear();
    gCaptureDepth.clear();
    gCaptureBitmaps.clear();
    gNewestCaptureTarget = -1;
    gDiffuseLightingSet = 0;
    Matrix4Identity(&gWorldMatrix);
    gBones = nullptr;
    gBoneCount = 0;
}
