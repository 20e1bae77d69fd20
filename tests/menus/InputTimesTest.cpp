// One press, one step, by the key events' own times: timed key and pad events go through the real
// input path (SDL's queue with the events' own timestamps, the host layer's translation and timed
// input, the update steps' moments, the input hub, the GUI manager) into the screens of the demo
// data: the main menu, Options, the table grid, a table's menu, a list and the text entry. The
// program's passes fall in several ways: one every 16 ms, every 166 ms, every second, at random gaps
// of up to 2 s, and a 3 s stall in the middle of a press. Whatever the passes, a press of 30, 120 or
// 390 ms is one step and a hold of a second six (at its press, 400 ms on, then every 144 ms while
// held), and nothing comes after the key is let go.

#include "TimedInputRig.h"

#include "engine/FileIO.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUISelectableList.h"
#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "host/Pads.h"
#include "host/Window.h"
#include "menus/MenuPlatform.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "online/TextEntry.h"
#include "platform/CInputInterface.h"
#include "platform/ControllerState.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace input_times_test {

using namespace menu_test;
using namespace screen_test;
using namespace timed_input;

constexpr int kTable = 11;

class InputTimesTest : public TimedInputTest {
protected:
    // The steps made in a controller menu's column so far, counted after every update step (each
    // takes one moment, so one step at most): a jump of more than one place is the column wrapping
    // round.
    std::function<int()> StepsOf(const char* menu) {
        auto steps = std::make_shared<std::pair<int, int>>(0, ColumnPlace(menu)); // made, last place
        mAfterStep = [menu, steps] {
            const int now = ColumnPlace(menu), moved = now - steps->second;
            steps->first += moved > 1 ? -1 : moved < -1 ? 1 : moved;
            steps->second = now;
        };
        return [steps] { return steps->first; };
    }

    // The steps a press of the given length must make.
    static int StepsOf(uint64_t ms) {
        return ms <= kHostRepeatFirstMs ? 1 : 2 + int((ms - kHostRepeatFirstMs - 1) / kHostRepeatMs);
    }

    // Every schedule and every length of press, the key down then the opposite key, on a screen
    // whose place the function gives: each press moves it by the steps its length gives, no more.
    void PressesOnEverySchedule(const std::string& screen, int downKey, int upKey, bool pad,
                                const std::function<int()>& place) {
        for (const Schedule& schedule : Schedules()) {
            for (uint64_t ms : {30u, 120u, 390u, 1000u}) {
                for (const int key : {downKey, upKey}) {
                    const int before = place();
                    Press(key, pad, ms, schedule);
                    const int moved = key == downKey ? place() - before : before - place();
                    EXPECT_EQ(moved, StepsOf(ms)) << screen << ": a press of " << ms << " ms, passes "
                                                  << schedule.name << (key == downKey ? ", down" : ", up");
                }
            }
        }
    }

    static std::vector<Schedule> Schedules() {
        static uint32_t random = 12345;
        return {
            kEvery16Ms,
            {"every 166 ms", [](uint64_t at, uint64_t, uint64_t) { return at + 166; }},
            {"every second", [](uint64_t at, uint64_t, uint64_t) { return at + 1000; }},
            {"at random gaps of up to 2 s",
             [](uint64_t at, uint64_t, uint64_t) {
                 random = random * 1103515245u + 12345u;
                 return at + 1 + (random >> 8) % 2000;
             }},
            {"every 16 ms with a 3 s stall mid-press",
             [](uint64_t at, uint64_t down, uint64_t up) {
                 const uint64_t stall = down + (up - down) / 2;
                 return at < stall && at + 16 >= stall ? stall + 3000 : at + 16;
             }},
        };
    }

    // The place of a controller menu's focus in its column: the active buttons that share the
    // focused one's extent across, from the top.
    static int ColumnPlace(const char* menu) {
        auto* ui = dynamic_cast<GUIControllerInterface*>(GUIManager::Instance()->FindControlByName(menu));
        if (!ui || !ui->mSelected) return -100;
        const GUIControlBase* focus = ui->mSelected;
        int place = 0;
        for (GUIControlBase* c : ui->mChildren)
            if (c != focus && c->mActive && c->mType == kGUIButton && c->mLeft < focus->mRight &&
                focus->mLeft < c->mRight && c->mTop < focus->mTop)
                ++place;
        return place;
    }

    // Runs of quick taps of mixed arrows, as a player taps them: each key let go `holdMs` after it
    // went down, the next `gapMs` after that (0: every event of the run at once, as a stalled
    // window system hands them over), the passes falling as the schedule has them; where the run
    // leaves the focus, by the function, against where its steps lead.
    struct TapRun {
        std::vector<int> keys; // SDL scancodes
        int x, y;              // where the focus stands afterwards, from where it stood before the first run
    };
    void TapRuns(const std::string& screen, const std::vector<TapRun>& runs,
                 const std::function<std::pair<int, int>()>& place) {
        for (const Schedule& schedule : Schedules()) {
            for (const auto& [holdMs, gapMs] : {std::pair<uint64_t, uint64_t>{40, 40}, {0, 0}, {1, 1}}) {
                const auto [x0, y0] = place();
                for (const TapRun& run : runs) {
                    std::vector<TimedEvent> events;
                    uint64_t t = gNowMs + 37;
                    for (const int key : run.keys) {
                        events.push_back({t, kKey, key, true});
                        events.push_back({t + holdMs, kKey, key, false});
                        t += holdMs + gapMs;
                    }
                    Play(events, schedule);
                    const auto [x, y] = place();
                    EXPECT_EQ(std::pair(x - x0, y - y0), std::pair(run.x, run.y))
                        << screen << ": taps " << holdMs << " ms held, " << gapMs << " ms apart, passes "
                        << schedule.name << ", run " << (&run - runs.data());
                }
            }
        }
    }
};

// Every launch button of the grid on show, with the table it carries.
void GridButtons(GUIControlBase* c, std::vector<GUIControlBase*>* out) {
    if (!c) return;
    if (c->mType == kGUIButton && std::strcmp(c->mName, "TableButton") == 0) out->push_back(c);
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        GridButtons(container->GetChild(i), out);
}

TEST_F(InputTimesTest, TheMainMenuOptionsAndATablesMenuStepOncePerPressAndSixTimesInAHeldSecond) {
    Go(MENU_TYPE_MAIN_MENU);
    Step();
    ASSERT_EQ(ColumnPlace("MainMenuButtons"), 0);
    // The columns wrap around, and a held second's six steps may go round one: the steps are
    // counted as they are made.
    PressesOnEverySchedule("the main menu", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, false,
                           StepsOf("MainMenuButtons"));
    // The pad's d-pad the same.
    PressesOnEverySchedule("the main menu by the pad", SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                           SDL_CONTROLLER_BUTTON_DPAD_UP, true, StepsOf("MainMenuButtons"));

    Go(MENU_TYPE_OPTIONS);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    ASSERT_EQ(ColumnPlace("OptionsButtons"), 0);
    PressesOnEverySchedule("Options", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, false, StepsOf("OptionsButtons"));
    mAfterStep = nullptr;

    OpenTableMenu(kTable);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    ASSERT_EQ(ColumnPlace("TableMenu"), 0);
    PressesOnEverySchedule("a table's menu", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, false,
                           [] { return ColumnPlace("TableMenu"); });
}

TEST_F(InputTimesTest, TheGridStepsARowPerPressAndSixInAHeldSecond) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_TABLE_SELECT);
    Step(3); // the grid sorts itself into its categories
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    // The rows of the grid as it opened, by the tables' tiles.
    std::vector<GUIControlBase*> tiles;
    GridButtons(Menus()->mCurrentUI, &tiles);
    ASSERT_GE(tiles.size(), 30u);
    std::vector<float> tops;
    for (GUIControlBase* t : tiles) tops.push_back(t->mTop);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::map<int, int> rowOf;
    for (GUIControlBase* t : tiles)
        rowOf[t->mIntData] = int(std::lower_bound(tops.begin(), tops.end(), t->mTop) - tops.begin());
    const auto row = [&rowOf] {
        const int table = gHighlightedTableId ? gHighlightedTableId : gCurrentTableId;
        return rowOf.count(table) ? rowOf[table] : -100;
    };
    ASSERT_GE(row(), 0);
    ASSERT_GE(int(tops.size()) - row(), 8) << "room for six rows down";
    PressesOnEverySchedule("the grid", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, false, row);
}

TEST_F(InputTimesTest, TheTextEntryTakesACharacterAwayPerPressOfBackspaceAndSixInAHeldSecond) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_FRIENDS);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_FRIENDS);
    ASSERT_TRUE(TextEntry_Open("Name", [](const char*) {}));
    ASSERT_NE(FocusedTextField, nullptr);
    const std::string typed(200, 'x');
    for (char c : typed) FocusedTextField->HandleChar(c);
    const int full = int(std::strlen(FocusedTextField->GetText()));
    ASSERT_GE(full, 100);
    // Each press takes its characters away: the text's length counts the presses' steps down.
    int presses = 0;
    for (const Schedule& schedule : Schedules()) {
        for (uint64_t ms : {30u, 120u, 390u, 1000u}) {
            const int before = int(std::strlen(FocusedTextField->GetText()));
            Press(SDL_SCANCODE_BACKSPACE, false, ms, schedule);
            EXPECT_EQ(before - int(std::strlen(FocusedTextField->GetText())), StepsOf(ms))
                << "a press of Backspace of " << ms << " ms, passes " << schedule.name;
            ++presses;
            ASSERT_TRUE(TextEntry_IsOpen()) << "Backspace reached the menus";
        }
    }
    EXPECT_EQ(presses, 20);
}

TEST_F(InputTimesTest, AListStepsAnItemPerPressAndSixInAHeldSecond) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_LEADERBOARDS);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_LEADERBOARDS);
    auto* list =
        dynamic_cast<GUISelectableList*>(GUIManager::Instance()->FindControlByName("LeaderboardsList"));
    ASSERT_NE(list, nullptr);
    GUILeftRightScroll::ItemList rows;
    for (int i = 0; i < 20; ++i) {
        auto* label = new GUITextLabel();
        label->SetRect(GUIRect{0, 100, 0, 40});
        rows.push_back(label);
    }
    list->SetupList(list->mLeft, list->mTop, list->mRight - list->mLeft, list->mBottom - list->mTop, rows, 0,
                    0, 0);
    list->SetSelectedIndex(0);
    PressesOnEverySchedule("a list", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, false,
                           [list] { return int(list->mSelectedIndex); });
}

// A click counts however quick it is: its press and release gathered in one pass (0 or 10 ms apart,
// as a quick click reaches a loaded machine) reach the menus as a press of the pointer in one step and
// its release in a later one, both where the click was made though the pointer has moved on by then,
// as a click held 150 ms does, at every pass schedule. Such a click was once lost at a few frames a
// second.
TEST_F(InputTimesTest, AClickReachesTheMenusAsAPressAndAReleaseHoweverQuickItIs) {
    Go(MENU_TYPE_MAIN_MENU);
    Step();
    int x = 700;
    for (const Schedule& schedule : Schedules()) {
        for (uint64_t ms : {0u, 10u, 150u}) {
            mPointerSteps.clear();
            x += 10;
            Click(x, 500, ms, schedule);
            const std::vector<PointerStep> once = {{true, x, 500}, {false, x, 500}};
            EXPECT_EQ(mPointerSteps, once) << "a click of " << ms << " ms, passes " << schedule.name;
        }
    }
}

// Loads wait for their files inside the update steps (the grid checks its tables by loading them,
// a load a step), with the program's wait step: a key pressed or let go meanwhile reaches the
// screen in the steps after the load. Backspace on the grid takes the player back to the main menu,
// however the passes fall. (The wait polled the input: it took the key's release, which no step
// then saw, and the player stayed on the grid.)
TEST_F(InputTimesTest, AKeyPressedWhileALoadWaitsReachesTheScreenAfterIt) {
    struct WaitHooks {
        WaitHooks() { InstallFileWaitHooks(); }
        ~WaitHooks() { FileIO_SetWaitHooks(nullptr); }
    } program;
    mAfterStep = [] { ASSERT_EQ(FileIO_WaitStep(), 1); }; // a load's wait in every step
    for (const Schedule& schedule : Schedules()) {
        Go(MENU_TYPE_MAIN_MENU);
        Go(MENU_TYPE_TABLE_SELECT);
        Step(3);
        ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
        Press(SDL_SCANCODE_BACKSPACE, false, 120, schedule);
        EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU) << "Backspace on the grid, passes " << schedule.name;
    }
    mAfterStep = nullptr;
}

// Runs of eight quick taps of mixed arrows, with the pointer resting in the window: on the main
// menu, Options and the grid, every tap is one step wherever the passes fall, also when a run's
// events reach the program all at once after a stall. On the grid the focus takes the pointer along
// (it moves when the window system next reports, a pass later): a backlog of taps taken over the
// steps of one pass once made the focus follow the pointer back to a tile it had passed, two
// columns off.
TEST_F(InputTimesTest, RunsOfQuickTapsOfMixedArrowsEndWhereTheirStepsLead) {
    SDL_WarpMouseInWindow(Native(), 200, 200);
    const int D = SDL_SCANCODE_DOWN, U = SDL_SCANCODE_UP, L = SDL_SCANCODE_LEFT, R = SDL_SCANCODE_RIGHT;
    Go(MENU_TYPE_MAIN_MENU);
    Step();
    TapRuns("the main menu",
            {{{D, D, D, D, D, D, U, D}, 0, 0},
             {{U, U, U, U, U, U, U, U}, 0, 4},
             {{D, D, U, D, D, D, D, D}, 0, 4},
             {{U, U, D, U, U, U, U, U}, 0, 4},
             {{D, U, D, D, U, U, D, U}, 0, 4},
             {{U, U, U, U}, 0, 0}},
            [] {
                return std::pair{0, ColumnPlace("MainMenuButtons")};
            });

    Go(MENU_TYPE_OPTIONS);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    TapRuns("Options",
            {{{D, D, D, D, D, U, U, U}, 0, 2},
             {{D, D, D, U, U, U, U, U}, 0, 0},
             {{D, D, U, D, D, D, U, D}, 0, 4},
             {{U, U, U, D, U, U, D, D}, 0, 2},
             {{D, D, D, U, U, U, U, U}, 0, 0}},
            [] {
                return std::pair{0, ColumnPlace("OptionsButtons")};
            });

    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_TABLE_SELECT);
    Step(3);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    std::vector<GUIControlBase*> tiles;
    GridButtons(Menus()->mCurrentUI, &tiles);
    ASSERT_GE(tiles.size(), 30u);
    std::vector<float> lefts, tops;
    for (GUIControlBase* t : tiles) lefts.push_back(t->mLeft), tops.push_back(t->mTop);
    for (auto* v : {&lefts, &tops}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    std::map<int, std::pair<int, int>> tileOf;
    for (GUIControlBase* t : tiles)
        tileOf[t->mIntData] = {int(std::lower_bound(lefts.begin(), lefts.end(), t->mLeft) - lefts.begin()),
                               int(std::lower_bound(tops.begin(), tops.end(), t->mTop) - tops.begin())};
    TapRuns("the grid",
            {{{D, D, R, U, L, U, R, D}, 1, 1},
             {{U, L, D, D, R, U, L, U}, 0, 0},
             {{R, D, L, D, R, U, U, D}, 1, 1},
             {{L, R, L, U, R, L, D, D}, 0, 2},
             {{U, R, L, U, D, R, U, L}, 0, 0}},
            [&tileOf] {
                const int table = gHighlightedTableId ? gHighlightedTableId : gCurrentTableId;
                return tileOf.count(table) ? tileOf[table] : std::pair{-100, -100};
            });
}

} // namespace input_times_test
