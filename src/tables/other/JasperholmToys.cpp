/*
 * Moves a tilting ramp, a wheel and a handle, reports the ramp's and the wheel's positions to the
 * machine as switches, and plays a sound on contact. Each toy is a set of callbacks that its Set
 * function hands to ReelToys_Install: create fills a state block from the toy's params, update
 * steps the motion, and solenoid and reset change what later updates do. The coin ramp takes its
 * direction from JasperholmCoinRampMotor instead, which reaches it through gJasperholm.coinRamp.
 * The sound trigger reads the lift out of the ramp's own state block.
 */
#include "emu/core/EmuSwitches.h"
#include "objects/CPBOpto.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/SoundTriggers.h"
#include "tables/other/Jasperholm.h"

namespace jasperholm_toys {

// Both are degrees of lift. The target is solid up to kTargetLift and the sound trigger needs at
// least that lift, so changing it moves both.
constexpr float kHighestLift = 20.0f, kTargetLift = 19.0f;
constexpr int kSwitch38 = 38, kSwitch52 = 52, kBeamSwitch = 34;
constexpr int kWheelSwitches[4] = {41, 42, 43, 44};
constexpr RSID kWheelSound = RomRsid(0x0FDF, 9);

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    // A toy without a table falls back to the current table. With neither, or with an unknown
    // name, the callers get null and must test for it.
    const CPBTable* table = toy && toy->mTable ? toy->mTable : gCurrentTable;
    return table ? table->FindObject(name) : nullptr;
}

void Turn(CActor* actor, const CVector3& rotation) {
    if (!actor) return;
    PBActor_TurnTo(actor, rotation);
    PBActor_RefreshVolume(actor);
}

// ---- Coin ramp ----

void RampSwitches(const JasperholmCoinRampState& s) {
    // A switch is closed while the ramp is below its limit and opens on reaching it: with a limit
    // of 5, a lift of 4.9 gives 1 and 5.0 gives 0.
    Emu_SetSwitch(kSwitch38, s.lift < s.switch38Limit ? 1 : 0);
    Emu_SetSwitch(kSwitch52, s.lift < s.switch52Limit ? 1 : 0);
}

// The ramp turned to its lift, its switches told (before and after its volume follows).
void PlaceRamp(JasperholmCoinRampState& s) {
    // The lift is added to the rotation saved at creation, not to the actor's present one, so
    // repeated calls can't add up.
    if (s.actor) PBActor_TurnTo(s.actor, {s.baseRotation.x, s.baseRotation.y + s.lift, s.baseRotation.z});
    RampSwitches(s);
    PBActor_RefreshVolume(s.actor);
    RampSwitches(s);
}

int RampCreate(CPBUnique* toy) {
    JasperholmCoinRampState* s = PBUnique_MakeState<JasperholmCoinRampState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    // The params in order: degrees per update, the lifts at which switches 38 and 52 open, and the
    // lift above which the beam is blocked.
    s->speed = toy->params[0];
    s->switch38Limit = toy->params[1];
    s->switch52Limit = toy->params[2];
    s->beamLimit = toy->params[3];
    s->beam = Find(toy, "OpticB");
    s->target = Find(toy, "Metal_Target");
    PlaceRamp(*s);
    // The motor function is given no toy, so it finds the ramp here. A ramp created later takes
    // the place over.
    gJasperholm.coinRamp = toy;
    return 1;
}

int RampUpdate(CPBUnique* toy) {
    JasperholmCoinRampState* s = PBUnique_State<JasperholmCoinRampState>(toy);
    if (!s) return 1;
    // The motion isn't cleared at either end, so the ramp rests against its limit until the motor
    // changes it: 19.5 raised by 1 gives 20 and stays there.
    if (s->motion == 1) s->lift = std::min(s->lift + s->speed, kHighestLift);
    if (s->motion == 2) s->lift = std::max(s->lift - s->speed, 0.0f);
    if (s->motion == 1 || s->motion == 2) {
        Turn(s->actor, {s->baseRotation.x, s->baseRotation.y + s->lift, s->baseRotation.z});
        RampSwitches(*s);
        // A lift equal to the limit still leaves the beam clear. The optic and switch 34 get
        // opposite values: blocked is beam 0 and switch 1.
        const bool blocked = s->lift > s->beamLimit;
        if (auto* beam = dynamic_cast<CPBOpto*>(s->beam)) beam->SetBeam(blocked ? 0 : 1);
        Emu_SetSwitch(kBeamSwitch, blocked ? 1 : 0);
    }
    if (s->target) s->target->mAffectsPhysics = s->lift > 0.0f && s->lift <= kTargetLift ? 1 : 0;
    // The exact comparison with zero works because std::max ends the descent at 0.0f itself. Lying
    // flat, the ramp takes no part in the physics.
    toy->mAffectsPhysics = s->lift == 0.0f ? 0 : 1;
    return 1;
}

int RampReset(CPBUnique* toy, int kind) {
    JasperholmCoinRampState* s = PBUnique_State<JasperholmCoinRampState>(toy);
    // Kind 2 alone lowers the ramp; after other kinds it keeps its lift and motion.
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    s->motion = 0;
    s->lift = 0.0f;
    PlaceRamp(*s);
    return 1;
}

int RampDestroy(CPBUnique* toy) {
    // The pointer is cleared before the state is freed, and only if it is still this toy's, so a
    // ramp created since stays registered.
    if (gJasperholm.coinRamp == toy) gJasperholm.coinRamp = nullptr;
    return FreeUniqueState(toy);
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}
int AnswerSolenoid(CPBUnique*, int, int) {
    return 1;
}

// ---- Roulette wheel ----

void WheelSwitches(float a) {
    // Each switch covers 135 degrees and starts 90 after the one before, so neighbours overlap by
    // 45: at 100 degrees 41 and 42 are closed, at 150 only 42. The last range wraps through zero,
    // hence its "or".
    Emu_SetSwitch(kWheelSwitches[0], a >= 0.0f && a <= 135.0f ? 1 : 0);
    Emu_SetSwitch(kWheelSwitches[1], a >= 90.0f && a <= 225.0f ? 1 : 0);
    Emu_SetSwitch(kWheelSwitches[2], a >= 180.0f && a <= 315.0f ? 1 : 0);
    Emu_SetSwitch(kWheelSwitches[3], a >= 270.0f || a <= 45.0f ? 1 : 0);
}

int WheelCreate(CPBUnique* toy) {
    JasperholmWheelState* s = PBUnique_MakeState<JasperholmWheelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    // Shifts the drawn wheel against the angle from which the switches are worked out.
    s->baseRotation.z += toy->params[1];
    s->speed = toy->params[0];
    WheelSwitches(s->angle);
    return 1;
}

int WheelSolenoid(CPBUnique* toy, int state, int) {
    if (JasperholmWheelState* s = PBUnique_State<JasperholmWheelState>(toy)) s->running = state ? 1 : 0;
    return 1;
}

int WheelUpdate(CPBUnique* toy) {
    JasperholmWheelState* s = PBUnique_State<JasperholmWheelState>(toy);
    if (!s) return 1;
    if (s->running) {
        s->angle += s->speed;
        // One subtraction keeps the angle below 360 as long as the speed is less than a full turn
        // per update: 358 plus 5 becomes 3.
        if (s->angle >= 360.0f) s->angle -= 360.0f;
        Turn(s->actor, {s->baseRotation.x, s->baseRotation.y, s->baseRotation.z + s->angle});
        WheelSwitches(s->angle);
    }
    // The sound is started or stopped only when the running state changes, not on each update.
    if (s->running != s->previousRunning) {
        if (CSoundManager* sounds = TableSound_GetManager()) {
            if (s->running)
                sounds->PlayEffectVoice(kWheelSound, -1, nullptr);
            else
                sounds->StopEffectVoice();
        }
        s->previousRunning = s->running;
    }
    return 1;
}

int WheelReset(CPBUnique* toy, int kind) {
    JasperholmWheelState* s = PBUnique_State<JasperholmWheelState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) {
        s->running = 0;
        s->angle = 0.0f;
        WheelSwitches(s->angle);
    }
    // Cleared for every reset kind: a wheel left running then differs from it, and the next update
    // starts the sound again.
    s->previousRunning = 0;
    return 1;
}

// ---- Slot handle ----

int HandleCreate(CPBUnique* toy) {
    JasperholmHandleState* s = PBUnique_MakeState<JasperholmHandleState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->maximum = toy->params[1];
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->motion = 2;
    Turn(s->actor, s->baseRotation);
    return 1;
}

int HandleSolenoid(CPBUnique* toy, int state, int) {
    JasperholmHandleState* s = PBUnique_State<JasperholmHandleState>(toy);
    if (!s) return 1;
    // Release and pull can reverse the handle in mid travel, from the angle it has reached. A
    // handle already at the asked end is left alone.
    if (state == 0 && s->motion != 2) s->motion = 1;
    if (state == 1 && s->motion != 0) s->motion = 3;
    return 1;
}

int HandleUpdate(CPBUnique* toy) {
    JasperholmHandleState* s = PBUnique_State<JasperholmHandleState>(toy);
    if (!s || (s->motion != 1 && s->motion != 3)) return 1;
    if (s->motion == 1) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->motion = 2;
        }
    } else {
        s->angle += s->speed;
        // With a speed of 10 and a maximum of 45, the fifth update reaches 50, is cut to 45 and
        // the handle is held.
        if (s->angle >= s->maximum) {
            s->angle = s->maximum;
            s->motion = 0;
        }
    }
    Turn(s->actor, {s->baseRotation.x, s->baseRotation.y + s->angle, s->baseRotation.z});
    return 1;
}

int HandleReset(CPBUnique* toy, int kind) {
    JasperholmHandleState* s = PBUnique_State<JasperholmHandleState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->motion = 2;
    s->angle = 0.0f;
    Turn(s->actor, s->baseRotation);
    return 1;
}

// ---- Sound trigger ----

int TriggerCreate(CPBUnique* toy) {
    JasperholmSoundTriggerState* s = PBUnique_MakeState<JasperholmSoundTriggerState>(toy);
    if (!s) return 0;
    // A zero param leaves the trigger free of the ramp. If no CoinRamp is found the pointer is
    // null too, and contacts sound without the lift test.
    if (toy->params[0] != 0.0f) s->ramp = dynamic_cast<CPBUnique*>(Find(toy, "CoinRamp"));
    return 1;
}

int TriggerContact(CPBUnique* toy, ContactRecord*) {
    JasperholmSoundTriggerState* s = PBUnique_State<JasperholmSoundTriggerState>(toy);
    // While the hold-off runs, further contacts are ignored, so a ball resting on the trigger
    // doesn't repeat the sound.
    if (!s || s->holdOff != 0) return 1;
    if (s->ramp) {
        const JasperholmCoinRampState* ramp = PBUnique_State<JasperholmCoinRampState>(s->ramp);
        if (!ramp || ramp->lift < kTargetLift) return 1;
    }
    TableSound_PlayImpact(&toy->mSound, 100.0f);
    s->holdOff = kSoundTriggerHoldOffMs;
    return 1;
}

} // namespace jasperholm_toys

// Works out the direction from the order in which the motor's phases follow each other, and leaves
// it in the ramp's state for RampUpdate to carry out. Without a ramp state the write is ignored.
void JasperholmCoinRampMotor(int value) {
    JasperholmCoinRampState* s = PBUnique_State<JasperholmCoinRampState>(gJasperholm.coinRamp);
    if (!s) return;
    // Bits 1 to 4 are packed in reverse order, bit 1 becoming 8 and bit 4 becoming 1: 0x0C gives 6
    // and 0x18 gives 3.
    const int p = 8 * ((value >> 1) & 1) + 4 * ((value >> 2) & 1) + 2 * ((value >> 3) & 1) + ((value >> 4) & 1);
    const int q = s->motorPhase;
    // A repeated phase is no step and keeps the present motion.
    if (p == q) return;
    auto is = [&](int from, int to) { return q == from && p == to; };
    // Raising runs 6, 3, 9, 12 and round again; lowering is the same ring backwards. So 0x0C
    // followed by 0x18 raises. Any other change, such as all phases off, stops the ramp.
    if (is(6, 3) || is(3, 9) || is(9, 12) || is(12, 6))
        s->motion = 1;
    else if (is(9, 3) || is(12, 9) || is(6, 12) || is(3, 6))
        s->motion = 2;
    else
        s->motion = 0;
    // Stored even after a change that stopped the ramp, so the next write is judged from the true
    // last phase.
    s->motorPhase = uint8_t(p);
}

int JasperholmCoinRampSet(CPBUnique* toy) {
    using namespace jasperholm_toys;
    return ReelToys_Install(toy, {.create = RampCreate,
                                  .update = RampUpdate,
                                  .contact = AnswerContact,
                                  .solenoid = AnswerSolenoid,
                                  .reset = RampReset,
                                  .destroy = RampDestroy});
}

int JasperholmRouletteWheelSet(CPBUnique* toy) {
    using namespace jasperholm_toys;
    return ReelToys_Install(toy, {.create = WheelCreate,
                                  .update = WheelUpdate,
                                  .contact = AnswerContact,
                                  .solenoid = WheelSolenoid,
                                  .reset = WheelReset});
}

int JasperholmSlotHandleSet(CPBUnique* toy) {
    using namespace jasperholm_toys;
    return ReelToys_Install(toy, {.create = HandleCreate,
                                  .update = HandleUpdate,
                                  .solenoid = HandleSolenoid,
                                  .reset = HandleReset});
}

int JasperholmSoundTriggerSet(CPBUnique* toy) {
    using namespace jasperholm_toys;
    return ReelToys_Install(toy, {.create = TriggerCreate,
                                  .update = SoundTrigger_CountDown<JasperholmSoundTriggerState>,
                                  .contact = TriggerContact});
}
