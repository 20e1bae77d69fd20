// Board state and NVRAM files of every board family our test ROMs run on: the machine of one of
// the family's tables is started on our ROM, then a state file is loaded into it (the state
// file's reader with the family's own section), or an NVRAM file is taken as the table core
// takes it (its whole image, then a reset). The machine then runs a few steps from what was
// loaded, its adapters read and write the game's status, and its board section is written again.
// Before a state file is loaded whole, it is loaded cut inside each of the pieces its board
// section is written in, as a failed write or a damaged resource leaves it: the pieces are those
// the family's writer writes for the running machine, counted from the end of the "HWID" tag.
// Input: one byte (bits 0 to 6: the family, modulo the families; bit 7: an NVRAM file), one byte
// (the table, modulo the family's tables), one byte (where each piece is cut, in 256ths of its
// length), then the file. An NVRAM file is cut or zero-filled to the size of the machine's NVRAM.

#include "FuzzSupport.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "support/TestBoards.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace fuzz_board_state {

constexpr int kSteps = 3;
constexpr uint8_t kNvram = 0x80;
constexpr size_t kHead = 3;

// The machine of the input's table, started on our ROM; null when it does not start.
const TestBoardFamily* Start(const uint8_t* data, int* tableId) {
    const std::vector<TestBoardFamily>& families = TestBoard_Families();
    const TestBoardFamily& family = families[(data[0] & 0x7F) % families.size()];
    *tableId = family.tables[data[1] % family.tables.size()];
    Emu_StopAllSounds();
    return TestBoard_Start(family.board, *tableId, nullptr) ? &family : nullptr;
}

// Writes the running machine's board section into a stream that records the end of each write
// (from the section's start) and keeps nothing else: no file, so a save costs no disk write.
std::vector<size_t> SaveBoardSection() {
    std::vector<size_t> ends;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, size_t n) -> ssize_t {
        auto* list = static_cast<std::vector<size_t>*>(cookie);
        list->push_back((list->empty() ? 0 : list->back()) + n);
        return ssize_t(n);
    };
    if (FILE* f = fopencookie(&ends, "w", io)) {
        std::setvbuf(f, nullptr, _IONBF, 0);
        if (EmuHW.SaveBoardState) EmuHW.SaveBoardState(f);
        std::fclose(f);
    }
    return ends;
}

// The ends of the pieces the running machine's board section is written in (made once per table).
const std::vector<size_t>& PieceEnds(int tableId) {
    static std::map<int, std::vector<size_t>> known;
    auto it = known.find(tableId);
    if (it == known.end()) it = known.emplace(tableId, SaveBoardSection()).first;
    return it->second;
}

// Loads the state file from a block of its own size, so that a read past its end is seen.
void Load(const uint8_t* file, size_t length) {
    std::unique_ptr<uint8_t[]> image(new uint8_t[std::max<size_t>(length, 1)]);
    std::memcpy(image.get(), file, length);
    Emu_LoadStateFromBuffer(image.get(), uint32_t(length));
}

// Loads the state file cut inside each piece of its board section (at the input's fraction).
void LoadCut(uint8_t fraction, const uint8_t* file, size_t length, int tableId) {
    static const char kTag[] = "HWID";
    const uint8_t* tag = static_cast<const uint8_t*>(memmem(file, length, kTag, 4));
    if (!tag) return;
    const size_t section = size_t(tag - file) + 4;
    size_t from = 0;
    for (size_t end : PieceEnds(tableId)) {
        const size_t at = section + from + (end - from) * fraction / 256;
        if (at < length) Load(file, at);
        from = end;
    }
}

// What a running table asks of its machine: the status the adapters read and write, the program
// counters, the status text, a few steps, and the board section of a state save.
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
    SaveBoardSection();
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
            const uint8_t head[kHead] = {uint8_t(f), uint8_t(t), 128};
            int tableId = 0;
            if (!Start(head, &tableId)) continue;
            for (int step = 0; step < kSteps; ++step) EmuHW.Step();
            if (Emu_SaveState()) {
                FuzzBytes seed(head, head + kHead);
                const FuzzBytes image = Fuzz_ReadFile(EmuHW.StateFileName);
                seed.insert(seed.end(), image.begin(), image.end());
                seeds->push_back(seed);
            }
            uint8_t* nvram = nullptr;
            uint32_t size = 0;
            if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &size);
            if (nvram && size) {
                FuzzBytes seed{uint8_t(f | kNvram), uint8_t(t), 0};
                seed.insert(seed.end(), nvram, nvram + size);
                seeds->push_back(seed);
            }
        }
    }
    // The tagless image of the first state version, which only the WPC board reads.
    FuzzBytes legacy{uint8_t(TestBoard::Wpc), 1, 128};
    legacy.resize(kHead + EMU_STATE_LEGACY_SIZE, 0);
    seeds->push_back(legacy);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_board_state;
    if (size < kHead || size > EMU_STATE_MAX_SIZE + kHead) return 0;
    int tableId = 0;
    if (!Start(data, &tableId)) return 0;
    const uint8_t* file = data + kHead;
    size_t length = size - kHead;
    if (data[0] & kNvram) {
        uint8_t* nvram = nullptr;
        uint32_t nvramSize = 0;
        if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &nvramSize);
        if (!nvram || nvramSize == 0) return 0;
        std::memset(nvram, 0, nvramSize);
        std::memcpy(nvram, file, std::min<size_t>(nvramSize, length));
        Emu_Reset();
    } else {
        LoadCut(data[2], file, length, tableId);
        Load(file, length);
    }
    Run();
    return 0;
}
