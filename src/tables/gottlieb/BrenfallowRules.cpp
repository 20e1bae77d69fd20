// Brenfallow's own rules on top of the machine's: the five-switch sequence, the lock and the
// two-ball multiball, the jackpot on the Mardle target, the Worvel hit counter, the calls and
// sounds of the switches, the music that follows the ball between the levels, and ten goals.

#include "tables/gottlieb/Brenfallow.h"

#include "boards/GSys80.h"
#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/EmuVoiceLayer.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBTile.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"

namespace brenfallow {

// SetSwitch passes numbers below this on to CPBTable::SetSwitch. From here up it handles the
// closure itself and returns 1, except 73, which it turns into 44 first.
constexpr int kFirstTableSwitch = 68; // switches the machine never sees
constexpr RSID kLockSound = 0x108C006F, kLamp8Sound = 0x108C0070, kStepSound = 0x108C0071,
               kWrongStepSound = 0x108C0072, kGoalSound = 0x108C0074, kJackpotSound = 0x108C0076;
// The order in which the five switches must close. mSequenceStep is the index of the next one due,
// so SetSwitch's case labels must hold the same five numbers.
constexpr int kSequence[5] = {14, 24, 5, 15, 25};

void Play(RSID sound) {
    TableSound_PlayResource(sound, uint32_t(TableSound_EffectsVolume()));
}

FigureState* Figure(CPBTable* table, const char* name) {
    return PBUnique_State<FigureState>(dynamic_cast<CPBUnique*>(table->FindObject(name)));
}

} // namespace brenfallow

// An entry that is null or not a CPBTile counts as down, so a missing target never blocks a bank.
// Callers use 0..3 and 4..8 as the two banks.
bool CPBTableBrenfallow::TargetsDown(int first, int count) const {
    for (int i = first; i < first + count; ++i) {
        const auto* tile = dynamic_cast<const CPBTile*>(mDropTargets[i]);
        if (tile && tile->mState == kPBTileUp) return false;
    }
    return true;
}

// Reads the digits from the display, highest first. Digits 0 1 2 0 0 0 with lamp 37 lit give 12000
// * 3 = 36000.
uint64_t CPBTableBrenfallow::BonusValue() const {
    uint64_t bonus = 0;
    for (int p = 8; p <= 13; ++p) {
        const uint16_t code = EMUIO.AlphaSegments[p][2];
        int digit = 0;
        // A dark position (code 0) or a code that is no digit counts as 0, so leading blanks do
        // not disturb the sum.
        for (int d = 0; d < 10; ++d)
            if (brenfallow::DigitCode(d) == code && code != 0) digit = d;
        bonus = bonus * 10 + uint64_t(digit);
    }
    int multiplier = 1;
    // Lamps 36..39 stand for 2x..5x. If several are lit the highest wins, because later ones
    // overwrite; with none lit the factor stays 1.
    for (int lamp = 36; lamp <= 39; ++lamp)
        if (IsLampOn(lamp)) multiplier = lamp - 34;
    return bonus * uint64_t(multiplier);
}

// Player 1's score is at 3 * 70 = 210, and each further player's is 3 higher, up to 219. Without a
// player from 1 to 4, or with 0xFF in the first byte, nothing is added; the result is 1 either
// way.
int CPBTableBrenfallow::AddScore(uint32_t points) {
    const int p = EMUIO.CurrentPlayer;
    if (p < 1 || p > 4) return 1;
    const uint16_t address = uint16_t(3 * (p + 69));
    if (GSys80_Memory[address] == 0xFF) return 1;
    const uint64_t score = GSys80_ReadScore(address);
    // The points go into the low 32-bit word, without a carry into the high word.
    const uint64_t low = uint32_t(uint32_t(score) + points);
    GSys80_WriteScore(address, (score & 0xFFFFFFFF00000000ull) | low);
    return 1;
}

// Each state is a set of target volumes for the three voices. At volume 80 the upper level gives
// voice 0 40, voice 1 80 and voice 2 silence. Asking for the current state does nothing, so
// StepRules can call this repeatedly without restarting a fade.
void CPBTableBrenfallow::SetMusicState(int state) {
    using namespace brenfallow;
    if (state == mMusicState) return;
    const int previous = mMusicState;
    mMusicState = state;
    const int volume = MusicVolume();
    int levels[3] = {0, 0, 0};
    switch (state) {
    case kMusicMiddle:
        levels[0] = volume;
        break;
    case kMusicUpper:
        levels[0] = int(volume * 0.5);
        levels[1] = volume;
        break;
    case kMusicLower:
        levels[2] = volume;
        break;
    default:
        levels[0] = volume;
        break;
    }
    // The multiball and jackpot themes take over voice 0, so leaving either state must put the
    // main theme back there. Other changes are just fades, and the tunes are not restarted.
    const bool fromSpecial = previous == kMusicMultiball || previous == kMusicJackpot;
    if (state == kMusicMultiball || state == kMusicJackpot) {
        if (mMusic[0])
            Audio_PlayOnVoice(mMusic[0], state == kMusicMultiball ? kMultiballTheme : kJackpotTheme);
    } else if (fromSpecial && state != kMusicLower && mMusic[0]) {
        Audio_PlayOnVoice(mMusic[0], kMainTheme);
    }
    for (int v = 0; v < 3; ++v)
        if (mMusic[v]) Audio_FadeVolume(mMusic[v], levels[v], 500);
    // The lower level keeps voice 0 silent, so the main theme is loaded here at volume 0. It has
    // to be in place already, because a later move from lower to middle only raises the volume.
    if (fromSpecial && state == kMusicLower && mMusic[0]) {
        Audio_PlayOnVoice(mMusic[0], kMainTheme);
        Audio_SetVoiceVolume(mMusic[0], 0);
    }
}

// Called by the direction triggers. During multiball the request is dropped, so a ball entering
// the lower level does not cut off the multiball or jackpot theme.
int CPBTableBrenfallow::EnterLowerMusic() {
    if (!mMultiballActive && mMusicState != brenfallow::kMusicLower) SetMusicState(brenfallow::kMusicLower);
    return 1;
}

// Counts down to solenoid 35: from 5, the fifth hit fires it. A count of 0 means the counter is
// idle, and further hits change nothing until OnBallDrained loads a new count.
int CPBTableBrenfallow::CountWorvelHit() {
    if (mWorvelCount > 0 && --mWorvelCount <= 0) {
        mWorvelCount = 0;
        OnSolenoid(35, 1);
    }
    return 1;
}

CPBBallBase* CPBTableBrenfallow::SpareBall() {
    // A ball out of play that the trough does not hold (the definition's ball beyond the
    // trough's); without one, the trough's next ball leaves it, so no ball is in both places (and
    // the multiball's end gives the trough a ball back, ReturnToTrough).
    int outside = mBallCount - mTrough.BallCount;
    CPBBallBase* spare = nullptr;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        // `outside` starts as the balls beyond the trough's and loses one for each ball in play.
        // With 3 balls, 1 in the trough and 1 in play, 3 - 1 - 1 = 1 leaves a spare; with 2 balls
        // it is 0 and the trough must give one.
        if (!mBalls[i] || mBalls[i]->mState != kPBBallNone) {
            --outside;
            continue;
        }
        bool inTrough = false;
        // A trough tag is the ball's index plus one, which leaves 0 to mean that the ball is not
        // known.
        for (int p = 0; p < mTrough.BallCount && p < BALLQUEUE_MAX_POSITIONS; ++p)
            inTrough |= mTrough.Tag[p] == i + 1;
        if (!inTrough && !spare) spare = mBalls[i];
    }
    if (outside > 0 && spare) return spare;
    // The tag is read before the eject, while the ball still holds its place in the queue. A tag
    // that names no ball falls back to LaunchableBall().
    const int tag = BallQueue_PeekTag(&mTrough);
    if (!BallQueue_Eject(&mTrough)) return nullptr;
    ++mBallsFromTrough;
    return tag > 0 && tag <= mBallCount && tag <= kPBTableBalls ? mBalls[tag - 1] : LaunchableBall();
}

int CPBTableBrenfallow::ReturnToTrough(CPBBallBase* ball) {
    BallQueue& q = mTrough;
    if (mBallsFromTrough <= 0 || q.BallCount >= q.Capacity || q.BallCount >= BALLQUEUE_MAX_POSITIONS)
        return 0;
    --mBallsFromTrough;
    // (A ball still rolling in lands first.)
    q.Rolling = 0;
    q.RollTimer = 0;
    // The ball joins at the end: with two balls held it takes position 2 and the count becomes 3.
    // Its tag stays 0 if it is not one of the table's balls. The switches are applied last, from
    // the finished queue.
    const int position = q.BallCount++;
    q.Occupied[position] = 1;
    q.Tag[position] = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] == ball) q.Tag[position] = i + 1;
    BallQueue_ApplySwitches(&q);
    return 1;
}

// Stage 1 means the second ball is on its way; switch 72 moves it on to stage 2. Clearing
// mWorvelCount stops the hit counter until the multiball ends, and OnBallDrained switches solenoid
// 33 off again.
int CPBTableBrenfallow::StartSecondBall() {
    OnSolenoid(33, 1);
    if (CPBBallBase* ball = SpareBall())
        LaunchBall(ball);
    else
        ShowLaunch(nullptr); // no ball to take: the message and the plunger plane only
    mMultiballStage = 1;
    mWorvelCount = 0;
    return 1;
}

// Order matters here: goals are checked on the raw number, then 74 and 75 only choose a message,
// then 73 becomes 44. After that come the switch's own case, its sound list, the lamp shows and
// finally the machine.
int CPBTableBrenfallow::SetSwitch(int switchNumber, int closed) {
    using namespace brenfallow;
    if (!closed) {
        if (switchNumber == 73) switchNumber = 44;
        // Opening the switch ends its sound hold-off, so the next closure can sound at once.
        if (switchNumber >= 0 && switchNumber < kSwitchHoldoffs) mSwitchSoundHoldoff[switchNumber] = 0;
        return switchNumber < kFirstTableSwitch ? CPBTable::SetSwitch(switchNumber, 0) : 1;
    }
    CheckForGoals(switchNumber);
    if (switchNumber == 75) {
        mMessage = 2;
        return 1;
    }
    if (switchNumber == 74) {
        mMessage = 1;
        return 1;
    }
    if (switchNumber == 73) switchNumber = 44;
    bool soundAndRules = true; // step 3: the switch's sound list, then its rules
    switch (switchNumber) {
    case 43:
        // Counts only while StepRules has the target lit. The first jackpot takes 5 hits; the
        // target then becomes 10 and stays there, since 10 is the cap.
        if (mMardleLit && mMardleCount > 0 && --mMardleCount <= 0) {
            mMardleTarget = mMardleTarget + 5 < 10 ? mMardleTarget + 5 : 10;
            mMardleCount = mMardleTarget;
            AddScore(IsLampOn(21) ? 200000 : 100000);
            StartLampShow(23);
            if (FigureState* mardle = Figure(this, "VisibleMardle")) mardle->jackpotBlink = 10;
            mMardleFlashTime = 5000;
            Goal(9);
            // The machine's twelve channels and voice 0 are faded out so the jackpot sound is
            // heard alone. StepJackpotMusic refreshes the channel volumes after 5240 ms, or
            // OnBallDrained does so if the multiball ends first.
            if (IEmuVoiceLayer* voices = Emu_GetVoiceLayer())
                for (int c = 0; c < 12; ++c)
                    if (Emu_SoundChannels[c].Voice) voices->FadeVolume(Emu_SoundChannels[c].Voice, 0, 1);
            mJackpotMusicDelay = 5240;
            if (mMusic[0]) Audio_FadeVolume(mMusic[0], 0, 100);
            Play(kJackpotSound);
        }
        if (FigureState* mardle = Figure(this, "VisibleMardle")) mardle->hitFlash = 10;
        break;
    case 1:
        if (mLampSetBlink == 0) mLampSetBlink = 10;
        break;
    case 44:
        if (FigureState* worvel = Figure(this, "VisibleWorvel")) worvel->hitFlash = 20;
        break;
    case 14:
    case 24:
    case 5:
    case 15:
    case 25: {
        int place = 0;
        while (kSequence[place] != switchNumber) ++place;
        // A wrong switch does not reset progress. After 14 and 24, closing 15 (place 3, step 2)
        // plays the wrong-step sound, and 5 is still the one due.
        if (mSequenceStep == place) {
            Play(kStepSound);
            StartLampShow(24);
            ++mSequenceStep;
        } else {
            Play(kWrongStepSound);
        }
        // Step 6 marks a finished sequence, so another closure of 25 cannot fire solenoid 35
        // again. OnBallDrained puts it back to 0.
        if (switchNumber == 25 && mSequenceStep == 5) {
            mSequenceStep = 6;
            if (!mMultiballActive) {
                mWorvelCount = 0;
                OnSolenoid(35, 1);
            }
        }
        return CPBTable::SetSwitch(switchNumber, closed);
    }
    // A ball leaves the lower level. The scenery comes back when the last one is out, and the
    // count is held at 0 in case an exit comes without a counted entry. The direction triggers
    // decide through mExitSoundOn whether the exit is heard.
    case 31:
        RestorePlayerCamera();
        if (mLowerBalls > 0) --mLowerBalls;
        SetPlasticsFade(0);
        if (mLowerBalls < 1) {
            ShowObject("VisibleTransparentPlastics", 1);
            ShowObject("VisibleTransparentPlastics2", 0);
            ShowObject("Visiblespiderweb", 1);
        }
        if (mExitSoundOn) PlaySwitchSound(31);
        return CPBTable::SetSwitch(switchNumber, closed);
    // A ball enters the lower level. During multiball the camera and music stay as they are,
    // because another ball may be elsewhere, and the second plastics object is shown.
    case 6:
    case 16:
    case 26:
    case 36:
        if (!mMultiballActive) SelectDefaultCamera(12, 0);
        ++mLowerBalls;
        SetPlasticsFade(1);
        ShowObject("VisibleTransparentPlastics", 0);
        if (mMultiballActive) ShowObject("VisibleTransparentPlastics2", 1);
        ShowObject("Visiblespiderweb", 0);
        if (!mMultiballActive) SetMusicState(kMusicLower);
        break;
    case 35:
        StartLampShow(25);
        break;
    // With lamp 8 lit its own sound replaces the switch's list, and the closure goes straight to
    // the machine.
    case 65:
        if (IsLampOn(8)) {
            Play(kLamp8Sound);
            soundAndRules = false;
        }
        break;
    default:
        break;
    }
    if (!soundAndRules) return CPBTable::SetSwitch(switchNumber, closed);

    PlaySwitchSound(switchNumber);
    const int n = switchNumber;
    if ((n == 2 || n == 12 || n == 22 || n == 32) && TargetsDown(0, 4)) {
        StartLampShow(7);
        if (IsLampOn(44)) StartLampShow(14);
        // 68, 69 and 70 are used here as sound-list numbers, not as closures. The lamp 41 call
        // sets the flag and is then held back until an ordinary drain clears it; the other two can
        // repeat.
        if (!mTopCalloutDone) {
            if (IsLampOn(41)) {
                mTopCalloutDone = 1;
                PlaySwitchSound(70);
            } else {
                PlaySwitchSound(IsLampOn(40) ? 69 : 68);
            }
        }
    }
    if ((n == 0 || n == 10 || n == 20 || n == 30 || n == 40) && TargetsDown(4, 5)) {
        if (IsLampOn(24)) StartLampShow(20);
        if (IsLampOn(25)) StartLampShow(21);
    }
    if (n == 41 && IsLampOn(45)) StartLampShow(12);
    if (n == 45 && IsLampOn(19)) StartLampShow(15);
    if (n == 6 && IsLampOn(18)) StartLampShow(16);
    if (n == 46 && IsLampOn(20)) StartLampShow(17);
    if (n == 71) {
        Play(kLockSound);
        StartLampShow(22);
        StartSecondBall();
        return 1;
    }
    // Takes down the launch message and the plunger plane. The stage test lets the multiball start
    // once per locked ball: StepRules counts the ten frames and then makes it active.
    if (n == 72) {
        mMessage = 0;
        mPlungerBall = nullptr;
        if (mPlungerPlane) mPlungerPlane->SetVisible(0);
        if (mMultiballStage == 1) {
            mLamp71BlinkTime = 2000;
            mLamp71BlinkCount = 5;
            mMultiballStage = 2;
            mMultiballStartFrames = 10;
            OnSolenoid(34, 1);
            AddScore(10000);
        }
        return 1;
    }
    return n < kFirstTableSwitch ? CPBTable::SetSwitch(n, closed) : 1;
}

void CPBTableBrenfallow::StepRules() {
    using namespace brenfallow;
    mMardleLit = mMultiballActive ? (IsLampOn(42) ? 1 : 0) : 0;
    // WorvelUpdate sets mLamp72On while its figure is not fully down, and this passes it on to the
    // lamp.
    Emu_SetLamp(72, mLamp72On ? 1 : 0);
    if (mMultiballStartFrames > 0 && --mMultiballStartFrames == 0) {
        OnSolenoid(34, 0);
        OnSolenoid(35, 0);
        SetMusicState(kMusicMultiball);
        mMultiballActive = 1;
        SelectDefaultCamera(5, 0);
        mMultiballCameraDelay = 0;
        Goal(4);
    }
    struct LampShow {
        int lamp;
        int event;
    };
    // At most one show starts per call: the first in this list whose lamp is lit and whose event
    // has not fired. The others wait for later calls.
    for (const LampShow& s : {LampShow{8, 5}, LampShow{3, 6}, LampShow{22, 8}, LampShow{23, 9},
                              LampShow{21, 10}, LampShow{45, 11}, LampShow{44, 13}})
        if (IsLampOn(s.lamp) && !mShowFired[s.event]) {
            StartLampShow(s.event);
            break;
        }
    if (mMardleFlashTime > 0) {
        // MardleUpdate reloads jackpotBlink by itself, so the blinking goes on until this timer
        // clears it.
        mMardleFlashTime -= gFrameTimeMs;
        if (mMardleFlashTime <= 0) {
            mMardleFlashTime = 0;
            if (FigureState* mardle = Figure(this, "VisibleMardle")) mardle->jackpotBlink = 0;
        }
    }
    for (int32_t& h : mSwitchSoundHoldoff) PBCountDown(&h);
    for (int32_t& h : mSolenoidSoundHoldoff) PBCountDown(&h);
    // With one ball to follow, its height chooses the music: 800 gives the middle tune, 950 the
    // upper. Below 760 nothing changes here, since the lower tune is started by the entry switches
    // and the direction triggers.
    if (CountActiveBalls() != 2 && !mMultiballActive) {
        const int slot = mBallCount > 0 && mBalls[0] && mBalls[0]->mState != kPBBallNone ? 0 : 1;
        if (slot < mBallCount && mBalls[slot]) {
            const float z = mBalls[slot]->GetPosition().z;
            if (z >= 760.0f && z <= 910.0f) SetMusicState(kMusicMiddle);
            if (z > 910.0f) SetMusicState(kMusicUpper);
        }
    }
}

void CPBTableBrenfallow::StepJackpotMusic() {
    if (mJackpotMusicDelay <= 0) return;
    mJackpotMusicDelay -= gFrameTimeMs;
    if (mJackpotMusicDelay <= 0) {
        mJackpotMusicDelay = 0;
        Emu_RefreshSoundVolumes();
        SetMusicState(brenfallow::kMusicJackpot);
    }
}

// The first drain after the lock ends the multiball, and play goes on with the other ball. That
// path returns without calling the base class, so the drain is not handled as the end of a ball.
int CPBTableBrenfallow::OnBallDrained(CPBBallBase* ball) {
    using namespace brenfallow;
    if (mMultiballStage > 0 || mMultiballActive) {
        if (mLowerBalls > 0) SelectDefaultCamera(12, 0);
        // Cancels a pending jackpot theme, which would otherwise replace the level's tune chosen
        // below.
        if (mJackpotMusicDelay > 0) {
            mJackpotMusicDelay = 0;
            Emu_RefreshSoundVolumes();
        }
        mMultiballActive = 0;
        OnSolenoid(33, 0);
        mMultiballStage = 0;
        if (ball) {
            ball->Deactivate();
            ReturnToTrough(ball);
        }
        // The hit counter restarts at the current target and the next one is 5 higher: 5, 10, 15,
        // then 20 from there on.
        mWorvelCount = mWorvelTarget;
        mWorvelTarget = mWorvelTarget + 5 < 20 ? mWorvelTarget + 5 : 20;
        const int other = mBallCount > 1 && ball == mBalls[0] ? 1 : 0;
        if (other < mBallCount && mBalls[other]) {
            const float z = mBalls[other]->GetPosition().z;
            SetMusicState(z < 760.0f ? kMusicLower : (z <= 910.0f ? kMusicMiddle : kMusicUpper));
        }
        return 1;
    }
    // A finished sequence starts over with the next ball, while a partial one is carried on.
    if (mSequenceStep >= 5) mSequenceStep = 0;
    mTopCalloutDone = 0;
    if (!gTilted) {
        // The bonus is read before the base class handles the drain. Both limits are strict: 50000
        // at 3x gives 150000 and goal 3 alone, while 250000 gives both goals.
        const uint64_t bonus = BonusValue();
        if (bonus > 100000) Goal(3);
        if (bonus > 200000) Goal(8);
    }
    return CPBGottliebTable::OnBallDrained(ball);
}

// An argument of -1 checks the goals that depend on lamps alone; any other value is the switch
// that is closing. Goals 2 and 7 also need a ball in play.
void CPBTableBrenfallow::CheckForGoals(int argument) {
    using namespace brenfallow;
    if (argument == -1) {
        if (IsLampOn(39)) Goal(1);
        if (CountActiveBalls() > 0) {
            if (IsLampOn(22)) Goal(2);
            if (IsLampOn(18) && IsLampOn(19) && IsLampOn(20)) Goal(7);
        }
        if (IsLampOn(3)) Goal(0);
        return;
    }
    if (argument == 41 && IsLampOn(45)) {
        Play(kGoalSound);
        Goal(6);
    }
    if ((argument == 2 || argument == 12 || argument == 22 || argument == 32) && IsLampOn(44) &&
        TargetsDown(0, 4)) {
        Play(kGoalSound);
        Goal(5);
    }
}
