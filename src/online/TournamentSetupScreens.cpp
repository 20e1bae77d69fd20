/*
 * Connects the buttons and table lists of the set-up menus to one global settings struct,
 * gTournamentSetup. Registration binds callback names to small functions: some change a setting
 * and then rewrite the buttons that show it, some ask the menu manager for another state, and some
 * raise mPlayRequested to ask for a round. Button texts are not bound to the settings, so a change
 * shows only once the refresh function has run. Table picks work through pictures: the selected
 * item's picture is matched against the table icons to get a table id.
 */
#include "online/TournamentSetupScreens.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/TableCatalogue.h"
#include "table/TableGlobals.h"

#include <cstring>
#include <initializer_list>

TournamentSetupSettings gTournamentSetup;

namespace tournament_setup {

// Gives an empty string for a missing text, so the %s formats below are not handed a null pointer.
const char* Text(int array, int index) {
    const char* text = GetStringArray(array, index);
    return text ? text : "";
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

void Request(int menu) {
    Menus()->SetNextState(menu);
}

// Steps a setting by one, from past the last value back to the first.
void Cycle(int32_t& value, int first, int pastLast) {
    // pastLast is exclusive: Cycle(mType, 0, 3) runs 0, 1, 2, 0. A value already beyond the range
    // also lands on first.
    if (++value >= pastLast) value = first;
}

// A setting's callback: the change, then the texts of the buttons that show it.
template <class Change> void Press(Change change, std::initializer_list<const char*> buttons) {
    // The change has to come first: the refresh reads gTournamentSetup, and in the other order the
    // buttons would lag one press behind.
    change(gTournamentSetup);
    for (const char* name : buttons) TournamentSetup_RefreshButton(name);
}

} // namespace tournament_setup

void TournamentSetup_RefreshButton(const char* name) {
    using tournament_setup::Text;
    auto* button = dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, name));
    // Covers a missing control and one of another class alike, as dynamic_cast of null is null.
    // The setting itself has already changed by then.
    if (!button) return;
    const TournamentSetupSettings& s = gTournamentSetup;
    if (std::strcmp(name, "TournamentTypeButton") == 0) {
        // The value's text is found by offset, so the strings must stand in the order of the
        // values: types 0 to 2 read entries 23 to 25 of array 32.
        button->SetTextf("%s%s", Text(32, 9), Text(32, 23 + s.mType));
    } else if (std::strcmp(name, "GoalTypeButton") == 0) {
        // Goal types count from 1, hence the base 22: type 1 reads entry 23 and type 4 entry 26.
        button->SetTextf("%s%s", Text(31, 8), Text(31, 22 + s.mGoalType));
    } else if (std::strcmp(name, "PenaltyButton") == 0) {
        button->SetTextf("%s%s", Text(31, 9), Text(31, 26 + s.mPenalty));
    } else if (std::strcmp(name, "NumTablesButton") == 0) {
        button->SetTextf("%s%d", Text(32, 10), int(s.mNumTables));
    } else if (std::strcmp(name, "SkillLevelButton") == 0) {
        static const int kLevelTexts[4] = {34, 32, 35, 36}; // Beginner, Standard, Wanna Be, Wizard
        // The mask keeps the index inside the four entries whatever the setting holds. The entries
        // are not in ascending order, which is why a table is used here instead of an offset.
        button->SetTextf("%s%s", Text(31, 12), Text(31, kLevelTexts[s.mSkillLevel & 3]));
    } else if (std::strcmp(name, "QualifyButton") == 0) {
        button->SetTextf("%s%s", Text(32, 11), Text(1, s.mQualify ? 24 : 25));
    } else if (std::strcmp(name, "BracketButton") == 0) {
        button->SetTextf("%s%s", Text(32, 14), Text(1, s.mBracketRound ? 24 : 25));
    } else if (std::strcmp(name, "NumQualifiersButton") == 0) {
        button->SetTextf("%s%d", Text(32, 12), int(s.mNumQualifiers));
    } else if (std::strcmp(name, "QualifyTimeButton") == 0) {
        // 49 is a choice, not a number to show: 48 is printed as 48, while 49 gets entry 26 of
        // array 32.
        if (s.mQualifyTime < 49)
            button->SetTextf("%s%d", Text(32, 13), int(s.mQualifyTime));
        else
            button->SetTextf("%s%s", Text(32, 13), Text(32, 26));
    } else if (std::strcmp(name, "BracketTimeButton") == 0) {
        button->SetTextf("%s%d", Text(32, 15), int(s.mBracketTime));
    } else if (std::strcmp(name, "PrivacyButton") == 0) {
        button->SetTextf("%s%s", Text(32, 16), Text(32, 27 + s.mPrivacy));
    }
}

int TournamentSetup_SelectedTable(const char* scrollName) {
    auto* list = dynamic_cast<GUILeftRightScroll*>(
        GUIManager::Instance()->FindControl(kGUILeftRightScroll, scrollName));
    if (!list || !list->mSelected) return 0;
    const RSID picture = list->mSelected->GetRSID();
    // An item without a picture must stop here, or it would match any id whose icon look-up also
    // gives 0.
    if (picture == 0) return 0;
    // Ids start at 1, which leaves 0 free to mean no table. If two ids shared a picture, the lower
    // one would be returned.
    for (int id = 1; id < kCatalogueIds; ++id)
        if (GetTableIconRSID(id) == picture) return id;
    return 0;
}

void AddTournamentTable() {
    if (!GUIManager::Instance()->FindControl(kGUILeftRightScroll, "TableAddScroll")) return;
    const int id = TournamentSetup_SelectedTable("TableAddScroll");
    if (id == 0) return;
    // The count is raised before it is used as an index, so entry 0 stays unused and the
    // eighteenth table goes into entry 18, the last of the array.
    TournamentSetupSettings& s = gTournamentSetup;
    // A pick beyond the number of tables, or beyond the room of the list, is not stored.
    if (s.mAddedTableCount < s.mNumTables && s.mAddedTableCount < TournamentSetupSettings::kMaxTables)
        s.mAddedTables[++s.mAddedTableCount] = id;
    // Tested after storing, so the pick that completes the list also moves on: with mNumTables at
    // 4, the fourth pick raises the count to 4 and requests the table menu in the same press.
    if (s.mAddedTableCount >= s.mNumTables) {
        s.mLobbyReady = 1;
        tournament_setup::Request(MENU_TYPE_TOURNAMENT_TABLES);
    }
}

void PlayTournamentRound() {
    const int id = TournamentSetup_SelectedTable("TableSelectScroll");
    // Without a selected table neither field changes, so a round requested here comes with a table
    // id that matched a picture.
    if (id == 0) return;
    gTournamentSetup.mPlayRequested = 1;
    gCurrentTableId = id;
}

// One callback serves the back button of several menus, so the current state decides the target.
// States without a case, such as the host menu and the table menu, leave through ReturnToMenus; a
// new screen that should go back one step needs its own case.
void TournamentSetupBack() {
    CMenuManager* menus = tournament_setup::Menus();
    switch (menus->mCurrentState) {
    case MENU_TYPE_FIND_TOURNAMENT:
        menus->SetNextState(MENU_TYPE_TOURNAMENTS);
        break;
    case MENU_TYPE_TOURNAMENT_CREATED:
        menus->SetNextState(MENU_TYPE_HOST_TOURNAMENT);
        break;
    case MENU_TYPE_TOURNAMENT_PLAY:
    case MENU_TYPE_TOURNAMENT_CARD:
        menus->SetNextState(MENU_TYPE_TOURNAMENT_TABLES);
        break;
    default:
        menus->ReturnToMenus();
        break;
    }
}

void RegisterTournamentSetupCallbacks() {
    using namespace tournament_setup;
    using S = TournamentSetupSettings;
    // The callbacks capture nothing and reach their state through globals and singletons, so they
    // stay usable after this function returns. Only press holds gui, and it is used just during
    // registration.
    GUIManager* gui = GUIManager::Instance();
    auto press = [gui](const char* name, GUIPressFunction f) {
        gui->RegisterPressCallback(name, nullptr, f);
    };
    press("HostTournamentCB", [](void*) { Request(MENU_TYPE_HOST_TOURNAMENT); });
    press("FindTournamentCB", [](void*) { Request(MENU_TYPE_FIND_TOURNAMENT); });
    press("JoinTournamentCB", [](void*) {
        // AddTournamentTable requests the same menu with this flag at 1; clearing it here tells a
        // joined tournament from one whose tables were just picked.
        gTournamentSetup.mLobbyReady = 0;
        Request(MENU_TYPE_TOURNAMENT_TABLES);
    });
    press("TournamentTypeCB",
          [](void*) { Press([](S& s) { Cycle(s.mType, 0, 3); }, {"TournamentTypeButton"}); });
    press("TournamentGoalCB", [](void*) {
        Press(
            [](S& s) {
                // Goal type 1 takes two presses to leave: from the defaults the presses give 1
                // (repeat cleared), 2, 3, 4, then 1 with the repeat set again, so a full round is
                // five presses.
                if (s.mGoalType == 1 && s.mGoalRepeat) {
                    s.mGoalRepeat = 0;
                } else if (++s.mGoalType >= 5) {
                    s.mGoalType = 1;
                    s.mGoalRepeat = 1;
                }
            },
            {"GoalTypeButton"});
    });
    press("TournamentPenaltyCB",
          [](void*) { Press([](S& s) { Cycle(s.mPenalty, 0, 6); }, {"PenaltyButton"}); });
    press("TournamentNumTablesCB", [](void*) {
        Press(
            [](S& s) {
                // For type 2 a count other than 18 becomes 18, so 4 left from another type goes to
                // 18 and then 9. Under the other types a leftover 18 steps to 19, is past the end
                // and wraps to 1.
                if (s.mType == 2)
                    s.mNumTables = s.mNumTables == 18 ? 9 : 18;
                else
                    Cycle(s.mNumTables, 1, 11);
            },
            {"NumTablesButton"});
    });
    press("TournamentSkillLevelCB",
          [](void*) { Press([](S& s) { Cycle(s.mSkillLevel, 0, 4); }, {"SkillLevelButton"}); });
    press("TournamentQualifyCB", [](void*) {
        Press(
            [](S& s) {
                s.mQualify = !s.mQualify;
                // Keeps at least one of the two rounds on. Since this can change both settings,
                // both buttons are refreshed.
                if (!s.mQualify) s.mBracketRound = 1;
            },
            {"QualifyButton", "BracketButton"});
    });
    press("NumTournamentQualifiersCB", [](void*) {
        // Doubling keeps the count a power of two: from 4 the presses give 8, 16, 32, 64, then 2.
        Press([](S& s) { s.mNumQualifiers = s.mNumQualifiers >= 64 ? 2 : s.mNumQualifiers * 2; },
              {"NumQualifiersButton"});
    });
    // The end is 50, so that 49, the until-full choice, can be reached; the bracket time below has
    // no such choice and ends at 48.
    press("TournamentQualifyPeriodCB",
          [](void*) { Press([](S& s) { Cycle(s.mQualifyTime, 1, 50); }, {"QualifyTimeButton"}); });
    press("TournamentBracketRoundCB", [](void*) {
        // Ignored without a qualifying round, as switching the bracket off as well would leave the
        // tournament with no round.
        if (gTournamentSetup.mQualify)
            Press([](S& s) { s.mBracketRound = !s.mBracketRound; }, {"BracketButton"});
    });
    press("TournamentBracketPeriodCB",
          [](void*) { Press([](S& s) { Cycle(s.mBracketTime, 1, 49); }, {"BracketTimeButton"}); });
    press("TournamentPrivacySettingsCB",
          [](void*) { Press([](S& s) { Cycle(s.mPrivacy, 0, 3); }, {"PrivacyButton"}); });
    press("TournamentSetupContinueCB", [](void*) { Request(MENU_TYPE_TOURNAMENT_CREATED); });
    press("TournamentTableAddCB", [](void*) { AddTournamentTable(); });
    press("SendTournamentInviteCB", [](void*) {});
    press("PlayTournamentFinalRoundCB", [](void*) { gTournamentSetup.mPlayRequested = 1; });
    // Together with the qualifier callback below: type 0 goes to the play menu for both rounds,
    // type 1 requests play directly for both, and type 2 uses the menu for the qualifier only.
    press("PlayTournamentBracketRoundCB", [](void*) {
        if (gTournamentSetup.mType == 0)
            Request(MENU_TYPE_TOURNAMENT_PLAY);
        else
            gTournamentSetup.mPlayRequested = 1;
    });
    press("PlayTournamentQualifierCB", [](void*) {
        if (gTournamentSetup.mType == 1)
            gTournamentSetup.mPlayRequested = 1;
        else
            Request(MENU_TYPE_TOURNAMENT_PLAY);
    });
    press("PlayTournamentRoundCB", [](void*) { PlayTournamentRound(); });
    press("ViewTournamentCardCB", [](void*) { Request(MENU_TYPE_TOURNAMENT_CARD); });
    press("TournamentBackButtonCB", [](void*) { TournamentSetupBack(); });
}
