#include "menus/components/GUISelectionComponent.h"

#include "engine/CResourceManager.h"
#include "gui/GUIButtonGeneric.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIInOrderComponents.h"
#include "table/TableGlobals.h"

#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstring>

int32_t gHighlightedTableId = 0;

namespace selection_component {

// The cursor snapped to the highlight is read back through the window's scaling, which can round
// it a pixel of the window off the point it was snapped to (two layout pixels in a half-size
// window): a reading that near is not the mouse moving. Taken for a motion, it dropped the held
// direction's state, so one short press of a key moved the highlight two or three tiles.
constexpr float kSnapSlack = 4.0f;
bool Near(float x, float y, float toX, float toY) {
    return std::fabs(x - toX) <= kSnapSlack && std::fabs(y - toY) <= kSnapSlack;
}
constexpr uint32_t kDirectionBits = kListLeftBit | kListRightBit | kListUpBit | kListDownBit;
// The bit a pointer's press sets among the pressed buttons (a click, or a pad's select at the pointer).
constexpr uint32_t kPointerPressBit = BUTTON_RSTICK;
constexpr int kLookResources = 4;
constexpr float kGroupTopMargin = 100.0f;

// The look's pictures that are not loaded yet; those it loads are added to the list. The looks
// are often the buttons' own pictures, which the screens below this one draw too: reloading them
// changed the pictures under those screens, and unloading them with this screen left the screen
// that came back with no button looks and no focus.
void LoadLook(RSID rsid, std::vector<RSID>* loaded) {
    if (rsid == 0) return;
    for (int i = 0; i < kLookResources; ++i)
        if (Component_LoadResource(rsid + i)) loaded->push_back(rsid + i);
}

// A look picture; a look without a picture leaves the control's own.
void SetPicture(GUIControlBase* control, RSID rsid) {
    if (control && rsid != 0) control->SetRSID(rsid);
}

bool IsScreenGroup(GUIControlBase* c) {
    return c && c->mType == kGUIComponentScreen && static_cast<GUIComponentScreen*>(c)->mScreenGroup;
}

bool IsOurs(const GUICallback& callback, const GUISelectionComponent* self) {
    return callback.mObject == self && callback.mFunction == reinterpret_cast<GUICallbackFunction>(
                                                                 &GUISelectionComponent::OnButtonClicked);
}

// A button with an action of its own (a press or release callback), which Press runs as its
// click does.
bool HasOwnAction(GUIControlBase* control) {
    const GUIButtonGeneric* own = Component_AsButton(control);
    return own && (own->mReleaseCallback.IsSet() || own->mPressCallback.IsSet() || own->mPressedCallbackWithPtr.IsSet());
}

} // namespace selection_component

GUISelectionComponent::~GUISelectionComponent() {
    if (!mOwnsResources) return;
    for (RSID rsid : mLoadedLooks) CResourceManager::Instance()->UnloadResource(rsid);
}

void GUISelectionComponent::ShowNormal(GUIControlBase* control) {
    if (!control) return;
    if (mHoverRSID != 0) {
        selection_component::SetPicture(control, mRSID);
        return;
    }
    // A button held down keeps its press, and its release acts: a key that came in the screen's first
    // pass pressed it before the highlight set up the screen's looks.
    GUIButtonGeneric* b = Component_AsButton(control);
    if (b && b->mState != GUIButtonBase::kPressed) b->HoverOff();
}

void GUISelectionComponent::ShowHover(GUIControlBase* control) {
    if (!control) return;
    if (mHoverRSID != 0)
        selection_component::SetPicture(control, mHoverRSID);
    else if (GUIButtonGeneric* b = Component_AsButton(control))
        b->HoverOn();
}

void GUISelectionComponent::ShowSelected(GUIControlBase* control) {
    if (!control) return;
    selection_component::SetPicture(control, mPressRSID);
    control->SetHighlighted(1);
}

void GUISelectionComponent::ShowKeysFocus(GUIControlBase* control) {
    if (!control) return;
    if (control != mSelected)
        ShowHover(control);
    else if (!mHoverOnly)
        // The chosen table shows the choice's look: it lost it when the focus left the grid, and
        // the keys that brought the focus back to it (an arrow, the way back from its Play and
        // Back) showed no focus anywhere.
        ShowSelected(control);
}

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

void GUISelectionComponent::TakeOverButtonCallbacks(GUIComponentScreen* screen) {
    for (GUIControlBase* c : screen->mChildren) {
        GUIButtonGeneric* b = Component_AsButton(c);
        // A button whose click already comes here (a second start) keeps it.
        if (!b || selection_component::IsOurs(b->mReleasedCallbackWithPtr, this)) continue;
        mTakenOver = b->mReleasedCallbackWithPtr;
        if (mTakenOver.IsSet()) b->SetReleasedCallbackWithPtr(GUICallback(this, OnButtonClicked));
    }
}

int GUISelectionComponent::Init(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) {
        mActive = 0;
        return 1;
    }
    mCurrent = mSelected = nullptr;
    gHighlightedTableId = 0;
    TakeOverButtonCallbacks(screen);
    for (RSID rsid : {mRSID, mHoverRSID, mPressRSID}) selection_component::LoadLook(rsid, &mLoadedLooks);
    if (mActive) gFocusedComponentScreen = screen;
    return 1;
}

int GUISelectionComponent::Activate(GUIComponentScreen* screen) {
    if (!screen || screen->mScreenGroup || screen->mChildren.empty()) {
        mActive = 0;
        return 1;
    }
    auto& children = screen->mChildren;
    size_t start = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->mHighlighted) {
            ShowHover(children[i]);
            start = i;
            break;
        }
        ShowNormal(children[i]);
    }
    if (start == children.size()) {
        start = 0;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i]->mVisible) {
                start = i;
                break;
            }
        // The grid opens on the current table when this screen holds its button, scrolled into view.
        if (!mHoverOnly && gCurrentTableId > 0)
            for (size_t i = 0; i < children.size(); ++i)
                if (children[i]->mIntData == gCurrentTableId && children[i]->mType == kGUIButton) {
                    start = i;
                    mRevealing = 1;
                    mOpenedOnTable = 1;
                    mSelectHeld = 1; // a key still held from the screen before is not a press here
                    break;
                }
    }
    GUIControlBase* startControl = children[start];
    if (!mHoverOnly && !mSelected) mSelected = startControl;
    mCurrent = mSelected ? mSelected : startControl;
    mOnChoice = mCurrent == mSelected ? 1 : 0;
    for (size_t i = start; i < children.size(); ++i) ShowNormal(children[i]);
    if (!mHoverOnly) selection_component::SetPicture(mSelected, mPressRSID);
    // The keys' focus shows where it stands, as after a step: a list that comes back (the chapters
    // after the instructions) showed every entry at rest, the focus on none that could be seen.
    if (InControllerMode() && mCurrent != mSelected) ShowHover(mCurrent);
    mNeighboursDirty = 1;
    if (mActive) gFocusedComponentScreen = screen;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

int GUISelectionComponent::HandleInput(const SGUIEvent* event) {
    const float x = event->mPointerPos[0].x, y = event->mPointerPos[0].y;
    if (x != 0.0f || y != 0.0f) {
        using selection_component::Near;
        if (mLastPointerX == 0.0f && mLastPointerY == 0.0f) {
            mLastPointerX = x;
            mLastPointerY = y;
        } else if (sSnapped && Near(x, y, sSnapToX, sSnapToY)) {
            // Where a highlight (another one of the screen's) put the cursor: no motion.
            mLastPointerX = x;
            mLastPointerY = y;
        } else if (SnappedFrom(x, y)) {
            // The pointer still reads where it was before a snap: the window system has not
            // reported the jumps yet. Taken for a motion, it made the highlight follow the mouse and
            // forget the held key, and the first press after the grid opened moved two rows; a
            // few quick taps taken in one pass took the highlight back to a tile they had passed.
        } else if (!FloatNearlyEqual(x, mLastPointerX, 0.000001f) &&
                   !FloatNearlyEqual(y, mLastPointerY, 0.000001f) &&
                   !Near(x, y, mLastPointerX, mLastPointerY)) {
            mPointerMoved = 1;
            mControllerMode = 0;
            mLastPointerX = x;
            mLastPointerY = y;
            mSnapPending = 0;
        }
        if (Near(x, y, mLastPointerX, mLastPointerY)) mSnapPending = 0;
    }
    if (!mActive) return 1;

    int answer = 3;
    const uint32_t d = (event->mButtonsHeld | event->mButtonsPressed) & selection_component::kDirectionBits;
    // A step at a direction's press and at each of its repeats while held (the input's own, by the
    // events' times): one press is one step however the program's passes fall.
    const uint32_t steps = event->mButtonsPressed & selection_component::kDirectionBits;
    if (d != 0) {
        answer = 2;
        mControllerMode = 1;
        mNeighboursDirty = 1;
        if (mCurrent != mSelected) ShowNormal(mCurrent);
        const struct {
            uint32_t bit;
            GUIControlBase* neighbour;
            int edge;
        } kMoves[] = {{kListLeftBit, mLeft, 2},
                      {kListRightBit, mRight, 3},
                      {kListUpBit, mUp, 0},
                      {kListDownBit, mDown, 1}};
        for (const auto& m : kMoves) {
            if (!(steps & m.bit)) continue;
            mOnChoice = 0;
            if (m.neighbour)
                mCurrent = m.neighbour;
            else
                mPendingEdge = m.edge;
            break;
        }
        ShowKeysFocus(mCurrent);
    }
    if (d != 0 || mPointerMoved) mOpenedOnTable = 0;
    const bool select = (event->mButtonsHeld & kListSelectBit) != 0;
    // Select went down in this event's frame: a new press, whatever mSelectHeld says. No event
    // comes while nothing is held or moved, so the mark set when the grid opened on its table
    // stands until the next input; taken alone, it swallowed the first Enter on the grid.
    const bool newPress = (event->mButtonsPressed & kListSelectBit) != 0;
    // A new press of the select key while the highlight follows the mouse acts on what the
    // highlight shows, as in controller mode: the keys' Enter was ignored after the pointer moved
    // (or seemed to: a window resized under a resting mouse). Not a pad's select that clicks at the
    // pointer: its click presses the button under it.
    const bool pointerClick = (event->mButtonsPressed & selection_component::kPointerPressBit) != 0;
    if (newPress && !pointerClick && !InControllerMode() && !mOpenedOnTable && mCurrent) {
        // The pointer away from the highlighted button: the chosen one is what shows.
        const bool underPointer = mLastPointerX >= mCurrent->mLeft && mLastPointerX <= mCurrent->mRight &&
                                  mLastPointerY >= mCurrent->mTop && mLastPointerY <= mCurrent->mBottom;
        if (mSelected && !underPointer) mCurrent = mSelected;
        mControllerMode = 1;
        mPointerMoved = 0;
    }
    if (select && (InControllerMode() || mOpenedOnTable)) {
        if (mHoverOnly) {
            // A button's own action once for each press of select: held, it ran at every event of
            // the hold, and the rating star beside the grid toggled as many times, its rating left
            // to chance.
            if (newPress || !mSelectHeld || !selection_component::HasOwnAction(mCurrent)) Press(mCurrent);
        } else if (mCurrent != mSelected) {
            ShowNormal(mSelected);
            mSelected = mCurrent;
            mOnChoice = 1;
            Press(mCurrent);
            answer = 2;
        } else if ((newPress || !mSelectHeld) && mCurrent) {
            // The table the highlight stands on is the chosen one (the grid opened on it, or the
            // keys came back to it): a new press of select plays it. The press may end this
            // screen: nothing of the component is touched after it.
            mSelectHeld = 1;
            Press(mCurrent);
            return 2;
        }
    }
    mSelectHeld = select ? 1 : 0;
    // The focus moved by the keys: the information shows the table it stands on.
    if (d != 0 && mCurrent && !mHoverOnly)
        gHighlightedTableId = mCurrent->mIntData > 0 ? mCurrent->mIntData : 0;
    if (!mHoverOnly) {
        if (!mSelected) return answer;
        mSelected->SetHighlighted(1);
    }
    if (!FloatNearlyEqual(event->mScrollAmount, 0.0f, 0.000001f)) mControllerMode = 0;
    return answer;
}

namespace {
// The button whose release is calling the taken-over click: its own action is done already.
GUIControlBase* gReleasing = nullptr;
} // namespace

void GUISelectionComponent::OnButtonClicked(void* component, GUIControlBase* button) {
    GUIControlBase* const outer = gReleasing;
    gReleasing = button;
    static_cast<GUISelectionComponent*>(component)->Press(button);
    gReleasing = outer;
}

void GUISelectionComponent::Press(GUIControlBase* control) {
    if (!control) return;
    gHighlightedTableId = 0; // a choice: the information follows the chosen table again
    GUIButtonGeneric* own = Component_AsButton(control);
    // A button with an action of its own (a sort button, Play or Back beside a list) does it, as
    // its click does: a callback taken over from the screen's other buttons is theirs. A click the
    // highlight took over comes here from the button's release, its own action done.
    const bool ownCallbacks = own && own != gReleasing &&
                              (own->mReleaseCallback.IsSet() || own->mPressCallback.IsSet() ||
                               own->mPressedCallbackWithPtr.IsSet());
    if (ownCallbacks) {
        own->PressNow();
        own->ReleaseNow();
        return;
    }
    if (!mHoverOnly) {
        if (!mTakenOver.IsSet()) {
            // The click callback the button was built with, when the highlight did not take it over
            // (the grid's category screens are filled after it started): select does what a click
            // does, where choosing the table alone left Enter without effect on the grid.
            GUIControlBase* target = InControllerMode() && mCurrent ? mCurrent : control;
            GUIButtonGeneric* button = Component_AsButton(target);
            if (button && button->mReleasedCallbackWithPtr.IsSet() &&
                !selection_component::IsOurs(button->mReleasedCallbackWithPtr, this)) {
                button->mReleasedCallbackWithPtr.CallWithPointer(button);
                return;
            }
            ChooseTable(control);
            return;
        }
        GUIControlBase* target = InControllerMode() && mCurrent ? mCurrent : control;
        if (GUIButtonGeneric* b = Component_AsButton(target))
            if (b->mPressSoundRSID != 0) {
                const MenuPlatformHooks& platform = MenuPlatform();
                platform.playSoundResource(b->mPressSoundRSID, uint32_t(platform.effectsVolume()));
            }
        mTakenOver.CallWithPointer(target);
    } else if (mTakenOver.IsSet()) {
        mTakenOver.CallWithPointer(control);
    }
}

void GUISelectionComponent::ChooseTable(GUIControlBase* control) {
    GUIControlBase* target = InControllerMode() && mCurrent ? mCurrent : control;
    if (!target) return;
    gCurrentTableId = target->mIntData;
    if (target != mSelected) {
        ShowNormal(mSelected);
        mSelected = target;
    }
    mOnChoice = mCurrent == mSelected ? 1 : 0;
    CMenuManager* menus = CMenuManager::Instance();
    menus->SetMusicTable(gCurrentTableId);
    menus->PlayMusic(0);
    selection_component::SetPicture(target, mPressRSID);
}

void GUISelectionComponent::SetCurrentFromNavigation(int direction, GUIControlBase* control, int active) {
    mActive = active;
    if (control) {
        mUp = mDown = mLeft = mRight = nullptr;
        mNeighboursDirty = 1;
        mCurrent = control;
        mOnChoice = 0;
        mPendingEdge = 4;
        // The keys brought the focus here: it shows, and select acts on it.
        mControllerMode = 1;
        mPointerMoved = 0;
        ShowKeysFocus(control);
    }
}

void GUISelectionComponent::Suspend() {
    mActive = 0;
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void GUISelectionComponent::FollowHoveredButton(GUIComponentScreen* screen) {
    mPointerMoved = 0;
    // Only a button under the pointer now: one that the grid's order moved out of reach from
    // under the resting pointer (the sort as the grid opens) keeps the hover it had there.
    GUIButtonGeneric* hovered = nullptr;
    for (GUIControlBase* c : screen->mChildren)
        if (GUIButtonGeneric* b = Component_AsButton(c))
            if (b->IsHovered() && b->mActive && mLastPointerX >= b->mLeft && mLastPointerX <= b->mRight &&
                mLastPointerY >= b->mTop && mLastPointerY <= b->mBottom)
                hovered = b;
    if (!hovered) {
        // The pointer left the buttons: the current one loses its hover.
        if (!mControllerMode && mCurrent != mSelected && mSelected) ShowNormal(mCurrent);
        return;
    }
    if (hovered == mCurrent) return;
    if (mCurrent != mSelected && mCurrent) {
        ShowNormal(mCurrent);
        mCurrent->ResetState();
    }
    mCurrent = hovered;
    mOnChoice = 0;
    if (hovered != mSelected) ShowHover(hovered);
    mControllerMode = 0;
    mNeighboursDirty = 1;
}

void GUISelectionComponent::HoverUnderCursor(GUIComponentScreen* screen) {
    const MenuPlatformHooks& platform = MenuPlatform();
    int32_t x = 0, y = 0;
    if (!platform.cursorPos(&x, &y) || !platform.screenToClient(&x, &y)) return;
    float px = float(x), py = float(y);
    Component_ClientToLayout(&px, &py);
    GUIControlBase* under = nullptr;
    for (GUIControlBase* c : screen->mChildren)
        if (px >= c->mLeft && px <= c->mRight && py >= c->mTop && py <= c->mBottom) under = c;
    if (!under) return;
    if (mCurrent != mSelected) ShowNormal(mCurrent);
    mCurrent = under;
    mOnChoice = 0;
    if (under != mSelected) ShowHover(under);
}

void GUISelectionComponent::SnapCursor() {
    if (!mCurrent) return;
    const CVector2 centre = Component_Centre(mCurrent);
    const CVector2 at = Component_SnapCursor(int32_t(centre.x), int32_t(centre.y));
    if (!selection_component::Near(at.x, at.y, mLastPointerX, mLastPointerY)) {
        // The oldest places go first when too many snaps are in flight.
        if (mSnapPending == kSnapsInFlight) {
            std::memmove(mSnapFromX, mSnapFromX + 1, sizeof(float) * (kSnapsInFlight - 1));
            std::memmove(mSnapFromY, mSnapFromY + 1, sizeof(float) * (kSnapsInFlight - 1));
            --mSnapPending;
        }
        mSnapFromX[mSnapPending] = mLastPointerX;
        mSnapFromY[mSnapPending] = mLastPointerY;
        ++mSnapPending;
    }
    mLastPointerX = at.x;
    mLastPointerY = at.y;
    sSnapToX = at.x;
    sSnapToY = at.y;
    sSnapped = 1;
}

bool GUISelectionComponent::SnappedFrom(float x, float y) const {
    for (int i = 0; i < mSnapPending; ++i)
        if (selection_component::Near(x, y, mSnapFromX[i], mSnapFromY[i])) return true;
    return false;
}

void GUISelectionComponent::SelectCurrentTable(GUIComponentScreen* screen) {
    for (GUIControlBase* c : screen->mChildren) {
        if (c->mIntData != gCurrentTableId || c == mSelected) continue;
        if (mSelected) {
            mSelected->SetHighlighted(0);
            ShowNormal(mSelected);
        }
        // The highlight that stood on the old choice goes with it: the grid opened before its sort
        // named the table it opens on, and the first arrow must move from the tile on show.
        if (!mCurrent || mOnChoice) {
            mCurrent = c;
            mOnChoice = 1;
            mNeighboursDirty = 1;
        }
        mSelected = c;
        return;
    }
}

void GUISelectionComponent::FindNeighbours(GUIComponentScreen* screen) {
    mUp = mDown = mLeft = mRight = nullptr;
    if (!mCurrent) return;
    float bestUp = -FLT_MAX, bestLeft = -FLT_MAX, bestDown = FLT_MAX, bestRight = FLT_MAX;
    const CVector2 centre = Component_Centre(mCurrent);
    for (GUIControlBase* c : screen->mChildren) {
        if (c == mCurrent || !c->mVisible || (c->mType != kGUIButton && c->mType != kGUITextLabel)) continue;
        const CVector2 p = Component_Centre(c);
        if (FloatNearlyEqual(p.y, centre.y, 0.01f)) {
            if (p.x < centre.x && p.x > bestLeft) {
                mLeft = c;
                bestLeft = p.x;
            } else if (p.x >= centre.x && p.x < bestRight) {
                mRight = c;
                bestRight = p.x;
            }
        } else if (FloatNearlyEqual(p.x, centre.x, 0.01f)) {
            if (p.y < centre.y && p.y > bestUp) {
                mUp = c;
                bestUp = p.y;
            } else if (p.y >= centre.y && p.y < bestDown) {
                mDown = c;
                bestDown = p.y;
            }
        }
    }
}

int GUISelectionComponent::Update(GUIComponentScreen* screen) {
    using namespace selection_component;
    if (!screen || screen->mScreenGroup) return 1;
    if (screen->mChildren.empty()) {
        mActive = 0;
        return 1;
    }
    if (!mCurrent) Activate(screen);
    if (mPointerMoved) {
        mActive = 1;
        mRevealing = 0;
        FollowHoveredButton(screen);
    }
    if (mPendingEdge != 4) {
        const int r = screen->NavigateFrom(mPendingEdge, mCurrent);
        mActive = r;
        mPendingEdge = 4;
        if (r == 0) {
            // The keys leave the grid for the buttons beside it (Play, the sorting): the table the
            // focus stood on is the chosen one, the one the facts showed and Play plays.
            if (!mHoverOnly && mCurrent && mCurrent->mIntData > 0 && mCurrent != mSelected)
                ChooseTable(mCurrent);
            ShowNormal(mSelected);
            ShowNormal(mCurrent);
        }
    }
    if (gFocusedComponentScreen && gFocusedComponentScreen != screen) SetActive(0);
    const bool inGroup = IsScreenGroup(screen->mParent);
    if (inGroup && mSelected && mSelected->mIntData != gCurrentTableId) {
        ShowNormal(mSelected);
        // The keys' focus that stood on the table no longer chosen (another tile was clicked, the
        // focus brought back to this one) stays there and shows as the focus: drawn at rest, it
        // showed nowhere.
        if (mSelected == mCurrent && mActive && InControllerMode()) ShowHover(mCurrent);
        mSelected = nullptr;
    }
    if (!mActive) return 1;

    if (!mHoverOnly) SelectCurrentTable(screen);
    if (!mCurrent) return 1;
    // A plain button under the keys' focus keeps its hover look (a pointer's passing takes it off).
    if (InControllerMode() && mHoverRSID == 0 && mCurrent != mSelected)
        if (GUIButtonGeneric* b = Component_AsButton(mCurrent))
            if (b->mState == GUIButtonBase::kIdle) b->HoverOn();

    // The visible area: the screen, or the whole grid around a category sub-screen (below its
    // headings); a scroll request goes to the components of that screen.
    GUIComponentScreen* area = inGroup ? static_cast<GUIComponentScreen*>(screen->mParent) : screen;
    const float margin = inGroup ? kGroupTopMargin : 0.0f;
    CVector2 at{};
    mCurrent->GetPosition(&at);
    const float h = mCurrent->GetHeight();
    if (mControllerMode || mRevealing) {
        mScrollFinished = 0;
        if (at.y + h > area->mBottom) {
            area->NotifyComponents(3);
        } else if (at.y - margin < area->mTop) {
            area->NotifyComponents(2);
        } else {
            mNeighboursDirty = 1;
            mRevealing = 0;
        }
    } else if (mScrollFinished) {
        mScrollFinished = 0;
        mNeighboursDirty = 1;
    }
    if (mNeighboursDirty) {
        if (at.y >= area->mTop && at.y + h <= area->mBottom) {
            if (mControllerMode) SnapCursor();
        } else if (!mControllerMode && !mRevealing) {
            // (Not while the screen scrolls to where it opened: the resting pointer took the
            // highlight from the current table.)
            HoverUnderCursor(screen);
        }
        FindNeighbours(screen);
        mNeighboursDirty = 0;
    }
    return 1;
}

IGUIComponent* GUISelectionComponent::Clone() {
    auto* copy = new GUISelectionComponent();
    copy->mTakenOver = mTakenOver;
    copy->mRSID = mRSID;
    copy->mHoverRSID = mHoverRSID;
    copy->mPressRSID = mPressRSID;
    copy->mActive = mActive;
    copy->mHoverOnly = mHoverOnly;
    copy->mScrollFinished = mScrollFinished;
    char name[kGUIComponentNameSize + 8];
    std::snprintf(name, sizeof name, "%s_copy", mName);
    copy->SetComponentName(name);
    return copy;
}

IGUIComponent* GUISelectionComponentSpecification::CreateComponent() {
    auto* c = new GUISelectionComponent();
    Component_ReadName(this, c);
    c->mRSID = RSID(Component_ReadInt(this, "mRSID", 0));
    c->mHoverRSID = RSID(Component_ReadInt(this, "mHoverRSID", 0));
    c->mPressRSID = RSID(Component_ReadInt(this, "mPressRSID", 0));
    c->mHoverOnly = Component_ReadInt(this, "mHoverOnly", 0);
    c->mActive = Component_ReadInt(this, "mActive", 1);
    c->mOwnsResources = 1;
    return c;
}
