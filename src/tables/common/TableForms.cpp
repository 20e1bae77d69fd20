#include "tables/common/TableForms.h"

#include "emu/core/BallQueue.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/ExtDll.h"

namespace table_forms {

VoiceRecord* EffectVoice() {
    CSoundManager* manager = TableSound_GetManager();
    return manager ? manager->mEffectVoice : nullptr;
}

int EffectsVolume() {
    CSoundManager* manager = TableSound_GetManager();
    return manager ? static_cast<int>(manager->mVolumes[1]) : 100;
}

int LampMode(const CPBTable& table, int group, int lamp) {
    if (group < 0 || group >= kPBLampGroups || lamp < 0 || lamp >= kPBLampSetLamps) return -1;
    const CPBLampSetBase* set = table.mLampGroups[group];
    const CPBLampBase* entry = set ? set->lamps[lamp] : nullptr;
    return entry ? entry->state : -1;
}

} // namespace table_forms

int TableForm_LibraryShutdown() {
    ExtDll_QuiesceSound();
    if (gExtDll.halvard_term_fn) gExtDll.halvard_term_fn();
    if (ExtDll_Module()) ExtDll_Unload();
    return 1;
}

int TableForm_DirectSwitch(int button, int state) {
    ExtBridge_SetSwitchBit(button, state);
    return 1;
}

int TableForm_CoinPulseNewGame(CPBTable& table, int start, const CoinPulseTimings& timings) {
    table.CPBTable::StartNewGame(start);
    return 1;
}

int TableForm_FillTrough(CPBTable& table, int positions) {
    BallQueue& q = table.mTrough;
    BallQueue_Init(&q, positions, positions);
    for (int i = 0; i < q.PositionCount && i < kPBTroughSwitches; ++i) q.PositionSwitch[i] = table.mTroughSwitches[i];
    while (q.BallCount < q.Capacity) {
        const int position = q.BallCount++;
        q.Occupied[position] = 1;
        q.Tag[position] = 0;
        BallQueue_ApplySwitches(&q);
    }
    return 1;
}

void TableForm_ResetBall(CPBBallBase* ball) {
    if (!ball) return;
    ball->Deactivate();
    ball->SetVisible(0);
    ball->mState = kPBBallNone;
}

int TableForm_ResetBallsExcept(CPBTable& table, int spare) {
    const int count = table.mBallCount < kPBTableBalls ? table.mBallCount : kPBTableBalls;
    for (int i = 0; i < count - spare; ++i) TableForm_ResetBall(table.mBalls[i]);
    table.FillTrough();
    return 1;
}

int TableForm_CountBalls(const CPBTable& table, int spare, int inPlayOnly) {
    const int count = table.mBallCount < kPBTableBalls ? table.mBallCount : kPBTableBalls;
    int n = 0;
    for (int i = 0; i < count - spare; ++i) {
        const CPBBallBase* ball = table.mBalls[i];
        if (!ball) continue;
        if (inPlayOnly ? ball->mState == kPBBallInPlay : ball->mState != kPBBallNone) ++n;
    }
    return n;
}

int TableForm_NoBallInPlayCamera(CPBTable& table) {
    return table.CountBallsInPlay() == 0 ? 1 : 0;
}

int TableForm_StartSilentLoop(CPBTable& table, RSID rsid) {
    if (table.mFlipperHoldVoice) return 1;
    VoiceRecord* voice = nullptr;
    if (!Audio_AllocVoice(&voice) || !voice) return 0;
    table.mFlipperHoldVoice = voice;
    voice->mRepeatCount = 0;
    Audio_PlayOnVoice(voice, rsid);
    voice->mChannelVolumes[0] = 0.0f;
    voice->mChannelVolumes[1] = 0.0f;
    Audio_SetVoiceVolume(voice, 0);
    return 1;
}

int TableForm_FadingSoundActive(CPBTable& table, int resume, int32_t* soundResumed) {
    if (resume) {
        if (soundResumed) *soundResumed = 1;
    } else if (VoiceRecord* voice = table_forms::EffectVoice()) {
        Audio_FadeVolume(voice, 0, 500);
    }
    return table.CPBTable::SetSoundActive(resume);
}

void TableForm_FadeBackIn(int32_t* soundResumed) {
    if (!soundResumed || !*soundResumed) return;
    if (VoiceRecord* voice = table_forms::EffectVoice()) Audio_FadeVolume(voice, table_forms::EffectsVolume(), 100);
    *soundResumed = 0;
}

int TableForm_RulesGameOver(CPBTable& table, int arg) {
    table.mGameState = kPBGameNone;
    gGameRunning = 0;
    table.EndGame(0);
    return arg;
}

float TableForm_RulesLightLevel(CPBTable& table, int kind, int index, int (*groupOf)(int index)) {
    if (gTilted) return 0.0f;
    switch (kind) {
    case kPBLightLamp: {
        if (index == -1) return 1.0f;
        const int group = groupOf ? groupOf(index) : 0;
        return table_forms::LampMode(table, group, index) != 0 ? 1.0f : 0.0f;
    }
    case kPBLightUnique:
        return index >= 0 && table.mLighting.GetUniqueLight(index) ? 1.0f : 0.0f;
    case kPBLightOn:
        return 1.0f;
    default:
        return kind >= kPBLightFlasher && kind < kPBLightUnique ? 1.0f : 0.0f;
    }
}
