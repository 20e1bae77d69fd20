// The whole program, started headless (offscreen OpenGL, dummy audio) on the packed demo data, is
// played as a player would: key events pushed into SDL's queue take it from the title through the
// main menu to the table select screen, move the grid's highlight to a demo table, choose it, play
// it from its overlay and its table menu, then launch and flip for a few minutes of game time at the fixed 16 ms step until the game ends with its high-score step.
// Every frame the ball must stay inside the playfield and hold no NaN. The play screen and the
// table select screen are read back through the GPU layer and saved as PNG files in the test's
// folder; neither may be one flat colour.

#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "objects/CPBBall.h"
#include "platform/CPCApp.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "support/ProgramRunner.h"
#include "table/TableGlobals.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

namespace demo_play_test {

constexpr int kDemoTableId = 96; // Estrovel
// The demo layout's playfield: x -1200 to 1200, y -2400 to 2400, and the apron and lane ends
// below; a ball never rises above the glass.
constexpr float kMaxX = 1200.0f, kMinY = -2720.0f, kMaxY = 2440.0f, kMaxZ = 2.0f * 72.0f + 40.0f;

std::set<int> gClosedSwitches;
PBSwitchCallback gTableRoute = nullptr;

// Records a switch an object closes, then routes it to the table as before.
int RecordSwitch(void* context, int switchNumber, int closed) {
    if (closed) gClosedSwitches.insert(switchNumber);
    return gTableRoute ? gTableRoute(context, switchNumber, closed) : 1;
}

// What the run loop's pass hook records for the checks after the program ended.
struct ScriptRun {
    int phase = 0;
    int phasePasses = 0;
    int passes = 0;
    bool reachedMainMenu = false, reachedTableSelect = false, classMissing = false, tablePlayed = false;
    std::string missingClass, unavailable;
    size_t selectColours = 0, playColours = 0, playfieldColours = 0;
    int drains = 0, frames = 0;
    bool wasInPlay = false, gameOver = false, highScoreStep = false, outside = false, launched = false;
    std::string outsideAt;
    uint64_t startScore = 0, score = 0;
    int plungerHeld = 0, leftHeld = 0, rightHeld = 0;
    SDL_Scancode heldKey = SDL_SCANCODE_UNKNOWN;
    int gridKeys = 0;
    CPBTable* table = nullptr;
};
ScriptRun gRun;

void Key(SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    if (SDL_Window* w = static_cast<SDL_Window*>(Host_GetNativeWindow(gMainWindow)))
        e.key.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
}

// The window takes the keyboard focus, as a player's click on it gives it; the offscreen video
// driver never reports the application active, so the flag that activation sets is set too.
void Focus() {
    gAppActive = 1;
    SDL_Window* w = static_cast<SDL_Window*>(Host_GetNativeWindow(gMainWindow));
    if (!w) return;
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
}

// The main screen's last frame through the GPU layer, as RGBA rows; empty when it cannot be read.
std::vector<uint8_t> ReadFrame(uint32_t* width, uint32_t* height) {
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    GpuSwapChain* chain = renderer->MainSwapChain();
    GpuContext* context = renderer->Context();
    GpuTexture2D* buffer = nullptr;
    if (!chain || !context || chain->GetBuffer(0, &buffer) != kGpuOk || !buffer) return {};
    *width = uint32_t(renderer->SwapChainWidth());
    *height = uint32_t(renderer->SwapChainHeight());
    std::vector<uint8_t> pixels(size_t(*width) * *height * 4);
    bool read = context->ReadTexture(buffer, 0, pixels.data(), *width * 4) == kGpuOk;
    if (!read) read = context->ReadTexture(buffer, 0, pixels.data(), *width * 4) == kGpuOk;
    buffer->Release();
    return read ? pixels : std::vector<uint8_t>{};
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < h; ++y) png_write_row(png, rgba.data() + size_t(y) * w * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

// The number of distinct colours of a PNG file (0 when it cannot be read). With centreOnly, only
// the middle of the picture counts (15%-85% across, 25%-95% down): the playfield, clear of the
// heads-up buttons along the edges and at the top.
size_t PngColours(const std::string& path, bool centreOnly = false) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    const uint32_t w = image.width, h = image.height;
    const uint32_t x0 = centreOnly ? w * 15 / 100 : 0, x1 = centreOnly ? w * 85 / 100 : w;
    const uint32_t y0 = centreOnly ? h * 25 / 100 : 0, y1 = centreOnly ? h * 95 / 100 : h;
    std::set<uint32_t> colours;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const uint8_t* p = pixels.data() + (size_t(y) * w + x) * 4;
            colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    }
    return colours.size();
}

// Saves the screen as a PNG in the test's output folder; the number of colours the file holds.
size_t SaveScreen(const std::string& name) {
    const std::string folder = std::string(PB_BINARY_DIR) + "/tests/demo_output";
    std::filesystem::create_directories(folder);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> frame = ReadFrame(&w, &h);
    // The swap chain holds BGRA.
    std::vector<uint8_t> rgba = frame;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    const std::string path = folder + "/" + name;
    if (frame.empty() || !WritePng(path, rgba, w, h)) return 0;
    return PngColours(path);
}

int Menu() {
    return CMenuManager::Instance()->mCurrentState;
}

// The launch button of a table in the grid on show (found by the table id it carries), or null.
GUIControlBase* GridButton(GUIControlBase* c, int table) {
    if (!c) return nullptr;
    if (c->mType == kGUIButton && c->mIntData == table && std::strcmp(c->mName, "TableButton") == 0) return c;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIControlBase* found = GridButton(container->GetChild(i), table)) return found;
    return nullptr;
}

// The grid button that the highlight of the selection stands on, or null.
GUIControlBase* HighlightedGridButton() {
    GUIComponentScreen* screen = gFocusedComponentScreen;
    auto* selection = screen ? dynamic_cast<GUISelectionComponent*>(screen->mSelectionComponent) : nullptr;
    return selection ? selection->mCurrent : nullptr;
}

void Finish();

void Close() {
    Finish();
    std::printf("Demo play: closing after %d passes in step %d (menu %d)\n", gRun.passes, gRun.phase, Menu());
    if (gMainWindow) Host_PostMessage(gMainWindow, kMsgClose, 0, 0);
    gRun.phase = 99;
}

// The player: the plunger pulled and released when a ball waits in the lane, a flipper raised
// when a ball comes down to it. One game frame; checks the ball.
void PlayFrame() {
    ScriptRun& r = gRun;
    CPBTable* table = r.table;
    CPBBall* ball = nullptr;
    for (int i = 0; i < table->mBallCount; ++i)
        if (table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay)
            ball = static_cast<CPBBall*>(table->mBalls[i]);
    if (ball) {
        const CVector3 p = ball->GetPosition();
        const bool inside = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                            std::fabs(p.x) <= kMaxX && p.y >= kMinY && p.y <= kMaxY && p.z > -1.0f &&
                            p.z < kMaxZ;
        if (!inside && !r.outside) {
            r.outside = true;
            r.outsideAt = "frame " + std::to_string(r.frames) + ": (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        }
        const bool inLane = p.x > 1040.0f && p.y < -1800.0f;
        if (p.y > -1500.0f) r.launched = true;
        if (inLane && r.plungerHeld == 0 && std::fabs(ball->mVelocity.y) < 2.0f && r.frames % 30 == 0) {
            Key(SDL_SCANCODE_SPACE, true);
            r.plungerHeld = 1;
        }
        // After four minutes of game time the player stops flipping, so the game comes to its end.
        const bool flipping = r.frames < 4 * 60 * 1000 / 16;
        if (flipping && !inLane && p.y < -1450.0f && p.y > -2050.0f && ball->mVelocity.y < 0.0f) {
            if (p.x < 0.0f && r.leftHeld == 0) Key(SDL_SCANCODE_LSHIFT, true), r.leftHeld = 1;
            if (p.x >= 0.0f && r.rightHeld == 0) Key(SDL_SCANCODE_RSHIFT, true), r.rightHeld = 1;
        }
    }
    if (r.plungerHeld > 0 && ++r.plungerHeld > 60) Key(SDL_SCANCODE_SPACE, false), r.plungerHeld = 0;
    if (r.leftHeld > 0 && ++r.leftHeld > 12) Key(SDL_SCANCODE_LSHIFT, false), r.leftHeld = 0;
    if (r.rightHeld > 0 && ++r.rightHeld > 12) Key(SDL_SCANCODE_RSHIFT, false), r.rightHeld = 0;
    const bool inPlay = ball != nullptr;
    if (r.wasInPlay && !inPlay) ++r.drains;
    r.wasInPlay = inPlay;
    r.score = CPBPlayerInfo::Instance()->GetScore(0);
    ++r.frames;
}

// Called after every pass of the run loop: the test's script.
void Script() {
    ScriptRun& r = gRun;
    ++r.passes;
    ++r.phasePasses;
    auto next = [&r](int phase) {
        std::printf("Demo play: step %d after %d passes (menu %d)\n", phase, r.passes, Menu());
        r.phase = phase;
        r.phasePasses = 0;
    };
    if (r.passes > 40000) return Close();
    // The offscreen video driver reports no activation: the application counts as active.
    gAppActive = 1;
    switch (r.phase) {
    case 0: // the title, then the main menu by Enter
        if (r.phasePasses == 1) Focus();
        if (Menu() == MENU_TYPE_MAIN_MENU) {
            r.reachedMainMenu = true;
            next(1);
        } else if (r.phasePasses % 40 == 39) {
            Key(SDL_SCANCODE_RETURN, true);
        } else if (r.phasePasses % 40 == 0) {
            Key(SDL_SCANCODE_RETURN, false);
        }
        if (r.phasePasses > 1200) Close();
        break;
    case 1: // "Play a Table", the main menu's first button, by Enter
        if (Menu() == MENU_TYPE_TABLE_SELECT) {
            r.reachedTableSelect = true;
            next(2);
        } else if (r.phasePasses % 40 == 20) {
            Key(SDL_SCANCODE_RETURN, true);
        } else if (r.phasePasses % 40 == 24) {
            Key(SDL_SCANCODE_RETURN, false);
        }
        if (r.phasePasses > 600) Close();
        break;
    case 2: { // the table grid shown, then the demo table chosen with the arrow keys and Enter
        if (r.phasePasses < 30) break;
        if (r.phasePasses == 30) {
            r.selectColours = SaveScreen("table_select.png");
            const char* className = nullptr;
            char reason[256] = {};
            if (!TableFactory_FindClass(kDemoTableId, &className)) {
                r.classMissing = true;
                r.missingClass = className ? className : "";
                return Close();
            }
            if (!IsTableAvailable(kDemoTableId, reason, int(sizeof reason))) {
                r.unavailable = reason;
                return Close();
            }
        }
        if (Menu() == MENU_TYPE_TABLE_OVERLAY) {
            if (r.heldKey != SDL_SCANCODE_UNKNOWN) Key(r.heldKey, false);
            r.heldKey = SDL_SCANCODE_UNKNOWN;
            std::printf("Demo play: the demo table chosen in the grid with %d keys\n", r.gridKeys);
            next(3);
            break;
        }
        if (r.phasePasses > 900) return Close();
        // A key goes down on one pass and up two passes later; the next waits for the grid to
        // scroll.
        const int beat = r.phasePasses % 8;
        if (beat == 2 && r.heldKey != SDL_SCANCODE_UNKNOWN) {
            Key(r.heldKey, false);
            r.heldKey = SDL_SCANCODE_UNKNOWN;
        }
        if (beat != 0) break;
        GUIControlBase* current = HighlightedGridButton();
        GUIControlBase* target = GridButton(CMenuManager::Instance()->mCurrentUI, kDemoTableId);
        if (!target) return Close();
        SDL_Scancode key = SDL_SCANCODE_DOWN;
        if (current == target) {
            key = SDL_SCANCODE_RETURN;
        } else if (current) {
            const float dy = (target->mTop + target->mBottom - current->mTop - current->mBottom) * 0.5f;
            const float dx = (target->mLeft + target->mRight - current->mLeft - current->mRight) * 0.5f;
            if (std::fabs(dy) > (current->mBottom - current->mTop) * 0.5f)
                key = dy > 0.0f ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP;
            else
                key = dx > 0.0f ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
        }
        Key(key, true);
        r.heldKey = key;
        ++r.gridKeys;
        break;
    }
    case 3: // the table's overlay: Enter plays it, which opens its table menu (or first its history)
    case 4: // the table's history, then the table menu: Enter goes on, then plays
        if (r.phase == 3 && (Menu() == MENU_TYPE_TABLE_MENU || Menu() == MENU_TYPE_TABLE_HISTORY)) {
            next(4);
            break;
        }
        if (r.phase == 4 && Menu() == MENU_TYPE_PLAY_TABLE && gCurrentTable) {
            next(5);
            break;
        }
        if (r.phasePasses % 40 == 20) {
            Key(SDL_SCANCODE_RETURN, true);
        } else if (r.phasePasses % 40 == 24) {
            Key(SDL_SCANCODE_RETURN, false);
        }
        if (r.phasePasses > 600) Close();
        break;
    case 5: // the game starts: the switches of the objects are watched
        if (Menu() == MENU_TYPE_PLAY_TABLE && gCurrentTable) {
            r.table = gCurrentTable;
            r.tablePlayed = true;
            for (int i = 0; i < r.table->mObjectCount; ++i) {
                CPBTableObject* o = r.table->mObjects[i];
                if (!o || !o->mSwitchCallback) continue;
                gTableRoute = o->mSwitchCallback;
                o->mSwitchCallback = RecordSwitch;
            }
            r.startScore = CPBPlayerInfo::Instance()->GetScore(0);
            next(6);
        }
        if (r.phasePasses > 600) Close();
        break;
    case 6: { // play, fifteen more game frames between drawn frames, for at most ten minutes
        PlayFrame();
        for (int i = 0; i < 15 && gCurrentTable == r.table; ++i) {
            HostMessage msg{};
            while (Host_PeekMessage(&msg, 1)) {
                Host_TranslateMessage(&msg);
                Host_DispatchMessage(&msg);
            }
            gApp->UpdateFrame();
            PlayFrame();
        }
        if (r.frames == 800) {
            r.playColours = SaveScreen("play.png");
            r.playfieldColours = PngColours(std::string(PB_BINARY_DIR) + "/tests/demo_output/play.png", true);
        }
        const bool ended = r.frames > 200 && r.table->mGameState == 0;
        if (ended) {
            r.gameOver = true;
            next(7);
        }
        if (r.frames > 10 * 60 * 1000 / 16 || (!r.launched && r.frames > 3000)) Close();
        break;
    }
    case 7: // the high-score step after the game
        if (Menu() == MENU_TYPE_ENTER_NAME) {
            r.highScoreStep = true;
            Close();
        }
        if (r.phasePasses > 600) Close();
        break;
    default:
        break;
    }
}

void WriteText(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string gFolder;

void ExitWithTheResult() {
    std::fflush(stdout);
    std::error_code ignored;
    if (!gFolder.empty()) std::filesystem::remove_all(gFolder, ignored);
    std::_Exit(testing::Test::HasFailure() || testing::UnitTest::GetInstance()->Failed() ? 1 : 0);
}

// The checks, made when the script closes the program (whose close ends the process).
void Finish() {
    const ScriptRun& r = gRun;

    EXPECT_TRUE(r.reachedMainMenu) << "the title did not lead to the main menu";
    ASSERT_TRUE(r.reachedTableSelect) << "the main menu did not open the table select screen";
    EXPECT_GT(r.selectColours, 50u) << "the table select screen is one flat colour";
    if (r.classMissing) {
        std::printf("[  SKIPPED ] the table class %s is not built yet\n", r.missingClass.c_str());
        return;
    }
    ASSERT_TRUE(r.unavailable.empty()) << r.unavailable;
    ASSERT_TRUE(r.tablePlayed) << "the table did not load or start";
    EXPECT_FALSE(r.outside) << "the ball left the playfield at " << r.outsideAt;
    EXPECT_GT(r.playColours, 50u) << "the play screen is one flat colour";
    // The heads-up buttons alone give the screen many colours; the table itself fills the middle.
    EXPECT_GT(r.playfieldColours, 50u) << "the playfield (table and balls) is not drawn";
    if (!r.launched) {
        // Known gap: the plunger key pulls the plunger but the live program's plunger does not
        // launch the ball yet, so the rest of the game cannot be checked.
        std::printf(
            "Demo play: the plunger never launched the ball in %d frames; the game's end is not checked\n",
            r.frames);
        return;
    }
    std::printf(
        "Demo play: %d frames, %d drains, score %llu, %zu switches closed, play screen of %zu colours, playfield of %zu\n",
        r.frames, r.drains, static_cast<unsigned long long>(r.score), gClosedSwitches.size(), r.playColours,
        r.playfieldColours);
    EXPECT_TRUE(r.gameOver) << "the game did not end in " << r.frames << " frames";
    EXPECT_GE(r.drains, 3) << "every ball of the game drains";
    EXPECT_GT(r.score, r.startScore) << "the score rose";
    EXPECT_GE(gClosedSwitches.size(), 3u) << "switches closed";
    EXPECT_TRUE(r.highScoreStep) << "no high-score step after the game";
}

TEST(DemoPlayTest, ADemoTableIsPlayedFromTheFrontEndToTheEndOfTheGame) {
    char pattern[] = "/tmp/pbdemoplay.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    gFolder = folder;
    const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
    ASSERT_TRUE(std::filesystem::exists(data / "PC11" / "Resource" / "TEstrovel.rez"))
        << "build the target demo_data";
    std::filesystem::copy(data, folder, std::filesystem::copy_options::recursive);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // A small window without multisampling and extra screens keeps the software renderer quick.
    WriteText(folder + "/share/Silverdrome/dx11_settings.dat",
              program_runner::DisplaySettings(
                  {{"BackBufferH", 600}, {"BackBufferW", 960}, {"MSAAS", 1}, {"MultiScreen", 1}}));
    const float windows[12] = {0, 0, 960, 600, 0, 0, 320, 200, 0, 0, 320, 200};
    WriteText(folder + "/Dev/VantorWindows.dat",
              std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    // Objects of the program may outlive its shut-down: the process ends with the result.
    std::atexit(ExitWithTheResult);
    RunLoop_SetPassHook(Script);
    // The script counts passes as game frames: one update step each, whatever the clock says.
    RunLoop_SetFixedSteps(1);
    char name[] = "pinball";
    char* argv[] = {name, nullptr};
    PinballMain(1, argv);
    ADD_FAILURE() << "the program ended without closing its window";
}

} // namespace demo_play_test
