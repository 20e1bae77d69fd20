/*
 * Gives three toys around the head their behaviour as sets of callbacks. The board hook and the
 * lamps toy meet in gPalsenorHead: the hook shifts and latches bits there, and the toy's update
 * turns the latched word into lamp states. The camera and gate triggers look up the head object at
 * each contact and act on it.
 */
#include "tables/wpc/PalsenorToys.h"

#include "objects/CPBLamp.h"
#include "objects/CPBPalsenorHead.h"
#include "objects/CPBUnique.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

namespace palsenor_toys {

constexpr RSID kLampOff = RomRsid(3203, 100); // + 2i; on one item higher
constexpr int kGatePulseMs = 100;

// Points at the state of the living lamps toy without owning it; null makes the hook ignore the
// serial bits.
PalsenorHeadLampsState* gLamps = nullptr;

CPBTable* TableOf(const CPBUnique* toy) {
    // Falls back to the current table when the toy has none, and may still be null, so callers
    // test the result.
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBPalsenorHead* Head(const CPBUnique* toy) {
    const CPBTable* table = TableOf(toy);
    return table ? dynamic_cast<CPBPalsenorHead*>(table->FindObject("PalsenorHead")) : nullptr;
}

int LampsCreate(CPBUnique* toy) {
    PalsenorHeadLampsState* s = PBUnique_MakeState<PalsenorHeadLampsState>(toy);
    if (!s) return 0;
    // The register starts empty, so no pattern from an earlier toy lights the new lamps.
    gPalsenorHead.serialLatched = gPalsenorHead.serialShift = 0;
    gPalsenorHead.serialClock = 0;
    for (int i = 0; i < kPalsenorHeadLamps; ++i) {
        auto* lamp = new CPBLamp();
        // The on texture is passed before the off one: lamp 3 takes offsets 7 and 6.
        lamp->Init(i, toy->mModel, i, kLampOff + RSID(2 * i + 1), kLampOff + RSID(2 * i), kPBLampScripted);
        s->lamps[i] = lamp;
    }
    gLamps = s;
    return 1;
}

int LampsUpdate(CPBUnique* toy) {
    PalsenorHeadLampsState* s = PBUnique_State<PalsenorHeadLampsState>(toy);
    if (!s) return 1;
    CPBTable* table = TableOf(toy);
    for (int i = 0; i < kPalsenorHeadLamps; ++i) {
        // Lamp 0 is the top bit: a latched 0x8001 lights lamps 0 and 15. As the register shifts
        // left, the first of sixteen bits sent ends at lamp 0.
        const int on = (gPalsenorHead.serialLatched >> (15 - i)) & 1;
        if (table) table->mLighting.uniqueStates[i] = on;
        if (CPBLampBase* lamp = s->lamps[i]) {
            lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
            lamp->value = on;
            lamp->ApplyState();
            lamp->Update();
        }
    }
    return 1;
}

// Two overloads with one answer; the signature of the callback slot picks between them.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}

int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

int LampsDestroy(CPBUnique* toy) {
    // The hook must not write into a freed toy.
    if (PBUnique_State<PalsenorHeadLampsState>(toy) == gLamps) gLamps = nullptr;
    return FreeUniqueState(toy);
}

int CamExitContact(CPBUnique* toy, ContactRecord*) {
    CPBPalsenorHead* head = Head(toy);
    CPBTable* table = TableOf(toy);
    // -1 means that no camera is saved. It is set again after the return, so further contacts do
    // nothing.
    if (!head || !table || head->savedCameraMode == -1) return 1;
    table->SetCameraMode(head->savedCameraMode);
    head->savedCameraMode = -1;
    return 1;
}

int GateContact(CPBUnique* toy, ContactRecord*) {
    // A toy without a switch number sends no pulse, but the head still checks its eyes.
    if (toy->mSwitch != 0) toy->SetSwitch(kGatePulseMs);
    if (CPBPalsenorHead* head = Head(toy)) head->UpdateEyeState();
    return 1;
}

} // namespace palsenor_toys

PalsenorHeadLampsState::~PalsenorHeadLampsState() {
    // The state owns the lamps that LampsCreate made.
    for (CPBLampBase* lamp : lamps) delete lamp;
}

PalsenorHeadLampsState* PalsenorHeadLamps() {
    return palsenor_toys::gLamps;
}

void PalsenorHeadLampsHook(int value) {
    PBPalsenorHeadState& head = gPalsenorHead;
    // The motor bits are taken before the test for the lamps toy, so the head turns without it.
    head.motorOn = (value >> 3) & 1;
    head.reverse = (value >> 2) & 1;
    if (!palsenor_toys::gLamps) return;
    const int clock = (value >> 1) & 1, data = value & 1;
    // Both tests use the clock of the previous call, so shift and latch cannot fall in one call.
    // From an empty register, the values 2, 0, 0 raise the clock, shift in a 1 (data 0, inverted)
    // and latch it, which lights lamp 15.
    if (head.serialClock == 1 && clock == 0) head.serialShift = ((head.serialShift << 1) | uint32_t(1 - data)) & 0xFFFFu;
    if (head.serialClock == 0 && clock == 0) head.serialLatched = head.serialShift;
    head.serialClock = clock;
}

int PalsenorHeadLampsSet(CPBUnique* toy) {
    using namespace palsenor_toys;
    return ReelToys_Install(toy, {.create = LampsCreate,
                                  .update = LampsUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne,
                                  .destroy = LampsDestroy});
}

int PalsenorSpecialCamExitSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = palsenor_toys::CamExitContact});
}

int PalsenorHeadGateSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = palsenor_toys::GateContact});
}
