// The Alvin G dot-matrix machine (main 65C02, display 8051) running programs of our own: emulated
// seconds per host second. A step is one frame of machine time (1/60 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "InstructionCount.h"
#include "boards/AlvinG.h"
#include "boards/FamilySetups.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"

namespace alving_bench {

// The main program: a loop that drives the lamp strobe and data, copies and sums a page of RAM and
// sends the display board a command every 64 rounds; the scheduler's IRQ, taken back through
// VIA 0, and its NMI.
const uint8_t kMain[] = {
    0x78,             // 4000 reset: SEI
    0xA2, 0xFF,       // 4001 LDX #$FF
    0x9A,             // 4003 TXS
    0xA9, 0x80,       // 4004 LDA #$80
    0x8D, 0x03, 0x20, // 4006 STA $2003      PPI 0: all ports out
    0x8D, 0x03, 0x24, // 4009 STA $2403      PPI 1
    0x8D, 0x03, 0x28, // 400C STA $2803      PPI 2
    0xA9, 0x00,       // 400F LDA #$00
    0x85, 0x12,       // 4011 STA $12
    0x85, 0x14,       // 4013 STA $14
    0xA9, 0x04,       // 4015 LDA #$04
    0x85, 0x13,       // 4017 STA $13        ($12) = 0x0400
    0xA9, 0x05,       // 4019 LDA #$05
    0x85, 0x15,       // 401B STA $15        ($14) = 0x0500
    0x58,             // 401D CLI
    0xE6, 0x10,       // 401E loop: INC $10
    0xA5, 0x10,       // 4020 LDA $10
    0x8D, 0x02, 0x28, // 4022 STA $2802      lamp data
    0x8D, 0x00, 0x28, // 4025 STA $2800      lamp strobe
    0xA0, 0x00,       // 4028 LDY #0
    0xB1, 0x12,       // 402A copy: LDA ($12),Y
    0x18,             // 402C CLC
    0x65, 0x10,       // 402D ADC $10
    0x91, 0x14,       // 402F STA ($14),Y
    0xC8,             // 4031 INY
    0xD0, 0xF6,       // 4032 BNE copy
    0xA5, 0x10,       // 4034 LDA $10
    0x29, 0x3F,       // 4036 AND #$3F
    0xD0, 0x05,       // 4038 BNE skip
    0xA5, 0x10,       // 403A LDA $10
    0x8D, 0x00, 0x2C, // 403C STA $2C00      display command
    0x4C, 0x1E, 0x40, // 403F skip: JMP loop
    0x48,             // 4042 irq: PHA
    0xAD, 0x04, 0x3C, // 4043 LDA $3C04      the IRQ input drops
    0xE6, 0x11,       // 4046 INC $11
    0x68,             // 4048 PLA
    0x40,             // 4049 RTI
    0xE6, 0x16,       // 404A nmi: INC $16
    0x40,             // 404C RTI
};

// The display program: counts in its external RAM.
const uint8_t kDisplay[] = {
    0x02, 0x01, 0x00, // 0000 LJMP 0x0100
};
const uint8_t kDisplayLoop[] = {
    0x75, 0x81, 0x60, // 0100 MOV SP,#0x60
    0x90, 0x00, 0x10, // 0103 loop: MOV DPTR,#0x0010
    0xE0,             // 0106 MOVX A,@DPTR
    0x04,             // 0107 INC A
    0xF0,             // 0108 MOVX @DPTR,A
    0x80, 0xF8,       // 0109 SJMP loop
};

std::vector<uint8_t> gMainRom, gPieces[3];

void StartMachine() {
    gMainRom.assign(ALVING_MAIN_ROM_SIZE, 0xEA);
    std::memcpy(gMainRom.data() + 0x4000, kMain, sizeof(kMain));
    const uint16_t vectors[3] = {0x404A, 0x4000, 0x4042};
    for (int i = 0; i < 3; ++i) {
        gMainRom[0xFFFA + 2 * i] = static_cast<uint8_t>(vectors[i]);
        gMainRom[0xFFFB + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
    }
    // Piece 1's second half stands in its first: the display program goes there.
    gPieces[0].assign(0x10000, 0xFF);
    std::memcpy(gPieces[0].data() + 0x8000, kDisplay, sizeof(kDisplay));
    std::memcpy(gPieces[0].data() + 0x8100, kDisplayLoop, sizeof(kDisplayLoop));
    gPieces[1].assign(0x40000, 0);
    gPieces[2].assign(0x40000, 0);

    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    AlvinG_TableSetup(113);
    AlvinG_MainRom = {gMainRom.data(), static_cast<uint32_t>(gMainRom.size())};
    for (int i = 0; i < 3; ++i)
        AlvinG_DisplayPieces[i] = {gPieces[i].data(), static_cast<uint32_t>(gPieces[i].size())};
    EmuHW.Initialized = 1;
    EmuHW.Init();
    Emu_Reset();
}

void BM_AlvinGDotMatrixMachine(benchmark::State& state) {
    StartMachine();
    BenchMachine_Steps(state);
    benchmark::DoNotOptimize(AlvinG_Memory[0x11]);
}
BENCHMARK(BM_AlvinGDotMatrixMachine)->Unit(benchmark::kMicrosecond);

void CountMachine(int64_t steps) {
    StartMachine();
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace alving_bench

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"Alvin G", alving_bench::CountMachine}});
}
