#pragma once

#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

#include <vector>

class GUIGraphic;

// A UI for pad play whose children are buttons, one of them selected. Two pad buttons step the
// selection to the next or previous active button at their press and at each of their repeats while
// held (the input's, by the events' times), wrapping at the ends by default. The
// children may stand in several columns (rows, when the steps go left and right): the steps keep
// to the selected button's column, and the two directions across (left and right, or up and down)
// move to the nearest active button drawn in line with it on that side, else to the nearest active
// button of the next column on that side. A
// controller graphic marks the selected button and can switch to a highlighted image when the
// button's own controller buttons are released; a text-highlight graphic can mark the selected
// button's label.
class GUIControllerInterface : public GUIUserInterface {
public:
    using ControlList = GUIControlSpecification::ControlList;

    explicit GUIControllerInterface(int unused);
    GUIControllerInterface(float x, float y, float width, float height, const ControlList& buttons,
                           RSID controllerGraphicRSID, GUIControlBase* parent);
    // Copies of the children and of both graphics.
    GUIControllerInterface(const GUIControllerInterface& other);
    ~GUIControllerInterface() override;

    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    // Non-zero selects the first child and activates the interface; zero clears both.
    void SetHighlighted(int on) override;
    int SetRSID(RSID rsid) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    // Keeps the focus shown: see KeepFocus.
    int Update() override;
    void SetSelection(GUIControlBase* control) override;
    int Activate() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    int Setup(float x, float y, float width, float height, const ControlList& buttons,
              RSID controllerGraphicRSID);
    void SetTextHighlightGraphic(RSID rsid);
    int SelectNext();
    int SelectPrevious();
    // The nearest active button of another column on the side (-1 toward the smaller coordinate),
    // one in line with the selected button first; the selection stays when there is none.
    int SelectAcross(int side);
    void DisableHighlights();
    // Lays each column of buttons (children whose edge across the steps is one) out again from
    // the places they had when this was first called: a button hidden after the first shown one
    // takes its pitch (the way to the next place) out of the places after it, so that it leaves no
    // hole between shown ones; a hidden button keeps its own place. A slider a button carries moves
    // with it. Called again after buttons were shown or hidden, it lays the columns out anew.
    void CloseUpColumns();
    // The child the keys' focus stands on: the selected one, or the one it was on when a release
    // cleared the selection (KeepFocus puts it back); null when there is none.
    GUIControlBase* FocusedChild() const;

    float mTextHltOffsetX, mTextHltOffsetY;
    uint32_t mTextHltOnTop;
    GUIGraphic* mTextHighlightGraphic; // owned
    GUIGraphic* mControllerGraphic;    // owned
    RSID mControllerGraphicHltRSID;
    int16_t mIncButton;
    int16_t mDecButton;
    uint32_t mWrapControls;

private:
    // A released button clears its parent's selection, and a screen that opens again resets its
    // buttons: while the interface shows and takes input, the focus goes back to the button it was
    // on (the first active one when that is gone) and shows its highlight, so that the keys keep
    // working and the player sees where they act.
    void KeepFocus();
    GUIControlBase* mLastSelected = nullptr;
    // The places of the buttons along the steps, from the interface's near edge, as the first
    // CloseUpColumns found them.
    std::vector<std::pair<GUIControlBase*, float>> mPlaces;
    // Moves the selection by a step or across key: the previous or next step, or across.
    void Move(uint32_t keys, uint32_t steps, uint32_t across);
    int IndexOfSelected() const;
    // Which way the steps go: up and down, left and right, or neither (other pad buttons).
    enum { kStepsVertical = 1, kStepsHorizontal = 2 };
    int StepAxis() const;
    // Whether the child stands in the selected child's column: their extents across the steps
    // overlap, directly or through other children.
    std::vector<bool> SelectedColumn() const;
    // The same for the child at the index; spanned, linked only where one child is drawn over or
    // under the middle of another (a wide button over several), not by edges that overlap (buttons
    // set off by half a button from each other, which would chain a whole screen into one column).
    static constexpr bool kSpanned = true;
    std::vector<bool> ColumnOf(int index, bool spanned = false) const;
    // A step of the selection by the step keys (side -1 toward the smaller coordinate), as the
    // buttons are drawn; by the order of the children when the steps are not directions.
    void Step(int side);
    // Where a step from the child at index i goes without a wrap: in line, else past the column's
    // end; -1 when no active button is drawn further that way.
    int StepFrom(int i, int side) const;
    // Where a wrap from the child at index i goes: the end of the steps the other way.
    int WrapFrom(int i, int side) const;
    // A step with no button in line further that way goes on to the nearest active button drawn
    // further that way whose spanned column has no button level with the child (a Back set apart
    // below the columns), before any wrap; -1 when there is no such button.
    int FindBeyondColumn(int i, int side) const;
    // The nearest active button drawn further that way in line with the child (their extents
    // across the steps overlap), as the player reads the column; -1 when there is none.
    int FindInLine(int i, int side) const;
    // The graphics follow the selected button.
    void PlaceGraphics();
    // The selected child's label position plus the offsets; false without a label.
    bool TextHighlightPosition(CVector2* out);
};

// The element GUIControllerInterface: mX, mY, mWidth, mHeight, mIncButton, mDecButton,
// mControllerGraphicRSID, mControllerGraphicHltRSID, mTextHltOffsetX, mTextHltOffsetY,
// mTextHltGraphicRSID, mTextHltOnTop, mWrapControls and the buttons.
class GUIControllerUISpec : public GUIControlSpecification {
public:
    GUIControllerUISpec() = default;
    explicit GUIControllerUISpec(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIControllerUISpec"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
