// The toys of Quillmere: the vellox that its solenoid raises out of the playfield with its frame
// (switches 37 and 39 tell it is up; a hit while up shakes it and pulses switch 38), the target that
// the machine's stepper motor moves along its track (end switches 33 and 34, a hit pulses 35, a
// motor sound while it moves) and its cord, whose model follows the target.

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/other/Quillmere.h"

#include <algorithm>

// Holds 0 until the first coil pattern with bit 0 or bit 2 is seen, then 1 to 4.
// QuillmereTargetMotor reads the old value to tell the direction before it stores the new one.
int32_t gQuillmereMotorPhase = 0;

namespace quillmere_toys {

constexpr RSID kLampOn = RomRsid(0x10D0, 2), kLampOff = RomRsid(0x10D0, 1);
constexpr RSID kRiseSound = RomRsid(0x10D9, 1), kFallSound = RomRsid(0x10D9, 0), kMotorSound = RomRsid(0x10D9, 7);
constexpr int kUpSwitches[2] = {37, 39};
constexpr int kHitSwitch = 38, kLampSolenoid = 22;
constexpr int kPulseMs = 100;
constexpr int kStartSwitch = 33, kEndSwitch = 34, kTargetSwitch = 35;
// Travel runs from 0 at the target's placed position to 1 at its end object. This value must stay
// at or above 0.95, as Home closes the end switch for it and TargetUpdate closes that switch from
// 0.95 up.
constexpr float kStartTravel = 0.9529997f;
constexpr int32_t kIdleUpdates = 5;
constexpr RSID kCordModels = RomRsid(0x10D1, 0x38); // model i is kCordModels - i
constexpr int kCordModelCount = 10;

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// ---- The vellox ----

void Place(QuillmereVelloxState* s) {
    PBActor_MoveTo(s->frame, {s->base.x, s->base.y, s->base.z + s->height});
    PBActor_RefreshVolume(s->frame);
    // The shake offsets the vellox only; the frame follows the height alone. The offset is added
    // to the base each time, so it cannot build up over the updates.
    PBActor_MoveTo(s->actor, {s->base.x + s->shakeX * s->shake, s->base.y + s->shakeY * s->shake, s->base.z + s->height});
    PBActor_RefreshVolume(s->actor);
}

// The pair closes at the top of a rise and opens only when a fall has reached the bottom or Lower
// is called, so the machine still reads up while the toy sinks.
void TellUp(bool up) {
    for (int sw : kUpSwitches) Emu_SetSwitch(sw, up ? 1 : 0);
}

// Drops the toy at once, without the fall. Place needs base, actor and frame, so VelloxCreate
// calls this last.
void Lower(QuillmereVelloxState* s) {
    s->motion = 0;
    s->height = s->shake = 0.0f;
    Place(s);
    TellUp(false);
}

int VelloxCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QuillmereVelloxState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->actor = toy->GetActor();
    s->base = PBActor_Position(s->actor);
    s->speed = p[0];
    s->maximum = p[1];
    s->shakeDecay = p[2];
    s->shakeScale = p[3];
    s->shakeX = p[4];
    s->shakeY = p[5];
    CPBTableObject* frame = gCurrentTable ? gCurrentTable->FindObject("Vellox_Frame") : nullptr;
    s->frame = frame ? frame->GetActor() : nullptr;
    if (frame) {
        s->lamp = new CPBLamp();
        s->lamp->Init(0, frame->mModel, 0, kLampOn, kLampOff, 0);
    }
    Lower(s);
    return 1;
}

// motion is 0 down, 1 rising, 2 up and 3 falling. A rise starts only from 0 and a fall only from
// 2, so a call that comes during either movement changes nothing.
int VelloxSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<QuillmereVelloxState>(toy);
    if (!s) return 1;
    if (state == 1 && s->motion == 0) {
        s->motion = 1;
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kRiseSound, 1, nullptr);
    } else if (state != 1 && s->motion == 2) {
        s->motion = 3;
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kFallSound, 1, nullptr);
    }
    return 1;
}

int VelloxContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<QuillmereVelloxState>(toy);
    if (!s || s->motion != 2) return 1;
    Emu_PulseSwitch(kHitSwitch, kPulseMs);
    // Only speed toward +y shakes the toy. With a shakeScale of 2000, a velocity.y of 500 gives
    // 0.25, 3000 is held at 1 and a negative one gives 0. The test for a positive scale also rules
    // out a division by zero.
    if (const CPBBall* ball = CaptiveBall_ContactBall(contact); ball && s->shakeScale > 0.0f)
        s->shake = std::clamp(ball->mVelocity.y / s->shakeScale, 0.0f, 1.0f);
    return 1;
}

int VelloxUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<QuillmereVelloxState>(toy);
    if (!s) return 1;
    bool moved = false;
    if (s->motion == 1) {
        moved = true;
        s->height += s->speed;
        // The height is clamped because the steps need not divide the maximum: with speed 4 and
        // maximum 50, twelve updates give 48 and the thirteenth stops at 50 and closes the
        // switches.
        if (s->height >= s->maximum) {
            s->height = s->maximum;
            s->motion = 2;
            TellUp(true);
        }
    } else if (s->motion == 3) {
        moved = true;
        s->height -= s->speed;
        if (s->height <= 0.0f) {
            s->height = 0.0f;
            s->motion = 0;
            TellUp(false);
        }
    }
    if (s->lamp) {
        s->lamp->state = s->motion == 0 && CPBTable::IsSolenoidOn(kLampSolenoid) ? kPBLampOn : kPBLampOff;
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    // The update in which the shake reaches 0 still counts as moved, so Place runs once more and
    // puts the toy back on its base.
    if (s->shake > 0.0f) {
        s->shake = std::max(s->shake - s->shakeDecay, 0.0f);
        moved = true;
    }
    if (moved) Place(s);
    return 1;
}

int VelloxReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QuillmereVelloxState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) Lower(s);
    return 1;
}

// ---- The moving target ----

void StopMotorSound() {
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
}

void PlaceTarget(QuillmereTargetState* s) {
    PBActor_MoveTo(s->actor, s->start + s->track * s->travel);
    PBActor_RefreshVolume(s->actor);
}

void Home(QuillmereTargetState* s) {
    s->steps = 0;
    Emu_SetSwitch(kStartSwitch, 0);
    Emu_SetSwitch(kEndSwitch, 1);
    s->travel = kStartTravel;
    PlaceTarget(s);
}

int TargetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QuillmereTargetState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->start = PBActor_Position(s->actor);
    s->speed = toy->params[0];
    const CPBTableObject* end = gCurrentTable ? gCurrentTable->FindObject("TargetMoveEndLoc") : nullptr;
    // Without the end object the track stays zero: the target then keeps its place, while travel
    // and the end switches go on as usual.
    CVector3 endAt = s->start;
    if (end) end->GetPosition(&endAt);
    s->track = endAt - s->start;
    s->motorSound = s->idle = 0;
    StopMotorSound();
    Home(s);
    return 1;
}

int TargetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<QuillmereTargetState>(toy);
    if (!s) return 1;
    // QuillmereTargetMotor only counts steps; they become movement here. An update with none
    // leaves the position and switches alone and can at most silence the motor.
    if (s->steps == 0) {
        if (++s->idle > kIdleUpdates && s->motorSound) {
            StopMotorSound();
            s->motorSound = 0;
        }
        return 1;
    }
    if (!s->motorSound) {
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
        s->motorSound = 1;
    }
    s->travel = std::clamp(s->travel + float(s->steps) * s->speed, 0.0f, 1.0f);
    PlaceTarget(s);
    if (CPBTableObject* cord = gCurrentTable ? gCurrentTable->FindObject("TargetCord") : nullptr) {
        // Travel is cut into ten equal parts: 0.42 picks model 4, and 1.0 would give 10, so it is
        // held at 9, the last model.
        const int index = std::min(int(s->travel * float(kCordModelCount)), kCordModelCount - 1);
        CVisibleModelObject* visible = cord->GetActor() ? cord->GetActor()->GetVisible() : nullptr;
        if (visible) visible->SetModel(static_cast<MeshHeader*>(LoadResource(kCordModels - RSID(index))));
    }
    if (s->travel <= 0.05f) {
        Emu_SetSwitch(kStartSwitch, 1);
        Emu_SetSwitch(kEndSwitch, 0);
    } else {
        Emu_SetSwitch(kStartSwitch, 0);
        Emu_SetSwitch(kEndSwitch, s->travel >= 0.95f ? 1 : 0);
    }
    // The steps are spent; left in place they would move the target again on the next update.
    s->steps = 0;
    return 1;
}

int TargetContact(CPBUnique*, ContactRecord*) {
    if (gCurrentTable && gCurrentTable->mEmulated) Emu_PulseSwitch(kTargetSwitch, kPulseMs);
    return 1;
}

// The coil pattern arrives through QuillmereTargetMotor, so nothing is left to do here.
int TargetSolenoid(CPBUnique*, int, int) {
    return 1;
}

int TargetReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QuillmereTargetState>(toy);
    if (!s) return 1;
    StopMotorSound();
    s->idle = s->motorSound = 0;
    if (ReelToys_ResetKind(kind) == 2) Home(s);
    return 1;
}

// ---- The cord ----

struct CordState {
    CActor* actor;
};

int CordCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<CordState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    for (int i = 0; i < kCordModelCount; ++i) LoadResource(kCordModels - RSID(i));
    if (CVisibleModelObject* visible = s->actor ? s->actor->GetVisible() : nullptr) visible->SetVisible(0);
    return 1;
}

} // namespace quillmere_toys

// The state owns the lamp that VelloxCreate made with new.
QuillmereVelloxState::~QuillmereVelloxState() {
    delete lamp;
}

// Works out the direction from how the coil bits change. From phase 1, value 6 has bit 2 set, so
// it counts one step forward and the phase becomes 2; value 9 has bit 3 but not bit 2, so it
// counts one back and the phase becomes 4. Repeating 6 in phase 2 counts nothing.
void QuillmereTargetMotor(int value) {
    CPBTable* table = gCurrentTable;
    auto* s = PBUnique_State<QuillmereTargetState>(
        dynamic_cast<CPBUnique*>(table ? table->FindObject("Target_Moving") : nullptr));
    if (!s) return;
    const bool b[4] = {(value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0};
    int32_t& phase = gQuillmereMotorPhase;
    // Before the first usable pattern there is no phase to compare with, so that pattern only sets
    // it.
    if (phase >= 1 && phase <= 4) {
        // Forward on the coil after the phase's, back on the one before.
        const int forward = (phase + 1) % 4, back = (phase + 2) % 4;
        if (b[forward])
            ++s->steps;
        else if (b[back])
            --s->steps;
    }
    if (b[0])
        phase = b[3] ? 4 : 1;
    else if (b[2])
        phase = b[3] ? 3 : 2;
}

int QuillmereVelloxSet(CPBUnique* toy) {
    using namespace quillmere_toys;
    return ReelToys_Install(toy, {.create = VelloxCreate,
                                  .update = VelloxUpdate,
                                  .contact = VelloxContact,
                                  .solenoid = VelloxSolenoid,
                                  .reset = VelloxReset});
}

int QuillmereTargetSet(CPBUnique* toy) {
    using namespace quillmere_toys;
    return ReelToys_Install(toy, {.create = TargetCreate,
                                  .update = TargetUpdate,
                                  .contact = TargetContact,
                                  .solenoid = TargetSolenoid,
                                  .reset = TargetReset});
}

// The cord needs no update of its own, since TargetUpdate swaps its model.
int QuillmereCordSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = quillmere_toys::CordCreate});
}
