/*
 * Emulates a 6800 board whose two PIAs drive the lamps, solenoids, digits and switch columns. CPU
 * accesses go through Ravelmark_ReadByte and Ravelmark_WriteByte, which pass PIA registers to the
 * chip code; its callbacks turn port levels into EMUIO values, and the four interrupt outputs
 * share one CPU line. The callbacks work together through Ravelmark_Block, because one port A byte
 * means different things depending on control lines set by other writes. Ticks pulse the PIA
 * inputs and end a step on every fifth one. The ROM pieces and the DIP reader must be set before
 * Ravelmark_Init, and Ravelmark_Reset must run before stepping.
 */
#include "boards/RavelmarkBoard.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"

#include <cstring>
#include <initializer_list>

Board6800 Ravelmark_Board;
Ravelmark_BoardBlock Ravelmark_Block;
BoardRomPiece Ravelmark_RomPieces[4];
// These hooks are optional: each is tested for null before it is called.
uint8_t (*Ravelmark_DipReader)(int bank);
void (*Ravelmark_RamWriteWatch)(uint16_t address, uint8_t value);
uint8_t (*Ravelmark_SoundStatus)();
void (*Ravelmark_SoundBoardPort)(uint8_t ca2, uint8_t portA);
void (*Ravelmark_WriteC0Hook)(uint8_t value);
void (*Ravelmark_WriteA0Hook)(uint8_t value);
uint8_t Ravelmark_FlipperCoil = 19;
uint8_t Ravelmark_ButtonSwitch;
uint8_t Ravelmark_DipBanks[4];

namespace ravelmark_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {6, 3, false, 0};
uint32_t gFlipperCounter;
// The last solenoid number seen, or -1 after a reset so that the first selection counts as new. It
// lives outside the board block and is not part of the saved state.
int gLastMomentary = -1;

// The argument must not be 0, or the loop finds no bit to stop at; the callers test for that
// first. 0x0C gives 2.
int LowestSetBit(uint32_t v) {
    int i = 0;
    while (!(v & (1u << i))) i++;
    return i;
}

// Combines the four PIA interrupt outputs into one line. The line drops only when all four are
// low, so clearing one source keeps the CPU interrupted while another is still pending.
void UpdateIrq(int output, uint8_t level) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    b.IrqOutputs[output] = level ? 1 : 0;
    b.IrqSum = static_cast<uint8_t>(b.IrqOutputs[0] + b.IrqOutputs[1] + b.IrqOutputs[2] + b.IrqOutputs[3]);
    if (b.IrqSum) {
        if (!Ravelmark_Board.Cpu.IrqLine) Board6800_SetIrqLevel(Ravelmark_Board.Cpu, true);
    } else {
        Board6800_SetIrqLevel(Ravelmark_Board.Cpu, false);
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

// Lamp data d on a chain whose selector is s: nibble s (chain 1) or s + 15 (chain 2).
void WriteLampChain(int chain, uint8_t d) {
    const uint8_t s = Ravelmark_Block.LampSelector[chain];
    // Selector 15 addresses no lamps. Lamp bits are only ever added here, never cleared.
    if (s >= 15 || d == 0) return;
    const int nibble = chain == 0 ? s : s + 15;
    // Two nibbles share a byte: selector 3 on the first chain is the high nibble of byte 1, so
    // data 2 sets 0x20.
    EMUIO.Lamps[nibble >> 1] |= static_cast<uint8_t>((nibble & 1) ? d << 4 : d);
}

// ---- PIA 0 ----
void Pia0OutA(uint8_t v) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    // Kept because Pia0Cb2, Pia1OutA and Pia1Ca2 use this byte later, when their own lines change.
    b.LastPia0A = v;
    b.SwitchStrobe = v & 0x1F;
    // Bits 5 to 7 select DIP banks 1 to 3, the lowest set bit winning: 0x40 selects bank 2. With
    // none set, port A reads switches.
    b.InputSelect = (v >> 5) ? static_cast<uint8_t>(1 + LowestSetBit(v >> 5)) : 0;
    // The low nibble picks a latch by its 0 bit and the high nibble is the digit: 0x5D puts a 5
    // into latch 1. A low nibble of 0x0F picks no latch.
    if (b.LatchesOpen && (v & 0x0F) != 0x0F)
        b.DigitLatches[LowestSetBit(~v & 0x0F)] = Board6800_SevenSegmentBlank[v >> 4];
    // Lamp data is active low, so 0xE0 gives data 1.
    const uint8_t d = static_cast<uint8_t>((v >> 4) ^ 0x0F);
    WriteLampChain(0, d);
    WriteLampChain(1, d);
}
// Returns a DIP bank if one is selected, otherwise the switch column of the lowest active strobe.
// The sixth strobe comes from bit 7 of PIA 1 port B; with no strobe the result is 0.
uint8_t Pia0InA() {
    const Ravelmark_BoardBlock& b = Ravelmark_Block;
    if (b.InputSelect >= 1 && b.InputSelect <= 4) return Ravelmark_DipBanks[b.InputSelect - 1];
    const uint32_t strobe = ((b.StrobeBit5 & 1u) << 5) | (b.SwitchStrobe & 0x1Fu);
    return strobe ? EMUIO.Switches[LowestSetBit(strobe)] : 0;
}
// A low level opens the digit latches and the next high level copies them into the current column.
// A high level without a low before it does nothing.
void Pia0Ca2(uint8_t v) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    if ((v & 1) == 0) {
        b.LatchesOpen = 1;
        return;
    }
    if (!b.LatchesOpen) return;
    const int column = b.Column & 7;
    // Digits are merged, not replaced; Ravelmark_DisplayUpdate clears the rows after it has used
    // them.
    for (int k = 0; k < 5; k++) b.Rows[k][column] |= b.DigitLatches[k];
    // The last column completes a scan, so the display is refreshed there.
    if (column == b.Digits - 1 && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    b.LatchesOpen = 0;
}
void Pia0Cb2(uint8_t v) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    // The falling edge takes the lamp address from the low nibble on port A, so the ROM must write
    // the address before it lowers CB2.
    if (b.PrevPia0Cb2 == 1 && (v & 1) == 0) b.LampSelector[0] = b.LastPia0A & 0x0F;
    // A high CB2 selects DIP bank 4, which has no select bit on port A; the next port A write
    // replaces the choice.
    if (v != 0) b.InputSelect = 4;
    b.PrevPia0Cb2 = v & 1;
    // CB1 of PIA 1 normally follows this line, but a busy sound status holds it low.
    if (Ravelmark_SoundStatus && Ravelmark_SoundStatus() != 0)
        M6821_SetCB1(1, 0);
    else
        M6821_SetCB1(1, v != 0 ? 1 : 0);
}

// ---- PIA 1 ----
void Pia1OutA(uint8_t v) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    // Bits 1 to 7 carry the digit column: 0x08 selects column 2, and no bit set means column 0.
    b.Column = (v >> 1) ? static_cast<uint8_t>(LowestSetBit(v >> 1)) : 0;
    // The fifth latch has its own active-low load line here and takes the digit last written to
    // PIA 0 port A, whether or not the other latches are open.
    if ((v & 1) == 0) b.DigitLatches[4] = Board6800_SevenSegmentBlank[b.LastPia0A >> 4];
}
void Pia1OutB(uint8_t v) {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    // The low nibble is a momentary solenoid number only while CB2 is low.
    if (b.Pia1Cb2 == 0) {
        const int n = v & 0x0F;
        // 15 selects none and releases both momentary bytes. A repeated number is not set again; a
        // new one such as 9 sets bit 1 of byte 1.
        if (n == 15) {
            EMUIO.Solenoids[0] = EMUIO.Solenoids[1] = 0;
        } else if (n != gLastMomentary) {
            EMUIO.Solenoids[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
        }
        gLastMomentary = n;
    }
    // The continuous solenoids are active low in the high nibble: 0xD0 turns on bit 1 only.
    EMUIO.Solenoids[2] = static_cast<uint8_t>((~v & 0xFF) >> 4);
    // Bit 7 has a second use as the strobe of the sixth switch column.
    b.StrobeBit5 = v >> 7;
}
void Pia1Ca2(uint8_t v) {
    Board_SetHealthLed(v);
    // The data byte is the one last written to PIA 0 port A, so the ROM must write it before it
    // changes CA2.
    if (Ravelmark_SoundBoardPort) Ravelmark_SoundBoardPort(v, Ravelmark_Block.LastPia0A);
}
void Pia1Cb2(uint8_t v) {
    Ravelmark_Block.Pia1Cb2 = v & 1;
}

void InitPias() {
    // Clearing first removes handlers left by another board; lines not assigned below stay without
    // one.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].OutputA = Pia0OutA;
    h[0].InputA = Pia0InA;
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

// The plain memory of the decoding below (Board6800_InstallMemory): the RAM at 0x0200, and the
// image from 0x1000 on for reading. Page 0 holds the PIAs and the watched RAM and stays with the
// callbacks.
void InstallMemory() {
    Board6800_InstallMemory(Ravelmark_Board, Ravelmark_ReadByte, Ravelmark_ReadWord, Ravelmark_WriteByte,
                            Ravelmark_WriteWord,
                            {{0x0200, 0x0100, 0x0200, true}, {0x1000, 0xF000, 0x1000, false}});
}

// One tick; true when the step ends.
bool Tick() {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    Ravelmark_Board.Cpu.CycleCount = 0;
    b.TickCounter = static_cast<uint8_t>((b.TickCounter + 1) % 10);
    // Ends on counter values 0 and 5, so a full step is five ticks.
    const bool end = b.TickCounter % 5 == 0;
    if (end) {
        // The self-test button is sampled on the ending ticks; on the others CA1 of PIA 1 gets a
        // pulse instead.
        b.SelfTestLevel = EMUIO.SystemSwitches[0] & 1;
        M6821_SetCA1(0, b.SelfTestLevel);
    } else {
        Board6800_PulseCA1(1);
    }
    // Every second tick pulses CB1 of PIA 0, which makes five pulses in ten ticks.
    if (b.TickCounter % 2 == 0) Board6800_PulseCB1(0);
    return end;
}

} // namespace ravelmark_board

// ---- Memory ----

uint8_t Ravelmark_ReadByte(uint16_t a) {
    if (a < 0x0088 || (a >= 0x0200 && a < 0x0300) || a >= 0x1000) return Ravelmark_Board.Memory[a];
    if (a >= 0x0300) return Board6800_IllegalRead(a);
    // Only 0x0088 to 0x01FF gets this far. Decoding just the low byte makes the PIAs appear in
    // page 1 too: 0x0188 reaches the same register as 0x0088.
    const uint8_t low = a & 0xFF;
    if (low >= 0x88 && low <= 0x8B) return M6821_Read(0, a & 3);
    if (low >= 0x90 && low <= 0x93) return M6821_Read(1, a & 3);
    return Board6800_InvalidRead(a);
}

uint16_t Ravelmark_ReadWord(uint16_t a) {
    // The word is big-endian, and the low byte is read first. The order counts on PIA addresses,
    // where reading a port can clear its interrupt flags.
    const uint8_t low = Ravelmark_ReadByte(static_cast<uint16_t>(a + 1));
    return static_cast<uint16_t>((Ravelmark_ReadByte(a) << 8) | low);
}

void Ravelmark_WriteByte(uint16_t a, uint8_t v) {
    if (a < 0x0088) {
        // Stored before the watch is called, so the hook can read the new value and its neighbours
        // from memory.
        Ravelmark_Board.Memory[a] = v;
        if (Ravelmark_RamWriteWatch) Ravelmark_RamWriteWatch(a, v);
        return;
    }
    if (a >= 0x1000) {
        Board6800_RomWrite(a, v);
        return;
    }
    // Writes to 0x0300-0x0FFF are dropped without a message, while reads there are reported as
    // illegal.
    if (a >= 0x0300) return;
    if (a >= 0x0200) {
        Ravelmark_Board.Memory[a] = v;
        return;
    }
    const uint8_t low = a & 0xFF;
    if (low >= 0x88 && low <= 0x8B) {
        M6821_Write(0, a & 3, v);
    } else if (low >= 0x90 && low <= 0x93) {
        M6821_Write(1, a & 3, v);
    } else if (a == 0x00C0) {
        if (Ravelmark_WriteC0Hook) Ravelmark_WriteC0Hook(v);
    } else if (a >= 0x00A0 && a <= 0x00A7) {
        if (Ravelmark_WriteA0Hook) Ravelmark_WriteA0Hook(v);
    } else {
        Board6800_InvalidWrite(a, v);
    }
}

void Ravelmark_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Ravelmark_WriteByte>(a, v);
}

// ---- Lifecycle and step ----

int Ravelmark_Init() {
    if (!Board6800_BeginInit("Ravelmark", Ravelmark_RomPieces, 4, 0, Ravelmark_StepFast,
                             Ravelmark_Get_Cpu_PC))
        return 0;
    ravelmark_board::InstallMemory();
    ravelmark_board::InitPias();
    // Both RAM areas start empty, including the one at 0x0200 that holds the top score.
    std::memset(Ravelmark_Board.Memory, 0, 0x80);
    std::memset(Ravelmark_Board.Memory + 0x200, 0, 0x100);
    // The DIP banks are read once here, so later changes have no effect until the next Init.
    // Without a reader Init still goes on, and the banks keep their values.
    if (Ravelmark_DipReader) {
        for (int bank = 1; bank <= 4; bank++) Ravelmark_DipBanks[bank - 1] = Ravelmark_DipReader(bank);
    } else {
        FilePrintf(stderr, "Missing dip read handler in Ravelmark emulation driver\n");
    }
    return Board6800_EndInit("Halvard Ravelmark Hardware Emulation Initialized\n");
}

void Ravelmark_LoadRoms() {
    Board6800_CopyRom(Ravelmark_Board, 0x1000, Ravelmark_RomPieces[0], 0, 2048);
    Board6800_CopyRom(Ravelmark_Board, 0x1800, Ravelmark_RomPieces[2], 0, 2048);
    Board6800_CopyRom(Ravelmark_Board, 0x5000, Ravelmark_RomPieces[1], 0, 2048);
    Board6800_CopyRom(Ravelmark_Board, 0x5800, Ravelmark_RomPieces[3], 0, 2048);
    // The last piece is mapped twice because the 6800 takes its vectors from the top of memory:
    // offset 0x7FE of the piece appears at 0xFFFE.
    Board6800_CopyRom(Ravelmark_Board, 0xF800, Ravelmark_RomPieces[3], 0, 2048);
}

void Ravelmark_Reset() {
    // Zeroing the block comes first, as the display reset below then sets the digit count to 7.
    std::memset(&Ravelmark_Block, 0, sizeof(Ravelmark_Block));
    ravelmark_board::gLastMomentary = -1;
    Ravelmark_LoadRoms();
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    // Comes last, when the ROMs are in place, because the 6800 takes its start address from
    // 0xFFFE.
    Board6800_ResetCpu(Ravelmark_Board.Cpu);
}

// Both steps use the same Tick and block and differ only in the number passed, 3125 here against
// 1563.
void Ravelmark_StepFast() {
    Board6800_Step(Ravelmark_Board, 3125, Ravelmark_Block, ravelmark_board::Tick);
}
void Ravelmark_Step() {
    Board6800_Step(Ravelmark_Board, 1563, Ravelmark_Block, ravelmark_board::Tick);
}

int Ravelmark_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Ravelmark_Board.Cpu, cpu);
}

// ---- Display ----

void Ravelmark_DisplayReset() {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    b.LatchesOpen = 0;
    b.Column = 0;
    std::memset(b.DigitLatches, 0, sizeof(b.DigitLatches));
    b.Toggle = 0;
    std::memset(b.Rows, 0, sizeof(b.Rows));
    // Makes column 6 the one that completes a scan in Pia0Ca2.
    b.Digits = 7;
}

void Ravelmark_DisplayUpdate() {
    Ravelmark_BoardBlock& b = Ravelmark_Block;
    // Only every second call builds the picture, starting with the first after a reset; digits
    // from the scans in between add up in the rows.
    const bool build = b.Toggle == 0;
    b.Toggle ^= 1;
    if (!build) return;
    uint8_t* run = &b.Rows[0][0];
    for (int i = 0; i < 16; i++) {
        for (int row = 0; row < 3; row++) {
            uint16_t word = run[16 * row + i];
            // Lit digits at columns 0 and 3 of the first four displays get extra segments, where a
            // seven-digit number is split into thousands; blank digits stay dark.
            if (row < 2 && word && (i == 0 || i == 3 || i == 8 || i == 11)) word |= 0x8080;
            EMUIO.AlphaSegments[i][row] = word;
        }
    }
    std::memset(b.Rows, 0, sizeof(b.Rows));
}

int RavelmarkSnd_Init() {
    DebugTrace("Ravelmark Sound Simulator Initialized\n");
    return 1;
}

void RavelmarkSnd_Reset() {
    Ravelmark_Block.SoundWord = 0;
    Board6800_ResetSoundLayer();
}

// ---- Inputs ----

void Ravelmark_SetStartButton(int state, int) {
    // States 1 and 2 both close switch 6 and 0 opens it; other values and the duration are
    // ignored.
    if (state < 0 || state > 2) return;
    Emu_SetSwitch(6, state != 0 ? 1 : 0);
}

void Ravelmark_SetButtonSwitch(int button, int state) {
    // Both buttons act on the same switch, so the last call decides its state.
    if (button != 1 && button != 3) return;
    Emu_SetSwitch(Ravelmark_ButtonSwitch, state);
}

void Ravelmark_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(ravelmark_board::kServiceProfile, ravelmark_board::gServiceLatches, b1, b2,
                                b4, b6);
}

void Ravelmark_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlippersBySolenoid(ravelmark_board::gFlipperCounter, Ravelmark_FlipperCoil, 4, left,
                                       right, extra1, extra2);
}

// ---- State ----

int Ravelmark_SaveStateInOrder(FILE* file, bool byteSwapped) {
    return Board6800_SaveBlocks(file, Ravelmark_Board, byteSwapped, Ravelmark_Block);
}

int Ravelmark_SaveState(FILE* file) {
    return Ravelmark_SaveStateInOrder(file, false);
}

int Ravelmark_LoadState(EmuStateCursor* cursor, int version) {
    // On failure the plain memory is not installed again and 0 is returned.
    if (!Board6800_LoadBlocks(cursor, version, Ravelmark_Board, "Ravelmark", Ravelmark_Block)) return 0;
    ravelmark_board::InstallMemory();
    return 1;
}

void Ravelmark_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = Ravelmark_Board.Memory;
    // Covers 0x0000-0x02FF, which includes both RAM areas; either pointer may be null.
    if (size) *size = 0x300;
}

// ---- Scores ----

void Ravelmark_ReadBcdScore(uint16_t address, EmuScore* score) {
    if (!score) return;
    const int n = Board6800_ScoreBytes();
    uint32_t value = 0, weight = 1;
    for (int k = 0; k < n; k++, weight *= 100) {
        // Goes from the last byte, which holds the lowest two digits, towards the first. With four
        // bytes, FF 12 34 50 gives 50 + 3400 + 120000 = 123450.
        const uint8_t byte = Ravelmark_Board.Memory[static_cast<uint16_t>(address + n - 1 - k)];
        // 0xFF is a blank pair: it adds nothing, but the weight still moves on.
        if (byte != 0xFF) value += static_cast<uint32_t>(Emu_BcdToInt(byte)) * weight;
    }
    score->High = 0;
    score->Low = value;
}

void Ravelmark_ReadPlayerScores() {
    const int n = Board6800_ScoreBytes();
    // The scores lie one after another from address 0, so with four bytes each they start at 0, 4,
    // 8 and 12.
    for (int i = 0; i < 4; i++) Ravelmark_ReadBcdScore(static_cast<uint16_t>(n * i), &EMUIO.PlayerScores[i]);
}

void Ravelmark_ReadPlayerAndBall() {
    const uint8_t p = Ravelmark_Board.Memory[0x38];
    // A player number outside 1..4 clears the current player and all ball numbers.
    if (p >= 1 && p <= 4) {
        EMUIO.CurrentPlayer = p;
        EMUIO.PlayerBall[p - 1] = Ravelmark_Board.Memory[0x37];
    } else {
        EMUIO.CurrentPlayer = 0;
        std::memset(EMUIO.PlayerBall, 0, sizeof(EMUIO.PlayerBall));
    }
}

void Ravelmark_ReadTopScore() {
    EmuScore score;
    Ravelmark_ReadBcdScore(0x02CA, &score);
    // The ROM has one top score, so every high-score entry and the champion get the same value.
    for (EmuScore& s : EMUIO.HighScores) s = score;
    EMUIO.ChampionScore = score;
}

void Ravelmark_WriteTopScore(const EmuScore& score) {
    Board6800_WriteBcd(Ravelmark_Board.Memory, 0x02CA, Board6800_ScoreBytes(), score.Low);
}

void Ravelmark_WriteTopScore() {
    // Takes the champion score, so a changed value must be put there and not only into HighScores.
    Ravelmark_WriteTopScore(EMUIO.ChampionScore);
}
