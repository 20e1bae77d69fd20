#pragma once

#include "gui/GUIHeldRepeat.h"
#include "gui/GUILeftRightScroll.h"
#include "platform/FrameTiming.h"

// The vertical list: a column of items inside a rectangle, one of them selected, walked with the
// up and down buttons, scrolled with a vertical swipe or a pointer drag, tapped to select, and
// optionally drawn clipped to the list. The test-mode menus are built on it.
class GUISelectableList : public GUILeftRightScroll {
public:
    static int sDragCountdown;
    static float sLastClampEdge;

    GUISelectableList();
    GUISelectableList(float x, float y);
    GUISelectableList(float x, float y, float width, float height, RSID backgroundRSID);
    GUISelectableList(const GUISelectableList& other);
    ~GUISelectableList() override;

    GUIControlBase* Clone() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;
    void LayoutItems() override;
    int OnSelectionChanged(int direction) override;

    // Moves the content by delta pixels (positive: down); 0 with fewer than two active items.
    int ScrollBy(float delta);
    void UpdateClipRect();

    int32_t mScrollingDown;
    int32_t mScrollingUp;
    int32_t mPointerIdle;
    int32_t mDragging;
    float mLastPointerY;
    float mDragDelta;
    float mContentHeight;
    int32_t mUseScreenClipping;
    int32_t mIncrementalScrolling;
    float mClipRect[4]; // left, top, right, bottom

private:
    void InitSelectable();
    // The clamp bookkeeping of a scroll that reached an edge.
    void ClampBookkeeping(float edge);
    // The pointer returns to idle.
    void SettlePointer();
};

// The operations the test-mode menus share: their layout, the outdent of the selected line and
// their pad input. A menu is a selectable list whose lines are its items and children in display
// order; each line is a text label whose AdjustValue applies an action (2 and 3 the adjust
// buttons, 4 the select button).
class GUITestModeList : public GUISelectableList {
public:
    // The held adjust buttons, one hold for all test menus: at each repeat (the input's) an adjust
    // button acts once more for every kAdjustSpeedUpMs the hold has lasted.
    static GUIHeldRepeat sHold;
    static constexpr int32_t kAdjustSpeedUpMs = 30 * kUpdateStepMs;

    using GUISelectableList::GUISelectableList;

    int HandleInput(SGUIEvent* event) override;
    int OnSelectionChanged(int direction) override;

    // The first line at the list's top-left, the others 25 pixels apart and 10 to the right;
    // 0 without lines.
    int ArrangeItems();
};
