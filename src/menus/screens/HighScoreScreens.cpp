// The high-score screen (menu 22): the saved high scores of a table, five rows of initials and
// score (four on tables that keep four), with the other tables' lists one step away. Also the
// continue actions after a game and the resets of the saved high scores.

#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/MenuTableAccess.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/MainMenuScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/TableMenuFamily.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"

#include <string>

int32_t gShownHighScoreTable = 0;

namespace high_score_screens {

constexpr int kRows = 5;
constexpr const char* kResetTitle = "Reset High Scores";
constexpr const char* kResetAllQuestion = "Are you sure you want to reset the local high scores for every table?";
constexpr const char* kResetTableQuestion =
    "Are you sure you want to reset the local high scores for this table? (Other tables will not be affected)";
constexpr const char* kResetDone = "High Scores have been reset.";
const MenuText5 kBack = {{"Back", "Pr\xE9" "c", "Indietro", "Zur\xFC" "ck", "Atr\xE1s"}};

// The tables whose machines keep four high scores (no grand champion is shown).
constexpr int kFourScoreTables[] = {2, 3, 6, 9, 28, 29, 41, 51, 54, 57, 60, 61, 65, 70, 75, 101, 114};

bool ChallengeCase() {
    return gGameMode == 5 && Challenge_CurrentTableId() == -1;
}

struct Rows {
    GUIControlBase* names[kRows];
    GUIControlBase* scores[kRows];
    bool Complete() const {
        for (int i = 0; i < kRows; ++i)
            if (!names[i] || !scores[i]) return false;
        return true;
    }
};

Rows FindRows(GUIUserInterface* ui) {
    Rows rows{};
    if (!ui) return rows;
    for (int i = 0; i < kRows; ++i) {
        char name[32];
        StrPrintf(name, int(sizeof name), "HighScoreName%d", i + 1);
        rows.names[i] = ui->FindControl(kGUITextLabel, name);
        StrPrintf(name, int(sizeof name), "HighScore%d", i + 1);
        rows.scores[i] = ui->FindControl(kGUITextLabel, name);
    }
    return rows;
}

void Fill(const Rows& rows, int tableId) {
    if (!rows.Complete()) return;
    const int n = HighScores_RowCount(tableId);
    const PBHighScoreEntry* saved = Save_HighScores(ChallengeCase() ? 0 : tableId);
    for (int i = 0; i < n && saved; ++i) {
        const PBHighScoreEntry& entry = saved[n == kRows ? i : i + 1];
        char name[8], score[32];
        StrPrintf(name, int(sizeof name), "%c%c%c", entry.initials[0], entry.initials[1], entry.initials[2]);
        StrFormatThousands(score, int(sizeof score), entry.score);
        rows.names[i]->SetText(name);
        rows.scores[i]->SetText(score);
    }
    ShowControl(rows.names[kRows - 1], n == kRows ? 1 : 0);
    ShowControl(rows.scores[kRows - 1], n == kRows ? 1 : 0);
}

// Steps the shown table to the next available one in the direction, wrapping; it stays when no
// table is available.
void Step(int direction) {
    int id = gShownHighScoreTable;
    for (int tries = 0; tries <= kCatalogueIds + 1; ++tries) {
        if (direction < 0)
            id = id <= 0 ? kCatalogueIds - 1 : id - 1;
        else
            id = id >= kCatalogueIds ? 1 : id + 1;
        if (IsTableAvailable(id)) {
            gShownHighScoreTable = id;
            break;
        }
    }
    GUIUserInterface* ui = Menus()->mCurrentUI;
    if (GUIControlBase* logo = ui ? ui->FindControl(kGUIGraphic, "TableMenuLogo") : nullptr) {
        const int current = gCurrentTableId;
        gCurrentTableId = gShownHighScoreTable;
        SetTableLogoRSID(logo, gShownHighScoreTable);
        gCurrentTableId = current;
    }
    HighScores_ShowTable();
}

void BackToPrevMenuAction(void*) {
    CMenuManager::Instance()->BackToPrevMenu();
}

void Confirm(const char* question, GUIPressFunction reset) {
    GenericOverlay_SetBackAction(CMenuManager::Instance(), BackToPrevMenuAction);
    GenericOverlay_SetContinueAction(nullptr, reset);
    GenericOverlay_SetMessage(kResetTitle, question, 1, 1);
    GenericOverlay_FocusBack();
    RequestMenu(MENU_TYPE_GENERIC_OVERLAY);
}

} // namespace high_score_screens

int HighScores_RowCount(int tableId) {
    for (int id : high_score_screens::kFourScoreTables)
        if (id == tableId) return 4;
    return 5;
}

int HighScores_Setup(GUIUserInterface* ui) {
    using namespace high_score_screens;
    CMenuManager* menus = Menus();
    gShownHighScoreTable = gCurrentTableId;
    const int current = menus->mCurrentState;
    GUIControlBase* back = ui ? ui->FindControl(kGUIButton, "BackButton") : nullptr;
    GUIControlBase* next = ui ? ui->FindControl(kGUIButton, "ContinueButton") : nullptr;
    // The screen's way out that shows takes Backspace too (its key goes with it) and the keys'
    // focus; the other is hidden with its key.
    auto leaveBy = [ui](GUIControlBase* way, GUIControlBase* hidden) {
        for (GUIControlBase* button : {way, hidden}) {
            const std::string key = std::string(button ? button->mName : "") + "_Key";
            if (button != way) ShowControl(button, 0);
            ShowControl(ui ? ui->FindControl(kGUIButton, key.c_str()) : nullptr, button == way ? 1 : 0);
        }
        FocusOnButton(way);
    };
    if (current == MENU_TYPE_TABLE_SUB_MENU) ShowControl(ui ? ui->FindControl(kGUIButton, "HighScoreContinue") : nullptr, 0);
    const Rows rows = FindRows(ui);
    if (!rows.Complete()) return 1;
    Fill(rows, gCurrentTableId);
    if (gGameMode == 5 && gCurrentTable) {
        leaveBy(next, back);
        SetControlText(next, MenuText(kBack));
        return 1;
    }
    const int previous = menus->LastHistoryEntry();
    if (current == MENU_TYPE_MAIN_MENU || (current == MENU_TYPE_HIGH_SCORES && previous == MENU_TYPE_TABLE_SUB_MENU) ||
        current == MENU_TYPE_TABLE_SUB_MENU)
        leaveBy(back, next);
    else
        leaveBy(next, back);
    return 1;
}

void HighScores_ShowTable() {
    high_score_screens::Fill(high_score_screens::FindRows(Menus()->mCurrentUI), gShownHighScoreTable);
}

void HighScores_PrevTable() {
    high_score_screens::Step(-1);
}

void HighScores_NextTable() {
    high_score_screens::Step(1);
}

void HighScores_FinalScoreContinue() {
    if (gTenGoalsThisGame) {
        RequestMenu(MENU_TYPE_FINAL_SCORE_NOTICE_B);
        gTenGoalsThisGame = 0;
        return;
    }
    if (gFiveGoalsThisGame) {
        RequestMenu(MENU_TYPE_FINAL_SCORE_NOTICE_A);
        gFiveGoalsThisGame = 0;
        return;
    }
    // The final scores the player opened from the high scores of the table menu (no game's end to
    // go on from): their Continue goes back to the high scores, where the focus stands again on
    // the button left. Before, it went on to the table menu, whose focus started on Play.
    CMenuManager* menus = Menus();
    if (menus->mCurrentState == MENU_TYPE_GAME_OVER_SCORES &&
        menus->LastHistoryEntry() == MENU_TYPE_HIGH_SCORES && menus->mHistoryCount >= 2 &&
        menus->mHistory[menus->mHistoryCount - 2] == MENU_TYPE_TABLE_MENU) {
        menus->BackToPrevMenu();
        return;
    }
    Save_WriteProgress();
    RequestMenu(MENU_TYPE_TABLE_MENU);
}

void HighScores_GoalsCompleteContinue() {
    Save_WriteProgress();
    if (gGameMode == 5) return;
    Menus()->CloseAllMenus();
    RequestMenu(MENU_TYPE_TABLE_MENU);
}

void ConfirmResetAllHighScores() {
    high_score_screens::Confirm(high_score_screens::kResetAllQuestion, [](void*) { ResetAllHighScores(); });
}

void ConfirmResetTableHighScores() {
    high_score_screens::Confirm(high_score_screens::kResetTableQuestion, [](void*) { ResetTableHighScores(); });
}

void ResetAllHighScores() {
    for (int id = 0; id < kCatalogueIds; ++id)
        if (GetTablePictureIndex(id) > 0) Save_ResetHighScores(id);
    Save_WriteProgress();
    Menu_ShowMessage(high_score_screens::kResetDone);
    Menus()->BackToPrevMenu();
    // The loaded table's machine keeps its own list, which its next game would bring back.
    Table_WriteHighScoresToMachine();
}

void ResetTableHighScores() {
    CMenuManager* menus = Menus();
    Save_ResetHighScores(gCurrentTableId);
    Save_WriteProgress();
    Menu_ShowMessage(high_score_screens::kResetDone);
    menus->BackToPrevMenu();
    menus->Update();
    HighScores_ShowTable();
    Table_WriteHighScoresToMachine();
}
