/*
 * Stacks a column of items inside a rectangle, scrolls it by buttons, swipes and pointer drags,
 * and adds the shared layout and input of the test menus. For swipes and drags HandleInput only
 * records a speed with a direction, or a drag delta; Update turns these into pixels for ScrollBy,
 * which moves the items and stops them at the edges. Without screen clipping, items that do not
 * fit are hidden; with it they stay visible and Render narrows gClipRect to mClipRect. ScrollBy
 * relies on the mContentHeight that LayoutItems measured, so a change of items needs a new layout.
 * The drag countdown and the last clamp edge are static and thus shared by the lists.
 */
#include "gui/GUISelectableList.h"

#include "engine/SafeArea.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <algorithm>

// Held pointer events left before a press counts as a drag. It is reset to 10 at a press and must
// fall below zero, so the eleventh held event after the press sets mDragging.
int GUISelectableList::sDragCountdown = 10;
// The value 9999 means that no edge is remembered. ClampBookkeeping compares against it and puts
// it back once a drag has been stopped.
float GUISelectableList::sLastClampEdge = 9999.0f;
GUIHeldRepeat GUITestModeList::sHold(0);

namespace {

// The type is checked before the cast, so a control of another kind with the same name gives null.
// Callers have to test for null, because a screen need not have arrows.
GUIButtonGeneric* FindArrow(const char* name) {
    GUIControlBase* control = GUIManager::Instance()->FindUIByName(name);
    return control && control->mType == kGUIButton ? static_cast<GUIButtonGeneric*>(control) : nullptr;
}

// The borders are excluded, so a point exactly on the line between two neighbouring items hits
// neither of them.
bool StrictlyInside(const GUIControlBase* c, float x, float y) {
    return c->mLeft < x && x < c->mRight && c->mTop < y && y < c->mBottom;
}

} // namespace

void GUISelectableList::InitSelectable() {
    mType = kGUISelectableList;
    mScrollingDown = mScrollingUp = 0;
    // Starting idle makes the first held event count as a new press, which sets mLastPointerY
    // before any delta is computed from it.
    mPointerIdle = 1;
    mDragging = 0;
    mLastPointerY = 0.0f;
    mDragDelta = 0.0f;
    mContentHeight = 0.0f;
    mUseScreenClipping = 0;
    mIncrementalScrolling = 1;
    for (float& v : mClipRect) v = 0.0f;
}

GUISelectableList::GUISelectableList() : GUILeftRightScroll() {
    InitSelectable();
}

GUISelectableList::GUISelectableList(float x, float y) : GUILeftRightScroll(x, y) {
    InitSelectable();
}

GUISelectableList::GUISelectableList(float x, float y, float width, float height, RSID backgroundRSID)
    : GUILeftRightScroll(x, y, width, height, backgroundRSID) {
    InitSelectable();
}

GUISelectableList::GUISelectableList(const GUISelectableList& other) : GUILeftRightScroll(other) {
    // The scroll and drag state starts afresh, so a clone made in the middle of a drag does not
    // carry it on. The type is copied afterwards because InitSelectable has just overwritten it.
    InitSelectable();
    mType = other.mType;
    mUseScreenClipping = other.mUseScreenClipping;
    mIncrementalScrolling = other.mIncrementalScrolling;
    mContentHeight = other.mContentHeight;
}

GUISelectableList::~GUISelectableList() = default;

GUIControlBase* GUISelectableList::Clone() {
    return new GUISelectableList(*this);
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling
// ---------------------------------------------------------------------------------------------

void GUISelectableList::LayoutItems() {
    // Positions restart at the top edge, so a layout drops the current scroll offset. Inactive
    // items take no room. In a list 100 high, three items of 40 start at 0, 40 and 80; the third
    // would end at 120 and is hidden unless screen clipping is on.
    float y = mTop;
    const float column = mLeft + GetWidth() * 0.5f;
    const float centreLine = mTop + GetHeight() * 0.5f;
    size_t first = 0;
    while (first < mItems.size() && !mItems[first]->mActive) ++first;
    for (size_t k = first; k < mItems.size(); ++k) {
        GUIControlBase* item = mItems[k];
        if (!item->mActive) {
            item->SetVisible(0);
            continue;
        }
        const float h = item->GetHeight();
        item->SetVisible(mUseScreenClipping || !(y + h > mBottom) ? 1 : 0);
        item->SetY(y);
        y += h;
        if (mCenterListX) item->SetX(column - item->GetWidth() * 0.5f);
    }
    // Measured as the full stack, hidden items included, because ScrollBy compares it with the
    // list's height to decide whether there is anything to scroll.
    mContentHeight = y - mTop;
    if (GetHeight() > mContentHeight) {
        // Content that fits is centred vertically.
        y = centreLine - mContentHeight * 0.5f;
        for (GUIControlBase* item : mItems) {
            if (!item->mActive) {
                item->SetVisible(0);
                continue;
            }
            item->SetY(y);
            y += item->GetHeight();
        }
    }
    // The clip edges depend on where the items stand, so they are worked out after the last move.
    if (mUseScreenClipping) UpdateClipRect();
}

// mDragging is left alone: a caller that ends a drag clears it itself and resets the countdown.
void GUISelectableList::SettlePointer() {
    mPointerIdle = 1;
    mLastPointerY = 0.0f;
    mDragDelta = 0.0f;
}

// Called when a scroll has reached an edge. With neither a drag nor a delta, the pointer simply
// goes idle. With a delta, the first contact only remembers the edge; a second contact at the same
// edge drops the delta, so Update stops pushing against it. Making the pointer idle also means
// that the next held event counts as a new press.
void GUISelectableList::ClampBookkeeping(float edge) {
    if (mDragging == 0 && mDragDelta == 0.0f) {
        SettlePointer();
    } else if (mDragDelta != 0.0f) {
        if (sLastClampEdge == edge) {
            mPointerIdle = 1;
            mDragDelta = 0.0f;
            sLastClampEdge = 9999.0f;
        } else {
            sLastClampEdge = edge;
        }
    }
}

// Clamps the move so that the content cannot leave a gap at either end. An empty list and content
// shorter than the list answer 1 without moving; a list with exactly one active item, or with
// none, answers 0.
int GUISelectableList::ScrollBy(float delta) {
    if (mItems.empty()) return 1;
    int first = -1, last = -1;
    for (size_t k = 0; k < mItems.size(); ++k)
        if (mItems[k]->mActive) {
            first = int(k);
            break;
        }
    for (size_t k = mItems.size(); k > 0; --k)
        if (mItems[k - 1]->mActive) {
            last = int(k - 1);
            break;
        }
    if (first < 0 || first == last) return 0;
    const float top = mItems[size_t(first)]->mTop;
    const float bottom = mItems[size_t(last)]->mBottom;
    if (GetHeight() > mContentHeight) return 1;

    // With the list's bottom at 300, the last item's bottom at 320 and a delta of -50, the content
    // would end at 270. It is stacked upwards from 300 instead, so the real move is -20.
    if (mBottom > bottom + delta) {
        // The content's lower end would rise into the list: it rests on the list's bottom.
        ClampBookkeeping(bottom + delta);
        mScrollingDown = 0;
        float y = mBottom;
        for (size_t k = mItems.size(); k > 0; --k) {
            GUIControlBase* item = mItems[k - 1];
            if (!item->mActive) continue;
            y -= item->GetHeight();
            // Stacked upwards from mBottom, no item can stick out below, so only the top edge
            // needs a test.
            item->SetVisible(mUseScreenClipping || !(y < mTop) ? 1 : 0);
            item->SetY(y);
        }
    } else {
        float newTop = top + delta;
        // With the list's top at 0, the first item at -30 and a delta of 50, the new top would be
        // 20 and is cut back to 0. Clearing the direction flag keeps Update from scrolling further
        // that way.
        if (newTop > mTop) {
            newTop = mTop;
            mScrollingUp = 0;
            ClampBookkeeping(mTop);
        }
        float y = newTop;
        for (size_t k = size_t(first); k < mItems.size(); ++k) {
            GUIControlBase* item = mItems[k];
            if (!item->mActive) continue;
            const float h = item->GetHeight();
            item->SetY(y);
            // Without clipping an item shows only when it fits completely; one that crosses an
            // edge disappears as a whole.
            item->SetVisible(mUseScreenClipping || (!(y < mTop) && !(y + h > mBottom)) ? 1 : 0);
            y += h;
        }
    }
    if (mUseScreenClipping) UpdateClipRect();
    return 1;
}

// Starts from the list's rectangle and pulls the top and bottom in to whole text lines. Only text
// labels are looked at, since they alone can report where their lines lie.
void GUISelectableList::UpdateClipRect() {
    mClipRect[0] = mLeft;
    mClipRect[1] = mTop;
    mClipRect[2] = mRight;
    mClipRect[3] = mBottom;
    for (GUIControlBase* item : mItems) {
        if (item->mType != kGUITextLabel) continue;
        GUITextLabel* label = static_cast<GUITextLabel*>(item);
        if (item->mTop < mTop && item->mBottom > mTop) {
            // The partly visible line at the top is cut off.
            mClipRect[1] = float(label->GetLineBottomAt(int(mTop)));
            continue;
        }
        if (item->mTop < mBottom && item->mBottom > mBottom) {
            mClipRect[3] = float(label->GetLineTopAt(int(mBottom)));
            // The items run downwards, so those after the one that crosses the bottom edge lie
            // below it and cannot change the result.
            break;
        }
    }
}

// Scrolls just far enough to bring the new selection into view: with its bottom at 320 and the
// list's at 300, the delta is -20. The direction flag set here ends at the next Update when there
// is no scroll speed.
int GUISelectableList::OnSelectionChanged(int direction) {
    GUIControlBase* s = mSelected;
    if (direction == 1) {
        mScrollingUp = 0;
        mScrollingDown = 1;
        if (s && s->mBottom > mBottom) ScrollBy(mBottom - s->mBottom);
    } else {
        mScrollingUp = 1;
        mScrollingDown = 0;
        if (s && s->mTop < mTop) ScrollBy(mTop - s->mTop);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Input, update, drawing
// ---------------------------------------------------------------------------------------------

int GUISelectableList::HandleInput(SGUIEvent* event) {
    if (!event) return 1;
    GUIButtonGeneric* upArrow = FindArrow("ListUpArrow");
    GUIButtonGeneric* downArrow = FindArrow("ListDownArrow");
    int answer = 1;
    const uint32_t pressed = event->mButtonsPressed;

    // Down is tested first and wins when both bits arrive together. With incremental scrolling a
    // press moves the selection by one; otherwise it adds mMoveRate to the speed, so quick presses
    // build up a faster glide.
    if (pressed & 0x4000) {
        if (mIncrementalScrolling) {
            SelectNext();
        } else {
            mScrollSpeed += mMoveRate;
            mScrollingDown = 1;
            mScrollingUp = 0;
        }
        answer = 2;
        if (downArrow && downArrow->mPressRSID != 0) downArrow->mGraphicPoly.SetBitmap(downArrow->mPressRSID);
    } else if (pressed & 0x2000) {
        if (mIncrementalScrolling) {
            SelectPrevious();
        } else {
            mScrollSpeed += mMoveRate;
            mScrollingUp = 1;
            mScrollingDown = 0;
        }
        answer = 2;
        if (upArrow && upArrow->mPressRSID != 0) upArrow->mGraphicPoly.SetBitmap(upArrow->mPressRSID);
    }
    if (!(pressed & 0x4000) && mScrollSpeed > 0.0f && downArrow && downArrow->mRSID != 0)
        downArrow->mGraphicPoly.SetBitmap(downArrow->mRSID);
    if (!(pressed & 0x2000) && mScrollSpeed > 0.0f && upArrow && upArrow->mRSID != 0)
        upArrow->mGraphicPoly.SetBitmap(upArrow->mRSID);

    const float px = event->mPointerPos[0].x, py = event->mPointerPos[0].y;
    // Tested before the pointer, so an event that carries a swipe leaves the drag state untouched.
    if (event->mSwipeDir == 1 || event->mSwipeDir == 2) {
        mScrollingDown = event->mSwipeDir == 1;
        mScrollingUp = event->mSwipeDir == 2;
        mScrollSpeed += event->mRightStickY * 2.0f + mMoveRate;
        answer = 2;
    } else if (event->mPointerState[0] != 0 && StrictlyInside(this, px, py)) {
        if (mPointerIdle || mScrollingDown || mScrollingUp) {
            // A new press, or one that stops a moving list: the item under it is selected.
            mScrollingDown = mScrollingUp = 0;
            mPointerIdle = 0;
            mLastPointerY = py;
            mDragDelta = 0.0f;
            sDragCountdown = 10;
            for (size_t k = 0; k < mItems.size(); ++k) {
                GUIControlBase* item = mItems[k];
                if (!item->mActive || !StrictlyInside(item, px, py)) continue;
                SetSelection(item);
                SetSelectedIndex(int(k));
                break;
            }
        } else {
            // The delta is the way moved since the previous event: from 200 to 192 gives -8.
            // Update scrolls by it even before mDragging is set, so the content follows the
            // pointer from the first movement.
            mDragDelta = py - mLastPointerY;
            mLastPointerY = py;
            if (!mDragging && --sDragCountdown < 0) mDragging = 1;
            // Pulling down while the first item is at the top calls back with 1, pulling up while
            // the last item is at the bottom calls back with 0. Resetting the drag afterwards
            // means a pointer that stays down must first count as a new press and run through the
            // countdown before it can call again.
            if (!mWrapControls && mEndOfListCallback.IsSet() && mDragging && !mItems.empty()) {
                bool called = false;
                if (mDragDelta > 0.0f && !(mItems.front()->mTop < mTop)) {
                    mEndOfListCallback.CallScroll(1);
                    called = true;
                } else if (mDragDelta < 0.0f && !(mItems.back()->mBottom > mBottom)) {
                    mEndOfListCallback.CallScroll(0);
                    called = true;
                }
                if (called) {
                    SettlePointer();
                    sDragCountdown = 10;
                    mDragging = 0;
                }
            }
        }
    } else if (!(mPointerIdle && !mDragging)) {
        SettlePointer();
        if (mDragging) {
            sDragCountdown = 10;
            mDragging = 0;
            answer = 2; // the release that ends a drag is consumed
        }
    }

    // The selected item sees an event only when no drag is running and the list has not used the
    // event itself, which answer 2 marks.
    if (mDragging) return answer;
    if (answer != 2 && mSelected) return mSelected->HandleInput(event);
    return answer;
}

// A drag delta takes precedence over a glide: the step then stays 0 and the speed is not reduced.
int GUISelectableList::Update() {
    float step = 0.0f;
    if (mDragDelta != 0.0f) {
        ScrollBy(mDragDelta);
    } else if (mScrollSpeed != 0.0f) {
        // The speed is in pixels per millisecond, so a speed of 1.0 moves 16 pixels in a frame of
        // 16 ms. It shrinks by a tenth at each Update, whatever the frame time, and drops to 0
        // below 0.1, which from 1.0 takes 22 updates.
        step = float(GuiPlatform::FrameTimeMs()) * mScrollSpeed;
        mScrollSpeed *= 0.9f;
        if (mScrollSpeed < 0.1f) mScrollSpeed = 0.0f;
    }
    if (mItems.empty()) return 1;
    bool settle = false;
    if (mScrollingUp) {
        ScrollBy(step);
        if (mScrollSpeed == 0.0f) {
            mScrollingUp = 0;
            settle = true;
        }
    } else if (mScrollingDown) {
        ScrollBy(-step);
        if (mScrollSpeed == 0.0f) {
            mScrollingDown = 0;
            settle = true;
        }
    }
    // The end of a glide makes the pointer idle, so the next press is a fresh one.
    if (settle) {
        mDragDelta = 0.0f;
        mLastPointerY = 0.0f;
        mPointerIdle = 1;
        if (mUseScreenClipping) UpdateClipRect();
    }
    return UpdateChildren() != 0 ? 1 : 0;
}

int GUISelectableList::Render() {
    if (mUseScreenClipping) {
        // A negative edge lies off the screen, so that side of gClipRect keeps its present value.
        const int edges[4] = {int(mClipRect[0]), int(mClipRect[1]), int(mClipRect[2]), int(mClipRect[3])};
        if (edges[0] >= 0) gClipRect.left = edges[0];
        if (edges[1] >= 0) gClipRect.top = edges[1];
        if (edges[2] >= 0) gClipRect.right = edges[2];
        if (edges[3] >= 0) gClipRect.bottom = edges[3];
    }
    int r = 1;
    if (mVisible) r = !DrawBackground() ? 0 : (RenderChildren() != 0 ? 1 : 0);
    // The clip rectangle is restored on every path.
    if (mUseScreenClipping) SetClipRectToScreenInLayout();
    return r;
}

int GUISelectableList::WriteXML(FILE* file, int indent) {
    // The check has to come first, because the prefix buffer only has room for the largest
    // permitted indent.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUISelectableList>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    if (mBackgroundRSID != 0) {
        char name[256];
        if (!GUIDump_ResourceName(mBackgroundRSID, name, sizeof name)) return 0;
        if (!WriteDumpLine(file, "%s\t<mBackroundRSID>%s</mBackroundRSID>", prefix, name)) return 0;
    }
    if (!WriteDumpLine(file, "%s\t<mWrapControls>%s</mWrapControls>", prefix,
                       mWrapControls ? "TRUE" : "FALSE"))
        return 0;
    if (!WriteDumpLine(file, "%s\t<mMoveRate>%.2f</mMoveRate>", prefix, GUIDump_Decimal(mMoveRate, 2)))
        return 0;
    if (!mItems.empty()) {
        if (!WriteDumpLine(file, "%s\t<mList>", prefix)) return 0;
        for (GUIControlBase* item : mItems) item->WriteXML(file, indent + 2);
        if (!WriteDumpLine(file, "%s\t</mList>", prefix)) return 0;
    }
    // Items have already been written inside mList. Writing them again as children would double
    // them when the dump is read back.
    for (GUIControlBase* child : mChildren)
        if (IndexOfItem(child) < 0) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUISelectableList>", prefix);
}

int GUISelectableList::BuildFromSpecification(const char* fileName, RSID rsid) {
    GUILeftRightScroll::BuildFromSpecification(fileName, rsid);
    // Laid out after the load so that positions, visibility and mContentHeight fit the items just
    // read.
    LayoutItems();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// GUITestModeList
// ---------------------------------------------------------------------------------------------

int GUITestModeList::ArrangeItems() {
    if (mChildren.empty()) return 0;
    // The selection comes before the positions, so any shift that a selection change makes is
    // overwritten. The line with index 3 of a menu whose top is at 100 lands at 175.
    SetSelection(mChildren[0]);
    mChildren[0]->SetY(mTop);
    mChildren[0]->SetX(mLeft);
    for (size_t k = 1; k < mChildren.size(); ++k) {
        mChildren[k]->SetY(mTop + 25.0f * float(k));
        mChildren[k]->SetX(mLeft + 10.0f);
    }
    int right = 0, bottom = 0;
    GuiPlatform::GetViewportEdges(&right, &bottom);
    mRight = float(right);
    mBottom = float(bottom);
    return 1;
}

// Moves the outdent from the old line to the new one. The old line is worked out from the
// direction, so the selection must have moved by exactly one line, with wrapping: of four lines,
// index 0 reached going forward came from index 3. In a menu with one line both shifts hit the
// same line and cancel out.
int GUITestModeList::OnSelectionChanged(int direction) {
    const int n = int(mChildren.size());
    int s = -1;
    for (int k = 0; k < n; ++k)
        if (mChildren[size_t(k)] == mSelected) s = k;
    if (s < 0) return 1;
    const int previous = direction == 0 ? (s + 1) % n : (s + n - 1) % n;
    GUIControlBase* old = mChildren[size_t(previous)];
    old->SetX(old->mLeft + 10.0f);
    mSelected->SetX(mSelected->mLeft - 10.0f);
    return 1;
}

int GUITestModeList::HandleInput(SGUIEvent* event) {
    if (!mVisible) return 1;
    if (!event) return 1;
    int answer = 1;
    const uint32_t held = event->mButtonsHeld, pressed = event->mButtonsPressed;
    // A line that opens or closes a menu changes the UI stack, and closing deletes this menu with
    // its lines: nothing of the menu may be touched after that, so the event ends there.
    GUIManager* gui = GUIManager::Instance();
    const uint32_t generation = gui->mStackGeneration;

    // Select acts at its press; the two adjust buttons at their presses and repeats (the input's),
    // on the hold that all test menus share.
    const uint32_t newPresses = pressed & ~event->mButtonsRepeated;
    // Stepped before the adjust buttons are handled, because their repeat count reads HeldMs
    // further down in the same event.
    sHold.Step((held | pressed) & 0x1800u, newPresses & 0x1800u);
    // A held select button is answered with 2 on each event, but only a new press acts, so holding
    // it does not trigger the line again.
    if ((held | pressed) & 0x0004) {
        int r = 1;
        if ((newPresses & 0x0004) && mSelected) r = mSelected->AdjustValue(4);
        if (r == 0) return 0;
        if (gui->mStackGeneration != generation) return 2;
        answer = 2;
    }
    if (pressed & 0x0008) {
        // Closing the menu deletes it: nothing of it may run after the message.
        GUIManager::Instance()->SendGUIEvent(GUIMessage{0, 4, 1});
        return 2;
    }
    if (pressed & 0x4000) {
        SelectNext();
        answer = 2;
    }
    if (pressed & 0x2000) {
        SelectPrevious();
        answer = 2;
    }
    const struct {
        uint32_t bit;
        int action;
    } adjusters[] = {{0x0800, 3}, {0x1000, 2}};
    for (const auto& a : adjusters) {
        if (!((held | pressed) & a.bit)) continue;
        // Once at the press; at each repeat, more the longer the hold has lasted.
        const int times = !(pressed & a.bit)     ? 0
                          : (newPresses & a.bit) ? 1
                                                 : std::max(1, sHold.HeldMs() / kAdjustSpeedUpMs);
        for (int k = 0; k < times && mSelected; ++k) {
            if (mSelected->AdjustValue(a.action) == 0) return 0;
            // Has to return before the loop condition reads mSelected again, since the menu may
            // already be deleted.
            if (gui->mStackGeneration != generation) return 2;
        }
        answer = 2;
    }
    return answer;
}
