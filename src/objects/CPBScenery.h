#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CBoundingMesh;

// The simple playfield classes: an invisible collision shape, a model, a floor, the camera
// trigger and the sound trigger.

// An invisible collision shape; a switch while touched and, when it does not deflect the ball, a
// sound trigger that sounds once per contact run.
class CPBCollision : public CPBCollisionBase {
public:
    const char* GetClassName() const override { return "CPBCollision"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_COLLISION; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int Create(PBPlacement placement, const PBCollisionDesc& collision) override;
    static int OnBallContact(void* object, void* contact);

    CBoundingMesh* mMeshVolume = nullptr;
    int32_t mSoundLatch = 0;
    int32_t mLatchTimer = 0;
};

class CPBVisual : public CPBVisualBase {
public:
    const char* GetClassName() const override { return "CPBVisual"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_VISUAL; }
    int Reset(int kind) override { return 1; }
    int Create(void* m0, PBPlacement placement) override;
};

class CPBFloor : public CPBFloorBase {
public:
    const char* GetClassName() const override { return "CPBFloor"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_FLOOR; }
    int Reset(int kind) override { return 1; }
    int Create(void* m0, PBPlacement placement) override;
};

// Two invisible spheres that switch the play camera: entering the first selects the trigger
// camera, entering the second goes back to the player's camera.
class CPBCameraTrigger : public CPBCameraTriggerBase {
public:
    const char* GetClassName() const override { return "CPBCameraTrigger"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_CAMERA_TRIGGER; }
    int Reset(int kind) override { return 1; }
    int Create(void* m0, PBPlacement placement) override;
    // Entry sphere: centre "Vars" 0-2, radius 3; exit sphere: centre 4-6, radius 7.
    int CreateTriggerVolume(const float* params) override;
    int HookActorCallbacks() override;
    int OnEnter(const ContactRecord* contact);
    int OnExit(const ContactRecord* contact);

    CActor* mExitActor = nullptr;
};

// An invisible volume that plays its contact sound when the ball crosses it in a chosen
// direction (mode 0 always; 1 falling, 2 rising, 3 towards -y, 4 towards +y, 5 towards -x,
// 6 towards +x), then stays silent for 1000 ms.
class CPBSoundTrigger : public CPBSoundTriggerBase {
public:
    CPBSoundTrigger();
    const char* GetClassName() const override { return "CPBSoundTrigger"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_SOUND_TRIGGER; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int Create(void* m0, PBPlacement placement, int direction) override;
    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* object, void* contact);

    int32_t mDirection = 0;
    int32_t mCooldown = 0;
};
