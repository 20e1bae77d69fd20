// Sound mixing: seconds of output mixed per second of one core with 64 voices playing (the
// whole voice table), and from it how many voices that core mixes in real time.
//
// The voices play looping sounds of the kinds the game has: mono and stereo, 16-bit and 8-bit,
// at 22,050 and 44,100 Hz, every one resampled to the 48,000 Hz output and at its own volume,
// mixed in device-sized passes of 512 frames.

#include "host/Audio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kOutputRate = 48000;
constexpr uint32_t kPassFrames = 512;
constexpr int kVoices = 64;

struct Sound {
    HostAudioFormat format;
    std::vector<uint8_t> bytes;
};

// Two seconds of noise-like samples from the engine's kind of 15-bit generator.
Sound MakeSound(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t seed) {
    Sound s{{kHostAudioPcm, channels, rate, bits}, {}};
    const uint32_t frames = rate * 2;
    s.bytes.resize(size_t(frames) * channels * (bits / 8));
    uint32_t x = seed;
    for (size_t i = 0; i < s.bytes.size(); ++i) {
        x = x * 214013 + 2531011;
        s.bytes[i] = uint8_t((x >> 16) & 0xFF);
    }
    return s;
}

void BM_Mix64Voices(benchmark::State& state) {
    if (!Host_AudioStart(kOutputRate, 0)) {
        state.SkipWithError("mixer did not start");
        return;
    }
    const Sound sounds[4] = {MakeSound(1, 22050, 16, 1), MakeSound(2, 44100, 16, 2),
                             MakeSound(1, 44100, 8, 3), MakeSound(2, 22050, 16, 4)};
    for (int i = 0; i < kVoices; ++i) {
        const Sound& sound = sounds[i % 4];
        HostAudioVoice* voice = nullptr;
        if (!Host_AudioCreateVoice(&voice, &sound.format, 2.0f, nullptr)) {
            state.SkipWithError("voice");
            Host_AudioStop();
            return;
        }
        HostAudioBuffer buffer{};
        buffer.bytes = uint32_t(sound.bytes.size());
        buffer.data = sound.bytes.data();
        buffer.loopCount = kHostAudioLoopInfinite;
        Host_AudioVoiceSubmit(voice, &buffer);
        const float volumes[2] = {0.2f + 0.01f * i, 0.9f - 0.01f * i};
        Host_AudioVoiceSetVolumes(voice, sound.format.channels, volumes);
        Host_AudioVoiceSetFrequencyRatio(voice, 0.9f + 0.003f * i); // each at its own pitch
        Host_AudioVoiceStart(voice);
    }

    std::vector<float> out(kPassFrames * 2);
    for (auto _ : state) {
        Host_AudioMix(out.data(), kPassFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Host_AudioStop();

    const double mixedSeconds = double(state.iterations()) * kPassFrames / kOutputRate;
    // Rate counters divide by the measured time: seconds mixed per second, and the number of
    // voices one core keeps up with in real time.
    state.counters["mixed_s_per_s"] = benchmark::Counter(mixedSeconds, benchmark::Counter::kIsRate);
    state.counters["realtime_voices"] =
        benchmark::Counter(mixedSeconds * kVoices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix64Voices)->Unit(benchmark::kMicrosecond);

// Keeps the mixed seconds per second to print the summary at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("mixed_s_per_s");
            if (it != run.counters.end()) mMixedPerSecond = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double mMixedPerSecond = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.mMixedPerSecond > 0)
        std::printf("Mixing: %.1f s of sound per second with %d voices playing: one core mixes about %.0f "
                    "voices in real time\n",
                    reporter.mMixedPerSecond, kVoices, reporter.mMixedPerSecond * kVoices);
    benchmark::Shutdown();
    return 0;
}
