// The Gottlieb System 3 machines running programs of our own, the dot-matrix one (main 65C02 and
// display 65C02) and the alphanumeric one (the main 65C02 alone): emulated seconds per host
// second. A step is one frame of machine time (1/60 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "InstructionCount.h"
#include "boards/FamilySetups.h"
#include "boards/GSys3.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"

namespace gsys3_bench {

// The main program: a loop that copies and sums a page of RAM and drives the lamp strobe, the
// lamp data and the solenoids, and the VIA 0 timer interrupt of every tick.
const uint8_t kMain[] = {
    0x78,             // 4000 reset: SEI
    0xA2, 0xFF,       // 4001 LDX #$FF
    0x9A,             // 4003 TXS
    0xA9, 0xFF,       // 4004 LDA #$FF
    0x8D, 0x03, 0x20, // 4006 STA $2003      VIA 0 port A out
    0xA9, 0xC0,       // 4009 LDA #$C0
    0x8D, 0x0E, 0x20, // 400B STA $200E      VIA 0 timer 1 interrupt
    0xA9, 0x00,       // 400E LDA #$00
    0x85, 0x12,       // 4010 STA $12
    0x85, 0x14,       // 4012 STA $14
    0xA9, 0x04,       // 4014 LDA #$04
    0x85, 0x13,       // 4016 STA $13        ($12) = 0x0400
    0xA9, 0x05,       // 4018 LDA #$05
    0x85, 0x15,       // 401A STA $15        ($14) = 0x0500
    0x58,             // 401C CLI
    0xE6, 0x10,       // 401D loop: INC $10
    0xA5, 0x10,       // 401F LDA $10
    0x29, 0x05,       // 4021 AND #$05
    0x09, 0x02,       // 4023 ORA #$02
    0x8D, 0x01, 0x20, // 4025 STA $2001      strobe, clock high
    0x8D, 0x40, 0x20, // 4028 STA $2040      lamp data
    0xA0, 0x00,       // 402B LDY #0
    0xB1, 0x12,       // 402D copy: LDA ($12),Y
    0x18,             // 402F CLC
    0x65, 0x10,       // 4030 ADC $10
    0x91, 0x14,       // 4032 STA ($14),Y
    0xC8,             // 4034 INY
    0xD0, 0xF6,       // 4035 BNE copy
    0xA5, 0x10,       // 4037 LDA $10
    0x29, 0x05,       // 4039 AND #$05
    0x8D, 0x01, 0x20, // 403B STA $2001      clock low
    0x8D, 0x30, 0x20, // 403E STA $2030      solenoids
    0x4C, 0x1D, 0x40, // 4041 JMP loop
    0x48,             // 4044 irq: PHA
    0xAD, 0x04, 0x20, // 4045 LDA $2004      timer 1 flag off
    0xE6, 0x11,       // 4048 INC $11
    0x68,             // 404A PLA
    0x40,             // 404B RTI
    0x40,             // 404C nmi: RTI
};

// The display program: redraws its frame buffer with a moving pattern and serves the command
// interrupt and the capture NMI.
const uint8_t kDisplay[] = {
    0x78,             // 8000 reset: SEI
    0xA2, 0xFF,       // 8001 LDX #$FF
    0x9A,             // 8003 TXS
    0x58,             // 8004 CLI
    0xA2, 0x00,       // 8005 loop: LDX #0
    0x8A,             // 8007 fill: TXA
    0x45, 0x20,       // 8008 EOR $20
    0x9D, 0x00, 0x10, // 800A STA $1000,X
    0x9D, 0x00, 0x11, // 800D STA $1100,X
    0xE8,             // 8010 INX
    0xD0, 0xF4,       // 8011 BNE fill
    0xE6, 0x20,       // 8013 INC $20
    0x4C, 0x05, 0x80, // 8015 JMP loop
    0x48,             // 8018 irq: PHA
    0xAD, 0x00, 0x30, // 8019 LDA $3000      the command
    0x85, 0x21,       // 801C STA $21
    0x68,             // 801E PLA
    0x40,             // 801F RTI
    0xE6, 0x22,       // 8020 nmi: INC $22
    0x40,             // 8022 RTI
};

std::vector<uint8_t> gMainRom, gDisplayRom;

void Vectors(uint8_t* top, uint16_t nmi, uint16_t reset, uint16_t irq) {
    const uint16_t v[3] = {nmi, reset, irq};
    for (int i = 0; i < 3; ++i) {
        top[2 * i] = static_cast<uint8_t>(v[i]);
        top[2 * i + 1] = static_cast<uint8_t>(v[i] >> 8);
    }
}

void StartMachine(int tableId) {
    gMainRom.assign(GSYS3_MAIN_ROM_SIZE, 0xEA);
    std::memcpy(gMainRom.data() + 0x4000, kMain, sizeof(kMain));
    Vectors(gMainRom.data() + 0xFFFA, 0x404C, 0x4000, 0x4044);
    gDisplayRom.assign(GSYS3_DMD_ROM_SIZE, 0xEA);
    uint8_t* fixed = gDisplayRom.data() + GSYS3_DMD_ROM_SIZE - 0x8000; // seen at 0x8000
    std::memcpy(fixed, kDisplay, sizeof(kDisplay));
    Vectors(fixed + 0x7FFA, 0x8020, 0x8000, 0x8018);

    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    GSys3_TableSetup(tableId);
    GSys3_MainRom = {gMainRom.data(), static_cast<uint32_t>(gMainRom.size())};
    GSys3_DmdRom = {gDisplayRom.data(), static_cast<uint32_t>(gDisplayRom.size())};
    EmuHW.Initialized = 1;
    EmuHW.Init();
    Emu_Reset();
}

// Table 44 has the dot-matrix board, table 47 the alphanumeric display.
void RunMachine(benchmark::State& state, int tableId) {
    StartMachine(tableId);
    BenchMachine_Steps(state);
    benchmark::DoNotOptimize(GSys3_Memory[0x11]);
}
void BM_GSys3DotMatrixMachine(benchmark::State& state) {
    RunMachine(state, 44);
}
void BM_GSys3AlphanumericMachine(benchmark::State& state) {
    RunMachine(state, 47);
}
BENCHMARK(BM_GSys3DotMatrixMachine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GSys3AlphanumericMachine)->Unit(benchmark::kMicrosecond);

template <int TableId> void CountMachine(int64_t steps) {
    StartMachine(TableId);
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace gsys3_bench

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv,
                             {{"System 3", gsys3_bench::CountMachine<44>},
                              {"System 3 alphanumeric", gsys3_bench::CountMachine<47>}});
}
