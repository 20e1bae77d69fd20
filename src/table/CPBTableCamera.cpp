// The table's side of the play camera: the camera type the table asks for, the multiball camera
// while several balls are in play, the camera waiting behind a special camera, and the camera
// sets of the extra screens.

#include "platform/Direct3DBase.h"
#include "platform/FrameTiming.h"
#include "scene/SceneCamera.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"

#include <cstring>

namespace pb_table_camera {

// The ball the camera followed last (one game-wide value).
int32_t gTrackedBall = -1;

// Reads the save image on every call, so a changed setting counts from the next call on.
bool MultiballCameraOff() {
    return CPBSaveData::Image()->multiballCameraOff != 0;
}

} // namespace pb_table_camera

// Both ends count: 12 and 16 are special, 11 and 17 are not. While such a mode runs, a switch to
// the default camera is put off instead of made.
bool CPBTable::IsSpecialCameraMode(int type) {
    return type >= 12 && type <= 16;
}

// Both arguments are ignored; the camera asked for is 9, whatever the caller passes. Returns 0 if
// there is no game camera or it refuses the type, yet mCameraMode is 9 by then.
int CPBTable::SelectDefaultCamera(int, int) {
    if (IsSpecialCameraMode(mCameraMode)) {
        // The special camera keeps running; the next SetCameraMode call picks this value up.
        mPendingCameraMode = 9;
        return 1;
    }
    if (mCameraMode == 9) return 1;
    mCameraMode = 9;
    const int answer = mGameCamera ? mGameCamera->SetCameraType(9) : 0;
    if (answer)
        TableMenu_UpdateCameraButton(CPBPlayerInfo::Instance()->Record(mCurrentPlayer).multiballCamera);
    return answer;
}

// The sign tells what is being waited for: below zero the switch to multiball, above zero the way
// back to one ball. Zero means no wait.
int CPBTable::SetMultiballCameraDelay(int negative) {
    mMultiballCameraDelay = negative ? -mMultiballCameraDelayLength : mMultiballCameraDelayLength;
    return 1;
}

int CPBTable::SetCameraMode(int mode) {
    // A waiting mode beats the requested one, once. With 9 waiting, SetCameraMode(3) selects 9 and
    // clears the wait; the 3 is dropped. Even a request of -1 releases it.
    if (mPendingCameraMode != -1) {
        mode = mPendingCameraMode;
        mPendingCameraMode = -1;
    }
    if (mode == -1 || mode == mCameraMode) return 1;
    mCameraMode = mode;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    // With the multiball camera switched off, a request for 5 falls back to the player's own mode
    // and view.
    if (mode == 5 && pb_table_camera::MultiballCameraOff()) {
        mCameraMode = players->GetCameraMode(mCurrentPlayer);
        if (mGameCamera) {
            mGameCamera->SetCameraType(mCameraMode);
            mGameCamera->SelectVariant(players->GetCameraView(mCurrentPlayer));
        }
    } else if (mGameCamera) {
        mGameCamera->SetCameraType(mode);
    }
    return 1;
}

int CPBTable::GetTrackedBall() {
    return TrackedBallAmong(mBallCount, &pb_table_camera::gTrackedBall);
}

// Returns a ball index, -1 for several balls in play, or -2 when there is nothing to decide on. A
// forced ball wins and leaves the remembered value alone.
int CPBTable::TrackedBallAmong(int balls, int32_t* tracked) {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    int inPlay = 0, last = -1, resting = 0;
    for (int i = 0; i < balls && i < kPBTableBalls; ++i) {
        if (!mBalls[i]) continue;
        const int state = mBalls[i]->mState;
        if (state == kPBBallInPlay) {
            ++inPlay;
            last = i;
        } else if (state == kPBBallTrapping || state == kPBBallCaptive) {
            ++resting;
        }
    }
    if (inPlay == 1) return *tracked = last;
    if (inPlay >= 2) return *tracked = -1;
    // With no ball in play but two or more resting, the last answer is repeated: if ball 2 was
    // followed before, it stays 2.
    return resting >= 2 ? *tracked : -2;
}

int CPBTable::IsMultiballCameraActive() {
    return CPBPlayerInfo::Instance()->Record(mCurrentPlayer).multiballCamera == 1 ? 1 : 0;
}

int CPBTable::CanResetCamera() {
    return CountActiveBalls() == 0 && !IsMultiballCameraActive() && mCameraHoldTimer == 0 ? 1 : 0;
}

// Moves the player's multiball flag to match the tracked ball, then applies the camera. A tracked
// value of -2 matches neither branch, so flag and delay stay as they are.
void CPBTable::UpdateMultiballCamera() {
    if (gIgnoreUpdateCamera) return;
    if (mGameState != kPBGameNone) {
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        PBPlayerRecord& player = players->Record(mCurrentPlayer);
        const int tracked = GetTrackedBall();
        if (tracked == -1) {
            // Several balls are back before the return to one ball was made, so that wait is
            // cancelled.
            if (player.multiballCamera == 1 && mMultiballCameraDelay > 0) mMultiballCameraDelay = 0;
            const int type = mGameCamera ? mGameCamera->CurrentCameraType() : 0;
            if (type != 5 && !IsSpecialCameraMode(type) && mGameState == kPBGameBallInPlay &&
                player.multiballCamera == 0) {
                if (mMultiballCameraDelay != 0 && CountBallsInPlay() > 1) {
                    // A positive delay belongs to the opposite switch and is restarted as a
                    // negative one; a negative one is left to run.
                    if (mMultiballCameraDelay >= 0) SetMultiballCameraDelay(1);
                } else {
                    // The flag is set even if the multiball camera is off; only the camera change
                    // is skipped.
                    player.multiballCamera = 1;
                    if (!pb_table_camera::MultiballCameraOff()) SelectDefaultCamera(5, 0);
                    mMultiballCameraDelay = 0;
                    TableMenu_UpdateCameraButton(1);
                }
            }
        } else if (tracked >= 0) {
            if (player.multiballCamera == 1) {
                if (mMultiballCameraDelay != 0) {
                    if (mMultiballCameraDelay <= 0) SetMultiballCameraDelay(0);
                } else {
                    player.multiballCamera = 0;
                    SelectDefaultCamera(players->GetCameraMode(mCurrentPlayer), 0);
                    TableMenu_UpdateCameraButton(0);
                }
            } else if (mMultiballCameraDelay < 0) {
                // Down to one ball before the multiball switch was made, so the wait for it is
                // dropped.
                mMultiballCameraDelay = 0;
            }
        }
    } else if (TableMenu_GuiState() == 2) {
        return;
    }
    if (mGameCamera) mGameCamera->ApplyToView(nullptr);
}

int CPBTable::SelectCameraSet() {
    const float* set = gMultiScreen ? mBackglassCam2 : mBackglassCam;
    // The size comes from the destination, so both sets must be at least as large as gViewCamera.
    std::memcpy(&gViewCamera, set, sizeof gViewCamera);
    return 1;
}

// Sizes are written even when the result is false; either pointer may be null.
bool CPBTable::GetOrthoCamera(float* width, float* height) {
    if (width) *width = mOrthoCamera[0];
    if (height) *height = mOrthoCamera[1];
    if (TableMenu_CurrentState() == 21) return false;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    int setting;
    if (mCameraMode == 3 || mCameraMode == 4)
        setting = players->GetCameraType(0);
    else if (mCameraMode == 5)
        setting = players->GetCameraAngle(mCurrentPlayer);
    else
        setting = players->GetCameraView(0);
    const int type = mGameCamera ? mGameCamera->CurrentCameraType() : 0;
    const int count = mGameCamera ? mGameCamera->CountOfType(type) : 0;
    // True from the last variant on: with 4 variants, setting 3 gives true and 2 gives false.
    // Without a game camera the count is 0, so any setting from -1 up gives true.
    return setting >= count - 1;
}
