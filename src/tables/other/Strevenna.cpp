/*
 * Fits the shared other-board table to one machine whose sounds come in recorded variants and
 * whose goals are read from lamps, targets, solenoids and the score. A sound command goes through
 * FilterSoundCommand, which picks a variant by a global turn counter, and the sound-end callback
 * moves that counter on. A solenoid event is renumbered first, then counted or used to mark the
 * score, and then handed to the base class. The polled half of CheckForGoals later measures the
 * score against that mark and follows how the tracked lamps change.
 */
#include "tables/other/Strevenna.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBTile.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/HudLampStrip.h"
#include "tables/common/TableForms.h"

// Kept outside the table because the static sound-end callback, which advances it, receives no
// table to store it in.
int32_t gStrevennaSoundVariant = 0;

namespace strevenna {

constexpr RSID kPackage = 0x13C3;
constexpr uint8_t kDipFactory[4] = {0x20, 0xA0, 0x20, 0x37};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableStrevenna",
            .tableId = 88,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5064,
            .freeCam = &kFreeCamC,
            .tiltThreshold = 3.5f,
            .rollovers = kRollover10M,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook,
    .presses = {.firstDelay = 1, .gaps = {180, 30, 30}, .length = 150},
    .dipFactory = kDipFactory,
};

constexpr RSID kDisplayTexture = RomRsid(0x13BE, 0x31);
constexpr RSID kSolenoid8Sound = RomRsid(0x13C6, 2);
// The order matters to CheckForGoals: entries 0 to 5 together make goal 7, and entries 6 to 8 make
// goal 5.
constexpr int kTrackedLampNumbers[CPBTableStrevenna::kTrackedLamps] = {52, 53, 54, 55, 56, 57, 80, 81, 82};
constexpr const char* kTargetNames[7] = {"HorseshoeTargetA", "HorseshoeTargetB", "HorseshoeTargetC",
                                         "HorseshoeTargetD", "HorseshoeTargetE", "HorseshoeTargetF",
                                         "HorseshoeTargetG"};
constexpr int kRelayLamp = 15;
constexpr int kFlashingChanges = 6;

constexpr HudStripLamp kStripLamps[] = {{52, 42, 156, 71, 66},  {53, 114, 156, 69, 66}, {54, 186, 156, 63, 66},
                                        {55, 252, 156, 69, 66}, {56, 324, 156, 73, 66}, {57, 401, 156, 70, 66}};
constexpr HudLampStrip kStrip = {RomRsid(0x13BE, 1), 512, 148, 116, kStripLamps, 6};

// A played command as one of its variants (c: the variant turn).
int Variant(int command, int c) {
    if (command == 15) return 94 + c % 2;
    if (command == 85) return 180 + c % 2;
    if (command == 86) return 182 + c % 2;
    // The variants fill one unbroken run of numbers: 60 becomes 96 to 99 and 80 becomes 176 to
    // 179, between the pair 94 and 95 of command 15 and the pair 180 and 181 of command 85.
    if (command >= 60 && command <= 80) return 4 * command - 144 + c % 4;
    if (command == 90) return 184 + c % 4;
    return command;
}

} // namespace strevenna

CPBTableStrevenna::CPBTableStrevenna(int) : CPBOtherBoardTable(strevenna::kProfile) {
    gStrevennaSoundVariant = 0;
}

const RomTableProfile& CPBTableStrevenna::Profile() {
    return strevenna::kProfile.rom;
}

CPBTableStrevenna::~CPBTableStrevenna() {
    // The watch is global and would otherwise go on calling into this class, but it is cleared
    // only while it still holds this class's callback, so another owner's watch survives.
    if (Emu_SoundEndWatch.Callback == OnSoundSampleEnd) Emu_ClearSoundEndWatch();
}

int CPBTableStrevenna::CurrentPlayer() const {
    // Any number outside 0 to 3 counts as player 0, which keeps the index into mSolenoid6Counts
    // within its four entries.
    return mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
}

int CPBTableStrevenna::OnInit() {
    using namespace strevenna;
    for (int i = 0; i < 7; ++i) mHorseshoeTargets[i] = FindObject(kTargetNames[i]);
    OtherBoard_FullLight(*this);
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

int CPBTableStrevenna::Update() {
    OtherBoard_FullLight(*this);
    return CPBOtherBoardTable::Update();
}

void CPBTableStrevenna::OnNewGame() {
    Emu_SoundEndWatch = {-1, 0, OnSoundSampleEnd};
}

// Counts the times each lamp changes between two polls. The first lighting after a reset finds no
// dark mark and sets the count to 0; each later change adds one. Going dark gives 1, lighting
// again 2, and so on, so the fourth time the lamp goes dark makes 7, passes the limit of 6 and
// marks it as flashing.
void CPBTableStrevenna::FollowTrackedLamps() {
    for (int i = 0; i < kTrackedLamps; ++i) {
        const int on = IsLampOn(strevenna::kTrackedLampNumbers[i]);
        if (on && !mLampState[i]) {
            mLitMark[i] = 1;
            mChanges[i] = mDarkMark[i] ? mChanges[i] + 1 : 0;
        } else if (!on && mLampState[i]) {
            mDarkMark[i] = 1;
            ++mChanges[i];
        }
        if (on)
            mDarkMark[i] = 0;
        else
            mLitMark[i] = 0;
        // Stored last, because the tests above need the state of the previous poll to see a
        // change.
        mLampState[i] = on;
        if (mChanges[i] > strevenna::kFlashingChanges) mFlashing[i] = 1;
    }
}

// An argument of 0 or more is judged alone and returns at once; a negative one runs the polled
// goals.
void CPBTableStrevenna::CheckForGoals(int argument) {
    const bool inPlay = CountBallsInPlay() != 0;
    if (argument >= 0) {
        if (!inPlay) return;
        if (argument == 34) Goal(1);
        if (argument == 5) Goal(2);
        return;
    }
    if (inPlay) {
        FollowTrackedLamps();
        if (mFlashing[6] && mFlashing[7] && mFlashing[8]) Goal(5);
        bool all = true;
        for (int i = 0; i < 6; ++i) all = all && mFlashing[i];
        if (all) Goal(7);
        bool down = true;
        for (CPBTableObject* target : mHorseshoeTargets) {
            const auto* tile = dynamic_cast<const CPBTile*>(target);
            // A target that was not found, or is not a CPBTile, gives a null tile and keeps goal 0
            // from being reached.
            down = down && tile && tile->mState == 0;
        }
        if (down) Goal(0);
    }
    HeldGoal(3, IsLampOn(42), 181);
    const uint64_t score = GetPlayerScore(CurrentPlayer());
    if (score >= mScoreAtSolenoid17 + 1000000) Goal(9);
    // Comparing with the previous score makes this true only in the poll that crosses 5,000,000,
    // not in each one after it.
    if (score >= 5000000 && mPreviousScore < 5000000) Goal(8);
    mPreviousScore = score;
}

void CPBTableStrevenna::ResetOwnGoals() {
    mTiltLampCount = mGameOverLampCount = 0;
    for (int32_t& count : mSolenoid6Counts) count = 0;
    mPreviousScore = 0;
    for (int i = 0; i < kTrackedLamps; ++i) mLitMark[i] = mDarkMark[i] = mChanges[i] = mLampState[i] = 0;
}

int CPBTableStrevenna::OnSolenoid(int solenoid, int state) {
    // Renumbering has to come before the tests below. With the relay lamp lit a raw 9 marks the
    // score as 17, and a raw 8 becomes 16 and so does not play the solenoid 8 sound. The base
    // class gets the new number too.
    if (IsLampOn(strevenna::kRelayLamp)) {
        if (solenoid == 10)
            solenoid = 20;
        else if (solenoid == 8)
            solenoid = 16;
        else if (solenoid == 9)
            solenoid = 17;
    }
    if (state && solenoid == 6 && CountBallsInPlay() != 0) {
        Goal(4);
        // The count is kept for each player, and goal 6 comes with that player's tenth pulse.
        if (++mSolenoid6Counts[CurrentPlayer()] > 9) Goal(6);
    } else if (state && solenoid == 17) {
        mScoreAtSolenoid17 = GetPlayerScore(CurrentPlayer());
    } else if (state && solenoid == 8) {
        TableSound_PlayResource(strevenna::kSolenoid8Sound, uint32_t(TableSound_EffectsVolume()));
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableStrevenna::FilterSoundCommand(int command) {
    return strevenna::Variant(command, gStrevennaSoundVariant);
}

void CPBTableStrevenna::OnSoundSampleEnd(int command) {
    // The wrap from 255 to 0 keeps the turns in order, since 256 divides evenly by both 2 and 4:
    // 255 gives variant 3 of four and 0 then gives variant 0.
    gStrevennaSoundVariant = (gStrevennaSoundVariant + 1) & 0xFF;
    OtherBoard_ReplayChannel3(command);
}

int CPBTableStrevenna::CountActiveBalls() {
    return TableForm_CountActiveBallsSpare(this, 0);
}

int CPBTableStrevenna::DrawHud() {
    CPBOtherBoardTable::DrawHud();
    HudLampStrip_Draw(strevenna::kStrip, "LCD HUD", mEnabled);
    return 1;
}
