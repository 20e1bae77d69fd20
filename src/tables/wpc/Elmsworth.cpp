#include "tables/wpc/Elmsworth.h"

namespace elmsworth {

constexpr RSID kPackage = 0x12E2;
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableElmsworth",
            .tableId = 83,
            .cpuRom = RomRsid(kPackage, 0),
            .emuSamples = 4839,
            .defaultNvram = RomRsid(kPackage, 10),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kWpcSharedHeadTracking,
            .nudgeScale = 8.0f,
            .tiltThreshold = 2.25f,
            .addPlayers = 1},
    .forms = kWpcTwoVoiceFade,
};

} // namespace elmsworth

CPBTableElmsworth::CPBTableElmsworth(int) : CPBTableOutrell(elmsworth::kProfile) {}
