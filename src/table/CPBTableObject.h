#pragma once

#include "scene/SceneGame.h"
#include "table/CPBObject.h"
#include "table/PBObjectDef.h"

#include <cstdint>

class CActor;
class CLua;
class CPBLampBase;
class CPBTable;

// The switch callback of a table object: (context, switch number, state) -> int. The object
// factory installs RouteObjectSwitch with the table as context.
using PBSwitchCallback = int (*)(void* context, int switchNumber, int state);

// The actor contact handler that a class binds to its actor's event callback: (object, contact).
using PBContactHandler = int (*)(void* object, void* contact);

constexpr int kPBLinkNameSlots = 8;

class CPBTableObject;

// What the scene's collision code sees of a table object: the owner pointer of its actors.
class PBActorOwner : public IActorOwner {
public:
    int GetObjectType() override;
    int IsEnabled() override;
    // The object's own filter when it set one; else the filter of its exclusion and its
    // affects-physics flag, built afresh on every call (both change while the table runs).
    const SCollisionFilter* GetCollisionFilter() override;
    CPBTableObject* mObject = nullptr;
    SCollisionFilter mFilter = {};
};

// The base of every playfield object. The object's actor belongs to the actor manager; the
// object owns its object lamp. Each class appends its fields after these.
class CPBTableObject : public CPBObject {
public:
    CPBTableObject();
    // Deletes the object lamp; the actor is left to the actor manager.
    ~CPBTableObject() override;

    // ---- Virtual operations, in order ----
    virtual int Reset(int kind) = 0;
    // Stores the priority in the actor (none: nothing).
    virtual void SetDrawPriority(int priority);
    // Nothing; called once for every object after the whole definition was read.
    virtual void LinkObjects() {}
    virtual CActor* GetActor() const { return mActor; }
    // The actor's secondary (low-detail) model.
    virtual void SetActorSecondaryModel(void* model);
    virtual void SetParam(int value) {}
    // With a resource: binds the object to the table script's Lua state. Answers 1.
    virtual int AttachLua(const char* scriptName, RSID scriptRsid);
    // Moves the actor's simulation object and refreshes its bounding volume.
    virtual void SetPosition(float x, float y, float z);
    virtual CVector3* GetPosition(CVector3* out) const;
    virtual int IsEnabled() const { return mEnabled; }
    virtual void SetEnabled(int enabled) { mEnabled = enabled; }
    // Prints the switch number at the object (nothing for -1000 or without an actor). 1.
    virtual int DebugDraw();
    // The actor's second float parameter when which is 2, else its first.
    virtual void SetActorFloat(float value, int which);
    // The actor's light-set triple (primary, blend, second blend).
    virtual void SetActorVector(int32_t primary, int32_t blend, int32_t blend2);
    virtual void SetVisible(int visible);
    // The per-frame step: environment map, Lua "Update", object lamp, solenoid-sound guard and
    // the switch follow-up. 1.
    virtual int Update();
    // State 1: the solenoid sound (within its guard) and the solenoid vibration. 1.
    virtual int OnSolenoid(int state, int solenoid);

    // ---- Helpers ----
    // A static (or moving) actor of the actor manager under the name, with model and placement,
    // owned by this object; 1, 0 when the pool is used up.
    int CreateActor(const char* name, void* model, const PBPlacement& placement);
    int CreateMovingActor(const char* name, void* model, const PBPlacement& placement);
    // Environment-map slot, capture point and strength of the actor (only with an actor).
    void BindEnvMap(int slot, float x, float y, float z, float strength);
    // The object's own lamp (source EmuLamp) or flasher (EmuFlasher); 0 when it has one already
    // or no lamp can be made.
    int AttachLamp(int lampNumber, RSID onTexture, RSID offTexture);
    int AttachFlasher(int flasherNumber, RSID onTexture, RSID offTexture);
    // Position vector and the actor's simulation object, without refreshing bounding volumes.
    void PlaceAt(float x, float y, float z);
    // Copies a link name into slot index (0 to 7).
    void SetLinkName(const char* name, int index);
    const char* GetLinkName(int index) const;
    const char* GetName() const { return mName; }

    // ---- Fields ----
    void* mSwitchContext = nullptr;
    PBSwitchCallback mSwitchCallback = nullptr;
    CActor* mActor = nullptr;
    int32_t mSwitch = 0;
    int32_t mContact = 0;
    int32_t mSwitchState = 0;
    int32_t mAffectsPhysics = 1;
    PBPhysicsMaterial mPhysics = {};
    PBPhysicsMaterial mPowerBallPhysics = {};
    PBSoundDef mSound = {};
    PBSoundDef mMechSounds[kPBObjectMechSounds] = {};
    PBSoundDef mSolenoidSound = {};
    PBVibration mCollisionVibration = {};
    PBVibration mSolenoidVibration = {};
    CVector3 mPushVector = {};
    char mName[kPBNameSize] = {};
    CPBTable* mTable = nullptr;
    int32_t mSolenoidSoundGuard = 0;
    int32_t mEnvMapSlot = -1;
    PBExclusionDef mExclusion = {0, 0.0f, 0, 0.0f, 0, 0.0f, 0, -1, -1}; // no tests, any ball
    CLua* mLua = nullptr;
    int32_t mLuaFlags = 0;
    void* mModel = nullptr;
    CPBLampBase* mObjectLamp = nullptr;
    int32_t mEnabled = 1;
    CVector3 mPosition = {};
    char mLinkNames[kPBLinkNameSlots][kPBNameSize] = {};
    // The owner record of the object's actors, and the collision filter the contact search reads
    // (null: every candidate test passes).
    PBActorOwner mActorOwner;
    const SCollisionFilter* mCollisionFilter = nullptr;

private:
    template <class Actor> int Adopt(Actor* actor, void* model, const PBPlacement& placement);
    int AttachOwnLamp(int number, RSID onTexture, RSID offTexture, uint8_t source);
};

// The switch routing of the objects: -1000 nothing; negative: the table's dedicated switch of
// the negated number; 0: a warning while the table's switch-0 warning is on, else matrix switch
// 0; positive: the table's matrix switch. Answers 1.
int RouteObjectSwitch(void* table, int switchNumber, int state);
