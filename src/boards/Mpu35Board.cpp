/*
 * Emulates a 6800 board whose two PIAs drive the displays, lamps, switches, solenoids and sound.
 * CPU accesses go through Mpu35_ReadByte and Mpu35_WriteByte; port and control-line writes come
 * back as the Pia callbacks, which latch half-finished transfers in Mpu35_Block and pass results
 * to EMUIO or the table's hooks. Mpu35_Tick supplies the periodic PIA inputs while the CPU runs. A
 * table's settings must be in place before Mpu35_Init, which reads the DIP banks, and Mpu35_Reset,
 * which loads the ROMs and starts the CPU.
 */
#include "boards/Mpu35Board.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"

#include <cstring>
#include <initializer_list>

Board6800 Mpu35_Board;
// Holds what the PIA callbacks remember between writes. Mpu35_Reset zeroes it whole, and the state
// functions save and load it as one block.
Mpu35_BoardBlock Mpu35_Block;
uint8_t Mpu35_ContinuousSolenoids;

uint8_t (*Mpu35_DipReader)(int bank);
void (*Mpu35_SoundOutput)(uint8_t command);
uint8_t (*Mpu35_SolenoidRemap)(uint8_t n);
uint8_t Mpu35_FlipperSwitch = 255;
uint8_t Mpu35_FlipperSolenoid;
uint8_t Mpu35_FlipperHoldSteps;
// Highest decoder B address that may light lamps; 0 means no limit.
uint8_t Mpu35_LampLimit;
uint32_t Mpu35_CpuClock = 500000;
// When nonzero, a tick raises at most one kind of PIA input instead of several together.
uint32_t Mpu35_ShortTicks;
uint32_t Mpu35_ZeroCrossDivider = 3;
BoardRomPiece Mpu35_RomPieces[4] = {{nullptr, 0, 0}, {nullptr, 0, 4096}, {nullptr, 0, 0}, {nullptr, 0, 4096}};
// Filled once by Mpu35_Init, bank 1 at index 0, so a later change in what the reader returns is
// not seen.
uint8_t Mpu35_DipBanks[5];

namespace mpu35_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {6, 11, false, 0};
// Lives outside Mpu35_Block, so clearing the block in Mpu35_Reset does not touch it.
uint32_t gFlipperCounter;

// The value must not be 0, since the scan ends only at a set bit; each caller tests for that
// first.
int LowestSetBit(uint32_t v) {
    int i = 0;
    while (!(v & (1u << i))) i++;
    return i;
}

// A lamp nibble N (0..29) of EMUIO's lamp bytes.
void OrLampNibble(int nibble, uint8_t bits) {
    // Even nibbles take the low half of a byte and odd ones the high half: nibble 17 lands in the
    // upper half of byte 8.
    EMUIO.Lamps[nibble / 2] |= static_cast<uint8_t>((nibble & 1) ? bits << 4 : bits);
}

// The four PIA interrupt outputs share one CPU line. It falls only when all four are released, so
// acknowledging one source cannot hide another that is still pending.
void UpdateIrq(int output, uint8_t level) {
    Mpu35_Block.IrqOutputs[output] = level ? 1 : 0;
    const uint8_t* o = Mpu35_Block.IrqOutputs;
    Mpu35_Block.IrqAny = (o[0] | o[1] | o[2] | o[3]) ? 1 : 0;
    if (Mpu35_Block.IrqAny) {
        if (!Mpu35_Board.Cpu.IrqLine) Board6800_SetIrqLevel(Mpu35_Board.Cpu, true);
    } else {
        Board6800_SetIrqLevel(Mpu35_Board.Cpu, false);
    }
}
void Pia0IrqA(uint8_t level) {
    UpdateIrq(0, level);
}
void Pia0IrqB(uint8_t level) {
    UpdateIrq(1, level);
}
void Pia1IrqA(uint8_t level) {
    UpdateIrq(2, level);
}
void Pia1IrqB(uint8_t level) {
    UpdateIrq(3, level);
}

// ---- PIA 0: digits, lamps, switch strobe and DIP select ----
void Pia0OutA(uint8_t v) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    const uint8_t hi = v >> 4, lo = v & 0x0F;
    b.LastPia0A = v;
    b.SwitchStrobe = v & 0x1F;
    b.DipSelect = (v >> 5) ? static_cast<uint8_t>(1 + LowestSetBit(v >> 5)) : 0;
    if (b.LatchEnable && lo != 0x0F) b.Decoded[LowestSetBit(~lo & 0x0F)] = Board6800_SevenSegment[hi];
    const uint8_t bits = hi ^ 0x0F;
    if (bits == 0) return;
    // Address 15 selects no lamps, so a decoder can be parked there while the port carries digits
    // or strobes.
    if (b.LampAddressA < 15) OrLampNibble(b.LampAddressA, bits);
    if (b.LampAddressB < 15 && (Mpu35_LampLimit == 0 || b.LampAddressB <= Mpu35_LampLimit))
        OrLampNibble(15 + b.LampAddressB, bits);
}
// A selected DIP bank takes precedence over the switch matrix. The strobe has six bits, five from
// PIA 0 port A and the sixth from PIA 1 port B; with several set, the lowest column answers.
uint8_t Pia0InB() {
    const Mpu35_BoardBlock& b = Mpu35_Block;
    if (b.DipSelect >= 1 && b.DipSelect <= 4) return Mpu35_DipBanks[b.DipSelect - 1];
    const uint32_t strobe = ((b.StrobeBit5 & 1u) << 5) | (b.SwitchStrobe & 0x1Fu);
    return strobe ? EMUIO.Switches[LowestSetBit(strobe)] : 0;
}
void Pia0Ca2(uint8_t level) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    // The decoded digits are committed when the line rises after being low. They are ORed in
    // because Mpu35_DisplayUpdate, not this callback, clears the buffer.
    if (level == 1 && b.LatchEnable) {
        const int digit = b.DigitIndex & 7;
        for (int d = 0; d < 5; d++) b.Displays[d][digit] |= b.Decoded[d];
        // The last digit position completes a scan, so the display is refreshed once per pass over
        // the digits.
        if (b.DigitIndex + 1 == b.DigitCount && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    }
    b.LatchEnable = level ? 0 : 1;
}
void Pia0Cb2(uint8_t level) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    // The falling edge latches the lamp address; later port A writes then supply the data for that
    // address.
    if (b.Pia0Cb2 == 1 && level == 0) b.LampAddressA = b.LastPia0A & 0x0F;
    // Port A's three select bits reach only banks 1 to 3, so this line selects the fourth. The
    // next port A write replaces the choice.
    if (level == 1) b.DipSelect = 4;
    b.Pia0Cb2 = level;
}

// ---- PIA 1: digit select, solenoids and sound, LED and lamp decoder B ----
void Pia1OutA(uint8_t v) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    uint32_t select = v >> 2;
    // Seven-digit boards use bit 1 as an extra, lowest select. Thus 0x04 means digit 1 there but
    // digit 0 on a six-digit board, and 0x80 is the last digit on both.
    if (b.DigitCount == 7) select = (select << 1) | ((v >> 1) & 1);
    b.DigitIndex = select ? static_cast<uint8_t>(LowestSetBit(select)) : 0;
    // The fifth display has its own latch, bit 0 active low, and takes its digit from the value
    // last written to PIA 0 port A.
    if ((v & 1) == 0) b.Decoded[4] = Board6800_SevenSegment[b.LastPia0A >> 4];
}
// A sound command arrives as two port B writes, low nibble first: 3 then 1 gives 0x13. The second
// write ends the transfer, so further writes are not taken as sound until Pia1Cb2 starts a new
// one.
void AssembleSoundNibble(uint8_t n) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    if (!b.FirstNibbleFlag) {
        b.FirstNibble = n;
        b.FirstNibbleFlag = 1;
        return;
    }
    b.SoundPending = 0;
    b.FirstNibbleFlag = 0;
    if (Mpu35_SoundOutput) Mpu35_SoundOutput(static_cast<uint8_t>((b.FirstNibble & 0x0F) | (n << 4)));
}
void Pia1OutB(uint8_t v) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    uint8_t n = v & 0x0F;
    if (b.SolenoidSelect == 0) {
        uint8_t solenoid = n;
        // Number 15 means no solenoid and is never remapped. A remap result of 15 or more sets no
        // bit here.
        if (Mpu35_SolenoidRemap && n < 15) solenoid = Mpu35_SolenoidRemap(n);
        if (solenoid < 8)
            EMUIO.Solenoids[0] |= static_cast<uint8_t>(1u << solenoid);
        else if (solenoid < 15)
            EMUIO.Solenoids[1] |= static_cast<uint8_t>(1u << (solenoid - 8));
    }
    // The upper four bits are active low: 0xE3 turns on only continuous solenoid bit 0. The state
    // is kept for Mpu35_Tick to report.
    Mpu35_ContinuousSolenoids = static_cast<uint8_t>((~v & 0xFF) >> 4);
    if (b.SoundPending) AssembleSoundNibble(n);
    b.StrobeBit5 = (v >> (EmuHW.BoardVariant == 18 ? 4 : 7)) & 1;
}
void Pia1Ca2(uint8_t level) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    Board_SetHealthLed(level);
    // Works like the CB2 latch of PIA 0, but for lamp decoder B, whose address also comes from PIA
    // 0 port A.
    if (b.Pia1Ca2 == 1 && level == 0) b.LampAddressB = b.LastPia0A & 0x0F;
    b.Pia1Ca2 = level;
}
void Pia1Cb2(uint8_t level) {
    Mpu35_BoardBlock& b = Mpu35_Block;
    // Deselecting the solenoids opens a sound transfer. Clearing the flag drops a nibble left from
    // an unfinished one, which would otherwise pair with the wrong partner.
    if (b.SolenoidSelect == 0 && level == 1) {
        b.SoundPending = 1;
        b.FirstNibbleFlag = 0;
    }
    b.SolenoidSelect = level;
}

void InitPias() {
    // Must come first, as it would wipe handlers installed before it.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].OutputA = Pia0OutA;
    h[0].InputB = Pia0InB;
    h[0].CA2Output = Pia0Ca2;
    h[0].CB2Output = Pia0Cb2;
    h[0].IrqA = Pia0IrqA;
    h[0].IrqB = Pia0IrqB;
    h[1].OutputA = Pia1OutA;
    h[1].OutputB = Pia1OutB;
    h[1].CA2Output = Pia1Ca2;
    h[1].CB2Output = Pia1Cb2;
    h[1].IrqA = Pia1IrqA;
    h[1].IrqB = Pia1IrqB;
    DebugTrace("6821 Pia Initialized\n");
}

// The plain memory of the decoding below (Board6800_InstallMemory): the 4-bit memory (whose writes
// keep the low nibble) and the image from 0x1000 on, for reading. Page 0 holds the PIAs beside
// the RAM and stays with the callbacks.
void InstallMemory() {
    Board6800_InstallMemory(Mpu35_Board, Mpu35_ReadByte, Mpu35_ReadWord, Mpu35_WriteByte, Mpu35_WriteWord,
                            {{0x0200, 0x0100, 0x0200, false}, {0x1000, 0xF000, 0x1000, false}});
}

void Copy(uint16_t address, int piece, uint32_t offset, uint32_t length) {
    Board6800_CopyRom(Mpu35_Board, address, Mpu35_RomPieces[piece], offset, length);
}

} // namespace mpu35_board

// Restores the defaults, so any table settings made earlier are lost. Of the ROM pieces only the
// sizes change.
void Mpu35_ResetConfiguration() {
    Mpu35_DipReader = nullptr;
    Mpu35_SoundOutput = nullptr;
    Mpu35_SolenoidRemap = nullptr;
    Mpu35_FlipperSwitch = 255;
    Mpu35_FlipperSolenoid = 0;
    Mpu35_FlipperHoldSteps = 0;
    Mpu35_LampLimit = 0;
    Mpu35_CpuClock = 500000;
    Mpu35_ShortTicks = 0;
    Mpu35_ZeroCrossDivider = 3;
    const uint32_t sizes[4] = {0, 4096, 0, 4096};
    for (int i = 0; i < 4; i++) Mpu35_RomPieces[i].Size = sizes[i];
}

// ---- Memory ----

uint8_t Mpu35_ReadByte(uint16_t a) {
    if (a < 0x0088 || (a >= 0x0200 && a < 0x0300) || a >= 0x1000) return Mpu35_Board.Memory[a];
    // The first test has already taken 0x0200-0x02FF and everything from 0x1000, so this catches
    // just 0x0300-0x0FFF.
    if (a >= 0x0300) return Board6800_IllegalRead(a);
    if (a >= 0x0088 && a <= 0x008B) return M6821_Read(0, a & 3);
    if (a >= 0x0090 && a <= 0x0093) return M6821_Read(1, a & 3);
    return Board6800_InvalidRead(a);
}

uint16_t Mpu35_ReadWord(uint16_t a) {
    return Board6800_ReadWord<Mpu35_ReadByte>(a);
}

// In the 4-bit memory a byte of 0xFF written with 0x35 becomes 0x3F, the form in which the score
// functions expect a digit.
void Mpu35_WriteByte(uint16_t a, uint8_t v) {
    uint8_t* m = Mpu35_Board.Memory;
    if (a < 0x0088) {
        m[a] = v;
    } else if (a <= 0x008B) {
        M6821_Write(0, a & 3, v);
    } else if (a >= 0x0090 && a <= 0x0093) {
        M6821_Write(1, a & 3, v);
    } else if (a < 0x0200) {
        Board6800_InvalidWrite(a, v);
    } else if (a < 0x0300) {
        // 4-bit memory: the stored byte keeps its low nibble.
        m[a] = static_cast<uint8_t>((m[a] & 0x0F) | (v & 0xF0));
    } else if (a < 0x1000) {
        Board6800_IllegalWrite(a, v);
    } else {
        Board6800_RomWrite(a, v);
    }
}

void Mpu35_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Mpu35_WriteByte>(a, v);
}

// ---- Lifecycle and step ----

int Mpu35_Init() {
    if (!Board6800_BeginInit("MPU35", Mpu35_RomPieces, 4, 0, Mpu35_Step, Mpu35_Get_Cpu_PC)) return 0;
    mpu35_board::InstallMemory();
    mpu35_board::InitPias();
    // Both RAM areas start as 0xFF, which the score functions read as blank digits. Mpu35_Reset
    // does not repeat this, so RAM contents survive a reset.
    std::memset(Mpu35_Board.Memory, 0xFF, 0x80);
    std::memset(Mpu35_Board.Memory + 0x200, 0xFF, 0x100);
    if (Mpu35_DipReader) {
        for (int bank = 1; bank <= 4; bank++) Mpu35_DipBanks[bank - 1] = Mpu35_DipReader(bank);
    } else {
        FilePrintf(stderr, "Missing dip read handler in MPU35 emulation driver\n");
    }
    return Board6800_EndInit("Bally MPU35 Hardware Emulation Initialized\n");
}

// The sizes of the pieces choose the memory layout. In every layout piece 3 is also copied to the
// top of the address space, ending at 0xFFFF, because the 6800 fetches its reset and interrupt
// vectors from there. A count of two or three with unlisted sizes copies nothing.
void Mpu35_LoadRoms() {
    const uint32_t s0 = Mpu35_RomPieces[0].Size, s1 = Mpu35_RomPieces[1].Size, s3 = Mpu35_RomPieces[3].Size;
    int count = 0;
    for (const BoardRomPiece& piece : Mpu35_RomPieces) count += piece.Size > 0 ? 1 : 0;
    using mpu35_board::Copy;
    if (count == 3) {
        // Only the first 512 bytes of each 1 KiB piece are mapped.
        if (s0 == 1024 && s1 == 1024 && s3 == 2048) {
            Copy(0x1400, 0, 0, 512);
            Copy(0x1600, 1, 0, 512);
            Copy(0x1800, 3, 0, 2048);
            Copy(0xF800, 3, 0, 2048);
        } else if (s0 == 2048 && s1 == 2048 && s3 == 2048) {
            Copy(0x1000, 0, 0, 2048);
            Copy(0x5000, 1, 0, 2048);
            Copy(0x5800, 3, 0, 2048);
            Copy(0xF800, 3, 0, 2048);
        } else if (s0 == 2048 && s1 == 2048 && s3 == 4096) {
            Copy(0x1000, 0, 0, 2048);
            Copy(0x5000, 1, 0, 2048);
            Copy(0x1800, 3, 0, 2048);
            Copy(0x5800, 3, 2048, 2048);
            Copy(0xF000, 3, 0, 4096);
        }
    } else if (count == 2) {
        if (s0 == 2048 && s3 == 2048) {
            Copy(0x1000, 0, 0, 2048);
            Copy(0x1800, 3, 0, 2048);
            Copy(0xF800, 3, 0, 2048);
        } else if (s1 == 2048 && s3 == 2048) {
            Copy(0x1000, 1, 0, 2048);
            Copy(0x1800, 3, 0, 2048);
            Copy(0xF800, 3, 0, 2048);
        } else if (s1 == 4096 && s3 == 4096) {
            // Each 4 KiB piece is split: its lower half goes into the 0x1000 area and its upper
            // half into the 0x5000 area.
            Copy(0x1000, 1, 0, 2048);
            Copy(0x5000, 1, 2048, 2048);
            Copy(0x1800, 3, 0, 2048);
            Copy(0x5800, 3, 2048, 2048);
            Copy(0xF000, 3, 0, 4096);
        }
    } else {
        FilePrintf(stdout, "invalid # of roms detected\n");
    }
}

void Mpu35_Reset() {
    // Clearing comes before the hooks because a display reset stores the digit count in this
    // block; with a count of 0 no scan would ever complete.
    std::memset(&Mpu35_Block, 0, sizeof(Mpu35_Block));
    Mpu35_ContinuousSolenoids = 0;
    Mpu35_LoadRoms();
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    // Comes last: the CPU takes its start address from the vector in the ROM image loaded above.
    Board6800_ResetCpu(Mpu35_Board.Cpu);
}

// The counter runs 0 to 9. With divider 3, PIA 0's CB1 is pulsed at 0, 3, 6 and 9, and PIA 1's CA1
// at every count except 0 and 5. With short ticks the early returns leave CB1 only 3, 6 and 9, and
// CA1 only 1, 2, 4, 7 and 8.
bool Mpu35_Tick() {
    Mpu35_BoardBlock& b = Mpu35_Block;
    b.TickCounter = (b.TickCounter + 1) % 10;
    Mpu35_Board.Cpu.CycleCount = 0;
    // A divider of 0 falls back to 3, which also keeps the remainder below from dividing by zero.
    const uint32_t divider = Mpu35_ZeroCrossDivider ? Mpu35_ZeroCrossDivider : 3;
    const bool zeroCross = b.TickCounter % divider == 0;
    const bool fifth = b.TickCounter % 5 == 0;
    if (fifth) {
        // Reported again at counts 0 and 5, so a held solenoid stays visible without a new port
        // write.
        EMUIO.Solenoids[2] |= Mpu35_ContinuousSolenoids;
        b.SelfTestLevel = EMUIO.SystemSwitches[0] & 1;
        M6821_SetCA1(0, b.SelfTestLevel);
        if (Mpu35_ShortTicks) return true;
    }
    if (zeroCross) {
        Board6800_PulseCB1(0);
        if (Mpu35_ShortTicks) return fifth;
    }
    if (!fifth) Board6800_PulseCA1(1);
    return fifth;
}

void Mpu35_Step() {
    // The default clock gives 500000 / 320 = 1562, the fraction being dropped.
    Board6800_Step(Mpu35_Board, Mpu35_CpuClock / 320, Mpu35_Block, Mpu35_Tick);
}

int Mpu35_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Mpu35_Board.Cpu, cpu);
}

// ---- Display ----

void Mpu35_DisplayReset() {
    Mpu35_BoardBlock& b = Mpu35_Block;
    b.DigitCount = EmuHW.BoardVariant >= 12 ? 7 : 6;
    b.LatchEnable = 0;
    b.DigitIndex = 0;
    std::memset(b.Decoded, 0, sizeof(b.Decoded));
    b.FrameToggle = 0;
    std::memset(b.Displays, 0, sizeof(b.Displays));
}

// Builds a picture on every second call. The skipped call leaves the buffer alone, so segments
// from two scans are merged before being shown and cleared.
void Mpu35_DisplayUpdate() {
    Mpu35_BoardBlock& b = Mpu35_Block;
    const bool build = b.FrameToggle == 0;
    b.FrameToggle ^= 1;
    if (!build) return;
    const bool sevenDigits = EmuHW.ScoreBytes > 6;
    uint8_t* run = &b.Displays[0][0];
    for (int c = 0; c < 16; c++) {
        for (int row = 0; row < 3; row++) {
            uint8_t& byte = run[16 * row + c];
            uint16_t word = byte;
            // Blank positions are left out, so the extra bits never appear without a digit.
            if (sevenDigits && row < 2 && word && (c == 0 || c == 3 || c == 8 || c == 11)) word |= 0x8080;
            EMUIO.AlphaSegments[c][row] = word;
            byte = 0;
        }
    }
}

// ---- Sound ----

int Mpu35_SoundInit() {
    DebugTrace("MPU35 Sound Simulator Initialized\n");
    return 1;
}

// Also abandons a half-received command, so the next nibble is not joined to an old one.
void Mpu35_SoundReset() {
    Mpu35_Block.FirstNibbleFlag = 0;
    Mpu35_Block.SoundPending = 0;
    Mpu35_Block.FirstNibble = 0;
    Mpu35_Block.SoundScratch = 0;
    Board6800_ResetSoundLayer();
}

// ---- Inputs ----

void Mpu35_SetStartButton(int mode, int ms) {
    switch (mode) {
    case 0:
        Emu_SetSwitch(6, 0);
        break;
    case 1:
        Emu_SetSwitch(6, 1);
        break;
    case 2:
        Emu_PulseSwitch(6, ms);
        break;
    default:
        break;
    }
}

void Mpu35_SetButtonSwitch(int button, int state) {
    if (button != 1 && button != 3) return;
    // Buttons 1 and 3 share one switch, which follows whichever changed last.
    Emu_SetSwitch(Mpu35_FlipperSwitch, state == 1 ? 1 : 0);
}

void Mpu35_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(mpu35_board::kServiceProfile, mpu35_board::gServiceLatches, b1, b2, b4, b6);
}

void Mpu35_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlippersBySolenoid(mpu35_board::gFlipperCounter, Mpu35_FlipperSolenoid,
                                       Mpu35_FlipperHoldSteps, left, right, extra1, extra2);
}

// ---- State ----

int Mpu35_SaveStateInOrder(FILE* file, bool byteSwapped) {
    return Board6800_SaveBlocks(file, Mpu35_Board, byteSwapped, Mpu35_Block);
}

int Mpu35_SaveState(FILE* file) {
    return Mpu35_SaveStateInOrder(file, false);
}

int Mpu35_LoadState(EmuStateCursor* cursor, int version) {
    // A failed load returns before the memory is installed again.
    if (!Board6800_LoadBlocks(cursor, version, Mpu35_Board, "MPU35", Mpu35_Block)) return 0;
    mpu35_board::InstallMemory();
    return 1;
}

// Hands out a pointer into the live memory, not a copy. The 0x300 bytes span page 0 through the
// end of the 4-bit memory.
void Mpu35_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = Mpu35_Board.Memory;
    if (size) *size = 0x300;
}

// ---- Scores ----

void Mpu35_ReadScore(uint16_t address, EmuScore* score) {
    if (!score) return;
    const int n = Board6800_ScoreBytes();
    uint64_t value = 0, weight = 1;
    bool found = false;
    for (int k = 0; k < n; k++) {
        const uint8_t digit = Mpu35_Board.Memory[static_cast<uint16_t>(address + k)] >> 4;
        if (digit == 0x0F) break;
        if (digit > 9) continue;
        value += digit * weight;
        weight *= 10;
        found = true;
    }
    if (found) score->Set(value);
}

// The inverse of Mpu35_ReadScore: 250 in six bytes becomes 0x0F, 0x5F, 0x2F and three of 0xFF.
// Zero is written as all blanks, which reads back as no score, and digits beyond the count are
// dropped.
void Mpu35_WriteDigits(uint16_t address, uint32_t value, int count) {
    for (int k = 0; k < count; k++) {
        uint8_t& byte = Mpu35_Board.Memory[static_cast<uint16_t>(address + k)];
        if (value == 0) {
            byte = 0xFF;
        } else {
            byte = static_cast<uint8_t>(((value % 10) << 4) | 0x0F);
            value /= 10;
        }
    }
}

void Mpu35_ReadPlayerScores() {
    const int n = Board6800_ScoreBytes();
    // The four scores lie end to end; at seven bytes each they start at 0x21E, 0x225, 0x22C and
    // 0x233.
    for (int p = 0; p < 4; p++) Mpu35_ReadScore(static_cast<uint16_t>(0x21E + p * n), &EMUIO.PlayerScores[p]);
}

void Mpu35_WritePlayerScores() {
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++)
        Mpu35_WriteDigits(static_cast<uint16_t>(0x21E + p * n), EMUIO.PlayerScores[p].Low, n);
}

void Mpu35_ReadHighScore(uint16_t address) {
    // Starting from the present top score keeps it when the memory holds only blanks. The board
    // has a single high score here, so every table entry and the champion receive it.
    EmuScore score = EMUIO.HighScores[0];
    Mpu35_ReadScore(address, &score);
    for (EmuScore& s : EMUIO.HighScores) s = score;
    EMUIO.ChampionScore = score;
}
