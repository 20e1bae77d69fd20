/*
 * Moves the five toys of the table, one small step per update. Each create callback reads the
 * toy's parameters and rest pose into a state of its own, and each update callback advances that
 * state and poses the actor from it. Coils and ball hits only start a motion, which the updates
 * then carry out. Movement is handed down a chain: the base places the cowboy, and placing the
 * cowboy places his hat. The mine and the train are driven by board hooks instead, which reach
 * their states through gMine and gTrain and leave flags for the next update.
 */
#include "tables/wpc/LindqvorToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <algorithm>
#include <cmath>

namespace lindqvor_toys {

constexpr float kRadians = 0.017453292f;
constexpr RSID kBaseSound = RomRsid(3012, 2);
constexpr RSID kMineRockSound = RomRsid(3012, 5), kMineStartSound = RomRsid(3012, 6);
constexpr RSID kTrainFastSound = RomRsid(3012, 7), kTrainSlowSound = RomRsid(3012, 8);
constexpr RSID kMineLampOn = RomRsid(3003, 129), kMineLampOff = RomRsid(3003, 128);
constexpr int kMineLampSolenoidBit = 17; // solenoid 18
constexpr int kCowboyPulseMs = 100;
// The mine's phase runs from 0 to 2, so one full rock takes about 100 updates.
constexpr float kMineStep = 0.02f;
constexpr int kTrainQuietUpdates = 30;
constexpr float kFastPulses = 3.0f;

// The board hooks receive only a value and no toy, so the created mine and train are kept here.
// Both are null while the toy does not exist, and users must test for that.
LindqvorMineState* gMine = nullptr;
LindqvorTrainState* gTrain = nullptr;

// Falls back to the running table, and so can still return null when there is none.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBUnique* FindToy(const CPBUnique* toy, const char* name) {
    const CPBTable* table = TableOf(toy);
    return table ? dynamic_cast<CPBUnique*>(table->FindObject(name)) : nullptr;
}

// Positive angles turn x toward y: (1, 0, 0) by 90 degrees gives (0, 1, 0).
CVector3 TurnedZ(const CVector3& v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// Positive angles turn y toward z: (0, 1, 0) by 90 degrees gives (0, 0, 1).
CVector3 TurnedX(const CVector3& v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// A table runs a game that is not paused.
bool Playing() {
    return gCurrentTable && gCurrentTable->mGameState != kPBGameNone && !gGamePaused;
}

// ---- The cowboy and his hat ----

void PlaceHat(CPBUnique* hat) {
    if (LindqvorHatState* s = PBUnique_State<LindqvorHatState>(hat))
        PBActor_MoveTo(hat->GetActor(), {s->rest.x, s->rest.y, s->rest.z + s->lift});
}

// Lean and turn are kept apart and combined only here, so a ball can knock the cowboy back while
// the base is carrying him round.
void TurnCowboy(CPBUnique* cowboy, const LindqvorCowboyState* s) {
    PBActor_TurnTo(cowboy->GetActor(),
                   {s->restRotation.x - s->lean, s->restRotation.y, s->restRotation.z - s->turn});
}

// The cowboy carried by the base to the position at its turn; the hat rides along.
void PlaceCowboy(CPBUnique* cowboy, const CVector3& at, float turn) {
    // none
    LindqvorCowboyState* s = PBUnique_State<LindqvorCowboyState>(cowboy);
    if (!s) return;
    PBActor_MoveTo(cowboy->GetActor(), at);
    s->turn = turn;
    TurnCowboy(cowboy, s);
    if (LindqvorHatState* hat = PBUnique_State<LindqvorHatState>(s->hat)) {
        // Only the hat's rest point moves. Its lift is added by PlaceHat, so a jump already under
        // way continues while the hat is carried.
        hat->rest = at + s->hatOffset;
        PlaceHat(s->hat);
    }
}

// A swing: out by `out` an update to `end`, one update there, back by `back` to 0. Answers true
// when the value changed.
bool Swing(int32_t& motion, float& value, float end, float out, float back) {
    // With end 10, out 4 and back 5 the value goes 4, 8, 10, waits one update, then 5, 0.
    // Overshoot is clamped at both ends, so repeated swings do not drift. The waiting update
    // answers false because there is nothing new to pose.
    switch (motion) {
    case kLindqvorOut:
        value += out;
        if (value >= end) {
            value = end;
            motion = kLindqvorAtEnd;
        }
        return true;
    case kLindqvorAtEnd:
        motion = kLindqvorBack;
        return false;
    case kLindqvorBack:
        value -= back;
        if (value <= 0.0f) {
            value = 0.0f;
            motion = kLindqvorAtRest;
        }
        return true;
    default:
        return false;
    }
}

// Parameter 0 is the speed and parameter 1 the end angle. The cowboy's offset is measured from the
// placed actors, so both must stand in their rest positions at this time.
int BaseCreate(CPBUnique* toy) {
    LindqvorBaseState* s = PBUnique_MakeState<LindqvorBaseState>(toy);
    if (!s) return 0;
    s->cowboy = FindToy(toy, "Cowboy");
    s->restRotation = PBActor_Rotation(toy->GetActor());
    s->speed = toy->params[0];
    s->endAngle = toy->params[1];
    PBActor_TurnTo(toy->GetActor(), s->restRotation);
    s->position = PBActor_Position(toy->GetActor());
    if (s->cowboy) s->cowboyOffset = PBActor_Position(s->cowboy->GetActor()) - s->position;
    return 1;
}

int BaseUpdate(CPBUnique* toy) {
    LindqvorBaseState* s = PBUnique_State<LindqvorBaseState>(toy);
    if (!s || !Swing(s->motion, s->angle, s->endAngle, s->speed, s->speed)) return 1;
    // The actor turns by minus the angle, so the cowboy's offset must be turned by minus the angle
    // too, or he would slide off the base. At 90 degrees an offset of (0, 10, 0) becomes (10, 0,
    // 0).
    PBActor_TurnTo(toy->GetActor(), {s->restRotation.x, s->restRotation.y, s->restRotation.z - s->angle});
    if (s->cowboy)
        PlaceCowboy(s->cowboy, s->position + TurnedZ(s->cowboyOffset, -s->angle * kRadians), s->angle);
    return 1;
}

int BaseSolenoid(CPBUnique* toy, int state, int) {
    LindqvorBaseState* s = PBUnique_State<LindqvorBaseState>(toy);
    // A coil pulse during a swing is ignored, which also keeps the sound from starting again
    // halfway.
    if (s && state == 1 && s->motion == kLindqvorAtRest) {
        s->motion = kLindqvorOut;
        TableSound_PlayResource(kBaseSound, uint32_t(TableSound_EffectsVolume()));
    }
    return 1;
}

int BaseReset(CPBUnique* toy, int kind) {
    LindqvorBaseState* s = PBUnique_State<LindqvorBaseState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    PBActor_TurnTo(toy->GetActor(), s->restRotation);
    s->angle = 0.0f;
    s->motion = kLindqvorAtRest;
    return 1;
}

int CowboyCreate(CPBUnique* toy) {
    LindqvorCowboyState* s = PBUnique_MakeState<LindqvorCowboyState>(toy);
    if (!s) return 0;
    s->restRotation = PBActor_Rotation(toy->GetActor());
    s->hat = FindToy(toy, "CowboyHat");
    s->leanSpeed = toy->params[0];
    s->returnSpeed = toy->params[1];
    s->fullLean = toy->params[2];
    // Taken at rest and used unturned by PlaceCowboy, so the hat keeps this distance along the
    // table's axes.
    if (s->hat) s->hatOffset = PBActor_Position(s->hat->GetActor()) - PBActor_Position(toy->GetActor());
    TurnCowboy(toy, s);
    return 1;
}

int CowboyUpdate(CPBUnique* toy) {
    LindqvorCowboyState* s = PBUnique_State<LindqvorCowboyState>(toy);
    if (s && Swing(s->motion, s->lean, s->fullLean, s->leanSpeed, s->returnSpeed)) TurnCowboy(toy, s);
    return 1;
}

int CowboyContact(CPBUnique* toy, ContactRecord*) {
    LindqvorCowboyState* s = PBUnique_State<LindqvorCowboyState>(toy);
    if (!s) return 1;
    // Only a real switch number below 1000 is pulsed; the lean happens either way.
    if (toy->mSwitch != kPBNoSwitch && toy->mSwitch < 1000) CPBTable::PulseSwitch(toy->mSwitch, kCowboyPulseMs);
    // Set whatever the current motion is: a hit while he is coming back makes him lean again from
    // where he is, since lean is not cleared.
    s->motion = kLindqvorOut;
    return 1;
}

int CowboyReset(CPBUnique* toy, int kind) {
    LindqvorCowboyState* s = PBUnique_State<LindqvorCowboyState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->lean = s->turn = 0.0f;
    TurnCowboy(toy, s);
    return 1;
}

int HatCreate(CPBUnique* toy) {
    LindqvorHatState* s = PBUnique_MakeState<LindqvorHatState>(toy);
    if (!s) return 0;
    s->rest = PBActor_Position(toy->GetActor());
    s->riseSpeed = toy->params[0];
    s->gravity = toy->params[1];
    s->jumpHeight = toy->params[2];
    PlaceHat(toy);
    return 1;
}

// The hat rises at constant speed, rests one update at the top and then falls faster and faster.
// With gravity 1 a lift of 6 becomes 5, 3, 0.
int HatUpdate(CPBUnique* toy) {
    LindqvorHatState* s = PBUnique_State<LindqvorHatState>(toy);
    if (!s) return 1;
    switch (s->motion) {
    case kLindqvorOut:
        s->lift += s->riseSpeed;
        if (s->lift >= s->jumpHeight) {
            s->lift = s->jumpHeight;
            s->motion = kLindqvorAtEnd;
        }
        break;
    case kLindqvorAtEnd:
        // Cleared at the top so that every fall from there begins at zero speed, whatever the last
        // one reached.
        s->fallSpeed = 0.0f;
        s->motion = kLindqvorBack;
        return 1;
    case kLindqvorBack:
        s->fallSpeed += s->gravity;
        s->lift -= s->fallSpeed;
        if (s->lift <= 0.0f) {
            s->lift = 0.0f;
            s->motion = kLindqvorAtRest;
        }
        break;
    default:
        return 1;
    }
    PlaceHat(toy);
    return 1;
}

int HatSolenoid(CPBUnique* toy, int state, int) {
    LindqvorHatState* s = PBUnique_State<LindqvorHatState>(toy);
    // Unlike the base, the hat accepts its coil in mid-air: a pulse during the fall sends it up
    // again from its present height. Only the update spent at the top ignores it.
    if (s && state == 1 && s->motion != kLindqvorAtEnd) s->motion = kLindqvorOut;
    return 1;
}

int HatReset(CPBUnique* toy, int kind) {
    LindqvorHatState* s = PBUnique_State<LindqvorHatState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->lift = s->fallSpeed = 0.0f;
    s->motion = kLindqvorAtRest;
    PlaceHat(toy);
    return 1;
}

// ---- The mine ----

void PoseMine(CPBUnique* toy, const LindqvorMineState* s) {
    CActor* actor = toy->GetActor();
    const float x = s->restRotation.x + s->tilt;
    PBActor_TurnTo(actor, {x, s->restRotation.y, s->restRotation.z});
    PBActor_RefreshVolume(actor);
    // The sign is a separate actor, so it is moved along the arc that a point fixed to the mine
    // would follow for the same angle.
    PBActor_MoveTo(s->sign, s->position + TurnedX(s->signOffset, x * kRadians));
}

// The tilt must be cleared before PoseMine reads it. Clearing soundStarted makes the next drive
// start its sound anew.
void RestMine(CPBUnique* toy, LindqvorMineState* s) {
    Emu_SetSwitch(s->switchA, 1);
    Emu_SetSwitch(s->switchB, 0);
    s->tilt = s->phase = 0.0f;
    s->active = s->steps = 0;
    PoseMine(toy, s);
    s->soundStarted = 0;
}

void PlayAmbient(RSID rsid) {
    if (CSoundManager* sounds = Sounds()) sounds->PlayAmbient(rsid, -1, nullptr);
}

// Switch numbers arrive as float parameters and are cut to integers. The state owns the lamp made
// here and deletes it in its destructor. gMine is set last, so the hook sees only a mine that is
// fully set up.
int MineCreate(CPBUnique* toy) {
    LindqvorMineState* s = PBUnique_MakeState<LindqvorMineState>(toy);
    if (!s) return 0;
    CActor* actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(actor);
    s->position = PBActor_Position(actor);
    s->amplitude = toy->params[1];
    s->switchA = int32_t(toy->params[2]);
    s->switchB = int32_t(toy->params[3]);
    const CPBTable* table = TableOf(toy);
    CPBTableObject* sign = table ? table->FindObject("KeepOut_Sign") : nullptr;
    s->sign = sign ? sign->GetActor() : nullptr;
    if (s->sign) s->signOffset = PBActor_Position(s->sign) - s->position;
    auto* lamp = new CPBLamp();
    lamp->Init(0, toy->mModel, 0, kMineLampOn, kMineLampOff, kPBLampScripted);
    s->lamp = lamp;
    RestMine(toy, s);
    gMine = s;
    return 1;
}

// While driven, the phase climbs from 0 to 2 and starts over. When the drive stops the phase is
// kept, so the mine holds its tilt and later goes on from there. The lamp is updated in both
// cases.
int MineUpdate(CPBUnique* toy) {
    LindqvorMineState* s = PBUnique_State<LindqvorMineState>(toy);
    if (!s) return 1;
    if (s->active) {
        // A drive that begins in the first half plays the start sound; one that resumes later goes
        // straight to the rocking sound.
        if (!s->soundStarted) PlayAmbient(s->phase < 1.0f ? kMineStartSound : kMineRockSound);
        // Tested before the step is added, to catch the one update in which the phase crosses 1
        // and change over to the rocking sound.
        if (s->phase < 1.0f && s->phase + kMineStep >= 1.0f) PlayAmbient(kMineRockSound);
        s->phase += kMineStep;
        s->soundStarted = 1;
        if (s->phase > 2.0f) s->phase = 0.0f;
        // Switch A is open only near the bottom of the cycle: after the wrap, at phases 0, 0.02
        // and 0.04.
        Emu_SetSwitch(s->switchA, s->phase >= 0.05f ? 1 : 0);
        // Switch B follows a count of eight: closed for four updates, open for four.
        s->steps = (s->steps + 1) % 8;
        Emu_SetSwitch(s->switchB, s->steps < 4 ? 1 : 0);
        // Folds the phase into a rise and a fall: 0.5 and 1.5 both give 0.5, so an amplitude of 10
        // tilts by -5 at either.
        const float t = s->phase > 1.0f ? 2.0f - s->phase : s->phase;
        s->tilt = -s->amplitude * t;
        PoseMine(toy, s);
    } else if (CSoundManager* sounds = Sounds();
               sounds && sounds->IsAmbientPlaying() && gCurrentTable && gGameStarted) {
        // Outside a game the rocking sound plays on.
        sounds->StopAmbient();
        s->soundStarted = 0;
    }
    if (s->lamp) {
        const int on = CPBTable::IsSolenoidOn(kMineLampSolenoidBit) ? 1 : 0;
        s->lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        s->lamp->value = on;
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    return 1;
}

int MineReset(CPBUnique* toy, int kind) {
    LindqvorMineState* s = PBUnique_State<LindqvorMineState>(toy);
    if (s && ReelToys_ResetKind(kind)) RestMine(toy, s);
    return 1;
}

int MineDestroy(CPBUnique* toy) {
    // The pointer must go before the state is freed, or the hook would write to freed memory. The
    // comparison leaves it alone if it belongs to another mine.
    if (PBUnique_State<LindqvorMineState>(toy) == gMine) gMine = nullptr;
    return FreeUniqueState(toy);
}

// ---- The train ----

void PlaceTrain(CPBUnique* toy, const LindqvorTrainState* s) {
    // The direction is the whole way from start to end, not a unit vector, so travel is a
    // fraction: 0.25 is a quarter of the way.
    PBActor_MoveTo(toy->GetActor(), s->start + s->direction * s->travel);
}

void RestTrain(CPBUnique* toy, LindqvorTrainState* s) {
    s->forward = s->reverse = s->steps = s->pulses = s->frames = 0;
    s->travel = 0.0f;
    PlaceTrain(toy, s);
}

int TrainCreate(CPBUnique* toy) {
    LindqvorTrainState* s = PBUnique_MakeState<LindqvorTrainState>(toy);
    if (!s) return 0;
    CPBTable* table = TableOf(toy);
    const float* start = table ? table->FindDilInstance("Train_Start") : nullptr;
    const float* end = table ? table->FindDilInstance("Train_End") : nullptr;
    // Without its two marker points the train stays where the definition put it.
    s->start = start ? CVector3{start[0], start[1], start[2]} : PBActor_Position(toy->GetActor());
    // Without an end marker the direction is zero and the train stays at its start, though its
    // travel still counts.
    s->end = end ? CVector3{end[0], end[1], end[2]} : s->start;
    s->direction = s->end - s->start;
    // A fraction of the way per update: 0.01 takes about 100 updates from end to end.
    s->step = toy->params[0];
    s->homeSwitch = int32_t(toy->params[1]);
    s->wheelSwitch = int32_t(toy->params[2]);
    RestTrain(toy, s);
    gTrain = s;
    return 1;
}

int TrainUpdate(CPBUnique* toy) {
    LindqvorTrainState* s = PBUnique_State<LindqvorTrainState>(toy);
    if (!s) return 1;
    ++s->frames;
    if (s->pulses > 0) {
        // Pulses per update since the last update that had any. Four pulses in one update give 4,
        // which is fast; four after two quiet updates give 4 / 3, which is slow.
        const float rate = float(s->pulses) / float(s->frames);
        s->frames = s->pulses = 0;
        const int wanted = rate > kFastPulses ? 2 : 1;
        // The voice is started only when the speed class changes; otherwise each update with
        // pulses would restart it.
        if (Playing() && s->sound != wanted) {
            s->sound = wanted;
            if (CSoundManager* sounds = Sounds())
                sounds->PlayEffectVoice(wanted == 2 ? kTrainFastSound : kTrainSlowSound, -1, nullptr);
        }
    } else if (s->frames == kTrainQuietUpdates && Playing() && s->sound != 0) {
        s->sound = 0;
        if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    }
    // Forward wins if both bits are set. Travel stops at 0 and 1, but the step count goes on
    // turning as long as the motor is driven.
    if (s->forward) {
        s->travel = std::min(1.0f, s->travel + s->step);
        s->steps = (s->steps + 1) % 8;
    } else if (s->reverse) {
        s->travel = std::max(0.0f, s->travel - s->step);
        // Adding 7 steps back by one without going negative: 0 becomes 7.
        s->steps = (s->steps + 7) % 8;
    } else {
        // With the motor off both switches keep their last value.
        return 1;
    }
    // The wheel switch is closed for four of every eight steps, and the home switch only at the
    // very start of the way.
    Emu_SetSwitch(s->wheelSwitch, s->steps < 4 ? 1 : 0);
    Emu_SetSwitch(s->homeSwitch, s->travel <= 0.0f ? 1 : 0);
    PlaceTrain(toy, s);
    return 1;
}

int TrainReset(CPBUnique* toy, int kind) {
    LindqvorTrainState* s = PBUnique_State<LindqvorTrainState>(toy);
    if (s && ReelToys_ResetKind(kind)) RestTrain(toy, s);
    return 1;
}

int TrainDestroy(CPBUnique* toy) {
    // As with the mine, the hook's pointer is dropped before the state is freed.
    if (PBUnique_State<LindqvorTrainState>(toy) == gTrain) gTrain = nullptr;
    return FreeUniqueState(toy);
}

} // namespace lindqvor_toys

LindqvorMineState::~LindqvorMineState() {
    delete lamp;
}

LindqvorMineState* LQVMineState() {
    return lindqvor_toys::gMine;
}

LindqvorTrainState* LQVTrainState() {
    return lindqvor_toys::gTrain;
}

void LQVMineHook(int value) {
    if (LindqvorMineState* s = lindqvor_toys::gMine) s->active = value & 1;
}

// A value of 32 sets forward and 16 sets reverse. Every call with either bit adds a pulse, even if
// the bits did not change, and TrainUpdate turns the count into a rate.
void LQVTrainHook(int value) {
    LindqvorTrainState* s = lindqvor_toys::gTrain;
    if (!s) return;
    s->forward = (value >> 5) & 1;
    s->reverse = (value >> 4) & 1;
    if (s->forward || s->reverse) ++s->pulses;
}

// The cowboy has a contact callback and no solenoid one: his lean comes from the ball, his turn
// from the base.
int LindqvorCowboySet(CPBUnique* toy) {
    using namespace lindqvor_toys;
    return ReelToys_Install(toy, {.create = CowboyCreate,
                                  .update = CowboyUpdate,
                                  .contact = CowboyContact,
                                  .reset = CowboyReset});
}

int LindqvorCowboyBaseSet(CPBUnique* toy) {
    using namespace lindqvor_toys;
    return ReelToys_Install(toy, {.create = BaseCreate,
                                  .update = BaseUpdate,
                                  .solenoid = BaseSolenoid,
                                  .reset = BaseReset});
}

int LindqvorCowboyHatSet(CPBUnique* toy) {
    using namespace lindqvor_toys;
    return ReelToys_Install(toy, {.create = HatCreate,
                                  .update = HatUpdate,
                                  .solenoid = HatSolenoid,
                                  .reset = HatReset});
}

// No solenoid callback, since LQVMineHook drives the mine. It needs its own destroy step to clear
// gMine.
int LindqvorMineSet(CPBUnique* toy) {
    using namespace lindqvor_toys;
    return ReelToys_Install(toy, {.create = MineCreate,
                                  .update = MineUpdate,
                                  .reset = MineReset,
                                  .destroy = MineDestroy});
}

int LindqvorTrainSet(CPBUnique* toy) {
    using namespace lindqvor_toys;
    return ReelToys_Install(toy, {.create = TrainCreate,
                                  .update = TrainUpdate,
                                  .reset = TrainReset,
                                  .destroy = TrainDestroy});
}
