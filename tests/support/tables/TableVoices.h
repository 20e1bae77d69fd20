#pragma once

// A sound manager of an ambient voice and a sound-effect voice only (sound effects at 80 %), the
// table's for the object's life. The voices show what a pause and a resume fade, and what a table
// asks them to play: a play request writes its repeat count (the voices start at 7, no request).

#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "table/TableSound.h"

namespace table_voices {

struct TableVoices {
    TableVoices() {
        manager.mAmbientOnStream = 0;
        manager.mAmbientVoice = &ambientVoice;
        manager.mEffectVoice = &effectVoice;
        manager.mVolumes[1] = 80;
        ambientVoice.mVolume = effectVoice.mVolume = 1.0f;
        ambientVoice.mRepeatCount = effectVoice.mRepeatCount = kNoRequest;
        TableSound_SetManager(&manager);
    }
    ~TableVoices() {
        TableSound_SetManager(nullptr);
        manager.mAmbientVoice = manager.mEffectVoice = nullptr;
    }
    TableVoices(const TableVoices&) = delete;
    TableVoices& operator=(const TableVoices&) = delete;

    static constexpr int32_t kNoRequest = 7;
    CSoundManagerVolleyball manager;
    VoiceRecord ambientVoice = {};
    VoiceRecord effectVoice = {};
};

} // namespace table_voices
