#pragma once

#include "engine/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

// Mesh resources (type 142) and model drawing. A mesh resource is one block holding a tree of
// mesh nodes; each node is a 264-byte header followed by its vertices, 16-bit indices, sub-mesh
// records, material records (three texture RSIDs each), an optional skeleton block and its child
// nodes. The fix-up turns the stored counts into address fields, resolves the textures and
// creates one GPU vertex and index buffer pair per node; the draws walk the same tree.
//
// Address fields keep their stored 4-byte width: they hold the offset of their target from the
// start of the resource's data (the root node), as the rest of the system reads them. Each
// node's bytes 260 to 263 receive the node's own offset from the root, so that any node finds
// its root. A material's texture fields hold a handle into a table of bitmap records kept here
// (0: none), since a bitmap lives in another resource.

struct BitmapHeader;

// A mesh node in its stored layout (the root node of a mesh is what models and the rendering
// interface receive).
struct MeshHeader {
    uint8_t bytes[264];
};
static_assert(sizeof(MeshHeader) == 264);

namespace MeshLayout {
enum : uint32_t {
    kFlags = 0,
    kMaterialCount = 4,
    kMaterialTable = 8,
    kVertexCount = 12,
    kVertexData = 16,
    kVertexFormat = 20,     // byte
    kVertexStride = 21,     // byte
    kReflectivity = 22,     // byte, x 0.01
    kIsotropy = 23,         // byte, x 0.01; with kFlagPbr its bits 0 to 2 are the material flags
    kReflectionFactor = 28, // byte, x 0.1
    kSubMeshCount = 224,
    kSubMeshTable = 228,
    kIndexCount = 232,
    kIndexData = 236,
    kChildCount = 240,
    kFirstChild = 244,
    kNextSibling = 248,
    kSkeleton = 252,
    kMeshId = 256,
    kNodeOffset = 260,
    kHeaderSize = 264,

    kSubMeshSize = 16,
    kSkinnedSubMeshSize = 64,
    kMaterialSize = 24,
    kBoneSize = 32,
    kSkeletonHeadSize = 16,
};
// Node flags.
enum : uint32_t {
    kFlagSkinned = 0x800,
    kFlagPbr = 0x200000,
    kFlagLampShading = 0x1000000,
    kFlagLampLightShading = 0x2000000,
};
} // namespace MeshLayout

// Where a fix-up works: the resource's data (the root node), its size, and the offset of the
// node to fix up (advanced past the node and its children on success).
struct MeshCursor {
    uint8_t* root;
    uint32_t size;
    uint32_t offset;
};

// ---- Reading fixed-up nodes ----
uint32_t MeshHeader_Read32(const void* base, uint32_t byte);
void MeshHeader_Write32(void* base, uint32_t byte, uint32_t value);
MeshHeader* MeshHeader_Root(const MeshHeader* node);
uint32_t MeshHeader_Flags(const MeshHeader* node);
void* MeshHeader_VertexData(const MeshHeader* node); // null when the node has no vertices
uint32_t MeshHeader_VertexCount(const MeshHeader* node);
const uint16_t* MeshHeader_IndexData(const MeshHeader* node);
int32_t MeshHeader_MeshId(const MeshHeader* node); // -1 when the node has no GPU buffers
MeshHeader* MeshHeader_FirstChild(const MeshHeader* node);
MeshHeader* MeshHeader_NextSibling(const MeshHeader* node);
// Texture 0, 1 or 2 of a material (null when absent or the material lies outside).
BitmapHeader* MeshHeader_MaterialTexture(const MeshHeader* node, uint32_t material, int which);
// The RSID that texture 0, 1 or 2 of a material names (0 when absent or outside).
uint32_t MeshHeader_MaterialTextureId(const MeshHeader* node, uint32_t material, int which);
// Gives texture 0, 1 or 2 of a material another loaded bitmap: the RSID goes into the material
// record and the bitmap gets a handle of its own there; the handle the field held is released.
// A null bitmap leaves the material without that texture. 1, 0 when the material lies outside.
int32_t MeshHeader_SetMaterialTexture(MeshHeader* node, uint32_t material, int which, uint32_t rsid,
                                      BitmapHeader* bitmap);
// The 24-byte record of a material (null when the material lies outside the node's table).
void* MeshHeader_MaterialRecord(const MeshHeader* node, uint32_t material);
// Texture 0, 1 or 2 of a material record, and what a texture field shows. A field keeps its
// handle (the mesh's, released with it) and only the bitmap it names changes, so every draw of
// the mesh shows the new texture; a field without a handle gets one. A null record or bitmap
// changes nothing.
BitmapHeader* MeshMaterial_GetTexture(const void* material, int which);
void MeshMaterial_SetTexture(void* material, int which, BitmapHeader* bitmap);

// ---- Resource steps ----
// 1 on success; 0 (with a log line) when the layout runs past the block or a texture cannot be
// resolved. Nothing is left allocated on failure.
int32_t FixupMeshResource(MeshCursor* cursor);
// Releases the node's GPU buffers. Returns 1.
int32_t ReleaseMeshBuffers(MeshHeader* node);
// The resource layer's hooks for mesh resources: fix up the whole block, and release the GPU
// buffers and texture handles of every node.
int MeshResource_Fixup(void* data, uint32_t size);
int MeshResource_Release(void* data);
// Why a mesh resource's bytes would not load now, with the words in why: 2 for a texture its
// materials name that is not loaded ("its material 0 names the texture 2725:3, which is not
// loaded"), 1 for bytes that are no mesh or a mesh with no triangle to draw; 0 when its fix-up
// passes. Nothing is kept or logged.
int MeshResource_Problem(const void* data, uint32_t size, std::string* why);
// The textures a mesh resource's materials name (texture 0 of each, and 1 and 2 where named), read
// as the fix-up reads them; false when the bytes are no mesh.
bool MeshResource_NamedTextures(const void* data, uint32_t size, std::vector<uint32_t>* named);
// Installs the two hooks (Resource_SetTypeHooks). The application calls it once the renderer
// exists.
void MeshModel_InstallResourceHooks();

// ---- Drawing ----
int32_t DrawMeshHierarchy(MeshHeader* node);
int32_t DrawMesh(MeshHeader* node);
int32_t UpdateMeshTextureAnimation(MeshHeader* node);
// The bone matrices the skinned draw reads (indexed by bone number; row-vector CMatrix4 each).
// Without them every bone is the identity. The array must stay valid while draws use it.
void SetSkinningBones(const CMatrix4* bones, int32_t count);

// ---- Render-state calls ----
extern int32_t gDiffuseLightingSet;
void SetDiffuseLightingSet(int32_t setId);
int32_t GetDiffuseLightingSet();
int32_t SetWorldMatrix(const CMatrix4* matrix);
// The world matrix last set (identity until then).
const CMatrix4* GetWorldMatrix();
int32_t SetBlendMode(int32_t mode);
int32_t SetUVOffset(float u, float v);
int32_t ResetUVOffset();
int32_t SelectRenderTarget(int32_t index, int32_t flags);
// The environment-map capture target: a cube of the quality's map size (512 x 512 at full quality).
int32_t CreateOffscreenTarget512();
// Number of capture targets and the bitmap record of one (null outside).
int32_t GetCaptureTargetCount();
BitmapHeader* GetCaptureTargetBitmap(int32_t index);
int32_t ResetDrawColour(int32_t ignored, uint8_t alpha);
int32_t LoadingFrameStep();
int32_t DebugDrawCubeMapCross(BitmapHeader* bitmap, int32_t size, int32_t x);

// Forgets texture handles and capture targets (tests).
void MeshModel_ResetForTests();
