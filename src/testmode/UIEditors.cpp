/*
 * Builds small GUI interfaces of several classes inside the game and edits them through menu
 * lines. GUIMenu sends a menu event, the factory registered for it makes an editor, and the
 * editor's constructor makes the UI, hands it to TakeUI and adds the lines that act on it. Lines
 * reach the UI through captured pointers, so the UI has to live as long as its editor. Each frame
 * EditUIMenu::Update runs the UI, then the lines, then the size pulse of the chosen control. The
 * chosen type, variant and control index are globals and carry over from one editor to the next.
 */
#include "testmode/UIEditors.h"

#include "engine/FileIO.h"
#include "engine/ResourceArchive.h"
#include "engine/SafeArea.h"
#include "gui/GUIBubble.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIDropDownList.h"
#include "gui/GUIFrame.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIHorizontalTicker.h"
#include "gui/GUIOverlay.h"
#include "gui/GUIRadioButtonList.h"
#include "gui/GUIScreen.h"
#include "gui/GUISelectableList.h"
#include "gui/GUISlider.h"
#include "gui/GUISplashScreen.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUIStickyInterface.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "gui/StickyPointer.h"
#include "testmode/GUIControlsMenu.h"
#include "testmode/GUIEditShared.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>

int32_t gAddControlType = 19, gAddControlVariant = 3;
int32_t gScrollAddControlType = 19, gScrollAddControlVariant = 3;
int32_t gEditControlIndex = 0;
// The sign of gPulseStep is the direction of the pulse. EditUIMenu::Update flips it once the
// offset passes 0.03 on either side.
float gPulseOffset = 0.0f, gPulseStep = 0.006f;
int32_t gNewScreenIsSplash = 0, gNewScrollIsSelectable = 0;

namespace ui_editors {

constexpr int kTemplateFont = 80;
constexpr int kTypeCycle = 36; // type numbers 1 to 35 are offered

// Indexed by the variant number. StepAddChoice stops only at 0 and 3, the two variants
// CreateControlTemplate can build.
const char* const kButtonVariantNames[] = {"GUIButtonGeneric", "GUIButtonPush", "GUIButtonHighlight",
                                           "GUIButtonSticky"};
const char* const kPointerVariantNames[] = {"GUIBasicPointer", "GUIStickyPointer"};

// Names the offered control for the "Add Control" line. Variants outside a table fall back to
// entry 0, so the index stays in range; for types other than buttons and pointers the variant is
// ignored.
const char* ChoiceName(int type, int variant) {
    if (type == kGUIButton) return kButtonVariantNames[variant >= 0 && variant < 4 ? variant : 0];
    if (type == kGUIPointer) return kPointerVariantNames[variant == 1 ? 1 : 0];
    return ControlTypeName(type);
}

// The types common to the editors. The frame, screen, scroll and sticky editors allow exactly
// these; the heads-up display and overlay editors add a few of their own.
bool FrameTypeAllowed(int type) {
    switch (type) {
    case kGUIButton:
    case kGUITextLabel:
    case kGUICheckBox:
    case kGUIGraphic:
    case kGUIBubble:
    case kGUIHorizontalTicker:
    case kGUIPointer:
        return true;
    default:
        return false;
    }
}

// Turns a pad action into a step of 1 or -1. Callers take 0 to mean that the action is no step, as
// with select.
int Direction(int action) {
    return action == kTestRight ? 1 : action == kTestLeft ? -1 : 0;
}

// The width (first) or height of the bitmap a UI's background names; -1 without one.
float BackgroundSize(GUIControlBase* ui, bool height) {
    // The bitmap starts with its width and then its height, each 16 bits with the low byte first.
    // Bytes 0x80 0x02 at the start give 0x0280, a width of 640. Joining single bytes needs no
    // alignment of the data.
    const RSID rsid = ui->GetRSID();
    if (rsid == 0) return -1.0f; // no background: the size stays
    const auto* data = static_cast<const uint8_t*>(LoadResource(rsid));
    if (!data) return -1.0f;
    const int at = height ? 2 : 0;
    return float(uint16_t(data[at] | (data[at + 1] << 8)));
}

// Builds the UI from the class's test file when one was saved; until then the UI stays as made
// (the file reader would stop the game on a break screen for the missing file).
template <class UI> UI* BuildFromFile(UI* ui, const char* file) {
    // Hands back the pointer it was given, null included, so the call can stand directly inside
    // TakeUI, which does the null check.
    if (ui && FileOpen(file, nullptr, 0)) ui->BuildFromSpecification(file, 0);
    return ui;
}

} // namespace ui_editors

// ---------------------------------------------------------------------------------------------
// The base
// ---------------------------------------------------------------------------------------------

EditUIMenu::EditUIMenu() = default;

// Deletes the UI the editor owns and drops mCurrentControl with it, since that pointer only refers
// to one of the UI's children. The enum tables are closed last.
EditUIMenu::~EditUIMenu() {
    delete mEditedUI;
    mEditedUI = nullptr;
    mCurrentControl = nullptr;
    GUIEnums_Close();
}

// Asks the platform on each call instead of keeping the value, so the steppers that wrap and scale
// by it use the size of the moment.
float EditUIMenu::ScreenW() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return float(w);
}

float EditUIMenu::ScreenH() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return float(h);
}

// Looks for the pointer among the UI's children and compares addresses only, so a control that was
// deleted elsewhere is not touched. Code that reads or resizes the current control should get it
// here and not from mCurrentControl directly.
GUIControlBase* EditUIMenu::CurrentControl() {
    if (!mCurrentControl) return nullptr;
    bool child = false;
    if (mEditedUI)
        for (int i = 0, n = mEditedUI->GetChildCount(); i < n && !child; ++i)
            child = mEditedUI->GetChild(i) == mCurrentControl;
    if (!child) {
        // Clearing the pointer and the pulse together keeps Update from resizing a control that is
        // gone.
        mCurrentControl = nullptr;
        mPulseActive = 0;
        mRefresh = 1; // the "Edit Control" line no longer names it
    }
    return mCurrentControl;
}

// Undoes the pulse by writing back the size saved when the control was chosen. It works on the
// current control, so it has to run before mCurrentControl is changed to another one.
void EditUIMenu::RestoreSavedSize() {
    if (GUIControlBase* control = CurrentControl()) {
        control->SetWidth(mSavedWidth);
        control->SetHeight(mSavedHeight);
    }
}

// Stores the UI before anything else, so the destructor frees it. The resources are loaded here,
// after BuildFromFile has run, so that controls read from the file are already in the UI. On false
// the constructors return at once, because the line builders use mEditedUI without a check.
bool EditUIMenu::TakeUI(GUIContainer* ui, bool openEnums) {
    mEditedUI = ui;
    if (!ui) return false;
    ui->LoadResources();
    if (openEnums) GUIEnums_Open();
    return true;
}

// Does nothing while the menu is hidden, so the UI and the pulse stand still behind the control
// editor.
int EditUIMenu::Update() {
    if (!mVisible) return 1;
    if (mEditedUI) mEditedUI->Update();
    TestMenu::Update();
    // The control is looked up anew each frame, before the pulse writes to it, as it may have been
    // deleted since the last one.
    GUIControlBase* control = CurrentControl();
    if (control && mPulseActive) {
        // The factor is applied to the saved size and not to the present one, so rounding and
        // earlier pulses do not add up. With a saved width of 200 and an offset of 0.012 the
        // control is drawn 202.4 wide.
        gPulseOffset += gPulseStep;
        if (gPulseOffset > 0.03f || gPulseOffset < -0.03f) gPulseStep = -gPulseStep;
        const float f = 1.0f + gPulseOffset;
        control->SetWidth(mSavedWidth * f);
        control->SetHeight(mSavedHeight * f);
    }
    return 1;
}

// Starts the pulse when the last line is selected and ends it when another one is. This relies on
// "Edit Control" being the last line of every editor. The size is saved before the first pulse
// changes it, and written back when the selection leaves.
int EditUIMenu::OnSelectionChanged(int direction) {
    GUIControlBase* control = CurrentControl();
    if (!mChildren.empty() && mSelected == mChildren.back() && control) {
        mSavedWidth = control->GetWidth();
        mSavedHeight = control->GetHeight();
        mPulseActive = 1;
    } else if (control && mPulseActive) {
        RestoreSavedSize();
        mPulseActive = 0;
    }
    return GUITestModeList::OnSelectionChanged(direction);
}

// ---- The shared lines ----

void EditUIMenu::AddSaveLine() {
    // Label and path are both made from the type name of the UI. They are kept in members because
    // the line's callback reads the path long after this method has returned.
    std::snprintf(mSaveLabel, sizeof mSaveLabel, "Save %s UI", ControlTypeName(mEditedUI->mType));
    std::snprintf(mSavePath, sizeof mSavePath, "Dev\\TestMode\\GUI\\Test_%s.xml",
                  ControlTypeName(mEditedUI->mType));
    Add<TestFileLine>(
        TestFileLine::Spec{mSaveLabel, [this] { return mSavePath; },
                           [this](std::string& bytes) { return GUIEdit_WriteXML(mEditedUI, bytes); }});
}

void EditUIMenu::AddPositionLines() {
    // The lambdas copy this pointer, not the editor's member. That holds because the editor keeps
    // the same UI from its constructor to its destructor.
    GUIContainer* ui = mEditedUI;
    auto position = [ui](const char* format, bool vertical) {
        TestFloatLine::Spec spec{format,
                                 [ui, vertical] { return vertical ? ui->mTop : ui->mLeft; },
                                 [ui, vertical](float v) { vertical ? ui->SetY(v) : ui->SetX(v); },
                                 0.0f,
                                 -FLT_MAX,
                                 FLT_MAX};
        // The step size is read at each press, so a change of it counts from the next press on.
        // Horizontal positions wrap by the screen width, vertical ones by its height.
        spec.stepper = [vertical](float v, int direction) {
            return GUIEdit_WrapPosition(v, float(direction) * GUIEdit_PositionStep(),
                                        vertical ? ScreenH() : ScreenW());
        };
        return spec;
    };
    auto size = [ui](const char* format, bool vertical) {
        TestFloatLine::Spec spec{format,
                                 [ui, vertical] { return vertical ? ui->GetHeight() : ui->GetWidth(); },
                                 [ui, vertical](float v) { vertical ? ui->SetHeight(v) : ui->SetWidth(v); },
                                 0.0f,
                                 0.0f,
                                 FLT_MAX};
        // Sizes are scaled by a fraction, where positions move by a fixed step; the spec's lower
        // limit of 0 is for sizes alone.
        spec.stepper = [vertical](float v, int direction) {
            return GUIEdit_ScaleSize(v, direction, GUIEdit_SizeFraction(), vertical ? ScreenH() : ScreenW());
        };
        // Select gives the UI its background bitmap's size again.
        spec.accept = [ui, vertical] {
            // A negative answer means there is no bitmap to measure, and the size is kept. Each
            // line restores only its own dimension: select on the width line leaves the height
            // alone.
            const float bitmap = ui_editors::BackgroundSize(ui, vertical);
            if (bitmap >= 0.0f) vertical ? ui->SetHeight(bitmap) : ui->SetWidth(bitmap);
            return 1;
        };
        return spec;
    };
    Add<TestFloatLine>(position("mX = %.2f", false));
    Add<TestFloatLine>(position("mY = %.2f", true));
    Add<TestFloatLine>(size("mWidth = %.2f", false));
    Add<TestFloatLine>(size("mHeight = %.2f", true));
}

void EditUIMenu::AddAlignLines() {
    GUIContainer* ui = mEditedUI;
    auto align = [ui](const char* format, bool vertical) {
        TestChoiceLine::Spec spec{format,
                                  [ui, vertical] { return int(vertical ? ui->mAlignY : ui->mAlignX); },
                                  [ui, vertical](int v) { vertical ? ui->SetAlignY(v) : ui->SetAlignX(v); },
                                  [] { return 2; }, // -1, 0 and 1
                                  [vertical](int index) { return GUIEdit_AlignName(index, vertical); }};
        // The alignment values begin at -1, so the choice must not start at index 0.
        spec.first = -1;
        return spec;
    };
    Add<TestChoiceLine>(align("mAlignX = %s", false));
    Add<TestChoiceLine>(align("mAlignY = %s", true));
}

void EditUIMenu::AddBackgroundLine() {
    GUIContainer* ui = mEditedUI;
    Add<TestCustomLine>(TestCustomLine::Spec{"mBackround",
                                             [ui](int action) {
                                                 // Left and right look for the next image that way.
                                                 // Select gives no direction, so it sets the present
                                                 // background again.
                                                 RSID rsid = ui->GetRSID();
                                                 if (const int d = ui_editors::Direction(action)) {
                                                     rsid = GUIEdit_NextImage(rsid, d);
                                                     if (rsid == 0)
                                                         return 0; // no image in the range: nothing changes
                                                 }
                                                 ui->SetRSID(rsid);
                                                 return 1;
                                             },
                                             [ui](GUITestModeItem& line) {
                                                 const RSID rsid = ui->GetRSID();
                                                 char name[128];
                                                 // A resource without a known name leaves the line's
                                                 // text as it was.
                                                 if (rsid == 0)
                                                     line.Printf("No Backround");
                                                 else if (GUIDump_ResourceName(rsid, name, int(sizeof name)))
                                                     line.Printf("mBackround = %s", name);
                                             }});
}

void EditUIMenu::AddControlLines() {
    // Both lines go through virtual methods, so the scroll editor's own choice and way of adding
    // apply without lines of its own. "Edit Control" has to be added last, since
    // OnSelectionChanged starts the pulse on the last line.
    Add<TestCustomLine>(TestCustomLine::Spec{"Add Control",
                                             [this](int action) { return AdjustAddControl(action); },
                                             [this](GUITestModeItem& line) { ShowAddChoice(line); }});
    Add<TestCustomLine>(TestCustomLine::Spec{"Edit Control",
                                             [this](int action) {
                                                 // Once the control editor is open, this menu is
                                                 // hidden; selecting the first line stops the pulse.
                                                 if (AdjustEditControl(action) == 0) SelectNext();
                                                 return 1;
                                             },
                                             [this](GUITestModeItem& line) { ShowEditControl(line); }});
}

// ---- Adding controls ----

int EditUIMenu::StepAddChoice(int action, int32_t& type, int32_t& variant) {
    const int d = ui_editors::Direction(action);
    if (d == 0) return 1;
    if (d > 0) {
        if (type == kGUIButton) {
            // Only the generic (0) and the sticky (3) button are offered.
            if (++variant < 4) {
                // Jumps over variants 1 and 2: from 0 the increment gives 1, which becomes 3. From
                // 3 it gives 4, so the variant returns to 0 and the type moves on.
                if (variant > 0) variant = 3;
                return 1;
            }
            variant = 0;
        } else if (type == kGUIPointer) {
            // Pointers have two variants, 0 and 1, and both are passed before the type changes.
            if (++variant < 2) return 1;
            variant = 0;
        }
        ++type;
        // Skips types this editor does not allow and wraps past the end: 36 is set to 0 and then
        // raised to 1. The loop ends only if IsControlTypeAllowed accepts at least one type in the
        // range.
        while (!IsControlTypeAllowed(type)) {
            if (type >= ui_editors::kTypeCycle) type = 0;
            ++type;
        }
    } else {
        if (type == kGUIButton) {
            if (--variant >= 0) {
                // The same jump going left: from 3 the decrement gives 2, which becomes 0. From 0
                // it gives -1, and the type steps back instead.
                if (variant < 3) variant = 0;
                return 1;
            }
            variant = 0;
        } else if (type == kGUIPointer) {
            if (--variant >= 0) return 1;
            variant = 0;
        }
        --type;
        // Wraps the other way: 0 is set to 36 and then lowered to 35.
        while (!IsControlTypeAllowed(type)) {
            if (type <= 0) type = ui_editors::kTypeCycle;
            --type;
        }
    }
    return 1;
}

// Left and right only change the offer; select makes the control. The new control becomes the
// current one, so "Edit Control" names it at once. When there is no template the current control
// is cleared and nothing is added.
int EditUIMenu::AdjustAddControl(int action) {
    if (action != kTestAccept) return StepAddChoice(action, gAddControlType, gAddControlVariant);
    GUIControlBase* control = CreateControlTemplate(gAddControlType, gAddControlVariant);
    mCurrentControl = control;
    if (control) AddNewControl(control);
    return 1;
}

// The control gets its parent before it joins the children. The refresh lets the lines show the
// new current control.
void EditUIMenu::AddNewControl(GUIControlBase* control) {
    control->SetParent(mEditedUI);
    mEditedUI->AddChild(control);
    mRefresh = 1;
}

void EditUIMenu::ShowAddChoice(GUITestModeItem& line) {
    line.Printf("Add :%s", ui_editors::ChoiceName(gAddControlType, gAddControlVariant));
}

// Makes a control with sample text and the first image found, placed by fractions of the screen.
// The caller has to give it a parent and add it to a UI. Without an image no type can be made, not
// even those that show only text.
GUIControlBase* EditUIMenu::CreateControlTemplate(int type, int variant) {
    const RSID r = GUIEdit_FirstImage();
    if (r == 0) return nullptr;
    const float w = ScreenW(), h = ScreenH();
    const int font = ui_editors::kTemplateFont;
    static const char* const kItems[] = {"label1", "label2", "label3", "label4", nullptr};
    switch (type) {
    case kGUIRadioButtonList: {
        auto* list = new GUIRadioButtonList(w / 4, 0.0f, "Radio button list", kItems, font, r, r, nullptr);
        if (list) {
            list->SetWidth(w / 3);
            list->SetHeight(h / 3);
        }
        return list;
    }
    case kGUIDropDownList: {
        // The drop-down list needs an image package of its own; without one there is no template,
        // even though the first image exists.
        const RSID boxes = GUIEdit_FindPackage(5);
        if (boxes == 0) return nullptr;
        return new GUIDropDownList(w / 2, h / 8, boxes, w / 6, h / 12, 4, font, 20.0f, kItems, nullptr);
    }
    case kGUIButton:
        if (variant == 0) return new GUIButtonGeneric(w / 2, h / 2, r, 0, "button text", font, nullptr);
        if (variant == 3) {
            auto* button = new GUIStickyButton(w / 2, h / 2, r, 1.3f, 1.6f, 0, nullptr);
            if (button) button->SetTextAndFont("sticky button", font);
            return button;
        }
        // Variants 1 and 2 have no template, which matches the two that StepAddChoice offers.
        return nullptr;
    case kGUISlider:
        return new GUISlider(r, r, w / 4, 3 * w / 4, 1, h / 2, nullptr);
    case kGUITextLabel:
        return new GUITextLabel("text label", font, nullptr, w / 2, h / 2);
    case kGUICheckBox: {
        auto* box = new GUICheckBox(w / 2, "check box label", font, h / 2, r, r, nullptr);
        // Starts checked.
        if (box) box->mChecked = 1;
        return box;
    }
    case kGUIGraphic:
        return new GUIGraphic(r, nullptr, w / 2, h / 2);
    // Bubble and ticker take the same square twice, from the middle of the screen to 200 further
    // right and down. On a 1280 by 720 screen that is 640 to 840 across and 360 to 560 down.
    case kGUIBubble:
        return new GUIBubble(r, "bubble text", w / 2, w / 2 + 200, h / 2, h / 2 + 200, w / 2, w / 2 + 200,
                             h / 2, h / 2 + 200);
    case kGUIHorizontalTicker:
        return new GUIHorizontalTicker(r, w / 2, w / 2 + 200, h / 2, h / 2 + 200, w / 2, w / 2 + 200, h / 2,
                                       h / 2 + 200);
    case kGUIPointer: {
        if (variant != 1) return nullptr;
        const RSID images = GUIEdit_FindPackage(3);
        return images ? new StickyPointer(images, w / 2, h / 2) : nullptr;
    }
    default:
        return nullptr;
    }
}

// ---- Choosing a control ----

int EditUIMenu::AdjustEditControl(int action) {
    const int n = mEditedUI ? mEditedUI->GetChildCount() : 0;
    if (n < 1) return 1;
    GUIControlBase* current = CurrentControl();
    if (action == kTestRight || action == kTestLeft) {
        if (action == kTestRight) {
            // Steps forward and wraps to 0. Without a current control the walk begins at the first
            // child, whatever index was left over.
            if (++gEditControlIndex >= n) gEditControlIndex = 0;
            if (!current) gEditControlIndex = 0;
        } else {
            // The index is shared with editors of other UIs: it is brought inside this one's.
            if (--gEditControlIndex < 0 || gEditControlIndex >= n) gEditControlIndex = n - 1;
        }
        // The old control gets its true size back before the pointer moves on; otherwise it would
        // keep whatever size the pulse had reached. The new control's size is then saved as the
        // base of its pulse.
        if (current) RestoreSavedSize();
        mCurrentControl = mEditedUI->GetChild(gEditControlIndex);
        if (mCurrentControl) {
            mSavedWidth = mCurrentControl->GetWidth();
            mSavedHeight = mCurrentControl->GetHeight();
        }
        return 1;
    }
    if (action == kTestAccept && current) {
        // Open at the control's own size: the pulse stops before the editor shows it.
        RestoreSavedSize();
        mPulseActive = 0;
        GUIControlsMenu_Open(mEditedUI, current);
        return 0;
    }
    return 1;
}

void EditUIMenu::ShowEditControl(GUITestModeItem& line) {
    if (!mEditedUI || mEditedUI->GetChildCount() < 1) {
        line.Printf("No Controls Added");
        return;
    }
    // With children but none chosen, the line's text is left alone.
    if (GUIControlBase* control = CurrentControl())
        line.Printf("Edit %s Control", ControlTypeName(control->mType));
}

// ---------------------------------------------------------------------------------------------
// The editors
// ---------------------------------------------------------------------------------------------

FrameUIMenu::FrameUIMenu() {
    // Returning early leaves mEditedUI null and the menu without lines; Update and the destructor
    // both cope with a null UI.
    const RSID r = GUIEdit_FirstImage();
    if (r == 0) return;
    if (!TakeUI(new GUIFrame(0.0f, 0.0f, ScreenW() / 2, ScreenH() / 2, r, nullptr, -1, -1))) return;
    // The lines appear in the order of these calls. AddControlLines comes last for the sake of
    // OnSelectionChanged, and Finish follows once all lines are there.
    AddSaveLine();
    AddPositionLines();
    AddAlignLines();
    AddBackgroundLine();
    AddControlLines();
    Finish();
}

int FrameUIMenu::IsControlTypeAllowed(int type) {
    return ui_editors::FrameTypeAllowed(type) ? 1 : 0;
}

HudUIMenu::HudUIMenu() {
    if (!TakeUI(ui_editors::BuildFromFile(new GUIHeadsUpDisplay(),
                                          "Dev\\TestMode\\GUI\\Test_GUIHeadsUpDisplay.xml")))
        return;
    AddSaveLine();
    AddPositionLines();
    AddControlLines();
    Finish();
}

// Allows drop-down lists and sliders on top of the common types.
int HudUIMenu::IsControlTypeAllowed(int type) {
    return type == kGUIDropDownList || type == kGUISlider || ui_editors::FrameTypeAllowed(type) ? 1 : 0;
}

OverlayUIMenu::OverlayUIMenu() {
    if (!TakeUI(ui_editors::BuildFromFile(new GUIOverlay(), "Dev\\TestMode\\GUI\\Test_GUIOverlay.xml")))
        return;
    AddSaveLine();
    AddPositionLines();
    AddControlLines();
    Finish();
}

// Allows the heads-up display's types and radio button lists as well.
int OverlayUIMenu::IsControlTypeAllowed(int type) {
    return type == kGUIRadioButtonList || type == kGUIDropDownList || type == kGUISlider ||
                   ui_editors::FrameTypeAllowed(type)
               ? 1
               : 0;
}

ScreenUIMenu::ScreenUIMenu(int splash) {
    const RSID r = GUIEdit_FirstImage();
    if (r == 0) return;
    GUIUserInterface* ui =
        splash ? static_cast<GUIUserInterface*>(new GUISplashScreen(r, 5000, 1000, 1000, 2000, 2))
               : static_cast<GUIUserInterface*>(new GUIScreen(r, nullptr));
    // The enum tables open after the timing lines, just before the background line.
    if (!TakeUI(ui_editors::BuildFromFile(ui, "Dev\\TestMode\\GUI\\Test_GUIScreen.xml"), false)) return;
    AddSaveLine();
    // Null for a plain screen, which then gets no timing lines.
    if (GUISplashScreen* screen = Splash()) {
        // The four times of a splash screen, in milliseconds: the fades and the skip lock stay
        // within the total time; select starts the screen's timing again.
        auto time = [screen](const char* format, int32_t GUISplashScreen::*field,
                             std::function<int32_t()> bound) {
            // The member pointer says which of the four times a line edits, so one lambda builds
            // them all.
            TestIntLine::Spec spec{format,
                                   [screen, field] { return screen->*field; },
                                   [screen, field](int32_t v) { screen->*field = v; },
                                   100,
                                   INT32_MIN,
                                   INT32_MAX};
            // Steps by 100 between 0 and the bound, which is worked out at each press from the
            // other times. With a total of 5000 and a fade out of 1000, a fade in of 3950 goes up
            // to 4000 and stops there. An empty bound, as for the total time, sets no upper limit.
            spec.stepper = [bound](int32_t v, int direction) {
                if (direction < 0) return std::max(v - 100, 0);
                return bound ? std::min(v + 100, bound()) : v + 100;
            };
            spec.accept = [screen] { return screen->mElapsed = 0, 1; };
            return spec;
        };
        Add<TestIntLine>(time("Total Time = %d", &GUISplashScreen::mTimeToShow, nullptr));
        Add<TestIntLine>(time("Fade In Time = %d", &GUISplashScreen::mFadeInTime,
                              [screen] { return screen->mTimeToShow - screen->mFadeOutTime; }));
        Add<TestIntLine>(time("Fade Out Time = %d", &GUISplashScreen::mFadeOutTime,
                              [screen] { return screen->mTimeToShow - screen->mFadeInTime; }));
        Add<TestIntLine>(time("Ignore Skip Time = %d", &GUISplashScreen::mIgnoreSkipTime,
                              [screen] { return screen->mTimeToShow; }));
    }
    // TakeUI was told not to open the tables, so they are opened here, before the background line
    // that names a resource.
    GUIEnums_Open();
    AddBackgroundLine();
    AddControlLines();
    Finish();
}

GUISplashScreen* ScreenUIMenu::Splash() const {
    // The cast tells the two kinds of screen apart by the object itself, so no flag has to be
    // kept.
    return mEditedUI ? dynamic_cast<GUISplashScreen*>(mEditedUI) : nullptr;
}

int ScreenUIMenu::IsControlTypeAllowed(int type) {
    return ui_editors::FrameTypeAllowed(type) ? 1 : 0;
}

// Both kinds of list are handled as a GUILeftRightScroll and read the same file. The lambdas share
// the list pointer with mEditedUI.
ScrollUIMenu::ScrollUIMenu(int selectable) {
    const RSID r = GUIEdit_FirstImage();
    if (r == 0) return;
    const float w = ScreenW(), h = ScreenH();
    GUILeftRightScroll* list =
        selectable ? new GUISelectableList(0.0f, 0.0f, w, h, r) : new GUILeftRightScroll(0.0f, 0.0f, w, h, r);
    if (!TakeUI(ui_editors::BuildFromFile(list, "Dev\\TestMode\\GUI\\Test_GUILeftRightScroll.xml"))) return;
    AddSaveLine();
    AddPositionLines();
    AddBackgroundLine();
    TestToggleLine::Spec wrapping{"mWrapping = %s",
                                  [list] { return int(list->mWrapControls); },
                                  [list](int v) { list->mWrapControls = v; },
                                  "TRUE",
                                  "FALSE",
                                  TestToggleLine::kEitherSwitches};
    Add<TestToggleLine>(wrapping);
    TestFloatLine::Spec rate{"Move Rate = %.2f",
                             [list] { return list->mMoveRate; },
                             [list](float v) { list->mMoveRate = v; },
                             0.1f,
                             -FLT_MAX,
                             FLT_MAX};
    Add<TestFloatLine>(rate);
    TestToggleLine::Spec items{"Add To Scroll List = %s",
                               [this] { return int(mAddToScrollList); },
                               [this](int v) { mAddToScrollList = v; },
                               "TRUE",
                               "FALSE",
                               TestToggleLine::kEitherSwitches};
    Add<TestToggleLine>(items);
    AddControlLines();
    Finish();
}

GUILeftRightScroll* ScrollUIMenu::List() const {
    // The unchecked cast holds because the constructor hands TakeUI nothing but a
    // GUILeftRightScroll or a class derived from it.
    return static_cast<GUILeftRightScroll*>(mEditedUI);
}

int ScrollUIMenu::IsControlTypeAllowed(int type) {
    return ui_editors::FrameTypeAllowed(type) ? 1 : 0;
}

// Works like the base method but on the scroll editor's own type and variant, so its choice does
// not disturb that of the other editors.
int ScrollUIMenu::AdjustAddControl(int action) {
    if (action != kTestAccept) return StepAddChoice(action, gScrollAddControlType, gScrollAddControlVariant);
    GUIControlBase* control = CreateControlTemplate(gScrollAddControlType, gScrollAddControlVariant);
    mCurrentControl = control;
    if (control) AddNewControl(control);
    return 1;
}

// The control is added as a child in either case, since CurrentControl searches the children. With
// the toggle on it also becomes an item of the list, and SelectNext moves the list's selection
// once the control is in both places.
void ScrollUIMenu::AddNewControl(GUIControlBase* control) {
    GUILeftRightScroll* list = List();
    control->SetParent(list);
    if (mAddToScrollList) list->mItems.push_back(control);
    list->AddChild(control);
    if (mAddToScrollList) list->SelectNext();
    mRefresh = 1;
}

void ScrollUIMenu::ShowAddChoice(GUITestModeItem& line) {
    line.Printf("Add :%s", ui_editors::ChoiceName(gScrollAddControlType, gScrollAddControlVariant));
}

StickyUIMenu::StickyUIMenu() {
    const RSID r = GUIEdit_FirstImage();
    if (r == 0) return;
    // The UI is made with the first image and the screen size; a saved file is then read into it.
    if (!TakeUI(ui_editors::BuildFromFile(new GUIStickyInterface(r, ScreenW(), ScreenH(), 0.0f, 0.0f),
                                          "Dev\\TestMode\\GUI\\Test_GUIStickyInterface.xml")))
        return;
    AddSaveLine();
    AddPositionLines();
    AddBackgroundLine();
    AddControlLines();
    Finish();
}

int StickyUIMenu::IsControlTypeAllowed(int type) {
    return ui_editors::FrameTypeAllowed(type) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The root of the UI editors and the registration
// ---------------------------------------------------------------------------------------------

GUIMenu::GUIMenu() {
    // The screen and scroll lines choose their variant with the adjust buttons.
    auto variant = [](const char* plain, const char* other, int32_t* choice, int eventId) {
        TestToggleLine::Spec spec{
            "%s",  [choice] { return int(*choice); }, [choice](int v) { *choice = v; }, other,
            plain, TestToggleLine::kEitherSwitches};
        // Select must open the editor and not flip the toggle, so switching is left to the adjust
        // buttons. The choice 0 shows the plain name and 1 the other one.
        spec.acceptSwitches = false;
        spec.accept = [choice, eventId](int) {
            TestMode_SendMenuEvent(eventId, *choice);
            return 1;
        };
        return spec;
    };
    // The event numbers here have to match those in TestMode_RegisterGUIEditors, or a line opens
    // the wrong editor.
    Add<TestToggleLine>(variant("New SCREEN", "New SPLASH SCREEN", &gNewScreenIsSplash, 25));
    Add<TestSubMenuLine>("New OVERLAY", 26);
    Add<TestSubMenuLine>("New FRAME", 27);
    Add<TestSubMenuLine>("New HUD", 31);
    Add<TestToggleLine>(variant("New L/R SCROLL", "New SELECTABLE LIST", &gNewScrollIsSelectable, 28));
    Add<TestSubMenuLine>("New STICKY INTERFACE", 29);
    Finish();
}

namespace ui_editors {

// The registration takes a function and not a class, so each menu class gets its own instance of
// this template.
template <class Menu> GUIUserInterface* Make(int) {
    return new Menu();
}

// The event's data word is the choice of the root menu's line, read here (the factory gets no
// data words).
template <class Menu, int32_t* choice> GUIUserInterface* MakeWith(int) {
    // The choice is a template argument, which keeps this a plain function, and its value is read
    // when the menu is made, not when it is registered.
    return new Menu(*choice);
}

} // namespace ui_editors

// Number 21 opens the root menu itself; 25 to 29 and 31 are the events its lines send.
void TestMode_RegisterGUIEditors() {
    using namespace ui_editors;
    TestMode_RegisterMenu(21, Make<GUIMenu>);
    TestMode_RegisterMenu(25, MakeWith<ScreenUIMenu, &gNewScreenIsSplash>);
    TestMode_RegisterMenu(26, Make<OverlayUIMenu>);
    TestMode_RegisterMenu(27, Make<FrameUIMenu>);
    TestMode_RegisterMenu(28, MakeWith<ScrollUIMenu, &gNewScrollIsSelectable>);
    TestMode_RegisterMenu(29, Make<StickyUIMenu>);
    TestMode_RegisterMenu(30, GUIControlsMenu_Create);
    TestMode_RegisterMenu(31, Make<HudUIMenu>);
}
