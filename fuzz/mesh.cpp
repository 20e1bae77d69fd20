// Meshes (type 142): the fuzzed mesh is resource 10 of an archive beside a bitmap (11) its
// materials may name; it is fixed up (address fields, textures, GPU buffers on the null
// backend), walked, drawn and released.
// Input: the mesh resource's bytes.

#include "FuzzSupport.h"

#include "engine/ResourceArchive.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"
#include "support/MeshFixture.h"

namespace fuzz_mesh {
// Every node's vertex, index and texture fields, as the draws read them.
void Walk(MeshHeader* node, int depth) {
    for (; node && depth < 64; node = MeshHeader_NextSibling(node)) {
        MeshHeader_VertexData(node);
        MeshHeader_VertexCount(node);
        MeshHeader_IndexData(node);
        for (uint32_t m = 0; m < 4; ++m)
            for (int which = 0; which < 3; ++which) MeshHeader_MaterialTexture(node, m, which);
        Walk(MeshHeader_FirstChild(node), depth + 1);
    }
}
} // namespace fuzz_mesh

void FuzzTarget_Init() {
    Fuzz_NullRenderer();
    TextureLoader_InstallResourceHooks();
    MeshModel_InstallResourceHooks();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    NodeSpec child;
    child.flags = MeshLayout::kFlagPbr;
    child.vertexCount = 4;
    child.indices = {0, 1, 2, 2, 1, 3};
    child.subMeshes = {{0, 0, 3}, {1, 3, 3}};
    child.materials = {{11, 11, 0}, {11, 0, 0}};
    NodeSpec root;
    root.vertexCount = 3;
    root.indices = {0, 1, 2};
    root.subMeshes = {{0, 0, 3}};
    root.materials = {{11, 0, 0}};
    root.skeleton = true;
    root.children = {child};
    NodeSpec skinned = child;
    skinned.flags = MeshLayout::kFlagSkinned;
    skinned.children = {};
    for (const NodeSpec& n : {root, child, skinned}) {
        std::string b;
        SerializeMeshNode(n, b);
        seeds->push_back(FuzzBytes(b.begin(), b.end()));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    BitmapHeader texture = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba);
    texture.pitch = 8;
    texture.frameDurationMs = 100;
    FuzzArchive archive("mesh.rez",
                        Fuzz_MakeRez(10, {{142, false, FuzzBytes(data, data + size)},
                                          {141, false, BitmapRecord(texture, FuzzBytes(16, 0x60))}}));
    if (!archive.Open()) return 0;
    if (auto* root = static_cast<MeshHeader*>(LoadResource(10))) {
        fuzz_mesh::Walk(root, 0);
        DrawMeshHierarchy(root);
        UpdateMeshTextureAnimation(root);
    }
    UnloadResourceRange(10, 11);
    Bitmap_SetLastDecoded(nullptr);
    Fuzz_ForgetGpuCalls();
    return 0;
}
