// Opening a menu: its resources, its preparation, its screen from the UI file of its resource,
// and the set-up routine of that screen.

#include "engine/CResourceManager.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIManager.h"
#include "gui/GUISplashScreen.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/CoinDoor.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/MenuTableAccess.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUIComponentScreen.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace menu_screen_opening {

constexpr RSID kEnterNameOwnDisplayRsid = 8075;
constexpr int kPlayButtonShiftReference = 1920;

int Landscape() {
    return GuiPlatform::ScreenIsLandscape() ? 1 : 0;
}

GUIControlBase* FindIn(GUIUserInterface* ui, int type, const char* name) {
    return ui ? ui->FindControl(type, name) : nullptr;
}

void Hide(GUIControlBase* control) {
    if (control) control->SetActiveAndVisible(0);
}

// The screen object of a resource: the title's splash screen, the special screens' classes, a
// component screen for every other resource.
GUIUserInterface* CreateScreen(RSID rsid) {
    // Title and video screens have two resource numbers in a row, and both must give the same
    // class. A number missing here would quietly fall through to the component screen at the end.
    if (rsid == kTitleScreenRsid || rsid == kTitleScreenRsid + 1) return new GUISplashScreen();
    if (rsid >= kCoinDoorFirstRsid && rsid <= kCoinDoorLastRsid) return CreateCoinDoorScreen();
    if (rsid == kVideosScreenRsid || rsid == kVideosScreenRsid + 1) return CreateMainVideosScreen();
    if (rsid == kVideosSubARsid || rsid == kVideosSubARsid + 1) return CreateMainVideosSub1(0);
    if (rsid == kVideosSubBRsid || rsid == kVideosSubBRsid + 1) return CreateMainVideosSub1(1);
    return new GUIComponentScreen();
}

// Null or a screen of another class fails the cast and counts as no overlay, so OpenScreen hides
// what lies beneath it unless that is the heads-up display.
bool IsOverlayScreen(GUIUserInterface* ui) {
    auto* screen = dynamic_cast<GUIComponentScreen*>(ui);
    return screen && screen->mIsOverlay;
}

} // namespace menu_screen_opening

// Preparation comes first because it may close menus, load the table or build the heads-up display
// on which the new screen is then pushed. An answer of 0 does not prove that nothing opened: a
// fresh PLAY_TABLE starts the game and still answers 0, and so do some set-up cases.
int CMenuManager::OpenMenu(int id, int rebuilding, int restoring) {
    using namespace menu_screen_opening;
    const int answer = id >= 0 ? 1 : 0;
    const int landscape = Landscape();
    if (!PrepareMenu(id, rebuilding)) return 0;

    // Playing has no menu screen of its own, just the heads-up display. A fresh start closes the
    // menus and begins a new game before the display is built; a rebuild must leave the running
    // game alone, so it builds the display and lays out its buttons again.
    if (id == MENU_TYPE_PLAY_TABLE) {
        if (!rebuilding) {
            CloseAllMenus();
            if (gCurrentTable) gCurrentTable->StartNewGame(1);
            BuildHUD();
            ShowHUDButtons();
            if (gCurrentTableId == 19) HideHUDDisplay();
            return 0;
        }
        BuildHUD();
        LayoutHUDButtons();
        ShowHUDButtons();
        return 1;
    }
    // This route returns before SetupMenuScreen, so the steps there, such as the table logo, do
    // not run for it. In game mode 5 without a current challenge table (-1) the ordinary name
    // screen is used even for such a table.
    if (id == MENU_TYPE_ENTER_NAME && gCurrentTable && Table_TakesInitialsOnOwnDisplay(gCurrentTable) &&
        !(gGameMode == 5 && Challenge_CurrentTableId() == -1)) {
        if (!OpenScreen(landscape ? kEnterNameOwnDisplayRsid : kEnterNameOwnDisplayRsid + 1)) return 0;
        EnterName_Setup(mCurrentUI, rebuilding);
        return answer;
    }
    // An id that is no menu opens no screen, yet its preparation has run by now; the answer is 1
    // for an id from 0 up and 0 for a negative one.
    if (!IsMenuId(id)) return answer;
    if (!OpenScreen(MenuScreenRsid(id, landscape))) return 0;
    // The answer is held back until the columns are closed up. That step reads mCurrentUI afresh,
    // because a failed leaderboard or chapter set-up has popped the new screen and put the one
    // beneath in its place.
    const int setUp = SetupMenuScreen(id, rebuilding, restoring);
    // The buttons the set-up left out (a table without a legal notice, the manual no table has)
    // leave no hole in their columns.
    CloseUpMenuColumns(mCurrentUI);
    return setUp;
}

// Builds the screen completely before it goes on the stack. After a successful push the stack
// holds it; after a failed one it is deleted here, and mCurrentUI goes back to the old top so that
// it does not point to freed memory.
int CMenuManager::OpenScreen(RSID rsid) {
    GUIManager* gui = GUIManager::Instance();
    // Read before the push, since afterwards the top would be the new screen and the old one could
    // not be switched off or brought back.
    GUIUserInterface* top = gui->GetTopUI();
    const bool topIsHud = top && top == mHUD;
    GUIUserInterface* screen = menu_screen_opening::CreateScreen(rsid);
    mCurrentUI = screen;
    if (!screen) return 0;
    screen->BuildFromSpecification("", rsid);
    // The screen beneath stays visible when it is the heads-up display or when the new screen is
    // an overlay. Visible or not, it is made inactive below, so that it does not act on input
    // meant for the new screen.
    const int hidePrevious = !(topIsHud || menu_screen_opening::IsOverlayScreen(screen));
    if (!gui->PushUIHidingPrevious(screen, hidePrevious)) {
        // The stack is full: the screen is not kept anywhere.
        delete screen;
        mCurrentUI = top;
        if (top) top->SetVisible(1);
        return 0;
    }
    if (top) top->SetActive(0);
    MenuConsolePrintf("ScreenRSID: %d\n", int(rsid));
    return 1;
}

// Does the work that must be finished before the screen exists, and answers 0 to cancel the
// opening. Most rebuild paths skip loading and mode changes, because RebuildScreens runs the
// history through here again while a game may be in progress.
int CMenuManager::PrepareMenu(int id, int rebuilding) {
    switch (id) {
    case MENU_TYPE_CHALLENGE_TABLE: {
        CloseAllMenus();
        if (rebuilding) {
            BuildHUD();
            return 1;
        }
        const int challengeTable = Challenge_CurrentTableId();
        // A challenge table that is loaded already is kept. Otherwise its id must be a catalogue
        // id, tested before the global changes, so a refusal leaves the id and the loaded table as
        // they were.
        if (!(gCurrentTable && gCurrentTableId == challengeTable)) {
            if (!IsCatalogueId(challengeTable)) return 0;
            // The global holds the new id while the old table is unloaded, so code run by
            // UnloadTable cannot learn the old id from it.
            gCurrentTableId = challengeTable;
            UnloadTable();
            LoadSelectedTable();
        }
        CloseAllMenus();
        // The answer of LoadSelectedTable is not looked at above; this test is what catches a
        // table that failed to load.
        if (!gCurrentTable) return 0;
        gCurrentTable->SyncDisplayMode();
        const TableSoundSet set = GetTableSoundSet(gCurrentTableId);
        mMainMenuMusic = set.mainMenuMusic;
        mPlayTableSound = set.playTableSound;
        PlayMusic(0);
        BuildHUD();
        return 1;
    }
    case MENU_TYPE_OPTIONS:
    case MENU_TYPE_GAMEPLAY_MENU:
    case MENU_TYPE_TABLE_SELECT:
        // A table select that is being rebuilt is in the history or current already, so the state
        // change is left out and just the front-end mode is set again.
        if (!(id == MENU_TYPE_TABLE_SELECT && rebuilding)) {
            // The menu opens afresh on top of the main menu.
            MainMenu_GoBack();
            ChangeState();
            SetNextState(id);
        }
        if (id == MENU_TYPE_TABLE_SELECT) mFrontEndMode = kFrontEndTableSelect;
        return 1;
    case MENU_TYPE_HEAD_TO_HEAD:
        // Leaves before the reset, so rebuilding the screens neither selects table 12 again nor
        // resets the head-to-head state.
        if (rebuilding) return 1;
        gCurrentTableId = 12;
        MainMenu_GoBack();
        MenuPlatform().headToHeadReset();
        ChangeState();
        SetNextState(MENU_TYPE_HEAD_TO_HEAD);
        return 1;
    // Four ways in, tested in this order: a rebuild and a way back just restore the heads-up
    // display; without a table the selected one is loaded and mPlayEntryGuard becomes 0; with a
    // table in memory nothing is loaded and the guard becomes 1000.
    case MENU_TYPE_TABLE_MENU:
        CloseAllMenus();
        if (rebuilding) {
            BuildHUD();
            return 1;
        }
        if (mGoingBack) {
            if (gCurrentTable) BuildHUD();
            return 1;
        }
        if (!gCurrentTable) {
            // Game mode and head-tracking camera are put back to their starting values before the
            // load, so the new table does not begin with those of the last game.
            gGameMode = 1;
            for (float& v : gHeadTrackCamera) v = 0.0f;
            MenuPlatform().renderThirdScreen(1);
            // A table that cannot be loaded gets no table menu: the main menu follows.
            if (!LoadSelectedTable()) return 0;
            if (gCurrentTable) gCurrentTable->SyncDisplayMode();
            mPlayEntryGuard = 0;
            return 1;
        }
        mPlayEntryGuard = 1000;
        BuildHUD();
        return 1;
    case MENU_TYPE_ENTER_NAME:
        // Names are entered for the table just played; without one OpenMenu stops here and answers
        // 0.
        return gCurrentTable ? 1 : 0;
    case MENU_TYPE_MAIN_MENU:
        mFrontEndMode = kFrontEndMainMenu;
        return 1;
    case MENU_TYPE_TOURNAMENT_TABLE_SELECT:
        if (!rebuilding) {
            CloseAllMenus();
            mFrontEndMode = kFrontEndTournaments;
        }
        return 1;
    case MENU_TYPE_TOURNAMENT_LIST:
        // On a rebuild the menus stay open, the callbacks are not registered a second time and the
        // front-end mode keeps its value.
        if (!rebuilding) {
            CloseAllMenus();
            MenuPlatform().registerTournamentListCallbacks();
            mFrontEndMode = kFrontEndTournaments;
        }
        return 1;
    default:
        return 1;
    }
}

void CMenuManager::HideGlobalLogo() {
    if (mCurrentUI)
        if (GUIControlBase* logo = mCurrentUI->FindControlByName("gblogo")) logo->SetActiveAndVisible(0);
}

// Fills the freshly pushed screen. An answer of 0 has two meanings: the set-up failed and the
// screen was popped again, or the screen is up but wants the other treatment from the caller, as
// for MAIN_MENU_SCROLL, CHALLENGE_TABLE and a main menu reached from the table menu. An id without
// a case needs no set-up and answers 1.
int CMenuManager::SetupMenuScreen(int id, int rebuilding, int restoring) {
    using namespace menu_screen_opening;
    // Taken once. The cases that pop the screen replace mCurrentUI but not this pointer, so they
    // return at once and must not use it afterwards.
    GUIUserInterface* ui = mCurrentUI;
    // The menu this one comes from: the current menu (the change is not finished yet), or when
    // rebuilding the last history entry.
    const int previous = rebuilding ? LastHistoryEntry() : mCurrentState;
    // Comes before the set-up routines, so one that wants the logo can still turn it on; run after
    // them it would undo that.
    HideGlobalLogo();
    if (id == MENU_TYPE_MAIN_MENU) MenuPlatform().updateLoginButtonText();

    switch (id) {
    case MENU_TYPE_MISSION:
        SetupMissionScreen(rebuilding);
        return 1;
    case MENU_TYPE_LOGIN:
        MenuPlatform().loginSetup(ui);
        return 1;
    case MENU_TYPE_TITLE:
        SetupTitleScreen();
        return 1;
    case MENU_TYPE_MAIN_MENU_SCROLL:
        MainMenu_Setup(ui);
        // This screen sets the transition fields itself, starting from progress 0, and then
        // answers 0.
        mTransitionActive = 1;
        mTransitionKind = 0;
        mTransitionProgress = 0.0f;
        mTransitionSpeed = 1.0f;
        return 0;
    case MENU_TYPE_COMING_SOON:
        SetupComingSoon();
        return 1;
    case MENU_TYPE_CHALLENGE_LOAD:
        ChallengeMenu_Setup(ui);
        return 1;
    case MENU_TYPE_CHALLENGE_START:
        ChallengeHS_Setup(ui);
        return 1;
    case MENU_TYPE_CHALLENGE_TABLE:
        ChallengeTarget_Setup(ui);
        SetupTableLogo();
        return 0;
    case MENU_TYPE_CHALLENGE_RESULT:
        ChallengeScore_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_OPTIONS:
        SetupOptionsList();
        return 1;
    case MENU_TYPE_LEADERBOARDS:
    case MENU_TYPE_LEADERBOARDS_ALT:
        // The screen is on the stack already when the set-up fails, so it has to be popped.
        // mCurrentState still names the menu the player came from, and making it the next state as
        // well cancels the change.
        if (!MenuPlatform().leaderboardsSetup(ui, rebuilding)) {
            GUIManager::Instance()->PopUIAndShowPrevious();
            mCurrentUI = GUIManager::Instance()->GetTopUI();
            SetNextState(mCurrentState);
            return 0;
        }
        return 1;
    case MENU_TYPE_SCREEN_13:
    case MENU_TYPE_SETTINGS:
    case MENU_TYPE_CAMERA_SETTINGS:
        ControlsMenu_Setup(ui);
        if (id != MENU_TYPE_SCREEN_13) SetupPlayedTableLogo();
        return 1;
    case MENU_TYPE_CREDITS:
        Credits_Setup(ui);
        return 1;
    case MENU_TYPE_KEY_BINDINGS:
        if (ui) {
            SetupPlayedTableLogo();
            KeyNames_Build();
            // Rows count from 1 to 20 inclusive. The key names are built before the rows are
            // refreshed.
            for (int row = 1; row <= 20; ++row) KeyBinding_RefreshRow(row);
        }
        return 1;
    case MENU_TYPE_QUIT_CONFIRM:
        // The question opens on the answer that keeps playing: Enter, Enter from the pause menu
        // does not end the game.
        FocusOnButton(FindIn(ui, kGUIButton, "ExitConfirmNoButton"));
        SetupPlayedTableLogo();
        return 1;
    case MENU_TYPE_SCREEN_16:
    case MENU_TYPE_FINAL_SCORE_NOTICE_A:
    case MENU_TYPE_FINAL_SCORE_NOTICE_B:
    case MENU_TYPE_FACEBOOK_PREVIEW:
    case MENU_TYPE_TABLE_HELP:
    case MENU_TYPE_CUSTOM_CONTROLS:
        // The question throws the player's bindings away: it opens on the answer that keeps them.
        FocusOnButton(FindIn(ui, kGUIButton, "CancelButton"));
        SetupPlayedTableLogo();
        return 1;
    case MENU_TYPE_CONTROLS:
    case MENU_TYPE_SCREEN_107:
    case MENU_TYPE_SCREEN_113:
        SetupPlayedTableLogo();
        return 1;
    case MENU_TYPE_LEGAL_NOTICE:
        // The notice in the message overlay's screen: the table's legal text and the way back.
        SetupPlayedTableLogo();
        GenericOverlay_Setup(ui);
        return 1;
    case MENU_TYPE_GAME_SETUP:
        GameSetup_Setup(ui);
        SetupTableLogo();
        // Opening the game set-up is what marks a table as last played. This changes the progress
        // block in memory and raises gSaveDirty; nothing is written to storage here.
        Save_SetLastPlayedTable(gCurrentTableId);
        return 1;
    case MENU_TYPE_TABLE_MENU: {
        if (GUIControlBase* play = GUIManager::Instance()->FindControl(kGUIButton, "PauseMenuButton_Play_PB"))
            play->SetVisible(1);
        SetupTableLogo();
        TableMenu_Setup(ui);
        GUIControlBase* a = FindIn(ui, kGUIButton, "PauseMenuButton_PlayASSAULT");
        GUIControlBase* b = FindIn(ui, kGUIButton, "PauseMenuButton_PlaySUPER");
        GUIControlBase* play = FindIn(ui, kGUIButton, "TableMenuPlayBtn");
        // Moves the play button left to make room for the extra button, in landscape only. The
        // shift starts from the button's present position, so a second call would move it twice;
        // the branches below make at most one call for each opening.
        auto shiftPlay = [play, landscape = Landscape()] {
            if (!play || !landscape) return;
            uint16_t width = 0, height = 0;
            GuiPlatform::ScreenSize(&width, &height);
            // Integer arithmetic, cut off: 100 at a width of 1920, 66 at 1280 (128000 / 1920).
            play->SetX(play->mLeft - float(int(width) * 100 / kPlayButtonShiftReference));
        };
        auto setPictures = [](GUIControlBase* button, RSID normal, RSID pressed, RSID hover) {
            // A null button or one of another class fails the cast and keeps its pictures.
            if (auto* b = dynamic_cast<GUIButtonGeneric*>(button)) {
                b->SetRSID(normal);
                b->SetPressRSID(pressed);
                b->SetHoverRSID(hover, 0);
            }
        };
        // The first extra button belongs to table 42, the second to table 73; other tables show
        // neither, and the play button keeps its place.
        if (gCurrentTableId == 42) {
            if (a) {
                const int remaining = gCurrentTable ? MenuPlatform().specialGamesRemaining(gCurrentTable) : 0;
                // With no special games left, or no table loaded, the button stays visible but
                // inactive, with the same picture for all three states so that it does not react
                // to hovering or pressing.
                if (remaining < 1) {
                    setPictures(a, 4502, 4502, 4502);
                    a->SetActive(0);
                } else {
                    setPictures(a, 4492, 4500, 4501);
                }
                shiftPlay();
            }
            if (b) {
                b->SetActiveAndVisible(0);
                b->SetVisible(0);
            }
        } else if (gCurrentTableId == 73) {
            if (b) {
                setPictures(b, 4617, 4621, 4622);
                shiftPlay();
            }
            Hide(a);
        } else {
            Hide(a);
            Hide(b);
        }
        if (gCurrentTableId == 19) HideHUDDisplay();
        Hide(GUIManager::Instance()->FindControl(kGUIButton, "TestH2H"));
        // The same routine also sets up TABLE_SUB_MENU, so a change in it shows in both menus.
        TableSubMenu_Setup(ui);
        SetupTableLogo();
        return 1;
    }
    case MENU_TYPE_TABLE_SUB_MENU:
        TableSubMenu_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_INSTRUCTION_CHAPTERS:
        SetupTableLogo();
        // A failed set-up is undone as for the leaderboards: pop the screen, take the one beneath
        // as current and stay in the present state.
        if (!ChapterMenu_Setup(ui, rebuilding)) {
            GUIManager::Instance()->PopUIAndShowPrevious();
            mCurrentUI = GUIManager::Instance()->GetTopUI();
            SetNextState(mCurrentState);
            return 0;
        }
        return 1;
    case MENU_TYPE_INSTRUCTIONS:
        SetupTableLogo();
        InstructionMenu_Setup(ui, rebuilding);
        return 1;
    case MENU_TYPE_HIGH_SCORES:
        SetupTableLogo();
        HighScores_Setup(ui);
        return 1;
    case MENU_TYPE_EXTRAS:
        Extras_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_HELP_AND_OPTIONS:
        TableOptionsMenu_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_TABLE_GOALS:
        TableGoals_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_GOALS_SELECT:
        TableGoals_SetupLabels(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_FLYER:
        // Without a screen or a control of this name SetupFlyer receives null.
        SetupFlyer(ui ? ui->FindControlByName("flyerGraphic") : nullptr);
        return 1;
    case MENU_TYPE_TABLE_HISTORY:
        SetupTableHistory();
        return 1;
    case MENU_TYPE_UNLOCKABLES:
        UnlockablesMenu_Setup(ui);
        SetupPlayedTableLogo();
        return 1;
    case MENU_TYPE_PLAYER_TURN:
        SetupTableLogo();
        SetupPlayerTurn();
        return 1;
    case MENU_TYPE_ENTER_NAME:
        SetupTableLogo();
        EnterName_Setup(ui, rebuilding);
        return 1;
    case MENU_TYPE_GAME_OVER_SCORES:
    case MENU_TYPE_HOF_SUMMARY:
        SetupTableLogo();
        SetupScoreList(previous);
        return 1;
    case MENU_TYPE_POST_SCORE:
        SetupTableLogo();
        SetupPostScore();
        return 1;
    case MENU_TYPE_PAUSE:
        PauseMenu_Setup(ui);
        SetupTableLogo();
        return 1;
    case MENU_TYPE_GENERIC_OVERLAY:
        GenericOverlay_Setup(ui);
        return 1;
    case MENU_TYPE_COIN_DOOR_1:
    case MENU_TYPE_COIN_DOOR_2:
    case MENU_TYPE_COIN_DOOR_3:
    case MENU_TYPE_COIN_DOOR_4:
        SetupTableLogo();
        CoinDoor_Setup(ui);
        return 1;
    case MENU_TYPE_OPERATOR_MENU:
        SetupTableLogo();
        OperatorMenu_Refresh();
        OperatorMenu_Setup(ui);
        return 1;
    case MENU_TYPE_TABLE_VIEW:
        SetupTableLogo();
        TableView_Setup(ui);
        return 1;
    case MENU_TYPE_MAIN_MENU:
        SetupMainMenu(restoring);
        // Coming from the table menu changes the answer to 0. On a rebuild the test looks at the
        // last history entry instead of the current menu.
        return previous == MENU_TYPE_TABLE_MENU ? 0 : 1;
    case MENU_TYPE_TABLE_SELECT:
        SetupTableSelect();
        return previous == MENU_TYPE_TABLE_MENU ? 0 : 1;
    case MENU_TYPE_MANAGE_TABLES:
        if (ui) DataManagement_Setup(ui);
        return 1;
    case MENU_TYPE_TOURNAMENT_TABLE_SELECT:
        SetupTournamentSortButtons();
        SetupTableSelect();
        return previous == MENU_TYPE_TABLE_MENU ? 0 : 1;
    case MENU_TYPE_VIDEOS:
    case MENU_TYPE_VIDEOS_SUB_A:
    case MENU_TYPE_VIDEOS_SUB_B:
        return 1;
    case MENU_TYPE_VIDEO_CHAPTERS: {
        // The mode tells where the list was opened from: -2 from the chapter menu itself, 1 from
        // VIDEOS_SUB_B, 0 from anywhere else, VIDEOS_SUB_A included.
        const int mode = previous == MENU_TYPE_VIDEO_CHAPTERS ? -2
                         : previous == MENU_TYPE_VIDEOS_SUB_B ? 1
                                                              : 0;
        StartVideoChapterMenu(mode);
        return 1;
    }
    case MENU_TYPE_DIP_SWITCHES:
        StartDipListMenu();
        return 1;
    case MENU_TYPE_EMAIL_LOGIN:
        MenuPlatform().emailLoginSetup(ui);
        return 1;
    case MENU_TYPE_SOUND:
        SoundMenu_Setup(ui);
        return 1;
    case MENU_TYPE_COINS:
        SetupCoins();
        SetupTableLogo();
        return 1;
    case MENU_TYPE_TOURNAMENT_LIST:
        SetNextState(MENU_TYPE_TOURNAMENT_LIST);
        MenuPlatform().tournamentListOpened(rebuilding || mGoingBack);
        return 1;
    case MENU_TYPE_CREDITS_TABLE_1:
    case MENU_TYPE_CREDITS_TABLE_2:
    case MENU_TYPE_CREDITS_TABLE_3:
    case MENU_TYPE_CREDITS_TABLE_4:
    case MENU_TYPE_CREDITS_TABLE_5:
        // The subtraction turns the id into a number from 1 to 5 (CREDITS_TABLE_3 gives 3), which
        // holds while the five ids are consecutive. A rebuild skips this; RebuildScreens calls
        // Credits_Relayout instead.
        if (!rebuilding) TableCredits_Setup(ui, id - MENU_TYPE_CREDITS_TABLE_1 + 1);
        return 1;
    case MENU_TYPE_WELCOME:
        if (previous == MENU_TYPE_MAIN_MENU && ui) {
            Hide(ui->FindControl(kGUIGraphic, "WelcomeArrow"));
            Hide(ui->FindControl(kGUITextLabel, "WelcomeScreen_TextLabel"));
        }
        return 1;
    case MENU_TYPE_TABLE_OVERLAY:
        SetupTableLogo();
        SetupTableRender();
        SetupTableBackground();
        return 1;
    case MENU_TYPE_TABLE_OF_MONTH_SELECT:
        return SetupTableOfMonth();
    case MENU_TYPE_HELP_OPTIONS_OVERLAY:
        SoundButton_Refresh();
        return 1;
    case MENU_TYPE_SCREEN_SETUP:
        ScreenSetup_Setup(ui);
        return 1;
    case MENU_TYPE_FRIENDS:
        MenuPlatform().showFriendsList();
        return 1;
    default:
        return 1;
    }
}

int CMenuManager::LoadMenuResources(int next) {
    CResourceManager* rm = CResourceManager::Instance();
    // Both tests compare menu ids by value, so the order of the ids matters. Ids from PLAY_TABLE
    // up load nothing here, and neither do those from MAIN_MENU_SCROLL up while the main menu
    // group is in memory; the rest reach the switch.
    if ((rm->IsMainMenuGroupLoaded() && next >= MENU_TYPE_MAIN_MENU_SCROLL) || next >= MENU_TYPE_PLAY_TABLE)
        return 1;
    switch (next) {
    case MENU_TYPE_LICENSE_INFO:
        rm->LoadResourceRange(0, 0, "LicenseMenuResources");
        break;
    case MENU_TYPE_TITLE:
        // Of the title's pictures (one per language, landscape and portrait), the one it shows.
        rm->LoadResource(TitlePicture(menu_screen_opening::Landscape()), "TitleMenuResources");
        break;
    case MENU_TYPE_INSTRUCTIONS:
        rm->LoadResourceRange(8460, 8463, "InstructionsMenuResources");
        break;
    case MENU_TYPE_FACEBOOK_PREVIEW:
        rm->LoadResource(0, "FaceBookPreviewResources");
        break;
    case MENU_TYPE_LEADERBOARDS:
    case MENU_TYPE_LEADERBOARDS_ALT: {
        const int current = mCurrentState;
        // From these front-end menus the logos are not loaded here; from elsewhere the loop
        // fetches them one by one.
        if (current == MENU_TYPE_MAIN_MENU_SCROLL || current == MENU_TYPE_MAIN_MENU ||
            current == MENU_TYPE_TABLE_SELECT || current == MENU_TYPE_TOURNAMENT_TABLE_SELECT)
            break;
        for (int id = 0; id < kCatalogueIds; ++id) {
            const RSID logo = GetTableLogoRSID(id);
            // Ids without a logo give 0 and are skipped. So is the current table, and the loop in
            // UnloadMenuResources leaves it out too: without that test there, leaving the
            // leaderboards would unload the logo of the table in use.
            if (logo != 0 && id != gCurrentTableId) rm->LoadResource(logo, "leaderboardsLogos");
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

int CMenuManager::UnloadMenuResources(int menu) {
    CResourceManager* rm = CResourceManager::Instance();
    switch (menu) {
    case MENU_TYPE_LICENSE_INFO:
        rm->UnloadResourceRange(0, 0);
        break;
    case MENU_TYPE_TITLE:
        // The orientation at loading time is not recorded and the screen may have turned since, so
        // the pictures of both orientations are unloaded.
        for (int landscape = 0; landscape < 2; ++landscape) rm->UnloadResource(TitlePicture(landscape));
        break;
    case MENU_TYPE_INSTRUCTIONS:
        rm->UnloadResourceRange(8460, 8463);
        break;
    case MENU_TYPE_FACEBOOK_PREVIEW:
        rm->UnloadResource(0);
        break;
    case MENU_TYPE_LEADERBOARDS:
        if (gCurrentTable && gCurrentTableId != 103)
            for (int id = 0; id < kCatalogueIds; ++id) {
                const RSID logo = GetTableLogoRSID(id);
                if (logo != 0 && id != gCurrentTableId) rm->UnloadResource(logo);
            }
        break;
    default:
        break;
    }
    return 1;
}

// Removes all screens and opens them again from the history, oldest first, then the current menu,
// which restores the stacking order: a history of main menu and table menu with pause as current
// gives three OpenMenu calls. Their answers are ignored, so a menu that fails to open does not
// stop the others.
int CMenuManager::RebuildScreens() {
    GUIManager::Instance()->RemoveAllUIs();
    // These pointers led to the screens just removed. They must be cleared before the first
    // OpenMenu, which compares the top screen with mHUD and reads mCurrentUI.
    mHUD = nullptr;
    mCurrentUI = mPreviousUI = nullptr;
    for (int i = 0; i < mHistoryCount; ++i) OpenMenu(mHistory[i], 1, 1);
    OpenMenu(mCurrentState, 1, 0);
    const int current = mCurrentState;
    // Credits get a new layout for the present screen height. For other menus the table's score
    // display is laid out again, unless the table's heads-up display flag is set.
    if (current == MENU_TYPE_CREDITS ||
        (current >= MENU_TYPE_CREDITS_TABLE_1 && current <= MENU_TYPE_CREDITS_TABLE_5)) {
        uint16_t width = 0, height = 0;
        GuiPlatform::ScreenSize(&width, &height);
        Credits_Relayout(height);
    } else if (gCurrentTable && !Table_HudDisplayFlag(gCurrentTable)) {
        gCurrentTable->LayoutScoreDisplay();
    }
    // A table view also needs its camera chosen anew; the camera mode is cleared before the
    // default is selected.
    if (current == MENU_TYPE_TABLE_VIEW && gCurrentTable) {
        gCurrentTable->mCameraMode = 0;
        gCurrentTable->SelectDefaultCamera(9, 0);
    }
    return 1;
}
