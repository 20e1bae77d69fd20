/*
 * Supplies just data to the lamp-grid base class: a constant profile with the ROM resources,
 * detector and toy list, which the constructor passes on and Profile exposes in part.
 */
#include "tables/other/Dunmarrow.h"

#include "tables/common/CallbackSetNames.h"
#include "tables/common/VisorToy.h"

namespace dunmarrow {

constexpr RSID kPackage = 0x0B5D;
// The profile's toyCount has to match the number of rows here.
constexpr PBCallbackSetEntry kToys[] = {{kCBDunmarrowVisor, VisorToySet}};

const LampGridTableProfile kProfile = {
    .board = {.rom = {.className = "CPBTableDunmarrow",
                      .tableId = 2,
                      .cpuRom = RomRsid(kPackage, 0),
                      .cpu2Rom = RomRsid(kPackage, 1),
                      .attractState = RomRsid(kPackage, 2),
                      .emuSamples = 2914,
                      .defaultNvram = RomRsid(kPackage, 3),
                      .ejectHoldoff = 500,
                      .flasherSmoothing = 1,
                      .toys = kToys,
                      .toyCount = 1,
                      .switchGoals = 1},
              .detector = kDetectSegments,
              .segments = {.gameOver = kLampGridGameOver, .positions = 20}},
    .lamp50HoldMs = 400,
    .displayTexture = 0x0B58003F,
};

} // namespace dunmarrow

// The argument is ignored; the table number comes from the profile's tableId, 2.
CPBTableDunmarrow::CPBTableDunmarrow(int) : CPBLampGridTable(dunmarrow::kProfile) {}

const RomTableProfile& CPBTableDunmarrow::Profile() {
    return dunmarrow::kProfile.board.rom;
}
