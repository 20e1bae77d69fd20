#include "platform/AudioVoices.h"

#include "SoundFixture.h"

#include "engine/Log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

namespace audio_voices_test {

class AudioVoicesTest : public SoundFixture {};

int gFinishedCalls = 0;
int32_t gFinishedArgument = -1;
int OnFinished(int32_t argument) {
    ++gFinishedCalls;
    gFinishedArgument = argument;
    return 1;
}

int CountInUse() {
    int n = 0;
    for (int i = 0; i < kVoiceCount; ++i) n += Audio_GetVoiceTable()[i].mInUse ? 1 : 0;
    return n;
}

TEST_F(AudioVoicesTest, SoundResourcePlaysAtItsVolumeAndItsRecordFreesItself) {
    SoundSpec spec;
    spec.samples = SoundRamp(400);
    PackSounds({spec});

    ASSERT_EQ(PlaySoundResource(kFirst, 50), 1);
    EXPECT_EQ(CountInUse(), 1);
    const std::vector<float> out = MixLeft(410);
    for (int i = 0; i < 400; ++i) ASSERT_FLOAT_EQ(out[i], SampleValue(spec.samples[i]) * 0.5f) << i;
    EXPECT_EQ(out[400], 0.0f);

    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(CountInUse(), 0) << "the fire-and-forget record went back when its sound ended";
}

// While starts are held (a table the check loads), nothing plays and no record stays taken; once
// they are let go, sounds play again.
TEST_F(AudioVoicesTest, HeldStartsPlayNothingAndKeepNoRecord) {
    SoundSpec spec;
    spec.samples = SoundRamp(400);
    PackSounds({spec});
    Audio_HoldStarts(1);
    Audio_HoldStarts(1);
    EXPECT_EQ(PlaySoundResource(kFirst, 100), 0);
    EXPECT_EQ(CountInUse(), 0);
    Audio_HoldStarts(0);
    EXPECT_EQ(PlaySoundResource(kFirst, 100), 0) << "held twice, let go once";
    const std::vector<float> silent = MixLeft(100);
    for (float sample : silent) ASSERT_EQ(sample, 0.0f);
    Audio_HoldStarts(0);
    ASSERT_EQ(PlaySoundResource(kFirst, 100), 1);
    EXPECT_EQ(CountInUse(), 1);
}

TEST_F(AudioVoicesTest, SixtyFifthVoiceWaitsForASelfFreeingSoundToEnd) {
    SoundSpec spec;
    spec.samples = SoundRamp(100);
    PackSounds({spec});
    ASSERT_EQ(PlaySoundResource(kFirst, 100), 1);
    VoiceRecord* records[kVoiceCount - 1];
    for (VoiceRecord*& r : records) ASSERT_EQ(Audio_AllocVoice(&r), 1);
    VoiceRecord* extra = nullptr;
    EXPECT_EQ(Audio_AllocVoice(&extra), 0);
    EXPECT_EQ(PlaySoundResource(kFirst, 100), 0);

    MixLeft(200);
    ASSERT_EQ(Audio_Update(), 1);
    ASSERT_EQ(Audio_AllocVoice(&extra), 1);
    EXPECT_EQ(extra->mVolume, 1.0f);
    EXPECT_EQ(extra->mRepeatCount, 1);
}

TEST_F(AudioVoicesTest, LoopingSoundLoopsPastItsIntroForEver) {
    SoundSpec spec;
    spec.samples = SoundRamp(10000);
    spec.loops = true;
    PackSounds({spec});
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    EXPECT_EQ(v->mRsid, uint32_t(kFirst));

    const std::vector<float> out = MixLeft(10000 + 2 * 8976 + 10);
    for (int i = 0; i < 10000; ++i) ASSERT_FLOAT_EQ(out[i], SampleValue(spec.samples[i])) << i;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 8976; ++i)
            ASSERT_FLOAT_EQ(out[10000 + pass * 8976 + i], SampleValue(spec.samples[1024 + i]))
                << pass << " " << i;
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(v->mPlaying, 1u);
    EXPECT_NE(v->mCurrentContext, nullptr);
}

TEST_F(AudioVoicesTest, RepeatCountReplaysThenCallsTheFinishedCallbackOnce) {
    SoundSpec spec;
    spec.samples = SoundRamp(50);
    PackSounds({spec});
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    v->mRepeatCount = 2;
    v->mOnFinished = OnFinished;
    gFinishedCalls = 0;
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);

    std::vector<float> out = MixLeft(60);
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(v->mRepeatCount, 1);
    EXPECT_EQ(gFinishedCalls, 0);
    out = MixLeft(60);
    for (int i = 0; i < 50; ++i) ASSERT_FLOAT_EQ(out[i], SampleValue(spec.samples[i]));
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(gFinishedCalls, 1);
    EXPECT_EQ(gFinishedArgument, 0);
    EXPECT_EQ(v->mPlaying, 0u);
    EXPECT_EQ(v->mSourceVoice, nullptr);
    EXPECT_EQ(v->mInUse, 1u) << "a record the caller owns stays allocated";
}

// The sound a voice plays is read from the mixer at once: played out before Audio_Update has seen
// its end, stopped, paused or with nothing on it, the voice plays nothing.
TEST_F(AudioVoicesTest, TheSoundAVoicePlaysIsTheMixersAnswer) {
    SoundSpec a, b;
    a.samples = SoundRamp(50);
    b.samples = SoundRamp(500);
    PackSounds({a, b});
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    EXPECT_EQ(Audio_VoiceSound(nullptr), 0);
    EXPECT_EQ(Audio_VoiceSound(v), 0) << "no sound on it yet";
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    EXPECT_EQ(Audio_VoiceSound(v), kFirst);
    MixLeft(40);
    EXPECT_EQ(Audio_VoiceSound(v), kFirst);
    MixLeft(20);
    EXPECT_EQ(v->mPlaying, 1u) << "Audio_Update has not seen the end";
    EXPECT_EQ(Audio_VoiceSound(v), 0) << "played out";

    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst + 1), 1);
    EXPECT_EQ(Audio_VoiceSound(v), kFirst + 1);
    ASSERT_EQ(Audio_PauseAllVoices(), 1);
    EXPECT_EQ(Audio_VoiceSound(v), 0) << "paused";
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst + 1), 1);
    ASSERT_EQ(Audio_DestroyVoice(v), 1);
    EXPECT_EQ(Audio_VoiceSound(v), 0) << "stopped";
}

TEST_F(AudioVoicesTest, FadeMovesTheGainOneFrameStepAtATime) {
    std::vector<int16_t> ones(20000, 16384); // 0.5 each
    SoundSpec spec;
    spec.samples = ones;
    PackSounds({spec});
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    ASSERT_EQ(Audio_SetVoiceVolume(v, 0), 1);
    EXPECT_EQ(MixLeft(1)[0], 0.0f);

    // 1,000 ms: 30 steps of 1/30, applied as half a step per 16 ms frame.
    ASSERT_EQ(Audio_FadeVolume(v, 100, 1000), 1);
    EXPECT_FLOAT_EQ(v->mFadeStep, 1.0f / 30.0f);
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_FLOAT_EQ(v->mVolume, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.5f / 60.0f);
    for (int frame = 2; frame <= 59; ++frame) ASSERT_EQ(Audio_Update(), 1);
    EXPECT_LT(v->mVolume, 1.0f);
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(v->mVolume, 1.0f) << "the sixtieth frame lands exactly on the target";
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.5f);

    // Duration 0 counts as 1,000 ms; 10 ms rounds to no step and is raised to one.
    Audio_FadeVolume(v, 40, 0);
    EXPECT_FLOAT_EQ(v->mFadeStep, (0.4f - 1.0f) / 30.0f);
    Audio_FadeVolume(v, 40, 10);
    EXPECT_FLOAT_EQ(v->mFadeStep, 0.4f - 1.0f);
    ASSERT_EQ(Audio_Update(), 1);
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_FLOAT_EQ(v->mVolume, 0.4f);
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.5f * 0.4f);
}

TEST_F(AudioVoicesTest, SoundAtHalfTheRateIsInterpolatedAndStartOffsetsRoundTo128Samples) {
    SoundSpec slow;
    slow.samples = SoundRamp(64);
    slow.rate = kMixRate / 2;
    SoundSpec late;
    late.samples = SoundRamp(60000, 1);
    late.rate = 22050;
    late.loops = true;
    PackSounds({slow, late});

    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    std::vector<float> out = MixLeft(8);
    for (int i = 0; i < 8; ++i) {
        const float a = SampleValue(slow.samples[i / 2]), b = SampleValue(slow.samples[i / 2 + 1]);
        EXPECT_FLOAT_EQ(out[i], i % 2 ? a + (b - a) * 0.5f : a) << i;
    }

    // 2.5 s at 22,050 Hz is sample 55,125, which starts at 55,040; a looping sound started
    // part-way loops over the whole buffer.
    ASSERT_EQ(Audio_PlayOnVoiceFrom(v, kFirst + 1, 2.5f), 1);
    out = MixLeft(1811);
    EXPECT_FLOAT_EQ(out[0], SampleValue(late.samples[55040]));
    // 22,050 Hz into 8,000 Hz: 2.75625 samples a frame. Frame 1,810 is 4,988.8 samples on, past
    // the end at 60,000: back at sample 28.8 of the buffer.
    EXPECT_NEAR(out[1810], SampleValue(late.samples[29]), 2e-4);
    ASSERT_EQ(Audio_Update(), 1);
    EXPECT_EQ(v->mPlaying, 1u);
}

// A sound whose header does not hold up is refused by the load, in the reader's words (so the
// table check, which runs the load, refuses it too), and a voice refuses such a header again.
TEST_F(AudioVoicesTest, SoundWithABadHeaderIsRefusedWithALogLine) {
    SoundSpec good;
    good.samples = SoundRamp(100);
    SoundSpec threeChannels = good;
    threeChannels.channelsField = 3;
    SoundSpec overlong = good;
    overlong.dataSizeField = 1000000;
    PackSounds({good, threeChannels, overlong}, false);

    LogCapture log;
    ASSERT_NE(LoadResource(kFirst), nullptr);
    EXPECT_EQ(LoadResource(kFirst + 1), nullptr);
    EXPECT_NE(log.Text().find("Sound resource refused: its header names no sound format the game plays"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(LoadResource(kFirst + 2), nullptr);
    EXPECT_NE(log.Text().find("Sound resource refused: its audio data runs past its bytes"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(PlaySoundResource(kFirst + 1, 100), 0);
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    EXPECT_EQ(Audio_PlayOnVoice(v, kFirst + 2), 0);
    EXPECT_EQ(CountInUse(), 1) << "no record stays taken by a refused sound";
    EXPECT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    // The voice's own check of a header, in the same reader.
    const std::string bytes = SoundBytes(threeChannels);
    std::vector<uint8_t> loaded(bytes.begin(), bytes.end());
    ResourceField_Set(loaded.data(), 68, 2048);
    log.Clear();
    EXPECT_EQ(
        Sound_CheckHeader(reinterpret_cast<const SoundHeader*>(loaded.data()), uint32_t(loaded.size()), 65),
        0);
    EXPECT_NE(log.Text().find("Sound 41 refused: bad sound header"), std::string::npos) << log.Text();
}

// A pause stops the voices and keeps every record; silencing them as the program runs on (the
// machine's run through a skipped entry) gives back the fire-and-forget records and keeps the
// ones the program holds; the shutdown's stop gives back every record.
TEST_F(AudioVoicesTest, PauseStopsVoicesSilenceFreesFireAndForgetRecordsAndStopAllFreesEvery) {
    SoundSpec spec;
    spec.samples = SoundRamp(1000);
    PackSounds({spec});
    VoiceRecord* v = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&v), 1);
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    ASSERT_EQ(PlaySoundResource(kFirst, 100), 1);
    EXPECT_EQ(Audio_PauseAllVoices(), 1);
    EXPECT_EQ(v->mPlaying, 0u);
    EXPECT_EQ(MixLeft(1)[0], 0.0f);
    EXPECT_EQ(CountInUse(), 2);
    EXPECT_EQ(Audio_SilenceAllVoices(), 1);
    EXPECT_EQ(CountInUse(), 1) << "the fire-and-forget record stays taken";
    EXPECT_EQ(v->mInUse, 1u) << "the record held was given back";
    EXPECT_EQ(v->mSourceVoice, nullptr);
    ASSERT_EQ(Audio_PlayOnVoice(v, kFirst), 1);
    EXPECT_EQ(Audio_StopAllVoices(), 1);
    EXPECT_EQ(CountInUse(), 0);
    EXPECT_EQ(v->mSourceVoice, nullptr);
}

// ---- Streams ----

TEST_F(AudioVoicesTest, StreamLongerThanItsChunksPlaysWithoutAGap) {
    // 200,000 bytes of audio: chunks of 65,520, 65,520, 65,520 and 3,440 bytes.
    SoundSpec spec;
    spec.samples = SoundRamp(100000, 7);
    PackSounds({spec}, false);

    StreamRecord* s = nullptr;
    ASSERT_EQ(Audio_CreateStream(&s), 1);
    EXPECT_EQ(s->mVoice->mOwnerStream, s);
    gFinishedCalls = 0;
    s->mOnFinished = OnFinished;
    ASSERT_EQ(Audio_PlayStream(s, kFirst), 1);
    EXPECT_EQ(s->mRemaining, 200000u);

    std::vector<float> played;
    std::vector<uint32_t> remaining;
    for (int frame = 0; frame < 200 && gFinishedCalls == 0; ++frame) {
        ASSERT_TRUE(ServiceFrame()) << frame;
        if (remaining.empty() || remaining.back() != s->mRemaining) remaining.push_back(s->mRemaining);
        const std::vector<float> out = MixLeft(2000);
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(gFinishedCalls, 1);
    EXPECT_EQ(s->mActive, 0u);
    EXPECT_EQ(remaining, (std::vector<uint32_t>{134480, 68960, 3440, 0}));

    // The sound starts at the first mixed frame and runs on without a missing or repeated
    // sample across the chunk boundaries.
    ASSERT_GE(played.size(), 100000u);
    for (size_t i = 0; i < 100000; ++i) ASSERT_FLOAT_EQ(played[i], SampleValue(spec.samples[i])) << i;
    for (size_t i = 100000; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f) << i;

    ASSERT_EQ(Audio_DestroyStream(&s), 1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(CountInUse(), 0);
}

// A stream's voice is its stream's: silencing the voices as the program runs on (the machine's run
// through a skipped entry) leaves it to the stream, which plays on to its end and tells it. Its
// voice stopped under it, the stream stayed active with no voice to feed, and never ended.
TEST_F(AudioVoicesTest, SilencingTheVoicesLeavesAStreamToPlayOnToItsEnd) {
    SoundSpec spec;
    spec.samples = SoundRamp(100000, 7);
    PackSounds({spec}, false);
    StreamRecord* s = nullptr;
    ASSERT_EQ(Audio_CreateStream(&s), 1);
    gFinishedCalls = 0;
    s->mOnFinished = OnFinished;
    ASSERT_EQ(Audio_PlayStream(s, kFirst), 1);
    std::vector<float> played;
    for (int frame = 0; frame < 200 && gFinishedCalls == 0; ++frame) {
        if (frame == 10) {
            ASSERT_GT(s->mRemaining, 0u) << "the stream was read whole before the silence";
            ASSERT_EQ(Audio_SilenceAllVoices(), 1);
            EXPECT_EQ(s->mVoice->mOwnerStream, s);
        }
        ASSERT_TRUE(ServiceFrame()) << frame;
        const std::vector<float> out = MixLeft(2000);
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(gFinishedCalls, 1) << "the stream did not tell its end";
    EXPECT_EQ(s->mActive, 0u);
    ASSERT_GE(played.size(), 100000u);
    for (size_t i = 0; i < 100000; ++i) ASSERT_FLOAT_EQ(played[i], SampleValue(spec.samples[i])) << i;
    ASSERT_EQ(Audio_DestroyStream(&s), 1);
    EXPECT_EQ(CountInUse(), 0);
}

TEST_F(AudioVoicesTest, RestartingAStreamDropsTheReadsOfItsEarlierStart) {
    SoundSpec a, b;
    a.samples = SoundRamp(40000, 5);
    b.samples = SoundRamp(40000, 11);
    PackSounds({a, b}, false);
    StreamRecord* s = nullptr;
    ASSERT_EQ(Audio_CreateStream(&s), 1);
    ASSERT_EQ(Audio_PlayStream(s, kFirst), 1);
    ASSERT_EQ(Audio_PlayStream(s, kFirst + 1), 1); // before the first header arrived
    ASSERT_TRUE(ServiceFrame());
    ASSERT_TRUE(ServiceFrame());
    const std::vector<float> out = MixLeft(1000);
    for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[i], SampleValue(b.samples[i])) << i;
    ASSERT_EQ(Audio_DestroyStream(&s), 1);
}

TEST_F(AudioVoicesTest, StreamRefusesACompressedOrMissingSound) {
    SoundSpec spec;
    spec.samples = SoundRamp(100);
    mDir.Write("packed.bin", SoundBytes(spec));
    ASSERT_TRUE(PackArchive(mDir, "lz.rez", "first 100\nentry 143 0 packed.bin lz\n"));
    mArchive = OpenResourceArchive(mDir.File("lz.rez").c_str());
    ASSERT_NE(mArchive, nullptr);
    StreamRecord* s = nullptr;
    ASSERT_EQ(Audio_CreateStream(&s), 1);
    LogCapture log;
    EXPECT_EQ(Audio_PlayStream(s, kFirst), 0);
    EXPECT_NE(log.Text().find("not a streamable sound"), std::string::npos);
    EXPECT_EQ(Audio_PlayStream(s, kFirst + 5), 0);
    ASSERT_EQ(Audio_DestroyStream(&s), 1);
}

// ---- The callback voice ----

struct Library {
    int16_t samples[1000];
    std::atomic<int> calls{0};
};
std::atomic<Library*> gLibrary{nullptr};
std::atomic<int> gCallsWithoutLibrary{0};
std::atomic<int32_t> gPullCount{800};

const int16_t* Pull(int32_t* count) {
    Library* library = gLibrary.load();
    if (!library) {
        ++gCallsWithoutLibrary;
        *count = 0;
        return nullptr;
    }
    // A library takes its time to make the sound: a late call lands on a library already gone.
    for (int i = 0; i < 200; ++i) library->calls.fetch_add(0);
    ++library->calls;
    *count = gPullCount.load();
    return library->samples;
}

TEST_F(AudioVoicesTest, PulledSoundIsCappedAndShortDeliveriesBecomeSilence) {
    ASSERT_NE(Audio_GetCallbackVoice(), nullptr);
    VoiceCallback* callback = Audio_GetVoiceCallback();
    Library library;
    for (int i = 0; i < 1000; ++i) library.samples[i] = int16_t(i + 1);
    gLibrary.store(&library);
    gSoundPullFn.store(Pull);

    const int half = callback->mHalf;
    gPullCount.store(1000);
    gSoundPullBusy.store(1);
    callback->OnBufferEnd(nullptr);
    EXPECT_EQ(gSoundPullBusy.load(), 0);
    const int16_t* values = reinterpret_cast<const int16_t*>(callback->mHalves[half]);
    EXPECT_EQ(values[799], 800) << "at most 800 values are taken";
    EXPECT_EQ(callback->mHalf, half ^ 1);

    // A count whose byte size does not fit an int (a library's wrong answer) is capped the same.
    for (const int32_t count : {0x40000000, 0x7FFFFFFF}) {
        const int at = callback->mHalf;
        std::memset(callback->mHalves[at], 0, sizeof callback->mHalves[at]);
        gPullCount.store(count);
        callback->OnBufferEnd(nullptr);
        values = reinterpret_cast<const int16_t*>(callback->mHalves[at]);
        EXPECT_EQ(values[799], 800) << count;
    }

    gPullCount.store(700);
    callback->OnBufferEnd(nullptr);
    values = reinterpret_cast<const int16_t*>(callback->mHalves[half ^ 1]);
    for (int i = 0; i < 792; ++i) ASSERT_EQ(values[i], 0) << "700 values are not enough: silence";

    gSoundPullFn.store(nullptr);
    gLibrary.store(nullptr);
}

TEST_F(AudioVoicesTest, PullFunctionReleaseDoesNotWaitForAMixerThatIsNotRunning) {
    // The voice exists but nobody mixes (as with a paused voice or a stalled device): no pass is
    // inside the function, so the release returns at once and nothing calls the function later.
    ASSERT_NE(Audio_GetCallbackVoice(), nullptr);
    Library library;
    gLibrary.store(&library);
    gSoundPullFn.store(Pull);
    Audio_ReleaseSoundPull();
    EXPECT_EQ(gSoundPullFn.load(), nullptr);
    EXPECT_EQ(gSoundPullBusy.load(), 0);
    Audio_GetVoiceCallback()->OnBufferEnd(nullptr);
    EXPECT_EQ(library.calls.load(), 0);
    gLibrary.store(nullptr);
}

TEST_F(AudioVoicesTest, PullFunctionHandOverNeverRacesTheMixingThread) {
    ASSERT_NE(Audio_GetCallbackVoice(), nullptr);
    gPullCount.store(800);
    gCallsWithoutLibrary.store(0);
    std::atomic<bool> stop{false};
    // The mixing thread's side, with the end-of-buffer callback run back to back (as if every
    // buffer ended at once) to make the window for a race as wide as it gets.
    std::thread mixer([&] {
        std::vector<float> out(2 * 32);
        for (unsigned n = 0; !stop.load(); ++n) {
            Audio_GetVoiceCallback()->OnBufferEnd(nullptr);
            if (n % 8 == 0) Host_AudioMix(out.data(), 32);
        }
    });

    for (int round = 0; round < 2000; ++round) {
        Library* library = new Library();
        for (int16_t& s : library->samples) s = int16_t(round);
        gLibrary.store(library);
        gSoundPullFn.store(Pull);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (library->calls.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GT(library->calls.load(), 0) << "the mixing thread pulls while the function is set";

        Audio_ReleaseSoundPull();
        // The library goes away at once, as a table unloading it does.
        gLibrary.store(nullptr);
        delete library;
    }
    // A while more of mixing: nothing may reach for the released function any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.store(true);
    mixer.join();
    EXPECT_EQ(gCallsWithoutLibrary.load(), 0);
    EXPECT_EQ(gSoundPullBusy.load(), 0);
}

// Without a sound device (a headless machine, a broken sound server) the voices start all the
// same and play silent in real time: a sound ends and frees its record on time, and the log says
// the game runs without sound.
TEST_F(AudioVoicesTest, WithoutASoundDeviceTheGameRunsSilent) {
    SoundSpec spec;
    spec.samples = SoundRamp(400); // 50 ms at 8,000 Hz
    PackSounds({spec});
    Audio_Shutdown();
    Audio_UseManualMixing(0);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    const int started = Audio_Init();
    CloseLogFile();
    if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(started, 1) << "no sound device must not stop the game";
    EXPECT_NE(mDir.Read("Log.txt").find("No sound device: the game runs without sound"), std::string::npos);

    ASSERT_EQ(PlaySoundResource(kFirst, 100), 1);
    ASSERT_EQ(CountInUse(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CountInUse() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(Audio_Update(), 1);
    }
    EXPECT_EQ(CountInUse(), 0) << "the silent mixer played the sound to its end";
    Audio_Shutdown();
    Audio_UseManualMixing(kMixRate); // as the fixture's tear-down expects
    ASSERT_EQ(Audio_Init(), 1);
}

} // namespace audio_voices_test
