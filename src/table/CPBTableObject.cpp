/*
 * Connects a playfield object to its scene actor and turns ball contacts into switch reports and
 * solenoid changes into sound and vibration. CreateActor and CreateMovingActor both end in Adopt,
 * which stores the actor and makes mActorOwner its owner, so collision code can ask back for type,
 * enabled state and filter. The actor setters do nothing until that has happened. Update runs once
 * per frame, reads and clears mContact, and counts down the sound guard that OnSolenoid starts.
 * Switch changes leave through mSwitchCallback, whose signature RouteObjectSwitch matches.
 */
#include "table/CPBTableObject.h"

#include "engine/CLuaManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolume.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"
#include "scene/EnvMap.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Actor owner
// ---------------------------------------------------------------------------------------------

int PBActorOwner::GetObjectType() {
    return mObject ? mObject->GetObjectType() : 0;
}

int PBActorOwner::IsEnabled() {
    return mObject ? mObject->IsEnabled() : 0;
}

// The built filter lives in mFilter and is overwritten by the next call, so a caller should use
// the pointer at once rather than keep it.
const SCollisionFilter* PBActorOwner::GetCollisionFilter() {
    if (!mObject) return nullptr;
    if (mObject->mCollisionFilter) return mObject->mCollisionFilter;
    // An exclusion test names where the object is skipped ("<X": below the limit); the filter
    // names where it is kept: at or beyond the limit for "<X", at or below it for ">X". Without
    // "And" every test must keep the ball; with it one is enough.
    const PBExclusionDef& e = mObject->mExclusion;
    const int32_t tests[3] = {e.xTest, e.yTest, e.zTest};
    const float limits[3] = {e.xValue, e.yValue, e.zValue};
    for (int axis = 0; axis < 3; ++axis) {
        // Only modes 1 and 2 pass through and any other value becomes 0. For example, xTest 1 with
        // xValue 50 gives limitMode[0] = 1 and limitValue[0] = 50, which keeps the object for
        // balls at x of 50 or more.
        mFilter.limitMode[axis] = tests[axis] == 1 || tests[axis] == 2 ? tests[axis] : 0;
        mFilter.limitValue[axis] = limits[axis];
    }
    mFilter.anyAxis = e.combine ? 1 : 0;
    mFilter.onlyBall = e.ball;
    mFilter.excludedBall = e.ignoreBall;
    mFilter.reportContacts = mObject->mAffectsPhysics ? 1 : 0;
    return &mFilter;
}

// ---------------------------------------------------------------------------------------------
// CPBTableObject
// ---------------------------------------------------------------------------------------------

CPBTableObject::CPBTableObject() {
    // The owner record points back at this object, so the object has to stay at its address while
    // an actor uses the record.
    mActorOwner.mObject = this;
}

CPBTableObject::~CPBTableObject() {
    delete mObjectLamp;
    mObjectLamp = nullptr;
}

void CPBTableObject::SetDrawPriority(int priority) {
    if (mActor) mActor->mDrawPriority = static_cast<uint32_t>(priority);
}

void CPBTableObject::SetActorSecondaryModel(void* model) {
    if (mActor && mActor->GetVisible()) mActor->GetVisible()->SetSecondaryModel(static_cast<MeshHeader*>(model));
}

int CPBTableObject::AttachLua(const char* scriptName, RSID scriptRsid) {
    if (scriptRsid == 0) return 1;
    CLuaManager* manager = CLuaManager::Instance();
    // The object uses pool entry 1, so the pool needs at least two entries. With fewer, mLua stays
    // null and Update skips its Lua call, yet the answer is still 1.
    if (!manager || manager->mCount < 2) return 1;
    mLua = &manager->mPool[1];
    if (mLua->GetState()) mLua->Attach(mLua->GetState(), this);
    return 1;
}

void CPBTableObject::SetPosition(float x, float y, float z) {
    if (!mActor) return;
    // The actor moves first because the bounds are refreshed from its new place. mPosition is not
    // touched here; GetPosition asks the actor whenever there is one.
    mActor->SetPosition({x, y, z});
    mActor->UpdateBounds();
}

CVector3* CPBTableObject::GetPosition(CVector3* out) const {
    if (!out) return out;
    *out = mActor ? mActor->GetPosition() : mPosition;
    return out;
}

int CPBTableObject::DebugDraw() {
    if (mSwitch == kPBNoSwitch || !mActor) return 1;
    CVector3 point = mActor->GetPosition();
    CBoundingVolume* volume = mActor->mBoundingVolume;
    // For mesh and sphere volumes the number is drawn at the volume's contact point instead of the
    // actor's origin.
    if (volume && (volume->mType == kVolumeMesh || volume->mType == kVolumeSphere)) point = volume->mContact.point;
    CVector3 screen = {};
    Camera_ProjectToScreen(&point, &screen);
    if (screen.z >= 0.0f) {
        // The alignment is a global shared with other text, so it is put back after printing.
        const int32_t align = gTextAlign;
        gTextAlign = 2;
        Font_Printf(static_cast<int>(screen.x), static_cast<int>(screen.y), "%d", mSwitch);
        gTextAlign = align;
    }
    return 1;
}

void CPBTableObject::SetActorFloat(float value, int which) {
    if (!mActor) return;
    if (which == 2)
        mActor->mBlendWeightB = value;
    else
        mActor->mBlendWeightA = value;
}

void CPBTableObject::SetActorVector(int32_t primary, int32_t blend, int32_t blend2) {
    if (!mActor) return;
    mActor->mLightSet = primary;
    mActor->mBlendLightSetA = blend;
    mActor->mBlendLightSetB = blend2;
}

void CPBTableObject::SetVisible(int visible) {
    if (mActor && mActor->GetVisible()) mActor->GetVisible()->SetVisible(visible);
}

int CPBTableObject::Update() {
    if (mEnvMapSlot >= 0 && mEnvMapSlot < kEnvMapSlots && mActor)
        mActor->mEnvironmentMap = EnvMap_GetSlots()->currentTexture[mEnvMapSlot];
    // A Lua "Update" that answers 1 replaces the rest of the step: lamp, sound guard and switch
    // handling are skipped and mContact keeps its value. The environment map above is refreshed
    // either way.
    if (mLua && mLua->CallFunction("Update", "") == 1) return 1;
    if (mObjectLamp) mObjectLamp->Update();
    // The clamp matters because OnSolenoid plays only when the guard is exactly 0. A guard of 100
    // with 16 ms frames falls to 4 after six frames, reaches -12 on the seventh and is set to 0.
    if (mSolenoidSoundGuard > 0) {
        mSolenoidSoundGuard -= gFrameTimeMs;
        if (mSolenoidSoundGuard < 0) mSolenoidSoundGuard = 0;
    }
    // Reports changes only. Contact in frames 1 and 2 but not in 3 gives one call with the contact
    // value in frame 1, none in frame 2 and one with 0 in frame 3. Switch number 0 gets no calls.
    if (mSwitchCallback && mSwitch != 0) {
        if (mContact) {
            if (mSwitchState == 0) {
                mSwitchCallback(mSwitchContext, mSwitch, mContact);
                mSwitchState = 1;
            }
            // Cleared each time, so a contact must be set again before the next frame or the
            // switch is reported as released.
            mContact = 0;
            return 1;
        }
        if (mSwitchState == 1) {
            mSwitchCallback(mSwitchContext, mSwitch, 0);
            mSwitchState = 0;
        }
    }
    mContact = 0;
    return 1;
}

int CPBTableObject::OnSolenoid(int state, int solenoid) {
    if (state != 1) return 1;
    if (mSolenoidSoundGuard == 0) {
        mSolenoidSoundGuard = mSolenoidSound.value;
        TableSound_PlayImpact(&mSolenoidSound, 150.0f);
    }
    if (mSolenoidVibration.durationMs != 0 && gPlayerVibrate)
        gPlayerVibrate(mSolenoidVibration.durationMs, mSolenoidVibration.left, mSolenoidVibration.right);
    return 1;
}

namespace pb_table_object {

template <class Actor> void PlaceActor(Actor* actor, void* model, const PBPlacement& placement) {
    if (model) actor->SetModel(static_cast<MeshHeader*>(model));
    // The qualified call runs the base class version even if the actor class has its own
    // SetVisible.
    actor->CVisibleModelObject::SetVisible(1);
    actor->SetPosition(placement.position);
    actor->SetScale(placement.scale);
    actor->SetRotation(placement.rotation);
}

} // namespace pb_table_object

template <class Actor> int CPBTableObject::Adopt(Actor* actor, void* model, const PBPlacement& placement) {
    if (!actor) return 0;
    pb_table_object::PlaceActor(actor, model, placement);
    actor->mOwner = &mActorOwner;
    actor->mContactOrder = 1;
    mActor = actor;
    // The model is kept because AttachOwnLamp hands it to the lamp, so a lamp should be attached
    // after the actor is created.
    mModel = model;
    mPosition = placement.position;
    return 1;
}

int CPBTableObject::CreateActor(const char* name, void* model, const PBPlacement& placement) {
    CStaticActor* actor = nullptr;
    if (!CActorManager::GetInstance()->CreateStaticActor(&actor, name)) return 0;
    return Adopt(actor, model, placement);
}

int CPBTableObject::CreateMovingActor(const char* name, void* model, const PBPlacement& placement) {
    CMovingActor* actor = nullptr;
    if (!CActorManager::GetInstance()->CreateMovingActor(&actor, name)) return 0;
    return Adopt(actor, model, placement);
}

void CPBTableObject::BindEnvMap(int slot, float x, float y, float z, float strength) {
    if (!mActor) return;
    mEnvMapSlot = slot;
    EnvMapSlots* slots = EnvMap_GetSlots();
    // A slot outside the range is stored but binds no texture, and Update tests the range again
    // before using it. The reflection amount is set in both cases.
    if (slot >= 0 && slot < kEnvMapSlots) {
        mActor->mEnvironmentMap = slots->currentTexture[slot];
        gEnvMapProbes[slot] = {x, y, z};
    }
    mActor->mReflectionAmount = strength;
}

int CPBTableObject::AttachOwnLamp(int number, RSID onTexture, RSID offTexture, uint8_t source) {
    // Lamp and flasher share this one pointer, so whichever is attached first stays and the second
    // request gets 0.
    if (mObjectLamp) return 0;
    const PBObjectServices& services = PBObjects_GetServices();
    if (!services.createLamp) return 0;
    CPBLampBase* lamp = services.createLamp();
    if (!lamp) return 0;
    lamp->Init(number, mModel, 0, onTexture, offTexture, source);
    mObjectLamp = lamp;
    return 1;
}

int CPBTableObject::AttachLamp(int lampNumber, RSID onTexture, RSID offTexture) {
    return AttachOwnLamp(lampNumber, onTexture, offTexture, kPBLampEmuLamp);
}

int CPBTableObject::AttachFlasher(int flasherNumber, RSID onTexture, RSID offTexture) {
    return AttachOwnLamp(flasherNumber, onTexture, offTexture, kPBLampEmuFlasher);
}

void CPBTableObject::PlaceAt(float x, float y, float z) {
    mPosition = {x, y, z};
    if (mActor && mActor->GetTransform()) mActor->GetTransform()->SetPosition(mPosition);
}

void CPBTableObject::SetLinkName(const char* name, int index) {
    if (index < 0 || index >= kPBLinkNameSlots) return;
    PBCopyName(mLinkNames[index], kPBNameSize, name);
}

const char* CPBTableObject::GetLinkName(int index) const {
    if (index < 0 || index >= kPBLinkNameSlots) return "";
    return mLinkNames[index];
}

// ---------------------------------------------------------------------------------------------
// Switch routing
// ---------------------------------------------------------------------------------------------

int RouteObjectSwitch(void* table, int switchNumber, int state) {
    CPBTable* t = static_cast<CPBTable*>(table);
    // The no-switch number is itself negative, so it must be caught before the next test, which
    // would send it on as a dedicated switch. A number of -3 becomes dedicated switch 3.
    if (!t || switchNumber == kPBNoSwitch) return 1;
    if (switchNumber < 0) return t->SetDedicatedSwitch(-switchNumber, state);
    if (switchNumber == 0 && t->mSwitchZeroWarning) {
        DebugTrace("Warning: Attemping to set switch #0");
        return 1;
    }
    return t->SetSwitch(switchNumber, state);
}
