/*
 * Connects a table to a machine that runs in an outside library and shows what that machine does.
 * Init brings up the core, links the lamp colours, starts the library, closes the expected
 * switches and gathers the lights to colour. After that the lamp bits in EMUIO and the records in
 * ExtLampColours drive the lights, the indicator and the fire button.
 */
#include "tables/nonrom/Westeray.h"

#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ExtDll.h"
#include "tables/common/TableForms.h"
#include "tables/nonrom/WesterayToys.h"

namespace westeray {

const ExtBridgeProfile kBridge = {"HalvardWesteray.dll",
                                  kLibraryPackage,
                                  33,
                                  20,
                                  11,
                                  ExtSwitchHandover::kInverted64And32,
                                  16,
                                  ExtServiceButtons::kSwitch65,
                                  kExtFlipperInputLibrary,
                                  {72, 74, 76, 78},
                                  {14, 15, 3, 4},
                                  0,
                                  300};

// Handed over without a count; -1 ends the list, so new groups go before it.
const int kLampGroups[] = {3, -1};

// The toys' callback sets are the table's own (WesterayToys).
const ExtTableProfile kTable = {"CPBTableWesteray",
                                89,
                                &kBridge,
                                kLibraryPackage,
                                0,
                                kLampPackage,
                                kLampGroups,
                                kSoundPackage,
                                0,
                                6,
                                1,
                                1,
                                kWesterayToys,
                                kWesterayToyCount,
                                1,
                                0,
                                -1,
                                0,
                                1.0f / 128.0f,
                                0,
                                4,
                                220,
                                {160, 160, 160},
                                50,
                                0};

// The switches the machine expects closed at the start.
const int kClosedSwitches[] = {9, 17, 18, 19, 20, 21, 22};

// The package takes the upper 16 bits and the item the lower, so an item must lie within 0..65535.
// Package 5087 (0x13DF) with item 17 gives 0x13DF0011.
RSID Resource(uint16_t package, int item) {
    return (RSID(package) << 16) | RSID(item);
}

} // namespace westeray

int32_t CPBTableWesteray::sTrackedBall = -1;

int Westeray_ColourIndex() {
    constexpr int kLamp = 140;
    // Lamps are packed eight to a byte: lamp 140 is bit 4 of byte 17. A dark lamp gives 0 whatever
    // colour its record holds.
    if (!((EMUIO.Lamps[kLamp / 8] >> (kLamp % 8)) & 1)) return 0;
    const ExtLampColour& c = ExtLampColours[kLamp];
    int k = (c.red > 0 ? 1 : 0) | (c.green > 0 ? 2 : 0) | (c.blue > 0 ? 4 : 0);
    // Red 200, green 80 and blue 0 make 3, then 8; equal red and green stay 3. Results lie within
    // 0..8, matching the nine indicator pictures and nine fire-button textures, so a new index
    // needs a picture in both sets.
    if (k == 3 && c.red > c.green) k = 8;
    return k;
}

// The table id is ignored because both ids use the same library.
int Westeray_Ready(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(westeray::kBridge.libraryFile, reason, reasonSize);
}

CPBTableWesteray::CPBTableWesteray(int tableId) : CPBFadingLibraryTable(tableId, westeray::kTable) {}

// ---------------------------------------------------------------------------------------------
// Init and the frame
// ---------------------------------------------------------------------------------------------

void CPBTableWesteray::RefreshLamps() {
    ExtBridge_LinkLampColours(this, westeray::kLampPackage, westeray::kLampGroups);
}

int CPBTableWesteray::Init() {
    if (!CPBTable::Init()) return 0;
    return StartTable();
}

int CPBTableWesteray::StartTable() {
    RefreshLamps();
    StartLibrary(); // with the held-flipper sound
    for (int n : westeray::kClosedSwitches) SetSwitch(n, 1);
    CollectColouredLights();
    return 1;
}

void CPBTableWesteray::CollectColouredLights() {
    // Fills two parallel arrays: mLights[i] points to a light and mLightBase[i] keeps its given
    // colour. Lights below index 108 are left out, so ColourLights does not touch them.
    mLightCount =
        CollectLightsWhere(mLights, mLightBase, westeray::kColouredLights, [](const PBLightRecord& light) {
            return light.index >= westeray::kFirstColouredLight;
        });
}

void CPBTableWesteray::ColourLights() {
    for (int i = 0; i < mLightCount; ++i) {
        PBLightRecord* light = mLights[i];
        // Lights beyond the library's lamps have no colour record.
        if (light->index < 0 || light->index >= kExtLampRecords) continue;
        // 128 leaves a channel as given: a base red of 0.8 becomes 0.4 at 64 and 1.2 at 192.
        // Working from the stored base, not from light->colour, keeps repeated calls from building
        // on each other.
        const ExtLampColour& c = ExtLampColours[light->index];
        const CVector3& base = mLightBase[i];
        light->colour = {base.x * float(c.red) / 128.0f, base.y * float(c.green) / 128.0f,
                         base.z * float(c.blue) / 128.0f};
    }
}

int CPBTableWesteray::OnSolenoid(int solenoid, int state) {
    // The sound starts on energising, not on release; the core gets the solenoid either way.
    if (solenoid == 18 && state)
        TableSound_PlayResource(westeray::Resource(westeray::kSoundPackage, 17),
                                uint32_t(TableSound_EffectsVolume()));
    return CPBTable::OnSolenoid(solenoid, state);
}

int CPBTableWesteray::StartFlipperHoldSound() {
    return StartHoldSound(westeray::Resource(westeray::kSoundPackage, 0));
}

int CPBTableWesteray::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

// ---------------------------------------------------------------------------------------------
// The heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTableWesteray::DrawHudExtras() {
    // Index 0 gives picture 51 and index 8 picture 59.
    ExtLibraryTable_DrawIndicator(
        westeray::Resource(westeray::kIndicatorPackage, 51 + Westeray_ColourIndex()));
    return 1;
}

int CPBTableWesteray::DrawHud() {
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------

int CPBTableWesteray::GetTrackedBall() {
    // With five balls the count handed over is four, so index 4 is left out. sTrackedBall is
    // static, so the choice carries over from call to call.
    return TrackedBallAmong(mBallCount - 1, &sTrackedBall); // the last ball is the captive ball's
}
