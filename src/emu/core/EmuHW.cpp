/*
 * Holds the two global machine records, the decay counters and two small helpers.
 */
#include "emu/core/EmuHW.h"

#include <cstring>

EmuIOBlock EMUIO;
EmuHardware EmuHW;
int32_t LampDecayCount;
int32_t SolenoidDecayCount;

void EmuHW_ClearFromInitialized() {
    const size_t start = offsetof(EmuHardware, Initialized);
    std::memset(reinterpret_cast<uint8_t*>(&EmuHW) + start, 0, sizeof(EmuHardware) - start);
}

uint16_t Emu_MachineId() {
    // Masking the variant keeps it out of the maker's byte: maker 3, variant 5 gives 773.
    const uint32_t id =
        static_cast<uint32_t>(EmuHW.MakerId) * 256u + (static_cast<uint32_t>(EmuHW.BoardVariant) & 0xFFu);
    return static_cast<uint16_t>(id);
}
