/*
 * Runs the table's moving toys as sets of callbacks, which the functions at the end install on a
 * toy object. Create makes a state for the toy, solenoid and contact calls mostly record what
 * happened, and update acts on it. The chest takes its orders from emulated RAM instead of a
 * solenoid. It shares its position and angle with the chest magnet through gChest, so the chest
 * has to be created first. Both magnets pin and free a ball with the same Hold and Release.
 */
#include "tables/wpc/WethercoteToys.h"

#include "boards/Wpc.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "scene/RenderServices.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

namespace wethercote_toys {

constexpr RSID kChestLit = RomRsid(2728, 115), kChestUnlit = RomRsid(2728, 114);
constexpr RSID kChestStart = RomRsid(2737, 5), kChestLoop = RomRsid(2737, 6);
constexpr RSID kRingMagnetSound = RomRsid(2737, 4);
constexpr RSID kDoorCloseSound = RomRsid(2737, 0), kDoorOpenSound = RomRsid(2737, 2);
constexpr RSID kDoorHitSounds[2] = {RomRsid(151, 28), RomRsid(151, 29)};
constexpr float kChestStep = 4.5f; // degrees an update at the standard frame time
constexpr int kChestLamp = 85;
constexpr int kRingReleaseUpdates = 5;
constexpr int kDoorCloseUpdates = 5;
constexpr int kDoorOpenSolenoid = 3;

// The chest a chest magnet rides on (null while there is none).
WethercoteChestState* gChest = nullptr;

// Keeps the chest's motor sounds from starting while there is no table or no game.
bool GameRuns() {
    return gCurrentTable && gCurrentTable->mGameState != kPBGameNone;
}

// The factor scales the effects volume, and the result is cut to a whole number: a volume of 75
// with factor 0.5 plays at 37.
void PlaySound(RSID rsid, float factor = 1.0f) {
    TableSound_PlayResource(rsid, uint32_t(float(TableSound_EffectsVolume()) * factor));
}

void StopEffectVoice() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// Given to PlayEffectVoice along with the start sound, to follow it with the endless loop. It asks
// GameRuns again because the game may have ended in the meantime.
int ChestLoop(int32_t) {
    if (GameRuns())
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(kChestLoop, -1, nullptr);
    return 1;
}

// The three overloads match the contact, solenoid and reset callbacks; the type of the field being
// filled picks the right one.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}
int ReturnOne(CPBUnique*, int, int) {
    return 1;
}
int ReturnOne(CPBUnique*, int) {
    return 1;
}

// Turns an angle into its equal within one turn: 365 becomes 5, 360 becomes 0 and -4.5 becomes
// 355.5.
float Wrap360(float a) {
    while (a >= 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    return a;
}

// ---- Chest ----

// The chest's turn on the actor and the four position switches (each open while the chest
// stands within 8 degrees past its position).
void ApplyAngle(CPBUnique* toy, WethercoteChestState* s) {
    CActor* actor = toy->GetActor();
    CVector3 r = PBActor_Rotation(actor);
    // The actor turns against the chest's own angle, so a growing angle lowers the rotation about
    // z. ChestMagnetUpdate uses the same sign, and the two must stay in step.
    r.z = Wrap360(s->baseAngle - s->angle);
    PBActor_TurnTo(actor, r);
    PBActor_RefreshVolume(actor);
    const int u = int(s->angle);
    // Works on whole degrees: from 90 the switch reads 0 for 90 to 97 and 1 elsewhere. Positions
    // 1, 2, 3 and 4 therefore answer on switches 56, 55, 58 and 57.
    auto openFrom = [u](int from) { return u >= from && u <= from + 7 ? 0 : 1; };
    PBTable_SetSwitch(55, openFrom(90));
    PBTable_SetSwitch(56, openFrom(0));
    PBTable_SetSwitch(57, openFrom(270));
    PBTable_SetSwitch(58, openFrom(180));
    // Also true while the chest merely passes a position, so a move from 1 to 3 can record 2 on
    // its way. Between positions the last one stays.
    if (u == 0 || u == 90 || u == 180 || u == 270) s->position = u / 90 + 1;
}

int ChestCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<WethercoteChestState>(toy);
    if (!s) return 0;
    // Must be read before ApplyAngle, which overwrites the actor's rotation.
    s->baseAngle = PBActor_Rotation(toy->GetActor()).z;
    // Position 1 belongs to angle 0. Angle and direction are not set here, so they have to come
    // zeroed from PBUnique_MakeState.
    s->position = 1;
    ApplyAngle(toy, s);
    s->lamp = new CPBLamp();
    s->lamp->Init(0, toy->mModel, 0, kChestLit, kChestUnlit, kPBLampScripted);
    s->at = PBActor_Position(toy->GetActor());
    s->lampState = -1;
    gChest = s;
    return 1;
}

void StartMove(WethercoteChestState* s, int target) {
    if (target == s->position) {
        s->direction = 0;
        StopEffectVoice();
        return;
    }
    // Chosen by position number and not by the shorter way round: from 4 to 1 the chest turns back
    // through 3 and 2, 270 degrees, and does not go forward over 360.
    const int direction = target > s->position ? 1 : 2;
    // ChestUpdate calls this on each update of a move, so the start sound plays only when the
    // direction changes.
    if (direction != s->direction && GameRuns())
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(kChestStart, 1, ChestLoop);
    s->direction = direction;
}

// Puts the angle exactly on the stop once a step has reached or passed it. Going up to position 3,
// 178 plus 4.5 is 182.5 and becomes 180. Without this ApplyAngle could miss the whole degree and
// the position would not be recorded.
void Clamp(WethercoteChestState* s, int target) {
    s->angle = Wrap360(s->angle);
    if (target == 1) {
        // Going down to position 1, a step can cross zero: 3 minus 4.5 is -1.5, which wraps to
        // 358.5. Anything above 270 is therefore taken as past the stop.
        if (s->direction == 1 || s->angle <= 0.0f || s->angle > 270.0f) s->angle = 0.0f;
        return;
    }
    const float stop = float((target - 1) * 90);
    if ((s->direction == 2 && s->angle <= stop) || (s->direction == 1 && s->angle >= stop)) s->angle = stop;
}

int ChestUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<WethercoteChestState>(toy);
    if (!s) return 1;
    const uint8_t a = WpcAddressSpace[kWethercoteChestRequestA], b = WpcAddressSpace[kWethercoteChestRequestB],
                  c = WpcAddressSpace[kWethercoteChestRequestC];
    // A reference into the emulated RAM, so the assignment below changes the byte the ROM itself
    // reads.
    uint8_t& flags = WpcAddressSpace[kWethercoteChestFlags];
    if (a == 4 && b == 4 && c == 4 && (flags & 3)) flags = uint8_t(flags & ~3);
    auto wanted = [s](int t) { return t >= 1 && t <= 4 && t != s->position; };
    // Request A goes first; B counts when A is not 1 to 4 or names the present position. With the
    // chest at 1, A = 0 and B = 3 give target 3. C has no say in the target.
    const int target = wanted(a) ? a : wanted(b) ? b : 0;
    if (target) {
        StartMove(s, target);
    } else {
        // Also the normal end of a move: ApplyAngle has recorded the target as the position, so on
        // the next update it is no longer wanted and the motor sound stops.
        s->direction = 0;
        if (GameRuns()) StopEffectVoice();
    }
    if (s->direction != 0) {
        // Scaled by the frame time to keep the turning speed steady; at scale 1 a quarter turn
        // takes 90 / 4.5 = 20 updates.
        const float step = kChestStep * Scene_FrameTimeScale();
        s->angle += s->direction == 1 ? step : -step;
        Clamp(s, target);
        ApplyAngle(toy, s);
    }
    const int lit = Emu_GetLamp(kChestLamp) ? 1 : 0;
    // The initial -1 differs from both 0 and 1, so the first update applies the lamp whether it is
    // lit or dark.
    if (lit != s->lampState && s->lamp) {
        s->lampState = lit;
        s->lamp->state = uint8_t(lit ? kPBLampOn : kPBLampOff);
        s->lamp->ApplyState();
    }
    return 1;
}

// ---- Magnets ----

CPBBall* FirstBall(const ContactRecord* contact) {
    return contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
}

// Called again on each update of a hold, which is what makes a ball on the chest travel with it.
// The ball's volume is off and its state captive until Release undoes both.
void Hold(CPBBall* ball, const CVector3& at) {
    PBActor_SetVolumeEnabled(ball->BallActor(), 0);
    ball->mState = kPBBallCaptive;
    ball->SilenceRollSound();
    ball->SetPosition(at.x, at.y, at.z);
    PBBall_SetAllVelocities(ball, {});
}

// Gives the ball no speed: it starts from rest at the hold point, since Hold cleared its
// velocities.
void Release(CPBBall* ball, const CVector3& at) {
    if (ball->mState != kPBBallInPlay) {
        PBActor_SetVolumeEnabled(ball->BallActor(), 1);
        ball->mState = kPBBallInPlay;
    }
    ball->SetPosition(at.x, at.y, at.z);
}

int ChestMagnetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<WethercoteChestMagnetState>(toy);
    if (!s) return 0;
    // The chest is made first; without one the magnet holds nothing.
    if (!gChest) DebugLog("Wethercote: the chest magnet \"%s\" has no chest", toy->GetName());
    // Measured once from the chest's position at creation; ChestMagnetUpdate turns this offset by
    // the chest's angle.
    s->offset = PBActor_Position(toy->GetActor()) - (gChest ? gChest->at : CVector3{});
    return 1;
}

int ChestMagnetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<WethercoteChestMagnetState>(toy);
    // The first ball to touch is kept, and others are ignored until it is forgotten. The touch is
    // recorded even with the magnet off.
    if (s && !s->hold.ball) s->hold.ball = FirstBall(contact);
    toy->SetSwitch(200);
    return 1;
}

int ChestMagnetSolenoid(CPBUnique* toy, int state, int) {
    if (auto* s = PBUnique_State<WethercoteChestMagnetState>(toy)) s->hold.on = state == 1 ? 1 : 0;
    return 1;
}

int ChestMagnetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<WethercoteChestMagnetState>(toy);
    if (!s || !s->hold.ball || !gChest) return 1;
    // The offset belongs to chest angle 90, where the turn is 0. At angle 0 it is turned by 90
    // degrees and at 180 by -90.
    const CVector3 at = gChest->at + ToyTurnZ(s->offset, 90.0 - double(gChest->angle));
    if (s->hold.on) {
        Hold(s->hold.ball, at);
        s->hold.holding = 1;
        return 1;
    }
    // A ball that touched but was not held is forgotten without being moved.
    if (s->hold.holding) Release(s->hold.ball, at);
    s->hold = {};
    return 1;
}

// The ball is forgotten with its holding flag: a flag left set would pull the next ball that
// touches the magnet to the hold point.
int MagnetReset(CPBUnique* toy, int) {
    // Both magnet sets use this callback, so it looks for either kind of state.
    if (auto* s = PBUnique_State<WethercoteChestMagnetState>(toy)) s->hold = {};
    if (auto* s = PBUnique_State<WethercoteRingMagnetState>(toy)) s->hold = {};
    return 1;
}

int RingMagnetCreate(CPBUnique* toy) {
    return PBUnique_MakeState<WethercoteRingMagnetState>(toy) ? 1 : 0;
}

int RingMagnetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<WethercoteRingMagnetState>(toy);
    if (s && !s->hold.ball) s->hold.ball = FirstBall(contact);
    return 1;
}

int RingMagnetSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<WethercoteRingMagnetState>(toy);
    if (!s) return 1;
    s->hold.on = state == 1 ? 1 : 0;
    // Switching off starts a grace time instead of dropping the ball. If the magnet comes on again
    // within it, the hold goes on without a second sound.
    if (state != 1) s->releaseCountdown = kRingReleaseUpdates;
    return 1;
}

int RingMagnetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<WethercoteRingMagnetState>(toy);
    if (!s) return 1;
    // Counted before the test below, so a ball is freed on the fifth update after the switch-off.
    // Until then it stays captive where Hold last put it.
    if (s->releaseCountdown > 0) --s->releaseCountdown;
    if (!s->hold.ball) return 1;
    const CVector3 at = PBActor_Position(toy->GetActor());
    if (s->hold.on) {
        Hold(s->hold.ball, at);
        // Played before the flag is set, so it sounds once at the start of a hold.
        if (!s->hold.holding) PlaySound(kRingMagnetSound);
        s->hold.holding = 1;
    } else if (s->releaseCountdown == 0) {
        if (s->hold.holding) Release(s->hold.ball, at);
        s->hold.holding = 0;
        s->hold.ball = nullptr;
    }
    return 1;
}

// ---- Trap door ----

void PlaceDoor(CPBUnique* toy, const WethercoteTrapDoorState* s) {
    PBActor_PlaceZ(toy->GetActor(), s->restZ + s->travel);
    PBActor_RefreshVolume(toy->GetActor());
}

int TrapDoorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<WethercoteTrapDoorState>(toy);
    if (!s) return 0;
    s->restZ = PBActor_Position(toy->GetActor()).z;
    // The toy's own parameters give the travel per update and the height of the open door. The
    // speed is not scaled by the frame time.
    s->speed = toy->params[0];
    s->limit = toy->params[1];
    PBActor_RefreshVolume(toy->GetActor());
    return 1;
}

int TrapDoorUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<WethercoteTrapDoorState>(toy);
    if (!s) return 1;
    switch (s->door) {
    case 1:
        s->travel -= s->speed;
        // Closed only once the travel goes below zero: with speed 5, a travel of 10 runs 5, 0 and
        // then -5, which becomes 0 and ends the closing.
        if (s->travel < 0.0f) s->travel = s->door = 0;
        PlaceDoor(toy, s);
        break;
    case 3:
        s->travel += s->speed;
        if (s->travel >= s->limit) {
            s->travel = s->limit;
            s->door = 2;
        }
        PlaceDoor(toy, s);
        break;
    case 2:
        // Runs only while the door is fully open, so a close pulse during the rise waits until the
        // limit is reached. Set to 5, it closes the door on the fifth update.
        if (s->closeCountdown >= 1 && --s->closeCountdown == 0) {
            s->door = 1;
            PlaySound(kDoorCloseSound);
            PBObject_VibrateSolenoid(*toy);
        }
        break;
    default: break;
    }
    return 1;
}

int TrapDoorSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<WethercoteTrapDoorState>(toy);
    if (!s || state != 1) return 1;
    // Any solenoid other than 3 that this toy receives asks for closing. Solenoid 3 does nothing
    // to an open door; a closing one turns round from where it is, without the vibration.
    if (solenoid != kDoorOpenSolenoid) {
        s->closeCountdown = kDoorCloseUpdates;
    } else if (s->door != 2) {
        if (s->door == 0) PBObject_VibrateSolenoid(*toy);
        s->door = 3;
        PlaySound(kDoorOpenSound);
    }
    return 1;
}

int TrapDoorContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<WethercoteTrapDoorState>(toy);
    CPBBall* ball = FirstBall(contact);
    if (!s || s->door == 0 || !ball) return 1;
    const CVector3& v = ball->mVelocity;
    // Hit speeds from 50 to 150 map to volume factors 0 to 1: 100 gives 0.5, and 50 or less is
    // silent. A closed door makes no hit sound.
    const float speed = std::clamp(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 50.0f, 150.0f);
    PlaySound(kDoorHitSounds[RandomNext() & 1], (speed - 50.0f) / 100.0f);
    return 1;
}

int TrapDoorReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<WethercoteTrapDoorState>(toy);
    // Resets of other kinds leave the door as it stands. Otherwise it closes at once, without
    // motion or sound, and a waiting close pulse is dropped.
    if (!s || !PBReset_Acts(kind, PBResetRule::Holding)) return 1;
    s->door = s->closeCountdown = 0;
    s->travel = 0.0f;
    PlaceDoor(toy, s);
    return 1;
}

} // namespace wethercote_toys

// The state owns its lamp. gChest is cleared only if it still points here, so the end of an older
// chest does not cut the magnet off from a newer one.
WethercoteChestState::~WethercoteChestState() {
    if (wethercote_toys::gChest == this) wethercote_toys::gChest = nullptr;
    delete lamp;
}

// The solenoid callback is a stub because ChestUpdate takes the chest's movement from RAM.
int WethercoteChestSet(CPBUnique* toy) {
    using namespace wethercote_toys;
    return ReelToys_Install(toy, {.create = ChestCreate,
                                  .update = ChestUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne,
                                  .reset = ReturnOne});
}

int WethercoteChestMagnetSet(CPBUnique* toy) {
    using namespace wethercote_toys;
    return ReelToys_Install(toy, {.create = ChestMagnetCreate,
                                  .update = ChestMagnetUpdate,
                                  .contact = ChestMagnetContact,
                                  .solenoid = ChestMagnetSolenoid,
                                  .reset = MagnetReset});
}

int WethercoteRingMagnetSet(CPBUnique* toy) {
    using namespace wethercote_toys;
    return ReelToys_Install(toy, {.create = RingMagnetCreate,
                                  .update = RingMagnetUpdate,
                                  .contact = RingMagnetContact,
                                  .solenoid = RingMagnetSolenoid,
                                  .reset = MagnetReset});
}

int WethercoteTrapDoorSet(CPBUnique* toy) {
    using namespace wethercote_toys;
    return ReelToys_Install(toy, {.create = TrapDoorCreate,
                                  .update = TrapDoorUpdate,
                                  .contact = TrapDoorContact,
                                  .solenoid = TrapDoorSolenoid,
                                  .reset = TrapDoorReset});
}

// Needs no state: the set fills in nothing but a contact callback that returns 1.
int WethercotePlungeExitSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = wethercote_toys::ReturnOne});
}
