#pragma once

#include "engine/IFiniteStateMachine.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHeldRepeat.h"
#include "menus/MenuIds.h"
#include "table/TableLoadReason.h"

#include <cstdint>

struct BitmapHeader;
class GUIControlBase;
class GUIHeadsUpDisplay;
class GUIUserInterface;

// The front end as one state machine whose state is the current menu id (MenuIds.h). Anything in
// the program requests a menu with SetNextState; once per frame Update carries out at most one
// change: it closes or keeps the current screen, keeps a history of up to 15 menus for the way
// back, loads the next menu's resources, prepares it (loading a table, closing the other menus),
// opens its screen from its UI file and runs its set-up routine. The manager also owns the menu
// sounds, the in-game heads-up display and the panning background behind the table-select menus.
//
// There is one manager, made on first use by Instance; main thread only.
class CMenuManager : public IFiniteStateMachine {
public:
    static constexpr int kHistorySize = 15;
    static constexpr RSID kDefaultMainMenuMusic = 8401;
    static constexpr RSID kDefaultInstructionMusic = 8402;
    static constexpr RSID kDefaultPlayTableSound = 8407;
    static constexpr RSID kMenuBackgroundRsid = 8608;
    static constexpr RSID kCommonSoundsFirst = 8400, kCommonSoundsLast = 8408;

    static CMenuManager* Instance();
    // Destroys the instance (at exit, and between tests); the next Instance makes a new one.
    static void Shutdown();

    CMenuManager();
    ~CMenuManager() override;
    CMenuManager(const CMenuManager&) = delete;
    CMenuManager& operator=(const CMenuManager&) = delete;

    const char* GetClassName() const override { return "CMenuManager"; }
    int GetClassId() const override { return 52; }

    // ---- The state machine ----
    int Update() override;
    // 1 when the change was made or waits for the play-table sound, 0 when refused.
    int ChangeState() override;
    int SwitchMenu();
    // Requests the previous menu of the history; the change happens at the next Update.
    void BackToPrevMenu();
    int CloseAllMenus();
    int DrawCreditsAndFade();
    // The panning background behind the menus, drawn before the GUI while no table is loaded.
    int RenderBackground();
    // See IGameLayers::MenusFrameWouldRepeat: only the screens over the drifting background (the
    // credits, a change of menu, its transition and the sound before a table's start draw every
    // frame), and at least every kLongestQuietUs; while the idle frames are over their share of a
    // core (`driftOverShare`), the drift asks for none and the longest wait is kLongestShareWaitUs.
    bool FrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare = false);
    static constexpr int64_t kLongestQuietUs = 200000;
    static constexpr int64_t kLongestShareWaitUs = 1000000;

    // ---- Menu sounds ----
    int PlayMusic(int slot);
    int SetMusicTable(int tableId);
    int ReleaseMusic(int clear);
    // The effect voice's end: the play-table sound finished.
    static int OnPlayTableSoundDone(int32_t argument);

    // ---- Tables ----
    int LoadSelectedTable();
    int CreateTable();
    int UnloadTable();
    int ReturnToMenus();
    int StartTableDirectly();

    // ---- Screens ----
    int OpenMenu(int id, int rebuilding, int restoring);
    int PrepareMenu(int id, int rebuilding);
    int OpenScreen(RSID rsid);
    int SetupMenuScreen(int id, int rebuilding, int restoring);
    int LoadMenuResources(int next);
    int UnloadMenuResources(int menu);
    int RebuildScreens();

    // ---- Set-up routines of the manager's own screens ----
    int SetupTableLogo();
    // The logo of the table being played; none on a page reached from the main menu.
    int SetupPlayedTableLogo();
    int SetupOptionsList();
    int SetupTitleScreen();
    // The title's picture for the current language, landscape (1) or portrait (0).
    static RSID TitlePicture(int landscape);
    int SetupFlyer(GUIControlBase* graphic);
    int SetupTableHistory();
    int SetupPlayerTurn();
    // The final scores; previous is the menu the screen was opened from.
    int SetupScoreList(int previous);
    int SetupTableRender();
    int SetupTableBackground();
    int SetupMenuBackground(GUIControlBase* graphic);
    int SetupTournamentSortButtons();
    int SetupMissionScreen(int rebuilding);
    int SetupComingSoon();
    int SetupPostScore();
    int SetupCoins();
    int SetupMainMenu(int restoring);
    int SetupTableSelect();
    int SetupTableOfMonth();
    int MainMenu_UpdateLoginButton();
    int LoadDLCVersion();
    int AddDLCTableIcons(GUIControlBase* scroll);

    // ---- Heads-up display ----
    int BuildHUD();
    int LoadHUDButtons(GUIHeadsUpDisplay* hud);
    int SetHUDButtonsVisible(int visible);
    int ShowHUDButtons();
    int HideHUDButtons();
    int LayoutHUDButtons();
    // The controller-highlight mode follows the player's hands once per frame: keys and pad
    // buttons select (1), the pointer moving or pressed points (0). While a table is played, a
    // change shows the heads-up buttons anew for the new mode.
    void FollowInputDevice();
    int IsHUDDisplayVisible();
    int HideHUDDisplay();
    int ShowHUDDisplay();

    // ---- List navigation and selection (named callbacks) ----
    void RegisterMenuCallbacks();
    void ListUpPress();
    void ListDownPress();
    void ListUp();
    void ListDown();
    void SelectButton();
    void SelectButtonEx();
    int LoadMenuCommonSounds();

    // ---- State ----
    // (current, previous and next menu are the state machine's mCurrentState, mPreviousState and
    // mNextState)
    // The held list buttons' repeat on the leaderboards, at the keys' pace.
    GUIHeldRepeat mListUpRepeat{int32_t(kHostRepeatMs)};
    GUIHeldRepeat mListDownRepeat{int32_t(kHostRepeatMs)};
    GUIUserInterface* mPreviousUI = nullptr;
    GUIUserInterface* mCurrentUI = nullptr;
    GUIHeadsUpDisplay* mHUD = nullptr;
    int32_t mHistoryRequest = 0;
    int32_t mGoingBack = 0;
    int32_t mDisplayNoticeRequest = 0;
    // Why the chosen table did not load (empty: nothing to tell), shown over mLoadFailureMenu once
    // it is open.
    char mLoadFailure[kTableReasonMax] = {};
    int32_t mLoadFailureMenu = 0;
    int32_t mHistoryCount = 0;
    int32_t mHistory[kHistorySize];
    // By menu: the button the keys' focus stood on when the player last went on from that menu
    // (ButtonIdentity), where it stands again when the way back leads there.
    static constexpr int kFocusNameSize = 64;
    char mFocusLeft[kMenuTypeCount][kFocusNameSize] = {};
    // A menu the next change goes back to though it opens it afresh (the front end's menu a
    // screen closes to, the table select a failed load returns to): its focus is put back too.
    int32_t mComingBackTo = MENU_TYPE_NONE;
    int32_t mKeyCaptureActive = 0;
    int32_t mKeyCaptureTimeout = 0;
    uint8_t mComingSoonKind = 3;
    int32_t mBackgroundActive = 0;
    GUIGraphic mBackground;
    RSID mBackgroundPicture = 0;
    int32_t mTransitionActive = 0;
    float mTransitionProgress = 0.0f;
    float mTransitionSpeed = 1.0f;
    BitmapHeader* mTransitionBitmap = nullptr;
    uint8_t mTransitionKind = 0;
    RSID mMainMenuMusic = 0;
    RSID mInstructionMusic = 0;
    RSID mPlayTableSound = 0;
    int32_t mMusicTable = 0;
    RSID mPlayingMusic = 0;
    GUIControlBase* mMagnetButtonA = nullptr;
    GUIControlBase* mMagnetButtonB = nullptr;

    // Front-end values that other screens read and write.
    int32_t mFrontEndMode = kFrontEndMainMenu;
    int32_t mDirectStart = 0;          // the logo screen's direct start of a table
    int32_t mReturningToMainMenu = 0;  // going back to the main menu restores the default sounds
    int32_t mPopTwo = 0;               // going back pops the name entry with the player turn
    int32_t mPlayEntryGuard = 0;       // ms during which play may not start
    int32_t mPlayTableSoundPhase = 0;  // the play-table sound plays before the table menu opens
    RSID mPlayTableSoundWaited = 0;    // the play-table sound started for that wait (0: none)
    int32_t mQuitting = 0;             // the program is ending: screens keep their packages
    // The newest history entry; -1 when the history is empty.
    int32_t LastHistoryEntry() const { return mHistoryCount > 0 ? mHistory[mHistoryCount - 1] : -1; }

private:
    // The default sound set, restored in place (release with clearing, then 8401, 8402, 8407).
    void RestoreDefaultSoundSet();
    void UpdateTransition();
    void FinishTransition();
    void ClearHistory();
    // The screens that are no longer on the GUI manager's stack (a pop or a removal of every UI
    // deleted them) are forgotten.
    void ForgetRemovedUIs();
    // The graphic "gblogo" of the current UI is hidden on every screen.
    void HideGlobalLogo();
    // Keeps where the keys' focus stands on the menu's screen on show, and puts it back there.
    void RememberFocus(int menu);
    void RestoreFocus(int menu);
};

// The play-table sound's end, written by the sound system (possibly from another thread) and
// read once per frame.
extern volatile int32_t gPlayTableSoundFinished;

// 1 while buttons are selected with the pad or keys (the menus then re-highlight the selection);
// the keyboard is taken to be in the player's hands until the pointer is used.
extern int32_t gControllerHighlightMode;
// The heads-up display's overlay flag: table pictures over the HUD are drawn only while it is 1.
// It is the front end's in-play HUD flag that the table modules read.
extern int32_t& gHudOverlayFlag;
// The special button position of the control settings (0.0 to 1.0).
extern float gSpecialButtonPosition;

// The ease of a menu transition: from + (to - from) x f(progress) by the ease kind.
float TransitionEase(float from, float to, float progress, int kind);
