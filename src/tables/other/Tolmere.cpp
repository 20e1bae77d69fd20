/*
 * Supplies one lamp-grid table with its profile and answers whether its machine can run at all;
 * the rules themselves come from the base class.
 */
#include "tables/other/Tolmere.h"

#include "boards/EmuTableSetup.h"

#include <cstdio>

namespace tolmere {

constexpr RSID kPackage = 0x124C;

const LampGridTableProfile kProfile = {
    .board = {.rom = {.className = "CPBTableTolmere",
                      .tableId = 76,
                      .cpuRom = RomRsid(kPackage, 0),
                      .cpu2Rom = RomRsid(kPackage, 1),
                      .attractState = RomRsid(kPackage, 2),
                      .emuSamples = 4689,
                      .defaultNvram = RomRsid(kPackage, 3),
                      .ejectHoldoff = 500,
                      .flasherSmoothing = 1,
                      .switchGoals = 1},
              .detector = kDetectSegments,
              .segments = {.gameOver = kLampGridGameOver, .positions = 20}},
};

} // namespace tolmere

CPBTableTolmere::CPBTableTolmere(int) : CPBLampGridTable(tolmere::kProfile) {}

const RomTableProfile& CPBTableTolmere::Profile() {
    return tolmere::kProfile.board.rom;
}

// Asks the board set-ups for the family of the id, so the answer turns to 1 by itself once a
// set-up is registered.
int Tolmere_Ready(int tableId, char* reason, int reasonSize) {
    if (EmuSetup_FamilyOf(tableId) != EmuFamily::None) return 1;
    // The caller may pass no buffer and just use the answer. A negative size must not reach the
    // cast, which would make it huge; a small buffer gets a shortened text.
    if (reason && reasonSize > 0)
        std::snprintf(
            reason, size_t(reasonSize),
            "no machine board is set up for this table, so its machine cannot run and no files of yours can "
            "make it playable.");
    return 0;
}
