// Every screen a player can reach, and every key and chord a player can press on each, through the
// real input path (SDL's events, the host layer, the program's window procedure, the menus' moments,
// the input hub, the GUI) over the demo data's screens. The screens are found as a player finds
// them: from the main menu, a table's menu, the pause menu and the end of a game, every button a
// player can click is clicked, and every screen it opens is visited the same way. On each screen:
// - it is finished: no screen of a menu that is not built yet;
// - it shows where the focus is: the control Enter acts on is drawn unlike the other buttons; a
//   screen without a focus has a menu key for each of its buttons;
// - it draws no picture whose resource is gone (unloaded, or loaded afresh since its control took
//   it): the program would draw from memory that no longer holds the picture;
// - the arrows move the focus and never leave the screen; the focus shows wherever it goes; each
//   arrow takes it to the button drawn next that way in line with it, where there is one;
// - Enter does what a click on the focused control does;
// - Backspace goes back to the screen before, which shows its pictures and its focus again;
// - Alt+Enter only switches between full screen and a window (taken whole: no Enter reaches the
//   screen), and the window comes back at its place and size exactly;
// - Alt+F4 (no window manager here), Esc and the flipper keys change nothing of the menus;
// - a slider steps by the arrows along it only from its row, one step as on every other screen,
//   and keeps the focus there;
// - a check box shows its row's value, a label that reads On or Off reads the other after Enter,
//   and the box changes with it;
// - it is drawn as finished: what looks like a button is one the keys reach, a column shows no
//   hole where a button is hidden, a button's own text takes no panel of its own; the focus shows
//   on the button itself (unlike the button without it), and a step past the end of a column goes
//   on to a button set apart below it.
// Buttons whose labels the README names do what it says: Exit asks first, its Yes ends the
// program and its No goes back; Back goes back. A question answered yes or no opens on the answer
// that keeps playing, so that Enter, Enter ends nothing.

#include "TimedInputRig.h"

#include "gui/GUIButtonBase.h"
#include "gui/GUIContainer.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHighlightButton.h"
#include "gui/GUISlider.h"
#include "gui/GUILeftRightScroll.h"
#include "menus/MenuLayers.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/ConsoleMainMenu.h"
#include "online/LoginScreens.h"
#include "online/TournamentSetupScreens.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "menus/components/GUIMyRatingButtonComponent.h"
#include "menus/components/GUISortingComponent.h"
#include "menus/components/GUITableInfoComponents.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "platform/LumenorRenderer.h"
#include "platform/ProgramEnd.h"
#include "platform/RendererTestSupport.h"
#include "platform/SaveFiles.h"
#include "platform/TextureLoader.h"
#include "support/TestModeHooks.h"
#include "testmode/TestMenu.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableLinks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace every_screen_test {

using namespace menu_test;
using namespace screen_test;
using namespace timed_input;

constexpr int kTable = 96;           // Estrovel, a demo table
constexpr RSID kPanelPicture = 8412; // GUI_PANEL, the translucent panel of the screens
// The grid's highlight frames: the focus's and the chosen table's (GRID_FRAME_HOVER and _PRESS).
constexpr RSID kGridHoverPicture = 8417, kGridChosenPicture = 8421;
constexpr int kQuitCode = -2;        // a click that ends the program
// A press of an arrow moves a slider one step of this many per cent, the same on every screen:
// the brightness crosses its range in as many presses as a volume does.
constexpr float kSliderStep = 5.0f;

// Where a walk starts: the main menu, a table's menu, the pause menu in play, the name entry at
// the end of a game.
enum From { kMainMenu, kTableMenu, kPause, kNameEntry };
const char* const kStartNames[] = {"the main menu", "the table menu", "the pause menu", "the name entry"};

// A screen and how a player reaches it: from a start, the buttons clicked in turn (by name, the
// first of that name that shows).
struct Route {
    From start = kMainMenu;
    std::vector<std::string> clicks;
    std::string Text() const {
        std::string t = kStartNames[start];
        for (const std::string& c : clicks) t += " > " + c;
        return t;
    }
};

// Every button a player can click on the screen: shown and active, and every control around it too
// (a button's attached buttons, drawn with it, among them).
void Buttons(GUIControlBase* c, std::vector<GUIButtonBase*>* out) {
    if (!c || !c->mVisible || !c->mActive) return;
    if (c->mType == kGUIButton) {
        auto* b = dynamic_cast<GUIButtonBase*>(c);
        if (b && c->mRight > c->mLeft && c->mBottom > c->mTop) out->push_back(b);
        if (auto* g = dynamic_cast<GUIButtonGeneric*>(c))
            for (int i = 0; i < g->mNumAttachedButtons && i < GUIButtonGeneric::kMaxAttachedButtons; ++i)
                Buttons(g->mAttachedButtons[i], out);
    }
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i) Buttons(container->GetChild(i), out);
}

// Whether a click on the button does something (a button with no action is a picture: a heading,
// a mark beside a row); one the screen shows only off its edges is no button to the player.
bool Acts(const GUIButtonBase* b) {
    const auto* g = dynamic_cast<const GUIButtonGeneric*>(b);
    const bool action =
        b->mPressCallback.IsSet() || b->mDownCallback.IsSet() || b->mReleaseCallback.IsSet() ||
        b->mReleasedCallbackWithPtr.IsSet() || b->mPressedCallbackWithPtr.IsSet() ||
        (g && (g->mControllerPressCallback.IsSet() || g->mControllerPressCallbackWithPtr.IsSet()));
    return action && b->mRight > 0.0f && b->mBottom > 0.0f;
}

// Where the keys' focus can stand on a screen: the entry a selection highlight stands on, the
// selected entry of a controller menu or list (a pad's list, a row that shows one button at a
// time, as the console menu's: while it takes the keys).
void FocusHolders(GUIControlBase* c, std::vector<GUIControlBase*>* out) {
    if (!c || !c->mVisible || !c->mActive) return;
    if (auto* screen = dynamic_cast<GUIComponentScreen*>(c))
        for (IGUIComponent* component : screen->mComponents)
            if (auto* highlight = dynamic_cast<GUISelectionComponent*>(component))
                // (A highlight that only follows the mouse holds no focus of the keys.)
                if (highlight->mActive && highlight->mCurrent &&
                    (!highlight->mHoverOnly || highlight->mControllerMode)) {
                    out->push_back(highlight->mCurrent);
                }
    auto* container = dynamic_cast<GUIContainer*>(c);
    const bool menu = c->mType == kGUIControllerInterface || c->mType == kGUISelectableList ||
                      c->mType == kGUIControllerSelectList || c->mType == kGUILeftRightScroll;
    if (menu && container && container->mSelected && container->mSelected->mVisible &&
        container->mSelected->mActive)
        out->push_back(container->mSelected);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        FocusHolders(container->GetChild(i), out);
}

std::string Label(GUIControlBase* c) {
    const char* text = c ? c->GetText() : nullptr;
    return text && *text ? text : (c ? c->mName : "");
}

// Every slider on show: a container's, and one a button carries (a row's own, drawn with it).
void Sliders(GUIControlBase* c, std::vector<GUISlider*>* out) {
    if (!c || !c->mVisible) return;
    if (auto* slider = dynamic_cast<GUISlider*>(c)) out->push_back(slider);
    if (auto* b = dynamic_cast<GUIButtonBase*>(c); b && b->mSlider && b->mSlider->mVisible)
        out->push_back(b->mSlider);
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i) Sliders(container->GetChild(i), out);
}

// Every check box on show: a graphic that shows the option screens' empty or ticked box (a
// button's own among them, drawn beside it).
void CheckBoxes(GUIControlBase* c, std::vector<GUIControlBase*>* out) {
    if (!c || !c->mVisible) return;
    const RSID rsid = c->mType == kGUIGraphic ? c->GetRSID() : 0;
    if ((rsid == kCheckImageOn || rsid == kCheckImageOff) && c->mRight > c->mLeft) out->push_back(c);
    if (auto* b = dynamic_cast<GUIButtonGeneric*>(c))
        for (int i = 0; i < b->mNumGraphics && i < GUIButtonGeneric::kMaxGraphics; ++i)
            CheckBoxes(b->mGraphics[i], out);
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i) CheckBoxes(container->GetChild(i), out);
}

// Every button on show, whether it takes a press or not.
void ShownButtons(GUIControlBase* c, std::vector<GUIButtonBase*>* out) {
    if (!c || !c->mVisible) return;
    if (auto* b = dynamic_cast<GUIButtonBase*>(c);
        b && c->mType == kGUIButton && c->mRight > c->mLeft && c->mBottom > c->mTop)
        out->push_back(b);
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        ShownButtons(container->GetChild(i), out);
}

// The value a button's label reads at its end ("Sound: On"): "On", "Off", or "" for none.
std::string ValueRead(GUIControlBase* b) {
    std::string label = Label(b);
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (label.size() > 4 && label.compare(label.size() - 4, 4, ": on") == 0) return "On";
    if (label.size() > 5 && label.compare(label.size() - 5, 5, ": off") == 0) return "Off";
    return "";
}

// A picture for every image resource the program loads: one stand-in per resource as loaded, of
// the picture's own size (a control drawn at its picture's size, as a menu's focus frame, is drawn
// where it is on the screen), so that what is drawn tells which resource it shows. As the program's own
// lookup, it loads a resource that is not loaded. A stand-in stays tied to the data it stood for:
// once the resource is unloaded, or loaded afresh elsewhere, a control that still draws it draws a
// picture that is gone.
struct StoodFor {
    RSID rsid;
    const void* data;
};
std::map<std::pair<RSID, const void*>, std::unique_ptr<BitmapHeader>> gStandIns;
std::map<const void*, StoodFor> gStoodFor; // by stand-in

BitmapHeader* StandInPicture(RSID rsid) {
    ResourceRecord* record = nullptr;
    if (rsid == 0 || !LoadResource(rsid) || !LookupResource(rsid, &record) || !record || !record->loaded)
        return nullptr;
    std::unique_ptr<BitmapHeader>& b = gStandIns[{rsid, record->data}];
    if (!b) {
        b = std::make_unique<BitmapHeader>();
        const auto* real = static_cast<const BitmapHeader*>(record->data);
        const bool sized = record->data && real->width > 0 && real->height > 0;
        b->width = b->imageWidth = sized ? real->imageWidth ? real->imageWidth : real->width : 64;
        b->height = b->imageHeight = sized ? real->imageHeight ? real->imageHeight : real->height : 64;
        b->texelFactorX = 1.0f / float(b->width);
        b->texelFactorY = 1.0f / float(b->height);
        gStoodFor[b.get()] = {rsid, record->data};
    }
    return b.get();
}

// The resource of a drawn picture that is gone; 0 when the picture is there (or no resource's).
RSID GoneResource(const void* bitmap) {
    const auto it = gStoodFor.find(bitmap);
    if (it == gStoodFor.end()) return 0;
    ResourceRecord* record = nullptr;
    const bool there = LookupResource(it->second.rsid, &record) && record && record->loaded &&
                       record->data == it->second.data;
    return there ? 0 : it->second.rsid;
}

// The resources of the pictures one pass of drawing shows that are gone.
std::set<RSID> GonePicturesDrawn() {
    gRec.quads.clear();
    GUIManager::Instance()->Render();
    std::set<RSID> gone;
    for (const RecordedQuad& q : gRec.quads)
        if (const RSID rsid = GoneResource(q.quad.bitmap)) gone.insert(rsid);
    return gone;
}

// The menu buttons' pictures (at rest, focused, pressed): opaque, they hide what is drawn under
// them.
bool IsButtonPicture(RSID rsid) {
    return rsid >= 8409 && rsid <= 8411;
}

// The bitmaps that show over a control after one pass of drawing: the quads that lie on it (its
// rectangle, a few pixels around) and cover at least a third of it: its own picture and a focus
// frame around it, not the panels behind; of those, what a button's picture drawn later over the
// whole control leaves in sight. A picture that is gone shows nothing.
using Look = std::multiset<const void*>;
Look LookIn(const std::vector<RecordedQuad>& quads, const GUIControlBase* c) {
    Look drawn;
    const float area = (c->mRight - c->mLeft) * (c->mBottom - c->mTop);
    for (const RecordedQuad& q : quads) {
        const BitmapQuad& b = q.quad;
        if (!b.bitmap || GoneResource(b.bitmap) || b.dstX < c->mLeft - 16 || b.dstY < c->mTop - 16 ||
            b.dstX + b.dstW > c->mRight + 16 || b.dstY + b.dstH > c->mBottom + 16 ||
            b.dstW * b.dstH * 3 < area)
            continue;
        const auto it = gStoodFor.find(b.bitmap);
        if (it != gStoodFor.end() && IsButtonPicture(it->second.rsid) && b.dstX <= c->mLeft + 1 &&
            b.dstY <= c->mTop + 1 && b.dstX + b.dstW >= c->mRight - 1 && b.dstY + b.dstH >= c->mBottom - 1)
            drawn.clear(); // covers all drawn over the control before it
        drawn.insert(b.bitmap);
    }
    return drawn;
}
Look DrawnOver(const GUIControlBase* c) {
    gRec.quads.clear();
    GUIManager::Instance()->Render();
    return LookIn(gRec.quads, c);
}
// The looks of several controls in one pass of drawing.
template <class Control>
std::vector<Look> DrawnOverEach(const std::vector<Control*>& controls) {
    gRec.quads.clear();
    GUIManager::Instance()->Render();
    std::vector<Look> looks;
    for (const Control* c : controls) looks.push_back(LookIn(gRec.quads, c));
    return looks;
}

// The part of the screen on show that holds a control: the child of the screen it lies in (a
// column of buttons, the grid of tables, the facts beside it, a controller menu).
const GUIControlBase* PartOf(const GUIControlBase* ui, const GUIControlBase* c) {
    while (c && c->mParent && c->mParent != ui) c = c->mParent;
    return c;
}

// What the walks of the arrows saw of the focus: the looks of each button the focus stood on (in
// the passes after it got there, and whether the button was then drawn unlike every other), and
// of each button the focus had left, by where the focus stood then: in another part of the screen,
// or in the same part. The focus shows where it stands when the button is drawn otherwise than it
// is at rest; a button whose look at rest no walk saw is held to be drawn unlike the others.
struct FocusLooks {
    struct Visit {
        std::string key, label;
        std::vector<Look> looks;
        bool unlikeOthers = false;
    };
    std::vector<Visit> visits;
    std::map<std::string, std::set<Look>> restApart, restBeside;
    // The labels of the buttons whose focus a visit did not show.
    std::vector<std::string> Unshown() const {
        std::vector<std::string> out;
        std::set<std::string> told;
        for (const Visit& v : visits) {
            const auto apart = restApart.find(v.key), beside = restBeside.find(v.key);
            const std::set<Look>* rest = apart != restApart.end()     ? &apart->second
                                         : beside != restBeside.end() ? &beside->second
                                                                      : nullptr;
            bool shows = false;
            for (const Look& look : v.looks) shows = shows || (rest ? !rest->count(look) : v.unlikeOthers);
            if (!shows && told.insert(v.key).second) out.push_back(v.label + " (" + v.key + ")");
        }
        return out;
    }
};

// The control the keys' focus stands on, the one Enter acts on: a controller menu's selected
// button, the button a selection highlight stands on, else the one button the screen binds to the
// select key. Null when the screen has none.
GUIButtonBase* FocusOf(GUIControlBase* ui) {
    std::vector<GUIControlBase*> holders;
    FocusHolders(ui, &holders);
    for (GUIControlBase* h : holders)
        if (auto* b = dynamic_cast<GUIButtonBase*>(h)) return b;
    std::vector<GUIButtonBase*> buttons;
    Buttons(ui, &buttons);
    for (GUIButtonBase* b : buttons)
        if (uint16_t(b->mControllerButtons) & BUTTON_A) return b;
    return nullptr;
}

// A button's answer to a question: "Yes" or "No", alone or before a comma ("No, go back").
bool Answers(GUIButtonBase* b, const char* word) {
    const std::string label = Label(b), w = word;
    return label == w || label.rfind(w + ",", 0) == 0;
}

// The menu keys: Enter, Backspace and the arrows.
constexpr uint16_t kMenuKeys = BUTTON_A | BUTTON_B | BUTTON_LEFT | BUTTON_RIGHT | BUTTON_UP | BUTTON_DOWN;
constexpr int kArrows[4] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};

// A tile of a grid of tables: a button of a category screen of a group (each tile's table is the
// grid's own test's; here the tiles are one place the keys take the focus to and from).
bool IsGridTile(const GUIControlBase* b) {
    const auto* category = b ? dynamic_cast<const GUIComponentScreen*>(b->mParent) : nullptr;
    const auto* group = category ? dynamic_cast<const GUIComponentScreen*>(category->mParent) : nullptr;
    return group && group->mScreenGroup;
}

// A button of the screen on show as the player knows it again when the screen is made anew: its
// name and which of the buttons of that name it is, in the screen's order; a grid's tiles by
// their name alone.
std::string Identity(GUIControlBase* ui, GUIButtonBase* b) {
    if (!b) return "";
    if (IsGridTile(b)) return std::string(b->mName) + "#grid";
    std::vector<GUIButtonBase*> buttons;
    Buttons(ui, &buttons);
    int same = 0;
    for (GUIButtonBase* other : buttons) {
        if (other == b) return std::string(b->mName) + "#" + std::to_string(same);
        if (std::strcmp(other->mName, b->mName) == 0) ++same;
    }
    return std::string(b->mName) + "#?";
}

// Where the arrows take the keys' focus on a screen: from each button it stood on (by Identity),
// the button each arrow took it to ("" where the focus went off every button), and the buttons in
// the order the focus first reached them.
struct FocusMap {
    std::map<std::string, std::map<int, std::string>> moves;
    // How many presses of the arrow each move took (one, but from a grid's tile to the next place
    // that is no tile).
    std::map<std::string, std::map<int, int>> presses;
    // The moves that went elsewhere another time (from the grid's tiles, each tile has its own
    // neighbours): no walk takes them.
    std::set<std::pair<std::string, int>> unsure;
    bool Sure(const std::string& from, int arrow) const { return !unsure.count({from, arrow}); }
    std::vector<std::string> reached;
    std::map<std::string, std::string> labels;
    // The arrows pressed from the first button reached to the button; empty for the first.
    std::vector<int> PathTo(const std::string& to) const {
        std::map<std::string, std::pair<std::string, int>> came{{reached.front(), {"", 0}}};
        std::vector<std::string> queue{reached.front()};
        for (size_t i = 0; i < queue.size() && !came.count(to); ++i) {
            const auto it = moves.find(queue[i]);
            if (it == moves.end()) continue;
            for (const auto& [arrow, next] : it->second)
                if (!next.empty() && !came.count(next) && Sure(queue[i], arrow)) {
                    came[next] = {queue[i], arrow};
                    queue.push_back(next);
                }
        }
        std::vector<int> path;
        for (std::string at = to; came.count(at) && !came[at].first.empty(); at = came[at].first) {
            const int arrow = came[at].second;
            path.insert(path.begin(), size_t(presses.at(came[at].first).at(arrow)), arrow);
        }
        return path;
    }
};

class EveryScreenTest : public TimedInputTest {
protected:
    void SetUp() override {
        TimedInputTest::SetUp();
        // The GUI's own pictures by their resources (the buttons' looks: at rest, focused, pressed),
        // each drawn as a picture of its own, and what is drawn recorded.
        const std::string pictures = std::string(PB_BINARY_DIR) + "/data/PC11/Resource/GUI2_Vantor.rez";
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(pictures.c_str()), nullptr)
            << "build the demo data first (target demo_data)";
        mOpened.push_back(pictures);
        GuiPlatformHooks drawing{};
        drawing.loadBitmap = StandInPicture;
        drawing.drawBitmapQuad = [](BitmapQuad* q) {
            gRec.quads.push_back({*q, 255, 0.0f});
            return 1;
        };
        drawing.drawBitmapQuadRotated = [](BitmapQuad* q, float a) {
            gRec.quads.push_back({*q, 255, a});
            return 1;
        };
        // A flat panel (a text's shaded backing, a frame) as a quad with no picture, in the fill
        // colour in force.
        drawing.setFillColour = [](uint8_t r, uint8_t g, uint8_t b) {
            gRec.fill[0] = r, gRec.fill[1] = g, gRec.fill[2] = b;
        };
        drawing.drawScreenRect = [](float x, float y, float w, float h) {
            gRec.quads.push_back({BitmapQuad{nullptr, 0, 0, 0, 0, x, y, w, h, 0}, gRec.fill[0], 0.0f});
            return 1;
        };
        drawing.screenSize = [](uint16_t* w, uint16_t* h) { *w = 1920, *h = 1080; };
        drawing.fontDrawText = [](int, int, const char*) { return 1; };
        drawing.padButtonParseName = [](char* name, uint16_t* mask) { PadButton_ParseName(name, mask); };
        GuiPlatform_SetHooks(&drawing);
        // The pictures load and unload as the program's do (decoded into textures of the null GPU).
        gStandIns.clear();
        gStoodFor.clear();
        TextureLoader_InstallResourceHooks();
        // The player's key bindings as a fresh save has them: the flippers on the Shift keys, the
        // plunger on Space, the nudges on A, D, W and S, the menus' keys.
        CPBSaveData::ResetBindings();
        for (int i = 0; i < kControlActions; ++i) gBindings[i] = CPBSaveData::Image()->keyBindings[i] & 0xFF;
        WindowProc_SetQuitHook([] { ++sQuits; });
        WindowProc_SetCharHook([](uint32_t c) {
            if (!FocusedTextField) return 0;
            FocusedTextField->HandleChar(int(c));
            return 1;
        });
        sQuits = 0;
        // The pointer maps through the main window's client area onto the 1920 x 1080 layout, as the
        // program maps it.
        InputHooks hooks{};
        hooks.keyBindings = [] { return static_cast<const uint32_t*>(gBindings); };
        hooks.mainWindow = [] { return sWindow; };
        hooks.renderSize = [](int32_t* w, int32_t* h) {
            *w = 1920, *h = 1080;
            return 1;
        };
        sWindow = mWindow;
        Input_SetHooks(&hooks);
        Offer(kTable);
        MenuLayers_InstallTableLinks();
        RegisterOnlineMenuCallbacks();
        // The account screens set up as the program's online services set them up: the e-mail
        // login's fields take the focus and the keys, as the player meets them.
        MenuPlatformHooks online{};
        online.loginSetup = [](GUIUserInterface* ui) { LoginMenu_Setup(0, ui); };
        online.emailLoginSetup = [](GUIUserInterface* ui) { EnterLoginMenu_Setup(ui); };
        MenuPlatform_SetHooks(&online);
        // The test mode, opened by F10 as the program polls it at each step.
        TestModeHooks_Install();
        mAfterStep = [] { TestMode_PollOpenKey(Host_GetAsyncKeyState(kVkF1 + 9) != 0); };
    }
    void TearDown() override {
        mAfterStep = nullptr;
        TestModeHooks_Remove();
        MenuPlatform_SetHooks(nullptr);
        WindowProc_SetQuitHook(nullptr);
        WindowProc_SetCharHook(nullptr);
        ProgramEnd_Reset();
        GUIManager::Instance()->mQuitRequested = 0;
        gGameMode = 0;
        TimedInputTest::TearDown();
        Resource_SetTypeHooks(nullptr);
        gStoodFor.clear();
        gStandIns.clear();
    }

    // The program's own window: the renderer's main window (on the null GPU), 1920 x 1080, with the
    // program's window procedure, which switches full screen on Alt+Enter.
    HostWindow* MakeWindow() override {
        renderer_test::SaveFolder() = mDir.Path();
        KeyValueFile_SetDirectoryFn(renderer_test::SaveFolderFn);
        KeyValueFile store("dx11_settings.dat");
        for (const auto& [k, v] : std::vector<std::pair<const char*, int64_t>>{{"BackBufferW", 1920},
                                                                               {"BackBufferH", 1080},
                                                                               {"MSAAS", 1},
                                                                               {"MultiScreen", 1},
                                                                               {"CabinetScreens", 2}})
            store[k] = v;
        store.Save();
        Gpu_SetBackend(kGpuBackendNull);
        GpuNull_Reset();
        static const float kRects[3][4] = {{0, 0, 1920, 1080}, {0, 0, 48, 32}, {0, 0, 32, 16}};
        Direct3DBase_SetScreenRects(kRects);
        mRenderer = new LumenorRenderer;
        LumenorRenderer::SetCurrent(mRenderer);
        if (mRenderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f) != kResultOk) return nullptr;
        // The window at the top left of the desktop at the layout's size: its points are the layout's.
        Host_MoveWindowClient(mRenderer->MainWindow(), 0, 0, 1920, 1080);
        return mRenderer->MainWindow();
    }
    void DropWindow() override {
        delete mRenderer;
        mRenderer = nullptr;
        LumenorRenderer::SetCurrent(nullptr);
        Direct3DBase_SetScreenRects(nullptr);
        KeyValueFile_SetDirectoryFn(nullptr);
        Gpu_SetBackend(kGpuBackendOpenGL);
    }

    // ---- The player's hands ----

    // A key tapped (held 100 ms), with the keys held around it (Alt, Shift) already down; the passes
    // every 16 ms.
    void Tap(int scancode, std::vector<int> held = {}) {
        uint16_t mod = 0;
        for (int h : held)
            mod |= h == SDL_SCANCODE_LALT     ? KMOD_LALT
                   : h == SDL_SCANCODE_RALT   ? KMOD_RALT
                   : h == SDL_SCANCODE_LSHIFT ? KMOD_LSHIFT
                                              : KMOD_NONE;
        std::vector<TimedEvent> events;
        uint64_t t = gNowMs + 20;
        for (int h : held) events.push_back({t++, kKey, h, true, 0, 0, mod});
        events.push_back({t, kKey, scancode, true, 0, 0, mod});
        events.push_back({t + 100, kKey, scancode, false, 0, 0, mod});
        t += 101;
        for (int h : held) events.push_back({t++, kKey, h, false});
        Play(events, kEvery16Ms);
        Settle();
    }
    // An arrow, Enter or Backspace tapped as on a menu (held 100 ms, or as long as given), and the
    // menus at rest after it.
    void Key(int scancode, uint64_t heldMs = 100) {
        const uint64_t t = gNowMs + 20;
        Play({{t, kKey, scancode, true}, {t + heldMs, kKey, scancode, false}}, kEvery16Ms, 150);
        Settle();
    }
    // A click on a control, at its middle.
    void ClickOn(const GUIControlBase* c) {
        const int x = int((c->mLeft + c->mRight) / 2), y = int((c->mTop + c->mBottom) / 2);
        TimedInputTest::Click(x, y, 100, kEvery16Ms);
        Settle();
    }

    // The layers of the screens' translucent panel drawn (gRec) over the whole of a rectangle.
    static int PanelLayersOver(float x0, float y0, float x1, float y1) {
        int layers = 0;
        for (const RecordedQuad& r : gRec.quads) {
            const BitmapQuad& q = r.quad;
            const auto it = gStoodFor.find(q.bitmap);
            if (it != gStoodFor.end() && it->second.rsid == kPanelPicture && q.dstX <= x0 && q.dstY <= y0 &&
                q.dstX + q.dstW >= x1 && q.dstY + q.dstH >= y1)
                ++layers;
        }
        return layers;
    }

    // ---- Getting somewhere ----

    // From the start, the route's buttons pressed in turn (by their own press: the keys and the
    // clicks are what the test looks at once there).
    bool Reach(const Route& r) {
        // Nothing of the walk before: no screen open, no way back, no game mode.
        CMenuManager* menus = Menus();
        menus->CloseAllMenus();
        GUIManager::Instance()->RemoveAllUIs();
        menus->mHistoryCount = 0;
        menus->mCurrentState = menus->mNextState = MENU_TYPE_NONE;
        menus->mKeyCaptureActive = menus->mKeyCaptureTimeout = 0; // an Enter on a binding row waits for a key
        GenericOverlay_Reset();
        GUIManager::Instance()->mQuitRequested = 0;
        ProgramEnd_Reset();
        gGamePaused = 0;
        gGameMode = 0;
        gNumPlayers = 1;
        gOptionsChangedFlag = gGraphicsChangedFlag = gTableOptionsChangedFlag = 0;
        EnterName_Reset();
        Challenge_ResetRunState();
        gTournamentSetup = TournamentSetupSettings{}; // a tournament's kind decides where its Play leads
        if (mRenderer->IsFullscreen()) mRenderer->SetFullscreen(0);
        delete gCurrentTable;
        gCurrentTable = nullptr;
        gCurrentTableId = mTable;
        switch (r.start) {
        case kMainMenu:
            Go(MENU_TYPE_MAIN_MENU);
            break;
        case kTableMenu:
            OpenTableMenu(mTable);
            break;
        case kPause:
        case kNameEntry:
            // A game: Play on the table menu (it starts once the menu's hold on play has run out),
            // then the pause the table asks for, or the end of a game with a high score.
            OpenTableMenu(mTable);
            if (GUIButtonBase* play = Find("TableMenuPlayBtn")) play->ReleaseNow();
            Step(70);
            if (r.start == kPause) {
                gGamePaused = 1;
                Menus()->SetNextState(MENU_TYPE_PAUSE);
            } else {
                TableMenu_InsertHighScore(0, 0, 1234567);
                TableMenu_SetNextState(kMenuEnterInitials);
            }
            break;
        }
        // The GUI manager's state as the program has it there: the menus, or a table loaded.
        GUIManager::Instance()->mCurrentState = GUIManager::Instance()->mNextState = gCurrentTable ? 0 : 1;
        Step(3);
        for (const std::string& name : r.clicks) {
            GUIButtonBase* b = Find(name);
            if (!b) {
                ADD_FAILURE() << r.Text() << ": no " << name << " on menu " << Where();
                return false;
            }
            b->PressNow(); // pressed and let go, as a click does
            b->ReleaseNow();
            Settle();
        }
        return true;
    }
    GUIButtonBase* Find(const std::string& name) {
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        for (GUIButtonBase* b : buttons)
            if (b->mName == name) return b;
        return nullptr;
    }

    // Passes until the menus rest (a button's release flash, a screen's change and its transition,
    // a table menu's hold on play, a list's slide, the console menu's move between its rows), 70
    // at most.
    void Settle() {
        CMenuManager* menus = Menus();
        for (int pass = 0; pass < 70; ++pass) {
            Step();
            if (pass >= 8 && menus->mNextState == menus->mCurrentState && !menus->mTransitionActive &&
                !Moving(menus->mCurrentUI))
                return;
        }
    }
    static bool Moving(GUIControlBase* c) {
        if (!c || !c->mVisible) return false;
        if (auto* console = dynamic_cast<GUIPinbalConsoleMainMenu*>(c); console && console->mMoveState != 0)
            return true;
        if (auto* list = dynamic_cast<GUILeftRightScroll*>(c); list && list->IsMoving()) return true;
        auto* container = dynamic_cast<GUIContainer*>(c);
        for (int i = 0; container && i < container->GetChildCount(); ++i)
            if (Moving(container->GetChild(i))) return true;
        return false;
    }

    // The mouse moved, a few passes, to a corner of the screen where no button is.
    void MoveMouseOffTheButtons() {
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        for (const auto& [x, y] : {std::pair{8, 1072}, {1912, 1072}, {8, 8}, {1912, 8}, {960, 1072}}) {
            bool onOne = false;
            for (GUIButtonBase* b : buttons)
                onOne = onOne || (x >= b->mLeft - 16 && x <= b->mRight + 16 && y >= b->mTop - 16 &&
                                  y <= b->mBottom + 16);
            if (onOne) continue;
            SDL_WarpMouseInWindow(Native(), x - 40, y);
            Step(2);
            SDL_WarpMouseInWindow(Native(), x, y);
            Step(2);
            return;
        }
    }

    // The menu on show, or kQuitCode once the program was asked to end.
    int Where() {
        return GUIManager::Instance()->mQuitRequested || ProgramEnd_Cause() != kEndNone ? kQuitCode
                                                                                        : Current();
    }

    // Whether the focus shows on the control: over several passes (a highlight may pulse), it is drawn
    // unlike every other button of the screen at least once (a control alone on its screen: in its
    // focused state). A controller menu's frame counts where it is drawn: over the control.
    bool ShowsFocus(GUIButtonBase* f) {
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        buttons.erase(std::remove(buttons.begin(), buttons.end(), f), buttons.end());
        if (buttons.empty()) {
            auto* plain = dynamic_cast<GUIButtonGeneric*>(f);
            return f->mState == GUIButtonBase::kHovered || f->mState == GUIButtonBase::kHighlightedState ||
                   (plain && DrawnOver(f).count(GuiPlatform::LoadBitmap(plain->GetHoverRSID())) > 0);
        }
        for (int pass = 0; pass < 8; ++pass) {
            Step();
            if (UnlikeOthers(f, buttons)) return true;
        }
        return false;
    }
    // Whether the control is drawn, in one pass, unlike each of the other buttons.
    static bool UnlikeOthers(GUIButtonBase* f, std::vector<GUIButtonBase*> others) {
        others.insert(others.begin(), f);
        const std::vector<Look> looks = DrawnOverEach(others);
        bool unlike = !looks.front().empty();
        for (size_t i = 1; i < looks.size(); ++i) unlike = unlike && looks[i] != looks.front();
        return unlike;
    }

    // A button's key among the looks the walk saw: its Identity, a grid's tile with its table.
    static std::string LookKey(GUIControlBase* ui, GUIButtonBase* b) {
        return Identity(ui, b) + (IsGridTile(b) ? "@" + std::to_string(b->mIntData) : "");
    }
    // Once the focus moved off the button of that key (by the arrow; 0: the screen opened on it):
    // the look of the button it left, and the looks of the one it stands on now over the passes
    // after it got there.
    void SeeFocusMove(const std::string& leftKey, const GUIControlBase* leftPart, int arrow, FocusLooks* seen) {
        GUIUserInterface* ui = Menus()->mCurrentUI;
        GUIButtonBase* now = FocusOf(ui);
        std::vector<GUIButtonBase*> buttons;
        Buttons(ui, &buttons);
        const std::string nowKey = now ? LookKey(ui, now) : "";
        if (!leftKey.empty() && leftKey != nowKey)
            for (GUIButtonBase* b : buttons)
                if (LookKey(ui, b) == leftKey) {
                    const bool apart = !now || PartOf(ui, now) != leftPart;
                    (apart ? seen->restApart : seen->restBeside)[leftKey].insert(DrawnOver(b));
                    break;
                }
        if (!now || nowKey == leftKey) return;
        const std::string how = arrow ? std::string(", reached by ") + SDL_GetScancodeName(SDL_Scancode(arrow)) +
                                            " from " + leftKey
                                      : ", as the screen opened";
        FocusLooks::Visit visit{nowKey, Label(now) + how, {}, false};
        buttons.erase(std::remove(buttons.begin(), buttons.end(), now), buttons.end());
        for (int pass = 0; pass < 8; ++pass) {
            if (pass > 0) Step();
            std::vector<GUIButtonBase*> all = buttons;
            all.insert(all.begin(), now);
            const std::vector<Look> looks = DrawnOverEach(all);
            visit.looks.push_back(looks.front());
            bool unlike = !looks.front().empty();
            for (size_t i = 1; i < looks.size(); ++i) unlike = unlike && looks[i] != looks.front();
            visit.unlikeOthers = visit.unlikeOthers || unlike || buttons.empty();
        }
        seen->visits.push_back(std::move(visit));
    }

    // The keys' focus on the screen on show, by Identity ("" without one).
    std::string FocusId() {
        GUIUserInterface* ui = Menus()->mCurrentUI;
        return Identity(ui, FocusOf(ui));
    }
    // The table of the grid's tile the focus stands on ("" when it stands on no tile).
    std::string FocusIdOfTile() {
        GUIButtonBase* f = FocusOf(Menus()->mCurrentUI);
        return IsGridTile(f) ? std::to_string(f->mIntData) : "";
    }

    // The keys' focus walked with the arrows from where it stands until each arrow was pressed on
    // every button it reached (the nearest such button first); false when an arrow left the
    // screen or the walk took too many steps. What the focus looked like on its way, in seen.
    bool MapFocus(int screen, FocusMap* map, FocusLooks* seen) {
        SeeFocusMove("", nullptr, 0, seen);
        std::string at = FocusId();
        auto note = [&] {
            if (at.empty() || map->moves.count(at)) return;
            map->moves[at];
            map->reached.push_back(at);
            map->labels[at] = Label(FocusOf(Menus()->mCurrentUI));
        };
        note();
        for (int steps = 0; !at.empty() && steps < 600;) {
            // The nearest button an arrow was not pressed on yet, over the moves known (the sure
            // ones first; an unsure one leads somewhere, from where the walk plans again).
            std::map<std::string, std::pair<std::string, int>> came;
            std::string target;
            int arrow = 0;
            for (const bool sureOnly : {true, false}) {
                came = {{at, {"", 0}}};
                std::vector<std::string> queue{at};
                for (size_t i = 0; i < queue.size() && target.empty(); ++i) {
                    const std::map<int, std::string>& moves = map->moves[queue[i]];
                    for (const int a : kArrows)
                        if (!moves.count(a)) {
                            target = queue[i], arrow = a;
                            break;
                        }
                    for (const auto& [a, next] : moves)
                        if (!next.empty() && !came.count(next) && (!sureOnly || map->Sure(queue[i], a))) {
                            came[next] = {queue[i], a};
                            queue.push_back(next);
                        }
                }
                if (!target.empty()) break;
            }
            if (target.empty()) return true;
            std::vector<int> path;
            for (std::string n = target; !came[n].first.empty(); n = came[n].first)
                path.insert(path.begin(), came[n].second);
            path.push_back(arrow);
            std::string from = at;
            for (const int a : path) {
                // From a grid's tile, the arrow is pressed until the focus leaves the tiles (or
                // stands still at the grid's edge).
                const bool tile = from.size() > 5 && from.compare(from.size() - 5, 5, "#grid") == 0;
                int pressed = 0;
                std::string to = from;
                for (std::string before; pressed == 0 || (tile && to == from && before != FocusIdOfTile());) {
                    before = FocusIdOfTile();
                    GUIUserInterface* ui = Menus()->mCurrentUI;
                    GUIButtonBase* left = FocusOf(ui);
                    const std::string leftKey = left ? LookKey(ui, left) : "";
                    const GUIControlBase* leftPart = PartOf(ui, left);
                    Key(a);
                    if (Where() == screen) SeeFocusMove(leftKey, leftPart, a, seen);
                    ++pressed, ++steps;
                    if (Where() != screen) return false;
                    to = FocusId();
                    if (pressed >= 40) break;
                }
                // The move is learnt (the same arrow on the same button goes the same way).
                if (!map->moves[from].count(a)) {
                    map->moves[from][a] = to;
                    map->presses[from][a] = pressed;
                }
                at = to;
                note();
                if (to != map->moves[from][a]) { // the screen went otherwise: plan again
                    map->unsure.insert({from, a});
                    break;
                }
                from = to;
            }
        }
        return at.empty();
    }

    // A screen whose text field takes the keys: it opens with its first field typed into and the
    // menus' keys held; Tab goes to the next field and back; Enter goes on from the first field,
    // and from the last one logs in, which with nothing typed says what is missing over the screen;
    // its Continue leads back to the main menu, whose keys are the menus' again.
    void ExpectTheFieldsKeyPath(const Route& route) {
        ASSERT_TRUE(Reach(route));
        Step(30);
        GUITextField* email = dynamic_cast<GUITextField*>(GUIManager::Instance()->FindControlByName("EmailTextBox"));
        GUITextField* password =
            dynamic_cast<GUITextField*>(GUIManager::Instance()->FindControlByName("PasswordTextBox"));
        ASSERT_TRUE(email && password) << "the screen has no e-mail and password fields";
        EXPECT_EQ(FocusedTextField, email) << "the screen does not open typing into its first field";
        EXPECT_EQ(gInputMode, 3) << "the menus take keys while the field is typed into";
        Key(SDL_SCANCODE_TAB);
        EXPECT_EQ(FocusedTextField, password) << "Tab did not go on to the password field";
        Key(SDL_SCANCODE_TAB);
        EXPECT_EQ(FocusedTextField, email) << "Tab did not go back to the e-mail field";
        Key(SDL_SCANCODE_RETURN);
        EXPECT_EQ(FocusedTextField, password) << "Enter did not go on from the e-mail field";
        Key(SDL_SCANCODE_RETURN);
        Step(30);
        EXPECT_EQ(Where(), MENU_TYPE_GENERIC_OVERLAY) << "Enter in the last field did not log in";
        Key(SDL_SCANCODE_RETURN);
        Step(30);
        EXPECT_NE(Where(), MENU_TYPE_GENERIC_OVERLAY) << "the message's Continue took no Enter";
        EXPECT_EQ(Where(), MENU_TYPE_MAIN_MENU) << "the message's Continue did not lead back to the main menu";
        EXPECT_NE(gInputMode, 3) << "back from the screen, the menus take no key";
    }

    // F10 opens the test mode over the screen on show, which stays under it as it is and takes no
    // key while it is open; F10 again opens nothing more; Backspace closes the test mode alone.
    void ExpectTestModeIsALayer(int screen) {
        GUIManager* gui = GUIManager::Instance();
        GUIUserInterface* under = Menus()->mCurrentUI;
        const std::string focused = FocusId();
        Key(SDL_SCANCODE_F10);
        EXPECT_TRUE(gui->mTestModeOverlay && gui->GetTopUI() == gui->mTestModeOverlay)
            << "F10 opened no test mode";
        auto onStack = [gui](GUIUserInterface* ui) {
            return ui && std::find(gui->mUIStack, gui->mUIStack + gui->mUICount, ui) !=
                             gui->mUIStack + gui->mUICount;
        };
        EXPECT_TRUE(onStack(under) && under->mVisible && Menus()->mCurrentUI == under)
            << "the screen does not show under the test mode";
        Key(SDL_SCANCODE_F10);
        Key(SDL_SCANCODE_DOWN);
        EXPECT_EQ(FocusId(), focused) << "a key of the test mode moved the screen's focus";
        Key(SDL_SCANCODE_BACKSPACE);
        EXPECT_EQ(gui->mTestModeOverlay, nullptr) << "Backspace did not close the test mode";
        EXPECT_EQ(Where(), screen) << "F10, F10, Down, Backspace left the screen";
        EXPECT_TRUE(onStack(under) && Menus()->mCurrentUI == under) << "the screen was made anew";
        EXPECT_EQ(FocusId(), focused) << "the focus moved under the test mode";
    }

    // The looks of a control over several passes (a highlight may pulse).
    std::set<std::multiset<const void*>> LooksOf(const GUIControlBase* c) {
        std::set<std::multiset<const void*>> looks;
        for (int pass = 0; pass < 8; ++pass) {
            Step();
            looks.insert(DrawnOver(c));
        }
        return looks;
    }
    // Whether the focused control is drawn unlike itself once an arrow took the focus to another
    // button (a control drawn unlike the others for another reason, as the window chosen of a row
    // of tabs, can still hide its focus); true when no arrow moves the focus. The arrows leave the
    // focus elsewhere.
    bool ShowsFocusOnItself(GUIButtonBase* f) {
        const std::set<std::multiset<const void*>> focused = LooksOf(f);
        for (const int arrow : kArrows) {
            Key(arrow);
            GUIButtonBase* now = FocusOf(Menus()->mCurrentUI);
            if (!now || now == f) continue;
            const std::set<std::multiset<const void*>> rest = LooksOf(f);
            for (const auto& look : focused)
                if (!look.empty() && !rest.count(look)) return true;
            return false;
        }
        return true;
    }

    // The screen on show draws every picture it shows and, with a focus, shows it (the arrows may
    // move the focus).
    void ExpectShowsItself(const std::string& when) {
        for (const RSID rsid : GonePicturesDrawn())
            ADD_FAILURE() << when << ": a control draws picture " << rsid
                          << ", which is no longer loaded as it took it";
        if (GUIButtonBase* focus = FocusOf(Menus()->mCurrentUI)) {
            EXPECT_TRUE(ShowsFocus(focus)) << when << ": the focus on " << Label(focus) << " does not show";
            EXPECT_TRUE(ShowsFocusOnItself(focus))
                << when << ": " << Label(focus) << " looks the same with the focus and without it";
        }
        ExpectLabelsOnTheirButtons(when);
    }

    // The row of a slider: the button that carries it; null for one that stands alone (a list's
    // scroll bar, for the pointer).
    static GUIButtonBase* RowOfSlider(const GUISlider* slider) {
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        for (GUIButtonBase* b : buttons)
            if (b->mSlider == slider) return b;
        return nullptr;
    }
    // The row of a check box: the nearest button the keys reach drawn in line before it (to its
    // left); null when there is none.
    static GUIButtonBase* RowOfBox(const GUIControlBase* box, const FocusMap& keys) {
        GUIUserInterface* ui = Menus()->mCurrentUI;
        std::vector<GUIButtonBase*> buttons;
        Buttons(ui, &buttons);
        GUIButtonBase* row = nullptr;
        for (GUIButtonBase* b : buttons) {
            if (!keys.moves.count(Identity(ui, b)) || b->mRight > box->mLeft + 1 ||
                !(b->mTop < box->mBottom) || !(box->mTop < b->mBottom))
                continue;
            if (!row || b->mRight > row->mRight) row = b;
        }
        return row;
    }

    // A slider steps by the arrows along it, one step a press, while the keys' focus stands on its
    // row, and the focus stays there; the arrows on any other button step no slider.
    void ExpectSlidersStepForTheirRowsOnly(int screen, const Route& route, const FocusMap& keys) {
        ASSERT_TRUE(Reach(route));
        std::vector<GUISlider*> sliders;
        Sliders(Menus()->mCurrentUI, &sliders);
        if (sliders.empty()) return;
        std::map<std::string, std::string> rowOf; // by slider: its row's Identity
        std::map<std::string, bool> horizontal;
        for (GUISlider* slider : sliders) {
            horizontal[slider->mName] = slider->mHorizontal != 0;
            if (GUIButtonBase* row = RowOfSlider(slider))
                rowOf[slider->mName] = Identity(Menus()->mCurrentUI, row);
        }
        auto values = [] {
            std::vector<GUISlider*> now;
            Sliders(Menus()->mCurrentUI, &now);
            std::map<std::string, float> v;
            for (GUISlider* slider : now) v[slider->mName] = slider->mValue;
            return v;
        };
        for (const std::string& id : keys.reached) {
            std::string own;
            for (const auto& [name, row] : rowOf)
                if (row == id) own = name;
            for (const int arrow : kArrows) {
                const bool across = arrow == SDL_SCANCODE_LEFT || arrow == SDL_SCANCODE_RIGHT;
                bool along = false;
                for (const auto& [name, h] : horizontal) along = along || h == across;
                if (!along) continue;
                ASSERT_TRUE(Reach(route));
                for (const int a : keys.PathTo(id)) Key(a);
                if (FocusId() != id) continue;
                const std::map<std::string, float> before = values();
                Key(arrow);
                ASSERT_EQ(Where(), screen);
                const std::map<std::string, float> after = values();
                const char* key = SDL_GetScancodeName(SDL_Scancode(arrow));
                for (const auto& [name, value] : after) {
                    const auto was = before.find(name);
                    if (was == before.end()) continue;
                    if (name != own || horizontal[name] != across) {
                        EXPECT_EQ(value, was->second)
                            << key << " on " << keys.labels.at(id) << " moved " << name;
                        continue;
                    }
                    const bool up = arrow == SDL_SCANCODE_RIGHT || arrow == SDL_SCANCODE_DOWN;
                    const float step = std::clamp(was->second + (up ? kSliderStep : -kSliderStep), 0.0f, 100.0f);
                    EXPECT_EQ(value, step) << key << " on " << keys.labels.at(id) << " moved its row's slider "
                                           << name << " from " << was->second << " to " << value;
                    EXPECT_EQ(FocusId(), id) << key << " along " << name << " took the focus off its row";
                }
            }
        }
    }

    // A check box shows the value of its row: where the row's label reads On or Off, ticked for On;
    // Enter on the row changes the box (back on the screen from a notice it opens, the box agrees
    // with the label again), and a label that reads On or Off reads the other. A second Enter puts
    // the option back.
    void ExpectCheckBoxesAndLabelsShowTheirValues(int screen, const Route& route, const FocusMap& keys) {
        ASSERT_TRUE(Reach(route));
        std::vector<GUIControlBase*> boxes;
        CheckBoxes(Menus()->mCurrentUI, &boxes);
        std::map<std::string, std::string> boxOf; // by row: the box's name
        for (GUIControlBase* box : boxes)
            if (GUIButtonBase* row = RowOfBox(box, keys))
                boxOf[Identity(Menus()->mCurrentUI, row)] = box->mName;
        auto find = [](const std::string& id) -> GUIButtonBase* {
            GUIUserInterface* ui = Menus()->mCurrentUI;
            std::vector<GUIButtonBase*> buttons;
            Buttons(ui, &buttons);
            for (GUIButtonBase* b : buttons)
                if (Identity(ui, b) == id) return b;
            return nullptr;
        };
        auto ticked = [](const std::string& name) {
            GUIControlBase* box = Menus()->mCurrentUI->FindControl(kGUIGraphic, name.c_str());
            return box && box->GetRSID() == kCheckImageOn;
        };
        auto agree = [&](const std::string& when) {
            for (const auto& [id, name] : boxOf) {
                GUIButtonBase* row = find(id);
                const std::string value = row ? ValueRead(row) : "";
                if (!value.empty())
                    EXPECT_EQ(ticked(name), value == "On")
                        << when << ": \"" << Label(row) << "\" beside "
                        << (ticked(name) ? "a ticked" : "an empty") << " box " << name;
            }
        };
        agree("on opening");
        for (const std::string& id : keys.reached) {
            const bool hasBox = boxOf.count(id) > 0;
            if (!hasBox && ValueRead(find(id)).empty()) continue;
            std::vector<int> path = keys.PathTo(id);
            ASSERT_TRUE(Reach(route));
            for (const int a : path) Key(a);
            GUIButtonBase* row = find(id);
            if (FocusId() != id || !row) continue;
            const std::string label = Label(row), value = ValueRead(row);
            const bool wasTicked = hasBox && ticked(boxOf[id]);
            auto press = [&] {
                Key(SDL_SCANCODE_RETURN);
                const bool away = Where() != screen;
                if (away) Key(SDL_SCANCODE_BACKSPACE);
                return away;
            };
            const bool away = press();
            if (Where() != screen) continue;
            row = find(id);
            if (!row) continue;
            if (hasBox && !away)
                EXPECT_NE(ticked(boxOf[id]), wasTicked)
                    << "Enter on \"" << label << "\" left its box as it was";
            if (!value.empty())
                EXPECT_NE(ValueRead(row), value)
                    << "after Enter on \"" << label << "\" the label reads \"" << Label(row) << "\"";
            agree("after Enter on \"" + label + "\"");
            if (FocusId() == id) press(); // the option back as it was
        }
    }

    // The screen is drawn as a finished screen: whatever is drawn as a button is a button the keys
    // reach; a column of a menu's buttons (one left edge) shows no hole where a button between two
    // shown ones is hidden; a button's own texts stand on its picture without a panel of their own.
    void ExpectDrawnAsFinished(const Route& route, const FocusMap& keys) {
        ASSERT_TRUE(Reach(route));
        Step(4);
        GUIUserInterface* ui = Menus()->mCurrentUI;
        std::vector<GUIButtonBase*> shown;
        ShownButtons(ui, &shown);
        constexpr uint16_t kArrowKeys = BUTTON_LEFT | BUTTON_RIGHT | BUTTON_UP | BUTTON_DOWN;
        for (GUIButtonBase* b : shown) {
            auto* g = dynamic_cast<GUIButtonGeneric*>(b);
            if (!g || !IsButtonPicture(g->GetRSID()) || g->mAlpha < 1.0f || IsGridTile(b)) continue;
            if (!b->mActive)
                ADD_FAILURE() << "\"" << Label(b)
                              << "\" is drawn as a button at full strength, but no key reaches it";
            else if (!keys.moves.count(Identity(ui, b)) &&
                     !(uint16_t(b->mControllerButtons) & (kMenuKeys | kArrowKeys)))
                ADD_FAILURE() << "\"" << Label(b) << "\" is drawn as a button, but no key reaches it";
        }
        std::function<void(GUIControlBase*)> columns = [&](GUIControlBase* c) {
            auto* container = dynamic_cast<GUIContainer*>(c);
            if (!c || !c->mVisible || !container) return;
            if (c->mType == kGUIControllerInterface) {
                std::map<long, std::vector<GUIControlBase*>> byColumn; // by left edge
                for (int i = 0; i < container->GetChildCount(); ++i) {
                    GUIControlBase* b = container->GetChild(i);
                    if (b->mType == kGUIButton) byColumn[std::lround(b->mLeft)].push_back(b);
                }
                for (auto& [at, column] : byColumn) {
                    std::sort(column.begin(), column.end(),
                              [](GUIControlBase* a, GUIControlBase* b) { return a->mTop < b->mTop; });
                    for (size_t i = 1; i + 1 < column.size(); ++i) {
                        if (column[i]->mVisible) continue;
                        bool above = false, below = false, filled = false;
                        for (size_t j = 0; j < column.size(); ++j) {
                            const GUIControlBase* o = column[j];
                            if (!o->mVisible) continue;
                            above = above || o->mBottom <= column[i]->mTop;
                            below = below || o->mTop >= column[i]->mBottom;
                            filled = filled || (o->mTop < column[i]->mBottom && column[i]->mTop < o->mBottom);
                        }
                        if (above && below && !filled)
                            ADD_FAILURE() << "a hole in the column of " << c->mName << " where "
                                          << column[i]->mName << " is hidden";
                    }
                }
            }
            for (int i = 0; i < container->GetChildCount(); ++i) columns(container->GetChild(i));
        };
        columns(ui);
        gRec.quads.clear();
        GUIManager::Instance()->Render();
        for (GUIButtonBase* b : shown) {
            auto* g = dynamic_cast<GUIButtonGeneric*>(b);
            if (!g || !IsButtonPicture(g->GetRSID())) continue;
            for (const RecordedQuad& r : gRec.quads) {
                const BitmapQuad& q = r.quad;
                if (!q.bitmap && q.dstW > 0 && q.dstX >= b->mLeft && q.dstY >= b->mTop &&
                    q.dstX + q.dstW <= b->mRight && q.dstY + q.dstH <= b->mBottom) {
                    ADD_FAILURE() << "a panel is drawn inside \"" << Label(b)
                                  << "\": its text stands in a box";
                    break;
                }
            }
        }
    }
    // Every button's label stands on its button: one that moved (a menu's arrows sliding to the
    // row with the focus) takes its label along, or has none.
    void ExpectLabelsOnTheirButtons(const std::string& when) {
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        for (GUIButtonBase* b : buttons) {
            GUITextLabel* l = b->mLabel;
            const char* text = l ? l->GetText() : nullptr;
            if (!l || !l->mVisible || !text || !*text) continue;
            EXPECT_TRUE(l->mLeft < b->mRight && b->mLeft < l->mRight && l->mTop < b->mBottom && b->mTop < l->mBottom)
                << when << ": the label \"" << text << "\" of " << b->mName << " lies off its button";
        }
    }

    LumenorRenderer* mRenderer = nullptr;
    static inline int sQuits = 0;
    int mTable = kTable; // the table the walks play
    static inline HostWindow* sWindow = nullptr;
};

// The screens a player reaches from the starts by clicking every button, each with the route to it,
// and the screen each button of each leads to (kQuitCode: the end of the program).
struct ScreenMap {
    std::map<int, Route> routes;
    std::vector<int> order;
    std::map<int, std::vector<std::pair<std::string, int>>> clicks; // by screen: label and where it led
};

// Where a label the README names leads from its screen.
struct LabelRule {
    int screen;
    const char* label;
    int leadsTo;
};
const LabelRule kReadmeLabels[] = {
    {MENU_TYPE_MAIN_MENU, "Play a Table", MENU_TYPE_TABLE_SELECT},
    {MENU_TYPE_MAIN_MENU, "Options", MENU_TYPE_OPTIONS},
    {MENU_TYPE_MAIN_MENU, "Challenges", MENU_TYPE_CHALLENGE_LOAD},
    {MENU_TYPE_MAIN_MENU, "Exit", MENU_TYPE_GENERIC_OVERLAY}, // it asks first
    {MENU_TYPE_GENERIC_OVERLAY, "Yes", kQuitCode},            // the question of Exit
    {MENU_TYPE_GENERIC_OVERLAY, "No", MENU_TYPE_MAIN_MENU},
    {MENU_TYPE_TABLE_MENU, "High Scores", MENU_TYPE_HIGH_SCORES},
    {MENU_TYPE_TABLE_MENU, "Instructions", MENU_TYPE_INSTRUCTION_CHAPTERS},
    {MENU_TYPE_TABLE_MENU, "Goals", MENU_TYPE_TABLE_GOALS},
    {MENU_TYPE_TABLE_MENU, "More", MENU_TYPE_TABLE_SUB_MENU},
    {MENU_TYPE_TABLE_SUB_MENU, "Options", MENU_TYPE_HELP_AND_OPTIONS},
    {MENU_TYPE_INSTRUCTION_CHAPTERS, "Play All", MENU_TYPE_INSTRUCTIONS},
    {MENU_TYPE_TABLE_OVERLAY, "Play", MENU_TYPE_TABLE_MENU},
};
// The screens whose way back leads elsewhere than to the screen before, as the README has them:
// the tournaments' screens lead back to the main menu; the name entry's back key skips the entry;
// the pause menu's back key resumes the game; the table menu's leaves the table for the table
// select or the main menu, as Leave Table does; the high scores after a game go on to the table's
// menu, as their Continue does.
bool BackLeadsElsewhere(int screen, int to) {
    return ((screen == MENU_TYPE_HOST_TOURNAMENT || screen == MENU_TYPE_TOURNAMENT_TABLES) &&
            (to == MENU_TYPE_MAIN_MENU || to == MENU_TYPE_TOURNAMENT_TABLE_SELECT)) ||
           (screen == MENU_TYPE_TABLE_MENU && (to == MENU_TYPE_MAIN_MENU || to == MENU_TYPE_TABLE_SELECT)) ||
           (screen == MENU_TYPE_HIGH_SCORES && to == MENU_TYPE_TABLE_MENU) ||
           (screen == MENU_TYPE_ENTER_NAME && to == MENU_TYPE_HIGH_SCORES) ||
           (screen == MENU_TYPE_PAUSE && to == MENU_TYPE_PLAY_TABLE);
}

// The screens whose text field takes the keys on opening, as the e-mail login's does: typed
// keys, Backspace, Tab and Enter go to the field (the menus read no key while it has them), Tab
// goes from field to field and Enter on, from the last field to the login. The arrows' and
// Backspace's rules of the menus are not theirs; their own way by the keys is walked instead.
bool FieldsTakeTheKeys(int screen) {
    return screen == MENU_TYPE_EMAIL_LOGIN;
}

// The pad button of an arrow key.
uint16_t ArrowBit(int scancode) {
    return scancode == SDL_SCANCODE_UP     ? BUTTON_UP
           : scancode == SDL_SCANCODE_DOWN ? BUTTON_DOWN
           : scancode == SDL_SCANCODE_LEFT ? BUTTON_LEFT
                                           : BUTTON_RIGHT;
}
TEST_F(EveryScreenTest, EveryScreenDoesWhatItsKeysAndLabelsSay) {
    ScreenMap map;
    for (From s : {kMainMenu, kTableMenu, kPause, kNameEntry}) {
        const Route r{s, {}};
        ASSERT_TRUE(Reach(r));
        const int at = Where();
        if (map.routes.count(at)) continue;
        map.routes[at] = r;
        map.order.push_back(at);
    }
    // Every button of every screen found, pressed as a click presses it; every screen it opens
    // is walked the same way.
    for (size_t q = 0; q < map.order.size(); ++q) {
        const int screen = map.order[q];
        const Route from = map.routes[screen];
        ASSERT_TRUE(Reach(from)) << from.Text();
        std::vector<GUIButtonBase*> buttons;
        Buttons(Menus()->mCurrentUI, &buttons);
        std::vector<std::string> names;
        for (GUIButtonBase* b : buttons)
            if (std::find(names.begin(), names.end(), b->mName) == names.end()) names.push_back(b->mName);
        for (const std::string& name : names) {
            if (!Reach(from)) break;
            GUIButtonBase* b = Find(name);
            if (!b) continue;
            const std::string label = Label(b);
            b->PressNow(); // pressed and let go, as a click does
            b->ReleaseNow();
            Settle();
            const int to = Where();
            map.clicks[screen].push_back({label, to});
            if (to == kQuitCode || map.routes.count(to)) continue;
            Route next = from;
            next.clicks.push_back(name);
            map.routes[to] = next;
            map.order.push_back(to);
        }
    }
    for (const LabelRule& rule : kReadmeLabels) {
        bool found = false;
        for (const auto& [label, to] : map.clicks[rule.screen])
            if (label == rule.label) {
                found = true;
                EXPECT_EQ(to, rule.leadsTo) << "\"" << rule.label << "\" on menu " << rule.screen;
            }
        EXPECT_TRUE(found) << "no \"" << rule.label << "\" on menu " << rule.screen;
    }

    // Each screen, and every key on it.
    for (const int screen : map.order) {
        const Route& route = map.routes[screen];
        SCOPED_TRACE(std::to_string(screen) + ": " + route.Text());
        ASSERT_TRUE(Reach(route));
        Step(30);
        if (FieldsTakeTheKeys(screen)) {
            ExpectTheFieldsKeyPath(route);
            continue;
        }
        if (Where() == screen) ExpectTestModeIsALayer(screen);
        if (screen == MENU_TYPE_PLAY_TABLE) {
            // Play by the keys: Alt+Enter there and back, under the resting pointer, leaves the keys'
            // heads-up display as it was (the table's pictures over it, the score reels and the
            // plunger's gauge, show).
            ASSERT_TRUE(Reach(route));
            Host_MoveWindowClient(mWindow, 40, 30, 1280, 720);
            Step(4);
            Tap(SDL_SCANCODE_DOWN);
            ASSERT_EQ(gHudOverlayFlag, 1) << "keys' play shows no table pictures over its display";
            for (const int alt : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}) {
                Tap(SDL_SCANCODE_RETURN, {alt});
                EXPECT_EQ(gHudOverlayFlag, 1)
                    << "after Alt+Enter the table's pictures over the display are gone";
            }
            Host_MoveWindowClient(mWindow, 0, 0, 1920, 1080);
            continue; // play: its other keys are the table's
        }
        // The screen a player came from.
        int before = screen;
        if (!route.clicks.empty()) {
            Route back = route;
            back.clicks.pop_back();
            ASSERT_TRUE(Reach(back));
            before = Where();
        }
        for (const auto& [label, to] : map.clicks[screen])
            if (label == "Back" || label == "No" || label == "No, go back" || label == "Cancel") {
                EXPECT_TRUE(to == before || BackLeadsElsewhere(screen, to))
                    << "\"" << label << "\" led to menu " << to << ", not back to menu " << before;
            }

        ASSERT_TRUE(Reach(route));
        Step(30);
        if (Where() != screen) continue; // a screen on the way that goes on by itself (a table's history)
        // Finished: no screen of a menu that is not built yet; a table's legal notice says it.
        EXPECT_EQ(GUIManager::Instance()->FindControlByName("PendingScreen"), nullptr)
            << "an unfinished screen";
        if (screen == MENU_TYPE_LEGAL_NOTICE) {
            GUIControlBase* text = GUIManager::Instance()->FindControlByName("MainText");
            EXPECT_EQ(std::string(text && text->GetText() ? text->GetText() : ""), GetTableLegalText(kTable))
                << "the legal notice does not show the table's legal text";
        }
        GUIButtonBase* focus = FocusOf(Menus()->mCurrentUI);
        const std::string focusName = focus ? focus->mName : "";
        ExpectShowsItself("on opening");
        // A question answered yes or no opens on no.
        {
            std::vector<GUIButtonBase*> buttons;
            Buttons(Menus()->mCurrentUI, &buttons);
            bool yes = false, no = false;
            for (GUIButtonBase* b : buttons) yes = yes || Answers(b, "Yes"), no = no || Answers(b, "No");
            if (yes && no)
                EXPECT_TRUE(focus && Answers(focus, "No"))
                    << "the question opens on " << (focus ? Label(focus) : "nothing") << ", not on its No";
            // And its question stands centred over its answers.
            std::function<void(GUIControlBase*)> questions = [&](GUIControlBase* c) {
                if (!c || !c->mVisible || (c->mParent && c->mParent->mType == kGUIButton)) return;
                const std::string text = c->mType == kGUITextLabel && c->GetText() ? c->GetText() : "";
                if (yes && no && !text.empty() && text.back() == '?') {
                    GUIButtonBase* answer = nullptr;
                    for (GUIButtonBase* b : buttons)
                        if (Answers(b, "Yes")) answer = b;
                    const float middle = (c->mLeft + c->mRight) / 2;
                    const float answers = (answer->mLeft + answer->mRight) / 2;
                    EXPECT_TRUE(c->mAlignX == 0 && std::abs(middle - answers) < 2)
                        << "the question \"" << text << "\" stands "
                        << (c->mAlignX == 0 ? "centred" : "aligned") << " on " << middle << ", its answers on "
                        << answers;
                }
                auto* container = dynamic_cast<GUIContainer*>(c);
                for (int i = 0; container && i < container->GetChildCount(); ++i)
                    questions(container->GetChild(i));
            };
            GUIControlBase* whole = Menus()->mCurrentUI; // the screen the answers stand on
            while (whole && whole->mParent) whole = whole->mParent;
            questions(whole);
        }
        auto focusNow = [] {
            GUIButtonBase* f = FocusOf(Menus()->mCurrentUI);
            return std::string(f ? f->mName : "");
        };

        // Every button that does something is reached by keys: the focus shows on the screen, and
        // the arrows take it to the button, or an arrow of its own presses it (a list's turn).
        FocusMap keys;
        FocusLooks looks;
        ASSERT_TRUE(Reach(route));
        EXPECT_TRUE(MapFocus(screen, &keys, &looks)) << "the arrows left the screen, or took too long to walk it";
        // Wherever the arrows take the focus, it shows: the button it stands on is drawn otherwise
        // than at rest (a focus frame drawn off the button, or a button without a look for the
        // focus, shows none).
        for (const std::string& unshown : looks.Unshown())
            ADD_FAILURE() << "the focus on " << unshown << " does not show: the button is drawn as at rest";
        ASSERT_TRUE(Reach(route));
        {
            std::vector<GUIButtonBase*> buttons;
            Buttons(Menus()->mCurrentUI, &buttons);
            std::erase_if(buttons, [](GUIButtonBase* b) { return !Acts(b); });
            EXPECT_TRUE(buttons.empty() || !keys.reached.empty()) << "the screen shows no focus of the keys";
            constexpr uint16_t kArrowKeys = BUTTON_LEFT | BUTTON_RIGHT | BUTTON_UP | BUTTON_DOWN;
            for (GUIButtonBase* b : buttons)
                if (!keys.moves.count(Identity(Menus()->mCurrentUI, b)) &&
                    !(uint16_t(b->mControllerButtons) & kArrowKeys))
                    ADD_FAILURE() << "no key reaches " << Label(b) << " (" << Identity(Menus()->mCurrentUI, b)
                                  << ")";
        }
        // The arrows follow the drawn layout: where buttons are drawn on the arrow's side in line
        // with the focus (across the arrow, their extents overlap), the arrow takes the focus to the
        // nearest of them. (An arrow that is a button's own key presses that button instead.)
        {
            GUIUserInterface* ui = Menus()->mCurrentUI;
            std::vector<GUIButtonBase*> buttons;
            Buttons(ui, &buttons);
            const std::vector<GUIButtonBase*> places = buttons; // with a grid's tiles
            // (The places the focus stops at count, whether they do something or not.)
            std::erase_if(buttons, [&](GUIButtonBase* b) {
                return IsGridTile(b) || !(Acts(b) || keys.moves.count(Identity(ui, b)));
            });
            uint16_t ownKeys = 0;
            for (GUIButtonBase* b : buttons) ownKeys |= uint16_t(b->mControllerButtons);
            for (GUIButtonBase* f : buttons) {
                const std::string from = Identity(ui, f);
                const auto moved = keys.moves.find(from);
                if (moved == keys.moves.end()) continue;
                for (const auto& [arrow, to] : moved->second) {
                    if (!keys.Sure(from, arrow) || keys.presses[from][arrow] != 1) continue;
                    if (ownKeys & ArrowBit(arrow)) continue;
                    const bool vertical = arrow == SDL_SCANCODE_UP || arrow == SDL_SCANCODE_DOWN;
                    const float side = arrow == SDL_SCANCODE_UP || arrow == SDL_SCANCODE_LEFT ? -1.0f : 1.0f;
                    auto along = [&](const GUIControlBase* c) {
                        return vertical ? (c->mTop + c->mBottom) * 0.5f : (c->mLeft + c->mRight) * 0.5f;
                    };
                    auto inLine = [&](const GUIControlBase* c) {
                        return vertical ? c->mLeft < f->mRight && f->mLeft < c->mRight
                                        : c->mTop < f->mBottom && f->mTop < c->mBottom;
                    };
                    float nearest = 0.0f;
                    std::vector<std::string> next;
                    for (GUIButtonBase* b : buttons) {
                        const float offset = (along(b) - along(f)) * side;
                        if (b == f || !inLine(b) || offset < 1.0f) continue;
                        if (next.empty() || offset < nearest - 0.5f) {
                            nearest = offset;
                            next = {Identity(ui, b)};
                        } else if (offset < nearest + 0.5f) {
                            next.push_back(Identity(ui, b));
                        }
                    }
                    if (!next.empty() && std::find(next.begin(), next.end(), to) == next.end())
                        ADD_FAILURE() << SDL_GetScancodeName(SDL_Scancode(arrow)) << " on " << Label(f)
                                      << " took the focus to "
                                      << (to.empty() ? std::string("no button") : keys.labels[to])
                                      << ", not to the button drawn next that way (" << next.front() << ")";
                    // Where no button is drawn in line that way, but one is drawn further that way
                    // in a column that runs nowhere beside the focus (the buttons linked to it where
                    // one is drawn over or under another's middle: none level with the focus), such
                    // as a Back below the columns, the arrow takes the focus on to a button drawn
                    // that way: the arrows reach it, not Left alone.
                    if (!next.empty() || !vertical) continue;
                    auto columnOf = [&](GUIButtonBase* start) {
                        auto within = [](const GUIControlBase* c, const GUIControlBase* span) {
                            const float middle = (c->mLeft + c->mRight) * 0.5f;
                            return span->mLeft < middle && middle < span->mRight;
                        };
                        std::set<GUIButtonBase*> column{start};
                        for (bool grown = true; grown;) {
                            grown = false;
                            for (GUIButtonBase* a : buttons)
                                for (GUIButtonBase* b : column)
                                    if (!column.count(a) && a->mLeft < b->mRight && b->mLeft < a->mRight &&
                                        (within(a, b) || within(b, a))) {
                                        column.insert(a);
                                        grown = true;
                                        break;
                                    }
                        }
                        return column;
                    };
                    std::string apart;
                    for (GUIButtonBase* b : buttons) {
                        // (A place the focus stands on: not a button only its own key presses.)
                        if ((along(b) - along(f)) * side < 1.0f || !keys.moves.count(Identity(ui, b))) continue;
                        bool beside = false;
                        for (GUIButtonBase* o : columnOf(b))
                            beside = beside || (o->mTop < f->mBottom && f->mTop < o->mBottom);
                        if (!beside) apart = Identity(ui, b);
                    }
                    // (A grid's tiles are one place: the arrow went on to the grid drawn that way.)
                    bool further = false;
                    for (GUIButtonBase* b : places)
                        further = further || (Identity(ui, b) == to && (along(b) - along(f)) * side >= 1.0f);
                    if (!apart.empty() && !further)
                        ADD_FAILURE() << SDL_GetScancodeName(SDL_Scancode(arrow)) << " on " << Label(f)
                                      << ", the end of its column, took the focus to "
                                      << (to.empty() ? std::string("no button") : keys.labels[to])
                                      << ", not on to a button drawn further that way (" << apart << ")";
                    // Past the last button drawn that way, the arrow wraps round to the first, where
                    // the other arrow's steps end, pressed on and on; or stays where the menu does
                    // not wrap. The same on every screen.
                    auto* menu = f->mParent && f->mParent->mType == kGUIControllerInterface
                                     ? static_cast<GUIControllerInterface*>(f->mParent)
                                     : nullptr;
                    constexpr uint16_t kUpDown = BUTTON_UP | BUTTON_DOWN;
                    if (!apart.empty() || !menu || !((uint16_t(menu->mIncButton) | uint16_t(menu->mDecButton)) & kUpDown))
                        continue;
                    const int back = arrow == SDL_SCANCODE_UP ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP;
                    auto byId = [&](const std::string& id) -> GUIButtonBase* {
                        for (GUIButtonBase* b : buttons)
                            if (Identity(ui, b) == id && b->mParent == menu) return b;
                        return nullptr;
                    };
                    std::string last = from;
                    bool known = true;
                    for (std::set<std::string> passed{from};;) {
                        const auto step = keys.moves[last].find(back);
                        if (step == keys.moves[last].end() || !keys.Sure(last, back)) {
                            known = false;
                            break;
                        }
                        GUIButtonBase* at = byId(last);
                        GUIButtonBase* next = byId(step->second);
                        if (!next || passed.count(step->second) || (along(next) - along(at)) * side > -1.0f) break;
                        passed.insert(last = step->second);
                    }
                    const std::string wrapTo = menu->mWrapControls ? last : from;
                    if (known && to != wrapTo)
                        ADD_FAILURE() << SDL_GetScancodeName(SDL_Scancode(arrow)) << " on " << Label(f)
                                      << ", the last button that way, took the focus to "
                                      << (to.empty() ? std::string("no button") : keys.labels[to]) << ", not "
                                      << (menu->mWrapControls ? "round to " : "staying on ")
                                      << keys.labels[wrapTo];
                }
            }
        }
        // Enter on each button the arrows reach, then Backspace on the screen it opens: back here,
        // the focus on that button (on a grid, the tile of the same table).
        for (const std::string& id : keys.reached) {
            ASSERT_TRUE(Reach(route));
            for (const int a : keys.PathTo(id)) Key(a);
            if (FocusId() != id) continue; // a walk that goes otherwise a second time (a list that scrolls)
            const std::string& label = keys.labels[id];
            const bool wayBack = label == "Back" || label == "Cancel" || label == "No" || label == "No, go back";
            const bool onTile = !FocusIdOfTile().empty();
            if (onTile) Key(SDL_SCANCODE_RIGHT); // another tile than the one it opened on
            const std::string tile = FocusIdOfTile();
            const std::string pressed = FocusId() + "@" + tile; // what Enter acts on
            const int history = Menus()->mHistoryCount;
            Key(SDL_SCANCODE_RETURN);
            const int to = Where();
            if (to == screen) {
                // Enter that keeps to the screen does what a click on the button does (the same
                // button: a press may have changed the screen, as the star re-sorts the grid).
                ASSERT_TRUE(Reach(route));
                for (const int a : keys.PathTo(id)) Key(a);
                if (onTile) Key(SDL_SCANCODE_RIGHT);
                GUIButtonBase* focused = FocusOf(Menus()->mCurrentUI);
                if (!focused || FocusId() + "@" + FocusIdOfTile() != pressed) continue;
                focused->PressNow(); // pressed and let go, as a click does
                focused->ReleaseNow();
                Settle();
                EXPECT_EQ(Where(), screen)
                    << "Enter on " << label << " does nothing; a click on it leads to menu " << Where();
                continue;
            }
            if (wayBack || to == kQuitCode || to == MENU_TYPE_PLAY_TABLE) continue;
            // A way on the history keeps; one it does not keep (a button that goes back, a screen
            // that starts the history anew, or one the main menu opens in its place, as the console
            // menu) counts where its Backspace comes back here.
            const bool kept = Menus()->mHistoryCount > history;
            if (FieldsTakeTheKeys(to)) continue; // its Backspace is the field's: walked on its own
            Key(SDL_SCANCODE_BACKSPACE);
            if (Where() != screen) {
                EXPECT_TRUE(!kept || BackLeadsElsewhere(to, Where()))
                    << "Enter on " << keys.labels[id] << " led to menu " << to
                    << ", whose Backspace led to menu " << Where();
                // A table chosen here, and left: on the main menu the focus stands on the button
                // that led here.
                if (to == MENU_TYPE_TABLE_MENU && Where() == MENU_TYPE_MAIN_MENU && route.start == kMainMenu &&
                    !route.clicks.empty()) {
                    GUIButtonBase* back = FocusOf(Menus()->mCurrentUI);
                    EXPECT_EQ(back ? std::string(back->mName) : "", route.clicks.front())
                        << "Enter on " << label << " played a table; left, the main menu's focus stands on "
                        << (back ? Label(back) : "nothing");
                }
                continue;
            }
            EXPECT_EQ(FocusId(), id) << "back from menu " << to << " (Enter on " << keys.labels[id]
                                     << "), the focus stands elsewhere";
            EXPECT_EQ(FocusIdOfTile(), tile)
                << "back from menu " << to << ", the focus stands on another tile";
        }

        ExpectSlidersStepForTheirRowsOnly(screen, route, keys);
        ExpectCheckBoxesAndLabelsShowTheirValues(screen, route, keys);
        ExpectDrawnAsFinished(route, keys);

        // The arrows move the focus, on the screen; wherever it goes, it shows, and Enter there leads
        // to a screen of the walk (a screen only the keys reach, behind a list's other entries, is
        // walked too).
        for (const int arrow : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}) {
            const char* name = SDL_GetScancodeName(SDL_Scancode(arrow));
            ASSERT_TRUE(Reach(route));
            Tap(arrow);
            EXPECT_EQ(Where(), screen) << name << " left the screen";
            ExpectLabelsOnTheirButtons(std::string("after ") + name);
            GUIButtonBase* moved = FocusOf(Menus()->mCurrentUI);
            if (!moved || moved->mName == focusName) continue;
            EXPECT_TRUE(ShowsFocus(moved))
                << "after " << name << ", the focus on " << Label(moved) << " does not show";
            Tap(SDL_SCANCODE_RETURN);
            const int to = Where();
            EXPECT_TRUE(to == kQuitCode || map.routes.count(to))
                << name << " then Enter reached menu " << to << ", which no click reaches";
        }
        // Keys and chords that are no menu's: nothing changes.
        for (const auto& [what, key, held] : std::vector<std::tuple<const char*, int, std::vector<int>>>{
                 {"the left flipper", SDL_SCANCODE_LSHIFT, {}},
                 {"the right flipper", SDL_SCANCODE_RSHIFT, {}},
                 {"Esc", SDL_SCANCODE_ESCAPE, {}},
                 {"Alt+F4", SDL_SCANCODE_F4, {SDL_SCANCODE_LALT}}}) {
            ASSERT_TRUE(Reach(route));
            Tap(key, held);
            EXPECT_EQ(Where(), screen) << what;
            EXPECT_EQ(focusNow(), focusName) << what << " moved the focus";
        }
        EXPECT_EQ(sQuits, 0) << "a key asked the program to end";

        // Alt+Enter: full screen and back to the window at its place and size, nothing else. The
        // window is smaller than the full screen's mode and away from the corner, so that a window
        // left at the mode's size or place shows.
        ASSERT_TRUE(Reach(route));
        Host_MoveWindowClient(mWindow, 40, 30, 1280, 720);
        Step(4);
        HostRect window{};
        Host_GetClientRect(mWindow, &window);
        Host_ClientToScreen(mWindow, &window.left, &window.top);
        // Either Alt makes the chord: the left one to go to full screen, the right one to come back.
        for (const auto& [full, alt] : {std::pair{1, SDL_SCANCODE_LALT}, {0, SDL_SCANCODE_RALT}}) {
            const char* which = alt == SDL_SCANCODE_LALT ? "left" : "right";
            Tap(SDL_SCANCODE_RETURN, {alt});
            EXPECT_EQ(mRenderer->IsFullscreen(), full)
                << "Alt+Enter with the " << which << " Alt did not switch";
            EXPECT_EQ(Where(), screen)
                << "Alt+Enter with the " << which << " Alt left the screen: it reached it as Enter";
            EXPECT_EQ(focusNow(), focusName) << "Alt+Enter with the " << which << " Alt moved the focus";
        }
        HostRect again{};
        Host_GetClientRect(mWindow, &again);
        Host_ClientToScreen(mWindow, &again.left, &again.top);
        EXPECT_TRUE(again.left == window.left && again.top == window.top && again.right == window.right &&
                    again.bottom == window.bottom)
            << "the window came back at " << again.left << "," << again.top << " " << again.right << " x "
            << again.bottom << ", not " << window.left << "," << window.top << " " << window.right << " x "
            << window.bottom;
        Host_MoveWindowClient(mWindow, 0, 0, 1920, 1080);

        // The initials are letters: the arrows step the letter round the alphabet, never to a blank.
        if (screen == MENU_TYPE_ENTER_NAME)
            for (const int arrow : {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}) {
                ASSERT_TRUE(Reach(route));
                Tap(arrow);
                GUIControlBase* letter = GUIManager::Instance()->FindControlByName("letter1");
                const char* text = letter ? letter->GetText() : nullptr;
                EXPECT_TRUE(text && text[0] >= 'A' && text[0] <= 'Z')
                    << SDL_GetScancodeName(SDL_Scancode(arrow)) << " on the first letter gave \""
                    << (text ? text : "") << "\"";
            }

        // Backspace goes back.
        ASSERT_TRUE(Reach(route));
        Tap(SDL_SCANCODE_BACKSPACE);
        const int backTo = Where();
        if (screen == MENU_TYPE_MAIN_MENU)
            EXPECT_EQ(backTo, screen) << "Backspace left the main menu, the first screen";
        else if (before == screen) // a screen the walk starts from: back to the screen before it
            EXPECT_NE(backTo, screen) << "Backspace did not leave the screen";
        else
            EXPECT_TRUE(backTo == before || BackLeadsElsewhere(screen, backTo))
                << "Backspace led to menu " << backTo << ", not back to menu " << before;
        if (backTo == before && backTo != screen) ExpectShowsItself("back on menu " + std::to_string(before));

        // Enter does what a click on the focus does; without a focus, nothing. After the window was
        // resized under the resting mouse, the same.
        ASSERT_TRUE(Reach(route));
        Tap(SDL_SCANCODE_RETURN);
        const int entered = Where();
        ASSERT_TRUE(Reach(route));
        Host_MoveWindowClient(mWindow, 0, 0, 1280, 720);
        Step(4);
        Tap(SDL_SCANCODE_RETURN);
        EXPECT_EQ(Where(), entered) << "Enter after a resize did something else";
        Host_MoveWindowClient(mWindow, 0, 0, 1920, 1080);
        // And after the mouse moved to a place off every button (the highlight follows the mouse):
        // Enter still acts on what the highlight shows.
        ASSERT_TRUE(Reach(route));
        int mouseX = 0, mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        MoveMouseOffTheButtons();
        Tap(SDL_SCANCODE_RETURN);
        EXPECT_EQ(Where(), entered) << "Enter after the mouse moved did something else";
        SDL_WarpMouseInWindow(Native(), mouseX, mouseY);
        if (!focus) {
            // A screen without a focus of the keys: each of its buttons has a menu key of its own (a
            // button on another key, such as a flipper's, is found by no one: the screen shows no
            // focus to take it there).
            ASSERT_TRUE(Reach(route));
            std::vector<GUIButtonBase*> buttons;
            Buttons(Menus()->mCurrentUI, &buttons);
            for (GUIButtonBase* b : buttons)
                EXPECT_NE(uint16_t(b->mControllerButtons) & kMenuKeys, 0)
                    << "no menu key reaches " << Label(b) << ": the screen shows no focus";
            EXPECT_EQ(entered, screen) << "Enter acted on a screen without a focus";
            continue;
        }
        ASSERT_TRUE(Reach(route));
        GUIButtonBase* clicked = FocusOf(Menus()->mCurrentUI);
        ASSERT_NE(clicked, nullptr);
        const std::string label = Label(clicked);
        ClickOn(clicked);
        EXPECT_EQ(entered, Where()) << "Enter did not do what a click on " << label << " does";
    }
}

// The grid: Enter on a tile that is not the first takes the focus to the tile's Play and Back;
// leaving them by Backspace or by Back brings the focus, the current table and the facts back to
// the tile left.
TEST_F(EveryScreenTest, BackFromATilesPlayAndBackTheFocusStandsOnTheTileLeft) {
    for (const bool byBackButton : {false, true}) {
        SCOPED_TRACE(byBackButton ? "by Back" : "by Backspace");
        ASSERT_TRUE(Reach(Route{kMainMenu, {"PlayTablesButton"}}));
        ASSERT_EQ(Where(), MENU_TYPE_TABLE_SELECT);
        const std::string first = FocusIdOfTile();
        Key(SDL_SCANCODE_RIGHT);
        const std::string tile = FocusIdOfTile();
        ASSERT_FALSE(tile.empty());
        ASSERT_NE(tile, first);
        Key(SDL_SCANCODE_RETURN);
        ASSERT_NE(Where(), MENU_TYPE_TABLE_SELECT) << "Enter on a tile opened nothing";
        if (byBackButton) {
            for (int i = 0; i < 4 && Label(FocusOf(Menus()->mCurrentUI)) != "Back"; ++i)
                Key(SDL_SCANCODE_DOWN);
            ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "Back");
            Key(SDL_SCANCODE_RETURN);
        } else {
            Key(SDL_SCANCODE_BACKSPACE);
        }
        ASSERT_EQ(Where(), MENU_TYPE_TABLE_SELECT);
        EXPECT_EQ(FocusIdOfTile(), tile) << "the focus stands on another tile than the one left";
        EXPECT_EQ(std::to_string(gCurrentTableId), tile) << "another table is the current one";
        GUIControlBase* name = GUIManager::Instance()->FindControlByName("TableName");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->GetText(), GetTableTitle(std::stoi(tile))) << "the facts name another table";
        // And the tile shows it, with the highlight of the chosen table or of the focus.
        GUIButtonBase* focused = FocusOf(Menus()->mCurrentUI);
        ASSERT_NE(focused, nullptr);
        const Look look = DrawnOver(focused);
        EXPECT_TRUE(look.count(GuiPlatform::LoadBitmap(kGridHoverPicture)) ||
                    look.count(GuiPlatform::LoadBitmap(kGridChosenPicture)))
            << "no tile shows the focus";
    }
}

// A tile clicked while the keys' focus stands on another (the grid opened on its table, the
// pointer resting over the clicked one): back from the clicked table's Play/Back box the focus
// stands on the tile it stood on and shows there, though another table is now the chosen one.
// (The tile, drawn chosen as the grid opened, was put back at rest once the click chose another
// table, and the focus showed nowhere.)
TEST_F(EveryScreenTest, BackFromAClickedTilesBoxTheKeysFocusShowsOnTheTileItStoodOn) {
    // Another table among the favourites, so that its tile stands in another category of the grid.
    ASSERT_TRUE(Reach(Route{kMainMenu, {"PlayTablesButton"}}));
    std::vector<GUIButtonBase*> buttons;
    Buttons(Menus()->mCurrentUI, &buttons);
    int favourite = 0;
    for (GUIButtonBase* b : buttons)
        if (!favourite && IsGridTile(b) && b->mIntData != kTable) favourite = b->mIntData;
    ASSERT_NE(favourite, 0);
    const int rating = Save_GetRating(favourite);
    Save_SetRating(favourite, 1);
    ASSERT_TRUE(Reach(Route{kMainMenu, {"PlayTablesButton"}}));
    ASSERT_EQ(FocusIdOfTile(), std::to_string(kTable)) << "the grid opens on the current table";
    GUIButtonBase* focus = FocusOf(Menus()->mCurrentUI);
    buttons.clear();
    Buttons(Menus()->mCurrentUI, &buttons);
    GUIButtonBase* other = nullptr;
    for (GUIButtonBase* b : buttons)
        if (b->mIntData == favourite && IsGridTile(b)) other = b;
    ASSERT_TRUE(focus && other && other->mParent != focus->mParent) << "the favourite stands beside the focus";
    other->PressNow(); // pressed and let go, as a click does
    other->ReleaseNow();
    Settle();
    ASSERT_EQ(Where(), MENU_TYPE_TABLE_OVERLAY);
    ASSERT_EQ(gCurrentTableId, favourite);
    Key(SDL_SCANCODE_BACKSPACE);
    ASSERT_EQ(Where(), MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(FocusIdOfTile(), std::to_string(kTable)) << "the focus stands on another tile";
    focus = FocusOf(Menus()->mCurrentUI);
    ASSERT_NE(focus, nullptr);
    Step(4);
    const Look look = DrawnOver(focus);
    EXPECT_TRUE(look.count(GuiPlatform::LoadBitmap(kGridHoverPicture)) ||
                look.count(GuiPlatform::LoadBitmap(kGridChosenPicture)))
        << "the tile of " << GetTableTitle(focus->mIntData) << " under the focus is drawn at rest";
    Save_SetRating(favourite, rating);
}

// The grid's first picture, as it opens from the main menu with no table chosen before or with
// one: sorted into its categories, the facts naming the table of the tile the highlight stands
// on, and that tile drawn with the highlight. (Drawn before its first update, it showed the tiles
// as they were made, unsorted, for as long as that update took on a cold start.)
TEST_F(EveryScreenTest, TheGridsFirstPictureIsSortedAndNamesTheTableOfTheHighlightedTile) {
    for (const int current : {0, kTable}) {
        SCOPED_TRACE("current table " + std::to_string(current));
        ASSERT_TRUE(Reach(Route{kMainMenu, {}}));
        gCurrentTableId = current;
        GUIButtonBase* play = Find("PlayTablesButton");
        ASSERT_NE(play, nullptr);
        play->PressNow();
        play->ReleaseNow();
        // The passes until the grid is the menu on show: the next picture is its first.
        for (int pass = 0; pass < 70 && Current() != MENU_TYPE_TABLE_SELECT; ++pass) Step();
        ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
        auto* screen = dynamic_cast<GUIComponentScreen*>(Menus()->mCurrentUI);
        ASSERT_NE(screen, nullptr);
        auto* sorting = dynamic_cast<GUISortingComponent*>(screen->FindComponent("TableSelect_Sorting"));
        ASSERT_NE(sorting, nullptr);
        EXPECT_EQ(sorting->mApplied, sorting->mRequested) << "the grid is drawn before its sort";
        const std::string tile = FocusIdOfTile();
        ASSERT_FALSE(tile.empty()) << "the highlight stands on no tile";
        GUIControlBase* name = GUIManager::Instance()->FindControlByName("TableName");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->GetText(), GetTableTitle(std::stoi(tile))) << "the facts name another table";
        const Look look = DrawnOver(FocusOf(Menus()->mCurrentUI));
        EXPECT_TRUE(look.count(GuiPlatform::LoadBitmap(kGridHoverPicture)) ||
                    look.count(GuiPlatform::LoadBitmap(kGridChosenPicture)))
            << "the tile of " << GetTableTitle(std::stoi(tile)) << " is drawn without the highlight";
    }
}

// The console menu by the keys: its focus frame stands on Play; Down takes it to the row below,
// drawn over the button the row shows (Tables), whose Enter opens the table select as its click
// does; Right and Left turn the row between Tables and Back, each framed in its turn; Enter on
// Back goes back to the main menu, the focus on Console Menu; Up takes the frame back to Play.
TEST_F(EveryScreenTest, TheConsoleMenusRowsAreReachedAndPressedByTheKeys) {
    const Route route{kMainMenu, {"ConsoleMenuButton"}};
    ASSERT_TRUE(Reach(route));
    ASSERT_EQ(Where(), MENU_TYPE_MAIN_MENU_SCROLL);
    auto* menu =
        dynamic_cast<GUIPinbalConsoleMainMenu*>(GUIManager::Instance()->FindControlByName("PBConsoleMainMenu"));
    ASSERT_TRUE(menu && menu->mControllerGraphic);
    const void* frame = GuiPlatform::LoadBitmap(menu->mControllerGraphic->GetRSID());
    auto framed = [&](const char* name) {
        GUIControlBase* b = GUIManager::Instance()->FindControlByName(name);
        return b && b->mVisible && DrawnOver(b).count(frame) > 0;
    };
    EXPECT_TRUE(framed("TableButton")) << "as the menu opens, Play is not framed";
    const struct {
        int key;
        const char* framed;
    } kSteps[] = {{SDL_SCANCODE_DOWN, "ConsolePlayButton"},
                  {SDL_SCANCODE_RIGHT, "ConsoleBackButton"},
                  {SDL_SCANCODE_LEFT, "ConsolePlayButton"},
                  {SDL_SCANCODE_UP, "TableButton"}};
    for (const auto& step : kSteps) {
        Key(step.key);
        EXPECT_TRUE(framed(step.framed)) << SDL_GetScancodeName(SDL_Scancode(step.key)) << ": " << step.framed
                                         << " is not framed";
        for (const char* other : {"TableButton", "ConsolePlayButton", "ConsoleBackButton"})
            if (std::strcmp(other, step.framed) != 0)
                EXPECT_FALSE(framed(other)) << SDL_GetScancodeName(SDL_Scancode(step.key)) << ": " << other
                                            << " is framed too";
    }
    // Enter on Tables, on Back.
    ASSERT_TRUE(Reach(route));
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Where(), MENU_TYPE_TABLE_SELECT) << "Enter on Tables";
    ASSERT_TRUE(Reach(route));
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_RIGHT);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(Where(), MENU_TYPE_MAIN_MENU) << "Enter on Back";
    GUIButtonBase* focus = FocusOf(Menus()->mCurrentUI);
    EXPECT_EQ(focus ? std::string(focus->mName) : "", "ConsoleMenuButton") << "back on the main menu";
}

// With the table grid seen and left by Backspace, each screen a button of the main menu opens by
// Enter is left by Backspace (the account screen by its Not Now too) for the main menu, which
// stays, the focus on that button. (Once the grid had been seen, the account screen's way back
// came to the main menu and went on into the grid, as if Play a Table had been pressed again.)
TEST_F(EveryScreenTest, AfterAVisitToTheGridEachScreenOfTheMainMenuIsLeftForTheMainMenu) {
    ASSERT_TRUE(Reach(Route{kMainMenu, {}}));
    FocusMap keys;
    FocusLooks seen;
    MapFocus(MENU_TYPE_MAIN_MENU, &keys, &seen);
    ASSERT_FALSE(keys.reached.empty());
    int accountLeft = 0;
    for (const std::string& id : keys.reached) {
        for (const bool byNotNow : {false, true}) {
            const std::string& label = keys.labels[id];
            SCOPED_TRACE(label + (byNotNow ? ", left by Not Now" : ", left by Backspace"));
            ASSERT_TRUE(Reach(Route{kMainMenu, {}}));
            GUIButtonBase* play = FocusOf(Menus()->mCurrentUI);
            ASSERT_TRUE(play && std::string(play->mName) == "PlayTablesButton" && FocusId() == keys.reached.front())
                << "the main menu opens elsewhere than on Play a Table";
            Key(SDL_SCANCODE_RETURN);
            ASSERT_EQ(Where(), MENU_TYPE_TABLE_SELECT);
            Key(SDL_SCANCODE_BACKSPACE);
            ASSERT_EQ(Where(), MENU_TYPE_MAIN_MENU);
            ASSERT_EQ(FocusId(), keys.reached.front()) << "back from the grid";
            for (const int a : keys.PathTo(id)) Key(a);
            ASSERT_EQ(FocusId(), id);
            Key(SDL_SCANCODE_RETURN);
            const int to = Where();
            if (to == MENU_TYPE_MAIN_MENU || to == kQuitCode || (byNotNow && to != MENU_TYPE_LOGIN)) continue;
            if (byNotNow) {
                for (int i = 0; i < 6 && Label(FocusOf(Menus()->mCurrentUI)) != "Not Now"; ++i)
                    Key(SDL_SCANCODE_DOWN);
                ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "Not Now");
                Key(SDL_SCANCODE_RETURN);
            } else {
                Key(SDL_SCANCODE_BACKSPACE);
            }
            if (to == MENU_TYPE_LOGIN) ++accountLeft;
            EXPECT_EQ(Where(), MENU_TYPE_MAIN_MENU) << "Enter on " << label << " led to menu " << to;
            EXPECT_EQ(FocusId(), id) << "back from menu " << to << ", the focus stands elsewhere";
        }
    }
    EXPECT_EQ(accountLeft, 2) << "no button of the main menu opened the account screen";
}

// The rating star beside the grid, reached by the keys, shows the focus (a ring over it), and each Enter on it
// (held as a player holds a key, over several frames) rates or unrates the table the facts show
// once. Held a frame longer too: an Enter that rated again at each frame it was held came out right
// whenever it was held for an odd count of frames.
TEST_F(EveryScreenTest, EachEnterOnTheRatingStarTogglesTheRatingOnce) {
    ASSERT_TRUE(Reach(Route{kMainMenu, {"PlayTablesButton"}}));
    for (int i = 0; i < 8 && Label(FocusOf(Menus()->mCurrentUI)) != "StarButton"; ++i) Key(SDL_SCANCODE_RIGHT);
    ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "StarButton") << "Right along the grid's row does not reach the star";
    EXPECT_EQ(DrawnOver(FocusOf(Menus()->mCurrentUI)).count(GuiPlatform::LoadBitmap(kRatingStarFocus)), 1u)
        << "the focus on the star does not show";
    const int table = table_info::TableToShow();
    const int rating = Save_GetRating(table);
    for (const uint64_t heldMs : {100, 116})
        for (const int expected : {rating ? 0 : 1, rating}) {
            Key(SDL_SCANCODE_RETURN, heldMs);
            EXPECT_EQ(Save_GetRating(table), expected)
                << "Enter held " << heldMs << " ms on the star of " << GetTableTitle(table);
        }
}

// The options show the display mode the window is in when they open, after Alt+Enter switched it
// either way; the button then changes the choice as before.
TEST_F(EveryScreenTest, TheOptionsShowTheWindowsDisplayModeAfterAltEnter) {
    // The display mode in memory as it was, for the tests after this one.
    struct KeepDisplayMode {
        int32_t was = GameSettings.displayMode;
        ~KeepDisplayMode() { GameSettings.displayMode = was; }
    } keep;
    ASSERT_TRUE(Reach(Route{kMainMenu, {}}));
    auto modeText = [] {
        GUIControlBase* mode = GUIManager::Instance()->FindControlByName("DisplayModeButton");
        return std::string(mode && mode->GetText() ? mode->GetText() : "");
    };
    for (const auto& [full, text] :
         {std::pair{1, "Display Mode: FullScreen"}, {0, "Display Mode: Windowed"}}) {
        Tap(SDL_SCANCODE_RETURN, {SDL_SCANCODE_LALT});
        ASSERT_EQ(mRenderer->IsFullscreen(), full);
        ASSERT_EQ(Where(), MENU_TYPE_MAIN_MENU);
        GUIButtonBase* options = Find("OptionsButton");
        ASSERT_NE(options, nullptr);
        ClickOn(options);
        ASSERT_EQ(Where(), MENU_TYPE_OPTIONS);
        EXPECT_EQ(modeText(), text) << (full ? "in full screen" : "back in a window");
        if (full) Key(SDL_SCANCODE_BACKSPACE);
    }
    GUIButtonBase* mode = Find("DisplayModeButton");
    ASSERT_NE(mode, nullptr);
    ClickOn(mode);
    EXPECT_EQ(modeText(), "Display Mode: FullScreen") << "the button changes the choice";
}

// The high scores opened from the table menu: Final Scores opens the final scores, whose Continue
// (Enter on it) and Backspace both come back to the high scores, the focus on Final Scores again.
TEST_F(EveryScreenTest, BackFromTheFinalScoresOfTheHighScoresTheFocusStandsOnFinalScores) {
    for (const bool byContinue : {true, false}) {
        SCOPED_TRACE(byContinue ? "by Continue" : "by Backspace");
        ASSERT_TRUE(Reach(Route{kTableMenu, {"TableMenuHighScoresBtn"}}));
        ASSERT_EQ(Where(), MENU_TYPE_HIGH_SCORES);
        for (int i = 0; i < 6 && Label(FocusOf(Menus()->mCurrentUI)) != "Final Scores"; ++i)
            Key(SDL_SCANCODE_UP);
        ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "Final Scores");
        const std::string left = FocusId();
        Key(SDL_SCANCODE_RETURN);
        ASSERT_EQ(Where(), MENU_TYPE_GAME_OVER_SCORES);
        if (byContinue) {
            ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "Continue");
        }
        Key(byContinue ? SDL_SCANCODE_RETURN : SDL_SCANCODE_BACKSPACE);
        ASSERT_EQ(Where(), MENU_TYPE_HIGH_SCORES) << "the final scores went on to menu " << Where();
        EXPECT_EQ(FocusId(), left) << "the focus stands on " << Label(FocusOf(Menus()->mCurrentUI));
    }
}

// Alt+Enter held through the window switch on a busy desktop: the switch takes the keyboard from
// the window for a moment, SDL lets the held keys go then and says the focus is lost, and once it
// is back the still-held Enter comes again as a press with no Alt in the modifier state (SDL's Alt
// pressed again before it, or not at all), then repeats. The Enter is the chord's until the player
// lets it go: no press, repeat or typed return of it reaches the menu, and the window switches
// once. Keys let go while the window was away end the chord there: the next Enter is the menu's.
TEST_F(EveryScreenTest, AnAltEnterHeldThroughTheSwitchsLossOfTheKeyboardStaysTheChordUntilLetGo) {
    static int returns = 0;
    const Route route{kMainMenu, {}};
    ASSERT_TRUE(Reach(route));
    const int screen = Where();
    const std::string focus = FocusId();
    Key(SDL_SCANCODE_RETURN);
    const int enterLeadsTo = Where();
    ASSERT_NE(enterLeadsTo, screen);
    enum Case { kHeldAltBackFirst, kHeldAltNotBack, kLetGoWhileAway };
    for (const int alt : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT})
        for (const Case c : {kHeldAltBackFirst, kHeldAltNotBack, kLetGoWhileAway}) {
            SCOPED_TRACE(std::string(alt == SDL_SCANCODE_LALT ? "left" : "right") + " Alt, " +
                         (c == kHeldAltBackFirst ? "both held, SDL's Alt pressed again first"
                          : c == kHeldAltNotBack ? "both held, Alt not pressed again"
                                                 : "both let go while the window was away"));
            ASSERT_TRUE(Reach(route));
            returns = 0;
            WindowProc_SetCharHook([](uint32_t ch) {
                returns += ch == '\r';
                return 0;
            });
            const uint16_t mod = alt == SDL_SCANCODE_LALT ? KMOD_LALT : KMOD_RALT;
            const uint64_t t = gNowMs + 20;
            std::vector<TimedEvent> events = {
                {t, kKey, alt, true, 0, 0, mod},
                {t + 1, kKey, SDL_SCANCODE_RETURN, true, 0, 0, mod},
                // The switch takes the keyboard: SDL lets go of every held key, then says so.
                {t + 60, kKey, SDL_SCANCODE_RETURN, false, 0, 0, mod},
                {t + 60, kKey, alt, false},
                {t + 60, kFocus, SDL_WINDOWEVENT_FOCUS_LOST, false},
                {t + 80, kFocus, SDL_WINDOWEVENT_FOCUS_GAINED, false}};
            if (c == kLetGoWhileAway) {
                // The player's releases went to another window; a plain Enter later.
                events.push_back({t + 300, kKey, SDL_SCANCODE_RETURN, true});
                events.push_back({t + 400, kKey, SDL_SCANCODE_RETURN, false});
            } else {
                // The held keys again as the window has the keyboard back, then Enter's repeats every
                // 40 ms, and the releases.
                if (c == kHeldAltBackFirst) events.push_back({t + 80, kKey, alt, true, 0, 0, mod});
                const uint16_t withAlt = c == kHeldAltBackFirst ? mod : uint16_t(0);
                for (uint64_t at = t + 80; at < t + 500; at += 40)
                    events.push_back({at, kKey, SDL_SCANCODE_RETURN, true, 0, 0, withAlt});
                events.push_back({t + 520, kKey, SDL_SCANCODE_RETURN, false, 0, 0, withAlt});
                if (c == kHeldAltBackFirst) events.push_back({t + 540, kKey, alt, false});
            }
            Play(events, kEvery16Ms);
            Settle();
            WindowProc_SetCharHook(nullptr);
            EXPECT_EQ(mRenderer->IsFullscreen(), 1) << "the chord did not switch once";
            if (c == kLetGoWhileAway) {
                EXPECT_EQ(Where(), enterLeadsTo) << "the Enter after the chord did not reach the menu";
                continue;
            }
            EXPECT_EQ(Where(), screen) << "the held chord's Enter reached the menu";
            EXPECT_EQ(FocusId(), focus) << "the held chord's Enter moved the focus";
            EXPECT_EQ(returns, 0) << "the held chord's Enter was typed";
            // The chord ends with its Enter's release: the next Enter is the menu's.
            Key(SDL_SCANCODE_RETURN);
            EXPECT_EQ(Where(), enterLeadsTo) << "Enter after the chord did not do what Enter does";
        }
}

// The initials of the front end's name entry, over each demo table whose machine does not take
// them on its own display: each letter stands in a box of its own, drawn at the letter's whole
// rectangle whatever the letter (a blank too) and of a readable size, on the screen, on a panel of
// the entry's own drawn before it, clear of the other boxes, of the table's art on the screen (its
// logo) and of every other text and button.
TEST_F(EveryScreenTest, TheInitialsStandInBoxesOfTheirOwnOnTheEntrysPanel) {
    struct Rect {
        float x0, y0, x1, y1;
        bool Meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool Holds(const Rect& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    };
    auto rectOf = [](const GUIControlBase* c) { return Rect{c->mLeft, c->mTop, c->mRight, c->mBottom}; };
    for (const int table : {95, 96}) { // Penhallow, Estrovel
        SCOPED_TRACE(GetTableTitle(table));
        Offer(table);
        mTable = table;
        ASSERT_TRUE(Reach(Route{kNameEntry, {}}));
        ASSERT_EQ(Where(), MENU_TYPE_ENTER_NAME);
        gRec.quads.clear();
        GUIManager::Instance()->Render();
        std::vector<Rect> boxes;
        std::vector<GUIControlBase*> letters;
        for (const char* name : {"letter1", "letter2", "letter3"}) {
            GUIControlBase* letter = GUIManager::Instance()->FindControlByName(name);
            ASSERT_NE(letter, nullptr) << name;
            letters.push_back(letter);
            const Rect want = rectOf(letter);
            // The box: a flat panel drawn at the letter's rectangle.
            int drawnAt = -1;
            for (size_t i = 0; i < gRec.quads.size(); ++i) {
                const BitmapQuad& q = gRec.quads[i].quad;
                if (!q.bitmap && std::fabs(q.dstX - want.x0) <= 1 && std::fabs(q.dstY - want.y0) <= 1 &&
                    std::fabs(q.dstX + q.dstW - want.x1) <= 1 && std::fabs(q.dstY + q.dstH - want.y1) <= 1)
                    drawnAt = int(i);
            }
            EXPECT_GE(drawnAt, 0) << name << " (\"" << letter->GetText() << "\") has no box of its rectangle "
                                  << want.x0 << "," << want.y0 << " to " << want.x1 << "," << want.y1;
            EXPECT_GE(want.x1 - want.x0, 100) << name << "'s box is small";
            EXPECT_GE(want.y1 - want.y0, 100) << name << "'s box is small";
            EXPECT_TRUE((Rect{0, 0, 1920, 1080}.Holds(want))) << name << "'s box is off the screen";
            // On a panel of the entry's own, drawn before the box.
            bool onPanel = false;
            for (int i = 0; i < drawnAt; ++i) {
                const BitmapQuad& q = gRec.quads[size_t(i)].quad;
                onPanel = onPanel ||
                          (q.bitmap && (Rect{q.dstX, q.dstY, q.dstX + q.dstW, q.dstY + q.dstH}.Holds(
                                           Rect{want.x0 - 20, want.y0 - 20, want.x1 + 20, want.y1 + 20})));
            }
            EXPECT_TRUE(onPanel) << name << "'s box stands on no panel of the entry";
            for (const Rect& other : boxes) EXPECT_FALSE(other.Meets(want)) << name << "'s box meets another";
            boxes.push_back(want);
        }
        // The row of the boxes, the gaps between them included, under three layers of the translucent
        // panel, each of which lets about a fifth of the playfield through: with fewer, the
        // playfield's art (a table's title plate) reads through between the boxes.
        const int layers =
            PanelLayersOver(boxes.front().x0, boxes.front().y0, boxes.back().x1, boxes.back().y1);
        EXPECT_GE(layers, 3) << "the initials' row lies under " << layers << " layer(s) of the panel";
        // Clear of the table's logo, the texts and the buttons of the screen.
        std::vector<GUIControlBase*> others;
        std::function<void(GUIControlBase*)> gather = [&](GUIControlBase* c) {
            if (!c || !c->mVisible) return;
            const bool art = c->mType == kGUIGraphic && std::string(c->mName) == "TableMenuLogo";
            if ((art || c->mType == kGUITextLabel || c->mType == kGUIButton) &&
                std::find(letters.begin(), letters.end(), c) == letters.end())
                others.push_back(c);
            auto* container = dynamic_cast<GUIContainer*>(c);
            for (int i = 0; container && i < container->GetChildCount(); ++i) gather(container->GetChild(i));
        };
        gather(Menus()->mCurrentUI);
        for (GUIControlBase* c : others)
            for (size_t i = 0; i < boxes.size(); ++i)
                EXPECT_FALSE(rectOf(c).Meets(boxes[i]) && c->mRight > c->mLeft && c->mBottom > c->mTop)
                    << Label(c) << " lies over the box of letter " << i + 1;
    }
}

// The high scores' rows over a table lie under three layers of the translucent panel, as the
// initials' entry does: with two, the table's title plate showed faintly behind the rows.
TEST_F(EveryScreenTest, TheHighScoresRowsLieUnderThreeLayersOfThePanel) {
    for (const int table : {95, 96}) { // Penhallow, Estrovel
        SCOPED_TRACE(GetTableTitle(table));
        Offer(table);
        mTable = table;
        ASSERT_TRUE(Reach(Route{kTableMenu, {"TableMenuHighScoresBtn"}}));
        ASSERT_EQ(Where(), MENU_TYPE_HIGH_SCORES);
        gRec.quads.clear();
        GUIManager::Instance()->Render();
        // The middle of each name and score: the labels reach past the panel's sides.
        for (int row = 1; row <= 5; ++row)
            for (const std::string name :
                 {"HighScoreName" + std::to_string(row), "HighScore" + std::to_string(row)}) {
                GUIControlBase* c = GUIManager::Instance()->FindControlByName(name.c_str());
                ASSERT_NE(c, nullptr) << name;
                const float x = (c->mLeft + c->mRight) * 0.5f, y = (c->mTop + c->mBottom) * 0.5f;
                const int layers = PanelLayersOver(x, y, x, y);
                EXPECT_GE(layers, 3) << name << " lies under " << layers << " layer(s) of the panel";
            }
    }
}

// The letter of the initials being set stands out: its box alone is drawn unlike the other two,
// whatever they hold, and the mark follows the entry: the arrows step the letter (left, right) or
// the focus (up, down) and leave it where it is, Enter on Select takes the letter and moves it to
// the next one, and the last Enter takes the initials and brings it back to the first letter for
// the next player's, whose letters start untaken.
TEST_F(EveryScreenTest, TheLetterBeingSetStandsOutAndTheMarkFollowsTheEntry) {
    // The one letter whose box, as drawn (its flat quads, their colours and places in it), no
    // other letter shares; -1 when none or more than one stands out so.
    auto standingOut = [] {
        gRec.quads.clear();
        GUIManager::Instance()->Render();
        std::vector<std::vector<std::array<int, 5>>> looks;
        for (const char* name : {"letter1", "letter2", "letter3"}) {
            const GUIControlBase* c = GUIManager::Instance()->FindControlByName(name);
            std::vector<std::array<int, 5>> look;
            for (const RecordedQuad& r : gRec.quads) {
                const BitmapQuad& q = r.quad;
                if (!c || q.bitmap || q.dstX < c->mLeft - 2 || q.dstY < c->mTop - 2 ||
                    q.dstX + q.dstW > c->mRight + 2 || q.dstY + q.dstH > c->mBottom + 2)
                    continue;
                look.push_back({r.fill, int(std::lround(q.dstX - c->mLeft)),
                                int(std::lround(q.dstY - c->mTop)), int(std::lround(q.dstW)),
                                int(std::lround(q.dstH))});
            }
            std::sort(look.begin(), look.end());
            looks.push_back(look);
        }
        int out = -1, count = 0;
        for (size_t i = 0; i < looks.size(); ++i) {
            bool alone = true;
            for (size_t j = 0; j < looks.size(); ++j) alone = alone && (i == j || looks[i] != looks[j]);
            if (alone) out = int(i), ++count;
        }
        return count == 1 ? out : -1;
    };
    const struct {
        int key; // 0: as the entry opens
        int letter;
        const char* what;
    } kSteps[] = {
        {0, 0, "the entry opened"},
        {SDL_SCANCODE_RIGHT, 0, "Right stepped the first letter"},
        {SDL_SCANCODE_DOWN, 0, "Down moved the focus to Skip"},
        {SDL_SCANCODE_UP, 0, "Up brought the focus back to Select"},
        {SDL_SCANCODE_RETURN, 1, "Enter took the first letter"},
        {SDL_SCANCODE_LEFT, 1, "Left stepped the second letter"},
        {SDL_SCANCODE_RETURN, 2, "Enter took the second letter"},
        {SDL_SCANCODE_RIGHT, 2, "Right stepped the third letter"},
        {SDL_SCANCODE_RETURN, 0, "Enter took the initials: the next player's begin"},
    };
    for (const int table : {95, 96}) { // Penhallow, Estrovel
        SCOPED_TRACE(GetTableTitle(table));
        Offer(table);
        mTable = table;
        ASSERT_TRUE(Reach(Route{kNameEntry, {}}));
        TableMenu_InsertHighScore(1, 1, 1000000); // a second player's score: the entry goes on
        for (const auto& step : kSteps) {
            if (step.key) Key(step.key);
            ASSERT_EQ(Where(), MENU_TYPE_ENTER_NAME) << step.what;
            EXPECT_EQ(standingOut(), step.letter)
                << step.what << ": letter " << step.letter + 1 << " should stand out from the other two";
        }
        for (const char* name : {"letter1", "letter2", "letter3"})
            EXPECT_FALSE(GUIManager::Instance()->FindControlByName(name)->mHighlighted)
                << name << " still shows as taken for the next player";
    }
}

// A game's score that reaches the list, left at its entry by Skip (Enter on it) or by Backspace
// with one letter typed, on each table whose front end takes the initials: the high scores shown
// hold it at its rank with that letter, and the next game's entry asks only for that game's score,
// which goes in at its own rank: the list stays in order. Before, the skipped score stayed waiting:
// missing from the list, asked for again after the next game, and the new score put at its rank
// above a higher one.
TEST_F(EveryScreenTest, AScoreWhoseEntryIsSkippedStaysInTheListInOrderAndTheNextGameAsksOnlyForItsOwn) {
    // A game on the table menu shown, ended with the score: the table core's game over.
    auto playAndEnd = [this](uint64_t score) {
        if (GUIButtonBase* play = Find("TableMenuPlayBtn")) play->ReleaseNow();
        Step(70);
        EXPECT_EQ(Where(), MENU_TYPE_PLAY_TABLE);
        CPBPlayerInfo::Instance()->mPlayers[0].score = score;
        gCurrentTable->GameOver(1);
        Settle();
    };
    auto rows = [](int table) {
        std::vector<std::pair<uint64_t, std::string>> list;
        for (int i = 0; i < kHighScoreEntries; ++i) {
            const PBHighScoreEntry& e = Save_HighScores(table)[i];
            list.emplace_back(e.score, std::string(e.initials, 3));
        }
        return list;
    };
    using Rows = std::vector<std::pair<uint64_t, std::string>>;
    for (const int table : {95, 96}) // Penhallow, Estrovel
        for (const bool bySkip : {true, false}) {
            SCOPED_TRACE(std::string(GetTableTitle(table)) + (bySkip ? ", by Skip" : ", by Backspace"));
            Offer(table);
            mTable = table;
            ASSERT_TRUE(Reach(Route{kTableMenu, {}}));
            gGameMode = 1; // a game of the table, as its load from the table select sets it
            for (int i = 0; i < kHighScoreEntries; ++i) {
                PBHighScoreEntry& e = Save_HighScores(table)[i];
                e.score = uint64_t(50000 - 10000 * i);
                std::memcpy(e.initials, "OLD", 3);
            }
            playAndEnd(35000);
            ASSERT_EQ(Where(), MENU_TYPE_ENTER_NAME);
            Key(SDL_SCANCODE_RIGHT);
            Key(SDL_SCANCODE_RIGHT); // "C"
            if (bySkip) {
                Key(SDL_SCANCODE_DOWN);
                ASSERT_EQ(Label(FocusOf(Menus()->mCurrentUI)), "Skip");
                Key(SDL_SCANCODE_RETURN);
            } else {
                Key(SDL_SCANCODE_BACKSPACE);
            }
            ASSERT_EQ(Where(), MENU_TYPE_HIGH_SCORES);
            EXPECT_EQ(rows(table),
                      (Rows{{50000, "OLD"}, {40000, "OLD"}, {35000, "C  "}, {30000, "OLD"}, {20000, "OLD"}}));
            EXPECT_EQ(TextOf("HighScore3"), "35,000") << "the high scores shown";
            EXPECT_EQ(TextOf("HighScoreName3"), "C  ");

            // On to the table menu (the high scores' Continue), and the next game.
            Key(SDL_SCANCODE_BACKSPACE);
            ASSERT_EQ(Where(), MENU_TYPE_TABLE_MENU);
            playAndEnd(25000);
            ASSERT_EQ(Where(), MENU_TYPE_ENTER_NAME);
            EXPECT_EQ(TextOf("playerNum"), "Player 1: 25,000") << "the entry asks for another game's score";
            for (int i = 0; i < 3; ++i) Key(SDL_SCANCODE_RETURN); // "AAA"
            ASSERT_EQ(Where(), MENU_TYPE_HIGH_SCORES) << "the entry asks for more than the game's one score";
            EXPECT_EQ(rows(table),
                      (Rows{{50000, "OLD"}, {40000, "OLD"}, {35000, "C  "}, {30000, "OLD"}, {25000, "AAA"}}));
            EXPECT_EQ(gNameEntry.queued, 0);
        }
}

// Enter on a binding row starts the capture, however long it is held; the key pressed next is the
// row's binding, and it does nothing on the screen besides: the focus stays on the row.
TEST_F(EveryScreenTest, TheKeyPressedAfterEnterOnABindingRowIsBoundAndMovesNoFocus) {
    ASSERT_TRUE(Reach(Route{kMainMenu, {"OptionsButton", "ControlsButton", "KeyboardMouseButton"}}));
    ASSERT_EQ(Where(), MENU_TYPE_KEY_BINDINGS);
    const std::string row = "CustomNudgeLeftButton";
    auto FocusName = [this] {
        GUIButtonBase* b = FocusOf(Menus()->mCurrentUI);
        return b ? b->mName : std::string();
    };
    for (int i = 0; i < 8 && FocusName() != row; ++i) Key(SDL_SCANCODE_DOWN);
    ASSERT_EQ(FocusName(), row);
    const uint32_t* keys = CPBSaveData::Image()->keyBindings;
    constexpr int kNudgeLeft = 9;
    // A busy machine: the passes fall further apart than a tap lasts.
    const Schedule kEvery166Ms = {"every 166 ms", [](uint64_t at, uint64_t, uint64_t) { return at + 166; }};
    const struct {
        uint64_t enterMs; // 16, 48 and 160: one, three and ten passes of 16 ms
        const Schedule* passes;
        int next;
        uint32_t bound;
    } kCases[] = {
        {16, &kEvery16Ms, SDL_SCANCODE_Q, 0x2000051u},     {48, &kEvery16Ms, SDL_SCANCODE_Q, 0x2000051u},
        {160, &kEvery16Ms, SDL_SCANCODE_Q, 0x2000051u},    {16, &kEvery16Ms, SDL_SCANCODE_DOWN, 0x2000028u},
        {160, &kEvery16Ms, SDL_SCANCODE_DOWN, 0x2000028u}, {48, &kEvery16Ms, SDL_SCANCODE_RETURN, 0x200000Du},
        {50, &kEvery166Ms, SDL_SCANCODE_Q, 0x2000051u},    {100, &kEvery166Ms, SDL_SCANCODE_Q, 0x2000051u}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "Enter held " << c.enterMs << " ms, passes " << c.passes->name
                                        << ", then " << SDL_GetScancodeName(SDL_Scancode(c.next)));
        CPBSaveData::ResetBindings();
        const uint64_t t = gNowMs + 20;
        Play({{t, kKey, SDL_SCANCODE_RETURN, true}, {t + c.enterMs, kKey, SDL_SCANCODE_RETURN, false}},
             *c.passes, 150);
        Settle();
        EXPECT_EQ(Menus()->mKeyCaptureActive, 1) << "Enter started no capture";
        EXPECT_EQ(keys[kNudgeLeft], 0x2000041u) << "Enter itself was bound";
        Key(c.next);
        EXPECT_EQ(keys[kNudgeLeft], c.bound);
        EXPECT_EQ(Menus()->mKeyCaptureActive, 0) << "the capture goes on (or began again)";
        EXPECT_EQ(FocusName(), row) << "the key bound also moved the focus";
        EXPECT_EQ(Where(), MENU_TYPE_KEY_BINDINGS);
    }
    CPBSaveData::ResetBindings();
}

} // namespace every_screen_test
