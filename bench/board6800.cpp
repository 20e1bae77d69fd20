// The 6800 boards on their drivers (System 6, 7 and 9, MPU-35, Ravelmark and the Data East
// alphanumeric board; System 11 has a program of its own): each runs a small program of ours
// whose main loop sums a RAM table while its interrupt handler scans a lamp column, a switch
// column and a display column through the board's PIAs. Reported as emulated seconds per host
// second, a step taking its ticks of the board's tick length at the board's clock. Beside them
// System 7 on a wrong ROM of nothing but the CPU's undefined opcodes, which costs what its
// machine costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "InstructionCount.h"
#include "boards/DataEast.h"
#include "boards/FamilySetups.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"

namespace board6800_bench {

// A 6800 program written into a 64 KiB image from an origin on.
class Program {
public:
    Program(std::vector<uint8_t>& image, uint16_t origin) : mImage(image), mAt(origin) {}
    uint16_t Here() const { return mAt; }
    void Byte(uint8_t b) { mImage[mAt++] = b; }
    void Op(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) Byte(b);
    }
    void Extended(uint8_t op, uint16_t address) {
        Op({op, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
    }
    // A branch to target (within reach).
    void Branch(uint8_t op, uint16_t target) { Op({op, static_cast<uint8_t>(target - (mAt + 2))}); }

private:
    std::vector<uint8_t>& mImage;
    uint16_t mAt;
};

void SetVector(std::vector<uint8_t>& image, uint16_t vector, uint16_t address) {
    image[vector] = static_cast<uint8_t>(address >> 8);
    image[vector + 1] = static_cast<uint8_t>(address);
}

// What a board's program needs to know of its machine.
struct Layout {
    uint16_t Origin;    // where the program lies in the ROM
    uint16_t Stack;     // top of the stack in RAM
    uint16_t Table;     // 64 bytes of RAM (or readable memory) summed by the main loop
    uint8_t Vars;       // four bytes of RAM on page 0: column, ticks, switches, loops
    bool PiaInterrupts; // the interrupts come from the PIAs' input lines (else from the board)
    uint16_t Lamps;     // PIA: port A lamp row, port B lamp strobe
    uint16_t Switches;  // PIA: port A switch return, port B switch strobe
    uint16_t Display;   // PIA: port A display strobe, or CA1 the display interrupt
};

// Writes the program and its vectors into the image.
void Write(std::vector<uint8_t>& image, const Layout& l) {
    Program p(image, l.Origin);
    const uint16_t reset = p.Here();
    p.Extended(0x8E, l.Stack); // LDS #stack
    uint16_t initCalls[3];
    const uint16_t pias[3] = {l.Lamps, l.Switches, l.Display};
    for (int i = 0; i < 3; i++) {
        p.Extended(0xCE, pias[i]); // LDX #pia
        initCalls[i] = p.Here();
        p.Extended(0xBD, 0); // JSR init (patched below)
    }
    if (l.PiaInterrupts) {
        // The switch PIA's CB1 (zero crossings) and the display PIA's CA1 interrupt.
        p.Op({0x86, 0x35});               // LDAA #$35
        p.Extended(0xB7, l.Switches + 3); // STAA CRB
        p.Op({0x86, 0x3D});               // LDAA #$3D
        p.Extended(0xB7, l.Display + 1);  // STAA CRA
    }
    p.Op({0x0E}); // CLI
    const uint16_t loop = p.Here();
    p.Extended(0xCE, l.Table); // LDX #table
    p.Op({0x4F});              // CLRA
    p.Op({0xC6, 0x40});        // LDAB #64
    const uint16_t sum = p.Here();
    p.Op({0xAB, 0x00});                             // ADDA 0,X
    p.Op({0x08});                                   // INX
    p.Op({0x5A});                                   // DECB
    p.Branch(0x26, sum);                            // BNE sum
    p.Op({0x97, static_cast<uint8_t>(l.Vars + 3)}); // STAA loops
    p.Branch(0x20, loop);                           // BRA loop

    // init: port A and B outputs at FF, CA2 and CB2 high.
    const uint16_t init = p.Here();
    p.Op({0x6F, 0x01, 0x86, 0xFF, 0xA7, 0x00, 0x86, 0x3C, 0xA7, 0x01});
    p.Op({0x6F, 0x03, 0x86, 0xFF, 0xA7, 0x02, 0x86, 0x3C, 0xA7, 0x03});
    p.Op({0x39}); // RTS
    for (uint16_t at : initCalls) {
        image[at + 1] = static_cast<uint8_t>(init >> 8);
        image[at + 2] = static_cast<uint8_t>(init);
    }

    // irq: the next lamp column, its row, the switch column, the display strobe.
    const uint16_t irq = p.Here();
    const uint8_t column = l.Vars, ticks = static_cast<uint8_t>(l.Vars + 1),
                  switches = static_cast<uint8_t>(l.Vars + 2);
    if (l.PiaInterrupts) {
        p.Extended(0xB6, l.Switches + 2); // LDAA port B: clears CB1
        p.Extended(0xB6, l.Display);      // LDAA port A: clears CA1
    }
    p.Op({0xD6, column});                                // LDAB column
    p.Op({0x58});                                        // ASLB
    p.Op({0x26, 0x02});                                  // BNE +2
    p.Op({0xC6, 0x01});                                  // LDAB #1
    p.Op({0xD7, column});                                // STAB column
    p.Op({0x86, 0xFF});                                  // LDAA #$FF
    p.Extended(0xB7, l.Lamps);                           // STAA row
    if (!l.PiaInterrupts) p.Extended(0xF7, l.Lamps + 2); // STAB strobe
    p.Op({0x96, ticks});                                 // LDAA ticks
    p.Extended(0xB7, l.Lamps);                           // STAA row
    p.Op({0x7C, 0x00, ticks});                           // INC ticks
    if (!l.PiaInterrupts) {
        p.Extended(0xF7, l.Switches + 2); // STAB switch strobe
        p.Extended(0xB6, l.Switches);     // LDAA switch return
        p.Op({0x97, switches});           // STAA switches
        p.Op({0x96, ticks});              // LDAA ticks
        p.Op({0x84, 0x0F});               // ANDA #$0F
        p.Extended(0xB7, l.Display);      // STAA display strobe
    }
    p.Op({0x3B}); // RTI

    SetVector(image, 0xFFF8, irq);
    SetVector(image, 0xFFFA, irq);
    SetVector(image, 0xFFFC, irq);
    SetVector(image, 0xFFFE, reset);
}

BoardRomPiece Piece(const std::vector<uint8_t>& image, uint32_t address, uint32_t size) {
    return BoardRomPiece{image.data() + address, size, size};
}

std::vector<uint8_t> gImage, gLow, gHigh;

// The Williams boards' PIAs: lamps at 0x2400, switches at 0x3000, display at 0x2800.
constexpr Layout kWilliams(uint16_t origin, uint16_t stack, uint16_t table) {
    return Layout{origin, stack, table, 0x10, false, 0x2400, 0x3000, 0x2800};
}

struct Machine {
    const char* Name;
    uint8_t* Ram;       // where the board's tick counter is read
    double StepSeconds; // machine time of a step
    bool (*Start)();    // set-up, ROMs, init and reset; false when the board refused
    bool Ours = true;   // our program, which takes interrupts (else a wrong ROM, which takes none)
};

bool StartWith(int (*setup)(int), int tableId, void (*place)()) {
    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    Emu_SetCurrentTable(nullptr);
    if (setup(tableId) != 1) return false;
    place();
    if (EmuHW.Init() != 1) return false;
    Emu_Reset();
    return true;
}

bool StartSys6() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kWilliams(0xF000, 0x01FF, 0x0100));
    return StartWith(Sys6_TableSetup, 1, [] { Sys6_RomPiece = Piece(gImage, 0x6000, 0xA000); });
}

void PlaceSys7() {
    Sys7_RomPieces[0] = Piece(gImage, 0xE000, 2048);
    Sys7_RomPieces[1] = Piece(gImage, 0xF000, 4096);
    Sys7_RomPieces[2] = Piece(gImage, 0xE800, 2048);
    Sys7_RomPieces[3] = Piece(gImage, 0xD800, 2048);
}

bool StartSys7() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kWilliams(0xF000, 0x13FF, 0x0200));
    return StartWith(Sys7_TableSetup, 3, PlaceSys7);
}

// A wrong ROM: the 6800's undefined opcodes over and over, its vectors too, so that it runs on
// into RAM, whose zeros are undefined as well.
bool StartSys7Junk() {
    static const uint8_t kUndefined[] = {
        0x00, 0x02, 0x03, 0x04, 0x05, 0x12, 0x13, 0x14, 0x15, 0x18, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F,
        0x21, 0x38, 0x3A, 0x3C, 0x3D, 0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E,
        0x61, 0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x83, 0x87, 0x8F, 0x93, 0x9D, 0xA3, 0xB3,
        0xC3, 0xC7, 0xCC, 0xCD, 0xCF, 0xD3, 0xDC, 0xDD, 0xE3, 0xEC, 0xED, 0xF3, 0xFC, 0xFD};
    gImage.resize(0x10000);
    for (size_t i = 0; i < gImage.size(); i++) gImage[i] = kUndefined[i % sizeof(kUndefined)];
    return StartWith(Sys7_TableSetup, 3, PlaceSys7);
}

bool StartSys9() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kWilliams(0xF000, 0x07FF, 0x0200));
    return StartWith(Sys9_TableSetup, 5, [] {
        Sys9_RomPieces[0] = Piece(gImage, 0xC000, 0x4000);
        Sys9_RomPieces[1] = BoardRomPiece{};
    });
}

// MPU-35 and Ravelmark: RAM at 0x00-0x7F, PIA 0 (lamps, switch return on B) at 0x88, PIA 1 at
// 0x90; the program in the top 2 KiB, which every ROM layout maps.
constexpr Layout kBally = {0xF800, 0x007F, 0x0200, 0x10, true, 0x0088, 0x0088, 0x0090};

bool StartMpu35() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kBally);
    return StartWith(Mpu35_TableSetup, 36, [] {
        const uint32_t base[4] = {0x1000, 0x5000, 0, 0};
        for (int i = 0; i < 4; i++) {
            const uint32_t size = Mpu35_RomPieces[i].Size;
            if (!size) continue;
            Mpu35_RomPieces[i].Data = gImage.data() + (i == 3 ? 0x10000 - size : base[i]);
            Mpu35_RomPieces[i].DataSize = size;
        }
    });
}

bool StartRavelmark() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kBally);
    return StartWith(Ravelmark_TableSetup, 46, [] {
        for (int i = 0; i < 3; i++) Ravelmark_RomPieces[i] = Piece(gImage, 0x1000 + 0x800 * i, 2048);
        Ravelmark_RomPieces[3] = Piece(gImage, 0xF800, 2048);
    });
}

bool StartDataEast() {
    gImage.assign(0x10000, 0x01);
    Write(gImage, kWilliams(0x8000, 0x1FFF, 0x0200));
    gLow.assign(gImage.begin() + 0x4000, gImage.begin() + 0x8000);
    gHigh.assign(gImage.begin() + 0x8000, gImage.end());
    return StartWith(DataEast_TableSetup, 41, [] {
        DataEast_PieceA = BoardRomSlot{gLow.data(), static_cast<uint32_t>(gLow.size())};
        DataEast_PieceB = BoardRomSlot{gHigh.data(), static_cast<uint32_t>(gHigh.size())};
    });
}

const Machine kMachines[] = {
    {"System 6", Sys6_Board.Memory, 0.016, StartSys6},
    {"System 7", Sys7_Board.Memory + 0x1000, 16 * 1077 / 1.0e6, StartSys7},
    {"System 9", Sys9_Board.Memory, 0.016, StartSys9},
    {"MPU-35", Mpu35_Board.Memory, 5 / 320.0, StartMpu35},
    {"Ravelmark", Ravelmark_Board.Memory, 0.0, StartRavelmark},
    {"Data East alphanumeric", DataEast_Board.Memory, 0.016, StartDataEast},
    {"System 7 junk", Sys7_Board.Memory + 0x1000, 16 * 1077 / 1.0e6, StartSys7Junk, false},
};

// Starts the machine; an error text when it did not start or the program took no interrupts.
const char* Start(const Machine& m) {
    if (!m.Start()) return "the board did not start";
    EmuHW.Step(); // the program sets up its PIAs
    if (!m.Ours) return nullptr;
    const uint8_t before = m.Ram[0x11];
    EmuHW.Step();
    if (m.Ram[0x11] == before) return "the program took no interrupts";
    return nullptr;
}

void BM_Board6800(benchmark::State& state, const Machine* m) {
    if (const char* error = Start(*m)) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) EmuHW.Step();
    benchmark::DoNotOptimize(m->Ram[0x13]);
    // Emulated seconds per host second (a board whose clock is not known reports steps only).
    if (m->StepSeconds > 0)
        state.counters["x_realtime"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * m->StepSeconds, benchmark::Counter::kIsRate);
    else
        state.counters["steps_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Board6800, Sys6, &kMachines[0])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, Sys7, &kMachines[1])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, Sys9, &kMachines[2])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, Mpu35, &kMachines[3])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, Ravelmark, &kMachines[4])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, DataEastAlphanumeric, &kMachines[5])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Board6800, Sys7Junk, &kMachines[6])->Unit(benchmark::kMicrosecond);

template <int I> void Count(int64_t steps) {
    if (Start(kMachines[I]) != nullptr) return;
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace board6800_bench

int main(int argc, char** argv) {
    using namespace board6800_bench;
    return BenchCounted_Main(argc, argv,
                             {{"System 6", Count<0>},
                              {"System 7", Count<1>},
                              {"System 9", Count<2>},
                              {"MPU-35", Count<3>},
                              {"Ravelmark", Count<4>},
                              {"Data East alphanumeric", Count<5>},
                              {"System 7 junk", Count<6>}});
}
