// The real program played as a person plays it: on a virtual X server of the test's own with one
// 1920x1080 screen, no sound device and software OpenGL, by real X key and mouse events (keys held
// 100 ms), with a screenshot checked at every step. The path: the title, the main menu (the focus
// moves with the arrows), Play a Table, the grid (arrows, Enter), the demo table Estrovel, its table
// menu, Play, the plunger, both flippers, Esc to pause and Enter to resume, every ball drained (the
// nudge keys tilt the table), game over, the initials (or the final scores without a best score),
// back to the main menu, Options, Sound and back, and Exit, which asks first: Yes ends the program with
// exit code 0. Then the same path by mouse
// clicks in a 960x540 window. On the way every text line of the table menu, the pause menu, the game's end
// and the high scores must stand out from the playfield behind it (the WCAG's 4.5:1), and the grid opens
// again on the table just played (one Enter opens it), also in the second program on the first one's save. A
// second test presses arrows for 100 ms, half a second apart, on the main menu, the Options list and the
// grid, with the program's drawing held to 20 and to 6 frames a second: one step a press, the first after
// Enter opened the grid too; a hold of a second repeats; one Enter on the grid just opened opens the table it
// highlights. A third reads every text line of the screens over each demo table (the table menu, the goals,
// the high scores, the pause menu, the game's end) against the playfield behind it.
//
// The menu on show is read from the program's console ("Menu: N"); which table was loaded from its
// log. Screenshots and the program's output stay in the test's folder when a step fails.

#include "support/ProgramRunner.h"
#include "support/TableGrid.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace player_path_test {

using namespace x_session;

// Menu ids as the console names them.
constexpr int kMainMenu = 74, kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18, kTableHistory = 28;
constexpr int kPlay = 129, kPause = 40, kEnterName = 35, kGameOverScores = 36, kOptions = 11, kSound = 93;
constexpr int kHighScores = 22, kTableGoals = 25, kQuestion = 41;

// The game's end may take a while of game time: the balls must roll down.
constexpr int kGameSeconds = 600;

class PlayerPathTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
        char pattern[] = "/tmp/pbplayer.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        ASSERT_TRUE(program_runner::CopyDemoData(mFolder)) << "build the target demo_data";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure() && !mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
        else if (!mFolder.empty())
            std::printf("The program's folder, shots and output: %s\n", mFolder.c_str());
    }

    // One window of the given size at the screen's top left (without a window manager windows stay
    // where the program puts them), no extra screens. The picture is drawn at 1920x1080 whatever
    // the window's size, and shown scaled into it.
    void WriteWindow(int width, int height) {
        WriteFile(mFolder + "/data/Silverdrome/dx11_settings.dat",
                  program_runner::DisplaySettings(
                      {{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
        // The extra screens' windows stay out of the way in the screen's corner.
        const float windows[12] = {0, 0, float(width), float(height), 1900, 1070, 16, 8, 1880, 1070, 16, 8};
        WriteFile(mFolder + "/Dev/VantorWindows.dat",
                  std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    }

    // A server of the test's own with one 1920x1080 screen, for a window of the whole screen.
    void StartAFullScreen(XServer& server, bool keyRepeat = false) {
        WriteWindow(1920, 1080);
        ASSERT_TRUE(server.Start(1920, 1080, -1, keyRepeat)) << "Xvfb did not start";
    }

    std::string mFolder;
};

// A screen worth the name: not one flat colour.
void ExpectDrawn(const Picture& shot, const char* what) {
    ASSERT_FALSE(shot.Empty()) << "no screenshot of " << what;
    EXPECT_GT(Colours(shot), 20u) << what << " is flat";
}

// The player's hands: keys, or clicks at points of the 1920x1080 layout scaled into the window.
struct Hands {
    Player& p;
    bool mouse;
    float scale; // window pixels per layout pixel
    // Each press or click once the program says it has drawn it.
    void Key(const std::string& name) const { EXPECT_TRUE(p.Press(name)) << name << " was not drawn"; }
    void ClickLayout(float x, float y) const {
        p.Click(int(x * scale), int(y * scale));
        EXPECT_TRUE(p.WaitForInputDrawn()) << "the click at (" << x << ", " << y << ") was not drawn";
    }
};

// Where the centre of a block of one colour lies in a rectangle of the picture; false when it does
// not show there (fewer than 80 pixels of it).
bool FindColour(const Picture& shot, const uint8_t rgb[3], uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                int* cx, int* cy) {
    double sx = 0, sy = 0;
    size_t n = 0;
    for (uint32_t y = y0; y < std::min(y1, shot.height); ++y)
        for (uint32_t x = x0; x < std::min(x1, shot.width); ++x) {
            const uint8_t* c = shot.At(x, y);
            if (std::abs(c[0] - rgb[0]) < 10 && std::abs(c[1] - rgb[1]) < 10 &&
                std::abs(c[2] - rgb[2]) < 10) {
                sx += x, sy += y, ++n;
            }
        }
    if (n < 80) return false;
    *cx = int(sx / double(n));
    *cy = int(sy / double(n));
    return true;
}

// Whether the grid's facts panel shows the logo of the table whose logo has that colour.
bool FactsShowLogo(const Picture& shot, const uint8_t rgb[3], float s) {
    int x = 0, y = 0;
    return FindColour(shot, rgb, uint32_t(1320 * s), uint32_t(160 * s), uint32_t(1850 * s), uint32_t(350 * s),
                      &x, &y);
}

// The WCAG contrast of a line of text with the pixels behind it, in a rectangle of the picture
// that holds the line: the glyphs' cores are the pixels farthest in luminance from the rectangle's
// median; what lies behind them is every other pixel of the glyphs' bounding box (the edges of the
// glyphs left out), taken at its closest to the text's luminance. 0 when the rectangle shows no
// text.
inline double Luminance(const uint8_t* c) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        const double v = c[i] / 255.0;
        l[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}
inline double TextContrast(const Picture& shot, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    x1 = std::min(x1, shot.width), y1 = std::min(y1, shot.height);
    if (x1 <= x0 + 2 || y1 <= y0 + 2) return 0.0;
    const uint32_t w = x1 - x0, h = y1 - y0;
    std::vector<double> lum(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) lum[size_t(y) * w + x] = Luminance(shot.At(x0 + x, y0 + y));
    std::vector<double> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::vector<double> far(lum.size());
    for (size_t i = 0; i < lum.size(); ++i) far[i] = std::fabs(lum[i] - median);
    std::vector<double> byFar = far;
    const size_t top = byFar.size() - 1 - byFar.size() / 50;
    std::nth_element(byFar.begin(), byFar.begin() + top, byFar.end());
    const double cut = std::max(byFar[top], 0.02);
    // The glyphs' cores and their bounding box.
    std::vector<double> text;
    uint32_t bx0 = w, by0 = h, bx1 = 0, by1 = 0;
    double side = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            if (far[i] < cut) continue;
            text.push_back(lum[i]);
            side += lum[i] - median;
            bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x + 1),
            by1 = std::max(by1, y + 1);
        }
    if (text.size() < 20) return 0.0;
    // The text's own colour: its cores at their strongest (thin strokes of a small font hardly
    // reach it).
    std::sort(text.begin(), text.end());
    const double t = side > 0 ? text[text.size() * 9 / 10] : text[text.size() / 10];
    // Behind them: the box's pixels two or more pixels away from any inked one (the glyphs' soft
    // edges), at their nearest to the text.
    const double ink = 0.1 * std::fabs(t - median);
    std::vector<uint8_t> near(lum.size(), 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (std::fabs(lum[size_t(y) * w + x] - median) <= ink) continue;
            for (uint32_t ny = y > 2 ? y - 2 : 0; ny <= std::min(h - 1, y + 2); ++ny)
                for (uint32_t nx = x > 2 ? x - 2 : 0; nx <= std::min(w - 1, x + 2); ++nx)
                    near[size_t(ny) * w + nx] = 1;
        }
    std::vector<double> behind;
    for (uint32_t y = by0; y < by1; ++y)
        for (uint32_t x = bx0; x < bx1; ++x)
            if (!near[size_t(y) * w + x]) behind.push_back(lum[size_t(y) * w + x]);
    if (behind.empty()) return 0.0;
    std::sort(behind.begin(), behind.end());
    const double b = side > 0 ? behind[behind.size() * 95 / 100] : behind[behind.size() * 5 / 100];
    return (std::max(t, b) + 0.05) / (std::min(t, b) + 0.05);
}

// Every text line of a screen drawn over the table stands out from what lies behind it: at least
// the 4.5:1 contrast of the WCAG. The lines by their rectangles on the 1920x1080 layout (a part of
// each line's glyphs is enough), scaled by s.
struct TextLine {
    const char* what;
    int x0, y0, x1, y1;
};
void ExpectReadable(const Picture& shot, const std::vector<TextLine>& lines, float s,
                    const std::string& screen) {
    for (const TextLine& l : lines) {
        const double contrast = TextContrast(shot, uint32_t(l.x0 * s), uint32_t(l.y0 * s), uint32_t(l.x1 * s),
                                             uint32_t(l.y1 * s));
        EXPECT_GE(contrast, 4.5) << screen << ": " << l.what;
    }
}
// The titles of the screens over the table, centred at the top.
const TextLine kTitle = {"the title", 900, 92, 1020, 150};

// The labels of a column of buttons, the first at y and the next ones step lower: the middle of
// each label, inside the button's frame.
std::vector<TextLine> ButtonLabels(std::initializer_list<const char*> names, int x0, int x1, int y,
                                   int step) {
    std::vector<TextLine> lines;
    for (const char* name : names) lines.push_back({name, x0, y + 12, x1, y + 68}), y += step;
    return lines;
}
std::vector<TextLine> Joined(std::initializer_list<std::vector<TextLine>> parts) {
    std::vector<TextLine> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Every text line of the screens drawn over a table, by the demo data's screens.
std::vector<TextLine> TableMenuLines() {
    return Joined({{kTitle},
                   ButtonLabels({"Play", "Game Setup", "High Scores", "Instructions", "Goals", "Extras",
                                 "More", "Leave Table"},
                                760, 1160, 220, 95),
                   ButtonLabels({"Leaderboards"}, 1340, 1680, 315, 0)});
}
std::vector<TextLine> PauseLines() {
    return Joined({{kTitle},
                   ButtonLabels({"Resume", "the camera type", "the camera angle", "the HUD", "the goals",
                                 "Quit to Table Menu", "Quit to Main Menu"},
                                740, 1180, 220, 95)});
}
// The goals: the five goals (a goal pressed shows the page that teaches it) and Back below them.
std::vector<TextLine> GoalLines() {
    return Joined({{kTitle},
                   ButtonLabels({"goal 1", "goal 2", "goal 3", "goal 4", "goal 5"}, 560, 1360, 220, 100),
                   ButtonLabels({"Back"}, 120, 520, 940, 0)});
}
// The high scores: rows of initials and score (four on a machine that keeps four), the arrows to
// the other tables, the resets and the ways on.
std::vector<TextLine> HighScoreLines(int rows) {
    static const char* const kNames[] = {"the first initials", "the second initials", "the third initials",
                                         "the fourth initials", "the fifth initials"};
    static const char* const kScores[] = {"the first score", "the second score", "the third score",
                                          "the fourth score", "the fifth score"};
    std::vector<TextLine> lines = {kTitle};
    for (int i = 0; i < rows && i < 5; ++i) {
        lines.push_back({kNames[i], 600, 264 + 90 * i, 800, 306 + 90 * i});
        lines.push_back({kScores[i], 900, 264 + 90 * i, 1420, 306 + 90 * i});
    }
    return Joined({lines, ButtonLabels({"<"}, 320, 380, 420, 0), ButtonLabels({">"}, 1540, 1600, 420, 0),
                   ButtonLabels({"Final Scores", "Reset All", "Reset Table"}, 1500, 1780, 620, 100),
                   ButtonLabels({"Continue"}, 1500, 1780, 940, 0)});
}
// The name entry on the screen, and the one of a machine that takes the initials on its own
// display.
std::vector<TextLine> NameEntryLines() {
    return Joined({{kTitle,
                    {"the player and score", 880, 262, 1040, 318},
                    // The hint's own line: just below it, the table's arrow lamps flash.
                    {"the hint", 880, 342, 1040, 366},
                    {"the first letter", 735, 462, 790, 512}},
                   ButtonLabels({"<"}, 590, 650, 680, 0),
                   ButtonLabels({"Select"}, 760, 1160, 680, 0),
                   ButtonLabels({">"}, 1270, 1330, 680, 0),
                   ButtonLabels({"Skip"}, 760, 1160, 800, 0)});
}
std::vector<TextLine> MachineNameEntryLines() {
    return Joined({{kTitle, {"the hint", 560, 302, 1360, 358}},
                   ButtonLabels({"<"}, 430, 490, 680, 0),
                   ButtonLabels({"<<"}, 585, 655, 680, 0),
                   ButtonLabels({"Start"}, 760, 1160, 680, 0),
                   ButtonLabels({">>"}, 1265, 1335, 680, 0),
                   ButtonLabels({">"}, 1430, 1490, 680, 0),
                   ButtonLabels({"Done"}, 760, 1160, 800, 0)});
}
std::vector<TextLine> FinalScoreLines() {
    return Joined(
        {{kTitle, {"Final Score", 800, 222, 1120, 288}, {"the player's score", 700, 332, 1220, 398}},
         ButtonLabels({"Continue"}, 780, 1140, 900, 0)});
}

// The menu on show once it is no longer the given one (the program's screens change slowly on the
// software renderer: a key sent before the next screen shows would act on the old one or be lost).
int WaitForAnotherMenu(Player& p, int menu, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline && p.Running() && p.Menu() == menu) Sleep(200);
    return p.Menu();
}

// Whether the menu on show is the given one and stays on show while the program draws that many
// frames (a screen can pass on at once: the table menu opens the table's history the first time,
// leaving a table shows the main menu before the table select screen).
bool Steady(Player& p, int menu, int frames = 20) {
    const uint64_t until = p.Frames() + uint64_t(frames);
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (p.Frames() < until && Clock::now() < deadline && p.Running()) {
        if (p.Menu() != menu) return false;
        Sleep(50);
    }
    return p.Menu() == menu;
}

// The mean brightness of a strip of a main-menu button above its label; the button by its place
// from the top.
double ButtonShade(const Picture& shot, int button, float s) {
    const uint32_t y0 = uint32_t((345 + 85 * button) * s), y1 = uint32_t((355 + 85 * button) * s);
    double sum = 0;
    size_t n = 0;
    for (uint32_t y = y0; y < std::min(y1, shot.height); ++y)
        for (uint32_t x = uint32_t(730 * s); x < std::min(uint32_t(1190 * s), shot.width); ++x, ++n) {
            const uint8_t* c = shot.At(x, y);
            sum += c[0] + c[1] + c[2];
        }
    return n ? sum / double(n) : 0.0;
}

// The main menu's focused button (it is drawn lighter than the others), by its place from the top;
// -1 when no button stands out. The strips lie above the labels and the menu's panel hides the
// moving background: a label still drawn in part or a bubble passing does not change the answer.
constexpr int kMainButtons = 6, kOptionsButton = 4, kExitButton = 5;
int FocusedMainButton(const Picture& shot, float s) {
    int best = -1;
    double first = 0, second = 0;
    for (int b = 0; b < kMainButtons; ++b) {
        const double shade = ButtonShade(shot, b, s);
        if (shade > first)
            second = first, first = shade, best = b;
        else if (shade > second)
            second = shade;
    }
    return first > second + 15 ? best : -1;
}

// Whether the main menu shows its focus on the button within the seconds.
bool WaitForMainFocus(Player& p, float s, int button, const std::string& name, int seconds = 30) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    do {
        if (FocusedMainButton(p.ScreenOf(kMainMenu, name), s) == button) return true;
        Sleep(300);
    } while (Clock::now() < deadline);
    return false;
}

// The main menu's focus moved by keys to the button, one press at a time, each once its effect
// shows, the shorter way round (the column wraps around: Up on the first button goes to the last,
// Down on the last to the first).
bool FocusMainButton(Player& p, const Hands& h, int button, const std::string& name) {
    int at = -1;
    for (int tries = 0; tries < 20 && at < 0; ++tries, Sleep(300))
        at = FocusedMainButton(p.ScreenOf(kMainMenu, name), h.scale);
    if (at < 0) return false;
    while (at != button) {
        const int downs = (button - at + kMainButtons) % kMainButtons;
        const bool down = downs <= kMainButtons - downs;
        h.Key(down ? "Down" : "Up");
        at = (at + (down ? 1 : kMainButtons - 1)) % kMainButtons;
        if (!WaitForMainFocus(p, h.scale, at, name)) return false;
    }
    return true;
}

// From the table's overlay on: the table's history the first time a table is played (Continue),
// then its table menu; whether that shows and stays.
bool PastTheHistoryToTheTableMenu(Player& p, const Hands& h) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(120);
    while (Clock::now() < deadline && !Steady(p, kTableMenu)) {
        if (p.Menu() == kTableHistory) {
            p.WaitForMenuDrawn(kTableHistory, 60);
            if (h.mouse)
                h.ClickLayout(960, 833); // Continue
            else
                h.Key("Return");
            WaitForAnotherMenu(p, kTableHistory, 30);
        }
        Sleep(300);
    }
    if (p.Menu() == kTableMenu) return true;
    // Where the player stands instead, and the way there, for the failure's message.
    const long took = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count());
    const std::string console = p.Console();
    std::string menus;
    for (size_t at = console.find("Menu: "); at != std::string::npos; at = console.find("Menu: ", at + 1))
        menus += " " + std::to_string(std::atoi(console.c_str() + at + 6));
    p.Screenshot(h.mouse ? "m_no_table_menu" : "k_no_table_menu");
    ADD_FAILURE() << "no table menu " << took << " s after the overlay's Play (menu " << p.Menu()
                  << "); the menus shown:" << menus;
    return false;
}

// Every ball: launched, nudged until the table tilts, drained; or, for a score, launched and played
// with the flippers until it drains. The menu that ends the game: the initials for a score of the
// table's best, else the final scores; -1 (and a failure, with a shot of the screen) when the game
// did not end.
int PlayToTheEnd(Player& p, const std::string& tag, bool forAScore = false) {
    const auto gameEnd = Clock::now() + std::chrono::seconds(kGameSeconds);
    int round = 0;
    while (Clock::now() < gameEnd && p.Menu() == kPlay) {
        p.Hold("space", forAScore ? 1500 : 1200);
        for (int i = 0; i < (forAScore ? 16 : 6) && p.Menu() == kPlay; ++i) {
            if (forAScore)
                p.Hold(i % 2 ? "Shift_R" : "Shift_L", 150), p.WaitGameTime(300);
            else
                p.Key(i % 2 ? "a" : "d", 150), p.WaitGameTime(250);
        }
        p.WaitGameTime(1000);
        // Now and then a picture of the game, to see later how a game that does not end went.
        if (++round % 8 == 0) p.Screenshot(tag + "_round_" + std::to_string(round));
    }
    const auto ended = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < ended && p.Menu() != kEnterName && p.Menu() != kGameOverScores) Sleep(200);
    if (p.Menu() != kEnterName && p.Menu() != kGameOverScores) {
        p.Screenshot(tag + "_no_game_end");
        ADD_FAILURE() << "the game did not end after " << round << " rounds (menu " << p.Menu()
                      << "), see shots/" << tag << "_no_game_end.png";
        return -1;
    }
    return p.Menu();
}

// The grid on show, nothing pressed since it opened: one Enter opens the overlay of the table it
// highlights (the logo its facts panel shows), and Backspace leads back to the grid.
void OneEnterOpensTheHighlightedTable(Player& p, const std::string& tag, float s) {
    const Picture grid = p.ScreenOf(kTableSelect, tag + "_grid");
    ASSERT_TRUE(p.Press("Return", 120));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableOverlay, 60)) << "one Enter on the grid just opened opened nothing";
    const Picture overlay = p.ScreenOf(kTableOverlay, tag + "_overlay");
    EXPECT_TRUE(FactsShowLogo(grid, overlay.At(uint32_t(960 * s), uint32_t(300 * s)), s))
        << "one Enter on the grid opened another table than the one it highlighted";
    ASSERT_TRUE(p.Press("BackSpace"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 120))
        << "Backspace on the table's overlay did not lead back to the grid";
}

// The whole path. With the mouse, every choice is a click on its button; the grid's demo table is
// found by its logo's colour, as seen on the table's overlay in the keyboard pass (logoColour).
void PlayThePath(Player& p, const Hands& h, uint8_t logoColour[3]) {
    const float s = h.scale;
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 300)) << "no main menu: " << p.Log();
    // Without a window manager the keys go to the window under the pointer: the player's hand
    // rests on the game's window first.
    ASSERT_TRUE(p.Hover(int(200 * s), int(200 * s))) << "the pointer on the window was not drawn";
    ExpectDrawn(p.ScreenOf(kMainMenu, h.mouse ? "m_main" : "k_main"), "the main menu");
    if (!h.mouse) {
        ASSERT_TRUE(WaitForMainFocus(p, s, 0, "k_main")) << "no focus on the main menu's first button";
        h.Key("Down");
        ASSERT_TRUE(WaitForMainFocus(p, s, 1, "k_main_down"))
            << "Down did not move the focus to the next button";
        h.Key("Up");
        ASSERT_TRUE(WaitForMainFocus(p, s, 0, "k_main_up")) << "Up did not bring the focus back";
        h.Key("Return");
    } else {
        h.ClickLayout(960, 380); // Play a Table
    }
    const Picture grid = p.ScreenOf(kTableSelect, h.mouse ? "m_grid" : "k_grid");
    ExpectDrawn(grid, "the table grid");
    // The second program, on the first one's save, opens the grid on the table last played there.
    if (h.mouse) {
        EXPECT_TRUE(FactsShowLogo(grid, logoColour, s)) << "the grid did not open on the last played table";
    }

    // The grid: the demo table Estrovel is found by what the facts panel shows of the focused table.
    if (!h.mouse) {
        ASSERT_NO_FATAL_FAILURE(table_grid::FocusDemoTable(p, s, "Estrovel", "k"));
        h.Key("Return");
    } else {
        int x = 0, y = 0;
        bool found = false;
        for (int scroll = 0; scroll < 12 && !found; ++scroll) {
            const Picture grid = p.ScreenOf(kTableSelect, "m_grid_" + std::to_string(scroll));
            found = FindColour(grid, logoColour, uint32_t(60 * s), uint32_t(150 * s), uint32_t(1240 * s),
                               uint32_t(930 * s), &x, &y);
            if (!found) {
                // The wheel turned down three notches over the grid, the grid at rest after each.
                if (scroll == 0) {
                    ASSERT_TRUE(p.Hover(int(640 * s), int(600 * s))) << "the pointer on the grid";
                }
                for (int notch = 0; notch < 3; ++notch)
                    ASSERT_TRUE(p.Wheel(true)) << "the wheel's turn was not drawn";
            }
        }
        ASSERT_TRUE(found) << "the demo table's tile was not found in the grid";
        p.Click(x, y);
        ASSERT_TRUE(p.WaitForInputDrawn());
    }
    const Picture overlay = p.ScreenOf(kTableOverlay, h.mouse ? "m_overlay" : "k_overlay");
    ExpectDrawn(overlay, "the table's overlay");
    if (!h.mouse) {
        // The logo on the overlay: its colour finds the tile in the mouse pass.
        const uint8_t* c = overlay.At(uint32_t(960 * s), uint32_t(300 * s));
        for (int i = 0; i < 3; ++i) logoColour[i] = c[i];
        h.Key("Return");
    } else {
        h.ClickLayout(960, 660); // Play
    }
    ASSERT_TRUE(PastTheHistoryToTheTableMenu(p, h));
    EXPECT_NE(p.Log().find("TEstrovel.rez"), std::string::npos) << "another table was chosen";
    const Picture tableMenu = p.ScreenOf(kTableMenu, h.mouse ? "m_table_menu" : "k_table_menu");
    ExpectDrawn(tableMenu, "the table menu");
    if (!h.mouse) ExpectReadable(tableMenu, TableMenuLines(), s, "the table menu");
    if (h.mouse)
        h.ClickLayout(960, 260); // Play
    else
        h.Key("Return");
    ASSERT_TRUE(p.WaitForMenuDrawn(kPlay, 120)) << "Play did not start the game";
    p.WaitGameTime(3000);

    // The plunger, then both flippers. The holds and waits of play are spans of game time: on a
    // loaded machine the game runs slower than the clock.
    const Picture before = p.Screenshot(h.mouse ? "m_play" : "k_play");
    ExpectDrawn(before, "the play screen");
    p.Hold("space", 1500);
    p.WaitGameTime(1500);
    p.Hold("Shift_L", 300);
    p.Hold("Shift_R", 300);
    p.WaitGameTime(1000);
    const Picture after = p.Screenshot(h.mouse ? "m_play_flip" : "k_play_flip");
    // (Counted over the program's window, at the top left of the screen: a small window shows
    // the ball, the flippers and the score in a quarter of the pixels.)
    EXPECT_GT(Changed(before, after, 0, 0, uint32_t(1920 * h.scale), uint32_t(1080 * h.scale)), 0.001)
        << "the plunger and the flippers changed nothing on the screen";

    // Esc pauses, also with the left flipper held (Left Shift): no key chord ends the program.
    // Resume (Enter, or its click) goes on.
    p.KeyDown("Shift_L");
    p.Key("Escape");
    ASSERT_TRUE(p.WaitForMenuDrawn(kPause, 60)) << "Esc with the left flipper held did not pause";
    p.KeyUp("Shift_L");
    ASSERT_TRUE(p.WaitForInputDrawn());
    EXPECT_TRUE(p.Running()) << "Left Shift and Esc ended the program";
    const Picture pause = p.ScreenOf(kPause, h.mouse ? "m_pause" : "k_pause");
    ExpectDrawn(pause, "the pause menu");
    if (!h.mouse) ExpectReadable(pause, PauseLines(), s, "the pause menu");
    if (h.mouse)
        h.ClickLayout(960, 260); // Resume
    else
        h.Key("Return");
    ASSERT_TRUE(p.WaitForMenu(kPlay, 60)) << "the pause menu did not resume";

    const int end = PlayToTheEnd(p, h.mouse ? "m" : "k");
    ASSERT_NE(end, -1);
    if (end == kEnterName) {
        const Picture initials = p.ScreenOf(kEnterName, h.mouse ? "m_initials" : "k_initials");
        ExpectDrawn(initials, "the name entry");
        if (!h.mouse) ExpectReadable(initials, NameEntryLines(), s, "the name entry");
        for (const char* letter : {"p", "l", "y"}) p.Press(letter);
    } else {
        const Picture scores = p.ScreenOf(kGameOverScores, h.mouse ? "m_final_scores" : "k_final_scores");
        ExpectDrawn(scores, "the final scores");
        if (!h.mouse) ExpectReadable(scores, FinalScoreLines(), s, "the final scores");
    }
    // On through the scores until the table menu, and out to the main menu.
    // A table chosen on the grid is left to the grid (the main menu shows on the way, for as long
    // as the machine takes), and the grid's Back leads to the main menu.
    const auto out = Clock::now() + std::chrono::seconds(300);
    bool gridLeft = false, scoresRead = false;
    while (Clock::now() < out && !(gridLeft && Steady(p, kMainMenu))) {
        const int m = p.Menu();
        if (m == kHighScores && !h.mouse && !scoresRead) {
            // The high scores after the name.
            ExpectReadable(p.ScreenOf(kHighScores, "k_high_scores"), HighScoreLines(5), s, "the high scores");
            scoresRead = true;
        }
        if (m == kTableMenu) {
            if (h.mouse)
                h.ClickLayout(960, 925); // Leave Table
            else
                h.Key("Up"), h.Key("Return"); // Leave Table, the last button
        } else if (m == kTableSelect) {
            if (!gridLeft && !h.mouse) {
                // The grid opens again on the table just played.
                EXPECT_TRUE(FactsShowLogo(p.ScreenOf(kTableSelect, "k_grid_again"), logoColour, s))
                    << "the grid did not open on the table just played";
                // The pointer rests where it was, on the grid's window.
                ASSERT_NO_FATAL_FAILURE(OneEnterOpensTheHighlightedTable(p, "k_grid_again", s));
            }
            gridLeft = true;
            if (h.mouse)
                h.ClickLayout(1580, 1018); // Back
            else
                h.Key("BackSpace");
        } else if (m == kMainMenu) {
            Sleep(500);
            continue; // on its way to the table select screen
        } else {
            h.Key("Return");
        }
        // On only once the screen changed: a key sent to a screen still leaving acts on the next.
        if (WaitForAnotherMenu(p, m, 30) == m) p.WaitForRest();
    }
    ASSERT_EQ(p.Menu(), kMainMenu) << "no way back to the main menu";

    // Options, Sound and back.
    if (h.mouse) {
        h.ClickLayout(960, 720); // Options
    } else {
        ASSERT_TRUE(FocusMainButton(p, h, kOptionsButton, "k_main_again"))
            << "the focus did not reach Options";
        h.Key("Return");
    }
    ExpectDrawn(p.ScreenOf(kOptions, h.mouse ? "m_options" : "k_options", 60), "the options");
    if (h.mouse) {
        h.ClickLayout(540, 540); // Sound
    } else {
        for (int i = 0; i < 3; ++i) h.Key("Down");
        h.Key("Return");
    }
    ASSERT_TRUE(p.WaitForMenu(kSound, 60)) << "Sound did not open (menu " << p.Menu() << ")";
    ExpectDrawn(p.ScreenOf(kSound, h.mouse ? "m_sound" : "k_sound"), "the sound options");
    EXPECT_EQ(p.Log().find("Type incorrect"), std::string::npos) << "a UI file fault";
    if (h.mouse)
        h.ClickLayout(290, 1000); // Back
    else
        h.Key("BackSpace");
    ASSERT_TRUE(p.WaitForMenu(kOptions, 60));
    if (h.mouse)
        h.ClickLayout(260, 1000); // Back
    else
        h.Key("BackSpace");
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 60));

    // Exit asks first, its focus on No; Yes ends the program. The program may end before it draws
    // the answer: only its end is awaited.
    if (h.mouse) {
        h.ClickLayout(960, 805); // Exit
    } else {
        ASSERT_TRUE(FocusMainButton(p, h, 0, "k_main_exit")) << "the focus did not reach the first button";
        h.Key("Up"); // from the first button around to Exit, the last
        ASSERT_TRUE(WaitForMainFocus(p, s, kExitButton, "k_main_exit"))
            << "Up on the first button did not reach Exit";
        h.Key("Return");
    }
    ASSERT_TRUE(p.WaitForMenuDrawn(kQuestion, 60)) << "Exit did not ask first (menu " << p.Menu() << ")";
    EXPECT_TRUE(p.Running()) << "Exit ended the program without asking";
    if (h.mouse)
        p.Click(int(960 * s), int(640 * s)); // Yes
    else
        p.Key("Up"), p.Key("Return"); // from No up to Yes
    ASSERT_TRUE(p.WaitForExit(60)) << "Yes did not end the program";
    EXPECT_EQ(p.ExitCode(), 0);
}

// ---- One press, one step ----

// The grid's focused tile on a 1920x1080 picture: the top edge of its frame, a run of 200 to 300
// pixels of one colour that the test tells (the hover frame's light grey, drawn half over the
// background, or the selected frame's gold where the focus stands on the chosen table). Longer
// runs are the panels' frames and the category lines. False when no tile shows the frame.
bool FrameRun(const Picture& shot, bool (*frame)(const uint8_t*), int* x, int* y) {
    for (uint32_t row = 160; row < std::min(920u, shot.height); ++row) {
        uint32_t run = 0;
        const uint8_t* first = nullptr;
        for (uint32_t col = 70; col <= std::min(1235u, shot.width); ++col) {
            const uint8_t* c = col < std::min(1235u, shot.width) ? shot.At(col, row) : nullptr;
            const bool on = c && frame(c) &&
                            (!first || (std::abs(c[0] - first[0]) < 10 && std::abs(c[1] - first[1]) < 10 &&
                                        std::abs(c[2] - first[2]) < 10));
            if (on) {
                if (!run) first = c;
                ++run;
                continue;
            }
            if (run >= 200 && run <= 300) {
                *x = int(col - run);
                *y = int(row);
                return true;
            }
            run = 0;
            first = c && frame(c) ? c : nullptr;
            if (first) run = 1;
        }
    }
    return false;
}
bool HoverFrame(const uint8_t* c) {
    const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
    return lo >= 120 && hi - lo <= 30;
}
bool ChosenFrame(const uint8_t* c) {
    return std::abs(c[0] - 255) < 8 && std::abs(c[1] - 198) < 8 && c[2] < 8;
}
bool FocusedTile(const Picture& shot, int* x, int* y) {
    return FrameRun(shot, HoverFrame, x, y) || FrameRun(shot, ChosenFrame, x, y);
}

// The Options screen's focused button of its left column (drawn lighter), by its place; -1 when
// none stands out.
int FocusedOption(const Picture& shot) {
    int best = -1;
    double first = 0, second = 0;
    for (int b = 0; b < 6; ++b) {
        double sum = 0;
        size_t n = 0;
        for (uint32_t y = uint32_t(205 + 100 * b); y < uint32_t(215 + 100 * b) && y < shot.height; ++y)
            for (uint32_t x = 320; x < 760 && x < shot.width; ++x, ++n) {
                const uint8_t* c = shot.At(x, y);
                sum += c[0] + c[1] + c[2];
            }
        const double shade = n ? sum / double(n) : 0.0;
        if (shade > first)
            second = first, first = shade, best = b;
        else if (shade > second)
            second = shade;
    }
    return first > second + 15 ? best : -1;
}

// Backspace to the main menu, its focus on Play a Table, and Enter: the grid on show, nothing
// pressed on it yet.
void BackToTheMainMenuAndIntoTheGrid(Player& p, const Hands& hands, const std::string& tag) {
    ASSERT_TRUE(p.Press("BackSpace"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 120));
    ASSERT_TRUE(FocusMainButton(p, hands, 0, tag + "main"));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 120));
}

// Starts the program (in a window of the whole screen) and waits for its main menu, the pointer
// resting on the window and the focus on the first button.
void StartOnTheMainMenu(Player& p, const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(p.Start({}, args));
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 300)) << "no main menu: " << p.Log();
    ASSERT_TRUE(p.Hover(200, 200)) << "the pointer on the window was not drawn";
    ASSERT_TRUE(WaitForMainFocus(p, 1.0f, 0, "main"));
}

// The bounding box (x0, y0, x1, y1) of the pixels of a rectangle of the picture that the test
// picks; false when there are none.
bool BoxOf(const Picture& shot, bool (*pick)(const uint8_t*), uint32_t x0, uint32_t y0, uint32_t x1,
           uint32_t y1, uint32_t box[4]) {
    bool any = false;
    for (uint32_t y = y0; y < std::min(y1, shot.height); ++y)
        for (uint32_t x = x0; x < std::min(x1, shot.width); ++x) {
            if (!pick(shot.At(x, y))) continue;
            if (!any) box[0] = box[2] = x, box[1] = box[3] = y, any = true;
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        }
    return any;
}

// On the options, the frame counter (the program runs with "fps") in the bottom left corner
// stands clear of the Back button's frame.
void ExpectTheCounterClearOfBack(const Picture& shot) {
    uint32_t counter[4], back[4];
    ASSERT_TRUE(BoxOf(
        shot,
        [](const uint8_t* c) {
            return std::abs(c[0] - 205) < 8 && std::abs(c[1] - 205) < 8 && std::abs(c[2] - 213) < 8;
        },
        0, 960, 300, 1080, counter))
        << "no frame counter";
    ASSERT_TRUE(BoxOf(
        shot, [](const uint8_t* c) { return c[0] > 180 && c[1] > 140 && c[1] < 190 && c[2] < 40; }, 0, 880,
        600, 1080, back))
        << "no Back button";
    const bool apart =
        counter[2] < back[0] || back[2] < counter[0] || counter[3] < back[1] || back[3] < counter[1];
    EXPECT_TRUE(apart) << "the frame counter (" << counter[0] << ", " << counter[1] << ")-(" << counter[2]
                       << ", " << counter[3] << ") covers the Back button (" << back[0] << ", " << back[1]
                       << ")-(" << back[2] << ", " << back[3] << ")";
}

// One busy loop on every core the test may run on, at the test's own priority, for the object's
// life: a machine kept busy by other programs. The cores are those of the test's own affinity: a
// suite run on two cores of a larger machine (taskset) gets two loops, not one a core of the machine
// crowded onto the two.
class BusyLoops {
public:
    BusyLoops() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const long cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? std::max(1, CPU_COUNT(&allowed))
                               : std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
        const pid_t parent = getpid();
        for (long i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                DieWithParent(parent);
                volatile uint64_t n = 0;
                for (;;) n = uint64_t(n) + 1; // a spin the compiler keeps
            }
            if (pid > 0) mPids.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (const pid_t pid : mPids) kill(pid, SIGKILL);
        for (const pid_t pid : mPids) waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> mPids;
};

// Runs of taps sent together (one run of xdotool, each key let go as soon as it went down, the next
// 80 ms later: quicker than a person taps), each run checked on the screen once the program says it
// has drawn it. The directions of a run are mixed, so that a tap lost or doubled anywhere in it
// leaves the focus a place off.
struct TapRun {
    std::vector<std::string> keys;
    int dx, dy; // where the focus stands afterwards, from where it stood before the first run
};
int CountTaps(const std::vector<TapRun>& runs) {
    int n = 0;
    for (const TapRun& r : runs) n += int(r.keys.size());
    return n;
}
// Sends the runs one after the other, each once the program says it has drawn the one before, and
// looks where each left the focus: check(picture, run, taps so far, the picture's name).
template <class Check>
void TapAndLook(Player& p, const std::vector<TapRun>& runs, const std::string& screen, Check check) {
    ASSERT_EQ(CountTaps(runs), 40);
    int count = 0;
    for (const TapRun& r : runs) {
        ASSERT_TRUE(p.Taps(r.keys, 80)) << "the program did not say it drew the taps";
        count += int(r.keys.size());
        const std::string shot = screen + "_" + std::to_string(count);
        check(p.ScreenOf(-1, shot), r, count, shot);
    }
}

// Taps as a person taps an arrow, on a machine whose every core is busy: the program at a lower
// priority (nice 5) beside one busy loop per core, drawing at the rate it gets (a few frames a
// second, unevenly). 40 single taps each on the main menu, the Options list and the table grid, in
// runs of eight: every tap is one step. A hold of a second on the grid moves on by its repeats; one
// Enter on the grid just opened opens the table it highlights; the frame counter ("fps") stands
// clear of the options' Back button. One program, one window of the whole screen, a fresh
// save (the grid opens on the first playable table, the second row of its list).
TEST_F(PlayerPathTest, OnePressIsOneStepOnAMachineWhoseEveryCoreIsBusy) {
    XServer server;
    ASSERT_NO_FATAL_FAILURE(StartAFullScreen(server, true)); // the hold below repeats
    BusyLoops load;
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start({}, {"fps"}, {"nice", "-n", "5"}));
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 900)) << "no main menu: " << p.Log();
    ASSERT_TRUE(p.Hover(200, 200, 300)) << "the pointer on the window was not drawn";
    ASSERT_TRUE(WaitForMainFocus(p, 1.0f, 0, "main", 300));
    const std::string D = "Down", U = "Up", L = "Left", R = "Right";

    // The main menu: a column of six buttons that wraps (dy counts down the column).
    const std::vector<TapRun> kMain = {{{D, D, D, D, D, D, U, D}, 0, 0},
                                       {{U, U, U, U, U, U, U, U}, 0, 4},
                                       {{D, D, U, D, D, D, D, D}, 0, 4},
                                       {{U, U, D, U, U, U, U, U}, 0, 4},
                                       {{D, U, D, D, U, U, D, U}, 0, 4}};
    ASSERT_NO_FATAL_FAILURE(TapAndLook(
        p, kMain, "main", [](const Picture& at, const TapRun& r, int count, const std::string& shot) {
            EXPECT_EQ(FocusedMainButton(at, 1.0f), r.dy) << count << " taps in all: see " << shot;
        }));

    // The Options list (the taps left the focus on Options): the left column of six, from the first.
    ASSERT_EQ(kMain.back().dy, kOptionsButton);
    ASSERT_TRUE(p.Press("Return"));
    const Picture options = p.ScreenOf(kOptions, "options");
    ExpectTheCounterClearOfBack(options);
    ASSERT_EQ(FocusedOption(options), 0) << "the focus is not on the first option";
    const std::vector<TapRun> kOptionRuns = {{{D, D, D, D, D, U, U, U}, 0, 2},
                                             {{D, D, D, U, U, U, U, U}, 0, 0},
                                             {{D, D, U, D, D, D, U, D}, 0, 4},
                                             {{U, U, U, D, U, U, D, D}, 0, 2},
                                             {{D, D, D, U, U, U, U, U}, 0, 0}};
    ASSERT_NO_FATAL_FAILURE(
        TapAndLook(p, kOptionRuns, "options",
                   [](const Picture& at, const TapRun& r, int count, const std::string& shot) {
                       EXPECT_EQ(FocusedOption(at), r.dy) << count << " taps in all: see " << shot;
                   }));

    // The grid: the first taps after Enter opened it, across and back among the tiles around it.
    const Hands hands{p, false, 1.0f};
    ASSERT_NO_FATAL_FAILURE(BackToTheMainMenuAndIntoTheGrid(p, hands, "grid"));
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(FocusedTile(p.ScreenOf(kTableSelect, "grid"), &x0, &y0)) << "no focused tile";
    const std::vector<TapRun> kGridRuns = {{{D, D, R, U, L, U, R, D}, 1, 1},
                                           {{U, L, D, D, R, U, L, U}, 0, 0},
                                           {{R, D, L, D, R, U, U, D}, 1, 1},
                                           {{L, R, L, U, R, L, D, D}, 0, 2},
                                           {{U, R, L, U, D, R, U, L}, 0, 0}};
    ASSERT_NO_FATAL_FAILURE(TapAndLook(
        p, kGridRuns, "grid", [&](const Picture& at, const TapRun& r, int count, const std::string& shot) {
            int x = 0, y = 0;
            ASSERT_TRUE(FocusedTile(at, &x, &y)) << shot;
            // Tiles 250 x 96, 30 and 25 apart (the two frames' edges lie a few pixels apart).
            EXPECT_NEAR(x, x0 + 280 * r.dx, 20) << count << " taps in all: see " << shot;
            EXPECT_NEAR(y, y0 + 121 * r.dy, 20) << count << " taps in all: see " << shot;
        }));
    // Held a second: the focus moves on down the rows, the grid scrolling with it.
    p.Key("Down", 1000);
    ASSERT_TRUE(p.WaitForInputDrawn());
    int x = 0, y = 0;
    ASSERT_TRUE(FrameRun(p.ScreenOf(kTableSelect, "grid_held"), HoverFrame, &x, &y))
        << "no focused tile after the hold";
    // More than one row down (the last row shown, once the grid scrolls).
    EXPECT_NEAR(x, x0, 20) << "the hold left the column";
    EXPECT_GT(y, y0 + 121 + 40) << "a hold of a second did not repeat";
    // The grid again: one Enter opens the table it opens on.
    ASSERT_NO_FATAL_FAILURE(BackToTheMainMenuAndIntoTheGrid(p, hands, "enter"));
    ASSERT_NO_FATAL_FAILURE(OneEnterOpensTheHighlightedTable(p, "enter", 1.0f));
}

// ---- The screens over each table can be read ----

// A click at a point of the screen (a full-screen window), once the program says it has drawn it.
void ClickAt(Player& p, int x, int y) {
    p.Click(x, y);
    EXPECT_TRUE(p.WaitForInputDrawn()) << "the click at (" << x << ", " << y << ") was not drawn";
}

// The initials typed on a machine that takes them on its own display, with the keys the README
// gives: the right arrow steps the letter on from A (the machine's right flipper button), Enter takes
// it (its start button).
void TypeOnTheMachine(Player& p, const std::string& initials) {
    for (const char letter : initials) {
        for (char c = 'A'; c < letter; ++c) p.Press("Right");
        p.Press("Return");
        p.WaitGameTime(200); // the machine's program shows the next letter
    }
}

// Reads every text line of the screens a player meets over a table on a full screen: the table
// menu, its goals and its high scores; with a game, from its table menu to its table menu after the
// game: the pause menu, the name entry (the machine's, for a machine that takes the initials on
// its own display) or the final scores, and the high scores after the name. The table menu is on
// show; its buttons are clicked.
void ReadTheScreensOverTheTable(Player& p, const std::string& tag, int highScoreRows,
                                bool machineTakesInitials, bool game) {
    auto read = [&](const std::vector<TextLine>& lines, const std::string& screen, int menu) {
        const Picture shot = p.ScreenOf(menu, tag + "_" + screen);
        ExpectDrawn(shot, screen.c_str());
        ExpectReadable(shot, lines, 1.0f, tag + " " + screen);
    };
    ASSERT_TRUE(p.Hover(200, 600)); // off the buttons
    read(TableMenuLines(), "table_menu", kTableMenu);
    ClickAt(p, 960, 640); // Goals
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableGoals, 60)) << "Goals opened nothing";
    read(GoalLines(), "goals", kTableGoals);
    ClickAt(p, 320, 980); // Back
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableMenu, 60));
    ClickAt(p, 960, 450); // High Scores
    ASSERT_TRUE(p.WaitForMenuDrawn(kHighScores, 60)) << "High Scores opened nothing";
    read(HighScoreLines(highScoreRows), "high_scores", kHighScores);
    ClickAt(p, 1600, 980); // Continue
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableMenu, 60));
    if (!game) return;
    ClickAt(p, 960, 260); // Play
    ASSERT_TRUE(p.WaitForMenuDrawn(kPlay, 120)) << "Play did not start the game";
    p.WaitGameTime(3000);
    p.Press("Escape");
    ASSERT_TRUE(p.WaitForMenu(kPause, 60)) << "Esc did not pause";
    read(PauseLines(), "pause", kPause);
    p.Press("Return"); // Resume
    ASSERT_TRUE(p.WaitForMenu(kPlay, 60));
    // A machine that takes the initials on its own display is played for a score that makes its
    // table.
    const int end = PlayToTheEnd(p, tag, machineTakesInitials);
    ASSERT_NE(end, -1);
    if (machineTakesInitials) {
        ASSERT_EQ(end, kEnterName) << "the game's score made no high score";
    }
    if (end == kEnterName) {
        read(machineTakesInitials ? MachineNameEntryLines() : NameEntryLines(), "name_entry", kEnterName);
        if (machineTakesInitials)
            TypeOnTheMachine(p, "CDE");
        else
            for (const char* letter : {"p", "l", "y"}) p.Press(letter);
    } else {
        read(FinalScoreLines(), "final_scores", kGameOverScores);
    }
    // On to the table menu; the high scores after the name on the way.
    bool scoresRead = false;
    const auto out = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < out && !Steady(p, kTableMenu)) {
        const int m = p.Menu();
        if (m == kHighScores && !scoresRead) {
            read(HighScoreLines(highScoreRows), "high_scores_after_the_name", kHighScores);
            scoresRead = true;
        }
        if (m != kTableMenu) p.Press("Return");
        if (WaitForAnotherMenu(p, m, 30) == m) p.WaitForRest();
    }
    ASSERT_EQ(p.Menu(), kTableMenu) << "no way back to the table menu";
    // The initials typed on the machine are the ones its table keeps.
    if (machineTakesInitials) {
        EXPECT_NE(ReadFile(p.Folder() + "/data/Silverdrome/736176652E646174.dat").find("CDE"),
                  std::string::npos)
            << "the machine's high scores do not hold CDE";
    }
}

// On each demo table, every text line of the screens drawn over the table stands out from the
// playfield behind it (the WCAG's 4.5:1): the table menu, the goals list, the high scores, the pause
// menu, the end of a game (the name entry, or the final scores for a score below the table's
// best) and the high scores after the name. The tables one after the other in one program, on a
// full screen; the grid opens each time on the table just played. Estrovel's game, pause and game
// end are read on the player's path.
TEST_F(PlayerPathTest, OnEachDemoTableTheScreensOverTheTableCanBeRead) {
    XServer server;
    ASSERT_NO_FATAL_FAILURE(StartAFullScreen(server));
    Player p(server, mFolder);
    ASSERT_NO_FATAL_FAILURE(StartOnTheMainMenu(p));
    const Hands hands{p, false, 1.0f};
    p.Press("Return");
    const struct {
        const char* table;
        int highScoreRows;
        bool machineTakesInitials, game;
    } kTables[] = {
        {"Belvardine", 4, true, true}, {"Estrovel", 5, false, false}, {"Penhallow", 5, false, true}};
    std::string opensOn; // a fresh save: the first demo table
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.table);
        ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 120));
        ASSERT_NO_FATAL_FAILURE(table_grid::FocusDemoTable(p, 1.0f, t.table, t.table, opensOn));
        p.Press("Return");
        ASSERT_TRUE(p.WaitForMenuDrawn(kTableOverlay, 60)) << "the grid's choice opened nothing";
        p.Press("Return");
        ASSERT_TRUE(PastTheHistoryToTheTableMenu(p, hands));
        EXPECT_NE(p.Log().find(std::string("T") + t.table + ".rez"), std::string::npos)
            << "another table was chosen";
        ASSERT_NO_FATAL_FAILURE(
            ReadTheScreensOverTheTable(p, t.table, t.highScoreRows, t.machineTakesInitials, t.game));
        ClickAt(p, 960, 925);  // Leave Table: to the grid (the main menu shows on the way)
        p.MoveMouse(1900, 40); // off the grid: the arrows move its focus
        opensOn = t.table;
    }
}

TEST_F(PlayerPathTest, ByKeyboardOnAFullScreenAndByMouseInASmallWindow) {
    uint8_t logo[3] = {0, 0, 0};
    {
        XServer server;
        ASSERT_NO_FATAL_FAILURE(StartAFullScreen(server));
        Player p(server, mFolder);
        ASSERT_TRUE(p.Start());
        PlayThePath(p, Hands{p, false, 1.0f}, logo);
        EXPECT_NE(p.Log().find("No sound device: the game runs without sound"), std::string::npos);
        if (HasFatalFailure()) return;
    }
    // The mouse, in a window of half the size: clicks must land on what the layout shows there.
    {
        XServer server;
        ASSERT_TRUE(server.Start(1920, 1080));
        WriteWindow(960, 540);
        Player p(server, mFolder);
        ASSERT_TRUE(p.Start());
        PlayThePath(p, Hands{p, true, 0.5f}, logo);
    }
}

} // namespace player_path_test
