/*
 * Keeps one selected sound command, which the input actions change, the play function sends out
 * and the page displays. Stepping only alters the number; sound starts with action 5 or a direct
 * call to SoundCommander2_PlayCurrent. The selection lives in a global, so it survives between
 * calls.
 */
#include "boards/SoundCommander2.h"

#include "boards/EmuTableSetup.h"
#include "boards/WpcSound.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include <cstdio>

int32_t SoundCommander2_Current = 0;

void SoundCommander2_Input(int n, int action) {
    // Steps are worked out in a local copy, so the global does not hold an out-of-range number on
    // the way.
    int32_t next = SoundCommander2_Current;
    switch (action) {
    case 0:
        SoundCommander2_Current = 0;
        Emu_StopSoundChannel(0);
        return;
    case 1:
        next += 1;
        break;
    case 2:
        next -= 1;
        break;
    case 3:
        next += n;
        break;
    case 4:
        next -= n;
        break;
    case 5:
        SoundCommander2_PlayCurrent();
        return;
    default:
        return;
    }
    // The overshoot is dropped, not carried round: from 5, a step of -16 lands on 0xFFF, and from
    // 0xFFE, +16 lands on 0.
    if (next > EMU_SOUND_COMMANDS - 1) next = 0;
    if (next < 0) next = EMU_SOUND_COMMANDS - 1;
    SoundCommander2_Current = next;
}

int SoundCommander2_PlayCurrent() {
    int command = SoundCommander2_Current;
    // The filter changes just the local copy; the selection stays as dialled.
    if (EmuHW.FilterSoundCommand) command = EmuHW.FilterSoundCommand(command);
    const int root = Emu_GetRootCommand(command);
    const int channel = Emu_GetCommandChannel(root);
    Emu_ResetSoundChannels();
    return Emu_PlaySoundCmd(root, channel, 31);
}

void SoundCommander2_Draw(float x, float y) {
    const EmuPlatformHooks& p = Emu_Platform();
    p.selectDebugTextStyle();
    p.setTextFlags(0);
    const float h = p.lineHeight();
    const int32_t command = SoundCommander2_Current;
    // The engine's printf has no upper-case hexadecimal: the C library formats this line.
    char current[128];
    // The channel shown is looked up from the unfiltered selection, while playing uses the root of
    // the filtered command, so the two can differ.
    std::snprintf(current, sizeof(current), "Current Sound Command: %04X (%d) - Channel #(%d)",
                  static_cast<unsigned>(command), command, Emu_GetCommandChannel(command));
    Emu_DrawTextF(x, y, "* Sound Commander Mode #2 *");
    Emu_DrawTextF(x, y + h, "Trigger Step Mode: %s", SoundCommander.SingleStep ? "Single" : "Normal");
    Emu_DrawTextF(x, y + 3 * h, "%s", current);
    Emu_DrawTextF(x, y + 5 * h, "*- Instructions -*");
    Emu_DrawTextF(x, y + 6 * h, "Left / Right Triggers: Change Sound Command #");
    Emu_DrawTextF(x, y + 7 * h, "A: Play Cmd, Y: Clear Cmd, X / B: Change Sound Command # (Faster)");
    Emu_DrawTextF(x, y + 8 * h, "Rt. Stick Push Down: Toggle Step Mode");
}
