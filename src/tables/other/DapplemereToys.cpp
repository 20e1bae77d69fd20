/*
 * Runs one lamp toy through callbacks that share a state record: create builds the lamp, the
 * solenoid callback only notes on or off, and the frame update turns those notes and three other
 * solenoids into a picture and the table's unique lights. DapplemereLightSequenceSet hands the
 * callbacks to ReelToys_Install. The record owns the lamp and deletes it in its destructor.
 */
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Dapplemere.h"

namespace dapplemere_toys {

constexpr RSID kPictures = 0x0B700000;
constexpr int32_t kOffDelayMs = 100;

int LightCreate(CPBUnique* toy) {
    DapplemereLightState* s = PBUnique_MakeState<DapplemereLightState>(toy);
    if (!s) return 0;
    const float param = toy->params[0];
    // The range test comes before the cast because converting an out-of-range float to an integer
    // is undefined; a negative, too large or NaN parameter picks item 0.
    const int32_t item = param >= 0.0f && param < 65536.0f ? int32_t(param) : 0;
    const RSID base = kPictures + RSID(item);
    auto* lamp = new CPBMultiLamp();
    lamp->textureBase = int32_t(base);
    lamp->textureCount = 6;
    lamp->Init(0, toy->mModel, 0, base + 1, base, kPBLampMultiLamp);
    s->lamp = lamp;
    return 1;
}

void SetUnique(int index, int on) {
    if (CPBTable* table = gCurrentTable) table->mLighting.uniqueStates[index] = on;
}

int LightUpdate(CPBUnique* toy) {
    DapplemereLightState* s = PBUnique_State<DapplemereLightState>(toy);
    if (!s) return 1;
    // Solenoid 32 wins over 34, and 34 over 35; the toy's own state picks the picture just when
    // all three are off.
    if (CPBTable::IsSolenoidOn(32))
        s->mode = 2;
    else if (CPBTable::IsSolenoidOn(34))
        s->mode = 4;
    else if (CPBTable::IsSolenoidOn(35))
        s->mode = 5;
    else
        s->mode = s->active ? 0 : 1;
    // An off from the solenoid takes effect here, once its 100 ms have run down.
    if (s->offDelayMs > 0) {
        s->offDelayMs -= gFrameTimeMs;
        if (s->offDelayMs <= 0) {
            s->offDelayMs = 0;
            s->active = 0;
        }
    }
    for (int light = 6; light <= 11; ++light) SetUnique(light, s->active ? 0 : 1);
    if (s->mode == 2 || s->mode == 4 || s->mode == 5) {
        // Mode 4 gives first = 2, so lights 2 and 3 go on.
        const int first = s->mode == 2 ? 0 : (s->mode == 4 ? 2 : 4);
        SetUnique(first, 1);
        SetUnique(first + 1, 1);
    }
    if (s->lamp) {
        s->lamp->state = uint8_t(s->mode);
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    return 1;
}

int LightSolenoid(CPBUnique* toy, int state, int) {
    if (DapplemereLightState* s = PBUnique_State<DapplemereLightState>(toy)) {
        if (state == 1)
            s->active = 1;
        else
            s->offDelayMs = kOffDelayMs;
    }
    return 1;
}

int LightReset(CPBUnique* toy, int kind) {
    DapplemereLightState* s = PBUnique_State<DapplemereLightState>(toy);
    if (s && ReelToys_ResetKind(kind)) s->mode = s->active = s->offDelayMs = 0;
    return 1;
}

} // namespace dapplemere_toys

DapplemereLightState::~DapplemereLightState() {
    delete lamp;
}

int DapplemereLightSequenceSet(CPBUnique* toy) {
    using namespace dapplemere_toys;
    return ReelToys_Install(
        toy, {.create = LightCreate, .update = LightUpdate, .solenoid = LightSolenoid, .reset = LightReset});
}
