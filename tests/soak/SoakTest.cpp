// A soak of the real program: every demo table, and a table of each board family playing our game
// program of that family (tests/fixtures/roms/) on its emulated board. On a virtual X server of
// the test's own, with the software OpenGL driver, the table is chosen through the menus by keys
// and played for a while at random: flips, nudges, launches, the camera keys (C, V), the display
// shown and hidden (H), the window switched to the full screen and back (Alt+Enter) and resized,
// the frame-rate text on (the `fps` argument), the frames held now and then to the rate of a busy
// machine, the test mode (F10) opened and closed over play, and the pause menu (Esc): its camera
// and display buttons, the goals and back, the quit questions answered No, the test mode over it
// and a resize under it, and every way out of it (Backspace, Resume, Quit to Table Menu and a new
// game, with the table's Options and back on the way now and then, Quit to Main Menu and back to
// the table), each followed by the camera and display keys in the play after it. The first pause is
// left by Quit to Table Menu and a new game, so that a short soak too plays on a heads-up display
// made anew, beside the objects the first game's kept. Esc in the pause menu leaves it open. A watchdog fails
// the run when no frame is presented for 5 seconds (the frames are counted by a small library loaded into the
// program; the time its threads waited for a processor on a busy machine does not count), when the program
// ends, or when it wrote a sanitizer's report. At the end SIGTERM must end the program in order.
//
// A board family's table is made for the run as a user makes one (README, "Adding a table"): the
// first class of the family whose package tools/tablebuilder can make from a playfield of ours
// (family_layout.txt), with the ROM images of the family's program, its data file made from the
// class and that definition (tools/romgamedata), as the class's board wants them. The demo tables'
// packages are left out of that run, so the table select opens on it.
//
// The test build's program runs with PB_HEAP_CHECK=1: the engine's own heaps then check themselves
// (engine/MemManager.h), so that a use of a freed block, such as a GUI control or a table object
// through a pointer kept past its end, is reported by AddressSanitizer.
//
// PB_SOAK_MINUTES sets the time of play per table (`make soak MINUTES=N` plays every table; `make
// test` plays the first demo table for PB_SOAK_SECONDS, 45 by default). PB_SOAK_PROGRAM plays another
// build's program (`make soak PROGRAM=build/pinball`: the release build's, without the heap check);
// with PB_SOAK_MALLOC_CHECK=1 glibc checks that program's heap as it goes.

#include "support/ChildWait.h"
#include "support/ProgramRunner.h"
#include "support/TableGrid.h"
#include "support/XSession.h"
#include "support/tables/GamePrograms.h"
#include "support/tables/RomTableOnBoard.h"

#include "RomGameData.h"
#include "emu/core/EmuHW.h"
#include "menus/TableCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace soak_test {

using namespace x_session;

constexpr int kMainMenu = 74, kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18, kTableHistory = 28;
constexpr int kPlay = 129, kPause = 40, kQuitQuestion = 33, kPauseGoals = 26, kTableMore = 19,
              kTableOptions = 24;
// How long the program may go without presenting a frame: 5 seconds, or PB_SOAK_WATCHDOG_SECONDS
// for a program that runs slower by design (one under valgrind).
int WatchdogSeconds() {
    const char* v = std::getenv("PB_SOAK_WATCHDOG_SECONDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 5;
}

int SoakSeconds() {
    if (const char* minutes = std::getenv("PB_SOAK_MINUTES"); minutes && std::atoi(minutes) > 0)
        return std::atoi(minutes) * 60;
    const char* seconds = std::getenv("PB_SOAK_SECONDS");
    return seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 45;
}

// A demo table by its name, or a board family (its table made for the run).
struct SoakCase {
    std::string demoTable;
    EmuFamily family = EmuFamily::None;
};

void PrintTo(const SoakCase& c, std::ostream* os) {
    *os << (c.demoTable.empty() ? GameProgram_FamilyName(c.family) : c.demoTable.c_str());
}

std::string CaseName(const testing::TestParamInfo<SoakCase>& info) {
    if (!info.param.demoTable.empty()) return info.param.demoTable;
    std::string name;
    for (const char* c = GameProgram_FamilyName(info.param.family); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return "Board" + name;
}

std::vector<SoakCase> Cases() {
    std::vector<SoakCase> cases;
    std::vector<std::string> demo;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PB_SOURCE_DIR) + "/data/tables"))
        if (e.is_directory()) demo.push_back(e.path().filename().string());
    std::sort(demo.begin(), demo.end());
    for (const std::string& table : demo) cases.push_back({table});
    for (EmuFamily family : GameProgram_BoardFamilies())
        if (GameProgram_Of(family)) cases.push_back({"", family});
    return cases;
}

// The time (nanoseconds) each thread of a process has waited for a processor so far, from the
// kernel's schedstat: a busy machine's share of a pause between frames, not the program's own.
std::map<std::string, long long> RunQueueWaits(pid_t pid) {
    std::map<std::string, long long> waits;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& e : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(e.path() / "schedstat");
        long long run = 0, wait = 0;
        if (stat >> run >> wait) waits[e.path().filename().string()] = wait;
    }
    return waits;
}

// The longest wait for a processor of any one thread between two readings (seconds); a thread
// new since the first waited from its start.
double LongestWaitSince(const std::map<std::string, long long>& before,
                        const std::map<std::string, long long>& now) {
    long long longest = 0;
    for (const auto& [tid, wait] : now) {
        const auto it = before.find(tid);
        longest = std::max(longest, wait - (it == before.end() ? 0 : it->second));
    }
    return double(longest) / 1e9;
}

// ---- A board family's table ----

// Whether the table's board shows a dot-matrix display, as its set-up says.
bool ShowsDots(int tableId) {
    EmuHW_ClearFromInitialized();
    EmuSetup_RunFamilySetup(tableId);
    const bool dots = EmuHW.DmdWidth > 0;
    EmuHW_ClearFromInitialized();
    return dots;
}

// A program run to its end with its output kept; its exit code (-1: not run or killed).
int RunTool(const std::vector<std::string>& args, const std::string& output) {
    const pid_t pid = Spawn(args, nullptr, output, output);
    if (pid < 0) return -1;
    const int code = child_wait::ExitCodeWithin(pid, 300);
    return code < 128 ? code : -1;
}

// Makes the package of the class (and its enum and definition files) in the data folder, as
// "Adding a table" has a user make one, with our game program of its family: tablebuilder builds
// the playfield and the manifest, romgamedata's steps make the program's data file from the class
// and that definition, the ROM images are cut from the program as the class's board wants them,
// and rezpack packs it. "" when made, else why not.
std::string MakeFamilyTable(const rom_table_on_board::RomClass& c, const std::string& folder) {
    const GameProgram* program = GameProgram_Of(c.family);
    const int32_t package = GetTablePackageNumber(c.tableId);
    const char* packageFile = GetTablePackageFile(c.tableId);
    if (!program || package == 0 || !packageFile) return "no package of its own";
    const std::string name = c.name.substr(std::strlen("CPBTable"));
    const std::string work = folder + "/make_" + name, stage = work + "/stage";
    std::filesystem::create_directories(stage);
    const std::string dot = ShowsDots(c.tableId) ? "" : "display none\n";
    WriteFile(work + "/layout.txt",
              "table " + name + " " + std::to_string(c.tableId) + " " + std::to_string(package) + "\ntitle " +
                  name + "\nmachine " + name + " roms\n" + dot +
                  ReadFile(std::string(PB_SOURCE_DIR) + "/tests/soak/family_layout.txt"));
    if (RunTool({PB_TABLEBUILDER, "table", work + "/layout.txt", stage, folder},
                work + "/tablebuilder.txt") != 0)
        return "tablebuilder: " + ReadFile(work + "/tablebuilder.txt");

    // The program's data file for the class with that definition, and the ROM images from it.
    CPBTable* made = rom_table_on_board::MakeClass(c.name.c_str());
    auto* rom = dynamic_cast<CPBRomTable*>(made);
    std::string error;
    std::vector<RomKicker> kickers;
    std::vector<uint8_t> data, image = GameProgram_Image(*program, &error);
    const bool placed = rom && !image.empty() &&
                        RomGameData_ReadDefinition(*made, (stage + "/definition.txt").c_str(), 0, &kickers) &&
                        RomGameData_Make(*rom, &data, &error, kickers) &&
                        RomGameData_Place(image, data, &error);
    std::map<RSID, std::string> roms;
    if (placed)
        roms = GameProgram_Roms(c.tableId, made->mCpuRomRsid, made->mCpu2RomRsid, made->mDmdRomRsid, &image);
    rom_table_on_board::DropClass(made);
    if (!placed) return "the game program's data: " + (error.empty() ? "the definition was not read" : error);
    for (const auto& [rsid, bytes] : roms)
        WriteFile(stage + "/rom_" + std::to_string(rsid >> 16) + "_" + std::to_string(rsid & 0xFFFF) + ".bin",
                  bytes);
    std::string path = folder + "/PC11/" + packageFile;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (RunTool({PB_REZPACK, "pack", stage + "/manifest.txt", path}, work + "/rezpack.txt") != 0)
        return "rezpack: " + ReadFile(work + "/rezpack.txt");
    return "";
}

// The table of the family: the first of its classes whose package can be made. The demo tables'
// packages go, so that the table select opens on it. Its class name, or "" (with the reasons).
std::string FamilyTable(EmuFamily family, const std::string& folder, std::string* reasons) {
    for (const rom_table_on_board::RomClass& c : rom_table_on_board::RegisteredRomClasses()) {
        if (c.family != family) continue;
        const std::string why = MakeFamilyTable(c, folder);
        if (why.empty()) {
            for (const auto& e :
                 std::filesystem::directory_iterator(std::string(PB_SOURCE_DIR) + "/data/tables"))
                std::filesystem::remove(folder + "/PC11/Resource/T" + e.path().filename().string() + ".rez");
            return c.name;
        }
        *reasons += c.name + ": " + why + "\n";
    }
    return "";
}

// ---- The menus over the table ----

// The program's window resized at random (its corner stays where the pointer rests); false when
// xdotool found no window of it to resize. The search's pattern is given ("" matches every name),
// or xdotool takes the command after it for one.
bool ResizeWindow(Player& p, std::mt19937& random) {
    return p.Tool({"search", "--onlyvisible", "--pid", std::to_string(p.Pid()), "--name", "", "windowsize",
                   "%@", std::to_string(800 + random() % 1121), std::to_string(600 + random() % 481)}) == 0;
}

// What the random play did, by kind.
struct Counts {
    int presses = 0, newGames = 0, switches = 0, resizes = 0, holds = 0;
    int displayKeys = 0, cameraKeys = 0, testModesInPlay = 0;
    int pauses = 0, escInPause = 0, pauseButtons = 0, keysInPause = 0, goals = 0, questionsNo = 0,
        testModesInPause = 0, resizesInPause = 0;
    int leftByBackspace = 0, leftByResume = 0, quitsToTableMenu = 0, tableOptions = 0, quitsToMainMenu = 0;
    int keysAfterPause = 0;
    int pressesAtPause = 0; // the presses when the last pause was asked for

    std::string Text() const {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "%d presses, %d new games, %d window switches, %d resizes, %d frame-rate holds, "
                      "%d display keys (H), %d camera keys (C, V), %d test modes over play; %d pauses: "
                      "%d Esc in it, %d camera and display buttons, %d camera keys, %d goals and back, "
                      "%d quit questions answered No, %d test modes over it, %d resizes under it; left by %d "
                      "Backspace, "
                      "%d Resume, %d Quit to Table Menu (%d with the table's Options and back), "
                      "%d Quit to Main Menu and back to the table; %d camera and display keys after",
                      presses, newGames, switches, resizes, holds, displayKeys, cameraKeys, testModesInPlay,
                      pauses, escInPause, pauseButtons, keysInPause, goals, questionsNo, testModesInPause,
                      resizesInPause, leftByBackspace, leftByResume, quitsToTableMenu, tableOptions,
                      quitsToMainMenu, keysAfterPause);
        return text;
    }
};

// The player's hand in the menus over the table, by keys: each key once the program has drawn
// the last one, so that the focus stands where the soak counts it. Every question opens on No,
// and nothing it presses leaves the table for good: from any screen it wanders into it comes back
// to play (Recover).
class MenuHand {
public:
    MenuHand(Player& p, std::mt19937& random, Counts& counts, const bool& fullScreen)
        : p(p), random(random), c(counts), fullScreen(fullScreen) {}

    // F10 over what shows, held until frames have seen it (the program reads it once a frame),
    // and Backspace on the test mode's first list, which closes it alone.
    void TestMode() {
        p.KeyDown("F10");
        p.WaitFrames(2, 20);
        p.KeyUp("F10");
        p.WaitFrames(2, 20);
        Key("BackSpace");
    }

    // Esc in play, a while in the pause menu, out of it by one of its ways, and the camera and
    // display keys in the play after it.
    void PauseVisit() {
        c.pressesAtPause = c.presses;
        p.Key("Escape");
        if (!p.WaitForMenuDrawn(kPause, 20)) return; // between balls or at the game's end: no pause
        ++c.pauses;
        mFocus = kResume; // it opens on Resume
        for (int n = int(random() % 4); n > 0 && p.Menu() == kPause; --n) InPause();
        if (p.Menu() == kPause) LeavePause();
        if (p.Menu() != kPlay) return;
        // The game stands still for the resume countdown (3 s) and takes no camera key meanwhile.
        p.WaitGameTime(3200);
        for (int n = 1 + int(random() % 3); n > 0 && p.Menu() == kPlay; --n) {
            p.Key(kAfterKeys[random() % 3]);
            ++c.keysAfterPause;
        }
    }

    // Back towards play from a screen the play left to (one step at a time: the caller comes back
    // while the program is not in play).
    void Recover(int menu) {
        switch (menu) {
        case kPause:
        case kQuitQuestion:
        case kPauseGoals:
        case kTableMore:
        case kTableOptions:
            Key("BackSpace");
            break;
        case kTableMenu:
            PlayFromTableMenu(false);
            break;
        case kMainMenu:
            BackToTable();
            break;
        default: // the screens of a game's end, a notice: their Continue or OK
            p.Key("Return");
            break;
        }
    }

private:
    // The pause menu's buttons from the top (PauseMenu.xml); its focus goes round.
    enum { kResume, kCamType, kCamAngle, kHud, kGoals, kQuitToTable, kQuitToMain, kPauseButtons };
    static constexpr const char* kAfterKeys[3] = {"c", "v", "h"};

    bool Key(const char* name) {
        p.Key(name);
        return p.WaitForInputDrawn(20);
    }
    bool At(int menu) { return p.WaitForMenuDrawn(menu, 30); }

    // The focus of the pause menu to a button by the shorter way round.
    void FocusOn(int button) {
        const int down = (button - mFocus + kPauseButtons) % kPauseButtons;
        for (int i = 0; i < std::min(down, kPauseButtons - down); ++i)
            Key(down <= kPauseButtons / 2 ? "Down" : "Up");
        mFocus = button;
    }

    void InPause() {
        switch (random() % 7) {
        case 0: // Esc again: the menu stays
            Key("Escape");
            ++c.escInPause;
            break;
        case 6: // the window resized under it (every screen is built anew)
            if (!fullScreen && ResizeWindow(p, random)) {
                ++c.resizesInPause;
                p.WaitForMenuDrawn(kPause, 30);
            }
            break;
        case 1: // Cam Type, Cam Angle or HUD
            FocusOn(kCamType + int(random() % 3));
            Key("Return");
            ++c.pauseButtons;
            break;
        case 2: // the camera keys do nothing while the game is paused
            Key(random() % 2 ? "c" : "v");
            ++c.keysInPause;
            break;
        case 3: // the goals, and Backspace back
            FocusOn(kGoals);
            Key("Return");
            if (At(kPauseGoals)) {
                ++c.goals;
                Key("BackSpace");
                At(kPause);
            }
            break;
        case 4: // a quit question, answered No (Enter on the No it opens on) or left by Backspace
            FocusOn(random() % 2 ? kQuitToTable : kQuitToMain);
            Key("Return");
            if (At(kQuitQuestion)) {
                ++c.questionsNo;
                Key(random() % 2 ? "Return" : "BackSpace");
                At(kPause);
            }
            break;
        default: // the test mode over it
            TestMode();
            ++c.testModesInPause;
            break;
        }
    }

    void LeavePause() {
        const int way = mLeftPause ? int(random() % 16) : 12;
        mLeftPause = true;
        if (way < 6) {
            Key("BackSpace");
            ++c.leftByBackspace;
        } else if (way < 12) {
            FocusOn(kResume);
            Key("Return");
            ++c.leftByResume;
        } else {
            // Quit to Table Menu (or now and then to the main menu), and Yes above the No.
            const bool toMain = way == 15;
            FocusOn(toMain ? kQuitToMain : kQuitToTable);
            Key("Return");
            if (!At(kQuitQuestion)) return;
            Key("Up");
            Key("Return");
            const auto by = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < by && p.Running() && p.Menu() != kTableMenu && p.Menu() != kMainMenu)
                Sleep(100);
            if (p.Menu() == kTableMenu && At(kTableMenu)) {
                ++c.quitsToTableMenu;
                PlayFromTableMenu(true);
            } else if (p.Menu() == kMainMenu) {
                ++c.quitsToMainMenu;
                BackToTable();
            }
        }
    }

    // On the table menu: now and then More, its Options and back first, then Play.
    void PlayFromTableMenu(bool mayLookAround) {
        if (mayLookAround && random() % 2 == 0) {
            for (; mTableFocus < kMore; ++mTableFocus) Key("Down");
            Key("Return");
            if (At(kTableMore)) {
                // Standard Goals, Legal Notice, High Scores, Options (the manual's place is hidden).
                for (int i = 0; i < 3; ++i) Key("Down");
                Key("Return");
                if (p.WaitForMenu(kTableOptions, 30)) ++c.tableOptions;
                if (p.Menu() != kTableMore && At(p.Menu())) Key("BackSpace");
                if (At(kTableMore)) Key("BackSpace");
            }
            if (!At(kTableMenu)) return; // Recover goes on from where it is
        }
        for (; mTableFocus > kPlayButton; --mTableFocus) Key("Up");
        Key("Return");
        ++c.newGames;
        p.WaitForMenu(kPlay, 120);
    }

    // From the main menu to the table and into play, as at the start: the main menu's focus on
    // Play a Table, the grid on the table played last.
    void BackToTable() {
        Key("Return");
        if (!At(kTableSelect)) return;
        Key("Return");
        if (!At(kTableOverlay)) return;
        Key("Return");
        const auto by = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < by && p.Running() && p.Menu() != kTableMenu) {
            if (p.WaitForMenuDrawn(kTableHistory, 1)) Key("Return");
            Sleep(100);
        }
        if (At(kTableMenu)) PlayFromTableMenu(false);
    }

    // The table menu's buttons that the hand goes to: Play at the top, More seventh.
    static constexpr int kPlayButton = 0, kMore = 6;

    Player& p;
    std::mt19937& random;
    Counts& c;
    const bool& fullScreen;
    int mFocus = kResume;
    int mTableFocus = kPlayButton;
    bool mLeftPause = false;
};

// ---- The run ----

class SoakTest : public testing::TestWithParam<SoakCase> {};

TEST_P(SoakTest, ATableIsPlayedAtRandomAndNeverStopsDrawing) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    const SoakCase& c = GetParam();
    char pattern[] = "/tmp/pbsoak.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(program_runner::CopyDemoData(folder)) << "build the target demo_data";
    std::string table = c.demoTable;
    if (table.empty()) {
        std::string reasons;
        const std::string className = FamilyTable(c.family, folder, &reasons);
        ASSERT_FALSE(className.empty())
            << "no table of the " << GameProgram_FamilyName(c.family) << " board could be made:\n"
            << reasons;
        table = className.substr(std::strlen("CPBTable"));
    }
    // One window of the whole screen, no extra screens: the table is found in the grid by the
    // facts panel's small print, which a smaller picture blurs (and below 720 lines the menus
    // take the small screens' layout, without the facts panel).
    WriteFile(
        folder + "/data/Silverdrome/dx11_settings.dat",
        program_runner::DisplaySettings({{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
    const float windows[12] = {0, 0, 1920, 1080, 1900, 1070, 16, 8, 1880, 1070, 16, 8};
    WriteFile(folder + "/Dev/VantorWindows.dat",
              std::string(reinterpret_cast<const char*>(windows), sizeof windows));

    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, folder);
    // The sanitizers' reports go to a file of their own, which the watchdog reads.
    const std::string reports = folder + "/sanitizer";
    // PB_SOAK_PROGRAM plays another build's program (the release build's, or a ThreadSanitizer
    // build's) in place of the test build's, with a frame counter of its own.
    const char* program = std::getenv("PB_SOAK_PROGRAM");
    std::vector<std::string> env = {
        "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0:log_path=" + reports,
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=" + reports,
        "TSAN_OPTIONS=second_deadlock_stack=1:suppressions=" + std::string(PB_SOURCE_DIR) +
            "/tests/soak/tsan.supp:log_path=" + reports};
    if (!program || !*program) {
        // The test build's program checks its own heaps: poisoned gaps after blocks, free space
        // poisoned, and freed blocks kept poisoned a while before reuse, so that AddressSanitizer
        // reports a use of a freed GUI control or table object through a stale pointer.
        env.push_back("PB_HEAP_CHECK=1");
    } else {
        // A build without the sanitizers may have glibc check its heap at each call
        // (PB_SOAK_MALLOC_CHECK=1): a block written out of its bounds aborts at the next call near it.
        const char* check = std::getenv("PB_SOAK_MALLOC_CHECK");
        const bool mallocCheck = check && std::atoi(check) > 0;
        env.push_back(std::string("LD_PRELOAD=") + PB_FRAME_COUNTER_PLAIN +
                      (mallocCheck ? ":libc_malloc_debug.so.0" : ""));
        if (mallocCheck) {
            env.push_back("GLIBC_TUNABLES=glibc.malloc.check=3");
            env.push_back("MALLOC_PERTURB_=165");
        }
    }
    ASSERT_TRUE(p.Start(env, {"fps"}, {}, program ? program : ""));
    auto report = [&] {
        std::string text;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind("sanitizer", 0) == 0) text += ReadFile(e.path().string());
        return text;
    };

    // To the table by keys. Without a window manager the keys go to the window under the pointer:
    // the player's hand rests on the game's window first.
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 300)) << p.Log() << report();
    ASSERT_TRUE(p.Hover(200, 200));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 120)); // the grid sorted and at its table
    if (!c.demoTable.empty()) ASSERT_NO_FATAL_FAILURE(table_grid::FocusDemoTable(p, 1.0f, table, "soak"));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableOverlay, 60));
    ASSERT_TRUE(p.Press("Return"));
    const auto toMenu = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < toMenu && p.Menu() != kTableMenu) {
        if (p.WaitForMenuDrawn(kTableHistory, 1)) p.Press("Return");
        Sleep(300);
    }
    ASSERT_EQ(p.Menu(), kTableMenu);
    ASSERT_NE(p.Log().find("T" + table + ".rez"), std::string::npos) << "another table was chosen";
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableMenu, 60));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenu(kPlay, 120)) << p.Log() << report();

    // Random play under the watchdog.
    std::mt19937 random(uint32_t(std::hash<std::string>{}(table)));
    const char* const kKeys[] = {"Shift_L", "Shift_R", "Shift_L", "Shift_R", "a", "d", "w", "space"};
    Counts counts;
    bool fullScreen = false;
    MenuHand hand(p, random, counts, fullScreen);
    uint64_t frames = p.Frames();
    auto lastFrame = Clock::now();
    auto waitsAtLastFrame = RunQueueWaits(p.Pid());
    const auto start = Clock::now(), end = start + std::chrono::seconds(SoakSeconds());
    auto after = [&] {
        char text[64];
        std::snprintf(text, sizeof text,
                      "after %.0f s of play: ", std::chrono::duration<double>(Clock::now() - start).count());
        return text + counts.Text();
    };
    while (Clock::now() < end) {
        const char* key = kKeys[random() % 8];
        p.Key(key, std::strcmp(key, "space") == 0 ? 1200 : 80 + int(random() % 200));
        ++counts.presses;
        switch (random() % 100) {
        case 0:
        case 1:
        case 2:
            p.Key("h"); // the display hidden or shown again
            ++counts.displayKeys;
            break;
        case 3: // the full screen and back
            p.KeyDown("Alt_L");
            p.Key("Return");
            p.KeyUp("Alt_L");
            fullScreen = !fullScreen;
            ++counts.switches;
            break;
        case 4: // the window resized (its corner stays where the pointer rests)
            if (!fullScreen && ResizeWindow(p, random)) ++counts.resizes;
            break;
        case 5: // a busy machine's frame rate for a while, or the program's own again
            p.HoldFrameRate(std::vector<int>{0, 0, 60, 150, 300}[random() % 5]);
            ++counts.holds;
            break;
        case 6:
        case 7: // the next camera view
        case 8:
        case 9: // the camera lock
            p.Key(random() % 2 ? "c" : "v");
            ++counts.cameraKeys;
            break;
        case 10:
            if (p.Menu() == kPlay) {
                hand.TestMode();
                ++counts.testModesInPlay;
            }
            break;
        case 11:
        case 12:
            if (p.Menu() == kPlay) hand.PauseVisit();
            break;
        default:
            // And a pause at least every 50 presses, so that a short soak pauses too.
            if (counts.presses - counts.pressesAtPause >= 50 && p.Menu() == kPlay) hand.PauseVisit();
            break;
        }
        // After game over the menus come back (and a way out of the pause menu may have left to
        // them): back to play from whatever shows.
        const int menu = p.Menu();
        if (menu != kPlay && menu != -1 && counts.presses % 10 == 0) hand.Recover(menu);
        const uint64_t now = p.Frames();
        if (now != frames) {
            frames = now;
            lastFrame = Clock::now();
            waitsAtLastFrame = RunQueueWaits(p.Pid());
        }
        ASSERT_TRUE(p.Running()) << "the program ended (exit " << p.ExitCode() << ") " << after()
                                 << "; its report:\n"
                                 << report() << "\nits standard error:\n"
                                 << ReadFile(folder + "/stderr.txt") << "\nits log:\n"
                                 << p.Log();
        ASSERT_EQ(report(), "") << after();
        // The pause the program made itself: less the time its threads waited for a processor on
        // a busy machine (one that keeps every core busy may hold a frame back for seconds).
        const double pause = std::chrono::duration<double>(Clock::now() - lastFrame).count();
        const double silent = pause - LongestWaitSince(waitsAtLastFrame, RunQueueWaits(p.Pid()));
        if (silent >= double(WatchdogSeconds()) && OnPath("gdb")) {
            // Where every thread of the program stands, for the report.
            const std::string stacks = folder + "/stacks.txt";
            const pid_t gdb =
                Spawn({"gdb", "-p", std::to_string(p.Pid()), "-batch", "-ex", "thread apply all bt 40"},
                      nullptr, stacks, "/dev/null");
            if (gdb > 0) child_wait::WaitForChild(gdb, 120);
            std::printf("The program's threads when the frames stopped:\n%s\n", ReadFile(stacks).c_str());
        }
        ASSERT_LT(silent, double(WatchdogSeconds()))
            << "no frame drawn for " << silent << " s of its own (" << pause << " s in all) after " << frames
            << " frames, " << after() << "; the log ends:\n"
            << p.Log().substr(p.Log().size() > 2000 ? p.Log().size() - 2000 : 0);
    }
    p.HoldFrameRate(0);
    // The first pause left is left by Quit to Table Menu and a new game: a soak that left a pause
    // at all played on a heads-up display made anew.
    const int pausesLeft =
        counts.leftByBackspace + counts.leftByResume + counts.quitsToTableMenu + counts.quitsToMainMenu;
    EXPECT_TRUE(pausesLeft == 0 || counts.quitsToTableMenu > 0)
        << "no pause led to the table menu and a new game: " << counts.Text();
    std::printf("Soak of %s: %d s, %llu frames, %s; findings: none\n", table.c_str(), SoakSeconds(),
                static_cast<unsigned long long>(frames), counts.Text().c_str());
    // SIGTERM ends the program in its order.
    kill(p.Pid(), SIGTERM);
    EXPECT_TRUE(p.WaitForExit(60)) << "SIGTERM did not end the program";
    EXPECT_NE(p.Log().find("Quit requested by SIGTERM"), std::string::npos);
    EXPECT_EQ(report(), "");
    std::error_code ignored;
    if (!HasFailure())
        std::filesystem::remove_all(folder, ignored);
    else
        std::printf("The program's folder: %s\n", folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tables, SoakTest, testing::ValuesIn(Cases()), CaseName);

// The table a family's run plays is offered by the check command: the package as the soak makes
// it holds what the class needs, and nothing in the items the class names for something else (a
// machine sound in the item of the machine state the table may start from was refused as that).
class FamilyTableTest : public testing::TestWithParam<SoakCase> {};

TEST_P(FamilyTableTest, TheTableMadeForTheRunIsOfferedByTheCheck) {
    const SoakCase& c = GetParam();
    char pattern[] = "/tmp/pbsoak.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(program_runner::CopyDemoData(folder)) << "build the target demo_data";
    std::string reasons;
    const std::string className = FamilyTable(c.family, folder, &reasons);
    ASSERT_FALSE(className.empty()) << reasons;
    int tableId = 0;
    for (const rom_table_on_board::RomClass& k : rom_table_on_board::RegisteredRomClasses())
        if (k.name == className) tableId = k.tableId;
    std::vector<std::string> env = {"HOME=" + folder + "/home", "SDL_VIDEODRIVER=offscreen",
                                    "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
                                    "ASAN_OPTIONS=detect_leaks=0"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    const std::string output = folder + "/check.txt";
    const pid_t pid =
        Spawn({std::string(PB_BINARY_DIR) + "/pinball", "--check-tables", std::to_string(tableId)}, &env,
              output, output, folder);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(child_wait::ExitCodeWithin(pid, 600), 0) << ReadFile(output);
    std::error_code ignored;
    if (!HasFailure()) std::filesystem::remove_all(folder, ignored);
}

std::vector<SoakCase> Families() {
    std::vector<SoakCase> cases;
    for (const SoakCase& c : Cases())
        if (c.demoTable.empty()) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyTableTest, testing::ValuesIn(Families()), CaseName);

} // namespace soak_test
