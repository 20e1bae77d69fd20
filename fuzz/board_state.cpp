// Board state and NVRAM files of every board family our test ROMs run on: the machine of one of
// the family's tables is started on our ROM, then a state file is loaded into it (the state
// file's reader with the family's own section), or an NVRAM file is taken as the table core
// takes it (its whole image, then a reset). The machine then runs a few steps from what was
// loaded, its adapters read and write the game's status, and its state is saved again.
// Input: one byte (bits 0 to 6: the family, modulo the families; bit 7: an NVRAM file), one byte
// (the table, modulo the family's tables), then the file. An NVRAM file is cut or zero-filled to
// the size of the machine's NVRAM.

#include "FuzzSupport.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "support/TestBoards.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fuzz_board_state {

constexpr int kSteps = 3;
constexpr uint8_t kNvram = 0x80;

// The machine of the input's table, started on our ROM; null when it does not start.
const TestBoardFamily* Start(const uint8_t* data, int* tableId) {
    const std::vector<TestBoardFamily>& families = TestBoard_Families();
    const TestBoardFamily& family = families[(data[0] & 0x7F) % families.size()];
    *tableId = family.tables[data[1] % family.tables.size()];
    Emu_StopAllSounds();
    return TestBoard_Start(family.board, *tableId, nullptr) ? &family : nullptr;
}

// What a running table asks of its machine: the status the adapters read and write, the program
// counters, the status text, a few steps, and a state save.
void Run() {
    for (int step = 0; step < kSteps; ++step) EmuHW.Step();
    if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
    if (EmuHW.WriteGameStatus) EmuHW.WriteGameStatus();
    if (EmuHW.GetNumPlayers) EmuHW.GetNumPlayers();
    if (EmuHW.GetMaxBalls) EmuHW.GetMaxBalls();
    if (EmuHW.Get_Cpu_PC) EmuHW.Get_Cpu_PC(0);
    if (EmuHW.GetStatusText) {
        char text[256];
        EmuHW.GetStatusText(text, int(sizeof text));
    }
    EmuHW.Step();
    Emu_SaveState();
}

} // namespace fuzz_board_state

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using namespace fuzz_board_state;
    // Every table's state and NVRAM after a few steps, as the state writer and the NVRAM backup
    // write them.
    const std::vector<TestBoardFamily>& families = TestBoard_Families();
    for (size_t f = 0; f < families.size(); ++f) {
        for (size_t t = 0; t < families[f].tables.size(); ++t) {
            const uint8_t head[2] = {uint8_t(f), uint8_t(t)};
            int tableId = 0;
            if (!Start(head, &tableId)) continue;
            for (int step = 0; step < kSteps; ++step) EmuHW.Step();
            if (Emu_SaveState()) {
                FuzzBytes seed(head, head + 2);
                const FuzzBytes image = Fuzz_ReadFile(EmuHW.StateFileName);
                seed.insert(seed.end(), image.begin(), image.end());
                seeds->push_back(seed);
            }
            uint8_t* nvram = nullptr;
            uint32_t size = 0;
            if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &size);
            if (nvram && size) {
                FuzzBytes seed{uint8_t(f | kNvram), uint8_t(t)};
                seed.insert(seed.end(), nvram, nvram + size);
                seeds->push_back(seed);
            }
        }
    }
    // The tagless image of the first state version, which only the WPC board reads.
    FuzzBytes legacy{uint8_t(TestBoard::Wpc), 1};
    legacy.resize(2 + EMU_STATE_LEGACY_SIZE, 0);
    seeds->push_back(legacy);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_board_state;
    if (size < 2 || size > EMU_STATE_MAX_SIZE + 2) return 0;
    int tableId = 0;
    if (!Start(data, &tableId)) return 0;
    if (data[0] & kNvram) {
        uint8_t* nvram = nullptr;
        uint32_t nvramSize = 0;
        if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &nvramSize);
        if (!nvram || nvramSize == 0) return 0;
        std::memset(nvram, 0, nvramSize);
        std::memcpy(nvram, data + 2, std::min<size_t>(nvramSize, size - 2));
        Emu_Reset();
    } else {
        // A block of its own, so that a read past the image is seen.
        std::unique_ptr<uint8_t[]> image(new uint8_t[std::max<size_t>(size - 2, 1)]);
        std::memcpy(image.get(), data + 2, size - 2);
        Emu_LoadStateFromBuffer(image.get(), uint32_t(size - 2));
    }
    Run();
    return 0;
}
