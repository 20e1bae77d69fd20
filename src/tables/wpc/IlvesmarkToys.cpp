/*
 * Runs the magnet table's toys as sets of callbacks, most of them around a state struct that a
 * create function attaches to the toy. The contact callbacks of the magnet and the speed limit
 * only note balls; their updates act on the notes and then clear them, so nothing happens to a
 * ball until the next update. The motor hook sets a running flag, the motor step moves the magnet
 * and its two switches, and the pull step then works from the new position. The magnet also writes
 * its position and running flag into the lamp strip's state, from which the strip picks its lamp
 * states.
 */
#include "tables/wpc/IlvesmarkToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Ilvesmark.h"

#include <algorithm>
#include <cmath>

namespace ilvesmark_toys {

// The x position of each lamp, rising with the index. LampsCreate numbers the lamps in the same
// order, so this table and the lamps array must stay in step.
constexpr float kLampX[13] = {-742.32f, -617.0f, -494.13f, -374.84f, -252.21f, -131.41f, -1.46f,
                              115.14f,  237.77f, 356.85f,  484.03f,  613.84f,  746.35f};
constexpr uint32_t kLampTextures = 4153;
constexpr int kMagnetLamp = 52;
constexpr int kHomeSwitch = 83, kFarSwitch = 81;
constexpr int kCoil = 27;
constexpr RSID kMotorSound = RomRsid(4163, 12);
// Travel time before either end at which that end's switch closes; MagnetCreate turns it into a
// distance with the magnet's rate.
constexpr float kSwitchTravelMs = 70.0f;
constexpr float kEndSection = 100.0f;
constexpr float kOptoLeft = -900.0f, kOptoRight = 1020.0f;
constexpr int32_t kOptoIdleLimit = 10;

CPBTable* TableOf(const CPBUnique* toy) {
    // A toy without a table of its own works on the current one.
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

// The ball that owns the contact's first actor (null when it is not a ball).
CPBBall* FirstOwnerBall(const ContactRecord* contact) {
    return contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
}

// ---- Magnet lamps ----

int LampsCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<IlvesmarkMagnetLampsState>(toy);
    if (!s) return 0;
    // Each lamp has a block of four textures: lamp 0 uses indices 132 to 135, lamp 12 uses 180 to
    // 183. The state owns the lamps, and its destructor deletes them.
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        auto* lamp = new CPBMultiLamp();
        const RSID base = RomRsid(kLampTextures, uint32_t(132 + 4 * i));
        lamp->textureBase = int32_t(base);
        lamp->textureCount = 4;
        lamp->Init(int(i), toy->mModel, int(i), base + 1, base, kPBLampMultiLamp);
        s->lamps[i] = lamp;
    }
    return 1;
}

int LampsUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<IlvesmarkMagnetLampsState>(toy);
    // The magnet copies its running flag into active, so once the motor stops the lamps keep the
    // state last applied to them.
    if (!s || !s->active) return 1;
    const float m = s->magnet.x;
    const bool lit = CPBTable::IsLampOn(kMagnetLamp) != 0;
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        const float p = kLampX[i];
        uint8_t state = 0;
        // State 2 means the magnet is within 80 of the lamp, 3 that it is 80 to 120 below it in x,
        // 1 that it is as far above. With the magnet at x = 0, lamp 6 (-1.46) gets 2, lamp 7
        // (115.14) gets 3 and the others get 0. Lamp 5 (-131.41) just misses, as its range ends at
        // -11.41.
        if (lit && m >= p - 120.0f && m <= p + 120.0f) state = m < p - 80.0f ? 3 : m <= p + 80.0f ? 2 : 1;
        if (!s->lamps[i]) continue;
        s->lamps[i]->state = state;
        s->lamps[i]->ApplyState();
        s->lamps[i]->Update();
    }
    return 1;
}

// ---- Magnet ----

void MagnetHome(IlvesmarkMagnetState* s) {
    // The switches are written here as well because MagnetMotor writes them only while the motor
    // runs.
    Emu_SetSwitch(kHomeSwitch, 1);
    Emu_SetSwitch(kFarSwitch, 0);
    s->direction = 0;
    s->position = s->home;
    if (s->actor) {
        PBActor_MoveTo(s->actor, s->position);
        PBActor_RefreshVolume(s->actor);
    }
    if (s->lamps) s->lamps->magnet = s->position;
    s->ballCount = 0;
    s->balls = {};
    s->soundOn = s->running = s->level = 0;
    s->fading = 1;
}

CVector3 PositionOf(CPBTableObject* object) {
    // A missing marker counts as the origin.
    return object && object->GetActor() ? PBActor_Position(object->GetActor()) : CVector3{};
}

// The strip's state ("MagnetLamps"; null while the table has none).
IlvesmarkMagnetLampsState* MagnetLamps(const CPBUnique* toy) {
    CPBTable* table = TableOf(toy);
    auto* lamps = table ? dynamic_cast<CPBUnique*>(table->FindObject("MagnetLamps")) : nullptr;
    return PBUnique_State<IlvesmarkMagnetLampsState>(lamps);
}

int MagnetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<IlvesmarkMagnetState>(toy);
    if (!s) return 0;
    s->home = PositionOf(toy->LinkedObject(0));
    s->farEnd = PositionOf(toy->LinkedObject(1));
    // A travel time of 0 or less leaves the magnet standing at home.
    const float travelMs = toy->params[0];
    if (travelMs > 0.0f)
        s->rate = {(s->home.x - s->farEnd.x) / travelMs, (s->home.y - s->farEnd.y) / travelMs,
                   (s->home.z - s->farEnd.z) / travelMs};
    // Both limits lie 70 ms of travel inside the ends. With home at x = 700, the far end at -700
    // and a travel time of 2000 ms, the rate is 0.7 per ms, so the limits are -651 and 651.
    s->farLimit = s->farEnd.x + kSwitchTravelMs * s->rate.x;
    s->homeLimit = s->home.x - kSwitchTravelMs * s->rate.x;
    s->actor = toy->GetActor();
    s->reach = toy->params[1];
    s->strength = toy->params[2];
    s->lamps = MagnetLamps(toy);
    // Has to come last: it uses the home position, the actor and the lamp strip filled in above.
    MagnetHome(s);
    return 1;
}

void MagnetMotor(IlvesmarkMagnetState* s) {
    CSoundManager* sounds = TableSound_GetManager();
    // soundOn remembers the last update, so the sound starts and stops only when the running flag
    // changes. A stopped magnet stays where it is and its switches keep their values.
    if (!s->running) {
        if (s->soundOn) {
            s->soundOn = 0;
            if (sounds) sounds->StopEffectVoice();
        }
        return;
    }
    if (!s->soundOn) {
        if (sounds) sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
        s->soundOn = 1;
    }
    const float dt = float(gFrameTimeMs);
    // The position is not clamped: it may pass a marker by up to one frame's step, and the next
    // update moves it back. Only x decides the turn, so home must be the marker with the larger x.
    if (s->direction == 0) {
        s->position = {s->position.x - s->rate.x * dt, s->position.y - s->rate.y * dt, s->position.z - s->rate.z * dt};
        if (s->farEnd.x >= s->position.x) s->direction = 1;
    } else {
        s->position = {s->position.x + s->rate.x * dt, s->position.y + s->rate.y * dt, s->position.z + s->rate.z * dt};
        if (s->position.x >= s->home.x) s->direction = 0;
    }
    if (s->actor) {
        PBActor_MoveTo(s->actor, s->position);
        PBActor_RefreshVolume(s->actor);
    }
    Emu_SetSwitch(kHomeSwitch, s->position.x > s->homeLimit ? 1 : 0);
    Emu_SetSwitch(kFarSwitch, s->farLimit > s->position.x ? 1 : 0);
}

void MagnetPull(IlvesmarkMagnetState* s) {
    if (s->level == 0) return;
    if (s->ballCount > 1) {
        const bool nearFar = s->position.x < s->farEnd.x + kEndSection;
        const bool nearHome = s->position.x > s->home.x - kEndSection;
        if (nearFar || nearHome) {
            CPBBall* chosen = s->balls[0];
            for (int i = 1; i < s->ballCount; ++i) {
                CPBBall* b = s->balls[size_t(i)];
                const float x = b->GetPosition().x, best = chosen->GetPosition().x;
                // Near the far end the smaller x wins, near home the larger one, so the choice
                // falls on the ball lying furthest towards that end.
                if (nearFar ? x < best : x > best) chosen = b;
            }
            s->balls = {};
            s->balls[0] = chosen;
            s->ballCount = 0;
        }
    }
    for (int i = 0; i < s->ballCount; ++i) {
        CPBBall* ball = s->balls[size_t(i)];
        if (!ball || ball->mState == kPBBallNone) continue;
        const CVector3 at = ball->GetPosition();
        // The pull works in x and y only; the ball's z velocity is merely scaled by keep below.
        const CVector3 d = {s->position.x - at.x, s->position.y - at.y, 0.0f};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // The tiny values for distance and speed keep the divisions below from dividing by zero. A
        // ball exactly under the centre gets a zero direction and so no push.
        const float dist = length > 0.0f ? length : 0.00001f;
        const float f = s->reach > 0.0f ? std::min(dist / s->reach, 1.0f) : 1.0f;
        const CVector3 v = ball->mVelocity;
        const float vLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float speed = vLength > 0.0f ? vLength : 0.00001f;
        const CVector3 n = length > 0.0f ? CVector3{d.x / dist, d.y / dist, 0.0f} : d;
        const float push = s->strength * float(s->level) / speed;
        // The ball is damped more the closer it is: with a reach of 100, a ball 50 away has f =
        // 0.5 and keeps 0.95 of its velocity, one at 100 or beyond keeps all of it. The push
        // shrinks with speed: strength 10, level 3 and speed 15 add 2 towards the magnet.
        const float keep = 0.9f + 0.1f * f;
        ball->SetVelocity(v.x * keep + n.x * push, v.y * keep + n.y * push, v.z * keep + n.z * push);
    }
    // When the coil goes off at level 3, three more updates still pull, at levels 3, 2 and 1.
    // After that the check for level 0 ends the function at its start.
    if (s->fading && --s->level < 0) s->level = s->fading = 0;
}

int MagnetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<IlvesmarkMagnetState>(toy);
    if (!s) return 1;
    MagnetMotor(s);
    MagnetPull(s);
    // Slot 0 goes to the table before the list is emptied; it is null when no ball has touched
    // since the last update. The pull has to run earlier still, as it reads the same list.
    CPBTableIlvesmark::SetMagnetBall(s->balls[0]);
    s->balls = {};
    s->ballCount = 0;
    if (!s->lamps) s->lamps = MagnetLamps(toy); // a strip made after the magnet
    if (s->lamps) {
        s->lamps->magnet = s->position;
        s->lamps->active = s->running;
    }
    return 1;
}

int MagnetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<IlvesmarkMagnetState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    // A ball is listed once however many contacts it makes, so it is not pulled twice in one
    // update. A fifth ball is ignored.
    if (!s || !ball || s->ballCount >= int32_t(s->balls.size())) return 1;
    for (int i = 0; i < s->ballCount; ++i)
        if (s->balls[size_t(i)] == ball) return 1;
    s->balls[size_t(s->ballCount++)] = ball;
    return 1;
}

int MagnetSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<IlvesmarkMagnetState>(toy);
    if (!s || solenoid != kCoil) return 1;
    // Switching on restores the full level even in the middle of a fade. Switching off only starts
    // the fade, and MagnetPull counts the level down.
    if (state == 1) {
        s->fading = 0;
        s->level = 3;
    } else if (state == 0) {
        s->fading = 1;
    }
    return 1;
}

int MagnetReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<IlvesmarkMagnetState>(toy);
    // Other kinds of reset leave the magnet's position, motor and coil as they are.
    if (s && ReelToys_ResetKind(kind) == 2) MagnetHome(s);
    return 1;
}

// ---- Gate ----

void GateClose(IlvesmarkGateState* s) {
    s->angle = 0.0f;
    s->motion = 0;
    if (s->actor) {
        PBActor_TurnTo(s->actor, s->rest);
        PBActor_SetVolumeEnabled(s->actor, 1);
    }
}

int GateCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<IlvesmarkGateState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->maximum = toy->params[1];
    s->actor = toy->GetActor();
    // The rotation found at creation is taken as the closed one; the opening angle is subtracted
    // from its x.
    s->rest = s->actor ? PBActor_Rotation(s->actor) : CVector3{};
    GateClose(s);
    return 1;
}

int GateUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<IlvesmarkGateState>(toy);
    if (!s) return 1;
    // Read before the step, because the step that reaches an end also changes motion, and that
    // last angle must still be given to the actor.
    const bool moving = s->motion == 1 || s->motion == 3;
    if (s->motion == 1) {
        s->angle += s->speed;
        // The speed is an angle per update, not per millisecond. With speed 5 and maximum 12 the
        // angle goes 5, 10, 12, and the third update sets motion to 2.
        if (s->angle > s->maximum) {
            s->angle = s->maximum;
            s->motion = 2;
        }
    } else if (s->motion == 3) {
        s->angle -= s->speed;
        if (s->angle < 0.0f) {
            s->angle = 0.0f;
            s->motion = 0;
        }
    }
    if (!s->actor) return 1;
    // The gate blocks only when fully closed: its volume goes off with the first opening step and
    // comes back when the closing angle has dropped below 0 and been set to 0.
    PBActor_SetVolumeEnabled(s->actor, s->motion == 0 ? 1 : 0);
    if (moving) PBActor_TurnTo(s->actor, {s->rest.x - s->angle, s->rest.y, s->rest.z});
    return 1;
}

int GateSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<IlvesmarkGateState>(toy);
    if (!s) return 1;
    // A change in mid-swing reverses the gate from its present angle. A repeated signal at the end
    // already reached does nothing.
    if (state == 1 && s->motion != 2) s->motion = 1;
    if (state == 0 && s->motion != 0) s->motion = 3;
    return 1;
}

int GateReset(CPBUnique* toy, int) {
    // Whatever the kind, a reset shuts the gate at once, without the swing.
    if (auto* s = PBUnique_State<IlvesmarkGateState>(toy)) GateClose(s);
    return 1;
}

// ---- Wire-ramp sensor ----

int SensorContact(CPBUnique*, ContactRecord* contact) {
    CPBTableIlvesmark::AddTouchedBall(CaptiveBall_ContactBall(contact));
    return 1;
}

// ---- Speed limit ----

int LimitCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<IlvesmarkSpeedLimitState>(toy);
    if (!s) return 0;
    s->maxSpeed = toy->params[0];
    s->maxSpeedSq = s->maxSpeed * s->maxSpeed;
    return 1;
}

int LimitContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<IlvesmarkSpeedLimitState>(toy);
    CPBBall* ball = FirstOwnerBall(contact);
    if (s && ball && s->count < int32_t(s->balls.size())) s->balls[size_t(s->count++)] = ball;
    return 1;
}

int LimitUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<IlvesmarkSpeedLimitState>(toy);
    if (!s) return 1;
    for (int i = 0; i < s->count; ++i) {
        CPBBall* ball = s->balls[size_t(i)];
        const CVector3 v = ball->mVelocity;
        const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
        // Comparing squares saves a root for slow balls, and a ball at rest always leaves here, so
        // the division below never meets zero. With a limit of 50, a velocity of (60, 80, 0) has
        // square 10000 against 2500 and is scaled by 0.5 to (30, 40, 0).
        if (sq <= s->maxSpeedSq) continue;
        const float scale = s->maxSpeed / std::sqrt(sq);
        ball->SetVelocity(v.x * scale, v.y * scale, v.z * scale);
    }
    // The list lasts one update, so a ball must touch again to be limited again.
    s->balls = {};
    s->count = 0;
    return 1;
}

int LimitReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<IlvesmarkSpeedLimitState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) {
        s->balls = {};
        s->count = 0;
    }
    return 1;
}

// ---- Magnet opto ----

void OptoArm(IlvesmarkOptoState* s) {
    s->pulse = 0;
    s->armed = 1;
    s->idle = 0;
}

int OptoCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<IlvesmarkOptoState>(toy);
    if (!s) return 0;
    OptoArm(s);
    return 1;
}

int OptoContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<IlvesmarkOptoState>(toy);
    if (!s) return 1;
    // While armed, any contact closes the switch and renews the pulse, so repeated touches hold
    // the switch closed. The contact's owner is not examined here.
    if (s->armed) {
        s->pulse = 2;
        if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(toy->mSwitch, 1);
        return 1;
    }
    CPBBall* ball = FirstOwnerBall(contact);
    if (!ball) return 1;
    const float x = ball->GetPosition().x;
    // Once disarmed, touches between these two x values are ignored. One outside them arms the
    // opto again but does not itself close the switch.
    if (x < kOptoLeft || x > kOptoRight) s->armed = 1;
    return 1;
}

int OptoUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<IlvesmarkOptoState>(toy);
    if (!s) return 1;
    // A pulse of 2 drops to 1 in the first update and to 0 in the second, which opens the switch.
    // Idle updates count only without a pulse, and the eleventh in a row disarms the opto.
    if (s->pulse != 0) {
        if (--s->pulse <= 0) {
            s->pulse = 0;
            if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(toy->mSwitch, 0);
        }
        s->idle = 0;
    } else if (++s->idle > kOptoIdleLimit) {
        s->armed = 0;
    }
    return 1;
}

int OptoReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<IlvesmarkOptoState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) OptoArm(s);
    return 1;
}

} // namespace ilvesmark_toys

IlvesmarkMagnetLampsState::~IlvesmarkMagnetLampsState() {
    for (CPBMultiLamp*& lamp : lamps) {
        delete lamp;
        lamp = nullptr;
    }
}

void IlvesmarkMagnetMotorHook(int value) {
    CPBTable* table = gCurrentTable;
    auto* magnet = table ? dynamic_cast<CPBUnique*>(table->FindObject("Magnet")) : nullptr;
    // Only bit 3 counts: 0x08 starts the motor, 0x07 stops it. Just the flag changes here;
    // MagnetMotor acts on it at its next update.
    if (auto* s = PBUnique_State<IlvesmarkMagnetState>(magnet)) s->running = (value >> 3) & 1;
}

int IlvesmarkMagnetLampsSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    return ReelToys_Install(toy, {.create = LampsCreate, .update = LampsUpdate});
}

int IlvesmarkMagnetSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    return ReelToys_Install(toy, {.create = MagnetCreate, .update = MagnetUpdate, .contact = MagnetContact,
                                  .solenoid = MagnetSolenoid, .reset = MagnetReset});
}

int IlvesmarkGateSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    return ReelToys_Install(toy, {.create = GateCreate, .update = GateUpdate, .solenoid = GateSolenoid,
                                  .reset = GateReset});
}

int IlvesmarkHabitCollisionSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    // The sensor keeps no state and needs only the contact event, so the handler is set directly.
    toy->onActorEvent = SensorContact;
    return 1;
}

int IlvesmarkBallSpeedChangeSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    return ReelToys_Install(toy, {.create = LimitCreate, .update = LimitUpdate, .contact = LimitContact,
                                  .reset = LimitReset});
}

int IlvesmarkMagnetOptoSet(CPBUnique* toy) {
    using namespace ilvesmark_toys;
    return ReelToys_Install(toy, {.create = OptoCreate, .update = OptoUpdate, .contact = OptoContact,
                                  .reset = OptoReset});
}
