/*
 * Emulates the Gottlieb System 80 main board: a 6502 whose switches, lamps, solenoids, sound
 * commands and displays are reached through three 6532 RIOTs. GSys80_Init checks the ROM pieces
 * and installs the handlers, GSys80_Reset then loads the ROM and arms the end-of-step event, and
 * GSys80_Step runs the CPU from event to event until that one fires. Port writes collect segments
 * in the latches of GSys80_Block, which the display updates move into EMUIO and clear. The board
 * variant chooses between numeric displays (below 13) and characters, and must be set before Init.
 * The last part converts scores between EMUIO and the formats the ROMs keep in RAM and CMOS.
 */
#include "boards/GSys80.h"

#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/chips/M6532.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>

// Asked once per bank, with numbers 1 to 4, during GSys80_Init; the answers are kept in
// GSys80_DipBanks. Without a reader Init prints a message and goes on with the banks as they are.
int (*GSys80_DipReader)(int bank) = nullptr;
// Logical switch numbers, left then right. A 0 in the first entry makes GSys80_SetButtonSwitch
// ignore both buttons.
uint8_t GSys80_FlipperSwitches[2] = {0, 0};
// Gets a sound command first; a return value of 0 passes the command on to the board's own
// playback.
int (*GSys80_SoundHandler)(int command) = nullptr;
GSys80RomPieces GSys80_RomPieces = {};
uint8_t GSys80_DipBanks[4] = {0, 0, 0, 0};

uint8_t GSys80_Memory[0x10000];
M6502Context GSys80_Cpu;
GSys80BoardBlock GSys80_Block;

namespace gsys80_board {

// Set by EndStep from inside the scheduler and tested by the loop in GSys80_Step, which clears it
// again once the step is finished.
bool gEndOfStep = false;
uint32_t gFlipperOffCount = 0;
uint32_t gButtonLatch[7] = {};

// The maps turn logical numbers into matrix numbers counted from 1, with -1 for numbers that do
// not exist; the unmap tables go back, indexed from 0.
int32_t gSwitchMap[EMU_SWITCH_MAP_SIZE];
int32_t gSwitchUnmap[EMU_MATRIX_SWITCHES];
int32_t gLampMap[EMU_LAMP_MAP_SIZE];
int32_t gLampUnmap[EMU_LAMPS];

// Segment patterns of the numeric displays (only the low byte is a pattern, except in the
// digit 11/13 rule).
constexpr uint32_t kFirstDigit[16] = {0x3F, 0x300, 0x5B, 0x4F, 0x66, 0x6D, 0x7C, 0x07,
                                      0x7F, 0x67,  0x77, 0x4F, 0x39, 0x0F, 0x79, 0x00};
// Used for the third display latch at entries 12 to 15. The shapes differ from the first table at
// 1, 11 and 13.
constexpr uint32_t kSecondDigit[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7C, 0x07,
                                       0x7F, 0x67, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x00};

// The System 80B character set: 16-segment patterns by 7-bit character code.
constexpr uint16_t kCharacters[128] = {
    0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, // codes 1..31
    0x0000, 0x0309, 0x0220, 0x2A4E, 0x2A6D, 0x6E65, 0x135D, 0x0400, 0x1400, 0x4100, 0x7F40, 0x2A40, 0x0000,
    0x0840, 0x0000, 0x4400, 0x003F, 0x2200, 0x085B, 0x084F, 0x0866, 0x086D, 0x087D, 0x0007, 0x087F, 0x086F,
    0x0009, 0x4001, 0x4408, 0x0848, 0x1108, 0x2803, 0x205F, 0x0877, 0x2A0F, 0x0039, 0x220F, 0x0079, 0x0071,
    0x083D, 0x0876, 0x2209, 0x001E, 0x1470, 0x0038, 0x0536, 0x1136, 0x003F, 0x0873, 0x103F, 0x1873, 0x086D,
    0x2201, 0x003E, 0x4430, 0x5036, 0x5500, 0x2500, 0x4409, // codes 32..90
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, // codes 91..127
};
static_assert(sizeof(kCharacters) / sizeof(kCharacters[0]) == 128, "one pattern per 7-bit code");

int Variant() {
    return EmuHW.BoardVariant;
}

// The memory handlers, and the plain memory in the CPU's page table: in each of the four mirrors
// of the 16 KiB space the RAM, the CMOS (its 256 bytes in each of its eight pages) and the ROM for
// reading (variant 16 reads its own ROM at 0x9000-0x97FF). The RIOTs and the writes to ROM, which
// are logged, stay with the handlers.
void InstallMemory() {
    // Reset calls this again after replacing the CPU context, and so does a state load, because
    // the handlers and the page table live in that context.
    Board_InstallMemory(GSys80_Cpu, GSys80_ReadByte, GSys80_ReadWord, GSys80_WriteByte, GSys80_WriteWord);
    EmuPageMap& pages = GSys80_Cpu.Pages;
    EmuPages_Clear(&pages);
    for (uint32_t mirror = 0; mirror < 0x10000; mirror += 0x4000) {
        EmuPages_MapRam(&pages, mirror, 0x200, GSys80_Memory);
        EmuPages_MapRead(&pages, mirror + 0x1000, 0x800, GSys80_Memory + 0x1000);
        // The same 256 bytes are mapped at eight pages, 0x1800 to 0x1F00, so a write through one
        // shows in the others, as in GSys80_WriteByte.
        for (uint32_t page = 0x1800; page < 0x2000; page += 0x100)
            EmuPages_MapRam(&pages, mirror + page, 0x100, GSys80_Memory + GSYS80_CMOS);
        EmuPages_MapRead(&pages, mirror + 0x2000, 0x2000, GSys80_Memory + 0x2000);
    }
    // Has to follow the loop, which has already mapped 0x9000 as the mirror of 0x1000; mapping it
    // afterwards replaces that mirror with the variant's own ROM.
    if (Variant() >= 16) EmuPages_MapRead(&pages, 0x9000, 0x800, GSys80_Memory + 0x9000);
}

// The board's clock at the instruction running: the CPU's cycles of its run so far on top.
uint64_t Now() {
    // During a run Clock still holds the time at its start, so a timer started by an instruction
    // would expire too early if CycleTotal were left out.
    return GSys80_Block.Clock + GSys80_Cpu.CycleTotal;
}

void BuildMaps() {
    // The tens digit is the column and the units digit the row, with rows 8 and 9 missing. Switch
    // 47 becomes 8 * 4 + 7 + 1 = 40, and gSwitchUnmap[39] leads back to 47.
    for (int n = 0; n < EMU_SWITCH_MAP_SIZE; ++n)
        gSwitchMap[n] = (n < 80 && n % 10 < 8) ? 8 * (n / 10) + n % 10 + 1 : -1;
    for (int m = 0; m < EMU_MATRIX_SWITCHES; ++m) gSwitchUnmap[m] = m < 64 ? 10 * (m / 8) + m % 8 : -1;
    for (int n = 0; n < EMU_LAMP_MAP_SIZE; ++n) gLampMap[n] = n <= 51 ? n + 1 : -1;
    for (int m = 0; m < EMU_LAMPS; ++m) gLampUnmap[m] = m <= 51 ? m : -1;
    EmuHW.SwitchMap = gSwitchMap;
    EmuHW.SwitchUnmap = gSwitchUnmap;
    EmuHW.LampMap = gLampMap;
    EmuHW.LampUnmap = gLampUnmap;
}

void RecomputeNextEvent() {
    GSys80_Block.NextEvent = Board_NextDeadline(GSys80_Block.Events);
}

void Arm(int id, uint32_t period, bool periodic) {
    GSys80EventRecord& r = GSys80_Block.Events[id];
    r.Id = static_cast<uint8_t>(id);
    r.Period = period;
    // The deadline counts from the running instruction. Arming a record that is already enabled
    // overwrites it, so a restarted timer forgets its earlier deadline.
    r.Deadline = Now() + period;
    r.Periodic = periodic ? 1 : 0;
    r.EnabledFlag = 1;
    r.Callback = 1;
    // The new deadline may be the nearest one, and GSys80_Step takes its run limit from NextEvent.
    RecomputeNextEvent();
}

// ---- The RIOTs ----

void RiotIrq(int chip, int level) {
    // The chip number indexes RiotIrq, which has one entry for each of the three RIOTs.
    if (chip < 0 || chip > 2) return;
    GSys80_Block.RiotIrq[chip] = level ? 1 : 0;
    M6502Context& c = GSys80_Cpu;
    if (level) {
        // An already raised line is left alone, so a second chip asking for an interrupt does not
        // mark it pending again.
        if (!c.IrqLine) {
            c.IrqLine = 1;
            c.Pending |= M6502_PENDING_INT | M6502_PENDING_HELD;
        }
    } else if (!GSys80_Block.RiotIrq[0] && !GSys80_Block.RiotIrq[1] && !GSys80_Block.RiotIrq[2]) {
        c.IrqLine = 0;
        c.Pending = static_cast<uint8_t>(c.NmiLine ? M6502_PENDING_INT : 0);
    }
}

void RiotTimerExpired(int chip) {
    M6532State& s = M6532Chips[chip];
    // An expiry that is still flagged changes nothing, so the interrupt is not worked out again.
    if (s.Flags & M6532_FLAG_TIMER) return;
    s.Flags |= M6532_FLAG_TIMER;
    M6532_UpdateIrq(chip);
}

void StartRiotTimer(int chip, int count, int prescale) {
    if (chip < 0 || chip > 2) return;
    GSys80_Block.RiotTimerCount[chip] = static_cast<uint8_t>(count);
    // The chip number serves as the event number too, which is why FireEvent treats events 0 to 2
    // as RIOT timers. The event is not periodic: the ROM has to load the timer again.
    Arm(chip, GSys80_RiotTimerPeriod(count, prescale), false);
}

// The self-test line on RIOT 1's PA7, taken once per step.
void UpdateSelfTest() {
    const uint8_t level = EMUIO.SystemSwitches[0] & 1;
    GSys80_Block.SelfTestLevel = level;
    // Variants below 16 see the switch inverted. ReadSelfTest uses the same sense, and the two
    // must agree or the edge flag would contradict the level the ROM reads.
    const uint8_t pa7 = Variant() >= 16 ? level : static_cast<uint8_t>(level ^ 1);
    M6532State& s = M6532Chips[1];
    const bool positive = (s.Pa7Control & M6532_PA7_POSITIVE) != 0;
    // Only the edge chosen in the chip's PA7 control sets the flag; a level that stays the same
    // does not. The new level is stored either way for the comparison in the next step.
    const bool edge = positive ? (s.Pa7Level == 0 && pa7 == 1) : (s.Pa7Level == 1 && pa7 == 0);
    s.Pa7Level = pa7;
    if (edge) {
        s.Flags |= M6532_FLAG_PA7;
        M6532_UpdateIrq(1);
    }
}

void EndStep() {
    UpdateSelfTest();
    gEndOfStep = true;
}

void FireEvent(int id) {
    // A record without a callback marker does nothing when it comes due.
    if (!GSys80_Block.Events[id].Callback) return;
    if (id >= 0 && id <= 2)
        RiotTimerExpired(id);
    else if (id == GSYS80_EVENT_END_OF_STEP)
        EndStep();
}

uint8_t ReadSwitches() {
    // Port A of RIOT 0 serves both the DIP switches and the matrix. Bit 7 of RIOT 1's port B
    // selects the DIPs, and then the lamp strobe number picks the bank, of which there are four.
    if (GSys80_Block.DipSelect) {
        const int bank = GSys80_Block.LampStrobe;
        if (bank > 3) return 0;
        return Emu_ReverseBits8(GSys80_DipBanks[bank]);
    }
    // With several columns strobed at once the lowest one is read; with none the answer is 0.
    const int column = Board_LowestSetBit(GSys80_Block.SwitchStrobe);
    return column < 0 ? 0 : EMUIO.Switches[column];
}

void WriteSwitchStrobe(uint8_t v) {
    GSys80_Block.SwitchStrobe = v;
}

uint8_t ReadSelfTest() {
    const bool set = (EMUIO.SystemSwitches[0] & 1) != 0;
    if (Variant() >= 16) return set ? 0x80 : 0x00;
    return set ? 0x00 : 0xFF;
}

// ---- Numeric displays (variants below 13) ----

void WriteDisplayData(uint8_t v) {
    GSys80BoardBlock& b = GSys80_Block;
    // The digit comes from port B as last written, so the ROM has to put it there before it
    // strobes port A.
    const uint8_t portB = b.LastRiot1PortB;
    const int d = portB & 0x0F;
    const int i = v & 0x0F;
    // Bits 4, 5 and 6 of port A strobe the three displays. Taking only bits that were low before
    // means that a strobe held high over several writes loads its digit once.
    const uint8_t rising = static_cast<uint8_t>(v & ~b.LastRiot1PortA);
    // The cast drops the high byte, so a digit 1 (0x300) gives no low segments here. Its strokes
    // come from the 0x22 that a low bit in port B's upper half puts in the high latch.
    const uint8_t first = static_cast<uint8_t>(kFirstDigit[d]);
    const uint8_t a0 = (rising & 0x10) ? first : 0;
    const uint8_t a2 = (rising & 0x20) ? first : 0;
    const uint8_t a4 = (rising & 0x40) ? static_cast<uint8_t>(i < 12 ? kFirstDigit[d] : kSecondDigit[d]) : 0;
    uint8_t h1 = (portB & 0x10) ? 0 : 0x22;
    uint8_t h3 = (portB & 0x20) ? 0 : 0x22;
    const uint8_t h5 = (portB & 0x40) ? 0 : 0x22;
    // Codes 11 and 13 need the 0x22 strokes as well as their low pattern, so these are forced on
    // when the digit was strobed in by this write, whatever port B says.
    if (d == 11 || d == 13) {
        if (a0 == kFirstDigit[d]) h1 = 0x22;
        if (a2 == kFirstDigit[d]) h3 = 0x22;
    }
    // Segments are added with OR and stay until TakeWord clears them, so everything lit since the
    // last frame appears in the picture.
    b.Latch[GSYS80_A0][i] |= a0;
    b.Latch[GSYS80_H1][i] |= h1;
    b.Latch[GSYS80_A2][i] |= a2;
    b.Latch[GSYS80_H3][i] |= h3;
    b.Latch[GSYS80_A4][i] |= a4;
    b.Latch[GSYS80_H5][i] |= h5;
    b.LastRiot1PortA = v;
}

void WriteDisplayControl(uint8_t v) {
    GSys80_Block.LastRiot1PortB = v;
    GSys80_Block.DipSelect = static_cast<uint8_t>(v >> 7);
}

// The word of latch pair (low, high) at entry i; both latches cleared.
uint16_t TakeWord(int low, int high, int i) {
    GSys80BoardBlock& b = GSys80_Block;
    // Reading and clearing belong together: without the clearing, segments of old digits would
    // stay lit under new ones.
    const uint16_t w = static_cast<uint16_t>((b.Latch[high][i] << 8) | b.Latch[low][i]);
    b.Latch[low][i] = 0;
    b.Latch[high][i] = 0;
    return w;
}

// A comma at entries 2, 5, 8 and 11 (board variants 5 to 12).
uint16_t WithComma(uint16_t w, bool commas) {
    // The tested segments tell a lit digit from a blank one, so a blanked position shows no comma.
    // Bit 15 is the comma.
    if (commas && ((w & 0x05) || (w & 0x2200))) w |= 0x8000;
    return w;
}

void NumericFrame(bool sevenDigit) {
    uint16_t(*seg)[EMU_ALPHA_ROWS] = EMUIO.AlphaSegments;
    for (int i = 0; i < 16; ++i) {
        const bool comma = sevenDigit && (i == 2 || i == 5 || i == 8 || i == 11);
        if (i < 12) {
            // Entries 0 to 5 run leftwards from column 5 to 0, and entries 6 to 11 from column 13
            // to 8; entry 2 lands in column 3 and entry 8 in column 11.
            const int column = i < 6 ? 5 - i : 13 - (i - 6);
            seg[column][0] = WithComma(TakeWord(GSYS80_A0, GSYS80_H1, i), comma);
            seg[column][1] = WithComma(TakeWord(GSYS80_A2, GSYS80_H3, i), comma);
            if (i < 6) seg[13 - i][2] = TakeWord(GSYS80_A4, GSYS80_H5, i);
        } else {
            static constexpr int kRow2Columns[4] = {4, 3, 1, 0};
            seg[kRow2Columns[i - 12]][2] = TakeWord(GSYS80_A4, GSYS80_H5, i);
            // The seventh digits of both displays sit apart from the others, at entry 12 for
            // column 14 and entry 14 for column 6. With the commas at columns 0 and 3 this reads
            // as 1,234,567 over columns 0 to 6.
            if (sevenDigit && (i == 12 || i == 14)) {
                const int column = i == 12 ? 14 : 6;
                seg[column][0] = TakeWord(GSYS80_A0, GSYS80_H1, i);
                seg[column][1] = TakeWord(GSYS80_A2, GSYS80_H3, i);
            }
        }
    }
}

// ---- System 80B characters (variants 13 and up) ----

void WriteCharNibble(uint8_t v) {
    GSys80BoardBlock& b = GSys80_Block;
    // A character arrives in two halves through the low four bits of port B: the falling edge of
    // bit 4 takes the low nibble and that of bit 5 the high one. For 'A' (0x41) they are 1 and 4.
    const uint8_t falling = static_cast<uint8_t>(b.LastRiot1PortA & ~v);
    const uint8_t nibble = b.LastRiot1PortB & 0x0F;
    if (falling & 0x10) b.CharLatch = static_cast<uint8_t>((b.CharLatch & 0xF0) | nibble);
    if (falling & 0x20) b.CharLatch = static_cast<uint8_t>((b.CharLatch & 0x0F) | (nibble << 4));
    b.LastRiot1PortA = v;
}

void StoreCharacter(int row) {
    GSys80BoardBlock& b = GSys80_Block;
    const uint16_t pattern = GSys80_CharacterPattern(b.CharLatch);
    uint8_t& counter = b.CharColumn[row];
    // Code 1 restarts the row and leaves the counter at 1 after the increment below. The next code
    // is then passed over, and the one after it is stored at entry 0.
    if ((b.CharLatch & 0x7F) == 1) {
        counter = 0;
    } else if (counter > 1) {
        // Counter values 2 to 21 are the 20 columns, entries 0 to 19. After 21 the counter wraps
        // to 0, and two codes pass unstored before column 0 comes round again.
        const int entry = counter - 2;
        b.Latch[row == 0 ? GSYS80_A0 : GSYS80_A2][entry] |= static_cast<uint8_t>(pattern);
        b.Latch[row == 0 ? GSYS80_H1 : GSYS80_H3][entry] |= static_cast<uint8_t>(pattern >> 8);
    }
    counter = static_cast<uint8_t>((counter + 1) % 22);
}

void WriteCharStrobe(uint8_t v) {
    GSys80BoardBlock& b = GSys80_Block;
    // The previous port value is kept for both edge tests. Row 0 takes the latched character when
    // bit 4 rises and row 1 when bit 5 falls.
    const uint8_t previous = b.LastRiot1PortB;
    b.DipSelect = static_cast<uint8_t>(v >> 7);
    if ((v & 0x10) && !(previous & 0x10)) StoreCharacter(0);
    if (!(v & 0x20) && (previous & 0x20)) StoreCharacter(1);
    b.LastRiot1PortB = v;
}

// ---- Lamps, solenoids and sound ----

void WriteLamps(uint8_t v) {
    const int s = v >> 4;
    GSys80_Block.LampStrobe = static_cast<uint8_t>(s);
    // Strobe 0 addresses no lamps, but it has been stored above because it still counts as DIP
    // bank 0.
    if (s == 0) return;
    // Two strobes share a lamp byte, odd ones filling the low nibble and even ones the high one. A
    // write of 0x35 has strobe 3, so byte 1 gets 5 in its low nibble and keeps its high one.
    uint8_t& lamp = EMUIO.Lamps[(s - 1) / 2];
    if (s & 1)
        lamp = static_cast<uint8_t>((lamp & 0xF0) | (v & 0x0F));
    else
        lamp = static_cast<uint8_t>((lamp & 0x0F) | ((v & 0x0F) << 4));
}

void WriteSolenoids(uint8_t b) {
    // The port is active low, so all tests below work on the inverted value.
    const uint8_t v = static_cast<uint8_t>(~b);
    // The sound command has a fifth bit that does not come from this port but from a lamp output,
    // and which lamp depends on the variant. The lamp write must therefore come before the sound
    // write.
    const bool lit = Variant() < 13 ? (EMUIO.Lamps[1] & 0x02) != 0 : (EMUIO.Lamps[0] & 0x10) != 0;
    const int command = (v & 0x0F) + (lit ? 16 : 0);
    // For example, a port value of 0xE5 inverts to 0x1A: bit 4 asks for a sound, the command is
    // 10, or 26 with the lamp lit, and no solenoid fires.
    if (v & 0x10) {
        GSys80_Block.LastSoundCommand = static_cast<uint8_t>(command);
        if (!GSys80_SoundHandler || GSys80_SoundHandler(command) == 0) Board_PlaySoundCommand(command);
    }
    EMUIO.Solenoids[1] = static_cast<uint8_t>(v >> 7);
    // Bit 6 selects solenoids 4 to 7 by bits 2 and 3, bit 5 solenoids 0 to 3 by bits 0 and 1. The
    // byte is rewritten whole, so at most one of the eight is on after a write.
    if (v & 0x40)
        EMUIO.Solenoids[0] = static_cast<uint8_t>(0x10 << ((v >> 2) & 3));
    else if (v & 0x20)
        EMUIO.Solenoids[0] = static_cast<uint8_t>(1 << (v & 3));
    else
        EMUIO.Solenoids[0] = 0;
}

void InitRiots() {
    M6532_ClearHandlers();
    M6532Handlers* h = M6532HandlerTable;
    h[0].PortAIn = ReadSwitches;
    h[0].PortBOut = WriteSwitchStrobe;
    h[1].PortAIn = ReadSelfTest;
    // The display handlers are picked here once, during Init; a variant changed later would keep
    // the old ones.
    h[1].PortAOut = Variant() < 13 ? WriteDisplayData : WriteCharNibble;
    h[1].PortBOut = Variant() < 13 ? WriteDisplayControl : WriteCharStrobe;
    h[2].PortAOut = WriteSolenoids;
    h[2].PortBOut = WriteLamps;
    for (int chip = 0; chip < 3; ++chip) {
        h[chip].Irq = RiotIrq;
        h[chip].Timer = StartRiotTimer;
    }
    DebugTrace("6532 RIOT Initialized\n");
}

// ---- ROMs ----

bool CheckRoms() {
    static const char* const kNames[4] = {"System 80 piece 0", "System 80 piece 1", "System 80 piece 2",
                                          "System 80 piece 3"};
    for (int i = 0; i < 4; ++i) {
        // A size of 0 means that the table has no such piece, so nothing is checked for it.
        if (GSys80_RomPieces.Size[i] == 0) continue;
        if (!Board_CheckRomImage(&GSys80_RomPieces.Image[i], GSys80_RomPieces.Size[i], kNames[i]))
            return false;
    }
    return true;
}

// Copies n bytes of piece p (from its offset `from`) to the image at `to`, when the piece holds them.
void CopyPiece(int p, uint32_t from, uint32_t to, uint32_t n) {
    const BoardRomSlot& slot = GSys80_RomPieces.Image[p];
    // A piece that is absent or too short is skipped, and the image keeps what it held in that
    // range.
    if (!slot.Data || slot.Size < from + n || to + n > sizeof(GSys80_Memory)) return;
    std::memcpy(GSys80_Memory + to, slot.Data + from, n);
}

void LoadRoms() {
    const uint32_t* s = GSys80_RomPieces.Size;
    int count = 0;
    // The number of pieces with a size picks the case, and each case then tests the exact sizes. A
    // set whose sizes do not match loads nothing; the message is printed when there are no pieces
    // at all.
    for (int i = 0; i < 4; ++i) count += s[i] != 0 ? 1 : 0;
    switch (count) {
    case 1:
        if (s[0] == 0x2000) CopyPiece(0, 0, 0x2000, 0x2000);
        break;
    case 2:
        if (s[0] == 0x2000 && s[1] == 0x800) {
            CopyPiece(0, 0, 0x2000, 0x2000);
            CopyPiece(1, 0, 0x1000, 0x800);
        } else if (s[0] == 0x2000 && s[1] == 0x1000) {
            // The second piece is split: its first 2 KiB go to 0x1000 and the other 2 KiB to
            // 0x9000, which GSys80_ReadByte serves from variant 16 up.
            CopyPiece(0, 0, 0x2000, 0x2000);
            CopyPiece(1, 0, 0x1000, 0x800);
            CopyPiece(1, 0x800, 0x9000, 0x800);
        }
        break;
    case 3:
        if (s[0] == 0x800 && s[2] == 0x1000 && s[3] == 0x1000) {
            CopyPiece(0, 0, 0x1000, 0x800);
            CopyPiece(2, 0, 0x2000, 0x1000);
            CopyPiece(3, 0, 0x3000, 0x1000);
        }
        break;
    case 4:
        if (s[0] == 0x200 && s[1] == 0x200 && s[2] == 0x1000 && s[3] == 0x1000) {
            // The two 512-byte pieces are each stored twice, 0x400 apart, so that together they
            // fill 0x1000 to 0x17FF without gaps.
            CopyPiece(0, 0, 0x1000, 0x200);
            CopyPiece(0, 0, 0x1400, 0x200);
            CopyPiece(1, 0, 0x1200, 0x200);
            CopyPiece(1, 0, 0x1600, 0x200);
            CopyPiece(2, 0, 0x2000, 0x1000);
            CopyPiece(3, 0, 0x3000, 0x1000);
        }
        break;
    default:
        FilePrintf(stdout, "invalid # of roms detected\n");
        break;
    }
}

void ClearVolumeWatch() {
    std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
}

// ---- The board block in the state image ----

void WriteBlock(BoardStateWriter& w, const GSys80BoardBlock& b, bool other) {
    w.U32(b.LastResult);
    w.U32(b.CycleByte);
    // The fields from LampStrobe up to Clock go out as raw bytes, without regard to byte order. A
    // field of more than one byte placed in that range would come back wrong from an image with
    // the other order. ReadBlock must follow the same sequence.
    w.Bytes(&b.LampStrobe, offsetof(GSys80BoardBlock, Clock) - offsetof(GSys80BoardBlock, LampStrobe));
    Board_WriteU64(w, b.Clock, other);
    Board_WriteU64(w, b.NextEvent, other);
    for (const GSys80EventRecord& r : b.Events) {
        w.U8(r.Id);
        w.Bytes(r.Reserved0, 3);
        w.U32(r.Period);
        Board_WriteU64(w, r.Deadline, other);
        w.U8(r.Periodic);
        w.U8(r.EnabledFlag);
        w.Bytes(r.Reserved1, 2);
        w.U32(r.Callback ? 1 : 0);
    }
}

// The records of a loaded image: each at its own number, the end of the step armed, and every
// enabled record with a period (the step could not end otherwise). The callback fields become
// plain markers: the callbacks are this board's own (FireEvent dispatches on the number).
bool EventsValid(GSys80BoardBlock& b) {
    for (int i = 0; i < GSYS80_EVENTS; ++i) {
        GSys80EventRecord& e = b.Events[i];
        // After a reset the records of timers not yet started are all zero, so records 1 and 2
        // hold Id 0. A wrong number is therefore refused only when the record is enabled or has a
        // callback.
        if (e.Id != i && (e.EnabledFlag || e.Callback)) return false;
        if (e.EnabledFlag && e.Period == 0) return false;
        e.Callback = e.Callback ? 1 : 0;
    }
    const GSys80EventRecord& end = b.Events[GSYS80_EVENT_END_OF_STEP];
    // Nothing but this event sets gEndOfStep, so an image without it would keep GSys80_Step in its
    // loop for good.
    return end.EnabledFlag && end.Periodic && end.Callback;
}

void ReadBlock(BoardStateReader& r, GSys80BoardBlock& b, bool other) {
    b.LastResult = r.U32();
    b.CycleByte = r.U32();
    r.Bytes(&b.LampStrobe, offsetof(GSys80BoardBlock, Clock) - offsetof(GSys80BoardBlock, LampStrobe));
    b.Clock = Board_ReadU64(r, other);
    b.NextEvent = Board_ReadU64(r, other);
    for (GSys80EventRecord& e : b.Events) {
        e.Id = r.U8();
        r.Bytes(e.Reserved0, 3);
        e.Period = r.U32();
        e.Deadline = Board_ReadU64(r, other);
        e.Periodic = r.U8();
        e.EnabledFlag = r.U8();
        r.Bytes(e.Reserved1, 2);
        e.Callback = r.U32();
    }
}

} // namespace gsys80_board

// ---------------------------------------------------------------------------------------------

uint32_t GSys80_RiotTimerPeriod(int count, int prescale) {
    const uint32_t cycles = static_cast<uint32_t>(count) * static_cast<uint32_t>(prescale);
    // A timer loaded with 0 has already run out: it expires at the next cycle.
    if (cycles == 0) return 1;
    // The period is rounded to a whole number of expiries per second and is never shorter than the
    // product. With round figures, a clock of 1000 and 300 cycles give a divisor of 3 and a period
    // of 333. A product above the clock makes the divisor 0 and is returned unchanged.
    const uint32_t divisor = GSYS80_CLOCK_HZ / cycles;
    if (divisor == 0) return cycles;
    return static_cast<uint32_t>(static_cast<double>(GSYS80_CLOCK_HZ) / static_cast<double>(divisor));
}

uint8_t GSys80_ReadByte(uint16_t address) {
    // Tested on the full address before the mirrors are folded; after the mask 0x9000 would be
    // 0x1000, a different piece of ROM.
    if (address >= 0x9000 && address <= 0x97FF && EmuHW.BoardVariant >= 16) return GSys80_Memory[address];
    const uint16_t a = address & 0x3FFF;
    if (a < 0x0200) return GSys80_Memory[a];
    if (a < 0x1000) {
        // Bits 7 to 9 select the chip and the low seven bits its register, so the RIOTs repeat
        // through the range: 0x680 reaches chip 1 just as 0x280 does. Where bit 9 is clear no chip
        // answers and the read gives 0.
        switch (a & 0x380) {
        case 0x200:
            return M6532_Read(0, a & 0x7F);
        case 0x280:
            return M6532_Read(1, a & 0x7F);
        case 0x300:
            return M6532_Read(2, a & 0x7F);
        default:
            return 0;
        }
    }
    if (a >= 0x1800 && a < 0x2000) return GSys80_Memory[GSYS80_CMOS + (a & 0xFF)];
    return GSys80_Memory[a];
}

uint16_t GSys80_ReadWord(uint16_t address) {
    const uint8_t low = GSys80_ReadByte(address);
    return static_cast<uint16_t>(low | (GSys80_ReadByte(static_cast<uint16_t>(address + 1)) << 8));
}

void GSys80_WriteByte(uint16_t address, uint8_t value) {
    const uint16_t a = address & 0x3FFF;
    if (a < 0x0200) {
        GSys80_Memory[a] = value;
        return;
    }
    if (a < 0x1000) {
        switch (a & 0x380) {
        case 0x200:
            M6532_Write(0, a & 0x7F, value);
            break;
        case 0x280:
            M6532_Write(1, a & 0x7F, value);
            break;
        case 0x300:
            M6532_Write(2, a & 0x7F, value);
            break;
        default:
            break;
        }
        return;
    }
    if (a >= 0x1800 && a < 0x2000) {
        GSys80_Memory[GSYS80_CMOS + (a & 0xFF)] = value;
        return;
    }
    // What is left is ROM, so the write changes nothing and is only logged.
    Log_Counted(stdout, a, "%x: Writing to ROM SPACE @ %x = %x\n", Emu_GetCpuPC(0), a, value);
}

void GSys80_WriteWord(uint16_t address, uint16_t value) {
    // The high byte goes first, the order in which a 6502 pushes an address on its stack. It
    // matters when the word falls on RIOT registers, where every write acts.
    GSys80_WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
    GSys80_WriteByte(address, static_cast<uint8_t>(value));
}

uint16_t GSys80_CharacterPattern(uint8_t code) {
    const uint16_t pattern = gsys80_board::kCharacters[code & 0x7F];
    // Bit 7 of the code is not part of the character: it adds the two segments 0x8080 to whatever
    // pattern the lower seven bits select.
    return code & 0x80 ? uint16_t(pattern | 0x8080) : pattern;
}

void GSys80_InstallMaps() {
    gsys80_board::BuildMaps();
}

int GSys80_Init() {
    using namespace gsys80_board;
    // Checked before anything is installed or cleared, so a bad ROM set leaves the hooks and the
    // memory as they were.
    if (!CheckRoms()) return 0;
    EmuHW.Step = GSys80_Step;
    EmuHW.Get_Cpu_PC = GSys80_Get_Cpu_PC;
    InstallMemory();
    InitRiots();
    // RAM and CMOS are cleared here and not in GSys80_Reset, so settings and scores in the CMOS
    // outlive a reset.
    std::memset(GSys80_Memory, 0, 0x200);
    std::memset(GSys80_Memory + GSYS80_CMOS, 0, 0x100);
    if (GSys80_DipReader) {
        for (int bank = 1; bank <= 4; ++bank)
            GSys80_DipBanks[bank - 1] = static_cast<uint8_t>(GSys80_DipReader(bank));
    } else {
        FilePrintf(stderr, "Missing dip read handler in GSYS80 emulation driver\n");
    }
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    GSys80_InstallMaps();
    DebugTrace("Gottlieb System 80 Hardware Emulation Initialized\n");
    return 1;
}

void GSys80_Reset() {
    using namespace gsys80_board;
    // Clears the clock, the events and the latches together. It has to come before the display and
    // sound resets, which set fields of the same block, and before the end-of-step event is armed.
    std::memset(&GSys80_Block, 0, sizeof(GSys80_Block));
    gEndOfStep = false;
    // The RIOTs share the CPU's reset line.
    for (int chip = 0; chip < 3; ++chip) M6532Chips[chip] = M6532State{};
    // The image must be in place before the reset vector is read from it further down.
    LoadRoms();
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    M6502Context& c = GSys80_Cpu;
    // The fresh context has no handlers and no page table, so InstallMemory must follow before the
    // CPU runs.
    c = M6502Context{};
    InstallMemory();
    c.PC = GSys80_ReadWord(M6502_VECTOR_RESET);
    c.S = 0xFF;
    // Interrupt-disable (0x04) is among the bits set, so the ROM starts with IRQs masked until it
    // clears the flag itself.
    c.P = 0x36;
    // Clock and CycleTotal are both 0 by now, so the first step ends after GSYS80_STEP_CYCLES.
    Arm(GSYS80_EVENT_END_OF_STEP, GSYS80_STEP_CYCLES, true);
}

void GSys80_Shutdown() {
    gsys80_board::ClearVolumeWatch();
}

void GSys80_Step() {
    using namespace gsys80_board;
    Emu_PreStep();
    GSys80BoardBlock& b = GSys80_Block;
    while (!gEndOfStep) {
        // Up to the next event, or to the instruction that reaches the board.
        uint8_t cycles = 0;
        M6502_RunUntil(GSys80_Cpu, Board_RunThreshold(b.Clock, b.NextEvent), &cycles);
        b.LastResult = 0;
        b.CycleByte = cycles;
        // The cycles of the run move into Clock and CycleTotal goes back to 0 before events fire;
        // otherwise Now() would count them twice and timers armed from here would expire late.
        b.Clock += GSys80_Cpu.CycleTotal;
        GSys80_Cpu.CycleTotal = 0;
        // A run can also stop early at a board access. In that case nothing is due and the loop
        // starts another run with the limit worked out afresh.
        if (b.Clock >= b.NextEvent) {
            Board_RunScheduler(b.Events, b.Clock, FireEvent);
            RecomputeNextEvent();
        }
    }
    Emu_PostStep();
    gEndOfStep = false;
}

int GSys80_Get_Cpu_PC(int cpu) {
    if (cpu == 0) return static_cast<int>(M6502_GetReg(GSys80_Cpu, 0));
    return Board_IllegalCpuNumber(cpu);
}

void GSys80_DisplayReset() {
    GSys80BoardBlock& b = GSys80_Block;
    b.CharColumn[0] = b.CharColumn[1] = 0;
    b.LastRiot1PortA = 0;
    b.CharLatch = 0;
    b.FrameToggle = 0;
    std::memset(b.Latch, 0, sizeof(b.Latch));
    // Variants 5 and up have seven-digit displays, the ones below six.
    b.DigitCount = EmuHW.BoardVariant > 4 ? 7 : 6;
}

void GSys80_DisplayUpdate6() {
    gsys80_board::NumericFrame(false);
}

void GSys80_DisplayUpdate7() {
    gsys80_board::NumericFrame(true);
}

void GSys80_DisplayUpdateText() {
    GSys80BoardBlock& b = GSys80_Block;
    b.FrameToggle ^= 1;
    // The latches are taken on every second call, so they gather characters over two frames. On
    // the other call the picture in EMUIO stays as it was.
    if (b.FrameToggle == 0) return;
    for (int c = 0; c < EMU_ALPHA_POSITIONS; ++c) {
        EMUIO.AlphaSegments[c][0] = gsys80_board::TakeWord(GSYS80_A0, GSYS80_H1, c);
        EMUIO.AlphaSegments[c][1] = gsys80_board::TakeWord(GSYS80_A2, GSYS80_H3, c);
    }
}

int GSys80_SoundInit() {
    gsys80_board::ClearVolumeWatch();
    DebugTrace("GSYS80 Sound Simulator Initialized\n");
    return 1;
}

void GSys80_SoundReset() {
    GSys80_Block.LastSoundCommand = 0;
    Board_ResetSoundLayer();
}

void GSys80_SetStartButton(int action, int ms) {
    switch (action) {
    case 0:
        Emu_SetSwitch(47, 0);
        break;
    case 1:
        Emu_SetSwitch(47, 1);
        break;
    case 2:
        Emu_PulseSwitch(47, ms);
        break;
    default:
        break;
    }
}

void GSys80_SetButtonSwitch(int button, int state) {
    if (GSys80_FlipperSwitches[0] == 0) return;
    if (button == 1)
        RomAdapter_SetSwitch(GSys80_FlipperSwitches[0], state == 1);
    else if (button == 3)
        RomAdapter_SetSwitch(GSys80_FlipperSwitches[1], state == 1);
}

void GSys80_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int) {
    using gsys80_board::gButtonLatch;
    auto follow = [](uint32_t& latch, int state, int logical) {
        // Only a change of the button writes the switch, so a held button does not overwrite what
        // others do to the switch in between. Button 2 below has no such latch and sets switch 17
        // on every call.
        const int edge = Board_ButtonEdge(latch, state);
        if (edge) Emu_SetSwitch(logical, edge > 0 ? 1 : 0);
    };
    follow(gButtonLatch[0], b1, 47);
    RomAdapter_SetSwitch(17, b2 != 0);
    const int selfTest = Board_ButtonEdge(gButtonLatch[4], b5);
    if (selfTest) Board_SetSystemSwitchBit(0, selfTest > 0);
    // The same buttons reach different switches: button 6 closes 7 on the numeric boards and 16 on
    // the character boards, where button 4 takes 7. Button 3 acts only from variant 13 up.
    if (EmuHW.BoardVariant < 13) {
        follow(gButtonLatch[5], b6, 7);
    } else {
        follow(gButtonLatch[2], b3, 6);
        follow(gButtonLatch[3], b4, 7);
        follow(gButtonLatch[5], b6, 16);
    }
}

void GSys80_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    // Lamp 0 tells whether the flippers are live. Without a lamp map they count as disabled.
    const bool enabled = EmuHW.LampMap && Emu_GetLamp(0);
    Board_FilterFlippers(enabled, gsys80_board::gFlipperOffCount, 4, left, right, extra1, extra2);
}

void GSys80_FlipperInput(int left, int right) {
    auto press = [](int logical) {
        Emu_SetSwitch(logical, 1);
        if (EmuHW.SwitchMap) {
            const int m = EmuHW.SwitchMap[logical];
            // The map counts from 1 and the timers from 0: switch 6 is matrix 7 and uses timer 6,
            // switch 16 is matrix 15 and uses timer 14. An input of 0 opens nothing here.
            if (m >= 1 && m <= EMU_MATRIX_SWITCHES) EMUIO.SwitchOpenTimer[m - 1] = 50;
        }
    };
    if (left) press(6);
    if (right) press(16);
}

int GSys80_SaveState(FILE* file) {
    if (!file) return 0;
    // This program writes its images in its own byte order.
    const bool other = false;
    uint8_t cpu[M6502_STATE_SIZE];
    M6502_SaveState(GSys80_Cpu, cpu);
    uint8_t riots[M6532_STATE_SIZE];
    M6532_SaveState(riots);
    uint8_t block[sizeof(GSys80BoardBlock)];
    BoardStateWriter w(block, sizeof(block), other);
    gsys80_board::WriteBlock(w, GSys80_Block, other);
    // Fails when the block's fields did not fit the buffer; nothing has been written to the file
    // by then.
    if (!w.Ok()) return 0;
    const BoardStatePiece pieces[] = {{GSys80_Memory, sizeof(GSys80_Memory)},
                                      {cpu, sizeof(cpu)},
                                      {riots, sizeof(riots)},
                                      {block, sizeof(block)}};
    return Board_WritePieces(file, pieces, 4);
}

int GSys80_LoadState(EmuStateCursor* cursor, int) {
    if (!cursor) return 0;
    const size_t need =
        sizeof(GSys80_Memory) + M6502_STATE_SIZE + M6532_STATE_SIZE + sizeof(GSys80BoardBlock);
    // The sizes are checked once for all sections, so the section pointers below stay inside the
    // image.
    if (cursor->Remaining() < need) return 0;
    const bool other = EmuHW.StateByteSwapped != 0;
    // The sections are read into copies first: a refused image leaves the machine as it was.
    const uint8_t* cpuImage = cursor->Pos + sizeof(GSys80_Memory);
    const uint8_t* riotImage = cpuImage + M6502_STATE_SIZE;
    const uint8_t* blockImage = riotImage + M6532_STATE_SIZE;
    // Starts as a copy of the live context, which keeps whatever the image does not carry.
    M6502Context cpu = GSys80_Cpu;
    const uint8_t* p = cpuImage;
    if (!M6502_LoadState(&p, cursor->End, &cpu, other)) return 0;
    GSys80BoardBlock block;
    BoardStateReader r(blockImage, sizeof(GSys80BoardBlock), other);
    gsys80_board::ReadBlock(r, block, other);
    if (!r.Ok() || !gsys80_board::EventsValid(block)) {
        DebugTrace("System 80 state refused: its event records are not the board's\n");
        return 0;
    }
    p = riotImage;
    // Takes no destination and works on the chips themselves, so it comes after the other checks;
    // from here on the load goes through.
    if (!M6532_LoadState(&p, cursor->End, other)) return 0;
    std::memcpy(GSys80_Memory, cursor->Pos, sizeof(GSys80_Memory));
    GSys80_Cpu = cpu;
    GSys80_Block = block;
    cursor->Pos = blockImage + sizeof(GSys80BoardBlock);
    // The page table depends on the memory of this process, not on the image, so it is built anew.
    gsys80_board::InstallMemory();
    return 1;
}

void GSys80_GetNvram(uint8_t** data, uint32_t* size) {
    // The RAM from 0 up to and with the CMOS at 0x1800-0x18FF, where the ROM keeps its settings
    // and scores (the ROM bytes between are copied afresh at every reset).
    if (data) *data = GSys80_Memory;
    if (size) *size = GSYS80_NVRAM_SIZE;
}

// ---- Score helpers ----

namespace gsys80_board {

// The factor of 10 of the board variants 5 to 12.
uint64_t Tens(uint64_t v) {
    const int variant = EmuHW.BoardVariant;
    // These boards store scores without the units digit, which is 0 on the display: a stored 12345
    // stands for 123450. Untens drops that digit again, so 123456 would be stored as 12345.
    return (variant >= 5 && variant <= 12) ? v * 10 : v;
}
uint64_t Untens(uint64_t v) {
    const int variant = EmuHW.BoardVariant;
    return (variant >= 5 && variant <= 12) ? v / 10 : v;
}

uint8_t Image(uint32_t address) {
    return GSys80_Memory[address & 0xFFFF];
}

} // namespace gsys80_board

uint64_t GSys80_ReadScore(uint16_t address) {
    using namespace gsys80_board;
    uint64_t value = 0, weight = 1;
    for (int i = 0; i < Board_ScoreByteCount(); ++i, weight *= 100) {
        const uint8_t b = Image(address + i);
        // The loop's weight still advances on a skipped byte, so a blank byte keeps its place.
        // Bytes 0x56, 0x34, 0xF2 read from the lowest up give 56 + 3400 + 20000 = 23456, the 0xF
        // marking a blanked leading digit.
        if (b == 0 || (b & 0x0F) == 0x0F) continue;
        const uint64_t pair = (b >> 4) == 0x0F ? (b & 0x0F) : (b >> 4) * 10 + (b & 0x0F);
        value += pair * weight;
    }
    return Tens(value);
}

void GSys80_WriteScore(uint16_t address, uint64_t score) {
    using namespace gsys80_board;
    // A lowest byte of 0xFF marks a blank score, and that is left blank.
    if (Image(address) == 0xFF) return;
    const int n = Board_ScoreByteCount();
    uint32_t v = static_cast<uint32_t>(Untens(score));
    for (int i = 0; i < n; ++i) {
        const uint32_t pair = v % 100;
        v /= 100;
        GSys80_Memory[(address + i) & 0xFFFF] = static_cast<uint8_t>(((pair / 10) << 4) | (pair % 10));
    }
    // Leading zeros blank, from the highest byte down to the first that is not 0.
    for (int i = n - 1; i >= 0; --i) {
        uint8_t& b = GSys80_Memory[(address + i) & 0xFFFF];
        if (b == 0) {
            b = 0xFF;
            continue;
        }
        // Only the tens half of the highest used byte can still be a leading zero; the loop ends
        // there, so zeros further down stay digits. 23456 over three bytes becomes 0x56, 0x34,
        // 0xF2.
        if ((b >> 4) == 0) b = static_cast<uint8_t>(0xF0 | b);
        break;
    }
}

uint64_t GSys80_ReadDigitScore(uint16_t address) {
    using namespace gsys80_board;
    uint64_t value = 0, weight = 1;
    // One digit per byte in the low nibble, units first, so twice as many bytes as in the packed
    // form. A nibble of 0xF is a blank and adds nothing.
    for (int i = 0; i < 2 * Board_ScoreByteCount(); ++i, weight *= 10) {
        const uint8_t digit = Image(address + i) & 0x0F;
        if (digit == 0x0F) continue;
        value += digit * weight;
    }
    return Tens(value);
}

void GSys80_WriteDigitScore(uint16_t address, uint64_t score) {
    using namespace gsys80_board;
    uint64_t v = Untens(score);
    for (int i = 0; i < 2 * Board_ScoreByteCount(); ++i) {
        uint8_t& b = GSys80_Memory[(address + i) & 0xFFFF];
        // The high nibble belongs to something else in the ROM's byte and is kept.
        b = static_cast<uint8_t>((b & 0xF0) | (v % 10));
        v /= 10;
    }
}

void GSys80_ReadPlayerScores() {
    using namespace gsys80_board;
    const int players = GSys80_Memory[0x19] & 0x0F;
    // With no players counted the last scores stay reported, so they can still be seen after a
    // game.
    if (players == 0) return;
    const int n = Board_ScoreByteCount();
    for (int p = 0; p < 4; ++p) {
        if (p + 1 > players) {
            EMUIO.PlayerScores[p].Set(0);
            EMUIO.PlayerBall[p] = 0;
            continue;
        }
        const uint16_t address = static_cast<uint16_t>(0xD2 + p * n);
        bool blank = true;
        for (int i = 0; i < n; ++i) blank = blank && Image(address + i) == 0xFF;
        // A score blanked on the display is not a score of 0, so the last known value is kept.
        if (!blank) EMUIO.PlayerScores[p].Set(GSys80_ReadScore(address));
    }
}

void GSys80_ReadDigitHighScore(uint16_t address) {
    const uint64_t score = GSys80_ReadDigitScore(address);
    // There is a single stored high score, so the four places and the champion all show it.
    for (EmuScore& s : EMUIO.HighScores) s.Set(score);
    EMUIO.ChampionScore.Set(score);
}

uint64_t GSys80_ReadTextScore(uint16_t address) {
    using namespace gsys80_board;
    const int n = Board_ScoreByteCount();
    uint64_t value = 0, weight = 1;
    for (int k = 0; k < n; ++k, weight *= 10) {
        // Characters run from the highest digit to the units, so this reads from the end. Bit 7 is
        // masked off, and a space counts as 0 but keeps its place: " 250" gives 250.
        const uint8_t c = Image(address + n - 1 - k) & 0x7F;
        if (c >= '1' && c <= '9') value += static_cast<uint64_t>(c - '0') * weight;
    }
    return value;
}

void GSys80_ReadTextPlayerScores() {
    using namespace gsys80_board;
    static constexpr uint16_t kText[4] = {0x00, 0x0C, 0x14, 0x20};
    const int players = GSys80_Memory[0xC0] & 0x0F;
    const int n = Board_ScoreByteCount();
    for (int p = 0; p < 4; ++p) {
        // Unlike the numeric boards, a player count of 0 reads all four texts; players beyond a
        // nonzero count are cleared.
        if (players == 0 || p < players) {
            bool spaces = true;
            for (int i = 0; i < n; ++i) spaces = spaces && Image(kText[p] + i) == ' ';
            if (!spaces) EMUIO.PlayerScores[p].Set(GSys80_ReadTextScore(kText[p]));
        } else {
            EMUIO.PlayerScores[p].Set(0);
            EMUIO.PlayerBall[p] = 0;
        }
    }
}

void GSys80_ReadPlayerBall() {
    const uint8_t c = GSys80_Memory[0x0A] & 0x7F;
    const uint8_t ball = (c >= '1' && c <= '9') ? static_cast<uint8_t>(c - '0') : 0;
    // The ball is read from display text, but the player from RAM as an index from 0, so 4 and
    // above means no player.
    const int p = GSys80_Memory[0xC1] & 0x0F;
    if (p < 4)
        RomAdapter_ReportPlayer(static_cast<uint8_t>(p + 1), ball);
    else
        RomAdapter_ReportPlayer(0, 0);
}

uint64_t GSys80_ReadCmosScore(uint16_t address) {
    using namespace gsys80_board;
    uint64_t value = 0;
    // One digit per byte, highest first. The units digit is not stored, so a score takes one byte
    // less than the digit count and is multiplied by 10 at the end.
    for (int i = 0; i < Board_ScoreByteCount() - 1; ++i) value = value * 10 + (Image(address + i) & 0x0F);
    return value * 10;
}

void GSys80_WriteCmosScore(uint16_t address, uint64_t score) {
    using namespace gsys80_board;
    uint64_t v = score / 10;
    // Filled from the last digit back, with zeros in front: with eight score digits 1234560 is
    // stored as 0, 1, 2, 3, 4, 5, 6.
    for (int i = Board_ScoreByteCount() - 2; i >= 0; --i) {
        GSys80_Memory[(address + i) & 0xFFFF] = static_cast<uint8_t>(v % 10);
        v /= 10;
    }
}

namespace gsys80_board {

// Five records of 13 bytes, six for the initials and seven for the score, end at 0x18B7 + 65 =
// 0x18F8, where the check nibbles begin.
constexpr uint16_t kCmosRecords = 0x18B7;
constexpr uint16_t kCmosCheckNibbles = 0x18F8;

void ReadCmosInitials(uint16_t record, char out[4]) {
    // The fourth byte stays 0 and ends the string. Each letter is split over two bytes, high
    // nibble first: 4 and 1 make 'A'.
    std::memset(out, 0, 4);
    for (int k = 0; k < 3; ++k) {
        const uint8_t high = GSys80_Memory[record + 2 * k] & 0x0F;
        const uint8_t low = GSys80_Memory[record + 2 * k + 1] & 0x0F;
        out[k] = static_cast<char>((high << 4) | low);
    }
}

void WriteCmosInitials(uint16_t at, const char in[4]) {
    for (int k = 0; k < 3; ++k) {
        const uint8_t c = static_cast<uint8_t>(in[k]);
        GSys80_Memory[at + 2 * k] = static_cast<uint8_t>(c >> 4);
        GSys80_Memory[at + 2 * k + 1] = static_cast<uint8_t>(c & 0x0F);
    }
}

} // namespace gsys80_board

void GSys80_ReadCmosHighScores() {
    using namespace gsys80_board;
    for (int r = 0; r < 5; ++r) {
        const uint16_t record = static_cast<uint16_t>(kCmosRecords + 13 * r);
        const uint64_t score = GSys80_ReadCmosScore(static_cast<uint16_t>(record + 6));
        if (r == 0) {
            ReadCmosInitials(record, EMUIO.ChampionInitials);
            EMUIO.ChampionScore.Set(score);
        } else {
            ReadCmosInitials(record, EMUIO.HighScoreInitials[r - 1]);
            EMUIO.HighScores[r - 1].Set(score);
        }
    }
}

void GSys80_WriteCmosHighScores() {
    using namespace gsys80_board;
    for (int r = 0; r < 5; ++r) {
        const uint16_t record = static_cast<uint16_t>(kCmosRecords + 13 * r);
        const char* initials = r == 0 ? EMUIO.ChampionInitials : EMUIO.HighScoreInitials[r - 1];
        const uint64_t score = r == 0 ? EMUIO.ChampionScore.Value() : EMUIO.HighScores[r - 1].Value();
        WriteCmosInitials(record, initials);
        GSys80_WriteCmosScore(static_cast<uint16_t>(record + 6), score);
        uint32_t sum = 0;
        // Summed after initials and score have been written, since the check covers all 13 bytes
        // of the new record; its low nibble is what is stored.
        for (int i = 0; i < 13; ++i) sum += GSys80_Memory[record + i];
        GSys80_Memory[kCmosCheckNibbles + r] = static_cast<uint8_t>(sum & 0x0F);
        if (r == 0) {
            // The champion is kept in three further places, each with the initials six bytes
            // before the score, as in the records: 0x1826 and 0x182C, for instance.
            for (uint16_t copy : {0x182C, 0x1869, 0x18A6}) GSys80_WriteCmosScore(copy, score);
            for (uint16_t copy : {0x1826, 0x1863, 0x18A0}) WriteCmosInitials(copy, initials);
        }
    }
}

int GSys80_TextIsTilt(uint16_t address) {
    // The comparison reads four bytes, so the last address accepted is 0xFFFC.
    if (address > sizeof(GSys80_Memory) - 4) return 0;
    return std::memcmp(GSys80_Memory + address, "TILT", 4) == 0 ? 1 : 0;
}
