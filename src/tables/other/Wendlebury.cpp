/*
 * Runs a table by reacting to what the emulated machine puts out: sound commands, solenoid changes
 * and segment text. Sound commands open timed goal windows, and the polls of CheckForGoals compare
 * the display with the code patterns below while those windows last. Solenoids open the trap walls
 * at once, and OnFrame then sets two of them again from what the traps hold. Countdowns live in
 * gWendlebury, where callbacks without a table pointer can reach them, and Update runs them down.
 * OnInit has to come first, since it looks up the walls and holders the other methods use.
 */
#include "tables/other/Wendlebury.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBKicker.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "platform/CSoundManager.h"
#include "platform/Direct3DBase.h"
#include "platform/MeshModel.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"

#include <algorithm>

// Global because StartSequenceCountdown, used as a sound-end callback, receives nothing but an
// int. It outlives a table, so the constructor resets it.
WendleburyModule gWendlebury;

namespace wendlebury {

constexpr RSID kPackage = 0x09CD;
constexpr RSID kEffectSound = 0x09D00000;
constexpr RSID kBackglassTexture = 0x09C80087;
constexpr int kSequenceUpdates = 180;
constexpr int32_t kEffectOffMs = 100;

// A pattern's length must match the count given to Shows: 16 codes for one row, 32 for two, with
// index 16 starting the second row.
constexpr uint16_t kGoal0[32] = {
    0, 0, 0, 0x0873, 0x2209, 0x1136, 0x2A0F, 0x003F, 0x2201, 0,      0x2201, 0x2209, 0x0873, 0, 0, 0,
    0, 0, 0, 0,      0,      0,      0x085B, 0x80BF, 0x003F, 0x003F, 0x003F, 0,      0,      0, 0, 0};
constexpr uint16_t kGoal1[16] = {0x0039, 0x0877, 0x1873, 0x1873, 0x2500, 0x0000, 0x0873, 0x0877,
                                 0x086D, 0x086D, 0x0079, 0x1136, 0x083D, 0x0079, 0x1873, 0x086D};
constexpr uint16_t kGoal2[16] = {0,      0,      0,      0,      0x001E, 0x003F, 0x2500, 0,
                                 0x1873, 0x2209, 0x220F, 0x0079, 0,      0,      0,      0};
constexpr uint16_t kGoal4[16] = {0, 0,      0,      0x0079, 0x5500, 0x2201, 0x1873, 0x0877,
                                 0, 0x2A0F, 0x0877, 0x0038, 0x0038, 0,      0,      0};
constexpr uint16_t kGoal5[16] = {0, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201,
                                 0, 0,      0,      0,      0,      0,      0,      0};
constexpr uint16_t kGoal6[32] = {
    0, 0, 0x086D, 0x0873, 0x2209, 0x1136, 0x003F, 0x003E, 0x2201, 0,      0, 0x5500, 0x086D, 0, 0, 0,
    0, 0, 0,      0,      0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0,      0,      0, 0, 0};
constexpr uint16_t kGoal7[32] = {0x0039, 0x1873, 0x003F, 0x086D, 0x086D, 0x003F, 0x4430, 0x0079,
                                 0x1873, 0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0,
                                 0,      0,      0,      0,      0,      0x085B, 0x086D, 0x80BF,
                                 0x003F, 0x003F, 0x003F, 0,      0,      0,      0,      0};
constexpr uint16_t kGoal8[32] = {0,      0x0079, 0x5500, 0x0873, 0x1873, 0x0079, 0x086D, 0x086D,
                                 0,      0x0038, 0x0877, 0x1136, 0x0079, 0,      0,      0,
                                 0,      0,      0,      0,      0,      0x084F, 0x003F, 0x003F,
                                 0x003F, 0x003F, 0x003F, 0,      0,      0,      0,      0};
constexpr uint16_t kGoal9[16] = {0,      0,      0,      0, 0x0536, 0x2209, 0x0038, 0x0038,
                                 0x2209, 0x003F, 0x1136, 0, 0,      0,      0,      0};
constexpr uint16_t kTilt[16] = {0, 0, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0, 0, 0};
constexpr uint16_t kGameOver[16] = {0,      0x7F40, 0,      0x083D, 0x0877, 0x0536, 0x0079, 0,
                                    0x003F, 0x4430, 0x0079, 0x1873, 0,      0x7F40, 0,      0};
constexpr uint16_t kInitials[16] = {0,      0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0x0000, 0x2209,
                                    0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D, 0};

// One row (16 codes) or rows 0 and 1 (32).
bool Shows(const uint16_t* pattern, int count) {
    return Emu_AlphaMatches(pattern, 0, count, 16) != 0;
}

bool InHistory(int command) {
    const EmuSoundHistory& h = Emu_SoundHistory;
    // The clamp keeps the loop inside the Commands array whatever Count holds.
    const int n = std::clamp<int>(h.Count, 0, EMU_SOUND_HISTORY);
    for (int i = 0; i < n; ++i)
        if (h.Commands[i] == command) return true;
    return false;
}

// The command channel c plays (0 while it is stopped).
int ChannelCommand(int c) {
    const EmuSoundChannel& channel = Emu_SoundChannels[c];
    // Since a stopped channel reads as 0, a caller that wants to remember a command has to ask
    // before stopping the channel.
    return channel.Stopped ? 0 : channel.Command;
}

// Clearing initialsSeen here makes one entry of initials start the countdown once, even if command
// 322 comes again.
void StartSequenceCountdown(int) {
    if (!gWendlebury.initialsSeen) return;
    gWendlebury.initialsSeen = 0;
    gWendlebury.sequenceCountdown = kSequenceUpdates;
}

// Closes the front wall when the trigger is touched; solenoid 5 or a new game opens it again. A
// toy without a table falls back to gCurrentTable, and the cast ignores a table of another class.
int TriggerContact(CPBUnique* toy, ContactRecord*) {
    auto* table = dynamic_cast<CPBTableWendlebury*>(toy && toy->mTable ? toy->mTable : gCurrentTable);
    if (table) TableForm_SetWallSolid(table->mTrapFrontWall, 1);
    return 1;
}

// Ties the trigger's callback set name to the function that installs its contact handler, so the
// profile can hook it up by name.
constexpr PBCallbackSetEntry kToys[] = {{kCBWendleburyTrapTrigger, WendleburyTrapTriggerSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableWendlebury",
            .tableId = 6,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 2514,
            .freeCam = &kFreeCamB,
            .toys = kToys,
            .toyCount = 1,
            .addPlayers = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kGameOver, .initials = kInitials, .positions = 16},
};

} // namespace wendlebury

int WendleburyTrapTriggerSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = wendlebury::TriggerContact});
}

CPBTableWendlebury::CPBTableWendlebury(int) : CPBOtherBoardTable(wendlebury::kProfile) {
    gWendlebury.Reset();
}

const RomTableProfile& CPBTableWendlebury::Profile() {
    return wendlebury::kProfile.rom;
}

int CPBTableWendlebury::Update() {
    WendleburyModule& m = gWendlebury;
    // Zero means idle, and the guard before the decrement makes the sequence start once, on the
    // update where the count reaches 0: a count of 180 fires on the 180th update.
    if (m.sequenceCountdown > 0 && --m.sequenceCountdown == 0)
        TableSound_PlaySequence(6, RSID(0x09CF002C), RSID(0x09CF00B6), RSID(0x09CF00B2), RSID(0x09CF00B1),
                                RSID(0x09CF0004), RSID(0x09CF0001));
    // Works the same way for the reply to commands 12 to 16, whose delay FilterSoundCommand sets.
    if (m.replyCountdown > 0 && --m.replyCountdown == 0) Sys11_SendSoundReply(0);
    return CPBOtherBoardTable::Update();
}

void CPBTableWendlebury::OpenWalls() {
    for (CPBTableObject* wall : {mTrapFrontWall, mRightTrapWall, mHollyrunBlocker})
        TableForm_SetWallSolid(wall, 0);
}

int CPBTableWendlebury::OnInit() {
    mTrapFrontWall = FindObject("TrapFrontWall");
    mRightTrapWall = FindObject("RightTrapWall");
    mHollyrunBlocker = FindObject("HollyrunBlocker");
    mTrapD = FindObject("TrapD");
    mTrapB = FindObject("TrapB");
    mTrapA = FindObject("TrapA");
    mTrapC = FindObject("TrapC");
    // Has to follow the lookups, because it works on the wall pointers they have just stored.
    OpenWalls();
    TableForm_BumpersKickOnContact(this, false);
    if (CPBTableObject* display = FindObject("VisibleDMD")) display->SetVisible(0);
    SetObjectTexture("VisibleBackglass", 6, wendlebury::kBackglassTexture);
    CPBTableObject* backglass = FindObject("VisibleBackglass");
    // Takes material record 2 of the backglass model, or null when the object or its model is
    // absent.
    mDmdMaterial = backglass && backglass->mModel
                       ? MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(backglass->mModel), 2)
                       : nullptr;
    // Exactly one of the two lamp sets is visible: BackglassLamps2 with several screens,
    // BackglassLamps3 with one.
    if (CPBTableObject* lamps = FindObject("BackglassLamps2")) lamps->SetVisible(gMultiScreen != 0 ? 1 : 0);
    if (CPBTableObject* lamps = FindObject("BackglassLamps3")) lamps->SetVisible(gMultiScreen == 0 ? 1 : 0);
    return 1;
}

void CPBTableWendlebury::OnNewGame() {
    mCameraFlag = 0;
    OpenWalls();
    mTwoBalls = 0;
}

// Resets both fields before asking for the sound manager, so the state is idle even when there is
// none.
void CPBTableWendlebury::StopEffectSound() {
    mEffectOffMs = 0;
    mEffectOn = 0;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

void CPBTableWendlebury::OnFrame() {
    // mEffectOffMs is above 0 only once solenoid 13 has gone off, so the sound runs on while the
    // solenoid stays on. At 16 ms a frame, the 100 ms are used up on the seventh frame.
    if (mEffectOn && mEffectOffMs > 0) {
        mEffectOffMs -= gFrameTimeMs;
        if (mEffectOffMs <= 0) StopEffectSound();
    }
    const auto inPlay = [this](int slot) { return mBalls[slot] && mBalls[slot]->mState == kPBBallInPlay; };
    // The flag goes up when slots 0 and 1 are both in play and comes down when exactly one ball is
    // left in play; a count of 0 leaves it up.
    if (mTwoBalls) {
        if (CountBallsInPlay() == 1) mTwoBalls = 0;
    } else if (inPlay(0) && inPlay(1)) {
        mTwoBalls = 1;
    }
    // A missing object or one that is not a trap counts as holding nothing, so its wall is opened.
    auto holding = [](CPBTableObject* object) {
        auto* trap = dynamic_cast<CPBTrap*>(object);
        return trap && trap->IsHoldingBall();
    };
    // Set again each frame, so a wall that solenoid 5 or 8 opened closes on the next frame if its
    // trap still holds a ball.
    TableForm_SetWallSolid(mRightTrapWall, holding(mTrapC) ? 1 : 0);
    TableForm_SetWallSolid(mHollyrunBlocker, holding(mTrapB) ? 1 : 0);
}

void CPBTableWendlebury::FollowGameState() {
    CPBOtherBoardTable::FollowGameState();
    // Latched because the text may have left the display by the time command 322 asks for it.
    if (ShowsState(kRomStateInitials)) gWendlebury.initialsSeen = 1;
}

void CPBTableWendlebury::CheckForGoals(int s) {
    using namespace wendlebury;
    // Switch hits play no part in these goals; the display is read on polls alone.
    if (s >= 0) return;
    StepGoalWindow(0, [] { return Shows(kGoal0, 32); });
    StepGoalWindow(1, [] { return Shows(kGoal1, 16); });
    StepGoalWindow(2, [] { return Shows(kGoal2, 16); });
    // Goal 4 has no window, so its text counts on any poll until the goal is done. Goal 3 is
    // absent because OnSoundCommand gives it directly.
    if (!GoalDone(4) && Shows(kGoal4, 16)) Goal(4);
    StepGoalWindow(5, [] { return Shows(kGoal5, 16); });
    StepGoalWindow(6, [] { return Shows(kGoal6, 32); });
    StepGoalWindow(7, [] { return Shows(kGoal7, 32); });
    StepGoalWindow(8, [] { return Shows(kGoal8, 32); });
    StepGoalWindow(9, [] { return Shows(kGoal9, 16); });
}

void CPBTableWendlebury::ResetOwnGoals() {
    mCameraFlag = 0;
    mTwoBalls = 0;
    // Reset would also wipe the tracked ball, so it is carried across. Pending sequence and reply
    // countdowns are dropped.
    const int32_t tracked = gWendlebury.trackedBall;
    gWendlebury.Reset();
    gWendlebury.trackedBall = tracked;
}

int CPBTableWendlebury::GameOver(int value) {
    // Ends the sound at once, without the 100 ms that solenoid 13 going off would allow.
    if (mEffectOn) StopEffectSound();
    return CPBOtherBoardTable::GameOver(value);
}

int CPBTableWendlebury::OnBallDrained(CPBBallBase*) {
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableWendlebury::OnSolenoid(int solenoid, int state) {
    switch (solenoid) {
    case 5:
        // Hands the camera back after command 166 or 387 took it. With no active ball the flag
        // stays set, so a later solenoid 5 tries again; otherwise the current player's own camera
        // mode returns.
        if (mCameraFlag) {
            if (mGameCamera && mBalls[0]) mGameCamera->ApplyToView(mBalls[0]);
            if (CountActiveBalls() != 0) {
                mCameraFlag = 0;
                SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer));
            }
        }
        // The state is not tested, so both edges of the solenoid open these walls.
        TableForm_SetWallSolid(mTrapFrontWall, 0);
        TableForm_SetWallSolid(mHollyrunBlocker, 0);
        break;
    case 8:
        TableForm_SetWallSolid(mRightTrapWall, 0);
        break;
    case 13:
        // mEffectOn keeps a repeated on from restarting the voice. Going off merely starts the
        // countdown that OnFrame finishes.
        if (state && !mEffectOn) {
            mEffectOn = 1;
            if (CSoundManager* sounds = TableSound_GetManager())
                sounds->PlayEffectVoice(wendlebury::kEffectSound, 0, nullptr);
        } else if (!state && mEffectOn) {
            mEffectOffMs = wendlebury::kEffectOffMs;
        }
        break;
    case 14:
        // A second way to goal 4 besides the display text, barred while command 277 is in the
        // sound history.
        if (!GoalDone(4) && !wendlebury::InHistory(277)) Goal(4);
        break;
    default:
        break;
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableWendlebury::GetTrackedBall() {
    const int core = CPBOtherBoardTable::GetTrackedBall();
    // Any answer but -2 from the base class stands. On -2 the holders are asked in the order
    // TrapD, TrapB, TrapA, and the first ball found is used.
    if (core != -2) return core;
    CPBBall* held = nullptr;
    if (auto* kicker = dynamic_cast<CPBKicker*>(mTrapD)) {
        // A kicker keeps its balls either in a queue or in the mHeld array, and the count is
        // checked before a ball is taken from either.
        if (kicker->mQueue.hasQueue)
            held = kicker->mQueue.queue.BallCount > 0 ? kicker->mQueue.Next() : nullptr;
        else
            held = kicker->mHeldCount > 0 ? kicker->mHeld[0] : nullptr;
    }
    if (!held)
        if (auto* trap = dynamic_cast<CPBTrap*>(mTrapB)) held = trap->GetTrappedBall();
    if (!held)
        if (auto* trap = dynamic_cast<CPBTrap*>(mTrapA)) held = trap->mHeldBall;
    // Turns the ball pointer into its slot number, bounded by both the ball count and the array
    // size. No held ball, or one not in the table's slots, gives -2.
    for (int i = 0; held && i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] == held) return i;
    return -2;
}

int CPBTableWendlebury::ReplyDelay(int command) {
    static const int kDelays[5] = {53, 71, 92, 110, 149};
    // Command 14, for example, takes index 2 and gives 92.
    return command >= 12 && command <= 16 ? kDelays[command - 12] : 0;
}

int CPBTableWendlebury::FilterSoundCommand(int c) {
    using namespace wendlebury;
    WendleburyModule& m = gWendlebury;
    // Each swallowed command uses up one of the count, so no more are dropped than
    // mAddPlayersActive allows.
    if (mAddPlayersActive > 0 && c >= 430 && c <= 432) {
        --mAddPlayersActive;
        return 0;
    }
    if (c == 170) {
        // The music must be read before the stop, or 0 would be saved for command 167 to resume.
        // Goal windows 9 and 5 are armed here because OnSoundCommand has no case for 170.
        m.savedMusic = ChannelCommand(3);
        Emu_StopSoundChannel(3);
        ArmGoalWindow(9, 300);
        ArmGoalWindow(5, 300);
        return 0;
    }
    if (c == 167) {
        Emu_PlaySoundCmd(m.savedMusic, 3, 31);
        return 167;
    }
    if (c == 3) {
        // With both 277 and 322 in the history, the two-part sequence replaces command 3;
        // otherwise the command goes through.
        if (InHistory(277) && InHistory(322)) {
            TableSound_PlaySequence(2, RSID(0x09CF0004), RSID(0x09CF0001));
            return 0;
        }
        return 3;
    }
    // If channel 3 is playing command 29, the countdown waits for the sound-end watch; otherwise
    // it starts now. There is no return, so 322 also reaches the channel 5 check below.
    if (c == 322 && InHistory(277) && m.initialsSeen) {
        if (ChannelCommand(3) == 29)
            Emu_SoundEndWatch = {29, 1, StartSequenceCountdown};
        else
            StartSequenceCountdown(29);
    }
    if (c >= 7 && c <= 11) {
        Emu_StopSoundChannel(3);
        return c;
    }
    if (c >= 12 && c <= 16) {
        // Counts the low five bits of a RAM byte; fewer than three set adds 2 updates. Command 13
        // with 0x05 (two bits) replies after 71 + 2 = 73 updates, with 0x07 after 71.
        const uint8_t ram = Sys11_Board.Memory[0x0012];
        int set = 0;
        for (int bit = 0; bit <= 4; ++bit) set += (ram >> bit) & 1;
        m.replyCountdown = ReplyDelay(c) + (set < 3 ? 2 : 0);
        return c;
    }
    if (c == 29 || c == 48 || c == 130 || c == 277 || c == 322) {
        // A stopped channel 5 gives 0, which is outside 17 to 22, so the music on channel 3 is cut
        // only while one of those effects is playing.
        const int effect = ChannelCommand(5);
        if (effect >= 17 && effect <= 22) {
            Emu_StopSoundChannel(3);
            Emu_StopSoundChannel(5);
        }
    }
    return c;
}

// Mostly opens windows that CheckForGoals then polls. Goals 5 and 9 are also armed by command 170
// in FilterSoundCommand, for longer.
int CPBTableWendlebury::OnSoundCommand(int c) {
    switch (c) {
    case 2:
        Goal(3);
        break;
    case 26:
        ArmGoalWindow(8, 30);
        break;
    case 141:
        ArmGoalWindow(0, 240);
        break;
    case 146:
        ArmGoalWindow(1, 120);
        break;
    case 154:
        ArmGoalWindow(5, 60);
        break;
    case 166:
    case 387:
        // The ball count is asked as well as the flag because OnFrame may not yet have lowered
        // mTwoBalls after a ball was lost. An already set camera flag prevents a second switch,
        // but the goal window is armed regardless.
        if (!mCameraFlag && (CountBallsInPlay() == 1 || !mTwoBalls)) {
            mCameraFlag = 1;
            SelectDefaultCamera(3, 0);
        }
        ArmGoalWindow(2, 120);
        break;
    case 167:
        ArmGoalWindow(9, 120);
        break;
    case 188:
    case 404:
        ArmGoalWindow(7, 120);
        break;
    case 190:
        ArmGoalWindow(6, 60);
        break;
    default:
        break;
    }
    return 1;
}
