// Every screen a newcomer reaches, looked at as drawn: the whole program, started headless on the
// packed demo data at 1920 x 1080 and at 1280 x 720, walked through the buttons a player sees
// (each released as a click releases it) and keys pushed into SDL's queue, from the title through
// the main menu's
// screens (the table grid, scrolled too, the console menu, the screen set-up, the challenges, the
// options and every options page) to a demo table's screens (its history, its table menu and what
// that opens: game setup, high scores, instructions, goals, extras, More and its options) and the
// play with the test mode's list and the pause menu, then its high scores over the table. Each
// screen settled is read from the 2D
// drawing of its last frame (platform/DrawRecord.h: every quad with its texture and place, every
// text with its size) and must show:
//  - no placeholder: no plain grey or white square (a picture of one flat colour without hue),
//    no button with nothing on it, no pair of stepping arrows with nothing between them;
//  - no text on text, and no text cut by the edge of a scrolled list;
//  - every label at least as large as the main menu's smallest;
//  - every text readable on the picture it is drawn on (a contrast of 3 or more);
//  - no table's logo on the options pages reached from the main menu;
//  - nothing over the machine's own display but the display itself;
//  - on the high scores over the table, no button over the table's apron (its title plate, cards);
//  - the buttons of one row standing in line;
//  - on the table grid, the facts of every table of the catalogue (its name, why it cannot be
//    played, its history) each drawn inside its label, line below line, and so those of the
//    tables whose library is missing from a program's folder of 150 characters;
// and, on their screens, the title's name, the instructions page's text, slider knobs that stand
// out from their bars and the challenges that need absent tables told apart from the playable one.
// At 1280 x 720 the main menu and the table grid with Estrovel chosen are compared, at a
// thumbnail's scale, with the README's pictures (docs/menu.png, docs/table-select.png), which
// scripts/screenshots.sh makes: a changed screen asks for the pictures to be made again.
//
// One program start per size (a child process each); the frames run one fixed update step a
// pass at a reduced render size. With PB_LOOK_PICTURES=FOLDER every screen's picture is kept
// there (FOLDER/WIDTHxHEIGHT_NAME.png).

#include "gui/GUIButtonBase.h"
#include "gui/GUIContainer.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "gui/GuiPlatformServices.h"
#include "host/DynLib.h"
#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/ScreenRestTrace.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUITableInfoComponents.h"
#include "platform/BitmapHeader.h"
#include "platform/CrashHandlers.h"
#include "platform/DrawRecord.h"
#include "platform/FontRenderer.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/MeshModel.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "engine/CResourceManager.h"
#include "scene/CActor.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "../../tools/screenshots/ProgramDriver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace look_test {

using program_driver::Menu;

// ---- What a frame drew ----

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    float W() const { return x1 - x0; }
    float H() const { return y1 - y0; }
    void Add(float ax0, float ay0, float ax1, float ay1) {
        if (ax1 <= ax0 || ay1 <= ay0) return;
        if (Empty()) {
            x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
            return;
        }
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    bool Overlaps(const Box& o, float margin = 0.0f) const {
        return !Empty() && !o.Empty() && x0 + margin < o.x1 && o.x0 + margin < x1 && y0 + margin < o.y1 &&
               o.y0 + margin < y1;
    }
    bool Holds(const Box& o, float slack = 0.0f) const {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
    std::string Text() const {
        char s[96];
        std::snprintf(s, sizeof s, "(%.0f, %.0f)-(%.0f, %.0f)", double(x0), double(y0), double(x1),
                      double(y1));
        return s;
    }
};

// A text as drawn: the box its glyphs cover (whole, and as the scissor leaves it).
struct Text {
    std::string text;
    int32_t style = -1; // the text style's slot
    float size = 0;
    Box whole, seen;
    size_t first = 0; // its first glyph's place among the frame's quads
};

// A picture or flat rectangle as drawn.
struct Quad {
    int32_t texture = 0;
    Box whole, seen;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float alpha = 1;
    double flat = -1; // a flat colour's luminance (texture 0)
    size_t order = 0;
};

struct Frame {
    std::vector<Text> texts;
    std::vector<Quad> quads;
};

// The luminance (0 to 1) of a colour of three bytes.
double ColourLuminance(const uint8_t rgb[3]) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        const double v = rgb[i] / 255.0;
        l[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

Frame Read(const DrawRecord& record) {
    Frame f;
    f.texts.resize(record.texts.size());
    for (size_t i = 0; i < record.texts.size(); ++i) {
        f.texts[i].text = record.texts[i].text;
        f.texts[i].style = record.texts[i].style;
        f.texts[i].size = record.texts[i].size;
        f.texts[i].first = SIZE_MAX;
    }
    for (size_t i = 0; i < record.quads.size(); ++i) {
        const DrawnQuad& q = record.quads[i];
        if (q.text >= 0 && size_t(q.text) < f.texts.size()) {
            Text& t = f.texts[size_t(q.text)];
            t.whole.Add(q.x0, q.y0, q.x1, q.y1);
            t.seen.Add(q.vx0, q.vy0, q.vx1, q.vy1);
            t.first = std::min(t.first, i);
            continue;
        }
        Quad p;
        p.texture = q.texture;
        p.whole.Add(q.x0, q.y0, q.x1, q.y1);
        p.seen.Add(q.vx0, q.vy0, q.vx1, q.vy1);
        p.u0 = q.u0, p.v0 = q.v0, p.u1 = q.u1, p.v1 = q.v1;
        p.alpha = q.colour[3];
        if (q.texture == 0) {
            uint8_t rgb[3];
            for (int k = 0; k < 3; ++k) rgb[k] = uint8_t(std::clamp(q.colour[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            p.flat = ColourLuminance(rgb);
        }
        p.order = i;
        f.quads.push_back(p);
    }
    // Texts of blanks only draw nothing.
    f.texts.erase(
        std::remove_if(f.texts.begin(), f.texts.end(), [](const Text& t) { return t.whole.Empty(); }),
        f.texts.end());
    return f;
}

// ---- The textures the quads name ----

struct TextureLook {
    bool read = false;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
};
std::map<int32_t, TextureLook> gTextures;

const TextureLook& Texture(int32_t handle) {
    TextureLook& t = gTextures[handle];
    if (t.read) return t;
    t.read = true;
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    if (handle <= 0 || size_t(handle) >= renderer->mTextures.size()) return t;
    GpuTexture2D* texture = renderer->mTextures[size_t(handle)].Get();
    if (!texture || texture->Desc().width > 4096 || texture->Desc().height > 4096) return t;
    t.w = texture->Desc().width, t.h = texture->Desc().height;
    t.rgba.resize(size_t(t.w) * t.h * 4);
    // A first read can fail on an error an earlier GL call left behind (it clears it), as the
    // frame's read does: a second read tells.
    bool read = renderer->Context()->ReadTexture(texture, 0, t.rgba.data(), t.w * 4) == kGpuOk;
    if (!read) read = renderer->Context()->ReadTexture(texture, 0, t.rgba.data(), t.w * 4) == kGpuOk;
    if (!read) t.rgba.clear();
    return t;
}

// A picture of one flat colour without hue (grey or white) and opaque: what stands in for a
// picture the data does not hold.
bool Blank(int32_t handle) {
    const TextureLook& t = Texture(handle);
    if (t.rgba.size() < 4) return false;
    const uint8_t* c = t.rgba.data();
    if (c[3] < 128 || std::abs(c[0] - c[1]) > 12 || std::abs(c[1] - c[2]) > 12 || c[0] < 90) return false;
    for (size_t i = 0; i < t.rgba.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(t.rgba[i + size_t(k)]) - int(c[k])) > 3) return false;
    return true;
}

// The mean luminance (0 to 1) of a texture's region (texels in u, v from 0 to 1).
double MeanLuminance(int32_t handle, float u0, float v0, float u1, float v1) {
    const TextureLook& t = Texture(handle);
    if (t.rgba.empty()) return -1.0;
    double sum = 0;
    size_t n = 0;
    const uint32_t x0 = uint32_t(std::clamp(u0, 0.0f, 1.0f) * float(t.w)),
                   x1 = std::max(x0 + 1, uint32_t(std::clamp(u1, 0.0f, 1.0f) * float(t.w)));
    const uint32_t y0 = uint32_t(std::clamp(v0, 0.0f, 1.0f) * float(t.h)),
                   y1 = std::max(y0 + 1, uint32_t(std::clamp(v1, 0.0f, 1.0f) * float(t.h)));
    for (uint32_t y = y0; y < std::min(y1, t.h); ++y)
        for (uint32_t x = x0; x < std::min(x1, t.w); ++x) {
            sum += ColourLuminance(&t.rgba[(size_t(y) * t.w + x) * 4]);
            ++n;
        }
    return n ? sum / double(n) : -1.0;
}

// The texture handle of a loaded picture resource (-1 when it is not loaded).
int32_t HandleOf(RSID rsid) {
    if (!rsid || !CResourceManager::Instance()->IsLoaded(rsid)) return -1;
    const auto* bitmap = static_cast<const BitmapHeader*>(LoadResource(rsid));
    return bitmap ? bitmap->textureHandle : -1;
}

// ---- The walk ----

enum class Do { Look, Click, Key, GridTo, Hold, EveryFacts, LongFolderFacts };

// What a step checks beyond the checks every screen gets.
enum : unsigned {
    kTitleName = 1u << 0,     // the title shows the game's name
    kMinimumSize = 1u << 1,   // the main menu: its smallest label sets the size every label keeps
    kNoTableLogo = 1u << 2,   // no table's logo
    kInstructions = 1u << 3,  // the instructions page holds text
    kDisplayClear = 1u << 4,  // nothing over the machine's display
    kSliders = 1u << 5,       // slider knobs stand out from their bars
    kChallenges = 1u << 6,    // the challenges that need absent tables are told apart
    kReadmeMenu = 1u << 7,    // compared with docs/menu.png at 1280 x 720
    kReadmeGrid = 1u << 8,    // compared with docs/table-select.png at 1280 x 720
    kPlayableFirst = 1u << 9, // the grid shows the tables that can be played first
    kTestMode = 1u << 10,     // the developers' test mode is open: its debug lists keep their small type
    kApronClear = 1u << 11,   // no button over the table's apron
};

struct Step {
    const char* screen; // the name in messages and pictures
    Do act;
    const char* what; // the control clicked or the key pressed
    int menu;         // the menu to wait for (-1: the one on show)
    unsigned checks;
};

// clang-format off
const Step kWalk[] = {
    {"title", Do::Look, "", MENU_TYPE_TITLE, kTitleName},
    {"main_menu", Do::Key, "Return", MENU_TYPE_MAIN_MENU, kMinimumSize | kReadmeMenu},
    {"table_grid", Do::Click, "PlayTablesButton", MENU_TYPE_TABLE_SELECT, kPlayableFirst},
    {"table_grid_estrovel", Do::GridTo, "96", -1, kReadmeGrid},
    {"table_grid_scrolled", Do::Hold, "Down", -1, 0},
    {"table_grid_scrolled_back", Do::Hold, "Up", -1, 0},
    {"table_grid_every_table_s_facts", Do::EveryFacts, "", -1, 0},
    {"table_grid_facts_in_a_long_folder", Do::LongFolderFacts, "", -1, 0},
    {"main_menu_again", Do::Click, "backButton", MENU_TYPE_MAIN_MENU, 0},
    {"console_menu", Do::Click, "ConsoleMenuButton", MENU_TYPE_MAIN_MENU_SCROLL, 0},
    {"main_menu_from_console", Do::Key, "BackSpace", MENU_TYPE_MAIN_MENU, 0},
    {"screen_setup", Do::Click, "ScreenSetupButton", MENU_TYPE_SCREEN_SETUP, 0},
    {"main_menu_from_setup", Do::Click, "BackButton", MENU_TYPE_MAIN_MENU, 0},
    {"challenges", Do::Click, "ChallengesButton", MENU_TYPE_CHALLENGE_LOAD, kChallenges},
    {"main_menu_from_challenges", Do::Click, "BackButton", MENU_TYPE_MAIN_MENU, 0},
    {"options", Do::Click, "OptionsButton", MENU_TYPE_OPTIONS, kNoTableLogo},
    {"control_settings", Do::Click, "SettingsButton", MENU_TYPE_SETTINGS, kNoTableLogo},
    {"options_from_control", Do::Click, "BackButton", MENU_TYPE_OPTIONS, 0},
    {"camera_settings", Do::Click, "CameraSettingsButton", MENU_TYPE_CAMERA_SETTINGS, kNoTableLogo},
    {"options_from_camera", Do::Click, "BackButton", MENU_TYPE_OPTIONS, 0},
    {"controls", Do::Click, "ControlsButton", MENU_TYPE_CONTROLS, kNoTableLogo},
    {"key_bindings", Do::Click, "KeyboardMouseButton", MENU_TYPE_KEY_BINDINGS, kNoTableLogo},
    {"controls_from_bindings", Do::Click, "BackButton", MENU_TYPE_CONTROLS, 0},
    {"options_from_controls", Do::Click, "BackButton", MENU_TYPE_OPTIONS, 0},
    {"sound", Do::Click, "SoundMenuButton", MENU_TYPE_SOUND, kNoTableLogo | kSliders},
    {"options_from_sound", Do::Click, "BackButton", MENU_TYPE_OPTIONS, 0},
    {"main_menu_from_options", Do::Click, "BackButton", MENU_TYPE_MAIN_MENU, 0},
    {"table_grid_again", Do::Click, "PlayTablesButton", MENU_TYPE_TABLE_SELECT, 0},
    {"table_overlay", Do::GridTo, "61 Return", MENU_TYPE_TABLE_OVERLAY, 0},
    {"table_history", Do::Click, "TableOverlayPlayButton", MENU_TYPE_TABLE_HISTORY, kDisplayClear},
    {"table_menu", Do::Click, "TableHistoryContinueButton", MENU_TYPE_TABLE_MENU, kDisplayClear},
    {"table_menu_test_mode", Do::Key, "F10", -1, kDisplayClear | kTestMode},
    {"table_menu_after_test_mode", Do::Key, "BackSpace", MENU_TYPE_TABLE_MENU, kDisplayClear},
    {"game_setup", Do::Click, "TableMenuGameSetupBtn", MENU_TYPE_GAME_SETUP, kDisplayClear},
    {"table_menu_from_setup", Do::Key, "BackSpace", MENU_TYPE_TABLE_MENU, 0},
    {"high_scores", Do::Click, "TableMenuHighScoresBtn", MENU_TYPE_HIGH_SCORES, kDisplayClear},
    {"table_menu_from_scores", Do::Click, "ContinueButton", MENU_TYPE_TABLE_MENU, 0},
    {"instruction_chapters", Do::Click, "TableMenuInstructionsBtn", MENU_TYPE_INSTRUCTION_CHAPTERS, 0},
    {"instructions", Do::Click, "ChapterListButton", MENU_TYPE_INSTRUCTIONS, kInstructions},
    {"chapters_from_instructions", Do::Click, "BackButton", MENU_TYPE_INSTRUCTION_CHAPTERS, 0},
    {"table_menu_from_chapters", Do::Click, "BackButton", MENU_TYPE_TABLE_MENU, 0},
    {"goals", Do::Click, "TableMenuGoalsBtn", MENU_TYPE_TABLE_GOALS, kDisplayClear},
    {"table_menu_from_goals", Do::Click, "BackButton", MENU_TYPE_TABLE_MENU, 0},
    {"extras", Do::Click, "TableMenuExtrasBtn", MENU_TYPE_EXTRAS, kDisplayClear},
    {"table_menu_from_extras", Do::Click, "BackButton", MENU_TYPE_TABLE_MENU, 0},
    {"more", Do::Click, "TableMenuMoreBtn", MENU_TYPE_TABLE_SUB_MENU, kDisplayClear},
    {"table_options", Do::Click, "SubOptionsButton", MENU_TYPE_HELP_AND_OPTIONS, kDisplayClear},
    {"more_from_options", Do::Click, "BackButton", MENU_TYPE_TABLE_SUB_MENU, 0},
    {"table_menu_from_more", Do::Click, "BackButton", MENU_TYPE_TABLE_MENU, 0},
    {"play", Do::Click, "TableMenuPlayBtn", MENU_TYPE_PLAY_TABLE, kDisplayClear},
    {"test_mode", Do::Key, "F10", -1, kDisplayClear | kTestMode},
    {"play_after_test_mode", Do::Key, "BackSpace", -1, kDisplayClear},
    {"pause", Do::Key, "Escape", MENU_TYPE_PAUSE, kDisplayClear},
    {"quit_question", Do::Click, "QuitToTableButton", MENU_TYPE_QUIT_CONFIRM, 0},
    {"table_menu_from_pause", Do::Click, "ExitConfirmYesButton", MENU_TYPE_TABLE_MENU, 0},
    {"high_scores_over_the_table", Do::Click, "TableMenuHighScoresBtn", MENU_TYPE_HIGH_SCORES, kDisplayClear | kApronClear},
    {"table_menu_from_scores_over_the_table", Do::Click, "ContinueButton", MENU_TYPE_TABLE_MENU, 0},
};
// clang-format on
constexpr size_t kSteps = sizeof kWalk / sizeof kWalk[0];

struct Walk {
    int width = 0, height = 0;
    std::string pictures; // where to keep every screen's picture ("" none)
    size_t step = 0;
    int phase = 0; // 0 act, 1 wait for the menu, 2 settle, 3 look
    int passes = 0, phasePasses = 0;
    SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
    int holdUntil = 0;
    float minimumSize = 0; // the main menu's smallest label
    DrawRecord record;
    std::vector<int> factsToShow; // the tables whose facts are still to be drawn, the next last
    int factsShown = 0;           // the table whose facts the last frame drew (0 none)
    int foldersShortened = 0;     // the reasons that gave up a long folder's middle
    bool done = false;
    std::vector<std::string> looked;
};
Walk gWalk;

// A control on show: itself and every parent visible.
bool Shown(GUIControlBase* c) {
    for (GUIControlBase* p = c; p; p = p->mParent)
        if (!p->mVisible) return false;
    return c != nullptr;
}

// The control of that name on show, from the top screen down.
GUIControlBase* FindShown(GUIControlBase* c, const char* name) {
    if (!c || !c->mVisible) return nullptr;
    if (std::strcmp(c->mName, name) == 0) return c;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIControlBase* found = FindShown(container->GetChild(i), name)) return found;
    return nullptr;
}
GUIControlBase* FindShown(const char* name) {
    GUIManager* gui = GUIManager::Instance();
    for (int i = gui->mUICount - 1; i >= 0; --i)
        if (GUIControlBase* c = FindShown(gui->mUIStack[i], name)) return c;
    return nullptr;
}

// Every control below the given ones (the UI stack's screens when none is given).
std::vector<GUIControlBase*> EveryControl(GUIControlBase* from = nullptr) {
    std::vector<GUIControlBase*> stack, all;
    GUIManager* gui = GUIManager::Instance();
    if (from)
        stack.push_back(from);
    else
        for (int i = 0; i < gui->mUICount; ++i) stack.push_back(gui->mUIStack[i]);
    while (!stack.empty()) {
        GUIControlBase* c = stack.back();
        stack.pop_back();
        if (!c) continue;
        all.push_back(c);
        // A slider a button carries (a row's own) shows with its button.
        if (auto* b = dynamic_cast<GUIButtonBase*>(c); b && b->mSlider && Shown(b)) all.push_back(b->mSlider);
        if (auto* container = dynamic_cast<GUIContainer*>(c))
            for (int i = 0; i < container->GetChildCount(); ++i) stack.push_back(container->GetChild(i));
    }
    return all;
}

// The child's exit code for a walk that went to its end and found nothing: no code the program's
// own ends give (0, 1, 128 + a signal).
constexpr int kWalkPassed = 42;
void ExitWithTheResult();

// The walk is over: the child ends with its result. (The program's end path ends the process
// itself, with its own code: a close message ended the walk with 0, whatever it had found.)
void Close() {
    gWalk.done = true;
    ExitWithTheResult();
}

// ---- The checks ----

std::string Where() {
    return std::to_string(gWalk.width) + "x" + std::to_string(gWalk.height) + " " + kWalk[gWalk.step].screen;
}

bool IsButtonPicture(int32_t texture) {
    static const RSID kButtons[] = {8409, 8410, 8411}; // GUI_BUTTON, its hover and press pictures
    for (RSID rsid : kButtons)
        if (texture == HandleOf(rsid)) return true;
    return false;
}

void CheckText(const Frame& f) {
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const Box screen{-1.0f, -1.0f, float(sw) + 1.0f, float(sh) + 1.0f};
    for (size_t i = 0; i < f.texts.size(); ++i) {
        const Text& a = f.texts[i];
        if (!screen.Holds(a.whole))
            ADD_FAILURE() << Where() << ": \"" << a.text << "\" " << a.whole.Text() << " runs off the screen";
        // Cut by a scrolled list's edge: part of it shows.
        if (!a.seen.Empty() && (a.seen.H() + 1.0f < a.whole.H() || a.seen.W() + 1.0f < a.whole.W()))
            ADD_FAILURE() << Where() << ": \"" << a.text << "\" is cut: " << a.seen.Text() << " of "
                          << a.whole.Text();
        if (gWalk.minimumSize > 0 && !a.seen.Empty() && a.size + 0.5f < gWalk.minimumSize &&
            !(kWalk[gWalk.step].checks & kTestMode))
            ADD_FAILURE() << Where() << ": \"" << a.text << "\" is drawn at " << a.size
                          << " px, below the main menu's smallest label (" << gWalk.minimumSize << " px)";
        for (size_t j = i + 1; j < f.texts.size(); ++j) {
            const Text& b = f.texts[j];
            if (!a.seen.Overlaps(b.seen, 1.0f)) continue;
            // The same text drawn twice a few pixels apart is a shadow, not two texts.
            if (a.text == b.text && std::fabs(a.whole.x0 - b.whole.x0) <= 4 &&
                std::fabs(a.whole.y0 - b.whole.y0) <= 4)
                continue;
            ADD_FAILURE() << Where() << ": \"" << a.text << "\" " << a.seen.Text() << " and \"" << b.text
                          << "\" " << b.seen.Text() << " lie on one another";
        }
    }
}

void CheckPlaceholders(const Frame& f) {
    for (const Quad& q : f.quads) {
        if (q.seen.Empty() || q.alpha < 0.1f || q.texture <= 0) continue;
        if (q.seen.W() >= 6 && q.seen.H() >= 6 && Blank(q.texture))
            ADD_FAILURE() << Where() << ": a plain grey or white square " << q.seen.Text()
                          << " stands where a "
                          << "picture belongs";
        // A button with nothing on it: no text and no picture drawn inside it after it.
        if (IsButtonPicture(q.texture) && q.seen.W() >= 60 && q.seen.H() >= 40) {
            bool holds = false;
            for (const Text& t : f.texts)
                if (t.first > q.order && q.seen.Holds(t.seen, 2.0f) && !t.seen.Empty()) holds = true;
            for (const Quad& o : f.quads)
                if (o.order > q.order && !o.seen.Empty() && q.seen.Holds(o.seen, 2.0f) &&
                    !IsButtonPicture(o.texture) && o.seen.W() >= 8 && o.seen.H() >= 8)
                    holds = true;
            if (!holds) ADD_FAILURE() << Where() << ": the button " << q.seen.Text() << " shows nothing";
        }
    }
    // Stepping arrows ("<" and ">" in a row) step through something shown between them.
    for (const Text& l : f.texts) {
        if (l.text != "<") continue;
        for (const Text& r : f.texts) {
            if (r.text != ">" || r.seen.x0 <= l.seen.x1 ||
                std::fabs((r.seen.y0 + r.seen.y1) - (l.seen.y0 + l.seen.y1)) > 40)
                continue;
            const Box between{l.seen.x1 + 30, std::min(l.seen.y0, r.seen.y0) - 60, r.seen.x0 - 30,
                              std::max(l.seen.y1, r.seen.y1) + 60};
            bool shown = false;
            for (const Text& t : f.texts)
                if (t.seen.Overlaps(between)) shown = true;
            // A picture counts when its middle lies between the arrows and it fits between them.
            for (const Quad& q : f.quads) {
                const float cx = (q.seen.x0 + q.seen.x1) * 0.5f, cy = (q.seen.y0 + q.seen.y1) * 0.5f;
                if (cx > between.x0 && cx < between.x1 && cy > between.y0 - 100 && cy < between.y1 + 100 &&
                    q.seen.W() < r.seen.x0 - l.seen.x1 && !IsButtonPicture(q.texture) && q.texture > 0 &&
                    !Blank(q.texture))
                    shown = true;
            }
            if (!shown)
                ADD_FAILURE() << Where() << ": the arrows at " << l.seen.Text() << " and " << r.seen.Text()
                              << " step through nothing shown between them";
        }
    }
}

// The buttons of a row stand in line: two buttons side by side are at the same height.
void CheckRows(const Frame& f) {
    std::vector<Box> buttons;
    for (const Quad& q : f.quads)
        if (IsButtonPicture(q.texture) && !q.seen.Empty() && q.seen.H() >= 30) buttons.push_back(q.seen);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const Box& a = buttons[i];
            const Box& b = buttons[j];
            const float shared = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const float off = std::fabs(a.y0 - b.y0);
            if (shared > 0.5f * std::min(a.H(), b.H()) && off >= 2.0f && std::fabs(a.H() - b.H()) < 2.0f &&
                (a.x1 < b.x0 || b.x1 < a.x0))
                ADD_FAILURE() << Where() << ": the buttons " << a.Text() << " and " << b.Text()
                              << " stand side by side " << off << " px out of line";
        }
}

void CheckNoTableLogo(const Frame& f) {
    std::map<int32_t, int> logos;
    for (int id = 0; id < kCatalogueIds; ++id)
        if (int32_t h = HandleOf(GetTableLogoRSID(id)); h > 0) logos[h] = id;
    for (const Quad& q : f.quads)
        if (!q.seen.Empty() && logos.count(q.texture))
            ADD_FAILURE() << Where() << ": the logo of " << GetTableTitle(logos[q.texture])
                          << " shows, on a page no table was chosen for";
}

// The machine's display: the pictures of the heads-up display's dot-matrix display.
void CheckDisplayClear(const Frame& f) {
    std::vector<int32_t> display;
    for (RSID rsid : {RSID(0x20FA0000), RSID(0x20FA0001)})
        if (int32_t h = HandleOf(rsid); h > 0) display.push_back(h);
    for (const Quad& d : f.quads) {
        if (std::find(display.begin(), display.end(), d.texture) == display.end() || d.seen.Empty()) continue;
        for (const Quad& q : f.quads)
            if (q.order > d.order && q.alpha > 0.05f && q.seen.Overlaps(d.seen, 1.0f) &&
                std::find(display.begin(), display.end(), q.texture) == display.end())
                ADD_FAILURE() << Where() << ": a picture " << q.seen.Text()
                              << " lies over the machine's display " << d.seen.Text();
        for (const Text& t : f.texts)
            if (t.first > d.order && t.seen.Overlaps(d.seen, 1.0f))
                ADD_FAILURE() << Where() << ": \"" << t.text << "\" lies over the machine's display "
                              << d.seen.Text();
    }
}

// The table's apron below the flippers (its title plate and its cards) as the frame's camera shows
// it, in the screen's pixels: the corners of its model's box; empty when it is not in front of the
// eye.
Box ApronOnScreen() {
    CPBTableObject* apron = gCurrentTable ? gCurrentTable->FindObject("Apron") : nullptr;
    CActor* actor = apron ? apron->GetActor() : nullptr;
    if (!actor || !apron->mModel || gSceneProjection.targetWidth <= 0 || gSceneProjection.targetHeight <= 0)
        return {};
    CVector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    std::vector<const MeshHeader*> nodes{static_cast<const MeshHeader*>(apron->mModel)};
    while (!nodes.empty()) {
        const MeshHeader* node = nodes.back();
        nodes.pop_back();
        const auto* vertices = static_cast<const uint8_t*>(MeshHeader_VertexData(node));
        const uint32_t stride = node->bytes[MeshLayout::kVertexStride];
        for (uint32_t v = 0; vertices && stride >= 12 && v < MeshHeader_VertexCount(node); ++v) {
            float p[3];
            std::memcpy(p, vertices + size_t(v) * stride, sizeof p);
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
        }
        for (const MeshHeader* child = MeshHeader_FirstChild(node); child;
             child = MeshHeader_NextSibling(child))
            nodes.push_back(child);
    }
    if (hi.x < lo.x) return {};
    const CVector3 at = actor->GetPosition();
    // The scene may be drawn at fewer pixels than the screens' 2D drawing.
    const float sx = float(gWalk.width) / gSceneProjection.targetWidth;
    const float sy = float(gWalk.height) / gSceneProjection.targetHeight;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const CVector3 world{at.x + (corner & 1 ? hi.x : lo.x), at.y + (corner & 2 ? hi.y : lo.y),
                             at.z + (corner & 4 ? hi.z : lo.z)};
        CVector3 on{};
        Camera_ProjectToScreen(&world, &on);
        if (on.z <= 0.0f) return {};
        x0 = std::min(x0, on.x * sx), y0 = std::min(y0, on.y * sy);
        x1 = std::max(x1, on.x * sx), y1 = std::max(y1, on.y * sy);
    }
    return Box{x0, y0, x1, y1};
}

// No button lies over the table's apron: its title plate and its cards stay in sight.
void CheckApronClear(const Frame& f) {
    const Box apron = ApronOnScreen();
    ASSERT_FALSE(apron.Empty()) << Where() << ": the table's apron is not in view";
    std::printf("Look: %s: the table's apron lies at %s\n", Where().c_str(), apron.Text().c_str());
    for (const Quad& q : f.quads)
        if (IsButtonPicture(q.texture) && q.alpha > 0.05f && q.seen.Overlaps(apron, 1.0f))
            ADD_FAILURE() << Where() << ": the button " << q.seen.Text() << " lies over the table's apron "
                          << apron.Text();
}

// WCAG's contrast of two luminances.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Every text stands out from the picture it is drawn on (a button, a panel, a flat backing): the
// contrast of its style's colour with the picture's part under it is 3 or more, the WCAG's least
// for large text.
void CheckReadable(const Frame& f) {
    for (const Text& t : f.texts) {
        const TextStyle* style = t.style >= 0 ? Font_GetStyle(t.style) : nullptr;
        if (t.seen.Empty() || !style) continue;
        // What it lies on: the last picture or flat panel drawn before it that holds it.
        const Quad* under = nullptr;
        for (const Quad& q : f.quads)
            if (q.order < t.first && (q.texture > 0 || q.flat >= 0) && q.alpha >= 0.5f && !q.whole.Empty() &&
                q.seen.Holds(t.seen, 2.0f))
                under = &q;
        if (!under) continue;
        const Box& w = under->whole;
        auto u = [&](float x) { return under->u0 + (x - w.x0) / w.W() * (under->u1 - under->u0); };
        auto v = [&](float y) { return under->v0 + (y - w.y0) / w.H() * (under->v1 - under->v0); };
        const double back = under->texture > 0 ? MeanLuminance(under->texture, u(t.seen.x0), v(t.seen.y0),
                                                               u(t.seen.x1), v(t.seen.y1))
                                               : under->flat;
        if (back < 0) continue;
        const double text = ColourLuminance(style->colours.fill);
        EXPECT_GE(Contrast(text, back), 3.0)
            << Where() << ": \"" << t.text << "\" " << t.seen.Text() << " (luminance " << text
            << ") is hard to read on what it lies on (" << back << ")";
    }
}

// A slider's knob stands out from its bar (3:1, the WCAG's contrast for parts of a control).
void CheckSliders(const DrawRecord& record) {
    int sliders = 0;
    for (GUIControlBase* c : EveryControl()) {
        if (c->mType != kGUISlider || !Shown(c)) continue;
        ++sliders;
        const Box bar{c->mLeft, c->mTop, c->mRight, c->mBottom};
        // The bar: the widest quad drawn over the slider's box; the knob: the last one inside it.
        const DrawnQuad* barQuad = nullptr;
        const DrawnQuad* knob = nullptr;
        for (const DrawnQuad& q : record.quads) {
            if (q.text >= 0 || q.texture <= 0) continue;
            const Box b{q.vx0, q.vy0, q.vx1, q.vy1};
            if (!b.Overlaps(bar)) continue;
            if (!barQuad || b.W() > barQuad->vx1 - barQuad->vx0) barQuad = &q;
        }
        for (const DrawnQuad& q : record.quads) {
            const Box b{q.vx0, q.vy0, q.vx1, q.vy1};
            if (&q != barQuad && q.text < 0 && q.texture > 0 && b.Overlaps(bar) && b.W() < bar.W() * 0.5f)
                knob = &q;
        }
        ASSERT_TRUE(barQuad && knob) << Where() << ": the slider " << c->mName << " shows no bar and knob";
        const double k = MeanLuminance(knob->texture, knob->u0, knob->v0, knob->u1, knob->v1);
        const double b = MeanLuminance(barQuad->texture, barQuad->u0, barQuad->v0, barQuad->u1, barQuad->v1);
        EXPECT_GE(Contrast(k, b), 3.0) << Where() << ": the knob of " << c->mName << " (luminance " << k
                                       << ") does not stand out from its bar (" << b << ")";
    }
    EXPECT_GT(sliders, 0) << Where() << ": no slider shows";
}

// A newcomer finds the tables this data can play at the top of the grid: its tiles in reading
// order (rows from the top, left to right) have the playable ones first.
void CheckPlayableFirst() {
    std::vector<GUIControlBase*> tiles;
    for (GUIControlBase* c : EveryControl(CMenuManager::Instance()->mCurrentUI))
        if (c->mType == kGUIButton && std::strcmp(c->mName, "TableButton") == 0) tiles.push_back(c);
    std::sort(tiles.begin(), tiles.end(), [](const GUIControlBase* a, const GUIControlBase* b) {
        return std::fabs(a->mTop - b->mTop) > 1.0f ? a->mTop < b->mTop : a->mLeft < b->mLeft;
    });
    int playable = 0;
    bool other = false;
    for (GUIControlBase* t : tiles) {
        const bool can = IsTableAvailable(t->mIntData) != 0;
        if (can) ++playable;
        EXPECT_FALSE(can && other) << Where() << ": " << GetTableTitle(t->mIntData)
                                   << " can be played but comes after tables that cannot";
        other = other || !can;
    }
    EXPECT_GE(playable, 3) << Where() << ": the demo tables are not offered";
}

void CheckTitle(const Frame& f) {
    SDL_Window* window = static_cast<SDL_Window*>(Host_GetNativeWindow(gMainWindow));
    EXPECT_STREQ(window ? SDL_GetWindowTitle(window) : "", "Silverdrome") << "the window's title";
    bool named = false;
    for (const Text& t : f.texts) {
        std::string lower = t.text;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("silverdrome") != std::string::npos && !t.seen.Empty()) named = true;
    }
    EXPECT_TRUE(named) << Where() << ": the title does not show the game's name";
}

// The page's text is there, and stands in the middle of its panel (it stood at the panel's top
// edge, the panel empty below it).
void CheckInstructions(const Frame& f) {
    const Text* page = nullptr;
    for (const Text& t : f.texts)
        if (!t.seen.Empty() && (!page || t.text.size() > page->text.size())) page = &t;
    ASSERT_TRUE(page && page->text.size() >= 40u) << Where() << ": the instructions page holds no text to read";
    const Quad* panel = nullptr;
    for (const Quad& q : f.quads)
        if (q.order < page->first && q.texture > 0 && q.alpha >= 0.5f && q.seen.Holds(page->seen, 2.0f)) panel = &q;
    ASSERT_TRUE(panel) << Where() << ": the page's text " << page->seen.Text() << " lies on no panel";
    Box text;
    for (const Text& t : f.texts)
        if (!t.seen.Empty() && t.first > panel->order && panel->seen.Holds(t.seen, 2.0f))
            text.Add(t.seen.x0, t.seen.y0, t.seen.x1, t.seen.y1);
    const float above = text.y0 - panel->seen.y0, below = panel->seen.y1 - text.y1;
    EXPECT_LE(std::fabs(above - below), page->seen.H())
        << Where() << ": the page's text " << text.Text() << " is not in the middle of its panel "
        << panel->seen.Text();
}

// The challenges that need tables the data does not hold are told apart from a playable one:
// their buttons cannot be pressed and say why.
void CheckChallenges() {
    int playable = 0, apart = 0;
    for (GUIControlBase* c : EveryControl()) {
        if (c->mType != kGUIButton || !Shown(c)) continue;
        const std::string name = c->mName;
        if (name.rfind("Season", 0) != 0 && name != "Demo_Tables") continue;
        if (name.find("_Challenges") != std::string::npos || name.find("_Points") != std::string::npos)
            continue;
        if (c->mActive)
            ++playable;
        else
            ++apart;
    }
    std::printf("Look: %s: %d challenges to play, %d told apart\n", Where().c_str(), playable, apart);
    EXPECT_EQ(playable, 1) << Where() << ": only the demo tables' challenge can be played here";
    EXPECT_GT(apart, 0) << Where() << ": the challenges that need absent tables look like the playable one";
}

// The text components of the grid's facts panel (the table's name, the reason it cannot be played,
// its history line).
std::vector<GUIDisplayTableTextComponent*> FactsTexts() {
    std::vector<GUIDisplayTableTextComponent*> out;
    for (GUIControlBase* c : EveryControl(CMenuManager::Instance()->mCurrentUI))
        if (auto* screen = dynamic_cast<GUIComponentScreen*>(c))
            for (IGUIComponent* component : screen->mComponents)
                if (auto* text = dynamic_cast<GUIDisplayTableTextComponent*>(component))
                    if (text->mControl && Shown(text->mControl)) out.push_back(text);
    return out;
}

// The facts of a table as the last frame drew them: each label's lines (the texts of its text
// drawn nearest to it) lie inside the label, one below the other, none smaller than the main
// menu's smallest label.
void CheckFacts(const Frame& f, int table) {
    const std::string where = Where() + " (" + GetTableTitle(table) + ")";
    const std::vector<GUIDisplayTableTextComponent*> facts = FactsTexts();
    auto boxOf = [](const GUIControlBase* c) { return Box{c->mLeft, c->mTop, c->mRight, c->mBottom}; };
    // How far a text stands from a label, up or down (0 inside its height); beside it, not its.
    auto distance = [](const Text& t, const Box& b) {
        if (t.whole.x1 < b.x0 - 100 || t.whole.x0 > b.x1 + 100) return 1e9f;
        const float middle = (t.whole.y0 + t.whole.y1) * 0.5f;
        return middle < b.y0 ? b.y0 - middle : middle > b.y1 ? middle - b.y1 : 0.0f;
    };
    std::vector<std::vector<const Text*>> lines(facts.size());
    for (const Text& t : f.texts) {
        size_t nearest = facts.size();
        float best = 40.0f; // a text farther off is another's
        for (size_t k = 0; k < facts.size(); ++k) {
            const float d = distance(t, boxOf(facts[k]->mControl));
            if (t.text.size() > 1 &&
                std::string(facts[k]->mControl->GetText()).find(t.text) != std::string::npos && d < best)
                best = d, nearest = k;
        }
        if (nearest < facts.size()) lines[nearest].push_back(&t);
    }
    for (size_t k = 0; k < facts.size(); ++k) {
        GUIControlBase* label = facts[k]->mControl;
        const std::string text = label->GetText();
        const Box box = boxOf(label);
        std::vector<const Text*>& own = lines[k];
        if (text.find_first_not_of(" \t\r\n") != std::string::npos && own.empty())
            ADD_FAILURE() << where << ": " << label->mName << " draws nothing of \"" << text << "\"";
        std::sort(own.begin(), own.end(),
                  [](const Text* a, const Text* b) { return a->whole.y0 < b->whole.y0; });
        for (size_t i = 0; i < own.size(); ++i) {
            const Text& l = *own[i];
            if (!box.Holds(l.whole, 1.0f))
                ADD_FAILURE() << where << ": \"" << l.text << "\" " << l.whole.Text() << " (" << l.size
                              << " px, line " << i + 1 << " of " << own.size() << ") runs out of "
                              << label->mName << " " << box.Text() << " (text scale "
                              << static_cast<GUITextLabel*>(label)->mTextScale << ")";
            if (gWalk.minimumSize > 0 && l.size + 0.5f < gWalk.minimumSize)
                ADD_FAILURE() << where << ": \"" << l.text << "\" of " << label->mName << " is drawn at "
                              << l.size << " px, below the main menu's smallest label (" << gWalk.minimumSize
                              << " px)";
            if (i > 0 && own[i - 1]->whole.y1 > l.whole.y0 + 1.0f)
                ADD_FAILURE() << where << ": \"" << own[i - 1]->text << "\" " << own[i - 1]->whole.Text()
                              << " and \"" << l.text << "\" " << l.whole.Text() << " of " << label->mName
                              << " overlap";
        }
    }
}

// A program's folder of 150 characters, as a player's may be: the tables whose machine runs in a
// library name it in their reason.
const std::string& LongFolder() {
    static const std::string folder = [] {
        std::string f = "/home/a-player/Games";
        while (f.size() < 149) f += "/pinball-tables";
        f.resize(149);
        return f + "/";
    }();
    return folder;
}

// The reason of a table in LongFolder() as its label holds it: the reason whole, or, where that
// does not fit, with the folder's middle given up to "...": the folder's start, and of its end
// about twice as much (its last components tell folders apart).
void CheckShownFolder(int table) {
    const std::string where = Where() + " (" + GetTableTitle(table) + ")";
    const std::string reason = GetTableText("tableAvailabilityText", table);
    const std::string& folder = LongFolder();
    const size_t at = reason.find(folder);
    for (GUIDisplayTableTextComponent* facts : FactsTexts()) {
        if (std::strcmp(facts->mTextArray, "tableAvailabilityText") != 0) continue;
        const std::string shown = facts->mControl->GetText();
        if (shown == reason) continue;
        ++gWalk.foldersShortened;
        const std::string before = reason.substr(0, at), after = reason.substr(at + folder.size());
        const size_t dots = shown.find("...", before.size());
        const bool framed = shown.size() > before.size() + after.size() + 3 && shown.rfind(before, 0) == 0 &&
                            shown.compare(shown.size() - after.size(), after.size(), after) == 0 &&
                            dots != std::string::npos && dots + 3 <= shown.size() - after.size();
        ASSERT_TRUE(framed) << where << ": \"" << shown << "\" is not the reason \"" << reason
                            << "\" with its folder's middle given up to \"...\"";
        const std::string head = shown.substr(before.size(), dots - before.size());
        const std::string tail = shown.substr(dots + 3, shown.size() - after.size() - dots - 3);
        EXPECT_TRUE(!head.empty() && folder.rfind(head, 0) == 0)
            << where << ": \"" << head << "\" before \"...\" is not the start of the folder " << folder;
        EXPECT_TRUE(tail.size() < folder.size() &&
                    folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0)
            << where << ": \"" << tail << "\" after \"...\" is not the end of the folder " << folder;
        EXPECT_GE(tail.size(), 2 * head.size())
            << where << ": \"" << shown << "\" keeps less of the folder's end than twice its start";
        EXPECT_LE(tail.size(), 2 * head.size() + 2)
            << where << ": \"" << shown << "\" keeps more of the folder's end than twice its start";
    }
}

// One table's facts a pass: those the last frame drew are checked, the next table's put in the
// panel (filled as the grid fills them) for the next frame. The panel's own table comes back at
// the end. True once every table was seen. In a long folder (the libraries looked for in
// LongFolder()) the tables are those whose reason names that folder, in full.
bool StepThroughEveryTablesFacts(bool longFolder = false) {
    Walk& w = gWalk;
    if (w.factsShown == 0 && w.factsToShow.empty()) {
        if (longFolder) DynLib_SetFolder(LongFolder().c_str());
        for (GUIControlBase* c : EveryControl(CMenuManager::Instance()->mCurrentUI))
            if (c->mType == kGUIButton && std::strcmp(c->mName, "TableButton") == 0 && c->mIntData > 0 &&
                (!longFolder ||
                 std::string(GetTableText("tableAvailabilityText", c->mIntData)).find(LongFolder()) !=
                     std::string::npos))
                w.factsToShow.push_back(c->mIntData);
        std::sort(w.factsToShow.rbegin(), w.factsToShow.rend());
        w.factsToShow.erase(std::unique(w.factsToShow.begin(), w.factsToShow.end()), w.factsToShow.end());
        if (longFolder) {
            EXPECT_FALSE(w.factsToShow.empty())
                << Where() << ": no table's reason names the program's folder";
            w.foldersShortened = 0;
        } else {
            EXPECT_GE(w.factsToShow.size(), 100u) << Where() << ": the grid does not hold the catalogue";
        }
        EXPECT_FALSE(FactsTexts().empty()) << Where() << ": no facts panel";
    } else if (w.factsShown > 0) {
        CheckFacts(Read(w.record), w.factsShown);
    }
    if (w.factsToShow.empty()) {
        if (longFolder) {
            DynLib_SetFolder(nullptr);
            EXPECT_GT(w.foldersShortened, 0) << Where() << ": no reason gave up the middle of a folder of "
                                             << LongFolder().size() << " characters";
        }
        for (GUIDisplayTableTextComponent* facts : FactsTexts()) facts->mShownTable = -1; // refilled
        w.factsShown = 0;
        return true;
    }
    w.factsShown = w.factsToShow.back();
    w.factsToShow.pop_back();
    for (GUIDisplayTableTextComponent* facts : FactsTexts()) facts->Fill(w.factsShown);
    if (longFolder) CheckShownFolder(w.factsShown);
    return false;
}

// ---- The README's pictures ----

// A thumbnail of 64 x 36 cells, each the mean colour of its pixels.
std::vector<float> Thumbnail(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    constexpr uint32_t kW = 64, kH = 36;
    std::vector<float> cells(kW * kH * 3, 0.0f);
    std::vector<uint32_t> counts(kW * kH, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t cell = size_t(y * kH / h) * kW + size_t(x * kW / w);
            for (int c = 0; c < 3; ++c)
                cells[cell * 3 + size_t(c)] += rgba[(size_t(y) * w + x) * 4 + size_t(c)];
            ++counts[cell];
        }
    for (size_t i = 0; i < counts.size(); ++i)
        for (int c = 0; c < 3; ++c) cells[i * 3 + size_t(c)] /= float(std::max(1u, counts[i]));
    return cells;
}

// The share of the thumbnails' cells that differ clearly.
float ThumbnailDifference(const std::vector<float>& a, const std::vector<float>& b) {
    size_t differ = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        float d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(a[i + size_t(c)] - b[i + size_t(c)]));
        if (d > 48.0f) ++differ;
    }
    return float(differ) / float(a.size() / 3);
}

void CompareWithReadme(const char* picture) {
    if (gWalk.width != 1280) return;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> frame = program_driver::ReadFrame(&w, &h);
    ASSERT_FALSE(frame.empty()) << Where() << ": the frame could not be read";
    uint32_t pw = 0, ph = 0;
    std::vector<uint8_t> docs;
    const std::string path = std::string(PB_SOURCE_DIR) + "/docs/" + picture;
    ASSERT_TRUE(program_driver::ReadPng(path, &docs, &pw, &ph)) << "cannot read " << path;
    const float differ = ThumbnailDifference(Thumbnail(frame, w, h), Thumbnail(docs, pw, ph));
    std::printf("Look: %s differs from docs/%s in %.1f%% of its thumbnail\n", Where().c_str(), picture,
                double(differ) * 100.0);
    EXPECT_LT(differ, 0.06f)
        << Where() << ": docs/" << picture
        << " no longer shows this screen: make the pictures again with scripts/screenshots.sh";
}

// ---- Looking at a screen ----

void Look() {
    const Step& s = kWalk[gWalk.step];
    SCOPED_TRACE(Where());
    std::printf("Look: %s after %d passes, %.1f s\n", Where().c_str(), gWalk.passes,
                double(SDL_GetTicks()) / 1000.0);
    const Frame f = Read(gWalk.record);
    // A handle names another texture once its own was released: the textures are read afresh.
    gTextures.clear();
    gWalk.looked.push_back(s.screen);
    if (!gWalk.pictures.empty()) {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> frame = program_driver::ReadFrame(&w, &h);
        program_driver::WritePng(gWalk.pictures + "/" + std::to_string(gWalk.width) + "x" +
                                     std::to_string(gWalk.height) + "_" + s.screen + ".png",
                                 frame, w, h, 0);
    }
    if (s.checks & kMinimumSize) {
        float smallest = 0;
        for (const Text& t : f.texts)
            if (!t.seen.Empty()) smallest = smallest == 0 ? t.size : std::min(smallest, t.size);
        ASSERT_GT(smallest, 0.0f) << Where() << ": the main menu shows no text";
        gWalk.minimumSize = smallest;
        std::printf("Look: %s: the smallest label is %.1f px\n", Where().c_str(), double(smallest));
    }
    CheckText(f);
    CheckPlaceholders(f);
    CheckRows(f);
    CheckReadable(f);
    if (s.checks & kTitleName) CheckTitle(f);
    if (s.checks & kNoTableLogo) CheckNoTableLogo(f);
    if (s.checks & kInstructions) CheckInstructions(f);
    if (s.checks & kDisplayClear) CheckDisplayClear(f);
    if (s.checks & kApronClear) CheckApronClear(f);
    if (s.checks & kSliders) CheckSliders(gWalk.record);
    if (s.checks & kChallenges) CheckChallenges();
    if (s.checks & kPlayableFirst) CheckPlayableFirst();
    if (s.checks & kReadmeMenu) CompareWithReadme("menu.png");
    if (s.checks & kReadmeGrid) CompareWithReadme("table-select.png");
}

// ---- The script, after every pass of the run loop ----

constexpr int kSettlePasses = 20; // a screen's opening (0.3 s), in passes of one step, before its rest
constexpr int kWaitPasses = 600;  // a menu that has not come by then is not coming

// The save folder holds the files the README names (its "Files" section), once a game was played.
void CheckSaveFolder() {
    const std::filesystem::path folder = std::filesystem::path(getenv("XDG_DATA_HOME")) / "Silverdrome";
    for (const char* name : {"settings.dat", "736176652E646174.dat", "dx11_settings.dat", "p.dat",
                             "6B696E6563745F63616C6962726174696F6E2E646174.dat", "Settings.ini"})
        EXPECT_TRUE(std::filesystem::exists(folder / name))
            << "the README names " << name << " in the save folder";
}

void Next() {
    ++gWalk.step;
    gWalk.phase = 0;
    gWalk.phasePasses = 0;
    if (gWalk.step >= kSteps) {
        CheckSaveFolder();
        Close();
    }
}

void Script() {
    Walk& w = gWalk;
    ++w.passes;
    ++w.phasePasses;
    gAppActive = 1;
    if (w.done) return;
    if (w.passes == 1) program_driver::Focus();
    // A held key (a hold), let go after its passes.
    if (w.held != SDL_SCANCODE_UNKNOWN && w.passes >= w.holdUntil) {
        program_driver::Key(w.held, false);
        w.held = SDL_SCANCODE_UNKNOWN;
    }
    const Step& s = kWalk[w.step];
    if (w.phasePasses > kWaitPasses) {
        ADD_FAILURE() << Where() << ": the step did not end (menu " << Menu() << ", phase " << w.phase << ")";
        return Close();
    }
    switch (w.phase) {
    case 0: { // act
        if (s.act == Do::Click) {
            // The button as a click releases it (the pointer's own way to it is the input tests').
            auto* button = dynamic_cast<GUIButtonBase*>(FindShown(s.what));
            if (!button) {
                // The screen may still be opening.
                if (w.phasePasses < 200) return;
                ADD_FAILURE() << Where() << ": no button " << s.what << " on show (menu " << Menu() << ")";
                return Close();
            }
            button->ReleaseNow();
        } else if (s.act == Do::Key) {
            program_driver::Tap(SDL_GetScancodeFromName(s.what));
        } else if (s.act == Do::Hold) {
            const SDL_Scancode key = SDL_GetScancodeFromName(s.what);
            program_driver::Key(key, true);
            w.held = key;
            w.holdUntil = w.passes + 90;
        } else if (s.act == Do::EveryFacts || s.act == Do::LongFolderFacts) {
            if (!StepThroughEveryTablesFacts(s.act == Do::LongFolderFacts)) return;
        } else if (s.act == Do::GridTo) {
            // The highlight stepped to the tile of the table named (its id) with the arrows, then
            // Enter when asked.
            const int table = std::atoi(s.what);
            GUIControlBase* tile = program_driver::GridButton(CMenuManager::Instance()->mCurrentUI, table);
            if (!tile) {
                ADD_FAILURE() << Where() << ": no tile of " << GetTableTitle(table) << " in the grid";
                return Close();
            }
            if (w.held != SDL_SCANCODE_UNKNOWN || w.phasePasses % 12 != 0) return;
            const SDL_Scancode key = program_driver::KeyTowards(tile);
            // On the tile: the screen is looked at, or Enter chooses the tile.
            const bool enter = std::strstr(s.what, "Return") != nullptr;
            if (key != SDL_SCANCODE_RETURN || enter) {
                program_driver::Tap(key);
                if (key != SDL_SCANCODE_RETURN) return;
            }
        }
        w.phase = 1;
        w.phasePasses = 0;
        return;
    }
    case 1: // the menu asked for
        if (s.menu >= 0 && Menu() != s.menu) {
            if (w.phasePasses > kWaitPasses) {
                ADD_FAILURE() << Where() << ": menu " << s.menu << " did not open (menu " << Menu() << ")";
                return Close();
            }
            return;
        }
        w.phase = 2;
        w.phasePasses = 0;
        return;
    case 2: // settled: at rest (the program's own word, menus/ScreenRestTrace.h), after its opening
        if (w.phasePasses < kSettlePasses || w.held != SDL_SCANCODE_UNKNOWN ||
            ScreenRestTrace_MenuAtRest() != Menu())
            return;
        Look(); // the record holds the frame that showed the screen at rest
        return Next();
    default:
        return;
    }
}

std::string gFolder;

void ExitWithTheResult() {
    std::error_code ignored;
    // This test's failures only: a test that failed before it in the same run is not this walk's.
    const bool failed = testing::Test::HasFailure();
    if (!gFolder.empty() && !failed) std::filesystem::remove_all(gFolder, ignored);
    if (failed) std::printf("Look: the program's folder and log: %s\n", gFolder.c_str());
    std::fflush(stdout);
    std::_Exit(failed || !gWalk.done || gWalk.step < kSteps ? 1 : kWalkPassed);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The walk at one size, in a child process of its own; its exit code.
int WalkAt(int width, int height) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    char pattern[] = "/tmp/pblook.XXXXXX";
    if (!mkdtemp(pattern)) std::_Exit(2);
    gFolder = pattern;
    std::atexit(ExitWithTheResult);
    const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
    std::error_code error;
    std::filesystem::copy(data, gFolder, std::filesystem::copy_options::recursive, error);
    if (error || chdir(gFolder.c_str()) != 0) std::_Exit(2);
    std::filesystem::remove(std::filesystem::path(gFolder) / "Log.txt", error);
    program_driver::UseFolder(gFolder);
    // One window of the size, no extra screens, the table drawn at a quarter of its pixels (the
    // screens' 2D drawing keeps the window's).
    WriteBytes(gFolder + "/share/Silverdrome/dx11_settings.dat", KeyValueFile::Text({{"BackBufferW", width},
                                                                                     {"BackBufferH", height},
                                                                                     {"MSAAS", 1},
                                                                                     {"MultiScreen", 1},
                                                                                     {"RenderScale", 50}}));
    const float windows[12] = {0, 0, float(width), float(height), 0, 0, 320, 200, 0, 0, 320, 200};
    WriteBytes(gFolder + "/Dev/VantorWindows.dat",
               std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    gWalk = Walk{};
    gWalk.width = width, gWalk.height = height;
    if (const char* keep = getenv("PB_LOOK_PICTURES")) gWalk.pictures = keep;
    DrawRecord_Attach(&gWalk.record);
    ScreenRestTrace_Follow();
    const int code = program_driver::RunProgram(Script);
    ADD_FAILURE() << "the program ended without the walk closing it (exit code " << code << ")";
    ExitWithTheResult();
}

TEST(LookTest, EveryScreenANewcomerReachesLooksFinishedAt1920x1080) {
    ASSERT_TRUE(
        std::filesystem::exists(std::filesystem::path(PB_BINARY_DIR) / "data/PC11/Resource/TBelvardine.rez"))
        << "build the target demo_data";
    EXPECT_EQ(WalkAt(1920, 1080), kWalkPassed)
        << "the walk at 1920 x 1080 found faults (above) or did not end";
}

TEST(LookTest, EveryScreenANewcomerReachesLooksFinishedAt1280x720) {
    ASSERT_TRUE(
        std::filesystem::exists(std::filesystem::path(PB_BINARY_DIR) / "data/PC11/Resource/TBelvardine.rez"))
        << "build the target demo_data";
    EXPECT_EQ(WalkAt(1280, 720), kWalkPassed) << "the walk at 1280 x 720 found faults (above) or did not end";
}

} // namespace look_test
