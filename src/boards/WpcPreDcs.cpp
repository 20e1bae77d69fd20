/*
 * Simulates the sound board older than DCS, whose plain commands are one byte long.
 * PreDcsSim_CollectByte gathers as many bytes as Expected asks for, and PreDcsSim_WriteData takes
 * them as a prefix, a volume word or a command for PreDcsSim_Dispatch. Dispatch stops channels,
 * passes on volumes, queues replies or plays a sound. Replies wait in the global PreDcsSim, where
 * the ROM polls for them with PreDcsSim_ReadStatus and fetches them with PreDcsSim_ReadData.
 */
#include "boards/WpcSound.h"

#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "engine/ResourceArchive.h"
#include "platform/AudioVoices.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

PreDcsSimState PreDcsSim;
// Stands outside PreDcsSim, so the wipe in PreDcsSim_Reset leaves the table's own delay in place.
int32_t PreDcsSim_BootReplyDelay = 1;
void (*PreDcsSim_Command7BHandler)() = nullptr;
void (*PreDcsSim_Command7CHandler)() = nullptr;
int32_t PreDcsVolumeLevel = 100;
void (*PreDcsVolumeCallback)(int level) = nullptr;

namespace wpc_predcs {

// The package and entry of the sound played when the ROM asks for the board revision.
constexpr RSID kRevisionPackage = 151;
constexpr int kRevisionEntry = 40;

bool AllowStop(int channel) {
    return !EmuHW.AllowChannelStop || EmuHW.AllowChannelStop(channel) != 0;
}

// Prefers the decoded command table; without it the one row is decoded from the raw table at
// command * EMU_SOUND_ROW_SIZE. No table or a number out of range gives 0.
int32_t DuckPercentOf(int command) {
    if (command < 0 || command >= EMU_SOUND_COMMANDS) return 0;
    if (Emu_SoundCommands) return Emu_SoundCommands[command].DuckPercent;
    if (!EmuHW.SoundCommandTable) return 0;
    EmuSoundCommand row;
    Emu_ReadSoundCommandRow(static_cast<const uint8_t*>(EmuHW.SoundCommandTable) +
                                static_cast<size_t>(command) * EMU_SOUND_ROW_SIZE,
                            &row);
    return row.DuckPercent;
}

void PlayRevisionSound() {
    if (!IsResourceLoaded(kRevisionPackage) || GetPackageResourceCount(kRevisionPackage) <= kRevisionEntry)
        return;
    // A negative volume is raised to 0 below, as the unsigned cast would turn it into a huge one.
    const int percent = Emu_Platform().soundEffectsVolume();
    PlaySoundResource((kRevisionPackage << 16) + kRevisionEntry,
                      static_cast<uint32_t>(percent < 0 ? 0 : percent));
}

} // namespace wpc_predcs

int PreDcsSim_Init() {
    PreDcsVolumeLevel = 100;
    PreDcsVolumeCallback = nullptr;
    DebugTrace("PREDCS Simulator Initialized\n");
    return 1;
}

void PreDcsSim_Reset() {
    std::memset(&PreDcsSim, 0, sizeof(PreDcsSim));
    if (Emu_MusicChannel < 1) Emu_MusicChannel = 3;
    PreDcsSim.Expected = 1;
    PreDcsSim_QueueBootReply();
    PreDcsVolumeLevel = 100;
    PreDcsVolumeCallback = nullptr;
}

void PreDcsSim_SoundReset() {
    PreDcsSim_Reset();
}

void PreDcsSim_QueueBootReply() {
    PreDcsSim_QueueReply(1,
                         static_cast<uint8_t>(PreDcsSim_BootReplyDelay > 0 ? PreDcsSim_BootReplyDelay : 1));
}

void PreDcsSim_QueueReply(uint8_t value, uint8_t delay) {
    WpcReplyQueue_Push(PreDcsSim, PREDCS_REPLY_CAPACITY, value, delay);
}

uint8_t PreDcsSim_ReadData() {
    return WpcReplyQueue_Read(PreDcsSim, PREDCS_REPLY_CAPACITY);
}

uint8_t PreDcsSim_ReadStatus() {
    return WpcReplyQueue_CountDown(PreDcsSim) ? 1 : 0;
}

void PreDcsSim_CollectByte(uint8_t value) {
    PreDcsSimState& s = PreDcsSim;
    // A loaded state may already hold 2 collected bytes, hence the bound.
    if (s.Collected < 2) s.Input[s.Collected] = value;
    ++s.Collected;
    if (s.Collected >= s.Expected) PreDcsSim_WriteData();
}

void PreDcsSim_WriteData() {
    PreDcsSimState& s = PreDcsSim;
    const uint8_t first = s.Input[0];
    const uint8_t second = s.Input[1];
    s.Collected = 0;
    s.Input[0] = s.Input[1] = 0;
    // Back to single bytes; the 0x79 prefix below is the one case that asks for two.
    s.Expected = 1;
    int command = -1;
    if (s.VolumeNext) {
        s.VolumeNext = 0;
        s.VolumeWord = static_cast<uint16_t>((first << 8) | second);
        PreDcsSim_DecodeVolume(s.VolumeWord);
    } else if (s.ExtendedNext) {
        s.ExtendedNext = 0;
        // 0x7A then 0x23 gives command 0x123, so extended numbers never meet the one-byte cases in
        // Dispatch.
        command = 0x100 | first;
    } else if (first == 0x79) {
        s.VolumeNext = 1;
        s.Expected = 2;
    } else if (first == 0x7A) {
        s.ExtendedNext = 1;
    } else {
        command = first;
    }
    if (command < 0) return;
    s.Command = static_cast<uint16_t>(command);
    const int taken = s.Command;
    s.Command = 0;
    PreDcsSim_Dispatch(taken);
}

// A valid word is the level followed by 255 minus the level: level 31 is 0x1FE0. Other words are
// logged and give 0.
int PreDcsSim_DecodeVolume(int word) {
    for (int v = 0; v <= 31; ++v)
        if (word == ((v << 8) | (255 - v))) return v;
    Log_Counted(nullptr, uint32_t(word), "illegal volume value: %04x\n", word);
    return 0;
}

void PreDcsSim_Dispatch(int command) {
    using namespace wpc_predcs;
    if (command == 0x00) {
        if (AllowStop(-1)) Emu_ResetSoundChannels();
        // The filter still sees command 0, even if the stop was refused, but its result is not
        // used.
        if (EmuHW.FilterSoundCommand) EmuHW.FilterSoundCommand(0);
        return;
    }
    if ((command >= 0x20 && command <= 0x2F) || (command >= 0x60 && command <= 0x6F)) {
        // The low digit counts downwards: 0x20 gives a = 15 and level 31, 0x2E gives level 3, and
        // 0x2F gives 0.
        const int a = 15 - (command & 15);
        const int level = a == 0 ? 0 : 2 * a + 1;
        if (EmuHW.OnSoundVolume) EmuHW.OnSoundVolume(3, level, command);
        return;
    }
    switch (command) {
    case 0x5F:
        PreDcsSim_ReportRevision();
        return;
    case 0x79:
        return;
    case 0x7B:
    case 0x7C: {
        void (*handler)() = command == 0x7B ? PreDcsSim_Command7BHandler : PreDcsSim_Command7CHandler;
        if (handler)
            handler();
        else
            Log_Counted(nullptr, uint32_t(command), "Received Unknown Command %04x\n", command);
        return;
    }
    case 0x7D:
    case 0x7E:
    case 0x7F:
        // 0x7D to 0x7F map to channels 2 to 4. For 0x7F the hook is asked about channel 4 alone,
        // and its answer decides for the other four as well.
        if (!AllowStop(command - 0x7B)) return;
        Emu_StopSoundChannel(command - 0x7B);
        if (command == 0x7F)
            for (int c : {0, 1, 5, 6}) Emu_StopSoundChannel(c);
        return;
    default:
        break;
    }
    int c = EmuHW.FilterSoundCommand ? EmuHW.FilterSoundCommand(command) : command;
    if (c < 0) return;
    const int root = Emu_GetRootCommand(c);
    if (root < 0) return;
    Emu_PlaySoundCmd(root, PreDcsSim_GetCommandChannel(root), 31);
}

void PreDcsSim_ReportRevision() {
    const int revision = EmuHW.SoundBoardRevision;
    // Revisions 1 to 9 are sent as they are; revision 17, say, is sent as 1.
    PreDcsSim_QueueReply(static_cast<uint8_t>(revision >= 1 && revision <= 9 ? revision : 1), 10);
    wpc_predcs::PlayRevisionSound();
}

// EMU_NO_COMMAND_TABLE is passed through, while -1 becomes channel 7. A channel 4 command moves to
// 5 if its number is above 0x1000 or its row has a duck percentage.
int PreDcsSim_GetCommandChannel(int command) {
    const int channel = Emu_GetCommandChannel(command);
    if (channel == EMU_NO_COMMAND_TABLE) return EMU_NO_COMMAND_TABLE;
    if (channel == -1) return 7;
    if (channel == 4 && (command > 0x1000 || wpc_predcs::DuckPercentOf(command) != 0)) return 5;
    return channel;
}

// text must have room for 32 bytes.
void PreDcsSim_FormatSampleName(int command, char* text) {
    if (!text) return;
    std::snprintf(text, 32, "S%04X_C%d", static_cast<unsigned>(command) & 0xFFFFu,
                  PreDcsSim_GetCommandChannel(command));
}

void PreDcsSim_WriteState(BoardStateWriter& w, const PreDcsSimState& s) {
    w.U16(s.VolumeWord);
    w.U16(s.Command);
    w.Bytes(s.Input, sizeof(s.Input));
    w.Bytes(s.Replies, sizeof(s.Replies));
    w.Bytes(s.Delays, sizeof(s.Delays));
    // Two filler bytes, which ReadState skips; the order of the fields must match there too.
    w.Zero(2);
    for (uint32_t v :
         {s.ReplyCount, s.VolumeNext, s.ExtendedNext, s.Collected, s.Pending, s.Countdown, s.Expected})
        w.U32(v);
}

int PreDcsSim_ReadState(BoardStateReader& r, PreDcsSimState* out) {
    PreDcsSimState s;
    std::memset(&s, 0, sizeof(s));
    s.VolumeWord = r.U16();
    s.Command = r.U16();
    r.Bytes(s.Input, sizeof(s.Input));
    r.Bytes(s.Replies, sizeof(s.Replies));
    r.Bytes(s.Delays, sizeof(s.Delays));
    r.Skip(2);
    for (uint32_t* v :
         {&s.ReplyCount, &s.VolumeNext, &s.ExtendedNext, &s.Collected, &s.Pending, &s.Countdown, &s.Expected})
        *v = r.U32();
    if (!r.Ok()) return 0;
    // The counts are checked before out is written, so a refused state leaves it untouched.
    // Waiting replies survive a load here, unlike on the DCS board.
    if (s.ReplyCount > PREDCS_REPLY_CAPACITY || s.Collected > 2 || s.Expected > 2) return 0;
    *out = s;
    return 1;
}

int PreDcsSim_LoadState(EmuStateCursor* cursor) {
    if (!cursor || !cursor->Pos) return 0;
    BoardStateReader r(cursor->Pos, cursor->Remaining(), EmuHW.StateByteSwapped != 0);
    PreDcsSimState s;
    if (!PreDcsSim_ReadState(r, &s)) return 0;
    PreDcsSim = s;
    cursor->Pos = r.Position();
    return 1;
}
