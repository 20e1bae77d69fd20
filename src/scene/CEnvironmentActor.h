/*
 * Joins a model, a transform and the actor interface in one object, so GetTransform and GetVisible
 * both hand back the object itself. SetPosition and SetRotation are overridden because the
 * CSim3DObject versions leave the world matrix as it was.
 */
#pragma once

#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"

// A placed piece of the surroundings, created by the test-mode editors.
class CEnvironmentActor : public CVisibleModelObject, public CSim3DObject, public CActor {
public:
    CEnvironmentActor();
    CEnvironmentActor(const CEnvironmentActor&) = delete;
    CEnvironmentActor& operator=(const CEnvironmentActor& other);

    int GetActorType() const override { return kActorEnvironment; }
    CVector3 GetPosition() const override { return mPosition; }
    void SetPosition(CVector3 position) override;
    void SetRotation(CVector3 degrees) override;
    void SetScale(CVector3 scale) override;
    void UpdateBounds() override;
    int Render() override;
    int UpdateModel() override;
    CSimObject* GetTransform() override { return this; }
    CVisibleModelObject* GetVisible() override { return this; }

    // Sets both with one matrix rebuild, where SetRotation followed by SetPosition would do two.
    void SetTransform(CVector3 rotation, CVector3 position);
    void RebuildWorldMatrix();
    virtual int Update();
};
