/*
 * Checks the host's audio mixer: voices take queued sample buffers and are mixed into interleaved
 * stereo floats. The fixture starts the mixer without a device, so each test pulls frames itself
 * through Mix and can compare exact samples. A voice is created, given a buffer and started before
 * it is heard, and callbacks report the ends of buffers, loops and streams. The device tests at
 * the end start the mixer themselves and let SDL's audio driver setting decide what it runs on.
 */
#include "host/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace audio_test {

constexpr uint32_t kRate = 8000;

HostAudioFormat Pcm16(uint16_t channels, uint32_t rate = kRate) {
    return HostAudioFormat{kHostAudioPcm, channels, rate, 16};
}

// Samples whose value is their index times 8 (distinct, exact in float).
std::vector<int16_t> Ramp(size_t n, int channels = 1) {
    // n counts frames, so a stereo ramp holds 2n interleaved samples. The values fit 16 bits up to
    // index 4095 (32760).
    std::vector<int16_t> s(n * channels);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i * 8);
    return s;
}

// Full scale is 32768, so a sample of 16384 becomes 0.5 and -32768 becomes exactly -1.
float Value(int16_t s) {
    return float(s) / 32768.0f;
}

HostAudioBuffer BufferOf(const std::vector<int16_t>& samples, void* context = nullptr) {
    HostAudioBuffer b{};
    b.bytes = uint32_t(samples.size() * 2);
    // The descriptor points into the vector and owns nothing, so the samples must outlive its use.
    // The size is in bytes, two per sample.
    b.data = reinterpret_cast<const uint8_t*>(samples.data());
    b.context = context;
    return b;
}

class HostAudioTest : public testing::Test {
protected:
    // The 0 leaves out the device: nothing consumes frames between two calls of Mix, which makes
    // positions and counts predictable.
    void SetUp() override { ASSERT_EQ(Host_AudioStart(kRate, 0), 1); }
    void TearDown() override { Host_AudioStop(); }

    std::vector<float> Mix(uint32_t frames) {
        // Two floats per frame, left then right. The fill value -9 is no valid sample, so a frame
        // the mixer failed to write shows up in the comparisons.
        std::vector<float> out(frames * 2, -9.0f);
        Host_AudioMix(out.data(), frames);
        return out;
    }

    HostAudioVoice* Voice(uint16_t channels = 1, HostAudioVoiceCallback* callback = nullptr,
                          float maxRatio = 2.0f) {
        HostAudioVoice* v = nullptr;
        const HostAudioFormat f = Pcm16(channels);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(Host_AudioCreateVoice(&v, &f, maxRatio, callback), 1);
        return v;
    }
};

TEST_F(HostAudioTest, MonoVoicePlaysItsSamplesOnBothChannelsAtItsVolume) {
    const std::vector<int16_t> s = Ramp(16);
    HostAudioVoice* v = Voice();
    HostAudioBuffer b = BufferOf(s);
    b.flags = kHostAudioEndOfStream;
    ASSERT_EQ(Host_AudioVoiceSubmit(v, &b), 1);
    const float half = 0.5f;
    ASSERT_EQ(Host_AudioVoiceSetVolumes(v, 1, &half), 1);
    EXPECT_EQ(Host_AudioVoiceSetVolumes(v, 2, &half), 0) << "one volume per source channel";

    // The buffer is already queued, but a voice that has not started neither sounds nor advances:
    // the next mix begins at sample 0.
    std::vector<float> out = Mix(4);
    for (float f : out) EXPECT_EQ(f, 0.0f) << "nothing plays before the voice starts";

    ASSERT_EQ(Host_AudioVoiceStart(v), 1);
    out = Mix(20);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], Value(s[i]) * half) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], Value(s[i]) * half) << i;
    }
    for (int i = 16; i < 20; ++i) EXPECT_EQ(out[2 * i], 0.0f) << "silence after the end";

    HostAudioVoiceState st{};
    ASSERT_EQ(Host_AudioVoiceGetState(v, &st), 1);
    EXPECT_EQ(st.buffersQueued, 0u);
    EXPECT_EQ(st.currentContext, nullptr);
    EXPECT_EQ(st.samplesPlayed, 0u) << "the end of a stream restarts the count";
}

TEST_F(HostAudioTest, StereoChannelsTakeTheirOwnVolumesAndVoicesAddUp) {
    const std::vector<int16_t> s = Ramp(8, 2), m = Ramp(8);
    HostAudioVoice* stereo = Voice(2);
    HostAudioVoice* mono = Voice(1);
    HostAudioBuffer bs = BufferOf(s), bm = BufferOf(m);
    ASSERT_EQ(Host_AudioVoiceSubmit(stereo, &bs), 1);
    ASSERT_EQ(Host_AudioVoiceSubmit(mono, &bm), 1);
    const float volumes[2] = {1.0f, 0.25f};
    ASSERT_EQ(Host_AudioVoiceSetVolumes(stereo, 2, volumes), 1);
    Host_AudioVoiceStart(stereo);
    Host_AudioVoiceStart(mono);
    const std::vector<float> out = Mix(8);
    for (int i = 0; i < 8; ++i) {
        // For frame 1 the left side is 16 + 8 = 24 and the right side 24 * 0.25 + 8 = 14, each
        // over 32768. The mono voice goes to both sides at full volume.
        EXPECT_FLOAT_EQ(out[2 * i], Value(s[2 * i]) + Value(m[i]));
        EXPECT_FLOAT_EQ(out[2 * i + 1], Value(s[2 * i + 1]) * 0.25f + Value(m[i]));
    }
}

TEST_F(HostAudioTest, PitchAndRateConversionStepThroughTheSamples) {
    const std::vector<int16_t> s = Ramp(32);
    // Twice the speed: every second sample.
    HostAudioVoice* fast = Voice();
    HostAudioBuffer b = BufferOf(s);
    Host_AudioVoiceSubmit(fast, &b);
    ASSERT_EQ(Host_AudioVoiceSetFrequencyRatio(fast, 2.0f), 1);
    Host_AudioVoiceStart(fast);
    std::vector<float> out = Mix(4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[2 * i], Value(s[2 * i]));
    // Removed so that its remaining samples do not add to the slow voice's output.
    Host_AudioDestroyVoice(fast);

    // Half the output rate: each output frame between two samples is their average.
    HostAudioVoice* slow = nullptr;
    // 4000 samples a second at an output rate of 8000 move the position by half a sample per
    // frame. Frame 1 therefore lies between samples 0 and 8 and gives 4 / 32768.
    const HostAudioFormat half = Pcm16(1, kRate / 2);
    ASSERT_EQ(Host_AudioCreateVoice(&slow, &half, 2.0f, nullptr), 1);
    Host_AudioVoiceSubmit(slow, &b);
    Host_AudioVoiceStart(slow);
    out = Mix(6);
    for (int i = 0; i < 6; ++i) {
        const float expected = i % 2 == 0 ? Value(s[i / 2]) : (Value(s[i / 2]) + Value(s[i / 2 + 1])) / 2.0f;
        EXPECT_FLOAT_EQ(out[2 * i], expected) << i;
    }

    // A ratio above the voice's maximum is held at the maximum; none at or below 0 is taken.
    EXPECT_EQ(Host_AudioVoiceSetFrequencyRatio(slow, 8.0f), 1);
    EXPECT_EQ(Host_AudioVoiceSetFrequencyRatio(slow, 0.0f), 0);
}

// Records what the mixer reports. The tests read it without a lock, as the callbacks have run by
// the time Mix returns.
struct Recorder : HostAudioVoiceCallback {
    std::vector<void*> ends;
    int loops = 0;
    int streamEnds = 0;
    void OnBufferEnd(void* context) override { ends.push_back(context); }
    void OnLoopEnd(void*) override { ++loops; }
    void OnStreamEnd() override { ++streamEnds; }
};

TEST_F(HostAudioTest, LoopRegionRepeatsItsCountThenTheBufferEnds) {
    const std::vector<int16_t> s = Ramp(10);
    Recorder rec;
    HostAudioVoice* v = Voice(1, &rec);
    HostAudioBuffer b = BufferOf(s, &rec);
    b.flags = kHostAudioEndOfStream;
    b.loopBegin = 4;
    b.loopLength = 4; // samples 4..7
    // The count is of repeats after the first pass, so samples 4 to 7 play three times: 4 + 3 * 4
    // + 2 = 18 frames. OnLoopEnd comes once per jump back, hence twice.
    b.loopCount = 2;
    ASSERT_EQ(Host_AudioVoiceSubmit(v, &b), 1);
    Host_AudioVoiceStart(v);
    const std::vector<float> out = Mix(20);
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(out[2 * i], Value(s[order[i]])) << i;
    EXPECT_EQ(out[2 * 18], 0.0f);
    EXPECT_EQ(rec.loops, 2);
    ASSERT_EQ(rec.ends.size(), 1u);
    EXPECT_EQ(rec.ends[0], &rec);
    EXPECT_EQ(rec.streamEnds, 1);
}

// Queues the next buffer from the end-of-buffer callback, as a generator of sound does.
struct Chain : HostAudioVoiceCallback {
    HostAudioVoice* voice = nullptr;
    const std::vector<int16_t>* next = nullptr;
    int ended = 0;
    void OnBufferEnd(void*) override {
        // Only the first end queues more; otherwise the second buffer's end would queue it again
        // and the silence expected at frame 10 would not come.
        if (++ended > 1 || !next) return;
        HostAudioBuffer b = BufferOf(*next);
        EXPECT_EQ(Host_AudioVoiceSubmit(voice, &b), 1);
    }
};

TEST_F(HostAudioTest, BufferQueuedFromTheEndCallbackFollowsWithoutAGap) {
    std::vector<int16_t> a(5), b(5);
    for (int i = 0; i < 5; ++i) {
        a[i] = int16_t(100 * (i + 1));
        b[i] = int16_t(1000 * (i + 1));
    }
    Chain chain;
    HostAudioVoice* v = Voice(1, &chain);
    // The voice does not exist until the callback has been handed over, so the link back is set
    // afterwards, before anything can play.
    chain.voice = v;
    chain.next = &b;
    HostAudioBuffer first = BufferOf(a);
    Host_AudioVoiceSubmit(v, &first);
    Host_AudioVoiceStart(v);
    // Both buffers play within this one call, so the callback submits while mixing is under way.
    // Frame 5 must already be the first sample of the second buffer.
    const std::vector<float> out = Mix(12);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[2 * i], Value(a[i]));
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[2 * (5 + i)], Value(b[i]));
    EXPECT_EQ(out[2 * 10], 0.0f);
}

TEST_F(HostAudioTest, StopPausesAndStartResumesWhereItWas) {
    const std::vector<int16_t> s = Ramp(8);
    HostAudioVoice* v = Voice();
    // Only the address of b is used in its own initializer, as a context value that the state
    // query can be compared with.
    HostAudioBuffer b = BufferOf(s, &b);
    Host_AudioVoiceSubmit(v, &b);
    Host_AudioVoiceStart(v);
    Mix(3);
    Host_AudioVoiceStop(v);
    // These four frames pass while the voice is stopped and consume nothing, so the count stays at
    // 3 and playing resumes at sample 3.
    EXPECT_EQ(Mix(4)[0], 0.0f);
    HostAudioVoiceState st{};
    Host_AudioVoiceGetState(v, &st);
    EXPECT_EQ(st.samplesPlayed, 3u);
    EXPECT_EQ(st.currentContext, &b);
    Host_AudioVoiceStart(v);
    EXPECT_FLOAT_EQ(Mix(1)[0], Value(s[3]));
}

TEST_F(HostAudioTest, BadBuffersAndFormatsAreRefused) {
    const std::vector<int16_t> s = Ramp(8);
    HostAudioVoice* v = Voice();
    HostAudioBuffer b = BufferOf(s);
    // A frame of 16 bit mono is 2 bytes, so 15 bytes leave half a frame over.
    b.bytes = 15;
    EXPECT_EQ(Host_AudioVoiceSubmit(v, &b), 0) << "not whole frames";
    b = BufferOf(s);
    // Eight samples have the positions 0 to 7.
    b.playBegin = 8;
    EXPECT_EQ(Host_AudioVoiceSubmit(v, &b), 0) << "starts past the end";
    b = BufferOf(s);
    b.loopBegin = 6;
    b.loopLength = 4;
    b.loopCount = 1;
    EXPECT_EQ(Host_AudioVoiceSubmit(v, &b), 0) << "loop runs past the end";
    // 6 + 2 ends exactly at the buffer's end and is allowed, which leaves the count of 300 as the
    // reason for the refusal.
    b.loopLength = 2;
    b.loopCount = 300;
    EXPECT_EQ(Host_AudioVoiceSubmit(v, &b), 0) << "loop count neither finite nor endless";
    b = BufferOf(s);
    // The voice was never started, so nothing drains the queue. That all these submissions succeed
    // also shows that the refused buffers took up no place.
    for (uint32_t i = 0; i < kHostAudioMaxQueued; ++i) ASSERT_EQ(Host_AudioVoiceSubmit(v, &b), 1);
    EXPECT_EQ(Host_AudioVoiceSubmit(v, &b), 0) << "queue full";

    HostAudioVoice* w = nullptr;
    const HostAudioFormat formats[] = {{kHostAudioPcm, 3, kRate, 16},
                                       {kHostAudioPcm, 1, kRate, 24},
                                       {2, 1, kRate, 4},
                                       {kHostAudioFloat, 1, kRate, 16},
                                       {kHostAudioPcm, 1, 500, 16}};
    for (const HostAudioFormat& f : formats) EXPECT_EQ(Host_AudioCreateVoice(&w, &f, 2.0f, nullptr), 0);
    const HostAudioFormat ok = Pcm16(1);
    EXPECT_EQ(Host_AudioCreateVoice(&w, &ok, 0.0f, nullptr), 0);
}

TEST_F(HostAudioTest, EightBitAndFloatSamplesMixAsTheirValues) {
    const uint8_t bytes[4] = {128, 192, 64, 0};
    HostAudioVoice* v8 = nullptr;
    const HostAudioFormat f8{kHostAudioPcm, 1, kRate, 8};
    ASSERT_EQ(Host_AudioCreateVoice(&v8, &f8, 1.0f, nullptr), 1);
    HostAudioBuffer b{};
    b.bytes = 4;
    b.data = bytes;
    Host_AudioVoiceSubmit(v8, &b);
    Host_AudioVoiceStart(v8);
    std::vector<float> out = Mix(4);
    // Eight bit samples are unsigned with silence at 128: (192 - 128) / 128 = 0.5 and (0 - 128) /
    // 128 = -1.
    const float expected8[4] = {0.0f, 0.5f, -0.5f, -1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected8[i]);
    Host_AudioDestroyVoice(v8);

    const float floats[2] = {0.25f, -0.75f};
    HostAudioVoice* vf = nullptr;
    const HostAudioFormat ff{kHostAudioFloat, 1, kRate, 32};
    ASSERT_EQ(Host_AudioCreateVoice(&vf, &ff, 1.0f, nullptr), 1);
    // Two mono frames of 4 bytes each. The second one appears at out[2], after both sides of the
    // first.
    b.bytes = 8;
    b.data = reinterpret_cast<const uint8_t*>(floats);
    Host_AudioVoiceSubmit(vf, &b);
    Host_AudioVoiceStart(vf);
    out = Mix(2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[2], -0.75f);
}

TEST(HostAudioDeviceTest, DummyDeviceMixesOnItsOwnThread) {
    // Set before any audio call, because SDL reads the variable when it starts its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_GE(Host_AudioDeviceCount(), 1);
    ASSERT_EQ(Host_AudioStart(0, 1), 1);
    EXPECT_GT(Host_AudioOutputRate(), 0u);
    const std::vector<int16_t> s(48000, 1000);
    HostAudioVoice* v = nullptr;
    const HostAudioFormat f = Pcm16(1, 48000);
    ASSERT_EQ(Host_AudioCreateVoice(&v, &f, 2.0f, nullptr), 1);
    // Without the end of stream flag the count is not restarted when the buffer runs out, so the
    // loop below cannot miss the progress.
    HostAudioBuffer b = BufferOf(s);
    Host_AudioVoiceSubmit(v, &b);
    Host_AudioVoiceStart(v);
    HostAudioVoiceState st{};
    // The device consumes samples on its own schedule, so the test polls, for up to 500 * 10 ms =
    // 5 seconds, and stops at the first progress.
    for (int i = 0; i < 500 && st.samplesPlayed == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Host_AudioVoiceGetState(v, &st);
    }
    EXPECT_GT(st.samplesPlayed, 0u) << "the device's callback consumed samples";
    // Stopped while s still exists, since the queued buffer points into it.
    Host_AudioStop();
    EXPECT_EQ(Host_AudioIsStarted(), 0);
}

// A machine without a sound device plays silent: the mixer still runs at a real rate.
TEST(HostAudioDeviceTest, NoSoundDeviceFallsBackToTheSilentOutput) {
    // No driver has this name, so opening a device fails. Starting must succeed all the same, with
    // a usable rate and the silent flag set.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    ASSERT_EQ(Host_AudioStart(0, 1), 1);
    EXPECT_GT(Host_AudioOutputRate(), 0u);
    EXPECT_EQ(Host_AudioIsSilent(), 1);
    Host_AudioStop();
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace audio_test
