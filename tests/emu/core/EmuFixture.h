/*
 * EmuTest connects the core to the fake voices and the recording table, and a test then fills
 * EmuHW and EMUIO and calls the core. StartMachine goes further and runs Emu_Init, which takes the
 * commands from the sound-table resource and gives the channels voices from the fake. Those
 * handles are really FakeVoice slots, so VoiceOf can show what the core did to a voice. The
 * globals are reset before and after each test, because they would otherwise keep pointers into a
 * fixture that is gone.
 */
#pragma once

// Shared helpers of the emulation-core tests: a fixture that puts every global of the core back
// to its start state, a fake voice layer that follows the platform's voice rules, a table that
// records what the end of a step tells it, and a sound-command resource built row by row.

#include "emu/core/BallQueue.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/EmuVoiceLayer.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include "engine/MemManager.h"
#include "host/DebugOutput.h"
#include "support/TestHeap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

// ---- A fake of the platform's voices ----
struct FakeVoice {
    // A voice can be in use without playing: inUse means the slot is handed out, playing that a
    // sound runs on it.
    bool inUse = false;
    bool playing = false;
    bool autoFree = false;
    // volume is the current level and target the one a fade is heading for. They differ after
    // FadeVolume, since no time passes in the fake.
    float volume = 0, channels[2] = {0, 0}, target = 0;
    int repeatCount = 0;
    EmuVoiceCallback onEnd = nullptr;
    EmuVoiceCallback onProgress = nullptr;
    float progressFraction = 0;
    // -1 shows that ClearPositionWatch has not been called since the slot was handed out.
    int watchArgument = -1;
    uint32_t samplesPlayed = 0;
    uint32_t sampleRate = 44100;
    uint32_t rsid = 0;
    uint32_t startSample = 0; // where the last start began
    int fadePercent = -1, fadeMs = -1;
    int starts = 0;
};

class FakeVoiceLayer : public IEmuVoiceLayer {
public:
    static constexpr int kVoices = 64;
    FakeVoice voices[kVoices];
    std::set<uint32_t> missingSounds; // resources that cannot start
    bool refuseStop = false;

    // The handle is the slot's address under another type. It may be passed around and cast back,
    // but not read as a VoiceRecord.
    static FakeVoice* F(VoiceRecord* v) { return reinterpret_cast<FakeVoice*>(v); }
    static VoiceRecord* R(FakeVoice* v) { return reinterpret_cast<VoiceRecord*>(v); }

    int AllocVoice(VoiceRecord** out) override {
        for (FakeVoice& v : voices)
            if (!v.inUse) {
                // The slot is wiped first, so callbacks and counters of its last owner do not leak
                // into the new use. With all 64 slots taken the call returns 0 and leaves *out
                // alone.
                v = FakeVoice{};
                v.inUse = true;
                v.volume = v.channels[0] = v.channels[1] = v.target = 1.0f;
                v.repeatCount = 1;
                *out = R(&v);
                return 1;
            }
        return 0;
    }
    int FreeVoice(VoiceRecord** handle) override {
        // Freeing a null handle or a slot that is already free counts as success.
        if (!handle || !*handle || !F(*handle)->inUse) return 1;
        // Cleared first so that releasing the slot is left to this method. If the stop is refused,
        // the handle and the slot are kept.
        F(*handle)->autoFree = false;
        if (!DestroyVoice(*handle)) return 0;
        F(*handle)->inUse = false;
        *handle = nullptr;
        return 1;
    }
    // Stops the sound but keeps the slot, unless autoFree is set, in which case the slot goes back
    // to the pool. The end callback does not run here.
    int DestroyVoice(VoiceRecord* voice) override {
        FakeVoice* v = F(voice);
        if (!v) return 0;
        if (v->playing) {
            if (refuseStop) return 0;
            v->playing = false;
        }
        if (v->autoFree) {
            v->autoFree = false;
            v->inUse = false;
        }
        return 1;
    }
    int Start(VoiceRecord* voice, uint32_t rsid, float seconds) {
        FakeVoice* v = F(voice);
        // The old sound is stopped before the new one is looked up, so a missing resource leaves
        // the voice silent.
        DestroyVoice(voice);
        if (missingSounds.count(rsid)) return 0;
        v->playing = true;
        v->rsid = rsid;
        v->samplesPlayed = 0;
        // The start is rounded down to a multiple of 128 samples: 0.5 seconds at 44100 is 22050,
        // which becomes 22016.
        v->startSample = static_cast<uint32_t>(static_cast<double>(v->sampleRate) * seconds) / 128 * 128;
        ++v->starts;
        return 1;
    }
    int PlayOnVoice(VoiceRecord* voice, uint32_t rsid) override { return Start(voice, rsid, 0.0f); }
    int PlayOnVoiceFrom(VoiceRecord* voice, uint32_t rsid, float seconds) override {
        return Start(voice, rsid, seconds);
    }
    int FadeVolume(VoiceRecord* voice, int percent, int ms) override {
        FakeVoice* v = F(voice);
        // Just the target moves. A test can thus see a requested fade while the current volume
        // still has its old value.
        v->target = static_cast<float>(percent) * 0.01f;
        v->fadePercent = percent;
        v->fadeMs = ms;
        return 1;
    }
    void SetVolumes(VoiceRecord* voice, float gain) override {
        FakeVoice* v = F(voice);
        // The target follows the gain, so setting the volume directly leaves no fade pending.
        v->volume = v->channels[0] = v->channels[1] = v->target = gain;
    }
    int IsInUse(VoiceRecord* v) override { return F(v)->inUse; }
    int IsPlaying(VoiceRecord* v) override { return F(v)->playing; }
    int IsAutoFree(VoiceRecord* v) override { return F(v)->autoFree; }
    float CurrentVolume(VoiceRecord* v) override { return F(v)->volume; }
    float TargetVolume(VoiceRecord* v) override { return F(v)->target; }
    void SetRepeatCount(VoiceRecord* v, int count) override { F(v)->repeatCount = count; }
    void SetEndCallback(VoiceRecord* v, EmuVoiceCallback cb) override { F(v)->onEnd = cb; }
    void SetProgress(VoiceRecord* v, float fraction, EmuVoiceCallback cb) override {
        F(v)->progressFraction = fraction;
        F(v)->onProgress = cb;
    }
    void ClearPositionWatch(VoiceRecord* v, int argument) override { F(v)->watchArgument = argument; }
    uint32_t SamplesPlayed(VoiceRecord* v) override { return F(v)->samplesPlayed; }
    uint32_t SampleRate(VoiceRecord* v) override { return F(v)->sampleRate; }
    uint32_t SoundRsid(VoiceRecord* v) override { return F(v)->rsid; }

    // What the platform's audio update does when a sound played once has ended: the source
    // voice goes, then the end callback runs with 0.
    void EndSound(VoiceRecord* voice) {
        FakeVoice* v = F(voice);
        // The voice is marked as stopped before the callback runs, so the callback may start the
        // next sound on it without this method undoing that.
        v->playing = false;
        if (v->onEnd) v->onEnd(0);
    }
    int InUseCount() const {
        int n = 0;
        for (const FakeVoice& v : voices) n += v.inUse ? 1 : 0;
        return n;
    }
};

// ---- A table that records the end of every step ----
class RecordingTable : public IEmuTable {
public:
    int steps = 0;
    std::vector<std::pair<int, int>> solenoids;
    void OnEmulatorStep() override { ++steps; }
    // The number arrives as the core reports it, after any unmap, and pairs stay in the order of
    // the calls.
    void OnSolenoid(int n, int state) override { solenoids.emplace_back(n, state); }
};

// ---- The sound-command resource ----
class SoundTableResource {
public:
    // Rows not set stay all zero, which means a command without a sample.
    SoundTableResource() : mBytes(EMU_SOUND_COMMANDS * EMU_SOUND_ROW_SIZE, 0) {}
    void SetRow(int command, uint32_t sample, uint32_t nextSample = 0, int32_t channel = 0, int32_t loop = 0,
                int32_t duck = 0, int32_t duplicateOf = 0) {
        // The command must be below EMU_SOUND_COMMANDS, as the index is not checked.
        uint8_t* row = &mBytes[static_cast<size_t>(command) * EMU_SOUND_ROW_SIZE];
        const uint32_t fields[6] = {sample,
                                    nextSample,
                                    static_cast<uint32_t>(channel),
                                    static_cast<uint32_t>(loop),
                                    static_cast<uint32_t>(duck),
                                    static_cast<uint32_t>(duplicateOf)};
        // Fields are written lowest byte first: sample 900 is 0x384 and becomes 84 03 00 00.
        // Negative values keep their two's complement bits.
        for (int f = 0; f < 6; ++f)
            for (int b = 0; b < 4; ++b) row[4 * f + b] = static_cast<uint8_t>(fields[f] >> (8 * b));
    }
    // The buffer does not change size after construction, so this pointer stays valid for the
    // object's life and sees rows set later.
    const void* Data() const { return mBytes.data(); }

private:
    std::vector<uint8_t> mBytes;
};

// Collects the debugger output.
class TraceCapture {
public:
    TraceCapture() {
        // The sink is given the address of mText, which is why a capture cannot be copied. There
        // is one sink, so captures should not overlap: the end of either one removes it.
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mText);
    }
    ~TraceCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    const std::string& Text() const { return mText; }
    void Clear() { mText.clear(); }

private:
    std::string mText;
};

// Puts every global of the core back to its start state, on a heap of the test's own.
class EmuTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHeap.Ready());
        ResetCoreGlobals();
        // This has to follow the reset, which sets both the voice layer and the table to null.
        Emu_SetVoiceLayer(&voices);
        Emu_SetCurrentTable(&table);
    }
    void TearDown() override { ResetCoreGlobals(); }

    static void ResetCoreGlobals() {
        // Zero means no hook, no map and no decay, so a test sets just the entries it needs.
        std::memset(&EmuHW, 0, sizeof(EmuHW));
        std::memset(&EMUIO, 0, sizeof(EMUIO));
        LampDecayCount = SolenoidDecayCount = 0;
        Emu_SetPlatformHooks(nullptr);
        Emu_SetVoiceLayer(nullptr);
        Emu_SetCurrentTable(nullptr);
        Emu_SetLegacyWpcBoard(nullptr);
        Emu_DebugOptions = EmuDebugOptions{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        ButtonIdLeftFlipper = 1;
        ButtonIdRightFlipper = 3;
        ButtonIdExtra1 = 5;
        ButtonIdExtra2 = 7;
        // The voice handles are dropped, not freed. The slots belong to the fixture and go away
        // with it.
        std::memset(Emu_SoundChannels, 0, sizeof(Emu_SoundChannels));
        Emu_MusicChannel = Emu_MusicDuckOffset = Emu_MusicVolume = 0;
        Emu_SoundFadeTime = 1000;
        std::memset(&Emu_SoundEndWatch, 0, sizeof(Emu_SoundEndWatch));
        std::memset(&Emu_SoundVolumeWatch, 0, sizeof(Emu_SoundVolumeWatch));
        Emu_SoundCommands = nullptr;
        std::memset(Emu_SoundReplyScriptIndex, 0, sizeof(Emu_SoundReplyScriptIndex));
        Emu_ClearSoundHistory();
        Emu_SetSoundRowPatch(nullptr);
        std::memset(&Emu_PausedSounds, 0, sizeof(Emu_PausedSounds));
        std::memset(&Emu_InfoLines, 0, sizeof(Emu_InfoLines));
        Emu_StateReservedByte = 0;
        EmuState_HeaderVersion = 0;
    }

    // A family init has to return nonzero, or Emu_Init gives up and returns 0.
    static int InitOk() { return 1; }

    // Emu_Init with a family init that succeeds, a sound table and the fake voices.
    void StartMachine() {
        EmuHW.Init = InitOk;
        EmuHW.SoundCommandTable = sounds.Data();
        // A failed assertion leaves just this method, not the test that called it.
        ASSERT_EQ(Emu_Init(), 1);
        ASSERT_NE(Emu_SoundCommands, nullptr);
    }

    // The channel must already have a voice, so this is for use after Emu_Init.
    FakeVoice& VoiceOf(int channel) { return *FakeVoiceLayer::F(Emu_SoundChannels[channel].Voice); }

    // Declared first and so destroyed last, which keeps the heap alive while the other members go.
    TestHeap mHeap{4u << 20, 1024};
    FakeVoiceLayer voices;
    RecordingTable table;
    SoundTableResource sounds;
};
