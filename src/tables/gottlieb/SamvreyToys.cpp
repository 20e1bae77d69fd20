// Samvrey's toys: the glove on its arm, which swings about a pivot while its coil is on and is
// lifted by a ball striking it along +y (two switches tell the machine how far), and the lamp
// with four looks for two coils.

#include "tables/gottlieb/Samvrey.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"

#include <cmath>

namespace samvrey {

constexpr RSID kSwingSound = 0x13AD0007;
constexpr RSID kComboLampTextures = 0x13A40000;
constexpr int kLiftedSwitch = 23;
constexpr int kTopSwitch = 117;
constexpr int kTopPulseMs = 150;

// ---- The glove ----

// Without its first link the glove swings about its own place; without its second it carries
// nothing.
int GloveCreate(CPBUnique* toy) {
    GloveState* s = PBUnique_MakeState<GloveState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->swingAmplitude = p[0];
    s->liftMax = p[1];
    s->swingRate = p[2];
    s->kickSpeed = p[3];
    s->liftDecel = p[4];
    s->kickBallSpeed = p[5];
    s->actor = toy->GetActor();
    s->rest = PBActor_Position(s->actor);
    s->restRotation = PBActor_Rotation(s->actor);
    CPBTableObject* pivot = toy->LinkedObject(0);
    s->pivot = pivot ? PBActor_Position(pivot->GetActor()) : s->rest;
    s->pivotOffset = s->rest - s->pivot;
    CPBTableObject* link2 = toy->LinkedObject(1);
    s->link2Actor = link2 ? link2->GetActor() : nullptr;
    if (s->link2Actor) s->link2Offset = PBActor_Position(s->link2Actor) - s->pivot;
    return 1;
}

int GloveSolenoid(CPBUnique* toy, int state, int) {
    GloveState* s = PBUnique_State<GloveState>(toy);
    CSoundManager* sounds = TableSound_GetManager();
    if (!s) return 1;
    if (state == 1) {
        s->coilOn = 1;
        if (sounds) sounds->PlayEffectVoice(kSwingSound, -1, nullptr);
    } else if (state == 0) {
        s->coilOn = 0;
        if (sounds) sounds->StopEffectVoice();
    }
    return 1;
}

// A ball striking it along +y lifts it: the full kick at the ball speed of its sixth value or
// faster (a speed of 0 or less gives no kick).
int GloveContact(CPBUnique* toy, ContactRecord* contact) {
    GloveState* s = PBUnique_State<GloveState>(toy);
    const CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || ball->GetVelocity().y <= 0.0f) return 1;
    s->liftSpeed = s->kickSpeed * CaptiveBall_KickFactor(contact, s->kickBallSpeed);
    return 1;
}

int GloveUpdate(CPBUnique* toy) {
    GloveState* s = PBUnique_State<GloveState>(toy);
    if (!s) return 1;
    bool moved = false;
    if (s->coilOn == 1) {
        s->swing.Turn(s->swingRate);
        s->swingAngle = float(std::sin(double(s->swing.angle) * 0.017453292)) * s->swingAmplitude;
        PBActor_MoveTo(s->actor, s->pivot + ToyTurnZ(s->pivotOffset, s->swingAngle));
        if (s->link2Actor) {
            PBActor_MoveTo(s->link2Actor, s->pivot + ToyTurnZ(s->link2Offset, s->swingAngle));
            PBActor_RefreshVolume(s->link2Actor);
        }
        moved = true;
    }
    if (s->lift > 0.0f) {
        s->liftSpeed -= s->liftDecel;
        moved = true;
    }
    s->lift += s->liftSpeed;
    if (s->lift < 0.0f) {
        s->lift = 0.0f;
        s->liftSpeed = 0.0f;
        moved = true;
    }
    if (s->lift > s->liftMax - 2.0f) Emu_PulseSwitch(kTopSwitch, kTopPulseMs);
    if (s->lift > s->liftMax) {
        s->lift = s->liftMax;
        s->liftSpeed = -0.01f;
        moved = true;
    }
    Emu_SetSwitch(kLiftedSwitch, s->lift > 2.0f ? 1 : 0);
    if (moved) {
        PBActor_TurnTo(s->actor, {s->restRotation.x + s->lift, s->restRotation.y, s->restRotation.z + s->swingAngle});
        PBActor_RefreshVolume(s->actor);
    }
    return 1;
}

// ---- The combo lamp ----

int ComboLampMode(const CPBUnique* toy) {
    auto bit = [toy](int i) { return CPBTable::IsSolenoidOn(int(toy->params[i])); };
    return (bit(0) ? 1 : 0) + (bit(1) ? 2 : 0);
}

int ComboLampCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, kComboLampTextures + RSID(int(toy->params[2])), 4);
}

int ComboLampUpdate(CPBUnique* toy) {
    return LampPicture_Show(toy, ComboLampMode(toy));
}

int GloveSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = GloveCreate, .update = GloveUpdate, .contact = GloveContact, .solenoid = GloveSolenoid});
}
int ComboLampSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ComboLampCreate, .update = ComboLampUpdate});
}

} // namespace samvrey
