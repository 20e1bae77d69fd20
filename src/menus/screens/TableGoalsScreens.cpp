// The goals screens: five of a table's ten goals, each with a check mark or an empty box, on the
// table goals screen (menu 25, from the table menu and the pause menu) and the goals list (menu
// 26). Choosing a goal on the goals screen opens the instruction page that teaches it.

#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GUIContainer.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/InstructionScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "table/TableGlobals.h"

#include <cstdio>

namespace table_goals_screens {

// The first check mark goes with goals 0 to 4, the second with goals 5 to 9. The setups choose by
// the first goal shown, so one screen uses a single kind.
constexpr RSID kStandardDone = RSID(0x20EE0010), kFurtherDone = RSID(0x20EE0011);
constexpr RSID kNotDone = RSID(0x20EE0003);
constexpr int kShown = 5;

// The mark of a goal: the set's check mark when done, else the empty box.
RSID MarkOf(int tableId, int goal, RSID done) {
    // The mask holds one bit per goal, the lowest for goal 0: a mask of 0x21 means that goals 0
    // and 5 are done.
    return (Save_GoalMask(tableId) >> goal) & 1u ? done : kNotDone;
}

GUIGraphic* AddMark(GUIContainer* to, GUIControlBase* parent, RSID rsid, float x, float y) {
    auto* mark = new GUIGraphic(rsid, parent, x, y);
    if (!mark) return nullptr;
    if (to) to->AddChild(mark);
    mark->SetScale(0.5f);
    return mark;
}

} // namespace table_goals_screens

int TableGoals_FirstGoal(int tableId, int honourJustDone) {
    const uint8_t* options = Save_TableOptions(tableId);
    // A table without an options record counts as not having the option, and so shows goals 0 to
    // 4.
    const bool wizard = options && options[kTableOptionWizard1];
    if (!wizard) return 0;
    // The condition covers both tests: only a caller that passes 1 while gFiveGoalsThisGame is set
    // still gets goals 0 to 4. With 0 passed, the option alone moves the screen on to goals 5 to
    // 9.
    return honourJustDone && gFiveGoalsThisGame ? 0 : 5;
}

int TableGoals_Setup(GUIUserInterface*) {
    using namespace table_goals_screens;
    GUIControlBase* ui = FindOnScreen(0, "TableGoalsUI");
    GUIControlBase* buttons[kShown] = {};
    for (int i = 0; i < kShown; ++i) {
        char name[32]; // room for any number
        std::snprintf(name, sizeof name, "Goal%dButton", i + 1);
        buttons[i] = FindOnScreen(0, name);
        // All buttons are looked up before any is changed, so a missing one leaves the screen
        // without half of its texts and marks.
        if (!buttons[i]) return 0;
    }
    if (!ui) return 0;
    const int first = TableGoals_FirstGoal(gCurrentTableId, 1);
    const RSID done = first == 0 ? kStandardDone : kFurtherDone;
    // The check mark is loaded before the loop below makes graphics from it.
    CResourceManager::Instance()->LoadResource(done);
    auto* container = dynamic_cast<GUIContainer*>(ui);
    for (int i = 0; i < kShown; ++i) {
        const int goal = first + i;
        buttons[i]->SetText(TableGoals_Text(gCurrentTableId, goal));
        AddMark(container, buttons[i], MarkOf(gCurrentTableId, goal, done), ui->mLeft, buttons[i]->mTop + 2.0f);
    }
    const int from = Menus()->mCurrentState;
    // Arriving from the pause menu or the table selection, the screen hides its select button and,
    // if it is a controller menu, starts with nothing selected.
    if (from == MENU_TYPE_PAUSE || from == MENU_TYPE_TABLE_SELECT) {
        ShowControl(FindOnScreen(kGUIButton, "SelectButton"), 0);
        if (ui->mType == kGUIControllerInterface && container) container->ClearSelection();
    }
    return 1;
}

int TableGoals_SetupLabels(GUIUserInterface*) {
    using namespace table_goals_screens;
    GUIControlBase* labels[kShown] = {};
    for (int i = 0; i < kShown; ++i) {
        char name[32]; // room for any number
        std::snprintf(name, sizeof name, "Goal%dButton", i + 1);
        // This screen uses the same control names for text labels, so the look-up asks for the
        // type as well.
        labels[i] = FindOnScreen(kGUITextLabel, name);
        if (!labels[i]) return 0;
    }
    // Passes 0, so gFiveGoalsThisGame plays no part in the goals list.
    const int first = TableGoals_FirstGoal(gCurrentTableId, 0);
    const RSID done = first == 0 ? kStandardDone : kFurtherDone;
    CResourceManager::Instance()->LoadResource(done);
    for (int i = 0; i < kShown; ++i) {
        const int goal = first + i;
        GUIControlBase* label = labels[i];
        label->SetText(TableGoals_Text(gCurrentTableId, goal));
        GUIControlBase* parent = label->mParent;
        AddMark(dynamic_cast<GUIContainer*>(parent), label, MarkOf(gCurrentTableId, goal, done),
                (parent ? parent->mLeft : 0.0f) + 140.0f, label->mTop + 24.0f);
    }
    return 1;
}

void TableGoals_ShowGoalInstruction() {
    CMenuManager* menus = Menus();
    // From the pause menu, choosing a goal leaves the instruction state untouched and opens
    // nothing.
    if (menus->LastHistoryEntry() == MENU_TYPE_PAUSE) return;
    InstructionTable& set = InstructionSet;
    gInstructionPlayMode = 0;
    set.currentChapter = 0;
    set.currentPage = 0;
    InstructionFile_Load(InstructionFile_TableResource(), "");
    auto* list = dynamic_cast<GUIContainer*>(FindOnScreen(0, "TableGoalsButtonsList"));
    GUIControlBase* selected = list ? list->mSelected : nullptr;
    if (!selected) return;
    const char* text = selected->GetText();
    // The button is matched by its text: it was filled from TableGoals_Text, so comparing with all
    // ten texts of the table gives the goal number back, whichever five are shown.
    int goal = -1;
    for (int g = 0; g < 10 && goal < 0; ++g)
        if (StrEqual(text, TableGoals_Text(gCurrentTableId, g))) goal = g;
    if (goal < 0) return;
    // Each loop is bounded both by the loaded count and by the array size, so a count larger than
    // the array cannot lead past its end.
    for (int c = 0; c < set.chapterCount && c < kInstructionChapters; ++c) {
        const InstructionChapter& chapter = set.chapters[c];
        for (int p = 0; p < chapter.pageCount && p < kInstructionPages; ++p) {
            const InstructionPage& page = chapter.pages[p];
            for (int i = 0; i < page.goalCount && i < kInstructionGoals; ++i) {
                if (page.goals[i] != goal) continue;
                // The first page that lists the goal wins, in chapter and then page order.
                // Position and goalJump are set before the menu is requested, so the instruction
                // screen finds them ready; when no page lists the goal, no menu change is
                // requested.
                set.currentChapter = int8_t(c);
                set.currentPage = int8_t(p);
                gInstructionScreen.goalJump = 1;
                menus->SetNextState(MENU_TYPE_INSTRUCTIONS);
                return;
            }
        }
    }
}
