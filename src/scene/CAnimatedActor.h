#pragma once

#include "engine/ResourceArchive.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"

// A prop that plays a node animation over its model's mesh hierarchy.
//
// Node animation resource: one node record per mesh node, in a tree that mirrors the mesh's.
// A record holds (32-bit fields) an unread word, the key count, the rate (frames per update at
// the root), the keys (offset from the resource start; ten floats each: position, rotation
// quaternion, scale; key 0 is the rest pose), the child count and the child table (offset; one
// offset per child).
class CAnimatedActor : public CVisibleModelObject, public CSim3DObject, public CActor {
public:
    CAnimatedActor();
    CAnimatedActor(const CAnimatedActor&) = delete;
    CAnimatedActor& operator=(const CAnimatedActor& other);

    int GetActorType() const override { return kActorAnimated; }
    CVector3 GetPosition() const override { return mPosition; }
    void SetPosition(CVector3 position) override;
    void SetRotation(CVector3 degrees) override;
    void SetScale(CVector3 scale) override;
    void UpdateBounds() override;
    int Render() override;
    int UpdateModel() override;
    CSimObject* GetTransform() override { return this; }
    CVisibleModelObject* GetVisible() override { return this; }

    virtual RSID GetAnimation() const { return mAnimation; }
    // Answers 0 (frame unchanged) for a visible actor without an animation.
    virtual int Update();

    void SetAnimation(RSID rsid);
    void RebuildWorldMatrix();
    // The animated local matrix of a node record at a frame; false when it has no keys.
    static bool NodeMatrix(const uint8_t* animation, const uint8_t* record, float frame, CMatrix4* out);

    float mFrame = 0.0f;
    RSID mAnimation = 0;
    const uint8_t* mAnimationHandle = nullptr;
};
