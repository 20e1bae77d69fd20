#include "menus/CMenuManager.h"
#include "menus/MenuTableLoading.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/PauseMenu.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/MenuTableAccess.h"
#include "menus/ScreenRestTrace.h"
#include "menus/TableCatalogue.h"
#include "platform/FrameTiming.h"
#include "platform/PlayerNotices.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/FrontEndValues.h"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

volatile int32_t gPlayTableSoundFinished = 0;
int32_t gControllerHighlightMode = 1;
int32_t& gHudOverlayFlag = gFrontEndValues.inPlayHud;
float gSpecialButtonPosition = 0.0f;

namespace menu_manager {

alignas(CMenuManager) unsigned char gStorage[sizeof(CMenuManager)];
bool gConstructed = false;

// The continue action of the display-change notice.
void BackToPrevMenuAction(void* object) {
    if (object) static_cast<CMenuManager*>(object)->BackToPrevMenu();
}

bool IsCreditsMenu(int menu) {
    return menu == MENU_TYPE_CREDITS ||
           (menu >= MENU_TYPE_CREDITS_TABLE_1 && menu <= MENU_TYPE_CREDITS_TABLE_5);
}

bool OnStack(GUIUserInterface* ui) {
    if (!ui) return false;
    GUIManager* gui = GUIManager::Instance();
    for (int i = 0; i < gui->mUICount; ++i)
        if (gui->mUIStack[i] == ui) return true;
    return false;
}

} // namespace menu_manager

// ---------------------------------------------------------------------------------------------
// Instance
// ---------------------------------------------------------------------------------------------

CMenuManager* CMenuManager::Instance() {
    using namespace menu_manager;
    if (!gConstructed) {
        // Fields no constructor sets start at zero, as on the engine's heaps.
        std::memset(gStorage, 0, sizeof gStorage);
        new (gStorage) CMenuManager();
        gConstructed = true;
    }
    return std::launder(reinterpret_cast<CMenuManager*>(gStorage));
}

void CMenuManager::Shutdown() {
    using namespace menu_manager;
    if (!gConstructed) return;
    std::launder(reinterpret_cast<CMenuManager*>(gStorage))->~CMenuManager();
    gConstructed = false;
    gFailedLoadTableId = 0; // a failure is told only by the menus it happened in
}

CMenuManager::CMenuManager() {
    mCurrentState = MENU_TYPE_NONE;
    mPreviousState = MENU_TYPE_NONE;
    mNextState = MENU_TYPE_NONE;
    for (int32_t& h : mHistory) h = -1;
}

CMenuManager::~CMenuManager() {
    CResourceManager::Instance()->UnloadResourceRange(kCommonSoundsFirst, kCommonSoundsLast);
}

// ---------------------------------------------------------------------------------------------
// State machine
// ---------------------------------------------------------------------------------------------

int CMenuManager::Update() {
    ScreenRestTrace_FrameShown();
    // The screens over a table's playfield set their text off from it (not the heads-up display
    // of play).
    GUITextLabel::sBackingOverScene =
        gCurrentTable && mCurrentState != MENU_TYPE_PLAY_TABLE ? GUITextLabel::kBackingHalo : 0;
    // 1. The key capture of the custom key bindings.
    if (mKeyCaptureActive) {
        if (KeyBinding_PollCapture() == 1) mKeyCaptureActive = 0;
        if (mKeyCaptureTimeout > 0) {
            mKeyCaptureTimeout -= gFrameTimeMs;
            if (mKeyCaptureTimeout < 1) {
                mKeyCaptureTimeout = 0;
                KeyBinding_SetRowHighlight(0);
                mKeyCaptureActive = 0;
            }
        }
    }
    // While the capture runs the keys and buttons are its own: the screens take only the pointer,
    // from the next step's input on (the key bound never also moves the focus or presses a button).
    GUIManager::Instance()->mButtonMask = mKeyCaptureActive ? uint32_t(BUTTON_RSTICK) : 0xFFFFu;
    FollowInputDevice();
    // The test mode, open over the screen on show, holds the menus where they are: a change asked
    // for meanwhile (a screen that goes on by itself) waits until it closes.
    const bool held = GUIManager::Instance()->TestModeOpen();
    // 2. At most one requested change.
    if (mCurrentState != mNextState && !held) {
        mPreviousState = mCurrentState;
        ChangeState();
    }
    // 3. The history of a table played for the first time.
    if (mHistoryRequest && !held) {
        SetNextState(MENU_TYPE_TABLE_HISTORY);
        Save_SetHistorySeen(gCurrentTableId);
        mHistoryRequest = 0;
        if (mCurrentState != mNextState) {
            mPreviousState = mCurrentState;
            ChangeState();
        }
    }
    // 4. The notice that display changes need a restart.
    if (mDisplayNoticeRequest) {
        const char* text = GetStringArray(35, 8);
        GenericOverlay_SetMessage("", text ? text : "", 0, 3);
        GenericOverlay_SetContinueAction(this, menu_manager::BackToPrevMenuAction);
        SetNextState(MENU_TYPE_GENERIC_OVERLAY);
        mDisplayNoticeRequest = 0;
    }
    // What the player must know about the save files (set aside, restored, not written): on the
    // main menu once it is on show, in the same overlay, one at a time, each with Continue back
    // to the menu.
    if (mCurrentState == MENU_TYPE_MAIN_MENU && mNextState == mCurrentState && !mTransitionActive &&
        PlayerNotice_Waiting()) {
        std::string text;
        PlayerNotice_Take(&text);
        DebugLog("Notice shown: %s", text.c_str());
        GenericOverlay_SetMessage("", text.c_str(), 0, 3);
        GenericOverlay_SetContinueAction(this, menu_manager::BackToPrevMenuAction);
        SetNextState(MENU_TYPE_GENERIC_OVERLAY);
    }
    // 4b. Why the table the player chose did not load, over the table select it returned to.
    if (mLoadFailure[0] && mCurrentState == mNextState && mCurrentState == mLoadFailureMenu) {
        GenericOverlay_SetMessage("", mLoadFailure, 0, 3);
        GenericOverlay_SetContinueAction(this, menu_manager::BackToPrevMenuAction);
        SetNextState(MENU_TYPE_GENERIC_OVERLAY);
        mLoadFailure[0] = '\0';
    }
    // 5. The current menu's own work.
    const int menu = mCurrentState;
    if (menu == MENU_TYPE_INSTRUCTIONS) {
        InstructionMenu_Update();
    } else if (menu == MENU_TYPE_LEADERBOARDS || menu == MENU_TYPE_LEADERBOARDS_ALT) {
        MenuPlatform().leaderboardsUpdate();
    } else if (menu_manager::IsCreditsMenu(menu)) {
        Credits_Update();
    } else if (menu == MENU_TYPE_ENTER_NAME && gCurrentTable &&
               Table_TakesInitialsOnOwnDisplay(gCurrentTable)) {
        if (GUIControlBase* entry = GUIManager::Instance()->FindControl(11, ""))
            entry->SetActiveAndVisible(EmuHW.MachineEnterInitials ? 1 : 0);
    }
    // The resume countdown waits while the test mode holds the play: it goes on once it closes.
    if (menu == MENU_TYPE_PLAY_TABLE && !held) PauseMenu_StepResume(gFrameTimeMs);
    // 6. The guard against starting play at once.
    if (mPlayEntryGuard > 0) {
        mPlayEntryGuard -= gFrameTimeMs;
        if (mPlayEntryGuard < 0) mPlayEntryGuard = 0;
    }
    // 7, 8.
    if (mTransitionActive) UpdateTransition();
    if (mBackgroundActive && !gCurrentTable) mBackground.Update();
    return 1;
}

int CMenuManager::ChangeState() {
    if (mHistoryCount >= kHistorySize) return 0;
    if (mCurrentState == MENU_TYPE_NONE && mDirectStart) {
        CPBTable::InitGlobalOnce();
        StartTableDirectly();
        return 1;
    }
    const int before = mCurrentState;
    const int result = SwitchMenu();
    // The menu on show, for whoever watches the console (the end-to-end tests follow the player).
    if (mCurrentState != before) MenuConsolePrintf("Menu: %d\n", int(mCurrentState));
    return result;
}

int CMenuManager::SwitchMenu() {
    const MenuPlatformHooks& platform = MenuPlatform();
    GUIManager* gui = GUIManager::Instance();
    const int from = mCurrentState;
    const int to = mNextState;

    // 1.
    if (to == MENU_TYPE_PLAY_TABLE && mPlayEntryGuard > 0) return 0;
    // The way on from a screen: the way back to it finds the focus where the player left it (the
    // screen may be made anew meanwhile, as the main menu is under the options).
    // A change to the menu the player came from (the way back, or a way on that leads there, as a
    // high-score list's Continue to its table menu) comes back to it.
    const bool back = from != to && (mGoingBack != 0 || to == LastHistoryEntry() || to == mComingBackTo);
    mComingBackTo = MENU_TYPE_NONE;
    // (Once: while the table's sound plays this runs again with the screen already let go.)
    if (!back && from != to && !mPlayTableSoundPhase) RememberFocus(from);
    // 2.
    if (from == MENU_TYPE_ENTER_NAME) CResourceManager::Instance()->UnloadGroup("EnterNameMenuResources");
    const bool fromSelection = from == MENU_TYPE_MAIN_MENU_SCROLL || from == MENU_TYPE_MAIN_MENU ||
                               from == MENU_TYPE_TABLE_SELECT || from == MENU_TYPE_TOURNAMENT_TABLE_SELECT ||
                               from == MENU_TYPE_TABLE_OVERLAY;
    if (to == MENU_TYPE_TABLE_MENU && fromSelection) {
        if (!mPlayTableSoundPhase) {
            // The finished flag is cleared before the sound starts, so that an end reported at
            // once is not lost; a sound that cannot play counts as finished.
            gPlayTableSoundFinished = 0;
            const bool own =
                mPlayTableSound != 0 && mPlayTableSound == GetTableSoundSet(gCurrentTableId).playTableSound;
            const RSID sound = own ? mPlayTableSound : kDefaultPlayTableSound;
            const int started = platform.playEffectVoice(sound, 1, OnPlayTableSoundDone);
            if (!started) gPlayTableSoundFinished = 1;
            mPlayTableSoundWaited = started ? sound : 0;
            mPlayTableSoundPhase = 1;
            if (mCurrentUI) mCurrentUI->SetActive(0);
            return 1;
        }
        // The wait lasts while the effect voice still plays the sound, as the mixer has it: the
        // end's notice alone could be lost (every sound stopped meanwhile, another sound put on
        // the voice), and then the box waited for ever taking no input.
        if (!gPlayTableSoundFinished && mPlayTableSoundWaited != 0 &&
            platform.effectVoiceSound() == mPlayTableSoundWaited)
            return 1;
        mPlayTableSoundPhase = 0;
        mPlayTableSoundWaited = 0;
        gPlayTableSoundFinished = 0;
        Save_SetLastPlayedTable(gCurrentTableId);
        CloseAllMenus();
        CResourceManager::Instance()->UnloadGroup("MainMenuResources");
        CResourceManager::Instance()->UnloadGroup("MainMenuDLCResources");
    }

    // 3.
    mPreviousUI = mCurrentUI;
    mTransitionBitmap = platform.transitionBitmap();

    // 4. Closing the current screen.
    if ((mGoingBack || from < MENU_TYPE_MAIN_MENU_SCROLL) && from != MENU_TYPE_LOGIN) {
        auto popAndShow = [gui] {
            gui->PopUI();
            if (GUIUserInterface* top = gui->GetTopUI()) top->SetVisible(1);
        };
        if (mPopTwo) popAndShow();
        popAndShow();
        ForgetRemovedUIs();
        if (from > MENU_TYPE_NONE) UnloadMenuResources(from);
        if (mReturningToMainMenu) {
            mReturningToMainMenu = 0;
            if (mMusicTable != -1) RestoreDefaultSoundSet();
            PlayMusic(1);
        }
        if (mGoingBack) {
            if (mHistoryCount > 0) mHistory[--mHistoryCount] = -1;
            mCurrentUI = gui->GetTopUI();
            if (mPopTwo && mHistoryCount > 0) mHistory[--mHistoryCount] = -1;
            mPopTwo = 0;
            if (mCurrentUI) {
                mCurrentUI->SetActive(1);
                mCurrentUI->Activate();
            }
            mCurrentState = to;
            mGoingBack = 0;
            // Back on the main menu, the front end is the main menu's again, as when it opens: a
            // screen it opens next and closes by the way to the menus (the account screen) comes
            // back to it, not to the table grid left before.
            if (to == MENU_TYPE_MAIN_MENU) mFrontEndMode = kFrontEndMainMenu;
            if (gControllerHighlightMode &&
                (to == MENU_TYPE_HELP_AND_OPTIONS || to == MENU_TYPE_OPTIONS || to == MENU_TYPE_PAUSE ||
                 to == MENU_TYPE_EXTRAS || to == MENU_TYPE_TABLE_SUB_MENU) &&
                mCurrentUI) {
                if (auto* list =
                        dynamic_cast<GUILeftRightScroll*>(mCurrentUI->FindControlByName("ButtonList"))) {
                    list->SelectNext();
                    list->SelectPrevious();
                }
            }
            // Its update first (a grid sorts anew as it comes back), then the focus where the player
            // left it, on the screen as it is drawn.
            if (mCurrentUI) gui->UpdateBeforeDrawing(mCurrentUI);
            RestoreFocus(to);
            return 1;
        }
    }

    // 5, 6. Opening the next menu.
    LoadMenuResources(to);
    int result;
    if (to == MENU_TYPE_MAIN_MENU && mHistoryCount == 0) {
        gui->RemoveAllUIs();
        mCurrentUI = mPreviousUI = nullptr;
        mHUD = nullptr;
        OpenMenu(MENU_TYPE_MAIN_MENU, 0, 0);
        result = 0;
    } else {
        result = OpenMenu(to, 0, 0);
    }
    // The screen left stays on show while the next one comes in (and under it), but takes no keys:
    // a key pressed during the change (seconds on a slow machine) acted on the screen left, Enter
    // on the table grid choosing the main menu's button again. The way back makes it active again.
    if (mPreviousUI && mPreviousUI != mCurrentUI && menu_manager::OnStack(mPreviousUI))
        mPreviousUI->SetActive(0);
    // 7. The menu left is remembered for the way back. A preparation may itself have changed
    // the menu (it returns to the main menu first): the menu left is the current one now.
    const int left = mCurrentState;
    if (left != MENU_TYPE_NONE && result != 0) {
        if (!mGoingBack) {
            if (mHistoryCount < kHistorySize) mHistory[mHistoryCount++] = left;
        } else {
            mGoingBack = 0;
        }
    }
    // 8.
    mCurrentState = to;
    // The table grid opened is drawn as its first update makes it (its tiles sorted into their
    // categories, the facts and the highlight on one table), not as it was built: drawn first, it
    // showed its tiles unsorted for as long as that update took on a cold start. (Other screens
    // take their first update in the pass as before: a screen whose set-up finds its focus in it,
    // as the challenges', would find another.)
    if (to == MENU_TYPE_TABLE_SELECT && mCurrentUI && mCurrentUI != mPreviousUI) gui->UpdateBeforeDrawing(mCurrentUI);
    // A way back that made the screen anew (a screen that closes as it is left, a menu that opens
    // afresh) finds the focus where the player left it too.
    if (back) RestoreFocus(to);
    return 1;
}

void CMenuManager::BackToPrevMenu() {
    mPopTwo = 0;
    int n = 1;
    const int current = mCurrentState;
    if (current == MENU_TYPE_PLAYER_TURN && LastHistoryEntry() == MENU_TYPE_ENTER_NAME) {
        n = 2;
        mPopTwo = 1;
    }
    if (mHistoryCount < n) {
        mPopTwo = 0;
        return;
    }
    mGoingBack = 1;
    SetNextState(mHistory[mHistoryCount - n]);

    const MenuPlatformHooks& platform = MenuPlatform();
    if (current == MENU_TYPE_INSTRUCTIONS ||
        (current >= MENU_TYPE_COIN_DOOR_1 && current <= MENU_TYPE_COIN_DOOR_4) ||
        current == MENU_TYPE_TABLE_VIEW) {
        PlayMusic(0);
        if (gCurrentTable) platform.activatePlayCamera(gCurrentTable);
    } else if (current == MENU_TYPE_PLAYER_TURN) {
        if (gCurrentTable) gCurrentTable->SetSoundActive(1);
        gGamePaused = 0;
    } else if (current != MENU_TYPE_LEADERBOARDS && LastHistoryEntry() == MENU_TYPE_HEAD_TO_HEAD) {
        if (current != MENU_TYPE_GENERIC_OVERLAY) platform.headToHeadReset();
        platform.headToHeadPlayerCount();
    }
    if (LastHistoryEntry() == MENU_TYPE_MAIN_MENU_SCROLL &&
        GUIManager::Instance()->FindControlByName("PBConsoleMainMenu"))
        ConsoleMainMenu_Refresh();
    if (LastHistoryEntry() == MENU_TYPE_MAIN_MENU && !mReturningToMainMenu) {
        RestoreDefaultSoundSet();
        PlayMusic(1);
    }
    if (current == MENU_TYPE_HELP_AND_OPTIONS) SetHUDButtonsVisible(0);
    if (LastHistoryEntry() == MENU_TYPE_PLAY_TABLE && current == MENU_TYPE_PAUSE) SetHUDButtonsVisible(1);
}

int CMenuManager::CloseAllMenus() {
    GUIManager::Instance()->RemoveAllUIs();
    ClearHistory();
    mHUD = nullptr;
    mCurrentUI = nullptr;
    mPreviousUI = nullptr;
    return 1;
}

void CMenuManager::RememberFocus(int menu) {
    if (menu < 0 || menu >= kMenuTypeCount || !mCurrentUI) return;
    const std::string identity = ButtonIdentity(mCurrentUI, FocusedButton(mCurrentUI));
    std::snprintf(mFocusLeft[menu], kFocusNameSize, "%s", identity.c_str());
}

void CMenuManager::RestoreFocus(int menu) {
    if (menu < 0 || menu >= kMenuTypeCount || !mCurrentUI || !mFocusLeft[menu][0]) return;
    FocusOnButton(ButtonByIdentity(mCurrentUI, mFocusLeft[menu]));
}

void CMenuManager::ForgetRemovedUIs() {
    if (!menu_manager::OnStack(mCurrentUI)) mCurrentUI = nullptr;
    if (!menu_manager::OnStack(mPreviousUI)) mPreviousUI = nullptr;
    if (mHUD && !menu_manager::OnStack(mHUD)) mHUD = nullptr;
}

void CMenuManager::ClearHistory() {
    for (int32_t& h : mHistory) h = -1;
    mHistoryCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Transitions and drawing
// ---------------------------------------------------------------------------------------------

float TransitionEase(float from, float to, float progress, int kind) {
    constexpr float kPi = 3.14159265358979f;
    float f;
    switch (kind) {
    case 12:
        f = std::sin(progress * kPi / 2.0f);
        break;
    case 13:
        f = (std::cos((1.0f - progress) * kPi) + 1.0f) / 2.0f;
        break;
    case 14:
        f = std::cos(progress * 10.0f) * (1.0f - progress);
        break;
    default:
        f = progress;
        break;
    }
    return from + (to - from) * f;
}

void CMenuManager::UpdateTransition() {
    mTransitionProgress += mTransitionSpeed * (float(gFrameTimeMs) / 1000.0f);
    if (mTransitionProgress > 1.0f) {
        mTransitionProgress = 1.0f;
        mTransitionSpeed = -mTransitionSpeed;
    } else if (mTransitionProgress < 0.0f) {
        FinishTransition();
        mTransitionProgress = 0.0f;
    }
}

void CMenuManager::FinishTransition() {
    ForgetRemovedUIs();
    if (mTransitionKind >= 7 && mTransitionKind <= 10 && mPreviousUI) mPreviousUI->SetVisible(0);
    mTransitionActive = 0;
    mTransitionKind = 0;
}

int CMenuManager::DrawCreditsAndFade() {
    if (menu_manager::IsCreditsMenu(mCurrentState) && Credits_IsRunning()) Credits_Draw();
    if (mTransitionActive && mTransitionKind == 2)
        MenuPlatform().fadeWhite(mTransitionBitmap, mTransitionProgress);
    return 1;
}

bool CMenuManager::FrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare) {
    if (gCurrentTable || !mBackgroundActive || !mCurrentUI || mNextState != mCurrentState ||
        mTransitionActive || mPlayTableSoundPhase || menu_manager::IsCreditsMenu(mCurrentState))
        return false;
    return ScreenRestTrace_FrameWouldRepeat(nowUs, mBackground.PanMoveAt(nowUs),
                                            driftOverShare ? FLT_MAX : panTolerance,
                                            driftOverShare ? kLongestShareWaitUs : kLongestQuietUs);
}

int CMenuManager::RenderBackground() {
    if (mBackgroundActive && !gCurrentTable) mBackground.Render();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Menu sounds
// ---------------------------------------------------------------------------------------------

int CMenuManager::OnPlayTableSoundDone(int32_t) {
    gPlayTableSoundFinished = 1;
    return 1;
}

int CMenuManager::PlayMusic(int slot) {
    if (slot >= 5) return 0;
    if (slot < 0) return 1;
    const MenuPlatformHooks& platform = MenuPlatform();
    if (slot == 2) {
        if (mPlayTableSound != 0) {
            gPlayTableSoundFinished = 0;
            platform.playEffectVoice(mPlayTableSound, 1, OnPlayTableSoundDone);
        }
        return 1;
    }
    const RSID rsid = (slot == 0 || slot == 3) ? mMainMenuMusic : mInstructionMusic;
    if (rsid == 0) return 1;
    const bool stream = slot >= 3;
    const int playing = stream ? platform.isMusicPlaying() : platform.isAmbientPlaying();
    if (rsid == mPlayingMusic && playing) return 1;
    const int started = stream ? platform.playMusic(rsid) : platform.playAmbient(rsid, -1, nullptr);
    if (started) mPlayingMusic = rsid;
    return 1;
}

int CMenuManager::SetMusicTable(int tableId) {
    if (tableId == mMusicTable) return 1;
    ReleaseMusic(1);
    mMusicTable = tableId;
    CResourceManager* rm = CResourceManager::Instance();
    auto load = [rm](RSID rsid, const char* group) -> RSID {
        return rsid != 0 && rm->LoadResource(rsid, group) ? rsid : 0;
    };
    if (tableId == -1) {
        mMainMenuMusic = load(kDefaultMainMenuMusic, "Main Menu Music");
        mInstructionMusic = load(kDefaultInstructionMusic, "Instruction Menu Music");
        mPlayTableSound = kDefaultPlayTableSound;
    } else {
        const TableSoundSet set = GetTableSoundSet(tableId);
        mMainMenuMusic = load(set.mainMenuMusic, "Main Menu Music");
        mInstructionMusic = load(set.instructionMusic, "Instruction Menu Music");
        mPlayTableSound = load(set.playTableSound, "Play Table Sound");
    }
    const TableSoundSet fallback = GetTableSoundSet(kFallbackSoundTable);
    if (mMainMenuMusic == 0) mMainMenuMusic = load(fallback.mainMenuMusic, "Main Menu Music");
    if (mInstructionMusic == 0) mInstructionMusic = load(fallback.instructionMusic, "Instruction Menu Music");
    if (mPlayTableSound == 0) mPlayTableSound = load(fallback.playTableSound, "Play Table Sound");
    return 1;
}

int CMenuManager::ReleaseMusic(int clear) {
    MenuPlatform().stopAllSounds();
    CResourceManager* rm = CResourceManager::Instance();
    if (mMainMenuMusic != 0) rm->UnloadResource(mMainMenuMusic);
    if (mInstructionMusic != 0) rm->UnloadResource(mInstructionMusic);
    if (mPlayTableSound != 0 && mPlayTableSound != kDefaultPlayTableSound)
        rm->UnloadResource(mPlayTableSound);
    if (clear) mMainMenuMusic = mInstructionMusic = mPlayTableSound = 0;
    mMusicTable = 0;
    mPlayingMusic = 0;
    return 1;
}

void CMenuManager::RestoreDefaultSoundSet() {
    ReleaseMusic(1);
    mMusicTable = -1;
    CResourceManager* rm = CResourceManager::Instance();
    mMainMenuMusic = rm->LoadResource(kDefaultMainMenuMusic, "Main Menu Music") ? kDefaultMainMenuMusic : 0;
    mInstructionMusic =
        rm->LoadResource(kDefaultInstructionMusic, "Instruction Menu Music") ? kDefaultInstructionMusic : 0;
    mPlayTableSound = kDefaultPlayTableSound;
}
