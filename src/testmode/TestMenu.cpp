/*
 * Gives the test menus their common behaviour and keeps the factories that build them. A menu's
 * constructor finds its corner, lines are formatted once as they join, and Update later formats
 * again those that are live or were asked for. Menus open by event id: TestMode_CreateMenu looks
 * the id up in gFactories, so its factory must be registered beforehand.
 */
#include "testmode/TestMenu.h"

#include "engine/SafeArea.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace test_menu {

TestMenuFactory gFactories[kTestMenuIds] = {};
GUIUserInterface* (*gOverlayFactory)() = nullptr;

} // namespace test_menu

GUITestModeItem::GUITestModeItem(GUIControlBase* menu, const char* text)
    : GUITextLabel(text, kTestLineStyle, menu, 0.0f, 0.0f) {
    uint16_t width = 0, height = 0;
    GuiPlatform::ScreenSize(&width, &height);
    SetWidth(float(width));
}

// vsnprintf writes at most kTextSize bytes, the ending zero included, so longer text is cut.
void GUITestModeItem::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The standard conversions: a value shown with two decimals is rounded to them.
    std::vsnprintf(mText, kTextSize, format, args);
    va_end(args);
}

void GUITestModeItem::RequestRefresh() {
    // The cast gives null without a TestMenu parent, and the request is then dropped.
    if (auto* menu = dynamic_cast<TestMenu*>(mParent)) menu->mRefresh = 1;
}

namespace test_menu {

// The lists start in the safe area's top left corner, below the table's own score display when
// that stands there (the machine's display must stay readable under the test mode).
float Top(float left) {
    float top = float(gSafeArea.top);
    CPBTable* table = gCurrentTable;
    GUIControlBase* displays[2] = {table ? table->mHudDmdDisplay : nullptr, table ? table->mHudLcdDisplay : nullptr};
    // The second display is tested against the top that the first may have raised. From a top of
    // 20, a visible display near the left edge that spans 30 to 90 moves it to 98; max keeps a
    // display higher up from pulling it back.
    for (GUIControlBase* d : displays)
        if (d && d->mVisible && d->mLeft < left + 200.0f && d->mTop < top + 200.0f) top = std::max(top, d->mBottom + 8.0f);
    return top;
}

} // namespace test_menu

TestMenu::TestMenu(float indent) : GUITestModeList(0.0f, 0.0f) {
    // gSafeArea has to be computed before the two positions read it.
    Layout_ComputeSafeArea();
    SetX(float(gSafeArea.left) + indent);
    SetY(test_menu::Top(float(gSafeArea.left) + indent));
    mWrapControls = 1;
}

void TestMenu::AddLine(GUITestModeItem* line) {
    line->AdjustValue(kTestShow);
    line->SetParent(this);
    mItems.push_back(line);
    AddChild(line);
}

// The cast is unchecked here and in Update, so only GUITestModeItem lines may become children.
GUITestModeItem* TestMenu::Line(int index) {
    if (index < 0 || index >= int(mChildren.size())) return nullptr;
    return static_cast<GUITestModeItem*>(mChildren[size_t(index)]);
}

int TestMenu::Update() {
    const bool all = mRefresh != 0;
    // Cleared before the loop, so a request made while a line formats lasts until the next update.
    mRefresh = 0;
    for (GUIControlBase* child : mChildren) {
        auto* line = static_cast<GUITestModeItem*>(child);
        if (all || line->mLive) line->AdjustValue(kTestShow);
    }
    return GUITestModeList::Update();
}

int TestMode_SendMenuEvent(int id, int32_t data0, int32_t data1) {
    const int32_t data[2] = {data0, data1};
    return GUIManager::Instance()->SendGUIEvent(GUIMessage{id, 4, 1}, data);
}

void TestMode_RegisterMenu(int id, TestMenuFactory factory) {
    // Id 0 is refused, so its slot stays null.
    if (id < 1 || id >= kTestMenuIds) return;
    test_menu::gFactories[id] = factory;
}

GUIUserInterface* TestMode_CreateMenu(int id, int argument) {
    if (id < 1 || id >= kTestMenuIds || !test_menu::gFactories[id]) return nullptr;
    return test_menu::gFactories[id](argument);
}

void TestMode_SetOverlayFactory(GUIUserInterface* (*factory)()) {
    test_menu::gOverlayFactory = factory;
}

GUIUserInterface* TestMode_CreateOverlay() {
    return test_menu::gOverlayFactory ? test_menu::gOverlayFactory() : nullptr;
}
