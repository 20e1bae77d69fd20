// Emulator state files: an image loaded into the machine (header and version, both byte
// orders, the EMUIO section of every version, the board's own section, the legacy WPC image).
// The board is a stand-in whose section is 64 bytes of RAM, as a family's reader takes it.
// Input: the image.

#include "FuzzSupport.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/cpu/M6809.h"

#include <cstring>

namespace fuzz_emu_state {

uint8_t gBoardRam[64];
int SaveBoard(FILE* f) {
    return EmuState_Write(f, gBoardRam, sizeof gBoardRam);
}
int LoadBoard(EmuStateCursor* c, int) {
    if (!EmuState_Read(c, gBoardRam, 32)) return 0;
    return EmuState_Read(c, gBoardRam + 32, 32);
}

uint8_t gWpcControl, gWpcResult, gWpcRest[4];
uint32_t gWpcTick;
uint8_t gWpcMemory[0x10000];
M6809Context gWpcCpu;
int LoadWpc(EmuStateCursor* c, int) {
    return EmuState_Read(c, gWpcRest, sizeof gWpcRest);
}

} // namespace fuzz_emu_state

void FuzzTarget_Init() {
    using namespace fuzz_emu_state;
    std::strcpy(EmuHW.StateFileName, "machine.emu");
    EmuHW.MakerId = 1;
    EmuHW.BoardVariant = 6;
    EmuHW.SaveBoardState = SaveBoard;
    EmuHW.LoadBoardState = LoadBoard;
    static const EmuLegacyWpcBoard wpc = {&gWpcControl, &gWpcResult, &gWpcTick,
                                          gWpcMemory,   &gWpcCpu,    LoadWpc};
    Emu_SetLegacyWpcBoard(&wpc);
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Images written by the state file's own writer.
    for (int i = 0; i < 2; ++i) {
        uint8_t* io = reinterpret_cast<uint8_t*>(&EMUIO);
        for (size_t b = 0; b < sizeof EMUIO; ++b) io[b] = uint8_t(i ? b * 7 : 0);
        for (uint8_t& b : fuzz_emu_state::gBoardRam) b = uint8_t(i * 0x40 + 1);
        Emu_StateReservedByte = uint8_t(i);
        if (Emu_SaveState()) seeds->push_back(Fuzz_ReadFile("machine.emu"));
    }
    // A legacy image (only its size marks it).
    seeds->push_back(FuzzBytes(EMU_STATE_LEGACY_SIZE, 0));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > EMU_STATE_MAX_SIZE) return 0;
    // A block of its own, so that a read past the image is seen.
    FuzzBytes image(data, data + size);
    Emu_LoadStateFromBuffer(image.data(), uint32_t(image.size()));
    return 0;
}
