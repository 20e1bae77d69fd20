/*
 * Implements a ball-carrying wheel, a spinning car and a hole as callback sets given to
 * ReelToys_Install. The drive hook counts pulses between updates; WheelUpdate turns the count into
 * a speed, moves the angle, reports the switches, carries or throws the caught balls and then
 * works out which pocket faces the entry. WheelCatch fills that pocket, called for the wheel
 * itself or for the separate entry object, which finds the wheel through gNorrvassetWheel. The car
 * takes its motor flag from the solenoid callback and spins in its update, while the hole leaves
 * its motion to HoleSwirl and adds sounds.
 */
#include "tables/wpc/NorrvassetToys.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "emu/core/EmuSwitches.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/HoleSwirl.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <algorithm>
#include <cmath>

CPBUnique* gNorrvassetWheel = nullptr;

namespace norrvasset_toys {

constexpr int kOptoSwitch = 66, kPocketSwitch = 63;
constexpr RSID kWheelSound = RomRsid(0x137B, 7); // + 1 slow loop, + 2 fast loop; itself the throw
constexpr RSID kCarLoop = RomRsid(0x137B, 0), kCarStop = RomRsid(0x137B, 1);
constexpr RSID kHoleCatch = RomRsid(0x137B, 0xC), kHoleRefuse = RomRsid(0x137B, 0xD);
constexpr CVector3 kExit = {-523, 2366, 374};
constexpr float kThrowSpeed = 80.0f;
constexpr float kCatchBelow = 400.0f;
constexpr float kRadians = 0.017453292f;

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

void PlayOnce(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

// The multiple of 90 (as a position 1 to 4, 4 for 0 and 360) that the angle crossed since prev.
int Crossed(float prev, float angle) {
    // After a wrap prev is the larger angle: 350 to 20 gives 4. Otherwise the highest multiple
    // passed wins: 80 to 200 passes 90 and 180 and gives 2.
    if (prev > 270.0f && angle < 90.0f) return 4;
    for (int k = 3; k >= 1; --k)
        if (prev < 90.0f * float(k) && angle >= 90.0f * float(k)) return k;
    return 0;
}

// The quarters are centred on the multiples of 90, so pocket 0 covers 315 up to 360 as well as 0
// up to 45.
int FacingEntry(float angle) {
    if (angle >= 45.0f && angle < 135.0f) return 1;
    if (angle >= 135.0f && angle < 225.0f) return 2;
    if (angle >= 225.0f && angle < 315.0f) return 3;
    return 0;
}

// The actor turns by minus the angle; Ride uses the same sign, or the balls would go round against
// the wheel.
void Turn(NorrvassetWheelState* s) {
    if (s->actor) PBActor_TurnTo(s->actor, {s->restRot.x, s->restRot.y, s->restRot.z - s->angle});
}

// prevAngle is cleared together with angle so that the jump to 0 is not taken for a crossing. The
// switch report comes last because it reads both the angle and the emptied pockets.
void Rest(NorrvassetWheelState* s) {
    s->drive = 0;
    s->angle = s->prevAngle = s->speed = 0.0f;
    Turn(s);
    for (CPBBall*& b : s->ball) b = nullptr;
    s->entryPocket = s->exitPocket = s->soundLevel = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    NorrvassetWheel_UpdateSwitches(s);
}

int WheelCreate(CPBUnique* toy) {
    NorrvassetWheelState* s = PBUnique_MakeState<NorrvassetWheelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->maxSpeed = toy->params[2];
    s->optoWindow = toy->params[3];
    s->pocketTolerance = toy->params[4];
    s->ejectDir = {toy->params[5], toy->params[6], toy->params[7]};
    gNorrvassetWheel = toy;
    // Must be read before Rest, which turns the actor relative to it.
    s->restRot = PBActor_Rotation(s->actor);
    s->centre = PBActor_Position(s->actor);
    s->drainOnExit = 0;
    Rest(s);
    return 1;
}

int WheelDestroy(CPBUnique* toy) {
    // If another wheel has registered since, its pointer stays, so the hook and the entry object
    // go on reaching it.
    if (gNorrvassetWheel == toy) gNorrvassetWheel = nullptr;
    return FreeUniqueState(toy);
}

// Empties the pocket, then either drains the ball or puts it at the fixed exit point with ejectDir
// scaled by the wheel's speed, so a faster wheel throws harder. The switches were already reported
// in this update, so the empty pocket shows at the next report.
void Throw(CPBUnique* toy, NorrvassetWheelState* s, int k) {
    CPBBall* b = s->ball[k];
    s->ball[k] = nullptr;
    if (s->drainOnExit) {
        if (CPBTable* table = TableOf(toy)) table->OnBallDrained(b);
        b->Deactivate();
        return;
    }
    const CVector3 v = {s->ejectDir.x * s->speed, s->ejectDir.y * s->speed, s->ejectDir.z * s->speed};
    if (b->mState != kPBBallInPlay) b->SetHeld(0);
    b->SetPosition(kExit.x, kExit.y, kExit.z);
    PBBall_SetAllVelocities(b, v);
    PlayOnce(kWheelSound);
}

// Rotates the offset stored at the catch by the turn since then, not the ball's last position, so
// rounding errors do not add up. Caught at 10 with the wheel now at 100, the turn is -90 degrees
// and an offset of (50, 0) becomes (0, -50).
void Ride(NorrvassetWheelState* s, int k) {
    const float a = (s->catchAngle[k] - s->angle) * kRadians, c = std::cos(a), n = std::sin(a);
    const CVector3& o = s->pocketOffset[k];
    s->ball[k]->SetPosition(s->centre.x + o.x * c - o.y * n, s->centre.y + o.x * n + o.y * c,
                            s->centre.z + o.z);
    PBBall_SetAllVelocities(s->ball[k], {});
}

int WheelUpdate(CPBUnique* toy) {
    NorrvassetWheelState* s = PBUnique_State<NorrvassetWheelState>(toy);
    if (!s) return 1;
    if (s->drive > 0) {
        // Sixteen pulses are full speed. With a maxSpeed of 100, 13 pulses give 81.25, enough for
        // a throw, while 12 give 75 and the balls ride on.
        s->drive = std::min(s->drive, 16);
        s->speed = float(s->drive) * 0.0625f * s->maxSpeed;
        const int level = s->drive >= 15 ? 2 : 1;
        // A loop is started when the level changes, so a steady speed makes no new call.
        if (level != s->soundLevel) {
            s->soundLevel = level;
            if (CSoundManager* sounds = Sounds())
                sounds->PlayEffectVoice(kWheelSound + RSID(level), -1, nullptr);
        }
    } else if (s->soundLevel != 0) {
        s->soundLevel = 0;
        if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    }
    if (s->speed > 0.0f) {
        // Without pulses the wheel stops at once. This pass adds 0 to the angle but still reports
        // the switches, so a crossing from the step before is cleared and the resting position is
        // left.
        if (s->drive == 0) s->speed = 0.0f;
        s->speed = std::min(s->speed, s->maxSpeed);
        s->angle += s->speed;
        if (s->angle >= 360.0f) s->angle -= 360.0f;
        Turn(s);
        NorrvassetWheel_UpdateSwitches(s);
        for (int k = 0; k < 4; ++k) {
            if (!s->ball[k]) continue;
            // exitPocket dates from the end of the previous update: with the wheel at 100 it is
            // pocket 0, and the step of 80 to 180 throws that one.
            if (s->speed >= kThrowSpeed && k == s->exitPocket)
                Throw(toy, s, k);
            else
                Ride(s, k);
        }
    }
    s->entryPocket = FacingEntry(s->angle);
    s->exitPocket = s->entryPocket == 0 ? 3 : s->entryPocket - 1;
    // Cleared after the tests above have used it; later pulses belong to the next update.
    s->drive = 0;
    return 1;
}

// Returns 0 only when the pocket at the entry is full; no ball, or one at a height of 400 or more,
// gives 1 without a catch. Offset and angle are stored together because Ride needs both.
int WheelCatch(CPBUnique* toy, ContactRecord* contact) {
    NorrvassetWheelState* s = PBUnique_State<NorrvassetWheelState>(toy);
    if (!s || s->entryPocket < 0 || s->entryPocket > 3) return 1;
    if (s->ball[s->entryPocket]) return 0;
    CPBBall* b = contact ? Contact_Ball(*contact) : nullptr;
    if (!b) return 1;
    const CVector3 at = PBActor_Position(b->BallActor());
    if (!(at.z < kCatchBelow)) return 1;
    const int k = s->entryPocket;
    s->ball[k] = b;
    b->SetHeld(1);
    s->pocketOffset[k] = {at.x - s->centre.x, at.y - s->centre.y, at.z - s->centre.z};
    s->catchAngle[k] = s->angle;
    PBBall_SetAllVelocities(b, {});
    return 1;
}

int WheelReset(CPBUnique* toy, int kind) {
    NorrvassetWheelState* s = PBUnique_State<NorrvassetWheelState>(toy);
    if (!s) return 1;
    // Kind 4 just sets the mark: balls stay in their pockets until the wheel is fast enough to
    // throw them. Other kinds clear it, and 1, 2 and 5 also put the wheel at rest.
    if (kind == 4) {
        s->drainOnExit = 1;
        return 1;
    }
    s->drainOnExit = 0;
    if (kind == 1 || kind == 2 || kind == 5) Rest(s);
    return 1;
}

int EntryContact(CPBUnique*, ContactRecord* contact) {
    if (gNorrvassetWheel) WheelCatch(gNorrvassetWheel, contact);
    return 1;
}

// ---- Race car ----

void CarRest(NorrvassetCarState* s) {
    s->angle = s->speed = 0.0f;
    s->soundOn = s->motorOn = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopAmbient();
    if (s->actor) PBActor_TurnTo(s->actor, s->restRot);
}

int CarCreate(CPBUnique* toy) {
    NorrvassetCarState* s = PBUnique_MakeState<NorrvassetCarState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->driveSpeed = toy->params[0];
    s->decay = toy->params[1];
    s->restRot = PBActor_Rotation(s->actor);
    CarRest(s);
    return 1;
}

int CarSolenoid(CPBUnique* toy, int state, int) {
    NorrvassetCarState* s = PBUnique_State<NorrvassetCarState>(toy);
    if (!s) return 1;
    CSoundManager* sounds = Sounds();
    if (state == 1) {
        s->motorOn = 1;
        // soundOn keeps a repeated state from starting the loop again or playing the stop sound
        // twice.
        if (!s->soundOn) {
            s->soundOn = 1;
            if (sounds) sounds->PlayAmbient(kCarLoop, -1, nullptr);
        }
    } else {
        s->motorOn = 0;
        if (s->soundOn) {
            s->soundOn = 0;
            if (sounds) sounds->StopAmbient();
            PlayOnce(kCarStop);
        }
    }
    return 1;
}

int CarUpdate(CPBUnique* toy) {
    NorrvassetCarState* s = PBUnique_State<NorrvassetCarState>(toy);
    if (!s) return 1;
    // The speed is renewed while the motor is on, so the decay matters once it goes off. From 10
    // with a decay of 0.9, the speed drops under 0.05 after 51 updates and is cut to 0.
    if (s->motorOn) s->speed = s->driveSpeed;
    if (s->speed > 0.0f) {
        s->angle += s->speed;
        s->speed *= s->decay;
        if (s->speed < 0.05f) s->speed = 0.0f;
        if (s->angle >= 360.0f) s->angle -= 360.0f;
        if (s->actor) PBActor_TurnTo(s->actor, {s->restRot.x, s->restRot.y, s->restRot.z + s->angle});
    }
    return 1;
}

int CarReset(CPBUnique* toy, int kind) {
    if (NorrvassetCarState* s = PBUnique_State<NorrvassetCarState>(toy); s && ReelToys_ResetKind(kind))
        CarRest(s);
    return 1;
}

// ---- Hole ----

int HoleContact(CPBUnique* toy, ContactRecord* contact) {
    const int caught = HoleSwirl_ContactHalf(toy, contact);
    // A negative result plays nothing, 0 the refusal and a positive one the catch.
    if (caught >= 0) PlayOnce(caught ? kHoleCatch : kHoleRefuse);
    return 1;
}

} // namespace norrvasset_toys

void NorrvassetWheel_UpdateSwitches(NorrvassetWheelState* s) {
    using namespace norrvasset_toys;
    const float a = s->angle;
    const int crossed = Crossed(s->prevAngle, a);
    // A fast wheel can jump over a whole window in one update, so a crossed multiple of 90 also
    // counts as open.
    bool optoOpen = crossed != 0;
    for (int k = 0; k < 4; ++k)
        if (a >= 90.0f * float(k) && a <= 90.0f * float(k) + s->optoWindow) optoOpen = true;
    Emu_SetSwitch(kOptoSwitch, optoOpen ? 0 : 1);
    int p = 0;
    const float t = s->pocketTolerance;
    if (a <= t || a >= 360.0f - t) p = 4;
    for (int k = 1; k <= 3; ++k)
        if (std::fabs(a - 90.0f * float(k)) <= t) p = k;
    // Position p stands for pocket p - 1, the one at the exit: at 90 that is pocket 0, while
    // pocket 1 faces the entry. Switch 63 goes to 0 only for an empty pocket there; with a ball,
    // or between pockets, it is 1.
    if (p == 0) p = crossed;
    Emu_SetSwitch(kPocketSwitch, p == 0 || s->ball[p - 1] ? 1 : 0);
    s->prevAngle = a;
}

void NorrvassetWheelDriveHook(int value) {
    if (!(value & 1) || !gNorrvassetWheel) return;
    if (NorrvassetWheelState* s = PBUnique_State<NorrvassetWheelState>(gNorrvassetWheel)) ++s->drive;
}

// The solenoid callback does nothing because the drive comes through NorrvassetWheelDriveHook,
// which counts the single writes.
int NorrvassetTurboWheelSet(CPBUnique* toy) {
    using namespace norrvasset_toys;
    return ReelToys_Install(toy, {.create = WheelCreate,
                                  .update = WheelUpdate,
                                  .contact = WheelCatch,
                                  .solenoid = [](CPBUnique*, int, int) { return 1; },
                                  .reset = WheelReset,
                                  .destroy = WheelDestroy});
}

int NorrvassetRaceCarSet(CPBUnique* toy) {
    using namespace norrvasset_toys;
    return ReelToys_Install(toy, {.create = CarCreate,
                                  .update = CarUpdate,
                                  .contact = [](CPBUnique*, ContactRecord*) { return 1; },
                                  .solenoid = CarSolenoid,
                                  .reset = CarReset});
}

int NorrvassetTurboWheelColSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = norrvasset_toys::EntryContact});
}

int NorrvassetHoleSet(CPBUnique* toy) {
    using namespace norrvasset_toys;
    return ReelToys_Install(toy, {.create = HoleSwirl_OnCreateHalf,
                                  .update = HoleSwirl_OnUpdate,
                                  .contact = HoleContact,
                                  .reset = HoleSwirl_OnReset});
}
