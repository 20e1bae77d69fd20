/*
 * Implements the board-independent half of 6800 machine emulation: CPU wiring and reset, interrupt
 * lines, solenoid, lamp, switch and display ports, score conversion and saved state. Functions
 * take the board, CPU or latches they change as arguments, while results meant for the rest of the
 * emulator go into the shared EMUIO and EmuHW globals. A board's memory callbacks must be
 * installed before its CPU is reset, because the reset fetches the start address through them.
 * Solenoid, lamp and display writes land in EMUIO or the caller's latches, and some then call an
 * optional EmuHW hook. Saving and loading walk the same sequence of sections, so a change to one
 * order needs the same change in the other.
 */
#include "boards/Board6800.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstring>
#include <initializer_list>

// Entry 15 is zero, so when Board6800_DigitPort ORs it into a latch, no segment is added.
const uint8_t Board6800_SevenSegment[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                            0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x00};
const uint8_t Board6800_SevenSegmentBlank[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                                 0x7F, 0x6F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

void Board6800_InstallMemory(Board6800& board, M6800Read8Fn read8, M6800Read16Fn read16, M6800Write8Fn write8,
                             M6800Write16Fn write16, std::initializer_list<Board6800Memory> plain) {
    board.Cpu.Read8 = read8;
    board.Cpu.Read16 = read16;
    board.Cpu.Write8 = write8;
    board.Cpu.Write16 = write16;
    EmuPageMap& pages = board.Cpu.Pages;
    // Clearing first drops any mapping from an earlier install, so pages missing from the new list
    // go through the callbacks.
    EmuPages_Clear(&pages);
    for (const Board6800Memory& m : plain) {
        // Source may differ from First, which lets several address ranges show the same image
        // bytes as mirrors.
        uint8_t* memory = board.Memory + m.Source;
        if (m.Ram)
            EmuPages_MapRam(&pages, m.First, m.Size, memory);
        else
            EmuPages_MapRead(&pages, m.First, m.Size, memory);
    }
}

void Board6800_ResetCpu(M6800Context& cpu) {
    cpu.X = cpu.SP = cpu.PC = 0;
    cpu.A = cpu.B = 0;
    cpu.Waiting = 0;
    cpu.Reserved[0] = cpu.Reserved[1] = 0;
    cpu.IntFlags = 0;
    cpu.NmiLine = cpu.IrqLine = 0;
    // Read16 must already be installed for the vector to be fetched; without it the CPU starts at
    // 0.
    cpu.PC = cpu.Read16 ? cpu.Read16(M6800_VECTOR_RESET) : 0;
    cpu.CCR = M6800_CC_I;
}

void Board6800_RaiseIrq(M6800Context& cpu) {
    // A request made while the line is still up is dropped, not queued: several raises before the
    // CPU takes the interrupt give one interrupt.
    if (cpu.IrqLine) return;
    cpu.IrqLine = 1;
    cpu.IntFlags |= INT_PENDING;
}

void Board6800_SetIrqLevel(M6800Context& cpu, bool high) {
    if (high) {
        cpu.IrqLine = 1;
        cpu.IntFlags |= INT_PENDING | IRQ_HELD;
        return;
    }
    cpu.IrqLine = 0;
    // INT_PENDING is shared by IRQ and NMI, so lowering the IRQ may not simply clear it: with
    // NmiLine set the bit is put back, or the waiting NMI would be lost.
    cpu.IntFlags =
        static_cast<uint8_t>((cpu.IntFlags & ~(INT_PENDING | IRQ_HELD)) | (cpu.NmiLine ? INT_PENDING : 0));
}

int Board6800_GetCpuPC(const M6800Context& cpu, int cpuNumber) {
    if (cpuNumber == 0) return cpu.PC;
    Log_Counted(nullptr, uint32_t(cpuNumber), "Illegal cpunumber: %d for Get_Cpu_PC()\n", cpuNumber);
    return 0;
}

uint8_t Board6800_InvalidRead(uint16_t address) {
    Log_Counted(stdout, address, "%x: Reading from ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0), address,
                0xFF);
    return 0xFF;
}

void Board6800_InvalidWrite(uint16_t address, uint8_t value) {
    Log_Counted(stdout, address, "%x: Writing to ADDRESS SPACE @ %x = %x\n", Emu_GetCpuPC(0), address, value);
}

void Board6800_RomWrite(uint16_t address, uint8_t value) {
    Log_Counted(stdout, address, "%x: Writing to ROM SPACE @ %x = %x\n", Emu_GetCpuPC(0), address, value);
}

uint8_t Board6800_IllegalRead(uint16_t address) {
    Log_Counted(stdout, address, "%04x: illegal read @ address: %04x\n", Emu_GetCpuPC(0), address);
    return 0;
}

void Board6800_IllegalWrite(uint16_t address, uint8_t value) {
    Log_Counted(stdout, address, "%04x: illegal write @ address: %04x = %02x\n", Emu_GetCpuPC(0), address,
                value);
}

void Board6800_PulseCA1(uint8_t chip) {
    // Control register bit 1 selects the active edge. When set, the line goes 0 then 1; when
    // clear, 1 then 0. The first call ensures that the second one is a real transition whatever
    // level the line had before.
    const bool rising = (M6821Chips[chip].CRA & 0x02) != 0;
    M6821_SetCA1(chip, rising ? 0 : 1);
    M6821_SetCA1(chip, rising ? 1 : 0);
}

void Board6800_PulseCB1(uint8_t chip) {
    const bool rising = (M6821Chips[chip].CRB & 0x02) != 0;
    M6821_SetCB1(chip, rising ? 0 : 1);
    M6821_SetCB1(chip, rising ? 1 : 0);
}

void Board6800_SetSolenoid(int solenoid, bool on) {
    int m = solenoid;
    if (EmuHW.SolenoidMap) {
        // The range check applies to the raw number because it is about to index the map; the
        // mapped result is checked separately below.
        if (solenoid < 0 || solenoid >= EMU_SOLENOID_MAP_SIZE) return;
        m = EmuHW.SolenoidMap[solenoid];
    }
    // Numbers are 1-based, so a map entry of 0 makes the solenoid ignored. Solenoid 10, for
    // example, is bit 1 of byte 1: (10 - 1) / 8 = 1 and (10 - 1) % 8 = 1.
    if (m < 1 || m > EMU_SOLENOIDS) return;
    const uint8_t mask = static_cast<uint8_t>(1u << ((m - 1) % 8));
    uint8_t& byte = EMUIO.Solenoids[(m - 1) / 8];
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

int Board6800_ScoreBytes() {
    const int n = EmuHW.ScoreBytes;
    // An unset length of 0 becomes 1, and the upper bound of 8 bytes (16 digits) keeps a score
    // well within 64 bits.
    return n < 1 ? 1 : (n > 8 ? 8 : n);
}

uint64_t Board6800_ReadBcd(uint8_t (*readByte)(uint16_t), uint16_t address, int n) {
    uint64_t value = 0;
    uint64_t weight = 1;
    // Walks from the last byte to the first while the weight grows by 100. Bytes 01 23 45 with n =
    // 3 give 45 + 23 * 100 + 1 * 10000 = 12345.
    for (int k = 0; k < n; k++, weight *= 100) {
        const uint8_t byte = readByte(static_cast<uint16_t>(address + n - 1 - k));
        value += static_cast<uint64_t>(Emu_BcdToInt(byte)) * weight;
    }
    return value;
}

void Board6800_WriteBcd(uint8_t* memory, uint16_t address, int n, uint64_t value) {
    // Digits that don't fit in n bytes are dropped from the top: 12345 with n = 2 stores 23 45.
    for (int k = n - 1; k >= 0; k--) {
        memory[static_cast<uint16_t>(address + k)] =
            static_cast<uint8_t>(Emu_IntToBcd(static_cast<uint32_t>(value % 100)));
        value /= 100;
    }
}

void Board6800_SetServiceButtons(const BoardServiceProfile& profile, BoardServiceLatches& latches, int b1,
                                 int b2, int b4, int b6) {
    const uint32_t start = b1 ? 1 : 0;
    // Written on changes only, so a start switch set by some other input isn't overwritten on
    // every call while the button rests.
    if (start != latches.Start) Emu_SetSwitch(profile.StartSwitch, static_cast<int>(start));
    latches.Start = start;

    Emu_SetSwitch(profile.DirectSwitch, b2 ? 1 : 0);

    const uint32_t upDown = b4 ? 1 : 0;
    // Acts on the release, when the latch still holds 1 and the button now reads 0. Holding the
    // button therefore toggles nothing until it is let go, and the latch must be updated after
    // this test.
    if (profile.UpDownToggle && latches.UpDown && !upDown) EMUIO.SystemSwitches[0] ^= 0x40;
    latches.UpDown = upDown;

    const uint32_t hold = b6 ? 1 : 0;
    if (hold != latches.Hold) {
        const uint8_t mask = static_cast<uint8_t>(1u << (profile.HoldBit & 7));
        EMUIO.SystemSwitches[0] = hold ? static_cast<uint8_t>(EMUIO.SystemSwitches[0] | mask)
                                       : static_cast<uint8_t>(EMUIO.SystemSwitches[0] & ~mask);
    }
    latches.Hold = hold;
}

int Board6800_SaveSections(FILE* file, const Board6800& board, const Board6800Section* blocks, int count,
                           bool byteSwapped) {
    if (!file) return 0;
    uint8_t cpu[M6800_STATE_SIZE];
    M6800_SaveState(&board.Cpu, cpu, byteSwapped);
    uint8_t pias[M6821_STATE_SIZE];
    M6821_SaveState(pias);
    // The && chain fixes the file order and stops at the first failed write, so nothing is written
    // after a gap.
    bool ok = EmuState_Write(file, board.Memory, BOARD6800_SPACE) && EmuState_Write(file, cpu, sizeof(cpu)) &&
              EmuState_Write(file, pias, sizeof(pias));
    for (int i = 0; ok && i < count; i++) ok = EmuState_Write(file, blocks[i].Bytes, blocks[i].Size) != 0;
    return ok ? 1 : 0;
}

namespace board6800 {

// Answers true when the piece does not fit. Otherwise it takes the size off left, so successive
// calls test the running total: with 100 bytes left, pieces of 60 and 50 pass and then fail, as
// only 40 remain.
bool Short(const char* family, const char* piece, size_t need, size_t& left) {
    if (left >= need) {
        left -= need;
        return false;
    }
    DebugLog("%s state: %s is short, %d bytes expected", family, piece, static_cast<int>(need));
    return true;
}

} // namespace board6800

int Board6800_LoadSections(EmuStateCursor* cursor, int version, Board6800& board, const char* family,
                           const Board6800Section* blocks, int count) {
    if (!cursor || !cursor->Pos) return 0;
    // States up to version 5 hold a smaller PIA block; checking them against the current size
    // would refuse them as short.
    const size_t pias = version <= 5 ? M6821_LEGACY_STATE_SIZE : M6821_STATE_SIZE;
    size_t left = cursor->Remaining();
    if (board6800::Short(family, "the address space image", BOARD6800_SPACE, left) ||
        board6800::Short(family, "the CPU context", M6800_STATE_SIZE, left) ||
        board6800::Short(family, "the PIA block", pias, left))
        return 0;
    for (int i = 0; i < count; i++)
        if (board6800::Short(family, blocks[i].Name, blocks[i].Size, left)) return 0;

    // The copies below rely on the size checks above and must take the pieces in the same order,
    // since each one starts where the cursor was left.
    std::memcpy(board.Memory, cursor->Pos, BOARD6800_SPACE);
    cursor->Pos += BOARD6800_SPACE;
    if (!M6800_LoadState(&cursor->Pos, cursor->End, &board.Cpu, EmuHW.StateByteSwapped != 0)) return 0;
    if (!M6821_LoadState(&cursor->Pos, cursor->End, static_cast<uint16_t>(version))) return 0;
    for (int i = 0; i < count; i++) {
        std::memcpy(blocks[i].Bytes, cursor->Pos, blocks[i].Size);
        cursor->Pos += blocks[i].Size;
    }
    return 1;
}

void Board6800_CopyRom(Board6800& board, uint16_t address, const BoardRomPiece& piece, uint32_t offset,
                       uint32_t length) {
    // Only a piece that passed Board_CheckRomPiece is read.
    if (!piece.Data || piece.DataSize != piece.Size || offset >= piece.Size) return;
    // The first limit stops reading past the piece, the second stops writing past the end of the
    // image. Testing offset >= Size beforehand keeps this subtraction from wrapping.
    if (length > piece.Size - offset) length = piece.Size - offset;
    if (length > BOARD6800_SPACE - address) length = BOARD6800_SPACE - address;
    std::memcpy(board.Memory + address, piece.Data + offset, length);
}

void Board6800_SetNames(const char* shortName) {
    std::snprintf(EmuHW.ShortName, sizeof(EmuHW.ShortName), "%s", shortName);
    std::snprintf(EmuHW.StateFileName, sizeof(EmuHW.StateFileName), "%s.emu", shortName);
}

void Board6800_SetupFamily(int makerId, int variant, int scoreBytes, int soundBoardRevision, int lampDecay,
                           int solenoidDecay) {
    EmuHW.MakerId = makerId;
    EmuHW.BoardVariant = variant;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.NoDisplayStep = 1;
    EmuHW.DrawInfoText = Emu_DrawInfoText;
    EmuHW.SoundBoardRevision = soundBoardRevision;
    EmuHW.ScoreBytes = scoreBytes;
    EmuHW.LampDecaySteps = lampDecay;
    EmuHW.SolenoidDecaySteps = solenoidDecay;
    // The running decay counts restart together with the new step settings, so none carries over
    // from a previously set up table.
    LampDecayCount = 0;
    SolenoidDecayCount = 0;
}

void Board6800_SetupSystemFamily(int variant, int scoreBytes, int lampDecay, int solenoidDecay) {
    Board6800_SetupFamily(1, variant, scoreBytes, 16, lampDecay, solenoidDecay);
    EmuHW.PressStart = Board_SetStartButton;
    EmuHW.IsCoinDoorOpen = Board_GetUpDownState;
}

// Being a global, it starts with null pointers, so the forwarders do nothing until a table module
// installs its functions.
Board6800TableHooks Board6800_TableHooks;

void Board6800_ForwardSolenoidPort(int byte) {
    if (Board6800_TableHooks.SolenoidPort) Board6800_TableHooks.SolenoidPort(byte);
}

void Board6800_ForwardSpecialSolenoids(int byte) {
    if (Board6800_TableHooks.SpecialSolenoids) Board6800_TableHooks.SpecialSolenoids(byte);
}

void Board6800_ResetSoundLayer() {
    Emu_ResetSoundChannels();
    if (Emu_MusicChannel < 1) Emu_MusicChannel = 3;
    Emu_SoundFadeTime = 1;
}

void Board6800_ReadPlayerIndexAndBall(const uint8_t* memory, uint16_t indexAddress, uint16_t ballAddress) {
    // The cast to a byte matters: an index of 0xFF wraps to player 0 and is reported as no game,
    // while index 2 becomes player 3.
    const uint8_t player = static_cast<uint8_t>(memory[indexAddress] + 1);
    if (player >= 1 && player <= 4) {
        EMUIO.CurrentPlayer = player;
        EMUIO.PlayerBall[player - 1] = memory[ballAddress] & 0x0F;
    } else {
        EMUIO.CurrentPlayer = 0;
        std::memset(EMUIO.PlayerBall, 0, sizeof(EMUIO.PlayerBall));
    }
}

void Board6800_WritePlayerIndexAndBall(uint8_t* memory, uint16_t indexAddress, uint16_t ballAddress) {
    const uint8_t player = EMUIO.CurrentPlayer;
    if (player < 1 || player > 4) return;
    memory[indexAddress] = static_cast<uint8_t>(player - 1);
    memory[ballAddress] = EMUIO.PlayerBall[player - 1];
}

void Board6800_SpecialSolenoid(bool enabled, int bit, uint8_t level) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    uint8_t& byte = EMUIO.Solenoids[2];
    byte = (level == 1 && enabled) ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    // The hook runs on every call, even when the byte did not change.
    if (EmuHW.SolenoidBankHook[2]) EmuHW.SolenoidBankHook[2](byte);
}

void Board6800_DigitPort(uint8_t* latchA, uint8_t* latchB, uint8_t strobe, uint8_t value) {
    // ORing accumulates segments, and nothing here clears the latches. Value 0x25 at strobe 3 adds
    // the pattern of 2 to latchA[3] and that of 5 to latchB[3].
    latchA[strobe & 15] |= Board6800_SevenSegment[value >> 4];
    latchB[strobe & 15] |= Board6800_SevenSegment[value & 0x0F];
}

void Board6800_DisplayPort(uint8_t& strobe, uint8_t value) {
    const uint8_t prev = strobe;
    strobe = value & 0x0F;
    // The frame is built once on arrival at 15, not on repeated writes of it, and the strobe is
    // already stored when the hook runs. Writing 0x2F after strobe 14 builds a frame and sets the
    // LED bits to 2.
    if (strobe == 15 && prev != 15 && EmuHW.DisplayUpdate) EmuHW.DisplayUpdate();
    EMUIO.HealthLED = static_cast<uint8_t>((EMUIO.HealthLED & ~3u) | ((value >> 4) & 3));
}

void Board6800_LedEnable(uint8_t& store, uint8_t level) {
    store = level;
    Log_Counted(stdout, level, "%04x: setting LED Enable to %x\n", Emu_GetCpuPC(0), level);
}

void Board6800_ReportPiaIrq(uint8_t level) {
    Log_Counted(stdout, level, "%04x: PIA IRQ REQUESTED\n", Emu_GetCpuPC(0));
}

uint8_t Board6800_SwitchReturn(uint8_t strobe) {
    int column = 0;
    // The guard is needed because the search loop would never find a bit in 0. Strobe 0x0C gives
    // column 2.
    if (strobe)
        while (!(strobe & (1u << column))) column++;
    return EMUIO.Switches[column];
}

void Board6800_LampRow(uint8_t& data, uint8_t strobe, uint8_t written) {
    // Row data is active low: writing 0xFE stores 0x01. The stored form is what
    // Board6800_LampStrobe later applies, so rows and strobes may be written in either order.
    data = static_cast<uint8_t>(~written);
    Emu_OrMaskByBits(EMUIO.Lamps, strobe, data);
}

void Board6800_LampStrobe(uint8_t& strobe, uint8_t data, uint8_t written) {
    strobe = written;
    Emu_OrMaskByBits(EMUIO.Lamps, written, data);
}

// Indexed by block position in Board6800_SaveBlocks and Board6800_LoadBlocks; allowing a third
// block there needs a third name here.
const char* const Board6800_BlockNames[2] = {"the board block", "the sound block"};

int Board6800_BeginInit(const char* family, const BoardRomPiece* pieces, int count, int firstNumber,
                        void (*step)(), int (*getCpuPc)(int)) {
    // All pieces are checked before EmuHW is touched, so a refused ROM leaves the step and
    // program-counter hooks as they were.
    for (int i = 0; i < count; i++)
        if (!Board_CheckRomPiece(family, firstNumber + i, pieces[i])) return 0;
    EmuHW.Step = step;
    EmuHW.Get_Cpu_PC = getCpuPc;
    return 1;
}

int Board6800_EndInit(const char* message) {
    if (EmuHW.DisplayInit) EmuHW.DisplayInit();
    if (EmuHW.SoundInit) EmuHW.SoundInit();
    DebugTrace("6800 CPU Initialized");
    DebugTrace("%s", message);
    return 1;
}

void Board6800_FilterFlipperButtons(bool enabled, int* left, int* right, int* extra1, int* extra2) {
    if (enabled) return;
    for (int* p : {left, right, extra1, extra2})
        if (p) *p = 0;
}

void Board6800_FilterFlippersBySolenoid(uint32_t& counter, int solenoid, uint32_t holdSteps, int* left,
                                        int* right, int* extra1, int* extra2) {
    // Solenoid 0 means none: the counter is then never reset here and the buttons go dead once
    // holdSteps is reached.
    if (solenoid != 0 && Emu_GetSolenoid(solenoid)) {
        counter = 0;
        return;
    }
    // The cap stops the counter from growing without end and wrapping back to a small value that
    // would re-enable the buttons. With holdSteps 3, the first two calls after the solenoid drops
    // still pass and the third zeroes the states.
    if (counter < 0xFFFF) counter++;
    Board6800_FilterFlipperButtons(counter < holdSteps, left, right, extra1, extra2);
}
