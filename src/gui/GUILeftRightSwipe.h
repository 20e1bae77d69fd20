#pragma once

#include "gui/GUILeftRightScroll.h"

// A left-right scroll list for touch and pointer input: the selected item rests centred with its
// two neighbours half visible on the list's edges. A press inside the list followed by a
// horizontal drag moves the three items with the pointer, handing the selection to a neighbour as
// it crosses the centre line; on release the list settles with the selected item centred. The
// left and right buttons and the horizontal swipes fling the row with a decaying speed.
class GUILeftRightSwipe : public GUILeftRightScroll {
public:
    static int sSwipeSoundCooldown;

    GUILeftRightSwipe();
    GUILeftRightSwipe(const GUILeftRightSwipe& other);

    GUIControlBase* Clone() override;
    int HandleInput(SGUIEvent* event) override;
    int Update() override;
    // Selects without sound and places the item centred with its neighbours on the edges.
    void SetSelection(GUIControlBase* control) override;
    void LayoutItems() override;
    int OnSelectionChanged(int direction) override;

    void UpdateNeighbours();
    int DragItems(int dx);

    int32_t mDragging;
    int32_t mDragCountdown;
    int32_t mPointerIdle;
    int32_t mLastPointerX;
    int32_t mDragDelta;
    GUIControlBase* mPrevItem;
    GUIControlBase* mNextItem;

private:
    float Scale() const;
    // The x at which a control is centred in the list.
    float CentredX(GUIControlBase* control) const;
    // The first and last active items.
    int FirstActiveItem() const;
    int LastActiveItem() const;
};
