// The crane of Salvington: its motor swings it out and back in a half-cosine, it sounds at the two
// ends of the motor's turn, reports its home and far positions on switches 61 and 60, turns its
// partner object with it and carries a lamp that follows solenoid 9.

#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"
#include "tables/other/Salvington.h"

#include <cmath>

namespace salvington_toys {

// These pairs index the same package: the lamp takes its lit and unlit picture from the first, the
// motor its two end sounds from the second.
constexpr RSID kLampOn = RomRsid(0x12AA, 0xA2), kLampOff = RomRsid(0x12AA, 0xA3);
constexpr RSID kOutSound = RomRsid(0x12B3, 1), kBackSound = RomRsid(0x12B3, 2);
constexpr int kHomeSwitch = 61, kFarSwitch = 60;
constexpr int kLampSolenoid = 9;
constexpr float kRadians = 0.017453292f;

// A null `at` turns the actor where it stands, which is what the partner needs: it shares the
// crane's turn but keeps its own place. The volume is refreshed last so that it follows the new
// pose.
void Orient(CActor* actor, const CQuaternion& q, const CVector3* at) {
    if (CSimObject* sim = actor ? actor->GetTransform() : nullptr) sim->SetOrientation(q);
    if (at) PBActor_MoveTo(actor, *at);
    PBActor_RefreshVolume(actor);
}

// The crane at its angle: turned about its own z axis, the partner with it; the two switches.
void Pose(SalvingtonCraneState* s) {
    // The turn is always built from the orientation saved at creation, so no error adds up over
    // many swings. A quaternion takes half the angle: at 90 degrees, half is -0.785 radians,
    // giving z -0.707 and w 0.707.
    const float half = -s->angle * kRadians * 0.5f;
    const CQuaternion q = ToyQuat_Product(s->orientation, {0.0f, 0.0f, std::sin(half), std::cos(half)});
    Orient(s->actor, q, &s->position);
    if (s->partner) Orient(s->partner->GetActor(), q, nullptr);
    Emu_SetSwitch(kHomeSwitch, s->angle < s->homeLimit ? 1 : 0);
    Emu_SetSwitch(kFarSwitch, s->angle > s->farLimit ? 1 : 0);
}

// Phase and angle go back together, since Update derives the angle from the phase. Posing here
// also reports the parked position on both switches at once.
void Rest(SalvingtonCraneState* s) {
    s->angle = s->motor.angle = 0.0f;
    s->motorOn = s->soundLatch = 0;
    Pose(s);
}

int Create(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<SalvingtonCraneState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->orientation = PBActor_Orientation(s->actor);
    s->position = PBActor_Position(s->actor);
    s->homeLimit = toy->params[0];
    s->swing = toy->params[1];
    // The far switch gets the same margin as the home switch. With params 5 and 60, home closes
    // below 5 degrees and far above 55; between them both are open.
    s->farLimit = toy->params[1] - toy->params[0];
    s->speed = toy->params[2];
    s->partner = gCurrentTable ? gCurrentTable->FindObject(toy->LinkName(0)) : nullptr;
    if (s->partner) s->partner->SetEnabled(0);
    s->lamp = new CPBLamp();
    s->lamp->Init(0, toy->mModel, 0, kLampOn, kLampOff, 0);
    // Must stay after the limits and the saved pose are filled in, because resting poses the crane
    // with them.
    Rest(s);
    return 1;
}

int Update(CPBUnique* toy) {
    auto* s = PBUnique_State<SalvingtonCraneState>(toy);
    if (!s) return 1;
    if (s->motorOn) {
        s->motor.Turn(s->speed);
        const float phase = s->motor.angle;
        // Each end is a 5 degree window of phase, and the latch allows one sound per window. At 1
        // degree an update the sound plays at phase 1, the latch holds through 4 and drops at 5. A
        // step wider than the window could pass over it silently.
        const bool out = phase > 0.0f && phase < 5.0f;
        const bool back = phase > 180.0f && phase < 185.0f;
        if ((out || back) && !s->soundLatch)
            TableSound_PlayResource(out ? kOutSound : kBackSound, uint32_t(TableSound_EffectsVolume()));
        s->soundLatch = out || back ? 1 : 0;
        s->angle = s->motor.Lift(s->swing);
        Pose(s);
    }
    // Outside the motor's branch, so the lamp follows its solenoid while the crane stands still
    // too.
    if (s->lamp) {
        s->lamp->state = CPBTable::IsSolenoidOn(kLampSolenoid) ? kPBLampOn : kPBLampOff;
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    return 1;
}

int Solenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<SalvingtonCraneState>(toy);
    // Switching off freezes the crane in mid swing; the phase is kept, so the next start goes on
    // from there. States other than 0 and 1 are ignored.
    if (s && (state == 0 || state == 1)) s->motorOn = state;
    return 1;
}

int Reset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<SalvingtonCraneState>(toy);
    if (s && ReelToys_ResetKind(kind)) Rest(s);
    return 1;
}

int Contact(CPBUnique*, ContactRecord*) {
    return 1;
}

} // namespace salvington_toys

// The lamp is the one member made with new in Create, so it alone is freed here.
SalvingtonCraneState::~SalvingtonCraneState() {
    delete lamp;
}

int SalvingtonCraneSet(CPBUnique* toy) {
    using namespace salvington_toys;
    return ReelToys_Install(toy, {.create = Create,
                                  .update = Update,
                                  .contact = Contact,
                                  .solenoid = Solenoid,
                                  .reset = Reset});
}
