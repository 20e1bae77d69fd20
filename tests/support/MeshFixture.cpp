/*
 * Turns a NodeSpec tree into the bytes of a mesh resource, appended to a string. Each node is
 * written whole (header, vertices, indices, submeshes, materials, padding, optional skeleton)
 * before its children follow depth first. The counts in the header come from the spec's own lists,
 * so they match what is appended after it.
 */
#include "support/MeshFixture.h"

// Writes low byte first, over bytes that must already exist: b has to hold at least at + 4 bytes.
void MeshPut32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
void MeshAppend32(std::string& b, uint32_t v) {
    b.resize(b.size() + 4);
    MeshPut32(b, b.size() - 4, v);
}

void SerializeMeshNode(const NodeSpec& n, std::string& b) {
    using namespace MeshLayout;
    const size_t start = b.size();
    b.resize(start + kHeaderSize, '\x5A'); // unread bytes are not zero
    MeshPut32(b, start + kFlags, n.flags);
    MeshPut32(b, start + kMaterialCount, uint32_t(n.materials.size()));
    MeshPut32(b, start + kVertexCount, n.vertexCount);
    b[start + kVertexFormat] = char(n.format);
    b[start + kVertexStride] = char(n.stride);
    b[start + kReflectivity] = 50;
    b[start + kIsotropy] = 20;
    b[start + kReflectionFactor] = 30;
    MeshPut32(b, start + kSubMeshCount, uint32_t(n.subMeshes.size()));
    MeshPut32(b, start + kIndexCount, uint32_t(n.indices.size()));
    MeshPut32(b, start + kChildCount, uint32_t(n.children.size()));
    MeshPut32(b, start + kSkeleton, n.skeleton ? 1 : 0);
    // Vertex data is a running count as floats: 3 vertices of stride 32 give 24 floats, 0 to 23.
    for (uint32_t i = 0; i < n.vertexCount * n.stride / 4; ++i) {
        float f = float(i);
        b.append(reinterpret_cast<const char*>(&f), 4);
    }
    for (uint16_t i : n.indices) b.append(reinterpret_cast<const char*>(&i), 2);
    for (const auto& s : n.subMeshes) {
        // Skinned records take 64 bytes with 32-bit index fields; plain ones take 16 and keep only
        // the low 16 bits of the first index.
        if (n.flags & kFlagSkinned) {
            std::string r(64, '\0');
            MeshPut32(r, 0, s[1]);
            MeshPut32(r, 4, s[2]);
            r[8] = char(s[0]);
            r[9] = char(s[0] >> 8);
            r[10] = 2; // bones
            r[11] = 1; // bone numbers
            r[12] = 0;
            b += r;
        } else {
            std::string r(16, '\0');
            r[0] = char(s[0]);
            r[1] = char(s[0] >> 8);
            r[2] = char(s[1]);
            r[3] = char(s[1] >> 8);
            MeshPut32(r, 12, s[2]);
            b += r;
        }
    }
    for (const auto& m : n.materials)
        for (uint32_t rsid : m) {
            MeshAppend32(b, rsid);
            MeshAppend32(b, 0xDEADBEEF);
        }
    // Rounds the whole buffer, not just this node, up to 16 bytes: 100 becomes 112.
    b.resize((b.size() + 15) & ~size_t(15), '\0');
    // The skeleton adds 32 + 2 * 32 = 96 bytes, so children still start on a 16-byte boundary.
    if (n.skeleton) {
        MeshAppend32(b, 2); // two bones
        for (int i = 0; i < 3; ++i) MeshAppend32(b, 0);
        for (int i = 0; i < 4; ++i) MeshAppend32(b, uint32_t(i));
        for (int bone = 0; bone < 2; ++bone) {
            std::string r(32, '\0');
            MeshPut32(r, 16, bone == 0 ? 1 : 0); // the root bone has one child
            b += r;
        }
    }
    for (const NodeSpec& c : n.children) SerializeMeshNode(c, b);
}
