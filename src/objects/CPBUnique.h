#pragma once

#include "objects/PBCallbackSets.h"
#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CActor;
class CPBUnique;

// The six callbacks of a toy; each slot may be null. Only OnSolenoid's answer counts (0 skips the
// default solenoid handling).
using PBUniqueFn = int (*)(CPBUnique* toy);
using PBUniqueContactFn = int (*)(CPBUnique* toy, ContactRecord* contact);
using PBUniqueSolenoidFn = int (*)(CPBUnique* toy, int state, int solenoid);
using PBUniqueResetFn = int (*)(CPBUnique* toy, int argument);

constexpr int kPBUniqueParams = 24;

// A table-specific toy (object type 41): a model, an actor, a parameter block, linked object
// names and six callbacks that the table module's callback set ("Func") supplies.
class CPBUnique : public CPBUniqueBase {
public:
    CPBUnique();
    // OnDestroy first (when set), then the object's own release.
    ~CPBUnique() override;

    const char* GetClassName() const override { return "CPBUnique"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_UNIQUE; }
    // OnReset (when set); answers 1.
    int Reset(int argument) override;
    // Always 0, whatever SetEnabled stored.
    int IsEnabled() const override { return 0; }
    // OnUpdate (when set), then the base update; answers 1.
    int Update() override;
    // OnSolenoid first; its answer 0 skips the default (the solenoid sound and vibration).
    int OnSolenoid(int state, int solenoid) override;
    virtual CActor* GetMovingActor() const { return movingActor; }
    virtual CActor* GetAnimationActor() const { return animationActor; }

    // Names the actor "PBUnique%d" (the toy counter), makes it moving or static with the model
    // and placement, copies the 24 parameters, then OnCreate. Answers 1.
    int Create(void* m0, PBPlacement placement, int moving, const float* params) override;
    int ApplyCallbackSet(const char* name) override { return PBCallbackSet_Apply(this, name); }
    // The toy receives its actor's contacts (OnActorEvent): the moving actor of a moving toy, else
    // the animation actor when the toy has animations and one was given, else its static actor.
    int HookActorCallback() override;
    // Pulses the toy's switch for the time in ms on an emulated table (nothing for -1000, 1000
    // and above, or switch 0 while the table warns about it). Answers 1.
    int SetSwitch(int pulseMs);

    // The linked object names (slot 0 to 7) and the table's object of slot i (null when none).
    const char* LinkName(int i) const;
    CPBTableObject* LinkedObject(int i) const;

    CActor* movingActor = nullptr;
    int32_t moving = 0;
    PBUniqueFn onCreate = nullptr;
    PBUniqueFn onUpdate = nullptr;
    PBUniqueContactFn onActorEvent = nullptr;
    PBUniqueSolenoidFn onSolenoid = nullptr;
    PBUniqueFn onDestroy = nullptr;
    PBUniqueResetFn onReset = nullptr;
    float params[kPBUniqueParams] = {};
    // The toy's own state block, owned by its callbacks (OnCreate makes it, OnDestroy frees it).
    void* state = nullptr;
    // Frees the state block, and the tag of the block's kind.
    void (*stateFree)(void* state) = nullptr;
    const void* stateKind = nullptr;
    CActor* animationActor = nullptr;
};

// The contact forwarder of a hooked toy actor: OnActorEvent when set; answers 1.
int PBUnique_ContactCallback(void* toy, void* contact);

// The shared OnDestroy: frees the toy's state block and clears it; answers 1.
int FreeUniqueState(CPBUnique* toy);

// A typed state block for a toy: made (zero-initialised) and stored in the toy by OnCreate.
template <class T> inline const char kPBUniqueStateKind = 0;
template <class T> void PBUnique_DeleteState(void* state) {
    delete static_cast<T*>(state);
}
template <class T> T* PBUnique_MakeState(CPBUnique* toy) {
    if (!toy) return nullptr;
    FreeUniqueState(toy);
    T* block = new T();
    toy->state = block;
    toy->stateFree = PBUnique_DeleteState<T>;
    toy->stateKind = &kPBUniqueStateKind<T>;
    return block;
}
// The toy's state block when it is a T (null for another kind of block, or none).
template <class T> T* PBUnique_State(const CPBUnique* toy) {
    if (!toy || toy->stateKind != &kPBUniqueStateKind<T>) return nullptr;
    return static_cast<T*>(toy->state);
}
