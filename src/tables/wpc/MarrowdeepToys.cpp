/*
 * Runs three table toys through callbacks that share a state object per toy: a motor-driven wheel
 * that steers balls, a backglass wheel that coasts down, and a sound trigger with a hold-off. The
 * create callbacks read the toy's parameters into the state. Solenoid and contact callbacks of the
 * wheels just note what happened; the update callbacks then do the turning, steering and sound.
 * The Set functions at the end install the callbacks.
 */
#include "tables/wpc/MarrowdeepToys.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/SoundTriggers.h"

namespace marrowdeep_toys {

constexpr float kDegreesPerMs = 0.0654f;
constexpr int kOffUpdates = 100;
constexpr int kRestoreUpdates = 5;
constexpr RSID kWheelSound = RomRsid(0x1236, 6);
constexpr RSID kBackglassSound = RomRsid(0x1236, 0);
constexpr int kBackglassOffUpdates = 5;
constexpr float kCoastStep = 0.1f;
constexpr int32_t kTriggerHoldMs = 3000;
constexpr float kImpactSpeed = 100.0f;

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// ---- Playfield wheel ----

void Steer(CPBUnique* toy, const CVector3& gravity) {
    toy->mPhysics.gravity = gravity;
    toy->mPhysics.gravitySet = 1;
}

// Parameter 0 silences the wheel, parameter 1 turns steering on and parameter 2 scales the high
// vector: 2 would give {0, -8.82, -109.65}. A failed allocation returns 0.
int WheelCreate(CPBUnique* toy) {
    MarrowdeepWheelState* s = PBUnique_MakeState<MarrowdeepWheelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->position = PBActor_Position(s->actor);
    s->vectorLow = kMarrowdeepWheelGravity;
    const float f = toy->params[2];
    s->vectorHigh = {s->vectorLow.x * f, s->vectorLow.y * f, s->vectorLow.z * f};
    s->steer = int32_t(toy->params[1]);
    s->silent = int32_t(toy->params[0]);
    if (s->steer) Steer(toy, s->vectorLow);
    return 1;
}

// Switching off does not stop the wheel at once; it starts a count of 100 updates that WheelUpdate
// runs down.
int WheelSolenoid(CPBUnique* toy, int state, int) {
    MarrowdeepWheelState* s = PBUnique_State<MarrowdeepWheelState>(toy);
    if (!s) return 1;
    if (state == 1) s->running = 1;
    if (state == 0) s->offFrames = kOffUpdates;
    return 1;
}

// Keeps the last ball that touched the wheel until the next update. Contacts without a ball leave
// the noted one in place.
int WheelTouch(CPBUnique* toy, ContactRecord* contact) {
    MarrowdeepWheelState* s = PBUnique_State<MarrowdeepWheelState>(toy);
    if (s && contact)
        if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int WheelUpdate(CPBUnique* toy) {
    MarrowdeepWheelState* s = PBUnique_State<MarrowdeepWheelState>(toy);
    if (!s) return 1;
    if (s->running) {
        CVector3 r = PBActor_Rotation(s->actor);
        r.y += kDegreesPerMs * float(gFrameTimeMs);
        // One subtraction is enough as long as a frame is shorter than a full turn.
        if (r.y > 360.0f) r.y -= 360.0f;
        PBActor_TurnTo(s->actor, r);
        PBActor_RefreshVolume(s->actor);
    }
    if (s->offFrames > 0 && --s->offFrames == 0) s->running = 0;
    if (s->steer) {
        if (!s->ball) {
            // The definition's physics are read after the toy is made: without a ball to steer,
            // the low vector is kept.
            if (s->restoreFrames == 0 || --s->restoreFrames == 0) Steer(toy, s->vectorLow);
        } else {
            // A ball at or below the wheel's creation height in y gets the low vector, one above
            // it the scaled one. The ball is then forgotten, so a new contact is needed to steer
            // again.
            Steer(toy, s->ball->GetPosition().y <= s->position.y ? s->vectorLow : s->vectorHigh);
            s->ball = nullptr;
            s->restoreFrames = kRestoreUpdates;
        }
    }
    // Sound calls are made just on a change of running, so the ambient sound is not started again
    // on each update.
    if (!s->silent && s->running != s->wasRunning) {
        if (CSoundManager* sounds = Sounds()) {
            if (s->running)
                sounds->PlayAmbient(kWheelSound, 0, nullptr);
            else
                sounds->StopAmbient();
        }
    }
    s->wasRunning = s->running;
    return 1;
}

// Kinds that ReelToys_ResetKind does not map to 2 leave the wheel as it is.
int WheelReset(CPBUnique* toy, int kind) {
    MarrowdeepWheelState* s = PBUnique_State<MarrowdeepWheelState>(toy);
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    s->running = s->wasRunning = s->offFrames = 0;
    s->ball = nullptr;
    if (s->steer) {
        Steer(toy, s->vectorLow);
        s->restoreFrames = 0;
    }
    return 1;
}

// ---- Backglass wheel ----

void StopSound(MarrowdeepBackglassWheelState& s) {
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    s.soundOn = 0;
}

// The assignment of {} clears the whole state, so the three values set at creation are saved
// first. A new field that must outlive a reset has to be saved here too.
void Rest(MarrowdeepBackglassWheelState& s) {
    const CVector3 base = s.baseRot;
    CActor* actor = s.actor;
    const float start = s.startSpeed;
    s = {};
    s.baseRot = base;
    s.actor = actor;
    s.startSpeed = start;
    PBActor_TurnTo(s.actor, s.baseRot);
}

int BackglassCreate(CPBUnique* toy) {
    MarrowdeepBackglassWheelState* s = PBUnique_MakeState<MarrowdeepBackglassWheelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    s->startSpeed = toy->params[0];
    Rest(*s);
    return 1;
}

// A new pulse cancels a pending switch-off and brings the speed back to the start value; it does
// not add to it.
int BackglassSolenoid(CPBUnique* toy, int state, int) {
    MarrowdeepBackglassWheelState* s = PBUnique_State<MarrowdeepBackglassWheelState>(toy);
    if (!s) return 1;
    if (state == 1) {
        s->offFrames = 0;
        s->speed = s->startSpeed;
        s->driven = 1;
    } else if (state == 0) {
        s->offFrames = kBackglassOffUpdates;
    }
    return 1;
}

int BackglassUpdate(CPBUnique* toy) {
    MarrowdeepBackglassWheelState* s = PBUnique_State<MarrowdeepBackglassWheelState>(toy);
    if (!s) return 1;
    // Five updates after the coil goes off, the wheel passes from driven to coasting.
    if (s->offFrames > 0 && --s->offFrames == 0) {
        s->driven = 0;
        s->coasting = 1;
    }
    if (!s->driven && !s->coasting) {
        if (s->soundOn) StopSound(*s);
        return 1;
    }
    // The speed falls by 0.1 on each update, also while driven, and is in degrees per update. From
    // a start speed of 3 the wheel moves 2.9, 2.8 and so on, and comes to rest after about 30
    // updates and 43.5 degrees.
    s->speed -= kCoastStep;
    if (s->speed <= 0.0f) {
        s->coasting = 0;
        s->speed = 0.0f;
        if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    }
    s->angle += s->speed;
    // The turn is taken from the base rotation and the summed angle, not from the actor's current
    // rotation, so a reset returns exactly to the start.
    PBActor_TurnTo(s->actor, {s->baseRot.x, s->baseRot.y - s->angle, s->baseRot.z});
    if (!s->soundOn) {
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kBackglassSound, -1, nullptr);
        s->soundOn = 1;
    }
    return 1;
}

int BackglassReset(CPBUnique* toy, int kind) {
    MarrowdeepBackglassWheelState* s = PBUnique_State<MarrowdeepBackglassWheelState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) Rest(*s);
    return 1;
}

// ---- Sound trigger ----

int TriggerTouch(CPBUnique* toy, ContactRecord*) {
    SoundTriggerState* s = PBUnique_State<SoundTriggerState>(toy);
    if (!s || s->holdOff != 0) return 1;
    TableSound_PlayImpact(&toy->mSound, kImpactSpeed);
    s->holdOff = kTriggerHoldMs;
    return 1;
}

} // namespace marrowdeep_toys

int MarrowdeepWheelSet(CPBUnique* toy) {
    using namespace marrowdeep_toys;
    // The callbacks go by position: create, update, contact, solenoid, reset.
    return ReelToys_Install(toy, {WheelCreate, WheelUpdate, WheelTouch, WheelSolenoid, WheelReset});
}

int MarrowdeepBGWheelSet(CPBUnique* toy) {
    using namespace marrowdeep_toys;
    return ReelToys_Install(toy,
                            {BackglassCreate, BackglassUpdate, nullptr, BackglassSolenoid, BackglassReset});
}

int MarrowdeepSoundTriggerSet(CPBUnique* toy) {
    ReelToys_Install(toy, {SoundTrigger_OnCreate, SoundTrigger_OnUpdate, marrowdeep_toys::TriggerTouch});
    // Cleared after the install, so this toy has no reset callback whatever the install put there.
    toy->onReset = nullptr;
    return 1;
}
