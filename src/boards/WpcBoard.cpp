/*
 * Runs a 6809 against the WPC memory map. A page table serves RAM, display windows and ROM
 * directly, while register accesses go through Wpc_ReadByte and Wpc_WriteByte to Wpc_ReadRegister
 * and WriteRegister. Wpc_Init comes first, then Wpc_Reset, then one Wpc_Step per display frame, in
 * which Wpc_Tick raises the interrupts. Wpc_Board holds the saved state and gExtra what is kept
 * beside it; a load is read and checked in full before it replaces the machine. The RAM services
 * near the end carry scores, initials and clock values between EMUIO and the game's memory, with
 * checksums.
 */
#include "boards/Wpc.h"
#include "boards/BoardStateIO.h"
#include "boards/RomAdapters.h"
#include "boards/WpcSound.h"

#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

Wpc_BoardState Wpc_Board;
uint8_t WpcAddressSpace[0x10000];
M6809Context Wpc_Cpu;
BoardRomSlot Wpc_CpuRom;
int32_t Wpc_SwitchLampMap[EMU_LAMP_MAP_SIZE];
int32_t Wpc_SwitchLampUnmap[EMU_LAMPS];

namespace wpc_board {

constexpr uint32_t kBankSize = 0x4000;
// A tick is due once the count exceeds this, so at 2,084 cycles or more; the 16 ticks of a step
// make about 33,344 cycles.
constexpr uint32_t kTickCycles = 2083;
// Instructions run between two looks at the tick: far more than a tick takes (undefined opcodes
// behind a page prefix charge nothing, and a ROM may run a stream of them).
constexpr uint32_t kRunBound = 1u << 16;

// What the board keeps beside its saved state.
struct Extra {
    const uint8_t* bankBase; // the ROM byte that 0x4000 shows
    // The last general illumination value after masking; bit i stands for string i.
    int giValue;
    // 2 after a change, 1 when the next zero crossing has to write the settled levels, 0 when
    // nothing is left to do.
    int giPhase;
    // The tick position at which a string last changed since the zero crossing, or -1 if it did
    // not.
    int giToggle[EMU_GI_STRINGS];
    // Ticks since the last zero crossing, counted from 0; -1 until the first tick after it.
    int tickPosition;
    // The previous values of ports 0x3FEC and 0x3FEE, by which WriteRegister recognises a repeated
    // write.
    uint8_t lastEC;
    uint8_t lastEE;
    // The service buttons' previous states, so that Wpc_SetServiceButtons can act on changes.
    int service1;
    int service7;
};
// Not part of the state file. After a load bankBase is worked out again from the saved bank
// offset; the other fields keep their running values.
Extra gExtra;

// The address must lie in 0x3FB0-0x3FFF; nothing here checks it.
uint8_t& Reg(int address) {
    return Wpc_Board.Registers[address - WPC_REGISTER_BASE];
}

int Variant() {
    return EmuHW.BoardVariant;
}
bool Dcs() {
    return Variant() >= 4;
}

// The 6809's page table (emu/core/EmuPages.h): RAM, the display windows and the RAM below the
// registers are read and written in place; the fixed ROM at 0x8000 and the banked window are read
// in place and drop their writes; the page of the I/O registers, 0x3F00-0x3FFF, takes the full
// decoding of Wpc_ReadByte and Wpc_WriteByte, and so does the banked window while there is no ROM.
EmuPageMap& Pages() {
    return Wpc_Cpu.Pages;
}

void MapBank() {
    EmuPages_MapRead(&Pages(), 0x4000, kBankSize, gExtra.bankBase);
}

// Must follow every change of WindowOffset, or the CPU keeps working on the old page. Window 2
// showing page 5 maps 0x3400-0x35FF to display RAM from 0xA00.
void MapWindow(int window) {
    EmuPages_MapRam(&Pages(), 0x3000 + window * WPC_PAGE_SIZE, WPC_PAGE_SIZE,
                    Wpc_Board.DisplayRam + Wpc_Board.WindowOffset[window]);
}

void MapWindows() {
    for (int window = 0; window < 6; ++window) MapWindow(window);
}

// Maps every page; again after a reset and after every state load (a loaded context comes with
// an empty table).
void MapPages() {
    EmuPages_Clear(&Pages());
    EmuPages_MapRam(&Pages(), 0x0000, 0x3000, WpcAddressSpace);
    EmuPages_MapRam(&Pages(), 0x3C00, 0x0300, WpcAddressSpace + 0x3C00);
    EmuPages_MapRead(&Pages(), 0x8000, 0x8000, WpcAddressSpace + 0x8000);
    EmuPages_DiscardWrites(&Pages(), 0x4000, 0xC000);
    MapWindows();
    MapBank();
}

// The window 0x4000-0x7FFF shows the ROM from the board's bank offset.
void UseBankOffset() {
    const uint8_t* base = Wpc_CpuRom.Data ? Wpc_CpuRom.Data + Wpc_Board.Words[WPC_WORD_BANK_OFFSET] : nullptr;
    // The second test matters after the page table was cleared or the CPU context replaced: the
    // base is then the same, but page 0x40, the first of the window, is no longer mapped.
    if (base == gExtra.bankBase && Pages().Read[0x40] == base) return; // ROMs select their bank often
    gExtra.bankBase = base;
    MapBank();
}

// The bank offset follows from the bank register and the ROM's mask.
void SelectBank() {
    // With a 512 KiB ROM the mask is 31: a register value of 0x25 selects bank 5, at offset
    // 0x14000.
    Wpc_Board.Words[WPC_WORD_BANK_OFFSET] = (Reg(0x3FFC) & Wpc_Board.Words[WPC_WORD_BANK_MASK]) * kBankSize;
    UseBankOffset();
}

void SetWindow(int window, uint8_t v) {
    Wpc_Board.WindowOffset[window] = (v & 15u) * WPC_PAGE_SIZE;
    MapWindow(window);
}

// 0x80000 bytes are 32 banks and give 31. A size below one bank would wrap to all ones, which is
// why Wpc_Reset tests the size before calling.
uint32_t BankMaskFor(uint32_t romSize) {
    return romSize / kBankSize - 1;
}

void InstallMemory() {
    Wpc_Cpu.Read8 = Wpc_ReadByte;
    Wpc_Cpu.Read16 = Wpc_ReadWord;
    Wpc_Cpu.Write8 = Wpc_WriteByte;
    Wpc_Cpu.Write16 = Wpc_WriteWord;
}

// Turns a one-hot column select into its number. With several bits set the lowest wins, so 0x28
// gives 3; no bit at all gives 0.
int LowestSetBit(uint8_t v) {
    for (int i = 0; i < 8; ++i)
        if (v & (1u << i)) return i;
    return 0;
}

void SetSystemBit(int byte, int bit, bool on) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    uint8_t& b = EMUIO.SystemSwitches[byte];
    b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

void WriteGi(uint8_t value) {
    // On revision 6 strings 3 and 4 are held on and just the lower three follow the ROM.
    const int g = EmuHW.BoardRevision == 6 ? ((value & 7) | 0x18) : (value & 0x1F);
    if (g == gExtra.giValue) return;
    const int changed = g ^ gExtra.giValue;
    // Notes when in the half wave each changed string switched; Wpc_UpdateGi turns that into a
    // brightness. Going from 0x01 to 0x05 marks string 2 alone. A second change in the same half
    // wave replaces the first.
    for (int i = 0; i < EMU_GI_STRINGS; ++i)
        if (changed & (1 << i)) gExtra.giToggle[i] = gExtra.tickPosition;
    gExtra.giValue = g;
    gExtra.giPhase = 2;
}

// After a solenoid bank write: the table's hook for the bank hears the value, and the register
// keeps every bit ever written.
void BankWritten(uint16_t a, int bank, uint8_t v) {
    if (EmuHW.SolenoidBankHook[bank]) EmuHW.SolenoidBankHook[bank](v);
    Reg(a) |= v;
}

void WriteRegister(uint16_t a, uint8_t v) {
    // Solenoid bits are added here and not cleared, so a pulse that ends within the step still
    // shows in EMUIO.
    uint8_t* sol = EMUIO.Solenoids;
    switch (a) {
    // The registers are not in window order: 0x3FB8 sets the window at 0x3200, 0x3FB9 the one at
    // 0x3000, and the next two pairs are crossed the same way. 0x3FBD, in between, holds the
    // display interrupt line that Wpc_Tick reads.
    case 0x3FB8:
        SetWindow(1, v);
        break;
    case 0x3FB9:
        SetWindow(0, v);
        break;
    case 0x3FBA:
        SetWindow(3, v);
        break;
    case 0x3FBB:
        SetWindow(2, v);
        break;
    case 0x3FBC:
        SetWindow(5, v);
        break;
    case 0x3FBE:
        SetWindow(4, v);
        break;
    case 0x3FD4:
        if (Variant() >= 3 && Variant() <= 5) {
            // This port is active low. The low nibble goes to the upper half of sol[3] and the
            // high nibble to the lower half of sol[4]: 0xFE inverts to 0x01 and sets bit 4 of
            // sol[3].
            const uint8_t inv = static_cast<uint8_t>(~v);
            sol[3] = static_cast<uint8_t>(sol[3] | (inv << 4));
            sol[4] = static_cast<uint8_t>(sol[4] | (inv >> 4));
        }
        break;
    case 0x3FDC:
        Reg(a) = v;
        if (Dcs())
            DcsSim_WriteData(v);
        else
            PreDcsSim_CollectByte(v);
        return;
    case 0x3FDD:
        if (Dcs()) {
            // A zero resets the newer sound board and returns early. Other values end its ignoring
            // of the next byte and are stored like a plain register.
            if (v == 0) {
                Reg(a) = 0;
                DcsSim_Reset();
                return;
            }
            DcsSim.IgnoreNext = 0;
        }
        break;
    case 0x3FE0:
        // Fills the halves of sol[3] and sol[4] that the flipper port leaves free: the low nibble
        // of one and the high nibble of the other.
        sol[3] = static_cast<uint8_t>(sol[3] | (v & 0x0F));
        sol[4] = static_cast<uint8_t>(sol[4] | (v & 0xF0));
        // Returning here passes by the plain store at the end, which would replace the bits that
        // BankWritten gathers in the register.
        return BankWritten(a, 3, v);
    case 0x3FE1:
        sol[0] |= v;
        return BankWritten(a, 0, v);
    case 0x3FE2:
        sol[2] |= v;
        return BankWritten(a, 2, v);
    case 0x3FE3:
        sol[1] |= v;
        return BankWritten(a, 1, v);
    case 0x3FE4:
        // Row data and column select can arrive in either order, so each write combines the new
        // value with the last one of its partner.
        Emu_OrMaskByBits(EMUIO.Lamps, Reg(0x3FE5), v);
        break;
    case 0x3FE5:
        Emu_OrMaskByBits(EMUIO.Lamps, v, Reg(0x3FE4));
        break;
    case 0x3FE6:
        WriteGi(v);
        break;
    case 0x3FEA:
        Wpc_Board.SwitchColumn = static_cast<uint32_t>(LowestSetBit(v));
        break;
    case 0x3FEB:
        if (Variant() <= 1) {
            // Position 0 begins a new pass over the display, so the segments gathered so far are
            // shown before new ones are added.
            if (v == 0) Wpc_AlphaUpdate();
            Wpc_Board.AlphaPosition = v;
        } else if (EmuHW.AuxOutputHook) {
            EmuHW.AuxOutputHook(v);
        }
        break;
    case 0x3FEC:
        if (Variant() <= 1) {
            // The position register takes a whole byte but the array has 64 places, hence the test
            // at each segment port.
            if (Wpc_Board.AlphaPosition < WPC_ALPHA_POSITIONS)
                Wpc_Board.Segments[0][Wpc_Board.AlphaPosition] |= v;
        } else {
            // The table's hook can swallow the value by answering 0. Otherwise a changed value is
            // spread one bit up over two banks: 0x81 sets bit 1 of sol[5] and bit 0 of sol[6].
            const bool dropped = EmuHW.PortHook[0] && EmuHW.PortHook[0](v) == 0;
            if (!dropped && v != gExtra.lastEC) {
                sol[5] = static_cast<uint8_t>(sol[5] | (v << 1));
                sol[6] = static_cast<uint8_t>(sol[6] | (v >> 7));
            }
            // Recorded even when the hook dropped the value, so the same value written again
            // counts as a repeat.
            gExtra.lastEC = v;
        }
        break;
    case 0x3FED:
        if (Variant() <= 1) {
            if (Wpc_Board.AlphaPosition < WPC_ALPHA_POSITIONS)
                Wpc_Board.Segments[1][Wpc_Board.AlphaPosition] |= v;
        } else if (EmuHW.PortHook[1]) {
            EmuHW.PortHook[1](v);
        }
        break;
    case 0x3FEE:
        if (Variant() == 6) {
            const uint8_t ec = Reg(0x3FEC);
            // With the filter on, a value that merely repeats the non-zero content of 0x3FEC is
            // left out the first time it appears here. Written a second time in a row it passes,
            // because lastEE then equals it.
            const bool skip = EmuHW.SolenoidPortFilter && ec != 0 && v == ec && v != gExtra.lastEE;
            if (!skip) {
                sol[3] = static_cast<uint8_t>(sol[3] | (v << 4));
                sol[4] = static_cast<uint8_t>(sol[4] | (v >> 4));
            }
            gExtra.lastEE = v;
        } else if (Variant() <= 1) {
            if (Wpc_Board.AlphaPosition < WPC_ALPHA_POSITIONS)
                Wpc_Board.Segments[2][Wpc_Board.AlphaPosition] |= v;
        } else if (EmuHW.PortHook[2]) {
            EmuHW.PortHook[2](v);
        }
        break;
    case 0x3FEF:
        if (Variant() <= 1) {
            if (Wpc_Board.AlphaPosition < WPC_ALPHA_POSITIONS)
                Wpc_Board.Segments[3][Wpc_Board.AlphaPosition] |= v;
        } else if (EmuHW.PortHook[3]) {
            EmuHW.PortHook[3](v);
        }
        break;
    case 0x3FFA:
    case 0x3FFB:
        Emu_RefreshMachineClock(); // the ROM sets its clock: the next read takes the time again
        break;
    case 0x3FF2:
        // Bit 7 of the write becomes bit 0 of the LED byte; the other bits of that byte stay.
        EMUIO.HealthLED = static_cast<uint8_t>((EMUIO.HealthLED & ~1u) | (v >> 7));
        break;
    case 0x3FFC:
        // The register must hold the new value before SelectBank, which reads it back from there.
        Reg(a) = v;
        SelectBank();
        return;
    case 0x3FFE:
        // The limit is taken only while 0x3FFD holds 0xB4. The low nibble is mirrored and the high
        // nibble added as it stands: 0x21 gives 0x08 + 0x20 + 0x10 = 0x38, so 0x3800. A value of 0
        // gives 0x1000, the same as after a reset.
        if (Reg(0x3FFD) == 0xB4) {
            const int r = Emu_ReverseBits8(static_cast<uint8_t>(v << 4));
            Wpc_Board.ProtectLimit = static_cast<uint16_t>((r + (v & 0xF0) + 0x10) * 256);
        }
        break;
    case 0x3FFF:
        if (v & 0x80)
            for (int i = 0; i < 5; ++i) ++Wpc_Board.Words[WPC_WORD_WATCHDOG + i];
        break;
    default:
        break;
    }
    Reg(a) = v;
}

// The clock registers: the local hour or minute, handed on with a fresh date block when it
// changed; the last value while the clock cannot be read. The wall clock is taken once per
// emulated second (Emu_ReadMachineClock), and again after the ROM sets the clock.
uint8_t ReadClock(bool hour) {
    EmuClock clock;
    uint8_t& last = hour ? Wpc_Board.LastHour : Wpc_Board.LastMinute;
    if (!Emu_ReadMachineClock(&clock)) return last;
    const uint8_t now = hour ? clock.Hour : clock.Minute;
    // Reset stores 0xFF, which is no hour or minute, so the first successful read also writes the
    // date block.
    if (now != last) {
        last = now;
        Wpc_WriteRtcBlock(clock);
    }
    return now;
}

void ResetCpu() {
    M6809_Init(&Wpc_Cpu);
    InstallMemory();
    // Comes from the fixed ROM in the address-space image, so Wpc_Reset must have copied it there
    // before.
    Wpc_Cpu.SetPC(Wpc_ReadWord(M6809_VECTOR_RESET));
    Wpc_Cpu.SetX(0);
    Wpc_Cpu.SetY(0);
    Wpc_Cpu.SetU(0);
    Wpc_Cpu.SetS(0x8000);
    Wpc_Cpu.SetDP(0);
    Wpc_Cpu.SetCCR(0);
    Wpc_Cpu.SetD(0);
    Wpc_Cpu.CycleCount = 0;
    Wpc_Cpu.SetIrqPending(0);
}

// Rebuilds what a state does not carry: the memory functions, the bank pointer and the page table.
// UseBankOffset comes before MapPages, which maps the pointer it sets. The current time then
// replaces the saved one in RAM; if the clock can't be read, the saved time stays.
void AfterStateLoad() {
    InstallMemory();
    UseBankOffset();
    MapPages();
    Emu_RefreshMachineClock();
    EmuClock clock;
    if (!Emu_GetRealTimeClock(&clock)) return;
    // Applies to tables that name a clock block; the date block at 0x1800 is written for all of
    // them.
    if (EmuHW.GetClockAddress) Wpc_WriteClock(static_cast<uint16_t>(EmuHW.GetClockAddress()), clock);
    Wpc_WriteRtcBlock(clock);
}

// ---- The state image ----
void WriteBoard(BoardStateWriter& w, const Wpc_BoardState& b) {
    w.U32(b.StepResult);
    w.U8(b.Cycles);
    w.Bytes(b.Registers, sizeof(b.Registers));
    w.U8(b.LastHour);
    w.U8(b.LastMinute);
    w.U8(b.Unused57);
    w.U16(b.ProtectLimit);
    w.U16(b.Unused5A);
    for (uint32_t v : b.Words) w.U32(v);
    w.U32(b.SwitchColumn);
    w.Bytes(b.DisplayRam, sizeof(b.DisplayRam));
    for (uint32_t v : b.WindowOffset) w.U32(v);
    for (uint32_t v : b.Ring) w.U32(v);
    w.U32(b.RingPosition);
    w.U32(b.AlphaPosition);
    w.Bytes(b.Segments, sizeof(b.Segments));
    w.Bytes(b.Reserved, sizeof(b.Reserved));
    w.U32(b.ReservedWord);
}

// The mirror of WriteBoard. It does not report a short input itself; the caller asks the reader
// with Ok.
void ReadBoard(BoardStateReader& r, Wpc_BoardState& b) {
    b.StepResult = r.U32();
    b.Cycles = r.U8();
    r.Bytes(b.Registers, sizeof(b.Registers));
    b.LastHour = r.U8();
    b.LastMinute = r.U8();
    b.Unused57 = r.U8();
    b.ProtectLimit = r.U16();
    b.Unused5A = r.U16();
    for (uint32_t& v : b.Words) v = r.U32();
    b.SwitchColumn = r.U32();
    r.Bytes(b.DisplayRam, sizeof(b.DisplayRam));
    for (uint32_t& v : b.WindowOffset) v = r.U32();
    for (uint32_t& v : b.Ring) v = r.U32();
    b.RingPosition = r.U32();
    b.AlphaPosition = r.U32();
    r.Bytes(b.Segments, sizeof(b.Segments));
    r.Bytes(b.Reserved, sizeof(b.Reserved));
    b.ReservedWord = r.U32();
}

// The display RAM and what follows it up to the alphanumeric position (8,232 bytes).
void ReadDisplayBlock(BoardStateReader& r, Wpc_BoardState& b) {
    r.Bytes(b.DisplayRam, sizeof(b.DisplayRam));
    for (uint32_t& v : b.WindowOffset) v = r.U32();
    for (uint32_t& v : b.Ring) v = r.U32();
    b.RingPosition = r.U32();
}

// The record of the state versions 0 to 2: 116 bytes, or 120 with the tick counter.
void ReadOldRecord(BoardStateReader& r, Wpc_BoardState& b, int words) {
    // The part before the words is 2 + 10 + 22 + 2 + 4 = 40 bytes. Nineteen words bring it to 116
    // and twenty to 120; with nineteen the tick counter keeps the 0 that Wpc_LoadState put there.
    b.ProtectLimit = r.U16();
    r.Skip(10);
    r.Bytes(b.Reserved, 22);
    r.Skip(2);
    b.ReservedWord = r.U32();
    for (int i = 0; i < words; ++i) b.Words[i] = r.U32();
}

bool PageOffsetValid(uint32_t offset) {
    // The offset must be the start of one of the 16 pages, so 0x1E00 is the last one accepted.
    return offset < WPC_DISPLAY_PAGES * WPC_PAGE_SIZE && offset % WPC_PAGE_SIZE == 0;
}

// A loaded board state whose indexes and offsets would reach outside the board's arrays or the
// ROM image: the name of the first such field, or null.
const char* FirstBadField(const Wpc_BoardState& b) {
    const uint32_t romSize = EmuHW.MainRomSize;
    // The highest bank the mask can select must start inside the ROM: for 512 KiB a mask of 31
    // reaches 0x7C000 and passes, 32 reaches 0x80000 and is refused. The 64-bit product keeps a
    // large mask from wrapping to a small value.
    if (static_cast<uint64_t>(b.Words[WPC_WORD_BANK_MASK]) * kBankSize >= romSize) return "ROM bank mask";
    const uint32_t offset = b.Words[WPC_WORD_BANK_OFFSET];
    // Wpc_Init accepts just whole multiples of the bank size, so an aligned offset below the end
    // leaves a full 16 KiB for the window.
    if (offset % kBankSize != 0 || offset >= romSize) return "ROM bank offset";
    if (b.SwitchColumn > 8) return "switch column";
    for (uint32_t w : b.WindowOffset)
        if (!PageOffsetValid(w)) return "display window";
    for (uint32_t w : b.Ring)
        if (!PageOffsetValid(w)) return "display ring";
    // Other values would index past the three ring entries or upset their rotation.
    if (b.RingPosition > 2) return "display ring position";
    return nullptr;
}

// Everything a load reads, held until the whole section has been read and checked.
struct Loaded {
    Wpc_BoardState board;
    std::vector<uint8_t> memory; // empty: the address space is not part of this version
    M6809Context cpu;
    // Stays false for versions 0 and 1, whose section has no CPU record here, and when the record
    // is not accepted. The running CPU context is then kept.
    bool hasCpu = false;
    PreDcsSimState preDcs;
    DcsSimState dcs;
    bool hasPreDcs = false;
    bool hasDcs = false;
};

// Reads the state of one sound board and marks which one, so that the other simulator is left
// alone when the load is applied.
bool ReadSound(BoardStateReader& r, int version, bool dcs, Loaded& l) {
    if (dcs) {
        l.hasDcs = true;
        return DcsSim_ReadState(r, version, &l.dcs) != 0;
    }
    l.hasPreDcs = true;
    return PreDcsSim_ReadState(r, &l.preDcs) != 0;
}

// Logs the reason and answers 0, so that a caller can return its result directly.
int Refuse(const char* what) {
    DebugLog("WPC machine state refused: %s", what);
    return 0;
}

} // namespace wpc_board

// ---------------------------------------------------------------------------------------------
// Memory interface
// ---------------------------------------------------------------------------------------------
uint8_t Wpc_ReadByte(uint16_t a) {
    using namespace wpc_board;
    uint8_t v;
    // The page table answers most reads; the tests below decode what it leaves open.
    if (Wpc_Cpu.Pages.TryRead(a, &v)) return v;
    // What the table leaves to this: mostly the registers.
    if (a >= WPC_REGISTER_BASE && a < 0x4000) return Wpc_ReadRegister(a);
    if (a >= 0x8000) return WpcAddressSpace[a];
    if (a >= 0x4000) return gExtra.bankBase ? gExtra.bankBase[a - 0x4000] : 0;
    if (a < 0x3000) return WpcAddressSpace[a];
    // The window number comes from the address bits above the 512-byte page: 0x3456 is offset 0x56
    // in window 2.
    if (a < 0x3C00) return Wpc_Board.DisplayRam[Wpc_Board.WindowOffset[(a - 0x3000) >> 9] + (a & 0x1FF)];
    // What remains is 0x3C00-0x3FAF, the RAM below the registers.
    return WpcAddressSpace[a];
}

uint16_t Wpc_ReadWord(uint16_t a) {
    // The 6809 is big-endian, so the high byte is read first. The order counts for registers whose
    // read has an effect, such as 0x3FFF. The address wraps from 0xFFFF to 0.
    const uint8_t high = Wpc_ReadByte(a);
    return static_cast<uint16_t>((high << 8) | Wpc_ReadByte(static_cast<uint16_t>(a + 1)));
}

void Wpc_WriteByte(uint16_t a, uint8_t v) {
    using namespace wpc_board;
    // Tested first because the registers lie inside the range that the later tests would take for
    // RAM.
    if (a >= WPC_REGISTER_BASE && a < 0x4000) {
        WriteRegister(a, v);
    } else if (a < 0x3000) {
        WpcAddressSpace[a] = v;
    } else if (a < 0x3C00) {
        Wpc_Board.DisplayRam[Wpc_Board.WindowOffset[(a - 0x3000) >> 9] + (a & 0x1FF)] = v;
    } else if (a < WPC_REGISTER_BASE) {
        WpcAddressSpace[a] = v;
    }
    // ROM: the write is dropped.
}

void Wpc_WriteWord(uint16_t a, uint16_t v) {
    // High byte first, as two separate writes: a word written to 0x3FFC selects the bank and then
    // stores its low byte at 0x3FFD.
    Wpc_WriteByte(a, static_cast<uint8_t>(v >> 8));
    Wpc_WriteByte(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v));
}

uint8_t Wpc_ReadRegister(uint16_t a) {
    using namespace wpc_board;
    switch (a) {
    case 0x3FBD:
    case 0x3FE7:
        return 0;
    case 0x3FD4:
        // The flipper switches read active low. Variant 6 has them at 0x3FEF instead and gets 0
        // here.
        return Variant() == 6 ? 0 : static_cast<uint8_t>(~EMUIO.SystemSwitches[1]);
    case 0x3FDC:
        return Dcs() ? DcsSim_ReadData() : PreDcsSim_ReadData();
    case 0x3FDD:
        if (Dcs()) return DcsSim_ReadStatus();
        Wpc_Board.Words[WPC_WORD_IRQ_SOURCES] &= ~2u;
        return PreDcsSim_ReadStatus();
    case 0x3FE8:
        return EMUIO.SystemSwitches[0];
    case 0x3FE9:
        return EMUIO.Switches[Wpc_Board.SwitchColumn % sizeof(EMUIO.Switches)];
    case 0x3FEF:
        return Variant() == 6 ? static_cast<uint8_t>(~EMUIO.SystemSwitches[1]) : Reg(a);
    case 0x3FF4:
        // The three registers form an address from a base and a bit number. With 0x12, 0xFE and
        // 0x1B, bit 27 lies 3 bytes on: 0xFE + 3 carries, so this reads 0x13 and 0x3FF5 reads
        // 0x01, together 0x1301.
        return static_cast<uint8_t>(Reg(0x3FF4) + ((Reg(0x3FF5) + (Reg(0x3FF6) >> 3)) >> 8));
    case 0x3FF5:
        return static_cast<uint8_t>(Reg(0x3FF5) + (Reg(0x3FF6) >> 3));
    case 0x3FF6:
    case 0x3FF7:
        // Gives the mask of the bit within its byte: a bit number of 0x1B has 3 in its low bits
        // and reads 0x08.
        return static_cast<uint8_t>(1u << (Reg(a) & 7));
    case 0x3FF8:
        // Active low: bit 7 is clear while the display interrupt is marked as a source.
        return (Wpc_Board.Words[WPC_WORD_IRQ_SOURCES] & 1) ? 0 : 0x80;
    case 0x3FFA:
        return ReadClock(true);
    case 0x3FFB:
        return ReadClock(false);
    case 0x3FFF: {
        const uint8_t v =
            static_cast<uint8_t>((Reg(a) & 0x7F) | (Wpc_Board.Words[WPC_WORD_ZERO_CROSS] ? 0x80 : 0));
        // Reading clears the flag, so the ROM sees a zero crossing once.
        Wpc_Board.Words[WPC_WORD_ZERO_CROSS] = 0;
        return v;
    }
    default:
        return Reg(a);
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and step
// ---------------------------------------------------------------------------------------------
int Wpc_Init() {
    using namespace wpc_board;
    const uint32_t size = EmuHW.MainRomSize;
    // Two banks are the least that can work, because the fixed upper half of the address space
    // takes the last 32 KiB of the image.
    if (size < 2 * kBankSize || size % kBankSize != 0) {
        DebugLog("WPC ROM image refused: the ROM set names %d bytes", static_cast<int>(size));
        return 0;
    }
    if (!Board_CheckRomImage(&Wpc_CpuRom, size, "WPC")) return 0;

    EmuHW.Get_Cpu_PC = Wpc_Get_Cpu_PC;
    EmuHW.Step = Wpc_Step;
    InstallMemory();
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    // Variant 0 keeps the numbering maps that EmuHW already has.
    if (EmuHW.BoardVariant != 0) {
        EmuHW.SwitchMap = Wpc_SwitchLampMap;
        EmuHW.LampMap = Wpc_SwitchLampMap;
        EmuHW.SwitchUnmap = Wpc_SwitchLampUnmap;
        EmuHW.LampUnmap = Wpc_SwitchLampUnmap;
    }

    // Collects pointers to the live globals and not copies of their values, so what is read or
    // written through them is the running machine.
    EmuLegacyWpcBoard legacy;
    legacy.ControlByte = &Wpc_Board.Cycles;
    legacy.StepResult = reinterpret_cast<uint8_t*>(&Wpc_Board.StepResult); // its low byte
    legacy.TickCounter = &Wpc_Board.Words[WPC_WORD_TICK_COUNTER];
    legacy.AddressSpace = WpcAddressSpace;
    legacy.Cpu = &Wpc_Cpu;
    legacy.LoadBoardState = Wpc_LoadState;
    Emu_SetLegacyWpcBoard(&legacy);
    return 1;
}

void Wpc_Reset() {
    using namespace wpc_board;
    // Also sets all display windows to page 0. The RAM in WpcAddressSpace is not touched, so the
    // game's stored data survives a reset.
    std::memset(&Wpc_Board, 0, sizeof(Wpc_Board));
    gExtra = Extra{};
    gExtra.tickPosition = -1;
    for (int& t : gExtra.giToggle) t = -1;
    Wpc_Board.LastHour = 0xFF;
    Wpc_Board.LastMinute = 0xFF;

    // Copies the last 32 KiB, from offset 0x78000 in a 512 KiB image. An absent, short or
    // mismatched image is not copied.
    if (Wpc_CpuRom.Data && Wpc_CpuRom.Size >= 0x8000 && EmuHW.MainRomSize == Wpc_CpuRom.Size)
        std::memcpy(WpcAddressSpace + 0x8000, Wpc_CpuRom.Data + Wpc_CpuRom.Size - 0x8000, 0x8000);
    if (EmuHW.BoardRevision == 6) EMUIO.GI[2] = EMUIO.GI[3] = 8;
    Wpc_Board.Words[WPC_WORD_BANK_MASK] = EmuHW.MainRomSize >= kBankSize ? BankMaskFor(EmuHW.MainRomSize) : 0;
    Wpc_Board.ProtectLimit = 0x1000;
    // The bank register is 0 now, which selects bank 0. This sets the pointer that MapPages then
    // maps.
    SelectBank();
    MapPages();

    RomAdapter_SetSwitch(24, 1);
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    // The CPU starts last, with ROM, mapping and the table's switches in place.
    ResetCpu();
}

// Advances the board by one tick. The counter runs from 0 to 31: every 8th tick is a zero crossing
// and every 16th ends the step, so a step has two crossings.
int Wpc_Tick() {
    using namespace wpc_board;
    uint32_t& tick = Wpc_Board.Words[WPC_WORD_TICK_COUNTER];
    tick = (tick + 1) % 32;
    Wpc_Cpu.CycleCount = 0;
    M6809_Irq(&Wpc_Cpu);
    // Must come before Wpc_UpdateGi, which sets the position back to -1 for the next half wave.
    ++gExtra.tickPosition;
    if (tick % 8 == 0) {
        Wpc_Board.Words[WPC_WORD_ZERO_CROSS] = 1;
        Wpc_UpdateGi();
    }
    if (tick % 16 != 0) return 0;
    const uint8_t line = Reg(0x3FBD);
    // Dot matrix boards get the fast interrupt when the programmed line is 1 to 30. The step ends
    // here with or without it.
    if (Variant() >= 2 && line >= 1 && line <= 30) {
        Wpc_Board.Words[WPC_WORD_IRQ_SOURCES] |= 1;
        M6809_Firq(&Wpc_Cpu);
    }
    return 1;
}

void Wpc_Step() {
    using namespace wpc_board;
    Emu_PreStep();
    for (;;) {
        uint8_t result = 0;
        uint8_t cycles = 0;
        // Comes back when the tick is due or the instruction bound is reached. In the second case
        // the test below fails and the loop runs on without a tick.
        M6809_RunUntil(&Wpc_Cpu, kTickCycles, kRunBound, &result, &cycles);
        Wpc_Board.StepResult = result;
        Wpc_Board.Cycles = cycles;
        // Wpc_Tick is called just when the cycles have passed; its answer of 1 leaves the loop
        // after 16 ticks.
        if (Wpc_Cpu.CycleCount > kTickCycles && Wpc_Tick()) break;
    }
    Emu_PostStep();
}

int Wpc_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return Wpc_Cpu.PC();
    Log_Counted(nullptr, uint32_t(cpu), "Illegal cpunumber: %d for Get_Cpu_PC()\n", cpu);
    return 0;
}

// Turns the switching times of the last half wave into brightness levels from 0 to 8. A ROM that
// dims keeps writing and so renews phase 2; once it stops, the next crossing settles the strings
// to fully on or off.
void Wpc_UpdateGi() {
    using namespace wpc_board;
    if (gExtra.giPhase == 2) {
        for (int i = 0; i < EMU_GI_STRINGS; ++i) {
            if (gExtra.giToggle[i] >= 0 && gExtra.giToggle[i] <= 7) {
                // The later a string switched, the lower its level: a change after the third tick
                // has position 2 and gives 5.
                EMUIO.GI[i] = static_cast<uint8_t>(7 - gExtra.giToggle[i]);
            } else {
                // A string that did not switch in this half wave is plainly on at 8 or off at 0.
                EMUIO.GI[i] = (gExtra.giValue & (1 << i)) ? 8 : 0;
            }
            gExtra.giToggle[i] = -1;
        }
        gExtra.giPhase = 1;
    } else if (gExtra.giPhase == 1) {
        for (int i = 0; i < EMU_GI_STRINGS; ++i) EMUIO.GI[i] = (gExtra.giValue & (1 << i)) ? 8 : 0;
        gExtra.giPhase = 0;
    }
    gExtra.tickPosition = -1;
}

void Wpc_DmdUpdate() {
    Wpc_BoardState& b = Wpc_Board;
    // The visible page replaces the oldest of the three: a register value of 0x14 means page 4, at
    // offset 0x800.
    b.Ring[b.RingPosition % 3] = (b.Registers[0x3FBF - WPC_REGISTER_BASE] & 15u) * WPC_PAGE_SIZE;
    const uint8_t* p0 = b.DisplayRam + b.Ring[0];
    const uint8_t* p1 = b.DisplayRam + b.Ring[1];
    const uint8_t* p2 = b.DisplayRam + b.Ring[2];
    uint8_t* out = EMUIO.DmdShades;
    // The three pages are interleaved byte by byte, so three neighbouring bytes of the output
    // describe the same dots at different times.
    for (int i = 0; i < WPC_PAGE_SIZE; ++i) {
        out[3 * i] = p0[i];
        out[3 * i + 1] = p1[i];
        out[3 * i + 2] = p2[i];
    }
    b.RingPosition = (b.RingPosition + 1) % 3;
}

void Wpc_AlphaUpdate() {
    Wpc_BoardState& b = Wpc_Board;
    for (int p = 0; p < 16; ++p) {
        // The port with the higher address gives the high byte: 0x12 from 0x3FED and 0x34 from
        // 0x3FEC make 0x1234.
        EMUIO.AlphaSegments[p][0] = static_cast<uint16_t>((b.Segments[1][p] << 8) | b.Segments[0][p]);
        EMUIO.AlphaSegments[p][1] = static_cast<uint16_t>((b.Segments[3][p] << 8) | b.Segments[2][p]);
        // The segment ports only add bits, so a shown position must be emptied or old characters
        // would stay under the new ones.
        for (auto& row : b.Segments) row[p] = 0;
    }
}

namespace wpc_board {
void CopyText(uint16_t address, char* text, int size) {
    if (!text || size <= 0) return;
    // Copies the bytes as they are and wraps at the end of the address space. A text of size - 1
    // characters fits, and the last place is kept for the terminator.
    for (int i = 0; i < size - 1; ++i) text[i] = static_cast<char>(WpcAddressSpace[(address + i) & 0xFFFF]);
    text[size - 1] = 0;
}
} // namespace wpc_board

void Wpc_GetStatusText(char* text, int size) {
    // Without an address the caller's buffer is left as it was.
    if (EmuHW.StatusTextAddress == 0) return;
    wpc_board::CopyText(static_cast<uint16_t>(EmuHW.StatusTextAddress), text, size);
}

void Wpc_GetAlphaStatusText(char* text, int size) {
    wpc_board::CopyText(0x0385, text, size);
}

// ---------------------------------------------------------------------------------------------
// Inputs
// ---------------------------------------------------------------------------------------------
void Wpc_SetStartButton(int state, int) {
    if (state == 0)
        Emu_SetSwitch(13, 0);
    else if (state == 1 || state == 2)
        Emu_SetSwitch(13, 1);
}

void Wpc_SetButtonSwitch(int button, int state) {
    if (button == 1)
        Emu_SetSwitch(12, state == 1);
    else if (button == 3)
        Emu_SetSwitch(11, state == 1);
}

void Wpc_SetFlipperButtonSwitch(int button, int state) {
    // Maps buttons 1 to 8 to bits of the flipper switch byte: button 1 is bit 3, button 4 bit 0,
    // button 5 bit 7 and button 8 bit 4.
    static constexpr int kBit[8] = {3, 2, 1, 0, 7, 6, 5, 4};
    if (button < 1 || button > 8) return;
    wpc_board::SetSystemBit(1, kBit[button - 1], state == 1);
}

void Wpc_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7) {
    using namespace wpc_board;
    const int pressed1 = b1 != 0;
    // Switch 13 is also the start button's, so it is written on a change alone; writing it on each
    // call would undo Wpc_SetStartButton.
    if (pressed1 != gExtra.service1) Emu_SetSwitch(13, pressed1);
    gExtra.service1 = pressed1;
    SetSystemBit(0, 0, b2 != 0);
    // Buttons 3 to 6 become bits 4 to 7 of the system byte, and button 2 above is bit 0.
    const int others[4] = {b3, b4, b5, b6};
    for (int i = 0; i < 4; ++i) SetSystemBit(0, 4 + i, others[i] != 0);
    // Releasing button 7 flips the coin door switch; holding it down does nothing more.
    if (gExtra.service7 && b7 == 0) Emu_SetSwitch(22, !Emu_GetSwitch(22));
    gExtra.service7 = b7 != 0;
}

void Wpc_FilterFlipperButtons(int* left, int* right, int* left2, int* right2) {
    // Bit 7 of 0x3FE6 enables the flippers. While it is clear, as after a reset, the buttons are
    // forced to 0; null pointers are skipped.
    if (Wpc_Board.Registers[0x3FE6 - WPC_REGISTER_BASE] & 0x80) return;
    for (int* p : {left, right, left2, right2})
        if (p) *p = 0;
}

void Wpc_SetCoinDoorOpen(int open) {
    // The switch is closed while the door is closed, so the argument is inverted.
    Emu_SetSwitch(22, open == 0);
}

void Wpc_GetNvram(uint8_t** data, uint32_t* size) {
    // Gives the live first 8 KiB of RAM and not a copy.
    if (data) *data = WpcAddressSpace;
    if (size) *size = 0x2000;
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------
size_t Wpc_StateSectionSize() {
    // Must add up the same parts that Wpc_WriteStateSection writes; the sound part differs in size
    // between the two boards.
    return sizeof(WpcAddressSpace) + M6809_STATE_SIZE + WPC_STATE_SIZE +
           (EmuHW.BoardVariant >= 4 ? DCS_STATE_SIZE : PREDCS_STATE_SIZE);
}

size_t Wpc_WriteStateSection(uint8_t* out, size_t size, bool otherOrder) {
    if (!out || size < Wpc_StateSectionSize()) return 0;
    BoardStateWriter w(out, size, otherOrder);
    w.Bytes(WpcAddressSpace, sizeof(WpcAddressSpace));
    uint8_t cpu[M6809_STATE_SIZE];
    // The CPU context holds function pointers and a page table, so it goes through its own state
    // format and not as raw memory.
    M6809_SaveState(&Wpc_Cpu, cpu, otherOrder);
    w.Bytes(cpu, sizeof(cpu));
    wpc_board::WriteBoard(w, Wpc_Board);
    if (EmuHW.BoardVariant >= 4)
        DcsSim_WriteState(w, DcsSim);
    else
        PreDcsSim_WriteState(w, PreDcsSim);
    return w.Ok() ? static_cast<size_t>(w.Position() - out) : 0;
}

int Wpc_SaveState(FILE* file) {
    if (!file) return 0;
    std::vector<uint8_t> image(Wpc_StateSectionSize());
    const size_t n = Wpc_WriteStateSection(image.data(), image.size(), false);
    const size_t memoryEnd = sizeof(WpcAddressSpace);
    const size_t cpuEnd = memoryEnd + M6809_STATE_SIZE;
    const size_t boardEnd = cpuEnd + WPC_STATE_SIZE;
    // Writes the image in its four parts, in order. The first failure stops the rest and makes the
    // whole save fail.
    int ok = n == image.size() && EmuState_Write(file, image.data(), memoryEnd) &&
             EmuState_Write(file, image.data() + memoryEnd, M6809_STATE_SIZE) &&
             EmuState_Write(file, image.data() + cpuEnd, WPC_STATE_SIZE) &&
             EmuState_Write(file, image.data() + boardEnd, n - boardEnd);
    // A table's own block follows; the section is written only when both parts are.
    if (ok && EmuHW.SaveGameState) ok = EmuHW.SaveGameState(file) != 0;
    return ok ? 1 : 0;
}

int Wpc_LoadState(EmuStateCursor* cursor, int version) {
    using namespace wpc_board;
    if (!cursor || !cursor->Pos || cursor->Pos > cursor->End) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    const bool dcs = EmuHW.BoardVariant >= 4;
    const bool alpha = EmuHW.BoardVariant <= 1;
    // The reader is bounded by what is left in the cursor, and the cursor itself moves only after
    // success.
    BoardStateReader r(cursor->Pos, cursor->Remaining(), other);
    auto l = std::make_unique<Loaded>();
    // Fields that an older version does not have stay 0.
    std::memset(&l->board, 0, sizeof(l->board));

    if (version >= 3) {
        l->memory.resize(sizeof(WpcAddressSpace));
        r.Bytes(l->memory.data(), l->memory.size());
        const uint8_t* p = r.Position();
        // The CPU loader advances its own pointer. The reader then skips the fixed size, so the
        // next part starts at the right place whether or not the record was accepted.
        if (r.Ok() && M6809_LoadState(&p, cursor->End, &l->cpu, other)) l->hasCpu = true;
        r.Skip(M6809_STATE_SIZE);
        ReadBoard(r, l->board);
        if (!r.Ok()) return Refuse("the board section is short");
        if (!ReadSound(r, version, dcs, *l)) return Refuse("the sound section is short or out of range");
    } else if (version == 2) {
        // Version 2 puts the cycles and the step result first, then memory, CPU, the old record
        // and the registers, and last the block of whichever display the board has.
        l->board.Cycles = r.U8();
        l->board.StepResult = r.U32();
        l->memory.resize(sizeof(WpcAddressSpace));
        r.Bytes(l->memory.data(), l->memory.size());
        const uint8_t* p = r.Position();
        if (r.Ok() && M6809_LoadState(&p, cursor->End, &l->cpu, other)) l->hasCpu = true;
        r.Skip(M6809_STATE_SIZE);
        ReadOldRecord(r, l->board, WPC_WORD_COUNT);
        r.Bytes(l->board.Registers, sizeof(l->board.Registers));
        if (alpha) {
            l->board.AlphaPosition = r.U32();
            r.Bytes(l->board.Segments, sizeof(l->board.Segments));
        } else {
            ReadDisplayBlock(r, l->board);
        }
        if (!r.Ok()) return Refuse("the board section is short");
        if (!ReadSound(r, version, dcs, *l)) return Refuse("the sound section is short or out of range");
    } else if (version >= 0) {
        // Versions 0 and 1 have neither memory nor CPU in this section and one word less. Their
        // sound part is read in the newer board's format whatever the variant.
        ReadOldRecord(r, l->board, WPC_WORD_COUNT - 1);
        ReadDisplayBlock(r, l->board);
        r.Bytes(l->board.Registers, sizeof(l->board.Registers));
        if (!r.Ok()) return Refuse("the board section is short");
        if (!ReadSound(r, version, true, *l)) return Refuse("the sound section is short or out of range");
    } else {
        return 0;
    }
    // The last point at which a load can be refused with the running machine unchanged.
    if (const char* bad = FirstBadField(l->board)) return Refuse(bad);

    // Everything is read: it becomes the machine.
    if (!l->memory.empty()) std::memcpy(WpcAddressSpace, l->memory.data(), l->memory.size());
    if (l->hasCpu) Wpc_Cpu = l->cpu; // its memory interface is installed below
    Wpc_Board = l->board;
    if (l->hasPreDcs) PreDcsSim = l->preDcs;
    if (l->hasDcs) {
        DcsSim = l->dcs;
        DcsSim_RelinkScripts();
    }
    // Moved ahead of the table's own loader, which reads its block from here.
    cursor->Pos = r.Position();
    AfterStateLoad();
    if (EmuHW.LoadGameState) return EmuHW.LoadGameState(cursor, version) != 0 ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// RAM services
// ---------------------------------------------------------------------------------------------
namespace wpc_board {
uint16_t At(uint16_t address, int k) {
    return static_cast<uint16_t>(address + k);
}
int ScoreBytes() {
    // Held to 1 to 8, because the score functions below use buffers of 8 bytes.
    const int n = EmuHW.ScoreBytes;
    return n < 1 ? 1 : (n > 8 ? 8 : n);
}
} // namespace wpc_board

void Wpc_WriteRam(uint16_t address, uint8_t value) {
    // Goes straight to the memory image, so an address in the register range would have no effect
    // on the hardware.
    WpcAddressSpace[address] = value;
}

int Wpc_RamMatches(uint16_t address, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        if (WpcAddressSpace[wpc_board::At(address, i)] != bytes[i]) return 0;
    return 1;
}

void Emu_ReadBcdScore(uint16_t address, EmuScore* out) {
    const int n = wpc_board::ScoreBytes();
    uint8_t bytes[8];
    for (int k = 0; k < n; ++k) bytes[k] = WpcAddressSpace[wpc_board::At(address, k)];
    out->Set(RomAdapter_ReadBcd(bytes, n));
}

void Wpc_WriteBcdScore(uint16_t address, const EmuScore& score) {
    const int n = wpc_board::ScoreBytes();
    uint8_t bytes[8];
    RomAdapter_WriteBcd(bytes, n, score.Value());
    for (int k = 0; k < n; ++k) Wpc_WriteRam(wpc_board::At(address, k), bytes[k]);
}

void Wpc_WriteInitials(uint16_t address, const char* initials) {
    // Writes exactly three characters and no terminator, so the source must have at least three.
    for (int k = 0; k < 3; ++k) Wpc_WriteRam(wpc_board::At(address, k), static_cast<uint8_t>(initials[k]));
}

void Wpc_ReadPlayerScores(uint16_t base) {
    const int n = wpc_board::ScoreBytes();
    // Scores are one byte further apart than they are long: with four score bytes at base, base +
    // 5, base + 10 and base + 15.
    for (int i = 0; i < 4; ++i) Emu_ReadBcdScore(wpc_board::At(base, i * (n + 1)), &EMUIO.PlayerScores[i]);
}

void Wpc_WritePlayerScores(uint16_t base) {
    const int n = wpc_board::ScoreBytes();
    for (int i = 0; i < 4; ++i) Wpc_WriteBcdScore(wpc_board::At(base, i * (n + 1)), EMUIO.PlayerScores[i]);
}

namespace wpc_board {
void ReadInitials(uint16_t address, char out[4]) {
    uint8_t raw[3];
    for (int k = 0; k < 3; ++k) raw[k] = WpcAddressSpace[At(address, k)];
    RomAdapter_CopyInitials(out, raw);
}
} // namespace wpc_board

void Wpc_ReadHighScores(uint16_t champion, uint16_t table) {
    using namespace wpc_board;
    const int n = ScoreBytes();
    ReadInitials(champion, EMUIO.ChampionInitials);
    Emu_ReadBcdScore(At(champion, 3), &EMUIO.ChampionScore);
    for (int i = 0; i < 4; ++i) {
        // An entry is three initials and the score: with four score bytes the entries are 7 bytes
        // apart and the table ends at table + 28.
        const uint16_t entry = At(table, i * (n + 3));
        ReadInitials(entry, EMUIO.HighScoreInitials[i]);
        Emu_ReadBcdScore(At(entry, 3), &EMUIO.HighScores[i]);
    }
}

void Wpc_WriteHighScores(uint16_t table) {
    using namespace wpc_board;
    const int n = ScoreBytes();
    for (int i = 0; i < 4; ++i) {
        const uint16_t entry = At(table, i * (n + 3));
        Wpc_WriteInitials(entry, EMUIO.HighScoreInitials[i]);
        Wpc_WriteBcdScore(At(entry, 3), EMUIO.HighScores[i]);
    }
    // Comes after the four entries since it sums them, and lies directly behind the last one. The
    // champion's block is not written here.
    Wpc_WriteBlockChecksum(table, At(table, 4 * (n + 3)));
}

// The complement of the 16-bit byte sum, high byte first: a block of 01 02 03 sums to 6 and stores
// FF F9. An empty block stores FF FF.
void Wpc_WriteBlockChecksum(uint16_t first, uint16_t end) {
    uint16_t sum = 0;
    for (uint16_t a = first; a != end; ++a) sum = static_cast<uint16_t>(sum + WpcAddressSpace[a]);
    const uint16_t c = static_cast<uint16_t>(~sum);
    Wpc_WriteRam(end, static_cast<uint8_t>(c >> 8));
    Wpc_WriteRam(wpc_board::At(end, 1), static_cast<uint8_t>(c));
}

void Wpc_WriteChecked(uint16_t first, uint16_t end, uint8_t value) {
    // The value must be in memory before the sum is taken; the other bytes up to end count as they
    // are.
    Wpc_WriteRam(first, value);
    Wpc_WriteBlockChecksum(first, end);
}

void Wpc_WriteClock(uint16_t address, const EmuClock& clock) {
    // The year takes two bytes, high byte first: 1999 is 07 CF.
    const uint8_t bytes[7] = {static_cast<uint8_t>(clock.Year >> 8),
                              static_cast<uint8_t>(clock.Year),
                              clock.Month,
                              clock.Day,
                              clock.DayOfWeek,
                              clock.Hour,
                              clock.Minute};
    for (int k = 0; k < 7; ++k) Wpc_WriteRam(wpc_board::At(address, k), bytes[k]);
}

void Wpc_WriteRtcBlock(const EmuClock& clock) {
    const uint8_t bytes[7] = {static_cast<uint8_t>(clock.Year >> 8),
                              static_cast<uint8_t>(clock.Year),
                              clock.Month,
                              clock.Day,
                              clock.DayOfWeek,
                              0,
                              1};
    // Seven bytes from 0x1800, with fixed values in place of hour and minute. The checksum follows
    // at 0x1807 and 0x1808.
    for (int k = 0; k < 7; ++k) Wpc_WriteRam(static_cast<uint16_t>(0x1800 + k), bytes[k]);
    Wpc_WriteBlockChecksum(0x1800, 0x1807);
}

// ---- The switch and lamp numbering ----
namespace wpc_board {
// Fills both numbering maps in its constructor, which runs at program start through the global
// below. Logical 24 is column 2, row 4 and becomes matrix 8 x 1 + 4 = 12. Matrix numbers count
// from 1 but the reverse map from 0, so 24 is found at index 11.
struct MapBuilder {
    MapBuilder() {
        for (int32_t& v : Wpc_SwitchLampMap) v = -1;
        for (int32_t& v : Wpc_SwitchLampUnmap) v = -1;
        for (int c = 1; c <= 9; ++c)
            for (int r = 1; r <= 8; ++r) {
                const int logical = 10 * c + r;
                const int matrix = 8 * (c - 1) + r;
                Wpc_SwitchLampMap[logical] = matrix;
                Wpc_SwitchLampUnmap[matrix - 1] = logical;
            }
    }
};
const MapBuilder gMapBuilder;
} // namespace wpc_board
