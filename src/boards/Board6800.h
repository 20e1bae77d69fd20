#pragma once

// What the 6800 board families (System 6, 7, 9 and 11, Bally MPU35, Ravelmark) share: the
// address space image with its CPU, the step loop of single instructions and periodic ticks,
// the access messages, the CPU reset and interrupt line, the PIA line pulses, the state-file
// sections with their field-by-field block coding, the ROM pieces, BCD score helpers, the
// seven-segment tables and the coin-door service buttons. Each family keeps its own globals
// (one Board6800 and one board block) and only what differs.

#include "boards/BoardCommon.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/cpu/M6800.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <type_traits>

constexpr uint32_t BOARD6800_SPACE = 0x10000;

// One board's 64 KiB address space image and its 6800.
struct Board6800 {
    uint8_t Memory[BOARD6800_SPACE];
    M6800Context Cpu;
};

// A stretch of the address space that is plain memory of the board's image, which the CPU reads
// (and, for RAM, writes) through its page table without the callbacks (emu/core/EmuPages.h): a
// read there gives the image byte at Source plus the offset, and with Ram a write stores there,
// exactly as the board's callbacks do, with nothing else happening. Everything else stays with
// the callbacks: the devices, invalid addresses, memory whose writes do more than store the byte
// (nibble memory, watched RAM) and ROM, whose writes are reported. Whole pages.
struct Board6800Memory {
    uint16_t First;
    uint32_t Size;
    uint16_t Source;
    bool Ram;
};

// Installs the four memory callbacks into the board's CPU context and maps its plain memory
// (the rest of the page table cleared). The image does not move, so the map holds from the
// board's init on, across resets and state loads.
void Board6800_InstallMemory(Board6800& board, M6800Read8Fn read8, M6800Read16Fn read16, M6800Write8Fn write8,
                             M6800Write16Fn write16, std::initializer_list<Board6800Memory> plain);

// The board reset of the CPU: registers, wait state and interrupt requests cleared, PC from the
// reset vector (read through the board's callbacks), interrupts masked. The cycle counter stays.
void Board6800_ResetCpu(M6800Context& cpu);

// Raises the IRQ input unless it is already raised; the core lowers it when it takes it.
void Board6800_RaiseIrq(M6800Context& cpu);
// A level-driven IRQ input (wired-OR PIA outputs): high raises it held (it stays raised while
// the CPU takes interrupts), low lowers it (the pending bit then follows the NMI request).
void Board6800_SetIrqLevel(M6800Context& cpu, bool high);

// Get_Cpu_PC of a one-CPU board: the PC for cpu 0; any other number logs
// "Illegal cpunumber: %d for Get_Cpu_PC()\n" and answers 0.
int Board6800_GetCpuPC(const M6800Context& cpu, int cpuNumber);

// Access messages, to the standard output stream with the CPU's PC (-1 without Get_Cpu_PC), once
// per kind and address with a count (Log_Counted). The read reports answer what the board gives
// back (0xFF, or 0 for the illegal read).
uint8_t Board6800_InvalidRead(uint16_t address);
void Board6800_InvalidWrite(uint16_t address, uint8_t value);
void Board6800_RomWrite(uint16_t address, uint8_t value);
uint8_t Board6800_IllegalRead(uint16_t address);
void Board6800_IllegalWrite(uint16_t address, uint8_t value);

// Most instructions a tick may take before it is forced: a program that charges no cycles
// (undefined opcodes) cannot hold the step for ever.
constexpr uint32_t BOARD6800_MAX_CALLS_PER_TICK = 65536;

// The step loop of single instructions, for a board that does something after each one (cycle
// byte 1 before each call, the cycles it reports added to the counter and handed to
// afterInstruction), and tick() each time the counter is above threshold or the tick's calls run
// out; the step ends when tick() answers true. tick() resets the counter.
template <typename AfterInstruction, typename Tick>
inline void Board6800_Run(M6800Context& cpu, uint32_t threshold, AfterInstruction afterInstruction,
                          Tick tick) {
    uint32_t calls = 0;
    for (;;) {
        uint8_t cycles = 1;
        M6800_Execute(&cpu, &cycles);
        cpu.CycleCount += cycles;
        afterInstruction(cycles);
        if (cpu.CycleCount > threshold || ++calls > BOARD6800_MAX_CALLS_PER_TICK) {
            calls = 0;
            if (tick()) return;
        }
    }
}

// The same step loop where nothing happens between instructions: the CPU runs each tick's
// instructions in one M6800_RunUntil, and afterRun receives the cycles of the last of them (what
// afterInstruction last received) and the number of calls the run made.
template <typename AfterRun, typename Tick>
inline void Board6800_RunTicks(M6800Context& cpu, uint32_t threshold, AfterRun afterRun, Tick tick) {
    for (;;) {
        uint8_t last = 0;
        uint32_t calls = 0;
        M6800_RunUntil(&cpu, threshold, BOARD6800_MAX_CALLS_PER_TICK + 1, &last, &calls);
        afterRun(last, calls);
        if (tick()) return;
    }
}

// One active edge on a PIA's CA1 (side 0) or CB1 (side 1) input, as the side's control register
// selects it: the line first goes to the inactive level, then to the active one. The line is
// left high for a rising edge and low for a falling one.
void Board6800_PulseCA1(uint8_t chip);
void Board6800_PulseCB1(uint8_t chip);

// Seven-segment patterns (bit 0 segment a .. bit 6 segment g) of the 16 digit values: the
// System 6, 7, 9 and MPU35 table shows 10..14 as letters, the Ravelmark table blanks 10..15.
extern const uint8_t Board6800_SevenSegment[16];
extern const uint8_t Board6800_SevenSegmentBlank[16];

// Sets or clears a matrix solenoid (1..64) in EMUIO, through EmuHW.SolenoidMap when present.
void Board6800_SetSolenoid(int solenoid, bool on);

// ---- Scores ----
// Score lengths are bounded to 1..8 bytes.
int Board6800_ScoreBytes();
// n bytes from address on, packed BCD, the last byte the two lowest digits (Emu_BcdToInt per
// byte); the address wraps at 64 KiB.
uint64_t Board6800_ReadBcd(uint8_t (*readByte)(uint16_t), uint16_t address, int n);
// The inverse, straight into an image: the last byte takes value mod 100 as packed BCD, and so
// on towards the first byte.
void Board6800_WriteBcd(uint8_t* memory, uint16_t address, int n, uint64_t value);

// ---- Coin-door service buttons ----
// The seven arguments of EmuHW.SetServiceButtons, as the families use them.
struct BoardServiceProfile {
    int StartSwitch;   // first button: closed while pressed (on changes)
    int DirectSwitch;  // second button: this logical switch is active while held (every call)
    bool UpDownToggle; // fourth button: its release inverts system-switch bit 6
    int HoldBit;       // sixth button: this system-switch bit is set while held (on changes)
};
struct BoardServiceLatches {
    uint32_t Start;
    uint32_t UpDown;
    uint32_t Hold;
};
void Board6800_SetServiceButtons(const BoardServiceProfile& profile, BoardServiceLatches& latches, int b1,
                                 int b2, int b4, int b6);

// ---- Board blocks in the state file ----
// Every board block lists its fields in file order with a member template Visit(f), calling f on
// each field; these visitors count, write and read the fields in either byte order.
struct BoardFieldCounter {
    size_t Bytes = 0;
    template <typename T> constexpr void operator()(T& field) { Bytes += sizeof(field); }
};

class BoardFieldWriter {
public:
    BoardFieldWriter(uint8_t* out, bool byteSwapped) : mOut(out), mSwapped(byteSwapped) {}
    void operator()(uint8_t& v) { *mOut++ = v; }
    void operator()(uint16_t& v) { Put(v, 2); }
    void operator()(uint32_t& v) { Put(v, 4); }
    template <size_t N> void operator()(uint8_t (&a)[N]) {
        for (uint8_t& v : a) (*this)(v);
    }
    template <size_t N> void operator()(uint16_t (&a)[N]) {
        for (uint16_t& v : a) (*this)(v);
    }
    template <size_t N, size_t M> void operator()(uint8_t (&a)[N][M]) {
        for (auto& row : a) (*this)(row);
    }

private:
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; i++) mOut[mSwapped ? n - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
        mOut += n;
    }
    uint8_t* mOut;
    bool mSwapped;
};

class BoardFieldReader {
public:
    BoardFieldReader(const uint8_t* in, bool byteSwapped) : mIn(in), mSwapped(byteSwapped) {}
    void operator()(uint8_t& v) { v = *mIn++; }
    void operator()(uint16_t& v) { v = static_cast<uint16_t>(Get(2)); }
    void operator()(uint32_t& v) { v = Get(4); }
    template <size_t N> void operator()(uint8_t (&a)[N]) {
        for (uint8_t& v : a) (*this)(v);
    }
    template <size_t N> void operator()(uint16_t (&a)[N]) {
        for (uint16_t& v : a) (*this)(v);
    }
    template <size_t N, size_t M> void operator()(uint8_t (&a)[N][M]) {
        for (auto& row : a) (*this)(row);
    }

private:
    uint32_t Get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v |= static_cast<uint32_t>(mIn[mSwapped ? n - 1 - i : i]) << (8 * i);
        mIn += n;
        return v;
    }
    const uint8_t* mIn;
    bool mSwapped;
};

// Bytes a block takes in the state file.
template <typename Block> constexpr size_t Board6800_BlockSize() {
    Block block{};
    BoardFieldCounter counter;
    block.Visit(counter);
    return counter.Bytes;
}

// A block (or the board's further state) as state-file bytes, in either byte order.
template <typename Block> void Board6800_EncodeBlock(Block& block, uint8_t* out, bool byteSwapped) {
    BoardFieldWriter writer(out, byteSwapped);
    block.Visit(writer);
}
template <typename Block> void Board6800_DecodeBlock(Block& block, const uint8_t* in, bool byteSwapped) {
    BoardFieldReader reader(in, byteSwapped);
    block.Visit(reader);
}

// The "HWID" sections of a 6800 board: the address space image, the CPU context, the six PIAs,
// then the board's own blocks (already encoded, in order). The writer writes in the byte order
// given; answers 1 only when every write succeeded (0 without a file).
struct Board6800Section {
    const char* Name; // for the log line of a short image
    uint8_t* Bytes;
    size_t Size;
};
int Board6800_SaveSections(FILE* file, const Board6800& board, const Board6800Section* blocks, int count,
                           bool byteSwapped);
// The reader checks that every piece is there whole before it takes any; a short image changes
// nothing and logs "<family> state: <piece> is short, <n> bytes expected". On success the image,
// the CPU (in EmuHW.StateByteSwapped order), the PIAs and the raw bytes of each block are taken
// (the caller decodes the blocks) and the cursor has moved past them.
int Board6800_LoadSections(EmuStateCursor* cursor, int version, Board6800& board, const char* family,
                           const Board6800Section* blocks, int count);

// Copies a checked ROM piece (nothing for an empty one) into the image.
void Board6800_CopyRom(Board6800& board, uint16_t address, const BoardRomPiece& piece, uint32_t offset,
                       uint32_t length);

// ---- Setups ----
// Writes EmuHW.ShortName and EmuHW.StateFileName ("<short name>.emu").
void Board6800_SetNames(const char* shortName);
// The family values every 6800 setup writes: maker, board variant, a 128 x 32 display size that
// no display uses, no display step of the core (the boards build their frames themselves), the
// info overlay, sound-board revision, score length and the decay of lamps and solenoids.
void Board6800_SetupFamily(int makerId, int variant, int scoreBytes, int soundBoardRevision, int lampDecay,
                           int solenoidDecay);
// The same for System 6, 7, 9 and 11 (maker 1, sound-board revision 16), with their shared start
// button (switch 3) and coin-door up/down state.
void Board6800_SetupSystemFamily(int variant, int scoreBytes, int lampDecay, int solenoidDecay);

// ---- Hooks of the table modules ----
// Some tables follow solenoid writes of the machine in their own code. The table module installs
// its functions here; the setups place the forwarders below in EmuHW for the tables whose rows
// name them.
struct Board6800TableHooks {
    void (*SolenoidPort)(int byte);     // every byte written to the port of solenoids 9-16
    void (*SpecialSolenoids)(int byte); // solenoid byte 2 after a special-solenoid line changed
};
extern Board6800TableHooks Board6800_TableHooks;
void Board6800_ForwardSolenoidPort(int byte);
void Board6800_ForwardSpecialSolenoids(int byte);

// The reset every sound simulator of these boards ends with: all channels reset, the music
// channel 3 when none is set, and a fade time of 1 ms.
void Board6800_ResetSoundLayer();

// ---- Game status of the adapters ----
// The current player kept as an index 0..3 at indexAddress (player = index + 1 as a byte) and its
// ball in the low nibble of ballAddress: a player 1..4 is reported with its ball, anything else
// as no game (player 0, the four balls cleared).
void Board6800_ReadPlayerIndexAndBall(const uint8_t* memory, uint16_t indexAddress, uint16_t ballAddress);
// The inverse, only while the current player is 1..4.
void Board6800_WritePlayerIndexAndBall(uint8_t* memory, uint16_t indexAddress, uint16_t ballAddress);

// ---- System 6 and 7 wiring ----
// A special solenoid (bit of solenoid byte 2): on while its line is high and the special-solenoid
// enable is set; then EmuHW.SolenoidBankHook[2] with the byte.
void Board6800_SpecialSolenoid(bool enabled, int bit, uint8_t level);
// The digit port: the high nibble's pattern ORed into latch A, the low nibble's into latch B, at
// the display strobe.
void Board6800_DigitPort(uint8_t* latchA, uint8_t* latchB, uint8_t strobe, uint8_t value);
// The display port: strobe = bits 0-3 (a change to 15 builds the frame), HealthLED bits 0-1 =
// bits 4-5.
void Board6800_DisplayPort(uint8_t& strobe, uint8_t value);
// The LED-enable line: stores the level with "%04x: setting LED Enable to %x\n" (once per level,
// with a count).
void Board6800_LedEnable(uint8_t& store, uint8_t level);
// The PIA interrupt outputs of these boards only report: "%04x: PIA IRQ REQUESTED\n" (once per
// level, with a count).
void Board6800_ReportPiaIrq(uint8_t level);
// The switch-matrix return: the EMUIO switch byte of the lowest set strobe bit (byte 0 for none).
uint8_t Board6800_SwitchReturn(uint8_t strobe);
// Lamp row data (the complement of what was written) ORed into the lamp byte of every strobe bit.
void Board6800_LampRow(uint8_t& data, uint8_t strobe, uint8_t written);
void Board6800_LampStrobe(uint8_t& strobe, uint8_t data, uint8_t written);

// ---- Shared forms of the family operations ----
// The address decoding of the boards whose RAM lies below ramEnd, whose ROM starts at romStart
// and whose PIAs take whole pages in between (piaOfPage: the chip of an address's page, or -1).
// Other addresses in between are invalid; a write to one is left to the board (false).
inline uint8_t Board6800_WindowRead(const Board6800& board, uint16_t address, uint16_t ramEnd,
                                    uint16_t romStart, int (*piaOfPage)(uint16_t)) {
    if (address < ramEnd || address >= romStart) return board.Memory[address];
    const int pia = piaOfPage(address);
    return pia >= 0 ? M6821_Read(static_cast<uint8_t>(pia), address & 3) : Board6800_InvalidRead(address);
}
inline bool Board6800_WindowWrite(Board6800& board, uint16_t address, uint8_t value, uint16_t ramEnd,
                                  uint16_t romStart, int (*piaOfPage)(uint16_t)) {
    if (address < ramEnd) {
        board.Memory[address] = value;
    } else if (address >= romStart) {
        Board6800_RomWrite(address, value);
    } else {
        const int pia = piaOfPage(address);
        if (pia < 0) return false;
        M6821_Write(static_cast<uint8_t>(pia), address & 3, value);
    }
    return true;
}

// Word accesses through a board's byte handlers, high byte first.
template <uint8_t (*ReadByte)(uint16_t)> uint16_t Board6800_ReadWord(uint16_t address) {
    const uint8_t high = ReadByte(address);
    return static_cast<uint16_t>((high << 8) | ReadByte(static_cast<uint16_t>(address + 1)));
}
template <void (*WriteByte)(uint16_t, uint8_t)> void Board6800_WriteWord(uint16_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value >> 8));
    WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

// The start of a family's Init: 1 when every ROM piece can be copied (else 0 after the refusal's
// log line; pieces are named from firstNumber on), with the step and program-counter query
// placed in EmuHW.
int Board6800_BeginInit(const char* family, const BoardRomPiece* pieces, int count, int firstNumber,
                        void (*step)(), int (*getCpuPc)(int));
// Its end: the display and sound inits when set, then "6800 CPU Initialized" and the message.
int Board6800_EndInit(const char* message);

// One step of a board whose block counts the cycles of the last instruction and clears its first
// field after each: Emu_PreStep, instructions and ticks, Emu_PostStep.
template <typename Block>
void Board6800_Step(Board6800& board, uint32_t threshold, Block& block, bool (*tick)()) {
    Emu_PreStep();
    Board6800_RunTicks(
        board.Cpu, threshold,
        [&block](uint8_t cycles, uint32_t) {
            block.LastCycles = cycles;
            block.Cleared = 0;
        },
        tick);
    Emu_PostStep();
}

// Flipper filters: all four states to 0 while the board's enable is off; or while a solenoid has
// been off for holdSteps calls (counted in counter).
void Board6800_FilterFlipperButtons(bool enabled, int* left, int* right, int* extra1, int* extra2);
void Board6800_FilterFlippersBySolenoid(uint32_t& counter, int solenoid, uint32_t holdSteps, int* left,
                                        int* right, int* extra1, int* extra2);

// The "HWID" sections of a board with its blocks (the board block, then the sound block).
extern const char* const Board6800_BlockNames[2];
template <typename... Blocks>
int Board6800_SaveBlocks(FILE* file, const Board6800& board, bool byteSwapped, Blocks&... blocks) {
    static_assert(sizeof...(Blocks) >= 1 && sizeof...(Blocks) <= 2, "a board has one or two blocks");
    uint8_t bytes[(Board6800_BlockSize<Blocks>() + ...)];
    Board6800Section sections[sizeof...(Blocks)];
    uint8_t* at = bytes;
    int i = 0;
    auto encode = [&](auto& block) {
        constexpr size_t size = Board6800_BlockSize<std::remove_reference_t<decltype(block)>>();
        Board6800_EncodeBlock(block, at, byteSwapped);
        sections[i] = {Board6800_BlockNames[i], at, size};
        at += size;
        i++;
    };
    (encode(blocks), ...);
    return Board6800_SaveSections(file, board, sections, i, byteSwapped);
}
template <typename... Blocks>
int Board6800_LoadBlocks(EmuStateCursor* cursor, int version, Board6800& board, const char* family,
                         Blocks&... blocks) {
    static_assert(sizeof...(Blocks) >= 1 && sizeof...(Blocks) <= 2, "a board has one or two blocks");
    uint8_t bytes[(Board6800_BlockSize<Blocks>() + ...)];
    Board6800Section sections[sizeof...(Blocks)];
    const size_t sizes[] = {Board6800_BlockSize<Blocks>()...};
    uint8_t* at = bytes;
    for (size_t i = 0; i < sizeof...(Blocks); i++) {
        sections[i] = {Board6800_BlockNames[i], at, sizes[i]};
        at += sizes[i];
    }
    if (!Board6800_LoadSections(cursor, version, board, family, sections, sizeof...(Blocks))) return 0;
    const bool swapped = EmuHW.StateByteSwapped != 0;
    int i = 0;
    (Board6800_DecodeBlock(blocks, sections[i++].Bytes, swapped), ...);
    return 1;
}
