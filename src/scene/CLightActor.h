#pragma once

#include "scene/CActor.h"
#include "scene/CVisibleObject.h"

// A light with an emissive model; it has a position of its own and no transform part.
class CLightActor : public CEmissiveModelObject, public CActor {
public:
    CLightActor();
    CLightActor(const CLightActor&) = delete;
    CLightActor& operator=(const CLightActor& other);

    int GetActorType() const override { return kActorLight; }
    CVector3 GetPosition() const override { return mPosition; }
    void SetPosition(CVector3 position) override { mPosition = position; }
    void UpdateBounds() override {}
    int Render() override;
    CSimObject* GetTransform() override { return nullptr; }
    CVisibleModelObject* GetVisible() override { return this; }
    // The emissive model comes from the factory's emissive operation; without one the light
    // has no model and draws nothing.
    void SetModel(MeshHeader* mesh) override;
    void SetModelRSID(int32_t group, int32_t index) override;

    virtual int Update() { return 1; }

    CVector3 mPosition = {0.0f, 0.0f, 0.0f};
};
