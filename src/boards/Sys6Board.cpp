/*
 * Emulates a 6800 pinball board by routing CPU memory accesses to four PIA chips and turning their
 * port writes into solenoids, lamps, display latches, switch strobes and sound commands. Port
 * handlers keep intermediate state in Sys6_Block and put finished outputs in EMUIO. Init installs
 * the memory map and the handlers, Reset copies the ROM and resets the CPU, and Step then runs it
 * with Tick as the callback. The score and ball readers work from the game's own RAM.
 */
#include "boards/Sys6Board.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"

#include <initializer_list>

Board6800 Sys6_Board;
Sys6_BoardBlock Sys6_Block;
BoardRomPiece Sys6_RomPiece;
int32_t Sys6_SoundStepIndex;

namespace sys6_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {3, 4, true, 7};

// Bit n stands for special solenoid 17 + n, so bit 5 is special 22. The enable state is read at
// each call, so a level change is judged by the enable line as it stands at that moment.
void Special(int bit, uint8_t level) {
    Board6800_SpecialSolenoid(Sys6_Block.SpecialEnable != 0, bit, level);
}

// ---- PIA 0: solenoids 1-8, solenoids 14-16 and the sound command, special enable ----
void Pia0OutA(uint8_t v) {
    // Bits are ORed in, so a pulse that ends before EMUIO is read still shows. Nothing in these
    // handlers clears them.
    EMUIO.Solenoids[0] |= v;
    if (EmuHW.SolenoidBankHook[0]) EmuHW.SolenoidBankHook[0](v);
}
void Pia0OutB(uint8_t v) {
    EMUIO.Solenoids[1] |= v & 0xE0;
    // The command lines are active low: a port value of 0xF3 gives ~0xF3 & 0x1F = 12, while low
    // bits of all zero give 31, which Sys6_SoundCommand ignores. The hook below still gets the
    // whole byte, sound bits included.
    Sys6_SoundCommand(~v & 0x1F);
    if (EmuHW.SolenoidBankHook[1]) EmuHW.SolenoidBankHook[1](v);
}
void Pia0Ca2(uint8_t level) {
    Special(4, level);
}
void Pia0Cb2(uint8_t level) {
    Sys6_Block.SpecialEnable = level & 1;
}

// ---- PIA 1: lamps, specials 17 and 18 ----
void Pia1OutA(uint8_t v) {
    Board6800_LampRow(Sys6_Block.LampData, Sys6_Block.LampStrobe, v);
}
void Pia1OutB(uint8_t v) {
    Board6800_LampStrobe(Sys6_Block.LampStrobe, Sys6_Block.LampData, v);
}
void Pia1Ca2(uint8_t level) {
    Special(1, level);
}
void Pia1Cb2(uint8_t level) {
    Special(0, level);
}

// ---- PIA 2: display, LED enable, special 22 ----
uint8_t Pia2InA() {
    return 0xFF;
}
void Pia2OutA(uint8_t v) {
    Board6800_DisplayPort(Sys6_Block.DisplayStrobe, v);
}
void Pia2OutB(uint8_t v) {
    Board6800_DigitPort(Sys6_Block.LatchA, Sys6_Block.LatchB, Sys6_Block.DisplayStrobe, v);
}
void Pia2Ca2(uint8_t level) {
    Board6800_LedEnable(Sys6_Block.LedEnable, level);
}
void Pia2Cb2(uint8_t level) {
    Special(5, level);
}

// ---- PIA 3: switches, specials 19 and 20 ----
uint8_t Pia3InA() {
    return Board6800_SwitchReturn(Sys6_Block.SwitchStrobe);
}
void Pia3OutB(uint8_t v) {
    Sys6_Block.SwitchStrobe = v;
}
void Pia3Ca2(uint8_t level) {
    Special(3, level);
}
void Pia3Cb2(uint8_t level) {
    Special(2, level);
}

void InitPias() {
    // Clearing has to come first, or it would wipe the handlers set below. Ports left unassigned
    // stay without a handler.
    M6821_ClearHandlers();
    M6821Handlers* h = M6821HandlerBlocks;
    h[0].OutputA = Pia0OutA;
    h[0].OutputB = Pia0OutB;
    h[0].CA2Output = Pia0Ca2;
    h[0].CB2Output = Pia0Cb2;
    h[1].OutputA = Pia1OutA;
    h[1].OutputB = Pia1OutB;
    h[1].CA2Output = Pia1Ca2;
    h[1].CB2Output = Pia1Cb2;
    h[2].InputA = Pia2InA;
    h[2].OutputA = Pia2OutA;
    h[2].OutputB = Pia2OutB;
    h[2].CA2Output = Pia2Ca2;
    h[2].CB2Output = Pia2Cb2;
    h[3].InputA = Pia3InA;
    h[3].OutputB = Pia3OutB;
    h[3].CA2Output = Pia3Ca2;
    h[3].CB2Output = Pia3Cb2;
    for (int chip = 0; chip < 4; chip++) h[chip].IrqA = h[chip].IrqB = Board6800_ReportPiaIrq;
}

// The plain memory of the decoding below (Board6800_InstallMemory): the RAM, and the image from
// 0x4000 on for reading.
void InstallMemory() {
    Board6800_InstallMemory(Sys6_Board, Sys6_ReadByte, Sys6_ReadWord, Sys6_WriteByte, Sys6_WriteWord,
                            {{0x0000, 0x0200, 0x0000, true}, {0x4000, 0xC000, 0x4000, false}});
}

// Answers the PIA index for a whole 256-byte page, or -1 when the page holds no PIA. The indices
// must match the handler slots filled by InitPias.
int PiaOfPage(uint16_t address) {
    switch (address >> 8) {
    case 0x22:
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

bool ChannelPlays(int channel, int command) {
    const EmuSoundChannel& ch = Emu_SoundChannels[channel];
    return !ch.Stopped && ch.Command == command;
}

// Drops rows outside the command table. The block arithmetic in Sys6_SoundCommand relies on this,
// because it can give a negative row for a command below 12.
void Play(int command, int channel) {
    if (command < 0 || command >= EMU_SOUND_COMMANDS) return;
    Emu_PlaySoundCmd(command, channel, 31);
}

} // namespace sys6_board

uint8_t Sys6_ReadByte(uint16_t a) {
    return Board6800_WindowRead(Sys6_Board, a, 0x0200, 0x4000, sys6_board::PiaOfPage);
}

uint16_t Sys6_ReadWord(uint16_t a) {
    return Board6800_ReadWord<Sys6_ReadByte>(a);
}

void Sys6_WriteByte(uint16_t a, uint8_t v) {
    if (!Board6800_WindowWrite(Sys6_Board, a, v, 0x0200, 0x4000, sys6_board::PiaOfPage))
        Board6800_InvalidWrite(a, v);
}

void Sys6_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Sys6_WriteByte>(a, v);
}

// Answers 0 as soon as the common start-up fails, leaving the memory map and the PIA handlers
// uninstalled.
int Sys6_Init() {
    if (!Board6800_BeginInit("System 6", &Sys6_RomPiece, 1, 0, Sys6_Step, Sys6_Get_Cpu_PC)) return 0;
    sys6_board::InstallMemory();
    sys6_board::InitPias();
    return Board6800_EndInit("System 6 Hardware Emulation Initialized\n");
}

void Sys6_Reset() {
    Sys6_Block.TickCounter = 0;
    Sys6_Block.LampStrobe = Sys6_Block.LampData = 0;
    Sys6_Block.SwitchStrobe = 0;
    Sys6_Block.DisplayStrobe = 0;
    Sys6_Block.SpecialEnable = 0;
    Sys6_Block.LedEnable = 0;
    // The 0xA000 bytes fill 0x6000 to 0xFFFF, which includes the 6800's vectors at the top of
    // memory. The copy must therefore come before the CPU reset at the end, which needs the reset
    // vector.
    Board6800_CopyRom(Sys6_Board, 0x6000, Sys6_RomPiece, 0, 0xA000);
    EMUIO.SystemSwitches[0] |= 0x40;
    if (EmuHW.GameInit) EmuHW.GameInit();
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    Board6800_ResetCpu(Sys6_Board.Cpu);
}

bool Sys6_Tick() {
    Sys6_Block.TickCounter = static_cast<uint8_t>((Sys6_Block.TickCounter + 1) % 32);
    Sys6_Board.Cpu.CycleCount = 0;
    Board6800_RaiseIrq(Sys6_Board.Cpu);
    Board_PulseDiagnosticLines(2);
    // True on every 16th tick, when the counter is 0 or 16.
    return Sys6_Block.TickCounter % 16 == 0;
}

void Sys6_Step() {
    Board6800_Step(Sys6_Board, 1000, Sys6_Block, Sys6_Tick);
}

int Sys6_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Sys6_Board.Cpu, cpu);
}

// Moves the latches into the display words. Columns 0-5 go to words 0-5 and columns 8-13 to words
// 10-15, with latch A in row 0 and latch B in row 1. Columns 6, 7, 14 and 15 use latch A alone and
// land in row 2 of words 4, 5, 0 and 1.
void Sys6_DisplayUpdate() {
    auto& w = EMUIO.AlphaSegments;
    for (int s = 0; s < 16; s++) {
        const uint8_t a = Sys6_Block.LatchA[s], b = Sys6_Block.LatchB[s];
        if (s <= 5) {
            w[s][0] = a;
            w[s][1] = b;
        } else if (s <= 7) {
            w[s - 2][2] = a;
        } else if (s <= 13) {
            w[s + 2][0] = a;
            w[s + 2][1] = b;
        } else {
            w[s - 14][2] = a;
        }
        // Emptying the latches makes a column that is not written again before the next update go
        // blank.
        Sys6_Block.LatchA[s] = Sys6_Block.LatchB[s] = 0;
    }
}

void Sys6_SoundCommand(int command) {
    if (command < 0 || command > 30) return;
    // Command 12 silences channel 3 and rewinds its step, so the next channel-3 command begins at
    // the first row of its block.
    if (command == 12) {
        Emu_StopSoundChannel(3);
        Sys6_SoundStepIndex = 0;
        return;
    }
    const int channel = Emu_GetCommandChannel(command);
    if (channel == 2) {
        // A repeat of the command that is already playing is ignored, so the sound runs on instead
        // of restarting.
        if (!sys6_board::ChannelPlays(2, command)) sys6_board::Play(command, 2);
        return;
    }
    if (channel == 3) {
        // Each command owns a block of 32 rows that it steps through while its entries play.
        const int block = (command - 12) * 32;
        // Command 13 owns rows 32 and up. If row 32 is playing and row 33 has a sample, the repeat
        // plays row 33; if row 34 has none, the next repeat returns to row 32. A different command
        // finds its own row not playing and starts at step 0.
        const int current = block + Sys6_SoundStepIndex;
        const int next = current + 1;
        const bool nextHasSample = Emu_SoundCommands && next >= 0 && next < EMU_SOUND_COMMANDS &&
                                   Emu_SoundCommands[next].Sample != 0;
        if (sys6_board::ChannelPlays(3, current) && nextHasSample)
            Sys6_SoundStepIndex++;
        else
            Sys6_SoundStepIndex = 0;
        sys6_board::Play(block + Sys6_SoundStepIndex, 3);
        return;
    }
    Emu_PlaySoundCmd(command, channel, 31);
}

void Sys6_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(sys6_board::kServiceProfile, sys6_board::gServiceLatches, b1, b2, b4, b6);
}

void Sys6_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlipperButtons(Sys6_Block.SpecialEnable != 0, left, right, extra1, extra2);
}

int Sys6_SaveStateInOrder(FILE* file, bool byteSwapped) {
    return Board6800_SaveBlocks(file, Sys6_Board, byteSwapped, Sys6_Block);
}

int Sys6_SaveState(FILE* file) {
    return Sys6_SaveStateInOrder(file, false);
}

int Sys6_LoadState(EmuStateCursor* cursor, int version) {
    if (!Board6800_LoadBlocks(cursor, version, Sys6_Board, "System 6", Sys6_Block)) return 0;
    // The memory map is installed again once the blocks are loaded. A failed load returns before
    // this.
    sys6_board::InstallMemory();
    return 1;
}

// Hands out a pointer into the live RAM, not a copy. The 512 bytes are the whole RAM range of
// InstallMemory, and either argument may be null.
void Sys6_GetNvram(uint8_t** data, uint32_t* size) {
    if (data) *data = Sys6_Board.Memory;
    if (size) *size = 512;
}

// Scores are n BCD bytes each with one byte between them: for n = 3 they start at 0x38, 0x3C, 0x40
// and 0x44.
void Sys6_ReadPlayerScores() {
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++)
        EMUIO.PlayerScores[p].Set(
            Board6800_ReadBcd(Sys6_ReadByte, static_cast<uint16_t>(0x38 + p * (n + 1)), n));
}

void Sys6_ReadHighScore() {
    const int digits = 2 * Board6800_ScoreBytes();
    uint64_t value = 0;
    // Each RAM byte holds one digit in its low nibble, highest digit first, so low nibbles 1, 2,
    // 3, 4, 5, 0 build up to 123450.
    for (int k = 0; k < digits; k++) value = value * 10 + (Sys6_Board.Memory[0x166 + k] & 0x0F);
    EMUIO.HighScores[0].Set(value);
}

// The low nibble at 0xCD has one bit per player, and the lowest set bit wins: 0x04 gives index 2
// and player 3. With no bit set, the last known player and ball stay as they are; that early
// return also guarantees that the search loop ends.
void Sys6_ReadPlayerBall() {
    const uint8_t mask = Sys6_Board.Memory[0xCD] & 0x0F;
    if (mask == 0) return;
    int index = 0;
    while (!(mask & (1u << index))) index++;
    EMUIO.CurrentPlayer = static_cast<uint8_t>(index + 1);
    EMUIO.PlayerBall[index] = Sys6_Board.Memory[0x58] & 0x0F;
}
