#pragma once

#include "engine/CPCHeapManager.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"

#include <string>
#include <vector>

// An actor that moves by its own motion each frame: balls, flippers, the moving parts of toys.
class CMovingActor : public CVisibleModelObject, public CSimMovable3DObject, public CActor {
public:
    using String = std::basic_string<char, std::char_traits<char>, StlHeapAllocator<char>>;
    using StringList = std::vector<String, StlHeapAllocator<String>>;

    CMovingActor();
    CMovingActor(const CMovingActor&) = delete;
    CMovingActor& operator=(const CMovingActor& other);

    int GetActorType() const override { return kActorMoving; }
    CVector3 GetPosition() const override { return mPosition; }
    void SetPosition(CVector3 position) override { mPosition = position; }
    void UpdateBounds() override;
    int Render() override;
    // The detail choice; a new level also gives the actor a new box fitted to the new model.
    int UpdateModel() override;
    CSimObject* GetTransform() override { return this; }
    CVisibleModelObject* GetVisible() override { return this; }

    virtual int Update();
    // World matrix from the orientation, the scale and the position.
    void UpdateWorldMatrix();

    int32_t mHold = 0;
    int32_t mHoldThisFrame = 0;
    StringList mStrings;

protected:
    void CopyMovingFrom(const CMovingActor& other);
};

// Gives an actor a box fitted to its model, updated and added to the manager's list of all
// volumes (not to the active list).
void Actor_CreateFittedBox(CActor& actor, IModel* model);
