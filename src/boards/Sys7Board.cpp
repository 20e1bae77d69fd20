/*
 * Emulates a 6800 pinball board with five PIA chips, turning port writes into solenoids, lamps,
 * display latches, commas and sound commands. The CPU's accesses are decoded by address, with page
 * 0 redirected and page 1 behaving as 4-bit RAM, and PIA pages reach the handlers set by InitPias.
 * Handlers share Sys7_Block, whose latches collect display columns until Sys7_DisplayUpdate moves
 * them to EMUIO and empties them. Init sets up the map and handlers, Reset loads the ROM pieces
 * and resets the CPU, and Step runs it with Tick as the callback.
 */
#include "boards/Sys7Board.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>
#include <initializer_list>

Board6800 Sys7_Board;
Sys7_BoardBlock Sys7_Block;
BoardRomPiece Sys7_RomPieces[4];

namespace sys7_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {3, 4, true, 7};

// Bit n stands for special solenoid 17 + n, here up to bit 7 for special 24. The enable line
// arrives through Pia3Cb2, so its level at the time of the call decides.
void Special(int bit, uint8_t level) {
    Board6800_SpecialSolenoid(Sys7_Block.SpecialEnable != 0, bit, level);
}

// ---- PIA 0: display, LED enable, special 22 ----
uint8_t Pia0InA() {
    return 0xFF;
}
void Pia0OutA(uint8_t v) {
    Board6800_DisplayPort(Sys7_Block.DisplayStrobe, v);
}
void Pia0OutB(uint8_t v) {
    Board6800_DigitPort(Sys7_Block.LatchA, Sys7_Block.LatchB, Sys7_Block.DisplayStrobe, v);
}
void Pia0Ca2(uint8_t level) {
    Board6800_LedEnable(Sys7_Block.LedEnable, level);
}
void Pia0Cb2(uint8_t level) {
    Special(5, level);
}

// ---- PIA 1: switches, specials 19 and 20 ----
uint8_t Pia1InA() {
    return Board6800_SwitchReturn(Sys7_Block.SwitchStrobe);
}
void Pia1OutB(uint8_t v) {
    Sys7_Block.SwitchStrobe = v;
}
void Pia1Ca2(uint8_t level) {
    Special(3, level);
}
void Pia1Cb2(uint8_t level) {
    Special(2, level);
}

// ---- PIA 2: lamps, specials 17 and 18 ----
void Pia2OutA(uint8_t v) {
    Board6800_LampRow(Sys7_Block.LampData, Sys7_Block.LampStrobe, v);
}
void Pia2OutB(uint8_t v) {
    Board6800_LampStrobe(Sys7_Block.LampStrobe, Sys7_Block.LampData, v);
}
void Pia2Ca2(uint8_t level) {
    Special(1, level);
}
void Pia2Cb2(uint8_t level) {
    Special(0, level);
}

// ---- PIA 3: solenoids 1-16, special 21, special enable ----
void Pia3OutA(uint8_t v) {
    EMUIO.Solenoids[0] |= v;
    if (EmuHW.SolenoidBankHook[0]) EmuHW.SolenoidBankHook[0](v);
}
void Pia3OutB(uint8_t v) {
    // All eight bits are solenoids on this board, because the sound command has its own port on
    // PIA 4.
    EMUIO.Solenoids[1] |= v;
    if (EmuHW.SolenoidBankHook[1]) EmuHW.SolenoidBankHook[1](v);
}
void Pia3Ca2(uint8_t level) {
    Special(4, level);
}
void Pia3Cb2(uint8_t level) {
    Sys7_Block.SpecialEnable = level & 1;
}

// ---- PIA 4: sound command, commas, specials 23 and 24 ----
void Pia4OutA(uint8_t v) {
    // The command bits are used as written, without inversion: 0x0C is command 12.
    Sys7_SoundCommand(v & 0x1F);
}
uint8_t Pia4InB() {
    return 0x3F;
}
void Pia4OutB(uint8_t v) {
    // The commas belong to the column after the one being strobed: with strobe 5, bit 7 marks
    // column 6 of latch A and bit 6 marks column 6 of latch B. Strobe 15 gives index 16, which
    // still lies inside the 64-entry latches.
    const int next = (Sys7_Block.DisplayStrobe & 15) + 1;
    if (v & 0x80) Sys7_Block.LatchA[next] |= 0x80;
    if (v & 0x40) Sys7_Block.LatchB[next] |= 0x80;
}
void Pia4Ca2(uint8_t level) {
    Special(7, level);
}
void Pia4Cb2(uint8_t level) {
    Special(6, level);
}

void InitPias() {
    // Clearing has to come first, or it would wipe the handlers set below.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].InputA = Pia0InA;
    h[0].OutputA = Pia0OutA;
    h[0].OutputB = Pia0OutB;
    h[0].CA2Output = Pia0Ca2;
    h[0].CB2Output = Pia0Cb2;
    h[1].InputA = Pia1InA;
    h[1].OutputB = Pia1OutB;
    h[1].CA2Output = Pia1Ca2;
    h[1].CB2Output = Pia1Cb2;
    h[2].OutputA = Pia2OutA;
    h[2].OutputB = Pia2OutB;
    h[2].CA2Output = Pia2Ca2;
    h[2].CB2Output = Pia2Cb2;
    h[3].OutputA = Pia3OutA;
    h[3].OutputB = Pia3OutB;
    h[3].CA2Output = Pia3Ca2;
    h[3].CB2Output = Pia3Cb2;
    h[4].OutputA = Pia4OutA;
    h[4].InputB = Pia4InB;
    h[4].OutputB = Pia4OutB;
    h[4].CA2Output = Pia4Ca2;
    h[4].CB2Output = Pia4Cb2;
    for (int chip = 0; chip < 5; chip++) h[chip].IrqA = h[chip].IrqB = Board6800_ReportPiaIrq;
}

// The plain memory of the decoding below (Board6800_InstallMemory): page 0 shows the RAM page at
// 0x1000, page 1 (whose writes set the high nibble) is read only, the RAM from 0x0200, and the
// image from 0x5800 on for reading.
void InstallMemory() {
    // Page 0 and 0x1000-0x10FF are two views of the same bytes. Page 1 is not writable here so
    // that its writes go through Sys7_WriteByte, which forces the high nibble. These ranges must
    // stay in step with the byte accessors.
    Board6800_InstallMemory(Sys7_Board, Sys7_ReadByte, Sys7_ReadWord, Sys7_WriteByte, Sys7_WriteWord,
                            {{0x0000, 0x0100, 0x1000, true},
                             {0x0100, 0x0100, 0x0100, false},
                             {0x0200, 0x1200, 0x0200, true},
                             {0x5800, 0xA800, 0x5800, false}});
}

// Answers the PIA index for a whole 256-byte page, or -1 for none. The indices do not follow
// address order and must match the slots used in InitPias.
int PiaOfPage(uint16_t address) {
    switch (address >> 8) {
    case 0x21:
        return 4;
    case 0x22:
        return 3;
    case 0x24:
        return 2;
    case 0x28:
        return 0;
    case 0x30:
        return 1;
    default:
        return -1;
    }
}

// Where a latch column goes: (column, row) of the EMUIO words.
struct Position {
    uint8_t Column, Row;
};
// Columns 1-7 move down by one to words 0-6, while 9-15 keep their number. Columns 0 and 8 are the
// exceptions and go to row 2 of words 4 and 5.
Position PositionA(int s) {
    if (s == 0) return {4, 2};
    if (s == 8) return {5, 2};
    return {static_cast<uint8_t>(s < 8 ? s - 1 : s), 0};
}
// Uses the same shift as PositionA but writes row 1, with columns 0 and 8 going to row 2 of words
// 0 and 1. The two mappings never share a target, so neither latch overwrites the other.
Position PositionB(int s) {
    if (s == 0) return {0, 2};
    if (s == 8) return {1, 2};
    return {static_cast<uint8_t>(s < 8 ? s - 1 : s), 1};
}
// A comma in bit 7 is copied to bit 15 as well: 0x86 becomes 0x8086, while 0x06 stays 0x0006.
uint16_t Word(uint8_t latch) {
    return static_cast<uint16_t>(latch | ((latch & 0x80) ? 0x8080 : 0));
}

} // namespace sys7_board

uint8_t Sys7_ReadByte(uint16_t a) {
    if (a < 0x0100) return Sys7_Board.Memory[0x1000 + a];
    return Board6800_WindowRead(Sys7_Board, a, 0x1400, 0x5800, sys7_board::PiaOfPage);
}

uint16_t Sys7_ReadWord(uint16_t a) {
    return Board6800_ReadWord<Sys7_ReadByte>(a);
}

// The page tests must come before the general window, which also spans these addresses. In page 1
// a write of 0x05 is stored as 0xF5, so readers of that page have to mask off the high nibble.
void Sys7_WriteByte(uint16_t a, uint8_t v) {
    if (a < 0x0100)
        Sys7_Board.Memory[0x1000 + a] = v;
    else if (a < 0x0200)
        Sys7_Board.Memory[a] = static_cast<uint8_t>(v | 0xF0);
    else if (!Board6800_WindowWrite(Sys7_Board, a, v, 0x1400, 0x5800, sys7_board::PiaOfPage))
        Board6800_InvalidWrite(a, v);
}

void Sys7_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Sys7_WriteByte>(a, v);
}

int Sys7_Init() {
    if (!Board6800_BeginInit("System 7", Sys7_RomPieces, 4, 0, Sys7_Step, Sys7_Get_Cpu_PC)) return 0;
    sys7_board::InstallMemory();
    sys7_board::InitPias();
    return Board6800_EndInit("System 7 Hardware Emulation Initialized\n");
}

// Copies the ROM only when all four pieces are present with the exact sizes tested below. Two or
// three pieces return silently, and none or one prints a message; in each of these cases memory is
// left as it was.
void Sys7_LoadRoms() {
    int count = 0;
    for (const BoardRomPiece& piece : Sys7_RomPieces) count += piece.Size > 0 ? 1 : 0;
    if (count == 2 || count == 3) return;
    if (count != 4) {
        FilePrintf(stdout, "invalid # of roms detected\n");
        return;
    }
    const BoardRomPiece* p = Sys7_RomPieces;
    if (p[0].Size != 2048 || p[1].Size != 4096 || p[2].Size != 2048 || p[3].Size != 2048) return;
    // The pieces are laid out in the order 3, 0, 2, 1 and fill 0x5800-0x7FFF. The second pass
    // repeats them at 0xD800-0xFFFF, which puts the end of piece 1 where the 6800 looks for its
    // vectors.
    for (uint16_t base : {0x0000, 0x8000}) {
        Board6800_CopyRom(Sys7_Board, static_cast<uint16_t>(base + 0x5800), p[3], 0, 2048);
        Board6800_CopyRom(Sys7_Board, static_cast<uint16_t>(base + 0x6000), p[0], 0, 2048);
        Board6800_CopyRom(Sys7_Board, static_cast<uint16_t>(base + 0x6800), p[2], 0, 2048);
        Board6800_CopyRom(Sys7_Board, static_cast<uint16_t>(base + 0x7000), p[1], 0, 4096);
    }
}

void Sys7_Reset() {
    Sys7_Block.TickCounter = 0;
    Sys7_Block.LampStrobe = Sys7_Block.LampData = 0;
    Sys7_Block.SwitchStrobe = 0;
    Sys7_Block.SpecialEnable = 0;
    Sys7_Block.LedEnable = 0;
    std::memset(Sys7_Block.Reserved1, 0, sizeof(Sys7_Block.Reserved1));
    // The ROM has to be in place before the CPU reset at the end, which needs the reset vector.
    // The display strobe and latches are left to Sys7_DisplayReset.
    Sys7_LoadRoms();
    EMUIO.SystemSwitches[0] |= 0x40;
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    Board6800_ResetCpu(Sys7_Board.Cpu);
}

bool Sys7_Tick() {
    Sys7_Block.TickCounter = static_cast<uint8_t>((Sys7_Block.TickCounter + 1) % 32);
    Sys7_Board.Cpu.CycleCount = 0;
    Board6800_RaiseIrq(Sys7_Board.Cpu);
    Board_PulseDiagnosticLines(0);
    // Passes when the counter is 15 or 31, so the first time comes 15 ticks after a reset and then
    // every 16 ticks. Those ticks also drive CA1 of PIA 4 to 1.
    if ((Sys7_Block.TickCounter + 1) % 16 != 0) return false;
    M6821_SetCA1(4, 1);
    return true;
}

void Sys7_Step() {
    Board6800_Step(Sys7_Board, 1077, Sys7_Block, Sys7_Tick);
}

int Sys7_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Sys7_Board.Cpu, cpu);
}

void Sys7_DisplayReset() {
    Sys7_Block.DisplayStrobe = 0;
    // Clears all 64 entries, including entry 16, which a comma can set and Sys7_DisplayUpdate does
    // not empty.
    std::memset(Sys7_Block.LatchA, 0, sizeof(Sys7_Block.LatchA));
    std::memset(Sys7_Block.LatchB, 0, sizeof(Sys7_Block.LatchB));
    std::memset(Sys7_Block.Reserved2, 0, sizeof(Sys7_Block.Reserved2));
}

void Sys7_DisplayUpdate() {
    for (int s = 0; s < 16; s++) {
        const sys7_board::Position a = sys7_board::PositionA(s), b = sys7_board::PositionB(s);
        EMUIO.AlphaSegments[a.Column][a.Row] = sys7_board::Word(Sys7_Block.LatchA[s]);
        EMUIO.AlphaSegments[b.Column][b.Row] = sys7_board::Word(Sys7_Block.LatchB[s]);
        // The latches start empty for the next update, so a column that is not written again goes
        // blank.
        Sys7_Block.LatchA[s] = Sys7_Block.LatchB[s] = 0;
    }
}

void Sys7_SoundReset() {
    Board6800_ResetSoundLayer();
}

void Sys7_SoundCommand(int command) {
    if (command < 0 || command > 30) return;
    // The channel comes from the command as received, before the filter and the root lookup can
    // change the number, so a replaced sound still plays on the channel of the original command.
    const int channel = Emu_GetCommandChannel(command);
    int filtered = command;
    if (EmuHW.FilterSoundCommand) filtered = EmuHW.FilterSoundCommand(command);
    // A negative answer from the filter swallows the command, and a negative root does the same
    // below.
    if (filtered < 0) return;
    const int root = Emu_GetRootCommand(filtered);
    if (root < 0) return;
    // Command 12 stops channel 3 and is not played itself. The test uses the root, so a filtered
    // command that resolves to 12 also stops the channel.
    if (root == 12) {
        Emu_StopSoundChannel(3);
        Log_Counted(stdout, uint32_t(root), "* Received Quiet Music Command: %02x\n", root);
        return;
    }
    Emu_PlaySoundCmd(root, channel, 31);
    // The log key packs both numbers: command 13 with root 5 gives 0x0D05.
    if (channel == 3)
        Log_Counted(stdout, uint32_t(command << 8 | root),
                    "* * Received Loop Sample: Data: %02x, Command: %02x * *\n", command, root);
    else
        Log_Counted(stdout, uint32_t(command << 8 | root),
                    "Received Play Sample: Data: %02x, Command: %02x on Channel: %02x\n", command, root,
                    channel);
}

// A negative button is ignored, and a state other than 1 counts as released.
void Sys7_SetButtonSwitch(int button, int state) {
    if (button < 0) return;
    Emu_SetSwitch(button, state == 1 ? 1 : 0);
}

void Sys7_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(sys7_board::kServiceProfile, sys7_board::gServiceLatches, b1, b2, b4, b6);
}

void Sys7_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlipperButtons(Sys7_Block.SpecialEnable != 0, left, right, extra1, extra2);
}

int Sys7_SaveStateInOrder(FILE* file, bool byteSwapped) {
    return Board6800_SaveBlocks(file, Sys7_Board, byteSwapped, Sys7_Block);
}

int Sys7_SaveState(FILE* file) {
    return Sys7_SaveStateInOrder(file, false);
}

int Sys7_LoadState(EmuStateCursor* cursor, int version) {
    if (!Board6800_LoadBlocks(cursor, version, Sys7_Board, "System 7", Sys7_Block)) return 0;
    // The memory map is installed again once the blocks are loaded; a failed load returns before
    // this.
    sys7_board::InstallMemory();
    return 1;
}

void Sys7_GetNvram(uint8_t** data, uint32_t* size) {
    // Points into the live RAM at page 1, which also holds the high score digits from 0x166 on.
    // Its bytes carry ones in the high nibble when written by the CPU.
    if (data) *data = Sys7_Board.Memory + 0x100;
    if (size) *size = 256;
}

void Sys7_ReadPlayerScores(int (*predicate)()) {
    if (!predicate || predicate() != 0) return;
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++) {
        const uint16_t address = static_cast<uint16_t>(0x38 + p * n);
        uint64_t value = 0, weight = 1;
        // Runs from the last byte, the lowest two digits, towards the first. For four bytes FF F1
        // 23 40 it adds 40, then 23 * 100, then 1 * 10000, and stops at FF with 12340. The scores
        // lie back to back, n bytes apart.
        for (int k = n - 1; k >= 0; k--, weight *= 100) {
            const uint8_t byte = Sys7_ReadByte(static_cast<uint16_t>(address + k));
            if (byte == 0xFF) break;
            value +=
                static_cast<uint64_t>((byte & 0xF0) == 0xF0 ? (byte & 0x0F) : Emu_BcdToInt(byte)) * weight;
        }
        EMUIO.PlayerScores[p].Set(value);
    }
}

// Page 1 holds one digit per byte, highest first; the mask drops the high nibble, which reads as
// ones.
void Sys7_ReadHighScore() {
    const int digits = 2 * Board6800_ScoreBytes();
    uint64_t value = 0;
    for (int k = 0; k < digits; k++)
        value = value * 10 + (Sys7_ReadByte(static_cast<uint16_t>(0x166 + k)) & 0x0F);
    EMUIO.HighScores[0].Set(value);
}

// Stores the value from the last digit backwards, so short scores get leading zeros. With six
// digits, 123450 puts 0 at 0x16B and 1 at 0x166; digits beyond the available places are dropped,
// so 1234567 is stored as 234567.
void Sys7_WriteHighScore() {
    const int digits = 2 * Board6800_ScoreBytes();
    uint64_t value = EMUIO.HighScores[0].Value();
    for (int k = digits - 1; k >= 0; k--, value /= 10) {
        const uint16_t address = static_cast<uint16_t>(0x166 + k);
        const uint8_t digit = static_cast<uint8_t>(Emu_IntToBcd(static_cast<uint32_t>(value % 10)));
        Sys7_WriteByte(address, static_cast<uint8_t>((Sys7_ReadByte(address) & 0xF0) | digit));
    }
}
