// The Gottlieb System 80B machine (one 6502 with three RIOTs) running a program of our own:
// emulated seconds per host second. A step is one frame of machine time (1/60 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "InstructionCount.h"
#include "boards/FamilySetups.h"
#include "boards/GSys80.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"

namespace gsys80_bench {

// A loop that strobes the lamps and the switch matrix, reads the switch return, copies and sums a
// page of ROM into the CMOS, calls a subroutine with pushes and shifts, and the IRQ of RIOT 0's
// timer, restarted by its handler every 1,000 cycles.
const uint8_t kProgram[] = {
    0x78,             // 2000 reset: SEI
    0xA2, 0xFF,       // 2001 LDX #$FF
    0x9A,             // 2003 TXS
    0xD8,             // 2004 CLD
    0xA9, 0xFF,       // 2005 LDA #$FF
    0x8D, 0x03, 0x02, // 2007 STA $0203      RIOT 0 port B out (switch strobe)
    0x8D, 0x01, 0x03, // 200A STA $0301      RIOT 2 port A out (solenoids)
    0x8D, 0x03, 0x03, // 200D STA $0303      RIOT 2 port B out (lamps)
    0xA9, 0x7D,       // 2010 LDA #$7D
    0x8D, 0x1D, 0x02, // 2012 STA $021D      RIOT 0 timer: 125 x 8 cycles, interrupt on
    0xA9, 0x00,       // 2015 LDA #$00
    0x85, 0x12,       // 2017 STA $12
    0x85, 0x14,       // 2019 STA $14
    0xA9, 0x21,       // 201B LDA #$21
    0x85, 0x13,       // 201D STA $13        ($12) = 0x2100
    0xA9, 0x18,       // 201F LDA #$18
    0x85, 0x15,       // 2021 STA $15        ($14) = 0x1800
    0x58,             // 2023 CLI
    0xE6, 0x10,       // 2024 loop: INC $10
    0xA5, 0x10,       // 2026 LDA $10
    0x29, 0x7F,       // 2028 AND #$7F       no DIP select
    0x8D, 0x02, 0x03, // 202A STA $0302      lamp strobe and data
    0x8D, 0x02, 0x02, // 202D STA $0202      switch strobe
    0xAD, 0x00, 0x02, // 2030 LDA $0200      switch return
    0x85, 0x16,       // 2033 STA $16
    0xA0, 0x7F,       // 2035 LDY #$7F
    0xB1, 0x12,       // 2037 copy: LDA ($12),Y
    0x18,             // 2039 CLC
    0x65, 0x10,       // 203A ADC $10
    0x91, 0x14,       // 203C STA ($14),Y
    0x88,             // 203E DEY
    0x10, 0xF6,       // 203F BPL copy
    0x20, 0x4C, 0x20, // 2041 JSR sub
    0xA9, 0xFF,       // 2044 LDA #$FF
    0x8D, 0x00, 0x03, // 2046 STA $0300      solenoids off, no sound
    0x4C, 0x24, 0x20, // 2049 JMP loop
    0x48,             // 204C sub: PHA
    0x0A,             // 204D ASL A
    0x26, 0x17,       // 204E ROL $17
    0xA6, 0x10,       // 2050 LDX $10
    0xBD, 0x00, 0x01, // 2052 LDA $0100,X
    0x68,             // 2055 PLA
    0x60,             // 2056 RTS
    0x48,             // 2057 irq: PHA
    0xAD, 0x0C, 0x02, // 2058 LDA $020C      timer flag off, interrupt left on
    0xA9, 0x7D,       // 205B LDA #$7D
    0x8D, 0x1D, 0x02, // 205D STA $021D      the timer again
    0xE6, 0x11,       // 2060 INC $11
    0x68,             // 2062 PLA
    0x40,             // 2063 RTI
    0x40,             // 2064 nmi: RTI
};

std::vector<uint8_t> gPiece0, gPiece1;

void StartMachine() {
    // Piece 0 is seen at 0x2000-0x3FFF (and its mirrors), piece 1 at 0x1000-0x17FF.
    gPiece0.assign(0x2000, 0xEA);
    for (size_t i = 0x100; i < 0x200; ++i) gPiece0[i] = static_cast<uint8_t>(i * 37);
    std::memcpy(gPiece0.data(), kProgram, sizeof(kProgram));
    const uint16_t vectors[3] = {0x2064, 0x2000, 0x2057};
    for (int i = 0; i < 3; ++i) {
        gPiece0[0x1FFA + 2 * i] = static_cast<uint8_t>(vectors[i]);
        gPiece0[0x1FFB + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
    }
    gPiece1.assign(0x800, 0xEA);

    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    GSys80_TableSetup(33);
    GSys80_RomPieces.Image[0] = {gPiece0.data(), static_cast<uint32_t>(gPiece0.size())};
    GSys80_RomPieces.Image[1] = {gPiece1.data(), static_cast<uint32_t>(gPiece1.size())};
    EmuHW.Initialized = 1;
    EmuHW.Init();
    Emu_Reset();
}

void BM_GSys80Machine(benchmark::State& state) {
    StartMachine();
    BenchMachine_Steps(state);
    benchmark::DoNotOptimize(GSys80_Memory[0x11]);
}
BENCHMARK(BM_GSys80Machine)->Unit(benchmark::kMicrosecond);

void CountMachine(int64_t steps) {
    StartMachine();
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace gsys80_bench

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"System 80", gsys80_bench::CountMachine}});
}
