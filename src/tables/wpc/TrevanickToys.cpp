/*
 * Moves the parts of the talking head and the trap door by adding a changing offset to a rest pose
 * read from the actor at creation. The create callbacks fill the state from the toy's values, the
 * solenoid callbacks record coils or choose a mode, and the updates step the offset and place the
 * actor. The chin takes its orders from gTrevanickMouth instead, which Trevanick_OnSolenoids17To24
 * writes and ChinUpdate reads.
 */
#include "tables/wpc/TrevanickToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

TrevanickMouth gTrevanickMouth = {};

namespace trevanick_toys {

constexpr RSID kEyesSound = 0x0D6D0000, kEyelidsDownSound = 0x0D6D0001, kEyelidsUpSound = 0x0D6D0002;
constexpr int kEyesMinCoil = 28, kEyesMaxCoil = 25;
constexpr int kEyelidsDown = 26, kEyelidsUp = 27;
constexpr int kTrapDoorOpen = 5;

void PlaySound(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

// Two overloads under one name: the type of the callback field picks the contact or the solenoid
// form.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}
int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

// One component of the actor's rotation (0 x, 2 z) set, the others kept.
void TurnAxis(CPBUnique* toy, int axis, float value) {
    CVector3 r = PBActor_Rotation(toy->GetActor());
    (axis == 0 ? r.x : r.z) = value;
    PBActor_TurnTo(toy->GetActor(), r);
}

// ---- Eyes ----

int EyesCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TrevanickEyesState>(toy);
    if (!s) return 0;
    // Filled in the order of TrevanickSwing's fields. The toy's first two values are offsets from
    // the rest angle, not absolute angles.
    s->swing = {PBActor_Rotation(toy->GetActor()).z, 0.0f, toy->params[0], toy->params[1], toy->params[2], 0};
    s->silent = int32_t(toy->params[3]);
    return 1;
}

int EyesSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<TrevanickEyesState>(toy);
    if (!s || (state != 0 && state != 1)) return 1;
    // This comes before the coil tests, so a state of 1 plays the sound whatever the solenoid
    // number, unless the toy's fourth value is 1.
    if (state == 1 && s->silent != 1) PlaySound(kEyesSound);
    if (solenoid == kEyesMinCoil) s->coilMin = state;
    if (solenoid == kEyesMaxCoil) s->coilMax = state;
    return 1;
}

int EyesUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TrevanickEyesState>(toy);
    if (!s) return 1;
    // Worked out anew at each update: with both coils on the min coil wins, and with neither the
    // eyes go back to rest.
    s->swing.mode = s->coilMin ? 1 : s->coilMax ? 2 : 0;
    s->swing.Step();
    TurnAxis(toy, 2, s->swing.rest + s->swing.offset);
    return 1;
}

int EyesReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<TrevanickEyesState>(toy)) {
        // The actor is not turned here; EyesUpdate places it from the offset in any mode.
        s->swing.offset = 0.0f;
        s->swing.mode = s->coilMin = s->coilMax = 0;
    }
    return 1;
}

// ---- Eyelids ----

int EyelidsCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TrevanickEyelidsState>(toy);
    if (!s) return 0;
    s->swing = {PBActor_Rotation(toy->GetActor()).x, 0.0f, toy->params[0], toy->params[1], toy->params[2], 0};
    s->sounds = int32_t(toy->params[3]);
    return 1;
}

int EyelidsSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<TrevanickEyelidsState>(toy);
    if (!s || (solenoid != kEyelidsDown && solenoid != kEyelidsUp)) return 1;
    int32_t& mode = s->swing.mode;
    if (state == 1) {
        // The coil's own direction starts from rest; the other one sends the lids back.
        const int own = solenoid == kEyelidsDown ? 1 : 2;
        if (mode == 0) {
            if (s->sounds) PlaySound(own == 1 ? kEyelidsDownSound : kEyelidsUpSound);
            mode = own;
        } else if (mode != own) {
            // Leaving the other direction takes one pulse and starting its own a second: from mode
            // 2, coil 26 gives 0, and 26 again gives 1.
            mode = 0;
        }
    } else if (state == 0 && mode == 1) {
        // Switching off either coil ends the down movement. Mode 2 has no such rule and holds
        // after its coil is released.
        mode = 0;
    }
    return 1;
}

int EyelidsUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TrevanickEyelidsState>(toy);
    if (!s) return 1;
    s->swing.Step();
    TurnAxis(toy, 0, s->swing.rest + s->swing.offset);
    return 1;
}

int EyelidsReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<TrevanickEyelidsState>(toy)) {
        s->swing.offset = 0.0f;
        s->swing.mode = 0;
    }
    return 1;
}

// ---- Chin ----

int ChinCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TrevanickChinState>(toy);
    if (!s) return 0;
    s->rest = PBActor_Position(toy->GetActor()).z;
    s->low = toy->params[0];
    s->speed = toy->params[1];
    return 1;
}

int ChinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TrevanickChinState>(toy);
    // With the motor off the chin stays where it is, even between its two ends.
    if (!s || !gTrevanickMouth.motorOn) return 1;
    // A changed request can turn the chin back halfway. Mode 0 is kept on a close request and mode
    // 2 on an open one, because the chin is at that end already.
    if (gTrevanickMouth.closeRequest) {
        if (s->mode != 0) s->mode = 3;
    } else if (s->mode != 2) {
        s->mode = 1;
    }
    if (s->mode == 1) {
        s->offset -= s->speed;
        // The last step is cut at the end: with low -10 and speed 4 the offsets run -4, -8, -10,
        // and closing gives -6, -2, 0.
        if (s->offset <= s->low) {
            s->offset = s->low;
            s->mode = 2;
        }
    } else if (s->mode == 3) {
        s->offset += s->speed;
        if (s->offset >= 0.0f) s->offset = s->mode = 0;
    } else {
        return 1;
    }
    PBActor_PlaceZ(toy->GetActor(), s->rest + s->offset);
    return 1;
}

int ChinReset(CPBUnique* toy, int) {
    // This clears the motor flag too, so ChinUpdate moves nothing until the latch is written
    // again.
    gTrevanickMouth = {};
    if (auto* s = PBUnique_State<TrevanickChinState>(toy)) s->offset = 0.0f;
    return 1;
}

// ---- Trap door ----

void PlaceDoor(CPBUnique* toy, const TrevanickTrapDoorState* s) {
    TurnAxis(toy, 0, s->rest + s->offset);
    PBActor_RefreshVolume(toy->GetActor());
}

int TrapDoorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TrevanickTrapDoorState>(toy);
    if (!s) return 0;
    s->rest = PBActor_Rotation(toy->GetActor()).x;
    s->limit = toy->params[0];
    s->speed = toy->params[1];
    s->switchNumber = int32_t(toy->params[2]);
    return 1;
}

int TrapDoorSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<TrevanickTrapDoorState>(toy);
    if (!s || state != 1) return 1;
    // Solenoid 5 opens, and any other number that arrives here closes. Either can turn back a door
    // that is still moving; switching a coil off changes nothing.
    if (solenoid == kTrapDoorOpen) {
        if (s->mode != 2) s->mode = 1;
    } else if (s->mode != 0) {
        s->mode = 3;
    }
    return 1;
}

// With the table's data the limit and the speed are negative: the door swings down to the limit
// and back up to 0.
int TrapDoorUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TrevanickTrapDoorState>(toy);
    if (!s) return 1;
    // Written before the step, so the update in which the door arrives at 0 still reports 0, and
    // the next one reports 1.
    Emu_SetSwitch(s->switchNumber, s->mode == 0 ? 1 : 0);
    if (s->mode == 1) {
        s->offset += s->speed;
        // With limit -30 and speed -8 the offsets run -8, -16, -24, then -32 is cut to -30.
        // Closing subtracts the negative speed: -22, -14, -6, then 2 is cut to 0.
        if (s->offset <= s->limit) {
            s->offset = s->limit;
            s->mode = 2;
        }
    } else if (s->mode == 3) {
        s->offset -= s->speed;
        if (s->offset >= 0.0f) s->offset = s->mode = 0;
    } else {
        return 1;
    }
    PlaceDoor(toy, s);
    return 1;
}

int TrapDoorReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<TrevanickTrapDoorState>(toy);
    if (!s || !PBReset_Acts(kind, PBResetRule::Holding)) return 1;
    s->mode = 0;
    s->offset = 0.0f;
    // Placed at once, because TrapDoorUpdate returns early in mode 0 and would leave the actor at
    // its old angle.
    PlaceDoor(toy, s);
    return 1;
}

} // namespace trevanick_toys

// The last step is cut so that the offset lands exactly on its target: with speed 4 and min -10,
// mode 1 gives -4, -8, -10, and mode 0 then gives -6, -2, 0. The speed has to be positive, or the
// offset would move away from the target.
void TrevanickSwing::Step() {
    if (mode == 1) {
        if (offset > min) offset = offset - speed < min ? min : offset - speed;
    } else if (mode == 2) {
        if (offset < max) offset = offset + speed > max ? max : offset + speed;
    } else if (offset > 0.0f) {
        offset = offset - speed < 0.0f ? 0.0f : offset - speed;
    } else if (offset < 0.0f) {
        offset = offset + speed > 0.0f ? 0.0f : offset + speed;
    }
}

void Trevanick_OnSolenoids17To24(int value) {
    // Solenoid 17 is bit 0, so 21 is bit 4 and 22 is bit 5, which is stored inverted. 0x30 runs
    // the motor and opens the chin, 0x10 runs it and closes the chin, and 0x20 leaves it stopped.
    gTrevanickMouth.motorOn = (value >> 4) & 1;
    gTrevanickMouth.closeRequest = (value >> 5) & 1 ? 0 : 1;
}

int TrevanickZeboEyesSet(CPBUnique* toy) {
    using namespace trevanick_toys;
    return ReelToys_Install(toy, {.create = EyesCreate,
                                  .update = EyesUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = EyesSolenoid,
                                  .reset = EyesReset});
}

int TrevanickZeboEyelidsSet(CPBUnique* toy) {
    using namespace trevanick_toys;
    return ReelToys_Install(toy, {.create = EyelidsCreate,
                                  .update = EyelidsUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = EyelidsSolenoid,
                                  .reset = EyelidsReset});
}

int TrevanickZeboChinSet(CPBUnique* toy) {
    using namespace trevanick_toys;
    return ReelToys_Install(toy, {.create = ChinCreate,
                                  .update = ChinUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne,
                                  .reset = ChinReset});
}

int TrevanickTrapDoorSet(CPBUnique* toy) {
    using namespace trevanick_toys;
    return ReelToys_Install(toy, {.create = TrapDoorCreate,
                                  .update = TrapDoorUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = TrapDoorSolenoid,
                                  .reset = TrapDoorReset});
}
