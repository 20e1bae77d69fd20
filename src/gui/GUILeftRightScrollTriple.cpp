/*
 * Slides a window of three neighbouring items along a longer row. The left, centre and right
 * pointers name the items now in the window, while the incoming and outgoing pointers matter
 * during a slide. A selection made by SelectNext or SelectPrevious reaches OnSelectionChanged,
 * which does nothing for an item already in the window and otherwise starts a slide; Update moves
 * the four controls together and, on arrival, rotates the slot pointers and snaps the items into
 * place. Sliding needs at least four items: three shown and one to bring in.
 */
#include "gui/GUILeftRightScrollTriple.h"

#include "gui/GuiPlatformServices.h"

GUILeftRightScrollTriple::GUILeftRightScrollTriple()
    : GUILeftRightScroll(), mLeftItem(nullptr), mCenterItem(nullptr), mRightItem(nullptr),
      mIncomingItem(nullptr), mOutgoingItem(nullptr) {}

// MapItem reads this object's mItems, which the base copy constructor has filled by the time these
// initialisers run.
GUILeftRightScrollTriple::GUILeftRightScrollTriple(const GUILeftRightScrollTriple& other)
    : GUILeftRightScroll(other), mLeftItem(MapItem(other, other.mLeftItem)),
      mCenterItem(MapItem(other, other.mCenterItem)), mRightItem(MapItem(other, other.mRightItem)),
      mIncomingItem(MapItem(other, other.mIncomingItem)), mOutgoingItem(MapItem(other, other.mOutgoingItem)) {
}

GUILeftRightScrollTriple::~GUILeftRightScrollTriple() = default;

GUIControlBase* GUILeftRightScrollTriple::MapItem(const GUILeftRightScrollTriple& other,
                                                  GUIControlBase* item) {
    if (!item) return nullptr;
    const int i = other.IndexOfItem(item);
    // An item keeps its index in the copy. The range check covers a base copy that ended with no
    // items, in which case the slots become null.
    return i >= 0 && size_t(i) < mItems.size() ? mItems[size_t(i)] : nullptr;
}

int GUILeftRightScrollTriple::SetupTriple(float x, float y, float width, float height, ItemList items,
                                          RSID backgroundRSID) {
    mSelectedIndex = -1;
    SetRSID(backgroundRSID);
    mScrollCallback = GUICallback();
    if (mBackgroundBitmap) {
        if (width == 0.0f) width = mBackgroundBitmap->width;
        if (height == 0.0f) height = mBackgroundBitmap->height;
    }
    bool given = false;
    for (GUIControlBase* item : items) {
        if (!item) continue;
        given = true;
        item->SetParent(this);
        // Items outside the window are inactive as well as hidden. SelectNext and SelectPrevious
        // depend on this and therefore do not test mActive.
        item->SetActiveAndVisible(0);
        mChildren.push_back(item);
        mItems.push_back(item);
    }
    if (given) {
        if (mItems.size() >= 4) {
            // The window starts around item 0 with the last item on its left: for A, B, C, D the
            // slots are D, A, B, and C stays hidden. With fewer than four items no slot is filled
            // here.
            mLeftItem = mItems.back();
            mCenterItem = mItems[0];
            mRightItem = mItems[1];
            SetSelection(mCenterItem);
            mLeftItem->SetActiveAndVisible(1);
            mCenterItem->SetActiveAndVisible(1);
            mRightItem->SetActiveAndVisible(1);
        }
        // Assigned directly instead of through SetSelectedIndex, so set-up does not call the
        // scroll callback.
        mSelectedIndex = 0;
    }
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;
    mWrapControls = 0;
    mMovingLeft = mMovingRight = 0;
    mScrollSpeed = 0.0f;
    mMoveRate = 2.0f;
    // The slot positions are fractions of the list's width, so the edges must be assigned first.
    // Empty slots are skipped.
    PlaceVisibleItems(mLeftItem, mRightItem, mCenterItem);
    return 1;
}

int GUILeftRightScrollTriple::PlaceVisibleItems(GUIControlBase* left, GUIControlBase* right,
                                                GUIControlBase* center) {
    const float w = GetWidth();
    struct Slot {
        GUIControlBase* item;
        float f;
    } slots[] = {{left, 0.25f}, {right, 0.75f}, {center, 0.5f}};
    for (const Slot& s : slots) {
        if (!s.item) continue;
        // Centres an item on its slot. For a list at 0, 800 wide, with items 100 wide, the left,
        // centre and right items go to 150, 350 and 550.
        s.item->SetX(mLeft + w * s.f - s.item->GetWidth() * 0.5f);
        s.item->SetActiveAndVisible(1);
    }
    return 1;
}

void GUILeftRightScrollTriple::SetHighlighted(int on) {
    if (on) {
        // Highlighting resumes from the middle of the window, whichever item was selected before
        // the list lost its highlight.
        if (mCenterItem) SetSelection(mCenterItem);
        mActive = 1;
    } else {
        SetSelection(nullptr);
        mActive = 0;
    }
}

void GUILeftRightScrollTriple::SelectNext() {
    const int n = int(mItems.size());
    if (!mSelected) {
        if (n == 0) return;
        SelectItem(mItems[0], 0);
        OnSelectionChanged(1);
        return;
    }
    const int i = IndexOfItem(mSelected);
    if (i < 0) return;
    // The direct neighbour is taken without an mActive test, unlike in the plain list: items
    // outside the window are inactive, so skipping them would keep the window from ever moving. At
    // the end without wrap the selection stays and no end-of-list callback is made.
    int c = i + 1;
    if (i == n - 1) {
        if (!mWrapControls) return;
        c = 0;
    }
    if (c == i) return;
    SelectItem(mItems[size_t(c)], c);
    OnSelectionChanged(1);
}

void GUILeftRightScrollTriple::SelectPrevious() {
    const int n = int(mItems.size());
    if (!mSelected) {
        if (n == 0) return;
        SelectItem(mItems[0], 0);
        OnSelectionChanged(0);
        return;
    }
    const int i = IndexOfItem(mSelected);
    if (i < 0) return;
    int c = i - 1;
    // From item 0 wrap leads to the last item; in a row of one that is the same item, which the
    // test below turns into no move.
    if (i == 0) {
        if (!mWrapControls) return;
        c = n - 1;
    }
    if (c == i) return;
    SelectItem(mItems[size_t(c)], c);
    OnSelectionChanged(0);
}

int GUILeftRightScrollTriple::OnSelectionChanged(int direction) {
    if (mItems.size() < 4) return 0;
    GUIControlBase* s = mSelected;
    // With slots D, A, B and A selected, moving on to B changes the selection alone. Moving on to
    // C, which is outside, starts a slide that ends with A, B, C.
    if (!s || IndexOfItem(s) < 0 || s == mCenterItem || s == mLeftItem || s == mRightItem) return 1;
    mIncomingItem = s;
    if (direction == 1) {
        mOutgoingItem = mLeftItem;
        mMovingLeft = 1;
        mMovingRight = 0;
        // Puts the three shown items back on their slots before the slide, so one that interrupts
        // another starts from known positions.
        PlaceVisibleItems(mLeftItem, mRightItem, mCenterItem);
        s->SetActiveAndVisible(1);
        // Centred on the edge, the new item is a quarter of the width from the right slot, the
        // same distance as between slots. In a list 800 wide, an item 100 wide starts at 750 and
        // moves 200 to reach 550, just as the others move 200.
        s->SetX(mRight - s->GetWidth() * 0.5f);
    } else {
        mOutgoingItem = mRightItem;
        mMovingLeft = 0;
        mMovingRight = 1;
        PlaceVisibleItems(mLeftItem, mRightItem, mCenterItem);
        s->SetActiveAndVisible(1);
        s->SetX(mLeft - s->GetWidth() * 0.5f);
    }
    return 1;
}

int GUILeftRightScrollTriple::Update() {
    const float frame = float(GuiPlatform::FrameTimeMs());
    // Either speed is used as it stands; unlike in the plain list, mScrollSpeed does not fade
    // here.
    const float step = frame * (mScrollSpeed != 0.0f ? mScrollSpeed : mMoveRate);
    if (mItems.size() < 4) return 1;
    // A list whose slots are not filled has nothing to slide; its children still run.
    if (mCenterItem && mLeftItem && mRightItem) {
        GUIControlBase* moving[] = {mIncomingItem, mLeftItem, mCenterItem, mRightItem};
        if (mMovingLeft) {
            // The slide is over when the right item reaches the centre slot, since the controls
            // move by equal steps.
            const float target = mLeft + GetWidth() * 0.5f - mRightItem->GetWidth() * 0.5f;
            for (GUIControlBase* c : moving)
                if (c) c->SetX(c->mLeft - step);
            if (mRightItem->mLeft <= target) {
                if (mOutgoingItem) mOutgoingItem->SetActiveAndVisible(0);
                GUIControlBase* oldCenter = mCenterItem;
                GUIControlBase* oldRight = mRightItem;
                // The window advances by one: the old centre becomes left, the old right becomes
                // centre and the incoming item takes the right slot. PlaceVisibleItems then
                // removes the overshoot of the last step.
                mLeftItem = oldCenter;
                mCenterItem = oldRight;
                if (mIncomingItem) mRightItem = mIncomingItem;
                mMovingLeft = 0;
                PlaceVisibleItems(mLeftItem, mRightItem, mCenterItem);
                // The incoming item now holds a slot; kept in both places, it would be listed
                // twice in the moving array and shifted twice per frame.
                mIncomingItem = mOutgoingItem = nullptr;
            }
        } else if (mMovingRight) {
            // The mirror case watches the left item, which in the 800 wide example travels from
            // 150 to 350.
            const float target = mLeft + GetWidth() * 0.5f - mLeftItem->GetWidth() * 0.5f;
            for (GUIControlBase* c : moving)
                if (c) c->SetX(c->mLeft + step);
            if (mLeftItem->mLeft >= target) {
                mMovingRight = 0;
                if (mOutgoingItem) mOutgoingItem->SetActiveAndVisible(0);
                GUIControlBase* oldCenter = mCenterItem;
                GUIControlBase* oldLeft = mLeftItem;
                mRightItem = oldCenter;
                mCenterItem = oldLeft;
                if (mIncomingItem) mLeftItem = mIncomingItem;
                PlaceVisibleItems(mLeftItem, mRightItem, mCenterItem);
                mIncomingItem = mOutgoingItem = nullptr;
            }
        }
    }
    return UpdateChildren() != 0 ? 1 : 0;
}

int GUILeftRightScrollTriple::HandleInput(SGUIEvent* event) {
    if (!mActive) return 1;
    if (!event) return 1;
    int r = 1;
    const uint32_t pressed = event->mButtonsPressed;
    // As in the plain list, a press in the direction of the running slide is ignored.
    if ((pressed & 0x0800) && !mMovingRight) {
        SelectPrevious();
        r = 2;
    } else if ((pressed & 0x1000) && !mMovingLeft) {
        SelectNext();
        r = 2;
    }
    if (event->mSwipeDir == 3 && !mMovingLeft) {
        SelectNext();
        return 2;
    }
    if (event->mSwipeDir == 4 && !mMovingRight) {
        SelectPrevious();
        return 2;
    }
    if (r == 2) return 2;
    // With a pointer position the event goes to the container's handler instead of to the selected
    // item alone, so the side items can be reached too. A position of exactly (0, 0) counts as no
    // pointer.
    if (event->mPointerPos[0].x != 0.0f || event->mPointerPos[0].y != 0.0f)
        return GUIContainer::HandleInput(event);
    return mSelected ? mSelected->HandleInput(event) : 1;
}
