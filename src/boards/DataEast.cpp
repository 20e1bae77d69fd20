/*
 * Emulates a 6800 pinball board. CPU reads and writes are decoded into RAM, the ROM image, six
 * PIAs and a solenoid latch, and the PIA handlers turn port writes into lamps, solenoids, display
 * data and sound commands. DataEast_Init needs the variant and ROM sizes set beforehand; it
 * chooses the step function and connects the handlers, and DataEast_Reset then builds the image
 * and starts the CPU. Each step runs the CPU in ticks of 1000 cycles, with the display CPU
 * interleaved or caught up where there is one. The handlers share DataEast_Block, which is saved
 * with the machine state, while the auxiliary outputs are not.
 */
#include "boards/DataEast.h"

#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/DataEastDmd.h"
#include "boards/RomAdapters.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "emu/cpu/M6800.h"
#include "engine/Log.h"

#include <cstring>

BoardRomSlot DataEast_PieceA = {};
BoardRomSlot DataEast_PieceB = {};
uint32_t DataEast_PieceASize = 0;
uint32_t DataEast_PieceBSize = 0;
uint16_t DataEast_FlipperSwitches = 0;

Board6800 DataEast_Board;
DataEast_BoardBlock DataEast_Block;
DataEastKind DataEast_Kind = DATAEAST_ALPHA_16;

// The order of the kinds carries meaning: Alpha() tests with <= and DataEast_Init with >=, so a
// new kind has to keep the alphanumeric ones first and those with a display ROM last.
DataEastKind DataEast_KindOf(int variant) {
    if (variant <= 1) return DATAEAST_ALPHA_MIXED;
    if (variant <= 3) return DATAEAST_ALPHA_16;
    if (variant <= 6) return DATAEAST_DMD_128X16;
    if (variant <= 8) return DATAEAST_DMD_128X32;
    return DATAEAST_DMD_192X64;
}

namespace dataeast_board {

// The auxiliary outputs of the dot-matrix kinds (not saved).
struct AuxOutputs {
    // The fields are kept within their widths (groups 0..7, PortB a byte, CB2 and CA2 one bit), so
    // packing them needs no masks. Strobe is not sent out; it remembers the last nibble so that
    // repeats can be dropped.
    uint32_t GroupA, GroupB, PortB, CB2, CA2, Strobe;
};
AuxOutputs gAux;
BoardServiceLatches gService;

bool Alpha() {
    return DataEast_Kind <= DATAEAST_ALPHA_16;
}

// The plain memory of the decoding below (Board6800_InstallMemory): the RAM, and the image from
// 0x4000 on for reading.
void InstallMemory() {
    // The gap from 0x2000 to 0x3FFF is not listed, because accesses there act on the PIAs and the
    // solenoid latch and have to go through the four callbacks.
    Board6800_InstallMemory(DataEast_Board, DataEast_ReadByte, DataEast_ReadWord, DataEast_WriteByte,
                            DataEast_WriteWord,
                            {{0x0000, 0x2000, 0x0000, true}, {0x4000, 0xC000, 0x4000, false}});
}

void AuxChanged() {
    if (!EmuHW.AuxOutputHook) return;
    // Layout: group A in bits 0-7, group B in 8-15, port B in 16-23, CB2 in bit 24, CA2 in bit 25.
    // With strobe nibble 9 (group B = 1), port B = 0x40 and both lines low, the value is
    // 0x00400100.
    const uint32_t packed =
        (gAux.CA2 << 25) | (gAux.CB2 << 24) | (gAux.PortB << 16) | (gAux.GroupB << 8) | gAux.GroupA;
    EmuHW.AuxOutputHook(static_cast<int>(packed));
}

void OrLatch(int latch, uint8_t value) {
    // Bits are only added, since a column may be written several times before a frame; ClearColumn
    // empties it once the frame is taken. The & 15 keeps the index inside the latch even if a
    // loaded state holds a larger strobe.
    DataEast_Block.Latch[latch][DataEast_Block.DisplayStrobe & 15] |= value;
}

// A special solenoid line: its bit of solenoid byte 2 follows the line, then the bank hook.
void SpecialSolenoid(int bit, uint8_t level) {
    // Bit n stands for solenoid 17 + n, so bit 2 is solenoid 19. Unlike the other banks, which
    // only gather bits, this one also clears its bit when the line drops. The hook gets the bare
    // level, not the bit number.
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    EMUIO.Solenoids[2] = (level & 1) ? static_cast<uint8_t>(EMUIO.Solenoids[2] | mask)
                                     : static_cast<uint8_t>(EMUIO.Solenoids[2] & ~mask);
    if (EmuHW.SolenoidBankHook[2]) EmuHW.SolenoidBankHook[2](level);
}

// ---- PIA connections ----

void Pia0PortB(uint8_t v) {
    // Bits are gathered with OR, so a later write of 0 does not erase a short pulse; the hook
    // below still gets the raw byte.
    EMUIO.Solenoids[1] |= v;
    // Bit 1 of the same byte also decides whether writes to page 0x2200 go to solenoid bank 0 or
    // 3.
    DataEast_Block.AcSelect = (v >> 1) & 1;
    if (EmuHW.SolenoidBankHook[1]) EmuHW.SolenoidBankHook[1](v);
}
void Pia0CB2(uint8_t level) {
    // The line is active low. Reset leaves the flag 0, so DataEast_FilterFlipperButtons holds the
    // flippers off until the ROM pulls CB2 low.
    DataEast_Block.FlipperEnable = level == 0 ? 1 : 0;
}

void Pia1PortA(uint8_t v) {
    // Port A is active low: 0xFE becomes lamp data 0x01. Strobe and data arrive in separate
    // writes, so both port handlers merge the pair again, each with the other's last value.
    DataEast_Block.LampData = static_cast<uint8_t>(~v);
    Emu_OrMaskByBits(EMUIO.Lamps, DataEast_Block.LampStrobe & 0xFF,
                     static_cast<uint8_t>(DataEast_Block.LampData));
}
void Pia1PortB(uint8_t v) {
    DataEast_Block.LampStrobe = v;
    Emu_OrMaskByBits(EMUIO.Lamps, v, static_cast<uint8_t>(DataEast_Block.LampData));
}
void Pia1CA2(uint8_t level) {
    SpecialSolenoid(2, level); // solenoid 19
}
void Pia1CB2(uint8_t level) {
    SpecialSolenoid(4, level); // solenoid 21
}

void Pia2PortA(uint8_t v) {
    Board_SetHealthLed((v >> 4) & 1);
    if (Alpha()) {
        // Selects the column that OrLatch fills from now on.
        DataEast_Block.DisplayStrobe = v & 0x0F;
        // The frame is taken as soon as column 15 is selected, so data written to that column
        // after this strobe appears in the next frame.
        if ((v & 0x0F) == 0x0F && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
        return;
    }
    const uint32_t nibble = v & 0x0F;
    // Only a change of the nibble is reported. The stored strobe starts at 0 after a reset, so a
    // first write of nibble 0 sends nothing.
    if (nibble == gAux.Strobe) return;
    gAux.Strobe = nibble;
    // Bit 3 picks the group, the low three bits are its value and the other group drops to 0:
    // nibble 0x0B gives group A = 0 and group B = 3.
    if (nibble < 8) {
        gAux.GroupA = v & 7;
        gAux.GroupB = 0;
    } else {
        gAux.GroupA = 0;
        gAux.GroupB = v & 7;
    }
    AuxChanged();
}
void Pia2PortB(uint8_t v) {
    if (Alpha()) {
        // The four latches come from four ports: PIA 3 port B fills latch 0, PIA 3 port A latch 1,
        // PIA 2 port B latch 2 and PIA 5 port A latch 3.
        OrLatch(2, v);
        return;
    }
    gAux.PortB = v;
    AuxChanged();
}
void Pia2CA2(uint8_t level) {
    // No Alpha() test is needed here or in Pia2CB2, because InitPias connects both only from
    // variant 4 up.
    gAux.CA2 = level & 1;
    AuxChanged();
}
void Pia2CB2(uint8_t level) {
    gAux.CB2 = level & 1;
    AuxChanged();
}

void Pia3PortA(uint8_t v) {
    // The 128x16 kind matches none of these branches, so its byte is dropped.
    if (Alpha())
        OrLatch(1, v);
    else if (DataEast_Kind == DATAEAST_DMD_128X32)
        DataEastDmd128_SendCommand(v);
    else if (DataEast_Kind == DATAEAST_DMD_192X64)
        DataEastDmd192_SetCommand(v);
}
uint8_t Pia3PortBIn() {
    // The 128x32 display reports its status here; the 192x64 one reports through PIA 5 port A
    // instead.
    return DataEast_Kind == DATAEAST_DMD_128X32 ? DataEastDmd128_ReadStatus() : 0;
}
void Pia3PortB(uint8_t v) {
    if (Alpha())
        OrLatch(0, v);
    else if (DataEast_Kind == DATAEAST_DMD_192X64)
        DataEastDmd192_Control(v);
}
void Pia3CA2(uint8_t level) {
    SpecialSolenoid(5, level); // solenoid 22
}
void Pia3CB2(uint8_t level) {
    SpecialSolenoid(1, level); // solenoid 18
}

uint8_t Pia4PortAIn() {
    // The answer depends on the strobe last written to port B, so the ROM has to select the switch
    // column before it reads.
    return Board6800_SwitchReturn(static_cast<uint8_t>(DataEast_Block.SwitchStrobe));
}
void Pia4PortB(uint8_t v) {
    DataEast_Block.SwitchStrobe = v;
}
void Pia4CA2(uint8_t level) {
    SpecialSolenoid(3, level); // solenoid 20
}
void Pia4CB2(uint8_t level) {
    SpecialSolenoid(0, level); // solenoid 17
}

uint8_t Pia5PortAIn() {
    return DataEast_Kind == DATAEAST_DMD_192X64 ? DataEastDmd192_ReadStatus() : 0;
}
void Pia5PortA(uint8_t v) {
    if (Alpha()) OrLatch(3, v);
}
void Pia5PortB(uint8_t v) {
    DataEast_Block.SoundLatch = v;
}
void Pia5CA2(uint8_t) {
    // The level is ignored: every call resets the sound state, whichever way the line moved.
    DataEast_SoundReset();
}
// The sound strobe: a command on every rising edge of bit 0.
void Pia5CB2(uint8_t level) {
    // The command byte must already be in SoundLatch, written through port B. A line that stays
    // high does not repeat the command; it has to fall first.
    if (DataEast_Block.PrevSoundStrobe == 0 && (level & 1))
        DataEast_PlaySoundCommand(DataEast_Block.SoundLatch);
    DataEast_Block.PrevSoundStrobe = level != 0 ? 1 : 0;
}

void InitPias() {
    // Clearing first matters because the entries skipped below for some variants would otherwise
    // keep earlier handlers.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].OutputB = Pia0PortB;
    h[0].CB2Output = Pia0CB2;
    h[1].OutputA = Pia1PortA;
    h[1].OutputB = Pia1PortB;
    h[1].CA2Output = Pia1CA2;
    h[1].CB2Output = Pia1CB2;
    h[2].OutputA = Pia2PortA;
    h[2].OutputB = Pia2PortB;
    // Variants 4 and up are the dot-matrix kinds, the ones that use the auxiliary outputs.
    if (EmuHW.BoardVariant >= 4) {
        h[2].CA2Output = Pia2CA2;
        h[2].CB2Output = Pia2CB2;
    }
    h[3].OutputA = Pia3PortA;
    h[3].InputB = Pia3PortBIn;
    h[3].OutputB = Pia3PortB;
    h[3].CA2Output = Pia3CA2;
    h[3].CB2Output = Pia3CB2;
    h[4].InputA = Pia4PortAIn;
    h[4].OutputB = Pia4PortB;
    h[4].CA2Output = Pia4CA2;
    h[4].CB2Output = Pia4CB2;
    h[5].InputA = Pia5PortAIn;
    h[5].OutputA = Pia5PortA;
    h[5].OutputB = Pia5PortB;
    if (EmuHW.BoardVariant >= 5) h[5].CA2Output = Pia5CA2;
    h[5].CB2Output = Pia5CB2;
    DebugTrace("6821 Pia Initialized\n");
}

// Each PIA answers on its whole 256-byte page, and the callers pick the register with address & 3,
// so the four registers repeat: 0x2405 is PIA 1, register 1. Page 0x2200 gives -1, as the solenoid
// latch there is handled separately for writes.
int PiaOf(uint16_t address) {
    switch (address & 0xFF00) {
    case 0x2100:
        return 0;
    case 0x2400:
        return 1;
    case 0x2800:
        return 2;
    case 0x2C00:
        return 3;
    case 0x3000:
        return 4;
    case 0x3400:
        return 5;
    default:
        return -1;
    }
}

// One tick; true when it ends the step (every 16th).
bool Tick() {
    DataEast_BoardBlock& b = DataEast_Block;
    // The counter stays in 0..31 and the step ends when it reaches 16 or wraps to 0, which makes
    // 16 ticks, or about 16,000 CPU cycles, per step.
    b.TickCounter = (b.TickCounter + 1) % 32;
    DataEast_Board.Cpu.CycleCount = 0;
    // The ROM's periodic interrupt: one request per tick.
    Board6800_RaiseIrq(DataEast_Board.Cpu);
    Board_PulseDiagnosticSwitches();
    return b.TickCounter % 16 == 0;
}

// The step: the display CPU's instructions between the main CPU's one by one, where there is one.
template <typename Display> void Run(Display display) {
    Emu_PreStep();
    Board6800_Run(
        DataEast_Board.Cpu, DATAEAST_TICK_CYCLES,
        [&](uint8_t cycles) {
            // Both fields are set before display() is called, because it gets no argument and
            // finds the cycles of the last instruction only in the block.
            DataEast_Block.Scratch = 0;
            DataEast_Block.LastCycles = cycles;
            display();
        },
        Tick);
    Emu_PostStep();
}

// The step with the main CPU a tick at a time: owe(calls) after each tick's run, settle() before
// the step ends.
template <typename Owe, typename Settle> void RunTicks(Owe owe, Settle settle) {
    Emu_PreStep();
    Board6800_RunTicks(
        DataEast_Board.Cpu, DATAEAST_TICK_CYCLES,
        [&](uint8_t cycles, uint32_t calls) {
            DataEast_Block.Scratch = 0;
            DataEast_Block.LastCycles = cycles;
            owe(calls);
        },
        Tick);
    // Whatever the display CPU still owes is run before Emu_PostStep, so the step does not end
    // with it lagging behind the main CPU.
    settle();
    Emu_PostStep();
}

// Copies n bytes of a piece from its offset to the image, within what the piece holds.
void CopyPiece(const BoardRomSlot& piece, uint32_t from, uint16_t to, uint32_t n) {
    // This test has to come first: with from beyond Size, the unsigned subtraction below would
    // wrap to a huge count.
    if (!piece.Data || from >= piece.Size) return;
    if (n > piece.Size - from) n = piece.Size - from;
    // Stops at the end of the 64 KiB address space: a copy to 0x8000 takes at most 0x8000 bytes.
    // Image bytes that a short piece does not reach keep their old contents.
    if (n > 0x10000u - to) n = 0x10000u - to;
    std::memcpy(DataEast_Board.Memory + to, piece.Data + from, n);
}

} // namespace dataeast_board

// ---------------------------------------------------------------------------------------------

uint8_t DataEast_ReadByte(uint16_t address) {
    if (address < 0x2000 || address >= 0x4000) return DataEast_Board.Memory[address];
    const int pia = dataeast_board::PiaOf(address);
    if (pia < 0) return Board6800_InvalidRead(address);
    return M6821_Read(static_cast<uint8_t>(pia), address & 3);
}

uint16_t DataEast_ReadWord(uint16_t address) {
    // The fast path needs both bytes in plain memory. 0x1FFF is left out because its second byte
    // lies at 0x2000, and 0xFFFF because its second byte wraps to address 0.
    if (address < 0x1FFF || (address >= 0x4000 && address < 0xFFFF))
        return static_cast<uint16_t>((DataEast_Board.Memory[address] << 8) |
                                     DataEast_Board.Memory[address + 1]);
    // The high byte is read in a statement of its own, as PIA reads can have side effects and C++
    // does not fix the order of two calls within one expression.
    const uint8_t high = DataEast_ReadByte(address);
    return static_cast<uint16_t>((high << 8) | DataEast_ReadByte(static_cast<uint16_t>(address + 1)));
}

void DataEast_WriteByte(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        DataEast_Board.Memory[address] = value;
        return;
    }
    if (address >= 0x4000) {
        Board6800_RomWrite(address, value);
        return;
    }
    // Must be tested before PiaOf, which knows no PIA on this page and would turn the write into
    // an invalid one.
    if ((address & 0xFF00) == 0x2200) {
        // The switched solenoids: 1-8, or 25-32 with the A/C select.
        const int bank = DataEast_Block.AcSelect ? 3 : 0;
        EMUIO.Solenoids[bank] |= value;
        if (EmuHW.SolenoidBankHook[bank]) EmuHW.SolenoidBankHook[bank](value);
        return;
    }
    const int pia = dataeast_board::PiaOf(address);
    if (pia < 0) {
        Board6800_InvalidWrite(address, value);
        return;
    }
    M6821_Write(static_cast<uint8_t>(pia), address & 3, value);
}

void DataEast_WriteWord(uint16_t address, uint16_t value) {
    // Big-endian as on the 6800: the high byte goes first, to the lower address. A word at 0xFFFF
    // wraps its low byte to address 0.
    DataEast_WriteByte(address, static_cast<uint8_t>(value >> 8));
    DataEast_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
}

int DataEast_Init() {
    using namespace dataeast_board;
    // Set before the ROM checks, because the kind decides whether a display ROM is required.
    DataEast_Kind = DataEast_KindOf(EmuHW.BoardVariant);
    // A size of 0 means the table has no piece A, and the check is skipped; piece B is always
    // required.
    if (DataEast_PieceASize &&
        !Board_CheckRomImage(&DataEast_PieceA, DataEast_PieceASize, "Data East piece A"))
        return 0;
    if (!Board_CheckRomImage(&DataEast_PieceB, DataEast_PieceBSize, "Data East piece B")) return 0;
    if (DataEast_Kind >= DATAEAST_DMD_128X32 &&
        !Board_CheckRomImage(&DataEastDmd_Rom, EmuHW.DmdRomSize, "Data East display"))
        return 0;
    EmuHW.Get_Cpu_PC = DataEast_Get_Cpu_PC;
    switch (DataEast_Kind) {
    case DATAEAST_ALPHA_MIXED:
    case DATAEAST_ALPHA_16:
        EmuHW.Step = DataEast_StepAlpha;
        break;
    case DATAEAST_DMD_128X16:
        EmuHW.Step = DataEast_StepAlpha2;
        break;
    case DATAEAST_DMD_128X32:
        EmuHW.Step = DataEast_StepDmd128;
        break;
    case DATAEAST_DMD_192X64:
        EmuHW.Step = DataEast_StepDmd192;
        break;
    }
    InstallMemory();
    InitPias();
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    DebugTrace("6800 CPU Initialized");
    DebugTrace("Data East Hardware Emulation Initialized\n");
    return 1;
}

// The copies below start at 0x4000 or higher, so they leave the RAM handed out by
// DataEast_GetNvram alone. The column latches and the sound fields are not cleared here but by the
// DisplayReset and SoundReset hooks.
void DataEast_Reset() {
    using namespace dataeast_board;
    DataEast_BoardBlock& b = DataEast_Block;
    b.TickCounter = b.DmdTickCounter = 0;
    b.LampStrobe = b.LampData = b.SwitchStrobe = 0;
    b.AcSelect = b.FlipperEnable = 0;
    gAux = AuxOutputs{};
    const int variant = EmuHW.BoardVariant;
    // Variant 0 has only the upper 32 KiB. Variants 1 to 5 add piece A as the 16 KiB below it.
    if (variant == 0) {
        CopyPiece(DataEast_PieceB, 0, 0x8000, 0x8000);
    } else if (variant <= 5) {
        CopyPiece(DataEast_PieceA, 0, 0x4000, 0x4000);
        CopyPiece(DataEast_PieceB, 0, 0x8000, 0x8000);
    } else {
        // Here piece B covers the whole address space, so offset and address are equal: offset
        // 0xFFFE lands at 0xFFFE. Its first 16 KiB are skipped because RAM and I/O lie there.
        CopyPiece(DataEast_PieceB, 0x4000, 0x4000, 0xC000);
    }
    EMUIO.SystemSwitches[0] |= 0x40;
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    InstallMemory();
    // Comes after the copies, since a 6800 takes its start address from the vector at 0xFFFE in
    // the image.
    Board6800_ResetCpu(DataEast_Board.Cpu);
    Board_SetHealthLed(1);
}

void DataEast_StepAlpha() {
    // There is no display CPU to run, so both callbacks are empty.
    dataeast_board::RunTicks([](uint32_t) {}, [] {});
}

void DataEast_StepAlpha2() {
    DataEast_StepAlpha();
}

void DataEast_StepDmd128() {
    // The display code gets its turn after each main instruction, not after each tick, so the two
    // sides can answer each other closely.
    dataeast_board::Run(DataEastDmd128_Run);
}

void DataEast_StepDmd192() {
    // The main CPU runs a tick at a time and the 68000 its slices in batches, up to where the
    // main CPU meets it.
    dataeast_board::RunTicks(DataEastDmd192_Owe, DataEastDmd192_CatchUp);
}

int DataEast_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return DataEast_Board.Cpu.PC;
    if (cpu == 1) return DataEastDmd128_Cpu.PC();
    return Board_IllegalCpuNumber(cpu);
}

void DataEast_AlphaReset() {
    DataEast_Block.DisplayStrobe = 0;
    // Without this, old segments would be merged into the first frame, as OrLatch only adds bits.
    std::memset(DataEast_Block.Latch, 0, sizeof(DataEast_Block.Latch));
}

namespace dataeast_board {

// Column s of latch pair (low, high): as written, or with bit 7 of the two bytes exchanged.
uint16_t TakePair(int low, int high, int s, bool exchange) {
    uint8_t(&l)[4][64] = DataEast_Block.Latch;
    const uint8_t lo = l[low][s], hi = l[high][s];
    if (!exchange) return static_cast<uint16_t>((hi << 8) | lo);
    // Example with low 0x81 and high 0x02: the bytes become 0x01 and 0x82, giving 0x8201, where
    // the plain pairing gives 0x0281.
    return static_cast<uint16_t>((((hi & 0x7F) | (lo & 0x80)) << 8) | ((lo & 0x7F) | (hi & 0x80)));
}

void ClearColumn(int s) {
    // All four latches are cleared, so call this only after both pairs of the column have been
    // taken.
    for (auto& latch : DataEast_Block.Latch) latch[s] = 0;
}

} // namespace dataeast_board

void DataEast_AlphaFrame16() {
    using namespace dataeast_board;
    for (int s = 0; s < 16; ++s) {
        EMUIO.AlphaSegments[s][0] = TakePair(0, 1, s, true);
        EMUIO.AlphaSegments[s][1] = TakePair(2, 3, s, true);
        ClearColumn(s);
    }
}

void DataEast_AlphaFrameMixed() {
    using namespace dataeast_board;
    uint16_t(*seg)[EMU_ALPHA_ROWS] = EMUIO.AlphaSegments;
    // No column below maps to cells 7 and 8 of the two main rows, so they are blanked here.
    seg[7][0] = seg[7][1] = seg[8][0] = seg[8][1] = 0;
    for (int s = 0; s < 16; ++s) {
        const uint16_t p01 = TakePair(0, 1, s, false), p23 = TakePair(2, 3, s, false);
        // Columns 1-7 move one cell left, to cells 0-6, while columns 9-15 keep their number:
        // column 3 goes to cell 2, column 9 to cell 9.
        if (s >= 1 && s <= 7) {
            seg[s - 1][0] = p01;
            seg[s - 1][1] = p23;
        } else if (s >= 9) {
            seg[s][0] = p01;
            seg[s][1] = p23;
        } else if (s == 0) {
            // Columns 0 and 8 feed the third row: column 0 fills cells 3 and 0, column 8 cells 4
            // and 1. Cell 2 of that row is not written.
            seg[3][2] = p01;
            seg[0][2] = p23;
        } else {
            seg[4][2] = p01;
            seg[1][2] = p23;
        }
        ClearColumn(s);
    }
}

int DataEast_SoundInit() {
    std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
    return 1;
}

void DataEast_SoundReset() {
    // With the previous level taken as low, the next high strobe counts as a new command. This
    // also runs when the ROM moves PIA 5's CA2, not only on a board reset.
    DataEast_Block.PrevSoundStrobe = 0;
    DataEast_Block.SoundReply = 0;
    DataEast_Block.SoundLatch = 0;
    Board_ResetSoundLayer();
    Emu_SetChannelVolume(3, 31);
}

void DataEast_PlaySoundCommand(int command) {
    int root = Emu_GetRootCommand(command);
    // A negative root means there is nothing to play. The test is repeated below because the
    // filter hook can drop a command by returning a negative number.
    if (root < 0) return;
    if (EmuHW.FilterSoundCommand) root = EmuHW.FilterSoundCommand(root);
    if (root < 0) return;
    int channel = Emu_GetCommandChannel(root);
    // Commands without a channel of their own play on channel 2.
    if (channel < 0) channel = 2;
    Emu_PlaySoundCmd(root, channel, 31);
}

void DataEast_SendSoundReply(int byte) {
    // The byte is stored before the CB1 edge, so it is in place when the ROM reacts.
    DataEast_Block.SoundReply = static_cast<uint8_t>(byte);
    Board6800_PulseCB1(5);
}

void DataEast_SetButtonSwitch(int button, int state) {
    // Only buttons 1 (left) and 3 (right) act, and only state 1 closes the switch. A setting of
    // 0x100F means switch 15 on the left and 16 on the right.
    if (button == 1)
        Emu_SetSwitch(DataEast_FlipperSwitches & 0xFF, state == 1);
    else if (button == 3)
        Emu_SetSwitch(DataEast_FlipperSwitches >> 8, state == 1);
}

void DataEast_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    static constexpr BoardServiceProfile kProfile = {3, 4, true, 7};
    // Buttons 3, 5 and 7 are ignored. gService is passed in so that the latches persist from call
    // to call.
    Board6800_SetServiceButtons(kProfile, dataeast_board::gService, b1, b2, b4, b6);
}

void DataEast_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    // While the ROM keeps the flippers disabled, each state is forced to 0; null pointers are
    // skipped.
    if (DataEast_Block.FlipperEnable) return;
    for (int* state : {left, right, extra1, extra2})
        if (state) *state = 0;
}

int DataEast_SaveState(FILE* file) {
    if (!file) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    uint8_t block[sizeof(DataEast_BoardBlock)];
    // The block is encoded into a byte buffer in the byte order asked for, so the live state is
    // not altered by saving.
    Board6800_EncodeBlock(DataEast_Block, block, other);
    // The display board's section follows; the save succeeds only when all of it was written.
    static uint8_t display[DATAEAST_DMD192_RAM_SIZE + 512];
    const size_t displaySize = DataEastDmd_StateSize(DataEast_Kind);
    DataEastDmd_SaveState(DataEast_Kind, display, other);
    Board6800Section sections[2] = {{"the board block", block, sizeof(block)},
                                    {"the display section", display, displaySize}};
    return Board6800_SaveSections(file, DataEast_Board, sections, displaySize ? 2 : 1, other);
}

int DataEast_LoadState(EmuStateCursor* cursor, int version) {
    using namespace dataeast_board;
    const bool other = EmuHW.StateByteSwapped != 0;
    uint8_t block[sizeof(DataEast_BoardBlock)];
    // Static to keep a large buffer off the stack; its contents are overwritten by each load.
    static uint8_t display[DATAEAST_DMD192_RAM_SIZE + 512];
    const size_t displaySize = DataEastDmd_StateSize(DataEast_Kind);
    Board6800Section sections[2] = {{"the board block", block, sizeof(block)},
                                    {"the display section", display, displaySize}};
    if (!Board6800_LoadSections(cursor, version, DataEast_Board, "Data East", sections, displaySize ? 2 : 1))
        return 0;
    // Decoded into a local copy, so the live block stays as it was if one of the checks below
    // refuses the state.
    DataEast_BoardBlock loaded{};
    Board6800_DecodeBlock(loaded, block, other);
    // Tick keeps its counter below 32, so a larger value cannot come from a valid save.
    if (loaded.TickCounter >= 32 || loaded.DmdTickCounter >= 32) return 0;
    // A display section that is refused fails the whole load (the core then restores the machine).
    if (displaySize && !DataEastDmd_LoadState(DataEast_Kind, display, version, other)) {
        DebugLog("Data East state: the display section is refused");
        return 0;
    }
    DataEast_Block = loaded;
    InstallMemory();
    return 1;
}

void DataEast_GetNvram(uint8_t** data, uint32_t* size) {
    // Hands out the live RAM, not a copy, so it changes as the CPU runs. Either pointer may be
    // null.
    if (data) *data = DataEast_Board.Memory;
    if (size) *size = 0x2000;
}

// ---- Score helpers ----

uint64_t DataEast_ReadScore(uint16_t address) {
    // The factor 10 restores the fixed last digit that is not stored; DataEast_WriteScore drops it
    // again. A score of 1,234,567 is stored as 123456 and reads back as 1,234,560.
    return Board6800_ReadBcd(DataEast_ReadByte, address, Board6800_ScoreBytes()) * 10;
}

void DataEast_WriteScore(uint16_t address, uint64_t score) {
    // Writes straight into memory, past the decoding of DataEast_WriteByte, so the address has to
    // be in RAM.
    Board6800_WriteBcd(DataEast_Board.Memory, address, Board6800_ScoreBytes(), score / 10);
}

void DataEast_ReadPlayerScores() {
    // The four scores lie 32 bytes apart, at 0x580, 0x5A0, 0x5C0 and 0x5E0.
    for (int p = 0; p < 4; ++p)
        EMUIO.PlayerScores[p].Set(DataEast_ReadScore(static_cast<uint16_t>(0x580 + 0x20 * p)));
}

void DataEast_ReadHighScores() {
    const int n = Board6800_ScoreBytes();
    for (int i = 0; i < 4; ++i) {
        // An entry is n score bytes followed by three initials. With n = 4 the stride is 7, so
        // scores start at 0x6A0, 0x6A7, 0x6AE and 0x6B5, with the initials four bytes after each.
        EMUIO.HighScores[i].Set(DataEast_ReadScore(static_cast<uint16_t>(0x6A0 + i * (n + 3))));
        RomAdapter_CopyInitials(EMUIO.HighScoreInitials[i], DataEast_Board.Memory + 0x6A4 + i * (n + 3));
    }
}

void DataEast_WriteHighScores() {
    const int n = Board6800_ScoreBytes();
    for (int i = 0; i < 4; ++i) {
        // Exactly three characters are copied, with no terminator, as the next entry begins right
        // behind them.
        std::memcpy(DataEast_Board.Memory + 0x6A4 + i * (n + 3), EMUIO.HighScoreInitials[i], 3);
        DataEast_WriteScore(static_cast<uint16_t>(0x6A0 + i * (n + 3)), EMUIO.HighScores[i].Value());
    }
}
