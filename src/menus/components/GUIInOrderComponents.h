#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIControlBase;

// The direction and select bits of the held-button word that the list components read.
constexpr uint32_t kListSelectBit = 0x0004;
constexpr uint32_t kListLeftBit = 0x0800, kListRightBit = 0x1000;
constexpr uint32_t kListUpBit = 0x2000, kListDownBit = 0x4000;

// Moves a highlight through the screen's children in child order with up and down, wrapping at
// both ends; any kind of control. A step at each press of a direction and at each of its repeats
// while held (the input's own, by the events' times).
class GUIInOrderListComponent : public GUINamedComponent {
public:
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent* event) override;
    int CanClone() override { return 1; }
    IGUIComponent* Clone() override;

    GUIControlBase* mCurrent = nullptr;
    GUIControlBase* mPrevious = nullptr;
    GUIControlBase* mNext = nullptr;
    int32_t mRefreshPending = 0;
};

// Moves a highlight through a column (or, with "Left-Right", a row) of buttons in child order:
// select presses and releases the highlighted button, the pointer takes the highlight to the
// button it hovers, and the column scrolls so that the highlighted button and its neighbours stay
// inside the screen. A direction moves at its press and at each of its repeats while held.
class GUIInOrderSelectionComponent : public GUINamedComponent, public IGUIScrollableComponent {
public:
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent* event) override;
    int CanClone() override { return 1; }
    IGUIComponent* Clone() override;

    // Stacks the screen's buttons into a column under the first one (value fields 0, 0, 1, 2 ...)
    // and starts again from the first.
    void StackButtons(GUIComponentScreen* screen);
    // One row down (earlier rows come into view) while the first child starts at or above the
    // screen's top; one row up while the last child ends at or below its bottom. 1 when the
    // children moved.
    void ScrollUp(GUIComponentScreen* screen) override;
    void ScrollDown(GUIComponentScreen* screen) override;
    int ScrollRowUp(GUIComponentScreen* screen);
    int ScrollRowDown(GUIComponentScreen* screen);

    // The direction of travel: up and down, or left and right.
    void SetHorizontal(int horizontal);

    GUIButtonGeneric* mCurrent = nullptr;
    GUIButtonGeneric* mPrevious = nullptr;
    GUIButtonGeneric* mNext = nullptr;
    int32_t mPreviousBits = 0; // select as the last input showed it
    int32_t mHandledMask = int32_t(kListSelectBit | kListUpBit | kListDownBit);
    int32_t mPreviousDirectionBit = int32_t(kListUpBit);
    int32_t mNextDirectionBit = int32_t(kListDownBit);
    float mRowGap = 0.0f;
    int32_t mRefreshPending = 0;

private:
    // Moves every child by its own row (height + gap) in the direction (+1 down, -1 up); 0 when
    // nothing moved.
    int MoveRows(GUIComponentScreen* screen, float direction);
    void RefreshNeighbours(GUIComponentScreen* screen);
};

class GUIInOrderListComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIInOrderListComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};

class GUIInOrderSelectionComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIInOrderSelectionComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};
