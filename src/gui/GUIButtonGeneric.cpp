/*
 * Runs a button from input to drawing. HandleInput tests the pointers against the bounds, then
 * chooses by mState between hovering, pressing, holding and releasing; those methods swap the
 * bitmap of the main quad, fire callbacks, and in part light the labels and update the parent
 * container's selection. The loaded flags record which images this button loaded itself, and
 * OnHide, which the destructor also runs, unloads only those. InitFields comes first in each
 * constructor because later steps read the flags and child lists. SetGraphic lays the rectangle
 * that the label is then centred on, so it precedes the text.
 */
#include "gui/GUIButtonGeneric.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIContainer.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

namespace {

// Bounds that no pointer reaches: a hidden button is never hit.
constexpr float kOutOfReach = 9999999.0f;

// All four comparisons are strict: a point exactly on an edge is outside, and a rectangle of zero
// width or height is never hit.
bool Inside(const GUIRect& r, const CVector2& p) {
    return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}

// Loads a resource under a group name unless it is loaded; true when this call loaded it.
bool LoadUnderGroup(RSID rsid, const char* groupFormat) {
    CResourceManager* rm = CResourceManager::Instance();
    // An image that is already loaded belongs to whoever loaded it. Answering false keeps the
    // caller's loaded flag clear, so this button will not unload it later.
    if (rsid == 0 || rm->IsLoaded(rsid)) return false;
    char group[128];
    StrPrintf(group, sizeof group, groupFormat, int(rsid));
    return rm->LoadResource(rsid, group) != 0;
}

void Unload(RSID rsid) {
    if (rsid != 0) CResourceManager::Instance()->UnloadResource(rsid);
}

} // namespace

// Sets the fields this class adds. The null child slots and zero loaded flags matter most: OnHide
// deletes whatever the slots hold and unloads whatever the flags claim.
void GUIButtonGeneric::InitFields() {
    mDoubleClickPending = 0;
    mPressRSID = 0;
    mPressLoaded = 0;
    mHoverRSID = 0;
    mHoverLoaded = 0;
    mRSIDLoaded = 0;
    mAutoReleaseFrames = 0;
    mNumGraphics = 0;
    for (GUIGraphic*& g : mGraphics) g = nullptr;
    mNumAttachedButtons = 0;
    for (GUIButtonGeneric*& b : mAttachedButtons) b = nullptr;
    mNumAttachedLabels = 0;
    for (GUITextLabel*& l : mAttachedLabels) l = nullptr;
    mDescription[0] = '\0';
    mHoldRSID = 0;
    mHoldTime = 0;
    mHoldThreshold = 0;
    mHoldCallback = GUICallback();
    mControllerPressCallback = GUICallback();
    mControllerPressCallbackWithPtr = GUICallback();
    mHoverCallbackWithPtr = GUICallback();
    mAlpha = 1.0f;
    mRequireHoverForButtonInput = 0;
    mUseTextHeightForEventBounds = 0;
    mHoverOverlayMode = 0;
    mFirstPointerOnly = 0;
    mCustomDraw = nullptr;
    mModelPressRSID = mModelShellRSID = mModelPulseTextureRSID = 0;
    std::memset(mModelPulseColor, 0, sizeof mModelPulseColor);
    mModelPulsePhase = 0.0f;
    mSharesImages = 0;
}

GUIButtonGeneric::GUIButtonGeneric(GUIControlBase* parent) : GUIButtonBase(parent) {
    InitFields();
}

GUIButtonGeneric::GUIButtonGeneric(float x, float y, RSID rsid, int align, const char* text, int font,
                                   GUIControlBase* parent)
    : GUIButtonBase(parent) {
    InitFields();
    mVisible = 1;
    mState = kIdle;
    mHighlightKind = kGenericKind;
    // The rectangle has to be laid before the text is set, since a new label takes its size and
    // centre from it. Width 0 asks for the image's own size.
    SetGraphic(rsid, align, 0.0f, 0.0f, x, y);
    SetTextAndFont(text, font);
}

GUIButtonGeneric::GUIButtonGeneric(float x, float y, float width, float height, RSID rsid, int align,
                                   const char* text, int font, GUIControlBase* parent)
    : GUIButtonBase(parent) {
    InitFields();
    mVisible = 1;
    mState = kIdle;
    mHighlightKind = kGenericKind;
    SetGraphic(rsid, align, width, height, x, y);
    SetTextAndFont(text, font);
}

GUIButtonGeneric::GUIButtonGeneric(const GUIButtonGeneric& o) : GUIButtonBase(o) {
    // Leaves the three loaded flags at 0, and they are not copied below. That is what keeps OnHide
    // in the copy from unloading images the source loaded.
    InitFields();
    mPressRSID = o.mPressRSID;
    mHoverRSID = o.mHoverRSID;
    mHoldRSID = o.mHoldRSID;
    mHoldTime = o.mHoldTime;
    mHoldThreshold = o.mHoldThreshold;
    mHoldCallback = o.mHoldCallback;
    mControllerPressCallback = o.mControllerPressCallback;
    mControllerPressCallbackWithPtr = o.mControllerPressCallbackWithPtr;
    // The source keeps the images it loaded; the copy never unloads them (and loads the main
    // image again should the source release it while the copy still draws it).
    mSharesImages = mRSID != 0 ? 1 : 0;
    mAutoReleaseFrames = o.mAutoReleaseFrames;
    mAlpha = o.mAlpha;
    mUseTextHeightForEventBounds = o.mUseTextHeightForEventBounds;
    mRequireHoverForButtonInput = o.mRequireHoverForButtonInput;
    mFirstPointerOnly = o.mFirstPointerOnly;
    mNumGraphics = o.mNumGraphics;
    // Children are copied one by one because each button deletes its own; sharing a pointer would
    // delete it twice. Null slots are skipped, so every child keeps its index.
    for (int i = 0; i < kMaxGraphics; ++i) {
        if (!o.mGraphics[i]) continue;
        mGraphics[i] = new GUIGraphic(*o.mGraphics[i]);
        if (mGraphics[i]) mGraphics[i]->mParent = this;
    }
    mNumAttachedButtons = o.mNumAttachedButtons;
    for (int i = 0; i < kMaxAttachedButtons; ++i) {
        if (!o.mAttachedButtons[i]) continue;
        mAttachedButtons[i] = new GUIButtonGeneric(*o.mAttachedButtons[i]);
        // The parent has to be this copy: HandleInput of an attached button looks at its parent's
        // mState to decide whether it may act.
        if (mAttachedButtons[i]) mAttachedButtons[i]->mParent = this;
    }
    mNumAttachedLabels = o.mNumAttachedLabels;
    for (int i = 0; i < kMaxAttachedLabels; ++i) {
        if (!o.mAttachedLabels[i]) continue;
        mAttachedLabels[i] = new GUITextLabel(*o.mAttachedLabels[i]);
        if (mAttachedLabels[i]) mAttachedLabels[i]->mParent = this;
    }
    std::memcpy(mDescription, o.mDescription, sizeof mDescription);
    mDescription[kDescriptionSize - 1] = '\0';
    mModelPressRSID = o.mModelPressRSID;
    mModelShellRSID = o.mModelShellRSID;
    mModelPulseTextureRSID = o.mModelPulseTextureRSID;
    for (int i = 0; i < 4; ++i) mModelPulseColor[i] = o.mModelPulseColor[i];
    mModelPulsePhase = o.mModelPulsePhase;
}

GUIButtonGeneric::~GUIButtonGeneric() {
    // In a destructor the call reaches this class's OnHide, not an override in a derived class. If
    // OnHide ran before, the pointers are null and the flags 0, so the second pass deletes and
    // unloads nothing.
    OnHide();
}

RSID GUIButtonGeneric::GetRSID() {
    return mRSID;
}

GUIControlBase* GUIButtonGeneric::Clone() {
    return new GUIButtonGeneric(*this);
}

// Unlike Clone, this assigns only the GUIButtonBase part. The press and hover images, hold
// settings, graphics and attached controls stay as InitFields left them.
GUIButtonGeneric* GUIButtonGeneric::DuplicateBase() {
    GUIButtonGeneric* copy = new GUIButtonGeneric(static_cast<GUIControlBase*>(nullptr));
    if (!copy) return nullptr;
    copy->GUIButtonBase::operator=(*this);
    return copy;
}

void GUIButtonGeneric::SetActive(int on) {
    mActive = on;
    // Loading happens only on activation; switching the button off leaves its images loaded.
    if (on) LoadResources();
}

int GUIButtonGeneric::SetRSID(RSID rsid) {
    // The check comes before any change, so a refused id leaves the current image in place. Id 0
    // passes, as it means no image.
    if (rsid != 0 && !CResourceManager::Instance()->IsImageResource(rsid)) return 0;
    if (rsid != mRSID) {
        if (mRSIDLoaded) Unload(mRSID);
        mRSIDLoaded = 0;
        mRSID = rsid;
        LoadResources();
    }
    return 1;
}

int GUIButtonGeneric::LoadResources() {
    if (mRSID == 0) return 1;
    // The flag is only ever set here, not cleared. A second call finds the image loaded, gets
    // false, and must not forget that this button loaded it the first time.
    if (LoadUnderGroup(mRSID, "GenericButton RSID:%d")) mRSIDLoaded = 1;
    RemakeQuad();
    return 1;
}

void GUIButtonGeneric::RemakeQuad() {
    if (mRSID == 0) return;
    const float w = mRight - mLeft, h = mBottom - mTop;
    // The two 1s select centre alignment, so the position handed over is the middle of the
    // rectangle. With left 100 and right 300 the width is 200 and the quad is placed at x = 200.
    mGraphicPoly.InitSized(mRSID, w, h, 1, 1, mLeft + w * 0.5f, mTop + h * 0.5f);
}

void GUIButtonGeneric::ShowImage(RSID rsid) {
    mGraphicPoly.SetBitmap(rsid);
}

// Gives up everything the button owns. Pointers are nulled and flags cleared as it goes, so it can
// run again from the destructor without repeating a delete or an unload.
void GUIButtonGeneric::OnHide() {
    delete mLabel;
    mLabel = nullptr;
    for (GUIGraphic*& g : mGraphics) {
        delete g;
        g = nullptr;
    }
    for (GUIButtonGeneric*& b : mAttachedButtons) {
        delete b;
        b = nullptr;
    }
    for (GUITextLabel*& l : mAttachedLabels) {
        delete l;
        l = nullptr;
    }
    if (mRSIDLoaded) Unload(mRSID);
    if (mPressLoaded) Unload(mPressRSID);
    if (mHoverLoaded) Unload(mHoverRSID);
    mRSIDLoaded = mPressLoaded = mHoverLoaded = 0;
    mParent = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

int GUIButtonGeneric::HandleInput(SGUIEvent* event) {
    if (!mActive) return 3;
    if (!event) return 3;
    for (GUIButtonGeneric* b : mAttachedButtons)
        if (b) b->HandleInput(event);

    GUIRect bounds{};
    // A hidden button gets bounds no pointer can be in, which also ends a hover at the next
    // pointer event. Only the pointer is affected: key input depends on mActive, not on mVisible.
    if (!mVisible)
        bounds = {kOutOfReach, kOutOfReach, kOutOfReach, kOutOfReach};
    else if (mUseTextHeightForEventBounds && mLabel)
        mLabel->GetRect(&bounds);
    else
        GUIControlBase::GetRect(&bounds);

    bool hasPointers = false;
    // All four pointers count for allOutside, but only the first `counted` ones can press or
    // release. With mFirstPointerOnly set, a second pointer inside cannot click, yet it still
    // keeps a hover from ending.
    bool allOutside = true;
    bool presses = false, releases = false, inside = false;
    const int counted = mFirstPointerOnly ? 1 : 4;
    for (int i = 0; i < 4; ++i) {
        const CVector2& p = event->mPointerPos[i];
        const uint8_t state = event->mPointerState[i];
        // An entry at (0, 0) with state 0 counts as no pointer. When all four are like that, the
        // event is taken as coming from the controller alone.
        if (p.x != 0.0f || p.y != 0.0f || state != 0) hasPointers = true;
        const bool in = Inside(bounds, p);
        if (in) allOutside = false;
        if (i >= counted || !in) continue;
        inside = true;
        // State 0 inside the bounds also describes a pointer merely resting there. `releases` is
        // therefore read only in the kPressed case, where it means that the press has ended.
        if (state != 0)
            presses = true;
        else
            releases = true;
    }

    // A pointer starts a click only in the event of its press: one pressed elsewhere and moved on
    // while held does not press the button, so its release cannot act here.
    const bool clickStarts = presses && (event->mButtonsPressed & kPointerPressBit);
    const uint32_t mask = ControllerMask();
    // An attached button acts from rest only while the button it belongs to is hovered, so the two
    // do not answer the same key independently.
    bool allowed = mRequireHoverForButtonInput == 0;
    if (allowed && mParent && mParent->mType == kGUIButton &&
        static_cast<GUIButtonBase*>(mParent)->mState != kHovered)
        allowed = false;
    const bool doubleClick = event->mPointerState[0] >= 2;

    int answer = 3;
    switch (mState) {
    case kIdle:
        if ((!mRequireHoverForButtonInput && (event->mButtonsPressed & mask)) || clickStarts) {
            if (allowed) Press();
            if (doubleClick) mDoubleClickPending = 1;
            // The controller callbacks are for presses made without a pointer. Any pointer present
            // in the event, even one outside the bounds, suppresses them.
            if (!hasPointers) {
                mControllerPressCallback.CallPress();
                mControllerPressCallbackWithPtr.CallWithPointer(this);
            }
        } else if (hasPointers && inside) {
            HoverOn();
        }
        break;
    case kHovered:
        // The hover ends only when pointers are present and all of them are outside. An event
        // without pointers keeps it, so a hover given by controller focus survives.
        if (hasPointers && allOutside) {
            HoverOff();
        } else if ((event->mButtonsPressed & mask) || clickStarts) {
            Press();
            if (!hasPointers) {
                mControllerPressCallback.CallPress();
                mControllerPressCallbackWithPtr.CallWithPointer(this);
            }
        }
        if (doubleClick) mDoubleClickPending = 1;
        break;
    case kPressed:
        if (presses || (event->mButtonsHeld & mask)) {
            // Down comes before the release test, so the time of this event is already in
            // mHoldTime when Release decides between a click and a long hold.
            Down();
            if (doubleClick) mDoubleClickPending = 1;
        }
        if ((event->mButtonsReleased & mask) || releases) {
            if (allowed) Release();
            if (mDoubleClickPending) {
                // Cleared before the callback runs, so one double click gives one call even if the
                // callback feeds input back to this button.
                mDoubleClickPending = 0;
                mDoubleClickCallback.CallPress();
            }
            if (mRequireHoverForButtonInput) HoverOn();
            answer = 2;
        } else if (hasPointers && allOutside && mask == 0) {
            // Sliding off cancels the press only for a button with no controller key. One that has
            // a key stays pressed until the key or a pointer inside the bounds is released.
            CancelPress();
            mDoubleClickPending = 0;
        }
        if (mSlider && (event->mButtonsHeld | event->mButtonsPressed | event->mButtonsReleased) != 0) {
            const int r = mSlider->HandleInput(event);
            if (r != 3) return r;
        }
        break;
    default:
        return 3;
    }
    // While the button is not idle its slider has the last word, and the slider's answer replaces
    // the one chosen above.
    if (mSlider && mState != kIdle) return mSlider->HandleInput(event);
    return answer;
}

int GUIButtonGeneric::Press() {
    if (!mActive) return 0;
    // Each press starts timing from zero; CancelPress relies on this and leaves the old time
    // behind.
    mHoldTime = 0;
    if (mPressRSID != 0) ShowImage(mPressRSID);
    GUIButtonBase::Press();
    return 1;
}

// Adds one frame's time per call, so mHoldTime is a true duration only if input arrives once a
// frame. A threshold of 0 turns holding off. With a threshold of 500 and frames of 16 ms, call 31
// gives 496 and changes nothing; call 32 gives 512 and shows the hold image.
int GUIButtonGeneric::Down() {
    if (mHoldThreshold != 0) {
        mHoldTime += GuiPlatform::FrameTimeMs();
        if (mHoldRSID != 0 && mHoldTime > mHoldThreshold) ShowImage(mHoldRSID);
    }
    mDownCallback.CallPress();
    return 1;
}

int GUIButtonGeneric::Release() {
    if (!mActive) return 0;
    // A long hold replaces the click: the base Release is not run and mHoldCallback is called
    // instead. The comparison is strict, so a hold of exactly the threshold is still a click.
    // mHoldTime must not be reset before this test.
    if (mHoldThreshold != 0 && mHoldTime > mHoldThreshold) return ReleaseAfterHold();
    if (mPressRSID != 0 && mRSID != 0) ShowImage(mRSID);
    GUIButtonBase::Release();
    HighlightLabels(0);
    if (GUIContainer* parent = ParentContainer()) parent->SetSelection(nullptr);
    mHoldTime = 0;
    return 1;
}

int GUIButtonGeneric::ReleaseAfterHold() {
    if (!mActive) return 0;
    if (mPressRSID != 0) ShowImage(mRSID);
    mHoldCallback.CallPress();
    mHoldTime = 0;
    return 1;
}

// Goes back to rest without running any release callback, which is what separates it from Release.
int GUIButtonGeneric::CancelPress() {
    mState = kIdle;
    if (mPressRSID != 0) ShowImage(mRSID);
    return 1;
}

int GUIButtonGeneric::HoverOn() {
    // The callback runs only on entering the hover. The image, the labels and the container's
    // selection are set on every call, so calling this again restores the hover look after a
    // release.
    if (mState != kHovered) {
        mState = kHovered;
        mHoverCallbackWithPtr.CallWithPointer(this);
    }
    // In an overlay mode the main image stays as it is and Render draws mHoverPoly on top.
    if (mHoverRSID != 0 && mHoverOverlayMode == 0) ShowImage(mHoverRSID);
    HighlightLabels(1);
    if (GUIContainer* parent = ParentContainer()) parent->SetSelection(this);
    return 1;
}

int GUIButtonGeneric::HoverOff() {
    mState = kIdle;
    if (mHoverRSID != 0) ShowImage(mRSID);
    HighlightLabels(0);
    if (GUIContainer* parent = ParentContainer()) parent->SetSelection(nullptr);
    return 1;
}

void GUIButtonGeneric::LeaveFocus() {
    // A button that is pressed keeps its state, since only a hover is dropped here. The
    // container's selection is left alone, unlike in HoverOff.
    if (mState != kHovered) return;
    mState = kIdle;
    if (mHoverRSID != 0) ShowImage(mRSID);
    HighlightLabels(0);
}

void GUIButtonGeneric::ResetState() {
    if (!mActive) return;
    if (mPressRSID != 0) ShowImage(mRSID);
    mState = kIdle;
    HighlightLabels(0);
    if (GUIContainer* parent = ParentContainer()) parent->SetSelection(nullptr);
    mHoldTime = 0;
}

bool GUIButtonGeneric::IsHovered() {
    return mState == kHovered;
}

// Reaches the labels only; SetHighlighted also passes the setting to graphics and attached
// buttons.
void GUIButtonGeneric::HighlightLabels(int on) {
    if (mLabel) mLabel->SetHighlighted(on);
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetHighlighted(on);
}

// ---------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------

RSID GUIButtonGeneric::GetPressRSID() {
    return mPressRSID;
}

RSID GUIButtonGeneric::GetHoverRSID() {
    return mHoverRSID;
}

int GUIButtonGeneric::SetPressRSID(RSID rsid) {
    // Remembered because the new id is stored and loaded before the image check; a refusal puts
    // this one back.
    const RSID previous = mPressRSID;
    if (rsid != mPressRSID) {
        if (rsid != 0 && mPressLoaded) Unload(mPressRSID);
        mPressLoaded = 0;
        mPressRSID = rsid;
        if (LoadUnderGroup(rsid, "GenericButton Press RSID:%d")) mPressLoaded = 1;
    }
    if (rsid != 0 && !CResourceManager::Instance()->IsImageResource(rsid)) {
        // Not an image: what this call loaded goes again and the previous image stays.
        if (mPressLoaded && mPressRSID != previous) Unload(mPressRSID);
        mPressLoaded = 0;
        mPressRSID = previous;
        return 0;
    }
    return 1;
}

int GUIButtonGeneric::SetHoverRSID(RSID rsid, int overlayMode) {
    const RSID previous = mHoverRSID;
    if (rsid != mHoverRSID) {
        if (rsid != 0 && mHoverLoaded) Unload(mHoverRSID);
        mHoverLoaded = 0;
        mHoverRSID = rsid;
        if (LoadUnderGroup(rsid, "GenericButton Hover RSID:%d")) mHoverLoaded = 1;
        // The overlay quad takes alignment and position from the main quad, so the main image
        // should be set first. The mode changes only together with a new id; a later change of
        // image in the same mode just swaps the bitmap.
        if (overlayMode != 0) {
            if (overlayMode != mHoverOverlayMode)
                mHoverPoly.Init(mHoverRSID, mGraphicPoly.mAlignH, mGraphicPoly.mAlignV, mGraphicPoly.mPosX,
                                mGraphicPoly.mPosY);
            else
                mHoverPoly.SetBitmapRaw(mHoverRSID);
            mHoverOverlayMode = overlayMode;
        }
    }
    if (rsid != 0 && !CResourceManager::Instance()->IsImageResource(rsid)) {
        if (mHoverLoaded && mHoverRSID != previous) Unload(mHoverRSID);
        mHoverLoaded = 0;
        mHoverRSID = previous;
        return 0;
    }
    return 1;
}

void GUIButtonGeneric::SetGraphic(RSID rsid, int align, float width, float height, float x, float y) {
    mAlignX = mAlignY = align;
    mAnchorX = mAnchorY = align + 1;
    // Share of the size lying before the anchor: 0, 0.5 or 1 for alignment -1, 0 or 1. With x =
    // 320, width 200 and alignment 0 the left edge is 320 - 100 = 220 and the right edge 420.
    const float k = float(align + 1) * 0.5f;
    if (rsid == mRSID) {
        if (width == 0.0f) {
            const float w = mGraphicPoly.mDrawWidth, h = mGraphicPoly.mDrawHeight;
            mLeft = x - w * k;
            mTop = y - h * k;
            mRight = mLeft + w;
            mBottom = mTop + h;
        } else {
            mLeft = x - width * k;
            mTop = y - height * k;
            mRight = mLeft + width;
            mBottom = mTop + height;
            // The image stays, so the quad is scaled to the requested width: a source 100 wide and
            // a width of 200 give scale 2. The test for 0 avoids a division by zero when the
            // source has no size.
            if (mHasGraphic && mGraphicPoly.mFullSource[2] != 0.0f)
                SetScale(width / mGraphicPoly.mFullSource[2]);
        }
        return;
    }
    if (mRSIDLoaded) Unload(mRSID);
    mRSIDLoaded = 0;
    mRSID = rsid;
    if (rsid != 0) {
        // The image must be loaded before Init can read its size. LoadResources also remakes the
        // quad over the old rectangle, which the Init or InitSized below replaces.
        LoadResources();
        const uint8_t a = uint8_t(align + 1 < 0 ? 0 : align + 1 > 2 ? 2 : align + 1);
        if (width == 0.0f)
            mGraphicPoly.Init(rsid, a, a, x, y);
        else
            mGraphicPoly.InitSized(rsid, width, height, a, a, x, y);
        mHasGraphic = 1;
        // A missing bitmap leaves the quad unsized: a given size still lays the rectangle.
        const float w = width != 0.0f ? width : mGraphicPoly.mDrawWidth;
        // The width decides for both axes: once it is not 0, the height is used as given, even if
        // that is 0.
        const float h = width != 0.0f ? height : mGraphicPoly.mDrawHeight;
        mLeft = x - w * k;
        mTop = y - h * k;
        mRight = mLeft + w;
        mBottom = mTop + h;
    } else {
        // Without an image only the rectangle is set. A width and height of 0 leave it empty at
        // (x, y), and GetWidth and GetHeight then take the label into account.
        mLeft = x - width * k;
        mTop = y - height * k;
        mRight = mLeft + width;
        mBottom = mTop + height;
    }
}

void GUIButtonGeneric::SetModelPulseColor(int red, int green, int blue, int alpha) {
    // The table holds int8_t values, so alpha is limited to that range first: 200 is stored as 127
    // rather than wrapping to a negative number.
    if (alpha > 127) alpha = 127;
    if (alpha < -128) alpha = -128;
    mModelPulseColor[0] = int8_t(red);
    mModelPulseColor[5] = int8_t(green);
    mModelPulseColor[10] = int8_t(blue);
    mModelPulseColor[3] = mModelPulseColor[7] = mModelPulseColor[11] = int8_t(alpha);
}

// ---------------------------------------------------------------------------------------------
// Update, drawing and the dump
// ---------------------------------------------------------------------------------------------

bool GUIButtonGeneric::SelectKeysOwnButton() const {
    if (!(ControllerMask() & BUTTON_A) || !mVisible || !mActive) return false;
    // The whole chain of parents is searched, because a menu or list may hold the button through
    // containers in between.
    for (const GUIControlBase* p = mParent; p; p = p->mParent)
        if (p->mType == kGUIControllerInterface || p->mType == kGUISelectableList) return false;
    return true;
}

int GUIButtonGeneric::Update() {
    if (mAutoReleaseFrames != 0) {
        // Counts calls of Update: a value of 3 releases the button on the third one. At 0 the
        // countdown is off.
        if (--mAutoReleaseFrames == 0) Release();
    }
    // Where the keys' focus stands on a screen without a controller menu: the button Enter presses
    // shows its focus look at rest, as a menu's selected button does (the high scores, the name entry
    // and the notices showed none).
    if (mState == kIdle && mHoverRSID != 0 && mHoverOverlayMode == 0 && SelectKeysOwnButton()) {
        // Only the look changes. mState stays kIdle, so no hover callback runs and the next
        // pointer or key event is handled as from rest.
        ShowImage(mHoverRSID);
        HighlightLabels(1);
    }
    if (mSlider) mSlider->Update();
    if (mLabel && mLabel->Update() != 1) return 1;
    for (GUIGraphic* g : mGraphics)
        if (g && g->Update() != 1) break;
    return 1;
}

// Draws from back to front: image, hover overlay, graphics, attached buttons, labels, slider,
// controller graphic. From the attached buttons on, an answer other than 1 stops the drawing and
// is returned.
int GUIButtonGeneric::Render() {
    if (!mVisible) return 1;
    const bool alpha = mAlpha != 1.0f;
    if (alpha) {
        const float a = mAlpha < 0.0f ? 0.0f : mAlpha > 1.0f ? 1.0f : mAlpha;
        // The draw alpha is global state, so every return below goes through `finish`, which sets
        // it back to 255. The conversion cuts off the fraction: 0.5 gives 127.5 and so 127.
        GuiPlatform::SetDrawAlpha(uint8_t(a * 255.0f));
    }
    if (mCustomDraw) {
        mCustomDraw(&mGraphicPoly);
    } else if (mModelPressRSID == 0 && mModelShellRSID == 0) {
        // A copy whose source released the main image loads it again before drawing it.
        if (mSharesImages && mRSID != 0 && !CResourceManager::Instance()->IsLoaded(mRSID)) {
            // From here on the copy stands on its own: if LoadResources loads the image, it sets
            // mRSIDLoaded and OnHide will unload it.
            mSharesImages = 0;
            LoadResources();
        }
        if (mGraphicPoly.mQuad.bitmap) mGraphicPoly.Draw();
        if (mState == kHovered && mHoverRSID != 0 && mHoverOverlayMode != 0 && mHoverPoly.mQuad.bitmap)
            mHoverPoly.Draw();
    }
    int answer = 1;
    for (GUIGraphic* g : mGraphics)
        if (g) answer = g->Render();
    auto finish = [&](int r) {
        if (alpha) GuiPlatform::SetDrawAlpha(255);
        return r;
    };
    for (GUIButtonGeneric* b : mAttachedButtons) {
        if (!b) continue;
        answer = b->Render();
        if (answer != 1) return finish(answer);
    }
    {
        // The count has to drop again on the early returns below as well, which the destructor
        // sees to.
        struct OwnText {
            OwnText() { ++GUITextLabel::sDrawnByItsButton; }
            ~OwnText() { --GUITextLabel::sDrawnByItsButton; }
        } own;
        if (mLabel) {
            answer = mLabel->Render();
            if (answer != 1) return finish(answer);
        }
        for (GUITextLabel* l : mAttachedLabels) {
            if (!l) continue;
            answer = l->Render();
            if (answer != 1) return finish(answer);
        }
    }
    if (mSlider) {
        answer = mSlider->Render();
        if (answer != 1) return finish(answer);
    }
    if (mShowControllerGraphic) mControllerGraphicPoly.Draw();
    return finish(answer);
}

int GUIButtonGeneric::WriteXML(FILE* file, int indent) {
    // The prefix buffer has room for kGUIMaxDumpIndent levels, so deeper nesting is refused before
    // anything is written.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIButtonGeneric>", prefix)) return 0;

    // The position written is the button's anchor, the point its alignment names, as a button
    // element gives it; the size is the button's own.
    const float w = mRight - mLeft, h = mBottom - mTop;
    // Reverses the layout in SetGraphic: left 220, width 200 and alignment 0 write 320. An
    // alignment outside -1 to 1 falls back to the left or top edge.
    const float ax = mAlignX >= -1 && mAlignX <= 1 ? float(mAlignX + 1) * 0.5f : 0.0f;
    const float ay = mAlignY >= -1 && mAlignY <= 1 ? float(mAlignY + 1) * 0.5f : 0.0f;
    GUIDump_WriteLayout(file, indent + 1, mName, mLeft + w * ax, mTop + h * ay, w, h);

    char name[512];
    if (mRSID != 0 && GUIDump_ResourceName(mRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name);
    if (mPressRSID != 0 && GUIDump_ResourceName(mPressRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mPressRSID>%s</mPressRSID>", prefix, name);
    if (mHoverRSID != 0 && GUIDump_ResourceName(mHoverRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mHoverRSID>%s</mHoverRSID>", prefix, name);
    WriteDumpLine(file, "%s\t<mAlignX>%s</mAlignX>", prefix, GUIDump_AlignWord(mAlignX, false));
    // Without mAlignY a button element takes the horizontal alignment for both axes.
    if (mAlignY != mAlignX)
        WriteDumpLine(file, "%s\t<mAlignY>%s</mAlignY>", prefix, GUIDump_AlignWord(mAlignY, true));

    GUIManager* manager = GUIManager::Instance();
    if (mPressCallback.IsSet()) {
        // A callback can be written only by name, so one the manager has no name for is left out
        // of the dump.
        if (const char* n = manager->FindPressCallbackName(
                mPressCallback.mObject, reinterpret_cast<GUIPressFunction>(mPressCallback.mFunction)))
            WriteDumpLine(file, "%s\t<mPressCallback>%s</mPressCallback>", prefix, n);
    }
    if (mReleaseCallback.IsSet()) {
        if (const char* n = manager->FindPressCallbackName(
                mReleaseCallback.mObject, reinterpret_cast<GUIPressFunction>(mReleaseCallback.mFunction)))
            WriteDumpLine(file, "%s\t<mReleaseCallback>%s</mReleaseCallback>", prefix, n);
    }
    if (mPressSoundRSID != 0 && GUIDump_ResourceName(mPressSoundRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mPressSoundRSID>%s</mPressSoundRSID>", prefix, name);
    if (mReleaseSoundRSID != 0 && GUIDump_ResourceName(mReleaseSoundRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mReleaseSoundRSID>%s</mReleaseSoundRSID>", prefix, name);
    if (mLabel) mLabel->WriteXML(file, indent + 1);
    WriteDumpLine(file, "%s</GUIButtonGeneric>", prefix);
    return 1;
}
