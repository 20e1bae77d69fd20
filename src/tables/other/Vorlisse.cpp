/*
 * Handles one table's switches, lamps, solenoids and launches on top of the shared board class,
 * which still receives most of these events afterwards. CheckForGoals has two modes: an argument
 * from 0 up is a switch hit that earns a goal or records progress, and a negative one is a poll
 * that reads lamps and turns recorded progress into goals. OnSolenoid and LaunchBall start
 * holdoffs that OnFrame runs down. The sound-end watch is global and calls a static method, so the
 * destructor has to unhook it.
 */
#include "tables/other/Vorlisse.h"

#include "emu/core/SoundChannels.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/TableForms.h"

#include <algorithm>

int32_t gVorlisseSoundVariant = 0;

namespace vorlisse {

constexpr RSID kPackage = 0x159E;
constexpr uint8_t kDipFactory[4] = {0x80, 0x80, 0x00, 0x34};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableVorlisse",
            .tableId = 108,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5539,
            .freeCam = &kFreeCamC,
            .tiltThreshold = 3.5f,
            .rollovers = kRollover10M,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook,
    .presses = {.firstDelay = 120, .gaps = {120, 120, 120}, .length = 150, .addPlayersDelay = 540},
    .dipFactory = kDipFactory,
};

constexpr RSID kSolenoidSound = RomRsid(0x15A1, 0);
// The first three count OnFrame calls, while the last is in milliseconds and is reduced by
// gFrameTimeMs.
constexpr int32_t kSolenoid7Holdoff = 60, kSoundHoldoff = 240, kLaunchUpdates = 180, kLamp55Ms = 400;

// Both ends of the range count. The const_cast lets the const bank tests call IsLampOn.
bool AllLit(const CPBTable& table, int first, int last, int extra) {
    auto& t = const_cast<CPBTable&>(table);
    for (int lamp = first; lamp <= last; ++lamp)
        if (!t.IsLampOn(lamp)) return false;
    return t.IsLampOn(extra);
}

void CountDown(int32_t& updates) {
    if (updates > 0) --updates;
}

} // namespace vorlisse

CPBTableVorlisse::CPBTableVorlisse(int) : CPBOtherBoardTable(vorlisse::kProfile) {
    gVorlisseSoundVariant = 0;
}

const RomTableProfile& CPBTableVorlisse::Profile() {
    return vorlisse::kProfile.rom;
}

CPBTableVorlisse::~CPBTableVorlisse() {
    // The watch is a single global slot, so it is cleared only while it still holds this class's
    // callback.
    if (Emu_SoundEndWatch.Callback == OnSoundSampleEnd) Emu_ClearSoundEndWatch();
}

bool CPBTableVorlisse::BankA() const {
    return vorlisse::AllLit(*this, 4, 13, 35);
}

bool CPBTableVorlisse::BankB() const {
    return vorlisse::AllLit(*this, 20, 29, 19);
}

int CPBTableVorlisse::OnInit() {
    OtherBoard_FullLight(*this);
    return 1;
}

int CPBTableVorlisse::Update() {
    OtherBoard_FullLight(*this);
    return CPBOtherBoardTable::Update();
}

void CPBTableVorlisse::OnNewGame() {
    Emu_SoundEndWatch = {-1, 0, OnSoundSampleEnd};
}

void CPBTableVorlisse::OnSoundSampleEnd(int command) {
    gVorlisseSoundVariant = (gVorlisseSoundVariant + 1) & 0xFF;
    OtherBoard_ReplayChannel3(command);
}

void CPBTableVorlisse::OnFrame() {
    using vorlisse::CountDown;
    CountDown(mSolenoid7Holdoff);
    CountDown(mSoundHoldoff[0]);
    CountDown(mSoundHoldoff[1]);
    // Counting down before the test means a launch's 180 holds the tilt lamp count at zero for 179
    // frames.
    CountDown(mLaunchCountdown);
    // The tilt lamp is not heeded while a launched ball leaves.
    if (mLaunchCountdown > 0) mTiltLampCount = 0;
}

void CPBTableVorlisse::CheckForGoals(int argument) {
    if (argument >= 0) {
        if (argument == 5) Goal(1);
        if (argument == 4) Goal(2);
        if (argument == 17 && mLamp55Ms > 0)
            Goal(4);
        else if ((argument == 23 && IsLampOn(2)) || (argument == 22 && IsLampOn(1)))
            Goal(6);
        // Switch 30, for example, sets flag 3. The result is latched for the next poll, so
        // solenoid 2 clearing the flags in between does not lose goal 3.
        if (argument >= 27 && argument <= 32) {
            mDropTargets[argument - 27] = 1;
            bool all = true;
            for (int32_t flag : mDropTargets) all = all && flag;
            mBankComplete = all ? 1 : 0;
        }
        // Switches 12, 13 and 14 pair with lamps 36, 37 and 38: a hit counts when the lamps of the
        // other two are lit.
        if ((argument == 12 && IsLampOn(37) && IsLampOn(38)) || (argument == 13 && IsLampOn(36) && IsLampOn(38)) ||
            (argument == 14 && IsLampOn(36) && IsLampOn(37))) {
            ++mTripleLampHits;
            Goal(0);
        }
        return;
    }
    if (mBankComplete) Goal(3);
    mBankComplete = 0;
    if (CountActiveBalls() == 3) Goal(5);
    // With a poll after each hit, the third hit's 3 becomes 4 here, so the fifth hit brings 6 and
    // goal 7.
    if (mTripleLampHits == 3) {
        mTripleLampHits = 4;
    } else if (mTripleLampHits == 6) {
        mTripleLampHits = 0;
        Goal(7);
    }
    // Either way lamps 19 and 35 must both be lit, along with the ten lamps of one bank.
    if ((BankA() && IsLampOn(19)) || (BankB() && IsLampOn(35))) Goal(8);
    // While lit, the lamp keeps refilling the time, so switch 17 still earns goal 4 up to 400 ms
    // after it goes out.
    if (IsLampOn(55))
        mLamp55Ms = vorlisse::kLamp55Ms;
    else if (mLamp55Ms > 0)
        mLamp55Ms = std::max(0, mLamp55Ms - gFrameTimeMs);
}

void CPBTableVorlisse::ResetOwnGoals() {
    mTiltLampCount = mGameOverLampCount = 0;
    for (int32_t& flag : mDropTargets) flag = 0;
    mTripleLampHits = 0;
}

int CPBTableVorlisse::OnSolenoid(int solenoid, int state) {
    using namespace vorlisse;
    if (solenoid == 7 && state == 1) {
        // A repeat within the holdoff returns before the base class sees it. Other states of
        // solenoid 7 pass through.
        if (mSolenoid7Holdoff > 0) return 1;
        gTilted = 0;
        mSolenoid7Holdoff = kSolenoid7Holdoff;
    } else if ((solenoid == 1 || solenoid == 4) && state) {
        // Solenoids 1 and 4 have separate holdoffs, so one does not silence the other. The base
        // class is called whether or not the sound plays.
        int32_t& holdoff = mSoundHoldoff[solenoid == 1 ? 0 : 1];
        if (holdoff == 0) {
            TableSound_PlayResource(kSolenoidSound, uint32_t(TableSound_EffectsVolume()));
            holdoff = kSoundHoldoff;
        }
    } else if (solenoid == 2) {
        for (int32_t& flag : mDropTargets) flag = 0;
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableVorlisse::OnBallDrained(CPBBallBase* ball) {
    if (BankA() && BankB() && IsLampOn(18) && IsLampOn(34) && !gTilted && CountActiveBalls() < 2) Goal(9);
    return CPBOtherBoardTable::OnBallDrained(ball);
}

int CPBTableVorlisse::LaunchBall(CPBBallBase* ball) {
    mLaunchCountdown = vorlisse::kLaunchUpdates;
    CPBOtherBoardTable::LaunchBall(ball);
    return 1;
}

int CPBTableVorlisse::CountActiveBalls() {
    return TableForm_CountActiveBallsSpare(this, 0);
}

int CPBTableVorlisse::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 1, false, &mTrackedBall);
}

int CPBTableVorlisse::DrawHud() {
    CPBOtherBoardTable::DrawHud();
    return 1;
}
