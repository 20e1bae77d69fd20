/*
 * Reads and edits mesh nodes and bones in their stored byte layout, turning stored offsets into
 * pointers. Offsets count from the root node, so the walking functions need the root as well as
 * the current node. The pointers refer into the mesh data itself and last only as long as it does.
 */
#include "scene/MeshNode.h"

#include <cstring>

// Assembles the value lowest byte first, so neither alignment nor the host's byte order matters:
// bytes 10 01 00 00 (hex) give 0x110.
uint32_t MeshNode_Read32(const void* base, uint32_t byte) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + byte;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void MeshNode_Write32(void* base, uint32_t byte, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(base) + byte;
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

uint32_t MeshNode_Flags(const MeshHeader* node) {
    return MeshNode_Read32(node, kMeshNodeFlags);
}

void MeshNode_SetFlags(MeshHeader* node, uint32_t flags) {
    MeshNode_Write32(node, kMeshNodeFlags, flags);
}

bool MeshNode_HasGeometry(const MeshHeader* node) {
    return MeshNode_Read32(node, kMeshNodeVertexCount) != 0;
}

uint32_t MeshNode_ChildCount(const MeshHeader* node) {
    return MeshNode_Read32(node, kMeshNodeChildCount);
}

MeshHeader* MeshNode_FirstChild(MeshHeader* root, MeshHeader* node) {
    // The count decides first; the offset is not looked at in a childless node.
    if (MeshNode_ChildCount(node) == 0) return nullptr;
    const uint32_t offset = MeshNode_Read32(node, kMeshNodeFirstChild);
    return offset ? reinterpret_cast<MeshHeader*>(reinterpret_cast<uint8_t*>(root) + offset) : nullptr;
}

MeshHeader* MeshNode_NextSibling(MeshHeader* root, MeshHeader* node) {
    const uint32_t offset = MeshNode_Read32(node, kMeshNodeNextSibling);
    return offset ? reinterpret_cast<MeshHeader*>(reinterpret_cast<uint8_t*>(root) + offset) : nullptr;
}

bool MeshNode_GetSkeleton(MeshHeader* root, MeshSkeleton* out) {
    const uint32_t offset = MeshNode_Read32(root, kMeshNodeSkeleton);
    // Offset 0 would be the root itself, so it stands for none, and out is left untouched.
    if (!offset) return false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(root);
    const uint8_t* block = base + offset;
    out->boneCount = MeshNode_Read32(block, 0);
    // These offsets also count from the root, not from the skeleton block.
    out->trackLists[0] = (base + MeshNode_Read32(block, 4));
    out->trackLists[1] = (base + MeshNode_Read32(block, 8));
    out->rootBone = base + MeshNode_Read32(block, 12);
    return true;
}

const uint8_t* MeshBone_FirstChild(MeshHeader* root, const uint8_t* bone) {
    if (MeshNode_Read32(bone, kBoneChildCount) == 0) return nullptr;
    const uint32_t offset = MeshNode_Read32(bone, kBoneFirstChild);
    return offset ? reinterpret_cast<const uint8_t*>(root) + offset : nullptr;
}

const uint8_t* MeshBone_NextSibling(MeshHeader* root, const uint8_t* bone) {
    const uint32_t offset = MeshNode_Read32(bone, kBoneNextSibling);
    return offset ? reinterpret_cast<const uint8_t*>(root) + offset : nullptr;
}

CVector3 MeshBone_Translation(const uint8_t* bone) {
    CVector3 v;
    // The translation is the bone's first bytes; memcpy avoids a float read from a possibly
    // unaligned address.
    std::memcpy(&v, bone, sizeof v);
    return v;
}
