#pragma once

#include "engine/ResourceArchive.h"
#include "host/Audio.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The game's sound voices: a fixed table of 64 voice records that play sound resources from
// memory, streams that play long sounds from their archive in chunks, and one callback voice
// that plays sound generated on the fly by an outside per-table library. Voices play through the
// host mixer (host/Audio.h). Everything here runs on the main thread except
// VoiceCallback::OnBufferEnd, which runs on the mixing thread.
//
// Gains are linear floats on the records (1.0 = full); the operations take percentages (gain =
// percent x 0.01). Results are 1 for success and 0 for failure unless said otherwise.

struct StreamRecord;
struct AsyncIORecord;

// The start of a sound resource's data (type 143): 76 bytes, little-endian, stored layout.
struct SoundHeader {
    uint32_t flags;          // bit 2 (kSoundFlagLoops): the sound loops
    uint16_t formatTag;      // 4: the sample format: 1 integer PCM, 3 float
    uint16_t channels;       // 6
    uint32_t sampleRate;     // 8
    uint32_t bytesPerSecond; // 12
    uint16_t blockAlign;     // 16: bytes of one sample frame
    uint16_t bitsPerSample;  // 18
    uint16_t extraSize;      // 20
    uint8_t formatExtra[34]; // 22
    uint32_t lengthSamples;  // 56
    uint32_t dataSize;       // 60: bytes of audio data
    uint32_t reserved64;     // 64
    uint32_t dataField;      // 68: address field of the audio data (offset from the header)
    uint32_t reserved72;     // 72
};
static_assert(sizeof(SoundHeader) == 76, "the sound header is 76 bytes");
static_assert(offsetof(SoundHeader, lengthSamples) == 56 && offsetof(SoundHeader, dataField) == 68,
              "sound header layout");

constexpr uint32_t kSoundFlagLoops = 4;
constexpr uint32_t kSoundDataOffset = 2048; // audio data of a sound starts this far into it
constexpr uint16_t kSoundResourceType = 143;
constexpr uint32_t kSoundLoopStart = 1024; // a looping sound plays its first samples once
constexpr int kVoiceCount = 64;

// Callbacks of the voices and streams; the argument is 0 or the caller's own value.
using AudioCallback = int (*)(int32_t argument);

struct VoiceRecord {
    HostAudioVoice* mSourceVoice;
    SoundHeader* mSound;
    float mVolume;
    float mChannelVolumes[2];
    float mTargetVolume;
    float mFadeStep;
    int32_t mRepeatCount; // 1 once, 0 for ever, n times
    uint32_t mInUse;
    uint32_t mPlaying;
    uint32_t mAutoFree;
    // The last voice state read by Audio_Update.
    uint32_t mSamplesPlayed; // low 32 bits
    uint32_t mBuffersQueued;
    void* mCurrentContext;
    StreamRecord* mOwnerStream;
    AudioCallback mOnFinished;
    float mPositionMark;
    AudioCallback mOnPosition;
    // The timed event: mOnEvent is called with mEventArgument once mEventTime seconds of sound
    // have played, and again on later updates until it answers a negative value.
    uint32_t mEventPosition; // in samples
    AudioCallback mOnEvent;
    uint32_t mEventLastSeen;
    uint32_t mEventCounted;
    int32_t mEventArgument;
    float mEventTime;
    uint32_t mEventPositionKnown;
    uint32_t mEventDone;
    uint32_t mRsid;
};

// Streams.
constexpr uint32_t kStreamChunkBytes = 65520;
constexpr uint32_t kStreamRingOffset = 2048;
constexpr uint32_t kStreamChunkCount = 3;
constexpr uint32_t kStreamBlockBytes = kStreamRingOffset + kStreamChunkCount * kStreamChunkBytes;
static_assert(kStreamBlockBytes == 198608, "a stream block is 198,608 bytes");

struct MemHeap;

struct StreamRecord {
    AudioCallback mOnFinished;
    uint32_t mLoopCount; // 1 once (then the playlist), n times, 0 for ever
    FILE* mFile;         // the archive the sound is read from
    uint32_t mReadPos;   // file position of the next chunk
    uint32_t mRemaining; // bytes still to read
    SoundHeader* mHeader;
    VoiceRecord* mVoice;
    ResourceRecord* mResource;
    uint8_t* mRing;
    uint8_t* mWritePos;  // ring slot to fill
    void* mPlayingChunk; // the voice's current buffer context
    uint32_t mActive;
    uint32_t mActive2;
    uint32_t mAutoDestroy;
    uint32_t mReadPending;
    const RSID* mPlaylist; // zero-terminated; the entry playing
    StreamRecord* mNext;
    // Reads queued and not yet completed, and how many of them belong to an earlier start of
    // the stream (their data is dropped).
    uint32_t mReadsInFlight;
    uint32_t mStaleReads;
    MemHeap* mHeap; // the heap the block came from
    RSID mRsid;     // the sound started last
};
static_assert(sizeof(StreamRecord) + sizeof(SoundHeader) <= kStreamRingOffset,
              "record and header fit before the ring");

// The generated sound of an outside per-table library: a function returning a pointer to 16-bit
// stereo samples at 24,000 Hz and writing their count (in 16-bit values) through its argument.
using SoundPullFn = const int16_t* (*)(int32_t* count);
extern std::atomic<SoundPullFn> gSoundPullFn;
extern std::atomic<int32_t> gSoundPullBusy;

// The callback voice's handler: 24,000 Hz, stereo, 16-bit, fed in two halves of at most 800
// values from the pull function. Only OnBufferEnd does work.
class VoiceCallback : public HostAudioVoiceCallback {
public:
    void OnPassStart(uint32_t bytesRequired) override {}
    void OnPassEnd() override {}
    void OnStreamEnd() override {}
    void OnBufferStart(void* context) override {}
    void OnBufferEnd(void* context) override;
    void OnLoopEnd(void* context) override {}
    void OnVoiceError(void* context, int32_t error) override {}

    int32_t mHalf = 0;
    uint8_t mHalves[2][1600] = {};
};

// ---- Start-up and shutdown ----
int Audio_Init();
int Audio_Shutdown();
int Audio_IsInitialised();
// Draws the table of 64 voice records from the current heap, filled with zero bytes.
int Audio_AllocVoiceTable();
// The records (null before Audio_Init).
VoiceRecord* Audio_GetVoiceTable();

// Without a device: the voices are mixed only by Host_AudioMix, at the given output rate (tests
// and benchmarks). Takes effect at the next Audio_Init; 0 goes back to the device.
void Audio_UseManualMixing(uint32_t outputRate);

// ---- Records ----
int Audio_AllocVoice(VoiceRecord** out);
int Audio_FreeVoice(VoiceRecord** handle);
int Audio_DestroyVoice(VoiceRecord* voice);
// Every voice stopped and every record given back, also those a caller holds (the shutdown).
int Audio_StopAllVoices();
// Every voice stopped while the program runs on: the fire-and-forget records go back, and a record
// a caller holds (the menus' effect voice, a ball's roll) stays its own, ready for its next sound.
int Audio_SilenceAllVoices();
int Audio_PauseAllVoices();

// ---- Playing ----
// Fire and forget: the record frees itself when the sound ends.
int PlaySoundResource(RSID rsid, uint32_t percent);
int Audio_PlayOnVoice(VoiceRecord* voice, RSID rsid);
int Audio_PlayOnVoiceFrom(VoiceRecord* voice, RSID rsid, float seconds);
int Audio_SubmitBuffer(VoiceRecord* voice, SoundHeader* sound);
int Audio_StartVoice(VoiceRecord* voice);
// While held (nested: each Audio_HoldStarts(1) is undone by one Audio_HoldStarts(0)), no voice
// starts: a start fails as on a machine without sound. A table the check loads makes no sound.
void Audio_HoldStarts(int held);
int Audio_SubmitAndStart(VoiceRecord* voice);
int Audio_SubmitBufferFrom(VoiceRecord* voice, SoundHeader* sound, float seconds);
int Audio_StartVoiceFrom(VoiceRecord* voice, float seconds);
// The sound a voice plays as the mixer has it: its RSID while the voice runs with a buffer still
// queued, 0 when it is stopped or played out, has no source voice or no sound, or is null. It
// answers at once, without waiting for Audio_Update to see the end and tell it.
RSID Audio_VoiceSound(const VoiceRecord* voice);
int Audio_SetVoiceVolume(VoiceRecord* voice, int32_t percent);
// Fades one voice, or (null) every voice in use and playing; always 1.
int Audio_FadeVolume(VoiceRecord* voice, int32_t percent, int32_t durationMs);

// The audio data of a loaded sound, and the check that refuses a damaged header (with a log
// line). size is the resource's size in bytes.
const uint8_t* Sound_GetData(const SoundHeader* sound);
int Sound_CheckHeader(const SoundHeader* sound, uint32_t size, RSID rsid);

// ---- Streams ----
int Audio_CreateStream(StreamRecord** out);
int Audio_DestroyStream(StreamRecord** handle);
int Audio_PlayStream(StreamRecord* stream, RSID rsid);
int Audio_ServiceStream(StreamRecord* stream);
int Audio_OnStreamHeader(AsyncIORecord* operation);
int Audio_OnStreamChunk(AsyncIORecord* operation);

// ---- Per-frame services, in this order ----
int Audio_Update();
int Audio_UpdateStreams();

// ---- The callback voice ----
// The main thread's side of the hand-over of the pull function: clears the function, then raises
// the busy flag and waits for the mixing thread's next end of buffer to lower it. Once this
// returns, the mixing thread has let go of the function it had and will not call it again. A
// table calls it before it stops its library. (Clearing the function before raising the flag
// matters: raised first, a pass that started before the flag could lower it and the next pass
// could still take the old function.) The wait is bounded: it also ends once no pass is inside
// the function, so a paused voice, a stopped device or a mixer nobody drives cannot hold it.
void Audio_ReleaseSoundPull();
// The callback voice (null when it could not be made).
HostAudioVoice* Audio_GetCallbackVoice();
VoiceCallback* Audio_GetVoiceCallback();

// Closes the display clip player before a clip is loaded; no clip player exists on this
// platform, so there is nothing to close.
void Video_Close();
