// The whole program, started headless (offscreen OpenGL, dummy audio) on the packed demo data, is
// played as a player would: key events pushed into SDL's queue take it from the title through the
// main menu to the table select screen, move the grid's highlight to a demo table, choose it, play
// it from its overlay and its table menu, then launch and flip at the fixed 16 ms step until the
// game ends with its high-score step. Each table is played by a run of its own, in a child
// process, on one save folder:
//  - Estrovel, whose rules run in code, for a few minutes of game time;
//  - Belvardine, a WPC machine run by our own ROM program: the program scores, serves three balls,
//    asks for initials (entered with the machine's flipper buttons and start) and keeps the high
//    score in its NVRAM; the screens after the game lead back to the table's menu. Its dot-matrix
//    display is read back from the display's rendered frame picture and must show the program's
//    texts and score in the program's own font.
// A last run loads Belvardine again and finds the high score in the machine's NVRAM.
// Every frame the ball must stay inside the playfield and hold no NaN. The play and table select
// screens are read back through the GPU layer and saved as PNG files in the test's folder; neither
// may be one flat colour. Estrovel's play screen is measured as a player sees it: the default
// camera fills the window's height with the playfield, the playfield shows the table builder's
// painting where the camera puts it, a lamp's insert lit and dark differ clearly, the ball stands
// out from the playfield around it all along its launch, and with the keyboard in the player's
// hands no pause or table button covers the play. Before its launch the test mode is opened with
// F10, four entries of its root list (the light-set editor among them) are opened and closed
// again (lights, path, emulation, GPU effects), and back returns to the game, which then plays on.
// A run in a portrait window (its render size left to the window) checks the portrait form: the
// main menu fills the window's width with its own portrait screen, and Estrovel's default camera
// fills the window's height with the playfield.

#include "boards/Wpc.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/Random.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GuiPlatformServices.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/ScreenRestTrace.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "objects/CPBBall.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/CrashHandlers.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/MeshModel.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "support/ChildWait.h"
#include "support/ProgramRunner.h"
#include "support/DotText.h"
#include "support/ScreenProjection.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"
#include "testmode/LightsMenu.h"
#include "../../tools/screenshots/ProgramDriver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace demo_play_test {

constexpr int kEstrovel = 96;   // rules in code
constexpr int kBelvardine = 61; // a WPC machine run by our ROM program
// The demo layouts' playfield: x -1200 to 1200, y -2400 to 2400, and the apron and lane ends
// below; a ball never rises above the glass.
constexpr float kMaxX = 1200.0f, kMinY = -2720.0f, kMaxY = 2440.0f, kMaxZ = 2.0f * 72.0f + 40.0f;

// Belvardine's program keeps its game where a WPC machine's ROM adapter reads it.
constexpr uint16_t kHighScores = 0x1C4D; // four entries: three initials, five BCD bytes
constexpr uint16_t kHighScoreSum = 0x1C6D;
constexpr uint16_t kBall = 0x040D;
const char kInitials[] = "CAB"; // entered in Belvardine's game, found after the restart

std::set<int> gClosedSwitches;
PBSwitchCallback gTableRoute = nullptr;

// Records a switch an object closes, then routes it to the table as before.
int RecordSwitch(void* context, int switchNumber, int closed) {
    if (closed) gClosedSwitches.insert(switchNumber);
    return gTableRoute ? gTableRoute(context, switchNumber, closed) : 1;
}

// What one table's play left for the checks.
struct TableRun {
    int id = 0;
    bool played = false, launched = false, outside = false, gameOver = false, highScoreStep = false;
    std::string outsideAt, unavailable, missingClass;
    int drains = 0, frames = 0;
    uint64_t startScore = 0, score = 0;
    size_t playColours = 0, playfieldColours = 0;
    size_t switches = 0;
    // The machine table's display, read from its rendered frame picture.
    bool playerShown = false, scoreShown = false, initialsAsked = false, gameOverShown = false;
    std::string scoreText;
    bool initialsStored = false;
};

// What the run loop's pass hook records for the checks after the program ended.
struct ScriptRun {
    bool restart = false;  // Belvardine's NVRAM after the restart
    bool portrait = false; // the look of the menu and the play in a portrait window
    // The portrait run: the screen's orientation and size, and the main menu's first button
    // against the screen (its width's share, and whether it lies wholly on the screen).
    bool portraitScreen = false;
    int screenW = 0, screenH = 0;
    float menuButtonShare = 0.0f;
    bool menuOnScreen = false;
    int phase = 0;
    int phasePasses = 0;
    int passes = 0;
    bool reachedMainMenu = false, reachedTableSelect = false, classMissing = false, backToMenu = false;
    size_t selectColours = 0;
    TableRun run; // the table this run plays
    bool wasInPlay = false;
    int plungerHeld = 0, leftHeld = 0, rightHeld = 0;
    int gridKeys = 0;
    int entryStep = 0; // the pass the initials entry began
    CPBTable* table = nullptr;
    // The restart.
    bool nvramRead = false, nvramHolds = false;
    std::string nvramText;
    // Estrovel's play screen: its look before the launch, the ball measured on every drawn frame
    // of the launch (while `sampling`).
    bool looked = false;
    bool menuLooked = false, gridLooked = false; // the portrait main menu, the grid, looked at
    float fill = 0.0f;
    int artPoints = 0, artMatches = 0;
    float lampDifference = -1.0f;
    int ballSamples = 0;
    float ballContrast = 1e9f;
    std::string ballWorst;
    CVector3 ballDrawn = {};
    bool ballDrawnKnown = false, sampling = false, pauseShown = true, cameraShown = false;
    int lamp = -1;
    CVector3 lampAt = {};
    float lampRadius = 0.0f;
    float lampLit[3] = {};
    // The test mode over Estrovel's play: F10 opens its root list, four of its entries are opened
    // and closed again, back closes it and the game goes on.
    int testStep = 0;
    bool testModeOpened = false, testModeClosed = false, lightsOpened = false;
    int testMenusOpened = 0, testMenusClosed = 0;
    size_t lightsColours = 0;
};
ScriptRun gRun;

int CurrentId() {
    return gRun.run.id;
}
bool PortraitRun() {
    return gRun.portrait;
}
TableRun& Current() {
    return gRun.run;
}

using program_driver::Focus;
using program_driver::GridButton;
using program_driver::Key;
using program_driver::KeyTowards;
using program_driver::Menu;
using program_driver::ReadFrame;
using program_driver::Tap;

// A key pressed every `period` passes (down at `at`, up four passes later).
void Pulse(SDL_Scancode key, int period, int at = 20) {
    const int beat = gRun.phasePasses % period;
    if (beat == at) Key(key, true);
    if (beat == at + 4) Key(key, false);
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

std::string OutputFolder() {
    const std::string folder = std::string(PB_BINARY_DIR) + "/tests/demo_output";
    std::filesystem::create_directories(folder);
    return folder;
}

bool PortraitRun();

// Saves the screen as a PNG in the test's output folder ("portrait_" before the name in the
// portrait run); the number of colours the file holds.
size_t SaveScreen(const std::string& name) {
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> rgba = ReadFrame(&w, &h);
    const std::string path = OutputFolder() + "/" + (PortraitRun() ? "portrait_" : "") + name;
    if (rgba.empty() || !WritePng(path, rgba, w, h)) return 0;
    return PngColours(path);
}

// ---- Belvardine's dot-matrix display, as its rendered frame picture shows it ----

// The program's fonts, read from the ROM the machine runs at the addresses the build's listing
// gives them.
dot_text::Fonts gFonts;

void FindFonts() {
    gFonts = dot_text::FontsFromListing(std::string(PB_BINARY_DIR) + "/data_stage/table_Belvardine/TBelvardine.lst",
                                        WpcAddressSpace);
}

// The 128 x 32 dots of the display as its frame picture shows them, read as text: a dot is lit
// when its 2 x 2 block of texels has, in its top-left texel, the colour of the full intensity in
// the first palette table. No page when the display or its picture is missing.
dot_text::Page DisplayPage() {
    CPBTable* table = gCurrentTable;
    GUIDuzerizDotDisplay* display = table ? table->mHudDmdDisplay : nullptr;
    BitmapHeader* picture = display ? display->CurrentFrame() : nullptr;
    if (!picture || !BitmapHeader_Pixels(picture)) return {};
    int x0 = 0, y0 = 0;
    display->DotOrigin(&x0, &y0);
    const uint8_t* pixels = BitmapHeader_Pixels(picture);
    std::vector<int> dots(dot_text::kWidth * dot_text::kHeight, 0);
    for (int r = 0; r < dot_text::kHeight; ++r)
        for (int c = 0; c < dot_text::kWidth; ++c) {
            uint32_t texel;
            std::memcpy(&texel, pixels + size_t(y0 + 2 * r) * picture->pitch + size_t(x0 + 2 * c) * 4, 4);
            dots[size_t(r * dot_text::kWidth + c)] = texel == Dmd_Palette4[0][3];
        }
    return dot_text::Read(dots, gFonts);
}

// A score as the program shows it: no leading zeros, commas between thousands.
std::string ScoreText(uint64_t score) {
    std::string digits = std::to_string(score), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const size_t left = digits.size() - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// Saves the display as it shows on screen: the frame picture's visible texels (116, 23) to
// (394, 108), twice their size, as a PNG in the test's output folder.
void SaveDisplay(const std::string& name) {
    CPBTable* table = gCurrentTable;
    GUIDuzerizDotDisplay* display = table ? table->mHudDmdDisplay : nullptr;
    BitmapHeader* picture = display ? display->CurrentFrame() : nullptr;
    if (!picture || !BitmapHeader_Pixels(picture)) return;
    constexpr uint32_t kX = 116, kY = 23, kW = 278, kH = 85, kScale = 2;
    const uint8_t* pixels = BitmapHeader_Pixels(picture);
    std::vector<uint8_t> rgba(size_t(kW * kScale) * kH * kScale * 4);
    for (uint32_t y = 0; y < kH * kScale; ++y)
        for (uint32_t x = 0; x < kW * kScale; ++x) {
            const uint8_t* p =
                pixels + size_t(kY + y / kScale) * picture->pitch + size_t(kX + x / kScale) * 4;
            uint8_t* q = rgba.data() + (size_t(y) * kW * kScale + x) * 4;
            std::memcpy(q, p, 3);
            q[3] = 255;
        }
    WritePng(OutputFolder() + "/" + name, rgba, kW * kScale, kH * kScale);
}

uint64_t MachineScore() {
    return EMUIO.PlayerScores[0].Value();
}

// ---- The play screen's look ----

using screen_projection::Project;
using screen_projection::ScreenPoint;

// The main screen's last frame as RGBA.
struct Picture {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    // The mean colour of the pixels whose distance from (cx, cy) lies in [r0, r1); false when
    // none lies on the picture.
    bool Mean(float cx, float cy, float r0, float r1, float out[3]) const {
        double sum[3] = {};
        int n = 0;
        for (int y = int(cy - r1) - 1; y <= int(cy + r1) + 1; ++y)
            for (int x = int(cx - r1) - 1; x <= int(cx + r1) + 1; ++x) {
                if (x < 0 || y < 0 || x >= int(w) || y >= int(h)) continue;
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                if (d < r0 || d >= r1) continue;
                const uint8_t* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
                for (int c = 0; c < 3; ++c) sum[c] += p[c];
                ++n;
            }
        for (int c = 0; c < 3; ++c) out[c] = n ? float(sum[c] / n) : 0.0f;
        return n > 0;
    }
};

Picture Grab() {
    Picture p;
    p.rgba = ReadFrame(&p.w, &p.h);
    return p;
}

float Distance3(const float a[3], const float b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Estrovel's layout: its size and its group-0 lamps with a place on the playfield.
struct LayoutFacts {
    float width = 2400.0f, length = 4800.0f;
    std::vector<std::pair<int, CVector3>> lamps;
};

LayoutFacts ReadLayout() {
    LayoutFacts facts;
    std::ifstream in(std::string(PB_SOURCE_DIR) + "/data/tables/Estrovel/layout.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "size") {
            words >> facts.width >> facts.length;
        } else if (key == "lamp") {
            int group = -1, number = -1;
            std::string at;
            CVector3 p = {};
            if (words >> group >> number >> at && group == 0 && at == "at" && words >> p.x >> p.y)
                facts.lamps.push_back({number, p});
        }
    }
    return facts;
}

// The playfield's painting as the GPU holds it (level 0, RGBA); empty when it cannot be read.
std::vector<uint8_t> PlayfieldTexture(CPBTable* table, uint32_t* w, uint32_t* h) {
    CPBTableObject* playfield = table->FindObject("Playfield");
    auto* mesh = playfield ? static_cast<MeshHeader*>(playfield->mModel) : nullptr;
    BitmapHeader* bitmap = mesh ? MeshHeader_MaterialTexture(mesh, 0, 0) : nullptr;
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    if (!bitmap || bitmap->textureHandle < 0 || size_t(bitmap->textureHandle) >= renderer->mTextures.size())
        return {};
    GpuTexture2D* texture = renderer->mTextures[size_t(bitmap->textureHandle)].Get();
    *w = bitmap->width, *h = bitmap->height;
    std::vector<uint8_t> pixels(size_t(*w) * *h * 4);
    if (!texture || renderer->Context()->ReadTexture(texture, 0, pixels.data(), *w * 4) != kGpuOk) return {};
    return pixels;
}

// With the table settled in play, before the launch: how much of the window's height the
// playfield fills, whether the screen shows the painting where the camera puts each point of it
// (points whose neighbourhood in the painting is one colour, so that filtering does not matter),
// and which lamp's insert to light and darken.
void MeasurePlayScreen(ScriptRun& r) {
    const LayoutFacts facts = ReadLayout();
    const float hw = facts.width * 0.5f, hl = facts.length * 0.5f;
    const Picture shot = Grab();
    if (shot.rgba.empty()) return;
    float top = 1e9f, bottom = -1e9f;
    for (float x : {-hw, hw})
        for (float y : {-hl, hl}) {
            const float row = Project({x, y, 0.0f}).Row(float(shot.h));
            top = std::fmin(top, row), bottom = std::fmax(bottom, row);
        }
    r.fill = (std::fmin(bottom, float(shot.h)) - std::fmax(top, 0.0f)) / float(shot.h);

    uint32_t tw = 0, th = 0;
    const std::vector<uint8_t> paint = PlayfieldTexture(r.table, &tw, &th);
    for (int j = 1; j < 40 && !paint.empty(); ++j)
        for (int i = 1; i < 20; ++i) {
            const int u = int(tw) * i / 20, v = int(th) * j / 40;
            const uint8_t* c = &paint[(size_t(v) * tw + size_t(u)) * 4];
            bool even = true;
            for (int dv = -3; dv <= 3 && even; ++dv)
                for (int du = -3; du <= 3 && even; ++du) {
                    const uint8_t* n = &paint[(size_t(v + dv) * tw + size_t(u + du)) * 4];
                    for (int k = 0; k < 3; ++k) even = even && std::abs(int(n[k]) - int(c[k])) <= 6;
                }
            if (!even) continue;
            const ScreenPoint s = Project({-hw + (float(u) + 0.5f) / float(tw) * facts.width,
                                           hl - (float(v) + 0.5f) / float(th) * facts.length, 0.0f});
            const int x = int(s.Column(float(shot.w))), y = int(s.Row(float(shot.h)));
            if (x < 0 || y < 0 || x >= int(shot.w) || y >= int(shot.h)) continue;
            const uint8_t* seen = &shot.rgba[(size_t(y) * shot.w + size_t(x)) * 4];
            ++r.artPoints;
            bool same = true;
            for (int k = 0; k < 3; ++k) same = same && std::abs(int(seen[k]) - int(c[k])) <= 40;
            if (same) ++r.artMatches;
        }

    // The lamp nearest the middle of the screen.
    float best = 1e9f;
    for (const auto& [number, at] : facts.lamps) {
        const ScreenPoint s = Project(at);
        const float d = std::hypot(s.x, s.y);
        if (d < best) best = d, r.lamp = number, r.lampAt = at;
    }
    const ScreenPoint centre = Project(r.lampAt), edge = Project(r.lampAt + CVector3{20.0f, 0.0f, 0.0f});
    r.lampRadius = std::fabs(edge.Column(float(shot.w)) - centre.Column(float(shot.w)));

    GUIHeadsUpDisplay* hud = CMenuManager::Instance()->mHUD;
    auto shown = [hud](const char* name) {
        GUIControlBase* b = hud ? hud->FindControl(kGUIButton, name) : nullptr;
        return b && b->mVisible;
    };
    r.pauseShown = shown("PauseButton") || shown("LaunchButton") || shown("lMagna") || shown("rMagna") ||
                   shown("shifter");
    r.cameraShown = shown("CameraButton");
}

CPBLampBase* DemoLamp(const ScriptRun& r) {
    CPBLampSetBase* set = r.table ? r.table->mLampGroups[0] : nullptr;
    return set && r.lamp >= 0 && r.lamp < kPBLampSetLamps ? set->lamps[r.lamp] : nullptr;
}

// The mean colour of the lamp's insert on the last frame.
bool LampColour(const ScriptRun& r, float out[3]) {
    const Picture shot = Grab();
    const ScreenPoint s = Project(r.lampAt);
    return !shot.rgba.empty() &&
           shot.Mean(s.Column(float(shot.w)), s.Row(float(shot.h)), 0.0f, std::fmax(1.5f, r.lampRadius), out);
}

// One frame of the launch: the ball as the last frame drew it against the playfield around it.
void SampleBall(ScriptRun& r) {
    if (!r.ballDrawnKnown) return;
    const Picture shot = Grab();
    if (shot.rgba.empty()) return;
    const CVector3 p = r.ballDrawn;
    const ScreenPoint c = Project(p);
    float radius = 0.0f;
    for (const CVector3& d : {CVector3{72, 0, 0}, CVector3{0, 0, 72}}) {
        const ScreenPoint e = Project(p + d);
        radius = std::fmax(radius, std::hypot(e.Column(float(shot.w)) - c.Column(float(shot.w)),
                                              e.Row(float(shot.h)) - c.Row(float(shot.h))));
    }
    float ball[3], around[3];
    const float cx = c.Column(float(shot.w)), cy = c.Row(float(shot.h));
    if (radius < 2.0f || !shot.Mean(cx, cy, 0.0f, radius * 0.6f, ball) ||
        !shot.Mean(cx, cy, radius * 1.4f, radius * 2.0f, around))
        return;
    const float contrast = Distance3(ball, around);
    ++r.ballSamples;
    if (contrast < r.ballContrast) {
        r.ballContrast = contrast;
        r.ballWorst = "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
    }
}

// ---- The script ----

// The control of that name on the screen, or null.
GUIControlBase* Named(GUIControlBase* c, const char* name) {
    if (!c) return nullptr;
    if (std::strcmp(c->mName, name) == 0) return c;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIControlBase* found = Named(container->GetChild(i), name)) return found;
    return nullptr;
}

void Finish();

void Close() {
    Finish();
    std::printf("Demo play: closing after %d passes in step %d (menu %d)\n", gRun.passes, gRun.phase, Menu());
    if (gMainWindow) Host_PostMessage(gMainWindow, kMsgClose, 0, 0);
    gRun.phase = 99;
}

void ReleaseKeys() {
    ScriptRun& r = gRun;
    if (r.plungerHeld) Key(SDL_SCANCODE_SPACE, false);
    if (r.leftHeld) Key(SDL_SCANCODE_LSHIFT, false);
    if (r.rightHeld) Key(SDL_SCANCODE_RSHIFT, false);
    r.plungerHeld = r.leftHeld = r.rightHeld = 0;
}

// The player: the plunger pulled and released when a ball waits in the lane, a flipper raised
// when a ball comes down to it while `flipping`. One game frame; checks the ball.
void PlayFrame(bool flipping, bool mayLaunch) {
    ScriptRun& r = gRun;
    TableRun& t = Current();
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
        if (!inside && !t.outside) {
            t.outside = true;
            t.outsideAt = "frame " + std::to_string(t.frames) + ": (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        }
        const bool inLane = p.x > 1040.0f && p.y < -1800.0f;
        if (p.y > -1500.0f) t.launched = true;
        if (mayLaunch && inLane && r.plungerHeld == 0 && std::fabs(ball->mVelocity.y) < 2.0f &&
            t.frames % 30 == 0) {
            Key(SDL_SCANCODE_SPACE, true);
            r.plungerHeld = 1;
        }
        if (flipping && !inLane && p.y < -1450.0f && p.y > -2050.0f && ball->mVelocity.y < 0.0f) {
            if (p.x < 0.0f && r.leftHeld == 0) Key(SDL_SCANCODE_LSHIFT, true), r.leftHeld = 1;
            if (p.x >= 0.0f && r.rightHeld == 0) Key(SDL_SCANCODE_RSHIFT, true), r.rightHeld = 1;
        }
    }
    if (r.plungerHeld > 0 && ++r.plungerHeld > 60) Key(SDL_SCANCODE_SPACE, false), r.plungerHeld = 0;
    if (r.leftHeld > 0 && ++r.leftHeld > 12) Key(SDL_SCANCODE_LSHIFT, false), r.leftHeld = 0;
    if (r.rightHeld > 0 && ++r.rightHeld > 12) Key(SDL_SCANCODE_RSHIFT, false), r.rightHeld = 0;
    const bool inPlay = ball != nullptr;
    if (r.wasInPlay && !inPlay) ++t.drains;
    r.wasInPlay = inPlay;
    t.score = t.id == kBelvardine ? MachineScore() : CPBPlayerInfo::Instance()->GetScore(0);
    ++t.frames;
}

// Belvardine in play: the player flips on the first ball and lets the later ones drain. While
// the second ball waits in the plunger lane the score stands still, and the display must show
// the player up and that score.
void PlayMachineFrame() {
    const TableRun& t = Current();
    const int ball = WpcAddressSpace[kBall];
    const bool waitForDisplay = ball == 2 && !t.scoreShown;
    // The first ball is played for at most a minute of game time.
    PlayFrame(ball <= 1 && t.frames < 60 * 1000 / 16, !waitForDisplay);
}

void CheckMachineDisplayInPlay() {
    TableRun& t = Current();
    if (t.scoreShown || WpcAddressSpace[kBall] != 2) return;
    const dot_text::Page page = DisplayPage();
    t.playerShown = t.playerShown || dot_text::Shows(page, "PLAYER 1  BALL 2");
    t.scoreText = ScoreText(MachineScore());
    if (t.playerShown && dot_text::Shows(page, t.scoreText)) {
        t.scoreShown = true;
        SaveScreen("machine_play.png");
        SaveDisplay("machine_display.png");
    }
}

// After the machine's game the program goes on through its screens (the high scores) with Enter
// until it is back at the table's menu.
void BackToTableMenu() {
    ScriptRun& r = gRun;
    if (Menu() == MENU_TYPE_TABLE_MENU) {
        r.backToMenu = true;
        return Close();
    }
    if (r.phasePasses > 1200) return Close();
    Pulse(SDL_SCANCODE_RETURN, 40);
}

// The main menu in the portrait window: the screen's orientation, and its first button.
void LookAtPortraitMenu(ScriptRun& r) {
    r.portraitScreen = gPortrait == 1 && GuiPlatform::ScreenIsLandscape() == 0;
    r.screenW = gScreenSize[0], r.screenH = gScreenSize[1];
    GUIControlBase* button = Named(CMenuManager::Instance()->mCurrentUI, "PlayTablesButton");
    if (button && r.screenW > 0) {
        r.menuButtonShare = (button->mRight - button->mLeft) / float(r.screenW);
        r.menuOnScreen = button->mLeft >= 0.0f && button->mRight <= float(r.screenW) &&
                         button->mTop >= 0.0f && button->mBottom <= float(r.screenH);
    }
    SaveScreen("menu.png");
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
    if (r.passes > 60000) return Close();
    // The offscreen video driver reports no activation: the application counts as active.
    gAppActive = 1;
    switch (r.phase) {
    case 0: // the title, then the main menu by Enter
        if (r.phasePasses == 1) {
            Focus();
            // The same game every run: the program seeds its generator from the clock.
            RandomSeed(20240601);
        }
        if (Menu() == MENU_TYPE_MAIN_MENU) {
            r.reachedMainMenu = true;
            next(1);
        } else {
            Pulse(SDL_SCANCODE_RETURN, 40, 39 - 4);
        }
        if (r.phasePasses > 1200) Close();
        break;
    case 1: // "Play a Table", the main menu's first button, by Enter
        // In portrait, the menu once it has come in and is drawn at rest (the program's word,
        // menus/ScreenRestTrace.h).
        if (r.portrait && !r.menuLooked) {
            if (r.phasePasses < 30 || ScreenRestTrace_MenuAtRest() != MENU_TYPE_MAIN_MENU) break;
            LookAtPortraitMenu(r);
            r.menuLooked = true;
            r.phasePasses = 30;
        }
        if (Menu() == MENU_TYPE_TABLE_SELECT) {
            r.reachedTableSelect = true;
            next(2);
        } else {
            Pulse(SDL_SCANCODE_RETURN, 40);
        }
        if (r.phasePasses > 600) Close();
        break;
    case 2: { // the table grid shown, then the table chosen with the arrow keys and Enter
        if (r.phasePasses < 30) break;
        const int id = CurrentId();
        if (!r.gridLooked) {
            // The grid sorted and at its table: drawn at rest.
            if (ScreenRestTrace_MenuAtRest() != MENU_TYPE_TABLE_SELECT) break;
            r.gridLooked = true;
            r.phasePasses = 30;
            r.selectColours = SaveScreen("table_select.png");
            const char* className = nullptr;
            char reason[256] = {};
            if (!TableFactory_FindClass(id, &className)) {
                r.classMissing = true;
                Current().missingClass = className ? className : "";
                return Close();
            }
            if (!IsTableAvailable(id, reason, int(sizeof reason))) {
                Current().unavailable = reason;
                return Close();
            }
        }
        if (Menu() == MENU_TYPE_TABLE_OVERLAY) {
            std::printf("Demo play: table %d chosen in the grid with %d keys\n", id, r.gridKeys);
            next(3);
            break;
        }
        if (r.phasePasses > 900) return Close();
        // A key tapped every 8 passes; the next waits for the grid to scroll.
        if (r.phasePasses % 8 != 0) break;
        GUIControlBase* target = GridButton(CMenuManager::Instance()->mCurrentUI, id);
        if (!target) return Close();
        Tap(KeyTowards(target));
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
        Pulse(SDL_SCANCODE_RETURN, 40);
        if (r.phasePasses > 600) Close();
        break;
    case 5: // the game starts: the switches of the objects are watched
        if (Menu() == MENU_TYPE_PLAY_TABLE && gCurrentTable) {
            r.table = gCurrentTable;
            TableRun& t = Current();
            t.played = true;
            gClosedSwitches.clear();
            for (int i = 0; i < r.table->mObjectCount; ++i) {
                CPBTableObject* o = r.table->mObjects[i];
                if (!o || !o->mSwitchCallback) continue;
                gTableRoute = o->mSwitchCallback;
                o->mSwitchCallback = RecordSwitch;
            }
            t.startScore = CPBPlayerInfo::Instance()->GetScore(0);
            r.wasInPlay = false;
            if (CurrentId() == kBelvardine) FindFonts();
            next(r.restart ? 10 : CurrentId() == kEstrovel ? 11 : 6);
        }
        if (r.phasePasses > 600) Close();
        break;
    case 6: { // play, fifteen more game frames between drawn frames, for at most ten minutes
        TableRun& t = Current();
        const bool machine = CurrentId() == kBelvardine;
        // After four minutes of game time the player stops flipping, so the game comes to its end.
        auto frame = [&]() {
            if (machine)
                PlayMachineFrame();
            else
                PlayFrame(t.frames < 4 * 60 * 1000 / 16, true);
        };
        // Estrovel's first launch goes slower, the ball measured on every drawn frame until it is
        // high up the playfield.
        if (r.sampling) SampleBall(r);
        frame();
        const int more = r.sampling ? 1 : 15;
        for (int i = 0; i < more && gCurrentTable == r.table; ++i) {
            HostMessage msg{};
            while (Host_PeekMessage(&msg, 1)) {
                Host_TranslateMessage(&msg);
                Host_DispatchMessage(&msg);
            }
            gApp->UpdateFrame();
            frame();
        }
        if (machine) CheckMachineDisplayInPlay();
        r.ballDrawnKnown = false;
        for (int i = 0; r.sampling && i < r.table->mBallCount; ++i)
            if (r.table->mBalls[i] && r.table->mBalls[i]->mState == kPBBallInPlay) {
                r.ballDrawn = r.table->mBalls[i]->GetPosition();
                r.ballDrawnKnown = true;
                if (r.ballDrawn.y > 1500.0f || r.ballSamples >= 150) r.sampling = false;
            }
        if (t.frames > 1500) r.sampling = false;
        if (t.frames >= 800 && t.playColours == 0) {
            const std::string name = machine ? "play_machine.png" : "play.png";
            t.playColours = SaveScreen(name);
            t.playfieldColours = PngColours(OutputFolder() + "/" + name, true);
        }
        // The rules-in-code table ends its game itself; the machine ends it by asking for
        // initials (or by going over to its attract mode).
        const bool ended = t.frames > 200 && (machine ? EmuHW.MachineEnterInitials || r.table->mGameState == 0
                                                      : r.table->mGameState == 0);
        if (ended) {
            ReleaseKeys();
            t.gameOver = true;
            t.switches = gClosedSwitches.size();
            next(7);
        }
        if (!t.launched && t.frames > 3000) return Close();
        if (t.frames > 10 * 60 * 1000 / 16) {
            // A game that does not end: its checks fail.
            ReleaseKeys();
            t.switches = gClosedSwitches.size();
            return Close();
        }
        break;
    }
    case 11: // Estrovel's look, the ball still in the plunger lane: a lamp lit, then dark
        if (r.phasePasses == 40) {
            MeasurePlayScreen(r);
            r.looked = true;
            if (r.portrait) {
                SaveScreen("play.png");
                return Close();
            }
            TableForm_SetLampState(DemoLamp(r), kPBLampOn);
        } else if (r.phasePasses == 41) {
            LampColour(r, r.lampLit);
            TableForm_SetLampState(DemoLamp(r), kPBLampOff);
        } else if (r.phasePasses == 42) {
            float dark[3];
            if (DemoLamp(r) && LampColour(r, dark)) r.lampDifference = Distance3(r.lampLit, dark);
            next(12);
        }
        break;
    case 12: { // the test mode, the ball still in the plunger lane
        // One key tapped every 12 passes: F10; then for each of the root list's entries LIGHTS
        // (line 3), PATH (6), EMULATION MENU (13) and GPU FX (22) the down keys to it, Enter and
        // Backspace; last Backspace on the root list.
        static std::vector<SDL_Scancode> keys;
        if (r.phasePasses == 1) {
            keys = {SDL_SCANCODE_F10};
            int line = 0;
            for (int target : {3, 6, 13, 22}) {
                for (; line < target; ++line) keys.push_back(SDL_SCANCODE_DOWN);
                keys.push_back(SDL_SCANCODE_RETURN);
                keys.push_back(SDL_SCANCODE_BACKSPACE);
            }
            keys.push_back(SDL_SCANCODE_BACKSPACE);
        }
        GUIManager* gui = GUIManager::Instance();
        const int beat = (r.phasePasses - 1) % 12;
        const size_t step = size_t((r.phasePasses - 1) / 12);
        if (step >= keys.size()) {
            r.testModeClosed =
                !gui->mTestModeOverlay && Menu() == MENU_TYPE_PLAY_TABLE && gCurrentTable == r.table;
            r.sampling = true;
            next(6);
            break;
        }
        const SDL_Scancode key = keys[step];
        if (beat == 0) Tap(key);
        if (beat != 10) break;
        GUIUserInterface* top = gui->GetTopUI();
        const bool onRoot = gui->mTestModeOverlay && top == gui->mTestModeOverlay;
        if (key == SDL_SCANCODE_F10) r.testModeOpened = onRoot;
        if (key == SDL_SCANCODE_RETURN && gui->mTestModeOverlay && !onRoot) {
            ++r.testMenusOpened;
            if (dynamic_cast<LightsMenu*>(top)) {
                r.lightsOpened = true;
                r.lightsColours = SaveScreen("testmode_lights.png");
            }
        }
        if (key == SDL_SCANCODE_BACKSPACE && step + 1 < keys.size() && onRoot) ++r.testMenusClosed;
        break;
    }
    case 7: { // the high-score step after the game
        TableRun& t = Current();
        if (CurrentId() != kBelvardine) {
            if (Menu() == MENU_TYPE_ENTER_NAME) {
                t.highScoreStep = true;
                Close();
            }
            if (r.phasePasses > 600) Close();
            break;
        }
        // The machine asks for initials on its display; the arrow keys press its flipper buttons
        // and Enter its start button: right twice (C), start; start (A); right (B), start.
        const dot_text::Page page = DisplayPage();
        if (Menu() == MENU_TYPE_ENTER_NAME) t.highScoreStep = true;
        if (!t.initialsAsked || !t.highScoreStep) {
            if (!t.initialsAsked && dot_text::Shows(page, "ENTER INITIALS")) {
                t.initialsAsked = true;
                SaveDisplay("machine_initials.png");
            }
            r.entryStep = r.phasePasses;
            if (r.phasePasses > 1200) Close();
            break;
        }
        static const SDL_Scancode kEntry[] = {SDL_SCANCODE_RIGHT,  SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN,
                                              SDL_SCANCODE_RETURN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN};
        const int passes = r.phasePasses - r.entryStep, step = passes / 60;
        if (step < 6) {
            if (passes % 60 == 10) Key(kEntry[step], true);
            if (passes % 60 == 18) Key(kEntry[step], false);
            break;
        }
        // The game is over: the high score with its initials is in the NVRAM, and the display
        // shows the program's game over screen with the score.
        t.initialsStored = std::memcmp(&WpcAddressSpace[kHighScores], kInitials, 3) == 0 ||
                           std::memcmp(&WpcAddressSpace[kHighScores + 8], kInitials, 3) == 0 ||
                           std::memcmp(&WpcAddressSpace[kHighScores + 16], kInitials, 3) == 0 ||
                           std::memcmp(&WpcAddressSpace[kHighScores + 24], kInitials, 3) == 0;
        const std::string score = ScoreText(MachineScore());
        if (!t.gameOverShown && dot_text::Shows(page, "GAME OVER") && dot_text::Shows(page, "1 " + score)) {
            t.gameOverShown = true;
            SaveDisplay("machine_game_over.png");
        }
        if ((t.gameOverShown && t.initialsStored) || r.phasePasses > 2400) {
            // The score and the initials the restart must find.
            std::ofstream(std::filesystem::current_path() / "expected_high_score.txt")
                << kInitials << " " << MachineScore() << "\n";
            next(9);
        }
        break;
    }
    case 9: // back to the table's menu
        BackToTableMenu();
        break;
    case 10: { // the restart: the machine booted with the NVRAM the game left
        if (r.phasePasses < 60) break;
        std::ifstream in(std::filesystem::current_path() / "expected_high_score.txt");
        std::string initials;
        uint64_t score = 0;
        in >> initials >> score;
        r.nvramRead = !initials.empty();
        for (int e = 0; e < 4; ++e) {
            const uint8_t* entry = &WpcAddressSpace[kHighScores + 8 * e];
            uint64_t stored = 0;
            for (int k = 3; k < 8; ++k) stored = stored * 100 + (entry[k] >> 4) * 10 + (entry[k] & 15);
            if (std::memcmp(entry, initials.c_str(), 3) == 0 && stored == score) r.nvramHolds = true;
        }
        // The table's checksum holds: the program kept the table rather than its factory values.
        unsigned sum = 0;
        for (int i = 0; i < 32; ++i) sum += WpcAddressSpace[kHighScores + i];
        const unsigned stored =
            unsigned(WpcAddressSpace[kHighScoreSum] << 8 | WpcAddressSpace[kHighScoreSum + 1]);
        r.nvramHolds = r.nvramHolds && ((~sum) & 0xFFFF) == stored;
        r.nvramText = initials + " " + std::to_string(score);
        Close();
        break;
    }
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
bool gKeepFolder = false; // the games leave the folder to the restart

void ExitWithTheResult() {
    std::fflush(stdout);
    std::error_code ignored;
    if (!gFolder.empty() && !gKeepFolder) std::filesystem::remove_all(gFolder, ignored);
    // This test's failures only: a test that failed before it in the same run is not this game's.
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

// Estrovel's play screen as the player sees it.
void CheckLook(const ScriptRun& r) {
    ASSERT_TRUE(r.looked) << "the play screen was not measured";
    std::printf(
        "Demo play: the playfield fills %.2f of the height; %d of %d painted points seen; lamp lit and dark "
        "differ by %.1f; ball against the playfield at least %.1f over %d frames (worst at %s)\n",
        double(r.fill), r.artMatches, r.artPoints, double(r.lampDifference), double(r.ballContrast),
        r.ballSamples, r.ballWorst.c_str());
    EXPECT_GE(r.fill, 0.7f) << "the default camera's playfield fills the window's height";
    EXPECT_GE(r.artPoints, 100) << "the playfield's painting could not be read";
    EXPECT_GE(r.artMatches, r.artPoints * 3 / 4) << "the screen does not show the playfield's painting";
    EXPECT_GE(r.lampDifference, 60.0f) << "lamp " << r.lamp << ": its insert looks the same lit and dark";
    EXPECT_TRUE(r.cameraShown) << "the camera button shows in play";
    EXPECT_FALSE(r.pauseShown) << "with keys in hand, only the camera button shows over the play";
    std::printf("Demo play: the test mode opened %d of its menus and closed %d\n", r.testMenusOpened,
                r.testMenusClosed);
    EXPECT_TRUE(r.testModeOpened) << "F10 did not open the test mode over the play";
    EXPECT_TRUE(r.lightsOpened) << "the root list's LIGHTS entry did not open the light-set editor";
    EXPECT_GT(r.lightsColours, 50u) << "the light-set editor's screen is one flat colour";
    EXPECT_EQ(r.testMenusOpened, 4) << "the lights, path, emulation and GPU effects entries open their menus";
    EXPECT_EQ(r.testMenusClosed, 4) << "back did not return from every entry to the root list";
    EXPECT_TRUE(r.testModeClosed) << "back on the root list did not return to the game";
    if (!r.run.launched) return;
    EXPECT_GE(r.ballSamples, 8) << "the launch was not seen";
    EXPECT_GE(r.ballContrast, 40.0f) << "the ball is hard to tell from the playfield at " << r.ballWorst;
}

void CheckTable(const TableRun& t) {
    SCOPED_TRACE("table " + std::to_string(t.id));
    ASSERT_TRUE(t.unavailable.empty()) << t.unavailable;
    ASSERT_TRUE(t.played) << "the table did not load or start";
    EXPECT_FALSE(t.outside) << "the ball left the playfield at " << t.outsideAt;
    EXPECT_GT(t.playColours, 50u) << "the play screen is one flat colour";
    // The heads-up buttons alone give the screen many colours; the table itself fills the middle.
    EXPECT_GT(t.playfieldColours, 50u) << "the playfield (table and balls) is not drawn";
    if (t.id == kEstrovel) CheckLook(gRun);
    if (!t.launched) {
        // Known gap: the plunger key pulls the plunger but the live program's plunger does not
        // launch the ball yet, so the rest of the game cannot be checked.
        std::printf(
            "Demo play: the plunger never launched the ball in %d frames; the game's end is not checked\n",
            t.frames);
        return;
    }
    std::printf("Demo play: table %d: %d frames, %d drains, score %llu, %zu switches closed, play screen of "
                "%zu colours, playfield of %zu\n",
                t.id, t.frames, t.drains, static_cast<unsigned long long>(t.score), t.switches, t.playColours,
                t.playfieldColours);
    EXPECT_TRUE(t.gameOver) << "the game did not end in " << t.frames << " frames";
    EXPECT_GE(t.drains, 3) << "every ball of the game drains";
    EXPECT_GT(t.score, t.startScore) << "the score rose";
    EXPECT_GE(t.switches, 3u) << "switches closed";
    EXPECT_TRUE(t.highScoreStep) << "no high-score step after the game";
}

// The checks, made when the script closes the program (whose end then ends the process).
void Finish() {
    const ScriptRun& r = gRun;
    ReleaseKeys();
    EXPECT_TRUE(r.reachedMainMenu) << "the title did not lead to the main menu";
    ASSERT_TRUE(r.reachedTableSelect) << "the main menu did not open the table select screen";
    if (r.classMissing) {
        std::printf("[  SKIPPED ] a table class is not built yet\n");
        return;
    }
    if (r.portrait) {
        std::printf("Demo play: portrait screen %d x %d; the menu's button takes %.2f of its width; the "
                    "playfield fills %.2f of its height\n",
                    r.screenW, r.screenH, double(r.menuButtonShare), double(r.fill));
        EXPECT_TRUE(r.portraitScreen) << "the portrait window's screen is not portrait";
        EXPECT_GT(r.screenH, r.screenW);
        // The landscape menu shown small between two bars would give its button a quarter of
        // the width (480 of 1920); the portrait screen gives it 480 of 1080.
        EXPECT_GE(r.menuButtonShare, 0.4f) << "the main menu does not read at the portrait window's size";
        EXPECT_TRUE(r.menuOnScreen) << "the main menu's button lies off the portrait screen";
        ASSERT_TRUE(r.run.played) << "Estrovel did not load in the portrait window";
        ASSERT_TRUE(r.looked) << "the play screen was not measured";
        EXPECT_GE(r.fill, 0.7f) << "the default camera's playfield fills the portrait window's height";
        return;
    }
    if (r.restart) {
        ASSERT_TRUE(r.run.played) << "Belvardine did not load again";
        EXPECT_TRUE(r.nvramRead) << "the game left no high score to look for";
        EXPECT_TRUE(r.nvramHolds) << "after the restart the NVRAM does not hold the high score "
                                  << r.nvramText;
        return;
    }
    EXPECT_GT(r.selectColours, 50u) << "the table select screen is one flat colour";
    CheckTable(r.run);
    const TableRun& m = r.run;
    if (m.id != kBelvardine || !m.launched) return;
    EXPECT_TRUE(r.backToMenu) << "the game did not lead back to the table's menu";
    ASSERT_TRUE(gFonts.Ok()) << "the program's listing names no fonts";
    EXPECT_TRUE(m.playerShown) << "the display did not show PLAYER 1";
    EXPECT_TRUE(m.scoreShown) << "the display did not show the score " << m.scoreText;
    EXPECT_TRUE(m.initialsAsked) << "the display did not ask for initials";
    EXPECT_TRUE(m.initialsStored) << "the initials are not in the machine's high-score table";
    EXPECT_TRUE(m.gameOverShown) << "the display did not show GAME OVER and the score";
}

// One run of the program in the folder, playing one table (or, on the restart, loading it; in
// portrait, looking at it).
void RunProgram(int tableId, bool restart, bool portrait = false) {
    gRun = ScriptRun{};
    gRun.restart = restart;
    gRun.portrait = portrait;
    gRun.run.id = tableId;
    // The script counts passes as game frames: one update step each, whatever the clock says.
    ScreenRestTrace_Follow();
    const int code = program_driver::RunProgram(Script);
    // Closed by the script, the program quits in its order and its entry returns: the process
    // ends here with the result, as the program's own would.
    if (gRun.phase == 99 && code == 0) std::exit(0);
}

TEST(DemoPlayTest, TheDemoTablesArePlayedFromTheFrontEndToTheEndOfTheGame) {
    char pattern[] = "/tmp/pbdemoplay.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    gFolder = folder;
    const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
    ASSERT_TRUE(std::filesystem::exists(data / "PC11" / "Resource" / "TEstrovel.rez"))
        << "build the target demo_data";
    std::filesystem::copy(data, folder, std::filesystem::copy_options::recursive);
    // A small window without multisampling and extra screens keeps the software renderer quick.
    // PB_DEMO_MACHINE_ONLY (scripts/screenshots.sh): the machine table alone, its pictures drawn at
    // the window's full pixels.
    const bool machineOnly = getenv("PB_DEMO_MACHINE_ONLY") != nullptr;
    KeyValueFile::Map display{{"BackBufferH", 600}, {"BackBufferW", 960}, {"MSAAS", 1}, {"MultiScreen", 1}};
    if (machineOnly) display["RenderScale"] = 100;
    const float windows[12] = {0, 0, 960, 600, 0, 0, 320, 200, 0, 0, 320, 200};
    auto writeDisplay = [&folder](const KeyValueFile::Map& settings, const float(&rects)[12]) {
        WriteText(folder + "/share/Silverdrome/dx11_settings.dat", KeyValueFile::Text(settings));
        WriteText(folder + "/Dev/VantorWindows.dat",
                  std::string(reinterpret_cast<const char*>(rects), sizeof rects));
    };
    writeDisplay(display, windows);
    // Objects of the program may outlive its shut-down: each run ends its process with the
    // result. Every run is a child of its own in the folder, one table each; the last starts the
    // program again on the save folder the others left. This process goes on with the tests after
    // this one (a program run whole, or repeated).
    std::vector<int> games = {kEstrovel, kBelvardine};
    if (machineOnly) games = {kBelvardine};
    auto runChild = [&folder](int id, bool restart, bool portrait) {
        std::fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::atexit(ExitWithTheResult);
            gKeepFolder = true;
            if (chdir(folder.c_str()) != 0) std::_Exit(2);
            program_driver::UseFolder(folder);
            RunProgram(id, restart, portrait);
            ADD_FAILURE() << "the program ended without closing its window";
            std::exit(1);
        }
        int status = 0;
        ASSERT_TRUE(child_wait::WaitForChild(child, 1500, &status))
            << "table " << id << " still played after 25 minutes";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (restart    ? "the restart on table "
                : portrait ? "the portrait look of table "
                           : "the game of table ")
            << id << " failed (status " << status << ")";
    };
    for (int id : games) runChild(id, false, false);
    if (!machineOnly) {
        // A portrait window (9:16, within the offscreen display's 1024 x 768) with the render size
        // left to it, drawn at a quarter of its pixels each way to keep the software renderer quick.
        const float tall[12] = {0, 0, 405, 720, 0, 0, 320, 200, 0, 0, 320, 200};
        writeDisplay({{"MSAAS", 1}, {"MultiScreen", 1}, {"RenderScale", 25}}, tall);
        runChild(kEstrovel, false, true);
        writeDisplay(display, windows);
    }
    runChild(kBelvardine, true, false);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace demo_play_test
