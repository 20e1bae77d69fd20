/*
 * Emulates a main board built on a 65C02 with two 6522 VIAs, optionally paired with a second 65C02
 * that drives a display board. GSys3_Init checks the ROM images and wires the memory handlers, VIA
 * callbacks and number maps; GSys3_Reset then loads the ROM and starts the CPU, so Init has to
 * come first. Each step runs CPU instructions and timer ticks until 32 ticks have passed, while
 * I/O writes turn into lamps, solenoids, segments and sound commands in EMUIO and the sound layer.
 * GSys3_Block holds the board latches that the VIA callbacks, the ticks and the state image share.
 * The board variant in EmuHW decides throughout whether the display board takes part. The rest
 * reads and writes scores, texts and buttons through the same memory image and switch matrix.
 */
#include "boards/GSys3.h"

#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/chips/M6522.h"
#include "emu/chips/M6845.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

// Two logical switch numbers in one word: the low byte is the switch of button 1, the high byte
// that of button 3. With 0x5251, button 1 works switch 0x51 (81) and button 3 switch 0x52 (82).
uint16_t GSys3_FlipperSwitches = 0;
int32_t GSys3_DmdRatio = 0;
BoardRomSlot GSys3_MainRom = {};
BoardRomSlot GSys3_DmdRom = {};

// Flat image of the main CPU's address space: RAM below 0x2000, ROM from 0x4000. Reset also copies
// ROM bytes to 0x2000-0x3FFF, but the CPU does not see them because reads there go to the I/O
// decoder.
uint8_t GSys3_Memory[0x10000];
uint8_t GSys3Dmd_Memory[0x10000];
M6502Context GSys3_Cpu;
M6502Context GSys3Dmd_Cpu;
GSys3BoardBlock GSys3_Block;
GSys3DmdBlock GSys3Dmd_Block;

namespace gsys3_board {

// The auxiliary outputs (not saved).
struct AuxOutputs {
    uint32_t A, B, C; // lamp-latch registers 1 to 3
    uint32_t D;       // VIA 0 CA2
    uint32_t E;       // VIA 1 CB2
    uint32_t Zero;
    uint32_t G; // VIA 1 port A
};
AuxOutputs gAux;

// Handed to M65C02_RunPair on each call and zeroed by reset; the state image does not carry it.
uint32_t gDmdSkip = 0;
uint32_t gFlipperOffCount = 0;
// One edge latch per service button, indexed by button number minus one, so that a held button
// acts once and not on each call.
uint32_t gButtonLatch[7] = {};

// One table serves as switch and lamp map (logical 10c + r -> matrix 8c + r + 1).
int32_t gSwitchLampMap[EMU_LAMP_MAP_SIZE];
// The way back from a zero-based matrix index to the logical number; -1 past the matrix switches.
int32_t gSwitchLampUnmap[EMU_LAMPS];
int32_t gSolenoidMap[EMU_SOLENOID_MAP_SIZE];
int32_t gSolenoidUnmap[EMU_SOLENOIDS];

// Read from EmuHW on each call, so BoardVariant must be set before GSys3_Init picks the step
// function.
bool HasDmd() {
    return EmuHW.BoardVariant >= GSYS3_FIRST_DMD_VARIANT;
}

// The memory handlers, and the RAM and the ROM (for reading: writes to it are logged) in the CPU's
// page table; the I/O at 0x2000-0x3FFF stays with the handlers.
void InstallMemory() {
    // The handlers and the page table live inside the CPU context, so this has to run again
    // whenever GSys3_Cpu is overwritten as a whole, as reset and state loading do.
    Board_InstallMemory(GSys3_Cpu, GSys3_ReadByte, GSys3_ReadWord, GSys3_WriteByte, GSys3_WriteWord);
    EmuPages_Clear(&GSys3_Cpu.Pages);
    EmuPages_MapRam(&GSys3_Cpu.Pages, 0x0000, 0x2000, GSys3_Memory);
    EmuPages_MapRead(&GSys3_Cpu.Pages, 0x4000, 0xC000, GSys3_Memory + 0x4000);
}

// Fills the four number maps and points EmuHW at them. Switches and lamps share one pair because
// both use the same 8-row matrix numbering.
void BuildMaps() {
    for (int n = 0; n < EMU_LAMP_MAP_SIZE; ++n) {
        const int c = n / 10, r = n % 10;
        // Logical 47 is column 4, row 7 and gives 8 * 4 + 7 + 1 = 40, a one-based position.
        // Logical 48 would be row 8, which does not exist, so it maps to -1. The unmap table turns
        // index 39 back into 10 * 4 + 7 = 47.
        gSwitchLampMap[n] = (c < 12 && r < 8) ? 8 * c + r + 1 : -1;
    }
    for (int i = 0; i < EMU_LAMPS; ++i)
        gSwitchLampUnmap[i] = i < EMU_MATRIX_SWITCHES ? 10 * (i / 8) + i % 8 : -1;
    for (int n = 0; n < EMU_SOLENOID_MAP_SIZE; ++n) gSolenoidMap[n] = n + 1;
    for (int i = 0; i < EMU_SOLENOIDS; ++i) gSolenoidUnmap[i] = i;
    EmuHW.SwitchMap = gSwitchLampMap;
    EmuHW.LampMap = gSwitchLampMap;
    EmuHW.SwitchUnmap = gSwitchLampUnmap;
    EmuHW.LampUnmap = gSwitchLampUnmap;
    EmuHW.SolenoidMap = gSolenoidMap;
    EmuHW.SolenoidUnmap = gSolenoidUnmap;
}

// Packs the auxiliary outputs into one word for the table's hook: G in bits 1 to 8, then E, D, A,
// B and C in bits 10 to 14. A = 1 with G = 0x80 gives 0x1000 | 0x100 = 0x1100. The hook runs on
// each write that gets here, even when the value is unchanged.
void AuxChanged() {
    if (!EmuHW.AuxOutputHook) return;
    const uint32_t packed =
        (gAux.C << 14) | (gAux.B << 13) | (gAux.A << 12) | (gAux.D << 11) | (gAux.E << 10) | (gAux.G << 1);
    EmuHW.AuxOutputHook(static_cast<int>(packed));
}

// ---- Interrupt lines of the main CPU ----

void LowerIrq(M6502Context& c) {
    c.IrqLine = 0;
    // Pending is rebuilt from the NMI line, so dropping the IRQ does not lose an NMI that is still
    // waiting.
    c.Pending = static_cast<uint8_t>(c.NmiLine ? M6502_PENDING_INT : 0);
}

void RaiseIrq(M6502Context& c) {
    if (c.IrqLine) return;
    c.IrqLine = 1;
    c.Pending |= M6502_PENDING_INT | M6502_PENDING_HELD;
}

// Sets no HELD flag, unlike the IRQ. While NmiLine is still up a further call does nothing, so
// ticks do not pile up NMIs.
void RaiseNmi(M6502Context& c) {
    if (c.NmiLine) return;
    c.NmiLine = 1;
    c.Pending |= M6502_PENDING_INT;
}

// Both VIAs share the one IRQ line of the CPU, so the line drops only when neither asks for it. If
// both are up and VIA 0 releases, Via1Irq is still 1 and the line stays; the release by VIA 1 then
// lowers it.
void ViaIrq(int chip, int level) {
    uint8_t& mine = chip == 0 ? GSys3_Block.Via0Irq : GSys3_Block.Via1Irq;
    const uint8_t other = chip == 0 ? GSys3_Block.Via1Irq : GSys3_Block.Via0Irq;
    const bool rising = level && !mine;
    mine = level ? 1 : 0;
    if (rising)
        RaiseIrq(GSys3_Cpu);
    else if (!level && !other)
        LowerIrq(GSys3_Cpu);
}

// ---- VIA connections ----

uint8_t ReadSwitchReturn() {
    // The lowest strobed column of the twelve answers, active low: a closed switch reads as 0.
    // With Strobe 0x0008 and Switches[3] = 0x05 the result is 0xFA. Without a strobed column the
    // lines read 0xFF, all open.
    const int column = Board_LowestSetBit(GSys3_Block.Strobe & 0x0FFF);
    return column < 0 ? 0xFF : static_cast<uint8_t>(~EMUIO.Switches[column]);
}

// Uses the per-step copies of the system switches, not the live ones, so the port agrees with the
// CA1 level taken at the same sampling. Without the display board, copy 1 lands on bit 4 and copy
// 2 on bit 3; with it, copy 0 takes bit 3 and two display control values join from bit 5 and bit
// 7.
uint8_t ReadVia0PortA() {
    const GSys3BoardBlock& b = GSys3_Block;
    if (!HasDmd()) return static_cast<uint8_t>((b.SystemCopy[1] << 4) | (b.SystemCopy[2] << 3));
    return static_cast<uint8_t>((b.SystemCopy[0] << 3) | (b.SystemCopy[1] << 4) |
                                (GSys3Dmd_Block.Control5 << 5) | (GSys3Dmd_Block.Control6 << 7));
}

// Bit 1 is the clock of the column shift register, and bits 0 and 2 together load it. Writing 0x07
// after a low clock selects column 0; 0x00 and then 0x02 move the strobe on to column 1.
void WriteStrobe(uint8_t v) {
    GSys3BoardBlock& b = GSys3_Block;
    if ((v & 0x02) && b.ClockLevel == 0) {
        b.Strobe = (v & 0x05) == 0x05 ? 1 : static_cast<uint16_t>(b.Strobe << 1);
        // A newly clocked column takes the lamp data as it stands, which clears its old lamps.
        // Writes without a clock edge only add lamps, so data that changes while a column stays
        // selected accumulates.
        for (int i = 0; i < 16; ++i)
            if (b.Strobe & (1u << i)) EMUIO.Lamps[i] = b.LampData;
    } else {
        for (int i = 0; i < 16; ++i)
            if (b.Strobe & (1u << i)) EMUIO.Lamps[i] |= b.LampData;
    }
    if (!HasDmd()) {
        b.DisplayEnable = static_cast<uint8_t>(v >> 7);
        // Acts on each write with bits 7 and 6 set, without an edge test: 0xE0 returns to column
        // 0, 0xC0 moves to the next one.
        if ((v & 0xC0) == 0xC0) b.DisplayColumn = (v & 0x20) ? 0 : static_cast<uint8_t>(b.DisplayColumn + 1);
    }
    // Stored last because the edge test above needs the level of the previous write.
    b.ClockLevel = (v >> 1) & 1;
}

void WriteAuxD(uint8_t level) {
    gAux.D = level & 1;
    AuxChanged();
}

void WriteAuxE(uint8_t level) {
    gAux.E = level & 1;
    AuxChanged();
}

void WriteAuxG(uint8_t value) {
    gAux.G = value;
    AuxChanged();
}

void WriteHealthLed(uint8_t level) {
    Board_SetHealthLed(level);
}

// The sound board's byte: the command is its complement.
void WriteSound(uint8_t byte) {
    // 0xFF is the complement of command 0. SoundIdle lets that command through once; while it is
    // set, further 0xFF bytes are dropped.
    if (byte == 0xFF) {
        if (GSys3_Block.SoundIdle) return;
        GSys3_Block.SoundIdle = 1;
        Board_PlaySoundCommand(0);
        return;
    }
    // The complement would be 255: the channels are reset and the table's filter is told 255, but
    // no command is played.
    if (byte == 0x00) {
        Emu_ResetSoundChannels();
        if (EmuHW.FilterSoundCommand) EmuHW.FilterSoundCommand(255);
        return;
    }
    // Byte 0xF0, for example, plays command 0x0F (15).
    Board_PlaySoundCommand(static_cast<uint8_t>(~byte));
}

void NoTimer(int, int, int) {}

void ShiftRegister(int) {
    RaiseNmi(GSys3_Cpu);
    Log_Counted(nullptr, 0, "I never get called\n");
}

// The handler table belongs to the VIA module and not to this board, so it is emptied before the
// slots this board uses are filled.
void InitVias() {
    M6522_ClearHandlers();
    M6522Handlers* h = M6522HandlerTable;
    h[0].PortBIn = ReadSwitchReturn;
    h[0].PortAIn = ReadVia0PortA;
    h[0].PortAOut = WriteStrobe;
    h[0].CA2Out = WriteAuxD;
    h[0].Irq = ViaIrq;
    h[0].ShiftRegister = ShiftRegister;
    h[1].PortBOut = WriteSound;
    h[1].PortAOut = WriteAuxG;
    h[1].CA2Out = WriteHealthLed;
    h[1].CB2Out = WriteAuxE;
    h[1].Irq = ViaIrq;
    for (int chip = 0; chip < 2; ++chip) {
        h[chip].Timer = NoTimer;
        h[chip].NotifyAlways = 0;
    }
    DebugTrace("6522 VIA Initialized\n");
}

// ---- I/O groups of 0x2000-0x3FFF ----

void WriteSegmentLatch(int reg, uint8_t value) {
    // Registers 0 to 3 feed latches C, D, A and B in that order. Segments are ORed in, so several
    // writes to one column within a frame add up until GSys3_AlphaFrame clears them. Writes with
    // the display off or from column 20 on are dropped.
    GSys3BoardBlock& b = GSys3_Block;
    if (!b.DisplayEnable || b.DisplayColumn >= 20) return;
    static constexpr int kLatchOfRegister[4] = {GSYS3_C, GSYS3_D, GSYS3_A, GSYS3_B};
    if (reg < 4) b.Latch[kLatchOfRegister[reg]][b.DisplayColumn] |= value;
}

void WriteU9A(int reg, uint8_t value) {
    if (reg == 0) {
        // The byte must be in the latch before the interrupt is raised, so that the display CPU
        // finds the new command when it answers.
        GSys3Dmd_Block.CommandLatch = value;
        GSys3Dmd_RaiseIrq();
    } else if (reg == 1) {
        GSys3Dmd_Reset();
    } else {
        Log_Counted(stdout, uint32_t(reg), "DMD U9A W @ Address: %04x = %02x\n", reg, value);
    }
}

void WriteLampAux(int reg, uint8_t value) {
    switch (reg) {
    case 0:
        // The new data reaches EMUIO.Lamps only with the next WriteStrobe. Writing this register
        // also drops the outputs latched by registers 1 to 3.
        GSys3_Block.LampData = value;
        gAux.A = gAux.B = gAux.C = 0;
        break;
    case 1:
        gAux.A = value & 1;
        break;
    case 2:
        gAux.B = value & 1;
        break;
    case 3:
        gAux.C = value & 1;
        break;
    default:
        // Other registers change nothing, so they leave without calling the hook.
        return;
    }
    AuxChanged();
}

// Only address bits 4 to 7 pick the group, so the I/O map repeats every 0x100 bytes through
// 0x2000-0x3FFF. Address 0x2015 is group 1, register 5 of VIA 1, and so is 0x2115.
uint8_t ReadIo(uint16_t a) {
    switch ((a >> 4) & 0x0F) {
    case 0:
        return M6522_Read(0, a & 15);
    case 1:
        return M6522_Read(1, a & 15);
    case 2:
        Log_Counted(stdout, a, "%x: Reading from U9A SPACE @ %x = %x\n", Emu_GetCpuPC(0), a & 31, 0);
        return 0;
    case 3:
        Log_Counted(stdout, a, "%x: Reading from SOLENOIDS ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0), a,
                    0xFF);
        return 0xFF;
    case 4:
        Log_Counted(stdout, a, "%x: Reading from LAMP & A1P6 AUX ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0),
                    a, 0xFF);
        return 0xFF;
    case 5:
    case 6:
    case 7:
        return 0;
    default:
        Log_Counted(stdout, a, "%x: Reading from ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0), a, 0xFF);
        return 0xFF;
    }
}

void WriteIo(uint16_t a, uint8_t value) {
    switch ((a >> 4) & 0x0F) {
    case 0:
        M6522_Write(0, a & 15, value);
        break;
    case 1:
        M6522_Write(1, a & 15, value);
        break;
    case 2:
        if (HasDmd())
            WriteU9A(a & 31, value);
        else
            WriteSegmentLatch(a & 31, value);
        break;
    case 3:
        // The four low registers each hold eight solenoids. Address 0x2032 writes Solenoids[2],
        // and 0x203A does the same because bit 3 is not decoded.
        if ((a & 7) < 4)
            EMUIO.Solenoids[a & 3] = value;
        else
            Log_Counted(stdout, a, "%x: Writing to U9B SPACE @ %x = %x\n", Emu_GetCpuPC(0), a, value);
        break;
    case 4:
        WriteLampAux(a & 31, value);
        break;
    case 5:
    case 6:
    case 7:
        break;
    default:
        Log_Counted(stdout, a, "%x: Writing to ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0), a, value);
        break;
    }
}

// ---- Ticks ----

// System switches 0..2 are taken once per step; VIA 0's CA1 follows copy 0 (copy 2 with the
// display board) with the edge its PCR selects.
void SampleSystemSwitches() {
    GSys3BoardBlock& b = GSys3_Block;
    for (int i = 0; i < 3; ++i) b.SystemCopy[i] = (EMUIO.SystemSwitches[0] >> i) & 1;
    const uint8_t level = HasDmd() ? b.SystemCopy[2] : b.SystemCopy[0];
    M6522State& via = M6522Chips[0];
    // PCR bit 0 picks the CA1 edge: 1 for rising, 0 for falling.
    const bool positive = (via.PCR & 1) != 0;
    const bool edge = positive ? (via.CA1 == 0 && level == 1) : (via.CA1 == 1 && level == 0);
    // The new level is stored even without an edge, because the next sampling compares against it.
    via.CA1 = level;
    if (edge) {
        // The flag goes in before M6522_UpdateIrq, which works out the interrupt line from the
        // chip's registers.
        via.IFR |= M6522_INT_CA1;
        M6522_UpdateIrq(0);
    }
}

// One tick; true when it ends the step.
bool Tick(bool withDmd) {
    // TickCounter runs from 0 to 63 and its multiples pace the board. In the 32 ticks of a step,
    // VIA 0's timer 1 expires 32 times, VIA 1's timer 1 16 times and its timer 2 four times. From
    // a cleared counter the first step captures display frames at 7, 14, 21 and 28. The NMI comes
    // on each tick only without the display board.
    GSys3BoardBlock& b = GSys3_Block;
    b.TickCounter = static_cast<uint8_t>((b.TickCounter + 1) % 64);
    // The next tick counts from zero; cycles run past the limit are not carried over.
    GSys3_Cpu.CycleTotal = 0;
    if (!withDmd) RaiseNmi(GSys3_Cpu);
    M6522_Timer1Expired(0);
    if (b.TickCounter % 2 == 0) M6522_Timer1Expired(1);
    if (withDmd && b.TickCounter % 7 == 0) GSys3Dmd_CaptureFrame();
    if (b.TickCounter % 8 == 0) M6522_Timer2Expired(1);
    if (b.TickCounter % 32 == 0) {
        SampleSystemSwitches();
        return true;
    }
    return false;
}

void ClearVolumeWatch() {
    std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
}

// The switch's logical state turned round, as a coin-door toggle does it.
void InvertSwitch(int logical) {
    // A switch without a place in the matrix is simply set instead of turned round. The logical
    // number must itself be a valid index of the map.
    if (!EmuHW.SwitchMap || EmuHW.SwitchMap[logical] < 1 || EmuHW.SwitchMap[logical] > EMU_MATRIX_SWITCHES) {
        Emu_SetSwitch(logical, 1);
        return;
    }
    Emu_SetSwitch(logical, Emu_GetSwitch(logical) ? 0 : 1);
}

// ---- State image ----

void WriteBlock(BoardStateWriter& w, const GSys3BoardBlock& b) {
    // Goes field by field so that the wider fields can be stored in either byte order. ReadBlock
    // must keep exactly this order.
    w.U32(b.LastCycles);
    w.U32(b.CycleByte);
    w.U8(b.TickCounter);
    w.U8(b.Reserved0);
    w.U16(b.Strobe);
    // Copies the run from LampData up to SoundIdle as raw bytes, unswapped; a multi-byte field
    // placed in that run would break images of the other byte order.
    w.Bytes(&b.LampData, offsetof(GSys3BoardBlock, SoundIdle) - offsetof(GSys3BoardBlock, LampData));
    w.U32(b.SoundIdle);
}

void ReadBlock(BoardStateReader& r, GSys3BoardBlock& b) {
    b.LastCycles = r.U32();
    b.CycleByte = r.U32();
    b.TickCounter = r.U8();
    b.Reserved0 = r.U8();
    b.Strobe = r.U16();
    r.Bytes(&b.LampData, offsetof(GSys3BoardBlock, SoundIdle) - offsetof(GSys3BoardBlock, LampData));
    b.SoundIdle = r.U32();
}

// The total of the eight pieces that GSys3_SaveState writes. GSys3_LoadState checks it once and
// then steps through the pieces, so a piece added there must be counted here.
constexpr size_t kSectionSize = 2 * 0x10000 + 2 * M6502_STATE_SIZE + M6522_STATE_SIZE +
                                sizeof(GSys3BoardBlock) + sizeof(GSys3DmdBlock) + M6845_STATE_SIZE;

} // namespace gsys3_board

// ---------------------------------------------------------------------------------------------

uint8_t GSys3_ReadByte(uint16_t address) {
    if (address < 0x2000 || address >= 0x4000) return GSys3_Memory[address];
    return gsys3_board::ReadIo(address);
}

uint16_t GSys3_ReadWord(uint16_t address) {
    // Both bytes in RAM or ROM: straight from the image (vectors and absolute operands).
    if (address < 0x1FFF || (address >= 0x4000 && address < 0xFFFF))
        return static_cast<uint16_t>(GSys3_Memory[address] | (GSys3_Memory[address + 1] << 8));
    // Reached for 0x1FFF, for the I/O range and for 0xFFFF, whose second byte wraps to 0x0000. The
    // low byte is read first, since reading a VIA register can change the chip's state.
    const uint8_t low = GSys3_ReadByte(address);
    return static_cast<uint16_t>(low | (GSys3_ReadByte(static_cast<uint16_t>(address + 1)) << 8));
}

void GSys3_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        GSys3_Memory[address] = value;
        return;
    }
    if (address < 0x4000) {
        gsys3_board::WriteIo(address, value);
        return;
    }
    Log_Counted(stdout, address, "%x: Writing to ROM SPACE @ %x = %x\n", Emu_GetCpuPC(0), address, value);
}

// Low byte first, each through the byte handler, so a word that straddles 0x1FFF and 0x2000 goes
// half to RAM and half to a VIA.
void GSys3_WriteWord(uint16_t address, uint16_t value) {
    GSys3_WriteByte(address, static_cast<uint8_t>(value));
    GSys3_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

void GSys3_InstallMaps() {
    gsys3_board::BuildMaps();
}

int GSys3_Init() {
    using namespace gsys3_board;
    // Both images are checked before anything is installed, so a bad ROM set leaves the hooks and
    // memory as they were. BoardVariant and DmdRomSize must already be filled in.
    if (!Board_CheckRomImage(&GSys3_MainRom, GSYS3_MAIN_ROM_SIZE, "System 3 main")) return 0;
    if (HasDmd() && !Board_CheckRomImage(&GSys3_DmdRom, EmuHW.DmdRomSize, "System 3 display")) return 0;
    EmuHW.Get_Cpu_PC = GSys3_Get_Cpu_PC;
    EmuHW.Step = HasDmd() ? GSys3_StepWithDmd : GSys3_Step;
    InstallMemory();
    InitVias();
    // RAM is cleared here and not in GSys3_Reset, so its contents survive a reset of the running
    // board.
    std::memset(GSys3_Memory, 0, 0x2000);
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    // The 65C02 core's cycle table already holds the chip's counts of the opcodes it adds.
    DebugTrace("65C02 Core Initialized\n");
    GSys3_InstallMaps();
    DebugTrace("Gottlieb System 3 Hardware Emulation Initialized\n");
    return 1;
}

void GSys3_Reset() {
    using namespace gsys3_board;
    std::memset(&GSys3_Block, 0, sizeof(GSys3_Block));
    gAux = AuxOutputs{};
    // The VIAs share the CPU's reset line.
    M6522Chips[0] = M6522State{};
    M6522Chips[1] = M6522State{};
    gDmdSkip = 0;
    // The image is laid out by CPU address, so offset 0x2000 in the file lands at 0x2000 in
    // memory; RAM below it is left alone. GameInit runs after the copy, otherwise its changes to
    // the image would be overwritten.
    if (GSys3_MainRom.Data && GSys3_MainRom.Size >= GSYS3_MAIN_ROM_SIZE)
        std::memcpy(GSys3_Memory + 0x2000, GSys3_MainRom.Data + 0x2000, 0x10000 - 0x2000);
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    GSys3_Cpu = M6502Context{};
    // The assignment above wiped the handlers and the page table, so they go back before the reset
    // vector is read and the CPU runs.
    InstallMemory();
    GSys3_Cpu.PC = GSys3_ReadWord(M6502_VECTOR_RESET);
    GSys3_Cpu.P = 0x36;
    GSys3_Cpu.S = 0xFF;
}

void GSys3_Step() {
    Emu_PreStep();
    GSys3BoardBlock& b = GSys3_Block;
    for (;;) {
        // Up to the tick, or to the instruction that reaches the board.
        uint8_t cycles = 0;
        M65C02_RunUntil(GSys3_Cpu, GSYS3_TICK_CYCLES, &cycles);
        b.LastCycles = b.CycleByte = cycles;
        // The run can also stop early at a board access. Then CycleTotal is not past the limit, no
        // tick is due and the loop goes on.
        if (GSys3_Cpu.CycleTotal > GSYS3_TICK_CYCLES && gsys3_board::Tick(false)) break;
    }
    Emu_PostStep();
}

void GSys3_StepWithDmd() {
    using gsys3_board::gDmdSkip;
    Emu_PreStep();
    GSys3BoardBlock& b = GSys3_Block;
    for (;;) {
        // The two CPUs one instruction each in turn (or the display's every ratio + 1 main ones)
        // up to the tick.
        uint8_t cycles = 0;
        // gDmdSkip outlives the call, so the turn-taking between the CPUs need not start afresh
        // when a run stops early.
        M65C02_RunPair(GSys3_Cpu, GSys3Dmd_Cpu, GSYS3_TICK_CYCLES, GSys3_DmdRatio, gDmdSkip, &cycles);
        b.LastCycles = b.CycleByte = cycles;
        if (GSys3_Cpu.CycleTotal > GSYS3_TICK_CYCLES && gsys3_board::Tick(true)) break;
    }
    Emu_PostStep();
}

int GSys3_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return GSys3_Cpu.PC;
    if (cpu == 1) return GSys3Dmd_Cpu.PC;
    return Board_IllegalCpuNumber(cpu);
}

void GSys3_AlphaReset() {
    GSys3_Block.DisplayColumn = 0;
    std::memset(GSys3_Block.Latch, 0, sizeof(GSys3_Block.Latch));
}

// Joins the byte latches into 16-bit segment words: B over A for the first row, D over C for the
// second. A = 0x3F and B = 0x02 give 0x023F. The latches are cleared afterwards, so a segment the
// program stops writing goes dark in the next frame.
void GSys3_AlphaFrame() {
    GSys3BoardBlock& b = GSys3_Block;
    for (int c = 0; c < EMU_ALPHA_POSITIONS; ++c) {
        EMUIO.AlphaSegments[c][0] = static_cast<uint16_t>((b.Latch[GSYS3_B][c] << 8) | b.Latch[GSYS3_A][c]);
        EMUIO.AlphaSegments[c][1] = static_cast<uint16_t>((b.Latch[GSYS3_D][c] << 8) | b.Latch[GSYS3_C][c]);
        for (auto& latch : b.Latch) latch[c] = 0;
    }
}

namespace gsys3_board {

void CopyText(const uint8_t* space, char* text, int size) {
    if (!text || size <= 0) return;
    const uint32_t from = EmuHW.StatusTextAddress & 0xFFFF;
    int n = size - 1;
    // Cuts the copy at the end of the 64 KB space. Address 0xFFF0 with size 33 asks for 32 bytes,
    // but only 0x10000 - 0xFFF0 = 16 are copied before the terminator.
    if (from + static_cast<uint32_t>(n) > 0x10000) n = static_cast<int>(0x10000 - from);
    std::memcpy(text, space + from, static_cast<size_t>(n));
    text[n] = '\0';
}

} // namespace gsys3_board

void GSys3_GetStatusTextMain(char* text, int size) {
    gsys3_board::CopyText(GSys3_Memory, text, size);
}

void GSys3_GetStatusTextDmd(char* text, int size) {
    gsys3_board::CopyText(GSys3Dmd_Memory, text, size);
}

int GSys3_SoundInit() {
    DebugTrace("GSYS3 Sound Simulator Initialized\n");
    return 1;
}

void GSys3_SoundReset() {
    // Lets the next 0xFF byte play command 0 again.
    GSys3_Block.SoundIdle = 0;
    Board_ResetSoundLayer();
}

// Start is logical switch 4 with the display board and 3 without it. Mode 0 opens it, 1 closes it,
// 2 pulses it for ms; other modes do nothing.
void GSys3_SetStartButton(int mode, int ms) {
    const int start = gsys3_board::HasDmd() ? 4 : 3;
    switch (mode) {
    case 0:
        Emu_SetSwitch(start, 0);
        break;
    case 1:
        Emu_SetSwitch(start, 1);
        break;
    case 2:
        Emu_PulseSwitch(start, ms);
        break;
    default:
        break;
    }
}

// Only state 1 closes the switch, any other value opens it. Buttons other than 1 and 3 are ignored
// here.
void GSys3_SetButtonSwitch(int button, int state) {
    if (button == 1)
        Emu_SetSwitch(GSys3_FlipperSwitches & 0xFF, state == 1);
    else if (button == 3)
        Emu_SetSwitch(GSys3_FlipperSwitches >> 8, state == 1);
}

// Without the display board the inputs close switches 4 and 5 directly. With it they go through
// the table's button hook, where one side is pressed and the other released; left wins if both are
// given.
void GSys3_FlipperInput(int left, int right) {
    if (!gsys3_board::HasDmd()) {
        auto press = [](int logical) {
            Emu_SetSwitch(logical, 1);
            const int m = EmuHW.SwitchMap ? EmuHW.SwitchMap[logical] : logical;
            // The open timer is indexed by zero-based matrix position: logical 4 maps to 5, so
            // entry 4 is set to 50.
            if (m >= 1 && m <= EMU_MATRIX_SWITCHES) EMUIO.SwitchOpenTimer[m - 1] = 50;
        };
        if (left) press(4);
        if (right) press(5);
        return;
    }
    if (!EmuHW.SetButtonSwitch || (!left && !right)) return;
    // When both flippers share one button id, releasing the other side would undo the press just
    // made, so that release is left out.
    const bool same = ButtonIdLeftFlipper == ButtonIdRightFlipper;
    if (left) {
        EmuHW.SetButtonSwitch(ButtonIdLeftFlipper, 1);
        if (!same) EmuHW.SetButtonSwitch(ButtonIdRightFlipper, 0);
    } else if (same) {
        EmuHW.SetButtonSwitch(ButtonIdRightFlipper, 1);
    } else {
        EmuHW.SetButtonSwitch(ButtonIdLeftFlipper, 0);
        EmuHW.SetButtonSwitch(ButtonIdRightFlipper, 1);
    }
    EmuHW.SetButtonSwitch(ButtonIdExtra1, 0);
    EmuHW.SetButtonSwitch(ButtonIdExtra2, 0);
}

// Most buttons act on edges alone, so a held or idle button does not keep overwriting its switch.
// The second button sets switch 1 on each call instead. The display variant ignores b4, the other
// one b7.
void GSys3_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7) {
    using namespace gsys3_board;
    auto follow = [](uint32_t& latch, int state, int logical) {
        const int edge = Board_ButtonEdge(latch, state);
        if (edge) Emu_SetSwitch(logical, edge > 0 ? 1 : 0);
    };
    auto followBit = [](uint32_t& latch, int state, int bit) {
        const int edge = Board_ButtonEdge(latch, state);
        if (edge) Board_SetSystemSwitchBit(bit, edge > 0);
    };
    auto invertOnRelease = [](uint32_t& latch, int state, int logical) {
        // Acts on the release, so one full press and release turns the switch round once.
        if (Board_ButtonEdge(latch, state) < 0) InvertSwitch(logical);
    };
    RomAdapter_SetSwitch(1, b2 != 0);
    if (!HasDmd()) {
        follow(gButtonLatch[0], b1, 3);
        follow(gButtonLatch[2], b3, 4);
        followBit(gButtonLatch[3], b4, 0);
        followBit(gButtonLatch[4], b5, 2);
        follow(gButtonLatch[5], b6, 5);
    } else {
        follow(gButtonLatch[0], b1, 4);
        invertOnRelease(gButtonLatch[2], b3, 5);
        followBit(gButtonLatch[4], b5, 2);
        followBit(gButtonLatch[5], b6, 0);
        invertOnRelease(gButtonLatch[6], b7, 6);
    }
}

void GSys3_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    // The flippers follow solenoid 31. Without a solenoid map its bit is read directly: 30 / 8 = 3
    // and 30 % 8 = 6, so bit 6 of Solenoids[3].
    const bool enabled =
        EmuHW.SolenoidMap ? Emu_GetSolenoid(31) != 0 : (EMUIO.Solenoids[30 / 8] & (1u << (30 % 8))) != 0;
    Board_FilterFlippers(enabled, gsys3_board::gFlipperOffCount, 10, left, right, extra1, extra2);
}

void GSys3_SetCoinDoorOpen(int open) {
    // Switch 6 is closed while the door is shut, hence the inverted argument.
    RomAdapter_SetSwitch(6, open == 0);
}

// Writes the display board's pieces even for tables without one, so the section has the same size
// for both variants. The order of the pieces is the order GSys3_LoadState steps through.
int GSys3_SaveState(FILE* file) {
    using namespace gsys3_board;
    if (!file) return 0;
    // This program writes its images in its own byte order.
    const bool other = false;
    uint8_t cpu[M6502_STATE_SIZE], dmdCpu[M6502_STATE_SIZE], vias[M6522_STATE_SIZE], crtc[M6845_STATE_SIZE];
    M6502_SaveState(GSys3_Cpu, cpu);
    M6502_SaveState(GSys3Dmd_Cpu, dmdCpu);
    M6522_SaveState(vias);
    M6845_SaveState(crtc);
    uint8_t block[sizeof(GSys3BoardBlock)];
    BoardStateWriter w(block, sizeof(block), other);
    WriteBlock(w, GSys3_Block);
    if (!w.Ok()) return 0;
    const BoardStatePiece pieces[] = {
        {GSys3_Memory, sizeof(GSys3_Memory)},
        {cpu, sizeof(cpu)},
        {vias, sizeof(vias)},
        {block, sizeof(block)},
        {GSys3Dmd_Memory, sizeof(GSys3Dmd_Memory)},
        {dmdCpu, sizeof(dmdCpu)},
        {&GSys3Dmd_Block, sizeof(GSys3Dmd_Block)},
        {crtc, sizeof(crtc)},
    };
    return Board_WritePieces(file, pieces, 8);
}

int GSys3_LoadState(EmuStateCursor* cursor, int version) {
    using namespace gsys3_board;
    if (!cursor || cursor->Remaining() < kSectionSize) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    // Every piece is read into a copy first: a refused image leaves the machine as it was.
    const uint8_t* p = cursor->Pos + sizeof(GSys3_Memory);
    M6502Context cpu = GSys3_Cpu, dmdCpu = GSys3Dmd_Cpu;
    if (!M6502_LoadState(&p, cursor->End, &cpu, other)) return 0;
    const uint8_t* vias = p;
    p += M6522_STATE_SIZE;
    GSys3BoardBlock block;
    BoardStateReader r(p, sizeof(GSys3BoardBlock), other);
    ReadBlock(r, block);
    // A counter outside 0 to 63 cannot come from Tick, so such an image is refused.
    if (!r.Ok() || block.TickCounter >= 64) return 0;
    p += sizeof(GSys3BoardBlock);
    const uint8_t* dmdMemory = p;
    p += sizeof(GSys3Dmd_Memory);
    if (!M6502_LoadState(&p, cursor->End, &dmdCpu, other)) return 0;
    const uint8_t* dmdBlock = p;
    p += sizeof(GSys3DmdBlock);
    const uint8_t* crtc = p;
    // Checked while still in the file's bytes, because the block is copied over raw further down
    // and the index must stay within the frame ring.
    if (dmdBlock[offsetof(GSys3DmdBlock, RingIndex)] >= GSYS3_RING_FRAMES) return 0;
    // Takes no target argument, unlike the CPU loads, so it comes as the last step that can refuse
    // the image. The memories, blocks and CPUs are replaced only after it.
    if (!M6845_LoadState(&crtc, cursor->End, version, other)) return 0;
    M6522_LoadState(&vias, cursor->End);
    std::memcpy(GSys3_Memory, cursor->Pos, sizeof(GSys3_Memory));
    std::memcpy(GSys3Dmd_Memory, dmdMemory, sizeof(GSys3Dmd_Memory));
    std::memcpy(&GSys3Dmd_Block, dmdBlock, sizeof(GSys3Dmd_Block));
    GSys3_Block = block;
    GSys3_Cpu = cpu;
    GSys3Dmd_Cpu = dmdCpu;
    // The cursor moves on only after success; a refused image leaves it at the start of the
    // section.
    cursor->Pos = crtc;
    // The CPU contexts were replaced as a whole, so handlers and page tables are installed again
    // for both.
    InstallMemory();
    GSys3Dmd_InstallMemory();
    return 1;
}

// Hands out a pointer to the live 8 KB of RAM, not a copy, so writes through it change the running
// machine.
void GSys3_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = GSys3_Memory;
    if (size) *size = 0x2000;
}

// ---- Score helpers ----

namespace gsys3_board {

// Wraps only the start address. A caller that touches several bytes from it must check the length
// itself.
uint8_t* At(uint32_t address) {
    return GSys3_Memory + (address & 0xFFFF);
}

} // namespace gsys3_board

uint64_t GSys3_ReadBcd(uint16_t address) {
    const int n = Board_ScoreByteCount();
    // The sum is computed as int, so it does not wrap at 16 bits: 0xFFFE with 4 bytes gives
    // 0x10002 and the read answers 0.
    if (address + n > 0x10000) return 0;
    return RomAdapter_ReadBcd(gsys3_board::At(address), n);
}

void GSys3_WriteBcd(uint16_t address, uint64_t score) {
    const int n = Board_ScoreByteCount();
    if (address + n > 0x10000) return;
    RomAdapter_WriteBcd(gsys3_board::At(address), n, score);
}

// Reads a score kept as text, two characters for each BCD byte. Bit 7 is masked off, and a
// character other than 1 to 9 counts as 0 but keeps its place: blank, '1', 0xB2, '0' gives 0, 1,
// 12, 120.
uint64_t GSys3_ReadDigits(uint16_t address) {
    const int n = 2 * Board_ScoreByteCount();
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t c = *gsys3_board::At(address + i) & 0x7F;
        value = value * 10 + ((c >= '1' && c <= '9') ? c - '0' : 0);
    }
    return value;
}

// Boards with the display keep player scores as BCD, the others as digit characters, so the
// variant picks the reader.
void GSys3_ReadPlayerScores(const uint16_t addresses[4]) {
    const bool bcd = EmuHW.BoardVariant >= GSYS3_FIRST_DMD_VARIANT;
    for (int p = 0; p < 4; ++p)
        EMUIO.PlayerScores[p].Set(bcd ? GSys3_ReadBcd(addresses[p]) : GSys3_ReadDigits(addresses[p]));
}

void GSys3_WritePlayerScores(const uint16_t addresses[4]) {
    for (int p = 0; p < 4; ++p) GSys3_WriteBcd(addresses[p], EMUIO.PlayerScores[p].Value());
}

// Scores and initials lie in two separate lists, both with a stride of n bytes. With n = 4, entry
// 2 is read from scores + 8 and initials + 8.
void GSys3_ReadHighScores(uint16_t scores, uint16_t initials) {
    const int n = Board_ScoreByteCount();
    for (int k = 0; k < 5; ++k) {
        const uint64_t score = GSys3_ReadBcd(static_cast<uint16_t>(scores + n * k));
        char* text = Board_HighScoreInitials(k);
        RomAdapter_CopyInitials(text, gsys3_board::At(initials + n * k));
        Board_HighScoreEntry(k).Set(score);
    }
}

// Each pair holds a score list address and an initials list address. All five entries go to all
// three copies, so the copies agree with one another afterwards.
void GSys3_WriteHighScores(const uint16_t pairs[3][2]) {
    const int n = Board_ScoreByteCount();
    for (int k = 0; k < 5; ++k) {
        const uint64_t score = Board_HighScoreEntry(k).Value();
        const char* text = Board_HighScoreInitials(k);
        for (int copy = 0; copy < 3; ++copy) {
            GSys3_WriteBcd(static_cast<uint16_t>(pairs[copy][0] + n * k), score);
            // Exactly three characters are stored, without a terminator.
            std::memcpy(gsys3_board::At(pairs[copy][1] + n * k), text, 3);
        }
    }
}
