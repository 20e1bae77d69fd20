#pragma once

// The WPC sound boards are not emulated: two simulators answer the ROM the way the boards would
// and turn its commands into samples of the table's sound-command table. The older board
// (variants 0 to 3) takes single command bytes, volume words and extended commands; the newer
// one (variants 4 to 6) takes byte pairs, channel volumes, timed reply scripts and a periodic
// status report. Both answer through a small reply queue: a reply byte waits a number of
// status-port reads before the ROM can read it, and the most recently queued reply is read first.
//
// The Sound Commander is the debug page that plays commands of the table by hand.

#include "boards/BoardStateIO.h"
#include "emu/core/EmuHW.h"

#include <cstddef>
#include <cstdint>

// ---- The older sound board ----
constexpr int PREDCS_REPLY_CAPACITY = 4;
constexpr size_t PREDCS_STATE_SIZE = 44;

struct PreDcsSimState {
    uint16_t VolumeWord;   // 0x00
    uint16_t Command;      // 0x02: handed to the dispatcher, cleared when taken
    uint8_t Input[2];      // 0x04: bytes collected from the data port
    uint8_t Replies[4];    // 0x06
    uint8_t Delays[4];     // 0x0A
    uint32_t ReplyCount;   // 0x10: 0..4
    uint32_t VolumeNext;   // 0x14: the next two bytes are a volume word
    uint32_t ExtendedNext; // 0x18: the next byte is an extended command
    uint32_t Collected;    // 0x1C
    uint32_t Pending;      // 0x20
    uint32_t Countdown;    // 0x24: status reads before the pending reply is ready
    uint32_t Expected;     // 0x28: 1, or 2 for a volume word
};
extern PreDcsSimState PreDcsSim;

// Set by the WPC set-up per table: the delay of the boot reply (1 by default) and the handlers
// of commands 0x7B and 0x7C (none by default).
extern int32_t PreDcsSim_BootReplyDelay;
extern void (*PreDcsSim_Command7BHandler)();
extern void (*PreDcsSim_Command7CHandler)();
// Kept for the table modules that step the volume: a level (100 after init and reset) and a
// callback told of changes (cleared by init and reset).
extern int32_t PreDcsVolumeLevel;
extern void (*PreDcsVolumeCallback)(int level);

int PreDcsSim_Init();
void PreDcsSim_Reset();
void PreDcsSim_SoundReset();
// A byte written to the data port: collected until the expected count is reached.
void PreDcsSim_CollectByte(uint8_t value);
void PreDcsSim_WriteData();
uint8_t PreDcsSim_ReadData();
// A read of the status port: 1 on the read that makes the pending reply ready, else 0.
uint8_t PreDcsSim_ReadStatus();
void PreDcsSim_Dispatch(int command);
int PreDcsSim_DecodeVolume(int word);
// Queues a reply; a full queue drops it.
void PreDcsSim_QueueReply(uint8_t value, uint8_t delay);
void PreDcsSim_QueueBootReply();
void PreDcsSim_ReportRevision();
int PreDcsSim_GetCommandChannel(int command);
void PreDcsSim_FormatSampleName(int command, char* text);
// The 44-byte block in the state image.
void PreDcsSim_WriteState(BoardStateWriter& w, const PreDcsSimState& s);
// Reads a block; 0 when it is short or holds counts outside their ranges.
int PreDcsSim_ReadState(BoardStateReader& r, PreDcsSimState* out);
int PreDcsSim_LoadState(EmuStateCursor* cursor);

// ---- The newer sound board ----
constexpr int DCS_REPLY_CAPACITY = 3;
constexpr int DCS_SCRIPT_SLOTS = 3;
constexpr int DCS_SCRIPT_PAIRS = 17;
constexpr size_t DCS_STATE_SIZE = 132;
constexpr size_t DCS_STATE_SIZE_OLD = 128; // state versions below 5

struct DcsScriptSlot {
    uint32_t Command;
    uint32_t Channel;
    uint32_t Step; // 0 free, else the 1-based pair of the script
    uint32_t Wait;
    uint32_t Offset;
    const int32_t* Script; // rebuilt after a load; a 4-byte placeholder in the image
};

struct DcsSimState {
    uint16_t Prefix;                       // 0x00: the channel-volume prefix (0x55xx), then the volume word
    uint16_t Command;                      // 0x02
    uint16_t Reserved;                     // 0x04
    uint8_t Pair[2];                       // 0x06
    uint8_t Replies[4];                    // 0x08
    uint8_t Delays[4];                     // 0x0C
    uint32_t ReplyCount;                   // 0x10: 0..3
    uint32_t VolumeNext;                   // 0x14
    uint32_t SkipNext;                     // 0x18
    uint32_t PairCount;                    // 0x1C
    uint32_t IgnoreNext;                   // 0x20
    uint32_t Pending;                      // 0x24
    uint32_t Countdown;                    // 0x28
    uint32_t ReportActive;                 // 0x2C
    uint32_t ReportTimer;                  // 0x30
    uint32_t RunningScripts;               // 0x34
    DcsScriptSlot Slots[DCS_SCRIPT_SLOTS]; // 0x38
    uint8_t ReportCode;                    // 0x80
    uint8_t ReportValue;                   // 0x81
    uint8_t ReportMode;                    // 0x82
    uint8_t ReportCount;                   // 0x83
};
extern DcsSimState DcsSim;

void DcsSim_SoundReset();
void DcsSim_Reset();
void DcsSim_WriteData(uint8_t value);
uint8_t DcsSim_ReadData();
uint8_t DcsSim_ReadStatus();
void DcsSim_Dispatch(int command);
int DcsSim_DecodeVolume(int word);
void DcsSim_QueueReply(uint8_t value, uint8_t delay);
void DcsSim_QueueBootReplies();
int DcsSim_GetCommandChannel(int command);
void DcsSim_FormatSampleName(int command, char* text);
void DcsSim_StartScript(int command, int channel);
void DcsSim_RunScripts();
void DcsSim_RelinkScripts();
void DcsSim_StartStatusReport(int code, int mode, int count, int value);
void DcsSim_RunStatusReport();
void DcsSim_WriteState(BoardStateWriter& w, const DcsSimState& s);
// Reads a block of the given state version into out (queue emptied, scripts not yet relinked);
// 0 when it is short or holds counts outside their ranges.
int DcsSim_ReadState(BoardStateReader& r, int version, DcsSimState* out);
int DcsSim_LoadState(EmuStateCursor* cursor, int version);

// ---- Shared ----
// The reply queue of both boards (fields of their state blocks): a reply waits its delay in
// status reads; the most recently queued one is read first. A full queue drops the new reply.
template <class State> void WpcReplyQueue_Push(State& s, uint32_t capacity, uint8_t value, uint8_t delay) {
    if (s.ReplyCount >= capacity) return;
    s.Replies[s.ReplyCount] = value;
    s.Delays[s.ReplyCount] = delay;
    ++s.ReplyCount;
    s.Pending = 1;
    s.Countdown = delay;
}
template <class State> uint8_t WpcReplyQueue_Read(State& s, uint32_t capacity) {
    if (s.ReplyCount == 0 || s.ReplyCount > capacity) return 0;
    --s.ReplyCount;
    s.Countdown = s.Delays[s.ReplyCount];
    if (s.ReplyCount == 0) s.Pending = 0;
    return s.Replies[s.ReplyCount];
}
// One status read while a reply is pending: true on the read that makes it ready.
template <class State> bool WpcReplyQueue_CountDown(State& s) {
    return s.Pending && --s.Countdown == 0;
}

// EmuHW.FormatSampleName of every WPC table: "S%04X_C%d"; text holds 32 bytes.
void Wpc_FormatSampleName(int command, char* text);
// For table modules: queues a reply with delay 1 on the simulator of the board variant.
void WpcSnd_QueueReply(int value);

// ---- Sound Commander ----
struct SoundCommanderState {
    int32_t Current;      // the current command
    int32_t SingleStep;   // the menu's step mode: 1 "Single", 0 "Normal"
    int32_t IncludeDupes; // duplicates of other rows count as commands
};
extern SoundCommanderState SoundCommander;

void SoundCommander_Draw(float x, float y);
void SoundCommander_OnInput(int amount, int action);
void SoundCommander_Step(int amount);
void SoundCommander_PlayCurrent();
