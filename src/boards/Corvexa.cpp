/*
 * Emulates a board with two 6809 CPUs, one for the game and one for the dot-matrix display, plus a
 * simulated sound board. Corvexa_Init checks the ROMs and installs the handlers, Corvexa_Reset
 * loads the fixed ROM and starts both CPUs, and Corvexa_Step runs them in turn until enough ticks
 * have passed. The CPUs talk through CorvexaDmd_Block (command, busy flag, status), and outputs
 * land in EMUIO. Banked ROM is reached both by the page tables and by the byte handlers, so a bank
 * change must update the block and the mapping together.
 */
#include "boards/Corvexa.h"

#include "boards/BoardCommon.h"
#include "boards/BoardFlipperCoils.h"
#include "boards/BoardKit.h"
#include "boards/BoardRom.h"
#include "boards/RomAdapters.h"

#include "emu/chips/M6845.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

BoardRomSlot Corvexa_MainRom = {};
BoardRomSlot Corvexa_DmdRom = {};
int8_t Corvexa_DefaultFlipperCoils[8] = {};
CorvexaTableHooks Corvexa_TableHooks = {};

// The full address space of the main CPU: RAM at the bottom and a copy of the fixed ROM from
// 0x8000. Bank-window reads come from the ROM image instead, and I/O reads from the handlers.
uint8_t Corvexa_Memory[0x10000];
uint8_t CorvexaDmd_Memory[0x10000];
M6809Context Corvexa_Cpu;
M6809Context CorvexaDmd_Cpu;
CorvexaBoardBlock Corvexa_Block;
CorvexaDmdBlock CorvexaDmd_Block;
CorvexaSoundBlock CorvexaSnd_Block;

namespace corvexa_board {

// The latest answer of M6809_Execute, carried in the state image; at the end of a step it is the
// low byte of the display CPU's.
uint32_t gLastResult = 0;
uint8_t gCycleByte = 0;
uint8_t gButtonStates[2] = {}; // cabinet buttons 5 and 7
// The last state of the first service button, so that Corvexa_SetServiceButtons acts only on a
// change.
uint32_t gStartLatch = 0;

// The most instructions a tick may take: a stream of opcodes that charge no cycles cannot hold
// the step for ever.
constexpr uint32_t kMaxCallsPerTick = 65536;

// The bank windows at 0x4000-0x7FFF in the page tables: the bank's 16 KiB of the ROM (its offset
// taken modulo the mask plus one, a multiple of the window), or the handlers where the image does
// not hold them (they read 0).
void MapMainBank() {
    Board_MapRomWindow(&Corvexa_Cpu.Pages, 0x4000, 0x4000, Corvexa_MainRom,
                       (Corvexa_Block.RomBank * 0x4000u) & 0x1FFFF);
}

void MapDisplayBank() {
    Board_MapRomWindow(&CorvexaDmd_Cpu.Pages, 0x4000, 0x4000, Corvexa_DmdRom,
                       (CorvexaDmd_Block.RomBank * 0x4000u) & 0x7FFFF);
}

// In a CPU's page table: the RAM from 0 up to ramEnd and the fixed ROM from 0x8000 of memory, and
// the writes from discardFrom up dropped as the handlers drop them; the I/O between the RAM and
// the bank window at 0x4000 stays with the handlers.
void MapMemory(M6809Context& cpu, uint8_t* memory, uint32_t ramEnd, uint32_t discardFrom) {
    EmuPageMap& pages = cpu.Pages;
    // Old mappings go first, which also removes the bank window: a caller has to map its bank
    // after this function, as both installers do.
    EmuPages_Clear(&pages);
    EmuPages_MapRam(&pages, 0x0000, ramEnd, memory);
    EmuPages_MapRead(&pages, 0x8000, 0x8000, memory + 0x8000);
    EmuPages_DiscardWrites(&pages, discardFrom, 0x10000 - discardFrom);
}

void InstallMain() {
    Board_InstallMemory(Corvexa_Cpu, Corvexa_ReadByte, Corvexa_ReadWord, Corvexa_WriteByte,
                        Corvexa_WriteWord);
    MapMemory(Corvexa_Cpu, Corvexa_Memory, 0x2000, 0x4000);
    MapMainBank();
}

// The display CPU has RAM up to 0x3000; a write to 0x4000 sets the status the main CPU reads, so
// the first page of the window keeps its write handler.
void InstallDisplay() {
    Board_InstallMemory(CorvexaDmd_Cpu, CorvexaDmd_ReadByte, CorvexaDmd_ReadWord, CorvexaDmd_WriteByte,
                        CorvexaDmd_WriteWord);
    MapMemory(CorvexaDmd_Cpu, CorvexaDmd_Memory, 0x3000, 0x4100);
    MapDisplayBank();
}

// A 6809 at reset: interrupts masked, the rest cleared, PC from its own reset vector.
void ResetCpu(M6809Context& c) {
    std::memset(c.Regs, 0, sizeof(c.Regs));
    c.CycleCount = 0;
    M6809_Init(&c);
    c.SetCCR(M6809_CC_I | M6809_CC_F);
    // The vector is fetched through the context's own handler, so the handlers must be installed
    // and the fixed ROM copied before this runs.
    c.SetPC(c.Read16(M6809_VECTOR_RESET));
}

// Each set bit of the mask picks a lamp byte that gains the row bits: mask 0x0005 with row 0x80
// sets bit 7 in Lamps[0] and Lamps[2]. Bits are only added here, never cleared.
void UpdateLamps() {
    for (int i = 0; i < 16; ++i)
        if (Corvexa_Block.LampMask & (1u << i)) EMUIO.Lamps[i] |= Corvexa_Block.LampRow;
}

// Solenoid bits accumulate in EMUIO, while the hook gets the raw byte on every write, zero
// included, so it can see a coil go off.
void SolenoidByte(int byte, uint8_t value) {
    EMUIO.Solenoids[byte] |= value;
    if (EmuHW.SolenoidBankHook[byte]) EmuHW.SolenoidBankHook[byte](value);
}

void WriteOutput(uint8_t reg, uint8_t value) {
    CorvexaBoardBlock& b = Corvexa_Block;
    switch (reg) {
    case 0x00:
        // Registers 0 and 1 are crossed: register 0 drives solenoid byte 1 and register 1 drives
        // byte 0.
        SolenoidByte(1, value);
        break;
    case 0x01:
        SolenoidByte(0, value);
        break;
    case 0x02:
        SolenoidByte(2, value);
        break;
    case 0x03:
        SolenoidByte(3, value);
        break;
    case 0x06:
    case 0x07:
        // Only held here: Corvexa_OnAuxControl passes the latch on when its strobe bit rises.
        b.AuxLatch = value;
        break;
    case 0x08:
        // This write replaces the whole 16-bit mask and so clears the high half; register 9 then
        // adds that half. Writing 0x01 here and 0x80 there gives 0x8001, so the low half has to
        // come first.
        b.LampMask = value;
        UpdateLamps();
        break;
    case 0x09:
        b.LampMask = static_cast<uint16_t>(b.LampMask | (value << 8));
        UpdateLamps();
        break;
    case 0x0A:
        b.LampRow = Emu_ReverseBits8(value);
        UpdateLamps();
        break;
    case 0x0B:
        if (EmuHW.DotDisplayWrite) EmuHW.DotDisplayWrite(value);
        // The output is active low: bit 0 set gives 0, bit 0 clear gives 8.
        EMUIO.GI[0] = (value & 1) ? 0 : 8;
        break;
    default:
        break;
    }
}

// The command is stored before the interrupt is raised, so the display CPU finds it when it
// answers. Busy stays set until that CPU reads its command port. A command sent while Busy is set
// is logged and still replaces the earlier one.
void SendDisplayCommand(uint8_t value) {
    if (CorvexaDmd_Block.Busy) Log_Counted(nullptr, 0, "Uh-Oh - DMD was busy!\n");
    CorvexaDmd_Block.Command = value;
    M6809_Irq(&CorvexaDmd_Cpu);
    CorvexaDmd_Block.Busy = 1;
}

// One tick; true when it ends the step.
bool Tick() {
    CorvexaBoardBlock& b = Corvexa_Block;
    b.Tick = static_cast<uint8_t>((b.Tick + 1) % 32);
    Corvexa_Cpu.CycleCount = 0;
    M6809_Firq(&Corvexa_Cpu);
    if (b.Tick % 11 == 0) M6809_Firq(&CorvexaDmd_Cpu);
    return b.Tick % 16 == 0;
}

void PutFlipper(int* state, int pair, const int8_t* coils) {
    if (!state) return;
    bool on = false;
    for (int k = 0; k < 2; ++k) {
        // Each flipper owns two neighbouring entries: pair 1 reads coils[2] and coils[3].
        const int coil = coils[2 * pair + k];
        if (coil > 0 && Emu_GetSolenoid(coil)) on = true;
    }
    *state = on ? 1 : 0;
}

} // namespace corvexa_board

// ---------------------------------------------------------------------------------------------

void Corvexa_ForwardSolenoidBank2(int value) {
    if (Corvexa_TableHooks.SolenoidBank) Corvexa_TableHooks.SolenoidBank(2, value);
}

void Corvexa_ForwardSolenoidBank3(int value) {
    if (Corvexa_TableHooks.SolenoidBank) Corvexa_TableHooks.SolenoidBank(3, value);
}

// RAM and fixed ROM come straight from memory, 0x4000 to 0x7FFF from the selected bank, and the
// rest is I/O decoded by page. A bank byte beyond the image reads 0, matching what MapMainBank
// leaves to this handler.
uint8_t Corvexa_ReadByte(uint16_t address) {
    if (address < 0x2000 || address >= 0x8000) return Corvexa_Memory[address];
    if (address >= 0x4000) {
        const uint32_t offset =
            (static_cast<uint32_t>(address - 0x4000) + Corvexa_Block.RomBank * 0x4000u) & 0x1FFFF;
        return (Corvexa_MainRom.Data && offset < Corvexa_MainRom.Size) ? Corvexa_MainRom.Data[offset] : 0;
    }
    switch (address & 0xFF00) {
    case 0x3000:
        // Switch inputs are inverted, so a closed switch reads as 0.
        return static_cast<uint8_t>(~EMUIO.SystemSwitches[0]);
    case 0x3100:
        return 0xFF;
    case 0x3400:
        // The remainder keeps the index inside the columns whatever value a loaded state brought.
        return static_cast<uint8_t>(~EMUIO.Switches[Corvexa_Block.SwitchColumn % 12]);
    case 0x3700:
        // While a command waits, the port reads exactly 0x80. Otherwise the display's status
        // appears three bits up: status 0x03 reads 0x18.
        return CorvexaDmd_Block.Busy ? 0x80 : static_cast<uint8_t>(CorvexaDmd_Block.Status << 3);
    default:
        return 0;
    }
}

uint16_t Corvexa_ReadWord(uint16_t address) {
    // The short path needs both bytes in directly held memory. It leaves out 0x1FFF, whose second
    // byte is I/O at 0x2000, and 0xFFFF, whose second byte wraps to address 0.
    if (address < 0x1FFF || address >= 0x8000) {
        if (address != 0xFFFF)
            return static_cast<uint16_t>((Corvexa_Memory[address] << 8) | Corvexa_Memory[address + 1]);
    }
    const uint8_t high = Corvexa_ReadByte(address);
    return static_cast<uint16_t>((high << 8) | Corvexa_ReadByte(static_cast<uint16_t>(address + 1)));
}

void Corvexa_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        Corvexa_Memory[address] = value;
        return;
    }
    if (address >= 0x4000) return;
    if (address < 0x3000) {
        // Only the low address byte selects the register, so 0x2008 and 0x2108 reach the same one.
        corvexa_board::WriteOutput(address & 0xFF, value);
        return;
    }
    switch (address & 0xFF00) {
    case 0x3200:
        // Bank numbers count from 0x18: 0x18 selects offset 0 and 0x1A offset 0x8000. A smaller
        // number wraps in the byte and the 0x1FFFF mask folds it back: 0x17 becomes 0xFF and
        // selects 0x1C000.
        Corvexa_Block.RomBank = static_cast<uint8_t>((value & 0x1F) - 0x18);
        corvexa_board::MapMainBank();
        // Bit 7 is active low: the LED is lit while it is clear.
        Board_SetHealthLed(((value >> 7) & 1) ^ 1);
        break;
    case 0x3300: {
        // With several strobe bits set the lowest wins, so 0x0C selects column 2; a zero strobe
        // selects column 0.
        const int column = Board_LowestSetBit(value);
        Corvexa_Block.SwitchColumn = static_cast<uint8_t>(column < 0 ? 0 : column);
        break;
    }
    case 0x3600:
        if (address == 0x3600) corvexa_board::SendDisplayCommand(value);
        break;
    case 0x3800:
        if (EmuHW.SoundLatchWrite) EmuHW.SoundLatchWrite(value);
        break;
    default:
        break;
    }
}

// The high byte goes first, to the lower address, as a 6809 stores a word. The order matters for
// I/O: 0x0180 written to 0x2008 puts 0x01 in register 8 and then 0x80 in register 9, which makes
// the lamp mask 0x8001.
void Corvexa_WriteWord(uint16_t address, uint16_t value) {
    Corvexa_WriteByte(address, static_cast<uint8_t>(value >> 8));
    Corvexa_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

int Corvexa_Init() {
    // Both images are checked before any entry of EmuHW is set, so a refusal leaves EmuHW as it
    // was.
    if (!Board_CheckRomImage(&Corvexa_MainRom, CORVEXA_MAIN_ROM_SIZE, "Corvexa main")) return 0;
    if (!Board_CheckRomImage(&Corvexa_DmdRom, CORVEXA_DMD_ROM_SIZE, "Corvexa display")) return 0;
    EmuHW.Get_Cpu_PC = Corvexa_Get_Cpu_PC;
    EmuHW.Step = Corvexa_Step;
    corvexa_board::InstallMain();
    EmuHW.DisplayInit = CorvexaDmd_Init;
    EmuHW.DisplayReset = CorvexaDmd_Reset;
    EmuHW.DisplayUpdate = CorvexaDmd_Update;
    CorvexaDmd_Init();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    return 1;
}

// The order counts: fixed ROM and blocks first, then the handlers and bank mappings, which depend
// on the fresh blocks, and last the CPUs, which fetch their reset vectors. RAM below 0x2000 is not
// cleared here, so its contents outlive the reset.
void Corvexa_Reset() {
    using namespace corvexa_board;
    gLastResult = 0;
    gCycleByte = 0;
    Corvexa_Block = CorvexaBoardBlock{};
    const uint32_t size = EmuHW.MainRomSize;
    // The last 32 KiB of the ROM become the fixed part: a size of 0x20000 copies from offset
    // 0x18000. If a test fails, the memory keeps what it held.
    if (Corvexa_MainRom.Data && size >= 0x8000 && Corvexa_MainRom.Size >= size)
        std::memcpy(Corvexa_Memory + 0x8000, Corvexa_MainRom.Data + (size - 0x8000), 0x8000);
    // GameInit runs after the copy, so what it changes in Corvexa_Memory is not overwritten by the
    // ROM.
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    InstallMain();
    InstallDisplay();
    ResetCpu(Corvexa_Cpu);
    ResetCpu(CorvexaDmd_Cpu);
}

// Each pass gives both CPUs one execute call, but only the main CPU's cycle count ends a tick. The
// step goes on until Tick answers true: from counter 0 that takes 16 ticks, from a loaded counter
// of 20 it takes 12.
void Corvexa_Step() {
    using namespace corvexa_board;
    Emu_PreStep();
    uint32_t calls = 0;
    for (;;) {
        gLastResult = M6809_Execute(&Corvexa_Cpu, &gCycleByte);
        gLastResult = M6809_Execute(&CorvexaDmd_Cpu, &gCycleByte) & 0xFF;
        // The pass counter rises only while the cycle count is still short, and starts again with
        // each tick.
        if (Corvexa_Cpu.CycleCount > CORVEXA_TICK_CYCLES || ++calls > kMaxCallsPerTick) {
            calls = 0;
            if (Tick()) break;
        }
    }
    Emu_PostStep();
}

int Corvexa_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return Corvexa_Cpu.PC();
    if (cpu == 1) return CorvexaDmd_Cpu.PC();
    return Board_IllegalCpuNumber(cpu);
}

// State 2 closes the switch just as 1 does, and the duration is not read: the switch stays closed
// until another call opens it.
void Corvexa_SetStartButton(int state, int) {
    if (state == 0)
        Emu_SetSwitch(54, 0);
    else if (state == 1 || state == 2)
        Emu_SetSwitch(54, 1);
}

void Corvexa_SetButtonSwitch(int button, int state) {
    // Only state 1 counts as pressed; any other value releases the button.
    const bool on = state == 1;
    if (button >= 1 && button <= 4) {
        Board_SetSystemSwitchBit(button - 1, on);
    } else if (button == 5 || button == 7) {
        // Buttons 5 and 7 share bit 4: it clears only when both are released.
        corvexa_board::gButtonStates[button == 7 ? 1 : 0] = on ? 1 : 0;
        Board_SetSystemSwitchBit(4, corvexa_board::gButtonStates[0] || corvexa_board::gButtonStates[1]);
    }
}

void Corvexa_SetServiceButtons(int b1, int b2, int, int b4, int b5, int b6, int) {
    // The start switch is written on a change only, so repeated calls with an idle button do not
    // undo Corvexa_SetStartButton. The other switches are rewritten on every call.
    const int edge = Board_ButtonEdge(corvexa_board::gStartLatch, b1);
    if (edge) Emu_SetSwitch(54, edge > 0 ? 1 : 0);
    Emu_SetSwitch(4, b2 != 0 ? 1 : 0);
    Board_SetSystemSwitchBit(5, b4 != 0);
    Board_SetSystemSwitchBit(6, b5 != 0);
    Board_SetSystemSwitchBit(7, b6 != 0);
}

// A single non-zero number makes the whole table row count, and the defaults are then not mixed
// in. A row holding just -1 therefore turns all the flipper coils off. The answer may point to a
// static array that the next call fills again.
const int8_t* Corvexa_FlipperCoilsInUse() {
    static int8_t fromRow[8];
    bool named = false;
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 2; ++k) {
            fromRow[2 * f + k] = static_cast<int8_t>(Board_FlipperCoils[f][k]);
            named = named || Board_FlipperCoils[f][k] != 0;
        }
    return named ? fromRow : Corvexa_DefaultFlipperCoils;
}

void Corvexa_FlipperButtonsFromCoils(int* left, int* right, int* left2, int* right2) {
    const int8_t* coils = Corvexa_FlipperCoilsInUse();
    corvexa_board::PutFlipper(left, 0, coils);
    corvexa_board::PutFlipper(right, 1, coils);
    corvexa_board::PutFlipper(left2, 2, coils);
    corvexa_board::PutFlipper(right2, 3, coils);
}

// Hands out the live RAM, not a copy: the caller must not free it, and changes in it are seen by
// the running game.
void Corvexa_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = Corvexa_Memory;
    if (size) *size = 0x2000;
}

// ---- The auxiliary display of tables 16 and 55 ----

void Corvexa_OnAuxControl(int value) {
    // Only a rise of bit 7 delivers the latch: 0x00 to 0x80 does, 0x80 to 0x81 does not. The latch
    // must be written before the strobe.
    if ((value & 0x80) && !(Corvexa_Block.LastAuxControl & 0x80))
        Corvexa_AuxDisplayReceive(Corvexa_Block.AuxLatch);
    Corvexa_Block.LastAuxControl = static_cast<uint8_t>(value);
}

// Keeps the last four bytes in a ring and acts when the oldest looks like a row selector. After
// 0x01, A, B, C the selector gives k = 1, and A, B and C go to offsets 0x1C1C, 0x1C30 and 0x1C44
// of EMUIO, plus the column.
void Corvexa_AuxDisplayReceive(uint8_t b) {
    CorvexaDmdBlock& d = CorvexaDmd_Block;
    d.AuxRing[d.AuxPosition & 3] = b & 0x7F;
    d.AuxPosition = static_cast<uint8_t>((d.AuxPosition + 1) % 4);
    // The position has just moved on, so it now points at the oldest of the four bytes.
    const uint8_t head = d.AuxRing[d.AuxPosition];
    // Bit 7 is tested in the arriving byte because the ring stores it stripped. An oldest byte
    // without any of its low five bits selects no row.
    if ((b & 0x80) || (head & 0x1F) == 0) return;
    const int k = 1 + Board_HighestSetBit(head & 0x1F);
    uint8_t* io = reinterpret_cast<uint8_t*>(&EMUIO);
    const int column = d.AuxColumn % 3;
    io[0x1C18 + 4 * k + column] = d.AuxRing[(d.AuxPosition + 1) % 4];
    io[0x1C2C + 4 * k + column] = d.AuxRing[(d.AuxPosition + 2) % 4];
    io[0x1C40 + 4 * k + column] = d.AuxRing[(d.AuxPosition + 3) % 4];
    // Row 5 is the last of a column, so the next group of rows fills the next of three columns.
    if (k == 5) d.AuxColumn = static_cast<uint8_t>((d.AuxColumn + 1) % 3);
}

// ---- The display board ----

int CorvexaDmd_Init() {
    corvexa_board::InstallDisplay();
    DebugTrace("Corvexa DMD 128x32 Hardware Emulation Initialized\n");
    return 1;
}

void CorvexaDmd_Reset() {
    CorvexaDmd_Block = CorvexaDmdBlock{};
    const uint32_t size = EmuHW.DmdRomSize;
    // As on the main board, the last 32 KiB are the fixed part, including the reset vector.
    // Corvexa_Reset therefore calls this before it resets the display CPU.
    if (Corvexa_DmdRom.Data && size >= 0x8000 && Corvexa_DmdRom.Size >= size)
        std::memcpy(CorvexaDmd_Memory + 0x8000, Corvexa_DmdRom.Data + (size - 0x8000), 0x8000);
}

void CorvexaDmd_Update() {
    // Bit 0 of the CRT controller's register 12 chooses the page at 0x2000 or 0x2400. Each page
    // holds two planes of 512 bytes, 128 x 32 dots at eight to a byte, the second 0x200 after the
    // first.
    const uint32_t base = 0x2000 + 0x400 * (M6845.R[12] & 1);
    Board_TwoPlanesToShades(CorvexaDmd_Memory + base, CorvexaDmd_Memory + base + 0x200, 512);
}

uint8_t CorvexaDmd_ReadByte(uint16_t address) {
    if (address < 0x3000 || address >= 0x8000) return CorvexaDmd_Memory[address];
    if (address >= 0x4000) {
        const uint32_t offset =
            (static_cast<uint32_t>(address - 0x4000) + CorvexaDmd_Block.RomBank * 0x4000u) & 0x7FFFF;
        return (Corvexa_DmdRom.Data && offset < Corvexa_DmdRom.Size) ? Corvexa_DmdRom.Data[offset] : 0;
    }
    // The ports repeat every 16 bytes from 0x3000 to 0x3FFF.
    switch (address & 0x0F) {
    case 0:
        return M6845_ReadData();
    case 3:
        // Reading the command is also its acknowledgement: from now on the main CPU sees the
        // status instead of 0x80. Any other read through this handler would release the main CPU
        // too early.
        CorvexaDmd_Block.Busy = 0;
        return CorvexaDmd_Block.Command;
    default:
        return 0;
    }
}

uint16_t CorvexaDmd_ReadWord(uint16_t address) {
    if ((address < 0x2FFF || address >= 0x8000) && address != 0xFFFF)
        return static_cast<uint16_t>((CorvexaDmd_Memory[address] << 8) | CorvexaDmd_Memory[address + 1]);
    // Bytes are read one at a time, high first, because a port read can have an effect.
    const uint8_t high = CorvexaDmd_ReadByte(address);
    return static_cast<uint16_t>((high << 8) | CorvexaDmd_ReadByte(static_cast<uint16_t>(address + 1)));
}

void CorvexaDmd_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x3000) {
        CorvexaDmd_Memory[address] = value;
        return;
    }
    if (address >= 0x4000) {
        // This one address inside the ROM window is a latch for the main CPU; other writes from
        // 0x4000 up are dropped.
        if (address == 0x4000) CorvexaDmd_Block.Status = value;
        return;
    }
    switch (address & 0x0F) {
    case 0:
        M6845.Address = value & 0x1F;
        break;
    case 1:
        M6845_WriteData(value);
        break;
    case 2:
        // Five bits give banks 0 to 31, the last at offset 0x7C000.
        CorvexaDmd_Block.RomBank = value & 0x1F;
        corvexa_board::MapDisplayBank();
        break;
    default:
        break;
    }
}

void CorvexaDmd_WriteWord(uint16_t address, uint16_t value) {
    CorvexaDmd_WriteByte(address, static_cast<uint8_t>(value >> 8));
    CorvexaDmd_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

// ---- The sound simulators ----

namespace corvexa_board {

bool IsPrefix(uint8_t b) {
    return b == 0xFD || b == 0xFE || (b == 0xFC && CorvexaSnd_Block.SecondGeneration);
}

// Handles a byte in command position. Zero, or a byte that comes before any prefix, resets the
// sound channels.
void TakeByte(uint8_t byte) {
    CorvexaSoundBlock& s = CorvexaSnd_Block;
    if (s.Prefix == 0 || byte == 0) {
        Emu_ResetSoundChannels();
        return;
    }
    if (IsPrefix(byte)) {
        s.Prefix = s.LastPrefix = byte;
        // A prefix here replaces the earlier one, and a count of 1 makes the next byte its
        // command.
        s.Count = 1;
        return;
    }
    if (s.Prefix == 0xFE && byte < 0x30) {
        // After 0xFE the bytes 0x01 to 0x0F set channel 0 to volumes 46 down to 32; 0x10 to 0x2F
        // are taken without effect.
        if (byte <= 0x0F) Emu_SetChannelVolume(0, 47 - byte);
        return;
    }
    CorvexaSnd_PlayCommand(s.Prefix, byte);
}

// Commands are a prefix and a byte, and the prefix may be left out when it repeats. The bytes FD
// 12 34 play 0x012 and then 0x034, the second with the remembered prefix.
void Write(int value) {
    CorvexaSoundBlock& s = CorvexaSnd_Block;
    const uint8_t byte = static_cast<uint8_t>(value);
    s.Count = static_cast<uint8_t>(s.Count + 1);
    if (s.Count == 1) {
        if (IsPrefix(byte)) {
            s.Prefix = s.LastPrefix = byte;
            return;
        }
        s.Prefix = s.LastPrefix;
    }
    // Cleared before TakeByte, which may set the count to 1 again.
    s.Count = 0;
    TakeByte(byte);
}

} // namespace corvexa_board

int CorvexaSnd_Init() {
    DebugTrace("Corvexa Sound Simulator Initialized\n");
    return 1;
}

int CorvexaSnd_Init2() {
    DebugTrace("Corvexa 2 Sound Simulator Initialized\n");
    CorvexaSnd_Block.SecondGeneration = 1;
    return 1;
}

void CorvexaSnd_Reset() {
    if (Emu_MusicChannel < 1) Emu_MusicChannel = 3;
    CorvexaSnd_Block = CorvexaSoundBlock{};
}

void CorvexaSnd_Reset2() {
    CorvexaSnd_Reset();
    // The common reset clears the whole block, so the generation flag has to be set again after
    // it.
    CorvexaSnd_Block.SecondGeneration = 1;
}

void CorvexaSnd_Write(int value) {
    corvexa_board::Write(value);
}

void CorvexaSnd_Write2(int value) {
    corvexa_board::Write(value);
}

// The prefix picks a page of 256 commands: 0xFE with 0x45 is command 0x145. Unlike
// Board_PlaySoundCommand, the filter and the channel lookup use the command itself, and only the
// sound played comes from its root.
void CorvexaSnd_PlayCommand(int prefix, int byte) {
    int page = -1;
    if (prefix == 0xFD) page = 0;
    if (prefix == 0xFE) page = 1;
    if (prefix == 0xFC && CorvexaSnd_Block.SecondGeneration) page = 2;
    if (page < 0) return;
    int command = page * 256 + (byte & 0xFF);
    if (EmuHW.FilterSoundCommand) command = EmuHW.FilterSoundCommand(command);
    // A negative number is the filter's veto; the upper bound keeps the command inside the table.
    if (command < 0 || command >= EMU_SOUND_COMMANDS) return;
    int channel = Emu_GetCommandChannel(command);
    if (channel == -1) channel = 7;
    Emu_PlaySoundCmd(Emu_GetRootCommand(command), channel, 31);
}

// Turns the page back into its prefix, so 0x145 becomes "SFE45". A command outside the known pages
// gets prefix 0: 0x345 becomes "S0045".
void CorvexaSnd_FormatSampleName(int command, char* buffer) {
    if (!buffer) return;
    int prefix = 0;
    if (command >= 0 && command <= 0xFF) prefix = 0xFD;
    if (command >= 0x100 && command <= 0x1FF) prefix = 0xFE;
    if (command >= 0x200 && command <= 0x2FF && CorvexaSnd_Block.SecondGeneration) prefix = 0xFC;
    std::snprintf(buffer, 32, "S%04X", (prefix << 8) + (command & 0xFF));
}

// ---- State ----

namespace corvexa_board {

// The total length of the pieces that Corvexa_SaveState writes; a piece added there must be added
// here and in Corvexa_LoadState.
constexpr size_t kSectionSize = 1 + 4 + 2 * 0x10000 + 2 * M6809_STATE_SIZE + sizeof(CorvexaBoardBlock) +
                                sizeof(CorvexaDmdBlock) + M6845_STATE_SIZE + sizeof(CorvexaSoundBlock);

void WriteBoardBlock(BoardStateWriter& w, const CorvexaBoardBlock& b) {
    // Copies runs of neighbouring byte fields, four from Tick and six from LampRow, so the
    // struct's field order is part of the stored format. Only LampMask depends on the byte order.
    w.Bytes(&b.Tick, 4);
    w.U16(b.LampMask);
    w.Bytes(&b.LampRow, 6);
}

void ReadBoardBlock(BoardStateReader& r, CorvexaBoardBlock& b) {
    r.Bytes(&b.Tick, 4);
    b.LampMask = r.U16();
    r.Bytes(&b.LampRow, 6);
}

} // namespace corvexa_board

int Corvexa_SaveState(FILE* file) {
    using namespace corvexa_board;
    if (!file) return 0;
    uint8_t result[4], cpu[M6809_STATE_SIZE], dmdCpu[M6809_STATE_SIZE], block[sizeof(CorvexaBoardBlock)],
        crtc[M6845_STATE_SIZE];
    BoardStateWriter wr(result, sizeof(result), false);
    wr.U32(gLastResult);
    M6809_SaveState(&Corvexa_Cpu, cpu, false);
    M6809_SaveState(&CorvexaDmd_Cpu, dmdCpu, false);
    BoardStateWriter wb(block, sizeof(block), false);
    WriteBoardBlock(wb, Corvexa_Block);
    M6845_SaveState(crtc);
    // The sequence is the file format, and Corvexa_LoadState reads it back in the same order.
    const BoardStatePiece pieces[] = {
        {&gCycleByte, 1},
        {result, sizeof(result)},
        {Corvexa_Memory, sizeof(Corvexa_Memory)},
        {cpu, sizeof(cpu)},
        {CorvexaDmd_Memory, sizeof(CorvexaDmd_Memory)},
        {dmdCpu, sizeof(dmdCpu)},
        {block, sizeof(block)},
        {&CorvexaDmd_Block, sizeof(CorvexaDmd_Block)},
        {crtc, sizeof(crtc)},
        {&CorvexaSnd_Block, sizeof(CorvexaSnd_Block)},
    };
    return Board_WritePieces(file, pieces, 10);
}

int Corvexa_LoadState(EmuStateCursor* cursor, int) {
    using namespace corvexa_board;
    if (!cursor || cursor->Remaining() < kSectionSize) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    // The pieces are read into copies first; a refused image changes nothing.
    const uint8_t* p = cursor->Pos;
    const uint8_t cycleByte = p[0];
    BoardStateReader rr(p + 1, 4, other);
    const uint32_t lastResult = rr.U32();
    const uint8_t* mainMemory = p + 5;
    p = mainMemory + 0x10000;
    // Working copies start from the live contexts, so whatever the image does not set keeps its
    // present value.
    M6809Context cpu = Corvexa_Cpu, dmdCpu = CorvexaDmd_Cpu;
    if (!M6809_LoadState(&p, cursor->End, &cpu, other)) return 0;
    const uint8_t* dmdMemory = p;
    p += 0x10000;
    if (!M6809_LoadState(&p, cursor->End, &dmdCpu, other)) return 0;
    CorvexaBoardBlock block;
    BoardStateReader rb(p, sizeof(CorvexaBoardBlock), other);
    ReadBoardBlock(rb, block);
    p += sizeof(CorvexaBoardBlock);
    // Tick keeps its counter below 32, so a larger value cannot come from a valid image.
    if (block.Tick >= 32) return 0;
    const uint8_t* dmdBlock = p;
    p += sizeof(CorvexaDmdBlock);
    // The last step that can refuse the image, which is why the board's own state is written only
    // after it.
    if (!M6845_LoadState(&p, cursor->End, EMU_STATE_VERSION, other)) return 0;
    std::memcpy(&CorvexaDmd_Block, dmdBlock, sizeof(CorvexaDmd_Block));
    std::memcpy(&CorvexaSnd_Block, p, sizeof(CorvexaSnd_Block));
    p += sizeof(CorvexaSoundBlock);
    gCycleByte = cycleByte;
    gLastResult = lastResult;
    std::memcpy(Corvexa_Memory, mainMemory, 0x10000);
    std::memcpy(CorvexaDmd_Memory, dmdMemory, 0x10000);
    Corvexa_Cpu = cpu;
    CorvexaDmd_Cpu = dmdCpu;
    Corvexa_Block = block;
    cursor->Pos = p;
    // The page tables must follow the restored bank numbers, so both are rebuilt after the blocks
    // and contexts are in place.
    InstallDisplay();
    InstallMain();
    return 1;
}

// ---- Score services ----

uint64_t Corvexa_ReadBcdScore(uint16_t address) {
    const int n = Board_ScoreByteCount();
    // The score must end within the 64 KiB: four bytes at 0xFFFC still fit, at 0xFFFD they do not
    // and the score reads 0.
    if (address + n > 0x10000) return 0;
    return RomAdapter_ReadBcd(Corvexa_Memory + address, n);
}

void Corvexa_WriteBcdScore(uint16_t address, uint64_t score) {
    const int n = Board_ScoreByteCount();
    if (address + n > 0x10000) return;
    RomAdapter_WriteBcd(Corvexa_Memory + address, n, score);
}

void Corvexa_ReadPlayerScores(uint16_t base) {
    for (int p = 0; p < 4; ++p)
        EMUIO.PlayerScores[p].Set(Corvexa_ReadBcdScore(static_cast<uint16_t>(base + p * EmuHW.ScoreBytes)));
}

// The champion stands first in both lists and high score i + 1 follows at place i + 1. Initials
// are ScoreStride apart and scores ScoreBytes apart: with a stride of 3, the first high score's
// initials start 3 bytes after the champion's.
void Corvexa_ReadHighScores(uint16_t initials, uint16_t scores) {
    const int n = EmuHW.ScoreBytes, s = EmuHW.ScoreStride;
    RomAdapter_CopyInitials(EMUIO.ChampionInitials, Corvexa_Memory + initials);
    EMUIO.ChampionScore.Set(Corvexa_ReadBcdScore(scores));
    for (int i = 0; i < 4; ++i) {
        RomAdapter_CopyInitials(EMUIO.HighScoreInitials[i],
                                Corvexa_Memory + ((initials + s * (i + 1)) & 0xFFFF));
        EMUIO.HighScores[i].Set(Corvexa_ReadBcdScore(static_cast<uint16_t>(scores + n * (i + 1))));
    }
}

// The mirror of Corvexa_ReadHighScores, with the same spacing. It stores directly into memory,
// past the write handler, and copies three initials without a terminator.
void Corvexa_WriteHighScores(uint16_t initials, uint16_t scores) {
    const int n = EmuHW.ScoreBytes, s = EmuHW.ScoreStride;
    std::memcpy(Corvexa_Memory + initials, EMUIO.ChampionInitials, 3);
    Corvexa_WriteBcdScore(scores, EMUIO.ChampionScore.Value());
    for (int i = 0; i < 4; ++i) {
        std::memcpy(Corvexa_Memory + ((initials + s * (i + 1)) & 0xFFFF), EMUIO.HighScoreInitials[i], 3);
        Corvexa_WriteBcdScore(static_cast<uint16_t>(scores + n * (i + 1)), EMUIO.HighScores[i].Value());
    }
}
