#pragma once

#include "engine/CObject.h"

#include <cstdint>

struct MeshHeader;

// Something the scene can hold and delete as a drawable.
class IDrawable {
public:
    virtual ~IDrawable();
};

// A drawable model over a mesh resource, made by the factory (IFactory.h). The operations are in
// their fixed order; the reserved ones answer a constant. The model never owns its mesh.
class IModel : public CObject, public IDrawable {
public:
    ~IModel() override;
    const char* GetClassName() const override { return "IModel"; }
    int GetClassId() const override { return 54; }

    // The mesh header's vertices (their first three floats are the position), count and the
    // bytes from one vertex to the next.
    virtual void* GetVertexData() = 0;
    virtual int32_t GetVertexCount() = 0;
    virtual int32_t GetVertexStride() = 0;
    virtual MeshHeader* SetMeshHeader(MeshHeader* header) = 0;
    // Called with the actor before a skinned draw.
    virtual int32_t Reserved7(void* actor) = 0;
    virtual int32_t Draw(void* actor) = 0;
    virtual int32_t Reserved9() = 0;
    // Called once per frame by the actor updates and draws.
    virtual int32_t Reserved10() = 0;
    virtual int32_t Reserved11() = 0;
    // What the scene reads and gives a model besides: the mesh header it was pointed at (null
    // for none), and its texture record (an RSID and its loaded resource).
    virtual MeshHeader* GetMeshHeader() = 0;
    virtual void SetTexture(int32_t rsid, void* resource) = 0;
};
