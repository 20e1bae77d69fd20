/*
 * Gives the test-mode editors their common arithmetic, searches, drawing and saving. The stepping
 * helpers turn a value and a direction into the next value, taking their pace from the triggers
 * held at that moment; the image helpers walk the GUI's resource id range through one ring search.
 * The menu base hands input and drawing first to the edited UI and then to its own lines, guarding
 * the fill colour while the outlines are drawn. Saving writes the UI to memory, then writes each
 * descendant again by itself to find failures that its container does not report.
 */
#include "testmode/GUIEditShared.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/SafeArea.h"
#include "gui/GUIContainer.h"
#include "gui/GuiPlatformServices.h"
#include "platform/CPCApp.h"
#include "platform/ControllerButtonMask.h"
#include "platform/ControllerState.h"
#include "platform/CPCRenderState.h"

#include <cstdio>
#include <cstdlib>

namespace gui_edit_shared {

// The index is the type number, so the order must not change and a new type goes at the end: 0 is
// Unset, 19 GUIButton and 35 GUIListDropDown.
const char* const kControlTypeNames[] = {
    "Unset",
    "GUIStickyInterface",
    "GUIDialogBox",
    "GUIHeadsUpDisplay",
    "GUILeftRightScroll",
    "GUIOptionScrollLR",
    "GUIOSK",
    "GUIDualLRScroll",
    "GUISelectableList",
    "GUIControllerSelectList",
    "GUIScreen",
    "GUIOverlay",
    "GUIControllerInterface",
    "GUIComponentScreen",
    "GUIUserInterface",
    "GUIFrame",
    "GUIRadioButtonList",
    "GUIDropDownBox",
    "GUIContainer",
    "GUIButton",
    "GUIPicture",
    "GUIScrollBar",
    "GUISlider",
    "GUISplashScreen",
    "GUITextLabel",
    "GUIVideo",
    "GUITextList",
    "GUICheckBox",
    "GUIGraphic",
    "GUIBubble",
    "GUIHorizontalTicker",
    "GUIPointer",
    "GUIDuzeriZCDDisplay",
    "GUIDuzerizDotDisplay",
    "GUITextField",
    "GUIListDropDown",
};
constexpr int kControlTypeCount = int(sizeof kControlTypeNames / sizeof kControlTypeNames[0]);

uint32_t HeldButtons() {
    return gMergedController.mButtons;
}

} // namespace gui_edit_shared

const char* ControlTypeName(int type) {
    using namespace gui_edit_shared;
    return type >= 0 && type < kControlTypeCount ? kControlTypeNames[type] : kControlTypeNames[0];
}

const char* GUIEdit_AlignName(int align, bool vertical) {
    if (align < 0) return vertical ? "TOP" : "LEFT";
    if (align > 0) return vertical ? "BOTTOM" : "RIGHT";
    return "CENTER";
}

// The left trigger is tested first, so holding both triggers gives the coarse step.
float GUIEdit_PositionStep() {
    const uint32_t held = gui_edit_shared::HeldButtons();
    if (held & BUTTON_LT) return 6.0f;
    if (held & BUTTON_RT) return 1.0f;
    return 3.0f;
}

float GUIEdit_SizeFraction() {
    const uint32_t held = gui_edit_shared::HeldButtons();
    if (held & BUTTON_LT) return 0.04f;
    if (held & BUTTON_RT) return 0.005f;
    return 0.015f;
}

// The overshoot is dropped, not carried over: with max 640, 638 + 6 gives 0 rather than 4. A value
// of exactly 0 or max is kept.
float GUIEdit_WrapPosition(float value, float delta, float max) {
    value += delta;
    if (value > max) return 0.0f;
    if (value < 0.0f) return max;
    return value;
}

// The step is proportional to the size: 200 grown by 0.015 becomes 203, and shrinking that gives
// 199.955, not 200. A size of 0 therefore stays 0 in either direction.
float GUIEdit_ScaleSize(float value, int direction, float fraction, float max) {
    value += float(direction) * value * fraction;
    if (value > max) return max;
    if (value < 0.0f) return 0.0f;
    return value;
}

int GUIEdit_StepAlign(int align, int direction) {
    align += direction;
    if (align > 1) return -1;
    if (align < -1) return 1;
    return align;
}

RSID GUIEdit_RingSearch(RSID start, RSID first, RSID last, int direction,
                        const std::function<bool(RSID)>& test) {
    if (last < first || (direction != 1 && direction != -1)) return start;
    // Counted in 64 bits, so that stepping past an end or taking the ring's size cannot overflow a
    // 32-bit id.
    const int64_t ringSize = int64_t(last) - first + 1;
    int64_t candidate = start;
    int64_t inRing = 0; // candidates tested inside the ring
    while (inRing < ringSize) {
        candidate += direction;
        if (direction > 0 && candidate > last) candidate = first;
        if (direction < 0 && candidate < first) candidate = last;
        // Only a start inside the ring is met again; it ends the search untested, so a result
        // equal to start means that no other id was accepted.
        if (candidate == start) break;
        // A start outside the ring is never met again, so this count ends the search. Ids passed
        // on the way to the ring are tested as well but not counted.
        if (candidate >= first && candidate <= last) ++inRing;
        if (test(RSID(candidate))) return RSID(candidate);
    }
    return start;
}

bool GUIEdit_IsImage(RSID rsid) {
    return CResourceManager::Instance()->IsImageResource(rsid) != 0;
}

RSID GUIEdit_NextImage(RSID current, int direction) {
    const bool inside = current >= kGUIImageFirst && current <= kGUIImageLast;
    // From outside the range the whole range is searched from its near end.
    const RSID start = inside ? current : direction > 0 ? kGUIImageFirst - 1 : kGUIImageLast + 1;
    // From 8526 going up, the first candidate is 8441. From outside, the start is 8440 or 8527, so
    // the first candidate is the range's near end and all 86 ids can be tested.
    const RSID found = GUIEdit_RingSearch(start, kGUIImageFirst, kGUIImageLast, direction, GUIEdit_IsImage);
    if (found != start) return found;
    // Nothing else was found: a current id that is itself an image is the only one and stays;
    // otherwise 0 keeps the out-of-range start from being returned as an id.
    return inside && GUIEdit_IsImage(current) ? current : 0;
}

RSID GUIEdit_FirstImage() {
    for (RSID id = kGUIImageFirst; id <= kGUIImageLast; ++id)
        if (GUIEdit_IsImage(id)) return id;
    return 0;
}

RSID GUIEdit_FindPackage(int count) {
    for (RSID id = kGUIImageFirst; id <= kGUIImageLast; ++id)
        if (GetPackageResourceCount(id) == count) return id;
    return 0;
}

void DrawThickRectOutline(float left, float right, float top, float bottom, float width, float height,
                          float thickness) {
    GuiPlatform::DrawScreenRect(left, top, thickness, height);
    GuiPlatform::DrawScreenRect(left, top, width, thickness);
    GuiPlatform::DrawScreenRect(right, top, thickness, height);
    GuiPlatform::DrawScreenRect(left, bottom, width, thickness);
}

void GUIEdit_OutlineControl(GUIControlBase* control, uint8_t red, uint8_t green, uint8_t blue) {
    if (!control) return;
    GuiPlatform::SetFillColour(red, green, blue);
    DrawThickRectOutline(control->mLeft, control->mRight, control->mTop, control->mBottom,
                         control->GetWidth(), control->GetHeight(), 3.0f);
}

void GUIEdit_OutlineSafeArea() {
    // Computed anew at each draw, before gSafeArea is read below.
    Layout_ComputeSafeArea();
    GuiPlatform::SetFillColour(0, 255, 0);
    DrawThickRectOutline(float(gSafeArea.left), float(gSafeArea.right), float(gSafeArea.top),
                         float(gSafeArea.bottom), float(gSafeArea.width), float(gSafeArea.height), 3.0f);
}

int GUIEditMenu::HandleInput(SGUIEvent* event) {
    if (!mVisible) return 1;
    // The UI's answer is ignored, so the menu's lines get the event even when the UI has acted on
    // it.
    if (GUIContainer* ui = ShownUI()) ui->HandleInput(event);
    return GUITestModeList::HandleInput(event);
}

int GUIEditMenu::Render() {
    if (!mVisible) return 1;
    {
        // Lives only to the end of this block, so the fill colour is back before the menu's
        // background and lines are drawn.
        GUIEditFillColour keep;
        if (GUIContainer* ui = ShownUI()) {
            ui->Render();
            GUIEdit_OutlineControl(ui, 255, 255, 0);
        }
        DrawOutlines();
        GUIEdit_OutlineSafeArea();
    }
    // The lines are drawn without the list's screen clipping.
    if (!DrawBackground()) return 0;
    return RenderChildren() ? 1 : 0;
}

// Without an app or render state the members keep their defaults, and the destructor then sets
// white.
GUIEditFillColour::GUIEditFillColour() {
    if (gApp && gApp->mRenderState) gApp->mRenderState->GetFillColour(&mRed, &mGreen, &mBlue);
}

GUIEditFillColour::~GUIEditFillColour() {
    GuiPlatform::SetFillColour(uint8_t(mRed), uint8_t(mGreen), uint8_t(mBlue));
}

namespace gui_edit_shared {

// The control's own XML as its writer answers it; false when the writer stopped.
bool WriteInto(GUIControlBase* control, std::string* bytes) {
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&text, &size);
    if (!memory) return false;
    const int written = control->WriteXML(memory, 0);
    // The stream must be closed before text and size are read, since open_memstream only settles
    // them on a flush or close. The buffer belongs to the caller and is freed below on success and
    // failure alike.
    const bool closed = std::fclose(memory) == 0;
    if (written && closed && bytes) bytes->assign(text, size);
    std::free(text);
    return written && closed;
}

// A container writes its children without looking at their answers, so a child that stopped
// part-way leaves its element open in a file that looks whole: each control is asked on its own.
bool EveryChildWritesWhole(GUIControlBase* control) {
    if (!control->IsContainer()) return true;
    auto* container = static_cast<GUIContainer*>(control);
    for (int i = 0, n = container->GetChildCount(); i < n; ++i) {
        GUIControlBase* child = container->GetChild(i);
        if (!child) continue;
        if (!WriteInto(child, nullptr)) {
            DebugLog("GUI editor: a %s cannot be written whole (a resource without a name?)",
                     ControlTypeName(child->mType));
            return false;
        }
        // The child's own write can succeed although something inside it stopped, so its children
        // are checked in turn. A deep control is thus written once more for each container above
        // it.
        if (!EveryChildWritesWhole(child)) return false;
    }
    return true;
}

} // namespace gui_edit_shared

bool GUIEdit_WriteXML(GUIControlBase* ui, std::string& bytes) {
    using namespace gui_edit_shared;
    if (!ui) return false;
    // The root's own answer is checked here because the walk only covers what lies below it. On
    // failure the bytes are cleared, so a caller never holds a partial document; a null ui leaves
    // them untouched.
    if (!WriteInto(ui, &bytes) || !EveryChildWritesWhole(ui)) {
        DebugLog("GUI editor: the UI could not be written whole");
        bytes.clear();
        return false;
    }
    return true;
}
