/*
 * Edits one GUI control live, through a menu whose lines each stand for one property of it.
 * GUIControlsMenu_Open leaves the target in gPending, the menu event leads to
 * GUIControlsMenu_Create, and the constructor adds the lines that suit the control's type. Each
 * line passes its action to AdjustValue, which finds the menu's operation in kOperations by
 * property number; the operation checks the type, changes the control and prints the resulting
 * value on the line. The same operation serves for showing and for stepping, so it has to leave
 * the value as it is when the action is only to show.
 */
#include "testmode/GUIControlsMenu.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/SafeArea.h"
#include "gui/GUIBubble.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIContainer.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIHorizontalTicker.h"
#include "gui/GUIRadioButtonList.h"
#include "gui/GUISlider.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUITextLabel.h"
#include "gui/StickyPointer.h"
#include "gui/GuiPlatformServices.h"
#include "testmode/GUIEditShared.h"

#include <algorithm>

int32_t gTextArrayId = 0;
// -1 means that no string has been picked yet, and AdjustText then prints the control's own text
// without an array name. Both values are global, so the next control editor carries on from the
// last array and string.
int32_t gTextArrayIndex = -1;

namespace gui_controls_menu {

// The bitmap ring of the RSID, mark and pressed-bitmap lines, and the font ring.
constexpr RSID kRsidFirst = 8441, kRsidLast = 8525;
constexpr RSID kFontFirst = 76, kFontLast = 91;
constexpr int kLastArrayId = kStringArrayCount - 1;

const char* const kHotspotNames[] = {"NONE",       "UPPER_LEFT",  "UPPER_RIGHT",
                                     "LOWER_LEFT", "LOWER_RIGHT", "CENTER"};

float ScreenWidth() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return float(w);
}

float ScreenHeight() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return float(h);
}

// Showing and accepting give 0, so the operations can write "if (const int d = Direction(action))"
// and step only on left and right.
int Direction(int action) {
    return action == kTestRight ? 1 : action == kTestLeft ? -1 : 0;
}

// The type is tested first because the cast is valid only for a button; mHighlightKind must not be
// read from another kind of control. A null control gives false.
bool IsStickyButton(GUIControlBase* c) {
    return c && c->mType == kGUIButton &&
           static_cast<GUIButtonBase*>(c)->mHighlightKind == GUIButtonBase::kStickyKind;
}

bool IsStickyPointer(GUIControlBase* c) {
    return c && c->mType == kGUIPointer && static_cast<Pointer*>(c)->mPointerKind == 1;
}

// The one operation of each property number 1 to 24.
using Operation = int (GUIControlsMenu::*)(int action, GUITestModeItem& line);
// The index is the property number used in the LineRow tables, so the order here must match those
// numbers: "mFont = " carries 9 and reaches AdjustFont. Entry 0 is null because AdjustValue
// handles the type line itself. A new operation goes at the end, together with a higher limit in
// AdjustValue.
const Operation kOperations[] = {
    nullptr,
    &GUIControlsMenu::AdjustX,
    &GUIControlsMenu::AdjustY,
    &GUIControlsMenu::AdjustWidth,
    &GUIControlsMenu::AdjustHeight,
    &GUIControlsMenu::AdjustAlignX,
    &GUIControlsMenu::AdjustAlignY,
    &GUIControlsMenu::AdjustRSID,
    &GUIControlsMenu::AdjustMarkRSID,
    &GUIControlsMenu::AdjustFont,
    &GUIControlsMenu::AdjustText,
    &GUIControlsMenu::AdjustTextX,
    &GUIControlsMenu::AdjustTextY,
    &GUIControlsMenu::AdjustTextMoveRate,
    &GUIControlsMenu::AdjustTextWidth,
    &GUIControlsMenu::AdjustTextHeight,
    &GUIControlsMenu::AdjustHorizontal,
    &GUIControlsMenu::AdjustPressRSID,
    &GUIControlsMenu::AdjustPressCallback,
    &GUIControlsMenu::AdjustReleaseCallback,
    &GUIControlsMenu::AdjustStickRatio,
    &GUIControlsMenu::AdjustReleaseRatio,
    &GUIControlsMenu::AdjustHotspotAlign,
    &GUIControlsMenu::AdjustSelectTime,
    &GUIControlsMenu::DeleteControl,
};

struct LineRow {
    const char* text;
    int property;
};

// The lines of each control type between the five common ones and "Delete Control".
const LineRow kBubbleLines[] = {{"mRSID = ", 7},       {"mFont = ", 9},   {"mText = ", 10},
                                {"mTextX = ", 11},     {"mTextY = ", 12}, {"mTextWidth = ", 14},
                                {"mTextHeight = ", 15}};

// The array is taken by reference so that its length N comes from the table itself; a row can be
// added to a table without changing a count.
template <size_t N> void AddRows(GUIControlsMenu& menu, const LineRow (&rows)[N]) {
    for (const LineRow& row : rows) menu.Add<GUIControlLabel>(row.text, row.property);
}

// Chooses the lines by control type. The same property number can appear under different labels: 8
// is the marker of a radio list or slider and the check bitmap of a check box, and AdjustMarkRSID
// tells them apart by type. A sticky button gets the button lines and three more, while a pointer
// that is not sticky gets none of its own.
void AddTypeLines(GUIControlsMenu& menu, GUIControlBase* control) {
    static const LineRow kRadio[] = {{"mRSID = ", 7}, {"mMarker = ", 8}, {"mFont = ", 9}, {"mText = ", 10}};
    static const LineRow kDropDown[] = {{"mRSID = ", 7}, {"mFont = ", 9}};
    static const LineRow kButton[] = {
        {"mRSID = ", 7}, {"mPressRSID = ", 17}, {"mAlignX = ", 5},         {"mAlignY = ", 6},
        {"mFont = ", 9}, {"mText = ", 10},      {"Press callback = ", 18}, {"Release callback = ", 19}};
    static const LineRow kSticky[] = {
        {"mHotspotAlign = ", 22}, {"mStickArea = ", 20}, {"mReleaseArea = ", 21}};
    static const LineRow kSlider[] = {{"mHorizontal = ", 16}, {"mRSID = ", 7}, {"mMarker = ", 8}};
    static const LineRow kLabel[] = {{"mFont = ", 9}, {"mText = ", 10}, {"mAlignX = ", 5}, {"mAlignY = ", 6}};
    static const LineRow kCheck[] = {
        {"mRSID = ", 7}, {"mCheckRSID = ", 8}, {"mFont = ", 9}, {"mText = ", 10}};
    static const LineRow kGraphic[] = {{"mRSID = ", 7}};
    static const LineRow kTicker[] = {{"mTextMoveRate = ", 13}};
    static const LineRow kPointer[] = {{"mRSID = ", 7}, {"mHotspotAlign = ", 22}, {"mSelectTime = ", 23}};
    switch (control->mType) {
    case kGUIRadioButtonList:
        AddRows(menu, kRadio);
        break;
    case kGUIDropDownList:
        AddRows(menu, kDropDown);
        break;
    case kGUIButton:
        AddRows(menu, kButton);
        if (IsStickyButton(control)) AddRows(menu, kSticky);
        break;
    case kGUISlider:
        AddRows(menu, kSlider);
        break;
    case kGUITextLabel:
        AddRows(menu, kLabel);
        break;
    case kGUICheckBox:
        AddRows(menu, kCheck);
        break;
    case kGUIGraphic:
        AddRows(menu, kGraphic);
        break;
    case kGUIHorizontalTicker:
        // A ticker also has the bubble's text area and bitmap, so it gets its move rate line and
        // then the seven bubble lines, eight in all.
        AddRows(menu, kTicker);
        [[fallthrough]];
    case kGUIBubble:
        AddRows(menu, kBubbleLines);
        break;
    case kGUIPointer:
        if (IsStickyPointer(control)) AddRows(menu, kPointer);
        break;
    default:
        break;
    }
}

// The symbolic name of a GUI resource into name; false when the enum tables have none.
bool ResourceName(RSID rsid, char (&name)[128]) {
    return GUIDump_ResourceName(rsid, name, int(sizeof name));
}

// The UI and control the next control editor opens on.
struct PendingTarget {
    GUIContainer* ui = nullptr;
    GUIControlBase* control = nullptr;
};
PendingTarget gPending;

} // namespace gui_controls_menu

int GUIControlsMenu_Open(GUIContainer* ui, GUIControlBase* control) {
    // The menu event carries only a number, so the two pointers wait in gPending for
    // GUIControlsMenu_Create. They are cleared again after the event, so that an opening which
    // never reached Create leaves no stale target for a later one.
    gui_controls_menu::gPending = {ui, control};
    const int answer = TestMode_SendMenuEvent(30);
    gui_controls_menu::gPending = {};
    return answer;
}

GUIUserInterface* GUIControlsMenu_Create(int) {
    // The target is taken and cleared before the menu is built, so it serves one opening only.
    // Without a waiting target both pointers are null and the menu is built without lines.
    const gui_controls_menu::PendingTarget target = gui_controls_menu::gPending;
    gui_controls_menu::gPending = {};
    return new GUIControlsMenu(target.ui, target.control);
}

// ---- Lines ----

GUIControlLabel::GUIControlLabel(GUIControlBase* menu, const char* labelText, int property)
    : GUITestModeItem(menu, labelText), mProperty(property) {}

int GUIControlLabel::AdjustValue(int action) {
    auto* menu = static_cast<GUIControlsMenu*>(mParent);
    if (!menu) return 1;
    // The type is only shown; no action changes it. A menu whose control has been deleted shows
    // the name of type 0.
    if (mProperty == 0) {
        Printf("Control Type: %s", ControlTypeName(menu->mControl ? menu->mControl->mType : 0));
        return 1;
    }
    // Keeps the index within the table and away from its null first entry.
    if (mProperty < 1 || mProperty > 24) return 1;
    return (menu->*gui_controls_menu::kOperations[mProperty])(action, *this);
}

// ---- The menu ----

GUIControlsMenu::GUIControlsMenu(GUIContainer* ui, GUIControlBase* control)
    : mParentUI(ui), mControl(control) {
    // Without a control there is nothing to list, so no lines are added and Finish is not called.
    if (!control) return;
    // Only a button has press and release callbacks to choose from; for other types the list is
    // not filled.
    if (control->mType == kGUIButton) mPressCallbacks = GUIManager::Instance()->mPressCallbacks;
    static const gui_controls_menu::LineRow kCommon[] = {
        {"mType = ", 0}, {"mX = ", 1}, {"mY = ", 2}, {"mWidth = ", 3}, {"mHeight = ", 4}};
    gui_controls_menu::AddRows(*this, kCommon);
    gui_controls_menu::AddTypeLines(*this, control);
    Add<GUIControlLabel>("Delete Control", 24);
    Finish();
}

// The menu owns neither the UI nor the control: it lets go of the pointers and deletes nothing.
GUIControlsMenu::~GUIControlsMenu() {
    mParentUI = nullptr;
    mControl = nullptr;
}

void GUIControlsMenu::DrawOutlines() {
    if (!mControl) return;
    GUIEdit_OutlineControl(mControl, 255, 0, 0);
    // These two types have a text area of their own, drawn in blue inside the red outline of the
    // control. The ticker is handled as a GUIBubble here, as it is in AdjustTextArea.
    if (mControl->mType == kGUIBubble || mControl->mType == kGUIHorizontalTicker) {
        float x = 0, y = 0, w = 0, h = 0;
        static_cast<GUIBubble*>(mControl)->GetTextArea(&x, &y, &w, &h);
        GuiPlatform::SetFillColour(0, 0, 255);
        DrawThickRectOutline(x, x + w, y, y + h, w, h, 3.0f);
    }
}

int GUIControlsMenu::Update() {
    if (!mVisible) return 1;
    TestMenu::Update();
    // The edited UI is updated after the menu, so it sees what the menu's own update has just
    // changed.
    if (mParentUI) mParentUI->Update();
    return 1;
}

// ---- Position, size and alignment ----

int GUIControlsMenu::AdjustPosition(int action, GUITestModeItem& line, bool vertical) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    // The position stays a float and only the printed value is cut to a whole number: 10.75 shows
    // as 10 and keeps its fraction for the next step.
    float p = vertical ? mControl->mTop : mControl->mLeft;
    if (const int d = Direction(action))
        p = GUIEdit_WrapPosition(p, float(d) * GUIEdit_PositionStep(),
                                 vertical ? ScreenHeight() : ScreenWidth());
    // Runs for every action; when nothing was stepped it writes back the value just read.
    vertical ? mControl->SetY(p) : mControl->SetX(p);
    line.Printf(vertical ? "mY = %d" : "mX = %d", int(p));
    return 1;
}

int GUIControlsMenu::AdjustSize(int action, GUITestModeItem& line, bool vertical) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    float size = vertical ? mControl->GetHeight() : mControl->GetWidth();
    if (const int d = Direction(action)) {
        // The step is a fraction of the present size and not a fixed number of pixels, with the
        // screen's extent passed in as the reference.
        size = GUIEdit_ScaleSize(size, d, GUIEdit_SizeFraction(), vertical ? ScreenHeight() : ScreenWidth());
        // Asks for the other lines to be shown again, since a change of size can alter what they
        // print.
        mRefresh = 1;
    }
    vertical ? mControl->SetHeight(size) : mControl->SetWidth(size);
    line.Printf(vertical ? "mHeight = %d" : "mWidth = %d", int(size));
    return 1;
}

int GUIControlsMenu::AdjustAlign(int action, GUITestModeItem& line, bool vertical) {
    if (!mControl) return 0;
    int align = vertical ? mControl->mAlignY : mControl->mAlignX;
    if (const int d = gui_controls_menu::Direction(action)) {
        // GUIEdit_StepAlign picks the neighbouring alignment; the result is stored for the chosen
        // axis only, and the name printed also depends on the axis.
        align = GUIEdit_StepAlign(align, d);
        mRefresh = 1;
    }
    vertical ? mControl->SetAlignY(align) : mControl->SetAlignX(align);
    line.Printf(vertical ? "mAlignY = %s" : "mAlignX = %s", GUIEdit_AlignName(align, vertical));
    return 1;
}

// These small wrappers fix the axis, because kOperations needs one member function of the same
// signature for each property.
int GUIControlsMenu::AdjustX(int action, GUITestModeItem& line) {
    return AdjustPosition(action, line, false);
}

int GUIControlsMenu::AdjustY(int action, GUITestModeItem& line) {
    return AdjustPosition(action, line, true);
}

int GUIControlsMenu::AdjustWidth(int action, GUITestModeItem& line) {
    return AdjustSize(action, line, false);
}

int GUIControlsMenu::AdjustHeight(int action, GUITestModeItem& line) {
    return AdjustSize(action, line, true);
}

int GUIControlsMenu::AdjustAlignX(int action, GUITestModeItem& line) {
    return AdjustAlign(action, line, false);
}

int GUIControlsMenu::AdjustAlignY(int action, GUITestModeItem& line) {
    return AdjustAlign(action, line, true);
}

// ---- Bitmaps and font ----

int GUIControlsMenu::AdjustRSID(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    RSID rsid = mControl->GetRSID();
    // A control without a bitmap is left alone, so this line cannot give it a first one.
    if (rsid == 0) return 0;
    // The test passed to the search is SetRSID itself, so an accepted candidate is already on the
    // control when the search returns and no separate set follows. Candidates the control refuses
    // are passed over.
    if (const int d = Direction(action))
        rsid = GUIEdit_RingSearch(rsid, kRsidFirst, kRsidLast, d,
                                  [this](RSID candidate) { return mControl->SetRSID(candidate) != 0; });
    char name[128];
    // A bitmap without a symbolic name is kept, but the line is not printed anew.
    if (ResourceName(rsid, name)) line.Printf("mRSID = %s", name);
    return 1;
}

// Works in three steps: read the mark's bitmap by control type, search the ring, and write it back
// by type. Unlike AdjustRSID, the search only asks whether a candidate is an image, so the control
// is not changed until the write.
int GUIControlsMenu::AdjustMarkRSID(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    RSID rsid = 0;
    const char* format = nullptr;
    switch (mControl->mType) {
    case kGUIRadioButtonList: {
        auto* list = static_cast<GUIRadioButtonList*>(mControl);
        // A radio list has no mark to read itself; its first child stands for all the entries. An
        // empty list, or one whose first child is not a check box, is refused.
        GUIControlBase* first = list->GetChild(0);
        if (!first || first->mType != kGUICheckBox) return 0;
        rsid = static_cast<GUICheckBox*>(first)->mCheckRSID;
        format = "radio mark RSID = %s";
        break;
    }
    case kGUISlider:
        rsid = static_cast<GUISlider*>(mControl)->mMarkerRSID;
        format = "slider marker RSID = %s";
        break;
    case kGUICheckBox:
        rsid = static_cast<GUICheckBox*>(mControl)->mCheckRSID;
        format = "check mark RSID = %s";
        break;
    default:
        return 0;
    }
    if (const int d = Direction(action))
        rsid = GUIEdit_RingSearch(rsid, kRsidFirst, kRsidLast, d, GUIEdit_IsImage);
    char name[128] = {};
    // Returning here skips the write, so the control keeps its former mark when the new one has no
    // name. An RSID of 0 is let through with an empty name.
    if (rsid != 0 && !ResourceName(rsid, name)) {
        DebugPrintf("mRSID : %s not found", name);
        return 1;
    }
    // The first switch has already turned away every other type, so the default case can only be a
    // check box.
    switch (mControl->mType) {
    case kGUIRadioButtonList:
        static_cast<GUIRadioButtonList*>(mControl)->SetCheckRSID(rsid);
        break;
    case kGUISlider:
        static_cast<GUISlider*>(mControl)->SetMarker(rsid);
        break;
    default:
        static_cast<GUICheckBox*>(mControl)->SetCheckRSID(rsid);
        break;
    }
    line.Printf(format, name);
    return 1;
}

int GUIControlsMenu::AdjustFont(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    int font = mControl->GetFont();
    // Here the search tests candidates without touching the control, so SetFont has to follow. The
    // ring covers the sixteen resources 76 to 91.
    if (const int d = Direction(action))
        font = GUIEdit_RingSearch(font, kFontFirst, kFontLast, d, GUIEdit_IsImage);
    mControl->SetFont(font);
    if (font == 0) {
        line.Printf("No Font");
        return 1;
    }
    char name[128];
    if (GUIDump_FontName(font, name, int(sizeof name))) line.Printf("mFont = %s", name);
    return 1;
}

int GUIControlsMenu::AdjustPressRSID(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    // The type value alone does not prove the class: a kGUIButton need not be a GUIButtonGeneric,
    // and dynamic_cast gives null for the others.
    auto* button =
        mControl && mControl->mType == kGUIButton ? dynamic_cast<GUIButtonGeneric*>(mControl) : nullptr;
    if (!button) return 0;
    RSID rsid = button->GetPressRSID();
    if (const int d = Direction(action)) {
        // With no pressed bitmap yet the search starts at the ring's near end.
        const RSID start = rsid == 0 && d > 0 ? kRsidFirst - 1 : rsid;
        // As in AdjustRSID, a successful SetPressRSID is the test, so the bitmap found is already
        // in place.
        const RSID found = GUIEdit_RingSearch(start, kRsidFirst, kRsidLast, d, [button](RSID candidate) {
            return button->SetPressRSID(candidate) != 0;
        });
        // Getting the start back means that nothing else was accepted. Keeping the old value then
        // matters for a button without a pressed bitmap: its start is 8440, which lies outside the
        // ring, and the line must still say NOT SET.
        if (found != start) rsid = found;
    } else if (action == kTestAccept) {
        // Accept flips the button between pressed and released, so the pressed state can be held
        // while it is looked at.
        if (button->CheckPressed())
            button->Release();
        else
            button->Press();
    }
    if (rsid == 0) {
        line.Printf("pressRSID NOT SET");
        return 1;
    }
    char name[128];
    if (ResourceName(rsid, name)) line.Printf("mPressRSID = %s", name);
    return 1;
}

// ---- Text ----

int GUIControlsMenu::AdjustText(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    if (!mControl) return 0;
    const char* text = mControl->GetText();
    if (action == kTestRight) {
        // Stepping past the end of an array moves to the first string of the next: in an array of
        // five, index 4 goes on to index 0 of the following array, and the last array is followed
        // by array 0.
        if (++gTextArrayIndex >= GetStringArraySize(gTextArrayId)) {
            gTextArrayId = gTextArrayId >= kLastArrayId ? 0 : gTextArrayId + 1;
            gTextArrayIndex = 0;
        }
        text = mControl->SetTextFromArray(uint32_t(gTextArrayId), gTextArrayIndex);
    } else if (action == kTestLeft) {
        // The mirror of the step above. From the initial state, array 0 and index -1, a first step
        // left lands on the last string of the last array.
        if (--gTextArrayIndex < 0) {
            gTextArrayId = gTextArrayId <= 0 ? kLastArrayId : gTextArrayId - 1;
            gTextArrayIndex = GetStringArraySize(gTextArrayId) - 1;
        }
        text = mControl->SetTextFromArray(uint32_t(gTextArrayId), gTextArrayIndex);
    }
    // The line is formatted with %s, which must not be given a null pointer.
    if (!text) text = "(NULL)";
    if (gTextArrayIndex == -1) {
        line.Printf("mText: %s", text);
    } else {
        const char* array = GUISpec_TextArrayName(gTextArrayId);
        line.Printf("mText: array=%s text=%s", array ? array : "(NULL)", text);
    }
    return 1;
}

int GUIControlsMenu::AdjustTextArea(int action, GUITestModeItem& line, int which, const char* format) {
    using namespace gui_controls_menu;
    // The type test guards the cast below: only a bubble or a ticker may be treated as a
    // GUIBubble.
    if (!mControl || (mControl->mType != kGUIBubble && mControl->mType != kGUIHorizontalTicker)) return 0;
    auto* bubble = static_cast<GUIBubble*>(mControl);
    float area[4] = {};
    bubble->GetTextArea(&area[0], &area[1], &area[2], &area[3]);
    // A reference into the array, so the step changes one of x, y, width and height (0 to 3) while
    // SetTextArea gets all four, the other three unchanged.
    float& value = area[which];
    if (const int d = Direction(action)) {
        // The position wraps on the screen; the size has no bounds.
        if (which == 0)
            value = GUIEdit_WrapPosition(value, float(d), ScreenWidth());
        else if (which == 1)
            value = GUIEdit_WrapPosition(value, float(d), ScreenHeight());
        else
            value += float(d);
    }
    bubble->SetTextArea(area[0], area[1], area[2], area[3]);
    line.Printf(format, double(value));
    return 1;
}

int GUIControlsMenu::AdjustTextX(int action, GUITestModeItem& line) {
    return AdjustTextArea(action, line, 0, "mTextX = %.2f");
}

int GUIControlsMenu::AdjustTextY(int action, GUITestModeItem& line) {
    return AdjustTextArea(action, line, 1, "mTextY = %.2f");
}

int GUIControlsMenu::AdjustTextWidth(int action, GUITestModeItem& line) {
    return AdjustTextArea(action, line, 2, "mTextWidth = %.2f");
}

int GUIControlsMenu::AdjustTextHeight(int action, GUITestModeItem& line) {
    return AdjustTextArea(action, line, 3, "mTextHeight = %.2f");
}

int GUIControlsMenu::AdjustTextMoveRate(int action, GUITestModeItem& line) {
    if (!mControl || mControl->mType != kGUIHorizontalTicker) return 0;
    auto* ticker = static_cast<GUIHorizontalTicker*>(mControl);
    // Direction gives 0 when the line is only shown, so the rate then stays as it is. Steps are
    // one unit and have no limits.
    ticker->mMoveRate += float(gui_controls_menu::Direction(action));
    line.Printf("mTextMoveRate = %.2f", double(ticker->mMoveRate));
    return 1;
}

// ---- Slider, button and pointer ----

int GUIControlsMenu::AdjustHorizontal(int action, GUITestModeItem& line) {
    if (!mControl || mControl->mType != kGUISlider) return 0;
    auto* slider = static_cast<GUISlider*>(mControl);
    // With only two states, left, right and accept all do the same: they flip the orientation.
    if (action == kTestRight || action == kTestLeft || action == kTestAccept)
        slider->SetHorizontal(slider->mHorizontal ? 0 : 1);
    line.Printf(slider->mHorizontal ? "Horizontal Slider = TRUE" : "Horizontal Slider = FALSE");
    return 1;
}

int GUIControlsMenu::AdjustCallback(int action, GUITestModeItem& line, bool press) {
    if (!mControl || mControl->mType != kGUIButton) return 0;
    auto* button = static_cast<GUIButtonBase*>(mControl);
    if (mPressCallbacks.empty()) {
        line.Printf("No Callbacks registered");
        return 1;
    }
    // Works on a local value; the button changes only at the set call further down.
    GUICallback current = press ? button->mPressCallback : button->mReleaseCallback;
    // Where the button's callback stands in the registry, in name order; a button without one
    // stands on the first name.
    auto at = mPressCallbacks.end();
    if (!current.IsSet()) {
        at = mPressCallbacks.begin();
    } else {
        // An entry matches only when object and function both agree, since one function may be
        // registered for several objects. No match leaves the iterator at the end, which means a
        // callback that is set but not registered.
        at = std::find_if(mPressCallbacks.begin(), mPressCallbacks.end(), [&](const auto& entry) {
            return entry.second.mObject == current.mObject && entry.second.mFunction == current.mFunction;
        });
    }
    if (action == kTestRight || action == kTestLeft) {
        // Stepping wraps at both ends, and an unregistered callback moves to the first name. With
        // names A, B and C, a button without a callback stands on A, so right gives it B and left
        // gives it C.
        if (at == mPressCallbacks.end())
            at = mPressCallbacks.begin();
        else if (action == kTestRight)
            at = std::next(at) == mPressCallbacks.end() ? mPressCallbacks.begin() : std::next(at);
        else
            at = at == mPressCallbacks.begin() ? std::prev(mPressCallbacks.end()) : std::prev(at);
        current = at->second;
    }
    // Accept runs the callback at once, for the release line as well, without changing the choice.
    if (action == kTestAccept) current.CallPress();
    // An unset callback is never written, so merely showing the line does not give the button the
    // first name.
    if (current.IsSet()) {
        if (press)
            button->SetPressCallback(current);
        else
            button->SetReleaseCallback(current);
    }
    // The order of the tests matters: the iterator may be dereferenced for its name only once the
    // end has been ruled out, and an unset callback stands on the first name without having it.
    if (!current.IsSet())
        line.Printf(press ? "No Press Callback Set" : "No Release Callback Set");
    else if (at == mPressCallbacks.end())
        line.Printf(press ? "Press Callback Not Registered" : "Release Callback Not Registered");
    else
        line.Printf(press ? "Press CallBack: %s" : "Release CallBack: %s", at->first.c_str());
    return 1;
}

int GUIControlsMenu::AdjustPressCallback(int action, GUITestModeItem& line) {
    return AdjustCallback(action, line, true);
}

int GUIControlsMenu::AdjustReleaseCallback(int action, GUITestModeItem& line) {
    return AdjustCallback(action, line, false);
}

int GUIControlsMenu::AdjustStickAreas(int action, GUITestModeItem& line, bool release) {
    if (!gui_controls_menu::IsStickyButton(mControl)) return 0;
    auto* button = dynamic_cast<GUIStickyButton*>(mControl);
    if (!button) return 0;
    // SetStickAreas takes both ratios together, so both are read and the reference picks the one
    // to step; the other goes back unchanged.
    float stick = button->GetStickAreaRatio(), rel = button->GetReleaseAreaRatio();
    float& value = release ? rel : stick;
    if (const int d = gui_controls_menu::Direction(action)) {
        // Steps of 0.05 are held within 0.5 and 4: from 3.98 a step right gives 4.00 and not 4.03.
        value = std::clamp(value + 0.05f * float(d), 0.5f, 4.0f);
        mRefresh = 1;
    }
    // Showing the line writes nothing to the button, while accept writes the present pair again.
    if (action != kTestShow) button->SetStickAreas(stick, rel);
    line.Printf(release ? "Release Ratio = %.2f" : "Stick Ratio = %.2f", double(value));
    return 1;
}

int GUIControlsMenu::AdjustStickRatio(int action, GUITestModeItem& line) {
    return AdjustStickAreas(action, line, false);
}

int GUIControlsMenu::AdjustReleaseRatio(int action, GUITestModeItem& line) {
    return AdjustStickAreas(action, line, true);
}

int GUIControlsMenu::AdjustHotspotAlign(int action, GUITestModeItem& line) {
    using namespace gui_controls_menu;
    auto* button = IsStickyButton(mControl) ? dynamic_cast<GUIStickyButton*>(mControl) : nullptr;
    auto* pointer = IsStickyPointer(mControl) ? dynamic_cast<StickyPointer*>(mControl) : nullptr;
    // The line serves two unrelated classes, and at most one of these pointers is set because a
    // control has one type. With neither there is nothing to edit.
    if (!button && !pointer) return 0;
    int align = button ? button->GetHotspotAlign() : pointer->GetHotspotAlign();
    if (action == kTestRight) {
        // Stepping goes round 1 to 5: right from CENTER (5) gives UPPER_LEFT (1), and left from
        // UPPER_LEFT gives CENTER. NONE (0) can be shown but not reached by stepping; from it,
        // right gives 1 and left gives 5.
        if (++align > 5) align = 1;
        mRefresh = 1;
    } else if (action == kTestLeft) {
        if (--align < 1) align = 5;
        mRefresh = 1;
    } else if (action == kTestAccept) {
        align = 5;
        mRefresh = 1;
    }
    if (button)
        button->SetHotspotAlign(align, 0.0f, 0.0f);
    else
        pointer->SetHotspotAlign(align);
    // A value outside the table of names is printed as NONE instead of reading beyond it.
    line.Printf("Hotspot Align = %s", kHotspotNames[align >= 0 && align <= 5 ? align : 0]);
    return 1;
}

int GUIControlsMenu::AdjustSelectTime(int action, GUITestModeItem& line) {
    auto* pointer =
        gui_controls_menu::IsStickyPointer(mControl) ? dynamic_cast<StickyPointer*>(mControl) : nullptr;
    if (!pointer) return 0;
    // One step is 100 milliseconds: 500 becomes 600 on right and 400 on left, and stays 500 when
    // the line is only shown.
    pointer->mSelectTime += 100 * gui_controls_menu::Direction(action);
    line.Printf("SelectTime = %d ms", int(pointer->mSelectTime));
    return 1;
}

// ---- Deleting ----

int GUIControlsMenu::DeleteControl(int action, GUITestModeItem& line) {
    // Only accept deletes, and only with a parent UI to remove the control from. Every other
    // action just prints the label.
    if (action == kTestAccept && mControl && mParentUI) {
        mParentUI->RemoveChild(mControl);
        // Cleared before the closing event, so that nothing run by it can reach the removed
        // control through this menu; the other operations return early on a null control.
        mControl = nullptr;
        // Closing deletes this menu with its lines: nothing of them may be touched after it.
        TestMode_SendMenuEvent(0);
        return 1;
    }
    line.Printf("Delete Control");
    return 1;
}
