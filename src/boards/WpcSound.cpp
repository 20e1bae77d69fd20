/*
 * Picks the DCS or the older sound simulator by board variant for sample names and queued replies,
 * and holds an on-screen browser for a table's sound commands. SoundCommander_OnInput turns
 * actions into steps, SoundCommander_Step looks for a playable command and
 * SoundCommander_PlayCurrent plays it, while SoundCommander_Draw shows the choice. These share the
 * global SoundCommander.
 */
#include "boards/WpcSound.h"
#include "boards/EmuTableSetup.h"

#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"

#include <cstdio>

SoundCommanderState SoundCommander = {0, 0, 0};

// Variant 4 is the first with the DCS board, the same limit as in SetVariantValues.
void Wpc_FormatSampleName(int command, char* text) {
    if (EmuHW.BoardVariant >= 4)
        DcsSim_FormatSampleName(command, text);
    else
        PreDcsSim_FormatSampleName(command, text);
}

void WpcSnd_QueueReply(int value) {
    if (EmuHW.BoardVariant >= 4)
        DcsSim_QueueReply(static_cast<uint8_t>(value), 1);
    else
        PreDcsSim_QueueReply(static_cast<uint8_t>(value), 1);
}

// ---- Sound Commander ----
namespace wpc_commander {

// command must already lie inside the table, as it is not checked here; SoundCommander_Step wraps
// it first. Without a table nothing is playable.
bool Playable(int command) {
    if (!Emu_SoundCommands) return false;
    const EmuSoundCommand& row = Emu_SoundCommands[command];
    return row.Sample != 0 || (SoundCommander.IncludeDupes && row.DuplicateOf != 0);
}

} // namespace wpc_commander

// Jumps by amount, then walks on one by one in the same direction: from 5 with 10 it tries 15, 16
// and so on. Passing an end lands on the first or last command, not on the remainder. An amount of
// 0 tests just the current command.
void SoundCommander_Step(int amount) {
    int command = SoundCommander.Current + amount;
    const int direction = amount > 0 ? 1 : -1;
    bool found = false;
    // One full round at most, so the search ends even if nothing is playable, and Current then
    // stays as it was.
    for (int tries = 0; tries < EMU_SOUND_COMMANDS; ++tries) {
        if (command < 0) command = EMU_SOUND_COMMANDS - 1;
        if (command >= EMU_SOUND_COMMANDS) command = 0;
        if (wpc_commander::Playable(command)) {
            found = true;
            break;
        }
        if (amount == 0) break;
        command += direction;
    }
    if (!found) {
        Log_Counted(nullptr, 0, "Failed to find any valid sound commands to play\n");
        return;
    }
    SoundCommander.Current = command;
    SoundCommander_PlayCurrent();
}

void SoundCommander_PlayCurrent() {
    const int root = Emu_GetRootCommand(SoundCommander.Current);
    if (root < 0) return;
    const int channel = Emu_GetCommandChannel(root);
    // The filter sees the command but cannot change or drop it here, as its result is not used.
    if (EmuHW.FilterSoundCommand) EmuHW.FilterSoundCommand(root);
    Emu_ResetSoundChannels();
    Emu_PlaySoundCmd(root, channel, 31);
}

// amount matters for actions 3 and 4 alone; the other steps are fixed.
void SoundCommander_OnInput(int amount, int action) {
    switch (action) {
    case 0:
        SoundCommander.Current = 0;
        Emu_StopSoundChannel(0);
        break;
    case 1:
        SoundCommander_Step(1);
        break;
    case 2:
        SoundCommander_Step(-1);
        break;
    case 3:
        SoundCommander_Step(amount);
        break;
    case 4:
        SoundCommander_Step(-amount);
        break;
    case 5:
        SoundCommander_Step(0);
        break;
    case 6:
        SoundCommander.IncludeDupes = !SoundCommander.IncludeDupes;
        break;
    default:
        break;
    }
}

void SoundCommander_Draw(float x, float y) {
    const float h = Emu_Platform().lineHeight();
    const int command = SoundCommander.Current;
    // Both sample name formatters write up to 32 bytes, so this size must not shrink.
    char name[32] = "N/A";
    if (command != 0) {
        if (EmuHW.FormatSampleName)
            EmuHW.FormatSampleName(command, name);
        else
            std::snprintf(name, sizeof(name), "S%04X", static_cast<unsigned>(command) & 0xFFFFu);
    }
    // The engine's printf has no upper-case hexadecimal: the C library formats this line.
    char current[160];
    std::snprintf(current, sizeof(current), "Current Sound Command: %04X (%d) - Channel #(%d) - Filename: %s",
                  static_cast<unsigned>(command) & 0xFFFFu, command, Emu_GetCommandChannel(command), name);
    Emu_DrawTextF(x, y, "* Sound Commander Mode *");
    Emu_DrawTextF(x, y + h, "Trigger Step Mode: %s", SoundCommander.SingleStep ? "Single" : "Normal");
    Emu_DrawTextF(x, y + 3 * h, "%s", current);
    Emu_DrawTextF(x, y + 4 * h, "Include Dupes? %s", SoundCommander.IncludeDupes ? "Yes" : "No");
    Emu_DrawTextF(x, y + 6 * h, "*- Instructions -*");
    Emu_DrawTextF(x, y + 7 * h, "Left / Right Triggers: Change Sound Command #");
    Emu_DrawTextF(x, y + 8 * h, "A: Play Cmd, Y: Clear Cmd, X / B: Change Sound Command # (Faster)");
    Emu_DrawTextF(x, y + 9 * h, "Rt. Stick Push Down: Toggle Step Mode");
    Emu_DrawTextF(x, y + 10 * h, "Rt. Stick Push Up: Toggle Dupe Inclusion");
}
