#pragma once

// Shared fixtures of the component tests: a recording main window and cursor (desktop
// coordinates, client size, back-buffer size, warps), counted saves and application frames,
// component screens built from UI text, picture archives for looks and table logos, and GUI
// events made in one line.

#include "MenuTestSupport.h"

#include "engine/SaveFolder.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUITextLabel.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIInOrderComponents.h"
#include "menus/components/GUISelectionComponent.h"
#include "platform/FrameTiming.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace component_test {

// What the components asked of the window, the cursor, the saves and the application.
struct CursorRecorder {
    int32_t window[4] = {0, 0, 1920, 1080}; // left, top, right, bottom on the desktop
    int32_t cursor[2] = {100, 100};         // desktop
    int32_t client[2] = {1920, 1080};
    int32_t backBuffer[2] = {1920, 1080};
    std::vector<std::pair<int32_t, int32_t>> warps;
    int cursorShown = 0;
    int saves = 0;
    int hasApplication = 1;
    int frames = 0;
    void (*onFrame)() = nullptr;
};

inline CursorRecorder gCursor;

inline void InstallCursorHooks() {
    gCursor = CursorRecorder{};
    MenuPlatformHooks h{};
    h.windowRect = [](int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
        *l = gCursor.window[0];
        *t = gCursor.window[1];
        *r = gCursor.window[2];
        *b = gCursor.window[3];
        return 1;
    };
    h.clientSize = [](int32_t* w, int32_t* hh) {
        *w = gCursor.client[0];
        *hh = gCursor.client[1];
        return 1;
    };
    h.cursorPos = [](int32_t* x, int32_t* y) {
        *x = gCursor.cursor[0];
        *y = gCursor.cursor[1];
        return 1;
    };
    h.setCursorPos = [](int32_t x, int32_t y) {
        gCursor.warps.emplace_back(x, y);
        gCursor.cursor[0] = x;
        gCursor.cursor[1] = y;
        return 1;
    };
    h.clientToScreen = [](int32_t* x, int32_t* y) {
        *x += gCursor.window[0];
        *y += gCursor.window[1];
        return 1;
    };
    h.screenToClient = [](int32_t* x, int32_t* y) {
        *x -= gCursor.window[0];
        *y -= gCursor.window[1];
        return 1;
    };
    h.showMouseCursor = [] { ++gCursor.cursorShown; };
    h.backBufferSize = [](int32_t* w, int32_t* hh) {
        *w = gCursor.backBuffer[0];
        *hh = gCursor.backBuffer[1];
    };
    h.saveProgress = [] {
        ++gCursor.saves;
        return 1;
    };
    h.hasApplication = [] { return gCursor.hasApplication; };
    h.runApplicationFrame = [] {
        ++gCursor.frames;
        if (gCursor.onFrame) gCursor.onFrame();
    };
    MenuPlatform_SetHooks(&h);
}

inline SGUIEvent Held(uint32_t bits) {
    SGUIEvent e{};
    e.mButtonsHeld = bits;
    return e;
}

inline SGUIEvent Pressed(uint32_t bits) {
    SGUIEvent e{};
    e.mButtonsPressed = e.mButtonsHeld = bits;
    return e;
}

inline SGUIEvent PointerAt(float x, float y) {
    SGUIEvent e{};
    e.mPointerPos[0] = CVector2{x, y};
    return e;
}

// A button element of the given place and size (no picture).
inline std::string ButtonAt(const std::string& name, float x, float y, float w, float h,
                            const std::string& extra = "") {
    return "<GUIButtonGeneric><mName>" + name + "</mName><mAlignX>LEFT</mAlignX><mX>" + std::to_string(x) +
           "</mX><mY>" + std::to_string(y) + "</mY><mWidth>" + std::to_string(w) + "</mWidth><mHeight>" +
           std::to_string(h) + "</mHeight>" + extra + "</GUIButtonGeneric>";
}

// A component element with its keys (a map of key to value) and inner elements.
inline std::string Component(const std::string& element, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& keys = {},
                             const std::string& inner = "") {
    std::string s = "<" + element + "><mName>" + name + "</mName>";
    for (const auto& k : keys) s += "<" + k.first + ">" + k.second + "</" + k.first + ">";
    return s + inner + "</" + element + ">";
}

// A screen element of the given rectangle with its elements.
inline std::string ScreenAt(const std::string& name, float x, float y, float w, float h,
                            const std::string& elements) {
    return "<GUIComponentScreen><mName>" + name + "</mName><mX>" + std::to_string(x) + "</mX><mY>" +
           std::to_string(y) + "</mY><mWidth>" + std::to_string(w) + "</mWidth><mHeight>" +
           std::to_string(h) + "</mHeight>" + elements + "</GUIComponentScreen>";
}

// The global index of the test logo package (120 small pictures, one per picture index) and of
// the look pictures (three groups of four).
constexpr int kTestLogoPackage = 700;
constexpr RSID kTestLogoBase = RSID(kTestLogoPackage << 16);
constexpr RSID kLookNormal = 710, kLookHover = 714, kLookPress = 718;

class ComponentTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        InstallCursorHooks();
        ASSERT_TRUE(GUIEnums_Open());
        gFocusedComponentScreen = nullptr;
    }
    void TearDown() override {
        gHighlightedTableId = 0; // a grid's highlight that no choice ended
        GUIManager::Shutdown();
        GUIEnums_Close();
        if (!mSavedEnv.empty()) {
            Registry_CloseAppKey();
            for (const auto& [name, value] : mSavedEnv)
                if (value.first)
                    setenv(name.c_str(), value.second.c_str(), 1);
                else
                    unsetenv(name.c_str());
        }
        MenuTest::TearDown();
    }

    // The save folder inside the temporary folder: HOME, the data folder and the registry's folder there.
    void UseTempSaveFolder() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            mSavedEnv.emplace_back(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
        }
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        Registry_CloseAppKey();
        ASSERT_EQ(Registry_OpenAppKey(), 1);
    }
    void WriteSaveFolderFile(const std::string& name, const std::string& bytes) {
        mDir.Write("data/Silverdrome/" + name, bytes);
    }
    std::string ReadSaveFolderFile(const std::string& name) {
        return mDir.Read("data/Silverdrome/" + name);
    }

    // A screen built through its control records (the nested-screen path); not on the GUI stack.
    std::unique_ptr<GUIComponentScreen> Build(const std::string& xml) {
        mDir.Write("screen.xml", xml);
        GUIComponentScreenSpecification spec("screen.xml", 0);
        return std::unique_ptr<GUIComponentScreen>(
            static_cast<GUIComponentScreen*>(spec.CreateControl(nullptr)));
    }

    // True when the component element makes no component (its control record refuses it).
    bool MakesNoComponent(const std::string& element) {
        auto s = Build(ScreenAt("S", 0, 0, 400, 100, element));
        return s && s->mComponents.empty();
    }

    // A screen built the same way and pushed on the GUI manager's stack (which loads it and owns it).
    GUIComponentScreen* Push(const std::string& xml) {
        GUIComponentScreen* screen = Build(xml).release();
        if (screen) GUIManager::Instance()->PushUIHidingPrevious(screen, 0);
        return screen;
    }

    // An archive with the test logo package (picture index i: an 8 x 8 + i picture) and the
    // twelve look pictures.
    void OpenPictures() {
        std::string manifest = "first 700\npackage\n";
        for (int i = 0; i < 120; ++i) {
            const std::string file = "logo" + std::to_string(i) + ".bmp";
            mDir.Write(file, BitmapBytes(uint16_t(8 + i), 8));
            manifest += " entry 141 0 " + file + "\n";
        }
        manifest += "end\n";
        for (int i = 701; i < 710; ++i) manifest += "entry 1 0 -\n";
        mDir.Write("look.bmp", BitmapBytes(4, 4));
        for (int i = 0; i < 12; ++i) manifest += "entry 141 0 look.bmp\n";
        Open("pictures.rez", manifest);
    }

    static GUIButtonGeneric* ButtonOf(GUIControlBase* c) { return dynamic_cast<GUIButtonGeneric*>(c); }

    std::vector<std::pair<std::string, std::pair<bool, std::string>>> mSavedEnv;
};

} // namespace component_test
