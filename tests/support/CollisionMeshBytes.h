#pragma once

// Collision mesh resources written byte by byte, for tests and benchmarks: a 32-byte header
// (centre, squared radius, face count, face-table field) and 148-byte faces. Header only and
// free of the test framework.

#include "engine/Vector.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace collision_mesh_bytes {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

inline void PutVector(std::vector<uint8_t>& b, size_t at, const CVector3& v) {
    PutFloat(b, at, v.x), PutFloat(b, at + 4, v.y), PutFloat(b, at + 8, v.z);
}

struct Triangle {
    CVector3 a, b, c;
};

// A collision mesh resource of the triangles (normals from the winding (c - a) x (b - a)).
inline std::vector<uint8_t> CollisionMeshBytes(const std::vector<Triangle>& faces,
                                               CVector3 centre = {0, 0, 0}, float radiusSq = 1.0e6f) {
    std::vector<uint8_t> b(32 + 148 * faces.size(), 0);
    PutVector(b, 0, centre);
    PutFloat(b, 12, radiusSq);
    Put32(b, 16, uint32_t(faces.size()));
    Put32(b, 20, 32);
    for (size_t i = 0; i < faces.size(); ++i) {
        const Triangle& t = faces[i];
        const size_t at = 32 + 148 * i;
        CVector3 n = (t.c - t.a).Cross(t.b - t.a);
        n.Normalize();
        PutVector(b, at, (t.a + t.b + t.c) * (1.0f / 3.0f));
        PutFloat(b, at + 12, 0.0f);
        PutVector(b, at + 16, n);
        PutFloat(b, at + 28, -n.Dot(t.a));
        PutVector(b, at + 68, t.a);
        PutVector(b, at + 80, t.b);
        PutVector(b, at + 92, t.c);
    }
    return b;
}

} // namespace collision_mesh_bytes
