/*
 * Runs a System 3 table with eight toys, a chain of three captive balls and a sphere in which
 * balls are held. OnFrame marks the held balls, while CountActiveBalls and GetTrackedBall test the
 * same sphere for themselves, so they agree on which balls are free. Goals come from display
 * texts, pictures, a lamp and bytes of the machine's memory, polled by CheckForGoals with -1, and
 * one more is judged when a given argument arrives. The sound filter keeps its step in gModule,
 * which lives outside the table object.
 */
#include "tables/gottlieb/Glimmerholt.h"

#include "boards/GSys3.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/FlipperCatchToy.h"

#include <cstring>

namespace glimmerholt {

constexpr RSID kPackage = 0x1265;
// Offsets of three text lines in the display CPU's memory, 48 bytes apart.
constexpr uint32_t kLine1 = 0x228, kLine2 = 0x258, kLine3 = 0x288;
Module gModule;

// A named array, because a string literal cannot be the template argument that FlipperCatchSet
// takes.
inline constexpr char kFlipperUpperRight[] = "FlipperUpperRight";
// A row added here needs toyCount in kProfile raised with it.
constexpr PBCallbackSetEntry kToys[] = {{kCBGlimmerholtCaptiveBall, CaptiveBallSet},
                                        {kCBGlimmerholtCaptiveBumper, CaptiveBumperSet},
                                        {kCBGlimmerholtRotor, RotorSet},
                                        {kCBGlimmerholtHelicopter, HelicopterSet},
                                        {kCBGlimmerholtArm, ArmSet},
                                        {kCBGlimmerholtHeliPost, HeliPostSet},
                                        {kCBGlimmerholtSoundTriggerInit, SoundTriggerInitSet},
                                        {kCBGlimmerholtFlipperCatch, FlipperCatchSet<kFlipperUpperRight>}};
constexpr GottliebStateTexts kTexts = {
    .texts = {{{kLine2, "TILT"}}, {{kLine1, "GAME OVER"}}, {{kLine1, "Enter Initials"}}}, .displayCpu = 1};

// Pictures A to D: frames of the machine's display in the table's own package, or ours.
const DotPicture& Picture(int index);
// Rows follow the order of the kPicture constants that CheckForGoals passes to PictureShown, and
// the index given to Picture has to keep the same order.
constexpr TablePictureSpec kPictureSpecs[] = {
    {"A", "the medical-alert screen: the word Med-Alert in a bordered field (goal 1)",
     TablePictureRsid(4700, 0), kTablePictureBytes, [] { return Picture(0).data(); }},
    {"B", "the progressive-award screen: Progressive Award above 10 Million (goal 3)",
     TablePictureRsid(4700, 1), kTablePictureBytes, [] { return Picture(1).data(); }},
    {"C", "a frame of the jackpot animation: the word JACKPOT (goal 7)", TablePictureRsid(4700, 2),
     kTablePictureBytes, [] { return Picture(2).data(); }},
    {"D", "the next frame of the jackpot animation (goal 7)", TablePictureRsid(4700, 3), kTablePictureBytes,
     [] { return Picture(3).data(); }},
};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableGlimmerholt",
            .tableId = 77,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4714,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .launchSound = 0x12680003,
            .toys = kToys,
            .toyCount = 8,
            .addPlayers = 1,
            .pictures = kPictureSpecs,
            .pictureCount = kPictures},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbShutdownRatio | kGtbPlungerCamera | kGtbMusicFade |
             kGtbThreeBallTrough | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraAlways,
    .playerChange = kGtbPlayerChangeA,
    .texts = &kTexts,
};

// Compares only as many bytes as the text has, without its terminator, from the given address.
// EXTRA therefore matches a line that reads EXTRA BALL, but BALL does not.
bool Shows(uint32_t address, const char* text) {
    return RomTable_MemoryMatches(GSys3Dmd_Memory, address, reinterpret_cast<const uint8_t*>(text),
                                  int(std::strlen(text))) != 0;
}

// Our renditions of the machine's frames (the package's own stand in for them).
const DotPicture& Picture(int index) {
    static const DotPicture pictures[kPictures] = {
        [] {
            DotPicture p{};
            DotPicture_Frame(p, 8, 4, 119, 27, 2, 3);
            DotPicture_CentredText(p, "MED-ALERT", 11, 2, 3);
            return p;
        }(),
        [] {
            DotPicture p{};
            DotPicture_CentredText(p, "PROGRESSIVE AWARD", 2, 1, 3);
            DotPicture_CentredText(p, "10 MILLION", 14, 2, 3);
            return p;
        }(),
        [] {
            DotPicture p{};
            DotPicture_CentredText(p, "JACKPOT", 6, 3, 3);
            return p;
        }(),
        [] {
            DotPicture p{};
            // The box is drawn before the word so that the word lands on top of it.
            DotPicture_Box(p, 0, 0, 127, 31, 1);
            DotPicture_CentredText(p, "JACKPOT", 6, 3, 3);
            return p;
        }(),
    };
    return pictures[index];
}

// A missing ball, or one in state kPBBallNone, does not count as in the lane. The height z is not
// looked at.
bool InShooterLane(const CPBBallBase* ball) {
    if (!ball || ball->mState == kPBBallNone) return false;
    const CVector3 at = ball->GetPosition();
    return at.x > 1120.0f && at.y < -545.0f;
}

// The channel lists of the sound table, in the order they are written.
constexpr uint8_t kChannel0[] = {0x01, 0x02, 0x04, 0x06, 0x08, 0x0C, 0x10, 0x20, 0x22, 0x25,
                                 0x26, 0x27, 0x28, 0x40, 0x52, 0x53, 0x56, 0x57, 0x59, 0x5A,
                                 0x5B, 0x5C, 0x5D, 0x5F, 0x6D, 0x7B, 0x7C, 0x7D, 0x7E, 0x80};
constexpr uint8_t kChannel2[] = {0x21, 0x45};
constexpr uint8_t kChannel3[] = {0xD7, 0xD8, 0xDA, 0xDB, 0xF0, 0xF2, 0xF3,
                                 0xF5, 0xF6, 0xF7, 0xF8, 0xFA, 0xFB};
constexpr uint8_t kChannel4[] = {0xC4, 0xFC};
constexpr uint8_t kChannel5[] = {0x06, 0x0B, 0x22, 0x23, 0x25, 0x26, 0x27, 0x28, 0x56, 0x59, 0x5A, 0x5F};
constexpr uint8_t kChannel6[] = {0x0C, 0x57, 0x5C, 0x5D, 0x7C, 0x7D, 0x7E};
constexpr uint8_t kChannel7[] = {0x5E, 0x7B, 0x30, 0x54};
constexpr uint8_t kChannel8[] = {0x8B, 0xE0, 0xE1, 0xE2};
constexpr uint8_t kChannel9[] = {0x24, 0x51, 0x55};

// The array is taken by reference so that its length is deduced. Rows for which the sound table
// gives null are passed over.
template <size_t N> void SetChannel(const uint8_t (&rows)[N], int channel) {
    for (uint8_t r : rows)
        if (EmuSoundCommand* row = RomTable_SoundRow(r)) row->Channel = channel;
}

} // namespace glimmerholt

CPBTableGlimmerholt::CPBTableGlimmerholt(int) : CPBGottliebTable(glimmerholt::kProfile) {
    // gModule outlives the table object, so a new table clears what an earlier one left there.
    glimmerholt::gModule.Reset();
}

const RomTableProfile& CPBTableGlimmerholt::Profile() {
    return glimmerholt::kProfile.rom;
}

int CPBTableGlimmerholt::OnInit() {
    Dmd_SetAltPalette();
    // OnFrame hands these three to the chain collision in the order A, B, C.
    mCaptiveBalls[0] = FindObject("CaptiveBallA");
    mCaptiveBalls[1] = FindObject("CaptiveBallB");
    mCaptiveBalls[2] = FindObject("CaptiveBallC");
    SetObjectTexture("VisibleDMD", 1, 0x12600044);
    return 1;
}

void CPBTableGlimmerholt::ResetOwnGoals() {
    // FilterSoundCommand passes this step on by address and its value lasts between commands, so
    // clearing it starts the series afresh.
    glimmerholt::gModule.cmd243Step = 0;
    mShooterLaneClearFrames = 0;
}

void CPBTableGlimmerholt::OnFrame() {
    // The wait for the plunger exit runs only in this camera mode. One ball in the lane sets it
    // back to zero, and the exit is called once the lane has been clear for 61 frames in a row.
    if (mCameraMode == 3) {
        bool inLane = false;
        for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
            inLane |= glimmerholt::InShooterLane(mBalls[i]);
        if (inLane) {
            mShooterLaneClearFrames = 0;
        } else if (++mShooterLaneClearFrames > 60) {
            OnPlungerExit(); // the player's camera, then the core's plunger exit
        }
    }
    glimmerholt::CaptiveBall_CollideChain(mCaptiveBalls[0], mCaptiveBalls[1], mCaptiveBalls[2]);
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        // A ball in the sphere gets the lock and a fresh 100 ms cooldown on each frame, so the
        // cooldown is renewed for as long as it stays. The first frame outside lifts the lock.
        // Balls that are not in play were skipped above and keep the value they had.
        if (glimmerholt::InLockSphere(ball->GetPosition())) {
            ball->mControlLock = 1;
            ball->mBallSoundCooldownMs = 100;
        } else {
            ball->mControlLock = 0;
        }
    }
}

void CPBTableGlimmerholt::FollowGameState() {
    using glimmerholt::Shows;
    CPBGottliebTable::FollowGameState();
    // FREE PLAY on the first line also ends the initials entry. Clearing the flag before the next
    // test lets the front end's screen close in the same pass.
    if (EmuHW.MachineEnterInitials == 1 && Shows(glimmerholt::kLine1, "FREE PLAY"))
        EmuHW.MachineEnterInitials = 0;
    if (EmuHW.MachineEnterInitials == 0 && TableMenu_CurrentState() == kMenuEnterInitials &&
        CountBallsInPlay() != 0 && gExtBridgeMenuBack)
        gExtBridgeMenuBack();
}

int CPBTableGlimmerholt::ResetBalls(int value) {
    return ResetBallsWithRestingBall(value, -50, 23);
}

// With no ball given, takes the first one that is neither in play nor captive. If there is none,
// the base method receives null.
int CPBTableGlimmerholt::LaunchBall(CPBBallBase* ball) {
    if (!ball)
        for (int i = 0; i < mBallCount && i < kPBTableBalls && !ball; ++i)
            if (mBalls[i] && mBalls[i]->mState != kPBBallInPlay && mBalls[i]->mState != kPBBallCaptive)
                ball = mBalls[i];
    return CPBTable::LaunchBall(ball);
}

// Held balls count here too: with one ball rolling and one in the lock sphere this gives 2, while
// CountActiveBalls gives 1.
int CPBTableGlimmerholt::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

int CPBTableGlimmerholt::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay &&
             !glimmerholt::InLockSphere(mBalls[i]->GetPosition());
    return n;
}

// Gives the slot of the only free ball, -1 for several and -2 when there is no ball at all. If all
// are held, the last stored answer stands: with ball 0 held and ball 2 rolling the result is 2,
// and it remains 2 when ball 2 is caught as well. A forced slot from 0 to 2 wins over this and
// leaves mTrackedBall unchanged.
int CPBTableGlimmerholt::GetTrackedBall() {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall <= 2) return mForcedTrackedBall;
    int free = 0, lastFree = -1, held = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball || ball->mState == kPBBallNone) continue;
        const bool locked = glimmerholt::InLockSphere(ball->GetPosition());
        if (ball->mState == kPBBallInPlay && !locked) {
            ++free;
            lastFree = i;
        } else {
            ++held;
        }
    }
    if (free == 1) return mTrackedBall = lastFree;
    if (free == 0) return held > 0 ? mTrackedBall : -2;
    return mTrackedBall = -1;
}

int CPBTableGlimmerholt::FilterSoundCommand(int command) {
    return FilterSys3RisingSeries(command, &glimmerholt::gModule.cmd243Step);
}

// The order of the writes matters, because some rows are in several lists and the last write
// decides. Row 6 gets channel 1 from the first loop, then 0 from kChannel0 and finally 5 from
// kChannel5.
void CPBTableGlimmerholt::SetSoundCommandChannels() {
    using namespace glimmerholt;
    // If there is no row 1, no channel or duck value is set.
    if (!RomTable_SoundRow(1)) return;
    for (int r = 1; r <= 128; ++r) RomTable_SoundRow(r)->Channel = 1;
    SetChannel(kChannel0, 0);
    for (int r : {141, 142, 143}) RomTable_SoundRow(r)->Channel = 1;
    SetChannel(kChannel2, 2);
    SetChannel(kChannel3, 3);
    SetChannel(kChannel4, 4);
    SetChannel(kChannel5, 5);
    SetChannel(kChannel6, 6);
    SetChannel(kChannel7, 7);
    SetChannel(kChannel8, 8);
    SetChannel(kChannel9, 9);
    // Rows 196 and 252 are 0xC4 and 0xFC, the two that kChannel4 lists.
    RomTable_SoundRow(196)->DuckPercent = 80;
    RomTable_SoundRow(252)->DuckPercent = 100;
    // These row numbers are above 255, more than the uint8_t lists can hold, so they are set by a
    // loop.
    for (int r = 256; r <= 263; ++r) RomTable_SoundRow(r)->Channel = 3;
}

// The channels are written after the base reset, so they replace whatever it leaves in those rows.
int CPBTableGlimmerholt::ResetObjects(int kind) {
    CPBGottliebTable::ResetObjects(kind);
    SetSoundCommandChannels();
    return 1;
}

int CPBTableGlimmerholt::UpdateCurrentPlayer() {
    const int machine = EMUIO.CurrentPlayer;
    // The machine counts players from 1 and mCurrentPlayer from 0, so 3 and 2 mean the same
    // player. The lines are traced only when the two differ, and before the base method runs, so
    // the comparison uses the player as it stood.
    if (gNumPlayers >= 2 && mEmulated && !EmuHW.MachineGameOver && machine >= 1 && machine <= 4 &&
        machine != mCurrentPlayer + 1) {
        char lines[3][20] = {};
        const uint32_t at[3] = {glimmerholt::kLine1, glimmerholt::kLine2, glimmerholt::kLine3};
        // Copies 19 of 20 bytes; the last one stays zero and ends the string for the trace.
        for (int i = 0; i < 3; ++i) std::memcpy(lines[i], &GSys3Dmd_Memory[at[i]], 19);
        DebugTrace("1 = |%s|\n", lines[0]);
        DebugTrace("2 = |%s|\n", lines[1]);
        DebugTrace("3 = |%s|\n\n", lines[2]);
    }
    return CPBGottliebTable::UpdateCurrentPlayer();
}

// Joins two BCD bytes into four digits and scales them by 10,000: 0x95 and 0x00 give (95 * 100 +
// 0) * 10000 = 95,000,000, which just meets the limit for goal 6. The largest valid pair gives
// 99,990,000.
uint64_t CPBTableGlimmerholt::ReadBcdPair() {
    return uint64_t(Emu_BcdToInt(GSys3_Memory[0x373]) * 100 + Emu_BcdToInt(GSys3_Memory[0x374])) * 10000u;
}

void CPBTableGlimmerholt::CheckForGoals(int argument) {
    using namespace glimmerholt;
    if (argument >= 0) {
        // Judged at the moment the argument arrives, against the text then on the display; the
        // other goals wait for a -1 pass.
        if (argument == 31 && Shows(kLine1, "Collect Countdown")) Goal(5);
        return;
    }
    if (argument != -1) return;
    if (GSys3_Memory[0x369] >= 175) Goal(9);
    if (Shows(kLine2, "Med-Alert") && PictureShown(kPictureMedAlert)) Goal(1);
    if (PictureShown(kPictureProgressive)) Goal(3);
    if (PictureShown(kPictureJackpotA) || PictureShown(kPictureJackpotB)) Goal(7);
    if (CountActiveBalls() >= 3) Goal(2);
    // Both words are matched at the same address, so they cannot be found in one pass.
    // mGoalProgress[4] remembers that EXTRA was seen until the line begins with BALL.
    if (Shows(kLine1, "EXTRA")) mGoalProgress[4] = 1;
    if (Shows(kLine1, "BALL") && mGoalProgress[4] == 1) Goal(4);
    const bool lamp8 = (EMUIO.Lamps[0] & 0x80) != 0;
    // Goal 0 needs the lamp lit for 241 passes in a row; a single dark pass starts the count
    // again, and the cap keeps it from overflowing.
    if (lamp8) {
        if (mGoalProgress[0] < INT32_MAX) ++mGoalProgress[0];
        if (mGoalProgress[0] >= 241) Goal(0);
    } else {
        mGoalProgress[0] = 0;
    }
    if (Shows(kLine2, "Collect Blue Value") && GSys3_Memory[0x371] == 96) Goal(8);
    if (Shows(kLine2, "Collect Red Value") && GSys3_Memory[0x372] == 96) Goal(8);
    // The text and the lamp are tested first, so the BCD bytes are read only while both hold.
    if (Shows(kLine2, "Collect Bonus") && lamp8 && ReadBcdPair() >= 95000000u) Goal(6);
}
