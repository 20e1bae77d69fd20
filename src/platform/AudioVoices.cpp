/*
 * Plays loaded sounds on a fixed table of voice records, streams sounds from open archives through
 * a ring of chunks, and feeds samples from a pull function to a separate voice. Audio_Init must
 * succeed before records or streams can be had. Audio_Update copies the mixer's state into the
 * records, and the stream service takes the playing chunk from there, so streams depend on that
 * update to advance. A stream's reads complete through callbacks that start its voice and submit
 * chunks, while the pull function runs in end-of-buffer passes and is guarded by atomics.
 */
#include "platform/AudioVoices.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/SoundFormat.h"
#include "platform/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

// Loaded anew in each end-of-buffer pass; while it is null the callback voice plays silence.
std::atomic<SoundPullFn> gSoundPullFn{nullptr};
// Raised by Audio_ReleaseSoundPull while it waits, and cleared at the end of an end-of-buffer
// pass.
std::atomic<int32_t> gSoundPullBusy{0};
// Passes of the end-of-buffer callback that may hold the pull function (0 or 1).
std::atomic<int32_t> gSoundPullInside{0};

namespace {

constexpr float kMaxFrequencyRatio = 2.0f;

// The callback voice's format.
constexpr uint32_t kPullRate = 24000;
// Counted in 16-bit values, not frames: 800 values are 400 stereo frames, 1/60 of a second at
// 24,000 Hz. The copy into a half is cut to this size.
constexpr int32_t kPullMaxValues = 800;
constexpr int32_t kPullMinValues = 792;

int gInitialised = 0;
VoiceRecord* gVoiceTable = nullptr;
MemHeap* gVoiceTableHeap = nullptr;
StreamRecord* gStreams = nullptr;
std::atomic<HostAudioVoice*> gCallbackVoice{nullptr};
VoiceCallback gVoiceCallback;
uint32_t gManualMixRate = 0;

HostAudioFormat FormatOf(const SoundHeader* s) {
    HostAudioFormat f{};
    f.formatTag = s->formatTag;
    f.channels = s->channels;
    f.sampleRate = s->sampleRate;
    f.bitsPerSample = s->bitsPerSample;
    return f;
}

// The sample format alone: what a source voice needs.
int BadHeader(RSID rsid) {
    // The constant 0 lets a caller log the refusal and fail in one return statement.
    DebugLog("Sound %x refused: bad sound header", unsigned(rsid));
    return 0;
}

// A loaded sound resource with a sound header that holds up; null otherwise.
SoundHeader* LookupSound(RSID rsid) {
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) return nullptr;
    if (record->type != kSoundResourceType) {
        BadHeader(rsid);
        return nullptr;
    }
    SoundHeader* sound = static_cast<SoundHeader*>(record->data);
    if (!Sound_CheckHeader(sound, record->unpackedSize, rsid)) return nullptr;
    return sound;
}

int CreateSourceVoice(VoiceRecord* voice, HostAudioVoiceCallback* callback) {
    const HostAudioFormat format = FormatOf(voice->mSound);
    return Host_AudioCreateVoice(&voice->mSourceVoice, &format, kMaxFrequencyRatio, callback);
}

// A record without a sound is treated as stereo, so the volumes can be set in either case.
int ApplyVolumes(VoiceRecord* voice) {
    return Host_AudioVoiceSetVolumes(voice->mSourceVoice, voice->mSound ? voice->mSound->channels : 2,
                                     voice->mChannelVolumes);
}

// The target moves along with the volume, which ends a running fade: Audio_Update moves a volume
// only while it differs from its target.
void SetVoiceGains(VoiceRecord* voice, float gain) {
    voice->mVolume = gain;
    voice->mChannelVolumes[0] = voice->mChannelVolumes[1] = gain;
    voice->mTargetVolume = gain;
}

// Rearms the event for the next play of the sound. The computed sample position stays, since it
// depends on the sound and the event time and not on progress.
void ResetTimedEvent(VoiceRecord* voice) {
    voice->mEventCounted = 0;
    voice->mEventLastSeen = 0;
    voice->mEventDone = 0;
}

void FreeVoiceBlock(void* block, MemHeap* heap) {
    if (heap)
        MemManager_FreeFromHeap(block, 0, heap);
    else
        MemManager_Free(block, 0);
}

// Bytes a stream reads of a sound resource: everything after the 2,048 bytes of its header.
uint32_t StreamBytesOf(const ResourceRecord* record) {
    // A resource no larger than its header gives 0 here; the plain subtraction would wrap round to
    // a huge unsigned size.
    return record->storedSize > kSoundDataOffset ? record->storedSize - kSoundDataOffset : 0;
}

// A resource that a stream can read: uncompressed bytes in an open archive.
int StreamableRecord(RSID rsid, ResourceRecord** out) {
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->archive || !record->archive->stream) return 0;
    // The stored size must cover a SoundHeader because Audio_PlayStream reads one from the start
    // of the resource before any sample data.
    if (record->type != kSoundResourceType || (record->flags & 1) ||
        record->storedSize < sizeof(SoundHeader)) {
        DebugLog("Sound %x refused: not a streamable sound", unsigned(rsid));
        return 0;
    }
    *out = record;
    return 1;
}

// Returns true when the completed read belongs to an earlier start of the stream (and has been
// counted off).
bool TakeRead(StreamRecord* s) {
    // Stale reads are counted, not identified, which relies on reads completing in the order they
    // were queued. With one read in flight at a restart, mStaleReads is 1; the new header read
    // makes two in flight, the first completion is dropped and the second is used.
    if (s->mReadsInFlight > 0) --s->mReadsInFlight;
    if (s->mStaleReads > 0) {
        --s->mStaleReads;
        return true;
    }
    return false;
}

// Moves only the file position and the byte count. The ring's write position stays, so a loop or a
// playlist change carries on in the next chunk behind what is already queued.
void RestartStream(StreamRecord* s, ResourceRecord* record) {
    s->mResource = record;
    s->mFile = record->archive->stream;
    s->mReadPos = record->offset + kSoundDataOffset;
    s->mRemaining = StreamBytesOf(record);
}

} // namespace

// ---- Start-up and shutdown ----

void Audio_UseManualMixing(uint32_t outputRate) {
    // Has to be called before Audio_Init, which reads the rate when it starts the mixer; 0 selects
    // the normal device output.
    gManualMixRate = outputRate;
}

int Audio_AllocVoiceTable() {
    void* table = nullptr;
    if (!MemManager_Alloc(&table, sizeof(VoiceRecord) * kVoiceCount) || !table) return 0;
    std::memset(table, 0, sizeof(VoiceRecord) * kVoiceCount);
    gVoiceTable = static_cast<VoiceRecord*>(table);
    // Remembered so that Audio_Shutdown returns the table to this heap, whichever heap is current
    // by then.
    gVoiceTableHeap = MemManager_GetCurrentHeap();
    return 1;
}

VoiceRecord* Audio_GetVoiceTable() {
    return gVoiceTable;
}

namespace {


int Audio_CreateMasteringVoice() {
    if (gManualMixRate) return Host_AudioStart(gManualMixRate, 0);
    if (!Host_AudioStart(0, 1)) return 0;
    // A game runs without sound hardware: silent, and the log says so.
    if (Host_AudioIsSilent()) DebugLog("No sound device: the game runs without sound");
    return 1;
}

int Audio_CreateCallbackVoice() {
    HostAudioFormat format{};
    format.formatTag = kHostAudioPcm;
    format.channels = 2;
    format.sampleRate = kPullRate;
    format.bitsPerSample = 16;
    HostAudioVoice* voice = nullptr;
    if (!Host_AudioCreateVoice(&voice, &format, kMaxFrequencyRatio, &gVoiceCallback)) return 0;
    Host_AudioVoiceFlush(voice);
    gVoiceCallback.mHalf = 0;
    // Stored ahead of the two calls below because OnBufferEnd submits to the voice it loads from
    // here; with null it would fill the halves and queue nothing.
    gCallbackVoice.store(voice);
    // Both halves are queued before the voice starts, so the mixing thread cannot take the
    // first one while the second is being written.
    gVoiceCallback.OnBufferEnd(nullptr);
    gVoiceCallback.OnBufferEnd(nullptr);
    return Host_AudioVoiceStart(voice);
}

} // namespace

int Audio_Init() {
    if (gInitialised) return 1;
    // There is no separate library to load on this platform: the mixer is built in.
    if (!Audio_CreateMasteringVoice()) return 0;
    // The mixer is stopped again on failure, so a later Audio_Init starts from the beginning.
    if (!Audio_AllocVoiceTable()) {
        Host_AudioStop();
        return 0;
    }
    for (int i = 0; i < kVoiceCount; ++i) gVoiceTable[i].mInUse = 0;
    // The callback voice is optional: start-up succeeds without it, and the null makes OnBufferEnd
    // and Audio_Shutdown pass over it.
    if (!Audio_CreateCallbackVoice()) gCallbackVoice.store(nullptr);
    gInitialised = 1;
    return 1;
}

int Audio_IsInitialised() {
    return gInitialised;
}

int Audio_Shutdown() {
    if (!gInitialised) return 1;
    // Voices owned by streams are not stopped by this call, and the stream list is merely dropped
    // further down. Streams therefore have to be destroyed beforehand, while the voice table they
    // point into still exists.
    if (!Audio_StopAllVoices()) return 0;
    // Swapped to null before the voice is destroyed, so an end-of-buffer pass that loads it
    // afterwards submits nothing.
    HostAudioVoice* callbackVoice = gCallbackVoice.exchange(nullptr);
    if (callbackVoice) Host_AudioDestroyVoice(callbackVoice);
    Host_AudioStop();
    if (gVoiceTable) {
        FreeVoiceBlock(gVoiceTable, gVoiceTableHeap);
        gVoiceTable = nullptr;
    }
    gStreams = nullptr;
    gInitialised = 0;
    return 1;
}

// ---- Records ----

int Audio_AllocVoice(VoiceRecord** out) {
    // Takes the first free record and clears it whole, so no callback, owner or event of the
    // previous user survives. When the table is full or not allocated it returns 0 and leaves the
    // output untouched.
    if (!out || !gVoiceTable) return 0;
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRecord* v = &gVoiceTable[i];
        if (v->mInUse) continue;
        std::memset(v, 0, sizeof *v);
        v->mInUse = 1;
        SetVoiceGains(v, 1.0f);
        v->mFadeStep = 0.0f;
        v->mRepeatCount = 1;
        *out = v;
        return 1;
    }
    return 0;
}

int Audio_FreeVoice(VoiceRecord** handle) {
    if (!handle || !*handle || !(*handle)->mInUse) return 1;
    VoiceRecord* v = *handle;
    // Cleared first because Audio_DestroyVoice calls back into this function for an auto-free
    // record; with the flag still set the two would call each other without end.
    v->mAutoFree = 0;
    if (!Audio_DestroyVoice(v)) return 0;
    v->mInUse = 0;
    *handle = nullptr;
    return 1;
}

// Ends the playback but keeps the record, with its sound and volumes, for another play. An
// auto-free record goes back to the table here, so its pointer must not be used afterwards. If the
// host cannot stop the voice, nothing is released and the result is 0.
int Audio_DestroyVoice(VoiceRecord* voice) {
    if (!voice) return 0;
    if (voice->mPlaying) {
        if (voice->mSourceVoice && !Host_AudioVoiceStop(voice->mSourceVoice)) return 0;
        voice->mPlaying = 0;
    }
    if (voice->mSourceVoice) {
        Host_AudioDestroyVoice(voice->mSourceVoice);
        voice->mSourceVoice = nullptr;
    }
    if (voice->mAutoFree) {
        VoiceRecord* handle = voice;
        Audio_FreeVoice(&handle);
    }
    return 1;
}

int Audio_StopAllVoices() {
    if (!gVoiceTable) return 1;
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRecord* v = &gVoiceTable[i];
        // A stream's voice goes through Audio_DestroyStream, which also has to deal with reads
        // under way and the ring the voice plays from.
        if (!v->mInUse || v->mOwnerStream) continue;
        v->mAutoFree = 0;
        if (!Audio_DestroyVoice(v)) return 0;
        v->mInUse = 0;
    }
    return 1;
}

// Unlike Audio_StopAllVoices, this leaves records held by callers in use, so their pointers stay
// valid and can be played on again.
int Audio_SilenceAllVoices() {
    if (!gVoiceTable) return 1;
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRecord* v = &gVoiceTable[i];
        if (!v->mInUse || v->mOwnerStream) continue;
        if (!Audio_DestroyVoice(v)) return 0; // a fire-and-forget record goes back as it stops
    }
    return 1;
}

// Stream voices are paused too. The source voice and the record stay, so Audio_StartVoice can
// start them again; until then Audio_Update skips them because mPlaying is 0.
int Audio_PauseAllVoices() {
    if (!gVoiceTable) return 1;
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRecord* v = &gVoiceTable[i];
        if (!v->mPlaying || !v->mSourceVoice) continue;
        if (Host_AudioVoiceStop(v->mSourceVoice)) v->mPlaying = 0;
    }
    return 1;
}

// ---- Sounds ----

const uint8_t* Sound_GetData(const SoundHeader* sound) {
    return reinterpret_cast<const uint8_t*>(ResourceField_Resolve(sound, offsetof(SoundHeader, dataField)));
}

int Sound_CheckHeader(const SoundHeader* sound, uint32_t size, RSID rsid) {
    return SoundFormat_Problem(sound, size) ? BadHeader(rsid) : 1;
}

// ---- Playing ----

int Audio_SubmitBuffer(VoiceRecord* voice, SoundHeader* sound) {
    if (!voice || !sound) return 0;
    HostAudioBuffer buffer{};
    buffer.flags = kHostAudioEndOfStream;
    buffer.bytes = sound->dataSize;
    buffer.data = Sound_GetData(sound);
    // A non-null context marks the buffer as playing: Audio_Update takes a null current context to
    // mean that the sound has ended.
    buffer.context = voice;
    if (sound->flags & kSoundFlagLoops) {
        // The first samples play once, as an intro; the rest loops.
        buffer.loopBegin = kSoundLoopStart;
        buffer.loopLength = sound->lengthSamples - kSoundLoopStart;
        buffer.loopCount = kHostAudioLoopInfinite;
        // A sound that is no longer than its intro has nothing to loop, and is refused before the
        // buffer reaches the host.
        if (sound->lengthSamples <= kSoundLoopStart) return 0;
    }
    if (!Host_AudioVoiceSubmit(voice->mSourceVoice, &buffer)) return 0;
    if (voice->mOnEvent) {
        voice->mEventCounted = 0;
        voice->mEventLastSeen = 0;
    }
    return 1;
}

int Audio_SubmitBufferFrom(VoiceRecord* voice, SoundHeader* sound, float seconds) {
    if (!voice || !sound) return 0;
    double first = double(sound->sampleRate) * double(seconds);
    // Written as a negated comparison so that NaN becomes 0 as well as negative values.
    if (!(first > 0.0)) first = 0.0;
    // Keeps the conversion to uint32_t below within its range.
    if (first > 4294967295.0) return 0;
    HostAudioBuffer buffer{};
    buffer.flags = kHostAudioEndOfStream;
    buffer.bytes = sound->dataSize;
    buffer.data = Sound_GetData(sound);
    buffer.context = voice;
    // The start is rounded down to a multiple of 128 samples: 0.5 seconds at 24,000 Hz is sample
    // 12,000, which becomes 11,904.
    buffer.playBegin = uint32_t(first) & ~127u;
    if (sound->flags & kSoundFlagLoops) buffer.loopCount = kHostAudioLoopInfinite; // the whole buffer
    if (!Host_AudioVoiceSubmit(voice->mSourceVoice, &buffer)) return 0;
    if (voice->mOnEvent) {
        voice->mEventCounted = 0;
        voice->mEventLastSeen = 0;
    }
    return 1;
}

namespace {
int gStartsHeld = 0; // Audio_HoldStarts's count
} // namespace

// Holds nest, so each one needs its own release; surplus releases stop at 0. While the count is
// above 0 Audio_StartVoice fails, and sounds asked for in that time are refused, not postponed.
void Audio_HoldStarts(int held) {
    gStartsHeld += held ? 1 : -1;
    if (gStartsHeld < 0) gStartsHeld = 0;
}

int Audio_StartVoice(VoiceRecord* voice) {
    if (!voice || !voice->mSourceVoice || gStartsHeld > 0) return 0;
    // The volumes are set before the start, so the first samples are already heard at the record's
    // volume.
    if (!ApplyVolumes(voice)) return 0;
    if (!Host_AudioVoiceStart(voice->mSourceVoice)) return 0;
    voice->mPlaying = 1;
    return 1;
}

int Audio_SubmitAndStart(VoiceRecord* voice) {
    if (!voice) return 0;
    return Audio_SubmitBuffer(voice, voice->mSound) && Audio_StartVoice(voice) ? 1 : 0;
}

int Audio_StartVoiceFrom(VoiceRecord* voice, float seconds) {
    if (!voice) return 0;
    return Audio_SubmitBufferFrom(voice, voice->mSound, seconds) && Audio_StartVoice(voice) ? 1 : 0;
}

int PlaySoundResource(RSID rsid, uint32_t percent) {
    SoundHeader* sound = LookupSound(rsid);
    if (!sound) return 0;
    VoiceRecord* voice = nullptr;
    if (!Audio_AllocVoice(&voice)) return 0;
    // No caller gets this record, so it must free itself: Audio_Update destroys the voice when the
    // sound ends, and the flag returns the record to the table.
    voice->mAutoFree = 1;
    voice->mRepeatCount = 1;
    voice->mSound = sound;
    voice->mRsid = uint32_t(rsid);
    SetVoiceGains(voice, float(percent) * 0.01f);
    if (CreateSourceVoice(voice, nullptr) && Audio_SubmitAndStart(voice)) return 1;
    // A record that never started would stay in use for ever: give it back.
    VoiceRecord* handle = voice;
    Audio_FreeVoice(&handle);
    return 0;
}

static int PlayOn(VoiceRecord* voice, RSID rsid, bool from, float seconds) {
    if (!voice) return 0;
    // The old sound stops before the new one is looked up, so a resource that is not loaded leaves
    // the voice silent. Volume and repeat count are the record's own and carry over to the new
    // sound.
    if (!Audio_DestroyVoice(voice)) return 0;
    SoundHeader* sound = LookupSound(rsid);
    if (!sound) return 0;
    voice->mSound = sound;
    if (!CreateSourceVoice(voice, nullptr)) return 0;
    if (!(from ? Audio_StartVoiceFrom(voice, seconds) : Audio_SubmitAndStart(voice))) return 0;
    voice->mRsid = uint32_t(rsid);
    return 1;
}

int Audio_PlayOnVoice(VoiceRecord* voice, RSID rsid) {
    return PlayOn(voice, rsid, false, 0.0f);
}

int Audio_PlayOnVoiceFrom(VoiceRecord* voice, RSID rsid, float seconds) {
    return PlayOn(voice, rsid, true, seconds);
}

RSID Audio_VoiceSound(const VoiceRecord* voice) {
    if (!voice || !voice->mPlaying || !voice->mSourceVoice || !voice->mSound) return 0;
    // Asks the mixer directly, since mPlaying and the stored context are only as fresh as the last
    // Audio_Update; a sound that has just ended already gives 0.
    HostAudioVoiceState state{};
    if (!Host_AudioVoiceGetState(voice->mSourceVoice, &state) || !state.currentContext) return 0;
    return RSID(voice->mRsid);
}

int Audio_SetVoiceVolume(VoiceRecord* voice, int32_t percent) {
    if (!voice) return 0;
    SetVoiceGains(voice, float(percent) * 0.01f);
    // On a voice that is not playing the gains are only stored; Audio_StartVoice applies them
    // later.
    if (voice->mPlaying && voice->mSourceVoice && !ApplyVolumes(voice)) return 0;
    return 1;
}

int Audio_FadeVolume(VoiceRecord* voice, int32_t percent, int32_t durationMs) {
    // Thirty steps a second, rounded to the nearest, with 0 ms standing for one second: 500 ms
    // gives 15 steps, so a fade from 1.0 to 0.4 moves by -0.04 a step.
    int steps = int(float(durationMs == 0 ? 1000 : durationMs) * 0.03f + 0.5f);
    if (steps < 1) steps = 1;
    const float target = float(percent) * 0.01f;
    auto fade = [&](VoiceRecord* v) {
        v->mTargetVolume = target;
        v->mFadeStep = (target - v->mVolume) / float(steps);
    };
    if (voice) {
        fade(voice);
        return 1;
    }
    if (!gVoiceTable) return 1;
    // With no voice given, the playing voices all fade. Each gets a step from its own current
    // volume, so loud and quiet ones reach the target together.
    for (int i = 0; i < kVoiceCount; ++i)
        if (gVoiceTable[i].mInUse && gVoiceTable[i].mPlaying) fade(&gVoiceTable[i]);
    return 1;
}

// ---- Per-frame service ----

int Audio_Update() {
    if (!gInitialised || !gVoiceTable) return 1;
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRecord* v = &gVoiceTable[i];
        if (!v->mInUse || !v->mPlaying || !v->mSourceVoice) continue;

        HostAudioVoiceState state{};
        // A failed query ends the whole pass, so the records after this one are not serviced in
        // this call.
        if (!Host_AudioVoiceGetState(v->mSourceVoice, &state)) return 0;
        v->mSamplesPlayed = uint32_t(state.samplesPlayed);
        v->mBuffersQueued = state.buffersQueued;
        v->mCurrentContext = state.currentContext;

        if (v->mOnEvent && !v->mEventDone && v->mSound) {
            // Converted from seconds to samples once and then kept: 0.25 seconds at 24,000 Hz is
            // position 6,000. Negative times become 0, which is due at once.
            if (!v->mEventPositionKnown) {
                const double at = std::round(double(v->mSound->sampleRate) * double(v->mEventTime));
                v->mEventPosition = at > 0.0 ? uint32_t(std::min(at, 4294967295.0)) : 0;
                v->mEventPositionKnown = 1;
            }
            // A played count of 0 after some progress means the mixer's counter has started over.
            // The event is then taken as reached, so one placed near the end is not lost between
            // two updates.
            if (v->mSamplesPlayed == 0) {
                if (v->mEventCounted != 0) v->mEventCounted = v->mEventPosition;
            } else {
                // Adds just the samples played since the last update. With the event at 6,000 and
                // the count going from 5,600 to 6,400 in one update, it is due although 6,000
                // itself was not seen.
                v->mEventCounted += v->mSamplesPlayed - v->mEventLastSeen;
                v->mEventLastSeen = v->mSamplesPlayed;
            }
            // The callback is called again on later updates until it returns a negative value,
            // which marks the event as done for this play.
            if (v->mEventCounted >= v->mEventPosition && v->mOnEvent(v->mEventArgument) < 0)
                v->mEventDone = 1;
        }

        // The mark is a fraction of the sound's length, 0.75 being three quarters. Nothing here
        // records the call, so it repeats on each update while the position is past the mark.
        if (v->mOnPosition && v->mPositionMark > 0.0f && v->mSound && v->mSound->lengthSamples > 0 &&
            float(v->mSamplesPlayed) / float(v->mSound->lengthSamples) >= v->mPositionMark)
            v->mOnPosition(0);

        if (!v->mCurrentContext) {
            ResetTimedEvent(v);
            // The repeat count is the number of plays left, the current one included: 3 goes to 2
            // and 1 with a new buffer each time, then ends after the third play. A count of 0 is
            // not lowered and repeats without end.
            if (v->mRepeatCount == 1) {
                // For a stream a null context may just mean that the next chunk has not arrived;
                // Audio_ServiceStream decides when it has ended.
                if (v->mOwnerStream) continue;
                v->mPlaying = 0;
                // Copied first because destroying an auto-free voice gives its record back. The
                // callback runs last, so it can start another sound in that same record.
                const AudioCallback finished = v->mOnFinished;
                if (!Audio_DestroyVoice(v)) return 0;
                if (finished) finished(0);
            } else if (!v->mOwnerStream) {
                if (v->mRepeatCount > 0) --v->mRepeatCount;
                if (!Audio_SubmitBuffer(v, v->mSound)) return 0;
            }
            continue;
        }

        if (v->mVolume != v->mTargetVolume) {
            // The step is per unit of gFrameScale: at a scale of 1, a step of -0.04 takes 15
            // updates from 1.0 to 0.4. Fades advance only while a buffer is playing, as ended ones
            // have left the loop body above.
            const float move = v->mFadeStep * gFrameScale;
            v->mVolume += move;
            // Stop exactly at the target: on passing it, and on coming within rounding error of
            // it (sums of float steps fall a hair short of where whole steps would land).
            const float left = v->mTargetVolume - v->mVolume;
            if ((v->mFadeStep >= 0.0f ? left <= 0.0f : left >= 0.0f) ||
                std::fabs(left) < std::fabs(move) * 1e-3f)
                v->mVolume = v->mTargetVolume;
            v->mChannelVolumes[0] = v->mChannelVolumes[1] = v->mVolume;
            if (!ApplyVolumes(v)) return 0;
        }
    }
    return 1;
}

// ---- Streams ----

int Audio_CreateStream(StreamRecord** out) {
    if (!out) return 0;
    void* block = nullptr;
    if (!MemManager_Alloc(&block, kStreamBlockBytes) || !block) return 0;
    // One block holds the record, the sound header and the ring. Only the part before the ring is
    // cleared, since chunks are read into the ring before they are submitted.
    std::memset(block, 0, kStreamRingOffset);
    StreamRecord* s = static_cast<StreamRecord*>(block);
    s->mHeap = MemManager_GetCurrentHeap();
    if (!Audio_AllocVoice(&s->mVoice)) {
        FreeVoiceBlock(block, s->mHeap);
        return 0;
    }
    // The owner link keeps the stop and silence calls away from this voice and leaves its end to
    // the stream service.
    s->mVoice->mOwnerStream = s;
    s->mHeader = reinterpret_cast<SoundHeader*>(static_cast<uint8_t*>(block) + sizeof(StreamRecord));
    s->mRing = static_cast<uint8_t*>(block) + kStreamRingOffset;
    s->mWritePos = s->mRing;
    s->mLoopCount = 1;
    s->mNext = gStreams;
    gStreams = s;
    *out = s;
    return 1;
}

int Audio_DestroyStream(StreamRecord** handle) {
    if (!handle || !*handle) return 1;
    StreamRecord* s = *handle;
    if (s->mActive) {
        if (!Audio_DestroyVoice(s->mVoice)) return 0;
        s->mActive = s->mActive2 = 0;
    }
    // A read still under way writes into the block and completes into the record: let it finish
    // before the block goes.
    s->mStaleReads = s->mReadsInFlight;
    // With the reads marked stale, the completions delivered here are counted off in TakeRead and
    // start or submit nothing. The second condition ends the wait when no operation is left that
    // could lower the count.
    while (s->mReadsInFlight > 0 && AsyncIO_PendingCount() > 0) {
        AsyncIO_Service();
        std::this_thread::yield();
    }
    s->mVoice->mOwnerStream = nullptr;
    if (!Audio_FreeVoice(&s->mVoice)) return 0;
    // The stream leaves the list before its block is freed, as the list runs through the records
    // themselves.
    for (StreamRecord** link = &gStreams; *link; link = &(*link)->mNext) {
        if (*link == s) {
            *link = s->mNext;
            break;
        }
    }
    FreeVoiceBlock(s, s->mHeap);
    *handle = nullptr;
    return 1;
}

// Returns as soon as the header read is queued; the sound starts later, in Audio_OnStreamHeader.
// Until then mActive is 0 and Audio_UpdateStreams passes over the stream.
int Audio_PlayStream(StreamRecord* stream, RSID rsid) {
    if (!stream) return 0;
    StreamRecord* s = stream;
    if (s->mActive) {
        if (!Audio_DestroyVoice(s->mVoice)) return 0;
        s->mActive = s->mActive2 = 0;
    }
    // Reads queued for an earlier start still complete; their data is dropped.
    s->mStaleReads = s->mReadsInFlight;
    // A stale chunk returns before it would clear this flag, so it is cleared here; left set, it
    // would keep Audio_ServiceStream from queuing reads for the new sound.
    s->mReadPending = 0;
    ResourceRecord* record = nullptr;
    if (!StreamableRecord(rsid, &record)) return 0;
    RestartStream(s, record);
    s->mRsid = rsid;
    if (!AsyncIO_Queue(s->mFile, s->mHeader, record->offset, sizeof(SoundHeader), Audio_OnStreamHeader, s))
        return 0;
    ++s->mReadsInFlight;
    return 1;
}

int Audio_OnStreamHeader(AsyncIORecord* operation) {
    StreamRecord* s = static_cast<StreamRecord*>(operation->user);
    if (!s || TakeRead(s)) return 1;
    VoiceRecord* voice = s->mVoice;
    voice->mSound = s->mHeader;
    if (operation->status[0] || !SoundFormat_Playable(s->mHeader)) return BadHeader(s->mRsid);
    if (!CreateSourceVoice(voice, nullptr)) return 0;
    s->mWritePos = s->mRing;
    s->mPlayingChunk = s->mRing;
    // A context left from the previous sound could equal the ring's first chunk, and the service
    // would then take the write position for the playing chunk and queue no read.
    voice->mCurrentContext = nullptr;
    Host_AudioVoiceFlush(voice->mSourceVoice);
    // The voice starts with nothing queued and plays chunks as they are submitted; the service
    // call below asks for the first one at once.
    if (!Audio_StartVoice(voice)) return 0;
    s->mActive = s->mActive2 = 1;
    return Audio_ServiceStream(s);
}

int Audio_OnStreamChunk(AsyncIORecord* operation) {
    StreamRecord* s = static_cast<StreamRecord*>(operation->user);
    if (!s || TakeRead(s)) return 1;
    if (!s->mActive) {
        s->mReadPending = 0;
        return 1;
    }
    // The next read is allowed before the status is checked. After a failed read neither position
    // has moved, so the next service call asks for the same bytes again.
    s->mReadPending = 0;
    if (operation->status[0]) return 0;
    // Progress follows the bytes actually read, so a short read is made up by the next one.
    const uint32_t bytes = operation->count;
    s->mReadPos += bytes;
    s->mRemaining -= std::min(bytes, s->mRemaining);
    HostAudioBuffer buffer{};
    buffer.flags = s->mRemaining == 0 ? uint32_t(kHostAudioEndOfStream) : 0u;
    // Only whole sample frames go to the voice.
    const uint32_t frame = s->mHeader->blockAlign ? s->mHeader->blockAlign : 1;
    // With 4-byte frames, a read of 1,002 bytes submits 1,000.
    buffer.bytes = bytes - bytes % frame;
    buffer.data = s->mWritePos;
    // The chunk's address serves as its name: it comes back as the voice's current context and
    // tells the service which part of the ring is playing.
    buffer.context = s->mWritePos;
    if (buffer.bytes > 0 && !Host_AudioVoiceSubmit(s->mVoice->mSourceVoice, &buffer)) return 0;
    // Advances by a full chunk even after a short read, so write positions stay on chunk
    // boundaries and can be compared with the playing chunk.
    s->mWritePos += kStreamChunkBytes;
    if (s->mWritePos >= s->mRing + kStreamChunkCount * kStreamChunkBytes) s->mWritePos = s->mRing;
    return 1;
}

int Audio_ServiceStream(StreamRecord* stream) {
    StreamRecord* s = stream;
    if (!s) return 0;
    s->mPlayingChunk = s->mVoice->mCurrentContext;
    // One chunk read is in flight at a time. Filling stops when the write position reaches the
    // playing chunk, because the read would overwrite samples still being heard.
    if (!s->mReadPending && s->mWritePos != s->mPlayingChunk) {
        if (s->mRemaining == 0) {
            if (s->mLoopCount == 1) {
                if (s->mPlaylist && *s->mPlaylist) {
                    // The pointer moves before it is read, so the first entry stands for the sound
                    // already playing: with A, B, 0 the stream started on A goes on to B and then
                    // ends. The header is not read again, so the sounds of a playlist must share
                    // the first one's format.
                    ++s->mPlaylist;
                    if (*s->mPlaylist != 0) {
                        ResourceRecord* next = nullptr;
                        if (!StreamableRecord(*s->mPlaylist, &next)) return 0;
                        RestartStream(s, next);
                    }
                }
            } else {
                // Counts plays like a voice's repeat count: 3 plays three times, and 0 is not
                // lowered, so it loops without end.
                if (s->mLoopCount >= 2) --s->mLoopCount;
                RestartStream(s, s->mResource);
            }
        }
        if (s->mRemaining != 0) {
            const uint32_t n = std::min(s->mRemaining, kStreamChunkBytes);
            if (!AsyncIO_Queue(s->mFile, s->mWritePos, s->mReadPos, n, Audio_OnStreamChunk, s)) return 0;
            ++s->mReadsInFlight;
            s->mReadPending = 1;
        }
    }
    // The end needs all three: no bytes left to read, no read under way and no chunk playing, so
    // the chunks already queued are heard out.
    if (s->mRemaining == 0 && !s->mReadPending && !s->mPlayingChunk) {
        Audio_DestroyVoice(s->mVoice);
        s->mActive = s->mActive2 = 0;
        int result = 1;
        if (s->mOnFinished && s->mOnFinished(0) == 0) result = 0;
        // Comes last, since it frees the block that holds the record; the result was saved in a
        // local before that.
        if (s->mAutoDestroy) {
            StreamRecord* handle = s;
            Audio_DestroyStream(&handle);
        }
        return result;
    }
    return 1;
}

int Audio_UpdateStreams() {
    if (!gInitialised) return 1;
    for (StreamRecord* s = gStreams; s;) {
        // Fetched before the service call, which may destroy a finished stream and free its
        // record.
        StreamRecord* next = s->mNext;
        if (s->mActive && !Audio_ServiceStream(s)) return 0;
        s = next;
    }
    return 1;
}

// ---- The callback voice ----

void VoiceCallback::OnBufferEnd(void* context) {
    // The two halves take turns, so one can be filled while the other is still queued or playing.
    uint8_t* half = mHalves[mHalf & 1];
    int32_t n = 0;
    // Marked before the function is read and cleared once its samples are copied: the release
    // below waits only for such a pass.
    gSoundPullInside.fetch_add(1);
    const SoundPullFn pull = gSoundPullFn.load();
    if (pull) {
        const int16_t* samples = pull(&n);
        if (n < 0 || !samples) n = 0;
        if (n > kPullMaxValues) n = kPullMaxValues;
        if (n > 0) std::memcpy(half, samples, size_t(n) * 2);
    }
    gSoundPullInside.fetch_sub(1);
    // A pass with too few values is replaced by silence as a whole, 396 frames long: 600 values
    // are dropped, not padded. Something is thus submitted in each pass, and its end brings the
    // next one.
    if (n < kPullMinValues) {
        n = kPullMinValues;
        std::memset(half, 0, size_t(n) * 2);
    }
    HostAudioBuffer buffer{};
    // 800 values are 400 frames of 4 bytes, 1,600 bytes in all; an odd last value is left out.
    buffer.bytes = uint32_t(n / 2) * 4; // whole stereo frames
    buffer.data = half;
    buffer.playLength = uint32_t(n / 2);
    buffer.context = context;
    mHalf ^= 1;
    if (HostAudioVoice* voice = gCallbackVoice.load()) Host_AudioVoiceSubmit(voice, &buffer);
    gSoundPullBusy.store(0);
}

// After the return no pass is inside the old function, and it is not called again unless it is
// stored anew. It must not be called from within the pull function: the wait would be for the very
// pass that is running it.
void Audio_ReleaseSoundPull() {
    // The function goes first, then the flag is raised: any pass that still saw the function
    // started before the flag and clears it only after its call, so the flag read clear after
    // being raised means no pass holds the function any more.
    // The wait ends as soon as no pass is between reading the function and copying its samples
    // (a pass that starts later reads null), so it lasts one library call at most, also when the
    // voice is paused or nothing mixes.
    gSoundPullFn.store(nullptr);
    gSoundPullBusy.store(1);
    while (gSoundPullBusy.load() && gSoundPullInside.load() != 0) std::this_thread::yield();
    gSoundPullBusy.store(0);
}

HostAudioVoice* Audio_GetCallbackVoice() {
    return gCallbackVoice.load();
}

VoiceCallback* Audio_GetVoiceCallback() {
    return &gVoiceCallback;
}

void Video_Close() {}
