/*
 * Holds what the volume kinds share: reads of an owner's state, point and triangle maths, and the
 * debug models. The owner helpers turn a null owner into 0, null or a zero velocity, so the volume
 * code can call them without checking first. The debug models sit in one table shared by all
 * volumes and filled on demand.
 */
#include "scene/CBoundingVolume.h"

#include "engine/CResourceManager.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"
#include "scene/RenderServices.h"

#include <algorithm>

namespace {

// A null slot means not created yet, so a failed attempt is tried again on the next request.
IModel* gDebugModels[3] = {};

} // namespace

CActor* CBoundingVolume::SetOwner(CActor* owner) {
    mOwner = owner;
    return owner;
}

int Volume_OwnerType(const CActor* owner) {
    return owner ? owner->GetActorType() : 0;
}

CSimObject* Volume_OwnerTransform(const CActor* owner) {
    return owner ? const_cast<CActor*>(owner)->GetTransform() : nullptr;
}

CVector3 Volume_OwnerVelocity(const CActor* owner) {
    const CSimObject* sim = Volume_OwnerTransform(owner);
    return sim ? *sim->GetVelocity() : CVector3{0.0f, 0.0f, 0.0f};
}

IActorOwner* Volume_GameObject(const CActor* owner) {
    return owner ? owner->mOwner : nullptr;
}

CBoundingVolume* Volume_OfActor(const CActor* actor) {
    return actor ? actor->mBoundingVolume : nullptr;
}

void Volume_RecordLastContact(const SContactInfo* contact) {
    CBoundingVolumeManager::GetInstance()->mLastContact = *contact;
}

CVector3 TransformPoint(const CVector3& p, const CMatrix4& m) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
            p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

CVector3 Normalized(CVector3 v) {
    v.Normalize();
    return v;
}

CMatrix4 MatrixProduct(const CMatrix4& a, const CMatrix4& b) {
    CMatrix4 out;
    // The operands are handed over in swapped order on purpose; putting them in the order of the
    // parameters would reverse which transform applies first.
    Matrix4Multiply(&b, &a, &out);
    return out;
}

// Tries corners, edges and then the interior, and each later case relies on the earlier ones
// having failed. For a (0,0,0), b (4,0,0), c (0,4,0) and p (2,-1,0), d1 is 8, d3 is -8 and vc is
// -64, so edge ab answers with v = 0.5, the point (2,0,0).
CVector3 ClosestPtPointTriangle(const CVector3& p, const CVector3& a, const CVector3& b, const CVector3& c) {
    const CVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const CVector3 bp = p - b;
    const float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        const float v = d1 / (d1 - d3);
        return a + ab * v;
    }
    const CVector3 cp = p - c;
    const float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float w = d2 / (d2 - d6);
        return a + ac * w;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return b + (c - b) * w;
    }
    const float sum = va + vb + vc;
    if (sum == 0.0f) return a; // a degenerate triangle
    const float denom = 1.0f / sum;
    const float v = vb * denom, w = vc * denom;
    return a + ab * v + ac * w;
}

IModel* Volume_DebugModel(int slot) {
    if (slot < 0 || slot > 2) return nullptr;
    if (!gDebugModels[slot]) {
        IFactory* factory = Scene_Services().factory;
        if (!factory) return nullptr;
        CResourceManager::Instance();
        // Slots 1 and 2 load the same mesh resource, but each gets a model of its own.
        void* mesh = LoadResource(slot == kDebugModelSphere ? 0x00CB0000 : 0x00CB0001);
        if (!mesh) return nullptr;
        IModel* model = factory->CreateModel(static_cast<MeshHeader*>(mesh));
        if (model) model->SetMeshHeader(static_cast<MeshHeader*>(mesh));
        gDebugModels[slot] = model;
    }
    return gDebugModels[slot];
}
