/*
 * Gives the Westeray table its moving and lit parts as sets of callbacks. Create makes a state
 * block on the toy, solenoids start or stop the work, update carries it out step by step, and
 * reset returns a toy to its start. The two motors share one angle step; the platform also reports
 * its position through switches, so its pose and switches are refreshed together.
 */
#include "tables/nonrom/WesterayToys.h"

#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/nonrom/Westeray.h"

namespace westeray_toys {

// One turn of the angle; 360 takes it back to 0.
float Advance(float angle, float speed) {
    // Speed is in degrees per call, not per second. One subtraction is enough while speed lies
    // within 0..360: 358 + 5 makes 363, then 3.
    angle += speed;
    if (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

// ---- Car platform ----

// The home switch (53) opens below 15 degrees; the index switch (52) closes in seven windows of
// 24 degrees, every 48 from 24.
void PlatformSwitches(const WesterayCarPlatformState& s) {
    // Windows include their start but not their end: at 80 degrees both switches are closed
    // (window 72 to 96), at 96 the index opens, and at 0 both are open. Both are sent on each
    // call, changed or not.
    PBTable_SetSwitch(53, s.angle >= 15.0f ? 1 : 0);
    int index = 0;
    for (int start = 24; start < 360; start += 48)
        if (s.angle >= float(start) && s.angle < float(start + 24)) index = 1;
    PBTable_SetSwitch(52, index);
}

void PlatformPose(WesterayCarPlatformState& s) {
    // Turns from the stored rest, not from the current pose, so rounding errors do not add up. The
    // angle is subtracted here, while the mechanical car adds its own.
    PBActor_TurnTo(s.actor, {s.rest.x, s.rest.y, s.rest.z - s.angle});
    PBActor_TurnTo(s.second, {s.secondRest.x, s.secondRest.y, s.secondRest.z - s.angle});
}

int PlatformCreate(CPBUnique* toy) {
    WesterayCarPlatformState* s = PBUnique_MakeState<WesterayCarPlatformState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    // The 51 degrees go into the stored rest, so angle 0 on the switches means this offset pose;
    // at angle 15 the actor stands at its original z plus 36.
    s->rest.z += 51.0f;
    CPBTableObject* second = toy->LinkedObject(0);
    s->second = second ? second->GetActor() : nullptr;
    s->secondRest = PBActor_Rotation(s->second);
    s->secondRest.z += 51.0f;
    s->speed = toy->params[0];
    PlatformPose(*s);
    PlatformSwitches(*s);
    return 1;
}

int PlatformUpdate(CPBUnique* toy) {
    WesterayCarPlatformState* s = PBUnique_State<WesterayCarPlatformState>(toy);
    // With the motor off the platform stays where it stopped and its switches keep their last
    // values.
    if (!s || !s->running) return 1;
    s->angle = Advance(s->angle, s->speed);
    PlatformPose(*s);
    PlatformSwitches(*s);
    return 1;
}

int PlatformSolenoid(CPBUnique* toy, int state, int) {
    WesterayCarPlatformState* s = PBUnique_State<WesterayCarPlatformState>(toy);
    // States other than 0 and 1 leave the motor as it is.
    if (s && (state == 0 || state == 1)) s->running = state;
    return 1;
}

int PlatformReset(CPBUnique* toy, int kind) {
    WesterayCarPlatformState* s = PBUnique_State<WesterayCarPlatformState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->running = 0;
    s->angle = 0.0f;
    PlatformPose(*s);
    PlatformSwitches(*s);
    return 1;
}

// ---- Mechanical car ----

int CarCreate(CPBUnique* toy) {
    WesterayCarState* s = PBUnique_MakeState<WesterayCarState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    PBActor_TurnTo(s->actor, s->rest);
    return 1;
}

int CarUpdate(CPBUnique* toy) {
    WesterayCarState* s = PBUnique_State<WesterayCarState>(toy);
    if (!s || !s->running) return 1;
    s->angle = Advance(s->angle, s->speed);
    PBActor_TurnTo(s->actor, {s->rest.x, s->rest.y, s->rest.z + s->angle});
    return 1;
}

int CarSolenoid(CPBUnique* toy, int state, int) {
    WesterayCarState* s = PBUnique_State<WesterayCarState>(toy);
    if (s && (state == 0 || state == 1)) s->running = state;
    return 1;
}

int CarReset(CPBUnique* toy, int kind) {
    WesterayCarState* s = PBUnique_State<WesterayCarState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->running = 0;
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->rest);
    return 1;
}

// ---- Fire button ----

constexpr int kFireBase = 250;

int FireCreate(CPBUnique* toy) {
    // Nine textures from 250 up, one for each colour index 0 to 8.
    return LampPicture_Create(toy, (RSID(westeray::kLampPackage) << 16) | kFireBase, 9);
}

int FireUpdate(CPBUnique* toy) {
    return LampPicture_Show(toy, Westeray_ColourIndex());
}

// ---- Diverter ----

int DiverterCreate(CPBUnique* toy) {
    WesterayDiverterState* s = PBUnique_MakeState<WesterayDiverterState>(toy);
    if (!s) return 0;
    // The hold is counted in updates and loses its fraction: 30.7 becomes 30.
    s->holdFrames = int32_t(toy->params[0]);
    toy->mAffectsPhysics = 0;
    return 1;
}

int DiverterUpdate(CPBUnique* toy) {
    WesterayDiverterState* s = PBUnique_State<WesterayDiverterState>(toy);
    if (!s || s->countdown == 0) return 1;
    // A countdown of 0 means idle. With a hold of 30 the diverter stops being solid on the 30th
    // update after the coil dropped.
    --s->countdown;
    if (s->countdown == 0) toy->mAffectsPhysics = 0;
    return 1;
}

int DiverterSolenoid(CPBUnique* toy, int state, int) {
    WesterayDiverterState* s = PBUnique_State<WesterayDiverterState>(toy);
    if (!s) return 1;
    // Energising makes the diverter solid at once; release leaves the flag alone and starts the
    // hold that DiverterUpdate ends.
    if (state == 1)
        toy->mAffectsPhysics = 1;
    else if (state == 0)
        s->countdown = s->holdFrames;
    return 1;
}

int DiverterReset(CPBUnique* toy, int kind) {
    if (PBUnique_State<WesterayDiverterState>(toy) && ReelToys_ResetKind(kind)) toy->mAffectsPhysics = 0;
    return 1;
}

} // namespace westeray_toys

int WesterayToys_CarPlatform(CPBUnique* toy) {
    using namespace westeray_toys;
    return ReelToys_Install(toy, {PlatformCreate, PlatformUpdate, nullptr, PlatformSolenoid, PlatformReset});
}

int WesterayToys_FireButton(CPBUnique* toy) {
    using namespace westeray_toys;
    // Needs no solenoid or reset callback, because the picture is chosen afresh from lamp 140 on
    // each update.
    return ReelToys_Install(toy, {FireCreate, FireUpdate});
}

int WesterayToys_CarMechanical(CPBUnique* toy) {
    using namespace westeray_toys;
    return ReelToys_Install(toy, {CarCreate, CarUpdate, nullptr, CarSolenoid, CarReset});
}

int WesterayToys_Diverter(CPBUnique* toy) {
    using namespace westeray_toys;
    return ReelToys_Install(toy, {DiverterCreate, DiverterUpdate, nullptr, DiverterSolenoid, DiverterReset});
}

// The header fixes the array length, so kWesterayToyCount must change with the entries: extra ones
// do not compile, and missing ones become zeroed entries.
const PBCallbackSetEntry kWesterayToys[kWesterayToyCount] = {
    {kCBWesterayCaptiveBall, CaptiveBall_Set},
    {kCBWesterayCaptiveBumper, CaptiveBumper_Set},
    {kCBWesterayCarPlatform, WesterayToys_CarPlatform},
    {kCBWesterayFireButton, WesterayToys_FireButton},
    {kCBWesterayCarMechanical, WesterayToys_CarMechanical},
    {kCBWesterayDiverter, WesterayToys_Diverter},
};
