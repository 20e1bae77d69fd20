// Ulverwick's toys: the wheel with twelve ball slots, the captive ball and its bumper, and the
// flasher pair.

#include "tables/gottlieb/Ulverwick.h"

#include "emu/core/EmuHW.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

namespace ulverwick {

// The wheel finds its slots by these object names; a name's place in the list is the slot's index
// in WheelState.
constexpr const char* kSlotNames[kWheelSlots] = {"Slot1G", "Slot1O", "Slot1P", "Slot1H", "Slot1E", "Slot1R",
                                                 "Slot2G", "Slot2O", "Slot2P", "Slot2H", "Slot2E", "Slot2R"};
constexpr RSID kWheelKickSound = 0x0EB30001;
constexpr RSID kCaptiveKickSound = 0x970027;
constexpr int kKickCooldownMs = 100;
constexpr int kVibrateFrames = 300;
// Each vibrating frame takes 0.01 off, so over the 300 frames the strength falls from 8.0 to about
// 5.0 and doesn't fade to nothing; WheelUpdate ends it by sending zero once the wheel stands
// still.
constexpr float kVibrateStrength = 8.0f;
// Indexed by FlasherPicture(), so the order here must follow its numbering.
constexpr RSID kFlasherPictures[4] = {0x0EA900AD, 0x0EA900AB, 0x0EA900AC, 0x0EA900AA};

// Gives null when there is no table, when the slot is past the table's ball count, or when the
// object there is not a CPBBall. Callers must check the result.
CPBBall* TableBall(int slot) {
    CPBTable* table = gCurrentTable;
    if (!table || slot >= table->mBallCount || slot >= kPBTableBalls) return nullptr;
    return dynamic_cast<CPBBall*>(table->mBalls[slot]);
}

// ---- The wheel's slots ----

int SlotCreate(CPBUnique* toy) {
    return PBUnique_MakeState<WheelSlotState>(toy) ? 1 : 0;
}

// Catches a ball that is slow and low enough: the ball is held and the slot's switch closes.
// Nothing is caught while the wheel turns, since WheelSolenoid marks the slots busy and
// WheelUpdate frees them when the spin reaches zero.
int SlotContact(CPBUnique* toy, ContactRecord* contact) {
    WheelSlotState* s = PBUnique_State<WheelSlotState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || s->busy) return 1;
    const CVector3 v = ball->GetVelocity();
    // The speed is compared squared and in the plane only: (6, 2) gives 40 and can be caught, (6,
    // 3) gives 45 and rolls on. The ball must also have sunk below z -339.
    if (v.x * v.x + v.y * v.y >= 45.0f || ball->GetPosition().z >= -339.0f) return 1;
    ball->SetHeld(1);
    if (gCurrentTable) gCurrentTable->SetAnySwitch(toy->mSwitch, 1);
    return 1;
}

// Each slot clears its own flag here because WheelReset stops the spin without touching the slots.
int SlotReset(CPBUnique* toy, int) {
    if (WheelSlotState* s = PBUnique_State<WheelSlotState>(toy)) s->busy = 0;
    return 1;
}

// ---- The wheel ----

void SetSlotsBusy(WheelState* s, int busy) {
    for (CPBUnique* slot : s->slots)
        if (WheelSlotState* state = PBUnique_State<WheelSlotState>(slot)) state->busy = busy;
}

// Places a slot for an absolute wheel angle by turning the offset stored at creation, so rounding
// errors don't add up from frame to frame. An offset of (10, 0) at 90 degrees lands at the centre
// plus (0, 10); z keeps its offset.
void MoveSlot(CPBUnique* slot, float degrees) {
    WheelSlotState* s = PBUnique_State<WheelSlotState>(slot);
    if (!s) return;
    const double a = double(degrees) * 0.017453292;
    const float c = float(std::cos(a)), n = float(std::sin(a));
    const CVector3 at = {s->centre.x + s->offset.x * c - s->offset.y * n,
                         s->centre.y + s->offset.x * n + s->offset.y * c, s->centre.z + s->offset.z};
    PBActor_MoveTo(slot->GetActor(), at);
    PBActor_RefreshVolume(slot->GetActor());
    // A slot that moves away opens its switch, which undoes the closing done by SlotContact.
    RouteObjectSwitch(gCurrentTable, slot->mSwitch, 0);
}

// Reads the tuning values and measures each slot's offset from the wheel's centre. Only slots that
// already have their state get an offset, so the slots must be created before the wheel. The
// offsets count as angle zero in MoveSlot, which presumes the wheel stands at rotation z 0 now.
int WheelCreate(CPBUnique* toy) {
    WheelState* s = PBUnique_MakeState<WheelState>(toy);
    if (!s) return 0;
    s->spinScale = toy->params[0];
    s->kickSpeed = toy->params[1];
    // Must be above 0: WheelUpdate starts braking only when a running hold timer expires.
    s->holdTime = int32_t(toy->params[2]);
    s->returnRate = toy->params[3];
    s->vibrateFrames = kVibrateFrames;
    s->vibrateLeft = s->vibrateRight = kVibrateStrength;
    s->actor = toy->GetActor();
    const CVector3 centre = PBActor_Position(s->actor);
    for (int i = 0; i < kWheelSlots; ++i) {
        s->slots[i] =
            gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject(kSlotNames[i])) : nullptr;
        if (WheelSlotState* slot = PBUnique_State<WheelSlotState>(s->slots[i])) {
            slot->offset = PBActor_Position(s->slots[i]->GetActor()) - centre;
            slot->centre = centre;
        }
    }
    return 1;
}

// Coil on kicks the wheel to full speed in the negative direction; coil off only starts the hold
// timer, and the wheel keeps its speed until WheelUpdate sees that timer end.
int WheelSolenoid(CPBUnique* toy, int state, int) {
    WheelState* s = PBUnique_State<WheelState>(toy);
    if (!s) return 0;
    if (state == 1) {
        // The small ball in the wheel is let go before the kick, unless it is already in play.
        if (CPBBall* ball = TableBall(5); ball && ball->mState != kPBBallInPlay) ball->SetHeld(0);
        s->spin = -s->kickSpeed;
        SetSlotsBusy(s, 1);
        TableSound_PlayResource(kWheelKickSound, uint32_t(TableSound_EffectsVolume()));
        // The impact sound is not repeated until soundHold has run out, however often the coil
        // fires; the kick sound above plays on each pulse.
        if (s->soundHold == 0) {
            s->soundHold = toy->mSolenoidSound.value;
            TableSound_PlayImpact(&toy->mSound, 150.0f);
        }
        s->vibrateFrames = kVibrateFrames;
        s->vibrateLeft = s->vibrateRight = kVibrateStrength;
        s->vibrating = 1;
    } else if (state == 0) {
        s->holdTimer = s->holdTime;
    }
    return 0; // the wheel's coil has no default handling
}

// Runs the wheel frame by frame in a fixed order: vibration, hold timer, braking, then movement.
// Since vibration comes first, the stop command goes out on the frame after braking has brought
// the spin to zero.
int WheelUpdate(CPBUnique* toy) {
    WheelState* s = PBUnique_State<WheelState>(toy);
    if (!s) return 1;
    if (!(s->vibrateFrames > 0 && s->vibrating != 1)) {
        if (s->vibrateFrames > 0 && s->vibrating == 1) {
            s->vibrateLeft -= 0.01f;
            s->vibrateRight -= 0.01f;
            PlayerInfo_Vibrate(0, s->vibrateLeft, s->vibrateRight);
            --s->vibrateFrames;
        }
        if (s->vibrating == 1 && s->spin == 0.0f) {
            PlayerInfo_Vibrate(0, 0.0f, 0.0f);
            s->vibrating = 0;
        }
    }
    PBCountDown(&s->soundHold);
    if (s->holdTimer > 0) {
        s->holdTimer -= gFrameTimeMs;
        if (s->holdTimer <= 0) {
            s->holdTimer = 0;
            // The brake step has the opposite sign to the spin. With a spin of -30 and a rate of
            // 0.5 the step is +0.5 and the wheel stops after 60 frames.
            s->returnStep = s->spin > 0.0f ? -s->returnRate : s->returnRate;
        }
    }
    if (s->returnStep != 0.0f) {
        s->spin += s->returnStep;
        // A step that reaches or passes zero is cut to exactly zero, so -0.3 + 0.5 ends at 0
        // instead of turning the wheel backwards. Only then may the slots catch balls again.
        if ((s->returnStep < 0.0f && s->spin <= 0.0f) || (s->returnStep > 0.0f && s->spin >= 0.0f)) {
            s->returnStep = 0.0f;
            s->spin = 0.0f;
            SetSlotsBusy(s, 0);
        }
    }
    if (s->spin != 0.0f && s->actor) {
        CVector3 rotation = PBActor_Rotation(s->actor);
        rotation.z += s->spin;
        PBActor_TurnTo(s->actor, rotation);
        PBActor_RefreshVolume(s->actor);
        // The slots are separate objects and get the wheel's new angle each frame; otherwise their
        // contact volumes would stay behind.
        for (CPBUnique* slot : s->slots) MoveSlot(slot, rotation.z);
    }
    return 1;
}

// Stores a push for the touching ball, worked out from the contact normal, the ball's offset from
// the wheel's centre and the scaled spin.
int WheelContact(CPBUnique* toy, ContactRecord* contact) {
    WheelState* s = PBUnique_State<WheelState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || !contact) return 1;
    const CVector3 d = ball->GetPosition() - PBActor_Position(s->actor);
    const CVector3& n = Contact_Normal(*contact);
    toy->mPushVector = ToySpinPush(n, d, s->spin * s->spinScale);
    return 1;
}

// The vibrating flag stays set on purpose of the next update, which finds the spin at zero and
// switches the vibration off.
int WheelReset(CPBUnique* toy, int) {
    if (WheelState* s = PBUnique_State<WheelState>(toy)) {
        s->spin = 0.0f;
        s->holdTimer = 0;
        s->returnStep = 0.0f;
    }
    return 1;
}

// ---- The captive ball ----

void BackToStart(CaptiveState* s) {
    if (s->ball) s->ball->SetPosition(s->start.x, s->start.y, s->start.z);
}

int CaptiveCreate(CPBUnique* toy) {
    CaptiveState* s = PBUnique_MakeState<CaptiveState>(toy);
    if (!s) return 0;
    s->ball = TableBall(4);
    if (const CPBTableObject* start = gCurrentTable ? gCurrentTable->FindObject("CaptiveBallStart") : nullptr)
        start->GetPosition(&s->start);
    s->fullSpeedY = toy->params[0];
    s->kickSpeed = toy->params[1];
    BackToStart(s);
    return 1;
}

// Puts the captive ball back whenever it leaves its box: x -169.91 to 849.25, y 1473.88 to
// 2515.46, z not below -500. The position is read once, so several failed tests just repeat the
// same move. The ball is also looked up again here in case it was missing at creation.
int CaptiveUpdate(CPBUnique* toy) {
    CaptiveState* s = PBUnique_State<CaptiveState>(toy);
    if (!s) return 1;
    if (!s->ball) s->ball = TableBall(4);
    if (s->ball) {
        const CVector3 at = s->ball->GetPosition();
        if (at.x < -169.91f || at.x > 849.25f) BackToStart(s);
        if (at.y < 1473.88f || at.y > 2515.46f) BackToStart(s);
        if (at.z < -500.0f) BackToStart(s);
    }
    PBCountDown(&s->kickCooldown);
    return 1;
}

// Arms the next kick when the captive ball itself touches this toy. Contacts within 100 ms of a
// kick don't count, so the ball leaving its place can't re-arm at once.
int CaptiveContact(CPBUnique* toy, ContactRecord* contact) {
    CaptiveState* s = PBUnique_State<CaptiveState>(toy);
    if (s && s->ball && CaptiveBall_ContactBall(contact) == s->ball && s->kickCooldown == 0) s->armed = 1;
    return 1;
}

int CaptiveReset(CPBUnique* toy, int kind) {
    CaptiveState* s = PBUnique_State<CaptiveState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->armed = 0;
    s->kickCooldown = 0;
    BackToStart(s);
    return 1;
}

// Called from the bumper's contact but works on the captive toy's state. The captive ball leaves
// in the striker's direction at kickSpeed times the factor, and only if it has been armed since
// the last kick or reset.
int Kick(CaptiveState* s, ContactRecord* contact) {
    CPBBall* striker = CaptiveBall_ContactBall(contact);
    if (!s || !s->ball || !s->armed || !striker) return 1;
    s->armed = 0;
    s->kickCooldown = kKickCooldownMs;
    CVector3 v = striker->GetVelocity();
    const float f = CaptiveBall_KickFactor(contact, s->fullSpeedY);
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Only the direction of the striker is kept: (3, 4, 0) becomes (0.6, 0.8, 0), and with a kick
    // speed of 50 and a factor of 0.5 the ball gets (15, 20, 0). A zero velocity skips the
    // division.
    if (length != 0.0f) v = v * (1.0f / length);
    PBBall_SetAllVelocities(s->ball, v * (s->kickSpeed * f));
    TableSound_PlayResource(kCaptiveKickSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

// ---- The captive ball's bumper ----

struct BumperState {
    CPBUnique* target; // "CaptiveBallBack"
};

CPBUnique* FindCaptiveBall() {
    return gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("CaptiveBallBack")) : nullptr;
}

int BumperCreate(CPBUnique* toy) {
    BumperState* s = PBUnique_MakeState<BumperState>(toy);
    if (!s) return 0;
    s->target = FindCaptiveBall();
    return 1;
}

// Repeats the search until the captive toy is found, so the two toys may be created in either
// order.
int BumperUpdate(CPBUnique* toy) {
    BumperState* s = PBUnique_State<BumperState>(toy);
    if (s && !s->target) s->target = FindCaptiveBall();
    return 1;
}

int BumperContact(CPBUnique* toy, ContactRecord* contact) {
    BumperState* s = PBUnique_State<BumperState>(toy);
    return s ? Kick(PBUnique_State<CaptiveState>(s->target), contact) : 1;
}

// ---- The flasher pair ----

struct FlasherState {
    void* material; // the first material of the model
    BitmapHeader* pictures[4];
    int32_t shown;
};

int FlasherCreate(CPBUnique* toy) {
    FlasherState* s = PBUnique_MakeState<FlasherState>(toy);
    if (!s) return 0;
    const auto* model = static_cast<const MeshHeader*>(toy->mModel);
    s->material = model ? MeshHeader_MaterialRecord(model, 0) : nullptr;
    for (int i = 0; i < 4; ++i)
        s->pictures[i] = static_cast<BitmapHeader*>(LoadResource(kFlasherPictures[i]));
    // No picture has this number, so the first update sets a texture.
    s->shown = -1;
    return 1;
}

int FlasherUpdate(CPBUnique* toy) {
    FlasherState* s = PBUnique_State<FlasherState>(toy);
    if (!s) return 1;
    const int picture = FlasherPicture();
    if (picture != s->shown && s->material && s->pictures[picture])
        MeshMaterial_SetTexture(s->material, 0, s->pictures[picture]);
    // Recorded even if no texture could be set, so a missing picture is not tried again until the
    // solenoids change.
    s->shown = picture;
    return 1;
}

// Solenoid n is bit (n - 1) % 8 of byte (n - 1) / 8, which puts 13 and 14 at bits 4 and 5 of byte
// 1. Solenoid 13 alone gives 1, 14 alone gives 2, both give 3.
int FlasherPicture() {
    const int s13 = (EMUIO.Solenoids[1] >> 4) & 1;
    const int s14 = (EMUIO.Solenoids[1] >> 5) & 1;
    return s13 + 2 * s14;
}

// No update is needed: the wheel moves the slots and sets their busy flags.
int WheelSlotSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = SlotCreate, .contact = SlotContact, .reset = SlotReset});
}
int WheelSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = WheelCreate,
                                  .update = WheelUpdate,
                                  .contact = WheelContact,
                                  .solenoid = WheelSolenoid,
                                  .reset = WheelReset});
}
int CaptiveBallSet(CPBUnique* toy) {
    return ReelToys_Install(
        toy,
        {.create = CaptiveCreate, .update = CaptiveUpdate, .contact = CaptiveContact, .reset = CaptiveReset});
}
// No reset is needed: arming and cooldown live in the captive ball's state, and CaptiveReset
// clears them.
int CaptiveBumperSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = BumperCreate, .update = BumperUpdate, .contact = BumperContact});
}
int FlasherSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = FlasherCreate, .update = FlasherUpdate});
}

} // namespace ulverwick
