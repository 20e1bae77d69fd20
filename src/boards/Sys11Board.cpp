/*
 * Connects the System 11 CPU's memory and six PIAs to the emulator's lamps, solenoids, switches,
 * displays and sound channels. Init installs the memory map and the PIA handlers; Reset copies the
 * ROM, runs the table, display and sound hooks and then starts the CPU. While it runs, port writes
 * reach the handlers, which merge lamp and solenoid bits into EMUIO and collect segment bits in
 * Sys11_Block.Latch until the display strobe enters 15. A strobe edge turns a latched byte into a
 * sound command, which a channel plays, stops or takes as a volume. The score functions work
 * directly on the RAM, outside the CPU's bus.
 */
#include "boards/Sys11Board.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

Board6800 Sys11_Board;
Sys11_BoardBlock Sys11_Block;
Sys11_SoundBlock Sys11_Sound;
uint8_t Sys11_SoundReply;
uint8_t Sys11_LastAudioByte;
BoardRomPiece Sys11_RomPieces[2];
uint8_t Sys11_AcOnBit5;
uint8_t Sys11_AudioOutputsLow;
uint8_t Sys11_SoundStrobeRising;

namespace sys11_board {

BoardServiceLatches gServiceLatches;
constexpr BoardServiceProfile kServiceProfile = {3, 4, true, 7};

// From variant 5 up the segment bytes arrive inverted, and the A/C select and the cabinet buttons
// also use other switches.
bool WideLatches() {
    return EmuHW.BoardVariant >= 5;
}

// Bits are merged into the column the strobe selects, so several writes within one scan add up
// until the display update clears the column. On an inverted variant 0xFE stores 0x01, and 0xFF
// adds nothing.
void WriteLatch(int latch, uint8_t value) {
    uint8_t& cell = Sys11_Block.Latch[latch][Sys11_Block.DisplayStrobe & 15];
    cell = static_cast<uint8_t>(cell | (WideLatches() ? static_cast<uint8_t>(~value) : value));
}

// A special-solenoid line: solenoid bit b of byte 2 is on while the line is low.
void SpecialSolenoid(int bit, uint8_t level) {
    // Unlike the other solenoid banks, which only gain bits here, this one follows its line both
    // ways: bit 5 at level 0 sets 0x20 and at level 1 clears it.
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    uint8_t& byte = EMUIO.Solenoids[2];
    byte = level == 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    if (EmuHW.SolenoidBankHook[2]) EmuHW.SolenoidBankHook[2](byte);
}

// PendingCommand is filled only for the handover: Sys11_SoundCommand clears it as its first act.
void SendCommand(int command) {
    Sys11_Sound.PendingCommand = static_cast<uint16_t>(command);
    Sys11_SoundCommand(command);
}

// ---- PIA 0: sound latch, solenoids 9-16, sound strobe, flipper enable ----
void Pia0OutA(uint8_t v) {
    Sys11_Sound.CpuLatch = v;
}
// The solenoid byte only gains bits here, so writing 0 does not release a solenoid in EMUIO. The
// hook gets the byte as written, not the accumulated one.
void Pia0OutB(uint8_t v) {
    EMUIO.Solenoids[1] |= v;
    if (EmuHW.BoardVariant > 0) {
        // With the select on bit 3, a write of 0x08 gives 1 and later latch writes go to solenoids
        // 25-32 instead of 1-8.
        const uint32_t select = (v >> (Sys11_AcOnBit5 ? 5 : 3)) & 1;
        Sys11_Block.AcSelect = select;
        if (EmuHW.BoardVariant >= 5) Emu_SetSwitch(2, static_cast<int>(select));
    }
    if (EmuHW.SolenoidBankHook[1]) EmuHW.SolenoidBankHook[1](v);
}
// The previous level is replaced before the edge test, so a repeated level sends nothing. The
// program must have written the latch before the strobe, because the byte is taken at the edge.
void Pia0Ca2(uint8_t level) {
    const uint8_t prev = Sys11_Sound.PrevCa2;
    Sys11_Sound.PrevCa2 = level;
    const bool send = Sys11_SoundStrobeRising ? (prev == 0 && level == 1) : (prev == 1 && level == 0);
    // Adding 256 keeps CPU-board commands apart from the audio board's 0-255: latch 0x12 becomes
    // command 274.
    if (send) SendCommand(256 + Sys11_Sound.CpuLatch);
}
void Pia0Cb2(uint8_t level) {
    Sys11_Block.FlipperEnable = level == 0 ? 1 : 0;
}

// ---- PIA 1: lamps, solenoids 21 and 22 ----
void Pia1OutA(uint8_t v) {
    // Lamp lines are active low, hence the complement. Writes to either port merge the current
    // strobe and data pair into the matrix, so the program may set them in either order.
    Sys11_Block.LampData = static_cast<uint8_t>(~v);
    Emu_OrMaskByBits(EMUIO.Lamps, Sys11_Block.LampStrobe & 0xFF, static_cast<uint8_t>(Sys11_Block.LampData));
}
void Pia1OutB(uint8_t v) {
    Sys11_Block.LampStrobe = v;
    Emu_OrMaskByBits(EMUIO.Lamps, v, static_cast<uint8_t>(Sys11_Block.LampData));
}
void Pia1Ca2(uint8_t level) {
    SpecialSolenoid(5, level);
}
void Pia1Cb2(uint8_t level) {
    SpecialSolenoid(4, level);
}

// ---- PIA 2: display strobe and latch L2, diagnostic switches ----
uint8_t Pia2InA() {
    return 0;
}
void Pia2OutA(uint8_t v) {
    // The old strobe must be read first: the display is updated once on entering 15, not on each
    // write that stays there. Column 15 is selected only at that moment, so what is written to it
    // afterwards appears at the next update.
    const uint32_t prev = Sys11_Block.DisplayStrobe;
    Sys11_Block.DisplayStrobe = v & 0x0F;
    if (Sys11_Block.DisplayStrobe == 15 && prev != 15 && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    Board_SetHealthLed((v >> 4) & 1);
}
void Pia2OutB(uint8_t v) {
    WriteLatch(2, v);
}

// ---- PIA 3: latches L1 and L0, solenoids 18 and 19 ----
void Pia3OutA(uint8_t v) {
    WriteLatch(1, v);
}
void Pia3OutB(uint8_t v) {
    WriteLatch(0, v);
}
void Pia3Ca2(uint8_t level) {
    SpecialSolenoid(1, level);
}
void Pia3Cb2(uint8_t level) {
    SpecialSolenoid(2, level);
}

// ---- PIA 4: switch matrix, solenoids 17 and 20 ----
uint8_t Pia4InA() {
    return Board6800_SwitchReturn(static_cast<uint8_t>(Sys11_Block.SwitchStrobe));
}
void Pia4OutB(uint8_t v) {
    Sys11_Block.SwitchStrobe = v;
}
void Pia4Ca2(uint8_t level) {
    SpecialSolenoid(0, level);
}
void Pia4Cb2(uint8_t level) {
    SpecialSolenoid(3, level);
}

// ---- PIA 5: latch L3, the audio board ----
void Pia5OutA(uint8_t v) {
    WriteLatch(3, v);
}
uint8_t Pia5InB() {
    return Sys11_SoundReply;
}
void Pia5OutB(uint8_t v) {
    Sys11_LastAudioByte = v;
    // With low outputs enabled, bytes below 32 are active-low solenoid lines: 0x1E sets bit 0,
    // solenoid 33. Larger bytes are sound codes offset by 32, so 37 latches 5.
    if (!Sys11_AudioOutputsLow) {
        Sys11_Sound.AudioLatch = v;
    } else if (v < 32) {
        EMUIO.Solenoids[4] |= static_cast<uint8_t>(~v & 0x1F);
    } else {
        Sys11_Sound.AudioLatch = static_cast<uint8_t>(v - 32);
    }
}
// The level does not matter: every call silences the channels and forgets the strobe level, so the
// next high level on CB2 counts as a rising edge.
void Pia5Ca2(uint8_t) {
    Sys11_Sound.AudioLatch = 0;
    Sys11_Sound.PrevAudioCb2 = 0;
    Emu_ResetSoundChannels();
}
void Pia5Cb2(uint8_t level) {
    // The strobe of a solenoid byte must not replay the old sound latch. Returning here also
    // leaves the remembered level as it was.
    if (Sys11_AudioOutputsLow && Sys11_LastAudioByte < 32) return;
    const uint8_t prev = Sys11_Sound.PrevAudioCb2;
    Sys11_Sound.PrevAudioCb2 = level;
    if (prev == 0 && level == 1) SendCommand(Sys11_Sound.AudioLatch);
}

void InitPias() {
    // Clearing comes first, so no handler of a previously set up board remains. The block index is
    // the PIA number that PiaOfPage returns.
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
    h[3].OutputA = Pia3OutA;
    h[3].OutputB = Pia3OutB;
    h[3].CA2Output = Pia3Ca2;
    h[3].CB2Output = Pia3Cb2;
    h[4].InputA = Pia4InA;
    h[4].OutputB = Pia4OutB;
    h[4].CA2Output = Pia4Ca2;
    h[4].CB2Output = Pia4Cb2;
    h[5].OutputA = Pia5OutA;
    h[5].InputB = Pia5InB;
    h[5].OutputB = Pia5OutB;
    h[5].CA2Output = Pia5Ca2;
    h[5].CB2Output = Pia5Cb2;
}

// The plain memory of the decoding below (Board6800_InstallMemory): the RAM, and the image from
// 0x4000 on for reading.
void InstallMemory() {
    Board6800_InstallMemory(Sys11_Board, Sys11_ReadByte, Sys11_ReadWord, Sys11_WriteByte, Sys11_WriteWord,
                            {{0x0000, 0x2000, 0x0000, true}, {0x4000, 0xC000, 0x4000, false}});
}

// The PIA of an I/O page, or -1.
int PiaOfPage(uint16_t address) {
    // Only the high byte decides, so 0x2103 belongs to PIA 0. Page 0x22 is absent on purpose:
    // Sys11_WriteByte handles it as the solenoid latch.
    switch (address >> 8) {
    case 0x21:
        return 0;
    case 0x24:
        return 1;
    case 0x28:
        return 2;
    case 0x2C:
        return 3;
    case 0x30:
        return 4;
    case 0x34:
        return 5;
    default:
        return -1;
    }
}

// W01 of a column: the two latches with their bit 7 exchanged.
uint16_t Word(uint8_t high, uint8_t low) {
    // For example, high 0x81 and low 0x02 give 0x0182: the set bit 7 of the high latch moves to
    // bit 7 of the low byte.
    return static_cast<uint16_t>((((high & 0x7F) | (low & 0x80)) << 8) | ((low & 0x7F) | (high & 0x80)));
}

// Every display update must call this after copying a column. WriteLatch only adds bits, so old
// segments would otherwise stay lit.
void ClearColumn(int s) {
    for (auto& latch : Sys11_Block.Latch) latch[s] = 0;
}

} // namespace sys11_board

// ---- Memory ----

uint8_t Sys11_ReadByte(uint16_t a) {
    return Board6800_WindowRead(Sys11_Board, a, 0x2000, 0x4000, sys11_board::PiaOfPage);
}

uint16_t Sys11_ReadWord(uint16_t a) {
    return Board6800_ReadWord<Sys11_ReadByte>(a);
}

void Sys11_WriteByte(uint16_t a, uint8_t v) {
    // The I/O window lies between the RAM and the ROM image, from 0x2000 up to 0x4000. What the
    // PIAs and the RAM do not take falls through to the solenoid latch test.
    if (Board6800_WindowWrite(Sys11_Board, a, v, 0x2000, 0x4000, sys11_board::PiaOfPage)) return;
    if ((a >> 8) != 0x22) {
        Board6800_InvalidWrite(a, v);
        return;
    }
    // The switched-solenoid latch: solenoids 1-8, or 25-32 with the A/C select at 1.
    const int bank = Sys11_Block.AcSelect == 0 ? 0 : 3;
    // Bank 3 holds solenoids 25-32. As with port B of PIA 0, bits are only added, and the hook
    // sees the byte just written.
    EMUIO.Solenoids[bank] |= v;
    if (EmuHW.SolenoidBankHook[bank]) EmuHW.SolenoidBankHook[bank](v);
}

void Sys11_WriteWord(uint16_t a, uint16_t v) {
    Board6800_WriteWord<Sys11_WriteByte>(a, v);
}

// ---- Lifecycle and step ----

int Sys11_Init() {
    if (!Board6800_BeginInit("System 11", Sys11_RomPieces, 2, 0, Sys11_Step, Sys11_Get_Cpu_PC)) return 0;
    sys11_board::InstallMemory();
    sys11_board::InitPias();
    return Board6800_EndInit("System 11 Hardware Emulation Initialized\n");
}

void Sys11_Reset() {
    Sys11_Block.TickCounter = 0;
    Sys11_Block.LampStrobe = 0;
    Sys11_Block.LampData = 0;
    Sys11_Block.SwitchStrobe = 0;
    Sys11_Block.AcSelect = 0;
    Sys11_Block.FlipperEnable = 0;
    Sys11_SoundReply = 0;
    // The image must be in place before the CPU is reset below, since a 6800 fetches its start
    // address from the top of memory, at 0xFFFE.
    Board6800_CopyRom(Sys11_Board, 0x4000, Sys11_RomPieces[0], 0, 0x4000);
    Board6800_CopyRom(Sys11_Board, 0x8000, Sys11_RomPieces[1], 0, 0x8000);
    EMUIO.SystemSwitches[0] |= 0x40;
    if (EmuHW.GameInit) EmuHW.GameInit();
    // The display strobe, the segment latches and the sound latches are cleared through these
    // hooks, not by the assignments above.
    if (EmuHW.DisplayReset) EmuHW.DisplayReset();
    if (EmuHW.SoundReset) EmuHW.SoundReset();
    Board6800_ResetCpu(Sys11_Board.Cpu);
}

// Each tick raises one interrupt. The counter wraps at 32 but a step ends at every multiple of 16:
// after a reset the first step ends at 16 and the second at 0.
bool Sys11_Tick() {
    Sys11_Block.TickCounter = (Sys11_Block.TickCounter + 1) % 32;
    Sys11_Board.Cpu.CycleCount = 0;
    Board6800_RaiseIrq(Sys11_Board.Cpu);
    Board_PulseDiagnosticLines(2);
    return Sys11_Block.TickCounter % 16 == 0;
}

void Sys11_Step() {
    Board6800_Step(Sys11_Board, 1000, Sys11_Block, Sys11_Tick);
}

int Sys11_Get_Cpu_PC(int cpu) {
    return Board6800_GetCpuPC(Sys11_Board.Cpu, cpu);
}

// ---- Display ----

void Sys11_DisplayReset() {
    Sys11_Block.DisplayStrobe = 0;
    std::memset(Sys11_Block.Latch, 0, sizeof(Sys11_Block.Latch));
}

// Both rows are alphanumeric: latches 1 and 0 make the first, 3 and 2 the second.
void Sys11_DisplayUpdate16() {
    auto& l = Sys11_Block.Latch;
    for (int s = 0; s < 16; s++) {
        EMUIO.AlphaSegments[s][0] = sys11_board::Word(l[1][s], l[0][s]);
        EMUIO.AlphaSegments[s][1] = sys11_board::Word(l[3][s], l[2][s]);
        sys11_board::ClearColumn(s);
    }
}

void Sys11_DisplayUpdateMixed() {
    auto& l = Sys11_Block.Latch;
    auto& a = EMUIO.AlphaSegments;
    // The mapping below never writes columns 7 and 8, so they are blanked here.
    a[7][0] = a[7][1] = a[8][0] = a[8][1] = 0;
    for (int s = 0; s < 16; s++) {
        if (s == 0 || s == 8) {
            // Numeric cells: the latch pairs as they are.
            const int k = s == 0 ? 0 : 1;
            // Strobe 0 fills cells 3 and 0 and strobe 8 fills cells 4 and 1, all in the third
            // plane, without the bit 7 exchange.
            a[3 + k][2] = static_cast<uint16_t>((l[1][s] << 8) | l[0][s]);
            a[0 + k][2] = static_cast<uint16_t>((l[3][s] << 8) | l[2][s]);
        } else {
            // Strobes 1-7 move down to columns 0-6, because strobe 0 is numeric, while 9-15 keep
            // their number.
            const int column = s < 8 ? s - 1 : s;
            a[column][0] = sys11_board::Word(l[1][s], l[0][s]);
            a[column][1] = sys11_board::Word(l[3][s], l[2][s]);
        }
        sys11_board::ClearColumn(s);
    }
}

void Sys11_DisplayUpdate7() {
    auto& l = Sys11_Block.Latch;
    for (int s = 0; s < 16; s++) {
        const uint8_t l2 = l[2][s], l3 = l[3][s];
        EMUIO.AlphaSegments[s][0] = sys11_board::Word(l[1][s], l[0][s]);
        // The second row has only one latch, so two of its bits are repeated in the high byte:
        // 0xC0 becomes 0x88C0.
        EMUIO.AlphaSegments[s][1] =
            static_cast<uint16_t>(l2 | ((l2 & 0x80) ? 0x8000 : 0) | ((l2 & 0x40) ? 0x0800 : 0));
        // The third plane exists for the first eight columns only. Bit 7 is repeated in bit 15, so
        // 0x81 becomes 0x8081.
        EMUIO.AlphaSegments[s][2] = s < 8 ? static_cast<uint16_t>(l3 | ((l3 & 0x80) ? 0x8000 : 0)) : 0;
        sys11_board::ClearColumn(s);
    }
}

// ---- Sound ----

int Sys11_SoundInit() {
    DebugTrace("SYS11 Sound Simulator Initialized\n");
    return 1;
}

void Sys11_SoundReset() {
    std::memset(&Sys11_Sound, 0, sizeof(Sys11_Sound));
    Board6800_ResetSoundLayer();
}

int Sys11_CommandChannel(int command) {
    // A command outside the table gets the same value as a missing table, so callers cannot tell
    // the two apart.
    if (!Emu_SoundCommands || command < 0 || command >= EMU_SOUND_COMMANDS) return EMU_NO_COMMAND_TABLE;
    const EmuSoundCommand& row = Emu_SoundCommands[command];
    int channel = row.Channel;
    if (channel == -1) channel = 7;
    // Channel 5 is the ducking counterpart of channel 4, which is why command 127 below stops
    // both.
    if (channel == 4 && row.DuckPercent != 0) channel = 5;
    return channel;
}

void Sys11_FormatSampleName(int command, char* text) {
    if (!text) return;
    // Command 274 on channel 5 gives "S0112_C5". The caller's buffer must hold 32 bytes.
    std::snprintf(text, 32, "S%04X_C%d", static_cast<unsigned>(command) & 0xFFFFu,
                  Sys11_CommandChannel(command));
}

// Stop and volume commands are handled first and return, so the table's filter can rewrite or drop
// only the commands that would play something. For 0 and 256 the filter is merely told, and its
// result is ignored.
void Sys11_SoundCommand(int command) {
    Sys11_Sound.PendingCommand = 0;
    if (command == 0) {
        for (int c = 3; c < EMU_SOUND_CHANNELS; c++) Emu_StopSoundChannel(c);
        if (EmuHW.FilterSoundCommand) EmuHW.FilterSoundCommand(0);
        return;
    }
    if (command >= 32 && command <= 47) {
        // The volume falls by two per command, from 31 at 32 to 1 at 47.
        Emu_SetChannelVolume(3, 95 - 2 * command);
        return;
    }
    if (command >= 96 && command <= 114) {
        // The same scale from 31 at 96 to 1 at 111; 112-114 are held at 1, as the formula would go
        // negative.
        Emu_SetChannelVolume(3, 223 - 2 * (command < 111 ? command : 111));
        return;
    }
    if (command >= 123 && command <= 127) {
        // Commands 123-127 stop channels 0-4.
        Emu_StopSoundChannel(command - 123);
        if (command == 127) Emu_StopSoundChannel(5);
        return;
    }
    if (command == 256) {
        for (int c = 0; c < 3; c++) Emu_StopSoundChannel(c);
        if (EmuHW.FilterSoundCommand) EmuHW.FilterSoundCommand(256);
        return;
    }
    if (EmuHW.FilterSoundCommand) command = EmuHW.FilterSoundCommand(command);
    // A negative result from the filter means that the command is dropped.
    if (command < 0) return;
    const int root = Emu_GetRootCommand(command);
    if (root < 0) return;
    Emu_PlaySoundCmd(root, Sys11_CommandChannel(root), 31);
}

void Sys11_SendSoundReply(uint8_t value) {
    // The byte must be stored before the pulse, so that the program finds it on port B when it
    // answers the interrupt.
    Sys11_SoundReply = value;
    Board6800_PulseCB1(5);
}

// ---- Inputs ----

void Sys11_SetButtonSwitch(int button, int state) {
    int sw = button;
    // From variant 5 up only buttons 1 and 3 have a switch and others are ignored. Below that the
    // button number is the switch number.
    if (EmuHW.BoardVariant >= 5) {
        if (button == 1)
            sw = 58;
        else if (button == 3)
            sw = 57;
        else
            return;
    } else if (button < 0) {
        return;
    }
    Emu_SetSwitch(sw, state == 1 ? 1 : 0);
}

void Sys11_SetServiceButtons(int b1, int b2, int, int b4, int, int b6, int) {
    Board6800_SetServiceButtons(sys11_board::kServiceProfile, sys11_board::gServiceLatches, b1, b2, b4, b6);
}

void Sys11_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2) {
    Board6800_FilterFlipperButtons(Sys11_Block.FlipperEnable != 0, left, right, extra1, extra2);
}

// ---- State ----

int Sys11_SaveStateInOrder(FILE* file, bool byteSwapped) {
    // The order of the blocks is the file format: Sys11_LoadState must name them in the same
    // order.
    return Board6800_SaveBlocks(file, Sys11_Board, byteSwapped, Sys11_Block, Sys11_Sound);
}

int Sys11_SaveState(FILE* file) {
    return Sys11_SaveStateInOrder(file, false);
}

int Sys11_LoadState(EmuStateCursor* cursor, int version) {
    if (!Board6800_LoadBlocks(cursor, version, Sys11_Board, "System 11", Sys11_Block, Sys11_Sound)) return 0;
    sys11_board::InstallMemory();
    return 1;
}

void Sys11_GetNvram(uint8_t** data, uint32_t* size) {
    // This is the live RAM from address 0 to 0x7FF, not a copy, so writes through the pointer
    // change the running machine.
    if (data) *data = Sys11_Board.Memory;
    if (size) *size = 2048;
}

// ---- Scores ----

void Sys11_ReadBcd(uint16_t address, EmuScore* score) {
    if (score) score->Set(Board6800_ReadBcd(Sys11_ReadByte, address, Board6800_ScoreBytes()));
}

void Sys11_WriteBcd(uint16_t address, const EmuScore& score) {
    Board6800_WriteBcd(Sys11_Board.Memory, address, Board6800_ScoreBytes(), score.Value());
}

void Sys11_ReadPlayerScores() {
    // Scores lie back to back: with four bytes each, player 3 is at 0x208. All four are read,
    // whatever the number of players.
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++)
        Sys11_ReadBcd(static_cast<uint16_t>(SYS11_PLAYER_SCORES + p * n), &EMUIO.PlayerScores[p]);
}

void Sys11_WritePlayerScores() {
    const int n = Board6800_ScoreBytes();
    for (int p = 0; p < 4; p++)
        Sys11_WriteBcd(static_cast<uint16_t>(SYS11_PLAYER_SCORES + p * n), EMUIO.PlayerScores[p]);
}

void Sys11_ReadHighScores(uint16_t scoreAddress, uint16_t initialsAddress) {
    const int n = Board6800_ScoreBytes();
    for (int i = 0; i < 4; i++) {
        Sys11_ReadBcd(static_cast<uint16_t>(scoreAddress + i * n), &EMUIO.HighScores[i]);
        char* text = EMUIO.HighScoreInitials[i];
        // Zeroing all four bytes keeps the text terminated even when three initials are read or a
        // zero byte ends them early.
        std::memset(text, 0, 4);
        for (int k = 0; k < 3; k++) {
            const uint8_t c = Sys11_ReadByte(static_cast<uint16_t>(initialsAddress + 3 * i + k));
            if (c == 0) break;
            text[k] = static_cast<char>(c);
        }
    }
}

// The characters are stored as they stand, including zeros. Tables that use the display's code
// must encode them again afterwards.
void Sys11_WriteHighScores(uint16_t scoreAddress, uint16_t initialsAddress) {
    const int n = Board6800_ScoreBytes();
    for (int i = 0; i < 4; i++) {
        Sys11_WriteBcd(static_cast<uint16_t>(scoreAddress + i * n), EMUIO.HighScores[i]);
        for (int k = 0; k < 3; k++)
            Sys11_Board.Memory[static_cast<uint16_t>(initialsAddress + 3 * i + k)] =
                static_cast<uint8_t>(EMUIO.HighScoreInitials[i][k]);
    }
}
