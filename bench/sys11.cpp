// A System 11 machine on its board driver: steps of 16 ticks running a small ROM whose IRQ handler
// scans a lamp column, a switch column and a display column through the PIAs and fires the
// solenoid latch on every tick, while its main loop sums a RAM table. Reported as emulated
// seconds per host second (a step is 16 ticks of 1 ms of the 1 MHz machine).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "InstructionCount.h"
#include "boards/FamilySetups.h"
#include "boards/Sys11Board.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"

namespace {

// clang-format off
const uint8_t kProgram[] = {
    0x8E, 0x1F, 0xFF,     // 8000 reset lds #$1FFF
    0xCE, 0x21, 0x00,     // 8003 ldx #$2100
    0x8D, 0x36,           // 8006 bsr init
    0xCE, 0x24, 0x00,     // 8008 ldx #$2400
    0x8D, 0x31,           // 800B bsr init
    0xCE, 0x28, 0x00,     // 800D ldx #$2800
    0x8D, 0x2C,           // 8010 bsr init
    0xCE, 0x2C, 0x00,     // 8012 ldx #$2C00
    0x8D, 0x27,           // 8015 bsr init
    0xCE, 0x30, 0x00,     // 8017 ldx #$3000
    0x8D, 0x22,           // 801A bsr init
    0x6F, 0x01,           // 801C clr 1,x
    0x6F, 0x00,           // 801E clr 0,x
    0x86, 0x3C,           // 8020 ldaa #$3C
    0xA7, 0x01,           // 8022 staa 1,x
    0xCE, 0x34, 0x00,     // 8024 ldx #$3400
    0x8D, 0x15,           // 8027 bsr init
    0x0E,                 // 8029 cli
    0xCE, 0x02, 0x00,     // 802A main ldx #$0200
    0x4F,                 // 802D clra
    0xC6, 0x40,           // 802E ldab #64
    0xAB, 0x00,           // 8030 sum adda 0,x
    0x08,                 // 8032 inx
    0x5A,                 // 8033 decb
    0x26, 0xFA,           // 8034 bne sum
    0xB7, 0x03, 0x00,     // 8036 staa $0300
    0x7C, 0x03, 0x01,     // 8039 inc $0301
    0x20, 0xEC,           // 803C bra main
    0x6F, 0x01,           // 803E init clr 1,x
    0x86, 0xFF,           // 8040 ldaa #$FF
    0xA7, 0x00,           // 8042 staa 0,x
    0x86, 0x3C,           // 8044 ldaa #$3C
    0xA7, 0x01,           // 8046 staa 1,x
    0x6F, 0x03,           // 8048 clr 3,x
    0x86, 0xFF,           // 804A ldaa #$FF
    0xA7, 0x02,           // 804C staa 2,x
    0x86, 0x3C,           // 804E ldaa #$3C
    0xA7, 0x03,           // 8050 staa 3,x
    0x39,                 // 8052 rts
    0xD6, 0x10,           // 8053 irq ldab $0010
    0x58,                 // 8055 aslb
    0x26, 0x02,           // 8056 bne col
    0xC6, 0x01,           // 8058 ldab #$01
    0xD7, 0x10,           // 805A col stab $0010
    0x86, 0xFF,           // 805C ldaa #$FF
    0xB7, 0x24, 0x00,     // 805E staa $2400
    0xF7, 0x24, 0x02,     // 8061 stab $2402
    0x96, 0x11,           // 8064 ldaa $0011
    0xB7, 0x24, 0x00,     // 8066 staa $2400
    0x7C, 0x00, 0x11,     // 8069 inc $0011
    0xF7, 0x30, 0x02,     // 806C stab $3002
    0xB6, 0x30, 0x00,     // 806F ldaa $3000
    0x97, 0x12,           // 8072 staa $0012
    0x96, 0x13,           // 8074 ldaa $0013
    0x4C,                 // 8076 inca
    0x84, 0x0F,           // 8077 anda #$0F
    0x97, 0x13,           // 8079 staa $0013
    0xB7, 0x28, 0x00,     // 807B staa $2800
    0x86, 0x55,           // 807E ldaa #$55
    0xB7, 0x2C, 0x02,     // 8080 staa $2C02
    0xB7, 0x2C, 0x00,     // 8083 staa $2C00
    0xB7, 0x28, 0x02,     // 8086 staa $2802
    0xB7, 0x34, 0x00,     // 8089 staa $3400
    0x86, 0x81,           // 808C ldaa #$81
    0xB7, 0x22, 0x00,     // 808E staa $2200
    0x3B,                 // 8091 rti
};
// clang-format on
constexpr uint16_t kIrq = 0x8053;

std::vector<uint8_t> gLow, gHigh;

// Starts the machine; 0 when it did not start or the ROM did not take its interrupts.
const char* StartMachine() {
    gLow.assign(0x4000, 0xFF);
    gHigh.assign(0x8000, 0xFF);
    std::vector<uint8_t>& high = gHigh;
    std::memcpy(high.data(), kProgram, sizeof(kProgram));
    for (uint16_t vector : {0xFFF8, 0xFFFA, 0xFFFC}) {
        high[vector - 0x8000] = kIrq >> 8;
        high[vector - 0x8000 + 1] = kIrq & 0xFF;
    }
    high[0xFFFE - 0x8000] = 0x80;
    high[0xFFFF - 0x8000] = 0x00;

    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    Emu_SetCurrentTable(nullptr);
    Sys11_RomPieces[0] = {gLow.data(), 0x4000, 0x4000};
    Sys11_RomPieces[1] = {high.data(), 0x8000, 0x8000};
    if (Sys11_TableSetup(51) != 1 || EmuHW.Init() != 1) return "the System 11 board did not start";
    Emu_Reset();
    EmuHW.Step(); // the ROM sets up its PIAs
    const uint8_t before = Sys11_Board.Memory[0x0011];
    EmuHW.Step();
    if (static_cast<uint8_t>(Sys11_Board.Memory[0x0011] - before) != 16)
        return "the ROM did not take 16 interrupts a step";
    return nullptr;
}

void BM_Sys11Machine(benchmark::State& state) {
    if (const char* error = StartMachine()) {
        state.SkipWithError(error);
        return;
    }
    int64_t steps = 0;
    for (auto _ : state) {
        EmuHW.Step();
        ++steps;
    }
    benchmark::DoNotOptimize(Sys11_Board.Memory[0x0301]);
    // Target: above 100.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(steps) * 0.016, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Sys11Machine)->Unit(benchmark::kMicrosecond);

void CountMachine(int64_t steps) {
    if (StartMachine() != nullptr) return;
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"System 11", CountMachine}});
}
