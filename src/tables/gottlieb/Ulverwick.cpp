/*
 * Runs one table by listening to the machine's sound commands and reading texts from the display
 * CPU's RAM. OnSoundCommand scores some goals at once and opens timed windows for others, which
 * CheckForGoals closes when the matching text shows; the score itself gives one more. ResetBalls
 * adds up to three balls to those the base places, at positions that OnInit looked up or that are
 * fixed here. Counting and tracking look at the first four slots only, so the balls in slots 4 and
 * 5 never affect them. A trapped single ball gets a camera of its own until a ball is active
 * again.
 */
#include "tables/gottlieb/Ulverwick.h"

#include "boards/GSys3.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "tables/common/CallbackSetNames.h"

#include <cstring>

namespace ulverwick {

constexpr RSID kPackage = 0x0EB0;
constexpr uint64_t kBillion = 1000000000ull;

constexpr PBHeadTrackPreset kHead[4] = {{{6, -3207, 2500}, {6, -2137, 767}},
                                        {{6, -3267, 3500}, {6, -1649, 767}},
                                        {{6, -3090, 4500}, {6, -1294, 767}},
                                        {{6, -2850, 1500}, {6, -2902, 767}}};
constexpr PBCallbackSetEntry kToys[] = {{kCBUlverwickWheelSlot, WheelSlotSet},
                                        {kCBUlverwickGopherWheel, WheelSet},
                                        {kCBUlverwickCaptiveBall, CaptiveBallSet},
                                        {kCBUlverwickCaptiveBumper, CaptiveBumperSet},
                                        {kCBUlverwickFlasher1314, FlasherSet}};
constexpr GottliebStateTexts kTexts = {
    .texts = {{{0x28E, "TILT"}}, {{0x26E, "GAME OVER"}}, {{0x26E, "Enter Initials"}}}, .displayCpu = 1};

// toyCount has to be kept equal to the number of entries in kToys.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableUlverwick",
            .tableId = 44,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3765,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 5,
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {600, 90, 90}, .length = 50, .addPlayersDelay = 840},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbThreeBallTrough | kGtbCountFourBalls |
             kGtbAddPlayersEveryFrame | kGtbNoPlayersHook,
    .camera = kGtbCameraAlways,
    .playerChange = kGtbPlayerChangeB,
    .texts = &kTexts,
};

// The goal windows that a display text closes: goal, text, display RAM address.
struct TextWindow {
    int goal;
    const char* text;
    uint32_t address;
};
// Each goal listed here needs a command in OnSoundCommand that arms its window, and the other way
// round: a window without a row here is never stepped by CheckForGoals.
constexpr TextWindow kWindows[] = {{2, "You found the gopher!", 0x28E},
                                   {5, "SUPER", 0x26E},
                                   {6, "BIG SCORE", 0x2AE},
                                   {7, "DOUBLING", 0x28E},
                                   {9, "Anything Goes", 0x26E}};

// Compares without the closing null, so the text need only begin this way: SUPER also matches a
// longer line that starts with it at that address.
bool DisplayShows(uint32_t address, const char* text) {
    return RomTable_MemoryMatches(GSys3Dmd_Memory, address, reinterpret_cast<const uint8_t*>(text),
                                  int(std::strlen(text))) != 0;
}

// An object that is not found gives the origin and no error.
CVector3 ObjectPosition(const CPBTable* table, const char* name) {
    CVector3 at = {};
    if (const CPBTableObject* object = table->FindObject(name)) object->GetPosition(&at);
    return at;
}

} // namespace ulverwick

CPBTableUlverwick::CPBTableUlverwick(int) : CPBGottliebTable(ulverwick::kProfile) {
    mRom.switchGoals = 0; // no goal comes from a switch
}

const RomTableProfile& CPBTableUlverwick::Profile() {
    return ulverwick::kProfile.rom;
}

int CPBTableUlverwick::OnInit() {
    mCaptiveBallStart = ulverwick::ObjectPosition(this, "CaptiveBallStart");
    mWheelBallStart = ulverwick::ObjectPosition(this, "WheelBallStart");
    // The cast gives null for a missing object as well as for one of another type; OnSolenoid
    // tests for both.
    mTrapB = dynamic_cast<CPBTrap*>(FindObject("TrapB"));
    mTrapC = dynamic_cast<CPBTrap*>(FindObject("TrapC"));
    Dmd_SetAltPalette();
    SetObjectTexture("VisibleDMD", 1, 0x0EAA004E);
    return 1;
}

void CPBTableUlverwick::ResetOwnGoals() {
    // Starts the comparison for goal 8 below the billion again.
    mPreviousScore = 0;
}

void CPBTableUlverwick::OnFrame() {
    // The trap camera lasts until some ball is active; clearing the flag lets OnSolenoid choose
    // that camera again.
    if (mTrapCameraPending && CountActiveBalls() > 0) {
        mTrapCameraPending = 0;
        RestorePlayerCamera();
    }
}

int CPBTableUlverwick::OnSolenoid(int solenoid, int state) {
    // The view changes only when the one ball in play sits in TrapB or TrapC as coil 24 fires. The
    // pending flag keeps repeated pulses from choosing the camera again.
    if (state && solenoid == 24 && CountBallsInPlay() == 1 && !mTrapCameraPending &&
        ((mTrapB && mTrapB->GetTrappedBall()) || (mTrapC && mTrapC->GetTrappedBall()))) {
        mTrapCameraPending = 1;
        SelectDefaultCamera(12, 0);
    }
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableUlverwick::OnPlungerExit() {
    SelectDefaultCamera(9, 0);
    // Calls CPBTable directly, so an override in CPBGottliebTable would not run from here.
    return CPBTable::OnPlungerExit();
}

// A slot that is empty or holds another kind of ball is left alone. The slot is not range checked,
// so callers compare it with mBallCount first. The position and zero velocities are set after
// Activate, so the ball starts at rest in its place.
void CPBTableUlverwick::PlaceExtraBall(int slot, const CVector3& at, bool exempt) {
    auto* ball = dynamic_cast<CPBBall*>(mBalls[slot]);
    if (!ball) return;
    ball->mStartPosition = at;
    ball->mBallSoundCooldownMs = 2000;
    ball->Activate();
    if (exempt) ball->mControlLock = 1;
    ball->SetPosition(at.x, at.y, at.z);
    PBBall_SetAllVelocities(ball, {0, 0, 0});
}

int CPBTableUlverwick::ResetBalls(int value) {
    // The base goes first, and the extra slots are placed on top of its result. Slot n exists only
    // when mBallCount is above n, hence the separate tests.
    CPBGottliebTable::ResetBalls(value);
    // At y -2950 this ball is past the -2800 limit of CountBallsInPlay, so it is not counted while
    // it is captive there.
    if (mBallCount > 3) PlaceExtraBall(3, {-38, -2950, -253}, false);
    if (mBallCount > 4) PlaceExtraBall(4, mCaptiveBallStart, true);
    if (mBallCount > 5) {
        PlaceExtraBall(5, mWheelBallStart, true);
        if (auto* ball = dynamic_cast<CPBBall*>(mBalls[5])) {
            ball->SetRadius(0.75f);
            if (CActor* actor = ball->BallActor()) actor->mDrawPriority = 2550;
        }
    }
    Emu_SetSwitch(24, 1);
    return 1;
}

// A captive ball is left out only at y -2800 or lower: one held at y -2900 is not in play, one
// held at y 500 is.
int CPBTableUlverwick::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball || ball->mState == kPBBallNone) continue;
        if (ball->mState == kPBBallCaptive && ball->GetPosition().y <= -2800.0f) continue;
        ++n;
    }
    return n;
}

int CPBTableUlverwick::GetTrackedBall() {
    // A forced slot from 0 to 2 overrides everything below and leaves mTrackedBall as it was.
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall <= 2) return mForcedTrackedBall;
    int inPlay = 0, free = 0, lastFree = -1, held = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        // Counts each ball with a state, so unlike CountBallsInPlay it includes a captive one at
        // the low end.
        inPlay += ball->mState != kPBBallNone;
        if (ball->mState == kPBBallInPlay) {
            ++free;
            lastFree = i;
        }
        held += ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive;
    }
    // Returns the slot to follow, -1 for several balls, or -2 when none is free or held. More than
    // two balls give -1 even if just one is free, and mTrackedBall keeps its value.
    if (inPlay > 2) return -1;
    if (free == 1) return mTrackedBall = lastFree;
    // A trapped ball stays tracked through the remembered slot: if slot 0 was the only free ball
    // and is then caught, 0 is returned again.
    if (free == 0) return held > 0 ? mTrackedBall : -2;
    return mTrackedBall = -1;
}

int CPBTableUlverwick::OnSoundCommand(int command) {
    switch (command) {
    case 0x4A:
        Goal(0);
        break;
    case 0x55:
        Goal(1);
        break;
    case 0x61:
        ArmGoalWindow(2, 60);
        break;
    case 0x38:
    case 0xF0:
        // These two commands score only while the game state is not kPBGameNone; the other goals
        // in this switch have no such test.
        if (mGameState != kPBGameNone) Goal(3);
        break;
    case 0xF5:
        Goal(4);
        break;
    case 0x54:
        ArmGoalWindow(5, 240);
        break;
    case 0x59:
        ArmGoalWindow(6, 240);
        break;
    case 0x37:
        ArmGoalWindow(7, 240);
        break;
    case 0x53:
    case 0xF9:
        ArmGoalWindow(9, 240);
        break;
    default:
        break;
    }
    return 1;
}

void CPBTableUlverwick::CheckForGoals(int argument) {
    if (argument != -1) return;
    // A player number outside 0..3 reads as a score of 0 and is never passed to GetPlayerScore.
    const uint64_t score = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? GetPlayerScore(mCurrentPlayer) : 0;
    // Scores on the crossing, not on the level: 999,500,000 followed by 1,000,200,000 calls
    // Goal(8), and a further rise to 1,000,300,000 does not. mPreviousScore must therefore be
    // updated after this test.
    if (score >= ulverwick::kBillion && mPreviousScore < ulverwick::kBillion) Goal(8);
    mPreviousScore = score;
    for (const ulverwick::TextWindow& w : ulverwick::kWindows)
        StepGoalWindow(w.goal, [&w] { return ulverwick::DisplayShows(w.address, w.text); });
}
