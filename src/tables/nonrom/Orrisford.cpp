/*
 * Runs a pinball table whose machine logic lives in an outside library, and turns the library's
 * lamp outputs into light colours, light levels and a HUD picture. Two constant profiles describe
 * the table to the shared base class; once the core's Init has succeeded, StartTable links the
 * lamps, starts the library and gathers the lights to be coloured. Outputs 65, 66 and 67 act as
 * the red, green and blue parts of a single lamp, so the colour, level and indicator code each
 * treat them apart from the other lamps.
 */
#include "tables/nonrom/Orrisford.h"

#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/ExtDll.h"
#include "tables/common/TableForms.h"
#include "tables/nonrom/OrrisfordToys.h"

#include <algorithm>

namespace orrisford {

uint8_t gLampColourModes[kLampModes] = {};

// A lambda builds the profile because four more fields are set by name after the positional ones.
// It refers to gLampColourModes without copying its values, so what StartTable writes there later
// still counts.
const ExtBridgeProfile kBridge = [] {
    ExtBridgeProfile p = {"HalvardOrrisford.dll",
                          kLibraryPackage,
                          33,
                          20,
                          0, // every lit lamp at full intensity
                          ExtSwitchHandover::kInverted64And32,
                          16,
                          ExtServiceButtons::kSwitch65,
                          kExtFlipperInputLibrary,
                          {72, 74, 76, 78},
                          {14, 15, -1, 11}, // the right flipper's second stage always released
                          0,
                          300};
    p.darkRowDecay = 4;
    p.giColours = 0;
    p.lampColourModes = gLampColourModes;
    p.lampColourModeCount = kLampModes;
    return p;
}();

// Every lamp group but 1, 3, 4 and 5; the models of groups 0 and 2 are flagged.
const int kLampGroups[] = {0,  2,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, -1};
const int kFlaggedGroups[] = {0, 2, -1};
static_assert(kPBLampGroups == 32, "the lamp group list covers every group");

// The values go by position, so their order must follow the fields of ExtTableProfile.
const ExtTableProfile kTable = {"CPBTableOrrisford",
                                85,
                                &kBridge,
                                kLibraryPackage,
                                1,
                                kLampPackage,
                                kLampGroups,
                                kSoundPackage,
                                3,
                                4,
                                0,
                                0,
                                kOrrisfordToys,
                                kOrrisfordToyCount,
                                1,
                                0,
                                -1,
                                0,
                                1.0f / 256.0f,
                                0,
                                4,
                                220,
                                {160, 160, 160},
                                50,
                                0};

// Each entry indexes gLampColourModes and so must stay below kLampModes (127).
const int kBlueLamps[] = {50, 55, 56, 69, 70, 71, 72, 73, 74, 75, 76, 77};

bool Lit(int lamp) {
    return CPBTable::IsLampOn(lamp) != 0;
}

} // namespace orrisford

int Orrisford_ColourIndex() {
    using orrisford::Lit;
    // With 65 and 67 lit the index is 1 + 4 = 5. The range 0 to 7 matches the eight pictures
    // IndicatorPicture chooses from.
    return (Lit(65) ? 1 : 0) + (Lit(66) ? 2 : 0) + (Lit(67) ? 4 : 0);
}

int Orrisford_Ready(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(orrisford::kBridge.libraryFile, reason, reasonSize);
}

CPBTableOrrisford::CPBTableOrrisford(int tableId) : CPBFadingLibraryTable(tableId, orrisford::kTable) {}

// ---------------------------------------------------------------------------------------------
// Init and the frame
// ---------------------------------------------------------------------------------------------

void CPBTableOrrisford::RefreshLamps() {
    ExtBridge_LinkLampColours(this, orrisford::kLampPackage, orrisford::kLampGroups,
                              orrisford::kFlaggedGroups);
}

int CPBTableOrrisford::Init() {
    // If the core fails, the library is not started.
    if (!CPBTable::Init()) return 0;
    return StartTable();
}

int CPBTableOrrisford::StartTable() {
    RefreshLamps();
    StartLibrary(); // with the held-flipper sound
    // The array is global and outlives the table object, so it is cleared before the blue lamps
    // are marked; a lamp not listed stays on channel 0, red.
    std::fill(std::begin(orrisford::gLampColourModes), std::end(orrisford::gLampColourModes), uint8_t(0));
    for (int lamp : orrisford::kBlueLamps) orrisford::gLampColourModes[lamp] = 2;
    CollectColouredLights();
    return 1;
}

void CPBTableOrrisford::CollectColouredLights() {
    mLightCount = CollectLightsWhere(mLights, mLightBase, orrisford::kColouredLights,
                                     [](const PBLightRecord& light) { return light.kind == kPBLightLamp; });
}

void CPBTableOrrisford::ColourLights() {
    using orrisford::Lit;
    for (int i = 0; i < mLightCount; ++i) {
        PBLightRecord* light = mLights[i];
        // Scaling starts from the stored base each time; scaling the light's current colour would
        // darken it further on every call.
        const CVector3& base = mLightBase[i];
        const int lamp = light->index;
        if (lamp == 65) {
            light->colour = {Lit(65) ? base.x : 0.0f, Lit(66) ? base.y : 0.0f, Lit(67) ? base.z : 0.0f};
        } else if (lamp == 66 || lamp == 67) {
            // The light of lamp 65 already shows the mix, so the lights of the other two outputs
            // stay black.
            light->colour = {0.0f, 0.0f, 0.0f};
        } else if (lamp >= 0 && lamp < kExtLampRecords) {
            const ExtLampColour& c = ExtLampColours[lamp];
            // With a divisor of 256, a channel of 128 halves the base and 255 gives slightly less
            // than the full value. A lamp index out of range leaves the colour untouched.
            light->colour = {base.x * float(c.red) / 256.0f, base.y * float(c.green) / 256.0f,
                             base.z * float(c.blue) / 256.0f};
        }
    }
}

int CPBTableOrrisford::ResetBalls(int value) {
    return CPBTable::ResetBalls(value);
}

int CPBTableOrrisford::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

// The RGB lamp's level follows its three outputs together; lamps 66, 67 and those from 128 on keep
// theirs.
int CPBTableOrrisford::UpdateLightLevels() {
    float kept[kPBLightLamps];
    // The levels must be saved before the core's update works on the array. Starting from kept[65]
    // also makes the RGB lamp fade by one step per call, whatever the core did to it.
    std::copy(std::begin(mLampLevels), std::end(mLampLevels), kept);
    CPBTable::UpdateLightLevels();
    // Any one of the three outputs raises the level. With a rise rate of 0.25, a level of 0.9
    // would reach 1.15 and is held at 1.0.
    const float rgb = orrisford::Lit(65) || orrisford::Lit(66) || orrisford::Lit(67)
                          ? std::min(kept[65] + mLightFadeRates[0], 1.0f)
                          : std::max(kept[65] - mLightFadeRates[1], 0.0f);
    mLampLevels[65] = rgb;
    mLampLevels[66] = kept[66];
    mLampLevels[67] = kept[67];
    for (int i = 128; i < kPBLightLamps; ++i) mLampLevels[i] = kept[i];
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The heads-up display
// ---------------------------------------------------------------------------------------------

RSID CPBTableOrrisford::IndicatorPicture(int k) {
    ResourceRecord* record = nullptr;
    int n = -1;
    if (LookupResource(RSID(orrisford::kIndicatorPackage), &record) && record && record->type == 19 &&
        record->loaded && record->data)
        n = int(static_cast<const PackageDirectory*>(record->data)->memberCount);
    // The pictures are the last eight members: with 20 members, colour index 5 gives entry 17. If
    // the package is not loaded, n is still -1 and indexes 0 to 7 come out negative, so the answer
    // is kRsidNone. The upper bound keeps the entry within the low 16 bits of the RSID.
    const int entry = n - 8 + k;
    if (entry < 0 || entry > 0xFFFF) return kRsidNone;
    return (RSID(orrisford::kIndicatorPackage) << 16) | RSID(entry);
}

int CPBTableOrrisford::DrawHudExtras() {
    ExtLibraryTable_DrawIndicator(IndicatorPicture(Orrisford_ColourIndex()));
    return 1;
}

int CPBTableOrrisford::DrawHud() {
    DrawHudExtras();
    CPBTable::DrawHud();
    return 1;
}
