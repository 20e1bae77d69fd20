#pragma once

// Sound resources for the sound tests: type-143 resources (a 76-byte sound header, audio data
// from byte 2,048) packed with rezpack into an archive of their own, and a fixture that brings
// up the heap, the resource tables, the pending-operation pool and the voices mixed by hand.

#include "engine/CPCHeapManager.h"
#include "engine/FileIO.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "host/Audio.h"
#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "support/SoundResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

inline float SampleValue(int16_t s) {
    return float(s) / 32768.0f;
}

class SoundFixture : public testing::Test {
protected:
    static constexpr uint32_t kMixRate = 8000;
    static constexpr RSID kFirst = 100;

    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        ASSERT_EQ(AsyncIO_InitPool(), 1);
        Audio_UseManualMixing(kMixRate);
        gFrameTimeMs = 16; // 16 ms passes
        gFrameScale = 0.5f;
        ASSERT_EQ(Audio_Init(), 1);
    }
    void TearDown() override {
        Audio_Shutdown();
        if (mArchive) CloseResourceArchive(mArchive);
        AsyncIO_FreePool();
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Packs the sounds at RSIDs 100, 101, ... and loads them (unless stream-only).
    void PackSounds(const std::vector<SoundSpec>& sounds, bool load = true) {
        std::string manifest = "first " + std::to_string(kFirst) + "\n";
        for (size_t i = 0; i < sounds.size(); ++i) {
            const std::string file = "sound" + std::to_string(i) + ".bin";
            mDir.Write(file, SoundBytes(sounds[i]));
            manifest += "entry 143 0 " + file + "\n";
        }
        ASSERT_TRUE(PackArchive(mDir, "sounds.rez", manifest));
        mArchive = OpenResourceArchive(mDir.File("sounds.rez").c_str());
        ASSERT_NE(mArchive, nullptr);
        if (!load) return;
        for (size_t i = 0; i < sounds.size(); ++i) ASSERT_NE(LoadResource(kFirst + RSID(i)), nullptr);
    }

    // Mixes frames of output; returns the left channel.
    std::vector<float> MixLeft(uint32_t frames) {
        std::vector<float> out(frames * 2);
        Host_AudioMix(out.data(), frames);
        std::vector<float> left(frames);
        for (uint32_t i = 0; i < frames; ++i) left[i] = out[2 * i];
        return left;
    }

    // One frame's services once every queued read has arrived: the pending reads, the voices,
    // the streams.
    bool ServiceFrame() {
        while (AsyncIO_PendingCount() > 0) {
            if (!AsyncIO_Service()) return false;
            std::this_thread::yield();
        }
        return Audio_Update() == 1 && Audio_UpdateStreams() == 1;
    }

    TempDir mDir;
    RezArchive* mArchive = nullptr;
};
