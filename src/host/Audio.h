#pragma once

#include <cstdint>

// Sound output: a mixer of source voices, each playing a queue of submitted buffers of PCM
// samples, mixed into stereo float at the output rate by an SDL audio device's callback (or,
// without a device, by whoever calls Host_AudioMix: tests and benchmarks). A voice has its own
// channel volumes, a frequency ratio (pitch) and can be started and stopped (paused) at will.
// Callbacks of a voice run on the mixing thread, in the middle of a mix pass, so that a buffer
// submitted from the end-of-buffer callback follows the ended one without a gap.
//
// The voices come from a fixed pool made when the mixer starts; nothing is allocated while sound
// plays. Results are 1 for success and 0 for failure.

// Sample formats of a voice.
enum : uint16_t {
    kHostAudioPcm = 1,   // integer samples: 8-bit unsigned or 16-bit signed
    kHostAudioFloat = 3, // 32-bit float samples
};

struct HostAudioFormat {
    uint16_t formatTag;
    uint16_t channels; // 1 or 2
    uint32_t sampleRate;
    uint16_t bitsPerSample;
};

constexpr uint32_t kHostAudioMaxQueued = 64;     // buffers queued on one voice at most
constexpr uint32_t kHostAudioLoopInfinite = 255; // loop count that loops for ever
constexpr uint32_t kHostAudioMaxLoopCount = 254; // largest finite loop count
constexpr uint32_t kHostAudioVoicePool = 96;     // source voices alive at once at most
constexpr float kHostAudioMaxRatio = 1024.0f;

// Buffer flags.
enum : uint32_t {
    kHostAudioEndOfStream = 1, // no buffer follows this one
};

// One buffer of samples. Positions and lengths count sample frames. playLength 0 plays to the
// end; with loopCount above 0 the region [loopBegin, loopBegin + loopLength) is repeated that
// many more times (kHostAudioLoopInfinite: for ever), loopLength 0 meaning up to the end of the
// play region. The samples stay the caller's and must live until the buffer has ended.
struct HostAudioBuffer {
    uint32_t flags;
    uint32_t bytes;
    const uint8_t* data;
    uint32_t playBegin;
    uint32_t playLength;
    uint32_t loopBegin;
    uint32_t loopLength;
    uint32_t loopCount;
    void* context; // handed back by the callbacks and the voice state
};

struct HostAudioVoiceState {
    uint64_t samplesPlayed; // frames consumed since the voice was made or its last stream ended
    uint32_t buffersQueued; // including the one playing
    void* currentContext;   // context of the buffer playing; null when none is queued
};

// What a voice tells its owner, on the mixing thread. Only Host_AudioVoice* calls on voices
// (submit, flush, state, volumes) may be made from inside; a voice must not be destroyed there.
class HostAudioVoiceCallback {
public:
    virtual void OnPassStart(uint32_t bytesRequired) {}
    virtual void OnPassEnd() {}
    virtual void OnStreamEnd() {}
    virtual void OnBufferStart(void* context) {}
    virtual void OnBufferEnd(void* context) {}
    virtual void OnLoopEnd(void* context) {}
    virtual void OnVoiceError(void* context, int32_t error) {}

protected:
    ~HostAudioVoiceCallback() = default;
};

struct HostAudioVoice;

// ---- The mixer and the output ----
// Number of output devices SDL offers (starting SDL's audio layer when needed); -1 on failure.
int Host_AudioDeviceCount();
// Starts the mixer at the given output rate (0: the device's preferred rate, or 48,000 Hz).
// With openDevice set, an SDL audio device (stereo float) is opened and its callback mixes (SDL's
// silent dummy output when the machine has no sound device); otherwise nothing mixes until
// Host_AudioMix is called.
int Host_AudioStart(uint32_t outputRate, int openDevice);
// Closes the device and destroys every voice.
void Host_AudioStop();
// 1 while the device open is SDL's silent output standing in for a missing sound device.
int Host_AudioIsSilent();
int Host_AudioIsStarted();
uint32_t Host_AudioOutputRate();
// Mixes the next frames of every running voice into out (interleaved stereo, overwritten).
// Only for a mixer started without a device.
void Host_AudioMix(float* out, uint32_t frames);

// ---- Voices ----
// maxRatio bounds the frequency ratio the voice will be given (above 0, at most 1,024).
int Host_AudioCreateVoice(HostAudioVoice** out, const HostAudioFormat* format, float maxRatio,
                          HostAudioVoiceCallback* callback);
int Host_AudioDestroyVoice(HostAudioVoice* voice);
int Host_AudioVoiceStart(HostAudioVoice* voice);
// Stops taking samples; the queue and the position stay, so a later start resumes.
int Host_AudioVoiceStop(HostAudioVoice* voice);
// Queues a buffer; refused when it does not match the format, its regions do not fit it or the
// queue is full.
int Host_AudioVoiceSubmit(HostAudioVoice* voice, const HostAudioBuffer* buffer);
// Drops every queued buffer that has not started playing.
int Host_AudioVoiceFlush(HostAudioVoice* voice);
// One volume per source channel (linear, 1.0 = as recorded). A mono voice feeds both output
// channels.
int Host_AudioVoiceSetVolumes(HostAudioVoice* voice, uint32_t channels, const float* volumes);
// Playback speed relative to the recorded rate, within (0, maxRatio].
int Host_AudioVoiceSetFrequencyRatio(HostAudioVoice* voice, float ratio);
int Host_AudioVoiceGetState(HostAudioVoice* voice, HostAudioVoiceState* out);
