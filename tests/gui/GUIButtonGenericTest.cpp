/*
 * Drives GUIButtonGeneric in two ways: buttons built in code and fed with events, and buttons read
 * from UI elements and written out again. The callbacks append a character to gLog, so one short
 * string shows which of them ran and in what order. gLog and the drawing and sound records gText
 * and gRec are globals, so a test clears what it is about to judge right before the step that
 * matters. In mState, 0 is idle, 1 pressed and 4 hovered.
 */
#include "gui/GUIButtonGeneric.h"

#include "gui/GUIButtonSpecification.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"

#include "GUITextLabelTestSupport.h"

#include <memory>
#include <string>

namespace gui_button_generic_test {

// What the callbacks of the buttons under test did, in order.
std::string gLog;

// The callbacks ignore the object they are given, so buttons can register them with null. Each
// leaves its own mark, with lower case for the variants that also receive the button.
void LogPress(void*) {
    gLog += "P";
}
void LogDown(void*) {
    gLog += "D";
}
void LogRelease(void*) {
    gLog += "R";
}
void LogDoubleClick(void*) {
    gLog += "2";
}
void LogHold(void*) {
    gLog += "H";
}
void LogControllerPress(void*) {
    gLog += "C";
}
// The test registers the button itself as the object, so both arguments must be the same control.
// A "?" in the log means a wrong pointer came through.
void LogPressedWithPtr(void* object, GUIControlBase* button) {
    gLog += object == button ? "p" : "?";
}
void LogReleasedWithPtr(void*, GUIControlBase*) {
    gLog += "r";
}

constexpr uint32_t kPointerBit = 0x8000;
// Has the type of the button's mask field, and is widened to uint32_t where an event is built from
// it.
constexpr int16_t kButtonA = 0x0004;

// The events of the table: pointer 0 inside (150, 120) or outside (400, 400) the button at
// (100, 100, 200, 140), or controller button A.
enum Event {
    kMoveInside,
    kMoveOutside,
    kPressInside,
    kDoubleInside,
    kHeldInside,
    kHeldOutside,
    kReleaseInside,
    kPressOnEdge,
    kPadPress,
    kPadHeld,
    kPadRelease,
};

// PointerEvent takes the position, then 0 for a pointer that is up, 1 for held or 2 for a double
// click, then the bits newly pressed and newly released. ButtonEvent takes the bits held, newly
// pressed and newly released.
SGUIEvent MakeEvent(Event e) {
    switch (e) {
    case kMoveInside:
        return PointerEvent(150, 120, 0);
    case kMoveOutside:
        return PointerEvent(400, 400, 0);
    case kPressInside:
        return PointerEvent(150, 120, 1, kPointerBit);
    case kDoubleInside:
        return PointerEvent(150, 120, 2, kPointerBit);
    // Held without a newly pressed bit: the pointer went down at some earlier moment, perhaps
    // outside the button. That is the difference from kPressInside.
    case kHeldInside:
        return PointerEvent(150, 120, 1);
    case kHeldOutside:
        return PointerEvent(400, 400, 1);
    case kReleaseInside:
        return PointerEvent(150, 120, 0, 0, kPointerBit);
    // x = 100 is exactly the button's left edge, and the table expects a miss there.
    case kPressOnEdge:
        return PointerEvent(100, 120, 1, kPointerBit);
    case kPadPress:
        return ButtonEvent(uint32_t(kButtonA), uint32_t(kButtonA), 0);
    case kPadHeld:
        return ButtonEvent(uint32_t(kButtonA), 0, 0);
    case kPadRelease:
        return ButtonEvent(0, 0, uint32_t(kButtonA));
    }
    // Reached just for a value outside the enum; it gives that path a return value.
    return SGUIEvent{};
}

class GUIButtonGenericTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        gLog.clear();
    }

    // A left/top aligned button of 100 x 40 at (100, 100) with every callback logging.
    std::unique_ptr<GUIButtonGeneric> MakeButton(const char* text = "") {
        // The 0 after the size means no image, so the size given here counts. The -1 puts the left
        // top corner at the point, where 0 would centre the button on it.
        auto b = std::make_unique<GUIButtonGeneric>(100, 100, 100, 40, 0, -1, text, 0, nullptr);
        b->SetPressCallback(GUICallback(nullptr, LogPress));
        b->SetDownCallback(GUICallback(nullptr, LogDown));
        b->SetReleaseCallback(GUICallback(nullptr, LogRelease));
        // The two callbacks that receive the button stay unset here, so "p" and "r" appear just in
        // tests that add them.
        b->mDoubleClickCallback = GUICallback(nullptr, LogDoubleClick);
        b->mHoldCallback = GUICallback(nullptr, LogHold);
        b->mControllerPressCallback = GUICallback(nullptr, LogControllerPress);
        return b;
    }

    // Passes on what HandleInput answers. In the table that is 3 where the input goes on to
    // others, and 2 when a pressed button is released over itself or by the pad.
    int Send(GUIButtonGeneric& b, Event e) {
        SGUIEvent ev = MakeEvent(e);
        return b.HandleInput(&ev);
    }
};

// One row: a button brought into a state by some events, then one more event.
struct Row {
    const char* name;
    std::vector<Event> before;
    Event event;
    int16_t mask;     // the button's controller buttons
    int requireHover; // mRequireHoverForButtonInput
    int visible;
    int stateAfter;
    const char* log; // callbacks of the last event
    int answer;
};

TEST_F(GUIButtonGenericTest, StateByEventTable) {
    // Some rules to read out of the rows: a pad press logs "PC", the plain press callback before
    // the controller's. Hiding a button stops the pointer but not the pad. Dragging out cancels a
    // pointer press but not a pad press. For the double click row, kDoubleInside presses the
    // button, then kReleaseInside logs R before 2, leaves state 0 and answers 2.
    const Row rows[] = {
        // idle
        {"idle, pointer moves in: hovered", {}, kMoveInside, 0, 0, 1, 4, "", 3},
        {"idle, pointer moves elsewhere", {}, kMoveOutside, 0, 0, 1, 0, "", 3},
        {"idle, pointer press inside: pressed, input goes on", {}, kPressInside, 0, 0, 1, 1, "P", 3},
        {"idle, press on the edge is outside", {}, kPressOnEdge, 0, 0, 1, 0, "", 3},
        {"idle, pad press without mask", {}, kPadPress, 0, 0, 1, 0, "", 3},
        {"idle, pad press with mask", {}, kPadPress, kButtonA, 0, 1, 1, "PC", 3},
        {"idle hidden, pointer press never hits", {}, kPressInside, 0, 0, 0, 0, "", 3},
        {"idle hidden, pad press still presses", {}, kPadPress, kButtonA, 0, 0, 1, "PC", 3},
        // hovered
        {"hovered, pointer leaves", {kMoveInside}, kMoveOutside, 0, 0, 1, 0, "", 3},
        {"hovered, pointer press", {kMoveInside}, kPressInside, 0, 0, 1, 1, "P", 3},
        {"hovered, pad press", {kMoveInside}, kPadPress, kButtonA, 0, 1, 1, "PC", 3},
        // a pointer pressed elsewhere and moved on while held does not press the button
        {"idle, a held pointer moves in: only hovered", {}, kHeldInside, 0, 0, 1, 4, "", 3},
        {"hovered, held pointer: no press", {kMoveInside}, kHeldInside, 0, 0, 1, 4, "", 3},
        {"a press dragged out and back in: its release does nothing",
         {kPressInside, kHeldOutside, kHeldInside},
         kReleaseInside,
         0,
         0,
         1,
         4,
         "",
         3},
        // pressed
        {"pressed, held inside: down", {kPressInside}, kHeldInside, 0, 0, 1, 1, "D", 3},
        {"pressed, released inside", {kPressInside}, kReleaseInside, 0, 0, 1, 0, "R", 2},
        {"pressed, dragged out: cancelled", {kPressInside}, kHeldOutside, 0, 0, 1, 0, "", 3},
        {"pressed by pad, dragged out: kept", {kPadPress}, kHeldOutside, kButtonA, 0, 1, 1, "", 3},
        {"pressed by pad, held", {kPadPress}, kPadHeld, kButtonA, 0, 1, 1, "D", 3},
        {"pressed by pad, released", {kPadPress}, kPadRelease, kButtonA, 0, 1, 0, "R", 2},
        {"double click released", {kPressInside, kReleaseInside}, kDoubleInside, 0, 0, 1, 1, "P", 3},
        {"double click: release, then the double click",
         {kDoubleInside},
         kReleaseInside,
         0,
         0,
         1,
         0,
         "R2",
         2},
        // a press that needs the hovered state
        {"require hover, press on idle: nothing", {}, kPressInside, 0, 1, 1, 0, "", 3},
        {"require hover, pad press on idle: nothing", {}, kPadPress, kButtonA, 1, 1, 0, "", 3},
        {"require hover, press from hovered", {kMoveInside}, kPressInside, 0, 1, 1, 1, "P", 3},
        {"require hover, release: hovered, no release",
         {kMoveInside, kPressInside},
         kReleaseInside,
         0,
         1,
         1,
         4,
         "",
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new button for each row, so no state or hold time carries over from the row before.
        auto b = MakeButton();
        // The mask has to be in place before the earlier events run, because some rows use a pad
        // press to reach their starting state.
        b->mControllerButtons = r.mask;
        b->mRequireHoverForButtonInput = r.requireHover;
        b->SetVisible(r.visible);
        for (Event e : r.before) Send(*b, e);
        // Drops what the preparing events logged, so the row's string covers the last event alone.
        gLog.clear();
        EXPECT_EQ(Send(*b, r.event), r.answer);
        EXPECT_EQ(b->mState, r.stateAfter);
        EXPECT_EQ(gLog, r.log);
    }
}

TEST_F(GUIButtonGenericTest, HoldingPastTheThresholdReleasesAsAHold) {
    auto b = MakeButton();
    b->mHoldThreshold = 100;
    Send(*b, kPressInside);
    // A held event adds 16 ms, so this makes 96, just below the threshold. Press and release add
    // no time of their own: with another 16 the sum would be 112 and count as a hold.
    for (int i = 0; i < 6; ++i) Send(*b, kHeldInside); // 6 x 16 ms
    gLog.clear();
    EXPECT_EQ(Send(*b, kReleaseInside), 2);
    EXPECT_EQ(gLog, "R"); // 96 ms: not yet a hold
    Send(*b, kPressInside);
    for (int i = 0; i < 7; ++i) Send(*b, kHeldInside); // 112 ms
    gLog.clear();
    Send(*b, kReleaseInside);
    // The hold callback runs in place of the release callback, not in addition to it.
    EXPECT_EQ(gLog, "H");
    // The time goes back to 0 on release, so the next press does not start with part of a hold.
    EXPECT_EQ(b->mHoldTime, 0);
}

TEST_F(GUIButtonGenericTest, MaskBit15MatchesTheHighBitsAndInactiveButtonsIgnoreInput) {
    auto b = MakeButton();
    // As an int16_t this is -32768. Widened to 32 bits with its sign it becomes 0xFFFF8000, so bit
    // 16 of the event below matches although the mask was given as bit 15 alone.
    b->mControllerButtons = int16_t(0x8000);
    SGUIEvent e = ButtonEvent(0, 0x10000, 0);
    b->HandleInput(&e);
    EXPECT_EQ(b->mState, 1);

    auto inactive = MakeButton();
    inactive->SetActive(0);
    // An inactive button lets the input go on, and a direct Press is refused with 0.
    EXPECT_EQ(Send(*inactive, kPressInside), 3);
    EXPECT_EQ(inactive->mState, 0);
    EXPECT_EQ(inactive->Press(), 0);
    EXPECT_EQ(gLog, "PC"); // only the active button's press (by controller)
}

TEST_F(GUIButtonGenericTest, AttachedButtonsActOnlyWhileTheirButtonIsHovered) {
    auto b = MakeButton();
    // Covers 110 to 130 by 105 to 125, so the point (115, 110) used below lies inside both
    // buttons. The outer button takes ownership, so the test never deletes this one.
    auto* attached = new GUIButtonGeneric(110, 105, 20, 20, 0, -1, "", 0, nullptr);
    // Logs D instead of P, so the two buttons can be told apart in one string.
    attached->SetPressCallback(GUICallback(nullptr, LogDown));
    ASSERT_EQ(b->AddAttachedButton(attached), 1);
    SGUIEvent press = PointerEvent(115, 110, 1, kPointerBit);
    b->HandleInput(&press);
    EXPECT_EQ(attached->mState, 0); // its button was idle
    EXPECT_EQ(gLog, "P");
    // The first press left the outer button pressed. It has to be idle again before the pointer
    // move can make it hovered.
    b->ResetState();
    SGUIEvent move = PointerEvent(115, 110, 0);
    b->HandleInput(&move); // both hovered now
    EXPECT_EQ(b->mState, 4);
    gLog.clear();
    b->HandleInput(&press);
    EXPECT_EQ(attached->mState, 1);
    EXPECT_EQ(gLog, "DP"); // the attached button sees the input first
}

TEST_F(GUIButtonGenericTest, PressReleaseAndTheBaseEvents) {
    auto b = MakeButton("Go");
    b->mPressSoundRSID = 11;
    b->mReleaseSoundRSID = 12;
    // Passes the button as its own object so that LogPressedWithPtr can compare the two pointers.
    b->SetPressedCallbackWithPtr(GUICallback(b.get(), LogPressedWithPtr));
    b->SetReleasedCallbackWithPtr(GUICallback(nullptr, LogReleasedWithPtr));
    EXPECT_EQ(b->PressNow(), 1);
    EXPECT_EQ(b->mLabel->mHighlighted, 1);
    EXPECT_TRUE(b->CheckPressed());
    EXPECT_EQ(b->ReleaseNow(), 1);
    // On press and on release alike, the plain callback runs before the one that receives the
    // button.
    EXPECT_EQ(gLog, "PpRr");
    EXPECT_EQ(gRec.sounds, (std::vector<int>{11, 12}));
    EXPECT_EQ(b->mLabel->mHighlighted, 0);
    EXPECT_FALSE(b->CheckPressed()); // pressed and released between two polls
    // The latch makes CheckPressed answer true once for a button that is no longer pressed; that
    // poll clears it.
    b->mPressLatch = 1;
    EXPECT_TRUE(b->CheckPressed());
    EXPECT_FALSE(b->CheckPressed());

    // The base release keeps the label of a highlighted highlight-kind button lit; the generic
    // button's own release and reset do not.
    b->mHighlightKind = 2;
    b->mHighlighted = 1;
    b->mLabel->SetHighlighted(1);
    // The qualified name calls the base version directly and goes around the override in the
    // generic button.
    b->GUIButtonBase::ResetState();
    EXPECT_EQ(b->mLabel->mHighlighted, 1);
    b->ResetState();
    EXPECT_EQ(b->mLabel->mHighlighted, 0);
    // With the kind back at 0, the same base reset dims the label too.
    b->mHighlightKind = 0;
    b->mLabel->SetHighlighted(1);
    b->GUIButtonBase::ResetState();
    EXPECT_EQ(b->mLabel->mHighlighted, 0);

    // Swapping the down and release callbacks twice gives them back.
    b->SwapDownAndReleaseCallbacks();
    gLog.clear();
    // After the swap, Down runs what was registered as the release callback.
    b->Down();
    EXPECT_EQ(gLog, "R");
    b->SwapDownAndReleaseCallbacks();
    gLog.clear();
    b->Down();
    EXPECT_EQ(gLog, "D");
}

TEST_F(GUIButtonGenericTest, APressSelectsTheButtonInItsUIAndTheReleaseClearsIt) {
    TestUI ui;
    auto* b = new GUIButtonGeneric(100, 100, 100, 40, 0, -1, "Go", 0, nullptr);
    // From here on the UI owns the button, which is why the test does not delete it.
    ui.AddChild(b);
    b->Press();
    EXPECT_EQ(ui.mSelected, b);
    EXPECT_EQ(b->mHighlighted, 1);
    b->Release();
    EXPECT_EQ(ui.mSelected, nullptr);
    EXPECT_EQ(b->mLabel->mHighlighted, 0);

    // A button attached to a button selects nothing.
    auto owner = MakeButton();
    auto* attached = new GUIButtonGeneric(0, 0, 10, 10, 0, -1, "", 0, nullptr);
    owner->AddAttachedButton(attached);
    attached->Press();
    // The press itself still goes through when there is no UI to select the button in.
    EXPECT_EQ(attached->mState, 1);
}

TEST_F(GUIButtonGenericTest, CopiesAndAssignmentsOwnTheirChildren) {
    auto b = MakeButton("Label");
    // The raw pointers handed over in these lines belong to the button from then on, so a copy
    // that shared one would lead to a double delete.
    b->mSlider = new GUISlider(0, 0, 0, 100, 1, 0, nullptr);
    b->AddGraphic(new GUIGraphic(0, 10, 10, nullptr, 0, 0));
    b->AddAttachedLabel(new GUITextLabel("side", 0, nullptr, 0, 0));
    b->SetDescription("desc");
    std::unique_ptr<GUIButtonGeneric> copy(static_cast<GUIButtonGeneric*>(b->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mLabel, b->mLabel);
    EXPECT_NE(copy->mSlider, b->mSlider);
    EXPECT_NE(copy->mGraphics[0], b->mGraphics[0]);
    // The copied child must point at the copy. A parent pointer left on the source would dangle
    // once the source is gone.
    EXPECT_EQ(copy->mGraphics[0]->mParent, copy.get());
    EXPECT_NE(copy->mAttachedLabels[0], b->mAttachedLabels[0]);
    EXPECT_STREQ(copy->mDescription, "desc");
    // Cloning carries over the press callback but not the double-click callback.
    EXPECT_FALSE(copy->mDoubleClickCallback.IsSet());
    EXPECT_TRUE(copy->mPressCallback.IsSet());

    // The assigned button part gets a label of its own: both can be deleted.
    std::unique_ptr<GUIButtonGeneric> duplicate(b->DuplicateBase());
    ASSERT_NE(duplicate, nullptr);
    ASSERT_NE(duplicate->mLabel, nullptr);
    EXPECT_NE(duplicate->mLabel, b->mLabel);
    EXPECT_EQ(duplicate->mLabel->mParent, duplicate.get());
    // The duplicate takes the button part with its label. The slider, like the attached label in
    // the drawing below, is not part of that.
    EXPECT_EQ(duplicate->mSlider, nullptr);
    EXPECT_FALSE(duplicate->mDoubleClickCallback.IsSet());
    // The source goes first on purpose: if a label were still shared, the calls below would read
    // freed memory.
    b.reset();
    EXPECT_STREQ(copy->GetText(), "Label");
    EXPECT_STREQ(duplicate->GetText(), "Label");
    gText.strings.clear();
    copy->Render();
    duplicate->Render();
    // The copy draws its label and the attached one, the duplicate its label alone.
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"Label", "side", "Label"}));

    // Assigning over a button with a label replaces it.
    auto other = MakeButton("Other");
    *static_cast<GUIButtonBase*>(duplicate.get()) = *other;
    // The cast limits the assignment to the GUIButtonBase part, which includes the label.
    EXPECT_STREQ(duplicate->GetText(), "Other");
    EXPECT_NE(duplicate->mLabel, other->mLabel);
}

TEST_F(GUIButtonGenericTest, TextLabelAndDescription) {
    GUIButtonGeneric plain(100, 100, 0, -1, "", 0, nullptr);
    EXPECT_EQ(plain.mLabel, nullptr);
    // An empty text does not create a label here or in the constructor, and the font number is not
    // enough to make one.
    plain.SetTextAndFont("", 3);
    EXPECT_EQ(plain.mLabel, nullptr);
    // SetText differs: it creates the label even for an empty string.
    plain.SetText("");
    ASSERT_NE(plain.mLabel, nullptr);
    EXPECT_STREQ(plain.GetText(), "");

    auto b = MakeButton("abc");
    ASSERT_NE(b->mLabel, nullptr);
    // A centred label over the button.
    EXPECT_FLOAT_EQ(b->mLabel->mLeft, 100);
    EXPECT_FLOAT_EQ(b->mLabel->GetWidth(), 100);
    EXPECT_EQ(b->mLabel->mAlignX, 0);
    b->SetFont(5);
    b->SetTextf("%d%%", 50);
    EXPECT_STREQ(b->GetText(), "50%");
    // The new text leaves the font set before it in place.
    EXPECT_EQ(b->GetFont(), 5);

    // 255 characters are the most that fit. A longer text is refused with 0 and the old
    // description stays, while null is accepted and clears it.
    EXPECT_EQ(b->SetDescription(std::string(255, 'd').c_str()), 1);
    EXPECT_EQ(b->SetDescription(std::string(256, 'e').c_str()), 0);
    EXPECT_EQ(std::string(b->mDescription), std::string(255, 'd'));
    EXPECT_EQ(b->SetDescription(nullptr), 1);
    EXPECT_STREQ(b->mDescription, "");
}

TEST_F(GUIButtonGenericTest, ChildrenAndFinding) {
    auto b = MakeButton("Label");
    b->SetName("Button");
    b->mLabel->SetName("Text");
    auto* side = new GUITextLabel("side", 0, nullptr, 0, 0);
    side->SetName("Side");
    b->AddAttachedLabel(side);
    auto* attached = new GUIButtonGeneric(0, 0, 10, 10, 0, -1, "", 0, nullptr);
    attached->SetName("Small");
    b->AddAttachedButton(attached);
    GUIGraphic* graphics[5];
    // Four graphics are the limit. The button accepts these, becomes their parent and owns them.
    for (int i = 0; i < 4; ++i) {
        graphics[i] = new GUIGraphic(0, 10, 10, nullptr, 0, 0);
        EXPECT_EQ(b->AddGraphic(graphics[i]), 1);
        EXPECT_EQ(graphics[i]->mParent, b.get());
    }
    graphics[4] = new GUIGraphic(0, 10, 10, nullptr, 0, 0);
    // The refused graphic gets no parent and stays with the caller, who has to delete it.
    EXPECT_EQ(b->AddGraphic(graphics[4]), 0);
    EXPECT_EQ(graphics[4]->mParent, nullptr);
    delete graphics[4];
    EXPECT_EQ(b->GetGraphic(3), graphics[3]);
    // An index past the last graphic or below zero gives null.
    EXPECT_EQ(b->GetGraphic(4), nullptr);
    EXPECT_EQ(b->GetGraphic(-1), nullptr);
    graphics[2]->SetName("Pic");

    // The first argument is the kind of control: here 19 finds buttons, 24 text labels and 28
    // graphics. The search starts at the button itself and covers its label, attached controls and
    // graphics.
    EXPECT_EQ(b->FindControl(19, "Button"), b.get());
    EXPECT_EQ(b->FindControl(24, "Text"), b->mLabel);
    EXPECT_EQ(b->FindControl(24, "Side"), side);
    EXPECT_EQ(b->FindControl(19, "Small"), attached);
    EXPECT_EQ(b->FindControl(28, "Pic"), graphics[2]);
    // The name exists, but on a label. Kind and name must both match.
    EXPECT_EQ(b->FindControl(28, "Text"), nullptr);

    b->SetHighlighted(1);
    EXPECT_EQ(b->mState, 0); // the highlight changes neither state nor image
    EXPECT_EQ(side->mHighlighted, 1);
    EXPECT_EQ(attached->mHighlighted, 1);
    EXPECT_EQ(graphics[0]->mHighlighted, 1);
}

TEST_F(GUIButtonGenericTest, GeometryMovesTheChildren) {
    auto b = MakeButton("Label");
    auto* g1 = new GUIGraphic(0, 10, 10, nullptr, 110, 110);
    auto* g2 = new GUIGraphic(0, 10, 10, nullptr, 150, 110);
    b->AddGraphic(g1);
    b->AddGraphic(g2);
    auto* attached = new GUIButtonGeneric(120, 105, 20, 20, 0, -1, "", 0, nullptr);
    b->AddAttachedButton(attached);

    // The left edge goes from 100 to 200, and the children shift by the same 100: g1 from 110 to
    // 210, g2 from 150 to 250, the attached button from 120 to 220.
    b->SetX(200);
    EXPECT_FLOAT_EQ(b->mRight, 300);
    EXPECT_FLOAT_EQ(g1->mLeft, 210);
    EXPECT_FLOAT_EQ(g2->mLeft, 250);
    EXPECT_FLOAT_EQ(attached->mLeft, 220);
    EXPECT_FLOAT_EQ(b->mLabel->mLeft, 200);

    b->SetWidth(150); // label and graphics widen, the attached button does not
    EXPECT_FLOAT_EQ(b->mLabel->GetWidth(), 150);
    // The change is added, not scaled: the button grew by 50, so the graphic goes from 10 to 60.
    // In proportion it would have become 15.
    EXPECT_FLOAT_EQ(g1->GetWidth(), 60);
    EXPECT_FLOAT_EQ(attached->GetWidth(), 20);

    // Half of 150 by 40 is 75 by 20, which puts the corner at (-75, -20). The left edge moved by
    // -275, so g1 goes from 210 to -65.
    b->MoveCentreTo(CVector2{0, 0});
    EXPECT_FLOAT_EQ(b->mLeft, -75);
    EXPECT_FLOAT_EQ(b->mTop, -20);
    EXPECT_FLOAT_EQ(g1->mLeft, -65);

    b->SetRect(GUIRect{0, 100, 0, 40});
    // The left edge goes from -75 to 0 and g1 follows by 75. Its width stays at 60 although the
    // rectangle is narrower than before, so SetRect moves graphics without resizing them.
    EXPECT_FLOAT_EQ(g1->mLeft, 10);
    EXPECT_FLOAT_EQ(g1->GetWidth(), 60);

    // The rectangle widened to hold a label that sticks out on the left.
    b->mLabel->SetX(-30);
    GUIRect r{};
    b->GetRect(&r);
    EXPECT_FLOAT_EQ(r.left, -30);
    EXPECT_FLOAT_EQ(b->GetWidth(), 150); // no image: the label counts

    CVector2 p{};
    b->GetControllerGraphicPosition(&p);
    // Taken from the button's own corner, not from the rectangle widened by the label, which now
    // begins at -30.
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    b->GetLabelPosition(&p);
    EXPECT_FLOAT_EQ(p.x, -30);
}

TEST_F(GUIButtonGenericTest, AlignmentKeepsTheAnchor) {
    GUIButtonGeneric b(50, 10, 100, 20, 0, -1, "", 0, nullptr);
    b.SetAlignX(1);
    // Right aligned, the button ends at its anchor: 50 - 100 = -50.
    EXPECT_FLOAT_EQ(b.mLeft, -50);
    EXPECT_EQ(b.mAnchorX, 2);
    // Changing the alignment and changing it back must give the same place. Positions are worked
    // out from the anchor at 50; starting from the current left edge, the button would drift with
    // each change.
    b.SetAlignX(2);
    b.SetAlignX(1);
    EXPECT_FLOAT_EQ(b.mLeft, -50);
    b.SetAlignY(0);
    // Centred on y = 10 with a height of 20, so the top is 10 - 10 = 0.
    EXPECT_FLOAT_EQ(b.mTop, 0);
    // A centred button is centred on its anchor.
    GUIButtonGeneric centred(50, 10, 100, 20, 0, 0, "", 0, nullptr);
    // The same sums at construction: 50 - 50 = 0 across and 10 - 10 = 0 down.
    EXPECT_FLOAT_EQ(centred.mLeft, 0);
    EXPECT_FLOAT_EQ(centred.mTop, 0);
}

TEST_F(GUIButtonGenericTest, DrawingOrderAlphaAndModels) {
    auto b = MakeButton("Label");
    b->AddAttachedLabel(new GUITextLabel("side", 0, nullptr, 0, 0));
    b->mAlpha = 0.5f;
    gText.strings.clear();
    EXPECT_EQ(b->Render(), 1);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"Label", "side"}));
    // 0.5 of 255 is 127.5, cut to 127. The button's alpha reaches its own label but not the
    // attached one, which stays at 255.
    EXPECT_EQ(gText.alphas, (std::vector<int>{127, 255}));

    // A model button draws no image of its own, but its label.
    b->mModelShellRSID = 99;
    b->SetVisible(0);
    gText.strings.clear();
    // A hidden button still reports 1 from Render, so the return value does not say whether
    // anything was drawn.
    EXPECT_EQ(b->Render(), 1);
    EXPECT_TRUE(gText.strings.empty());
    b->SetVisible(1);
    b->Render();
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"Label", "side"}));

    // Releases itself after a number of updates.
    b->Press();
    // The first update counts down without a callback, and the second releases the button and
    // brings it back to state 0.
    b->mAutoReleaseFrames = 2;
    gLog.clear();
    b->Update();
    EXPECT_EQ(gLog, "");
    b->Update();
    EXPECT_EQ(gLog, "R");
    EXPECT_EQ(b->mState, 0);
}

// ---------------------------------------------------------------------------------------------
// From UI files and back
// ---------------------------------------------------------------------------------------------

class GUIButtonFileTest : public GuiTextArchiveTest {
protected:
    void SetUp() override {
        GuiTextArchiveTest::SetUp();
        gLog.clear();
        // The tables give the names used in the elements their numbers, for example BTN_BIG 100
        // and SND_CLICK 11. They must be written before GUIEnums_Open reads them.
        WriteEnumTables(mDir, "BTN_BIG, 100\nBTN_SMALL, 101\nTEXT_BLOB, 102\n", "",
                        "SND_CLICK, 11\nSND_UP, 12\n", "FONT_BIG, 5\nFONT_SMALL, 7\n");
        ASSERT_EQ(GUIEnums_Open(), 1);
        GUIManager* m = GUIManager::Instance();
        m->RegisterPressCallback("Go", nullptr, LogPress);
        // The names are not tied to one use: this one is registered as a press callback, while the
        // elements below name it under mReleaseCallback.
        m->RegisterPressCallback("Stop", nullptr, LogRelease);
        m->RegisterPressCallback("Twice", nullptr, LogDoubleClick);
        m->RegisterCallbackWithPtr("Pointer", nullptr, LogReleasedWithPtr);
    }

    void TearDown() override {
        mSpec.reset(); // the buttons release their images while the archive is open
        GuiTextArchiveTest::TearDown();
    }

    // Wraps the element in a screen, reads it and returns the button, or null if the screen did
    // not produce exactly one control or it is of another kind. The button belongs to mSpec.
    GUIButtonGeneric* Load(const std::string& body) {
        mDir.Write("ui.xml", "<GUIScreen>" + body + "</GUIScreen>");
        // Drops the previous screen first, so a pointer returned by an earlier Load is no longer
        // valid after this.
        mSpec.reset();
        mSpec = std::make_unique<TestUISpecification>("ui.xml", 0);
        if (mSpec->mCreatedControls.size() != 1) return nullptr;
        return dynamic_cast<GUIButtonGeneric*>(mSpec->mCreatedControls[0]);
    }

    std::string Dump(GUIControlBase* control) {
        FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // The 1 is the indent level; the expected text in the round-trip test has one tab before
        // its outer element.
        EXPECT_EQ(control->WriteXML(f, 1), 1);
        // Must be closed before it is read back, or buffered output could be missing from the
        // string.
        std::fclose(f);
        return ReadWholeFile(mDir.File("dump.xml"));
    }

    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUIButtonFileTest, PlacementFromTheElement) {
    // No mAlignX: centred on (mX, mY).
    GUIButtonGeneric* b = Load("<GUIButtonGeneric><mX>500</mX><mY>300</mY><mWidth>100</mWidth>"
                               "<mHeight>40</mHeight><mRSID>BTN_BIG</mRSID></GUIButtonGeneric>");
    ASSERT_NE(b, nullptr);
    // Without an alignment the point is the centre: 500 - 100 / 2 = 450 and 300 - 40 / 2 = 280.
    EXPECT_FLOAT_EQ(b->mLeft, 450);
    EXPECT_FLOAT_EQ(b->mTop, 280);
    EXPECT_EQ(b->mRSID, 100);
    // Reading the element draws nothing, so the one quad found after Render comes from that call.
    ASSERT_EQ(gRec.quads.size(), 0u);
    b->Render();
    ASSERT_EQ(gRec.quads.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, 450);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 100);

    // LEFT without mAlignY: both edges at the anchor; a width alone keeps the image's own size.
    b = Load("<GUIButtonGeneric><mX>500</mX><mY>300</mY><mWidth>100</mWidth><mAlignX>LEFT</mAlignX>"
             "<mRSID>BTN_BIG</mRSID></GUIButtonGeneric>");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->mLeft, 500);
    EXPECT_FLOAT_EQ(b->mTop, 300);
    // 64 by 32 is the size of the image. The mWidth of 100 has no effect without an mHeight.
    EXPECT_FLOAT_EQ(b->GetWidth(), 64);
    EXPECT_FLOAT_EQ(b->GetHeight(), 32);
}

TEST_F(GUIButtonFileTest, ChildrenCallbacksAndKeys) {
    GUIButtonGeneric* b = Load(
        "<GUIButtonGeneric><mName>Play</mName><mWidth>100</mWidth><mHeight>40</mHeight>"
        "<mPressCallback>Go</mPressCallback><mReleaseCallback>Stop</mReleaseCallback>"
        "<mDoubleClickCallback>Twice</mDoubleClickCallback>"
        "<mReleasedCallbackWithPtr>Pointer</mReleasedCallbackWithPtr>"
        "<mDownCallback>Nobody</mDownCallback><mControllerButton>B</mControllerButton>"
        "<mPressSoundRSID>SND_CLICK</mPressSoundRSID><mIntData>7</mIntData>"
        "<mHotspotAlign>lower_right</mHotspotAlign><mDescription>Starts a game</mDescription>"
        "<mAlpha>0.5</mAlpha><mModelPulseColorR>12</mModelPulseColorR>"
        "<GUITextLabel><mText>one</mText></GUITextLabel>"
        "<GUITextLabel><mText>two</mText></GUITextLabel>"
        "<GUITextLabel><mText>three</mText></GUITextLabel>"
        "<GUITextLabel><mText>four</mText></GUITextLabel>"
        "<GUIGraphic><mRSID>BTN_SMALL</mRSID></GUIGraphic>"
        "<GUIButtonGeneric><mName>Inner</mName><mWidth>10</mWidth><mHeight>10</mHeight></GUIButtonGeneric>"
        "</GUIButtonGeneric>");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->mName, "Play");
    EXPECT_STREQ(b->GetText(), "one");
    // Of the four label elements the first becomes the button's text, "two" and "three" are
    // attached, and "four" is not taken because two attached labels are the limit.
    EXPECT_EQ(b->mNumAttachedLabels, 2);
    EXPECT_STREQ(b->mAttachedLabels[1]->GetText(), "three");
    EXPECT_EQ(b->mNumGraphics, 1);
    EXPECT_EQ(b->mGraphics[0]->mParent, b);
    ASSERT_EQ(b->mNumAttachedButtons, 1);
    EXPECT_STREQ(b->mAttachedButtons[0]->mName, "Inner");
    EXPECT_EQ(b->mControllerButtons, 0x0002);
    EXPECT_EQ(b->mPressSoundRSID, 11);
    EXPECT_EQ(b->mIntData, 7);
    // The inner button and the labels belong to the outer button and are not listed as controls of
    // the screen.
    EXPECT_EQ(mSpec->mCreatedControls.size(), 1u);
    EXPECT_STREQ(b->mDescription, "Starts a game");
    EXPECT_FLOAT_EQ(b->mAlpha, 0.5f);
    EXPECT_EQ(b->mModelPulseColor[0], 12);
    EXPECT_FALSE(b->mDownCallback.IsSet()); // not registered

    b->Press();
    b->Release();
    // The press logs P alone because the element names no press callback that takes the button.
    // The release runs both of its callbacks, the plain one first.
    EXPECT_EQ(gLog, "PRr");
    // The element sets no release sound, so the release adds nothing to the record.
    EXPECT_EQ(gRec.sounds, (std::vector<int>{11}));
    EXPECT_TRUE(b->mDoubleClickCallback.IsSet());
}

// Over a table's playfield a free label sets its text off from what lies behind it: the menus'
// screens draw light text with a dark halo and no panel (dark text on a light panel), the test
// mode draws a shaded panel behind each line. A button's own texts stand on the button's picture
// and take neither: the label it made from its text, the label element it took (which keeps no
// parent) and its attached labels.
TEST_F(GUIButtonFileTest, AButtonsOwnTextsTakeNoPanelOrHaloOverTheScene) {
    // Sets a static that affects every label, and puts it back to 0 on leaving the scope, even
    // when a failed ASSERT returns from the test early.
    struct OverTheScene {
        explicit OverTheScene(int how) { GUITextLabel::sBackingOverScene = how; }
        ~OverTheScene() { GUITextLabel::sBackingOverScene = 0; }
    };
    struct Drawn {
        size_t panels, haloed;
    };
    // Empties the records, draws the one control and returns what it added, so the results of
    // different controls do not mix.
    auto draw = [](GUIControlBase* c) {
        gText.rects.clear();
        gText.haloed.clear();
        c->Render();
        EXPECT_EQ(gText.halo, 0) << "the halo stays on after the text";
        // A flat rectangle takes up four entries in gText.rects, so the count is divided by 4.
        return Drawn{gText.rects.size() / 4, gText.haloed.size()}; // flat rectangles drawn
    };
    // The three ways a button can come by a text. In the last one the second label element is the
    // attached label, since the first becomes the button's own.
    const struct {
        const char* what;
        const char* body;
    } kButtons[] = {
        {"a label made from its text", "<mText>Room Brightness</mText>"},
        {"a label element of its own",
         "<GUITextLabel><mText>Room "
         "Brightness</mText><mWidth>400</mWidth><mHeight>44</mHeight></GUITextLabel>"},
        {"an attached label", "<GUITextLabel><mText>Room</mText></GUITextLabel>"
                              "<GUITextLabel><mText>Brightness</mText></GUITextLabel>"},
    };
    for (const int how : {GUITextLabel::kBackingPanel, GUITextLabel::kBackingHalo}) {
        // Has to stay in scope for the drawing below, because the setting is needed while the
        // labels render.
        OverTheScene over(how);
        // The counterpart to the buttons: it shows that the setting has an effect, so the zeros
        // expected further down mean something.
        GUITextLabel free("Room Brightness", 400, 44, 0, nullptr, 100, 100);
        const Drawn d = draw(&free);
        if (how == GUITextLabel::kBackingPanel) {
            EXPECT_GT(d.panels, 0u) << "a free label under the test mode takes its panel";
            EXPECT_EQ(d.haloed, 0u);
        } else {
            EXPECT_EQ(d.panels, 0u) << "a free label over the scene stands in a black box";
            EXPECT_EQ(d.haloed, 1u) << "a free label over the scene reads without its halo";
        }
        for (const auto& k : kButtons) {
            GUIButtonGeneric* b = Load("<GUIButtonGeneric><mWidth>420</mWidth><mHeight>64</mHeight>"
                                       "<mRSID>BTN_BIG</mRSID>" +
                                       std::string(k.body) + "</GUIButtonGeneric>");
            ASSERT_NE(b, nullptr) << k.what;
            const Drawn own = draw(b);
            EXPECT_EQ(own.panels, 0u) << k.what << " stands in a panel of its own";
            EXPECT_EQ(own.haloed, 0u) << k.what << " has a halo on its button";
        }
    }
}

TEST_F(GUIButtonFileTest, ACopyNeverDrawsAnImageItsSourceReleased) {
    CResourceManager* rm = CResourceManager::Instance();
    auto source = std::make_unique<GUIButtonGeneric>(100, 100, 100, -1, "", 0, nullptr);
    // The constructor loaded image 100, and this flag makes the button the one to release it.
    EXPECT_EQ(source->mRSIDLoaded, 1);
    std::unique_ptr<GUIButtonGeneric> copy(static_cast<GUIButtonGeneric*>(source->Clone()));
    EXPECT_EQ(copy->mRSIDLoaded, 0); // the copy does not release the source's image
    source.reset();
    EXPECT_FALSE(rm->IsLoaded(100));
    gRec.quads.clear();
    // The image is gone by now, so the copy has to load it again for itself while rendering.
    copy->Render();
    EXPECT_TRUE(rm->IsLoaded(100));
    ASSERT_EQ(gRec.quads.size(), 1u);
    // Compares with the bitmap loaded now. A bitmap pointer carried over from the source would be
    // stale.
    EXPECT_EQ(gRec.quads[0].quad.bitmap, GuiPlatform::LoadBitmap(100));
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, 100);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 64);
    // Rendering made the copy the holder of the image, so its end unloads it, as the source's end
    // did before.
    copy.reset(); // now it releases what it loaded
    EXPECT_FALSE(rm->IsLoaded(100));
}

TEST_F(GUIButtonFileTest, DumpedButtonsReadBackIdentically) {
    // Serves as input and as expected output, so the writer must match it in key order, tabs and
    // two decimals. The label's point is the centre of the button: right aligned at 960 with width
    // 128 the button begins at 832, and 832 + 64 = 896; from the top at 500, 500 + 32 = 532.
    const std::string element = "\n\t<GUIButtonGeneric>"
                                "\n\t\t<mName>Play</mName>"
                                "\n\t\t<mX>960.00</mX>"
                                "\n\t\t<mY>500.00</mY>"
                                "\n\t\t<mWidth>128.00</mWidth>"
                                "\n\t\t<mHeight>64.00</mHeight>"
                                "\n\t\t<mRSID>BTN_BIG</mRSID>"
                                "\n\t\t<mPressRSID>BTN_SMALL</mPressRSID>"
                                "\n\t\t<mAlignX>RIGHT</mAlignX>"
                                "\n\t\t<mAlignY>TOP</mAlignY>"
                                "\n\t\t<mPressCallback>Go</mPressCallback>"
                                "\n\t\t<mReleaseCallback>Stop</mReleaseCallback>"
                                "\n\t\t<mPressSoundRSID>SND_CLICK</mPressSoundRSID>"
                                "\n\t\t<mReleaseSoundRSID>SND_UP</mReleaseSoundRSID>"
                                "\n\t\t<GUITextLabel>"
                                "\n\t\t\t<mX>896.00</mX>"
                                "\n\t\t\t<mY>532.00</mY>"
                                "\n\t\t\t<mWidth>128.00</mWidth>"
                                "\n\t\t\t<mHeight>64.00</mHeight>"
                                "\n\t\t\t<mAlignX>CENTER</mAlignX>"
                                "\n\t\t\t<mAlignY>CENTER</mAlignY>"
                                "\n\t\t\t<mFont>FONT_BIG</mFont>"
                                "\n\t\t\t<mText>Play</mText>"
                                "\n\t\t</GUITextLabel>"
                                "\n\t</GUIButtonGeneric>";
    // The base size, twice that and two thirds of it. The numbers in the file must come back the
    // same on each, and the last size would show rounding losses.
    const struct { uint16_t w, h; } screens[] = {{1920, 1080}, {3840, 2160}, {1280, 720}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Comes before the load so that reading and writing happen at the same screen size.
        SetScreen(s.w, s.h);
        GUIButtonGeneric* b = Load(element);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Dump(b), element);
    }
}

} // namespace gui_button_generic_test
