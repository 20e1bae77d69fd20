/*
 * Emulates a pinball main board: a 65C02 with two VIAs, three or four PPIs and either an
 * alphanumeric display or a separate 8051 display board. The CPU's reads and writes pass through
 * the address decoder to the chips, whose port handlers move switches, lamps, solenoids, display
 * segments and sound commands between AlvinG_Block and EMUIO. Time is counted in main CPU cycles:
 * Run executes up to the nearest timer deadline, the scheduler fires what is due, and the frame
 * record ends the step. AlvinG_Init must succeed before AlvinG_Reset, which loads the ROM and
 * starts the timers that a step needs. The rest gives the host buttons, scores, non-volatile RAM
 * and saved states.
 */
#include "boards/AlvinG.h"

#include "boards/Board6800.h"
#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/chips/I8255.h"
#include "emu/chips/M6522.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "emu/cpu/I8051.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

AlvinGSettings AlvinG_Settings = {};
BoardRomSlot AlvinG_MainRom = {};
BoardRomSlot AlvinG_DisplayPieces[3] = {};

// The CPU's whole address space: RAM below 0x2000 and the ROM image above it. The bytes at
// 0x2000-0x3FFF are filled from the ROM too, but the CPU's handlers answer that range from the
// chips instead.
uint8_t AlvinG_Memory[0x10000];
M6502Context AlvinG_Cpu;
AlvinGBoardBlock AlvinG_Block;

namespace alving_board {

// These are indexes into AlvinG_Block.Timers. The first four follow 2 * chip + timer - 1, which
// StartViaTimer relies on, and saved states store the records in this order, so renumbering breaks
// both.
enum TimerRecord { kVia0T1 = 0, kVia0T2, kVia1T1, kVia1T2, kFrame, kUnused, kNmi, kIrq };
// Periods in main CPU cycles. An alphanumeric step is one frame period of 33333; with the dot
// matrix display 32 ticks of 1041 make a step of 33312, nearly the same length.
constexpr uint32_t kStepPeriodAlpha = 33333;
constexpr uint32_t kFramePeriod = 1041;
constexpr uint32_t kNmiPeriod = 1666;
constexpr uint32_t kIrqPeriod = 3333;

// The flipper count and the button latches sit outside AlvinG_Block, so neither AlvinG_Reset nor a
// loaded state changes them.
uint32_t gFlipperOffCount = 0;
uint32_t gButtonLatch[6] = {};

// This one test picks the step function, the decoding of 0x2C00, the frame period and the number
// of pieces in a saved state, so the variant must not change between AlvinG_Init and the calls
// that follow.
bool HasDmd() {
    return EmuHW.BoardVariant >= 1;
}

// The memory handlers, and the RAM and the ROM (for reading: writes to it are logged) in the CPU's
// page table. The I/O at 0x2000-0x3FFF stays with the handlers, and so do the writes to the RAM
// page of the one table's fix-up.
void InstallMemory() {
    // The page table lies inside AlvinG_Cpu, so this must run again whenever the whole context is
    // replaced, as AlvinG_Reset and AlvinG_LoadState do.
    Board_InstallMemory(AlvinG_Cpu, AlvinG_ReadByte, AlvinG_ReadWord, AlvinG_WriteByte, AlvinG_WriteWord);
    EmuPageMap& pages = AlvinG_Cpu.Pages;
    EmuPages_Clear(&pages);
    EmuPages_MapRam(&pages, 0x0000, 0x2000, AlvinG_Memory);
    // Taking the write mapping away from this one page sends its stores through AlvinG_WriteByte,
    // where the program counter and value can be tested. Reads of the page stay direct.
    if (AlvinG_Settings.RamFixUp) EmuPages_MapWrite(&pages, 0x1D00, 0x100, nullptr);
    EmuPages_MapRead(&pages, 0x4000, 0xC000, AlvinG_Memory + 0x4000);
}

// The board's clock at the instruction running: the CPU's cycles of its run so far on top.
uint64_t Now() {
    // Run adds CycleTotal to CycleTime after the CPU returns. Without the sum, a timer loaded 300
    // cycles into a run would expire 300 cycles early.
    return AlvinG_Block.CycleTime + AlvinG_Cpu.CycleTotal;
}

// A request made while the line is still up merges with the one waiting. The periodic record and
// VIA 0's CB2 output both come through here.
void RaiseNmi() {
    M6502Context& c = AlvinG_Cpu;
    if (c.NmiLine) return;
    c.NmiLine = 1;
    c.Pending |= M6502_PENDING_INT;
}

// Besides the pending bit an NMI sets, the IRQ sets the held bit, which LowerIrq takes away again.
void RaiseIrq() {
    M6502Context& c = AlvinG_Cpu;
    if (c.IrqLine) return;
    c.IrqLine = 1;
    c.Pending |= M6502_PENDING_INT | M6502_PENDING_HELD;
}

// Pending is rebuilt rather than masked: the IRQ's bits go, but a waiting NMI keeps
// M6502_PENDING_INT, as otherwise lowering the IRQ would lose it.
void LowerIrq() {
    M6502Context& c = AlvinG_Cpu;
    c.IrqLine = 0;
    c.Pending = static_cast<uint8_t>(c.NmiLine ? M6502_PENDING_INT : 0);
}

// NextDeadline is a cached minimum that Run compares against, so it has to be refreshed after a
// change to the timer records.
void RecomputeNext() {
    AlvinG_Block.NextDeadline = Board_NextDeadline(AlvinG_Block.Timers);
}

// Fills the record but leaves NextDeadline alone, so callers can start several timers and then
// call RecomputeNext once. Callback is a flag rather than a pointer; Fire picks the action from
// the record's index.
void Start(int record, uint32_t period, bool repeat, uint64_t deadline) {
    AlvinGTimer& t = AlvinG_Block.Timers[record];
    t.Number = static_cast<uint8_t>(record);
    t.Period = period;
    t.Repeat = repeat ? 1 : 0;
    t.Active = 1;
    t.Callback = 1;
    t.Deadline = deadline;
}

// ---- VIAs ----

void ViaIrq(int, int level) {
    // Both VIAs drive the CPU's single IRQ line, so the chip number is not needed.
    if (level)
        RaiseIrq();
    else
        LowerIrq();
}

// Loads a one-shot record: chip 1, timer 2 gives 2 * 1 + 1 = 3, which is kVia1T2. Starting a timer
// that is already running overwrites its deadline. Numbers outside the two chips and two timers
// are ignored.
void StartViaTimer(int chip, int timer, int count) {
    if (chip < 0 || chip > 1 || timer < 1 || timer > 2) return;
    Start(2 * chip + (timer - 1), AlvinG_ViaTimerPeriod(count), false, Now() + AlvinG_ViaTimerPeriod(count));
    RecomputeNext();
}

// Returns are active low: a column holding 0x05 reads as 0xFA. If several columns are strobed the
// lowest one answers, and with none strobed the port reads 0xFF, meaning no switch closed.
uint8_t ReadSwitchReturn() {
    const int column = Board_LowestSetBit(AlvinG_Block.SwitchStrobe);
    return column < 0 ? 0xFF : static_cast<uint8_t>(~EMUIO.Switches[column]);
}

// Rearranges four cabinet switches into port bits 2 to 5: bit 0 goes to 2, bit 2 to 3, bit 1 to 4
// and bit 3 to 5. For example 0x06 becomes 0x18.
uint8_t ReadSystemSwitches() {
    const uint8_t s = EMUIO.SystemSwitches[0];
    return static_cast<uint8_t>(((s & 1) << 2) | (((s >> 2) & 1) << 3) | (((s >> 1) & 1) << 4) |
                                (((s >> 3) & 1) << 5));
}

// The level is ignored: a call of this handler in itself requests the NMI.
void Via0CB2(uint8_t) {
    RaiseNmi();
}

// Writing the latch plays nothing; the program must then raise bit 1 of VIA 1's port A.
void WriteSoundLatch(uint8_t v) {
    AlvinG_Block.SoundLatch = v;
}

// The display shift register of the alphanumeric board: bit 5 shifted in on a rising bit 4.
void ShiftDisplay(uint8_t v, uint8_t previous) {
    // Bit 4 is the clock, and only its change from 0 to 1 shifts; a repeated write with the bit
    // still high is no new clock.
    if (!(v & 0x10) || (previous & 0x10)) return;
    AlvinGBoardBlock& b = AlvinG_Block;
    // Bit 19 is taken before the shift. A single 1 clocked in selects column 0, reaches column 19
    // after 19 more clocks, and falls out on the next one, which marks a finished scan and
    // publishes the frame.
    const bool out = (b.ShiftRegister >> 19) & 1;
    b.ShiftRegister = ((b.ShiftRegister << 1) | ((v >> 5) & 1)) & 0xFFFFF;
    b.DisplayColumn = Board_LowestSetBit(b.ShiftRegister);
    if (out) AlvinG_AlphaFrame();
}

// The sound strobe: the latch is played when bit 1 rises; the byte is remembered on every
// board variant, so a level that stays high plays nothing more.
void Via1PortA(uint8_t v) {
    AlvinGBoardBlock& b = AlvinG_Block;
    const uint8_t previous = b.LastVia1PortA;
    if ((v & 0x02) && !(previous & 0x02)) AlvinG_PlaySoundCommand(static_cast<int>(b.SoundLatch));
    if (!HasDmd()) ShiftDisplay(v, previous);
    // Stored last, since both the sound strobe and the display clock are found by comparing with
    // the byte before.
    b.LastVia1PortA = v;
}

uint8_t Via1PortAIn() {
    return 0;
}

void Via1CA2(uint8_t level) {
    Board_SetHealthLed(level);
}

// Wires chip 0 to the switches and chip 1 to sound, display clock and LED. The old handlers are
// cleared first, so a port not named here has none left from another board.
void InitVias() {
    M6522_ClearHandlers();
    M6522Handlers* h = M6522HandlerTable;
    h[0].PortBIn = ReadSwitchReturn;
    h[0].PortAIn = ReadSystemSwitches;
    h[0].CB2Out = Via0CB2;
    h[1].PortBOut = WriteSoundLatch;
    if (HasDmd()) h[1].PortAIn = Via1PortAIn;
    h[1].PortAOut = Via1PortA;
    h[1].CA2Out = Via1CA2;
    for (int chip = 0; chip < 2; ++chip) {
        h[chip].Irq = ViaIrq;
        h[chip].Timer = StartViaTimer;
        h[chip].NotifyAlways = 1;
    }
    DebugTrace("6522 VIA Initialized\n");
}

// ---- PPIs ----

void Solenoids0(uint8_t v) {
    // Each port byte holds eight solenoids, so the four handlers cover bits 0 to 31 of
    // EMUIO.Solenoids; the flipper enable that AlvinG_FilterFlipperButtons reads, bit 26, arrives
    // through Solenoids3.
    EMUIO.Solenoids[0] = v;
}
void Solenoids1(uint8_t v) {
    EMUIO.Solenoids[1] = v;
}
void Solenoids2(uint8_t v) {
    EMUIO.Solenoids[2] = v;
}
void Solenoids3(uint8_t v) {
    EMUIO.Solenoids[3] = v;
}
// The strobes are active low and are stored inverted, so that a set bit means a selected column:
// 0xFB becomes 0x04, column 2. Columns 8 to 11, from the other port, are kept.
void SwitchStrobeLow(uint8_t v) {
    AlvinG_Block.SwitchStrobe =
        static_cast<uint16_t>((AlvinG_Block.SwitchStrobe & 0xF00) | static_cast<uint8_t>(~v));
}
// Supplies columns 8 to 11 from the low four bits: 0x0E inverts to 1 and selects column 8. The
// upper half of the port does not count.
void SwitchStrobeHigh(uint8_t v) {
    AlvinG_Block.SwitchStrobe =
        static_cast<uint16_t>((AlvinG_Block.SwitchStrobe & 0x0FF) | ((~v & 0x0F) << 8));
}

// Copies the latched data to the lowest strobed column. The lamps of other columns keep their last
// value, which is what makes a multiplexed matrix look steady to the host.
void UpdateLamps() {
    const int i = Board_LowestSetBit(AlvinG_Block.LampStrobe);
    if (i >= 0) EMUIO.Lamps[i] = AlvinG_Block.LampData;
}
// Port A carries strobe bits 0 to 6 and port B bits 7 to 11, here active high. A write of 0 clears
// its part but copies no lamps, so blanking between columns leaves EMUIO unchanged.
void LampStrobeLow(uint8_t v) {
    AlvinG_Block.LampStrobe = static_cast<uint16_t>((AlvinG_Block.LampStrobe & 0xF80) | (v & 0x7F));
    if (v) UpdateLamps();
}
void LampStrobeHigh(uint8_t v) {
    AlvinG_Block.LampStrobe = static_cast<uint16_t>((AlvinG_Block.LampStrobe & 0x07F) | ((v & 31) << 7));
    if (v) UpdateLamps();
}
// Data only waits here until the next non-zero strobe write, so the program has to set it before
// selecting the column.
void LampData(uint8_t v) {
    AlvinG_Block.LampData = v;
}

// Segments are ORed in, so several writes during one column add up until AlvinG_AlphaFrame clears
// them. With no column selected (-1) the write is dropped.
void OrLatch(int latch, uint8_t v) {
    const int column = AlvinG_Block.DisplayColumn;
    if (column >= 0 && column < 64) AlvinG_Block.Latch[latch][column] |= v;
}
void LatchA(uint8_t v) {
    OrLatch(0, v);
}
void LatchB(uint8_t v) {
    OrLatch(1, v);
}
void LatchC(uint8_t v) {
    OrLatch(2, v);
}

// The fourth PPI exists just on the alphanumeric board, where it feeds three of the four segment
// latches; the remaining latch is written directly through 0x2C00.
void InitPpis() {
    I8255_ClearHandlers();
    I8255Handlers* h = I8255HandlerTable;
    h[0].PortAOut = Solenoids0;
    h[0].PortBOut = Solenoids1;
    h[0].PortCOut = Solenoids2;
    h[1].PortAOut = Solenoids3;
    h[1].PortBOut = SwitchStrobeLow;
    h[1].PortCOut = SwitchStrobeHigh;
    h[2].PortAOut = LampStrobeLow;
    h[2].PortBOut = LampStrobeHigh;
    h[2].PortCOut = LampData;
    if (!HasDmd()) {
        h[3].PortAOut = LatchA;
        h[3].PortBOut = LatchB;
        h[3].PortCOut = LatchC;
    }
    I8255_Init();
}

// ---- Scheduler callbacks ----

void FrameTick() {
    // The counter runs from 0 to 31: the tick that finds 31 makes it 32, resets it, pulses the
    // display board and ends the step.
    AlvinGBoardBlock& b = AlvinG_Block;
    if (++b.FrameTick > 31) {
        b.FrameTick = 0;
        AlvinGDmd_FramePulse();
        b.EndOfStep = 1;
    }
}

// The scheduler's callback for a due record. The VIA cases hand expiry to the chip code, which can
// start the timer again through StartViaTimer; records with no callback flag do nothing.
void Fire(int record) {
    if (!AlvinG_Block.Timers[record].Callback) return;
    switch (record) {
    case kVia0T1:
        M6522_Timer1Expired(0);
        break;
    case kVia0T2:
        M6522_Timer2Expired(0);
        break;
    case kVia1T1:
        M6522_Timer1Expired(1);
        break;
    case kVia1T2:
        M6522_Timer2Expired(1);
        break;
    case kFrame:
        if (HasDmd())
            FrameTick();
        else
            AlvinG_Block.EndOfStep = 1;
        break;
    case kNmi:
        RaiseNmi();
        break;
    case kIrq:
        RaiseIrq();
        break;
    default:
        break;
    }
}

void RunScheduler() {
    Board_RunScheduler(AlvinG_Block.Timers, AlvinG_Block.CycleTime, Fire);
    // The callbacks may have started VIA timers and repeating records have new deadlines, so the
    // cached minimum is taken again.
    RecomputeNext();
}

// The display's 8051 runs after every instruction of the main CPU for as many of its clocks, each
// instruction's clocks a budget of its own. Nothing on the main board reads the display board, so
// the budgets wait here (the main CPU's cycles, which its core logs step by step) and run in one
// call of the core, just before the main board next reaches the display board (a command, a frame
// pulse, a sound command whose table hooks may look at the display), when the queue is full and at
// the end of every step: the 8051 meets every command and pulse at the same instruction of its
// program as when it ran after each instruction.
constexpr int kDisplayQueue = 512;
// Entries hold main CPU cycles until AlvinG_CatchUpDisplay converts them to 8051 clocks in place.
uint16_t gDisplayBudgets[kDisplayQueue];
int gDisplayQueued = 0;

// Runs one step. The template parameter keeps the display queue's work out of the alphanumeric
// board's loop. A due frame record sets EndOfStep from within RunScheduler, which is the way out
// of the loop.
template <bool WithDmd> void Run() {
    Emu_PreStep();
    AlvinGBoardBlock& b = AlvinG_Block;
    while (!b.EndOfStep) {
        // Up to the next deadline, or to the instruction that reaches the board.
        uint8_t cycles = 0;
        const uint32_t threshold = Board_RunThreshold(b.CycleTime, b.NextDeadline);
        if constexpr (WithDmd) {
            M65C02_RunLogged(AlvinG_Cpu, threshold, gDisplayBudgets, &gDisplayQueued, kDisplayQueue, &cycles);
            // The core stops when the queue is full, so it must be emptied here before the next
            // run can log more instructions.
            if (gDisplayQueued == kDisplayQueue) AlvinG_CatchUpDisplay();
        } else
            M65C02_RunUntil(AlvinG_Cpu, threshold, &cycles);
        b.Cycles = b.CycleByte = cycles;
        // The cycles move into CycleTime and CycleTotal is cleared before the scheduler runs;
        // otherwise Now would count them twice when a callback starts a timer.
        b.CycleTime += AlvinG_Cpu.CycleTotal;
        AlvinG_Cpu.CycleTotal = 0;
        if (b.CycleTime >= b.NextDeadline) RunScheduler();
    }
    // Whatever is still queued runs now, so the display board has caught up with the main CPU
    // before Emu_PostStep.
    if constexpr (WithDmd) AlvinG_CatchUpDisplay();
    Emu_PostStep();
    b.EndOfStep = 0;
}

void ClearVolumeWatch() {
    std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
}

} // namespace alving_board

// ---------------------------------------------------------------------------------------------

void AlvinG_CatchUpDisplay() {
    using namespace alving_board;
    if (gDisplayQueued == 0) return;
    const int n = gDisplayQueued;
    // The count is cleared before the 8051 runs, so a nested call would find an empty queue and
    // return instead of running the same budgets again.
    gDisplayQueued = 0;
    // The main CPU's cycles queued, in the 8051's clocks.
    const uint16_t clocksPerCycle = AlvinG_Settings.FastDisplayCpu ? 8 : 4;
    // An instruction of 3 main cycles becomes 12 clocks of the 8051, or 24 with the fast setting.
    for (int i = 0; i < n; ++i)
        gDisplayBudgets[i] = static_cast<uint16_t>(gDisplayBudgets[i] * clocksPerCycle);
    I8051_ExecuteEach(gDisplayBudgets, n);
}

// Converts a VIA count to cycles by way of a whole-number frequency, so the result can exceed the
// count. With a clock of 2,000,000, for instance, a count of 30,000 gives 66 and then a period of
// 30,303.
uint32_t AlvinG_ViaTimerPeriod(int count) {
    // A count of 0 runs the counter through all of its 65,536 states.
    const uint32_t n = count <= 0 ? 65536u : static_cast<uint32_t>(count);
    const uint32_t frequency = ALVING_VIA_CLOCK / n;
    // A count larger than the clock divides to 0, which would then be divided by; the count itself
    // serves as the period.
    if (frequency == 0) return n;
    return static_cast<uint32_t>(static_cast<double>(ALVING_VIA_CLOCK) / static_cast<double>(frequency));
}

uint8_t AlvinG_ReadByte(uint16_t address) {
    if (address < 0x2000 || address >= 0x4000) return AlvinG_Memory[address];
    // The mask leaves the 1 KB block, which selects the chip, and the low address bits select its
    // register: 0x2405 is PPI 1, register 1.
    switch (address & 0xFC00) {
    case 0x2000:
        return I8255_Read(0, address & 3);
    case 0x2400:
        return I8255_Read(1, address & 3);
    case 0x2800:
        return I8255_Read(2, address & 3);
    case 0x2C00:
        if (alving_board::HasDmd()) return 0;
        // This PPI's registers are wired in reverse order: 0x2C80 is register 3 and 0x2C83
        // register 0. Bit 7 of the address separates it from the segment latch that writes reach
        // in the same block.
        if (address & 0x80) return I8255_Read(3, 3 - (address & 3));
        Log_Counted(nullptr, address, "%x: Reading from INVALID ADDRESS SPACE @ %x = %x\n", AlvinG_Cpu.PC,
                    address, 0);
        return 0;
    case 0x3800:
        return M6522_Read(1, address & 15);
    case 0x3C00:
        return M6522_Read(0, address & 15);
    default:
        Log_Counted(nullptr, address, "%x: Reading from ADDRESS SPACE @ %x = %x\n", AlvinG_Cpu.PC, address,
                    0);
        return 0;
    }
}

uint16_t AlvinG_ReadWord(uint16_t address) {
    // The short path needs both bytes in plain memory. It leaves out 0x1FFF, whose high byte lies
    // in the I/O range, and 0xFFFF, whose high byte wraps round to address 0.
    if (address < 0x1FFF || (address >= 0x4000 && address < 0xFFFF))
        return static_cast<uint16_t>(AlvinG_Memory[address] | (AlvinG_Memory[address + 1] << 8));
    const uint8_t low = AlvinG_ReadByte(address);
    return static_cast<uint16_t>(low | (AlvinG_ReadByte(static_cast<uint16_t>(address + 1)) << 8));
}

// Stores by the CPU that the page table does not take directly end up here. RAM is written, ROM is
// left unchanged, and I/O goes to the chip of its 1 KB block.
void AlvinG_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        // The fix-up of one table's ROM: its write of 3 to 0x1D84 from 0x4217 stores 0xFF.
        if (AlvinG_Settings.RamFixUp && address == 0x1D84 && value == 3 && AlvinG_Cpu.PC == 0x4217)
            value = 0xFF;
        AlvinG_Memory[address] = value;
        return;
    }
    if (address >= 0x4000) {
        Log_Counted(nullptr, address, "%x: Writing to ROM SPACE @ %x = %x\n", AlvinG_Cpu.PC, address, value);
        return;
    }
    switch (address & 0xFC00) {
    case 0x2000:
        I8255_Write(0, address & 3, value);
        break;
    case 0x2400:
        I8255_Write(1, address & 3, value);
        break;
    case 0x2800:
        I8255_Write(2, address & 3, value);
        break;
    case 0x2C00:
        // The block has three uses: a command for the dot matrix board, or on the alphanumeric
        // board PPI 3 when address bit 7 is set and segment latch 3 when it is clear.
        if (alving_board::HasDmd())
            AlvinGDmd_SendCommand(value);
        else if (address & 0x80)
            I8255_Write(3, 3 - (address & 3), value);
        else
            alving_board::OrLatch(3, value);
        break;
    case 0x3800:
        M6522_Write(1, address & 15, value);
        break;
    case 0x3C00:
        M6522_Write(0, address & 15, value);
        break;
    default:
        Log_Counted(nullptr, address, "%x: Writing to ADDRESS SPACE @ %x = %x\n", AlvinG_Cpu.PC, address,
                    value);
        break;
    }
}

// The low byte goes first, and both pass through AlvinG_WriteByte so that I/O, ROM protection and
// the RAM fix-up apply to each. The second address wraps from 0xFFFF to 0.
void AlvinG_WriteWord(uint16_t address, uint16_t value) {
    AlvinG_WriteByte(address, static_cast<uint8_t>(value));
    AlvinG_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

// The ROM images are checked before any hook is set, so a return of 0 leaves the emulator's step
// and handlers untouched.
int AlvinG_Init() {
    using namespace alving_board;
    if (!Board_CheckRomImage(&AlvinG_MainRom, ALVING_MAIN_ROM_SIZE, "Alvin G main")) return 0;
    if (HasDmd()) {
        static const char* const kPieces[3] = {"Alvin G display piece 1", "Alvin G display piece 2",
                                               "Alvin G display piece 3"};
        for (int i = 0; i < 3; ++i)
            if (!Board_CheckRomImage(&AlvinG_DisplayPieces[i], AlvinG_Settings.PieceSize[i], kPieces[i]))
                return 0;
    }
    EmuHW.Get_Cpu_PC = AlvinG_Get_Cpu_PC;
    EmuHW.Step = HasDmd() ? AlvinG_StepWithDmd : AlvinG_Step;
    InstallMemory();
    InitVias();
    InitPpis();
    // RAM is cleared here and not in AlvinG_Reset, so its contents outlive a reset, as
    // non-volatile memory must.
    std::memset(AlvinG_Memory, 0, 0x2000);
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    // The 65C02 core's cycle table already holds the chip's counts of the opcodes it adds.
    DebugTrace("65C02 Core Initialized\n");
    DebugTrace("Alvin G & Company Hardware Emulation Initialized\n");
    return 1;
}

// The block is cleared before the hooks, so what they set in it stays. The ROM is copied in before
// GameInit, so a change that hook makes to memory is not overwritten.
void AlvinG_Reset() {
    using namespace alving_board;
    std::memset(&AlvinG_Block, 0, sizeof(AlvinG_Block));
    // After the clearing, 0 would mean that column 0 is selected; -1 means none.
    AlvinG_Block.DisplayColumn = -1;
    // The VIAs and PPIs share the CPU's reset line.
    M6522Chips[0] = M6522Chips[1] = M6522State{};
    if (AlvinG_MainRom.Data && AlvinG_MainRom.Size >= ALVING_MAIN_ROM_SIZE)
        std::memcpy(AlvinG_Memory + 0x2000, AlvinG_MainRom.Data + 0x2000, 0x10000 - 0x2000);
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    // The fresh context also loses its page table and handlers, so they are installed again. The
    // reset vector is then read from the ROM copied above.
    AlvinG_Cpu = M6502Context{};
    InstallMemory();
    AlvinG_Cpu.PC = AlvinG_ReadWord(M6502_VECTOR_RESET);
    // 0x36 has the interrupt disable bit set and decimal mode clear, so IRQs are held off until
    // the program enables them.
    AlvinG_Cpu.P = 0x36;
    AlvinG_Cpu.S = 0xFF;
    const uint32_t framePeriod = HasDmd() ? kFramePeriod : kStepPeriodAlpha;
    // Each periodic record first falls due one period from time 0. The four VIA records stay
    // inactive until the program loads a timer.
    Start(kFrame, framePeriod, true, framePeriod);
    Start(kNmi, kNmiPeriod, true, kNmiPeriod);
    Start(kIrq, kIrqPeriod, true, kIrqPeriod);
    RecomputeNext();
}

void AlvinG_Step() {
    alving_board::Run<false>();
}

void AlvinG_StepWithDmd() {
    alving_board::Run<true>();
}

int AlvinG_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return AlvinG_Cpu.PC;
    // Gives the 8051's position as far as it has been run; budgets still queued are not counted.
    if (cpu == 1) return static_cast<int>(I8051_GetReg(0));
    return Board_IllegalCpuNumber(cpu);
}

void AlvinG_AlphaReset() {
    AlvinG_Block.DisplayColumn = -1;
    AlvinG_Block.ShiftRegister = 0;
    std::memset(AlvinG_Block.Latch, 0, sizeof(AlvinG_Block.Latch));
}

// Publishes one scan: latches 1 and 0 form the first 16-bit segment word, 3 and 2 the second, so
// 0x12 in latch 1 and 0x34 in latch 0 give 0x1234. The latches are emptied because OrLatch can
// only add segments.
void AlvinG_AlphaFrame() {
    AlvinGBoardBlock& b = AlvinG_Block;
    for (int c = 0; c < EMU_ALPHA_POSITIONS; ++c) {
        EMUIO.AlphaSegments[c][0] = static_cast<uint16_t>((b.Latch[1][c] << 8) | b.Latch[0][c]);
        EMUIO.AlphaSegments[c][1] = static_cast<uint16_t>((b.Latch[3][c] << 8) | b.Latch[2][c]);
        for (auto& latch : b.Latch) latch[c] = 0;
    }
}

int AlvinG_SoundInit() {
    DebugTrace("ALVG Sound Simulator Initialized\n");
    return 1;
}

void AlvinG_SoundReset() {
    AlvinG_Block.SoundLatch = 0;
    Board_ResetSoundLayer();
}

void AlvinG_PlaySoundCommand(int command) {
    AlvinG_CatchUpDisplay();
    // Tested before the filter, so command 0 silences the channels whatever the filter does, while
    // a 0 returned by the filter goes on as an ordinary command.
    if (command == 0) {
        Emu_ResetSoundChannels();
        return;
    }
    // The filter may replace the command, or swallow it by returning a negative number.
    if (EmuHW.FilterSoundCommand) command = EmuHW.FilterSoundCommand(command);
    if (command < 0) return;
    const int root = Emu_GetRootCommand(command);
    if (root < 0) return;
    // Without a command table the special value is passed on. With one, a command that has no
    // channel of its own (-1) plays on channel 1.
    int channel = EMU_NO_COMMAND_TABLE;
    if (Emu_SoundCommands) {
        channel = Emu_GetCommandChannel(root);
        if (channel == -1) channel = 1;
    }
    Emu_PlaySoundCmd(root, channel, 31);
}

void AlvinG_SetStartButton(int mode, int ms) {
    switch (mode) {
    case 0:
        Emu_SetSwitch(9, 0);
        break;
    case 1:
        Emu_SetSwitch(9, 1);
        break;
    case 2:
        Emu_PulseSwitch(9, ms);
        break;
    default:
        break;
    }
}

// Any state other than 1 opens the switch, and buttons other than 1 and 3 are ignored.
void AlvinG_SetButtonSwitch(int button, int state) {
    if (button == 1)
        Emu_SetSwitch(7, state == 1);
    else if (button == 3)
        Emu_SetSwitch(8, state == 1);
}

void AlvinG_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int) {
    using alving_board::gButtonLatch;
    // Acts on changes only. Called repeatedly with an idle button, it leaves the switch alone, so
    // a start button held through AlvinG_SetStartButton, which uses the same switch 9, is not
    // released.
    auto follow = [](uint32_t& latch, int state, int logical) {
        const int edge = Board_ButtonEdge(latch, state);
        if (edge) Emu_SetSwitch(logical, edge > 0 ? 1 : 0);
    };
    auto followBit = [](uint32_t& latch, int state, int bit) {
        const int edge = Board_ButtonEdge(latch, state);
        if (edge) Board_SetSystemSwitchBit(bit, edge > 0);
    };
    follow(gButtonLatch[0], b1, 9);
    Board_SetSystemSwitchBit(1, b2 != 0);
    followBit(gButtonLatch[2], b3, 1);
    follow(gButtonLatch[3], b4, 16);
    follow(gButtonLatch[4], b5, 15);
    followBit(gButtonLatch[5], b6, 0);
}

void AlvinG_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    // The flippers work while the game's enable solenoid is on: number 27 through the map, or
    // without a map the raw bit 26, which is byte 3, mask 0x04.
    const bool enabled =
        EmuHW.SolenoidMap ? Emu_GetSolenoid(27) != 0 : (EMUIO.Solenoids[26 / 8] & (1u << (26 % 8))) != 0;
    Board_FilterFlippers(enabled, alving_board::gFlipperOffCount, 10, left, right, extra1, extra2);
}

// Hands out a pointer to the live 8 KB of RAM, not a copy, so what the caller writes there takes
// effect at once. Either argument may be null.
void AlvinG_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = AlvinG_Memory;
    if (size) *size = 0x2000;
}

// ---- Score helpers ----

namespace alving_board {

// Two decimal digits per byte, highest first: 0x12 then 0x34 gives 12 * 100 + 34 = 1234.
uint64_t ReadBcd(uint16_t address) {
    uint64_t value = 0;
    for (int i = 0; i < Board_ScoreByteCount(); ++i)
        value = value * 100 +
                static_cast<uint64_t>(Emu_BcdToInt(AlvinG_ReadByte(static_cast<uint16_t>(address + i))));
    return value;
}

} // namespace alving_board

void AlvinG_WriteBcd(uint16_t address, uint64_t score) {
    const int n = Board_ScoreByteCount();
    // A score that would run past the end of memory is refused whole: 4 bytes at 0xFFFE would
    // reach 0x10002.
    if (address + n > 0x10000) return;
    RomAdapter_WriteBcd(AlvinG_Memory + address, n, score);
}

// The four scores lie back to back, so with 4-byte scores player 2 (index 1) starts at address +
// 4.
void AlvinG_ReadPlayerScores(uint16_t address) {
    const int n = Board_ScoreByteCount();
    for (int p = 0; p < 4; ++p)
        EMUIO.PlayerScores[p].Set(alving_board::ReadBcd(static_cast<uint16_t>(address + n * p)));
}

void AlvinG_WritePlayerScores(uint16_t address) {
    const int n = Board_ScoreByteCount();
    for (int p = 0; p < 4; ++p)
        AlvinG_WriteBcd(static_cast<uint16_t>(address + n * p), EMUIO.PlayerScores[p].Value());
}

void AlvinG_ReadHighScores(uint16_t address) {
    const int n = Board_ScoreByteCount();
    // The scores follow one another from the given address, but the initials sit at a fixed place,
    // three letters each from 0x1F00: entry 2 has its own at 0x1F06.
    for (int k = 0; k < 5; ++k) {
        Board_HighScoreEntry(k).Set(alving_board::ReadBcd(static_cast<uint16_t>(address + n * k)));
        RomAdapter_CopyInitials(Board_HighScoreInitials(k), AlvinG_Memory + 0x1F00 + 3 * k);
    }
}

void AlvinG_WriteHighScores(uint16_t address) {
    const int n = Board_ScoreByteCount();
    for (int k = 0; k < 5; ++k) {
        AlvinG_WriteBcd(static_cast<uint16_t>(address + n * k), Board_HighScoreEntry(k).Value());
        std::memcpy(AlvinG_Memory + 0x1F00 + 3 * k, Board_HighScoreInitials(k), 3);
    }
}

// ---- State image ----

namespace alving_board {

// Fields are written one at a time, 24 bytes a record, so the image does not depend on struct
// padding. ReadTimers must follow the same order.
void WriteTimers(BoardStateWriter& w, const AlvinGBoardBlock& b) {
    Board_WriteU64(w, b.CycleTime, false);
    Board_WriteU64(w, b.NextDeadline, false);
    for (const AlvinGTimer& t : b.Timers) {
        Board_WriteU64(w, t.Deadline, false);
        w.U32(t.Period);
        w.U8(t.Number);
        w.U8(t.Repeat);
        w.U8(t.Active);
        w.U8(t.Reserved0);
        w.U32(t.Callback ? 1 : 0);
        w.U32(t.Reserved1);
    }
}

void ReadTimers(BoardStateReader& r, AlvinGBoardBlock& b, bool other) {
    b.CycleTime = Board_ReadU64(r, other);
    b.NextDeadline = Board_ReadU64(r, other);
    for (AlvinGTimer& t : b.Timers) {
        t.Deadline = Board_ReadU64(r, other);
        t.Period = r.U32();
        t.Number = r.U8();
        t.Repeat = r.U8();
        t.Active = r.U8();
        t.Reserved0 = r.U8();
        // Any non-zero value counts as set, and is brought back to the 1 that Start writes.
        t.Callback = r.U32() ? 1 : 0;
        t.Reserved1 = r.U32();
    }
}

void WriteBlock(BoardStateWriter& w, const AlvinGBoardBlock& b) {
    w.U16(b.LampStrobe);
    w.U16(b.SwitchStrobe);
    // Copies every byte from LampData up to DisplayColumn by offset. Moving or adding a field in
    // that span, or between Latch and SoundLatch below, changes the image, and ReadBlock has to
    // match.
    w.Bytes(&b.LampData, offsetof(AlvinGBoardBlock, DisplayColumn) - offsetof(AlvinGBoardBlock, LampData));
    w.U32(static_cast<uint32_t>(b.DisplayColumn));
    w.U32(b.ShiftRegister);
    w.Bytes(b.Latch, offsetof(AlvinGBoardBlock, SoundLatch) - offsetof(AlvinGBoardBlock, Latch));
    w.U32(b.SoundLatch);
    WriteTimers(w, b);
}

void ReadBlock(BoardStateReader& r, AlvinGBoardBlock& b, bool other) {
    b.LampStrobe = r.U16();
    b.SwitchStrobe = r.U16();
    r.Bytes(&b.LampData, offsetof(AlvinGBoardBlock, DisplayColumn) - offsetof(AlvinGBoardBlock, LampData));
    b.DisplayColumn = static_cast<int32_t>(r.U32());
    b.ShiftRegister = r.U32();
    r.Bytes(b.Latch, offsetof(AlvinGBoardBlock, SoundLatch) - offsetof(AlvinGBoardBlock, Latch));
    b.SoundLatch = r.U32();
    ReadTimers(r, b, other);
}

// Stores a 32-bit value of the older block into four bytes of the current one as the older
// program placed it there (lowest byte first).
void PutBytes(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 496-byte block of state versions up to 9, field by field into the current layout.
void ReadLegacyBlock(BoardStateReader& r, AlvinGBoardBlock& b, bool other) {
    // Some 32-bit values of the old block cover several smaller fields of the current one, so they
    // are placed by byte offset rather than by name.
    uint8_t* raw = reinterpret_cast<uint8_t*>(&b);
    b.LampStrobe = r.U16();
    b.LampData = r.U8();
    // The old block kept eight strobe bits, so columns 8 to 11 start out unselected.
    b.SwitchStrobe = r.U8();
    b.LastVia1PortA = r.U8();
    b.Reserved0[0] = r.U8();
    b.Reserved0[1] = r.U8();
    // The fields so far take 7 bytes; one byte of padding brings the next 32-bit value to offset
    // 8.
    r.Skip(1);
    PutBytes(raw + offsetof(AlvinGBoardBlock, Cycles), r.U32());
    b.DisplayColumn = static_cast<int32_t>(r.U32());
    b.ShiftRegister = r.U32();
    r.Bytes(b.Latch, sizeof(b.Latch));
    PutBytes(raw + offsetof(AlvinGBoardBlock, FrameTick), r.U32());
    PutBytes(raw + offsetof(AlvinGBoardBlock, FrameTick) + 4, r.U32());
    b.SoundLatch = r.U32();
    ReadTimers(r, b, other);
}

bool TimersValid(const AlvinGBoardBlock& b) {
    for (int i = 0; i < ALVING_TIMERS; ++i) {
        const AlvinGTimer& t = b.Timers[i];
        // A repeating record with period 0 would stay due forever, and a number that differs from
        // its position shows that the bytes are not this board's timers.
        if (t.Active && (t.Period == 0 || t.Number != i)) return false;
    }
    // The step ends on the frame record: a state without it would never end a step.
    return b.Timers[kFrame].Active && b.Timers[kFrame].Repeat && b.Timers[kFrame].Callback &&
           b.FrameTick < 32;
}

constexpr size_t kDisplaySize = I8051_STATE_SIZE + I8051_TX_STATE_SIZE + sizeof(AlvinGDmdBlock);

} // namespace alving_board

// Writes the pieces in the order AlvinG_LoadState reads them, the last two just for the dot matrix
// board. Run empties the display queue at the end of a step, so a state taken between steps has no
// budgets waiting, and the image holds none.
int AlvinG_SaveState(FILE* file) {
    using namespace alving_board;
    if (!file) return 0;
    uint8_t cpu[M6502_STATE_SIZE], vias[M6522_STATE_SIZE], ppis[I8255_STATE_SIZE],
        block[sizeof(AlvinGBoardBlock)];
    M6502_SaveState(AlvinG_Cpu, cpu);
    M6522_SaveState(vias);
    I8255_SaveState(ppis);
    BoardStateWriter w(block, sizeof(block), false);
    WriteBlock(w, AlvinG_Block);
    if (!w.Ok()) return 0;
    uint8_t display51[I8051_STATE_SIZE + I8051_TX_STATE_SIZE];
    I8051_SaveState(display51);
    const BoardStatePiece pieces[] = {{AlvinG_Memory, sizeof(AlvinG_Memory)},
                                      {cpu, sizeof(cpu)},
                                      {vias, sizeof(vias)},
                                      {ppis, sizeof(ppis)},
                                      {block, sizeof(block)},
                                      {display51, sizeof(display51)},
                                      {&AlvinGDmd_Block, sizeof(AlvinGDmd_Block)}};
    return Board_WritePieces(file, pieces, HasDmd() ? 7 : 5);
}

int AlvinG_LoadState(EmuStateCursor* cursor, int version) {
    using namespace alving_board;
    if (!cursor) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    const size_t blockSize = version >= 10 ? sizeof(AlvinGBoardBlock) : ALVING_LEGACY_BLOCK_SIZE;
    const size_t mainSize =
        sizeof(AlvinG_Memory) + M6502_STATE_SIZE + M6522_STATE_SIZE + I8255_STATE_SIZE + blockSize;
    // The full length is checked first, display part included, so the pointer arithmetic below
    // stays inside the image.
    if (cursor->Remaining() < mainSize + (HasDmd() ? kDisplaySize : 0)) return 0;
    // Each piece is read into a copy first; nothing is taken from an image that is refused.
    const uint8_t* p = cursor->Pos + sizeof(AlvinG_Memory);
    // Starts from the live context, so whatever M6502_LoadState does not fill keeps its present
    // value.
    M6502Context cpu = AlvinG_Cpu;
    if (!M6502_LoadState(&p, cursor->End, &cpu, other)) return 0;
    const uint8_t* vias = p;
    const uint8_t* ppis = vias + M6522_STATE_SIZE;
    const uint8_t* blockImage = ppis + I8255_STATE_SIZE;
    AlvinGBoardBlock block{};
    BoardStateReader r(blockImage, blockSize, other);
    if (version >= 10)
        ReadBlock(r, block, other);
    else
        ReadLegacyBlock(r, block, other);
    if (!r.Ok() || !TimersValid(block)) {
        DebugLog("Alvin G state refused: its timer records are not the board's");
        return 0;
    }
    p = blockImage + blockSize;
    if (HasDmd()) {
        const uint8_t* display = p;
        if (!I8051_LoadState(&display, cursor->End, other)) return 0;
        std::memcpy(&AlvinGDmd_Block, display, sizeof(AlvinGDmd_Block));
        p = display + sizeof(AlvinGDmd_Block);
        // The display block was just overwritten whole from the image, so its callbacks are set
        // again for this run of the program.
        AlvinGDmd_InstallCallbacks();
    }
    // From here on nothing can be refused: the chips, memory, CPU and block are replaced together,
    // and the cursor moves past the pieces just on this path.
    M6522_LoadState(&vias, cursor->End);
    I8255_LoadState(&ppis, cursor->End);
    std::memcpy(AlvinG_Memory, cursor->Pos, sizeof(AlvinG_Memory));
    AlvinG_Cpu = cpu;
    AlvinG_Block = block;
    cursor->Pos = p;
    // The context was replaced, so its handlers and page table are rebuilt to point at this
    // program's memory.
    InstallMemory();
    return 1;
}
