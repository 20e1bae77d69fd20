/*
 * Animates the moving and lit parts of a pinball table as callback sets installed on CPBUnique
 * objects. A create callback reads the tuning values from the object's params into a state struct;
 * solenoid and contact callbacks mostly change that state, and the update callback carries it out,
 * moving bodies, setting switches or choosing a picture. Most motion advances by a fixed amount
 * per update, while the hold-off and the laser's switch-off delay are timed. Sounds and textures
 * come from packages chosen by the current table's id, so that table must be set before the toys
 * are created.
 */
#include "tables/nonrom/OrrisfordToys.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"

#include <cmath>

namespace orrisford_toys {

constexpr int kShipKickSolenoid = 53;
constexpr int kShipSwitch = 53;
constexpr int kShipKickSound = 12;
constexpr int kKickerSound = 1;
constexpr int kScoopSound = 5;
constexpr int kFireButtonTextures = 166;
constexpr int kShipLampTextures = 111;
constexpr int kLaserFrames = 68;
constexpr int kLaserFrameCount = 50;
// Number of updates for which a touched ball stays within the kicker's reach.
constexpr int kKickerTouchFrames = 3;
constexpr int kTrenchHoldOffMs = 1000;
constexpr float kScoopFreeFlightMs = 200.0f;

CSimObject* Sim(CActor* actor) {
    return actor ? actor->GetTransform() : nullptr;
}

void PlaySound(int item) {
    TableSound_PlayResource((RSID(OrrisfordToys_Packages().sounds) << 16) | RSID(item),
                            uint32_t(TableSound_EffectsVolume()));
}

// Fills the contact slot of the laser show, which takes no notice of a ball.
int AnswerContact1(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Ship ----

int ShipCreate(CPBUnique* toy) {
    OrrisfordShipState* s = PBUnique_MakeState<OrrisfordShipState>(toy);
    if (!s) return 0;
    // The linked object is optional; when there is one, ShipUpdate gives it the same pose as the
    // ship.
    CPBTableObject* second = toy->LinkedObject(0);
    s->second = second ? second->GetActor() : nullptr;
    s->rest = PBActor_Orientation(toy->GetActor());
    s->current = s->rest;
    s->damping = toy->params[0];
    s->stiffness = toy->params[1];
    s->kickStrength = toy->params[2];
    s->kickSpread = toy->params[3];
    s->latchHeight = toy->params[4];
    s->armed = 1;
    return 1;
}

int ShipSolenoid(CPBUnique* toy, int state, int solenoid) {
    OrrisfordShipState* s = PBUnique_State<OrrisfordShipState>(toy);
    if (!s) return 1;
    // Any other solenoid that reaches this toy works the latch, and inversely: on disarms it and
    // lets the ship go, off arms it again.
    if (solenoid != kShipKickSolenoid) {
        s->armed = state ? 0 : 1;
        return 1;
    }
    if (!state) return 1;
    const float spread = s->kickSpread;
    // For random values from 0 to 32767, r runs from -spread to +spread: with a spread of 0.5, 0
    // gives -0.5 and 32767 gives 0.5. A negative spread means no sideways scatter.
    const float r = spread < 0.0f ? 0.0f : float(RandomNext()) * 2.0f * spread / 32767.0f - spread;
    s->velocity.x += r;
    // The fixed upward part of 1 is set before normalising, so r changes only the direction and
    // the kick always has the length kickStrength. With x at 0.75 and z at 0 the length is 1.25,
    // and the direction becomes (0.6, 0.8, 0).
    s->velocity.y = 1.0f;
    CVector3& v = s->velocity;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length != 0.0f) v = {v.x / length, v.y / length, v.z / length};
    v = {v.x * s->kickStrength, v.y * s->kickStrength, v.z * s->kickStrength};
    PlaySound(kShipKickSound);
    return 1;
}

int ShipUpdate(CPBUnique* toy) {
    OrrisfordShipState* s = PBUnique_State<OrrisfordShipState>(toy);
    if (!s) return 1;
    CSimObject* sim = Sim(toy->GetActor());
    const CVector3 position = sim ? sim->GetPosition() : CVector3{};
    const float h = s->latchHeight;
    // A latched ship still above the latch height goes on swinging until it has come down to it;
    // from then on it is held there.
    if (s->latched && s->offset.y <= h) {
        if (!s->armed) {
            // The speed left from before the hold is dropped on release, so the spring starts the
            // ship from rest at the latch height.
            s->velocity.x = s->velocity.y = 0.0f;
            s->latched = 0;
        }
        s->offset.y = h;
    } else {
        CVector3& v = s->velocity;
        CVector3& o = s->offset;
        // A damped spring, stepped once per update. The new speed is worked out first and then
        // moves the offset: with stiffness 0.1, damping 0.9, offset 1 and no speed, the speed
        // becomes -0.09 and the offset 0.91.
        v = {(v.x - s->stiffness * o.x) * s->damping, (v.y - s->stiffness * o.y) * s->damping,
             (v.z - s->stiffness * o.z) * s->damping};
        o = {o.x + v.x, o.y + v.y, o.z + v.z};
    }
    // Only x and y of the rest orientation are shifted; the offset is always added to rest and not
    // to the last pose, so errors do not build up.
    s->current = {s->rest.x + s->offset.x, s->rest.y + s->offset.y, s->rest.z, s->rest.w};
    for (CSimObject* body : {sim, Sim(s->second)}) {
        if (!body) continue;
        body->SetOrientation(s->current);
        body->SetPosition(position);
    }
    // The switch reports height alone, but the ship latches only while armed. On the update that
    // releases it the offset still equals h, so the switch stays closed until the spring has
    // pulled the ship lower.
    if (s->offset.y >= h) {
        PBTable_SetSwitch(kShipSwitch, 1);
        if (s->armed) s->latched = 1;
    } else {
        PBTable_SetSwitch(kShipSwitch, 0);
    }
    return 1;
}

int ShipReset(CPBUnique* toy, int kind) {
    OrrisfordShipState* s = PBUnique_State<OrrisfordShipState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->armed = 1;
        s->latched = 0;
    }
    return 1;
}

// ---- Kicker ----

int KickerCreate(CPBUnique* toy) {
    OrrisfordKickerState* s = PBUnique_MakeState<OrrisfordKickerState>(toy);
    if (!s) return 0;
    s->kick = {toy->params[0], toy->params[1], toy->params[2]};
    return 1;
}

int KickerTouch(CPBUnique* toy, ContactRecord* contact) {
    OrrisfordKickerState* s = PBUnique_State<OrrisfordKickerState>(toy);
    if (!s || !contact) return 1;
    // Each contact restarts the count, so a ball resting on the kicker stays known.
    s->countdown = kKickerTouchFrames;
    if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int KickerSolenoid(CPBUnique* toy, int state, int) {
    OrrisfordKickerState* s = PBUnique_State<OrrisfordKickerState>(toy);
    if (!s || !state) return 1;
    // The coil sounds even with no ball there, but fire is set only when there is one to kick.
    if (s->ball) s->fire = 1;
    PlaySound(kKickerSound);
    return 1;
}

int KickerUpdate(CPBUnique* toy) {
    OrrisfordKickerState* s = PBUnique_State<OrrisfordKickerState>(toy);
    if (!s) return 1;
    // The kick comes before the countdown, so a ball in its last remembered update can still be
    // fired.
    if (s->fire) {
        s->fire = 0;
        if (s->ball) {
            const CVector3 v = s->ball->mVelocity;
            // The x and z parts add to the ball's motion while y is replaced: a velocity of (1,
            // -3, 2) and a kick of (0, 10, 4) give (1, 10, 6). Forgetting the ball afterwards
            // prevents a second kick without a new touch.
            PBBall_SetAllVelocities(s->ball, {v.x + s->kick.x, s->kick.y, v.z + s->kick.z});
            s->ball = nullptr;
        }
    }
    if (s->countdown > 0 && --s->countdown == 0) s->ball = nullptr;
    return 1;
}

int KickerReset(CPBUnique* toy, int kind) {
    OrrisfordKickerState* s = PBUnique_State<OrrisfordKickerState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->ball = nullptr;
        s->countdown = 0;
    }
    return 1;
}

// ---- Scoop ----

void ScoopRest(CPBUnique* toy, OrrisfordScoopState* s) {
    s->phase = kOrrisfordScoopDown;
    s->position = 0.0f;
    // A scoop that is down takes part in the physics and its trap has no free flight; ScoopUpdate
    // reverses both as soon as it leaves that position.
    if (s->trap) s->trap->mFreeFlightMs = 0.0f;
    toy->mAffectsPhysics = 1;
}

int ScoopCreate(CPBUnique* toy) {
    OrrisfordScoopState* s = PBUnique_MakeState<OrrisfordScoopState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    CSimObject* sim = Sim(s->actor);
    // The rest rotation is kept because each pose is worked out from it; without a body or a
    // rotation it is zero.
    s->rest = sim && sim->GetRotation() ? *sim->GetRotation() : CVector3{};
    s->raiseSpeed = toy->params[0];
    s->lowerSpeed = toy->params[1];
    s->top = toy->params[2];
    // The cast gives null when the linked object is missing or is not a trap, so each use of the
    // trap tests it.
    s->trap = dynamic_cast<CPBTrap*>(toy->LinkedObject(0));
    ScoopRest(toy, s);
    return 1;
}

int ScoopSolenoid(CPBUnique* toy, int state, int) {
    OrrisfordScoopState* s = PBUnique_State<OrrisfordScoopState>(toy);
    if (!s) return 1;
    if (!state) {
        // Only the phase changes here, so a coil that switches in mid-travel turns the scoop round
        // from its present position without a jump.
        if (s->phase != kOrrisfordScoopDown) s->phase = kOrrisfordScoopLowering;
        return 1;
    }
    if (s->phase != kOrrisfordScoopUp) s->phase = kOrrisfordScoopRaising;
    PlaySound(kScoopSound);
    return 1;
}

int ScoopUpdate(CPBUnique* toy) {
    OrrisfordScoopState* s = PBUnique_State<OrrisfordScoopState>(toy);
    if (!s) return 1;
    if (s->phase == kOrrisfordScoopDown) {
        if (s->trap) s->trap->mFreeFlightMs = 0.0f;
        toy->mAffectsPhysics = 1;
        return 1;
    }
    if (s->trap) s->trap->mFreeFlightMs = kScoopFreeFlightMs;
    toy->mAffectsPhysics = 0;
    if (s->phase == kOrrisfordScoopUp) return 1;
    if (s->phase == kOrrisfordScoopLowering) {
        s->position -= s->lowerSpeed;
        // The phase becomes down in this update, but the physics and the trap switch over on the
        // next one, through the branch for a scoop at rest.
        if (s->position <= 0.0f) {
            s->position = 0.0f;
            s->phase = kOrrisfordScoopDown;
        }
    } else {
        s->position += s->raiseSpeed;
        // Clamped to the exact top: with a raise speed of 10 and a top of 45 the positions are 10,
        // 20, 30, 40 and then 45.
        if (s->position >= s->top) {
            s->position = s->top;
            s->phase = kOrrisfordScoopUp;
        }
    }
    if (CSimObject* sim = Sim(s->actor)) sim->SetRotation({s->rest.x, s->rest.y, s->rest.z - s->position});
    return 1;
}

int ScoopReset(CPBUnique* toy, int kind) {
    OrrisfordScoopState* s = PBUnique_State<OrrisfordScoopState>(toy);
    if (s && ReelToys_ResetKind(kind)) ScoopRest(toy, s);
    return 1;
}

// ---- Fire button and ship lamps ----

RSID Texture(int entry) {
    return (RSID(OrrisfordToys_Packages().textures) << 16) | RSID(entry);
}

int Lit(int lamp) {
    return CPBTable::IsLampOn(lamp) ? 1 : 0;
}

int FireCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, Texture(kFireButtonTextures), 8);
}

int FireUpdate(CPBUnique* toy) {
    // The three lamps form a picture number from 0 to 7, which fits the eight textures requested
    // in FireCreate: 66 and 67 lit give 2 + 4 = 6.
    return LampPicture_Show(toy, Lit(65) + 2 * Lit(66) + 4 * Lit(67));
}

int ShipLampsCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, Texture(kShipLampTextures), 3);
}

int ShipLampsUpdate(CPBUnique* toy) {
    // Lamp 55 wins over 56: with both lit the picture is 2.
    return LampPicture_Show(toy, Lit(55) ? 2 : Lit(56) ? 1 : 0);
}

// ---- Laser show ----

void LaserShow(const OrrisfordLaserState* s, int entry) {
    // Entries 0 to 49 are the animation; entry 50, equal to frameCount, is the picture LaserUpdate
    // sets while the show is dark. With the base at item 68 they span items 68 to 118.
    if (s->material)
        MeshMaterial_SetTexture(s->material, 0,
                                static_cast<BitmapHeader*>(LoadResource(s->textureBase + entry)));
}

int LaserCreate(CPBUnique* toy) {
    OrrisfordLaserState* s = PBUnique_MakeState<OrrisfordLaserState>(toy);
    if (!s) return 0;
    s->period = int32_t(toy->params[0]);
    s->fadeStep = toy->params[1];
    s->offTime = int32_t(toy->params[2]);
    s->frameCount = kLaserFrameCount;
    s->countdown = s->period;
    // Material 0 of the toy's model receives the pictures; without a model the pointer is null and
    // LaserShow does nothing.
    s->material =
        toy->mModel ? MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(toy->mModel), 0) : nullptr;
    s->textureBase = (RSID(OrrisfordToys_Packages().pictures) << 16) | kLaserFrames;
    toy->SetVisible(1);
    return 1;
}

int LaserSolenoid(CPBUnique* toy, int state, int) {
    OrrisfordLaserState* s = PBUnique_State<OrrisfordLaserState>(toy);
    if (!s) return 1;
    if (state)
        s->on = 1;
    else
        s->offDelay = s->offTime;
    return 1;
}

int LaserUpdate(CPBUnique* toy) {
    OrrisfordLaserState* s = PBUnique_State<OrrisfordLaserState>(toy);
    if (!s) return 1;
    // The period counts updates, not milliseconds, and the animation runs on while the show is
    // off. After frame 49 it returns to 0.
    if (--s->countdown < 1) {
        s->frame = s->frame + 1 >= s->frameCount ? 0 : s->frame + 1;
        s->countdown = s->period;
        LaserShow(s, s->frame);
    }
    // The off signal only starts this delay in milliseconds; the show stays on until it has run
    // out.
    if (s->offDelay > 0) {
        s->offDelay -= gFrameTimeMs;
        if (s->offDelay < 1) {
            s->offDelay = 0;
            s->on = 0;
        }
    }
    // The toy stays visible through its fade-out and is hidden when intensity reaches 0: with a
    // fadeStep of 0.25, four updates after on is cleared at full intensity.
    s->intensity =
        s->on ? std::fmin(s->intensity + s->fadeStep, 1.0f) : std::fmax(s->intensity - s->fadeStep, 0.0f);
    toy->SetVisible(s->intensity > 0.0f ? 1 : 0);
    if (s->intensity <= 0.0f) LaserShow(s, s->frameCount);
    return 1;
}

// Unlike the other resets here, this one acts on any kind. The next update then hides the toy.
int LaserReset(CPBUnique* toy, int) {
    if (OrrisfordLaserState* s = PBUnique_State<OrrisfordLaserState>(toy)) {
        s->offDelay = 0;
        s->on = 0;
        s->intensity = 0.0f;
    }
    return 1;
}

// ---- Trench ----

int TrenchCreate(CPBUnique* toy) {
    OrrisfordTrenchState* s = PBUnique_MakeState<OrrisfordTrenchState>(toy);
    if (!s) return 0;
    s->factor = toy->params[0];
    return 1;
}

int TrenchHit(CPBUnique* toy, ContactRecord* contact) {
    OrrisfordTrenchState* s = PBUnique_State<OrrisfordTrenchState>(toy);
    // The hold-off belongs to the toy, not to a ball, so during it no ball is changed.
    if (!s || !contact || s->holdOff >= 1) return 1;
    CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3 v = ball->mVelocity;
    // One pass may touch the trench on several updates. With a factor of 0.5, a speed of 8 becomes
    // 4; without the hold-off the next contact would make it 2.
    PBBall_SetAllVelocities(ball, {v.x * s->factor, v.y * s->factor, v.z * s->factor});
    s->holdOff = kTrenchHoldOffMs;
    return 1;
}

int TrenchUpdate(CPBUnique* toy) {
    if (OrrisfordTrenchState* s = PBUnique_State<OrrisfordTrenchState>(toy)) PBCountDown(&s->holdOff);
    return 1;
}

int TrenchReset(CPBUnique* toy, int kind) {
    OrrisfordTrenchState* s = PBUnique_State<OrrisfordTrenchState>(toy);
    // Only a reset that maps to 2 ends the hold-off early.
    if (s && ReelToys_ResetKind(kind) == 2) s->holdOff = 0;
    return 1;
}

} // namespace orrisford_toys

OrrisfordToyPackages OrrisfordToys_Packages() {
    // Any other table, or none at all, gets the second set.
    if (gCurrentTable && gCurrentTable->mTableId == 91) return {5162, 5153, 5154};
    return {4962, 4953, 4954};
}

int OrrisfordToys_Ship(CPBUnique* toy) {
    using namespace orrisford_toys;
    // The null slot is the contact callback: the ship does not react to a touching ball.
    return ReelToys_Install(toy, {ShipCreate, ShipUpdate, nullptr, ShipSolenoid, ShipReset});
}

int OrrisfordToys_Kicker(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {KickerCreate, KickerUpdate, KickerTouch, KickerSolenoid, KickerReset});
}

int OrrisfordToys_Scoop(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {ScoopCreate, ScoopUpdate, nullptr, ScoopSolenoid, ScoopReset});
}

int OrrisfordToys_FireButton(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {FireCreate, FireUpdate});
}

int OrrisfordToys_ShipLamps(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {ShipLampsCreate, ShipLampsUpdate});
}

int OrrisfordToys_LaserShow(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {LaserCreate, LaserUpdate, AnswerContact1, LaserSolenoid, LaserReset});
}

int OrrisfordToys_TrenchCol(CPBUnique* toy) {
    using namespace orrisford_toys;
    return ReelToys_Install(toy, {TrenchCreate, TrenchUpdate, TrenchHit, nullptr, TrenchReset});
}

const PBCallbackSetEntry kOrrisfordToys[kOrrisfordToyCount] = {
    {kCBOrrisfordShip, OrrisfordToys_Ship},           {kCBOrrisfordKicker, OrrisfordToys_Kicker},
    {kCBOrrisfordScoop, OrrisfordToys_Scoop},         {kCBOrrisfordFireButton, OrrisfordToys_FireButton},
    {kCBOrrisfordShipLamps, OrrisfordToys_ShipLamps}, {kCBOrrisfordLaserShow, OrrisfordToys_LaserShow},
    {kCBOrrisfordTrenchCol, OrrisfordToys_TrenchCol},
};
