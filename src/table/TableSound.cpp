/*
 * Plays the table's own sounds at a level scaled by the effects volume, and runs follow-up
 * functions when certain sounds end. One-shot sounds go through TableSound_PlayResource, while the
 * two callback channels and the sequence go to the sound manager with a done function from this
 * code. Each channel holds one pending finish function, which is taken out before it is called.
 * The sequence keeps its ids, count and position in shared variables, and each finished step
 * starts the next.
 */
#include "table/TableSound.h"

#include "engine/Vector.h"
#include "platform/AudioVoices.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"

#include <cmath>
#include <cstdarg>

VoiceRecord* gTableLibraryVoice = nullptr;

namespace pb_table_sound_state {

CSoundManager* gManager = nullptr;
// gManager counts only while this is true; setting a null manager clears it and brings back the
// application's manager.
bool gManagerSet = false;
TableSoundPlayFn gPlayer = nullptr;

// A null finish means that nothing is pending on the channel.
struct Channel {
    TableSoundFinish finish;
    void* context;
};
Channel gFirst = {};
Channel gSecond = {};

RSID gSequence[kTableSoundSequenceMax] = {};
int32_t gSequenceCount = 0;
int32_t gSequenceIndex = 0;

// An effects volume of 80 and a factor of 0.5 give 40. A zero or negative product gives 0, which
// keeps the later cast to unsigned from wrapping; there is no upper limit here.
int Percent(float factor) {
    const float v = float(TableSound_EffectsVolume()) * factor;
    return v > 0.0f ? static_cast<int>(v) : 0;
}

} // namespace pb_table_sound_state

CSoundManager* TableSound_GetManager() {
    if (pb_table_sound_state::gManagerSet) return pb_table_sound_state::gManager;
    return gApp ? gApp->mSoundManager : nullptr;
}

void TableSound_SetManager(CSoundManager* manager) {
    pb_table_sound_state::gManager = manager;
    pb_table_sound_state::gManagerSet = manager != nullptr;
}

int TableSound_EffectsVolume() {
    CSoundManager* manager = TableSound_GetManager();
    return manager ? static_cast<int>(manager->mVolumes[1]) : 100;
}

int TableSound_PlayResource(RSID rsid, uint32_t percent) {
    if (pb_table_sound_state::gPlayer) return pb_table_sound_state::gPlayer(rsid, percent);
    return PlaySoundResource(rsid, percent);
}

void TableSound_SetResourcePlayer(TableSoundPlayFn player) {
    pb_table_sound_state::gPlayer = player;
}

int TableSound_PlayScaled(int index, float factor) {
    TableSound_PlayResource(kTableSoundBase + index,
                            static_cast<uint32_t>(pb_table_sound_state::Percent(factor)));
    return 1;
}

// The speed's size is held to 50 to 150 and mapped to 0 to 1. A speed of -100 gives 0.5, which at
// an effects volume of 80 plays at 40 percent; at 50 or less the hit is silent. The result is 1 in
// every case, played or not.
int TableSound_PlayImpact(const PBSoundDef* sound, float speed) {
    if (!sound || sound->kind == kPBSoundNone) return 1;
    if (sound->kind != kPBSoundGeneric && sound->kind != kPBSoundUnique) return 1;
    float s = std::fabs(speed);
    s = s < 50.0f ? 50.0f : (s > 150.0f ? 150.0f : s);
    float f = (s - 50.0f) / 100.0f;
    if (sound->fullVolume && f > 0.0f) f = 1.0f;
    const int pick = RandomRange(sound->first, sound->second);
    if (sound->kind == kPBSoundGeneric && sound->first == 37) f *= 2.0f;
    if (f > 1.0f)
        f = 1.0f;
    else if (f <= 0.01f)
        return 1;
    // Generic sounds are indices into the table sounds, so pick 37 becomes 0x970025; unique sounds
    // already hold full resource ids.
    const RSID rsid = sound->kind == kPBSoundGeneric ? kTableSoundBase + pick : pick;
    TableSound_PlayResource(rsid, static_cast<uint32_t>(pb_table_sound_state::Percent(f)));
    return 1;
}

int TableSound_PlayWithCallback(RSID rsid, void* context, TableSoundFinish finish) {
    using pb_table_sound_state::gFirst;
    if (gFirst.finish) {
        const auto pending = gFirst;
        // Emptied before the call, so that a finish function which starts a sound on this channel
        // does not find itself pending and run again.
        gFirst = {};
        pending.finish(pending.context);
    }
    gFirst = {finish, context};
    CSoundManager* manager = TableSound_GetManager();
    return manager ? manager->PlayEffectVoice(rsid, 1, TableSound_OnReelSoundDone) : 0;
}

int TableSound_PlayOnSecondChannel(RSID rsid, void* context, TableSoundFinish finish) {
    using pb_table_sound_state::gSecond;
    if (gSecond.finish) {
        const auto pending = gSecond;
        gSecond = {};
        pending.finish(pending.context);
    }
    gSecond = {finish, context};
    CSoundManager* manager = TableSound_GetManager();
    return manager ? manager->PlayEffectVoice(rsid, 1, TableSound_OnSecondChannelDone) : 0;
}

int TableSound_OnReelSoundDone(int32_t) {
    return TableSound_FireDone();
}

int TableSound_FireDone() {
    using pb_table_sound_state::gFirst;
    const auto pending = gFirst;
    // Cleared before the call, since the finish function may set the next one and clearing
    // afterwards would wipe it.
    gFirst = {};
    return pending.finish ? pending.finish(pending.context) : 1;
}

void TableSound_SetPendingDone(void* context, TableSoundFinish finish) {
    pb_table_sound_state::gFirst = {finish, context};
}

int TableSound_OnSecondChannelDone(int32_t) {
    using pb_table_sound_state::gSecond;
    const auto pending = gSecond;
    gSecond = {};
    if (pending.finish) pending.finish(pending.context);
    return 0;
}

int TableSound_PlaySequence(int count, ...) {
    using namespace pb_table_sound_state;
    if (count < 2) return 0;
    // This must come before the count is stored, because it sets the count to 0.
    TableSound_StopSequence();
    CSoundManager* manager = TableSound_GetManager();
    gSequenceCount = count;
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const RSID rsid = va_arg(args, RSID);
        if (i < kTableSoundSequenceMax) gSequence[i] = rsid;
    }
    va_end(args);
    return manager ? manager->PlayAmbient(gSequence[0], 1, TableSound_OnSequenceStepDone) : 0;
}

void TableSound_StopSequence() {
    using namespace pb_table_sound_state;
    gSequenceIndex = 0;
    gSequenceCount = 0;
    CSoundManager* manager = TableSound_GetManager();
    if (!manager) return;
    // Detached first: if the step function ran after the reset above, it would raise the index to
    // 1, miss the end test against -1 and play gSequence[1].
    if (manager->mAmbientVoice) manager->mAmbientVoice->mOnFinished = nullptr;
    manager->StopAmbient();
}

// With three sounds, the first end moves the index to 1 and plays the second with this callback;
// the next moves it to 2, the last, which plays without a callback.
int TableSound_OnSequenceStepDone(int32_t) {
    using namespace pb_table_sound_state;
    ++gSequenceIndex;
    if (gSequenceIndex >= kTableSoundSequenceMax) return 0;
    CSoundManager* manager = TableSound_GetManager();
    if (gSequenceIndex == gSequenceCount - 1) {
        const RSID last = gSequence[gSequenceIndex];
        gSequenceIndex = 0;
        gSequenceCount = 0;
        return manager ? manager->PlayAmbient(last, 0, nullptr) : 0;
    }
    return manager ? manager->PlayAmbient(gSequence[gSequenceIndex], 1, TableSound_OnSequenceStepDone) : 0;
}

// Pending finish functions are dropped without being run; a manager or player that was set stays
// in place.
void TableSound_Reset() {
    using namespace pb_table_sound_state;
    gFirst = {};
    gSecond = {};
    gSequenceCount = 0;
    gSequenceIndex = 0;
}
