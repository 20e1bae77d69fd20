// The table's frame: the update that steps the emulated machine and carries switches, lamps,
// flipper buttons and the camera between machine, playfield and player, and the render of the
// table's reflection view.

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "host/Window.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/CabinetSettings.h"
#include "platform/ControllerState.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/MeshModel.h"
#include "platform/ProgramEntry.h"
#include "platform/RenderQuality.h"
#include "platform/RendererApi.h"
#include "platform/SaveFiles.h"
#include "scene/CActor.h"
#include "scene/CActorManager.h"
#include "scene/HeadTrack.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"
#include "table/TableMachine.h"
#include "table/TableSound.h"

#include <cstring>

namespace pb_table_frame {

// Machine scores as they stood when the machine first asked for initials in a game. Update fills
// them once per game, and ProcessHighScores reads them through GetSavedMachineScore when the game
// was ended from the menu.
uint64_t gSavedMachineScores[4] = {};

// A millisecond timer counted down by the frame time, clamped at 0.
void CountDown(int32_t& timer) {
    // A timer at 0 stays there. With 10 ms left and a 16 ms frame the subtraction gives -6, which
    // the clamp turns into 0, so callers can test for exactly 0.
    if (timer <= 0) return;
    timer -= gFrameTimeMs;
    if (timer < 0) timer = 0;
}

// Roll-over counter rows of mScoreRollovers.
enum : int { kRoll10B = 0, kRoll1B = 1, kRoll100M = 2, kRoll10M = 3, kRoll1M = 4 };

// An index outside 0 to 3 becomes player 0, so the result can index the per-player score arrays.
int ClampPlayer(int player) {
    return player >= 0 && player < 4 ? player : 0;
}

// The view that applies to the current camera mode (step 3 of the update).
int PreferredView(CPBTable& t) {
    // Modes 3 and 4 ask for player 0's camera type and mode 5 for the current player's angle;
    // other modes use player 0's view. Update compares the result with the number of camera
    // variants.
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    if (t.mCameraMode == 3 || t.mCameraMode == 4) return players->GetCameraType(0);
    if (t.mCameraMode == 5) return players->GetCameraAngle(t.mCurrentPlayer);
    return players->GetCameraView(0);
}

// Changed lamp or switch bits of EMUIO to the cabinet library (only changed bytes are visited).
template <size_t N>
void ReportChanges(const uint8_t (&now)[N], uint8_t (&previous)[N], int32_t* unmap, int mapSize,
                   void (*event)(int32_t, int32_t, int32_t), int tableId) {
    // Without a callback the loop is skipped but the copy below still runs, so a callback
    // installed later hears only of changes from then on and not of a backlog.
    if (event) {
        for (size_t i = 0; i < N; ++i) {
            const uint8_t changed = static_cast<uint8_t>(now[i] ^ previous[i]);
            if (!changed) continue;
            for (int b = 0; b < 8; ++b) {
                if (!(changed & (1 << b))) continue;
                // Bit 3 of byte 2 gives n = 19. Without a table it is reported as number 20; with
                // one it is unmap[19], or 0 when n lies past the table's size.
                const int n = static_cast<int>(8 * i) + b;
                int number = n + 1;
                if (unmap) number = n < mapSize ? unmap[n] : 0;
                event(tableId, number, (now[i] >> b) & 1);
            }
        }
    }
    // The copy has to follow the loop, which needs the old bytes to find what changed.
    std::memcpy(previous, now, N);
}

} // namespace pb_table_frame

uint64_t GetSavedMachineScore(int player) {
    // A player who is not in the game reads as 0, and so does an index past the four saved slots.
    if (player < 0 || player >= gNumPlayers || player >= 4) return 0;
    return pb_table_frame::gSavedMachineScores[player];
}

CPBBallBase* GetTableBall(int index) {
    CPBTable* t = gCurrentTable;
    // The index must lie under both the table's ball count and the array size. The slot it names
    // may still hold null, so callers check the result either way.
    if (!t || index < 0 || index >= t->mBallCount || index >= kPBTableBalls) return nullptr;
    return t->mBalls[index];
}

// ---------------------------------------------------------------------------------------------
// The update
// ---------------------------------------------------------------------------------------------

int CPBTable::Update() {
    using namespace pb_table_frame;
    // The steps depend on their order: the player is read from the machine before it is stepped,
    // lamps and switches are reported after the step, and flippers are set before the objects and
    // balls move. A pause ends the frame after step 4, so the view and the display picture stay
    // current while the machine stands still.
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();

    // 1, 2.
    for (const char* name : {kPBEnvironmentObjectName, "GenericEnvironmentCeiling"}) {
        CPBTableObject* object = FindObject(name);
        if (object && object->GetActor()) object->SetVisible(0);
    }
    TableMenu_HideHudDisplay();

    // 3. The view that applies, and head tracking.
    if (PBCameraOptionRecord* first = CPBSaveData::FirstCamera()) {
        PBPlayerRecord& p0 = players->Record(0);
        if (p0.cameraView != first->cameraView) p0.cameraView = first->cameraView;
    }
    // The last variant of the current camera type is the one that takes the playfield camera: with
    // 4 variants, view 3. Its eight values are copied anew each frame, and gIgnoreUpdateCamera
    // stays set, which StartNewGame also tests to place the view camera. Without a game camera the
    // variant count is 0 and the other branch is taken.
    const int view = PreferredView(*this);
    const int views = mGameCamera ? mGameCamera->CountOfType(mGameCamera->CurrentCameraType()) : 0;
    if (views > 0 && view == views - 1) {
        for (int i = 0; i < 8; ++i) gHeadTrackCamera[i] = mPlayfieldCam[i];
        gHeadTrack.fixedCamera = 0;
        gHeadTrack.suppressed = 0;
        gIgnoreUpdateCamera = 1;
    } else {
        HeadTrack_SelectTableCamera(view);
        gIgnoreUpdateCamera = 0;
    }

    // 4. The playfield's display shows the heads-up display's picture.
    if (mDmdMaterial) {
        if (mDisplayType == kPBDisplayDot && mHudDmdDisplay)
            TableMenu_CopyDisplayToMaterial(mDmdMaterial, mHudDmdDisplay, kPBDisplayDot);
        else if (mDisplayType == kPBDisplayLcd && mHudLcdDisplay)
            TableMenu_CopyDisplayToMaterial(mDmdMaterial, mHudLcdDisplay, kPBDisplayLcd);
    }

    // 5.
    if (gGamePaused) return 0;

    // 6. The machine asks for initials.
    if (mEmulated) {
        // Only the change from not asking to asking opens the initials menu; mPrevInitialsEntry
        // keeps the following frames from opening it again.
        const int asking = EmuHW.MachineEnterInitials ? 1 : 0;
        if (asking && !mPrevInitialsEntry) {
            TableMenu_SetNextState(kMenuEnterInitials);
            if (TableRules_DisablesOnInitials(mTableId)) Disable();
            // StartNewGame clears this flag, so the scores are kept once per game, and a second
            // request for initials in the same game does not overwrite them. The game status is
            // read first, where the machine offers that, and the scores after it.
            if (!mMachineScoresSaved) {
                mMachineScoresSaved = 1;
                if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
                for (int i = 0; i < 4; ++i) gSavedMachineScores[i] = EMUIO.PlayerScores[i].Value();
            }
        }
        if (!asking) TableMenu_ClearInitialsTimer();
        mPrevInitialsEntry = asking;
        // The machine counts players from 1: its player 3 becomes index 2, while 0 or a number
        // above 4 falls back to index 0. Because this runs before the machine is stepped, a change
        // made by the step still differs from mCurrentPlayer when UpdateCurrentPlayer compares
        // them at the end of the frame.
        const int machinePlayer = int(EMUIO.CurrentPlayer) - 1;
        mCurrentPlayer = machinePlayer >= 0 && machinePlayer <= 3 ? machinePlayer : 0;
    }

    // 7. The watched score.
    CountDown(mScoreWatchDelay);
    // 0 stands for "no score to watch". StartNewGame sets the delay to 1000 ms, so scores left
    // from the last game are not taken for a roll-over while the machine clears them.
    const uint64_t watched = gGameStarted && mScoreWatchDelay == 0 ? players->GetScore(mCurrentPlayer) : 0;

    // 8. The tournament's time limit runs while a ball is in play.
    const TableOnlineLink& online = gTableOnlineLink;
    // The order of the tests matters: the timer hook is called only with a ball in play, so the
    // clock stands still otherwise. Time is up when that hook returns 0 and the end is also
    // requested.
    if (online.tournamentActive && online.tournamentActive() && online.tournamentTimed &&
        online.tournamentTimed() && CountBallsInPlay() > 0 && online.tournamentUpdateTimer &&
        !online.tournamentUpdateTimer() && online.tournamentEndRequested && online.tournamentEndRequested()) {
        // Setting the pause here does not leave the frame, but it keeps the nudge and the machine
        // step below from running.
        gGamePaused = 1;
        if (online.tournamentShowTimesUp) online.tournamentShowTimesUp(mTableId, GetPlayerScore(0));
    }

    // 9. Score displays that roll over.
    if (watched != 0 && mGameState != kPBGameNone) {
        // P is the score seen last and S the present one. A roll-over is a fall from near the top
        // of the range to near its bottom; a fall that does not pass both limits is not counted,
        // yet it still becomes the new previous score.
        const int c = ClampPlayer(mCurrentPlayer);
        const uint64_t P = mPrevScores[c], S = watched;
        int counter = -1;
        bool applies = true;
        if (mScoreRollsAt1B) {
            // From 995,000,000 to 3,000,000 adds one to the billion row, and GetPlayerScore later
            // adds 1,000,000,000 for it.
            if (P > S && P > 800000000ull && S < 200000000ull) counter = kRoll1B;
        } else if (mEmulated && EmuHW.ScoreBytes == 5) {
            // Machines with five score bytes roll at ten billion and those with four at a hundred
            // million, unless a table flag sets a smaller range. The chain picks one row at most
            // per frame.
            if (TableRules_NoTenBillionRollover(mTableId))
                applies = false;
            else if (P > S && P > 8000000000ull && S < 2000000000ull)
                counter = kRoll10B;
        } else if ((mEmulated && EmuHW.ScoreBytes == 4 && !mScoreRollsAt10M) || mScoreRollsAt100M) {
            if (P > S && P > 80000000ull && S < 20000000ull) counter = kRoll100M;
        } else if (mScoreRollsAt1M) {
            // A table with its own tracker gets the score handed over, and neither the counters
            // nor the previous score are touched here.
            if (TableRules_OwnScoreTracker(mTableId)) {
                if (gTableScoreTracker) gTableScoreTracker(S);
                applies = false;
            } else if (P > S && P > 600000ull && S < 400000ull) {
                // The limits leave a wider margin here, 60 and 40 per cent of the range instead of
                // 80 and 20, so a fall from 650,000 to 350,000 counts.
                counter = kRoll1M;
            }
        } else if (mScoreRollsAt10M) {
            if (P > S && P > 8000000ull && S < 2000000ull) counter = kRoll10M;
        } else {
            applies = false;
        }
        if (applies) {
            if (counter >= 0) ++mScoreRollovers[counter][c];
            mPrevScores[c] = S;
        }
    }

    // 10.
    if (mEmulated) {
        Cabinet_UpdateButtons();
        CountDown(mTroughEjectHoldoff);
        CountDown(mKnockerHoldoff);
    }

    // 11. The camera hold and the multiball camera's delay.
    PBPlayerRecord& current = players->Record(mCurrentPlayer);
    // When the hold ends, the player's own camera mode comes back and a pending multiball delay is
    // dropped, so that the block below does not switch again. Mode 3 is selected last and so wins
    // while a ball is launched.
    if (mCameraHoldTimer > 0) {
        CountDown(mCameraHoldTimer);
        if (mCameraHoldTimer == 0) {
            current.multiballCamera = 0;
            SelectDefaultCamera(players->GetCameraMode(mCurrentPlayer), 0);
            mMultiballCameraDelay = 0;
            TableMenu_UpdateCameraButton(0);
            if (current.multiballCamera != 1 && mBallLaunched) SelectDefaultCamera(3, 0);
        }
    }
    // The sign tells the direction: a positive delay counts down and then leaves the multiball
    // camera, a negative one counts up and then enters it. At 16 ms a frame, -500 reaches the
    // switch on the 32nd frame.
    if (mMultiballCameraDelay > 0) {
        mMultiballCameraDelay -= gFrameTimeMs;
        if (mMultiballCameraDelay <= 0) {
            mMultiballCameraDelay = 0;
            current.multiballCamera = 0;
            SelectDefaultCamera(players->GetCameraMode(mCurrentPlayer), 0);
            TableMenu_UpdateCameraButton(0);
        }
    } else if (mMultiballCameraDelay < 0) {
        mMultiballCameraDelay += gFrameTimeMs;
        if (mMultiballCameraDelay >= 0) {
            mMultiballCameraDelay = 0;
            current.multiballCamera = 1;
            // The saved option holds back only the change to mode 5; the player's record and the
            // button still show the multiball camera as on.
            if (!CPBSaveData::Image()->multiballCameraOff) SelectDefaultCamera(5, 0);
            TableMenu_UpdateCameraButton(1);
        }
    }

    // 12, 13.
    if (!gGamePaused && gNudgeAllowed) UpdateNudge();
    RunEmulatorFrame();

    // 14, 15. Changed lamps and switches to the cabinet hardware.
    ReportChanges(EMUIO.Lamps, mPrevLamps, EmuHW.LampUnmap, EMU_LAMPS, gCabinetLibrary.lampEvent, mTableId);
    ReportChanges(EMUIO.Switches, mPrevSwitches, EmuHW.SwitchUnmap, EMU_MATRIX_SWITCHES,
                  gCabinetLibrary.switchEvent, mTableId);

    // 16. A machine restart holds the table.
    if (UpdateMachineRestart()) {
        // During a restart the frame ends here: hot keys, flippers, objects and balls are left
        // alone, and the result follows gGameStarted only.
        if (TableMenu_GuiState() != 2) UpdateMultiballCamera();
        return gGameStarted ? 1 : 0;
    }

    // 17, 18.
    PostUpdate();
    if (mGameState != kPBGameNone && !gGamePaused && !gCoinDoorControls) {
        const PBSaveImage* save = CPBSaveData::Image();
        // An action counts as pressed from either its pad binding or its key binding.
        auto pressed = [save](int action) {
            return WasInputPressed(save->padBindings[action]) || WasInputPressed(save->keyBindings[action]);
        };
        const bool special = IsSpecialCameraMode(mCameraMode);
        if (pressed(kActionCameraLock) && mCameraMode != 3 && mCameraMode != 4 && !special) {
            players->ToggleCameraLock();
            TableMenu_UpdateCameraButton(players->Record(mCurrentPlayer).multiballCamera);
        }
        if (pressed(kActionCamera) && !special) {
            // The one button steps a different setting in each mode: the type in modes 3 and 4,
            // the angle in mode 5, the view elsewhere. The change reaches the camera in step 19,
            // which compares the setting with the variant in use.
            const int count = mGameCamera ? mGameCamera->CountOfType(mGameCamera->CurrentCameraType()) : 0;
            if (mCameraMode == 3 || mCameraMode == 4)
                players->NextCameraType();
            else if (mCameraMode == 5)
                players->NextCameraAngle(count);
            else
                players->NextCameraView(count);
            TableMenu_UpdateCameraButton(players->Record(mCurrentPlayer).multiballCamera);
        }
        if (pressed(kActionDisplay)) {
            // mDisplayMode is 1 while the player has the heads-up display hidden and 0 while it is
            // shown.
            if (TableMenu_HudDisplayVisible()) {
                mDisplayMode = 1;
                TableMenu_SetHudDisplayVisible(0);
            } else {
                mDisplayMode = 0;
                TableMenu_SetHudDisplayVisible(1);
            }
        }
    }

    // 19. The camera variant.
    if (mGameCamera) {
        // Modes 11 to 16 keep the variant they have. In other modes outside 3, 4 and 5 the camera
        // is first brought back to the player's chosen mode. The variant is selected only when it
        // differs, so an unchanged camera is not set again each frame.
        const int variant = mGameCamera->GetVariantIndex();
        int wanted = variant;
        if (mCameraMode == 5) {
            wanted = players->GetCameraAngle(mCurrentPlayer);
        } else if (mCameraMode == 3 || mCameraMode == 4) {
            wanted = players->GetCameraType(mCurrentPlayer);
        } else if (mCameraMode < 11 || mCameraMode > 16) {
            const int mode = players->GetCameraMode(mCurrentPlayer);
            if (mode != mCameraMode) SelectDefaultCamera(mode, 0);
            wanted = players->GetCameraView(mCurrentPlayer);
        }
        if (wanted != variant) mGameCamera->SelectVariant(wanted);
    }
    if (TableMenu_GuiState() != 2) UpdateMultiballCamera();

    // 20. The flipper buttons.
    const int menuState = TableMenu_CurrentState();
    if (!mFlippersBlocked && (menuState == kMenuInGame || menuState == kMenuEnterInitials)) {
        // A pulse counts as a held button. It is lowered after it is read, so a pulse of 3 holds
        // the flipper for three frames that reach this point.
        int leftHeld = IsLeftFlipperHeld(nullptr) || mLeftFlipPulse > 0 ? 1 : 0;
        int rightHeld = IsRightFlipperHeld(nullptr) || mRightFlipPulse > 0 ? 1 : 0;
        int leftBeyond = IsLeftFlipperBeyond(nullptr);
        int rightBeyond = IsRightFlipperBeyond(nullptr);
        if (mLeftFlipPulse > 0) --mLeftFlipPulse;
        if (mRightFlipPulse > 0) --mRightFlipPulse;
        if (mEmulated) {
            // During initials entry the buttons are cleared: on tables with the mouse rule only
            // the side whose mouse button is down, on others all four. This is left out while the
            // window is inactive and such input is ignored anyway.
            const bool ignoringInput = GameSettings.ignoreInputWhenInactive && !gWindowActive;
            if (menuState == kMenuEnterInitials && !ignoringInput) {
                if (TableRules_MouseClearsFlipperPair(mTableId)) {
                    if (gKeyDown[kVkLButton]) leftHeld = leftBeyond = 0;
                    if (gKeyDown[kVkRButton]) rightHeld = rightBeyond = 0;
                } else {
                    leftHeld = rightHeld = leftBeyond = rightBeyond = 0;
                }
            }
            // This call gets the button states before tilt and filter cut them; the filter then
            // works on a copy, because the branches below need both versions.
            SetFlipperButtons(leftHeld, rightHeld, leftBeyond, rightBeyond);
            int f[4] = {leftHeld, rightHeld, leftBeyond, rightBeyond};
            FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
            if (mTiltDropsFlippers && gTilted) {
                leftHeld = rightHeld = leftBeyond = rightBeyond = 0;
            } else if (mFlipOnlyOnSwitches) {
                // With the flag set, a flipper needs both the button and the filter's consent.
                // Without it the filter's answer replaces the button, so leftHeld = 0 with f[0] =
                // 1 raises the flipper in the last branch but not in this one.
                leftHeld &= f[0] ? 1 : 0;
                rightHeld &= f[1] ? 1 : 0;
                leftBeyond &= f[2] ? 1 : 0;
                rightBeyond &= f[3] ? 1 : 0;
            } else {
                leftHeld = f[0], rightHeld = f[1], leftBeyond = f[2], rightBeyond = f[3];
            }
        } else if (gTilted) {
            leftHeld = rightHeld = leftBeyond = rightBeyond = 0;
        }
        // Slots 0 to 3 take the four states in order; slots 4 to 7 take the two "beyond" states,
        // twice over.
        const int follows[kPBFlipperSlots] = {leftHeld,   rightHeld,   leftBeyond, rightBeyond,
                                              leftBeyond, rightBeyond, leftBeyond, rightBeyond};
        const bool twoSets = TableRules_TwoFlipperSets(mTableId);
        for (int i = 0; i < kPBFlipperSlots; ++i) {
            // A disabled slot gets no call at all and keeps its last state. On a table with two
            // sets the resting set is still called, with state 0, so that it drops when the sets
            // change.
            if (!mFlippers[i] || mFlipperDisabled[i]) continue;
            int state = follows[i] ? 1 : 0;
            if (twoSets && (mSecondFlipperSet ? i < 4 : i >= 4)) state = 0;
            mFlippers[i]->OnSolenoid(state, -1);
        }
        // The user switches follow the extra buttons.
        const PBSaveImage* save = CPBSaveData::Image();
        // The sign selects the kind of switch: 5 is switch 5, -5 is dedicated switch 5, and 0
        // means the table has none on that side.
        const int32_t userSwitches[2] = {mUserSwitchLeft, mUserSwitchRight};
        const int actions[2] = {kActionExtraLeft, kActionExtraRight};
        for (int k = 0; k < 2; ++k) {
            const int n = userSwitches[k];
            if (n == 0) continue;
            const int held =
                IsInputHeld(save->padBindings[actions[k]]) || IsInputHeld(save->keyBindings[actions[k]]) ? 1
                                                                                                         : 0;
            if (n < 0)
                SetDedicatedSwitch(-n, held);
            else
                SetSwitch(n, held);
        }
        // The hold sound rises while a flipper stands fully raised.
        if (mFlipperHoldVoice) {
            // The voice is neither started nor stopped here. Only its volume changes, to the
            // effects volume while some flipper is fully up and to 0 otherwise.
            bool raised = false;
            for (CPBFlipperBase* flipper : mFlippers)
                if (flipper && flipper->mRaiseFraction >= 1.0f) raised = true;
            const float volume = raised ? float(TableSound_EffectsVolume()) * 0.01f : 0.0f;
            for (int c = 0; c < 2; ++c) mFlipperHoldVoice->mChannelVolumes[c] = volume;
            Audio_SetVoiceVolume(mFlipperHoldVoice, int(volume * 100.0f));
        }
    }

    // 21, 22.
    UpdateObjects();

    // 23. Players the machine still adds.
    if (mAddPlayersActive > 0 && gCabinetPresses.pressesLeft <= 0) {
        // Adding players is over once the counts have agreed on more than 60 frames, or as soon as
        // the machine plays for somebody else, such as player 2 while mCurrentPlayer is 0. Frames
        // without agreement do not reset the counter.
        const int inGame = EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0;
        if (inGame == gNumPlayers) ++mAddPlayersFrames;
        const int machinePlayer = EMUIO.CurrentPlayer;
        if (mAddPlayersFrames > 60 || (machinePlayer != 0 && machinePlayer != mCurrentPlayer + 1)) {
            mAddPlayersActive = 0;
            mAddPlayersFrames = 0;
        }
    }

    // 24, 25.
    UpdateEnvironmentCapture();
    // On an emulated table the turn follows the machine only while a ball is in play; in other
    // states the frame reports 0.
    if (gGameStarted && (!mEmulated || mGameState == kPBGameBallInPlay)) {
        UpdateCurrentPlayer();
        return 1;
    }
    return 0;
}

// Objects move before the balls, so the balls meet this frame's objects. Null slots are skipped.
int CPBTable::UpdateObjects() {
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (mObjects[i]) mObjects[i]->Update();
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i]) mBalls[i]->FrameUpdate();
    return 1;
}

// One call steps the machine once, which RunMachineThroughInitials relies on to measure time.
// Scripts and the table's own follow-up also run on tables without a machine.
int CPBTable::RunEmulatorFrame() {
    if (gGamePaused) return 0;
    if (mEmulated && EmuHW.Step) {
        EmuHW.Step();
        TableMachine_Stepped(gGameStarted != 0);
    }
    mScripts.Update();
    AfterEmulatorFrame();
    return 1;
}

// The pulse goes to the current table and is a number of frames, which Update counts down. A new
// pulse replaces what is left of the old one.
void CPBTable::PulseLeftFlipper() {
    if (gCurrentTable) gCurrentTable->mLeftFlipPulse = TableRules_FlipPulseFrames(gCurrentTable->mTableId);
}

void CPBTable::PulseRightFlipper() {
    if (gCurrentTable) gCurrentTable->mRightFlipPulse = TableRules_FlipPulseFrames(gCurrentTable->mTableId);
}

// ---------------------------------------------------------------------------------------------
// Render and debug overlay
// ---------------------------------------------------------------------------------------------

namespace pb_table_frame {

// The point is a row vector and the translation sits in row 3: with no rotation and a translation
// of (10, 0, 0), the point (1, 2, 3) becomes (11, 2, 3). There is no division by w, so the matrix
// has to be affine.
CVector3 TransformPoint(const CVector3& v, const CMatrix4& m) {
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + m(3, 0),
            v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + m(3, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + m(3, 2)};
}

} // namespace pb_table_frame

void CPBTable::StoreTableEyePosition() {
    float eye[3] = {};
    LumenorRenderer::Instance()->GetEyePosition(eye);
    mEyePosTable = pb_table_frame::TransformPoint({eye[0], eye[1], eye[2]}, mTableMatrix);
}

int CPBTable::Render() {
    // The eye position is stored before the early returns below, so it is fresh even on frames
    // that draw no reflection.
    StoreTableEyePosition();
    CMatrix4 identity;
    Matrix4Identity(&identity);
    SetWorldMatrix(&identity);
    if (mEnvCaptured != 1 || !LumenorRenderer::Instance()->IsDeviceReady()) return 1;
    if (mEnvTargetIndex < 0 || mEnvTargetIndex >= GetCaptureTargetCount()) return 1;
    // At low detail the map drawn when the table loaded stands for the rest of the game.
    if (!gRenderQuality.envMapEveryFrame) return 1;
    InitGlobalOnce();
    Renderer_SetEnvCapture(1);
    // The target's face and the projection carry the same index, 5, and have to be changed
    // together.
    SelectRenderTarget(mEnvTargetIndex, 5);
    Renderer_SetViewport512();
    Renderer_ClearDepth();
    Renderer_SetProjectionMatrix(mCaptureProjections[5].m);
    if (TableRules_DrawsAllActorsInReflection(mTableId)) {
        CActorManager::GetInstance()->RenderActors();
    } else {
        for (int i = 0; i < mEnvRenderList.count && i < kPBDrawListSize; ++i)
            if (mEnvRenderList.actors[i]) mEnvRenderList.actors[i]->Render();
    }
    if (BitmapHeader* bitmap = GetCaptureTargetBitmap(mEnvTargetIndex))
        Renderer_GenerateMips(bitmap->textureHandle);
    // Everything from Renderer_SetEnvCapture(1) to the matching 0 below belongs together; a return
    // placed between them would leave later drawing in the capture state.
    SetRenderTargets(-1, -1, 0);
    Renderer_ClearDepth();
    Renderer_SetEnvCapture(0);
    return 1;
}

int CPBTable::DebugDraw() {
    DebugDrawSelectedLight();
    if (gTestSwitchDisplay)
        for (CPBTableObject* object : mObjects)
            if (object) object->DebugDraw();
    if (gTestShowBallInfo) {
        Font_SetStyle(gDebugTextStyle);
        // The text starts 425 pixels from the right edge, at x = 1495 on a 1920 wide screen. Each
        // slot has its own row, ball 2 at y = 90, so an empty slot leaves a gap.
        const int x = int(Input_ScreenWidth()) - 425;
        for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
            CPBBallBase* ball = mBalls[i];
            if (!ball) continue;
            const CVector3 p = ball->GetPosition();
            Font_Printf(x, 50 + 20 * i, "%s vis=%d  %0.0f,%0.0f,%0.0f", ball->GetClassName(),
                        ball->IsVisible(), double(p.x), double(p.y), double(p.z));
        }
    }
    return 1;
}
