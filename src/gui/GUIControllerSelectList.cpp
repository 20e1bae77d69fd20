/*
 * Stacks a list's items from its top edge, keeps the selected one in view and moves a highlight
 * graphic to it. OnSelectionChanged raises one of two scroll flags when the selected item sticks
 * out, Update turns a raised flag into a shift for the time passed, and ScrollItems clears the
 * flag once the item is inside. The flags also gate the pad: while the list scrolls down,
 * HandleInput takes no further step down, and the same holds upward. LayoutItems, SetSelection and
 * a scroll step end in PositionHighlight, because the graphic is no child and must be moved
 * explicitly.
 */
#include "gui/GUIControllerSelectList.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUIScrollListSpec.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

namespace {

// The type is checked before the cast, so a control of another kind that bears the name gives
// null, as a missing one does; callers must test for it.
GUIButtonGeneric* FindControllerArrow(const char* name) {
    GUIControlBase* control = GUIManager::Instance()->FindUIByName(name);
    return control && control->mType == kGUIButton ? static_cast<GUIButtonGeneric*>(control) : nullptr;
}

} // namespace

GUIControllerSelectList::GUIControllerSelectList()
    : GUILeftRightScroll(), mScrollingDown(0), mScrollingUp(0), mContentHeight(0.0f),
      mVerticleButtonSeperation(0), mTextHltOffsetX(0.0f), mTextHltOffsetY(0.0f), mTextHltOnTop(0),
      mHighlightGraphic(nullptr), mRestackSpacing(0.0f) {
    mType = kGUIControllerSelectList;
}

// A copy starts at rest even when the source is in the middle of a scroll, and gets its own
// highlight graphic, since both destructors delete theirs.
GUIControllerSelectList::GUIControllerSelectList(const GUIControllerSelectList& other)
    : GUILeftRightScroll(other), mScrollingDown(0), mScrollingUp(0), mContentHeight(other.mContentHeight),
      mVerticleButtonSeperation(other.mVerticleButtonSeperation), mTextHltOffsetX(other.mTextHltOffsetX),
      mTextHltOffsetY(other.mTextHltOffsetY), mTextHltOnTop(other.mTextHltOnTop), mHighlightGraphic(nullptr),
      mRestackSpacing(other.mRestackSpacing) {
    mType = other.mType;
    if (other.mHighlightGraphic) {
        mHighlightGraphic = new GUIGraphic(*other.mHighlightGraphic);
        if (mHighlightGraphic) mHighlightGraphic->mParent = this;
    }
}

GUIControllerSelectList::~GUIControllerSelectList() {
    delete mHighlightGraphic;
    mHighlightGraphic = nullptr;
}

GUIControlBase* GUIControllerSelectList::Clone() {
    return new GUIControllerSelectList(*this);
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling
// ---------------------------------------------------------------------------------------------

void GUIControllerSelectList::LayoutItems() {
    // Inactive items take no room. Heights lose their fraction before the gap is added: a height
    // of 20.7 with a gap of 4 moves the next item down by 24.
    float y = mTop;
    const float column = mLeft + GetWidth() * 0.5f;
    for (GUIControlBase* item : mItems) {
        if (!item->mActive) continue;
        const float h = item->GetHeight();
        bool shown;
        // Freeform items keep their own places and must lie wholly inside the list to show;
        // stacked ones start at the top, so only the lower edge is tested.
        if (mFreeform)
            shown = !(item->mTop < mTop) && !(item->mBottom > mBottom);
        else
            shown = !(y + h > mBottom);
        item->SetVisible(shown ? 1 : 0);
        if (!mFreeform) item->SetY(y);
        y += float(int(h)) + float(mVerticleButtonSeperation);
        if (mCenterListX) item->SetX(column - item->GetWidth() * 0.5f);
    }
    // The sum includes the gap after the last item: three items of 20 with a gap of 4 give 72.
    mContentHeight = float(int(y - mTop));
    PositionHighlight();
}

int GUIControllerSelectList::OnSelectionChanged(int direction) {
    GUIControlBase* s = mSelected;
    if (!s) return 1;
    // Raising one flag drops the other, so a change of direction during a scroll turns the list
    // round at once.
    if (direction == 1) {
        if (s->mBottom > mBottom) {
            mScrollingUp = 0;
            mScrollingDown = 1;
        }
    } else if (s->mTop < mTop) {
        mScrollingDown = 0;
        mScrollingUp = 1;
    }
    return 1;
}

int GUIControllerSelectList::ScrollItems(float step) {
    // Items that fit within the list's height are not scrolled.
    if (GetHeight() > mContentHeight) return 1;
    for (GUIControlBase* item : mItems) item->SetY(item->mTop + step);

    GUIControlBase* s = mSelected;
    const int si = IndexOfItem(s);
    bool restack = false;
    float top = 0.0f, below = 0.0f;
    if (s && si >= 0) {
        // The step usually carries the item past the edge, so it is snapped back. With the list's
        // top at 100, an item at 95 and a step of 8, the item reaches 103 and is set to 100.
        top = s->mTop;
        below = s->mBottom + mRestackSpacing;
        if (mScrollingUp && s->mTop > mTop) {
            top = mTop;
            below = top + s->GetHeight() + mRestackSpacing;
            mScrollingUp = 0;
            restack = true;
        } else if (mScrollingDown && mBottom > s->mBottom + mRestackSpacing) {
            // Scrolling down, the item's bottom plus the spacing lands on the list's lower edge,
            // and the items after it start from that edge.
            top = mBottom - (s->GetHeight() + mRestackSpacing);
            below = mBottom;
            mScrollingDown = 0;
            restack = true;
        }
    }
    if (mFreeform) {
        for (GUIControlBase* item : mItems)
            item->SetVisible(!(item->mTop < mTop) && !(item->mBottom > mBottom));
    } else if (restack) {
        // The column is rebuilt outward from the selected item, first upward and then downward, so
        // that its place stays exact whatever the steps before added up to. Each step up needs the
        // height of the item above, hence the guard at the first one.
        float y = top;
        for (int k = si; k >= 0; --k) {
            GUIControlBase* item = mItems[size_t(k)];
            item->SetY(y);
            item->SetVisible(item->mTop < mTop ? 0 : 1);
            if (k > 0) y -= float(int(mItems[size_t(k - 1)]->GetHeight() + mRestackSpacing));
        }
        y = below;
        for (size_t k = size_t(si) + 1; k < mItems.size(); ++k) {
            GUIControlBase* item = mItems[k];
            item->SetY(y);
            // Advancing before the test makes y the item's lower end with its spacing, so an item
            // that only partly fits is hidden.
            y += float(int(item->GetHeight() + mRestackSpacing));
            item->SetVisible(y > mBottom ? 0 : 1);
        }
    }
    PositionHighlight();
    return 1;
}

int GUIControllerSelectList::PositionHighlight() {
    if (!mHighlightGraphic) return 0;
    // This far-off anchor keeps the graphic out of sight when nothing is selected, or when the
    // selected control is neither a text label nor a button with a label.
    CVector2 anchor{-1000.0f, -1000.0f};
    if (GUIControlBase* s = mSelected) {
        if (s->mType == kGUITextLabel) {
            anchor = CVector2{s->mLeft + s->GetWidth() * 0.5f, s->mTop + s->GetHeight() * 0.5f};
        } else if (s->mType == kGUIButton && static_cast<GUIButtonBase*>(s)->mLabel) {
            static_cast<GUIButtonBase*>(s)->GetLabelPosition(&anchor);
        }
    }
    mHighlightGraphic->SetPosition(CVector2{anchor.x + mTextHltOffsetX, anchor.y + mTextHltOffsetY});
    return 1;
}

void GUIControllerSelectList::SetHighlightGraphic(RSID rsid) {
    if (mHighlightGraphic) {
        // An existing graphic is reused, also for a zero id; without one, zero creates nothing.
        mHighlightGraphic->SetRSID(rsid);
    } else {
        if (rsid == 0) return;
        mHighlightGraphic = new GUIGraphic(rsid, this, 0.0f, 0.0f);
    }
    PositionHighlight();
}

void GUIControllerSelectList::SetSelection(GUIControlBase* control) {
    GUIUserInterface::SetSelection(control);
    // The index counts in mChildren, not in mItems. The scroll callback runs only when the index
    // changes, and after it is stored; a null control leaves the index as it was.
    for (size_t i = 0; control && i < mChildren.size(); ++i) {
        if (mChildren[i] != control) continue;
        if (int(i) != mSelectedIndex) {
            mSelectedIndex = int(i);
            mScrollCallback.CallScroll(int(i));
        }
        break;
    }
    PositionHighlight();
}

// ---------------------------------------------------------------------------------------------
// Update, input, drawing
// ---------------------------------------------------------------------------------------------

int GUIControllerSelectList::Update() {
    if (mItems.empty()) return 1;
    // The shift grows with the frame's time, so the speed does not depend on the frame rate: 16 ms
    // at a move rate of 0.5 gives 8 units. Scrolling up moves the items down, hence the positive
    // step.
    const float frame = float(GuiPlatform::FrameTimeMs());
    if (mScrollingUp)
        ScrollItems(frame * mMoveRate);
    else if (mScrollingDown)
        ScrollItems(-frame * mMoveRate);
    return UpdateChildren() != 0 ? 1 : 0;
}

int GUIControllerSelectList::HandleInput(SGUIEvent* event) {
    if (!event) return 1;
    GUIButtonGeneric* upArrow = FindControllerArrow("ListUpArrow");
    GUIButtonGeneric* downArrow = FindControllerArrow("ListDownArrow");
    int answer = 1;
    const uint32_t pressed = event->mButtonsPressed;
    // Down and up: at the press, and again at each repeat while held (the input's own, by the
    // events' times).
    const uint32_t moves = pressed & 0x6000u;
    if (moves) {
        // If both buttons arrive together, down wins unless the list is already scrolling down. A
        // step refused by its flag leaves the answer at 1, and the event goes on to the controls
        // below.
        if ((moves & 0x4000) && !mScrollingDown) {
            SelectNext();
            answer = 2;
            if (downArrow && downArrow->mPressRSID != 0)
                downArrow->mGraphicPoly.SetBitmap(downArrow->mPressRSID);
        } else if ((moves & 0x2000) && !mScrollingUp) {
            SelectPrevious();
            answer = 2;
            if (upArrow && upArrow->mPressRSID != 0) upArrow->mGraphicPoly.SetBitmap(upArrow->mPressRSID);
        }
    }
    if (!(pressed & 0x4000) && !mScrollingUp && downArrow && downArrow->mRSID != 0)
        downArrow->mGraphicPoly.SetBitmap(downArrow->mRSID);
    if (!(pressed & 0x2000) && !mScrollingDown && upArrow && upArrow->mRSID != 0)
        upArrow->mGraphicPoly.SetBitmap(upArrow->mRSID);
    if (answer == 2) return 2;
    // A pointer at exactly 0,0 counts as no pointer. Only with a pointer do the container's
    // children get the event; otherwise the selected item alone does.
    if (event->mPointerPos[0].x != 0.0f || event->mPointerPos[0].y != 0.0f)
        return GUIContainer::HandleInput(event);
    return mSelected ? mSelected->HandleInput(event) : 1;
}

int GUIControllerSelectList::Render() {
    if (!mVisible) return 1;
    // Drawn before the background here, the graphic lies beneath the whole list; with
    // mTextHltOnTop it comes after the children.
    if (!mTextHltOnTop && mHighlightGraphic) mHighlightGraphic->Render();
    if (!DrawBackground()) return 0;
    int r = RenderChildren() != 0 ? 1 : 0;
    if (mTextHltOnTop && mHighlightGraphic) r = mHighlightGraphic->Render();
    return r;
}

int GUIControllerSelectList::WriteXML(FILE* file, int indent) {
    // The limit keeps the prefix within its buffer, which is sized from the same constant.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIControllerSelectList>", prefix)) return 0;
    if (!GUIControlBase::WriteXML(file, indent + 1)) return 0;
    char name[256];
    if (mBackgroundRSID != 0 && GUIDump_ResourceName(mBackgroundRSID, name, sizeof name))
        if (!WriteDumpLine(file, "%s\t<mBackroundRSID>%s</mBackroundRSID>", prefix, name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mWrapControls>%s</mWrapControls>", prefix,
                       mWrapControls ? "TRUE" : "FALSE"))
        return 0;
    if (!WriteDumpLine(file, "%s\t<mMoveRate>%.2f</mMoveRate>", prefix, GUIDump_Decimal(mMoveRate, 2)))
        return 0;
    if (!mItems.empty()) {
        if (!WriteDumpLine(file, "%s\t<mList>", prefix)) return 0;
        for (GUIControlBase* item : mItems)
            if (!item->WriteXML(file, indent + 2)) return 0;
        if (!WriteDumpLine(file, "%s\t</mList>", prefix)) return 0;
    }
    // Items that are also children were written inside mList above, so they are left out here.
    for (GUIControlBase* child : mChildren)
        if (IndexOfItem(child) < 0) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIControllerSelectList>", prefix);
}

int GUIControllerSelectList::BuildFromSpecification(const char* fileName, RSID rsid) {
    // The spec is constructed between opening and closing the enums, which must therefore enclose
    // it.
    if (!GUIEnums_Open()) return 0;
    GUIScrollListSpec spec(fileName, rsid);
    GUIEnums_Close();
    const RSID background = spec.GetInt("mBackroundRSID");
    const float width = spec.GetFloat("mWidth");
    const float height = spec.GetFloat("mHeight");
    const float x = spec.GetFloat("mX");
    const float y = spec.GetFloat("mY");
    const int wrap = spec.GetBool("mWrapControls");
    const float moveRate = spec.GetFloat("mMoveRate");
    mTextHltOnTop = spec.GetBool("mTextHltOnTop");
    mTextHltOffsetX = spec.GetFloat("mTextHltOffsetX");
    mTextHltOffsetY = spec.GetFloat("mTextHltOffsetY");
    const RSID highlight = spec.GetInt("mTextHltGraphicRSID");
    mVerticleButtonSeperation = spec.GetInt("mVerticleButtonSeperation");
    mRestackSpacing = 0.0f;
    SetupList(x, y, width, height, spec.mListItems, mFreeform, mIgnoreHighlight, background);
    for (GUIControlBase* c : spec.mCreatedControls) {
        if (!c) continue;
        c->SetParent(this);
        AddChild(c);
    }
    // Zero here means that the list keeps the wrap setting and move rate it already has.
    if (wrap != 0) mWrapControls = wrap;
    if (moveRate != 0.0f) mMoveRate = moveRate;
    // The list holds the created controls by now, and the spec is told so before it goes out of
    // scope.
    spec.mControlsHandedOver = 1;
    spec.ApplyBaseSettings(this);
    LayoutItems();
    if (highlight != 0) SetHighlightGraphic(highlight);
    return 1;
}
