#pragma once

// A fixed-width text renderer for the tests of the text and button controls, installed on top of
// the recording platform of GuiTestSupport.h: every character is 10 pixels wide and a line 20
// high (style 5: 20 and 40), an inline code "{n}" measured through the hook counts as what the
// hook advances the pen by, and every drawn line is recorded with its pen and alignment.

#include "gui/GUIGraphic.h"
#include "gui/GuiPlatformServices.h"

#include "GuiTestSupport.h"

#include <string>
#include <vector>

struct DrawnString {
    int x, y;
    std::string text;
    int align;
    bool withHook;
};

struct TextRecorder {
    std::vector<DrawnString> strings;
    std::vector<float> rects; // x, y, w, h of each flat rectangle
    std::vector<int> alphas;  // every 2D alpha set
    int halo = 0;             // SetTextHalo
    std::vector<std::string> haloed; // the lines drawn with the halo on
    int frameMs = 16;
    int matchTimeDraws = 0;
    int textAlign = 0;
    int originX = 0, originY = 0;
};

inline TextRecorder gText;

inline int FakeCharWidth() {
    return gRec.styleSelected == 5 ? 20 : 10;
}

inline int FakeLineHeight() {
    return gRec.styleSelected == 5 ? 40 : 20;
}

// The width of a text up to its end or first line feed.
inline int FakeMeasure(const char* text, void* user, GuiInlineCodeHook hook) {
    int pen = 0;
    for (const char* p = text; *p && *p != '\n';) {
        if (hook && *p == '{') {
            const char* q = p + 1;
            int n = 0;
            bool digits = false;
            while (*q >= '0' && *q <= '9') {
                n = n * 10 + (*q - '0');
                ++q;
                digits = true;
            }
            if (digits && *q == '}') {
                int x = pen - 3000, y = -3000;
                const int before = x;
                hook(user, n, &x, &y);
                pen += x - before;
                p = q + 1;
                continue;
            }
        }
        pen += FakeCharWidth();
        ++p;
    }
    return pen;
}

inline void InstallFakeText() {
    gText = TextRecorder{};
    GuiPlatformHooks h{};
    h.fontLineHeight = [] { return FakeLineHeight(); };
    h.fontMeasureLine = [](const char* text, void* user, GuiInlineCodeHook hook) {
        return FakeMeasure(text, user, hook);
    };
    h.fontDrawString = [](int x, int y, const char* text, int align, void*, GuiInlineCodeHook hook) {
        gText.strings.push_back({x, y, text, align, hook != nullptr});
        if (gText.halo) gText.haloed.push_back(text);
        return 1;
    };
    h.textHalo = [](int on) { gText.halo = on; };
    h.currentTextStyle = [] { return gRec.styleSelected; };
    h.textOrigin = [](int* x, int* y) {
        *x = gText.originX;
        *y = gText.originY;
    };
    h.frameTimeMs = [] { return gText.frameMs; };
    h.setDrawAlpha = [](uint8_t a) { gText.alphas.push_back(a); };
    h.drawScreenRect = [](float x, float y, float w, float hh) {
        gText.rects.insert(gText.rects.end(), {x, y, w, hh});
        return 1;
    };
    h.drawMatchTime = [] { ++gText.matchTimeDraws; };
    h.setTextAlign = [](int mode) { gText.textAlign = mode; };
    GuiPlatform_SetHooks(&h);
    for (GUIGraphic& icon : InlineIconTable) {
        icon.SetX(0);
        icon.SetY(0);
        icon.SetWidth(0);
        icon.SetHeight(0);
    }
}

// The texts of the recorded lines, in drawing order.
inline std::vector<std::string> DrawnTexts() {
    std::vector<std::string> out;
    for (const DrawnString& s : gText.strings) out.push_back(s.text);
    return out;
}

// An input event with pointer 0 at (x, y) in the given state.
inline SGUIEvent PointerEvent(float x, float y, uint8_t state, uint32_t pressed = 0, uint32_t released = 0) {
    SGUIEvent e{};
    e.mPointerPos[0] = {x, y};
    e.mPointerState[0] = state;
    e.mButtonsPressed = pressed;
    e.mButtonsReleased = released;
    return e;
}

inline SGUIEvent ButtonEvent(uint32_t held, uint32_t pressed, uint32_t released) {
    SGUIEvent e{};
    e.mButtonsHeld = held;
    e.mButtonsPressed = pressed;
    e.mButtonsReleased = released;
    return e;
}

// The text test fixtures: the recording platform with the fixed-width font.
class GuiTextTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        InstallFakeText();
    }
};

class GuiTextArchiveTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        InstallFakeText();
    }
};

// Reads back a dump: the file the dump was written to, as text.
inline std::string ReadWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    std::fclose(f);
    return s;
}
