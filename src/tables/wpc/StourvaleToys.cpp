/*
 * Drives the moving and magnetic toys of the table through callbacks that the Set functions at the
 * end install. For most toys a create callback makes a state, contacts and solenoids change it,
 * and the update acts on it, turning the lamp or figure or moving the ball. The drop magnet has no
 * update and moves as soon as its solenoid changes. Lamp rubs are counted per player in
 * gStourvaleRubs, which outlives the toys' own states and is cleared by StourvaleToys_ClearRubs.
 */
#include "tables/wpc/StourvaleToys.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/RenderServices.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/BallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

StourvaleRubs gStourvaleRubs = {};

namespace stourvale_toys {

constexpr int kTableId = 11;
constexpr RSID kRubSound = 0x07DC0010, kGrabSound = 0x07DC0004, kReleaseSound = 0x07DC0005;
constexpr RSID kFigureLit = 0x07D3009C, kFigureUnlit = 0x07D3009D;
constexpr int kRubSwitches[2] = {56, 57};
constexpr int kRubPulseMs = 30, kRubsForGoal = 60, kRubGoal = 6;
constexpr float kSpinFromHit = 0.125f, kSpinDecay = 0.99f, kSpinBrake = 0.2f;
// With a rest tilt of 0, a hit tilts the figure to 10 degrees and it is back after 20 updates of
// 0.5.
constexpr float kFigureKick = 10.0f, kFigureReturn = 0.5f;
constexpr int kFigureFlasher = 27;
constexpr int kFigurePulseMs = 100;
constexpr float kDroppedHeight = -1000.0f;
// Counted in updates of magnet A, while the candidate time below is in milliseconds.
constexpr int kJitterUpdates = 15;
constexpr int32_t kCandidateMs = 1000;
constexpr float kThrowSpeed = 10.0f;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy->mTable ? toy->mTable : gCurrentTable;
}

void PlaySound(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

float Length(const CVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// ---- Spinning lamp ----

int LampCreate(CPBUnique* toy) {
    return PBUnique_MakeState<StourvaleLampState>(toy) ? 1 : 0;
}

// Stops the spin but leaves the lamp at the angle it has reached.
int LampStop(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<StourvaleLampState>(toy)) s->spin = 0.0f;
    return 1;
}

// Turns a hit into spin. The ball's speed along the contact normal is crossed with the unit vector
// from the lamp's centre to the contact point, so a hit straight at the centre gives none. With r
// = (1, 0, 0) and vn = (0, 8, 0), c.z is 8 and the spin changes by -1, which StourvaleLamp_Turn
// makes a turn of +1 degree an update.
int LampContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<StourvaleLampState>(toy);
    if (!s || !contact) return 1;
    const CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3 p = PBActor_Position(toy->GetActor());
    const CVector3 v = ball->GetVelocity();
    const CVector3& n = Contact_Normal(*contact);
    const float dot = n.x * v.x + n.y * v.y + n.z * v.z;
    const CVector3 vn = {dot * n.x, dot * n.y, dot * n.z};
    const CVector3& at = Contact_Point(*contact);
    CVector3 r = {at.x - p.x, at.y - p.y, at.z - p.z};
    const float length = Length(r);
    // Scaling to unit length makes the spin independent of how far out the hit lands. A contact
    // exactly at the centre leaves r at zero and adds no spin, instead of dividing by zero.
    if (length > 0.0f) r = {r.x / length, r.y / length, r.z / length};
    const CVector3 c = {r.y * vn.z - r.z * vn.y, r.z * vn.x - r.x * vn.z, r.x * vn.y - r.y * vn.x};
    float m = Length(c);
    // The length has no sign, so the direction of the turn is taken from the z part of the cross
    // product.
    if (c.z < 0.0f) m = -m;
    s->spin -= kSpinFromHit * m;
    return 1;
}

int LampUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<StourvaleLampState>(toy);
    if (!s || s->spin == 0.0f) return 1;
    CVector3 rotation = PBActor_Rotation(toy->GetActor());
    // The call also slows s->spin, and gives the rubs for the points passed on the way.
    rotation.z = StourvaleLamp_Turn(rotation.z, &s->spin);
    PBActor_TurnTo(toy->GetActor(), rotation);
    return 1;
}

// ---- Figure ----

int FigureCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<StourvaleFigureState>(toy);
    if (!s) return 0;
    s->restTilt = PBActor_Rotation(toy->GetActor()).x;
    s->lit = kFigureLit;
    s->unlit = kFigureUnlit;
    // Neither lit nor unlit, so the first update sees a change and shows the right texture.
    s->flasher = -1;
    return 1;
}

// Any contact counts, whether or not a ball made it. A hit during the way back starts again from
// the full tilt.
int FigureContact(CPBUnique* toy, ContactRecord*) {
    auto* s = PBUnique_State<StourvaleFigureState>(toy);
    if (!s) return 1;
    s->tilt = kFigureKick;
    toy->SetSwitch(kFigurePulseMs);
    return 1;
}

int FigureUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<StourvaleFigureState>(toy);
    if (!s) return 1;
    if (s->tilt > 0.0f) {
        s->tilt = std::max(s->tilt - kFigureReturn, s->restTilt);
        CVector3 rotation = PBActor_Rotation(toy->GetActor());
        rotation.x = s->tilt;
        PBActor_TurnTo(toy->GetActor(), rotation);
    }
    const int lit = Emu_GetSolenoid(kFigureFlasher) ? 1 : 0;
    // The texture is set only when the flasher changes, not on every update.
    if (lit != s->flasher) {
        s->flasher = lit;
        ToyModel_ShowTexture(toy->mModel, 0, lit ? s->lit : s->unlit);
    }
    return 1;
}

int FigureReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<StourvaleFigureState>(toy)) {
        s->tilt = 0.0f;
        // Makes the next update show the texture again, whatever the flasher's state was.
        s->flasher = -1;
    }
    return 1;
}

// ---- Drop magnet ----

int DropCreate(CPBUnique* toy) {
    // The rest heights are read here, before the solenoid can move anything, since they are what
    // DropSolenoid returns to. The partner may be missing; the toy then moves alone.
    auto* s = PBUnique_MakeState<StourvaleDropMagnetState>(toy);
    if (!s) return 0;
    const CPBTable* table = TableOf(toy);
    s->partner = table ? table->FindObject("MagnetA") : nullptr;
    s->restHeight = PBActor_Position(toy->GetActor()).z;
    if (s->partner) s->partnerRestHeight = PBActor_Position(s->partner->GetActor()).z;
    return 1;
}

// State 1 sinks both magnets to a height of -1000, and state 0 puts each back at its own rest
// height. Other states are ignored.
int DropSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<StourvaleDropMagnetState>(toy);
    if (!s || (state != 0 && state != 1)) return 1;
    CActor* partner = s->partner ? s->partner->GetActor() : nullptr;
    PBActor_PlaceZ(toy->GetActor(), state ? kDroppedHeight : s->restHeight);
    if (partner) PBActor_PlaceZ(partner, state ? kDroppedHeight : s->partnerRestHeight);
    return 1;
}

int DropReset(CPBUnique* toy, int) {
    return DropSolenoid(toy, 0, 0);
}

// ---- Magnet A ----

int MagnetACreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<StourvaleMagnetAState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->mode = p[0] != 0.0f ? 1 : 0;
    s->minSpeed = p[1];
    s->maxSpeed = p[2];
    s->damping = p[3];
    s->pull = p[4];
    // Written as a negation so that a value that is not a number is reported too. MagnetAUpdate
    // divides by the top speed and makes the same test before it pulls.
    if (!(s->maxSpeed > 0.0f))
        DebugLog("CPBStourvaleMagnetA: top speed %g is not above 0; the magnet pulls nothing\n", double(s->maxSpeed));
    return 1;
}

// Remembers the ball for the next update only; a contact without a ball leaves an earlier one in
// place.
int MagnetAContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<StourvaleMagnetAState>(toy);
    if (s && contact)
        if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int MagnetASolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<StourvaleMagnetAState>(toy);
    if (!s) return 1;
    if (state == 1) {
        s->on = 1;
        return 1;
    }
    // Only a change from on to off starts the jitter; a repeated off does not renew it. Since the
    // pull needs the magnet on, the jitter shows only if the solenoid comes on again before the
    // timer runs out.
    if (s->on == 1) {
        s->releaseTimer = kJitterUpdates;
        s->jitter = 1;
    }
    s->on = 0;
    return 1;
}

int MagnetAReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<StourvaleMagnetAState>(toy)) {
        s->ball = nullptr;
        s->on = s->releaseTimer = s->jitter = 0;
    }
    return 1;
}

// Pulls the ball that touched the magnet since the last update. The pull is added to the velocity
// first, and the result is then slowed in one of two ways depending on the mode.
int MagnetAUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<StourvaleMagnetAState>(toy);
    if (!s) return 1;
    if (s->releaseTimer > 0 && --s->releaseTimer == 0) s->jitter = 0;
    if (s->ball && s->on == 1 && s->maxSpeed > 0.0f) {
        const CVector3 v = s->ball->GetVelocity();
        CVector3 m = PBActor_Position(toy->GetActor());
        const CVector3 b = s->ball->GetPosition();
        // Shifts the pull's centre sideways: a random value of 0 gives -8 and one of 32767 gives
        // +8.
        if (s->jitter) m.x += float(RandomNext()) * 16.0f / 32767.0f - 8.0f;
        const CVector3 d = {m.x - b.x, m.y - b.y, m.z - b.z};
        float length = Length(d);
        // A ball exactly at the centre would divide by zero. Its distance vector is zero as well,
        // so the pull then adds nothing.
        if (length == 0.0f) length = 0.00001f;
        // The pull weakens with distance: a strength of 100 at a distance of 20 adds a speed of 5
        // towards the magnet.
        const float pull = s->pull / length;
        CVector3 w = {v.x + d.x / length * pull, v.y + d.y / length * pull, v.z + d.z / length * pull};
        if (s->mode == 0) {
            // Each axis is slowed by its own speed: with a top speed of 40, a part of 10 becomes
            // 7.5 and a part of 40 becomes 0.
            for (float* c : {&w.x, &w.y, &w.z}) *c *= 1.0f - std::fabs(*c) / s->maxSpeed;
        } else {
            // One factor for all axes, taken from the speed before the pull. With a top speed of
            // 40, a minimum of 10 and a damping of 0.9, a resting ball counts as moving at 10 and
            // gets (1 - 0.25) * 0.9 = 0.675.
            const float f = (1.0f - std::max(Length(v), s->minSpeed) / s->maxSpeed) * s->damping;
            w = {w.x * f, w.y * f, w.z * f};
        }
        s->ball->SetVelocity(w);
    }
    // Forgotten after every update, so a ball is pulled only as long as it keeps touching the
    // magnet.
    s->ball = nullptr;
    return 1;
}

// ---- Magnet C ----

// A held ball back in play with its collision.
void Release(CPBBall* ball) {
    // Undoes the two things MagnetCUpdate does to a held ball; both are needed before it can roll
    // and collide again.
    PBActor_SetVolumeEnabled(ball->BallActor(), 1);
    ball->mState = kPBBallInPlay;
}

int MagnetCCreate(CPBUnique* toy) {
    return PBUnique_MakeState<StourvaleMagnetCState>(toy) ? 1 : 0;
}

// Nothing caught and nothing held any more; a ball it held goes back into play (else it would
// stay without collision, and the next ball would be pulled from anywhere).
int MagnetCClear(CPBUnique* toy, int) {
    auto* s = PBUnique_State<StourvaleMagnetCState>(toy);
    if (!s) return 1;
    // A ball that something else has already put back in play is left as it is.
    if (s->holding && s->ball && s->ball->mState != kPBBallInPlay) Release(s->ball);
    s->ball = nullptr;
    s->timer = s->holding = 0;
    return 1;
}

int MagnetCContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<StourvaleMagnetCState>(toy);
    // The first ball to touch is the candidate, and others are ignored until it is thrown or
    // forgotten. Further contacts of the same ball do not renew its time.
    if (!s || !contact || s->ball) return 1;
    if (CPBBall* ball = Contact_Ball(*contact)) {
        s->timer = kCandidateMs;
        s->ball = ball;
    }
    return 1;
}

int MagnetCSolenoid(CPBUnique* toy, int state, int) {
    if (auto* s = PBUnique_State<StourvaleMagnetCState>(toy)) s->on = state == 1 ? 1 : 0;
    return 1;
}

// Handles the one remembered ball in three cases: held while the solenoid is on, thrown once it
// goes off, or forgotten if it was never held and its time runs out.
int MagnetCUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<StourvaleMagnetCState>(toy);
    if (!s || !s->ball) return 1;
    CPBBall* ball = s->ball;
    const CVector3 m = PBActor_Position(toy->GetActor());
    if (s->on) {
        PBActor_SetVolumeEnabled(ball->BallActor(), 0);
        ball->mState = kPBBallCaptive;
        ball->SilenceRollSound();
        // Done on every update while the solenoid is on, so the ball stays fixed at the magnet
        // with no speed.
        ball->SetPosition(m.x, m.y, m.z);
        ball->SetVelocity(CVector3{});
        // The rest of the hold repeats on each update, but the sound belongs to the moment of the
        // grab.
        if (!s->holding) {
            PlaySound(kGrabSound);
            s->holding = 1;
        }
    } else if (s->holding) {
        if (ball->mState != kPBBallInPlay) Release(ball);
        // The ball leaves from the magnet's own position along the x axis at speed 10. Clearing
        // s->ball afterwards lets the next contact be taken.
        ball->SetVelocity(CVector3{kThrowSpeed, 0.0f, 0.0f});
        ball->SetPosition(m.x, m.y, m.z);
        s->ball = nullptr;
        s->holding = 0;
        PlaySound(kReleaseSound);
        s->timer = 0;
    } else if (s->timer > 0) {
        // A candidate has 1000 ms for the solenoid to come on. At 16 ms a frame, 8 ms are left
        // after 62 updates and the 63rd forgets the ball; without this a ball long gone would be
        // pulled back from wherever it was.
        s->timer -= gFrameTimeMs;
        if (s->timer < 1) {
            s->timer = 0;
            s->ball = nullptr;
        }
    }
    return 1;
}

} // namespace stourvale_toys

void StourvaleToys_ClearRubs() {
    // Starts at 1, so the count in slot 0 is kept.
    for (size_t p = 1; p < gStourvaleRubs.count.size(); ++p) gStourvaleRubs.count[p] = 0;
}

void StourvaleLamp_Rub(int side) {
    using namespace stourvale_toys;
    // Side 0 pulses switch 56 and any other side switch 57. The switch and the sound come before
    // the player check, so the machine gets the rub even when it is not counted.
    Emu_PulseSwitch(kRubSwitches[side ? 1 : 0], kRubPulseMs);
    PlaySound(kRubSound);
    // A player number outside 0..4 counts nowhere.
    const int player = EMUIO.CurrentPlayer;
    if (player < 0 || player >= int(gStourvaleRubs.count.size())) return;
    // Equality gives the goal on the 60th rub alone; later rubs go on counting but do not give it
    // again until the count has been cleared.
    if (++gStourvaleRubs.count[size_t(player)] == kRubsForGoal)
        if (CPBTable* table = gCurrentTable) table->CompleteGoal(kTableId, kRubGoal);
}

// Turns the lamp by one update, slows the spin and gives a rub for each marked angle passed: 90
// and 270 when the angle rises (negative spin), 180 and 0 when it falls (positive spin).
float StourvaleLamp_Turn(float angle, float* spin) {
    using namespace stourvale_toys;
    const float old = angle;
    // Kept unwrapped for the crossing tests. From 3 degrees with a spin of 5 it is -2, which
    // passes 0 and gives a rub, while the wrapped 358 would hide the crossing.
    const float raw = old - *spin;
    float turned = raw;
    while (turned < 0.0f) turned += 360.0f;
    while (turned >= 360.0f) turned -= 360.0f;
    *spin *= kSpinDecay;
    // The brake follows the frame time, while the decay above is a fixed factor for each call.
    const float brake = Scene_FrameTimeScale() * kSpinBrake;
    if (*spin > 0.0f) {
        *spin -= brake;
        // The brake may stop the lamp but not turn it the other way. The call that stops it
        // returns before the crossing tests, so it gives no rub.
        if (*spin < 0.0f) {
            *spin = 0.0f;
            return turned;
        }
    } else if (*spin < 0.0f) {
        *spin += brake;
        if (*spin > 0.0f) {
            *spin = 0.0f;
            return turned;
        }
        // From 88 degrees with a spin of -5 the lamp reaches 93 and rubs once at 90.
        if (old < 90.0f && raw >= 90.0f) StourvaleLamp_Rub(1);
        if (old < 270.0f && raw >= 270.0f) StourvaleLamp_Rub(1);
    }
    if (*spin > 0.0f) {
        if (old > 180.0f && raw <= 180.0f) StourvaleLamp_Rub(0);
        // Strict on the old angle and inclusive on the new one, so a lamp that lands exactly on 0
        // rubs now and not again when it moves on.
        if (old > 0.0f && raw <= 0.0f) StourvaleLamp_Rub(0);
    }
    return turned;
}

int StourvaleLampSet(CPBUnique* toy) {
    using namespace stourvale_toys;
    return ReelToys_Install(toy, {.create = LampCreate,
                                  .update = LampUpdate,
                                  .contact = LampContact,
                                  .reset = LampStop});
}

int StourvaleZalemburgSet(CPBUnique* toy) {
    using namespace stourvale_toys;
    return ReelToys_Install(toy, {.create = FigureCreate,
                                  .update = FigureUpdate,
                                  .contact = FigureContact,
                                  .reset = FigureReset});
}

int StourvaleDropMagnetSet(CPBUnique* toy) {
    using namespace stourvale_toys;
    // No update or contact is installed; the toy moves only on its solenoid and on a reset.
    return ReelToys_Install(toy, {.create = DropCreate, .solenoid = DropSolenoid, .reset = DropReset});
}

int StourvaleMagnetASet(CPBUnique* toy) {
    using namespace stourvale_toys;
    return ReelToys_Install(toy, {.create = MagnetACreate,
                                  .update = MagnetAUpdate,
                                  .contact = MagnetAContact,
                                  .solenoid = MagnetASolenoid,
                                  .reset = MagnetAReset});
}

int StourvaleRingMagnetSet(CPBUnique* toy) {
    // Has no state or callbacks of its own here, but the table's toy list still needs a function
    // for this name.
    return ReelToys_Inert(toy);
}

int StourvaleMagnetCSet(CPBUnique* toy) {
    using namespace stourvale_toys;
    // The reset must be the clearing function, since a held ball has to get its collision back.
    return ReelToys_Install(toy, {.create = MagnetCCreate,
                                  .update = MagnetCUpdate,
                                  .contact = MagnetCContact,
                                  .solenoid = MagnetCSolenoid,
                                  .reset = MagnetCClear});
}
