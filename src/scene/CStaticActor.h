#pragma once

#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"

// A placed actor that does not move by itself: playfield parts and the table. Its world matrix
// is rebuilt whenever it is turned, moved or scaled.
class CStaticActor : public CVisibleModelObject, public CSim3DObject, public CActor {
public:
    CStaticActor();
    CStaticActor(const CStaticActor&) = delete;
    // The copy of the test mode's copy command.
    CStaticActor& operator=(const CStaticActor& other);

    int GetActorType() const override { return kActorStatic; }
    CVector3 GetPosition() const override { return mPosition; }
    void SetPosition(CVector3 position) override;
    void SetRotation(CVector3 degrees) override;
    void SetScale(CVector3 scale) override;
    void UpdateBounds() override;
    int Render() override;
    int UpdateModel() override;
    CSimObject* GetTransform() override { return this; }
    CVisibleModelObject* GetVisible() override { return this; }

    // Stores both and rebuilds the world matrix once.
    void SetTransform(CVector3 rotation, CVector3 position);
    void RebuildWorldMatrix();
    virtual int Update();
};
