/*
 * Draws a light's emissive model from a scale and a position alone, building the world matrix
 * afresh in each Render. The light owns its model: SetModel deletes the old one before asking the
 * factory for another, and both assignment and SetModelRSID go through it.
 */
#include "scene/CLightActor.h"

#include "engine/CResourceManager.h"

CLightActor::CLightActor() {
    mRadius = 1.0f;
    mScale = {1.0f, 1.0f, 1.0f};
}

CLightActor& CLightActor::operator=(const CLightActor& other) {
    if (this == &other) return *this;
    CopyVisibleFrom(other);
    // The copy's model is an emissive one of its own.
    SetModel(other.mModel ? other.mModel->GetMeshHeader() : nullptr);
    mRadius = other.mRadius;
    mPosition = other.mPosition;
    CopyActorFrom(other);
    return *this;
}

void CLightActor::SetModel(MeshHeader* mesh) {
    delete mModel;
    mModel = nullptr;
    // A null mesh is a valid request: it leaves the light without a model.
    if (!mesh) return;
    IFactory* factory = Scene_Services().factory;
    mModel = factory ? factory->Reserved4(mesh) : nullptr;
    if (mModel) mModel->SetMeshHeader(mesh);
}

void CLightActor::SetModelRSID(int32_t group, int32_t index) {
    mModelGroup = group;
    mModelIndex = index;
    CResourceManager::Instance();
    MeshHeader* mesh = static_cast<MeshHeader*>(LoadResource(ModelRsid(group, index)));
    // A failed load keeps the current model, although the group and index are already the new
    // ones.
    if (mesh) SetModel(mesh);
}

int CLightActor::Render() {
    IRenderState* rs = Scene_Services().renderState;
    if (!mModel || !rs) return 1;
    CMatrix4 aux;
    Matrix4Identity(&aux);
    rs->SetAuxMatrix(&aux);
    CMatrix4 world;
    Matrix4Identity(&world);
    // Scale sits on the diagonal and translation in elements 12 to 14. With scale 2 and position x
    // 5, a model point at x 1 lands at 7.
    world.m[0] = mScale.x, world.m[5] = mScale.y, world.m[10] = mScale.z;
    world.m[12] = mPosition.x, world.m[13] = mPosition.y, world.m[14] = mPosition.z;
    rs->SetWorldMatrix(&world);
    mModel->Draw(static_cast<CActor*>(this));
    return 1;
}
