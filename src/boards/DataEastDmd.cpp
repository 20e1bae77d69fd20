/*
 * Emulates the display boards' memory maps, command and status latches, interrupts, frame
 * conversion and saved state. A command from the main CPU goes into a latch with an interrupt to
 * the display CPU, whose read of the latch clears the busy or pending mark. Plain memory is
 * reached in place through page tables and registers through handlers, so a new bank or a loaded
 * state has to be mapped again. The 68000 runs behind the main CPU until DataEastDmd192_CatchUp
 * brings it level, which must happen before shared state is touched.
 */
#include "boards/DataEastDmd.h"

#include "boards/BoardKit.h"
#include "boards/BoardRom.h"
#include "boards/DataEast.h"

#include "emu/chips/M6845.h"
#include "emu/core/EmuCore.h"
#include "emu/cpu/M6800.h"
#include "emu/cpu/m68k/M68000.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>
#include <vector>

BoardRomSlot DataEastDmd_Rom = {};

// The 6809's address space, also used by the 128x16 map: RAM below 0x3000 and, from 0x8000, the
// fixed ROM. The handlers serve the range between from elsewhere.
uint8_t DataEastDmd128_Memory[0x10000];
M6809Context DataEastDmd128_Cpu;
DataEastDmd128Latches DataEastDmd128_Latches;

uint8_t DataEastDmd192_Ram[DATAEAST_DMD192_RAM_SIZE];
DataEastDmd192Latches DataEastDmd192_Latches;

DataEastDmd16Latches DataEastDmd16_Latches;

namespace dataeast_dmd {

// ---- 128x32 ----

uint8_t RomByte(uint8_t bank, uint16_t address) {
    // Bank 3 and address 0x4010 give 0x0010 + 0xC000 = 0xC010. The mask keeps the offset within
    // 512 KiB, and a smaller or absent image reads as 0.
    const uint32_t offset = (static_cast<uint32_t>(address - 0x4000) + bank * 0x4000u) & 0x7FFFF;
    return (DataEastDmd_Rom.Data && offset < DataEastDmd_Rom.Size) ? DataEastDmd_Rom.Data[offset] : 0;
}

int Pc1() {
    return EmuHW.Get_Cpu_PC ? EmuHW.Get_Cpu_PC(1) : -1;
}

void IllegalRead(uint16_t address) {
    Log_Counted(nullptr, address, "%04x: Illegal Read from UNKNOWN space: addr = %04x, data = %0x\n",
                Emu_GetCpuPC(1), address, 0);
}

// ---- 192x64 ----

void Request(int level);

// Empty until DataEastDmd192_Init builds it. The page tables point into it, so after a change of
// its storage DataEastDmd192_InstallBus has to run again.
std::vector<uint8_t> gRom192;
uint32_t gCycles192 = 0; // the 68000's cycles towards the next display tick
// The 68000's slices owed to the main CPU's instructions of this step: they run when the main
// CPU next reaches a line the two share, and at the step's end (both are 0 between steps).
// gOwed192 counts those of the main CPU's finished runs; gRunTaken the calls of its run in
// progress already run for.
int32_t gOwed192 = 0;
uint32_t gRunTaken = 0;

// n slices of the 68000 and the display ticks they reach, the tick counted after every slice.
void RunSlices192(int32_t n) {
    DataEast_BoardBlock& b = DataEast_Block;
    while (n > 0) {
        int32_t used = 0;
        // The cycles left to the tick limit the batch, so a long debt is cut at the ticks: with
        // 11,000 cycles counted, 718 are left. The return value is taken off n.
        const int32_t toTick = static_cast<int32_t>(DATAEAST_DMD192_TICK_CYCLES - gCycles192);
        n -= M68K_ExecuteSlices(n, toTick, &used);
        gCycles192 += static_cast<uint32_t>(used);
        // The tick falls once the count is beyond 11,718, not at it, and the surplus is dropped:
        // 11,725 becomes 0, not 7.
        if (gCycles192 > DATAEAST_DMD192_TICK_CYCLES) {
            b.DmdTickCounter = (b.DmdTickCounter + 1) % 32;
            gCycles192 = 0;
            // Of the 32 counter values, 0, 9, 18 and 27 raise the level 2 interrupt, so the gaps
            // are 9, 9, 9 and 5 ticks.
            if (b.DmdTickCounter % 9 == 0) Request(2);
        }
    }
}

uint32_t Pc68() {
    return M68K_GetReg(M68K, M68K_REG_PC);
}

uint32_t Read192(uint32_t address) {
    const uint32_t area = (address >> 20) & 0xFF;
    if (area == 0x00) {
        const uint32_t a = address & 0xFFFFF;
        return a < gRom192.size() ? gRom192[a] : 0;
    }
    if (area == 0x08) {
        // The RAM holds 65,540 bytes; an access beyond it reads nothing.
        const uint32_t offset = address - 0x800000u;
        return offset < DATAEAST_DMD192_RAM_SIZE ? DataEastDmd192_Ram[offset] : 0;
    }
    if (area == 0x0C) {
        switch (address & 0xFF) {
        case 0x10:
            Log_Counted(stdout, address, "%04x: 6845 CRTC REGISTER READ @ addr: %04x = %02x\n", Pc68(),
                        address, 0);
            return 0;
        case 0x11:
            return M6845_ReadData();
        case 0x20:
            Log_Counted(stdout, address, "%04x: DMD LATCH READ @ addr: %04x = %02x\n", Pc68(), address, 0);
            return 0;
        case 0x21:
            // Taking the command also acknowledges it; otherwise the interrupt request would stay
            // up. A word read of 0xC00020 gets here through its low byte and returns the command
            // as 0x00cc.
            DataEastDmd192_Latches.CommandPending = 0;
            M68K_SetIrq(0);
            return DataEastDmd192_Latches.Command;
        default:
            break;
        }
    }
    Log_Counted(stdout, address, "%04x: DMD192x64: INVALID READ @ addr: %04x = %02x\n", Pc68(), address, 0);
    return 0;
}

void Write192(uint32_t address, uint32_t value) {
    const uint8_t v = static_cast<uint8_t>(value);
    const uint32_t area = (address >> 20) & 0xFF;
    if (area == 0x00) {
        Log_Counted(stdout, address, "%04x: ILLEGAL ROM WRITE @ addr: %04x = %02x\n", Pc68(), address, v);
        return;
    }
    if (area == 0x08) {
        // Writes beyond the 65,540 RAM bytes are dropped.
        const uint32_t offset = address - 0x800000u;
        if (offset < DATAEAST_DMD192_RAM_SIZE) DataEastDmd192_Ram[offset] = v;
        return;
    }
    if (area == 0x0C) {
        switch (address & 0xFF) {
        case 0x10:
            M6845.Address = v & 31;
            return;
        case 0x11:
            Log_Counted(stdout, address, "%04x: 6845 CRTC ADDRESS WRITE @ addr: %04x = %02x\n", Pc68(),
                        address, v);
            return;
        case 0x12:
            M6845_WriteData(v);
            return;
        case 0x13:
            Log_Counted(stdout, address, "%04x: 6845 CRTC REGISTER WRITE @ addr: %04x = %02x\n", Pc68(),
                        address, v);
            return;
        case 0x20:
            Log_Counted(stdout, address, "%04x: 6845 DMD STATUS WRITE @ addr: %04x = %02x\n", Pc68(), address,
                        v);
            return;
        case 0x21:
            DataEastDmd192_Latches.Status = v;
            return;
        default:
            break;
        }
    }
    Log_Counted(stdout, address, "%04x: DMD192x64: INVALID WRITE @ addr: %04x = %02x\n", Pc68(), address, v);
}

uint32_t Read192Word(uint32_t address) {
    return (Read192(address) << 8) | Read192(address + 1);
}
uint32_t Read192Long(uint32_t address) {
    return (Read192Word(address) << 16) | Read192Word(address + 2);
}
void Write192Word(uint32_t address, uint32_t value) {
    Write192(address, value >> 8);
    Write192(address + 1, value);
}
void Write192Long(uint32_t address, uint32_t value) {
    Write192Word(address, value >> 16);
    Write192Word(address + 2, value);
}
// Instructions come from the ROM image alone: a fetch from RAM at 0x800000 gives 0, though Read192
// would return the byte there.
uint32_t Fetch192Word(uint32_t address) {
    if (address + 1 >= gRom192.size()) return 0;
    return (static_cast<uint32_t>(gRom192[address]) << 8) | gRom192[address + 1];
}
uint32_t Fetch192Long(uint32_t address) {
    return (Fetch192Word(address) << 16) | Fetch192Word(address + 2);
}

// The 68000's interrupt request at a level; taken at once when the mask lets it through.
void Request(int level) {
    M68K_SetIrq(level);
}

} // namespace dataeast_dmd

// ---------------------------------------------------------------------------------------------
// 128x32

namespace dataeast_dmd {

// The bank window at 0x4000-0x7FFF in the page table: the bank's 16 KiB of the display ROM, or
// the handlers where the image does not hold them (they read 0).
void MapBank128() {
    // Bank 5 starts at 0x14000 of the image. A change of RomBank must be followed by this call, or
    // reads in place keep showing the old bank.
    Board_MapRomWindow(&DataEastDmd128_Cpu.Pages, 0x4000, 0x4000, DataEastDmd_Rom,
                       (DataEastDmd128_Latches.RomBank * 0x4000u) & 0x7FFFF);
}

} // namespace dataeast_dmd

// The memory handlers, and in the page table the RAM, the bank window and the fixed ROM for
// reading; the registers at 0x3000-0x3FFF and every write above them stay with the handlers,
// which log the writes to ROM.
void DataEastDmd128_InstallMemory() {
    Board_InstallMemory(DataEastDmd128_Cpu, DataEastDmd128_ReadByte, DataEastDmd128_ReadWord,
                        DataEastDmd128_WriteByte, DataEastDmd128_WriteWord);
    EmuPageMap& pages = DataEastDmd128_Cpu.Pages;
    EmuPages_Clear(&pages);
    EmuPages_MapRam(&pages, 0x0000, 0x3000, DataEastDmd128_Memory);
    EmuPages_MapRead(&pages, 0x8000, 0x8000, DataEastDmd128_Memory + 0x8000);
    dataeast_dmd::MapBank128();
}

int DataEastDmd128_Init() {
    DataEastDmd128_InstallMemory();
    DebugTrace("Data East DMD 128x32 Hardware Emulation Initialized\n");
    return 1;
}

void DataEastDmd128_Reset() {
    const uint32_t size = EmuHW.DmdRomSize;
    // The last 32 KiB of the image become the fixed ROM: a ROM of 0x80000 bytes is copied from
    // 0x78000. The size checks keep the subtraction and the copy inside the image; when they fail,
    // the old contents stay. The copy has to come before the reset vector is read below.
    if (DataEastDmd_Rom.Data && size >= 0x8000 && DataEastDmd_Rom.Size >= size)
        std::memcpy(DataEastDmd128_Memory + 0x8000, DataEastDmd_Rom.Data + (size - 0x8000), 0x8000);
    DataEastDmd128_Latches = DataEastDmd128Latches{};
    M6809Context& c = DataEastDmd128_Cpu;
    std::memset(c.Regs, 0, sizeof(c.Regs));
    c.CycleCount = 0;
    M6809_Init(&c);
    DataEastDmd128_InstallMemory();
    c.SetPC(DataEastDmd128_ReadWord(M6809_VECTOR_RESET));
    c.SetS(0x8000);
}

void DataEastDmd128_Frame() {
    // Bit 8 of the start address, which is bit 0 of register 12, chooses the page: 0x2000 or
    // 0x2400. A page is two bit planes of 512 bytes (128 x 32 / 8), 0x200 apart.
    const uint32_t start = static_cast<uint32_t>((M6845.R[12] << 8) | M6845.R[13]);
    const uint32_t base = 0x2000 + 4 * (start & 0x100);
    Board_TwoPlanesToShades(DataEastDmd128_Memory + base, DataEastDmd128_Memory + base + 0x200, 512);
}

void DataEastDmd128_SendCommand(uint8_t command) {
    // There is one latch and no queue, so a command the 6809 has not taken yet is reported and
    // then overwritten. Busy stays set until the 6809 reads 0x3003.
    if (DataEastDmd128_Latches.Busy) Log_Counted(nullptr, 0, "Uh-Oh - DMD was busy!\n");
    DataEastDmd128_Latches.Command = command;
    M6809_Irq(&DataEastDmd128_Cpu);
    DataEastDmd128_Latches.Busy = 1;
}

uint8_t DataEastDmd128_ReadStatus() {
    // Busy hides the status behind 0x80. Otherwise the status moves up three bits and loses its
    // top three: 0x05 reads as 0x28.
    if (DataEastDmd128_Latches.Busy) return 0x80;
    return static_cast<uint8_t>(DataEastDmd128_Latches.Status << 3);
}

void DataEastDmd128_Run() {
    M6809Context& c = DataEastDmd128_Cpu;
    uint8_t cycles = 0;
    M6809_Execute(&c, &cycles);
    M6809_Execute(&c, &cycles);
    DataEast_Block.Scratch = cycles;
    // Compared once for the pair of instructions, with the surplus beyond 2,500 dropped. The fast
    // interrupt comes at counter values 0, 9, 18 and 27.
    if (c.CycleCount > DATAEAST_DMD128_TICK_CYCLES) {
        DataEast_Block.DmdTickCounter = (DataEast_Block.DmdTickCounter + 1) % 32;
        c.CycleCount = 0;
        if (DataEast_Block.DmdTickCounter % 9 == 0) M6809_Firq(&c);
    }
}

uint8_t DataEastDmd128_ReadByte(uint16_t address) {
    if (address < 0x3000 || address >= 0x8000) return DataEastDmd128_Memory[address];
    if (address >= 0x4000) return dataeast_dmd::RomByte(DataEastDmd128_Latches.RomBank, address);
    // Four address bits choose the register, so 0x3013 reads the same command latch as 0x3003, and
    // either read ends the busy state.
    switch (address & 0x0F) {
    case 0:
        return M6845_ReadData();
    case 3:
        DataEastDmd128_Latches.Busy = 0;
        return DataEastDmd128_Latches.Command;
    default:
        dataeast_dmd::IllegalRead(address);
        return 0;
    }
}

uint16_t DataEastDmd128_ReadWord(uint16_t address) {
    // The bounds leave out 0x2FFF, whose second byte is the register at 0x3000, and 0xFFFF, whose
    // second byte would lie past the array.
    if (address < 0x2FFF || (address >= 0x8000 && address < 0xFFFF))
        return static_cast<uint16_t>((DataEastDmd128_Memory[address] << 8) |
                                     DataEastDmd128_Memory[address + 1]);
    // A statement of its own, because C++ does not fix the evaluation order of the operands of |
    // and register reads have side effects. After 0xFFFF the second address wraps to 0.
    const uint8_t high = DataEastDmd128_ReadByte(address);
    return static_cast<uint16_t>((high << 8) | DataEastDmd128_ReadByte(static_cast<uint16_t>(address + 1)));
}

void DataEastDmd128_WriteByte(uint16_t address, uint8_t value) {
    using dataeast_dmd::Pc1;
    if (address < 0x3000) {
        DataEastDmd128_Memory[address] = value;
        return;
    }
    if (address >= 0x8000) {
        Log_Counted(nullptr, address, "%04x: Illegal write to DMD ROM space: addr = %04x, data = %0x\n",
                    Pc1(), address, value);
        return;
    }
    if (address >= 0x4000) {
        // For writing, the first address of the bank window is the status latch; reading it still
        // gives ROM.
        if (address == 0x4000)
            DataEastDmd128_Latches.Status = value;
        else
            Log_Counted(nullptr, address,
                        "%04x: Illegal write to DMD ROM BANK space: addr = %04x, data = %0x\n", Pc1(),
                        address, value);
        return;
    }
    switch (address & 0x0F) {
    case 0:
        M6845.Address = value & 31;
        break;
    case 1:
        M6845_WriteData(value);
        break;
    case 2:
        // Five bits give 32 banks of 16 KiB, the whole 512 KiB.
        DataEastDmd128_Latches.RomBank = value & 31;
        dataeast_dmd::MapBank128();
        break;
    default:
        Log_Counted(nullptr, address, "%04x:Illegal write to UNKNOWN space: addr = %04x, data = %0x\n", Pc1(),
                    address, value);
        break;
    }
}

void DataEastDmd128_WriteWord(uint16_t address, uint16_t value) {
    // High byte first, which matters at the registers: the word 0x0C01 at 0x3000 selects 6845
    // register 12 and then writes 1 to it, which moves DataEastDmd128_Frame to the page at 0x2400.
    DataEastDmd128_WriteByte(address, static_cast<uint8_t>(value >> 8));
    DataEastDmd128_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

int DataEastDmd_MatchRam(uint32_t a, uint32_t b, uint32_t c) {
    const uint8_t* m = DataEastDmd128_Memory;
    return (m[0x100] == a && m[0x101] == b && m[0x102] == c) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// 192x64

void DataEastDmd192_InstallBus() {
    using namespace dataeast_dmd;
    M68KBus = {Read192,      Read192Word,  Read192Long,  Write192,
               Write192Word, Write192Long, Fetch192Word, Fetch192Long};
    // The program ROM read and fetched in place (its writes stay with Write192, which reports
    // them); the RAM's whole pages read and written in place. The 4 RAM bytes past the last
    // whole page, the registers and every fetch outside the ROM keep the callbacks.
    EmuPages_Clear(&M68KPages);
    EmuPages_Clear(&M68KFetchPages);
    // Until DataEastDmd192_Init has filled the image the vector is empty, and ROM reads stay with
    // the callbacks, which give 0.
    if (gRom192.size() == DATAEAST_DMD192_ROM_SIZE) {
        EmuPages_MapRead(&M68KPages, 0, DATAEAST_DMD192_ROM_SIZE, gRom192.data());
        EmuPages_MapRead(&M68KFetchPages, 0, DATAEAST_DMD192_ROM_SIZE, gRom192.data());
    }
    constexpr uint32_t kRamPages = DATAEAST_DMD192_RAM_SIZE & ~M68KPageTable::kPageMask;
    EmuPages_MapRam(&M68KPages, 0x800000, kRamPages, DataEastDmd192_Ram);
}

const uint8_t* DataEastDmd192_RomImage() {
    return dataeast_dmd::gRom192.data();
}

int DataEastDmd192_Init() {
    using dataeast_dmd::gRom192;
    // The 68000's 16-bit program ROM: the display ROM on the even bytes and the main board's
    // piece A on the odd ones, each as far as the piece goes (512 KiB at most).
    gRom192.assign(DATAEAST_DMD192_ROM_SIZE, 0);
    // Byte 0x100 of the two pieces lands at 0x200 and 0x201. Where a piece ends early, the 0 from
    // assign stays.
    for (uint32_t i = 0; i < DATAEAST_DMD192_ROM_SIZE / 2; ++i) {
        if (DataEastDmd_Rom.Data && i < DataEastDmd_Rom.Size) gRom192[2 * i] = DataEastDmd_Rom.Data[i];
        if (DataEast_PieceA.Data && i < DataEast_PieceA.Size) gRom192[2 * i + 1] = DataEast_PieceA.Data[i];
    }
    M68K_Init();
    M68K_SetCpuType(0);
    // Power-on: no command latched and the 68000's interrupt inputs low, whatever another
    // machine left there.
    DataEastDmd192_Latches = {};
    M68K.intLevel = 0;
    DataEastDmd192_InstallBus();
    DebugTrace("Data East/Sega DMD 192x64 Hardware Emulation Initialized\n");
    return 1;
}

// Restarts the board but keeps the latches. Clearing the 6845 registers also puts the frame back
// on the first page.
void DataEastDmd192_Reset() {
    std::memset(DataEastDmd192_Ram, 0, sizeof(DataEastDmd192_Ram));
    std::memset(&M6845, 0, sizeof(M6845));
    dataeast_dmd::gCycles192 = 0;
    // Comes before M68K_Reset, as a 68000 starts by reading its stack pointer and program counter
    // from addresses 0 and 4.
    DataEastDmd192_InstallBus();
    M68K_Reset();
}

void DataEastDmd192_Frame() {
    DataEastDmd192_CatchUp();
    // Bit 10 of the start address chooses the page: 4 in register 12 gives 0x400 and so offset
    // 0x1000; with the bit clear the offset is 0. The planes lie 0x800 apart and have 1,536 bytes
    // each (192 x 64 / 8).
    const uint32_t start = static_cast<uint32_t>((M6845.R[12] << 8) | M6845.R[13]);
    const uint32_t base = 4 * (start & 0x400);
    Board_TwoPlanesToShades(DataEastDmd192_Ram + base, DataEastDmd192_Ram + base + 0x800, 1536);
}

void DataEastDmd192_SetCommand(uint8_t command) {
    // The slices due before this instruction run first, so they cannot see the new command too
    // early. The interrupt comes separately, from bit 0 of DataEastDmd192_Control.
    DataEastDmd192_CatchUp();
    DataEastDmd192_Latches.Command = command;
}

void DataEastDmd192_Control(uint8_t control) {
    DataEastDmd192_CatchUp();
    DataEastDmd192Latches& l = DataEastDmd192_Latches;
    if (control & 1) {
        dataeast_dmd::Request(1);
        l.CommandPending = 1;
    }
    // The reset needs the exact sequence 2, then 0; going from 3 or 1 to 0 does nothing.
    // LastControl is stored after this test, which needs the previous value.
    if (control == 0 && l.LastControl == 2) {
        Log_Counted(stdout, 0, "DMD 192x64: DMD Reset data = %x\n", 0);
        DataEastDmd192_Reset();
    }
    l.LastControl = control;
}

uint8_t DataEastDmd192_ReadStatus() {
    // Slices still owed may write the status, so they run before the latch is read.
    DataEastDmd192_CatchUp();
    return DataEastDmd192_Latches.Status;
}

void DataEastDmd192_Run() {
    dataeast_dmd::RunSlices192(1);
}

void DataEastDmd192_Owe(uint32_t calls) {
    using namespace dataeast_dmd;
    // Slices that DataEastDmd192_CatchUp already ran during this run are taken off: a run of 10
    // calls, 7 of them caught up, adds 3. gRunTaken returns to 0 because the next run counts its
    // calls afresh.
    gOwed192 += static_cast<int32_t>(calls - gRunTaken);
    gRunTaken = 0;
}

void DataEastDmd192_CatchUp() {
    using namespace dataeast_dmd;
    const uint32_t calls = M6800_RunCalls();
    // With 5 slices owed, 7 calls in the current run and 3 of them already served, 5 + 7 - 3 = 9
    // slices run. gRunTaken then holds 7, so a second call at the same point runs none.
    const int32_t owed = gOwed192 + static_cast<int32_t>(calls - gRunTaken);
    gOwed192 = 0;
    gRunTaken = calls;
    RunSlices192(owed);
}

// ---------------------------------------------------------------------------------------------
// 128x16 (memory map only)

uint8_t DataEastDmd16_ReadByte(uint16_t address) {
    if (address < 0x3000 || address >= 0x8000) return DataEastDmd128_Memory[address];
    if (address >= 0x4000) return dataeast_dmd::RomByte(DataEastDmd16_Latches.RomBank, address);
    // Registers answer at their exact addresses here, not by the low four bits as on the 128x32
    // board: 0x3010 reads 0.
    if (address == 0x3000) return M6845_ReadData();
    if (address == 0x3003) {
        DataEastDmd16_Latches.Busy = 0;
        return DataEastDmd16_Latches.Command;
    }
    return 0;
}

void DataEastDmd16_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x3000) {
        DataEastDmd128_Memory[address] = value;
    } else if (address == 0x3000) {
        M6845.Address = value & 31;
    } else if (address == 0x3001) {
        M6845_WriteData(value);
    } else if (address == 0x3002) {
        // No remapping follows: DataEastDmd_LoadState leaves the page table empty for this board,
        // and RomByte looks up the bank at the time of the read.
        DataEastDmd16_Latches.RomBank = value & 31;
    } else if (address == 0x4000) {
        DataEastDmd16_Latches.Latch4000 = value;
    }
}

namespace dataeast_dmd {

uint16_t Dmd16ReadWord(uint16_t address) {
    return static_cast<uint16_t>((DataEastDmd16_ReadByte(address) << 8) |
                                 DataEastDmd16_ReadByte(static_cast<uint16_t>(address + 1)));
}
void Dmd16WriteWord(uint16_t address, uint16_t value) {
    DataEastDmd16_WriteByte(address, static_cast<uint8_t>(value >> 8));
    DataEastDmd16_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

} // namespace dataeast_dmd

// ---------------------------------------------------------------------------------------------
// State section

size_t DataEastDmd_StateSize(int kind) {
    switch (kind) {
    case DATAEAST_DMD_128X16:
    case DATAEAST_DMD_128X32:
        return 4 + M6845_STATE_SIZE;
    case DATAEAST_DMD_192X64:
        // RAM, 6845 and 68000 image, in that order. DataEastDmd_SaveState and
        // DataEastDmd_LoadState find the pieces by the same sums, so the three have to change
        // together.
        return DATAEAST_DMD192_RAM_SIZE + M6845_STATE_SIZE + M68K_SAVE_IMAGE_SIZE;
    default:
        return 0;
    }
}

void DataEastDmd_SaveState(int kind, uint8_t* out, bool byteSwapped) {
    switch (kind) {
    case DATAEAST_DMD_128X16:
        std::memcpy(out, &DataEastDmd16_Latches, 4);
        M6845_SaveState(out + 4);
        break;
    case DATAEAST_DMD_128X32:
        std::memcpy(out, &DataEastDmd128_Latches, 4);
        M6845_SaveState(out + 4);
        break;
    case DATAEAST_DMD_192X64: {
        // Owed slices can still change the RAM and the registers, so they run before anything is
        // copied.
        DataEastDmd192_CatchUp();
        std::memcpy(out, DataEastDmd192_Ram, DATAEAST_DMD192_RAM_SIZE);
        M6845_SaveState(out + DATAEAST_DMD192_RAM_SIZE);
        M68K_SaveContext();
        uint8_t* image = out + DATAEAST_DMD192_RAM_SIZE + M6845_STATE_SIZE;
        std::memcpy(image, M68KSaveImage, M68K_SAVE_IMAGE_SIZE);
        if (byteSwapped) {
            // The image's words (60 of 32 bits, the 16-bit SR at 272, two 32-bit flags) the
            // other way round.
            auto reverse = [image](size_t at, size_t n) {
                // Swaps from both ends towards the middle: 11 22 33 44 becomes 44 33 22 11.
                for (size_t i = 0; i < n / 2; ++i) std::swap(image[at + i], image[at + n - 1 - i]);
            };
            for (size_t w = 0; w < 60; ++w) reverse(4 * w, 4);
            reverse(272, 2);
            reverse(276, 4);
            reverse(280, 4);
        }
        break;
    }
    default:
        break;
    }
}

int DataEastDmd_LoadState(int kind, const uint8_t* in, int version, bool byteSwapped) {
    const uint8_t* end = in + DataEastDmd_StateSize(kind);
    switch (kind) {
    case DATAEAST_DMD_128X16: {
        const uint8_t* p = in + 4;
        if (!M6845_LoadState(&p, end, version, byteSwapped)) return 0;
        // Taken once the 6845 piece is accepted, so a refused section leaves the latches alone.
        std::memcpy(&DataEastDmd16_Latches, in, 4);
        EmuPages_Clear(&DataEastDmd128_Cpu.Pages); // the 128x16 map goes through its handlers
        DataEastDmd128_Cpu.Read8 = DataEastDmd16_ReadByte;
        DataEastDmd128_Cpu.Read16 = dataeast_dmd::Dmd16ReadWord;
        DataEastDmd128_Cpu.Write8 = DataEastDmd16_WriteByte;
        DataEastDmd128_Cpu.Write16 = dataeast_dmd::Dmd16WriteWord;
        return 1;
    }
    case DATAEAST_DMD_128X32: {
        const uint8_t* p = in + 4;
        if (!M6845_LoadState(&p, end, version, byteSwapped)) return 0;
        std::memcpy(&DataEastDmd128_Latches, in, 4);
        // Brings the byte from the file into the five-bit range the write handler keeps, before
        // the map is built from it.
        DataEastDmd128_Latches.RomBank &= 31;
        DataEastDmd128_InstallMemory();
        return 1;
    }
    case DATAEAST_DMD_192X64: {
        const uint8_t* p = in + DATAEAST_DMD192_RAM_SIZE;
        const uint8_t* image = p + M6845_STATE_SIZE;
        if (!M68K_LoadState(image, M68K_SAVE_IMAGE_SIZE, byteSwapped ? 1 : 0)) return 0;
        if (!M6845_LoadState(&p, end, version, byteSwapped)) return 0;
        // Copied after both checks, so a refused section leaves the RAM as it was.
        std::memcpy(DataEastDmd192_Ram, in, DATAEAST_DMD192_RAM_SIZE);
        DataEastDmd192_InstallBus();
        return 1;
    }
    default:
        // Other board kinds have a section of 0 bytes, so there is nothing to refuse.
        return 1;
    }
}
