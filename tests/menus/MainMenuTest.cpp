// The main menus: the callbacks that the UI files name open their screens, pick tables or ask
// their questions; the scroll screen of table logos keeps the current table in step with its
// selection.

#include "ScreenTestSupport.h"

#include <algorithm>
#include <string>

#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "engine/Random.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GuiPlatformServices.h"
#include "menus/MenuSave.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/MainMenuScreens.h"
#include "platform/ProgramEnd.h"

namespace main_menu_test {

using namespace menu_test;
using namespace screen_test;

class MainMenuTest : public ScreenTest {
protected:
    // The assertion leaves only this method: for an unknown name nothing is called and a failure
    // is recorded, but the calling test goes on.
    void Press(const char* name) {
        GUICallback cb = GUIManager::Instance()->FindPressCallback(name);
        ASSERT_TRUE(cb.IsSet()) << name;
        cb.CallPress();
    }
};

TEST_F(MainMenuTest, TheTitleLoadsOnlyThePictureItShowsAndReleasesItForTheMainMenu) {
    // The title's pictures: one per language, landscape (package 8456) and portrait (8457), each
    // a full screen's picture. The title shows one; the start loads only that one.
    Open("title.rez", "first 8456\n" + PicturePackage(mDir, 5) + PicturePackage(mDir, 5));
    // The destructor puts the language back on every way out of the test, including the early
    // return of a failed ASSERT.
    struct Language {
        int32_t kept = gLanguageIndex;
        ~Language() { gLanguageIndex = kept; }
    } language;
    // This is set before Start, because the start already loads the title picture of the current
    // language. Entry 2 also tells a real choice by language from a plain use of the first entry.
    gLanguageIndex = 2;
    CMenuManager* menus = Start();
    GUIManager::Instance()->SetNextState(1);
    // The title is reached after a few steps at most. The bound of five ends the loop if it never
    // appears, and the assertion below reports it.
    for (int pass = 0; pass < 5 && Current() != MENU_TYPE_TITLE; ++pass) Step();
    ASSERT_EQ(Current(), MENU_TYPE_TITLE);
    CResourceManager* rm = CResourceManager::Instance();
    const RSID shown = CMenuManager::TitlePicture(GuiPlatform::ScreenIsLandscape() ? 1 : 0);
    // A resource id holds the package in its upper 16 bits and the entry in the lower 16: entry 2
    // of package 8456 is 8456 * 65536 + 2 = 554172418.
    EXPECT_EQ(shown >> 16, GuiPlatform::ScreenIsLandscape() ? 8456 : 8457);
    EXPECT_EQ(shown & 0xFFFF, 2);
    EXPECT_EQ(menus->mCurrentUI->GetRSID(), shown);
    // All ten pictures are checked, five languages in two orientations, so a second one loaded by
    // the start would be found.
    for (const RSID package : {8456, 8457})
        for (RSID entry = 0; entry < 5; ++entry) {
            const RSID picture = (package << 16) + entry;
            EXPECT_EQ(rm->IsLoaded(picture), picture == shown ? 1 : 0) << std::hex << picture;
        }
    ToMainMenu();
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_FALSE(rm->IsLoaded(shown)) << "the title's picture is released with the title";
}

TEST_F(MainMenuTest, TheMainMenusCallbacksOpenTheirScreens) {
    CMenuManager* menus = Start();
    ToMainMenu();
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    // Every case starts from the main menu and names the menu expected after one step. The order
    // matters for the two news callbacks: MMWhatsNewCB comes after MMMissionCB, so the news flag
    // checked at the end is the one it left.
    const struct {
        const char* callback;
        int menu;
    } kCases[] = {
        {"MMOptionsButtonCB", MENU_TYPE_OPTIONS},
        {"MMStartOptions", MENU_TYPE_OPTIONS},
        {"MMStartGameplayMenu", MENU_TYPE_GAMEPLAY_MENU},
        {"MMStartHOFSummaryCB", MENU_TYPE_HOF_SUMMARY},
        {"MMOnlineButtonCB", MENU_TYPE_COMING_SOON},
        {"MMMissionCB", MENU_TYPE_NEWS},
        {"MMWhatsNewCB", MENU_TYPE_NEWS},
        {"MMMobileTOMCB", MENU_TYPE_MISSION},
        {"MMStartDataManagement", MENU_TYPE_DATA_MANAGEMENT},
        {"MMStartHelpAndOptions", MENU_TYPE_HELP_OPTIONS_OVERLAY},
        {"MMStartCreditsOverlay", MENU_TYPE_CREDITS_OVERLAY},
        {"MMStartMyTableSelectCB", MENU_TYPE_TABLE_SELECT},
        {"MMStartGoalsTableSelectCB", MENU_TYPE_GOALS_SELECT},
        {"MMOpenHelpOverlay", MENU_TYPE_WELCOME},
        {"MMOpenTableOverlay", MENU_TYPE_TABLE_OVERLAY},
        {"MMStartConsoleMenuCB", MENU_TYPE_MAIN_MENU_SCROLL},
        {"VideosCB", MENU_TYPE_VIDEOS},
        {"MMStartHOFLeaderboardsCB", MENU_TYPE_GENERIC_OVERLAY}, // no stored account: the notice
        {"MMSettingsButtonCB", MENU_TYPE_GENERIC_OVERLAY},
        {"GMStartHead2Head", MENU_TYPE_GENERIC_OVERLAY},
        {"ExitGameConfirm", MENU_TYPE_GENERIC_OVERLAY},
        {"MMStartLoginCB", MENU_TYPE_LOGIN}, // no account to log out of
    };
    for (const auto& c : kCases) {
        // The record is emptied for each case, so a screen found in it was loaded by this press
        // and not by an earlier one.
        gMenuRec.console.clear();
        Press(c.callback);
        Step();
        EXPECT_EQ(Current(), c.menu) << c.callback;
        const std::vector<std::string> screens = gMenuRec.Screens();
        const RSID rsid = MenuScreenRsid(c.menu, 1);
        // A menu whose id is 0 has no screen of its own to look for; for it the check of the
        // current menu above has to do.
        if (rsid != 0) {
            EXPECT_NE(std::find(screens.begin(), screens.end(), std::to_string(rsid)), screens.end()) << c.callback;
        }
        // Closing everything keeps an overlay of this case from lying over the next. The assertion
        // then stops the whole test if the main menu is not back, since later cases would start
        // from the wrong screen.
        menus->CloseAllMenus();
        Go(MENU_TYPE_MAIN_MENU);
        ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU) << c.callback;
    }
    EXPECT_EQ(gNewsFlag, 1) << "the news text after MMWhatsNewCB";
    EXPECT_EQ(menus->mComingSoonKind, 0);
}

TEST_F(MainMenuTest, TablePicksAndTheTestModeGate) {
    CMenuManager* menus = Start();
    ToMainMenu();
    // Only these two tables are expected to open the table menu below: 24 by its pick and 11 by
    // Play. The other ids are merely checked as the current or last played table.
    for (int id : {11, 24}) Offer(id);
    // Table buttons carry their table id.
    GUIGraphic button;
    button.mIntData = 23;
    GUIManager::Instance()->FindCallbackWithPtr("MMTableButtonPress").CallWithPointer(&button);
    EXPECT_EQ(gCurrentTableId, 23);
    // 317 is 256 + 61, so its low byte is 61.
    button.mIntData = 300 + 17;
    GUIManager::Instance()->FindCallbackWithPtr("MMMobilePlayTOMCB").CallWithPointer(&button);
    EXPECT_EQ(Save_GetLastPlayedTable(), 61) << "the low byte of the value";
    GUIManager::Instance()->FindCallbackWithPtr("MMTOMThreeCB").CallWithPointer(nullptr);
    EXPECT_EQ(gCurrentTableId, 24);
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(gTableMenuFromMainMenu, 1);
    // This withdraws the requested table menu before any step carries it out, so the presses below
    // start from the main menu again.
    menus->SetNextState(Current());

    Press("MMQuickPlayHalvercross");
    EXPECT_EQ(gCurrentTableId, 90);
    EXPECT_EQ(Save_GetLastPlayedTable(), 90);
    Press("MMTOMCB");
    // Table 90 was the last one played until now. The 80 expected after both presses shows that
    // the recently played table has followed the pick made by MMTOMCB.
    Press("MMRecentlyPlayedCB");
    EXPECT_EQ(gCurrentTableId, 80);
    // The latest-release list holds a single table: table 11 is started, never that entry.
    Press("MMLatestReleaseCB");
    EXPECT_EQ(gCurrentTableId, kFallbackSoundTable);
    EXPECT_EQ(Save_GetLastPlayedTable(), kFallbackSoundTable);

    // While the test-mode overlay is open or opening the table menu stays shut.
    GUIManager::Instance()->mNextState = 2;
    // Both ways to play are tried while the state is 2, and neither may request another menu. The
    // table, 11, is one that was offered, so it is not the reason.
    Press("MMPlayTableButtonCB");
    Press("MMQuickPlayTableCB");
    EXPECT_EQ(Next(), MENU_TYPE_MAIN_MENU);
    // Nothing but the state changes before the same press is repeated, so the state alone decides
    // whether the table menu opens.
    GUIManager::Instance()->mNextState = 1;
    Press("MMPlayTableButtonCB");
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_MENU);
}

// A table that cannot be played is not opened: the player is told which package it misses and
// stays on the screen; once the package is there, Play opens the table menu.
TEST_F(MainMenuTest, PlayOnATableWithoutItsPackageSaysWhichPackageIsMissing) {
    CMenuManager* menus = Start();
    ToMainMenu();
    // The class of table 16 is registered, which leaves the package as the one thing the table
    // lacks and the message has to name.
    TableFactory_RegisterClass(GetTableClassName(16), [](int t) -> CPBTable* { return new PlayTable(t); });
    for (const char* callback : {"MMPlayTableButtonCB", "MMQuickPlayTableCB"}) {
        gCurrentTableId = 16;
        Press(callback);
        Step();
        EXPECT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY) << callback;
        EXPECT_NE(std::string(gGenericOverlay.mainText).find("is missing its package PC11/Resource/THollistrand.rez"),
                  std::string::npos)
            << callback << ": " << gGenericOverlay.mainText;
        EXPECT_EQ(gCurrentTable, nullptr) << "nothing is loaded for it";
        // Continue goes back to the screen the table was chosen on.
        gGenericOverlay.cont.CallPress();
        Step();
        EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU) << callback;
    }
    // Now the table is offered in full, and the press that brought up the notice before opens the
    // table menu.
    Offer(16);
    Press("MMPlayTableButtonCB");
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_MENU);
    menus->SetNextState(Current());
}

TEST_F(MainMenuTest, ARandomTableAmongTheOfferedOnes) {
    Start();
    // Table 11 is the only one offered: its class is built and its package is there.
    TableFactory_RegisterClass("CPBTableStourvale", [](int id) -> CPBTable* { return new PlayTable(id); });
    OpenGameArchives();
    // Registering the class is not enough for the draw; the table counts as offered only with its
    // package as well.
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    gCurrentTableId = 11;
    Press("MMPlayRandomCB");
    EXPECT_EQ(gCurrentTableId, 11) << "the one table, even when it is the current one";
    TableFactory_RegisterClass("CPBTableHollistrand", [](int id) -> CPBTable* { return new PlayTable(id); });
    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 16));
    // A fixed seed makes the draws the same on each run.
    RandomSeed(7);
    // With two tables and the current one left out, the draws must alternate: from 11 they go to
    // 16, 11, 16, 11 and 16.
    for (int i = 0; i < 5; ++i) {
        const int before = gCurrentTableId;
        Press("MMPlayRandomCB");
        EXPECT_NE(gCurrentTableId, before) << "with two tables the other one is drawn";
        EXPECT_TRUE(gCurrentTableId == 11 || gCurrentTableId == 16);
    }
}

TEST_F(MainMenuTest, AccountsQuestionsAndTheEnd) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Press("MMStartFriends");
    // Next() is read without a Step throughout this test, so each press only makes a request and
    // the main menu stays the current one.
    EXPECT_EQ(Next(), MENU_TYPE_MAIN_MENU) << "no account: no friends list";
    MenuPlatformHooks h{};
    // Only the stored user id is supplied; the other hooks stay empty. Having an id is what turns
    // the same two buttons from no reaction to the friends list, and from the login screen to a
    // question.
    h.storedUserId = []() -> int64_t { return 42; };
    MenuPlatform_SetHooks(&h);
    Press("MMStartFriends");
    EXPECT_EQ(Next(), MENU_TYPE_FRIENDS);
    Press("MMStartLoginCB");
    EXPECT_EQ(Next(), MENU_TYPE_GENERIC_OVERLAY) << "with an account the log-out question comes";
    Press("MMLeaderboardsButtonCB");
    EXPECT_EQ(Next(), MENU_TYPE_LEADERBOARDS);
    menus->SetNextState(Current());

    // The button is a toggle: the first press locks the cameras and the second unlocks them, which
    // also leaves the saved setting unlocked.
    Press("MMLockCameras");
    EXPECT_EQ(Save_IsCameraLocked(), 1);
    Press("MMLockCameras");
    EXPECT_EQ(Save_IsCameraLocked(), 0);

    // Exit asks the program to end, by the one end path of every cause.
    Press("MMExitGameButtonCB");
    EXPECT_EQ(GUIManager::Instance()->mQuitRequested, 1u);
    EXPECT_EQ(ProgramEnd_Cause(), kEndMenu);
    // The cause of the end is kept outside the menus, so it is cleared here; later tests would
    // otherwise run in a program that is already ending.
    ProgramEnd_Reset();
}

// ---------------------------------------------------------------------------------------------
// The scroll screen of table logos
// ---------------------------------------------------------------------------------------------

class MainMenuScrollTest : public ScreenTest {
protected:
    // This is a plain id below 65536, with no package in its upper half. It matches the single
    // entry that pics.rez places at 8700 without a package around it.
    static constexpr RSID kPictures = 8700;
    void SetUp() override {
        ScreenTest::SetUp();
        std::string icons;
        // The order fixes the list's indices: 11 is 0, 16 is 1, 17 is 2 and 80 is 3. Table 18 is
        // left out on purpose, as one test needs a table without an icon here.
        for (int id : {11, 16, 17, 80})
            icons += "<GUIGraphic><mRSID>" + std::to_string(GetTableIconRSID(id)) +
                     "</mRSID><mX>600</mX><mY>300</mY><mWidth>200</mWidth><mHeight>200</mHeight></GUIGraphic>";
        auto graphic = [](const char* name) {
            return "<GUIGraphic><mName>" + std::string(name) + "</mName><mRSID>" + std::to_string(kPictures) +
                   "</mRSID><mX>10</mX><mY>10</mY><mWidth>50</mWidth><mHeight>50</mHeight></GUIGraphic>";
        };
        // The list names MMScrollListCB as its scroll callback, and through it a new selection
        // reaches the current table. The screen has no achievements button, on which the
        // tournament test depends.
        mScreens[MenuScreenRsid(MENU_TYPE_MAIN_MENU_SCROLL, 1)] =
            Screen("Scroll", "<GUILeftRightScroll><mName>MainMenuScroll</mName><mX>500</mX><mY>300</mY><mWidth>400</mWidth>"
                             "<mHeight>200</mHeight><mScrollCallback>MMScrollListCB</mScrollCallback><mList>" +
                                 icons + "</mList></GUILeftRightScroll>" + graphic("MMCompanyLogo") +
                                 graphic("MMTableLogo") + graphic("mmBackground") + graphic("TableOfMonthIcon") +
                                 Button("mmLeaderboardsButton") + Button("mmOptionsButton") + Button("mmLoginButton") +
                                 Button("mmTournamentButton"));
    }
    // Icons and logos (packages 8602 and 8604) and a plain picture.
    void Pictures() {
        // Numbers are given out in order: the first package gets 8602, the single entry takes up
        // 8603, and the second package therefore lands on 8604.
        Open("dlc.rez", "first 8602\n" + PicturePackage(mDir, 120) + "entry 141 0 pic.bmp\n" + PicturePackage(mDir, 120));
        Open("pics.rez", "first 8700\nentry 141 0 pic.bmp\n");
    }
    GUILeftRightScroll* List() { return dynamic_cast<GUILeftRightScroll*>(Named("MainMenuScroll")); }
};

TEST_F(MainMenuScrollTest, TheSelectionFollowsTheCurrentTableAndTheTableFollowsTheSelection) {
    Pictures();
    Start();
    // The table is chosen before the screen opens, because the opening is what moves the list to
    // it: 16 is the second icon, index 1.
    gCurrentTableId = 16;
    Go(MENU_TYPE_MAIN_MENU_SCROLL);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->mSelectedIndex, 1);
    EXPECT_EQ(List()->mSelected, List()->GetChild(1));
    EXPECT_EQ(Named("MMTableLogo")->GetRSID(), GetTableLogoRSID(16));
    // With no sound recorded up to here, the two found further down come from the two moves alone.
    EXPECT_TRUE(gMenuRec.effects.empty()) << "no selection sound while the screen is set up";
    EXPECT_TRUE(Shown("MMCompanyLogo"));
    EXPECT_FALSE(Shown("TableOfMonthIcon"));

    // Right, right: table 80 is the featured table.
    MainMenu_SendRightInput();
    EXPECT_EQ(gCurrentTableId, 17);
    // The table changes at the press itself, as checked above, but the list is still sliding. The
    // steps let it come to rest before the next move is sent.
    Step(60); // the slide of the list ends
    MainMenu_SendRightInput();
    EXPECT_EQ(gCurrentTableId, 80);
    EXPECT_EQ(gMenuRec.effects, (std::vector<RSID>{8405, 8405}));
    // The featured icon and the company logo take turns: for table 80 the first is shown and the
    // second hidden, the reverse of what table 16 had.
    EXPECT_TRUE(Shown("TableOfMonthIcon"));
    EXPECT_FALSE(Shown("MMCompanyLogo"));
    EXPECT_EQ(Named("MMTableLogo")->GetRSID(), GetTableLogoRSID(80));
    Step(60);
    MainMenu_SendLeftInput();
    EXPECT_EQ(gCurrentTableId, 17);
}

TEST_F(MainMenuScrollTest, ATableWithoutAnIconChangesNothing) {
    Pictures();
    // Before any scroll screen was built the arrows do nothing.
    MainMenu_SendLeftInput();
    MainMenu_SendRightInput();
    Start();
    gCurrentTableId = 18;
    Go(MENU_TYPE_MAIN_MENU_SCROLL);
    // Index 0 belongs to table 11. Had the opening passed that selection on, the current table
    // would have become 11 in place of 18.
    EXPECT_EQ(gCurrentTableId, 18);
    EXPECT_EQ(List()->mSelectedIndex, 0) << "the list keeps its selection";
    // The list may have no selected control at all at this point; if it has one, it must not have
    // been hidden.
    EXPECT_TRUE(List()->mSelected == nullptr || List()->mSelected->mVisible);
}

TEST_F(MainMenuScrollTest, TournamentModeGivesTheButtonsOtherActions) {
    Pictures();
    Start();
    // The mode is set before the screen opens, since the buttons get their texts and actions as it
    // is set up.
    gServices.tournamentMode = 1;
    gCurrentTableId = 11;
    Go(MENU_TYPE_MAIN_MENU_SCROLL);
    EXPECT_FALSE(Shown("mmTournamentButton"));
    EXPECT_EQ(TextOf("mmOptionsButton"), "Overall\nStandings");
    EXPECT_EQ(TextOf("mmLoginButton"), "Table\nStandings");
    // Without an achievements button the quit action moves to the leaderboards button.
    EXPECT_TRUE(Shown("mmLeaderboardsButton"));
    EXPECT_EQ(TextOf("mmLeaderboardsButton"), "Quit");
    // The button's own callback is called, not one found by name, because the question is which
    // action the screen has put on this button.
    dynamic_cast<GUIButtonGeneric*>(Named("mmLeaderboardsButton"))->mPressCallback.CallPress();
    EXPECT_EQ(Next(), MENU_TYPE_MAIN_MENU);
}

} // namespace main_menu_test
