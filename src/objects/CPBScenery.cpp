/*
 * Builds and runs the plain playfield parts: collision shapes, models, floors, and triggers for
 * the camera and for sounds. Create names an actor from a running number in gPBObjectCounters,
 * then ball contacts arrive through static handlers that recover the object from a void pointer.
 * Collision shapes and sound triggers keep millisecond timers that contacts start and Update runs
 * down by gFrameTimeMs, so a long contact does not repeat its sound each frame. The camera trigger
 * has no timer and acts on gCurrentTable at once. Its Create must come before CreateTriggerVolume
 * and HookActorCallbacks, which use both of its actors.
 */
#include "objects/CPBScenery.h"

#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_scenery {

constexpr int32_t kLatchMs = 100;
constexpr int32_t kSoundTriggerCooldownMs = 1000;
constexpr int kTriggerCameraMode = 12;

// The pointer is first read back as CPBTableObject, the type HookActorCallbacks stored, and only
// then narrowed. Casting straight from void to the derived class would skip any pointer adjustment
// between the two.
int Enter(void* object, void* contact) {
    if (!object) return 1;
    return static_cast<CPBCameraTrigger*>(static_cast<CPBTableObject*>(object))
        ->OnEnter(static_cast<const ContactRecord*>(contact));
}

int Exit(void* object, void* contact) {
    if (!object) return 1;
    return static_cast<CPBCameraTrigger*>(static_cast<CPBTableObject*>(object))
        ->OnExit(static_cast<const ContactRecord*>(contact));
}

} // namespace pb_scenery

// ---------------------------------------------------------------------------------------------
// Collision shape
// ---------------------------------------------------------------------------------------------

int CPBCollision::Create(PBPlacement placement, const PBCollisionDesc& collision) {
    // The counter advances before the actor is made, so a failed creation still uses up its
    // number.
    if (!PBObject_MakeActor(this, "CollisionActor%d", gPBObjectCounters.collision++, nullptr, placement))
        return 0;
    mSoundLatch = 0;
    mLatchTimer = 0;
    // A shape without a collision description still counts as created; it just gets no volume
    // here.
    if (!collision.given) return 1;
    if (collision.shape == kVolumeMesh) {
        // A bad model count is logged but does not fail the creation, so the object lives on
        // without a mesh volume.
        if (collision.modelCount < 1 || collision.modelCount > kPBObjectCollisionModels) {
            DebugLog("Collision '%s': %d mesh entries, 1 to %d expected", mName, collision.modelCount,
                     kPBObjectCollisionModels);
            return 1;
        }
        // Only the first model becomes the mesh, even when several are given. The type is checked
        // before the downcast because the actor holds its volume through a base pointer;
        // mMeshVolume stays null if any of the checks fails.
        if (mActor->CreateBoundingMesh(collision.models[0]) && mActor->mBoundingVolume &&
            mActor->mBoundingVolume->mType == kVolumeMesh) {
            mMeshVolume = static_cast<CBoundingMesh*>(mActor->mBoundingVolume);
            mMeshVolume->Refresh();
        }
        return 1;
    }
    mActor->CreateBoundingVolumeFromDesc(collision.shape, collision.manual);
    if (mActor->mBoundingVolume) mActor->mBoundingVolume->Update();
    return 1;
}

int CPBCollision::OnBallContact(void* object, void*) {
    if (!object) return 1;
    CPBCollision* self = static_cast<CPBCollision*>(static_cast<CPBTableObject*>(object));
    self->mContact = 1;
    // The sound plays only on the first contact of a run. Each contact restarts the 100 ms latch,
    // so a ball resting on the shape stays silent. With 16 ms frames the latch goes 100, 84, 68,
    // 52, 36, 20, 4, -12 and opens in the seventh Update after the last contact.
    if (!self->mAffectsPhysics && !self->mSoundLatch) TableSound_PlayImpact(&self->mSound, 100.0f);
    self->mSoundLatch = 1;
    self->mLatchTimer = pb_scenery::kLatchMs;
    return 1;
}

int CPBCollision::Update() {
    if (mLatchTimer > 0) {
        mLatchTimer -= gFrameTimeMs;
        if (mLatchTimer < 1) mSoundLatch = mLatchTimer = 0;
    }
    // While touched, the callback gets 1 in every Update; the 0 is sent once, in the first Update
    // without a contact, because mSwitchState remembers that a 1 is outstanding.
    if (mSwitchCallback && mSwitch != 0) {
        if (mContact) {
            mSwitchCallback(mSwitchContext, mSwitch, 1);
            mSwitchState = 1;
        } else if (mSwitchState) {
            mSwitchCallback(mSwitchContext, mSwitch, 0);
            mSwitchState = 0;
        }
    }
    // Cleared last, so a contact must be reported again before the next Update or the switch
    // opens.
    mContact = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Visual and floor
// ---------------------------------------------------------------------------------------------

int CPBVisual::Create(void* m0, PBPlacement placement) {
    return PBObject_MakeActor(this, "PBVisual%d", gPBObjectCounters.visual++, m0, placement);
}

int CPBFloor::Create(void* m0, PBPlacement placement) {
    return PBObject_MakeActor(this, "PBFloorActor%d", gPBObjectCounters.floor++, m0, placement);
}

// ---------------------------------------------------------------------------------------------
// Camera trigger
// ---------------------------------------------------------------------------------------------

int CPBCameraTrigger::Create(void* m0, PBPlacement placement) {
    // Both actors share one number, which pairs their names. The creation fails if either actor
    // cannot be made.
    const int number = gPBObjectCounters.cameraTrigger++;
    if (!PBObject_MakeActor(this, "CPBCameraTrigger%d", number, m0, placement, 30)) return 0;
    mExitActor = PBObject_MakeSecondActor(this, "CPBCameraTriggerExit%d", number, m0, placement, 30);
    return mExitActor ? 1 : 0;
}

int CPBCameraTrigger::CreateTriggerVolume(const float* params) {
    return PBActor_AddTriggerSpheres(mActor, mExitActor, params);
}

int CPBCameraTrigger::HookActorCallbacks() {
    // One object serves both actors; only the handler tells entry from exit. The cast to
    // CPBTableObject must match the one that Enter and Exit undo.
    PBActor_SetContactHandler(mActor, static_cast<CPBTableObject*>(this), pb_scenery::Enter);
    PBActor_SetContactHandler(mExitActor, static_cast<CPBTableObject*>(this), pb_scenery::Exit);
    return 1;
}

int CPBCameraTrigger::OnEnter(const ContactRecord*) {
    CPBTable* table = gCurrentTable;
    // An active multiball camera keeps control, but the contact is still recorded.
    if (table && !table->IsMultiballCameraActive())
        table->SelectDefaultCamera(pb_scenery::kTriggerCameraMode, 0);
    mContact = 1;
    return 1;
}

int CPBCameraTrigger::OnExit(const ContactRecord*) {
    CPBTable* table = gCurrentTable;
    if (table && !table->IsMultiballCameraActive()) {
        const PBObjectHooks& hooks = PBObjects_Hooks();
        // Without a hook the preference counts as 9. Only a preference of 1 is kept and any other
        // value becomes 9, so 3 also gives 9.
        const int preferred = hooks.playerCameraMode ? hooks.playerCameraMode() : 9;
        table->SetCameraMode(preferred == 1 ? 1 : 9);
    }
    mContact = 1;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Sound trigger
// ---------------------------------------------------------------------------------------------

CPBSoundTrigger::CPBSoundTrigger() {
    mAffectsPhysics = 0;
}

int CPBSoundTrigger::Create(void* m0, PBPlacement placement, int direction) {
    mDirection = direction;
    mCooldown = 0;
    return PBObject_MakeActor(this, "PBSoundTrigger%d", gPBObjectCounters.soundTrigger++, m0, placement);
}

int CPBSoundTrigger::OnBallContact(const ContactRecord* contact) {
    // The cooldown is tested before the direction and starts only when a sound plays, so crossing
    // the wrong way does not silence a following crossing the right way.
    if (mCooldown > 0 || !contact) return 1;
    CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3 v = ball->mVelocity;
    bool play;
    switch (mDirection) {
    case 0:
        play = true;
        break;
    case 1:
        // The comparisons are strict: a ball with no speed along the chosen axis does not sound
        // the trigger.
        play = v.z < 0.0f;
        break;
    case 2:
        play = v.z > 0.0f;
        break;
    case 3:
        play = v.y < 0.0f;
        break;
    case 4:
        play = v.y > 0.0f;
        break;
    case 5:
        play = v.x < 0.0f;
        break;
    case 6:
        play = v.x > 0.0f;
        break;
    default:
        // A direction outside 0 to 6 leaves the trigger mute.
        play = false;
        break;
    }
    if (play) {
        TableSound_PlayImpact(&mSound, 100.0f);
        mCooldown = pb_scenery::kSoundTriggerCooldownMs;
    }
    return 1;
}

int CPBSoundTrigger::ContactCallback(void* object, void* contact) {
    if (!object) return 1;
    return static_cast<CPBSoundTrigger*>(static_cast<CPBTableObject*>(object))
        ->OnBallContact(static_cast<const ContactRecord*>(contact));
}

int CPBSoundTrigger::Update() {
    CPBTableObject::Update();
    if (mCooldown >= 1) {
        mCooldown -= gFrameTimeMs;
        // Clamped so the cooldown rests at exactly 0. With 16 ms frames, 1000 falls to 8 after 62
        // Updates and the 63rd would give -8.
        if (mCooldown < 0) mCooldown = 0;
    }
    return 1;
}
