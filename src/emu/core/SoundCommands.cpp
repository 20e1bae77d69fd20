/*
 * Unpacks the loaded table's sound rows into the working table, answers lookups on it, and keeps a
 * short log of commands. The copy has to run before a lookup can see a row's real values, and the
 * row patch goes over the copy last. Initialisation sets up the channels first, then indexes the
 * reply scripts by command number. The log is separate state that the drawing code only reads.
 */
#include "emu/core/SoundCommands.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"

#include "engine/Str.h"

#include <cstring>

EmuSoundCommand* Emu_SoundCommands = nullptr;
const int32_t* Emu_SoundReplyScriptIndex[EMU_SOUND_COMMANDS];
EmuSoundHistory Emu_SoundHistory;

namespace {

// The reply-script list indexed last; a table that asks for reply scripts without a list of its
// own takes it again.
const EmuSoundReplyScript* gLastReplyScripts = nullptr;

EmuSoundRowPatch gRowPatch = nullptr;

uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
    // shift into a sign bit. Bytes 78 56 34 12 give 0x12345678 on any host.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ValidCommand(int command) {
    return command >= 0 && command < EMU_SOUND_COMMANDS;
}

const uint8_t* ResourceRow(int command) {
    return static_cast<const uint8_t*>(EmuHW.SoundCommandTable) +
           static_cast<size_t>(command) * EMU_SOUND_ROW_SIZE;
}

} // namespace

void Emu_ReadSoundCommandRow(const uint8_t* row, EmuSoundCommand* out) {
    out->Sample = ReadU32(row + 0);
    out->NextSample = ReadU32(row + 4);
    out->Channel = static_cast<int32_t>(ReadU32(row + 8));
    out->Loop = static_cast<int32_t>(ReadU32(row + 12));
    out->DuckPercent = static_cast<int32_t>(ReadU32(row + 16));
    out->DuplicateOf = static_cast<int32_t>(ReadU32(row + 20));
    std::memcpy(out->Reserved, row + 24, sizeof(out->Reserved));
}

void Emu_CopySoundCommandTable() {
    if (!Emu_SoundCommands) return;
    // The row reader fills just the first 80 bytes of each 92-byte row, so this clear is what
    // zeroes StartPosition, LoopPosition and NextCommand. With no table loaded, every row stays
    // zero.
    std::memset(Emu_SoundCommands, 0, sizeof(EmuSoundCommand) * EMU_SOUND_COMMANDS);
    if (!EmuHW.SoundCommandTable) return;
    for (int n = 0; n < EMU_SOUND_COMMANDS; ++n)
        Emu_ReadSoundCommandRow(ResourceRow(n), &Emu_SoundCommands[n]);
    if (gRowPatch) gRowPatch();
}

void Emu_SetSoundRowPatch(EmuSoundRowPatch patch) {
    gRowPatch = patch;
}

EmuSoundRowPatch Emu_GetSoundRowPatch() {
    return gRowPatch;
}

int32_t Emu_GetCommandChannel(int command) {
    if (!EmuHW.SoundCommandTable || !ValidCommand(command)) return EMU_NO_COMMAND_TABLE;
    // Prefers the working row because a patch may have changed its channel; the resource row holds
    // the unpatched value.
    if (Emu_SoundCommands) return Emu_SoundCommands[command].Channel;
    return static_cast<int32_t>(ReadU32(ResourceRow(command) + 8));
}

int32_t Emu_GetRootCommand(int command) {
    if (!ValidCommand(command)) return -1;
    if (!Emu_SoundCommands) return command;
    // A chain can pass each row at most once: more links than rows means it comes back on itself.
    int current = command;
    // If row 5 links to 7 and row 7 holds 0, the answer is 7. A row linking to itself uses up the
    // steps and gives -1.
    for (int steps = 0; steps <= EMU_SOUND_COMMANDS; ++steps) {
        const int32_t link = Emu_SoundCommands[current].DuplicateOf;
        if (link == 0) return current;
        if (!ValidCommand(link)) return -1;
        current = link;
    }
    return -1;
}

int Emu_InitSound() {
    if (!Emu_InitSoundChannels()) return 0;
    // The index belongs to this table: built afresh every time.
    std::memset(Emu_SoundReplyScriptIndex, 0, sizeof(Emu_SoundReplyScriptIndex));
    if (!EmuHW.SoundCommandTable) return 0;
    if (!EmuHW.SoundBoardFlag) return 1;
    const EmuSoundReplyScript* list = EmuHW.SoundReplyScripts ? EmuHW.SoundReplyScripts : gLastReplyScripts;
    gLastReplyScripts = list;
    if (!list) return 0;
    // A record with a command of 0 or less ends the list. Commands past the table are skipped, and
    // a later record for the same command replaces the earlier one.
    for (const EmuSoundReplyScript* r = list; r->Command > 0; ++r)
        if (r->Command < EMU_SOUND_COMMANDS) Emu_SoundReplyScriptIndex[r->Command] = r->Script;
    return 1;
}

void Emu_RecordSoundCmd(int32_t entry) {
    EmuSoundHistory& h = Emu_SoundHistory;
    // A count outside 0 to 10 would index beyond the array, so the log restarts empty.
    if (h.Count < 0 || h.Count > EMU_SOUND_HISTORY) h.Count = 0;
    if (h.Count == EMU_SOUND_HISTORY) {
        // When full, entries 1 to 9 move down over the oldest and the new one lands at index 9.
        // The ranges overlap, hence memmove.
        std::memmove(&h.Commands[0], &h.Commands[1], sizeof(int32_t) * (EMU_SOUND_HISTORY - 1));
        h.Count = EMU_SOUND_HISTORY - 1;
    }
    h.Commands[h.Count++] = entry;
}

void Emu_ClearSoundHistory() {
    std::memset(&Emu_SoundHistory, 0, sizeof(Emu_SoundHistory));
}

void Emu_DrawSoundHistory(float x, float y) {
    const EmuPlatformHooks& p = Emu_Platform();
    p.selectDebugTextStyle();
    p.setTextFlags(0);
    const float h = p.lineHeight();
    const int count = Emu_SoundHistory.Count < EMU_SOUND_HISTORY ? Emu_SoundHistory.Count : EMU_SOUND_HISTORY;
    char text[64];
    for (int i = 0; i < count; ++i) {
        const int32_t e = Emu_SoundHistory.Commands[i];
        if (e >= 0) {
            StrPrintf(text, sizeof(text), "Sound Call #%02d = %03x", i + 1, static_cast<int>(e));
            p.drawText(x, y + static_cast<float>(i) * h, text);
        } else {
            // Negated in 64 bits because the lowest 32-bit value has no positive counterpart; an
            // entry of -18 prints as 012.
            StrPrintf(text, sizeof(text), "Sound Call #%02d = %03x", i + 1,
                      static_cast<int>(-static_cast<int64_t>(e)));
            p.setTextColour(0, 0, 255);
            p.drawText(x, y + static_cast<float>(i) * h, text);
            p.setTextColour(255, 255, 255);
        }
    }
}
