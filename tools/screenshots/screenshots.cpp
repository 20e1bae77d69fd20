// screenshots: runs the program headless on the demo data and saves pictures of its screens as
// a player meets them, for the documentation (scripts/screenshots.sh).
//
//   screenshots DATA OUT WIDTHxHEIGHT [TABLE_ID [PICTURE_WIDTH]]
//
// copies the data folder DATA (build/data) into a folder of its own and starts the program there
// with one window of the given size (at least 600 high: the renderer draws smaller windows at
// 1080), then plays it with keys pushed into SDL's queue: Enter past the title to the main menu
// ("OUT-menu.png"), "Play a Table" to the table select screen, and with a table id, the arrow keys
// to that table in the grid ("OUT-select.png" with the table chosen, else the screen as it
// opens), Enter to play it, the plunger to launch the ball, and a picture once the ball is well up
// the playfield ("OUT-play.png"). The pictures are scaled down to PICTURE_WIDTH when it is given.
// The program's entry is this program's own under another name.

#define main PinballMain
#include "../../src/main.cpp"
#undef main

#include "ProgramDriver.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "objects/CPBBall.h"
#include "platform/KeyValueFile.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace screenshots_tool {

struct Run {
    std::string out;
    int table = 0;
    int pictureWidth = 0;
    int phase = 0, passes = 0, phasePasses = 0, frames = 0;
    SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
    int heldPasses = 0;
    bool ok = false, selected = false;
    int settle = 0;
    std::string folder;
};
Run gRun;

using program_driver::Focus;
using program_driver::GridButton;
using program_driver::Key;
using program_driver::KeyTowards;
using program_driver::Menu;

// A key held for a few passes; the next one waits until it is up again.
void Press(SDL_Scancode scancode, int passes = 3) {
    if (gRun.held != SDL_SCANCODE_UNKNOWN) return;
    Key(scancode, true);
    gRun.held = scancode;
    gRun.heldPasses = passes;
}

void ReleaseHeldKey() {
    if (gRun.held == SDL_SCANCODE_UNKNOWN || --gRun.heldPasses > 0) return;
    Key(gRun.held, false);
    gRun.held = SDL_SCANCODE_UNKNOWN;
}

// The main screen's last frame as a PNG file.
bool SavePng(const std::string& path) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> frame = program_driver::ReadFrame(&w, &h); // sets w and h before they are passed
    const bool written = program_driver::WritePng(path, std::move(frame), w, h, uint32_t(std::max(0, gRun.pictureWidth)));
    std::printf("screenshots: %s %s\n", written ? "wrote" : "could not write", path.c_str());
    return written;
}

// The arrow key that moves the grid's highlight toward the table's button, or Enter on it.
SDL_Scancode GridKey() {
    GUIControlBase* target = GridButton(CMenuManager::Instance()->mCurrentUI, gRun.table);
    return target ? KeyTowards(target) : SDL_SCANCODE_UNKNOWN;
}

// The ball in play, or null.
CPBBall* BallInPlay() {
    CPBTable* table = gCurrentTable;
    for (int i = 0; table && i < table->mBallCount; ++i)
        if (table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay)
            return static_cast<CPBBall*>(table->mBalls[i]);
    return nullptr;
}

void Close(bool ok) {
    gRun.ok = ok;
    gRun.phase = 99;
    if (gMainWindow) Host_PostMessage(gMainWindow, kMsgClose, 0, 0);
}

void Next(int phase) {
    std::printf("screenshots: step %d after %d passes (menu %d)\n", phase, gRun.passes, Menu());
    gRun.phase = phase;
    gRun.phasePasses = 0;
}

// Called after every pass of the run loop.
void Script() {
    Run& r = gRun;
    ++r.passes;
    ++r.phasePasses;
    gAppActive = 1;
    ReleaseHeldKey();
    if (r.passes > 20000 || r.phasePasses > 3000) return Close(false);
    switch (r.phase) {
    case 0: // the title: Enter until the main menu shows
        if (r.phasePasses == 1) Focus();
        if (Menu() == MENU_TYPE_MAIN_MENU) {
            Next(1);
        } else if (r.phasePasses % 20 == 10) {
            Press(SDL_SCANCODE_RETURN);
        }
        break;
    case 1: // the main menu, settled; "Play a Table" is its first button
        if (r.phasePasses == 40) {
            if (!SavePng(r.out + "-menu.png")) return Close(false);
            Press(SDL_SCANCODE_RETURN);
        } else if (Menu() == MENU_TYPE_TABLE_SELECT) {
            Next(2);
        } else if (r.phasePasses > 40 && r.phasePasses % 40 == 0) {
            Press(SDL_SCANCODE_RETURN);
        }
        break;
    case 2: // the table select screen
        if (r.phasePasses == 40) {
            if (r.table == 0) return Close(SavePng(r.out + "-select.png"));
            Next(3);
        }
        break;
    case 3: // to the table in the grid, its picture with it chosen, then Enter
        if (Menu() == MENU_TYPE_TABLE_OVERLAY) {
            Next(4);
        } else if (r.phasePasses % 8 == 0) {
            const SDL_Scancode key = GridKey();
            if (key == SDL_SCANCODE_UNKNOWN) return Close(false);
            if (key == SDL_SCANCODE_RETURN && !r.selected) {
                // The screen settles on the chosen table first.
                if (++r.settle < 5) break;
                if (!SavePng(r.out + "-select.png")) return Close(false);
                r.selected = true;
            }
            Press(key, 2);
        }
        break;
    case 4: // the table's overlay, its history and its menu: Enter until play begins
        if (Menu() == MENU_TYPE_PLAY_TABLE && gCurrentTable) {
            Next(5);
        } else if (r.phasePasses % 40 == 20) {
            Press(SDL_SCANCODE_RETURN);
        }
        break;
    case 5: // the ball in the plunger lane: the plunger pulled and let go
        if (r.phasePasses == 60) Press(SDL_SCANCODE_SPACE, 40);
        if (r.phasePasses > 60 && r.held == SDL_SCANCODE_UNKNOWN) Next(6);
        break;
    case 6: // the ball on its way: the picture once it is well up the playfield
        if (CPBBall* ball = BallInPlay()) {
            const CVector3 p = ball->GetPosition();
            if (p.y > 0.2f * ball->mVelocity.y + 400.0f && ball->mVelocity.y < 0.0f) {
                SavePng(r.out + "-play.png");
                return Close(true);
            }
        }
        if (r.phasePasses > 2000) {
            SavePng(r.out + "-play.png");
            return Close(true);
        }
        break;
    default:
        break;
    }
}

void Finish() {
    std::fflush(stdout);
    std::error_code ignored;
    if (!gRun.folder.empty()) std::filesystem::remove_all(gRun.folder, ignored);
    std::_Exit(gRun.ok ? 0 : 1);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: screenshots DATA OUT WIDTHxHEIGHT [TABLE_ID [PICTURE_WIDTH]]\n");
    return 2;
}

} // namespace screenshots_tool

int main(int argc, char** argv) {
    using namespace screenshots_tool;
    if (argc < 4 || argc > 6) return Usage();
    int width = 0, height = 0;
    if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 64 || height < 64) return Usage();
    gRun.out = std::filesystem::absolute(argv[2]).string();
    gRun.table = argc >= 5 ? std::atoi(argv[4]) : 0;
    gRun.pictureWidth = argc == 6 ? std::atoi(argv[5]) : 0;
    char pattern[] = "/tmp/pbshots.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    gRun.folder = pattern;
    std::error_code error;
    std::filesystem::copy(argv[1], gRun.folder, std::filesystem::copy_options::recursive, error);
    if (error || chdir(gRun.folder.c_str()) != 0) {
        std::fprintf(stderr, "screenshots: cannot copy %s into %s\n", argv[1], gRun.folder.c_str());
        return 1;
    }
    program_driver::UseFolder(gRun.folder);
    // One window of the given size.
    KeyValueFile::Map settings;
    settings["BackBufferW"] = width;
    settings["BackBufferH"] = height;
    settings["MSAAS"] = 1;
    settings["MultiScreen"] = 1;
    // The pictures are drawn at the window's full pixels (a software renderer's light profile
    // would draw them at half), so that every picture comes out at the size asked for.
    settings["RenderScale"] = 100;
    WriteBytes(gRun.folder + "/share/Silverdrome/dx11_settings.dat", KeyValueFile::Text(settings));
    const float windows[12] = {0, 0, float(width), float(height), 0, 0, 320, 200, 0, 0, 320, 200};
    WriteBytes(gRun.folder + "/Dev/VantorWindows.dat",
               std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    std::atexit(Finish);
    RunLoop_SetPassHook(Script);
    char name[] = "pinball";
    char* args[] = {name, nullptr};
    PinballMain(1, args);
    return gRun.ok ? 0 : 1;
}
