/*
 * Runs a table toy by calling optional callbacks around the default object behaviour. Create reads
 * onCreate at its end, so the callback set must be applied before it, and the callback finds actor
 * and parameters ready. State that callbacks attach to the toy is released through the function
 * stored beside it.
 */
#include "objects/CPBUnique.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstring>

CPBUnique::CPBUnique() = default;

CPBUnique::~CPBUnique() {
    // The callback may be FreeUniqueState itself; it clears the pointers, so the second call frees
    // nothing twice.
    if (onDestroy) onDestroy(this);
    // A block that OnDestroy left is not leaked.
    FreeUniqueState(this);
}

int CPBUnique::Reset(int argument) {
    if (onReset) onReset(this, argument);
    return 1;
}

int CPBUnique::Update() {
    if (onUpdate) onUpdate(this);
    // Runs after the callback, so the base update sees the callback's changes in the same frame.
    CPBTableObject::Update();
    return 1;
}

int CPBUnique::OnSolenoid(int stateValue, int solenoid) {
    if (onSolenoid && onSolenoid(this, stateValue, solenoid) == 0) return 1;
    CPBTableObject::OnSolenoid(stateValue, solenoid);
    return 1;
}

int CPBUnique::Create(void* m0, PBPlacement placement, int movingFlag, const float* values) {
    moving = movingFlag;
    const int number = gPBObjectCounters.unique++;
    PBObject_MakeActor(this, "PBUnique%d", number, m0, placement, 20, movingFlag != 0);
    // A moving toy keeps its actor only in movingActor; mActor becomes null, which is why
    // HookActorCallback tries several fields.
    if (movingFlag) {
        movingActor = mActor;
        mActor = nullptr;
    }
    // Copies the full array, so values must point to 24 floats; null leaves the zeros.
    if (values) std::memcpy(params, values, sizeof params);
    if (onCreate) onCreate(this);
    return 1;
}

int CPBUnique::HookActorCallback() {
    CActor* actor = moving ? movingActor : nullptr;
    if (!actor && mHasAnimations) actor = animationActor;
    if (!actor) actor = mActor;
    if (!actor) return 1;
    PBActor_SetContactHandler(actor, this, PBUnique_ContactCallback);
    return 1;
}

int CPBUnique::SetSwitch(int pulseMs) {
    const int n = mSwitch;
    if (n == kPBNoSwitch || n >= 1000) return 1;
    CPBTable* table = mTable ? mTable : gCurrentTable;
    // Switch 0 is also refused when there is no table at all.
    if (n == 0 && (!table || table->mSwitchZeroWarning)) {
        DebugTrace("Warning: Attemping to set switch #0");
        return 1;
    }
    if (table && table->mEmulated) Emu_PulseSwitch(n, pulseMs);
    return 1;
}

const char* CPBUnique::LinkName(int i) const {
    return i >= 0 && i < kPBObjectLinks ? mUniqueLinks[i] : "";
}

CPBTableObject* CPBUnique::LinkedObject(int i) const {
    const char* name = LinkName(i);
    CPBTable* table = mTable ? mTable : gCurrentTable;
    return name[0] && table ? table->FindObject(name) : nullptr;
}

int PBUnique_ContactCallback(void* toy, void* contact) {
    CPBUnique* object = static_cast<CPBUnique*>(toy);
    if (object && object->onActorEvent) object->onActorEvent(object, static_cast<ContactRecord*>(contact));
    return 1;
}

int FreeUniqueState(CPBUnique* toy) {
    if (!toy) return 1;
    // A block without a free function is only forgotten, not freed.
    if (toy->state && toy->stateFree) toy->stateFree(toy->state);
    toy->state = nullptr;
    toy->stateFree = nullptr;
    toy->stateKind = nullptr;
    return 1;
}
