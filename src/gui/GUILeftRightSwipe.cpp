/*
 * Lets the row follow a pointer and glide under buttons and swipes, with the selected item in the
 * middle and its neighbours half over the edges. HandleInput merely records what to do, as moving
 * flags, a speed and a drag distance; Update turns these into pixel steps for DragItems. DragItems
 * shifts the selected item and its two neighbours, and OnSelectionChanged moves the selection on
 * once a neighbour reaches the middle. When a slide ends, SetSelection puts the three back on
 * their exact places. Neighbours are found among the children, while the ends of a row without
 * wrap come from the active items.
 */
#include "gui/GUILeftRightSwipe.h"

#include "gui/GuiPlatformServices.h"

// Shared by the swipe lists: each list's Update lowers it by one, so it counts updates and not
// time.
int GUILeftRightSwipe::sSwipeSoundCooldown = 0;

GUILeftRightSwipe::GUILeftRightSwipe()
    : GUILeftRightScroll(), mDragging(0), mDragCountdown(10), mPointerIdle(1), mLastPointerX(0),
      mDragDelta(0), mPrevItem(nullptr), mNextItem(nullptr) {}

GUILeftRightSwipe::GUILeftRightSwipe(const GUILeftRightSwipe& other)
    : GUILeftRightScroll(other), mDragging(other.mDragging), mDragCountdown(other.mDragCountdown),
      mPointerIdle(other.mPointerIdle), mLastPointerX(other.mLastPointerX), mDragDelta(other.mDragDelta),
      mPrevItem(nullptr), mNextItem(nullptr) {
    // The neighbours are the copies of the source's neighbours.
    for (size_t k = 0; k < other.mChildren.size() && k < mChildren.size(); ++k) {
        // Two separate tests, because in a wrapping row of two children the same child is both the
        // previous and the next one.
        if (other.mChildren[k] == other.mPrevItem) mPrevItem = mChildren[k];
        if (other.mChildren[k] == other.mNextItem) mNextItem = mChildren[k];
    }
}

GUIControlBase* GUILeftRightSwipe::Clone() {
    return new GUILeftRightSwipe(*this);
}

float GUILeftRightSwipe::Scale() const {
    // Keeps motion in proportion to the screen: a target 1920 wide gives 1.0, one 3840 wide gives
    // 2.0, which doubles the pixel steps.
    return float(GuiPlatform::RenderTargetWidth()) / 1920.0f;
}

float GUILeftRightSwipe::CentredX(GUIControlBase* control) const {
    return mLeft + (mRight - mLeft) * 0.5f - control->GetWidth() * 0.5f;
}

int GUILeftRightSwipe::FirstActiveItem() const {
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->mActive) return int(i);
    return -1;
}

int GUILeftRightSwipe::LastActiveItem() const {
    // Counts from the size down to 1 and uses i - 1, so the unsigned index never passes below
    // zero, and an empty row falls through to -1.
    for (size_t i = mItems.size(); i > 0; --i)
        if (mItems[i - 1]->mActive) return int(i - 1);
    return -1;
}

void GUILeftRightSwipe::LayoutItems() {
    // Selecting also places the first child and its neighbours, which is why this serves as the
    // layout.
    if (mChildren.size() >= 3) SetSelection(mChildren[0]);
}

void GUILeftRightSwipe::SetSelection(GUIControlBase* control) {
    // Selecting the current item again skips the highlight change but still runs the placement
    // below. Update relies on that to settle the row when a slide ends.
    if (control != mSelected) {
        if (!control) {
            ClearSelection();
        } else {
            if (mSelected) mSelected->SetHighlighted(0);
            mSelected = nullptr;
            mHasSelection = 0;
            // A control that is not among the children is refused, which leaves the list without a
            // selection.
            for (GUIControlBase* child : mChildren) {
                if (child != control) continue;
                mSelected = control;
                mHasSelection = 1;
                control->SetHighlighted(1);
                break;
            }
        }
    }
    if (!mSelected) return;
    UpdateNeighbours();
    for (GUIControlBase* child : mChildren)
        if (child != mSelected && child != mPrevItem && child != mNextItem) child->SetVisible(0);
    if (mPrevItem) {
        // Centred on the left edge, so half of it lies outside: with mLeft 100 and a width of 80
        // it goes to 60.
        mPrevItem->SetX(mLeft - mPrevItem->GetWidth() * 0.5f);
        mPrevItem->SetVisible(1);
    }
    if (mNextItem) {
        mNextItem->SetX(mRight - mNextItem->GetWidth() * 0.5f);
        mNextItem->SetVisible(1);
    }
    // The selected item is placed last because in a wrapping row of one it is also its own
    // neighbour, and the centred place has to win.
    mSelected->SetX(CentredX(mSelected));
    mSelected->SetVisible(1);
}

void GUILeftRightSwipe::UpdateNeighbours() {
    mPrevItem = mNextItem = nullptr;
    if (!mSelected || mChildren.empty()) return;
    const int n = int(mChildren.size());
    int i = 0;
    for (int k = 0; k < n; ++k)
        if (mChildren[size_t(k)] == mSelected) i = k;
    // Of four children with the first selected, the previous one is child 3 with wrap and null
    // without; the next is child 1.
    if (i > 0)
        mPrevItem = mChildren[size_t(i - 1)];
    else if (mWrapControls)
        mPrevItem = mChildren[size_t(n - 1)];
    if (i < n - 1)
        mNextItem = mChildren[size_t(i + 1)];
    else if (mWrapControls)
        mNextItem = mChildren[0];
    // Reports the index when it changed, so a drag that carries the row over several items calls
    // the scroll callback for each.
    SetSelectedIndex(i);
}

int GUILeftRightSwipe::OnSelectionChanged(int direction) {
    if (direction == 1) {
        if (!mNextItem) return 1;
        // Hidden before the neighbours are recomputed, as the same item may return on the other
        // side. With three wrapping children and the first selected, child 2 is the previous one;
        // after moving on to child 1 it is the next one and is shown again at the right edge.
        if (mPrevItem) mPrevItem->SetVisible(0);
        // Assigned directly because SetSelection would jump the items to their places, while here
        // they must keep their positions for the movement to go on smoothly.
        mSelected = mNextItem;
        UpdateNeighbours();
        if (mNextItem) {
            mNextItem->SetVisible(1);
            mNextItem->SetX(mRight);
        }
    } else {
        if (!mPrevItem) return 1;
        if (mNextItem) mNextItem->SetVisible(0);
        mSelected = mPrevItem;
        UpdateNeighbours();
        if (mPrevItem) {
            mPrevItem->SetVisible(1);
            mPrevItem->SetX(mLeft - mPrevItem->GetWidth());
        }
    }
    return 1;
}

int GUILeftRightSwipe::DragItems(int dx) {
    if (mItems.empty()) return 1;
    if (!mWrapControls && mSelected) {
        // Without wrap the row never moves past the first or the last active item: the end item
        // comes at most to its centred place.
        const int i = IndexOfItem(mSelected);
        // The distance left to the centred place, positive when the item is to the left of it.
        // With the first active item at 340 and its centred place at 350, room is 10 and a dx of
        // 25 is cut to 10; once it is centred, dx becomes 0.
        const int room = int(CentredX(mSelected) - mSelected->mLeft);
        if (dx > 0 && i == FirstActiveItem()) dx = dx < room ? dx : (room > 0 ? room : 0);
        if (dx < 0 && i == LastActiveItem()) dx = dx > room ? dx : (room < 0 ? room : 0);
    }
    const int centre = int(float(int(mLeft)) + (mRight - mLeft) * 0.5f);
    const float d = float(dx);
    if (mPrevItem) mPrevItem->SetX(mPrevItem->mLeft + d);
    if (mSelected) mSelected->SetX(mSelected->mLeft + d);
    if (mNextItem) mNextItem->SetX(mNextItem->mLeft + d);
    // The selection passes on when the neighbour's near edge reaches the middle of the list.
    // Testing the sign of dx keeps a move in one direction from selecting the neighbour on the
    // other side.
    if (dx < 0 && mNextItem && float(centre) >= mNextItem->mLeft)
        OnSelectionChanged(1);
    else if (dx > 0 && mPrevItem && mPrevItem->mRight >= float(centre))
        OnSelectionChanged(0);
    return 1;
}

int GUILeftRightSwipe::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    int answer = 3;
    const float scale = Scale();
    const uint32_t pressed = event->mButtonsPressed;
    const int px = int(event->mPointerPos[0].x);
    const int py = int(event->mPointerPos[0].y);
    // A button changes no selection here; it sets a direction and speed, and the selection follows
    // when DragItems carries a neighbour to the middle.
    if ((pressed & 0x0800) && !mMovingRight) {
        mMovingRight = 1;
        mMovingLeft = 0;
        mScrollSpeed = scale * mMoveRate;
        answer = 2;
    } else if ((pressed & 0x1000) && !mMovingLeft) {
        mMovingLeft = 1;
        mMovingRight = 0;
        mScrollSpeed = scale * mMoveRate;
        answer = 2;
    } else if (event->mSwipeDir == 3 || event->mSwipeDir == 4) {
        mMovingLeft = event->mSwipeDir == 3;
        mMovingRight = event->mSwipeDir == 4;
        // Added to the current speed, so repeated swipes build up, unlike a button press, which
        // sets the speed afresh.
        mScrollSpeed += scale * mMoveRate * event->mRightStickX;
        if (sSwipeSoundCooldown == 0) {
            GuiPlatform::PlaySoundResource(mFocusChangeSoundRSID, GuiPlatform::EffectVolume());
            sSwipeSoundCooldown = 10;
        }
        answer = 2;
    } else if (event->mPointerState[0] != 0 && mLeft < float(px) && float(px) < mRight && mTop < float(py) &&
               float(py) < mBottom) {
        if (!mPointerIdle && !mMovingLeft && !mMovingRight) {
            // The countdown starts at 10, so the eleventh event of a held pointer makes it a drag.
            // The distance is recorded from the start, so the row follows the pointer earlier;
            // mDragging decides whether the selected item still gets the events.
            if (!mDragging && --mDragCountdown < 0) mDragging = 1;
            mDragDelta = px - mLastPointerX;
            mLastPointerX = px;
        } else {
            // The first contact, or one during a slide, stops the row and records the position
            // with no distance, so the row does not jump to the pointer.
            mMovingLeft = mMovingRight = 0;
            mPointerIdle = 0;
            mLastPointerX = px;
            mDragDelta = 0;
            mDragCountdown = 10;
        }
    } else if (!mPointerIdle) {
        mPointerIdle = 1;
        mLastPointerX = 0;
        mDragDelta = 0;
        if (mSelected) {
            // On release the row is sent back towards the selected item's centred place; Update
            // carries out the movement and stops it there.
            const int target = int(CentredX(mSelected));
            if (float(target) > mSelected->mLeft) {
                mMovingRight = 1;
                mMovingLeft = 0;
            } else if (float(target) < mSelected->mLeft) {
                mMovingLeft = 1;
                mMovingRight = 0;
            }
        }
        if (mDragging) {
            mDragCountdown = 10;
            mDragging = 0;
            // Answering 2 keeps the release that ends a drag from reaching the selected item,
            // since mDragging is already 0 at the check below.
            answer = 2;
        }
    }
    if (mDragging) return answer;
    if (answer != 2 && mSelected) return mSelected->HandleInput(event);
    return answer;
}

int GUILeftRightSwipe::Update() {
    const int frame = GuiPlatform::FrameTimeMs();
    // Truncated to whole pixels: at 1280 wide, rate 2.0 and 16 ms, 21.33 becomes 21.
    const int pxStep = int(Scale() * mMoveRate * float(frame));
    if (sSwipeSoundCooldown > 0) --sSwipeSoundCooldown;

    if (!mMovingLeft && !mMovingRight && mDragDelta != 0) {
        // The drag of the last input is applied once.
        const int delta = mDragDelta;
        mDragDelta = 0;
        DragItems(delta);
        return 1;
    }

    int step = pxStep;
    if (mScrollSpeed != 0.0f) {
        // The scale is already part of mScrollSpeed, so it is not applied again.
        step = int(mScrollSpeed * float(frame));
        mScrollSpeed *= 0.9f;
        // Below 0.1 the glide is over and the row heads for the centred place at the normal step.
        // A speed of 2.0 takes 29 updates to get there.
        if (mScrollSpeed < 0.1f) {
            mScrollSpeed = 0.0f;
            step = pxStep;
            if (mSelected) {
                const int target = int(CentredX(mSelected));
                const int x = int(mSelected->mLeft);
                if (x < target) {
                    mMovingRight = 1;
                    mMovingLeft = 0;
                } else if (x > target) {
                    mMovingLeft = 1;
                    mMovingRight = 0;
                } else {
                    // Already centred: a step of 0 differs from pxStep, which ends the slide in
                    // the branches below.
                    step = 0;
                }
            }
        }
    }
    if (mItems.empty()) return 1;

    if (!mSelected) {
        mMovingLeft = mMovingRight = 0;
    } else if (mMovingRight) {
        DragItems(step);
        // DragItems may have changed mSelected, so the arrival test looks at the item selected
        // now. The slide goes on while extra speed remains, even past the middle.
        if (mScrollSpeed == 0.0f && mSelected &&
            (step != pxStep || int(mSelected->mLeft) >= int(CentredX(mSelected)))) {
            mMovingRight = 0;
            mPointerIdle = 1;
            mLastPointerX = mDragDelta = 0;
            // Removes the overshoot and puts both neighbours back on the edges.
            SetSelection(mSelected);
        }
    } else if (mMovingLeft) {
        DragItems(-step);
        if (mScrollSpeed == 0.0f && mSelected &&
            (step != pxStep || int(mSelected->mLeft) <= int(CentredX(mSelected)))) {
            mMovingLeft = 0;
            mPointerIdle = 1;
            mLastPointerX = mDragDelta = 0;
            SetSelection(mSelected);
        }
    }
    return UpdateChildren() != 0 ? 1 : 0;
}
