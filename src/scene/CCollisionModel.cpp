/*
 * Builds collision triangles from stored records, moves them into world space and draws them. A
 * face starts with identical model-space and world vertices; TransformFaces then rewrites the
 * world set from the model-space set, and DrawFaces reads the world set. Bounds and planes are
 * derived from the world vertices, so they go stale when a transform is told to keep them.
 */
#include "scene/CCollisionModel.h"

#include "engine/Log.h"
#include "scene/CBoundingVolume.h"
#include "scene/CVisibleObject.h"

#include <cmath>
#include <cstring>

namespace {

CVector3 ReadVector(const uint8_t* p) {
    CVector3 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

} // namespace

void TriangleBoundingSphereOf(const CVector3 v[3], CVector3* centre, float* radiusSq) {
    // The longest edge, and the vertex opposite it.
    int longest = 0;
    float longestSq = -1.0f;
    // Edge k runs from v[k] to v[(k + 1) % 3], so k = 2 gives a = v[2], b = v[0] and the opposite
    // vertex c = v[1].
    for (int k = 0; k < 3; ++k) {
        const float l = (v[(k + 1) % 3] - v[k]).LengthSquared();
        if (l > longestSq) longestSq = l, longest = k;
    }
    const CVector3& a = v[longest];
    const CVector3& b = v[(longest + 1) % 3];
    const CVector3& c = v[(longest + 2) % 3];
    const CVector3 middle = (a + b) * 0.5f;
    const float r = std::sqrt(longestSq) * 0.5f + 0.001f;
    // The 0.001 margin absorbs rounding when c lies on the sphere: a 3-4-5 triangle has r = 2.501
    // and its right-angled corner is 2.5 from the middle.
    if ((c - middle).LengthSquared() <= r * r) {
        *centre = middle;
        *radiusSq = r * r;
        return;
    }
    // The sphere through all three vertices.
    const CVector3 ab = b - a, ac = c - a;
    const CVector3 n = ab.Cross(ac);
    const float nSq = n.LengthSquared();
    // Collinear vertices give a zero cross product, which would divide by zero below.
    if (nSq == 0.0f) {
        *centre = middle;
        *radiusSq = r * r;
        return;
    }
    // Circumcentre relative to a, so its length is the radius. For a = (0,0,0), b = (4,0,0), c =
    // (2,3,0) it is (2, 0.833, 0), squared radius about 4.69.
    const CVector3 offset =
        (n.Cross(ab) * ac.LengthSquared() + ac.Cross(n) * ab.LengthSquared()) * (0.5f / nSq);
    *centre = a + offset;
    *radiusSq = offset.LengthSquared();
}

// ---- CColFace ----

void CColFace::InitFromRecord(const uint8_t* record) {
    centre = ReadVector(record + 0);
    // Only provisional: the squared radius is replaced below by the one with the margin.
    radiusSq = ReadFloat(record + 12);
    normal = ReadVector(record + 16);
    planeD = ReadFloat(record + 28);
    for (int i = 0; i < 3; ++i) further[i] = ReadVector(record + 32 + 12 * i);
    for (int i = 0; i < 3; ++i) {
        vertices[i] = ReadVector(record + 68 + 12 * i);
        localVertices[i] = vertices[i];
    }
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
        DebugTrace(" Face with 0 length Normal!!!\n");
    // The bound of the triangle with a margin of 72 units; the face keeps its stored centre.
    CVector3 sphereCentre;
    float sphereSq = 0.0f;
    TriangleBoundingSphereOf(vertices, &sphereCentre, &sphereSq);
    radius = std::sqrt(sphereSq) + 72.0f;
    radiusSq = radius * radius;
    std::memset(cellMask, 0, sizeof cellMask);
}

// ---- CCollisionModel ----

CCollisionModel::~CCollisionModel() {
    ClearCells();
}

void CCollisionModel::ClearCells() {
    // Swapping with an empty temporary releases the storage, which clear() would keep.
    for (CellList& list : cells) CellList().swap(list);
}

int CCollisionModel::Draw() {
    const SColor white = {255, 255, 255, 128};
    return DrawFaces(white);
}

int CCollisionModel::TransformFaces(const CMatrix4& m, int keepBounds, int keepPlanes) {
    if (isStatic && transformedOnce) return 1;
    for (int f = 0; f < faceCount; ++f) {
        CColFace& face = faces[f];
        // Starting from the model-space vertices keeps repeated calls from accumulating
        // transforms.
        for (int i = 0; i < 3; ++i) face.vertices[i] = TransformPoint(face.localVertices[i], m);
        face.centre = (face.vertices[0] + face.vertices[1] + face.vertices[2]) * 0.33333334f;
        // Recomputed face radii reach exactly to the farthest vertex, dropping the 72-unit margin
        // given at load.
        if (!keepBounds) {
            float largest = 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float d = (face.vertices[i] - face.centre).LengthSquared();
                if (d > largest) largest = d;
            }
            face.radiusSq = largest;
            face.radius = std::sqrt(largest);
        }
        if (!keepPlanes) {
            const CVector3& a = face.vertices[0];
            const CVector3& b = face.vertices[1];
            const CVector3& c = face.vertices[2];
            // The operand order fixes the facing: a = (0,0,5), b = (1,0,5), c = (0,1,5) gives
            // normal (0,0,-1) and planeD -5.
            face.normal = Normalized((c - a).Cross(b - a));
            face.planeD = face.normal.Dot(a);
        }
    }
    // An empty model keeps its centre and avoids dividing by zero.
    if (faceCount > 0) {
        CVector3 sum = {0.0f, 0.0f, 0.0f};
        for (int f = 0; f < faceCount; ++f)
            for (int i = 0; i < 3; ++i) sum += faces[f].vertices[i];
        centre = sum * (1.0f / float(3 * faceCount));
        if (!keepBounds) {
            for (int f = 0; f < faceCount; ++f)
                for (int i = 0; i < 3; ++i) {
                    const float d = (faces[f].vertices[i] - centre).LengthSquared();
                    if (d > radiusSq) radiusSq = d;
                }
            radius = std::sqrt(radiusSq);
        }
    }
    transformedOnce = 1;
    return 1;
}

int CCollisionModel::DrawFaces(const SColor& colour) {
    IRenderState* rs = Scene_Services().renderState;
    IRenderingInterface* ri = Scene_Services().renderInterface;
    if (!rs || !ri) return 1;
    Scene_Renderer().setWorldMatrix(nullptr);
    rs->SetAlpha(colour.a);
    for (int f = 0; f < faceCount; ++f) {
        const CVector3* v = faces[f].vertices;
        const float front[9] = {v[0].x, v[0].y, v[0].z, v[1].x, v[1].y, v[1].z, v[2].x, v[2].y, v[2].z};
        // Reversed vertex order flips the winding, so this copy faces the other way; it keeps only
        // the blue component to tell the sides apart.
        const float back[9] = {v[2].x, v[2].y, v[2].z, v[1].x, v[1].y, v[1].z, v[0].x, v[0].y, v[0].z};
        rs->SetColour(colour.r, colour.g, colour.b);
        ri->DrawTriangle(front);
        rs->SetColour(0.0f, 0.0f, colour.b);
        ri->DrawTriangle(back);
    }
    rs->SetColour(128.0f, 128.0f, 128.0f);
    rs->RestoreAlpha();
    return 1;
}
