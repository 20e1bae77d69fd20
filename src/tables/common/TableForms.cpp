/*
 * Carries out common table operations on a table passed in: filling the trough, resetting and
 * counting balls, fading voices around a pause, setting lamps and working out light levels. Most
 * forms keep no state and work on the table's own fields and the shared globals. The sound fades
 * come in pairs: the pause form sets the caller's resumed flag on a resume, and the matching
 * fade-back form, run later, acts on that flag and clears it. The light-level forms handle lamps
 * and flashers themselves, and two of them pass the remaining kinds to TableForm_LightLevelFixed.
 */
#include "tables/common/TableForms.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBBumper.h"
#include "objects/CPBScenery.h"
#include "scene/CBoundingMesh.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ExtBridge.h"

namespace table_forms {

// The spare balls are the last ones, so dropping them from the count is enough: 6 balls with 1
// spare give indices 0 to 4. A negative spare counts as 0, and the upper clamp keeps the callers'
// loops inside mBalls.
int PlayableBalls(const CPBTable* table, int spare) {
    const int n = table->mBallCount - (spare > 0 ? spare : 0);
    return n > 0 ? (n < kPBTableBalls ? n : kPBTableBalls) : 0;
}

bool MultiballCameraOn() {
    int player = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
    if (player < 0 || player > 3) player = 0;
    return CPBPlayerInfo::Instance()->GetMultiballCamera(player) == 1;
}

// The voice faded beside the sound-effect voice (null when there is none).
VoiceRecord* SecondVoice(const CSoundManager& sounds, bool music) {
    // Music wins only while it is both playing and has a stream; otherwise the choice falls
    // through to the ambient sound. The result can be null, so callers test it.
    if (music && sounds.mMusicPlaying && sounds.mMusicStream) return sounds.mMusicStream->mVoice;
    if (sounds.mAmbientOnStream) return sounds.mAmbientStream ? sounds.mAmbientStream->mVoice : nullptr;
    return sounds.mAmbientVoice;
}

} // namespace table_forms

int TableForm_FillTrough(CPBTable* table, int positions) {
    BallQueue& trough = table->mTrough;
    BallQueue_Init(&trough, positions, positions);
    // Three limits apply because the place count comes from the caller, while the queue and the
    // table's switch list each have a size of their own.
    for (int i = 0; i < positions && i < BALLQUEUE_MAX_POSITIONS && i < kPBTroughSwitches; ++i)
        trough.PositionSwitch[i] = table->mTroughSwitches[i];
    // BallCount is both the number of balls and the next free place, so the places fill from 0
    // without gaps. These balls carry tag 0, which names no particular ball.
    while (trough.BallCount < trough.Capacity && trough.BallCount < BALLQUEUE_MAX_POSITIONS) {
        trough.Occupied[trough.BallCount] = 1;
        trough.Tag[trough.BallCount] = 0;
        ++trough.BallCount;
        BallQueue_ApplySwitches(&trough);
    }
    return 1;
}

int TableForm_ResetBallsSpare(CPBTable* table, int spare) {
    const int n = table_forms::PlayableBalls(table, spare);
    for (int i = 0; i < n; ++i) {
        CPBBallBase* ball = table->mBalls[i];
        if (!ball) continue;
        ball->Deactivate();
        ball->mState = kPBBallNone;
    }
    table->FillTrough();
    return 1;
}

int TableForm_CountBallsInPlaySpare(CPBTable* table, int spare) {
    int n = 0;
    for (int i = 0; i < table_forms::PlayableBalls(table, spare); ++i)
        n += table->mBalls[i] && table->mBalls[i]->mState != kPBBallNone;
    return n;
}

// Stricter than the in-play count: a ball in any state other than kPBBallNone counts there, but
// only kPBBallInPlay counts here.
int TableForm_CountActiveBallsSpare(CPBTable* table, int spare) {
    int n = 0;
    for (int i = 0; i < table_forms::PlayableBalls(table, spare); ++i)
        n += table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay;
    return n;
}

bool TableForm_MultiballCameraOn() {
    return table_forms::MultiballCameraOn();
}

void TableForm_BumpersKickOnContact(CPBTable* table, bool slingshots) {
    for (const char* name : {"PopBumperA", "PopBumperB", "PopBumperC"})
        if (auto* bumper = dynamic_cast<CPBPopBumperBase*>(table->FindObject(name)))
            bumper->mSolenoidDriven = 0;
    if (!slingshots) return;
    for (const char* name : {"SlingShotLeft", "SlingShotRight"})
        if (auto* sling = dynamic_cast<CPBSlingshotBase*>(table->FindObject(name)))
            sling->mSolenoidDriven = 0;
}

void TableForm_SetWallSolid(CPBTableObject* wall, int solid) {
    // The cast gives null for a null wall as well as for an object of another type, so neither
    // needs a test of its own.
    if (auto* collision = dynamic_cast<CPBCollision*>(wall))
        if (collision->mMeshVolume) collision->mMeshVolume->mEnabled = solid;
}

int TableForm_CanResetCameraNoBallInPlay(CPBTable* table) {
    return table->CountBallsInPlay() == 0 && !table_forms::MultiballCameraOn() ? 1 : 0;
}

int TableForm_CanResetCameraNoActiveBall(CPBTable* table) {
    return table->CountActiveBalls() == 0 && !table_forms::MultiballCameraOn() ? 1 : 0;
}

int TableForm_FillTroughTagged(CPBTable* table, int switches, int balls, bool fifo) {
    BallQueue& trough = table->mTrough;
    const int positions = table->mTroughSwitchCount;
    BallQueue_Init(&trough, positions, positions);
    trough.FifoTags = fifo ? 1 : 0;
    for (int i = 0; i < trough.PositionCount && i < switches && i < kPBTroughSwitches; ++i)
        trough.PositionSwitch[i] = table->mTroughSwitches[i];
    for (int b = 0; b < balls && b < table->mBallCount && b < kPBTableBalls; ++b) {
        // A missing ball is skipped without leaving a gap: if ball 1 is missing, balls 0 and 2
        // take places 0 and 1 with tags 1 and 3.
        if (!table->mBalls[b] || trough.BallCount >= trough.Capacity) continue;
        const int position = trough.BallCount++;
        trough.Occupied[position] = 1;
        trough.Tag[position] = b + 1;
        BallQueue_ApplySwitches(&trough);
    }
    return 1;
}

int TableForm_GameOverRules(CPBTable* table, int arg) {
    table->mGameState = kPBGameNone;
    gGameRunning = 0;
    // EndGame runs with the game state and the running flag already cleared.
    table->EndGame(0);
    return arg;
}

float TableForm_LightLevelRules(CPBTable* table, int kind, int index, int lampGroup) {
    if (gTilted) return 0.0f;
    // Index -1 is tested first, so it reads as lit without being passed to GetLampMode.
    if (kind == 0) return index == -1 || table->GetLampMode(lampGroup, index) != 0 ? 1.0f : 0.0f;
    return kind == 1 ? 1.0f : TableForm_LightLevelFixed(table, kind, index);
}

int TableForm_SetSoundActiveFading(CPBTable* table, int resume, int32_t* soundResumed) {
    if (resume) {
        *soundResumed = 1;
    } else if (CSoundManager* sounds = TableSound_GetManager()) {
        if (sounds->mEffectVoice) Audio_FadeVolume(sounds->mEffectVoice, 0, 500);
    }
    // The qualified name runs CPBTable's own body, so an override that calls this form does not
    // end up calling itself.
    return table->CPBTable::SetSoundActive(resume);
}

void TableForm_FadeSoundBack(int32_t* soundResumed) {
    if (!*soundResumed) return;
    *soundResumed = 0;
    CSoundManager* sounds = TableSound_GetManager();
    if (sounds && sounds->mEffectVoice) Audio_FadeVolume(sounds->mEffectVoice, int32_t(sounds->mVolumes[1]), 100);
}

int TableForm_SetSoundActiveTwoVoices(CPBTable* table, int resume, int32_t* soundResumed, bool music) {
    // The same `music` value belongs in the fade-back call; with another one, a different voice
    // could be brought back and this one left silent.
    if (!resume)
        if (CSoundManager* sounds = TableSound_GetManager())
            if (VoiceRecord* voice = table_forms::SecondVoice(*sounds, music)) Audio_FadeVolume(voice, 0, 500);
    return TableForm_SetSoundActiveFading(table, resume, soundResumed);
}

void TableForm_FadeTwoVoicesBack(int32_t* soundResumed, bool music) {
    if (!*soundResumed) return;
    if (CSoundManager* sounds = TableSound_GetManager())
        if (VoiceRecord* voice = table_forms::SecondVoice(*sounds, music)) Audio_FadeVolume(voice, 100, 100);
    // Has to come last: it clears *soundResumed, which the test at the top of this form still
    // needs.
    TableForm_FadeSoundBack(soundResumed);
}

CPBLampBase* TableForm_LampAt(CPBTable& table, int group, int lamp) {
    // Both indices are checked before either array is read; a group without a lamp set also gives
    // null.
    if (group < 0 || group >= kPBLampGroups || lamp < 0 || lamp >= kPBLampSetLamps) return nullptr;
    CPBLampSetBase* set = table.mLampGroups[group];
    return set ? set->lamps[lamp] : nullptr;
}

void TableForm_SetLampState(CPBLampBase* lamp, int mode) {
    if (!lamp) return;
    lamp->state = uint8_t(mode);
    lamp->value = mode ? 1 : 0;
    lamp->blinkPhase = 0;
    lamp->onTime = lamp->offTime = 0;
    // Applied after the fields are written, so the lamp takes up the new mode with no blink timing
    // left from before.
    lamp->ApplyState();
}

void TableForm_BlinkLamp(CPBLampBase* lamp, int onMs, int offMs) {
    if (!lamp) return;
    lamp->value = 1;
    lamp->state = kPBLampBlinking;
    lamp->onTime = onMs;
    lamp->offTime = offMs;
    // Phase 1 with the timer at 0 begins a full on period, even if the lamp was already blinking.
    lamp->blinkPhase = 1;
    lamp->blinkTimer = 0;
    lamp->ApplyState();
}

void TableForm_ClearScores() {
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    for (int p = 0; p < kPBPlayers; ++p) {
        players->mPlayers[p].score = 0;
        players->mPlayers[p].stateSaved = 0;
    }
}

int TableForm_InitNormalised(CPBTable* table) {
    return table->CPBTable::Init() ? 1 : 0;
}

// The right button comes before the left in both pairs, so swapped arguments would compile and
// work the wrong flippers.
int TableForm_SetFlipperButtonsLibrary(int rightHeld, int leftHeld, int rightBeyond, int leftBeyond) {
    ExtBridge_SetSwitchBit(72, rightHeld);
    ExtBridge_SetSwitchBit(74, leftHeld);
    ExtBridge_SetSwitchBit(76, rightBeyond);
    ExtBridge_SetSwitchBit(78, leftBeyond);
    return 1;
}

float TableForm_LightLevelTwoGroups(CPBTable* table, int kind, int index) {
    // The kind doubles as the lamp group number: 0 looks in the lamps' group, 1 in the flashers'.
    if (kind == 0 || kind == 1) return index == -1 || table->GetLampMode(kind, index) != 0 ? 1.0f : 0.0f;
    return TableForm_LightLevelFixed(table, kind, index);
}

float TableForm_LightLevelFixed(CPBTable* table, int kind, int index, bool giTilts) {
    switch (kind) {
    case 2:
    case 3:
        // Only these two kinds heed the tilt, and only on request; the always-on kinds below stay
        // at full level.
        return giTilts && gTilted ? 0.0f : 1.0f;
    case 4:
    case 5:
    case 6:
    case 8:
        return 1.0f;
    case 7:
        return table->mLighting.GetUniqueLight(index) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

float TableForm_PlasticsLightLevel(CPBTable* table, int kind, int index, const float plastics[2]) {
    switch (kind) {
    case kPBLightLamp: {
        const float lit = CPBTable::IsLampOn(index) ? 1.0f : 0.0f;
        // An inverted lamp is lit while its bit is off. An index outside the invert table is taken
        // as not inverted rather than read out of bounds.
        return index >= 0 && index < kPBInvertedLamps && table->mInvertedLamps[index] ? 1.0f - lit : lit;
    }
    case kPBLightFlasher: {
        const float on = CPBTable::IsSolenoidOn(index) ? 1.0f : 0.0f;
        return index >= 0 && index < kPBInvertedFlashers && table->mInvertedFlashers[index] ? 1.0f - on : on;
    }
    case kPBLightGI1:
        // The two fades run opposite ways: with both at 0.25, this kind gives 0.75 and the next
        // one 0.25.
        return 1.0f - plastics[0];
    case kPBLightGI1 + 1:
        return plastics[1];
    case kPBLightGI1 + 2:
    case kPBLightGI1 + 3:
    case kPBLightGI1 + 4: {
        // Level 1 (the string's lowest lit level) to 8 as 0 to 1; a dark string gives no light.
        const int level = EMUIO.GI[kind - kPBLightGI1];
        // Level 8 gives 7/7 = 1 and level 4 gives 3/7, about 0.43; levels 0 and 1 both come out as
        // 0.
        return level > 1 ? float(level - 1) / 7.0f : 0.0f;
    }
    case kPBLightUnique:
        // Unlike TableForm_LightLevelFixed, a negative index is answered here with 0 and not
        // passed on.
        return index >= 0 && table->mLighting.GetUniqueLight(index) ? 1.0f : 0.0f;
    case kPBLightOn:
        return 1.0f;
    default:
        return 0.0f;
    }
}
