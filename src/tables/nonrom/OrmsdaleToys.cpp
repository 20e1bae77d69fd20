/*
 * Runs two moving targets of a pinball table as callback sets hung on CPBUnique objects. Each
 * create callback builds a state struct from the object's params, and the later callbacks fetch it
 * again through PBUnique_State. Contact and solenoid callbacks only record what happened, in flags
 * and switches; the update callbacks then move the target by one fixed step per call and use up
 * those flags. The motor of the first toy is read from the outside library through gExtDll, while
 * the second drives itself.
 */
#include "tables/nonrom/OrmsdaleToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolume.h"
#include "scene/CSimObject.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtDll.h"
#include "tables/common/ReelToys.h"

#include <cmath>

int32_t gOrmsdaleEncoder = 0;

namespace ormsdale_toys {

constexpr uint16_t kSoundPackage = 5737;

// The package number fills the high 16 bits and the item the low 16, so Sound(4) is 0x16690004.
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

CSimObject* Sim(CActor* actor) {
    return actor ? actor->GetTransform() : nullptr;
}

// One step of `speed` from `from` towards `to`.
CVector3 StepTowards(const CVector3& from, const CVector3& to, float speed, CVector3* direction) {
    // Speed is a distance per call, with no frame time in it. From the origin towards (3, 4, 0) at
    // speed 1, dd is 25 and the step is (0.6, 0.8, 0). The step is not cut short at the target, so
    // the callers clamp an overshoot themselves. When both points are equal the direction stays
    // zero, which avoids a division by zero.
    CVector3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    if (dd != 0.0f) {
        const float len = std::sqrt(dd);
        d = {d.x / len, d.y / len, d.z / len};
    }
    *direction = d;
    return {from.x + speed * d.x, from.y + speed * d.y, from.z + speed * d.z};
}

// A null function pointer counts as a stopped motor.
int MotorRunning() {
    return gExtDll.halvard_get_motor_pos_fn && gExtDll.halvard_get_motor_pos_fn(0) ? 1 : 0;
}

struct KestrinState {
    CActor* actor;
    int32_t hit;
    int32_t sound;
    int32_t moving;
    float speed;
    float threshold;
    CVector3 a, b;
};

int KestrinCreate(CPBUnique* toy) {
    KestrinState* state = PBUnique_MakeState<KestrinState>(toy);
    if (!state) return 0;
    state->actor = toy->GetActor();
    CSimObject* sim = Sim(state->actor);
    state->a = sim ? sim->GetPosition() : CVector3{};
    // The end position borrows its z from the rest position, so the travel stays in the x-y plane.
    state->b = {toy->params[1], toy->params[2], state->a.z};
    state->speed = toy->params[0];
    state->threshold = toy->params[3];
    return 1;
}

int KestrinUpdate(CPBUnique* toy) {
    KestrinState* state = PBUnique_State<KestrinState>(toy);
    if (!state) return 1;
    // Both end switches open on each update and close again only when a step below finishes at
    // that end.
    Emu_SetSwitch(71, 0);
    Emu_SetSwitch(72, 0);
    CSimObject* sim = Sim(state->actor);
    if (MotorRunning()) {
        const int dir = gExtDll.halvard_get_motor_dir_fn ? gExtDll.halvard_get_motor_dir_fn(0) : 0;
        if (sim && (dir == 0 || dir == 1)) {
            CVector3 d;
            CVector3 p = StepTowards(sim->GetPosition(), dir == 1 ? state->b : state->a, state->speed, &d);
            // The clamp relies on b having lower x and y than a. With b at (10, 20), a step ending
            // at (9.5, 19) has passed it and is put back exactly on b.
            if (p.x <= state->b.x && p.y <= state->b.y) {
                p = state->b;
                Emu_SetSwitch(72, 1);
            } else if (p.x >= state->a.x && p.y >= state->a.y) {
                p = state->a;
                Emu_SetSwitch(71, 1);
            }
            sim->SetPosition(p);
            if (state->actor->mBoundingVolume) state->actor->mBoundingVolume->Refresh();
        }
        // The count follows updates with the motor running, not distance: even counts close the
        // switch and odd ones open it.
        Emu_SetSwitch(37, gOrmsdaleEncoder % 2 == 0 ? 1 : 0);
        ++gOrmsdaleEncoder;
        state->moving = 1;
    } else if (state->sound && state->moving) {
        // The voice started by a hit ends only after the motor has run and stopped again. Without
        // the test of moving, a hit on a still motor would be silenced on the next update.
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
        state->sound = 0;
    } else {
        state->moving = 0;
    }
    // KestrinHit closed switch 1; opening it here turns the hit into a short pulse.
    if (state->hit) {
        Emu_SetSwitch(1, 0);
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(Sound(0), -1, nullptr);
        state->hit = 0;
        state->sound = 1;
    }
    return 1;
}

int KestrinHit(CPBUnique* toy, ContactRecord* contact) {
    KestrinState* state = PBUnique_State<KestrinState>(toy);
    if (!state || !contact || MotorRunning()) return 1;
    const CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3& v = ball->mVelocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    DebugLog("Ball Speed: %f\n", double(s));
    if (s >= state->threshold) {
        Emu_SetSwitch(1, 1);
        state->hit = 1;
    }
    return 1;
}

struct RamState {
    int32_t active;
    int32_t kick;
    int32_t direction; // -1 out to B, 1 back to A, 0 none
    float speed;
    float strength;
    CVector3 a, b;
    CPBBall* ball;
};

int RamCreate(CPBUnique* toy) {
    RamState* state = PBUnique_MakeState<RamState>(toy);
    if (!state) return 0;
    CSimObject* sim = Sim(toy->GetActor());
    state->a = sim ? sim->GetPosition() : CVector3{};
    state->b = {toy->params[1], toy->params[2], state->a.z};
    state->speed = toy->params[0];
    state->strength = toy->params[3];
    state->active = 1;
    return 1;
}

int RamUpdate(CPBUnique* toy) {
    RamState* state = PBUnique_State<RamState>(toy);
    CSimObject* sim = Sim(toy->GetActor());
    if (!state || !state->active || !sim || state->direction == 0) return 1;
    CVector3 d;
    CVector3 p = StepTowards(sim->GetPosition(), state->direction < 0 ? state->b : state->a, state->speed, &d);
    // Here b must have the larger x and the smaller y, unlike the other slider. Reaching b only
    // turns the ram round; the run ends at a, where the ball switch opens.
    if (p.x >= state->b.x && p.y <= state->b.y) {
        p = state->b;
        state->direction = 1;
    } else if (p.x <= state->a.x && p.y >= state->a.y) {
        p = state->a;
        state->active = 0;
        Emu_SetSwitch(34, 0);
    }
    sim->SetPosition(p);
    if (state->kick) {
        // d is the unit vector of this step, so the ball leaves along the ram's path: strength 5
        // and d (0.6, -0.8, 0) give (3, -4, 0).
        const CVector3 k = {state->strength * d.x, state->strength * d.y, state->strength * d.z};
        if (state->ball) PBBall_SetAllVelocities(state->ball, k);
        state->kick = 0;
    }
    return 1;
}

int RamContact(CPBUnique* toy, ContactRecord* contact) {
    RamState* state = PBUnique_State<RamState>(toy);
    if (!state || !contact) return 1;
    Emu_SetSwitch(34, 1);
    if (CPBBall* ball = Contact_Ball(*contact)) state->ball = ball;
    TableSound_PlayResource(Sound(4), uint32_t(TableSound_EffectsVolume()));
    return 1;
}

int RamSolenoid(CPBUnique* toy, int on, int solenoid) {
    RamState* state = PBUnique_State<RamState>(toy);
    if (state && solenoid == 12 && on == 1) {
        state->active = 1;
        state->kick = 1;
        state->direction = -1;
    }
    return 0;
}

int RamReset(CPBUnique* toy, int kind) {
    RamState* state = PBUnique_State<RamState>(toy);
    if (!state) return 1;
    // Other kinds of reset leave the ram where it is and keep its ball.
    if (!ReelToys_ResetKind(kind)) return 1;
    state->active = 0;
    state->direction = 0;
    if (CSimObject* sim = Sim(toy->GetActor())) sim->SetPosition(state->a);
    state->ball = nullptr;
    return 1;
}

} // namespace ormsdale_toys

int OrmsdaleToys_KestrinSlider(CPBUnique* toy) {
    return ReelToys_Install(toy, ormsdale_toys::KestrinCreate, ormsdale_toys::KestrinUpdate,
                            ormsdale_toys::KestrinHit);
}

int OrmsdaleToys_RamSlider(CPBUnique* toy) {
    // The slots go by position: create, update, contact, solenoid, reset.
    return ReelToys_Install(toy,
                            {ormsdale_toys::RamCreate, ormsdale_toys::RamUpdate, ormsdale_toys::RamContact,
                             ormsdale_toys::RamSolenoid, ormsdale_toys::RamReset});
}

const PBCallbackSetEntry kOrmsdaleToys[2] = {
    {kCBOrmsdaleKestrinSlider, OrmsdaleToys_KestrinSlider},
    {kCBOrmsdaleRamSlider, OrmsdaleToys_RamSlider},
};
