/*
 * Runs the table's moving toys: the gumball machine with its floor, the dump diverter, the clock
 * and a flipper catch. The machine takes one ball at a time and tells the floor, which then
 * freezes the balls waiting on it; an eject lets them all go again. The diverter carries a ball
 * through its swing. The clock is driven from outside the toy updates: ZennorvaleClockHook steps
 * the shared gZennorvaleClock on the machine's writes, sets the clock switches and turns the
 * hands, while the clock toy's update chooses the sound from the steps counted since.
 */
#include "tables/wpc/ZennorvaleToys.h"

#include "boards/Wpc.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "scene/CStaticActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/WpcTable.h"

#include <cmath>

// The time is kept outside the toy's state because the hook receives just the written value and no
// toy.
ZennorvaleClock gZennorvaleClock;

namespace zennorvale_toys {

constexpr uint32_t kSounds = 3312;
constexpr int32_t kFloorHoldMs = 400;
constexpr float kFloorStillSpeed = 2.0f;
constexpr int32_t kEjectCycleMs = 2000, kEjectAtMs = 500, kCaptureLockMs = 50, kPulseMs = 200;
constexpr float kSpinStep = 15.0f;
constexpr int32_t kLoadBalls = 3, kLoadGapMs = 200, kLoadQuietMs = 2000;
constexpr int kFirstLoadedSlot = 6; // less the balls still to load: 3, 4, then 5
constexpr CVector3 kLoadPlace = {-1006.0f, 2259.0f, 227.0f};
constexpr int32_t kDiverterCatchBlock = 10;
constexpr FlipperHoldSpec kCatch = {"UpperFlipperRight", 0.6f, {767.28f, -875.81f, -280.02283f}};
// An hour has 360 steps, so one step turns the big hand by one degree and the little hand by a
// twelfth of one.
constexpr int kClockSteps = 360, kClockQuietUpdates = 30;
constexpr int kHourSwitches[4] = {95, 96, 97, 98};
// Per hour 1 to 12: switches 95 to 98 (bit 0 is 95).
constexpr uint8_t kHourCode[12] = {0x1, 0x0, 0x4, 0xC, 0xD, 0x5, 0x7, 0x6, 0x2, 0x3, 0xB, 0x9};

void Play(int item) {
    TableSound_PlayResource(RomRsid(kSounds, uint32_t(item)), uint32_t(TableSound_EffectsVolume()));
}

// The result is null without a current table or such an object, and users test it before turning
// the actor.
CActor* ActorOf(const char* name) {
    CPBTableObject* object = gCurrentTable ? gCurrentTable->FindObject(name) : nullptr;
    return object ? object->GetActor() : nullptr;
}

// A ball the gumball machine or its floor holds: out of the physics, silent, carried with the
// table, meeting other balls with the toy's restitution.
void Hold(CPBBall* ball, float restitution) {
    ball->SetStopped(1);
    if (gCurrentTable) ball->AttachTo(gCurrentTable->mParentActor);
    ball->mFixedPartnerRestitution = restitution;
}
void Release(CPBBall* ball) {
    ball->SetStopped(0);
    ball->AttachTo(nullptr);
}

// ---- Gumball floor ----

int FloorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZennorvaleGumballFloorState>(toy);
    if (!s) return 0;
    s->restitution = toy->params[0];
    return 1;
}

int FloorContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<ZennorvaleGumballFloorState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    // The ball the machine took last is ignored, so touching the floor on its way does not put it
    // back into a slot.
    if (!s || !ball || ball == s->lastTaken) return 1;
    int free = -1;
    // Counting down leaves free at the lowest empty slot. A ball that already has a slot returns
    // from the loop, so it is entered once and its timer is not started again.
    for (int i = kZennorvaleFloorSlots - 1; i >= 0; --i) {
        if (s->balls[i] == ball) return 1;
        if (!s->balls[i]) free = i;
    }
    if (free < 0) return 1;
    s->balls[free] = ball;
    s->timers[free] = kFloorHoldMs;
    ++s->count;
    return 1;
}

int FloorUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZennorvaleGumballFloorState>(toy);
    // The timers stand still until the machine has taken a ball, since lastTaken is set by that
    // and cleared by an eject. Until then the balls on the floor roll freely.
    if (!s || s->count == 0 || !s->lastTaken) return 1;
    for (int i = 0; i < kZennorvaleFloorSlots; ++i) {
        if (s->timers[i] <= 0) continue;
        CPBBall* ball = s->balls[i];
        // A ball slower than 2 has settled, so its timer is cut to 1 and normally runs out in this
        // same update. A ball that keeps rolling is frozen after 400 ms.
        if (ball && ball->mVelocity.Length() < kFloorStillSpeed) s->timers[i] = 1;
        s->timers[i] -= gFrameTimeMs;
        if (s->timers[i] < 1) {
            s->timers[i] = 0;
            if (ball) {
                // The count falls when a ball is frozen, but its slot stays filled: ReleaseAll
                // needs the pointer to let the ball go.
                --s->count;
                Hold(ball, s->restitution);
            }
        }
    }
    return 1;
}

int FloorReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZennorvaleGumballFloorState>(toy);
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    // The restitution is read from the parameters at creation only, so it has to survive the
    // clearing.
    const float restitution = s->restitution;
    *s = {};
    s->restitution = restitution;
    return 1;
}

// ---- Gumball machine ----

void MachineStart(ZennorvaleGumballMachineState* s) {
    s->heldBall = nullptr;
    s->ejectTimer = s->ejectPending = 0;
    Emu_SetSwitch(s->switchNumber, 0);
    s->spinnerAngle = 0.0f;
    s->spinning = 0;
    if (s->spinner) PBActor_TurnTo(s->spinner, s->spinnerRotation);
    s->ballsToLoad = kLoadBalls;
    // A timer of 1 lets the first ball load at the next update instead of after the 200 ms gap.
    s->loadTimer = 1;
    s->captureLock = 0;
}

int MachineCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZennorvaleGumballMachineState>(toy);
    if (!s) return 0;
    s->switchNumber = int32_t(toy->params[0]);
    s->ejectPoint = {toy->params[1], toy->params[2], toy->params[3]};
    s->restitution = toy->params[4];
    s->floor = gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("GumballFloor")) : nullptr;
    s->spinner = ActorOf("Gumball_Spinner");
    if (s->spinner) s->spinnerRotation = PBActor_Rotation(s->spinner);
    // This comes last because it writes the switch whose number was just read and turns the
    // spinner to the rotation just saved.
    MachineStart(s);
    return 1;
}

int MachineContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<ZennorvaleGumballMachineState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    // The machine holds one ball, and for 50 ms after an eject it takes none, so the ball placed
    // at the eject point is not caught again at once.
    if (!s || !ball || s->heldBall || s->captureLock != 0) return 1;
    s->heldBall = ball;
    Hold(ball, s->restitution);
    // The floor has to give up its slot for this ball, or it would go on timing a ball that the
    // machine now holds. The call also starts the freezing of the balls left on the floor.
    ZennorvaleGumballFloor_TakeBall(s->floor, ball);
    return 1;
}

int MachineSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<ZennorvaleGumballMachineState>(toy);
    // A pulse that comes while the 2000 ms cycle is running is ignored, so one cycle ejects at
    // most one ball.
    if (!s || state != 1 || s->ejectTimer != 0) return 1;
    Play(5);
    s->ejectTimer = kEjectCycleMs;
    s->ejectPending = 1;
    return 1;
}

int MachineUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZennorvaleGumballMachineState>(toy);
    if (!s) return 1;
    PBCountDown(&s->captureLock);
    PBCountDown(&s->ejectTimer);
    // The timer runs down from 2000, so the eject comes when it falls below 500, about 1500 ms
    // after the pulse. The remaining time keeps new pulses out.
    if (s->ejectPending && s->ejectTimer < kEjectAtMs) {
        s->ejectPending = 0;
        if (CPBBall* ball = s->heldBall) {
            Release(ball);
            ball->SetPosition(s->ejectPoint.x, s->ejectPoint.y, s->ejectPoint.z);
            s->heldBall = nullptr;
            // The frozen balls are let go together, so that another can roll into the place the
            // ejected ball has left.
            ZennorvaleGumballFloor_ReleaseAll(s->floor);
            s->captureLock = kCaptureLockMs;
            Play(6);
        }
        // The spinner turns and the switch is pulsed even when no ball was held, so the machine
        // still sees the gumball motor's cycle end.
        s->spinning = 1;
        Emu_PulseSwitch(s->switchNumber, kPulseMs);
    }
    if (s->spinning) {
        s->spinnerAngle += kSpinStep;
        // At 15 degrees an update the turn takes 24 updates and ends back at exactly 0.
        if (s->spinnerAngle >= 360.0f) {
            s->spinnerAngle = 0.0f;
            s->spinning = 0;
        }
        if (s->spinner) {
            const CVector3& r = s->spinnerRotation;
            PBActor_TurnTo(s->spinner, {r.x, r.y + s->spinnerAngle, r.z});
        }
    }
    if (s->ballsToLoad > 0) {
        s->loadTimer -= gFrameTimeMs;
        if (s->loadTimer < 1) {
            // With 3, 2 and 1 balls left to load the slots are 3, 4 and 5; the last is the slot
            // the table uses for its power ball.
            const int slot = kFirstLoadedSlot - s->ballsToLoad;
            s->loadTimer = kLoadGapMs;
            CPBTable* table = gCurrentTable;
            auto* ball = table && slot < table->mBallCount && slot < kPBTableBalls
                             ? dynamic_cast<CPBBall*>(table->mBalls[slot])
                             : nullptr;
            if (ball) {
                ball->mBallSoundCooldownMs = kLoadQuietMs;
                ball->Activate();
                ball->SetPosition(kLoadPlace.x, kLoadPlace.y, kLoadPlace.z);
            }
            // The number falls even when the slot has no ball, so a table with fewer balls does
            // not wait here for ever.
            --s->ballsToLoad;
        }
    }
    return 1;
}

int MachineReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZennorvaleGumballMachineState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) MachineStart(s);
    return 1;
}

// ---- Dump diverter ----

int DiverterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZennorvaleDumpDiverterState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->limit = toy->params[1];
    s->closeDelayLength = int32_t(toy->params[2]);
    s->position = PBActor_Position(toy->GetActor());
    s->rotation = PBActor_Rotation(toy->GetActor());
    return 1;
}

// The states are 0 closed, 1 closing, 2 open and 3 opening. Switching the coil on cancels a
// waiting close and opens from the present angle, even in the middle of closing; switching it off
// starts the delay and leaves the movement to the update.
int DiverterSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<ZennorvaleDumpDiverterState>(toy);
    if (!s) return 1;
    if (state == 0) {
        s->closeDelay = s->closeDelayLength;
    } else if (state == 1) {
        if (s->state != 2) {
            s->state = 3;
            Play(2);
        }
        s->closeDelay = 0;
    }
    return 1;
}

int DiverterContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<ZennorvaleDumpDiverterState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || s->carried || s->catchBlock != 0) return 1;
    // The offset from the actor's position is what the update turns to carry the ball along with
    // the swing.
    s->ballOffset = ball->GetPosition() - s->position;
    s->carried = ball;
    ball->SetStopped(1);
    return 1;
}

int DiverterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZennorvaleDumpDiverterState>(toy);
    if (!s) return 1;
    // The delay counts updates: a length of 10 starts the closing on the tenth. A diverter that is
    // already closed stays so and plays no sound.
    if (s->closeDelay > 0 && --s->closeDelay == 0 && s->state != 0) {
        s->state = 1;
        Play(3);
    }
    if (s->catchBlock > 0) --s->catchBlock;
    if (s->state == 1) {
        s->angle -= s->speed;
        if (s->angle < 0.0f) s->angle = s->state = 0;
    } else if (s->state == 3) {
        s->angle += s->speed;
        if (s->angle > s->limit) {
            s->angle = s->limit;
            s->state = 2;
            // At full opening the ball is let go where the step before left it. The block of 10
            // updates keeps the diverter from catching it again while it is still in touch.
            if (CPBBall* ball = s->carried) {
                ball->SetStopped(0);
                s->carried = nullptr;
                s->catchBlock = kDiverterCatchBlock;
            }
        }
    } else {
        // Closed or open, the diverter is at rest and neither the actor nor a carried ball needs
        // placing.
        return 1;
    }
    // The swing's last step still places the diverter (and its ball) where it stopped.
    PBActor_TurnTo(toy->GetActor(), {s->rotation.x - s->angle, s->rotation.y, s->rotation.z});
    if (CPBBall* ball = s->carried) {
        // The sign matches the actor's turn about x. At 90 degrees an offset of 0, 10, 0 becomes
        // 0, 0, -10.
        const float phi = -s->angle * 3.14159265f / 180.0f;
        const CVector3& o = s->ballOffset;
        const CVector3 at = s->position + CVector3{o.x, o.y * std::cos(phi) - o.z * std::sin(phi),
                                                   o.y * std::sin(phi) + o.z * std::cos(phi)};
        ball->SetPosition(at.x, at.y, at.z);
        // A carried ball is placed rather than moved, so speed left from before the catch must not
        // remain in it.
        PBBall_SetAllVelocities(ball, {});
    }
    return 1;
}

int DiverterReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZennorvaleDumpDiverterState>(toy);
    if (!s || ReelToys_ResetKind(kind) == 0) return 1;
    s->angle = 0.0f;
    s->closeDelay = s->state = s->catchBlock = 0;
    s->carried = nullptr;
    return 1;
}

// ---- Clock ----

void TurnHand(CActor* hand, float degrees) {
    if (!hand) return;
    CVector3 r = PBActor_Rotation(hand);
    r.x = degrees;
    PBActor_TurnTo(hand, r);
}

void SetHands() {
    auto* s = PBUnique_State<ZennorvaleClockState>(gZennorvaleClock.toy);
    if (!s) return;
    const ZennorvaleClock& c = gZennorvaleClock;
    TurnHand(s->bigHand, float(c.minute));
    // The little hand moves on between the hours: at hour 3 and step 180 it stands at 15 + 90 =
    // 105 degrees.
    TurnHand(s->littleHand, float(c.minute) / float(kClockSteps) * 30.0f + float(c.hour) * 30.0f);
}

// Hours run from 1 to 12 with no 0. Forward from 12 and step 359 comes 1 and step 0; one step back
// from there gives 12 and 359 again. The switches are set after the wrap, so the machine does not
// read a time outside these ranges.
void Step() {
    ZennorvaleClock& c = gZennorvaleClock;
    ++c.stepCount;
    if (c.forward) {
        if (++c.minute >= kClockSteps) {
            c.minute = 0;
            if (++c.hour > 12) c.hour = 1;
        }
    } else if (--c.minute < 0) {
        c.minute = kClockSteps - 1;
        if (--c.hour < 1) c.hour = 12;
    }
    ZennorvaleClockSwitches();
}

bool Playing() {
    return gCurrentTable && gCurrentTable->mGameState != kPBGameNone && !gGamePaused;
}

int ClockCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZennorvaleClockState>(toy);
    if (!s) return 0;
    gZennorvaleClock.toy = toy;
    s->littleHand = ActorOf("Clock_Little_Hand");
    s->bigHand = ActorOf("Clock_Big_Hand");
    TurnHand(s->littleHand, 0.0f);
    TurnHand(s->bigHand, 0.0f);
    return 1;
}

int ClockUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZennorvaleClockState>(toy);
    if (!s) return 1;
    ZennorvaleClock& c = gZennorvaleClock;
    ++s->updates;
    CSoundManager* sounds = TableSound_GetManager();
    if (c.stepCount == 0) {
        // The comparison is exact, so the sound is stopped once per pause, on the 30th update
        // without a step. Setting the kind to 0 lets the next step start it again.
        if (s->updates == kClockQuietUpdates && Playing() && s->sound != 0) {
            s->sound = 0;
            if (sounds) sounds->StopEffectVoice();
        }
        return 1;
    }
    // Updates count from the last one that saw steps and are at least 1 here, so the division is
    // sound. One step in three updates gives 0.33 and the slow sound, four steps in one update the
    // fast one.
    const float rate = float(c.stepCount) / float(s->updates);
    s->updates = c.stepCount = 0;
    const int wanted = rate < 1.0f ? 1 : 2;
    // The voice is started when the kind changes, not at each update, or it would begin again and
    // again.
    if (Playing() && s->sound != wanted) {
        s->sound = wanted;
        if (sounds) sounds->PlayEffectVoice(RomRsid(kSounds, wanted == 1 ? 1 : 0), -1, nullptr);
    }
    return 1;
}

int ClockDestroy(CPBUnique* toy) {
    // A clock created later may already own the pointer, and then it keeps it.
    if (gZennorvaleClock.toy == toy) gZennorvaleClock.toy = nullptr;
    return FreeUniqueState(toy);
}

int ClockReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZennorvaleClockState>(toy);
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    // This turns the hands alone. The time in gZennorvaleClock stays, and the next step brings the
    // hands back to it.
    TurnHand(s->littleHand, 0.0f);
    TurnHand(s->bigHand, 0.0f);
    return 1;
}

// Two overloads share the name; the type of the callback field picks the contact or the solenoid
// form.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}
int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

} // namespace zennorvale_toys

void ZennorvaleClockSwitches() {
    using namespace zennorvale_toys;
    // Each quarter of the hour has a window of 11 steps: at step 95 just switch 91 is closed, and
    // at step 50 all four are open. An hour outside 1 to 12 opens the hour switches.
    const int m = gZennorvaleClock.minute;
    Emu_SetSwitch(92, m >= 0 && m <= 10 ? 1 : 0);
    Emu_SetSwitch(91, m >= 90 && m <= 100 ? 1 : 0);
    Emu_SetSwitch(94, m >= 180 && m <= 190 ? 1 : 0);
    Emu_SetSwitch(93, m >= 270 && m <= 280 ? 1 : 0);
    const int hour = gZennorvaleClock.hour;
    const uint8_t code = hour >= 1 && hour <= 12 ? kHourCode[hour - 1] : 0;
    for (int i = 0; i < 4; ++i) Emu_SetSwitch(kHourSwitches[i], (code >> i) & 1);
}

void ZennorvaleClockHook(int value) {
    using namespace zennorvale_toys;
    WpcAux_AddSolenoids(value);
    ZennorvaleClock& c = gZennorvaleClock;
    c.run = (value >> 5) & 1;
    c.forward = (value >> 6) & 1;
    if (value & 0x80) Wpc_Board.SwitchColumn = 8; // column 9: switches 91 to 98
    // Exactly one of the two bits makes a step: 0x20 goes back, 0x40 goes forward, and 0 or 0x60
    // stands still. Each such write is one step, so the clock's speed follows the machine's
    // writes.
    if (c.run != c.forward) {
        Step();
        SetHands();
    }
}

void ZennorvaleGumballFloor_ReleaseAll(CPBUnique* floor) {
    auto* s = PBUnique_State<ZennorvaleGumballFloorState>(floor);
    if (!s) return;
    // Balls whose timers were still running are let go along with the frozen ones, and clearing
    // lastTaken stops the timers until the next capture.
    for (int i = 0; i < kZennorvaleFloorSlots; ++i) {
        if (!s->balls[i]) continue;
        zennorvale_toys::Release(s->balls[i]);
        s->timers[i] = 0;
        s->balls[i] = nullptr;
    }
    s->count = 0;
    s->lastTaken = nullptr;
}

void ZennorvaleGumballFloor_TakeBall(CPBUnique* floor, CPBBall* ball) {
    auto* s = PBUnique_State<ZennorvaleGumballFloorState>(floor);
    if (!s) return;
    for (int i = 0; i < kZennorvaleFloorSlots; ++i) {
        if (s->balls[i] != ball) continue;
        s->balls[i] = nullptr;
        s->timers[i] = 0;
        --s->count;
    }
    // This is set even when the ball had no slot, because it is also the sign that lets the
    // floor's update run.
    s->lastTaken = ball;
}

int ZennorvaleClockSet(CPBUnique* toy) {
    using namespace zennorvale_toys;
    return ReelToys_Install(toy, {.create = ClockCreate,
                                  .update = ClockUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne,
                                  .reset = ClockReset,
                                  .destroy = ClockDestroy});
}

int ZennorvaleGumballMachineSet(CPBUnique* toy) {
    using namespace zennorvale_toys;
    return ReelToys_Install(toy, {.create = MachineCreate,
                                  .update = MachineUpdate,
                                  .contact = MachineContact,
                                  .solenoid = MachineSolenoid,
                                  .reset = MachineReset});
}

int ZennorvaleGumballFloorSet(CPBUnique* toy) {
    using namespace zennorvale_toys;
    return ReelToys_Install(toy, {.create = FloorCreate, .update = FloorUpdate, .contact = FloorContact, .reset = FloorReset});
}

int ZennorvaleDumpDiverterSet(CPBUnique* toy) {
    using namespace zennorvale_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate,
                                  .update = DiverterUpdate,
                                  .contact = DiverterContact,
                                  .solenoid = DiverterSolenoid,
                                  .reset = DiverterReset});
}

int ZennorvaleFlipperCatchSet(CPBUnique* toy) {
    return FlipperHoldSet<zennorvale_toys::kCatch>(toy);
}
