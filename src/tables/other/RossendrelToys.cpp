/*
 * Turns a ball's contact with the gate into a switch pulse chosen by the ball's direction.
 * GateCreate reads the two switch numbers from the toy's parameters, and GateContact pulses one
 * and passes it to the table's GateGoal.
 */
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Rossendrel.h"

namespace rossendrel_toys {

constexpr int32_t kPulseMs = 100;

int32_t SwitchOf(float value) {
    // The range is tested before the cast, since converting a float too large for the integer is
    // undefined; 61.9 becomes 61 and 120 becomes 0.
    const int32_t n = value >= 1.0f && value < 120.0f ? int32_t(value) : 0;
    return n >= 1 && n <= 119 ? n : 0;
}

int GateCreate(CPBUnique* toy) {
    RossendrelGateState* s = PBUnique_MakeState<RossendrelGateState>(toy);
    if (!s) return 0;
    s->switchA = SwitchOf(toy->params[0]);
    s->switchB = SwitchOf(toy->params[1]);
    return 1;
}

int GateContact(CPBUnique* toy, ContactRecord* contact) {
    RossendrelGateState* s = PBUnique_State<RossendrelGateState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 1;
    // A velocity.y of exactly 0 takes switch B.
    const int32_t n = ball->mVelocity.y < 0.0f ? s->switchA : s->switchB;
    if (n == 0) return 1;
    Emu_PulseSwitch(n, kPulseMs);
    if (auto* table = dynamic_cast<CPBTableRossendrel*>(gCurrentTable)) table->GateGoal(n);
    return 1;
}

} // namespace rossendrel_toys

int RossendrelGateSet(CPBUnique* toy) {
    using namespace rossendrel_toys;
    return ReelToys_Install(toy, {.create = GateCreate, .contact = GateContact});
}
