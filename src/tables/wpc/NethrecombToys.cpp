/*
 * Drives two toys: a row of chaser lamps and a hologram that cycles through pictures. For the
 * lamps, NHBChaserHook writes levels to the shared array NHBChaserLevels and ChaserUpdate copies
 * them to the lamp objects, so the hook needs no toy to exist. For the hologram, the solenoid
 * callback sets flags and times, and HologramUpdate does the animation, fading and hiding.
 */
#include "tables/wpc/NethrecombToys.h"

#include "emu/core/EmuHW.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <algorithm>

// Written by the board hook and read by the toy; zero, and so dark, until the hook first runs.
uint32_t NHBChaserLevels[kNethrecombChaserLamps] = {};

namespace nethrecomb_toys {

constexpr RSID kLampOff = RomRsid(3253, 154); // + 2i; on one item higher
constexpr uint32_t kPictures = 3255;
constexpr RSID kHidden = RomRsid(3254, 56);

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

// The state owns the lamps made here and its destructor deletes them.
int ChaserCreate(CPBUnique* toy) {
    NethrecombChaserState* s = PBUnique_MakeState<NethrecombChaserState>(toy);
    if (!s) return 0;
    for (int i = 0; i < kNethrecombChaserLamps; ++i) {
        auto* lamp = new CPBLamp();
        // Lamp 3 uses item 7 above kLampOff for on and item 6 for off.
        lamp->Init(i, toy->mModel, i, kLampOff + RSID(2 * i + 1), kLampOff + RSID(2 * i), kPBLampScripted);
        s->lamps[i] = lamp;
    }
    return 1;
}

int ChaserUpdate(CPBUnique* toy) {
    NethrecombChaserState* s = PBUnique_State<NethrecombChaserState>(toy);
    if (!s) return 1;
    CPBTable* table = TableOf(toy);
    for (int i = 0; i < kNethrecombChaserLamps; ++i) {
        // Just zero or not zero counts: levels 1 and 200 both light the lamp fully.
        const int on = NHBChaserLevels[i] != 0 ? 1 : 0;
        CPBLampBase* lamp = s->lamps[i];
        if (lamp) {
            lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
            lamp->value = on;
            lamp->ApplyState();
        }
        // The table's lighting gets the same 0 or 1, even for a lamp that is null.
        if (table) table->mLighting.uniqueStates[i] = on;
        if (lamp) lamp->Update();
    }
    return 1;
}

// The two overloads differ in their parameters, so the contact and solenoid slots each pick the
// one that fits.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}

int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

// Without a model or a loaded bitmap the call does nothing and the current texture stays.
void ShowPicture(NethrecombHologramState* s, RSID rsid) {
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(rsid));
    if (s->model && bitmap)
        MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(s->model), 0, 0, uint32_t(rsid), bitmap);
}

int HologramCreate(CPBUnique* toy) {
    NethrecombHologramState* s = PBUnique_MakeState<NethrecombHologramState>(toy);
    if (!s) return 0;
    s->period = int32_t(toy->params[0]);
    s->countdown = s->period;
    s->frameCount = GetPackageResourceCount(RomRsid(kPictures, 0));
    s->model = toy->mModel;
    s->step = toy->params[1];
    s->hold = toy->params[2];
    return 1;
}

int HologramUpdate(CPBUnique* toy) {
    NethrecombHologramState* s = PBUnique_State<NethrecombHologramState>(toy);
    if (!s) return 1;
    // A period of 0 or less changes the picture on each update. The frame number wraps to 0 at
    // frameCount.
    if (--s->countdown <= 0) {
        ++s->frame;
        s->countdown = s->period;
        if (s->frame >= s->frameCount) s->frame = 0;
        ShowPicture(s, RomRsid(kPictures, uint32_t(s->frame)));
    }
    // The solenoid going off starts this time; the hologram stays active until it has run out.
    if (s->holdMs > 0) {
        s->holdMs -= gFrameTimeMs;
        if (s->holdMs <= 0) {
            s->holdMs = 0;
            s->active = 0;
        }
    }
    // The level moves by step and is clamped to 0 and 1. With a step of 0.25, a full hologram that
    // turns inactive goes to 0.75, 0.5, 0.25 and 0, so its picture is hidden on the fourth update.
    if (s->active && s->level < 1.0f) s->level = std::min(1.0f, s->level + s->step);
    if (!s->active && s->level > 0.0f) s->level = std::max(0.0f, s->level - s->step);
    // Must come after the picture change above, or a new frame would show while the hologram is
    // dark.
    if (s->level <= 0.0f) ShowPicture(s, kHidden);
    return 1;
}

int HologramSolenoid(CPBUnique* toy, int state, int) {
    NethrecombHologramState* s = PBUnique_State<NethrecombHologramState>(toy);
    if (!s) return 1;
    if (state == 0) s->holdMs = int32_t(s->hold);
    if (state == 1) s->active = 1;
    return 1;
}

// Acts on any reset kind. The frame and countdown are kept; the next update hides the picture
// because the level is 0.
int HologramReset(CPBUnique* toy, int) {
    if (NethrecombHologramState* s = PBUnique_State<NethrecombHologramState>(toy)) {
        s->holdMs = s->active = 0;
        s->level = 0.0f;
    }
    return 1;
}

} // namespace nethrecomb_toys

NethrecombChaserState::~NethrecombChaserState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
}

// Gives the lamps of each group of four the level, except the one at position dark. A range that
// does not fit is rejected whole, before anything is written; a dark outside 0 to 3 leaves no lamp
// out.
void NHBSetChaserGroups(int first, uint32_t level, int dark, int groups) {
    if (first < 0 || groups < 1 || first + 4 * groups > kNethrecombChaserLamps) return;
    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < 4; ++k) NHBChaserLevels[first + 4 * g + k] = k == dark ? 0 : level;
}

void NHBChaserHook(int value) {
    // Bits 3 and 7 of the value form a number from 0 to 3: 0x08 gives 1, 0x80 gives 2 and 0x88
    // gives 3.
    const int dark = ((value >> 3) & 1) + 2 * ((value >> 7) & 1);
    // Lamps 0 to 23 take their level from GI string 0 and lamps 24 to 31 from string 3, with the
    // same dark position in both parts.
    NHBSetChaserGroups(0, EMUIO.GI[0], dark, 6);
    NHBSetChaserGroups(24, EMUIO.GI[3], dark, 2);
}

int NethrecombChaserLampsSet(CPBUnique* toy) {
    using namespace nethrecomb_toys;
    // No reset callback is given: the lamps follow the shared levels again on the next update.
    return ReelToys_Install(toy, {.create = ChaserCreate,
                                  .update = ChaserUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne});
}

int NethrecombHologramSet(CPBUnique* toy) {
    using namespace nethrecomb_toys;
    return ReelToys_Install(toy, {.create = HologramCreate,
                                  .update = HologramUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = HologramSolenoid,
                                  .reset = HologramReset});
}
