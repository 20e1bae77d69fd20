// The game flow every table shares: a new game, the ball trough of an emulated machine, lost
// balls and the turns of up to four players, the end of the game with its high scores, and the
// restart of a running game.

#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "platform/AudioVoices.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/ProgramEnd.h"
#include "platform/SaveFiles.h"
#include "scene/SceneCamera.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"

#include <cstring>

namespace pb_table_game {

int IndexOfBall(const CPBTable& t, const CPBBallBase* ball) {
    // A ball that is not in the list gives -1, which OnBallDrained turns into tag 0.
    for (int i = 0; i < t.mBallCount && i < kPBTableBalls; ++i)
        if (t.mBalls[i] == ball) return i;
    return -1;
}

// A missing hook counts as no tournament.
bool TournamentActive() {
    return gTableOnlineLink.tournamentActive && gTableOnlineLink.tournamentActive();
}

// The candidates of a game's end: players whose score beats the fifth saved high score.
struct Candidate {
    int player;
    uint64_t score;
};

} // namespace pb_table_game

// ---------------------------------------------------------------------------------------------
// A new game
// ---------------------------------------------------------------------------------------------

int CPBTable::StartNewGame(int start) {
    using namespace pb_table_game;
    // Old scores and counters go first, then objects and balls, then the global flags and the
    // players' records, and last the machine's trough. The trough comes late because it needs the
    // balls already put away.
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    if (TournamentActive() && gTableOnlineLink.tournamentStartGame) gTableOnlineLink.tournamentStartGame();
    // Both are cleared together: a previous score of 900,000,000 kept beside a new score near 0
    // would look like a roll-over.
    std::memset(mPrevScores, 0, sizeof mPrevScores);
    std::memset(mScoreRollovers, 0, sizeof mScoreRollovers);
    CPBSaveData::UpdateWizardFlag1(mTableId);
    const PBTableOptionRecord* options = CPBSaveData::TableOptions(mTableId);
    // Without an option record the tilt stays on. EndGame does not submit the score of a game
    // played with the tilt off.
    mTiltDisabled = options ? options->tiltOff : 0;
    const int controller = CInputInterface::GetInstance()->mActiveController;
    for (PBPlayerRecord& record : players->mPlayers) record.controllerIndex = controller;
    ResetObjects(0);

    switch (TableRules_NewGameBalls(mTableId, gOperatorMode)) {
    case kNewGameResetBalls:
        ResetBalls(0);
        break;
    case kNewGameResetRestart:
        ResetBalls(0);
        RestartMachine(0);
        break;
    case kNewGameNothing:
        break;
    }
    // After a game ended from the menu on this same table, balls and machine are reset whatever
    // the table's rule says, as the machine may still be inside the old game.
    if (gGameEndedFromMenu && gGameEndedTableId == mTableId) {
        ResetBalls(0);
        RestartMachine(0);
    }
    // Cleared only after the test above. ProcessHighScores reads the same flag to choose between
    // saved and live machine scores, so it must not survive into the new game.
    gGameEndedFromMenu = 0;
    mMachineScoresSaved = 0;
    gNudgeAllowed = 1;
    mScoreWatchDelay = 1000;

    if (mEmulated) {
        Emu_ClearSoundHistory();
        Emu_ResetSoundChannels();
        Emu_SoundFadeTime = 100;
        if (CSoundManager* manager = TableSound_GetManager()) manager->StopAll();
    }
    mBallLaunched = 1;
    // Armed once per game. FollowMachineGameOver and the initials methods act only while it is
    // set, and EndGame clears it, so that a game ends once.
    mGameEndPending = 1;
    // The game type follows the mode: mode 5 gives 4 and mode 2 gives 3; other modes give 2 for
    // several players and 1 for one.
    TableMenu_SetGameType(gGameMode == 5 ? 4 : (gGameMode == 2 ? 3 : (gNumPlayers > 1 ? 2 : 1)));
    mScripts.StartByName("Game Start", 1, 1, nullptr, nullptr);
    gTiltSuppressed = 0;
    gGameRunning = 1;
    mCurrentPlayer = 0;
    mLaunchState = 0;
    for (int i = 0; i < gNumPlayers && i < kPBPlayers; ++i) {
        players->SetBallsLeft(i, mBallsPerGame);
        players->mPlayers[i].score = 0;
    }
    if (mEmulated) Emu_RefreshSoundVolumes();
    mScoreSubmitted = 0;
    // With start at 0 the game is fully prepared, but gGameStarted keeps its value.
    if (start) gGameStarted = 1;

    // The play camera starts from the default camera parameters.
    if (mGameCamera) {
        // The order of these eight values is the layout of each set in mCameraParams, since they
        // are copied as a block.
        const float defaults[8] = {kDefaultViewCamera.x,        kDefaultViewCamera.y,
                                   kDefaultViewCamera.z,        kDefaultViewCamera.angleX,
                                   kDefaultViewCamera.angleY,   kDefaultViewCamera.angleZ,
                                   kDefaultViewCamera.distance, kDefaultViewCamera.zoom};
        for (float* set : mGameCamera->mCameraParams) std::memcpy(set, defaults, sizeof defaults);
    }
    // Update sets this flag while the view takes the playfield camera; the view camera then gets a
    // fixed starting place.
    if (gIgnoreUpdateCamera) {
        gViewCamera.x = 0.0f;
        gViewCamera.y = -4772.0f;
        gViewCamera.z = 1867.0f;
        gViewCamera.angleX = 119.2f;
        gViewCamera.angleY = gViewCamera.angleZ = gViewCamera.distance = 0.0f;
    }
    ResetGoalState();
    RefreshGoalFlags();

    if (mEmulated) {
        OpenTiltSwitch();
        // Flags left from the last game would at once be taken for a new request for initials or
        // for the end of this game.
        EmuHW.MachineEnterInitials = 0;
        EmuHW.MachineGameOver = 0;
        const TableModuleLink& module = gTableModuleLink;
        switch (TableRules_NewGameTrough(mTableId, gOperatorMode)) {
        case kTroughFill:
            FillTrough();
            break;
        case kTroughTrapRefillThenFill:
            if (module.trapRefill) module.trapRefill(mTableId);
            FillTrough();
            break;
        case kTroughTrapRefill:
            if (module.trapRefill) module.trapRefill(mTableId);
            break;
        // Acts only if a ball sits in the trap: the trap is reset, all balls go to the trough, and
        // then one is put back, so that the trough is filled before the trap takes its ball.
        case kTroughBallBackIntoTrap:
            if (module.ballInTrap && module.ballInTrap(mTableId)) {
                if (CPBTableObject* trap = FindObject("Trap")) trap->Reset(5);
                ResetBalls(0);
                FillTrough();
                if (module.putBallBackIntoTrap) module.putBallBackIntoTrap(mTableId);
            }
            break;
        case kTroughNothing:
            break;
        }
        mGameState = kPBGameWaitFirstEject;
    }
    if (mDisplayMode) TableMenu_HideHudDisplay();
    TableMenu_HideHudDisplay();
    // Called last, after the resets above, so that its gravity and size are the ones the balls
    // start with.
    ApplyBallKind();
    return 1;
}

void CPBTable::ApplyBallKind() {
    // The ball in slot 0 decides for the whole table; without one nothing is changed.
    CPBBallBase* first = mBalls[0];
    if (!first) return;
    if (first->mKind == 64) {
        // mSpecialBallMenuFlag records that this game switched the mode on. If it was on already,
        // the flag stays clear and EndGame leaves the mode as it found it.
        if (!gSpecialBallMode) {
            TableMenu_SetSpecialBallFlag(1);
            gSpecialBallMode = 1;
            mSpecialBallMenuFlag = 1;
        }
    } else if (first->mKind == 61 || first->mKind == 63) {
        // The same factor scales the slope and the drawn size: with kind 61 a slope of 6 degrees
        // becomes 4.5, with kind 63 it becomes 7.5. EndGame sets the unscaled values again for
        // these two kinds.
        const float factor = first->mKind == 61 ? 0.75f : 1.25f;
        for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
            if (!mBalls[i]) continue;
            mBalls[i]->SetGravity(mGravity.gravity, mGravity.gravity2, mGravity.blendRange,
                                  mGravity.slopeDegrees * factor);
            mBalls[i]->SetVisualScale(mBallSizeFactor * factor);
        }
    }
}

// Clears the tilt, stuck-ball and game flags only; balls, trough and players' records are not
// touched.
int CPBTable::TableReset() {
    mScripts.StartByName("Table Reset", 1, 1, nullptr, nullptr);
    gGameStarted = 0;
    gStuckBallCountdown = 0;
    gStuckBallMessageTimer = 0;
    gStuckBallMessageKind = 0;
    gTiltMeter = 0.0f;
    gTiltWarnings = 0;
    gGameRunning = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Balls and the trough
// ---------------------------------------------------------------------------------------------

int CPBTable::FillTrough() {
    // The trough gets one place per switch and is filled completely: with 4 switches, positions 0
    // to 3 are occupied and BallCount is 4. Tag 0 marks a ball that stands for no particular table
    // ball. The switches are applied after each ball.
    const int n = mTroughSwitchCount;
    BallQueue_Init(&mTrough, n, n);
    for (int i = 0; i < mTrough.PositionCount && i < BALLQUEUE_MAX_POSITIONS && i < kPBTroughSwitches; ++i)
        mTrough.PositionSwitch[i] = mTroughSwitches[i];
    for (int i = 0; i < mTrough.PositionCount; ++i) {
        if (mTrough.BallCount + 1 > mTrough.Capacity) break;
        const int position = mTrough.BallCount++;
        mTrough.Occupied[position] = 1;
        mTrough.Tag[position] = 0;
        BallQueue_ApplySwitches(&mTrough);
    }
    return 1;
}

int CPBTable::OnBallDrained(CPBBallBase* ball) {
    // Only an emulated machine has a trough to feed. A full trough takes no further ball, and the
    // call still returns 1.
    if (!mEmulated) return 1;
    OpenTiltSwitch();
    BallQueue& q = mTrough;
    if (q.BallCount + 1 > q.Capacity) return 1;
    if (q.RollEnabled && q.Rolling) {
        // A ball still rolling in lands at once, so that this one is counted and rolls in after it
        // (refusing it would lose the ball from the table).
        q.Rolling = 0;
        q.RollTimer = 0;
        BallQueue_ApplySwitches(&q);
    }
    // The ball is counted before it settles, so BallCount already includes one that is rolling in.
    const int position = q.BallCount++;
    if (position < BALLQUEUE_MAX_POSITIONS) {
        q.Occupied[position] = 1;
        const int index = pb_table_game::IndexOfBall(*this, ball);
        // Tags are the ball's index plus 1, so ball 2 gets tag 3 and 0 stays free for "unknown".
        q.Tag[position] = index >= 0 ? index + 1 : 0;
    }
    if (q.RollEnabled) {
        // A rolling ball enters at the last position, index 4 of 5, and closes that switch at once
        // if there is one. Rolling is set last, when position and timer are ready. Without rolling
        // the switches show the new count immediately.
        q.RollPosition = q.PositionCount - 1;
        q.RollTimer = 100;
        if (q.RollPosition >= 0 && q.RollPosition < BALLQUEUE_MAX_POSITIONS &&
            q.PositionSwitch[q.RollPosition] >= 0)
            SetSwitch(q.PositionSwitch[q.RollPosition], 1);
        q.Rolling = 1;
    } else {
        BallQueue_ApplySwitches(&q);
    }
    return 1;
}

int CPBTable::LaunchBall(CPBBallBase* ball) {
    // Without a given ball the first one that is neither in play, trapping nor captive is
    // launched. If there is none, nothing happens: no sound, no vibration, no camera change.
    int index = -1;
    if (!ball) {
        for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
            const CPBBallBase* b = mBalls[i];
            if (b && b->mState != kPBBallInPlay && b->mState != kPBBallTrapping &&
                b->mState != kPBBallCaptive) {
                index = i;
                break;
            }
        }
        if (index < 0) return 1;
        ball = mBalls[index];
    } else {
        index = pb_table_game::IndexOfBall(*this, ball);
    }
    // Holds the slot of the launched ball, not a yes or no; slot 0 is a valid launch.
    mLaunchState = index;
    if (mEjectVibrationOn)
        CPBPlayerInfo::Instance()->Vibrate(0, mEjectVibrationOn, mEjectVibration[0], mEjectVibration[1]);
    // A table without its own launch sound uses the base sound.
    TableSound_PlayResource(mLaunchSoundRsid ? mLaunchSoundRsid : kTableSoundBase,
                            static_cast<uint32_t>(TableSound_EffectsVolume()));
    // The camera changes only where the table allows it, and before the ball becomes active.
    if (CanResetCamera()) SelectDefaultCamera(3, 0);
    ball->Activate();
    mLaunchCameraFlag = 1;
    return 1;
}

int CPBTable::ResetBalls(int) {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        // The state is set after Deactivate, so kPBBallNone is what remains whatever that call
        // left. LaunchBall may pick such balls again. The trough is refilled at the end to match.
        ball->Deactivate();
        ball->mState = kPBBallNone;
    }
    FillTrough();
    return 1;
}

int CPBTable::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay) ++n;
    // A held ball is taken off the count: three balls in play with mOneBallHeld set give 2.
    return mOneBallHeld ? n - 1 : n;
}

// Counts the two states that LaunchBall also passes over, trapping and captive.
int CPBTable::CountHeldBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && (mBalls[i]->mState == kPBBallTrapping || mBalls[i]->mState == kPBBallCaptive)) ++n;
    return n;
}

int CPBTable::UpdateBallVisuals(int value) {
    for (CPBBallBase* ball : mBalls) {
        if (!ball) continue;
        // The texture is set on every ball, but only balls in state kPBBallNone are hidden.
        // Nothing is made visible here.
        ball->SetTexture(value);
        if (ball->mState == kPBBallNone) ball->SetVisible(0);
    }
    return 1;
}

void CPBTable::CollideBallWithFlippers(CPBBallBase* ball, float timeStep) {
    if (!ball) return;
    const CVector3 p = ball->GetPosition();
    const float coordinates[3] = {p.x, p.y, p.z};
    for (int i = 0; i < kPBFlipperSlots; ++i) {
        CPBFlipperBase* flipper = mFlippers[i];
        // The flipper's own flag and the table's flag for the slot each switch it off.
        if (!flipper || flipper->mDisabled || mFlipperDisabled[i]) continue;
        if (!flipper->TestBallContact(ball)) continue;
        // Mode 1 needs the coordinate at or above the limit, mode 2 at or below it; other modes
        // leave the axis out. With x at least 100 and y at most 50, a ball at (120, 80) meets only
        // the first, so it collides only if mAnyAxis is set. With no limited axis the "all" form
        // lets the ball collide and the "any" form does not.
        bool all = true, any = false;
        for (int axis = 0; axis < 3; ++axis) {
            const PBFlipperAxisLimit& limit = flipper->mAxisLimits[axis];
            if (limit.mode != 1 && limit.mode != 2) continue;
            const bool holds =
                limit.mode == 1 ? coordinates[axis] >= limit.value : coordinates[axis] <= limit.value;
            all = all && holds;
            any = any || holds;
        }
        if (flipper->mAnyAxis ? any : all) flipper->CollideWithBall(ball, timeStep);
    }
}

// Unlike Update, this also reaches disabled slots, so no flipper is left raised by being switched
// off.
void CPBTable::ReleaseFlippers() {
    for (CPBFlipperBase* flipper : mFlippers)
        if (flipper) flipper->OnSolenoid(0, -1);
}

// ---------------------------------------------------------------------------------------------
// Players and turns
// ---------------------------------------------------------------------------------------------

int CPBTable::SavePlayerState(int player) {
    SavePlayerLamps(player);
    // Marks that this player has a state to come back to; RestorePlayerState checks it.
    CPBPlayerInfo::Instance()->Record(player).stateSaved = 1;
    return 1;
}

int CPBTable::RestorePlayerState(int player) {
    RestorePlayerLamps(player);
    PBPlayerRecord& record = CPBPlayerInfo::Instance()->Record(player);
    // A player whose state was never saved begins the first turn with a zeroed table state instead
    // of whatever the record held.
    if (!record.stateSaved) std::memset(record.tableState, 0, sizeof record.tableState);
    return 1;
}

int CPBTable::BeginBall(int) {
    // A tilt keeps scoring as it is; the flippers are released for use in either case.
    if (!gTilted) gScoringEnabled = 1;
    mFlippersBlocked = 0;
    return 1;
}

int CPBTable::OnBallLost(int confirm) {
    // After a confirmed loss, calls are refused with 0 for 500 ms, so one lost ball is not charged
    // twice. The time runs only while this method is called: at 16 ms a frame, 32 calls.
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    // With confirm at 0 the caller only asks whether a loss would be accepted; nothing changes.
    if (!confirm) return 1;
    gBallLostHoldoff = 500;
    gTiltMeter = 0.0f;
    gTiltSuppressed = 0;
    // An extra ball is used up in place of one of the player's balls, and the turn does not pass
    // on.
    if (mExtraBalls <= 0) {
        CPBPlayerInfo::Instance()->Record(mCurrentPlayer).ballsLeft -= 1;
        NextBallOrPlayer();
    } else {
        --mExtraBalls;
    }
    // On an emulated table the tilt flag is left alone here.
    if (!mEmulated) gTilted = 0;
    return 1;
}

int CPBTable::NextBallOrPlayer() {
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    const int c = mCurrentPlayer;
    const bool valid = c >= 0 && c < kPBPlayers;
    // OnBallLost has already taken off the lost ball, so b is what the player has left after it.
    const int b = valid ? players->mPlayers[c].ballsLeft : 0;
    if (gNumPlayers <= 1) {
        if (players->mPlayers[0].ballsLeft <= 0) GameOver(1);
        return 1;
    }
    // The state is saved before the search, since either outcome below may load a state again.
    SavePlayerState(c);
    const int count = gNumPlayers < kPBPlayers ? gNumPlayers : kPBPlayers;
    // The search begins with the next player and goes round to the present one.
    for (int k = 1; k <= count; ++k) {
        const int p = ((valid ? c : 0) + k) % count;
        const int bp = players->mPlayers[p].ballsLeft;
        // A player is next if they have more balls left, or as many and a lower number. With three
        // players and 3 balls each: player 0 loses one and has 2, so player 1 with 3 follows; when
        // player 2 also falls to 2, players 0 and 1 have 2 as well, and player 0 begins the next
        // round.
        if (bp > 0 && (bp > b || (p < c && bp == b))) {
            if (p != c) {
                mCurrentPlayer = p;
                RestorePlayerState(p);
                TableMenu_SetNextState(kMenuNextPlayer);
                gGamePaused = 1;
            }
            return 1;
        }
    }
    // Nobody else is due: the same player goes on with the state just saved, or the game ends if
    // no ball is left.
    if (b > 0)
        RestorePlayerState(c);
    else
        GameOver(1);
    return 1;
}

int CPBTable::UpdateCurrentPlayer() {
    if (gNumPlayers < 2 || !mEmulated || EmuHW.MachineGameOver) return 1;
    // The machine's number starts at 1, and 0 or a number above 4 is ignored. Once it reports game
    // over its player number is no longer followed.
    const int m = EMUIO.CurrentPlayer;
    if (m < 1 || m > 4 || m - 1 == mCurrentPlayer) return 1;
    bool notice = true;
    // No notice is shown when the last player was on the last ball: with four players and 3 balls,
    // mCurrentPlayer 3 and ball 3. There is no further turn to announce then.
    if (mCurrentPlayer == gNumPlayers - 1 && mCurrentPlayer >= 0 && mCurrentPlayer < 4) {
        const int maxBalls = EmuHW.GetMaxBalls ? EmuHW.GetMaxBalls() : 0;
        if (EMUIO.PlayerBall[mCurrentPlayer] == maxBalls) notice = false;
    }
    // A change of player also ends the watch for players still being added, which Update keeps in
    // step 23.
    mAddPlayersActive = 0;
    mCurrentPlayer = m - 1;
    gTilted = 0;
    gHudStatusFlag2 = 0;
    // The player has already been changed at this point; only the notice and its pause are
    // optional.
    if (notice && !(TableRules_QuietPlayerChangeOnInitials(mTableId) && EmuHW.MachineEnterInitials)) {
        TableMenu_SetNextState(kMenuNextPlayer);
        gGamePaused = 1;
        return 0;
    }
    return 1;
}

int CPBTable::AddMissingPlayers() {
    // The request is cleared first, so it is handled once whatever the machine answers. A player
    // count of 0 from the machine arms no start presses.
    mAddPlayersRequest = 0;
    if (gNumPlayers > 1 && EmuHW.GetNumPlayers) {
        const int inGame = EmuHW.GetNumPlayers();
        if (inGame > 0 && inGame != gNumPlayers) Cabinet_ArmPlayerStarts();
    }
    return 1;
}

int CPBTable::FollowMachineGameOver() {
    if (!EmuHW.MachineGameOver || !mGameEndPending) return 0;
    // Cleared before GameOver, so a machine that keeps its flag up cannot end the same game again.
    mGameEndPending = 0;
    GameOver(1);
    return 1;
}

int CPBTable::UpdateAddPlayers() {
    // The timer counts calls, not milliseconds. Each time it runs out, the machine's player count
    // is compared: if it matches, the timer stays at 0 and the work is done; if not, start is
    // pressed and another 60 calls pass before the next look.
    if (mAddPlayersTimer <= 0) return 1;
    if (--mAddPlayersTimer > 0) return 1;
    mAddPlayersTimer = 60;
    const int inGame = EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0;
    if (inGame == gNumPlayers) {
        mAddPlayersTimer = 0;
    } else if (EmuHW.PressStart) {
        EmuHW.PressStart(2, gStartButtonHold);
    }
    return 1;
}

uint64_t CPBTable::GetPlayerScore(int player) {
    uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
    if (player < 0 || player >= kPBPlayers) return score;
    // The counter is cleared before it could be added, so these tables show the plain score.
    if (TableRules_ClearsTenBillionCounter(mTableId)) mScoreRollovers[0][player] = 0;
    // Rows are those of the roll-over enum in the table's frame, which Update counts up. Two
    // roll-overs in row 2 with a shown score of 34,500,000 give 234,500,000.
    auto add = [&](int row, uint64_t unit) {
        if (mScoreRollovers[row][player] > 0) score += uint64_t(mScoreRollovers[row][player]) * unit;
    };
    if (mEmulated && EmuHW.ScoreBytes == 5) add(0, 10000000000ull);
    if ((mEmulated && EmuHW.ScoreBytes == 4) || mScoreRollsAt100M) add(2, 100000000ull);
    if (mScoreRollsAt10M) add(3, 10000000ull);
    if (mScoreRollsAt1B) add(1, 1000000000ull);
    if (mScoreRollsAt1M) add(4, 1000000ull);
    return score;
}

// ---------------------------------------------------------------------------------------------
// The end of a game and a restart
// ---------------------------------------------------------------------------------------------

int CPBTable::EndGame(int quiet) {
    using namespace pb_table_game;
    gKickOffFlag = 0;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    gKickOffFlag = 0; // a table's own no-kick mode ends with the game (and with a restart)
    for (CPBBallBase* ball : mBalls)
        if (ball) ball->SilenceRollSound();
    // Takes back what ApplyBallKind did: the special mode only if this game switched it on,
    // gravity and size only for the two scaled kinds.
    if (mSpecialBallMenuFlag) {
        TableMenu_SetSpecialBallFlag(0);
        gSpecialBallMode = 0;
        mSpecialBallMenuFlag = 0;
    }
    if (mBalls[0] && (mBalls[0]->mKind == 61 || mBalls[0]->mKind == 63)) {
        for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
            if (!mBalls[i]) continue;
            mBalls[i]->SetGravity(mGravity.gravity, mGravity.gravity2, mGravity.blendRange,
                                  mGravity.slopeDegrees);
            mBalls[i]->SetVisualScale(mBallSizeFactor);
        }
    }
    for (CPBBallBase* ball : mBalls)
        if (ball) ball->ClearStuckMark();
    gStuckBallCountdown = 0;
    gStuckBallMessageTimer = 0;
    mGameState = kPBGameNone;
    // Ends the loop in RunMachineThroughInitials as well, which waits for this flag to clear.
    mGameEndPending = 0;
    ResetObjects(4);
    // Some tables keep their balls where they are at the end of a game.
    if (!TableRules_EndGameKeepsBalls(mTableId)) ResetBalls(quiet);

    TableMenu_SetGameType(0);
    gGameStarted = 0;
    gTiltSuppressed = 1;
    gTilted = 0;
    gHudStatusFlag2 = 0;
    gTiltMeter = 0.0f;
    gFiveGoalsThisGame = 0;
    gTenGoalsThisGame = 0;
    if (!mEmulated) TableMenu_PlayMusic(0);
    TableMenu_HideGameButtons();

    CountBallsInPlay();
    PBPlayerRecord& current = players->Record(mCurrentPlayer);
    current.multiballCamera = 0;
    SelectDefaultCamera(players->GetCameraMode(mCurrentPlayer), 0);
    mMultiballCameraDelay = 0;
    TableMenu_UpdateCameraButton(0);
    if (gTableOnlineLink.recordSnapshotTable) gTableOnlineLink.recordSnapshotTable(mTableId);
    // A quiet end, as RestartGame asks for, stops here: the table is cleared, but no score is
    // stored, posted or submitted and no menu opens.
    if (quiet) return 1;

    const bool headToHead = gTableOnlineLink.headToHeadState && gTableOnlineLink.headToHeadState() == 8;
    // A result other than 0 means that ProcessHighScores had candidates and has chosen the next
    // menu itself. In mode 5 it returns 0 straight away, so the challenge menu follows unless a
    // head-to-head game is on.
    if (!TournamentActive() && (gGameMode == 1 || gGameMode == 5)) {
        if (ProcessHighScores() == 0 && !headToHead)
            TableMenu_SetNextState(gGameMode == 5 ? kMenuAfterChallenge : kMenuGameOver);
    } else if (headToHead && gTableOnlineLink.headToHeadEndScreen) {
        gTableOnlineLink.headToHeadEndScreen(GetPlayerScore(0));
    }
    const bool blocked = GoalsBlocked();
    if (!blocked) CPBSaveData::WriteHighScoresToMachine();
    if (gOperatorMode && mEmulated) SaveNvramBackup();
    if (TournamentActive()) {
        // The score is posted before the tournament is stopped.
        mGameState = kPBGameNone;
        if (gTableOnlineLink.tournamentPostScore)
            gTableOnlineLink.tournamentPostScore(mTableId, GetPlayerScore(0));
        if (gTableOnlineLink.tournamentStop) gTableOnlineLink.tournamentStop();
    }
    // Sent once per game, for the first player only, and not with the tilt off or goals blocked.
    // StartNewGame clears the flag.
    if (!mTiltDisabled && !blocked && !mScoreSubmitted) {
        mScoreSubmitted = 1;
        if (gTableOnlineLink.submitScore) gTableOnlineLink.submitScore(mTableId, GetPlayerScore(0));
    }
    return 1;
}

int CPBTable::FinishInitialsAtEnd() {
    // Applies only while a machine's game is still open and it is asking for initials; otherwise
    // there is nothing to finish, and 0 is returned.
    if (!mEmulated || !mGameEndPending || !EmuHW.MachineEnterInitials) return 0;
    DebugLog("Table %d: the program ends while the machine asks for initials: it takes them as they stand",
             mTableId);
    return RunMachineThroughInitials(true);
}

int CPBTable::SkipMachineInitials() {
    if (!mEmulated || !mGameEndPending || !EmuHW.MachineEnterInitials) return 0;
    // Only a mark is set. RunSkippedInitials does the work later, since it calls Update many times
    // and would nest it if started from inside.
    mInitialsSkipped = 1;
    return 1;
}

void CPBTable::RunSkippedInitials() {
    if (!mInitialsSkipped) return;
    // Cleared before the work, so a request is tried once. The conditions are tested again because
    // the machine may have finished its entry since the request.
    mInitialsSkipped = 0;
    if (!mGameEndPending || !EmuHW.MachineEnterInitials) return;
    DebugLog("Table %d: the player skips the machine's initials entry: it takes them as they stand",
             mTableId);
    // If the machine does not finish in time, its flags are set as if it had, so that
    // FollowMachineGameOver can end the game.
    if (RunMachineThroughInitials(false) < 0) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
}

int CPBTable::RunMachineThroughInitials(bool programEnds) {
    // A pause over the entry does not hold the machine; nothing it plays is heard. The voices the
    // program holds stay its own: given back, the menus' effect voice never told the end of its
    // next sound, and the table's box waited for ever on the sound of Play.
    gGamePaused = 0;
    // Voices are silenced and new starts held for the whole run; the hold is lifted after the
    // loop, before either return.
    Audio_SilenceAllVoices();
    Audio_HoldStarts(1);
    // A table frame steps the machine by one display frame, about 1/60 s of its time.
    constexpr int kFramesPerSecond = 60;
    int frame = 0;
    // The loop ends when the game's end clears mGameEndPending or when the time limit is used up.
    // Progress is reported on frame 0 and then every 60 frames.
    for (; frame < kEndInitialsMachineSeconds * kFramesPerSecond && mGameEndPending; ++frame) {
        Update();
        if (programEnds && frame % kFramesPerSecond == 0) ProgramEnd_Progress();
    }
    Audio_HoldStarts(0);
    if (mGameEndPending) {
        DebugLog(
            "Table %d: the machine still asks for initials after %d s of its time: its score is not entered",
            mTableId, kEndInitialsMachineSeconds);
        return -1;
    }
    // The time is the machine's own: 150 frames make 2.5 s, however quickly they were run.
    DebugLog("Table %d: the machine ended its entry after %.1f s of its time", mTableId,
             frame / double(kFramesPerSecond));
    return 1;
}

int CPBTable::ProcessHighScores() {
    using namespace pb_table_game;
    if (gGameMode == 5) return 0;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    PBHighScoreRecord* records = HighScores_Records();
    const int tableId = mTableId >= 0 && mTableId < kHighScoreTables ? mTableId : -1;
    if (tableId < 0 || !records) return 0;
    PBHighScoreRecord& saved = records[tableId];
    // The lowest saved entry is the mark to beat; a score equal to it does not qualify.
    const uint64_t limit = saved.entries[kHighScoreEntries - 1].score;
    // Taken before anything below changes the saved scores.
    if (gTableOnlineLink.snapshotPrevious) gTableOnlineLink.snapshotPrevious();

    Candidate candidates[kPBPlayers];
    int count = 0;
    uint64_t largest = 0;
    for (int i = 0; i < gNumPlayers && i < kPBPlayers; ++i) {
        uint64_t score;
        if (mEmulateHighScore) {
            // After an end from the menu the live scores may no longer be those of the game, so
            // the ones Update kept are used.
            const uint64_t machine =
                gGameEndedFromMenu ? GetSavedMachineScore(i) : EMUIO.PlayerScores[i].Value();
            players->mPlayers[i].score = machine;
            score = players->mPlayers[i].score;
        } else {
            score = GetPlayerScore(i);
        }
        if (score > limit) {
            candidates[count++] = {i, score};
            if (gTableAchievements.unlockHighScore) gTableAchievements.unlockHighScore(mTableId);
        }
        // Covers all players, also those below the mark, since the best score is kept apart from
        // the list.
        if (score > largest) largest = score;
    }

    const int32_t challenge = tableId < kChallengeValues ? gChallengeValues[tableId] : 0;
    uint64_t* best = HighScores_BestScores();
    if (challenge > 0 && !GoalsBlocked() && best) {
        // Scores are compared in whole units, capped at 1000. With a unit of 50,000,000, a best of
        // 120,000,000 is 2 and a new 160,000,000 is 3, so the flag is raised; 140,000,000 is also
        // 2 and raises nothing, though it is still saved as the best.
        const uint64_t unit = uint64_t(challenge);
        const uint64_t q1 = best[tableId] / unit < 1000 ? best[tableId] / unit : 1000;
        const uint64_t q2 = largest / unit < 1000 ? largest / unit : 1000;
        TableMenu_SetHallOfFameRaised(q1 < q2 ? 1 : 0);
        if (largest > best[tableId]) {
            best[tableId] = largest;
            gProgressChanged = 1;
            gSaveDirty = 1;
        }
    } else {
        TableMenu_SetHallOfFameRaised(0);
    }

    if (!mEmulateHighScore) {
        // Sorts from highest to lowest. Only a strictly higher score moves up, so equal scores
        // stay in player order.
        for (int i = 0; i + 1 < count; ++i)
            for (int j = 0; j + 1 < count - i; ++j)
                if (candidates[j + 1].score > candidates[j].score) {
                    const Candidate t = candidates[j];
                    candidates[j] = candidates[j + 1];
                    candidates[j + 1] = t;
                }
        int entered = 0;
        for (int k = 0; k < count; ++k) {
            bool dropped = false;
            // Scores are compared with the list as it was saved, and each one already entered
            // pushes the rest down a place. With 90, 80, 70, 60, 50 saved, 85 goes to place 1; 75
            // beats entry 2 and goes to 2 + 1 = 3. This holds only while saved.entries keeps its
            // old order through the loop.
            for (int j = 0; j < kHighScoreEntries; ++j) {
                if (entered + j >= kHighScoreEntries) {
                    dropped = true;
                    break;
                }
                if (candidates[k].score > saved.entries[j].score) {
                    TableMenu_InsertHighScore(candidates[k].player, j + entered, candidates[k].score);
                    ++entered;
                    break;
                }
            }
            // Later candidates are no higher, so once one falls off the end the others would too.
            if (dropped) break;
        }
        if (entered > 0) {
            TableMenu_SetNextState(kMenuEnterInitials);
            return count;
        }
    } else {
        // On tables that merge, the machine's list is read before the scores are stored.
        if (TableRules_MergesMachineHighScores(mTableId)) CPBSaveData::ReadMachineHighScoreTable();
        CPBSaveData::StoreMachineHighScores(mTableId);
    }
    if (count > 0) TableMenu_SetNextState(kMenuHighScores);
    return count;
}

int CPBTable::RestartGame() {
    gKickOffFlag = 0;
    gTilted = 0;
    gHudStatusFlag2 = 0;
    // The pause holds the machine while it is restarted and the old game is cleared away.
    gGamePaused = 1;
    mCameraHoldTimer = 0;
    mBallLaunched = 0;
    SelectDefaultCamera(11, 0);
    if (mEmulated) {
        Cabinet_ArmCoinPulses(0);
        RestartMachine(0);
    }
    // The quiet end returns before EndGame's own tournament stop, which is why the hook is called
    // again below. No new game is started here; that is left to StartNewGame.
    EndGame(1);
    if (gTableOnlineLink.tournamentStop) gTableOnlineLink.tournamentStop();
    Emu_ClearPausedSounds();
    return 1;
}
