/*
 * Manages the models, flags and detail list behind everything drawable. A model arrives as a mesh
 * header, either directly or loaded by its RSID, and both ways lead through AttachMesh, which
 * creates the model object on first use and reuses it afterwards. The object owns its model and
 * secondary model and deletes both. Colour, depth and material choices end up as bits in the
 * shared flag word mFlags.
 */
#include "scene/CVisibleObject.h"

#include "engine/CResourceManager.h"
#include "scene/CSimObject.h"

#include <cmath>
#include <cstring>

namespace {

// The placement record of a mesh header: rotation x, y, z, w and scale x, y, z after 48 bytes.
constexpr size_t kPlacementOffset = 48;

IModel* CreateModelFor(MeshHeader* mesh) {
    IFactory* factory = Scene_Services().factory;
    return factory ? factory->CreateModel(mesh) : nullptr;
}

void* LoadSceneResource(RSID rsid) {
    CResourceManager::Instance();
    return LoadResource(rsid);
}

} // namespace

// The group fills the upper 16 bits and the index the lower ones: group 3, index 5 gives 0x30005.
// The index is added without a mask, so one above 65535 would carry into the group.
RSID ModelRsid(int32_t group, int32_t index) {
    if (index < 0) return group;
    return RSID((uint32_t(group) << 16) + uint32_t(index));
}

// ---- CVisibleObject ----

const CVector3* CVisibleObject::GetScale() const {
    return &kSimZeroVector;
}

void CVisibleObject::SetAlpha(uint8_t alpha) {
    mColour.a = alpha;
    SetFlags(kVisTranslucent, alpha != 255);
}

void CVisibleObject::SetFlags(uint32_t mask, int on) {
    if (on)
        mFlags |= mask;
    else
        mFlags &= ~mask;
}

void CVisibleObject::SetTint(uint8_t r, uint8_t g, uint8_t b) {
    mColour.r = r, mColour.g = g, mColour.b = b;
    // 128 in all three channels is the neutral tint, so that exact colour clears the flag.
    SetFlags(kVisTinted, !(r == 128 && g == 128 && b == 128));
}

// ---- CVisibleModelObject ----

CVisibleModelObject::~CVisibleModelObject() {
    delete mModel;
    mModel = nullptr;
    delete mSecondaryModel;
    mSecondaryModel = nullptr;
}

void CVisibleModelObject::AttachMesh(MeshHeader* mesh) {
    if (!mModel) mModel = CreateModelFor(mesh);
    if (!mModel) return;
    mModel->SetMeshHeader(mesh);
    // The flag is decided anew for each mesh, so a model object that is reused does not keep the
    // answer for its previous mesh.
    SetFlags(kVisTransparentMaterial, IsTransparentMaterial(mModel->GetMeshHeader()) != 0);
    // The hook runs before the placement record is normalised, so an override must not count on a
    // quaternion or on non-zero scales in a freshly loaded mesh.
    OnModelLoaded();
    PrepareModelResource(mesh);
}

void CVisibleModelObject::SetModel(MeshHeader* mesh) {
    if (!mesh) {
        delete mModel;
        mModel = nullptr;
        return;
    }
    AttachMesh(mesh);
}

void CVisibleModelObject::SetSecondaryModel(MeshHeader* mesh) {
    if (!mesh) {
        delete mSecondaryModel;
        mSecondaryModel = nullptr;
        return;
    }
    if (!mSecondaryModel) mSecondaryModel = CreateModelFor(mesh);
    if (!mSecondaryModel) return;
    mSecondaryModel->SetMeshHeader(mesh);
    SetFlags(kVisTransparentMaterial, IsTransparentMaterial(mSecondaryModel->GetMeshHeader()) != 0);
}

void CVisibleModelObject::SetModelRSID(int32_t group, int32_t index) {
    mModelGroup = group;
    mModelIndex = index;
    MeshHeader* mesh = static_cast<MeshHeader*>(LoadSceneResource(ModelRsid(group, index)));
    // When the load fails the old model stays attached, although mModelGroup and mModelIndex
    // already name the new one.
    if (!mesh) return;
    AttachMesh(mesh);
}

void CVisibleModelObject::SetDepthMode(int mode) {
    // Modes 1 to 3 only add bits, so mode 1 followed by mode 2 ends with the same flags as mode 3.
    // Mode 0 is the one that clears them, and an unknown mode changes nothing.
    switch (mode) {
    case 0:
        mFlags &= ~(kVisNoDepthWrite | kVisNoDepthTest);
        break;
    case 1:
        mFlags |= kVisNoDepthWrite;
        break;
    case 2:
        mFlags |= kVisNoDepthTest;
        break;
    case 3:
        mFlags |= kVisNoDepthWrite | kVisNoDepthTest;
        break;
    default:
        break;
    }
}

void CVisibleModelObject::SetTexture(RSID rsid) {
    if (!mModel) return;
    mModel->SetTexture(int32_t(rsid), LoadSceneResource(rsid));
}

void CVisibleModelObject::SetModelList(int count, int startLevel, const float* distances, int32_t group) {
    // The distance table holds ten levels: a longer list keeps its first ten.
    if (count < 0) count = 0;
    if (count > kMaxDetailLevels) count = kMaxDetailLevels;
    if (!distances) count = 0;
    mDetailCount = count;
    mDetailLevel = startLevel;
    for (int i = 0; i < count; ++i) mDetailDistances[i] = distances[i];
    // The start level doubles as the entry index in the package, and a negative one loads the
    // group itself as the RSID. The call is virtual, so a derived class loads the model in its own
    // way.
    SetModelRSID(group, startLevel);
}

int CVisibleModelObject::PrepareModelResource(MeshHeader* mesh) {
    if (!mesh) return 1;
    uint8_t* record = reinterpret_cast<uint8_t*>(mesh) + kPlacementOffset;
    float v[7];
    std::memcpy(v, record, sizeof v);
    for (int i = 4; i < 7; ++i)
        if (v[i] == 0.0f) v[i] = 1.0f;
    // The angles are in degrees and are halved for the quaternion: 90, 0, 0 becomes about 0.707,
    // 0, 0 with w 0.707, and all zeros becomes the identity with w 1. The non-zero w written back
    // is what stops a later pass over the same mesh from converting it again.
    if (v[3] == 0.0f) {
        const float hx = v[0] * 0.017453292f * 0.5f;
        const float hy = v[1] * 0.017453292f * 0.5f;
        const float hz = v[2] * 0.017453292f * 0.5f;
        const float sx = std::sin(hx), cx = std::cos(hx);
        const float sy = std::sin(hy), cy = std::cos(hy);
        const float sz = std::sin(hz), cz = std::cos(hz);
        v[3] = cx * cy * cz + sx * sy * sz;
        v[0] = sx * cy * cz - cx * sy * sz;
        v[1] = cx * sy * cz + sx * cy * sz;
        v[2] = cx * cy * sz - sx * sy * cz;
    }
    std::memcpy(record, v, sizeof v);
    return 1;
}

void CVisibleModelObject::CopyVisibleFrom(const CVisibleModelObject& other) {
    if (this == &other) return;
    // The copy draws a model of its own, so that each actor deletes only what it owns.
    delete mModel;
    mModel = nullptr;
    if (other.mModel) {
        MeshHeader* mesh = other.mModel->GetMeshHeader();
        // The model is created directly and not through AttachMesh, so OnModelLoaded and
        // PrepareModelResource do not run for the copy. The transparent-material bit comes with
        // the flags below.
        if (mesh) mModel = CreateModelFor(mesh);
    }
    mModelGroup = other.mModelGroup;
    mModelIndex = other.mModelIndex;
    std::memcpy(mDetailDistances, other.mDetailDistances, sizeof mDetailDistances);
    mDetailCount = other.mDetailCount;
    mDetailLevel = other.mDetailLevel;
    mAlphaTestLevel = other.mAlphaTestLevel;
    mScale = other.mScale;
    mVisible = other.mVisible;
    mColour = other.mColour;
    mFlags = other.mFlags;
}
