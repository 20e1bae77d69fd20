/*
 * Moves a highlight through a screen's children in child order, wrapping at the ends; one class
 * works on plain controls, the other on buttons, which it can also press, pick by pointer and
 * scroll. Init picks the current child and its two neighbours. HandleInput steps by shifting these
 * three pointers and leaves the neighbour ahead null; Update then highlights the new child and
 * looks up the missing neighbour. Update therefore has to run between two steps in the same
 * direction, or the current child becomes null.
 */
#include "menus/components/GUIInOrderComponents.h"

#include "gui/GUIButtonGeneric.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

#include <vector>

namespace in_order_components {

// The first, second and last active children (the one active child for all three).
template <class T>
bool PickStart(GUIComponentScreen* screen, T** current, T** next, T** previous, T* (*as)(GUIControlBase*)) {
    // Inactive children are skipped: from A, B (inactive), C and D the start is current A, next C
    // and previous D, so a first step back wraps to the end.
    std::vector<T*> active;
    for (GUIControlBase* c : screen->mChildren)
        if (c && c->mActive) active.push_back(as(c));
    // The outputs are not written when no child is active, so the caller's pointers keep their
    // values.
    if (active.empty()) return false;
    *current = active.front();
    *next = active.size() > 1 ? active[1] : active.front();
    *previous = active.back();
    return true;
}

// Lets PickStart work on any control, where the selection passes Component_AsButton instead.
GUIControlBase* AsControl(GUIControlBase* c) {
    return c;
}

// Undoes the HoverOn and SetHighlighted(1) pair that the selection's Update applies.
void Unhighlight(GUIButtonGeneric* b) {
    if (!b) return;
    b->HoverOff();
    b->SetHighlighted(0);
}

} // namespace in_order_components

// ---------------------------------------------------------------------------------------------
// GUIInOrderListComponent
// ---------------------------------------------------------------------------------------------

int GUIInOrderListComponent::Init(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return 1;
    in_order_components::PickStart<GUIControlBase>(screen, &mCurrent, &mNext, &mPrevious,
                                                   in_order_components::AsControl);
    return 1;
}

// A held direction counts too: without a new press it makes no step, but the highlight is taken
// off and the answer is 2, and Update puts the highlight back. Up wins when both are pressed.
int GUIInOrderListComponent::HandleInput(const SGUIEvent* event) {
    const uint32_t directions = kListUpBit | kListDownBit;
    if (((event->mButtonsHeld | event->mButtonsPressed) & directions) == 0) return 3;
    if (mCurrent) mCurrent->SetHighlighted(0);
    mRefreshPending = 1;
    // A step at a direction's press or repeat.
    if (event->mButtonsPressed & kListUpBit) {
        mNext = mCurrent;
        mCurrent = mPrevious;
        mPrevious = nullptr;
    } else if (event->mButtonsPressed & kListDownBit) {
        mPrevious = mCurrent;
        mCurrent = mNext;
        mNext = nullptr;
    }
    return 2;
}

int GUIInOrderListComponent::Update(GUIComponentScreen* screen) {
    if (!mCurrent) return 1;
    mCurrent->SetHighlighted(1);
    if (!mRefreshPending) return 1;
    mRefreshPending = 0;
    const int count = int(screen->mChildren.size());
    const int at = Component_ChildIndex(screen, mCurrent);
    if (at < 0) return 1;
    // Fills only a side that is null, by position and with wrapping: among four children, index 0
    // gets index 3 as its previous and index 3 gets index 0 as its next.
    if (!mPrevious) mPrevious = screen->mChildren[size_t(at > 0 ? at - 1 : count - 1)];
    if (!mNext) mNext = screen->mChildren[size_t(at < count - 1 ? at + 1 : 0)];
    return 1;
}

// Copies the name alone. The current child and its neighbours belong to the old screen, so Init
// must pick them anew from the copy's screen.
IGUIComponent* GUIInOrderListComponent::Clone() {
    auto* copy = new GUIInOrderListComponent();
    copy->SetComponentName(mName);
    return copy;
}

IGUIComponent* GUIInOrderListComponentSpecification::CreateComponent() {
    auto* list = new GUIInOrderListComponent();
    Component_ReadName(this, list);
    return list;
}

// ---------------------------------------------------------------------------------------------
// GUIInOrderSelectionComponent
// ---------------------------------------------------------------------------------------------

void GUIInOrderSelectionComponent::SetHorizontal(int horizontal) {
    // HandleInput filters all its bits through this mask, so a horizontal list does not react to
    // up and down.
    mHandledMask =
        int32_t(kListSelectBit | (horizontal ? kListLeftBit | kListRightBit : kListUpBit | kListDownBit));
    mPreviousDirectionBit = int32_t(horizontal ? kListLeftBit : kListUpBit);
    mNextDirectionBit = int32_t(horizontal ? kListRightBit : kListDownBit);
}

int GUIInOrderSelectionComponent::Init(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return 1;
    // A single child that is no button ends the setup before any pointer is set, so PickStart
    // cannot store a null button.
    for (GUIControlBase* c : screen->mChildren)
        if (!Component_AsButton(c)) return 1;
    in_order_components::PickStart<GUIButtonGeneric>(screen, &mCurrent, &mNext, &mPrevious,
                                                     Component_AsButton);
    return 1;
}

int GUIInOrderSelectionComponent::HandleInput(const SGUIEvent* event) {
    if (!mCurrent) return 3;
    const int32_t b = int32_t(event->mButtonsHeld) & mHandledMask;
    const int32_t previous = mPreviousBits;
    // The bits are recorded first: a callback of the press may end this component's screen.
    mPreviousBits = b;
    // Press and release are changes of the select bit between two calls: for the held states 0, 1,
    // 1, 0 the second call presses and the fourth releases. Both return at once, so a direction in
    // the same event makes no step and no member is touched after the callback.
    if ((b & kListSelectBit) && !(previous & kListSelectBit)) {
        mCurrent->PressNow();
        return 2;
    }
    // Has to come before the test for no bits below, which a plain release would otherwise meet.
    if (!(b & kListSelectBit) && (previous & kListSelectBit)) {
        mCurrent->ReleaseNow();
        return 2;
    }
    const int32_t pressed = int32_t(event->mButtonsPressed) & mHandledMask;
    if (b == 0 && pressed == 0) return 3;
    in_order_components::Unhighlight(mCurrent);
    mRefreshPending = 1;
    // A step at a direction's press or repeat.
    if (pressed & mPreviousDirectionBit) {
        mNext = mCurrent;
        mCurrent = mPrevious;
        mPrevious = nullptr;
    } else if (pressed & mNextDirectionBit) {
        mPrevious = mCurrent;
        mCurrent = mNext;
        mNext = nullptr;
    }
    return 2;
}

// Fills whichever neighbour is null, preferring active children. With A to D active and A current,
// next is B and previous wraps to D. Both searches fall back to the current button, so neither
// neighbour stays null while that button is in the screen.
void GUIInOrderSelectionComponent::RefreshNeighbours(GUIComponentScreen* screen) {
    const int at = Component_ChildIndex(screen, mCurrent);
    if (at < 0) return;
    auto& children = screen->mChildren;
    if (!mPrevious)
        for (int i = at - 1; i >= 0 && !mPrevious; --i)
            if (children[size_t(i)]->mActive) mPrevious = Component_AsButton(children[size_t(i)]);
    if (!mNext) {
        for (size_t i = size_t(at) + 1; i < children.size() && !mNext; ++i)
            if (children[i]->mActive) mNext = Component_AsButton(children[i]);
        // Wraps round from the front. The previous and the current button are accepted even when
        // inactive, so the search finds one without any active child.
        for (size_t i = 0; i < children.size() && !mNext; ++i) {
            GUIControlBase* c = children[i];
            if (c->mActive || c == mPrevious || c == mCurrent) mNext = Component_AsButton(c);
        }
    }
    if (!mPrevious) {
        for (size_t i = children.size(); i-- > 0 && !mPrevious;)
            if (children[i]->mActive) mPrevious = Component_AsButton(children[i]);
        if (!mPrevious) mPrevious = mCurrent;
    }
}

int GUIInOrderSelectionComponent::Update(GUIComponentScreen* screen) {
    if (mCurrent && !mCurrent->CheckPressed()) {
        mCurrent->HoverOn();
        mCurrent->SetHighlighted(1);
    }
    bool byPointer = false;
    // The first hovered button other than the current one takes over, and both neighbours are
    // dropped because they belonged to the old position. Its highlight comes with the next Update,
    // as the highlighting step above has already run.
    for (GUIControlBase* c : screen->mChildren) {
        GUIButtonGeneric* b = Component_AsButton(c);
        if (!b || b == mCurrent || !b->IsHovered()) continue;
        in_order_components::Unhighlight(mCurrent);
        mCurrent = b;
        mPrevious = mNext = nullptr;
        mRefreshPending = 1;
        byPointer = true;
        break;
    }
    if (!mRefreshPending || !mCurrent) return 1;
    mRefreshPending = 0;
    RefreshNeighbours(screen);
    // A choice by pointer does not scroll, so the rows stay put under the pointer.
    if (byPointer) return 1;
    const float bottom = screen->mBottom, top = screen->mTop;
    auto below = [bottom](GUIControlBase* c) { return c && c->mBottom > bottom; };
    auto above = [top](GUIControlBase* c) { return c && c->mBottom < top; };
    // Testing the neighbour as well keeps the row after the current one in view. On a screen from
    // 0 to 300 with rows 100 high and no gap, a next row ending at 400 moves all rows up by 100.
    // The loop also ends when no further row can be scrolled.
    while ((below(mNext) || below(mCurrent)) && ScrollRowDown(screen)) {
    }
    while ((above(mPrevious) || above(mCurrent)) && ScrollRowUp(screen)) {
    }
    return 1;
}

// Each child moves by its own height plus the gap, so spacing is kept only among equal heights; 40
// high with a gap of 10 moves 50. The answer 0 when every step is zero ends the scroll loops in
// Update.
int GUIInOrderSelectionComponent::MoveRows(GUIComponentScreen* screen, float direction) {
    int moved = 0;
    for (GUIControlBase* c : screen->mChildren) {
        const float step = direction * (c->GetHeight() + mRowGap);
        if (step == 0.0f) continue;
        Component_MoveBy(c, 0.0f, step);
        moved = 1;
    }
    return moved;
}

// Scrolling up moves the rows down, and is refused once the first row's top lies below the
// screen's top.
int GUIInOrderSelectionComponent::ScrollRowUp(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty() || screen->mChildren.front()->mTop > screen->mTop) return 0;
    return MoveRows(screen, 1.0f);
}

int GUIInOrderSelectionComponent::ScrollRowDown(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty() || screen->mChildren.back()->mBottom < screen->mBottom) return 0;
    return MoveRows(screen, -1.0f);
}

void GUIInOrderSelectionComponent::ScrollUp(GUIComponentScreen* screen) {
    ScrollRowUp(screen);
}

void GUIInOrderSelectionComponent::ScrollDown(GUIComponentScreen* screen) {
    ScrollRowDown(screen);
}

// The first child sets the column and the step: with its top at 100, a height of 40 and a gap of
// 10, the next two go to 150 and 200, whatever their own heights.
void GUIInOrderSelectionComponent::StackButtons(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return;
    GUIControlBase* first = screen->mChildren.front();
    first->mIntData = 0;
    const float step = first->GetHeight() + mRowGap;
    const float x = first->mLeft;
    float y = first->mTop;
    for (size_t i = 1; i < screen->mChildren.size(); ++i) {
        GUIControlBase* c = screen->mChildren[i];
        y += step;
        CVector2 at{};
        c->GetPosition(&at);
        // Component_MoveBy takes an offset, so the present position is subtracted from the target.
        Component_MoveBy(c, x - at.x, y - at.y);
        c->mIntData = int32_t(i - 1);
    }
    Init(screen);
}

// Carries over the key layout and the row gap, but not the button pointers or the recorded bits,
// which belong to the old screen.
IGUIComponent* GUIInOrderSelectionComponent::Clone() {
    auto* copy = new GUIInOrderSelectionComponent();
    copy->SetComponentName(mName);
    copy->mHandledMask = mHandledMask;
    copy->mPreviousDirectionBit = mPreviousDirectionBit;
    copy->mNextDirectionBit = mNextDirectionBit;
    copy->mRowGap = mRowGap;
    return copy;
}

IGUIComponent* GUIInOrderSelectionComponentSpecification::CreateComponent() {
    auto* selection = new GUIInOrderSelectionComponent();
    Component_ReadName(this, selection);
    selection->mRowGap = Component_ReadFloat(this, "mHeightOffset", 0.0f);
    // Runs even without the key, since it sets the masks HandleInput depends on; the fallback 0
    // gives up and down.
    selection->SetHorizontal(Component_ReadInt(this, "Left-Right", 0));
    return selection;
}
