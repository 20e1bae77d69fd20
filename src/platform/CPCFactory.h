#pragma once

#include "platform/IFactory.h"
#include "platform/IModel.h"

#include <cstdint>

// The PC models and their factory. Models come from the OBJECT heap (zero-filled) and point at a
// mesh header they do not own.

// Bytes per vertex from a mesh header's format flags.
int32_t MeshVertexStrideFromFlags(uint32_t flags);

class CPCModel : public IModel {
public:
    CPCModel() = default;
    ~CPCModel() override = default;

    void* GetVertexData() override;
    int32_t GetVertexCount() override;
    int32_t GetVertexStride() override;
    MeshHeader* SetMeshHeader(MeshHeader* header) override;
    int32_t Reserved7(void*) override { return 1; }
    // Draws the mesh hierarchy through the rendering interface; answers 1 when that draw answered
    // 0, else 0 (the hierarchy draw answers 1, so a draw answers 0).
    int32_t Draw(void* actor) override;
    int32_t Reserved9() override { return 1; }
    int32_t Reserved10() override { return 1; }
    int32_t Reserved11() override { return 1; }
    MeshHeader* GetMeshHeader() override { return mMesh; }
    void SetTexture(int32_t rsid, void* resource) override;

    MeshHeader* mMesh = nullptr;
    int32_t mTextureRsid = 0;
    void* mTexture = nullptr;
};

// A model of an instanced mesh. It keeps no mesh header: the vertex calls answer nothing and
// drawing does nothing.
class CPCInstancedModel : public CPCModel {
public:
    CPCInstancedModel() = default;
    ~CPCInstancedModel() override = default;

    MeshHeader* SetMeshHeader(MeshHeader* header) override;
    int32_t Draw(void*) override { return 0; }
    // Stores and answers the instance index.
    virtual int32_t SetInstanceIndex(int32_t index);

    int32_t mInstanceIndex = 0;
};

class CPCFactory : public IFactory {
public:
    CPCFactory() = default;
    ~CPCFactory() override = default;

    const char* GetClassName() const override { return "CPCFactory"; }
    int GetClassId() const override { return 48; }

    // Null when the OBJECT heap cannot supply the model.
    IModel* CreateModel(MeshHeader* mesh) override;
    IModel* Reserved4(MeshHeader*) override { return nullptr; }
    // The two further arguments are ignored.
    IModel* CreateInstancedModel(MeshHeader* mesh, int32_t unused1, int32_t unused2) override;
};

// The rendering interface CPCModel::Draw draws through (the application's). Until one is set the
// model draws with DrawMeshHierarchy directly.
class IRenderingInterface;
void CPCModel_SetRenderingInterface(IRenderingInterface* renderInterface);
IRenderingInterface* CPCModel_GetRenderingInterface();
