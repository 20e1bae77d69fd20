#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"
#include "engine/Vector.h"
#include "scene/RenderServices.h"

#include <cstdint>
#include <vector>

struct SColor;

// Collision mesh resource layout (little-endian): centre (12 bytes), squared radius, face count,
// the face-table field, 8 reserved bytes, then the face records from byte 32.
constexpr uint32_t kCollisionMeshHeaderSize = 32;
constexpr uint32_t kCollisionFaceRecordSize = 148;

// One triangle of a collision model, with its world and model-space vertices and the grid cells
// it is listed in (bit x of word y for cell (x, y)).
class CColFace : public CObject {
public:
    const char* GetClassName() const override { return "ColFace"; }
    int GetClassId() const override { return 16; }

    // Builds the face from a stored face record; see the mesh constructor.
    void InitFromRecord(const uint8_t* record);

    CVector3 centre = {};
    float radiusSq = 0.0f;
    float radius = 0.0f;
    CVector3 normal = {};
    float planeD = 0.0f; // points x of the plane satisfy normal . x = planeD
    CVector3 further[3] = {};
    CVector3 vertices[3] = {};
    CVector3 localVertices[3] = {};
    uint32_t cellMask[40] = {};
};

// The triangles of a collision mesh and the face grid lists that the manager fills.
class CCollisionModel : public CObject, public IDrawable {
public:
    static constexpr int kCellCount = 800; // 20 columns x 40 rows, list y + 40 x

    using CellList = std::vector<int32_t, StlHeapAllocator<int32_t>>;

    CCollisionModel() = default;
    ~CCollisionModel() override;
    CCollisionModel(const CCollisionModel&) = delete;
    CCollisionModel& operator=(const CCollisionModel&) = delete;

    const char* GetClassName() const override { return "Collision Model"; }
    int GetClassId() const override { return 16; }
    virtual int Draw();

    // Moves the faces into world space with M; keepBounds 0 recomputes the face and model
    // bounds, keepPlanes 0 the face planes. A static model is transformed only once. Returns 1.
    int TransformFaces(const CMatrix4& m, int keepBounds, int keepPlanes);
    // Draws both sides of every face in the colour. Returns 1.
    int DrawFaces(const SColor& colour);
    // Empties and frees the grid lists.
    void ClearCells();

    CVector3 centre = {};
    float radiusSq = 0.0f;
    float radius = 0.0f;
    int32_t faceCount = 0;
    CColFace* faces = nullptr;
    int32_t isStatic = 0;
    int32_t transformedOnce = 0;
    CellList cells[kCellCount];
};

// The bounding sphere of a triangle: the sphere on its longest edge (radius half its length +
// 0.001), or, when the third vertex lies outside that, the sphere through all three vertices.
// Writes the centre and the squared radius.
void TriangleBoundingSphereOf(const CVector3 v[3], CVector3* centre, float* radiusSq);
