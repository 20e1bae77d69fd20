/*
 * Small services that board families place in EmuHW or call directly: a ROM size check, switch and
 * diagnostic-line helpers, sound playback and the forwarders to the loaded table. They share no
 * state of their own except gBoardTableLink, whose entries may be empty and so are tested at each
 * call. Sound commands run from root lookup through the filter to a channel.
 */
#include "boards/BoardCommon.h"
#include "boards/BoardTableLink.h"
#include "boards/EmuTableSetup.h"

#include "emu/chips/M6821.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include "engine/Log.h"

#include <cstdio>

int Board_CheckRomPiece(const char* family, int index, const BoardRomPiece& piece) {
    // A piece without data passes whatever its Size, so a ROM set that lacks the piece does not
    // fail here.
    if (!piece.Data || piece.DataSize == piece.Size) return 1;
    DebugLog("%s ROM piece %d: %d bytes, expected %d", family, index, static_cast<int>(piece.DataSize),
             static_cast<int>(piece.Size));
    EmuSetup_SetFailure(
        "its %s ROM piece %d has %d bytes, not %d: put there the machine's ROM piece of %d bytes "
        "(docs/tables.md)",
        family, index, static_cast<int>(piece.DataSize), static_cast<int>(piece.Size),
        static_cast<int>(piece.Size));
    return 0;
}

// Command 0x1A5 on channel 2 gives "S01A5_C2". The number is cut to 16 bits for the text, but the
// channel is looked up with the whole command.
void Board_FormatSampleName(int command, char* text) {
    if (!text) return;
    // The engine's printf has no upper-case hexadecimal: the C library formats this one.
    std::snprintf(text, 32, "S%04X_C%d", static_cast<unsigned>(command) & 0xFFFFu,
                  Emu_GetCommandChannel(command));
}

void Board_SetStartButton(int mode, int ms) {
    switch (mode) {
    case 0:
        Emu_SetSwitch(3, 0);
        break;
    case 1:
        Emu_SetSwitch(3, 1);
        break;
    case 2:
        Emu_PulseSwitch(3, ms);
        break;
    default:
        break;
    }
}

int Board_GetUpDownState() {
    return (EMUIO.SystemSwitches[0] >> 6) & 1;
}

void Board_PulseDiagnosticLines(uint8_t chip) {
    const uint8_t sys = EMUIO.SystemSwitches[0];
    // The second pass drives both lines low, so a line raised in the first gives a rising and then
    // a falling edge, and the next call starts from low again.
    for (int pass = 0; pass < 2; pass++) {
        const bool first = pass == 0;
        M6821_SetCA1(chip, (first && (sys & 0x80)) ? 1 : 0);
        M6821_SetCB1(chip, (first && !(sys & 0x40)) ? 1 : 0);
    }
}

void Board_PulseDiagnosticSwitches() {
    Board_PulseDiagnosticLines(2);
}

void Board_PlaySoundCommand(int command) {
    int root = Emu_GetRootCommand(command);
    if (root < 0) return;
    if (EmuHW.FilterSoundCommand) {
        root = EmuHW.FilterSoundCommand(root);
        if (root < 0) return;
    }
    // The channel comes from the row of the filtered command, not from the row of the command that
    // was passed in.
    Emu_PlaySoundCmd(root, Emu_SoundCommands ? Emu_GetCommandChannel(root) : EMU_NO_COMMAND_TABLE, 31);
}

int Board_ReadZero(int) {
    return 0;
}

void Board_SetHealthLed(int level) {
    EMUIO.HealthLED = static_cast<uint8_t>((EMUIO.HealthLED & ~1u) | (level & 1));
}

BoardTableLink gBoardTableLink = {};

int Board_ForwardFilterSoundCommand(int command) {
    return gBoardTableLink.FilterSoundCommand ? gBoardTableLink.FilterSoundCommand(command) : command;
}

void Board_ForwardOnSoundCommand(int command) {
    if (gBoardTableLink.OnSoundCommand) gBoardTableLink.OnSoundCommand(command);
}
