/*
 * Simulates the DCS sound board as the game ROM sees it: written bytes become sound, volume and
 * stop commands, and read bytes come from a queue of delayed replies. DcsSim_WriteData joins bytes
 * into pairs and hands commands to DcsSim_Dispatch, which plays sounds and may start a status
 * report or a reply script. Both advance as the ROM polls DcsSim_ReadStatus, so their time is
 * counted in status reads. All state sits in the global DcsSim, and its script pointers must be
 * relinked after a load.
 */
#include "boards/WpcSound.h"

#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

DcsSimState DcsSim;

namespace wpc_dcs {

constexpr int kReportPeriod = 25;
// A status read stands for this many milliseconds of reply-script time.
constexpr int kMsPerRead = 20;

// No hook means the stop is allowed; Dispatch passes -1 to ask about resetting all channels.
bool AllowStop(int channel) {
    return !EmuHW.AllowChannelStop || EmuHW.AllowChannelStop(channel) != 0;
}

bool ChannelStopped(int channel) {
    return Emu_SoundChannels[channel].Stopped != 0;
}

void EndReport() {
    DcsSim.ReportCode = 0;
    DcsSim.ReportTimer = 0;
    DcsSim.ReportActive = 0;
}

// Counts the report timer down; at 0 (or when it was 0) it restarts and answers true.
bool ReportTimerRunsOut() {
    if (DcsSim.ReportTimer > 0) --DcsSim.ReportTimer;
    if (DcsSim.ReportTimer != 0) return false;
    DcsSim.ReportTimer = kReportPeriod;
    return true;
}

void FreeSlot(DcsScriptSlot& slot) {
    // Step 0 marks a free slot, and the count must fall with it because ReadStatus runs scripts
    // only while it is above 0.
    std::memset(&slot, 0, sizeof(slot));
    if (DcsSim.RunningScripts > 0) --DcsSim.RunningScripts;
}

void ResetBlock(bool ignoreNext) {
    // The wipe must come first, or it would erase the boot replies and IgnoreNext set below.
    std::memset(&DcsSim, 0, sizeof(DcsSim));
    DcsSim_QueueBootReplies();
    if (Emu_MusicChannel < 1) Emu_MusicChannel = 3;
    DcsSim.IgnoreNext = ignoreNext ? 1 : 0;
}

} // namespace wpc_dcs

void DcsSim_SoundReset() {
    wpc_dcs::ResetBlock(false);
}
void DcsSim_Reset() {
    wpc_dcs::ResetBlock(true);
}

void DcsSim_QueueReply(uint8_t value, uint8_t delay) {
    WpcReplyQueue_Push(DcsSim, DCS_REPLY_CAPACITY, value, delay);
}

void DcsSim_QueueBootReplies() {
    DcsSim_QueueReply(1, 4);
    DcsSim_QueueReply(0x79, 20);
}

uint8_t DcsSim_ReadData() {
    return WpcReplyQueue_Read(DcsSim, DCS_REPLY_CAPACITY);
}

// Answers 0x80 once the pending reply's countdown has run out. A report's timer stands still while
// a reply is pending, but scripts advance on each read.
uint8_t DcsSim_ReadStatus() {
    DcsSimState& s = DcsSim;
    uint8_t result = 0;
    if (s.Pending) {
        if (WpcReplyQueue_CountDown(s)) result = 0x80;
    } else if (EmuHW.SoundSimOption && s.ReportActive) {
        DcsSim_RunStatusReport();
    }
    if (s.RunningScripts > 0) DcsSim_RunScripts();
    return result;
}

// Level v has the high byte 8 * v + 7 (0 for level 0) and the low byte 255 minus that: level 1 is
// 0x0FF0, level 31 is 0xFF00. A word that fits no level gives 0 too.
int DcsSim_DecodeVolume(int word) {
    for (int v = 0; v <= 31; ++v) {
        const int h = v == 0 ? 0 : 8 * v + 7;
        if (word == ((h << 8) | (255 - h))) return v;
    }
    return 0;
}

// Pairs arrive high byte first, and the flag left by one pair decides how the next is read. 0x55
// 0xAB then 0xFF 0x00 sets channel 3 to level 31, while 0x03 0xE8 dispatches command 1000.
void DcsSim_WriteData(uint8_t value) {
    DcsSimState& s = DcsSim;
    // Drops one byte, not a pair, so pairing starts with the byte after it.
    if (s.IgnoreNext) {
        s.IgnoreNext = 0;
        return;
    }
    // A loaded state may hold a PairCount of 2, which must not index past Pair.
    if (s.PairCount < 2) s.Pair[s.PairCount] = value;
    ++s.PairCount;
    if (s.PairCount < 2) return;
    const uint8_t first = s.Pair[0];
    const uint8_t second = s.Pair[1];
    s.PairCount = 0;
    s.Pair[0] = s.Pair[1] = 0;

    if (s.VolumeNext) {
        s.VolumeNext = 0;
        const int word = (first << 8) | second;
        const int ending = s.Prefix & 0xFF;
        if (ending != 0xAA) {
            static constexpr int kChannel[6] = {3, 4, 5, 6, 1, 2};
            if (ending >= 0xAB && ending <= 0xB0)
                Emu_SetChannelVolume(kChannel[ending - 0xAB], DcsSim_DecodeVolume(word));
            s.Prefix = 0;
        }
        return;
    }
    if (s.SkipNext) {
        s.SkipNext = 0;
        s.Reserved = 0;
        return;
    }
    if (first != 0x55) {
        s.Command = static_cast<uint16_t>((first << 8) | second);
        const int taken = s.Command;
        s.Command = 0;
        DcsSim_Dispatch(taken);
    } else if (second >= 0xAA && second <= 0xB0) {
        s.VolumeNext = 1;
        s.Prefix = static_cast<uint16_t>(0x5500 | second);
    } else {
        // The pair after this prefix must be swallowed, or it would be dispatched as a command.
        s.SkipNext = 1;
    }
}

void DcsSim_Dispatch(int command) {
    using namespace wpc_dcs;
    if (command == 0) {
        if (AllowStop(-1)) Emu_ResetSoundChannels();
        return;
    }
    if (command == 979) {
        DcsSim_QueueReply(30, 4);
        return;
    }
    if (command >= 992 && command <= 998) {
        if (AllowStop(command - 992)) Emu_StopSoundChannel(command - 992);
        return;
    }
    if (command == 999) {
        DcsSim_QueueReply(static_cast<uint8_t>(EmuHW.SoundBoardRevision), 8);
        return;
    }
    if (command == 1000) {
        DcsSim_QueueReply(0, 1);
        Emu_StopSoundChannel(3);
        return;
    }
    // The filter may replace the command, or drop it with a negative result.
    const int c = EmuHW.FilterSoundCommand ? EmuHW.FilterSoundCommand(command) : command;
    if (c < 0 || c >= EMU_SOUND_COMMANDS) return;
    const int channel = DcsSim_GetCommandChannel(c);
    const int root = Emu_GetRootCommand(c);
    if (root < 0) return;
    if (channel == 3 && EmuHW.SoundSimOption && Emu_SoundCommands && Emu_SoundCommands[root].Loop == -1)
        DcsSim_StartStatusReport(root & 0xFF, 0, 0, 0);
    // The script starts before its sound, but its channel is first checked at a later status read,
    // when the sound is already on it.
    if (EmuHW.SoundBoardFlag && Emu_SoundReplyScriptIndex[root]) DcsSim_StartScript(root, channel);
    Emu_PlaySoundCmd(root, channel, 31);
}

int DcsSim_GetCommandChannel(int command) {
    const int channel = Emu_GetCommandChannel(command);
    return channel == -1 ? 7 : channel;
}

void DcsSim_FormatSampleName(int command, char* text) {
    if (!text) return;
    std::snprintf(text, 32, "S%04X_C%d", static_cast<unsigned>(command) & 0xFFFFu,
                  DcsSim_GetCommandChannel(command));
}

void DcsSim_StartStatusReport(int code, int mode, int count, int value) {
    DcsSimState& s = DcsSim;
    s.ReportCode = static_cast<uint8_t>(code);
    s.ReportMode = static_cast<uint8_t>(mode);
    s.ReportCount = static_cast<uint8_t>(count);
    s.ReportValue = static_cast<uint8_t>(value);
    DcsSim_QueueReply(static_cast<uint8_t>(code | 0x80), 1);
    s.ReportActive = 1;
    s.ReportTimer = wpc_dcs::kReportPeriod;
}

// Modes 0 and 1 repeat the reply until channel 3 stops, and mode 1 then adds ReportValue as a last
// reply. Mode 2 has no end of its own. Mode 3 sends ReportCount further replies: a count of 2
// gives replies on calls 25 and 50, and call 51 ends the report.
void DcsSim_RunStatusReport() {
    using namespace wpc_dcs;
    DcsSimState& s = DcsSim;
    const uint8_t reply = static_cast<uint8_t>(s.ReportCode | 0x80);
    switch (s.ReportMode) {
    case 0:
    case 1:
        if (ChannelStopped(3)) {
            if (s.ReportMode == 1) DcsSim_QueueReply(s.ReportValue, 1);
            EndReport();
        } else if (ReportTimerRunsOut()) {
            DcsSim_QueueReply(reply, 1);
        }
        break;
    case 2:
        if (ReportTimerRunsOut()) DcsSim_QueueReply(reply, 1);
        break;
    case 3:
        if (s.ReportCount == 0) {
            EndReport();
        } else if (ReportTimerRunsOut()) {
            --s.ReportCount;
            DcsSim_QueueReply(reply, 1);
        }
        break;
    default:
        break;
    }
}

void DcsSim_StartScript(int command, int channel) {
    DcsSimState& s = DcsSim;
    // With all slots in use the script is dropped, though the sound still plays.
    if (s.RunningScripts >= DCS_SCRIPT_SLOTS) return;
    for (DcsScriptSlot& slot : s.Slots) {
        if (slot.Step != 0) continue;
        ++s.RunningScripts;
        slot.Command = static_cast<uint32_t>(command);
        slot.Channel = static_cast<uint32_t>(channel);
        slot.Step = 1;
        slot.Wait = 0;
        slot.Offset = 0;
        slot.Script =
            command >= 0 && command < EMU_SOUND_COMMANDS ? Emu_SoundReplyScriptIndex[command] : nullptr;
        return;
    }
}

void DcsSim_RunScripts() {
    using namespace wpc_dcs;
    for (DcsScriptSlot& slot : DcsSim.Slots) {
        if (slot.Step == 0) continue;
        // A script lives no longer than its sound: the slot is freed once the channel stops or
        // carries another command. The range checks also cover slots filled from a saved state,
        // and the limit on Step ends a script that has no end pair.
        if (slot.Command >= EMU_SOUND_COMMANDS || slot.Channel >= EMU_SOUND_CHANNELS || !slot.Script ||
            slot.Step > DCS_SCRIPT_PAIRS || ChannelStopped(static_cast<int>(slot.Channel)) ||
            Emu_SoundChannels[slot.Channel].Command != static_cast<int32_t>(slot.Command)) {
            FreeSlot(slot);
            continue;
        }
        const int pair = static_cast<int>(slot.Step) - 1;
        const int32_t time = slot.Script[2 * pair];
        const int32_t reply = slot.Script[2 * pair + 1];
        if (time == -1) {
            FreeSlot(slot);
            continue;
        }
        if (time < 0) {
            slot.Step = 1;
            // The jump's second value is extra time for the first pair: with 40 here and a first
            // time of 100, the repeat waits for 140 / 20 = 7 steps instead of 5.
            slot.Offset = static_cast<uint32_t>(reply);
            slot.Wait = 0;
            continue;
        }
        const int64_t t = time + (pair == 0 ? static_cast<int32_t>(slot.Offset) : 0);
        // A target of 5 means five passes that just count and a reply on the sixth. Times below 20
        // still wait one pass.
        int64_t target = t / kMsPerRead;
        if (target < 1) target = 1;
        if (slot.Wait < target) {
            ++slot.Wait;
        } else {
            DcsSim_QueueReply(static_cast<uint8_t>(reply), 1);
            ++slot.Step;
            slot.Wait = 0;
        }
    }
}

// Script pointers are not saved, so they are found again by command number. Free slots get one
// too, but Step 0 keeps RunScripts from using it.
void DcsSim_RelinkScripts() {
    for (DcsScriptSlot& slot : DcsSim.Slots) {
        if (slot.Command < EMU_SOUND_COMMANDS) {
            slot.Script = Emu_SoundReplyScriptIndex[slot.Command];
        } else {
            slot.Command = 0;
            slot.Script = nullptr;
        }
    }
}

void DcsSim_WriteState(BoardStateWriter& w, const DcsSimState& s) {
    w.U16(s.Prefix);
    w.U16(s.Command);
    w.U16(s.Reserved);
    w.Bytes(s.Pair, sizeof(s.Pair));
    w.Bytes(s.Replies, sizeof(s.Replies));
    w.Bytes(s.Delays, sizeof(s.Delays));
    for (uint32_t v : {s.ReplyCount, s.VolumeNext, s.SkipNext, s.PairCount, s.IgnoreNext, s.Pending,
                       s.Countdown, s.ReportActive, s.ReportTimer, s.RunningScripts})
        w.U32(v);
    for (const DcsScriptSlot& slot : s.Slots) {
        for (uint32_t v : {slot.Command, slot.Channel, slot.Step, slot.Wait, slot.Offset}) w.U32(v);
        w.Placeholder();
    }
    w.U8(s.ReportCode);
    w.U8(s.ReportValue);
    w.U8(s.ReportMode);
    w.U8(s.ReportCount);
}

// Fields are read in the order WriteState wrote them, into a local copy, so out stays untouched if
// the data is refused.
int DcsSim_ReadState(BoardStateReader& r, int version, DcsSimState* out) {
    DcsSimState s;
    std::memset(&s, 0, sizeof(s));
    s.Prefix = r.U16();
    s.Command = r.U16();
    s.Reserved = r.U16();
    r.Bytes(s.Pair, sizeof(s.Pair));
    r.Bytes(s.Replies, sizeof(s.Replies));
    r.Bytes(s.Delays, sizeof(s.Delays));
    for (uint32_t* v : {&s.ReplyCount, &s.VolumeNext, &s.SkipNext, &s.PairCount, &s.IgnoreNext, &s.Pending,
                        &s.Countdown, &s.ReportActive, &s.ReportTimer, &s.RunningScripts})
        *v = r.U32();
    for (DcsScriptSlot& slot : s.Slots) {
        for (uint32_t* v : {&slot.Command, &slot.Channel, &slot.Step, &slot.Wait, &slot.Offset}) *v = r.U32();
        r.Skip(4);
    }
    if (version >= 5) {
        s.ReportCode = r.U8();
        s.ReportValue = r.U8();
        s.ReportMode = r.U8();
        s.ReportCount = r.U8();
    }
    if (!r.Ok()) return 0;
    if (s.PairCount > 2 || s.RunningScripts > DCS_SCRIPT_SLOTS) return 0;
    // A loaded board never has replies waiting.
    s.ReplyCount = 0;
    // Pending must go with ReplyCount, or ReadStatus would count down to a reply that is no longer
    // queued.
    s.Pending = 0;
    *out = s;
    return 1;
}

int DcsSim_LoadState(EmuStateCursor* cursor, int version) {
    if (!cursor || !cursor->Pos) return 0;
    BoardStateReader r(cursor->Pos, cursor->Remaining(), EmuHW.StateByteSwapped != 0);
    DcsSimState s;
    if (!DcsSim_ReadState(r, version, &s)) return 0;
    DcsSim = s;
    DcsSim_RelinkScripts();
    cursor->Pos = r.Position();
    return 1;
}
