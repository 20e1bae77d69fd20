/*
 * Checks the tournament list, the set-up options and the way into a tournament on small GUI
 * screens built by hand. Each test puts up a Screen with the named controls it needs, calls the
 * list functions or the registered callbacks directly, and reads the result from the controls and
 * from the globals gTournamentList and gTournamentSetup. Where a service takes part, its tables
 * are filled by SQL and OnlineJobs_Finish is run before its answer is checked. No menu frame runs
 * here, so a change of menu is read from mNextState. These globals outlive a test, so the helpers
 * put them back to start values before and after.
 */
#include "OnlineStandIn.h"
#include "TournamentWorld.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GUIScreen.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/GenericOverlay.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TournamentListScreen.h"
#include "online/TournamentManager.h"
#include "online/OnlineRequests.h"
#include "online/TournamentSetupScreens.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tournament_screens_test {

using tournament_test::TournamentWorld;

// A screen on the GUI manager's stack holding the controls a test names; the manager, with the
// screen and the callbacks registered, goes at the end.
struct Screen {
    // The screen goes on the manager's stack before it has any controls; those added later belong
    // to a screen the manager already knows. The manager takes the screen over, so nothing here
    // deletes it.
    Screen() {
        screen = new GUIScreen();
        GUIManager::Instance()->PushUI(screen);
    }
    // This shuts down the whole manager, not just this screen, so two of these must not be alive
    // at once, and control pointers kept from a screen are dead after it.
    ~Screen() { GUIManager::Shutdown(); }
    // Names the control, hangs it under the screen and returns it with its own type for the caller
    // to keep. The rectangle runs left, right, top, bottom: top 120 with height 100 gives 120 to
    // 220. Top and height matter only to the scrolling tests.
    template <typename T> T* Add(T* control, const char* name, float top = 0.0f, float height = 0.0f) {
        control->SetName(name);
        control->SetParent(screen);
        control->SetRect(GUIRect{100.0f, 900.0f, top, top + height});
        screen->AddChild(control);
        return control;
    }
    GUIButtonGeneric* Button(const char* name, float top = 0.0f, float height = 0.0f) {
        return Add(new GUIButtonGeneric(screen), name, top, height);
    }
    // A scroll list of table pictures with the item of the table selected.
    void TableList(const char* name, std::initializer_list<int> ids) {
        auto* list = Add(new GUILeftRightScroll(), name);
        lists.push_back(list);
        for (int id : ids) {
            auto* item = new GUIGraphic();
            // An item is given only the picture of its table, not the table's id. The tests that
            // pick an item expect the id back, so the picture must be the one GetTableIconRSID
            // gives for that table.
            item->mRSID = GetTableIconRSID(id);
            item->SetParent(list);
            list->AddChild(item);
        }
    }
    // Both numbers count from zero, and the list number follows the order of the TableList calls,
    // so a list has to be added before it can be selected in.
    void Select(int list, int item) { lists[list]->SetSelection(lists[list]->GetChild(item)); }
    GUIScreen* screen;
    std::vector<GUILeftRightScroll*> lists;
};

// The tournament list: its rows, red buttons, tabs, boxes and slider, with the rows 120 pixels
// apart from 120 down and the box from 100 to 500.
struct ListScreen : Screen {
    ListScreen() {
        const char* names[4] = {"Tournament_List_Off", "Tournament_List_Off_2", "Tournament_List_Off_3",
                                "Tournament_List_Off_4"};
        const char* reds[4] = {"VESK_button_red", "VESK_button_red2", "VESK_button_red3", "VESK_button_red4"};
        // Rows stand at 120, 240, 360 and 480, each 100 high, so the last one ends at 580, 80
        // pixels below the box. Each red button starts 30 pixels below the top of its row.
        for (int i = 0; i < 4; ++i) {
            rows[i] = Button(names[i], 120.0f + 120.0f * i, 100.0f);
            // A recognisable text, so that a row the list never wrote to cannot pass for one it
            // filled or emptied.
            rows[i]->SetText("unchanged");
            red[i] = Button(reds[i], 150.0f + 120.0f * i, 40.0f);
        }
        for (const char* tab : {"Show_Active", "Show_All", "Show_Upcoming"}) tabs.push_back(Button(tab));
        Add(new GUIGraphic(), "BoxOne", 100.0f, 400.0f);
        details = Add(new GUITextLabel(), "BoxTwo");
        // The menu is set by hand because no menu manager frame runs to reach it. The list state
        // is cleared last, so that the new screen starts as one not yet laid out.
        CMenuManager::Instance()->mCurrentState = MENU_TYPE_TOURNAMENT_LIST;
        gTournamentList = TournamentListState{};
    }
    // Runs before the base destructor, so the state is cleared while the manager and the controls
    // still exist.
    ~ListScreen() {
        gTournamentList = TournamentListState{};
        CMenuManager::Instance()->mCurrentState = 0;
        CMenuManager::Instance()->mNextState = 0;
    }
    std::string Row(int i) {
        const char* text = rows[i]->GetText();
        // A button may have no text at all, and a std::string cannot be built from a null pointer.
        return text ? text : "";
    }
    GUIButtonGeneric* rows[4];
    GUIButtonGeneric* red[4];
    std::vector<GUIButtonGeneric*> tabs;
    GUITextLabel* details;
};

// Tournaments of the service's own list.
void List(OnlineStandIn* service, const char* values) {
    // The values are pasted into the statement as they are, so they must be complete SQL tuples
    // with quotes doubled, as in 'O''Neil'. A refused statement shows in ok; the assertion then
    // ends this helper only, and the calling test runs on with its failure recorded.
    bool ok = false;
    const std::string statement = std::string("INSERT INTO VESK_Tournaments.Tournament (id, tournamentTitle, "
                                              "tablesInTournament, timeStart, timeEnd, active) VALUES ") +
                                  values;
    service->Sql("leaderboards", statement.c_str(), &ok);
    ASSERT_TRUE(ok) << statement;
}

// A row's start and end, in the heading at its right.
std::string Heading(const GUIButtonGeneric* row) {
    for (int l = 0; l < row->mNumAttachedLabels; ++l)
        if (std::strcmp(row->mAttachedLabels[l]->mName, "StartEndText") == 0)
            return row->mAttachedLabels[l]->GetText();
    // A text no heading can equal, so a row without the label fails the comparison with a readable
    // message.
    return "(none)";
}

TEST(TournamentList, EachTabShowsItsTournamentsInRowsThatHoldOne) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    // Tournaments 1 to 3 are active; 4 is over, and 5 and 6 start in 2099, which keeps them
    // upcoming whenever the test runs. The days cover the endings st, nd, rd and th, with 11 and
    // 12 as the exceptions and 21, 22 and 23 as the regular ones. The second title holds %s and
    // %n, which would not survive being used as a format string.
    List(service, "(1, 'Spring Cup', '1,2,3,4,5,6', '2026-01-01', '2026-01-22', '1'), "
                  "(2, 'O''Neil %s %n Open', '7,8,9,10,11,12', '2026-02-02', '2026-02-03', '1'), "
                  "(3, 'Winter', '1,2,3,4,5,6,7', '2026-03-03', '2026-03-04', '1'), "
                  "(4, 'Old', '1,2,3,4,5,6', '2025-03-11', '2025-03-12', '0'), "
                  "(5, 'Autumn', '1,2,3,4,5,6', '2099-04-21', '2099-04-23', '0'), "
                  "(6, 'Later', '1,2,3,4,5,6', '2099-05-01', '2099-05-02', '0')");
    ListScreen s;
    const struct {
        void (*show)();
        // One entry for each row expected on show; a row past the end of titles must be hidden.
        std::vector<std::string> titles, headings;
        bool running;
    } cases[] = {
        // Three active tournaments: three rows, no fourth one standing empty; a title is shown as
        // it stands.
        {ShowActiveTournaments,
         {"Spring Cup", "O'Neil %s %n Open", "Winter"},
         {"START  Jan 1st      END  Jan 22nd", "START  Feb 2nd      END  Feb 3rd",
          "START  Mar 3rd      END  Mar 4th"},
         true},
        // All: the first four of the five fetched.
        {ShowAllTournaments,
         {"Spring Cup", "O'Neil %s %n Open", "Winter", "Old"},
         {"START  Jan 1st      END  Jan 22nd", "START  Feb 2nd      END  Feb 3rd",
          "START  Mar 3rd      END  Mar 4th", "START  Mar 11th      END  Mar 12th"},
         false},
        {ShowUpcomingTournaments,
         {"Autumn", "Later"},
         {"START  Apr 21st      END  Apr 23rd", "START  May 1st      END  May 2nd"},
         false},
    };
    for (const auto& c : cases) {
        // Asking hides the rows at once, before any answer. Without this check, rows left over
        // from the tab before could stay on show while the new list is on its way.
        c.show();
        EXPECT_EQ(s.rows[0]->mVisible, 0) << "no row while the service is asked";
        OnlineJobs_Finish();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // With two titles, rows 0 and 1 must be on show and rows 2 and 3 hidden, each together
            // with its red button.
            const bool held = i < int(c.titles.size());
            EXPECT_EQ(s.rows[i]->mVisible != 0, held);
            EXPECT_EQ(s.red[i]->mVisible != 0, held);
            if (!held) continue;
            EXPECT_EQ(s.Row(i), c.titles[size_t(i)]);
            EXPECT_EQ(Heading(s.rows[i]), c.headings[size_t(i)]);
            // The status text only for the running tournaments.
            for (int l = 0; l < s.rows[i]->mNumAttachedLabels; ++l) {
                // Labels are found by name, so their order on the row does not matter. A missing
                // label would pass this loop unnoticed; the label count after the cases catches
                // that.
                if (std::strcmp(s.rows[i]->mAttachedLabels[l]->mName, "statusText") == 0) {
                    EXPECT_EQ(s.rows[i]->mAttachedLabels[l]->mVisible != 0, c.running);
                }
            }
        }
    }
    // Every row was decorated once, however often the list was laid out, with no picture that the
    // data does not hold.
    for (GUIButtonGeneric* row : s.rows) {
        // The two labels are the heading and the status text. Had each of the three tabs added its
        // own pair, a row would hold six by now.
        EXPECT_EQ(row->mNumAttachedLabels, 2);
        EXPECT_EQ(row->mNumGraphics, 0);
    }

    // None upcoming: no row stands there (the box's line says so).
    service->Sql("leaderboards", "DELETE FROM VESK_Tournaments.Tournament WHERE active='0'");
    ShowUpcomingTournaments();
    OnlineJobs_Finish();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.rows[i]->mVisible, 0) << "row " << i;
        // Labels have a visibility of their own, so a hidden row alone does not prove that its
        // heading and status text are gone.
        for (int l = 0; l < s.rows[i]->mNumAttachedLabels; ++l)
            EXPECT_EQ(s.rows[i]->mAttachedLabels[l]->mVisible, 0);
    }

    // Pressing a row selects the tournament it shows, and the active list comes back.
    ShowAllTournaments();
    OnlineJobs_Finish();
    // The pressed button itself tells which tournament is meant: the third row of the full list is
    // Winter, with id 3. Both the row and the id are stored, and the list that returns holds the
    // active tournaments again.
    ShowTournamentDetails(s.rows[2]);
    OnlineJobs_Finish();
    EXPECT_EQ(gTournamentList.selectedRow, 2);
    EXPECT_EQ(gTournamentList.selectedId, 3);
    EXPECT_EQ(s.Row(0), "Spring Cup");
    EXPECT_STREQ(s.details->GetText(), "Description goes here");
    JoinSelectedTournament();
    // Index 6 is the seventh table. Winter is the one tournament here that names seven, so the 7
    // shows that its own table list was taken apart.
    EXPECT_EQ(gTournamentList.selectedTables[6], 7);
    EXPECT_EQ(gTournamentList.laidOut, 0);
}

TEST(TournamentList, RowsScrollTogetherInsideTheirBox) {
    ListScreen s;
    LayOutTournamentList();
    // Row 3 ends at 580, the box at 500: four steps up, then no further.
    for (int i = 0; i < 6; ++i) ScrollTournamentListUp();
    // A step is 20 pixels. Four of them bring the end of row 3 from 580 to 500 and the top of row
    // 0 from 120 to 40; the last two calls change nothing.
    EXPECT_EQ(s.rows[3]->mBottom, 500.0f);
    EXPECT_EQ(s.rows[0]->mTop, 40.0f);
    EXPECT_EQ(s.red[0]->mTop, 70.0f) << "the red buttons move with their rows";
    // Row 0 starts at 40, the box at 100: three steps down, then no further.
    for (int i = 0; i < 6; ++i) ScrollTournamentListDown();
    EXPECT_EQ(s.rows[0]->mTop, 100.0f);
    // Row 3 went from 480 up to 400 and back down by 60. The rows stop at the top of the box, at
    // 100, and not where they first stood, at 120.
    EXPECT_EQ(s.rows[3]->mTop, 460.0f);
    EXPECT_EQ(s.red[3]->mTop, 490.0f);
}

// The list's state lives for the run, its screen does not: a screen built anew scrolls its own
// rows, whatever the state held when the screen before it went.
TEST(TournamentList, AScreenBuiltAnewScrollsItsOwnRows) {
    TournamentListState kept;
    {
        ListScreen gone;
        LayOutTournamentList();
        // The copy has to be taken inside the block, as the end of the block clears the global
        // along with the screen.
        kept = gTournamentList;
    }
    ListScreen s;
    // Put back only after the new screen is built, because its constructor clears the state. The
    // new screen thus meets a state that says the list is already laid out, for controls that no
    // longer exist.
    gTournamentList = kept;
    ScrollTournamentListUp();
    // One step from 120 gives 100 and the second gives 80, with the red button going from 150 to
    // 110, so the old state neither swallows a step nor adds one.
    EXPECT_EQ(s.rows[0]->mTop, 100.0f);
    ScrollTournamentListUp();
    EXPECT_EQ(s.rows[0]->mTop, 80.0f);
    EXPECT_EQ(s.red[0]->mTop, 110.0f);
}

TEST(TournamentList, ATableListNamesSixToTenTables) {
    const struct {
        const char* text;
        bool ok;
        // The table expected at index 6, or 0 where the text names no seventh one. Eleven names
        // are still accepted, and the seventh is stored as usual.
        int seventh;
    } cases[] = {
        {"1,2,3,4,5", false, 0},  {"1,2,3,4,5,x", false, 0},    {"", false, 0},
        {"1,2,3,4,5,6", true, 0}, {"1,2,3,4,5,6,17", true, 17}, {"1,2,3,4,5,6,7,8,9,10,11", true, 7},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the seventh table of one text could be taken for that of the
        // next.
        gTournamentList = TournamentListState{};
        EXPECT_EQ(ParseSelectedTournamentTables(c.text), c.ok) << c.text;
        EXPECT_EQ(gTournamentList.selectedTables[6], c.seventh) << c.text;
    }
    gTournamentList = TournamentListState{};
}

TEST(TournamentList, WithoutTheServiceTheListSaysSo) {
    const OnlineConfig saved = OnlineConfig_Get();
    // A default configuration names no service. The saved one is put back at the end for the tests
    // that follow.
    OnlineConfig_Set(OnlineConfig{});
    CLumenorLeaderboardInterface lb;
    Leaderboard_SetInstance(&lb);
    {
        ListScreen s;
        // Emptied first, so that an empty text afterwards proves that opening the list wrote no
        // message there.
        gGenericOverlay.mainText[0] = '\0';
        TournamentList_Open(0);
        EXPECT_STREQ(gGenericOverlay.mainText, "") << "said in the list's box, not over it";
        EXPECT_FALSE(OnlineJobs_Pending()) << "nothing asked without a service";
        EXPECT_EQ(s.rows[0]->mNumAttachedLabels, 2) << "the rows are laid out all the same";
        // No row stands empty, for a tab pressed either.
        ShowAllTournaments();
        for (GUIButtonGeneric* row : s.rows) EXPECT_EQ(row->mVisible, 0);
    }
    // The instance points at a local object, so it is taken back before that object goes. The
    // inner block has already ended the screen by then.
    Leaderboard_SetInstance(nullptr);
    OnlineConfig_Set(saved);
}

// The set-up settings from their start values, and one press of a callback by name.
struct SetupTest : ::testing::Test {
    // The screen member is built before this runs and goes after TearDown, so the manager exists
    // throughout. The callbacks are registered for each test because the manager that holds them
    // is shut down with the screen.
    void SetUp() override {
        gTournamentSetup = TournamentSetupSettings{};
        RegisterTournamentSetupCallbacks();
        for (const char* name : {"TournamentTypeButton", "GoalTypeButton", "PenaltyButton", "NumTablesButton",
                                 "SkillLevelButton", "QualifyButton", "BracketButton", "NumQualifiersButton",
                                 "QualifyTimeButton", "BracketTimeButton", "PrivacyButton"})
            screen.Button(name);
    }
    void TearDown() override {
        gTournamentSetup = TournamentSetupSettings{};
        CMenuManager::Instance()->mCurrentState = 0;
        CMenuManager::Instance()->mNextState = 0;
    }
    // Goes through the registered name, as a button on a screen would, so a callback registered
    // under another name fails here too.
    static void Press(const char* name) { GUIManager::Instance()->FindPressCallback(name).CallPress(); }
    std::string Text(const char* button) {
        // Finds the button by kind and name, so it must be one of those added in SetUp.
        const char* text = GUIManager::Instance()->FindControl(kGUIButton, button)->GetText();
        return text ? text : "";
    }
    Screen screen;
};

TEST_F(SetupTest, EachOptionCyclesThroughItsValues) {
    const struct {
        // These bring the options to the point of interest and are not checked. Two presses of the
        // type reach Vor Ovaz, where the number of tables switches between 18 and 9 instead of
        // counting from 1 to 10. The 23 presses of the qualifying time stop just short of 48, so
        // the checked ones cover the last value and the turn back to 1.
        std::vector<const char*> before; // presses from the start values first
        const char* callback;
        const char* button;
        std::vector<std::string> shown; // the button's text after each press
    } cases[] = {
        {{},
         "TournamentGoalCB",
         "GoalTypeButton",
         {"Goal Type: 1 min.", "Goal Type: 5 min.", "Goal Type: 10 min.", "Goal Type: None",
          "Goal Type: 1 min.", "Goal Type: 1 min."}},
        {{},
         "TournamentNumTablesCB",
         "NumTablesButton",
         {"Number of Tables: 5", "Number of Tables: 6", "Number of Tables: 7", "Number of Tables: 8",
          "Number of Tables: 9", "Number of Tables: 10", "Number of Tables: 1"}},
        {{"TournamentTypeCB", "TournamentTypeCB"},
         "TournamentNumTablesCB",
         "NumTablesButton",
         {"Number of Tables: 18", "Number of Tables: 9", "Number of Tables: 18"}},
        {{},
         "TournamentTypeCB",
         "TournamentTypeButton",
         {"Tournament Type: Best Score Run Tables", "Tournament Type: Vor Ovaz",
          "Tournament Type: Best Score Select Tables"}},
        {{},
         "NumTournamentQualifiersCB",
         "NumQualifiersButton",
         {"Number of Qualifiers8", "Number of Qualifiers16", "Number of Qualifiers32",
          "Number of Qualifiers64", "Number of Qualifiers2", "Number of Qualifiers4"}},
        {{},
         "TournamentPenaltyCB",
         "PenaltyButton",
         {"Penalty Type: 5%", "Penalty Type: 10%", "Penalty Type: 25%", "Penalty Type: 50%",
          "Penalty Type: 100%", "Penalty Type: None"}},
        {std::vector<const char*>(23, "TournamentQualifyPeriodCB"),
         "TournamentQualifyPeriodCB",
         "QualifyTimeButton",
         {"Qualify Time: 48", "Qualify Time: Until Full", "Qualify Time: 1"}},
        {std::vector<const char*>(39, "TournamentBracketPeriodCB"),
         "TournamentBracketPeriodCB",
         "BracketTimeButton",
         {"Bracket Time: 48", "Bracket Time: 1"}},
        {{},
         "TournamentPrivacySettingsCB",
         "PrivacyButton",
         {"Privacy Settings: Private", "Privacy Settings: Friends", "Privacy Settings: Open"}},
        {{},
         "TournamentSkillLevelCB",
         "SkillLevelButton",
         {"Skill Level: Wanna Be", "Skill Level: Wizard", "Skill Level: Beginner", "Skill Level: Standard"}},
        // Without a qualifying round the bracket round is on and stays on.
        {{"TournamentQualifyCB"},
         "TournamentBracketRoundCB",
         "BracketButton",
         {"Bracket Round: On", "Bracket Round: On"}},
        {{}, "TournamentBracketRoundCB", "BracketButton", {"Bracket Round: Off", "Bracket Round: On"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The presses of one case change the settings all options share, so each case has to begin
        // from the start values.
        gTournamentSetup = TournamentSetupSettings{};
        for (const char* name : c.before) Press(name);
        for (const std::string& expected : c.shown) {
            Press(c.callback);
            EXPECT_EQ(Text(c.button), expected);
        }
    }
}

TEST_F(SetupTest, TurningQualifyingOffForcesTheBracketRoundOn) {
    Press("TournamentBracketRoundCB");
    EXPECT_EQ(gTournamentSetup.mBracketRound, 0);
    // One press changes both settings and writes both buttons, so the bracket button's text is
    // checked although it was not pressed.
    Press("TournamentQualifyCB");
    EXPECT_EQ(Text("QualifyButton"), "Qualify: Off");
    EXPECT_EQ(Text("BracketButton"), "Bracket Round: On");
    Press("TournamentQualifyCB");
    EXPECT_EQ(Text("QualifyButton"), "Qualify: On");
}

TEST_F(SetupTest, HostingATournamentPicksItsTablesAndPlaysARound) {
    CMenuManager* menus = CMenuManager::Instance();
    // The order matters: Select(0, ...) means this list and Select(1, ...) the one after it.
    screen.TableList("TableAddScroll", {61, 95, 96, 3});
    screen.TableList("TableSelectScroll", {95, 96});
    const struct {
        const char* callback;
        int menu;
    } path[] = {
        {"HostTournamentCB", MENU_TYPE_HOST_TOURNAMENT},
        {"TournamentSetupContinueCB", MENU_TYPE_TOURNAMENT_CREATED},
        {"JoinTournamentCB", MENU_TYPE_TOURNAMENT_TABLES},
        {"PlayTournamentQualifierCB", MENU_TYPE_TOURNAMENT_PLAY},
        {"ViewTournamentCardCB", MENU_TYPE_TOURNAMENT_CARD},
        {"FindTournamentCB", MENU_TYPE_FIND_TOURNAMENT},
    };
    for (const auto& step : path) {
        // Cleared before each press, so that a callback that asks for no menu cannot pass on the
        // value left by the one before.
        menus->mNextState = 0;
        Press(step.callback);
        EXPECT_EQ(menus->mNextState, step.menu) << step.callback;
    }
    // Four tables asked for: the fourth pick opens the lobby, a fifth is not stored.
    menus->mNextState = 0;
    // Items 0, 2, 2 and 3 are tables 61, 96, 96 and 3; the same table may be picked twice.
    for (int item : {0, 2, 2, 3}) {
        screen.Select(0, item);
        Press("TournamentTableAddCB");
    }
    EXPECT_EQ(gTournamentSetup.mAddedTableCount, 4);
    // The added tables are stored from index 1, so the four picks fill 1 to 4.
    EXPECT_EQ(std::vector<int>(gTournamentSetup.mAddedTables + 1, gTournamentSetup.mAddedTables + 5),
              (std::vector<int>{61, 96, 96, 3}));
    EXPECT_EQ(gTournamentSetup.mLobbyReady, 1);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TOURNAMENT_TABLES);
    screen.Select(0, 1);
    Press("TournamentTableAddCB");
    EXPECT_EQ(gTournamentSetup.mAddedTableCount, 4);

    screen.Select(1, 1);
    Press("PlayTournamentRoundCB");
    // Item 1 of the second list, which holds 95 and 96.
    EXPECT_EQ(gCurrentTableId, 96);
    EXPECT_EQ(gTournamentSetup.mPlayRequested, 1);
    // TearDown does not reset this global, so it is done here.
    gCurrentTableId = 0;

    // Back goes one screen back where there is one.
    const struct {
        int from, to;
    } backs[] = {{MENU_TYPE_FIND_TOURNAMENT, MENU_TYPE_TOURNAMENTS},
                 {MENU_TYPE_TOURNAMENT_CREATED, MENU_TYPE_HOST_TOURNAMENT},
                 {MENU_TYPE_TOURNAMENT_PLAY, MENU_TYPE_TOURNAMENT_TABLES},
                 {MENU_TYPE_TOURNAMENT_CARD, MENU_TYPE_TOURNAMENT_TABLES}};
    for (const auto& b : backs) {
        // Where Back leads depends on the menu on show, which is set by hand since no frame moves
        // to the requested one.
        menus->mCurrentState = b.from;
        Press("TournamentBackButtonCB");
        EXPECT_EQ(menus->mNextState, b.to) << b.from;
    }
}

TEST(TournamentJoin, FromTheListThroughTheRulesIntoTournamentPlay) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    // The list reads its tournament from one database and tournament play from another, so number
    // 31 is entered in both. Start and end lie a day either side of now, which keeps it running
    // whenever the test runs.
    List(service, "(31, 'Spring Cup', '3,17,42,5,6,7', NOW() - INTERVAL 1 DAY, NOW() + INTERVAL 1 DAY, '1')");
    service->Sql("Tournaments",
                 "INSERT INTO Tournament (id, tournamentType, tablesInTournament, timeStart, timeEnd) "
                 "VALUES (31, 0, '3,17,42,5,6,7', NOW() - INTERVAL 1 DAY, NOW() + INTERVAL 1 DAY)");
    service->Sql("leaderboards",
                 "INSERT INTO messages VALUES (0, 'Best score on each table counts.', 'mobile', 0)");
    ListScreen s;
    ShowActiveTournaments();
    OnlineJobs_Finish();
    ShowTournamentDetails(s.rows[0]);
    OnlineJobs_Finish();
    EXPECT_EQ(gTournamentList.selectedId, 31);

    // Play Tournament: the status message, Continue shows the rules, Join enters the player.
    TournamentManager* tm = TournamentManager::GetInstance();
    tm->InitTournament();
    OnlineJobs_Finish();
    // rfind with position 0 matches at the very start only, so the rest of the message is left
    // open.
    EXPECT_EQ(std::string(gGenericOverlay.mainText).rfind("There is currently an active tournament", 0), 0u);
    // The overlay keeps one callback for its button, and each step replaces it: first it shows the
    // rules, then it joins, then it retries. Each press therefore needs the answer to the one
    // before.
    gGenericOverlay.cont.CallPress();
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText, "Best score on each table counts.");

    // A join whose entries the service does not take leaves the player out, with a retry.
    service->Sql("Tournaments", "CREATE TRIGGER refuse BEFORE INSERT ON TournamentEntries FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    gGenericOverlay.cont.CallPress();
    OnlineJobs_Finish();
    // Dropped before the retry, which would otherwise be refused in the same way.
    service->Sql("Tournaments", "DROP TRIGGER refuse");
    EXPECT_EQ(tm->mInTournamentGame, 0);
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineServiceFailed));

    CMenuManager::Instance()->mNextState = 0;
    gGenericOverlay.cont.CallPress(); // Retry
    OnlineJobs_Finish();
    EXPECT_EQ(tm->mInTournamentGame, 1);
    EXPECT_EQ(CMenuManager::Instance()->mNextState, MENU_TYPE_TOURNAMENT_TABLE_SELECT);
    // One entry for each of the six tables. A count of exactly six also shows that the refused
    // join left no entries behind and that the retry did not add them twice.
    EXPECT_EQ(service->Sql("Tournaments",
                           "SELECT count(*) FROM TournamentEntries WHERE tournamentId=31 AND userId=5001"),
              "6");
}

} // namespace tournament_screens_test
