#pragma once

// Mesh resources (type 142) as the tests and the fuzz seeds describe them: a node tree written in
// the stored layout of the mesh fix-up.

#include "platform/MeshModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A mesh node; SerializeMeshNode appends its stored layout (and its children's) to b.
struct NodeSpec {
    uint32_t flags = 0;
    uint8_t format = 1; // 32 bytes per vertex
    uint8_t stride = 32;
    uint32_t vertexCount = 0;
    std::vector<uint16_t> indices;
    std::vector<std::array<uint32_t, 3>> subMeshes; // material, first index, index count
    std::vector<std::array<uint32_t, 3>> materials; // texture RSIDs
    bool skeleton = false;
    std::vector<NodeSpec> children;
};

void MeshPut32(std::string& b, size_t at, uint32_t v);
void MeshAppend32(std::string& b, uint32_t v);
void SerializeMeshNode(const NodeSpec& n, std::string& b);
