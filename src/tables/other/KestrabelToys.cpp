// Kestrabel's toys: the turntable that its motor (solenoid 15 of the machine's port) turns with
// the post on it, the post that flings balls outward while the turntable runs, and the figure
// that tilts back while its coil is on and carries a lamp lit by solenoid 14.

#include "tables/other/Kestrabel.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

namespace kestrabel {

constexpr RSID kMotorSound = 0x0C0F0004;
constexpr RSID kLampOn = 0x0C06008E, kLampOff = 0x0C06008D;
constexpr int kLampSolenoid = 14;
constexpr float kDegrees = 0.017453292f;

// ---- The turntable and its motor ----

KestrabelPostState* PostOf(const KestrabelTurnTableState* s) {
    return s ? PBUnique_State<KestrabelPostState>(s->post) : nullptr;
}

// The motor-sound flag: the post's, or the turntable's own without a post.
int32_t& MotorFlag(KestrabelTurnTableState* s) {
    // The flag lives in the post's state so that PostContact can tell whether the turntable runs.
    // A reference is returned because SetMotor writes through it.
    KestrabelPostState* post = PostOf(s);
    return post ? post->motor : s->ownMotorFlag;
}

void SetMotor(KestrabelTurnTableState* s, bool on) {
    s->running = on ? 1 : 0;
    int32_t& flag = MotorFlag(s);
    // The port can deliver the same motor bit many times over; only a change gets past this line,
    // so the sound is not restarted by each byte.
    if (bool(flag) == on) return;
    flag = on ? 1 : 0;
    if (CSoundManager* sounds = TableSound_GetManager()) {
        if (on)
            sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
        else
            sounds->StopEffectVoice();
    }
}

int TurnTableCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KestrabelTurnTableState>(toy);
    if (!s) return 0;
    s->rotation = PBActor_Rotation(toy->GetActor());
    s->speed = toy->params[0];
    s->transfer = toy->params[1];
    s->post = dynamic_cast<CPBUnique*>(toy->LinkedObject(0));
    if (s->post) s->postActor = s->post->GetActor();
    // Must follow the lookup of the post, since MotorFlag reaches the shared flag through s->post.
    SetMotor(s, false);
    return 1;
}

int TurnTableUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KestrabelTurnTableState>(toy);
    if (!s) return 1;
    if (!s->running) {
        // TurnTableContact takes its spin from lastSpeed, so a stopped turntable must leave 0
        // here.
        s->lastSpeed = 0.0f;
        return 1;
    }
    s->angle += s->speed;
    // One correction each way is enough while the speed stays within 360 degrees per update: 358 +
    // 5 becomes 3, and 2 - 5 becomes 357. The upper test comes second, so a sum rounded up to 360
    // still ends at 0.
    if (s->angle < 0.0f) s->angle += 360.0f;
    if (s->angle >= 360.0f) s->angle -= 360.0f;
    // The angle is added to the rotation stored at creation, not to the actor's present one, so
    // rounding does not build up in the actor. The post gets the same rotation, which PostContact
    // later reads back.
    const CVector3 turned = {s->rotation.x, s->rotation.y, s->rotation.z + s->angle};
    PBActor_TurnTo(toy->GetActor(), turned);
    PBActor_TurnTo(s->postActor, turned);
    s->lastSpeed = s->speed;
    return 1;
}

int TurnTableContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<KestrabelTurnTableState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball) return 1;
    const CVector3 offset = ball->GetPosition() - PBActor_Position(toy->GetActor());
    // The push comes from the ball's offset from the centre and the speed scaled by the transfer:
    // 4 degrees per update with a transfer of 0.5 passes on 2.
    toy->mPushVector = ToySpinPush(Contact_Normal(*contact), offset, s->lastSpeed * s->transfer);
    return 1;
}

// The motor is not switched here but by Kestrabel_MotorPort.
int TurnTableSolenoid(CPBUnique*, int, int) {
    return 1;
}

int TurnTableReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<KestrabelTurnTableState>(toy);
    if (s && ReelToys_ResetKind(kind)) SetMotor(s, false);
    return 1;
}

// ---- The post ----

int PostCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KestrabelPostState>(toy);
    if (!s) return 0;
    s->strength = toy->params[0];
    s->offsetX = toy->params[1];
    s->offsetY = toy->params[2];
    return 1;
}

int PostContact(CPBUnique* toy, ContactRecord* contact) {
    // Cleared before any return, so a push from an earlier contact cannot act again.
    toy->mPushVector = {};
    auto* s = PBUnique_State<KestrabelPostState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !s->motor || !ball) return 1;
    const double rz = PBActor_Rotation(toy->GetActor()).z * kDegrees;
    // The post's direction in the table plane, taken from its present rotation and so turning with
    // the turntable.
    const CVector3 along = {float(std::cos(rz)), float(std::sin(rz)), 0.0f};
    const CVector3 at = PBActor_Position(toy->GetActor());
    const CVector3 b = ball->GetPosition();
    CVector3 d = {b.x - (at.x + s->offsetX), b.y - (at.y + s->offsetY), 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A ball exactly on the centre keeps a zero direction, which gives no push and avoids dividing
    // by 0.
    if (length > 0.0f) d = {d.x / length, d.y / length, 0.0f};
    const float outward = d.x * along.x + d.y * along.y;
    // Only balls on the side the post points to are flung, and more weakly the further they lie
    // off its direction. With strength 100, d = (0.6, 0.8) and along = (1, 0), outward is 0.6 and
    // the push (36, 48).
    if (outward > 0.0f) toy->mPushVector = {d.x * s->strength * outward, d.y * s->strength * outward, 0.0f};
    return 1;
}

// ---- The figure ----

void TurnFigure(const KestrabelCharacterState* s) {
    PBActor_TurnTo(s->actor, {s->rotation.x + s->angle, s->rotation.y, s->rotation.z});
}

void ShowFigureLamp(KestrabelCharacterState* s, bool on) {
    // The figure may have no lamp, and then there is nothing to switch.
    if (!s->lamp) return;
    s->lamp->state = on ? kPBLampOn : kPBLampOff;
    s->lamp->ApplyState();
    s->lamp->Update();
}

void RestFigure(KestrabelCharacterState* s) {
    s->phase = 3;
    s->angle = 0.0f;
    s->release = 0;
    TurnFigure(s);
}

int CharacterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KestrabelCharacterState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // Must be read before RestFigure, which turns the actor from this rotation.
    s->rotation = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->limit = toy->params[1];
    auto* lamp = new CPBLamp();
    lamp->Init(0, toy->mModel, 0, kLampOn, kLampOff, 0);
    // The state owns the lamp from here on, and its destructor deletes it.
    s->lamp = lamp;
    RestFigure(s);
    ShowFigureLamp(s, false);
    return 1;
}

int CharacterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KestrabelCharacterState>(toy);
    if (!s) return 1;
    switch (s->phase) {
    case 0:
        s->angle -= s->speed;
        // With speed 5 and limit 30, six updates reach -30, which is not yet below the limit; the
        // seventh is cut back to -30 and starts the hold.
        if (s->angle < -s->limit) {
            s->angle = -s->limit;
            s->phase = 1;
        }
        TurnFigure(s);
        break;
    case 1:
        // The release is looked at only in the hold, so even a short pulse of the coil tilts the
        // figure all the way before it returns.
        if (s->release) s->phase = 2;
        break;
    case 2:
        s->angle += s->speed;
        if (s->angle > 0.0f) {
            s->angle = 0.0f;
            s->phase = 3;
        }
        TurnFigure(s);
        break;
    default:
        break;
    }
    // The lamp follows its solenoid by being read on each update, in every phase of the figure.
    ShowFigureLamp(s, CPBTable::IsSolenoidOn(kLampSolenoid));
    return 1;
}

int CharacterSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<KestrabelCharacterState>(toy);
    if (!s) return 1;
    if (state == 0) {
        s->release = 1;
    } else if (state == 1) {
        // A figure already held back stays there. One on its way back tilts again from its present
        // angle, without a jump.
        if (s->phase != 1) s->phase = 0;
        s->release = 0;
    }
    return 1;
}

int CharacterReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<KestrabelCharacterState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) RestFigure(s);
    // The lamp goes out on any kind of reset, while the figure returns to rest only on those that
    // ReelToys_ResetKind accepts.
    ShowFigureLamp(s, false);
    return 1;
}

} // namespace kestrabel

KestrabelCharacterState::~KestrabelCharacterState() {
    delete lamp;
}

int KestrabelTurnTableSet(CPBUnique* toy) {
    using namespace kestrabel;
    return ReelToys_Install(toy, {.create = TurnTableCreate,
                                  .update = TurnTableUpdate,
                                  .contact = TurnTableContact,
                                  .solenoid = TurnTableSolenoid,
                                  .reset = TurnTableReset});
}

int KestrabelTurnTablePostSet(CPBUnique* toy) {
    using namespace kestrabel;
    // The post needs no update hook: the turntable turns it and writes its motor flag.
    return ReelToys_Install(toy, {.create = PostCreate, .contact = PostContact});
}

int KestrabelCharacterSet(CPBUnique* toy) {
    using namespace kestrabel;
    return ReelToys_Install(toy, {.create = CharacterCreate,
                                  .update = CharacterUpdate,
                                  .solenoid = CharacterSolenoid,
                                  .reset = CharacterReset});
}

void Kestrabel_MotorPort(int byte) {
    // The port may be written while another table is current; the cast then gives null and the
    // byte is ignored.
    auto* table = dynamic_cast<CPBTableKestrabel*>(gCurrentTable);
    auto* s = table ? PBUnique_State<KestrabelTurnTableState>(table->mTurnTable) : nullptr;
    // Bit 7 of the byte is solenoid 15, as bit 0 is solenoid 8. The other seven bits do not matter
    // here.
    if (s) kestrabel::SetMotor(s, (byte & 0x80) != 0);
}
