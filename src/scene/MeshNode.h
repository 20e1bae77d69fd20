#pragma once

#include "scene/RenderServices.h"

#include <cstdint>

// Reading mesh nodes and their skeleton in the stored layout. Address fields hold the offset of
// their target from the start of the mesh resource's data, that is from the root node.

constexpr uint32_t kMeshNodeFlags = 0;
constexpr uint32_t kMeshNodeVertexCount = 12;
constexpr uint32_t kMeshNodeChildCount = 240;
constexpr uint32_t kMeshNodeFirstChild = 244;
constexpr uint32_t kMeshNodeNextSibling = 248;
constexpr uint32_t kMeshNodeSkeleton = 252;

// Skeleton block: bone count, the two track-index lists, the bone tree. A bone node is 32 bytes:
// bind translation (three floats), child count at 16, first child at 20, next sibling at 24.
constexpr uint32_t kBoneChildCount = 16;
constexpr uint32_t kBoneFirstChild = 20;
constexpr uint32_t kBoneNextSibling = 24;

uint32_t MeshNode_Read32(const void* base, uint32_t byte);
void MeshNode_Write32(void* base, uint32_t byte, uint32_t value);

uint32_t MeshNode_Flags(const MeshHeader* node);
void MeshNode_SetFlags(MeshHeader* node, uint32_t flags);
// A node with vertices draws something of its own.
bool MeshNode_HasGeometry(const MeshHeader* node);
uint32_t MeshNode_ChildCount(const MeshHeader* node);
// Null when the node has no children, or for the last child.
MeshHeader* MeshNode_FirstChild(MeshHeader* root, MeshHeader* node);
MeshHeader* MeshNode_NextSibling(MeshHeader* root, MeshHeader* node);

// The skeleton of a skinned mesh.
struct MeshSkeleton {
    uint32_t boneCount;
    const uint8_t* trackLists[2]; // normal, mirrored: one 32-bit track index per bone, in walk order
    const uint8_t* rootBone;
};
// False when the root node has no skeleton.
bool MeshNode_GetSkeleton(MeshHeader* root, MeshSkeleton* out);
// The bone's first child and next sibling; null for none.
const uint8_t* MeshBone_FirstChild(MeshHeader* root, const uint8_t* bone);
const uint8_t* MeshBone_NextSibling(MeshHeader* root, const uint8_t* bone);
CVector3 MeshBone_Translation(const uint8_t* bone);
