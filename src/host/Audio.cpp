/*
 * Mixes a fixed pool of source voices into interleaved stereo float, driven by an SDL device
 * callback or by a caller of Host_AudioMix. Submitted buffers enter a voice's ring queue.
 * MixLocked then walks the running voices, and MixVoice resamples each one by linear interpolation
 * and adds it to the output. When a position runs past the end of a region, CrossBoundary either
 * wraps it into the loop or retires the buffer and tells the owner. One recursive lock guards the
 * pool, the rate and the device id. It must not be held while a device is opened or closed,
 * because the device thread takes it too.
 */
#include "host/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

// A queue slot: the submitted descriptor with its regions resolved to frame positions. Both ends
// are exclusive, so playBegin 0 and playEnd 100 play frames 0 to 99.
struct HostAudioQueuedBuffer {
    HostAudioBuffer buffer;
    uint32_t playEnd;
    uint32_t loopBegin;
    uint32_t loopEnd;
    uint32_t loopsLeft; // kHostAudioLoopInfinite: for ever
    // Set by MixVoice when it first reaches the buffer. Host_AudioVoiceFlush keeps the head buffer
    // only if this is set.
    bool begun;
};

// All zero bytes means a free slot, which is why creating and destroying a voice both clear the
// whole struct.
struct HostAudioVoice {
    bool inUse;
    HostAudioFormat format;
    uint32_t frameBytes;
    float maxRatio;
    HostAudioVoiceCallback* callback;
    bool running;
    float volumes[2];
    float ratio;
    uint64_t step; // source frames per output frame, 32.32 fixed point
    HostAudioQueuedBuffer queue[kHostAudioMaxQueued];
    // Ring queue: head is the slot playing or next to play, and count includes it. The next free
    // slot is (head + count) % kHostAudioMaxQueued.
    uint32_t head;
    uint32_t count;
    uint32_t pos;   // frame of the buffer playing
    uint32_t frac;  // position between pos and the next frame, 0.32 fixed point
    uint32_t carry; // frames overshot at the end of the last buffer, skipped in the next
    uint64_t samplesPlayed;
};

namespace {

// The mixer's state. The lock is taken by every voice call and held for a whole mix pass; it is
// recursive because the callbacks, which run inside a pass, may submit buffers.
std::recursive_mutex gLock;
// Voice handles are pointers into this array, so they all die with it in Host_AudioStop.
HostAudioVoice* gVoices = nullptr;
uint32_t gRate = 0;
bool gStarted = false;
bool gSdlAudioStarted = false;
// SDL's audio layer runs on its silent dummy output in place of a missing sound device.
bool gSilentOutput = false;
SDL_AudioDeviceID gDevice = 0;
// Thread now inside a mix pass; a default id, which matches no running thread, between passes.
std::atomic<std::thread::id> gMixThread{};

constexpr uint32_t kDefaultRate = 48000;

// A 24,000 Hz voice at ratio 1 on a 48,000 Hz output advances 0.5 frame per output frame, giving
// 2147483648. The floor of 1 keeps the position moving however small the ratio. The result depends
// on gRate, so it holds only for the rate in force when it was computed.
uint64_t StepOf(const HostAudioVoice* v) {
    const double step = double(v->format.sampleRate) / double(gRate) * double(v->ratio) * 4294967296.0;
    return step < 1.0 ? 1 : uint64_t(step);
}

// Call with gLock held, since Host_AudioStop frees the pool under it. Null, pointers outside the
// pool and free slots are all refused.
bool ValidVoice(const HostAudioVoice* v) {
    return v && gVoices && v >= gVoices && v < gVoices + kHostAudioVoicePool && v->inUse;
}

// Sample readers: frame f, channel c, as a float in [-1, 1).
struct ReadU8 {
    // The index counts single samples, not frames: stereo callers pass frame * 2 + channel.
    // Unsigned 8-bit silence is 128, so 0 gives -1 and 255 gives about 0.992.
    static float Get(const uint8_t* d, uint32_t i) { return (float(d[i]) - 128.0f) * (1.0f / 128.0f); }
};
struct ReadS16 {
    static float Get(const uint8_t* d, uint32_t i) {
        int16_t s;
        // Copied bytewise because the caller's data need not be aligned for the sample type.
        std::memcpy(&s, d + size_t(i) * 2, 2);
        return float(s) * (1.0f / 32768.0f);
    }
};
struct ReadF32 {
    static float Get(const uint8_t* d, uint32_t i) {
        float s;
        std::memcpy(&s, d + size_t(i) * 4, 4);
        return s;
    }
};

// Needs count above 0. The slot's contents stay behind but may be overwritten by the next submit.
void PopBuffer(HostAudioVoice* v) {
    v->head = (v->head + 1) % kHostAudioMaxQueued;
    --v->count;
}

// Handles reaching the end of the loop region or of the play region with `over` frames of
// advance left past it. Answers false when the voice has nothing more to play in this pass.
bool CrossBoundary(HostAudioVoice* v, uint64_t over) {
    HostAudioQueuedBuffer* q = &v->queue[v->head];
    // With play region 0-100, loop 20-60 and two loops, frames 0-60, 20-60 and 20-100 are heard:
    // once loopsLeft reaches 0, MixVoice runs on to playEnd.
    if (q->loopsLeft > 0) {
        if (q->loopsLeft != kHostAudioLoopInfinite) --q->loopsLeft;
        const uint32_t length = q->loopEnd - q->loopBegin;
        // The modulo keeps a large step inside the loop: with loop 10-14 and 6 frames over, the
        // position becomes 10 + 6 % 4 = 12.
        v->pos = q->loopBegin + uint32_t(over % length);
        if (v->callback) v->callback->OnLoopEnd(q->buffer.context);
        return true;
    }
    // Copied before the pop because OnBufferEnd may submit, and on a queue that was full the new
    // buffer lands in this very slot. Popping first is also what gives that submit its room.
    const HostAudioBuffer ended = q->buffer;
    PopBuffer(v);
    v->carry = uint32_t(std::min<uint64_t>(over, UINT32_MAX));
    // The next stream starts at its own playBegin with a fresh count. This precedes the callbacks,
    // so a state query from OnBufferEnd already reads 0 samples played.
    if (ended.flags & kHostAudioEndOfStream) {
        v->samplesPlayed = 0;
        v->carry = 0;
    }
    if (v->callback) {
        v->callback->OnBufferEnd(ended.context);
        if (ended.flags & kHostAudioEndOfStream) v->callback->OnStreamEnd();
    }
    return true;
}

// Adds up to frames output frames of one voice. The outer loop runs once per stretch between
// boundaries and rechecks the voice each time, as callbacks may stop it, flush it or submit more.
// If the queue runs dry, the rest of the output keeps what other voices put there.
template <class Reader, uint32_t Channels> void MixVoice(HostAudioVoice* v, float* out, uint32_t frames) {
    uint32_t i = 0;
    while (i < frames && v->running && v->count > 0) {
        HostAudioQueuedBuffer* q = &v->queue[v->head];
        if (!q->begun) {
            q->begun = true;
            uint64_t start = uint64_t(q->buffer.playBegin) + v->carry;
            v->carry = 0;
            // A buffer shorter than the carried overshoot still plays its last frame, so it ends
            // normally and its callbacks come. With playBegin 0, carry 5 and playEnd 3, the
            // position is 2.
            v->pos = start < q->playEnd ? uint32_t(start) : q->playEnd - 1;
            if (v->callback) {
                v->callback->OnBufferStart(q->buffer.context);
                continue; // the callback may have changed the queue
            }
        }
        const bool looping = q->loopsLeft > 0;
        const uint32_t end = looping ? q->loopEnd : q->playEnd;
        // Neighbour used when interpolating from the last frame: the loop's first frame, so the
        // seam is smooth, or the last frame itself, so nothing past the region is read.
        const uint32_t wrap = looping ? q->loopBegin : end - 1;
        // Local copies are good for the whole inner loop: the lock keeps other threads out, and no
        // callback runs until the loop is left.
        const uint8_t* data = q->buffer.data;
        const float left = v->volumes[0];
        const float right = Channels == 2 ? v->volumes[1] : v->volumes[0];
        const uint64_t step = v->step;
        uint32_t pos = v->pos;
        uint64_t frac = v->frac;
        uint64_t over = 0;
        bool crossed = false;
        while (i < frames) {
            const uint32_t next = pos + 1 < end ? pos + 1 : wrap;
            const float t = float(frac) * (1.0f / 4294967296.0f);
            if (Channels == 1) {
                const float a = Reader::Get(data, pos);
                const float s = a + (Reader::Get(data, next) - a) * t;
                out[2 * i] += s * left;
                out[2 * i + 1] += s * right;
            } else {
                const float a0 = Reader::Get(data, pos * 2), a1 = Reader::Get(data, pos * 2 + 1);
                const float s0 = a0 + (Reader::Get(data, next * 2) - a0) * t;
                const float s1 = a1 + (Reader::Get(data, next * 2 + 1) - a1) * t;
                out[2 * i] += s0 * left;
                out[2 * i + 1] += s1 * right;
            }
            ++i;
            // Whole frames collect in the upper 32 bits. A fraction of 0.75 plus a step of 1.5
            // makes 2.25: advance 2, keep 0.25.
            frac += step;
            const uint64_t advance = frac >> 32;
            frac &= 0xFFFFFFFFu;
            if (advance == 0) continue;
            v->samplesPlayed += advance;
            const uint64_t target = uint64_t(pos) + advance;
            if (target < end) {
                pos = uint32_t(target);
                continue;
            }
            over = target - end;
            crossed = true;
            break;
        }
        // Stored before CrossBoundary, which may replace pos. The fraction is kept across loops
        // and buffers, so the pitch stays even over the join.
        v->pos = pos;
        v->frac = uint32_t(frac);
        if (crossed) CrossBoundary(v, over);
    }
}

// The caller holds gLock. The output is cleared first because voices add to it, so no voices means
// silence.
void MixLocked(float* out, uint32_t frames) {
    std::memset(out, 0, sizeof(float) * 2 * frames);
    if (!gVoices) return;
    gMixThread.store(std::this_thread::get_id());
    for (uint32_t n = 0; n < kHostAudioVoicePool; ++n) {
        HostAudioVoice* v = &gVoices[n];
        if (!v->inUse || !v->running) continue;
        // Comes before the queue is checked, so a voice that has run dry can be fed here and heard
        // in this pass. The byte count is for ratio 1 at the output rate: 512 frames of 16-bit
        // stereo give 2,048.
        if (v->callback) v->callback->OnPassStart(frames * v->frameBytes);
        if (v->count > 0) {
            const bool stereo = v->format.channels == 2;
            if (v->format.formatTag == kHostAudioFloat)
                stereo ? MixVoice<ReadF32, 2>(v, out, frames) : MixVoice<ReadF32, 1>(v, out, frames);
            else if (v->format.bitsPerSample == 8)
                stereo ? MixVoice<ReadU8, 2>(v, out, frames) : MixVoice<ReadU8, 1>(v, out, frames);
            else
                stereo ? MixVoice<ReadS16, 2>(v, out, frames) : MixVoice<ReadS16, 1>(v, out, frames);
        }
        if (v->inUse && v->callback) v->callback->OnPassEnd();
    }
    gMixThread.store(std::thread::id());
}

void SDLCALL DeviceCallback(void*, Uint8* stream, int length) {
    float* out = reinterpret_cast<float*>(stream);
    const uint32_t frames = uint32_t(length) / (2 * sizeof(float));
    std::lock_guard<std::recursive_mutex> guard(gLock);
    MixLocked(out, frames);
    // Summed voices can exceed full scale. Only this path clamps; Host_AudioMix returns the raw
    // sum.
    for (uint32_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void StopSdlAudio() {
    if (!gSdlAudioStarted) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSdlAudioStarted = false;
    gSilentOutput = false;
}

// SDL's silent dummy output in place of a sound device: it consumes the mix at the real rate, so
// voices still end and their events still come.
bool StartSilentOutput() {
    StopSdlAudio();
    std::fprintf(stderr, "Audio: no sound device (%s): playing without sound\n", SDL_GetError());
    // Override priority beats a driver chosen in the environment. The hint is reset below so that
    // a later start looks for a real device again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    gSdlAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    gSilentOutput = gSdlAudioStarted;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return gSdlAudioStarted;
}

// SDL's audio layer on the machine's sound output, or the silent one where the machine has none
// (no driver starts, or the one that starts lists no device).
bool StartSdlAudio() {
    if (gSdlAudioStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        gSdlAudioStarted = true;
        // SDL answers -1 when it cannot list devices, though the default one may still open, so
        // only an exact 0 counts as none.
        if (SDL_GetNumAudioDevices(0) != 0) return true;
    }
    return StartSilentOutput();
}

// The recursive lock does not hold back calls made from callbacks, so this test is what tells them
// apart.
bool OnMixThread() {
    return gMixThread.load() == std::this_thread::get_id();
}

} // namespace

// Leaves SDL's audio layer running until Host_AudioStop, even if the mixer is never started.
int Host_AudioDeviceCount() {
    if (!StartSdlAudio()) return -1;
    return SDL_GetNumAudioDevices(0);
}

// Fails if already started, leaving the running mixer as it was.
int Host_AudioStart(uint32_t outputRate, int openDevice) {
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        if (gStarted) return 0;
        gVoices = new (std::nothrow) HostAudioVoice[kHostAudioVoicePool];
        if (!gVoices) return 0;
        std::memset(static_cast<void*>(gVoices), 0, sizeof(HostAudioVoice) * kHostAudioVoicePool);
        gRate = outputRate ? outputRate : kDefaultRate;
        gStarted = true;
    }
    if (!openDevice) return 1;

    // The device is opened and started without the lock: its thread takes the lock in the
    // callback while SDL holds the device's own lock.
    SDL_AudioSpec want{}, have{};
    want.freq = int(outputRate ? outputRate : kDefaultRate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = DeviceCallback;
    // With a rate asked for, SDL converts to the hardware and the mixer keeps that rate; otherwise
    // the device may choose, and have.freq tells what it chose.
    const int changes = outputRate ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    SDL_AudioDeviceID device = StartSdlAudio() ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes) : 0;
    // The device listed could not be opened (taken by another program, or gone).
    if (device == 0 && StartSilentOutput()) device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
    if (device == 0) {
        // Frees the pool made above, so a failed start can be tried again.
        Host_AudioStop();
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        gDevice = device;
        gRate = uint32_t(have.freq);
    }
    // SDL opens devices paused, so the first callback comes only after gRate holds the real rate.
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

void Host_AudioStop() {
    // Closing the device waits for its callback, which takes the lock: close it first.
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        device = gDevice;
        gDevice = 0;
    }
    if (device) SDL_CloseAudioDevice(device);
    std::lock_guard<std::recursive_mutex> guard(gLock);
    delete[] gVoices;
    gVoices = nullptr;
    gStarted = false;
    gRate = 0;
    StopSdlAudio();
}

int Host_AudioIsSilent() {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    // The silent layer may be up merely because devices were counted, so an open device is
    // required as well.
    return gDevice && gSilentOutput ? 1 : 0;
}

int Host_AudioIsStarted() {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gStarted ? 1 : 0;
}

uint32_t Host_AudioOutputRate() {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gRate;
}

void Host_AudioMix(float* out, uint32_t frames) {
    if (!out) return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    // With a device open its callback owns the mix; out is then left untouched.
    if (gDevice) return;
    MixLocked(out, frames);
}

int Host_AudioCreateVoice(HostAudioVoice** out, const HostAudioFormat* format, float maxRatio,
                          HostAudioVoiceCallback* callback) {
    if (!out || !format) return 0;
    const HostAudioFormat& f = *format;
    if (f.channels < 1 || f.channels > 2) return 0;
    if (f.sampleRate < 1000 || f.sampleRate > 200000) return 0;
    if (f.formatTag == kHostAudioPcm) {
        if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return 0;
    } else if (f.formatTag == kHostAudioFloat) {
        if (f.bitsPerSample != 32) return 0;
    } else {
        return 0;
    }
    // Written as a negated comparison so that NaN is refused too.
    if (!(maxRatio > 0.0f) || maxRatio > kHostAudioMaxRatio) return 0;

    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!gStarted || !gVoices) return 0;
    for (uint32_t n = 0; n < kHostAudioVoicePool; ++n) {
        HostAudioVoice* v = &gVoices[n];
        if (v->inUse) continue;
        // Clears what the slot's last user left. The new voice is stopped, with an empty queue,
        // until Host_AudioVoiceStart.
        std::memset(static_cast<void*>(v), 0, sizeof *v);
        v->inUse = true;
        v->format = f;
        v->frameBytes = uint32_t(f.channels) * (f.bitsPerSample / 8u);
        v->maxRatio = maxRatio;
        v->callback = callback;
        v->volumes[0] = v->volumes[1] = 1.0f;
        v->ratio = 1.0f;
        v->step = StepOf(v);
        *out = v;
        return 1;
    }
    return 0;
}

int Host_AudioDestroyVoice(HostAudioVoice* voice) {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    // Refused inside a callback, because the mix pass goes on using the voice after the callback
    // returns.
    if (!ValidVoice(voice) || OnMixThread()) return 0;
    std::memset(static_cast<void*>(voice), 0, sizeof *voice);
    return 1;
}

int Host_AudioVoiceStart(HostAudioVoice* voice) {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0;
    voice->running = true;
    return 1;
}

int Host_AudioVoiceStop(HostAudioVoice* voice) {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0;
    voice->running = false;
    return 1;
}

int Host_AudioVoiceSubmit(HostAudioVoice* voice, const HostAudioBuffer* buffer) {
    if (!buffer) return 0;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice) || voice->count >= kHostAudioMaxQueued) return 0;
    const HostAudioBuffer& b = *buffer;
    if (!b.data || b.bytes == 0 || b.bytes % voice->frameBytes != 0) return 0;
    const uint64_t frames = b.bytes / voice->frameBytes;
    if (b.playBegin >= frames) return 0;
    // Summed in 64 bits so that a huge playLength cannot wrap round and pass the check below.
    const uint64_t playEnd = b.playLength ? uint64_t(b.playBegin) + b.playLength : frames;
    if (playEnd > frames) return 0;

    HostAudioQueuedBuffer q{};
    q.buffer = b;
    q.playEnd = uint32_t(playEnd);
    if (b.loopCount > 0) {
        if (b.loopCount > kHostAudioMaxLoopCount && b.loopCount != kHostAudioLoopInfinite) return 0;
        const uint64_t loopEnd = b.loopLength ? uint64_t(b.loopBegin) + b.loopLength : playEnd;
        // The loop must be non-empty, lie within the play region's end and finish after playBegin,
        // or playback would start beyond it. It may begin before playBegin.
        if (b.loopBegin >= loopEnd || loopEnd > playEnd || loopEnd <= b.playBegin) return 0;
        q.loopBegin = b.loopBegin;
        q.loopEnd = uint32_t(loopEnd);
        q.loopsLeft = b.loopCount;
    }
    // Wraps round the ring: with head 62 and 5 queued, the buffer goes to slot 67 % 64 = 3. Only
    // the descriptor is copied, not the samples.
    voice->queue[(voice->head + voice->count) % kHostAudioMaxQueued] = q;
    ++voice->count;
    return 1;
}

// Dropped buffers get no OnBufferEnd, so an owner that frees samples there must release these
// itself.
int Host_AudioVoiceFlush(HostAudioVoice* voice) {
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0;
    // The buffer that has begun playing stays; the ones behind it go.
    if (voice->count > 0 && voice->queue[voice->head].begun)
        voice->count = 1;
    else
        voice->count = 0;
    return 1;
}

int Host_AudioVoiceSetVolumes(HostAudioVoice* voice, uint32_t channels, const float* volumes) {
    if (!volumes) return 0;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice) || channels != voice->format.channels) return 0;
    voice->volumes[0] = volumes[0];
    voice->volumes[1] = channels == 2 ? volumes[1] : volumes[0];
    return 1;
}

int Host_AudioVoiceSetFrequencyRatio(HostAudioVoice* voice, float ratio) {
    if (!(ratio > 0.0f)) return 0;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0;
    // A ratio above the voice's maximum is lowered to it and still reported as success.
    voice->ratio = std::min(ratio, voice->maxRatio);
    voice->step = StepOf(voice);
    return 1;
}

int Host_AudioVoiceGetState(HostAudioVoice* voice, HostAudioVoiceState* out) {
    if (!out) return 0;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0;
    out->samplesPlayed = voice->samplesPlayed;
    out->buffersQueued = voice->count;
    // The head's context is given even if that buffer has not begun playing.
    out->currentContext = voice->count > 0 ? voice->queue[voice->head].buffer.context : nullptr;
    return 1;
}
