/*
 * Emulates a one-6800 pinball board whose memory accesses are split between RAM, ROM, four PIAs
 * and a solenoid latch. The PIA handlers turn port writes into working state in Sys9_Block and
 * into EMUIO outputs; digits and commas gather in two latches until the display strobe reaches 15,
 * and a falling strobe line sends the latched sound command. Sys9_Init installs memory and
 * handlers, Sys9_Reset then copies the ROM and starts the CPU, and Sys9_Step runs the ticks of one
 * frame. The score functions at the end bypass the handlers and work on the memory image in packed
 * BCD, where a nibble of 0xF is a blank.
 */
#include "boards/Sys9Board.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"

#include <cstring>
#include <initializer_list>

Board6800 Sys9_Board;
Sys9_BoardBlock Sys9_Block;
BoardRomPiece Sys9_RomPieces[2];

namespace sys9_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {3, 4, true, 7};

// ---- PIA 0: sound latch and strobe, solenoids 9-16, flipper enable ----
void Pia0OutA(uint8_t v) {
    Sys9_Block.SoundLatch = v;
}
void Pia0OutB(uint8_t v) {
    EMUIO.Solenoids[1] = v;
}
// Plays the sound on the falling edge, so port A must already hold the command when CA2 drops.
// Reset leaves PrevCa2 at 0, and a first low level therefore plays nothing.
void Pia0Ca2(uint8_t level) {
    const uint8_t prev = Sys9_Block.PrevCa2;
    Sys9_Block.PrevCa2 = level;
    if (prev == 1 && level == 0) Sys9_SoundCommand();
}
void Pia0Cb2(uint8_t level) {
    Sys9_Block.FlipperEnable = level == 0 ? 1 : 0;
}

// ---- PIA 1: lamps ----
void Pia1OutA(uint8_t v) {
    Board6800_LampRow(Sys9_Block.LampData, Sys9_Block.LampStrobe, v);
}
void Pia1OutB(uint8_t v) {
    Board6800_LampStrobe(Sys9_Block.LampStrobe, Sys9_Block.LampData, v);
}

// ---- PIA 2: display ----
uint8_t Pia2InA() {
    return 0;
}
void Pia2OutA(uint8_t v) {
    const uint8_t prev = Sys9_Block.DisplayStrobe;
    Sys9_Block.DisplayStrobe = v & 0x0F;
    // The update runs on entering column 15, before that column's digits arrive. It shows columns
    // 0 to 14 of this pass with column 15 and the status digit of the pass before, since both are
    // stored after it.
    if (Sys9_Block.DisplayStrobe == 15 && prev != 15 && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    Sys9_Block.StatusDigit = Board6800_SevenSegment[(v >> 4) & 7];
}
void Pia2OutB(uint8_t v) {
    const int s = Sys9_Block.DisplayStrobe & 15;
    // The column must be strobed through port A first. The high nibble goes to LatchA and the low
    // one to LatchB: 0x47 at strobe 2 puts a 4 in LatchA[2] and a 7 in LatchB[2]. ORing keeps the
    // comma bits that the previous column has already placed here.
    Sys9_Block.LatchA[s] |= Board6800_SevenSegment[v >> 4];
    Sys9_Block.LatchB[s] |= Board6800_SevenSegment[v & 0x0F];
}
// Commas go to the next column; the last column has none after it.
void Comma(uint16_t* latch, uint8_t level) {
    const int next = (Sys9_Block.DisplayStrobe & 15) + 1;
    if (level != 0 && next < 16) latch[next] |= 0x8080;
}
void Pia2Ca2(uint8_t level) {
    Comma(Sys9_Block.LatchB, level);
}
void Pia2Cb2(uint8_t level) {
    Comma(Sys9_Block.LatchA, level);
}

// ---- PIA 3: switches ----
uint8_t Pia3InA() {
    return Board6800_SwitchReturn(Sys9_Block.SwitchStrobe);
}
void Pia3OutB(uint8_t v) {
    Sys9_Block.SwitchStrobe = v;
}

void InitPias() {
    // Clearing first leaves the ports without an entry below unhandled. Block k serves the PIA
    // that PiaOfPage numbers k.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].OutputA = Pia0OutA;
    h[0].OutputB = Pia0OutB;
    h[0].CA2Output = Pia0Ca2;
    h[0].CB2Output = Pia0Cb2;
    h[1].OutputA = Pia1OutA;
    h[1].OutputB = Pia1OutB;
    h[2].InputA = Pia2InA;
    h[2].OutputA = Pia2OutA;
    h[2].OutputB = Pia2OutB;
    h[2].CA2Output = Pia2Ca2;
    h[2].CB2Output = Pia2Cb2;
    h[3].InputA = Pia3InA;
    h[3].OutputB = Pia3OutB;
}

// The plain memory of the decoding below (Board6800_InstallMemory): the RAM, and the image from
// 0x5000 on for reading.
void InstallMemory() {
    Board6800_InstallMemory(Sys9_Board, Sys9_ReadByte, Sys9_ReadWord, Sys9_WriteByte, Sys9_WriteWord,
                            {{0x0000, 0x0800, 0x0000, true}, {0x5000, 0xB000, 0x5000, false}});
}

// Decodes by whole 256-byte pages: 0x2102 is page 0x21 and so PIA 0. Page 0x22 answers -1 and is
// left to Sys9_WriteByte.
int PiaOfPage(uint16_t address) {
    switch (address >> 8) {
    case 0x21:
        return 0;
    case 0x24:
        return 1;
    case 0x28:
        return 2;
    case 0x30:
        return 3;
    default:
        return -1;
    }
}

// Turns blanked digits into zeros before the BCD conversion: 0xF5 gives 0x05, 0x3F gives 0x30.
// 0xFF becomes 0x0F in the first step and 0x00 in the second.
uint8_t Nibbles(uint8_t byte) {
    if ((byte & 0xF0) == 0xF0) byte &= 0x0F;
    if ((byte & 0x0F) == 0x0F) byte &= 0xF0;
    return byte;
}

} // namespace sys9_board

uint8_t Sys9_ReadByte(uint16_t a) {
    return Board6800_WindowRead(Sys9_Board, a, 0x0800, 0x5000, sys9_board::PiaOfPage);
}

uint16_t Sys9_ReadWord(uint16_t a) {
    return Board6800_ReadWord<Sys9_ReadByte>(a);
}

void Sys9_WriteByte(uint16_t a, uint8_t v) {
    // What the RAM, ROM and PIA decoding does not take is either the solenoid latch, which fills
    // its whole page, or an invalid write.
    if (Board6800_WindowWrite(Sys9_Board, a, v, 0x0800, 0x5000, sys9_board::PiaOfPage)) return;
    if ((a >> 8) == 0x22)
        EMUIO.Solenoids[0] = v;
    else
        Board6800_InvalidWrite(a, v);
}

void Sys9_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Sys9_WriteByte>(a, v);
}

int Sys9_Init() {
    if (!Board6800_BeginInit("System 9", Sys9_RomPieces, 2, 1, Sys9_Step, Sys9_Get_Cpu_PC)) return 0;
    sys9_board::InstallMemory();
    sys9_board::InitPias();
    return Board6800_EndInit("System 9 Hardware Emulation Initialized\n");
}

void Sys9_Reset() {
    // Sys9_TableSetup stores this switch number before the reset. Without saving it, the memset
    // would leave the cabinet buttons working switch 0.
    const uint8_t flipperSwitch = Sys9_Block.FlipperSwitch;
    std::memset(&Sys9_Block, 0, sizeof(Sys9_Block));
    Sys9_Block.FlipperSwitch = flipperSwitch;
    if (EmuHW.BoardVariant >= 1) {
        // The same image goes to both halves, so the 6800's reset vector at 0xFFFE comes from
        // image offset 0x3FFE.
        Board6800_CopyRom(Sys9_Board, 0x8000, Sys9_RomPieces[0], 0, 0x4000);
        Board6800_CopyRom(Sys9_Board, 0xC000, Sys9_RomPieces[0], 0, 0x4000);
    } else {
        // Both pieces are mirrored 0x8000 higher: 0x5000 again at 0xD000 and 0x6000 again at
        // 0xE000. The vectors then come from the end of the 8 KiB piece.
        Board6800_CopyRom(Sys9_Board, 0x5000, Sys9_RomPieces[0], 0, 0x1000);
        Board6800_CopyRom(Sys9_Board, 0xD000, Sys9_RomPieces[0], 0, 0x1000);
        Board6800_CopyRom(Sys9_Board, 0x6000, Sys9_RomPieces[1], 0, 0x2000);
        Board6800_CopyRom(Sys9_Board, 0xE000, Sys9_RomPieces[1], 0, 0x2000);
    }
    EMUIO.SystemSwitches[0] |= 0x40;
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    // Must follow the ROM copies, because a 6800 starts from the vector at the top of memory.
    Board6800_ResetCpu(Sys9_Board.Cpu);
}

// One interrupt period. The counter wraps at 32 and the answer is true at 16 and at 0, so a step
// ends after 16 ticks.
bool Sys9_Tick() {
    Sys9_Block.TickCounter = static_cast<uint8_t>((Sys9_Block.TickCounter + 1) % 32);
    Sys9_Board.Cpu.CycleCount = 0;
    Board6800_RaiseIrq(Sys9_Board.Cpu);
    Board_PulseDiagnosticLines(2);
    return Sys9_Block.TickCounter % 16 == 0;
}

void Sys9_Step() {
    Board6800_Step(Sys9_Board, 1000, Sys9_Block, Sys9_Tick);
}

int Sys9_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Sys9_Board.Cpu, cpu);
}

void Sys9_DisplayReset() {
    Sys9_Block.DisplayStrobe = 0;
    std::memset(Sys9_Block.LatchA, 0, sizeof(Sys9_Block.LatchA));
    std::memset(Sys9_Block.LatchB, 0, sizeof(Sys9_Block.LatchB));
    Sys9_Block.StatusDigit = 0;
    std::memset(Sys9_Block.BlankFlags, 0, sizeof(Sys9_Block.BlankFlags));
}

// Moves the latches into the segment array. Columns 0 and 8 go to index 2 of their own cells; the
// others shift down by one, so column 1 lands in a[0] and column 15 in a[14]. The latches are
// emptied on the way because the port handlers only add bits to them.
void Sys9_DisplayUpdate() {
    auto& a = EMUIO.AlphaSegments;
    for (int s = 0; s < 16; s++) {
        const uint16_t la = Sys9_Block.LatchA[s], lb = Sys9_Block.LatchB[s];
        if (s == 0) {
            a[4][2] = la;
            a[1][2] = lb;
        } else if (s == 8) {
            a[5][2] = la;
            a[2][2] = lb;
        } else {
            a[s - 1][0] = la;
            a[s - 1][1] = lb;
        }
        Sys9_Block.LatchA[s] = Sys9_Block.LatchB[s] = 0;
    }
    a[15][2] = Sys9_Block.StatusDigit;
}

int Sys9_SoundInit() {
    DebugTrace("SYS9 Sound Simulator Initialized\n");
    return 1;
}

void Sys9_SoundReset() {
    Sys9_Block.SoundLatch = 0;
    Sys9_Block.PrevCa2 = 0;
    Board6800_ResetSoundLayer();
}

void Sys9_SoundCommand() {
    Board_PlaySoundCommand(Sys9_Block.SoundLatch);
}

void Sys9_SetButtonSwitch(int button, int state) {
    if (button == 1 || button == 3) Emu_SetSwitch(Sys9_Block.FlipperSwitch, state == 1 ? 1 : 0);
}

void Sys9_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(sys9_board::kServiceProfile, sys9_board::gServiceLatches, b1, b2, b4, b6);
}

void Sys9_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlipperButtons(Sys9_Block.FlipperEnable != 0, left, right, extra1, extra2);
}

int Sys9_SaveStateInOrder(FILE* file, bool byteSwapped) {
    return Board6800_SaveBlocks(file, Sys9_Board, byteSwapped, Sys9_Block);
}

int Sys9_SaveState(FILE* file) {
    return Sys9_SaveStateInOrder(file, false);
}

int Sys9_LoadState(EmuStateCursor* cursor, int version) {
    if (!Board6800_LoadBlocks(cursor, version, Sys9_Board, "System 9", Sys9_Block)) return 0;
    // The load works on Sys9_Board, which also holds the memory interface, so that is installed
    // again.
    sys9_board::InstallMemory();
    return 1;
}

void Sys9_GetNvram(uint8_t** data, uint32_t* size) {
    // Hands out the live RAM and not a copy; 2048 is the 0x0800 bytes of the RAM window. Either
    // pointer may be null.
    if (data) *data = Sys9_Board.Memory;
    if (size) *size = 2048;
}

// ---- Scores ----

void Sys9_ReadBcd(uint16_t address, EmuScore* score) {
    if (!score) return;
    const int n = Board6800_ScoreBytes();
    uint64_t value = 0, weight = 1;
    // Walks from the last byte, the lowest two digits, upwards. With four bytes, FF F1 23 40 gives
    // 40 + 23 x 100 + 1 x 10000 = 12340.
    for (int k = 0; k < n; k++, weight *= 100) {
        const uint8_t byte = Sys9_Board.Memory[static_cast<uint16_t>(address + n - 1 - k)];
        value += static_cast<uint64_t>(Emu_BcdToInt(sys9_board::Nibbles(byte))) * weight;
    }
    score->Set(value);
}

// Writes plain BCD first and then blanks from the left: 12340 in four bytes is 00 01 23 40 and
// becomes FF F1 23 40. A score of 0 ends as FF FF FF 00. A first byte other than 00 stays as
// written, so 1234567 is 01 23 45 67.
void Sys9_WriteBcd(uint16_t address, const EmuScore& score) {
    const int n = Board6800_ScoreBytes();
    uint8_t* m = Sys9_Board.Memory;
    Board6800_WriteBcd(m, address, n, score.Value());
    auto at = [&](int k) -> uint8_t& { return m[static_cast<uint16_t>(address + k)]; };
    int k = 0;
    while (k < n && at(k) == 0x00) at(k++) = 0xFF;
    if (k == n)
        at(n - 1) = 0x00;
    else if (k > 0 && at(k) < 0x10)
        at(k) |= 0xF0;
}

void Sys9_ReadPlayerScores() {
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++) {
        const uint16_t address = static_cast<uint16_t>(0x38 + p * n);
        Sys9_ReadBcd(address, &EMUIO.PlayerScores[p]);
        // A last byte of 0xFF means the whole score is blank, which Sys9_ReadBcd can't tell from
        // 0. The flag keeps the difference for Sys9_WritePlayerScores.
        Sys9_Block.BlankFlags[p] = Sys9_Board.Memory[static_cast<uint16_t>(address + n - 1)] == 0xFF ? 1 : 0;
    }
}

void Sys9_WritePlayerScores() {
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++) {
        const uint16_t address = static_cast<uint16_t>(0x38 + p * n);
        Sys9_WriteBcd(address, EMUIO.PlayerScores[p]);
        // Relies on the flags of the last Sys9_ReadPlayerScores. For a score of 0 the other bytes
        // are already 0xFF, so this one makes the display blank again.
        if (Sys9_Block.BlankFlags[p]) Sys9_WriteByte(static_cast<uint16_t>(address + n - 1), 0xFF);
    }
}

void Sys9_ReadHighScores() {
    const int n = Board6800_ScoreBytes();
    // The entries lie directly one after another: with four score bytes at 0x734, 0x738, 0x73C and
    // 0x740.
    for (int i = 0; i < 4; i++) Sys9_ReadBcd(static_cast<uint16_t>(0x734 + i * n), &EMUIO.HighScores[i]);
}

void Sys9_WriteHighScores() {
    const int n = Board6800_ScoreBytes();
    for (int i = 0; i < 4; i++) Sys9_WriteBcd(static_cast<uint16_t>(0x734 + i * n), EMUIO.HighScores[i]);
}
