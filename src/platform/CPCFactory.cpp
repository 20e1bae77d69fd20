/*
 * Makes models around mesh headers and draws them through one rendering interface shared by all.
 * The factory keeps no record of the models it hands out, and a model only points at its header,
 * which must outlive it.
 */
#include "platform/CPCFactory.h"

#include "platform/IRenderingInterface.h"
#include "platform/MeshModel.h"

namespace {

IRenderingInterface* gModelRenderInterface = nullptr;

} // namespace

IDrawable::~IDrawable() = default;
IModel::~IModel() = default;
IFactory::~IFactory() = default;

int32_t MeshVertexStrideFromFlags(uint32_t flags) {
    // The order of the tests decides: 0x100 overrides the rest, 0x48 gives 36, and 0x8 alone gives
    // 24 even with 0x400 set.
    if (flags & 0x100) return 52;
    if ((flags & 0x8) && (flags & 0x40)) return 36;
    if (flags & 0x8) return 24;
    if (flags & 0x400) return 36;
    return 32;
}

void CPCModel_SetRenderingInterface(IRenderingInterface* renderInterface) {
    gModelRenderInterface = renderInterface;
}

IRenderingInterface* CPCModel_GetRenderingInterface() {
    return gModelRenderInterface;
}

void* CPCModel::GetVertexData() {
    return MeshHeader_VertexData(mMesh);
}

int32_t CPCModel::GetVertexCount() {
    return static_cast<int32_t>(MeshHeader_VertexCount(mMesh));
}

int32_t CPCModel::GetVertexStride() {
    // No mesh gives stride 0.
    return mMesh ? MeshVertexStrideFromFlags(MeshHeader_Flags(mMesh)) : 0;
}

MeshHeader* CPCModel::SetMeshHeader(MeshHeader* header) {
    mMesh = header;
    return header;
}

int32_t CPCModel::Draw(void*) {
    const int32_t drawn =
        gModelRenderInterface ? gModelRenderInterface->DrawMeshHierarchy(mMesh) : DrawMeshHierarchy(mMesh);
    // The result is inverted: a draw that answers 0 becomes 1, anything else 0.
    return drawn == 0 ? 1 : 0;
}

void CPCModel::SetTexture(int32_t rsid, void* resource) {
    mTextureRsid = rsid;
    mTexture = resource;
}

MeshHeader* CPCInstancedModel::SetMeshHeader(MeshHeader* header) {
    // The header is passed back but not stored, so mMesh stays null.
    return header;
}

int32_t CPCInstancedModel::SetInstanceIndex(int32_t index) {
    mInstanceIndex = index;
    return mInstanceIndex;
}

IModel* CPCFactory::CreateModel(MeshHeader* mesh) {
    CPCModel* model = new CPCModel;
    if (!model) return nullptr;
    model->SetMeshHeader(mesh);
    return model;
}

IModel* CPCFactory::CreateInstancedModel(MeshHeader* mesh, int32_t, int32_t) {
    CPCInstancedModel* model = new CPCInstancedModel;
    if (!model) return nullptr;
    model->SetMeshHeader(mesh);
    return model;
}
