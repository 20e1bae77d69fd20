/*
 * Keeps a row of item controls and slides one selected item into view at a time. HandleInput turns
 * buttons and swipes into SelectNext or SelectPrevious, which pick an item and report its index;
 * OnSelectionChanged then places that item at an edge and raises a moving flag, and Update shifts
 * it frame by frame until it reaches its resting place. The two moving flags are the link between
 * input and update, and raising one clears the other. Items stand in both mItems, which gives the
 * walking order, and mChildren, so additions and removals have to touch both.
 */
#include "gui/GUILeftRightScroll.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIManager.h"
#include "gui/GUIScrollListSpec.h"
#include "gui/GUITextLabel.h"

GUILeftRightScroll::GUILeftRightScroll() : GUIUserInterface(nullptr) {
    // InitList has to run first: SetupList calls SetRSID, which compares against mBackgroundRSID
    // and reads mBackgroundLoaded before writing them.
    InitList();
    SetupList(0.0f, 0.0f, 0.0f, 0.0f, ItemList(), 0, 0, 0);
}

GUILeftRightScroll::GUILeftRightScroll(float x, float y) : GUIUserInterface(nullptr) {
    InitList();
    SetupList(x, y, 0.0f, 0.0f, ItemList(), 0, 0, 0);
}

GUILeftRightScroll::GUILeftRightScroll(float x, float y, float width, float height, RSID backgroundRSID)
    : GUIUserInterface(nullptr) {
    InitList();
    // During construction the virtual calls made by SetupList resolve to this class, so a derived
    // list's LayoutItems does not run from here.
    SetupList(x, y, width, height, ItemList(), 0, 0, backgroundRSID);
}

void GUILeftRightScroll::InitList() {
    mType = kGUILeftRightScroll;
    mScrollCallback = GUICallback();
    mEndOfListCallback = GUICallback();
    mMoveRate = 0.0f;
    mScrollSpeed = 0.0f;
    mCenterListX = 1;
    mCenterListY = 1;
    mWrapControls = 0;
    mMovingLeft = mMovingRight = 0;
    mBackgroundLoaded = 0;
    mSelectedIndex = -1;
    mFreeform = 0;
    mIgnoreHighlight = 0;
    mBackgroundRSID = 0;
    mBackgroundBitmap = nullptr;
}

// The copy starts with no scroll speed, though a slide in progress is copied through the moving
// flags. mBackgroundLoaded starts at 0 because the load belongs to the source, and the destructor
// unloads on that flag.
GUILeftRightScroll::GUILeftRightScroll(const GUILeftRightScroll& other)
    : GUIUserInterface(other), mScrollCallback(other.mScrollCallback), mMoveRate(other.mMoveRate),
      mScrollSpeed(0.0f), mCenterListX(other.mCenterListX), mCenterListY(other.mCenterListY),
      mWrapControls(other.mWrapControls), mMovingLeft(other.mMovingLeft), mMovingRight(other.mMovingRight),
      mBackgroundLoaded(0), mSelectedIndex(other.mSelectedIndex),
      mEndOfListCallback(other.mEndOfListCallback), mFreeform(other.mFreeform),
      mIgnoreHighlight(other.mIgnoreHighlight) {
    mType = kGUILeftRightScroll;
    CopyItemsFrom(other);
}

void GUILeftRightScroll::CopyItemsFrom(const GUILeftRightScroll& other) {
    mItems.clear();
    // The container copy made one copy per child in order; a failed copy leaves no items.
    if (mChildren.size() != other.mChildren.size()) return;
    // Source and copy have their children in the same order, so position links them: an item that
    // is child 2 of the source becomes child 2 of the copy. The outer loop follows mItems, which
    // keeps the walking order even where it differs from the child order.
    for (GUIControlBase* item : other.mItems) {
        for (size_t k = 0; k < other.mChildren.size(); ++k) {
            if (other.mChildren[k] != item) continue;
            mItems.push_back(mChildren[k]);
            break;
        }
    }
}

GUILeftRightScroll::~GUILeftRightScroll() {
    // The flag is set when this list itself loaded the resource. A background that was already
    // loaded when the list asked for it stays loaded for its other users.
    if (mBackgroundLoaded && mBackgroundRSID != 0)
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
    mBackgroundLoaded = 0;
}

GUIControlBase* GUILeftRightScroll::Clone() {
    return new GUILeftRightScroll(*this);
}

int GUILeftRightScroll::IndexOfItem(const GUIControlBase* control) const {
    if (!control) return -1;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == control) return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Set-up and resources
// ---------------------------------------------------------------------------------------------

int GUILeftRightScroll::SetupList(float x, float y, float width, float height, ItemList items, int freeform,
                                  int ignoreHighlight, RSID backgroundRSID) {
    // Resetting the index to -1 makes index 0 count as a change further down. The scroll callback
    // is cleared before that selection is made, so a caller has to set its callback after this
    // call.
    mSelectedIndex = -1;
    SetRSID(backgroundRSID);
    mScrollCallback = GUICallback();
    // A zero width or height is taken from the background, so SetRSID has to come first. With x
    // 100, width 0 and a bitmap 640 wide, mRight becomes 740; without a bitmap the zero stays.
    if (mBackgroundBitmap) {
        if (width == 0.0f) width = mBackgroundBitmap->width;
        if (height == 0.0f) height = mBackgroundBitmap->height;
    }
    bool given = false;
    for (GUIControlBase* item : items) {
        if (!item) continue;
        given = true;
        item->SetParent(this);
        item->SetVisible(0);
        // Items are appended, so a second call extends the row instead of replacing it. They start
        // hidden, and just the selected one is shown below.
        mChildren.push_back(item);
        mItems.push_back(item);
    }
    if (given && !mChildren.empty()) {
        GUIControlBase* first = mChildren[0];
        // A first child that is a button of the generic highlight kind is not selected here. With
        // nothing selected, the first SelectNext or SelectPrevious starts at item 0.
        const bool plainButton =
            first->mType == kGUIButton &&
            static_cast<GUIButtonBase*>(first)->mHighlightKind == GUIButtonBase::kGenericKind;
        if (!plainButton) {
            SetSelection(first);
            if (mSelected) mSelected->SetVisible(1);
            if (mSelectedIndex != 0) SetSelectedIndex(0);
        }
    }
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;
    mFreeform = freeform;
    mIgnoreHighlight = ignoreHighlight;
    // Wrap and move rate go back to their defaults on each set-up, so own values must be assigned
    // afterwards, as BuildFromSpecification does.
    mWrapControls = 0;
    mMovingLeft = mMovingRight = 0;
    mScrollSpeed = 0.0f;
    mMoveRate = 2.0f;
    // Layout comes last because derived lists place their items from the edges assigned above.
    LayoutItems();
    return 1;
}

bool GUILeftRightScroll::IsMoving() {
    return mMovingLeft || mMovingRight;
}

void GUILeftRightScroll::LayoutItems() {}

void GUILeftRightScroll::SetHighlighted(int on) {
    SetActive(on);
}

int GUILeftRightScroll::SetRSID(RSID rsid) {
    if (rsid == mBackgroundRSID) return 1;
    // The old resource has to be released before the id is overwritten, since the loaded flag
    // refers to the old id.
    if (mBackgroundRSID != 0 && mBackgroundLoaded)
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
    mBackgroundRSID = rsid;
    mBackgroundLoaded = 0;
    mBackgroundBitmap = nullptr; // the old bitmap is not kept
    // The result is dropped and SetRSID still returns 1; a background that could not be loaded
    // shows as a null mBackgroundBitmap, which SetupList and DrawBackground test.
    LoadResources();
    return 1;
}

int GUILeftRightScroll::LoadResources() {
    if (mBackgroundRSID == 0) return 1;
    CResourceManager* rm = CResourceManager::Instance();
    if (!rm->IsLoaded(mBackgroundRSID)) {
        char group[128];
        StrPrintf(group, sizeof group, "L/R Scroll Backround RSID:%d", int(mBackgroundRSID));
        if (!rm->LoadResource(mBackgroundRSID, group)) return 0;
        // Marks the load as this list's own, to be undone by SetRSID or the destructor. It stays
        // set even if the lookup below fails, so the resource is still unloaded later.
        mBackgroundLoaded = 1;
    }
    ResourceRecord* record = nullptr;
    if (!LookupResource(mBackgroundRSID, &record) || !record || !record->loaded || !record->data) return 0;
    mBackgroundBitmap = static_cast<BitmapHeader*>(record->data);
    return 1;
}

int GUILeftRightScroll::Activate() {
    return ReloadOnActivate();
}

int GUILeftRightScroll::DrawBackground() {
    if (mBackgroundRSID == 0 || !mBackgroundBitmap) return 1;
    // Fetched anew: a copy of the list does not keep a bitmap its source may have released.
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(mBackgroundRSID);
    if (!bitmap) return 1;
    BitmapQuad quad{};
    quad.bitmap = bitmap;
    quad.srcW = bitmap->width;
    quad.srcH = bitmap->height;
    quad.dstX = mLeft;
    quad.dstY = mTop;
    // The whole bitmap is stretched over the list's rectangle, whatever the size of the bitmap.
    quad.dstW = GetWidth();
    quad.dstH = GetHeight();
    GuiPlatform::DrawBitmapQuad(&quad);
    return 1;
}

int GUILeftRightScroll::Render() {
    return RenderBackgroundAndChildren();
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

int GUILeftRightScroll::SetSelectedIndex(int index) {
    if (index == mSelectedIndex) return 0;
    // The index is stored before the callback runs, so a callback that reads mSelectedIndex sees
    // the new value. Setting the same index again reports nothing.
    mSelectedIndex = index;
    mScrollCallback.CallScroll(index);
    return 1;
}

void GUILeftRightScroll::SelectItem(GUIControlBase* item, int index) {
    // The item is selected before its index is reported, so the callback runs with the selection
    // already updated but before OnSelectionChanged starts the slide.
    SetSelection(item);
    SetSelectedIndex(index);
}

void GUILeftRightScroll::TraceSelection() {
    const char* text = mSelected ? mSelected->GetText() : nullptr;
    DebugPrintf("%s", text ? text : "");
}

void GUILeftRightScroll::SelectNext() {
    const int n = int(mItems.size());
    if (!mSelected) {
        if (n == 0) return;
        SelectItem(mItems[0], 0);
        OnSelectionChanged(1);
        return;
    }
    const int i = IndexOfItem(mSelected);
    if (i >= 0) {
        int c;
        // The end-of-list callback fires only when the walk starts on the last item without wrap.
        // If later items exist but are inactive, the loop below runs out quietly and the selection
        // stays.
        if (i == n - 1) {
            if (!mWrapControls) {
                mEndOfListCallback.CallScroll(0);
                return;
            }
            c = 0;
        } else {
            c = i + 1;
        }
        // Inactive items are skipped, and coming back to i ends the walk, so a row with no other
        // active item cannot loop forever. With four items, wrap on, i = 2 and item 3 inactive, c
        // goes 3, then 0, and item 0 is selected if active. A single item with wrap gives c == i
        // at once.
        while (c != i) {
            if (mItems[size_t(c)]->mActive) {
                SelectItem(mItems[size_t(c)], c);
                OnSelectionChanged(1);
                break;
            }
            if (c == n - 1) {
                if (!mWrapControls) break;
                c = 0;
            } else {
                ++c;
            }
        }
    }
    TraceSelection();
}

void GUILeftRightScroll::SelectPrevious() {
    const int n = int(mItems.size());
    if (!mSelected) {
        if (n == 0) return;
        SelectItem(mItems[0], 0);
        OnSelectionChanged(0);
        return;
    }
    const int i = IndexOfItem(mSelected);
    if (i >= 0) {
        int c;
        if (i == 0) {
            if (!mWrapControls) {
                mEndOfListCallback.CallScroll(1);
                return;
            }
            c = n - 1;
        } else {
            c = i - 1;
        }
        // The mirror of the walk in SelectNext: with four items, wrap on, i = 1 and item 0
        // inactive, c goes 0, then 3. Without wrap the walk stops at 0.
        while (c != i) {
            if (mItems[size_t(c)]->mActive) {
                SelectItem(mItems[size_t(c)], c);
                OnSelectionChanged(0);
                break;
            }
            if (c == 0) {
                if (!mWrapControls) break;
                c = n - 1;
            } else {
                --c;
            }
        }
    }
    TraceSelection();
}

int GUILeftRightScroll::OnSelectionChanged(int direction) {
    GUIControlBase* s = mSelected;
    if (!s) return 1;
    const int n = int(mItems.size());
    const int i = IndexOfItem(s);
    // Everything but the selected item is hidden first, which also clears an item left over from a
    // slide that was interrupted; the one neighbour that slides along is shown again below.
    for (GUIControlBase* item : mItems)
        if (item != s) item->SetVisible(0);
    if (direction == 1) {
        // The outgoing item is the one before; the new one enters at the right edge.
        if (i >= 0) mItems[size_t(i == 0 ? n - 1 : i - 1)]->SetVisible(1);
        s->SetX(mLeft + GetWidth());
        s->SetVisible(1);
        mMovingLeft = 1;
        mMovingRight = 0;
    } else {
        if (i >= 0) mItems[size_t(i == n - 1 ? 0 : i + 1)]->SetVisible(1);
        // The item starts fully outside the left edge: with mLeft 100 and an item 80 wide, it
        // starts at 20. In the other direction, a list 400 wide starts it at 500.
        s->SetX(mLeft - s->GetWidth());
        s->SetVisible(1);
        mMovingLeft = 0;
        mMovingRight = 1;
    }
    return 1;
}

int GUILeftRightScroll::RemoveItem(GUIControlBase* control) {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i] != control) continue;
        // The entry leaves mItems before RemoveChild deletes the control, so the row never holds a
        // pointer to a deleted item.
        mItems.erase(mItems.begin() + long(i));
        break;
    }
    return RemoveChild(control) == nullptr && control ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Update and input
// ---------------------------------------------------------------------------------------------

int GUILeftRightScroll::Update() {
    const float frame = float(GuiPlatform::FrameTimeMs());
    float step;
    // Speeds are in pixels per millisecond, and the extra speed fades by a tenth per update until
    // it drops below the move rate. With speed 3.0, rate 2.0 and 16 ms frames, the first step is
    // 48 pixels; the speed then goes 2.7, 2.43, 2.19 and at 1.97 becomes 0, after which steps are
    // 32.
    if (mScrollSpeed != 0.0f) {
        step = frame * mScrollSpeed;
        mScrollSpeed *= 0.9f;
        if (mMoveRate > mScrollSpeed) mScrollSpeed = 0.0f;
    } else {
        step = frame * mMoveRate;
    }
    if (mItems.empty()) return 1;
    // Without a selection there is nothing to slide; the children still run.
    GUIControlBase* s = mSelected;
    const int n = int(mItems.size());
    const int i = IndexOfItem(s);
    if (s && i >= 0) {
        // The item's alignment decides which part of it lands on the list's middle. For a list at
        // 100, 400 wide, and an item 80 wide, mAlignX 0 gives 300 - 40 = 260, 1 gives 220 and -1
        // gives 300.
        const float target = mLeft + GetWidth() * 0.5f - s->GetWidth() * float(s->mAlignX + 1) * 0.5f;
        if (mMovingLeft) {
            GUIControlBase* neighbour = mItems[size_t(i == 0 ? n - 1 : i - 1)];
            s->SetX(s->mLeft - step);
            // In a row of one item the neighbour is the item itself, which would otherwise move
            // twice per frame.
            if (neighbour != s) neighbour->SetX(neighbour->mLeft - step);
            if (s->mLeft <= target) {
                neighbour->SetVisible(0);
                // While extra speed remains, arrival goes straight on to the next item, so a fast
                // scroll runs over several. Otherwise the item is set exactly on the target, which
                // removes the overshoot of the last step.
                if (mScrollSpeed != 0.0f) {
                    SelectNext();
                } else {
                    s->SetX(target);
                    mMovingLeft = 0;
                }
            }
        } else if (mMovingRight) {
            GUIControlBase* neighbour = mItems[size_t(i == n - 1 ? 0 : i + 1)];
            s->SetX(s->mLeft + step);
            if (neighbour != s) neighbour->SetX(neighbour->mLeft + step);
            if (s->mLeft >= target) {
                neighbour->SetVisible(0);
                if (mScrollSpeed != 0.0f) {
                    SelectPrevious();
                } else {
                    s->SetX(target);
                    mMovingRight = 0;
                }
            }
        }
    }
    return UpdateChildren() != 0 ? 1 : 0;
}

int GUILeftRightScroll::HandleInput(SGUIEvent* event) {
    if (!mActive) return 1;
    if (!event) return 1;
    int r = 1;
    const uint32_t pressed = event->mButtonsPressed;
    // A press is ignored while a slide in the same direction is running, but one in the opposite
    // direction is accepted and turns the slide round.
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
    // An event used for moving is answered with 2 and not passed on, so the selected item does not
    // react to the same press.
    if (r == 2) return 2;
    return mSelected ? mSelected->HandleInput(event) : 1;
}

// ---------------------------------------------------------------------------------------------
// Dump and build
// ---------------------------------------------------------------------------------------------

int GUILeftRightScroll::WriteXML(FILE* file, int indent) {
    // The prefix buffer is sized for the greatest indent, so deeper levels must be refused before
    // MakeDumpPrefix fills it.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUILeftRightScroll>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    char name[256];
    if (mBackgroundRSID != 0 && GUIDump_ResourceName(mBackgroundRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mBackroundRSID>%s</mBackroundRSID>", prefix, name);
    WriteDumpLine(file, "%s\t<mWrapControls>%s</mWrapControls>", prefix, mWrapControls ? "TRUE" : "FALSE");
    WriteDumpLine(file, "%s\t<mMoveRate>%.2f</mMoveRate>", prefix, GUIDump_Decimal(mMoveRate, 2));
    if (!mItems.empty()) {
        WriteDumpLine(file, "%s\t<mList>", prefix);
        for (GUIControlBase* item : mItems) item->WriteXML(file, indent + 2);
        WriteDumpLine(file, "%s\t</mList>", prefix);
    }
    if (mScrollCallback.IsSet())
        if (const char* n = GUIManager::Instance()->FindScrollCallbackName(
                mScrollCallback.mObject, reinterpret_cast<GUIScrollFunction>(mScrollCallback.mFunction)))
            WriteDumpLine(file, "%s\t<mScrollCallback>%s</mScrollCallback>", prefix, n);
    for (GUIControlBase* child : mChildren)
        if (IndexOfItem(child) < 0) child->WriteXML(file, indent + 1);
    WriteDumpLine(file, "%s</GUILeftRightScroll>", prefix);
    return 1;
}

int GUILeftRightScroll::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    GUIScrollListSpec spec(fileName, rsid);
    GUIEnums_Close();
    const RSID background = spec.GetInt("mBackroundRSID");
    const float width = spec.GetFloat("mWidth");
    const float height = spec.GetFloat("mHeight");
    const float x = spec.GetFloat("mX");
    const float y = spec.GetFloat("mY");
    const int centerX = spec.GetBool("mCenterListX");
    const int centerY = spec.GetBool("mCenterListY");
    const int wrap = spec.GetBool("mWrapControls");
    const float moveRate = spec.GetFloat("mMoveRate");
    mCenterListX = centerX;
    mCenterListY = centerY;
    // SetupList resets wrap to 0 and the move rate to 2.0, so the values read from the
    // specification are applied after it. A zero rate leaves 2.0 in place.
    SetupList(x, y, width, height, spec.mListItems, mFreeform, mIgnoreHighlight, background);
    for (GUIControlBase* c : spec.mCreatedControls) {
        if (!c) continue;
        c->SetParent(this);
        // These controls become children but not items, so they are updated and drawn without
        // being reached by the selection walk.
        AddChild(c);
    }
    if (wrap != 0) mWrapControls = wrap;
    if (moveRate != 0.0f) mMoveRate = moveRate;
    // Raised after the items and created controls have been attached, while spec is still alive;
    // spec is destroyed on return. The base settings follow SetupList so that it cannot overwrite
    // them.
    spec.mControlsHandedOver = 1;
    spec.ApplyBaseSettings(this);
    return 1;
}
