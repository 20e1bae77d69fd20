// The speech channel of Grisselby: one call at a time on the sound-effect voice, a priority call
// that ordinary calls may not cut off, a locked call that only its own chain may follow, the end
// handlers that chain the multiball releases, and the background music between the calls.

#include "tables/nonrom/Grisselby.h"

#include "platform/CSoundManager.h"
#include "table/TableSound.h"

namespace grisselby_speech {

void ManagerStopAll() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAll();
}
void ManagerVoice(RSID rsid) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(rsid, 1, TableSound_OnReelSoundDone);
}
void ManagerAmbient(RSID rsid) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(rsid, -1, nullptr);
}
void ManagerSound(RSID rsid, float volume) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlaySound(rsid, volume);
}

const GrisselbySoundPort kManagerPort = {ManagerStopAll, ManagerVoice, ManagerAmbient, ManagerSound};
// The port is swapped as a whole, and the code that uses it tests each entry for null first, so a
// port may leave entries out.
GrisselbySoundPort gPort = kManagerPort;

// Empties the end slot first, so that a stop which reports the voice's end runs no handler, then
// stops all table sound.
void ClearChannel() {
    TableSound_SetPendingDone(nullptr, nullptr);
    if (gPort.stopAll) gPort.stopAll();
}

// The sound on the effect voice; its end runs the handler with the table.
void Speak(CPBTableGrisselby* table, RSID sound, TableSoundFinish handler) {
    // The handler goes into the slot before the voice starts, so an end reported at once still
    // finds the handler of this call and not an empty slot.
    TableSound_SetPendingDone(table, handler);
    if (gPort.playVoice) gPort.playVoice(sound);
}

bool IsCountCall(RSID sound) {
    return sound >= grisselby::kCallCountFirst && sound < grisselby::kCallCountFirst + grisselby::kCountCalls;
}

// Sounds that drive the release chain or follow an award get their own handler. The rest end in
// OnCallEnded, the handler that starts the background music.
TableSoundFinish HandlerOf(RSID sound) {
    switch (sound) {
    case grisselby::kCallMultiball:
        return CPBTableGrisselby::OnMultiballCallEnded;
    case grisselby::kCallTopReleased:
        return CPBTableGrisselby::OnTopReleased;
    case grisselby::kCallOutlaneExtraBall:
        return CPBTableGrisselby::OnAwardCallEnded;
    case grisselby::kCallLeftReleased:
        return CPBTableGrisselby::OnLeftReleased;
    case grisselby::kCallRightReleased:
        return CPBTableGrisselby::OnRightReleased;
    default:
        return CPBTableGrisselby::OnCallEnded;
    }
}

} // namespace grisselby_speech

// The port is copied, so the caller's struct need not outlive the call. Null brings back the
// manager port.
void Grisselby_SetSoundPort(const GrisselbySoundPort* port) {
    grisselby_speech::gPort = port ? *port : grisselby_speech::kManagerPort;
}

void CPBTableGrisselby::PlayEffect(RSID rsid, float volume) {
    if (grisselby_speech::gPort.playSound) grisselby_speech::gPort.playSound(rsid, volume);
}

// ---------------------------------------------------------------------------------------------
// Starting calls
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::DirectCall(RSID sound) {
    using namespace grisselby;
    using namespace grisselby_speech;
    // A refused call is dropped, not queued.
    if (mSpeechLocked || mSpeechPriority) return;
    ClearChannel();
    Speak(this, sound, OnCallEnded);
    mSpeechPriority = mSpeechLocked = 0;
}

// Returns 1 when the call was started and 0 when it was refused. A lock refuses even a priority
// call, while a priority call may cut off another priority call. The checks come before
// ClearChannel, so a refused request leaves the running sound alone.
int CPBTableGrisselby::RequestCall(RSID sound, int priority, int lock) {
    using namespace grisselby;
    using namespace grisselby_speech;
    if (mSpeechLocked || (mSpeechPriority && !priority)) return 0;
    ClearChannel();
    // A priority call pays the pending spinner points at once, because it takes the channel from
    // the count. An ordinary count call gets the count handler instead. Its early return can leave
    // both flags alone, since an ordinary request passes the guard only when both are 0. Other
    // ordinary calls leave the count pending.
    if (mCountUpPending) {
        if (priority) {
            SettleCountUp();
        } else if (IsCountCall(sound)) {
            Speak(this, sound, OnCountCallEnded);
            return 1;
        }
    }
    Speak(this, sound, HandlerOf(sound));
    mSpeechPriority = priority;
    mSpeechLocked = lock;
    return 1;
}

void CPBTableGrisselby::ForcedCall(RSID sound) {
    using namespace grisselby;
    using namespace grisselby_speech;
    // Unlike RequestCall this ignores a running priority call, but a lock still holds it off.
    if (mSpeechLocked) return;
    ClearChannel();
    SettleCountUp();
    const TableSoundFinish handler =
        sound == kCallLeftReleased ? OnLeftReleased : (sound == kCallRightReleased ? OnRightReleased : OnCallEnded);
    Speak(this, sound, handler);
    mSpeechPriority = 1;
    // The right release locks the channel until its end, where OnRightReleased clears the lock
    // before it makes the next request.
    mSpeechLocked = sound == kCallRightReleased ? 1 : 0;
}

void CPBTableGrisselby::SettleCountUp() {
    if (!mCountUpPending) return;
    // The pending flag is cleared before the points are added, so a nested call would return at
    // the guard and not pay twice. With mSpinnerThousands at 7 this adds 7000.
    mCountUpPending = 0;
    AddPoints(mSpinnerThousands * 1000);
    mSpinnerThousands = 0;
    mCountUpTimer = 0;
}

void CPBTableGrisselby::BackgroundAfterBonus() {
    if (mSpeechPriority || mSpeechLocked) return;
    // The music base goes out as an ordinary call on the effect voice, so any later call that is
    // accepted may cut it off.
    RequestCall(mMusicBase, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// End handlers
// ---------------------------------------------------------------------------------------------

int CPBTableGrisselby::OnCallEnded(void* context) {
    using namespace grisselby;
    using namespace grisselby_speech;
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    // The old priority is kept for the bonus test below, because the flags must be cleared first:
    // RequestCall would refuse the ordinary bonus call while they stood.
    const int wasPriority = table->mSpeechPriority;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    if (wasPriority && table->mBonusCounting) table->RequestCall(kCallBonus, 0, 0);
    if (table->mGameOverSpeech) {
        // The call after the game-over call is spoken once; its own end leaves the table quiet.
        if (!table->mGameOverSpeechDone) {
            // The flag is set before the request, so that the second call is not asked for again
            // when its end comes back here.
            table->mGameOverSpeechDone = 1;
            table->RequestCall(kCallAfterGameOver, 1, 0);
        }
        return 1;
    }
    // A base of 0 means no background music. Tracks are consecutive ids from the base. A requested
    // change moves on by one track, and the last, kMusicTracks - 1, wraps to 0.
    if (table->mMusicBase != 0) {
        if (table->mNextMusicTrack) {
            table->mMusicTrack = (table->mMusicTrack + 1) % kMusicTracks;
            table->mNextMusicTrack = 0;
        }
        if (gPort.playAmbient) gPort.playAmbient(table->mMusicBase + table->mMusicTrack);
    }
    return 1;
}

int CPBTableGrisselby::OnCountCallEnded(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    table->mCountUpTimer = 120;
    // mSpinnerThousands is kept while the pending flag goes, so SettleCountUp pays nothing from
    // here on until the flag is set again.
    table->mCountUpPending = 0;
    return 1;
}

int CPBTableGrisselby::OnMultiballCallEnded(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    // First link of the release chain: this arms the top trap timer, the end of the top release
    // call arms the right one, and the end of the right release call arms the left one.
    table->mTopTrapTimer = 100;
    return 1;
}

int CPBTableGrisselby::OnTopReleased(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    // The flags must fall before the request below, which is an ordinary call and would otherwise
    // be refused.
    table->mSpeechPriority = table->mSpeechLocked = 0;
    table->mRightTrapTimer = 1000;
    table->RequestCall(grisselby::kCallBetweenReleases, 0, 0);
    return 1;
}

int CPBTableGrisselby::OnRightReleased(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    table->mLeftTrapTimer = 1000;
    table->RequestCall(grisselby::kCallBetweenReleases, 0, 0);
    return 1;
}

int CPBTableGrisselby::OnLeftReleased(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    table->StartScript("Drop Target Light Sequence", 0);
    for (int i = 0; i < grisselby::kTargets; ++i) {
        // Only targets that are down get their lamp lit and held; target 2, for example, uses lamp
        // 38.
        if (!table->mTargetDown[i]) continue;
        table->LampOn(0, 36 + i);
        table->SetLampHold(0, 36 + i, 1);
    }
    table->LampOn(0, 21);
    table->LampOn(0, 32);
    table->RequestCall(grisselby::kCallBetweenReleases, 0, 0);
    return 1;
}

int CPBTableGrisselby::OnAwardCallEnded(void* context) {
    auto* table = static_cast<CPBTableGrisselby*>(context);
    if (!table) return 1;
    table->mSpeechPriority = table->mSpeechLocked = 0;
    // The bonus call resumes after any award call, whether or not it had priority, and no
    // background music is started here.
    if (table->mBonusCounting) table->RequestCall(grisselby::kCallBonus, 0, 0);
    return 1;
}
