/*
 * Holds the state, the callbacks and the geometry shared by buttons. Press and Release change the
 * state and the label's highlight first, then run the plain callback, then the one that receives
 * the button's pointer, and last play the sound. Down only runs its callback. The geometry methods
 * keep the button's rectangle, its image quad and its label in step, and copying gives the new
 * button a label of its own.
 */
#include "gui/GUIButtonBase.h"

#include "gui/GUIContainer.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

namespace {

// A copy of a quad with its sizes.
void CopyPoly(CScreenPoly& to, const CScreenPoly& from) {
    // The assignment of CScreenPoly leaves out the full source and the drawn size. SetScale
    // multiplies the full source, so a copied button needs it to be scaled correctly.
    to = from;
    for (int i = 0; i < 4; ++i) to.mFullSource[i] = from.mFullSource[i];
    to.mDrawWidth = from.mDrawWidth;
    to.mDrawHeight = from.mDrawHeight;
}

// A copy of a child control that belonged to from; it belongs to to.
template <class T> T* CopyChild(const T* child, const GUIControlBase* from, GUIControlBase* to) {
    if (!child) return nullptr;
    T* copy = new T(*child);
    // Only a child whose parent was the copied button is moved to the new one; a child with
    // another parent keeps that parent.
    if (copy && child->mParent == from) copy->mParent = to;
    return copy;
}

} // namespace

GUIButtonBase::GUIButtonBase(GUIControlBase* parent)
    : GUIControlBase(parent, 0), mLabel(nullptr), mSlider(nullptr), mState(kIdle),
      mHighlightKind(kGenericKind), mHasGraphic(0), mRSID(0), mGraphicPoly(), mShowControllerGraphic(0),
      mControllerButtons(0), mControllerGraphicPoly(), mControllerGraphicOffsetX(0),
      mControllerGraphicOffsetY(0), mPressSoundRSID(0), mReleaseSoundRSID(0), mPressLatch(0) {
    mType = kGUIButton;
}

GUIButtonBase::GUIButtonBase(const GUIButtonBase& o)
    : GUIControlBase(o), mLabel(CopyChild(o.mLabel, &o, this)), mSlider(CopyChild(o.mSlider, &o, this)),
      mState(o.mState), mHighlightKind(o.mHighlightKind), mHasGraphic(o.mHasGraphic), mRSID(o.mRSID),
      mGraphicPoly(), mShowControllerGraphic(o.mShowControllerGraphic),
      mControllerButtons(o.mControllerButtons), mControllerGraphicPoly(),
      mControllerGraphicOffsetX(o.mControllerGraphicOffsetX),
      mControllerGraphicOffsetY(o.mControllerGraphicOffsetY), mPressSoundRSID(o.mPressSoundRSID),
      mReleaseSoundRSID(o.mReleaseSoundRSID), mPressLatch(o.mPressLatch), mPressCallback(o.mPressCallback),
      mDownCallback(o.mDownCallback), mReleaseCallback(o.mReleaseCallback),
      mReleasedCallbackWithPtr(o.mReleasedCallbackWithPtr),
      mPressedCallbackWithPtr(o.mPressedCallbackWithPtr), mDoubleClickCallback() {
    CopyPoly(mGraphicPoly, o.mGraphicPoly);
    CopyPoly(mControllerGraphicPoly, o.mControllerGraphicPoly);
}

GUIButtonBase& GUIButtonBase::operator=(const GUIButtonBase& o) {
    if (this == &o) return *this;
    GUIControlBase::operator=(o);
    // The two pointers are equal when neither button has a label, and there is nothing to replace
    // then. Otherwise the old label is deleted, so a pointer to it kept elsewhere becomes invalid;
    // if the other button has no label, this one ends without one.
    if (mLabel != o.mLabel) {
        delete mLabel;
        mLabel = CopyChild(o.mLabel, &o, this);
    }
    mState = o.mState;
    mHighlightKind = o.mHighlightKind;
    mHasGraphic = o.mHasGraphic;
    mRSID = o.mRSID;
    CopyPoly(mGraphicPoly, o.mGraphicPoly);
    mShowControllerGraphic = o.mShowControllerGraphic;
    mControllerButtons = o.mControllerButtons;
    CopyPoly(mControllerGraphicPoly, o.mControllerGraphicPoly);
    mControllerGraphicOffsetX = o.mControllerGraphicOffsetX;
    mControllerGraphicOffsetY = o.mControllerGraphicOffsetY;
    mPressSoundRSID = o.mPressSoundRSID;
    mReleaseSoundRSID = o.mReleaseSoundRSID;
    mPressCallback = o.mPressCallback;
    mDownCallback = o.mDownCallback;
    mReleaseCallback = o.mReleaseCallback;
    mReleasedCallbackWithPtr = o.mReleasedCallbackWithPtr;
    mPressedCallbackWithPtr = o.mPressedCallbackWithPtr;
    return *this;
}

GUIButtonBase::~GUIButtonBase() {
    delete mLabel;
    mLabel = nullptr;
    delete mSlider;
    mSlider = nullptr;
}

GUIContainer* GUIButtonBase::ParentContainer() const {
    // The type test rules out other parents cheaply, and the cast still gives null for a parent of
    // type 18 or lower that is not a container.
    if (!mParent || mParent->mType > 18) return nullptr;
    return dynamic_cast<GUIContainer*>(mParent);
}

// Takes the outer edge on each side: a button from 100 to 300 with a label from 80 to 250 gives 80
// to 300. The stored rectangle of the button does not change.
GUIRect* GUIButtonBase::GetRect(GUIRect* out) {
    GUIControlBase::GetRect(out);
    if (mLabel) {
        GUIRect l{};
        mLabel->GetRect(&l);
        if (l.left < out->left) out->left = l.left;
        if (l.top < out->top) out->top = l.top;
        if (l.right > out->right) out->right = l.right;
        if (l.bottom > out->bottom) out->bottom = l.bottom;
    }
    return out;
}

void GUIButtonBase::SetPosition(const CVector2& position) {
    // The size must be read before the left and top edges are overwritten.
    const float w = mRight - mLeft;
    const float h = mBottom - mTop;
    mLeft = position.x;
    mTop = position.y;
    mRight = position.x + w;
    mBottom = position.y + h;
    mGraphicPoly.mPosX = position.x;
    mGraphicPoly.mPosY = position.y;
    mGraphicPoly.mQuad.dstX = position.x;
    mGraphicPoly.mQuad.dstY = position.y;
}

// The scale applies to the full source size and not to the present size, so repeated calls do not
// add up. A source of 200 by 80 at scale 1.5 gives 300 by 120, however large the button was
// before. Without a graphic the rectangle stays and only the label is fitted to it.
void GUIButtonBase::SetScale(float scale) {
    if (mHasGraphic) {
        CScreenPoly& p = mGraphicPoly;
        p.mDrawWidth = p.mQuad.dstW = p.mFullSource[2] * scale;
        p.mDrawHeight = p.mQuad.dstH = p.mFullSource[3] * scale;
        // Realigns with the new size; the button's rectangle is then read back from the quad.
        p.SetAlignment(p.mAlignH, p.mAlignV);
        mLeft = p.mQuad.dstX;
        mTop = p.mQuad.dstY;
        mRight = mLeft + p.mDrawWidth;
        mBottom = mTop + p.mDrawHeight;
    }
    if (mLabel) {
        // The label as wide as the button, centred on it vertically.
        mLabel->SetX(mLeft);
        // The width is set before the height is fitted to it, and the vertical alignment returns
        // to 0 only after that. With mTop 100 and mBottom 220, the label's y is set to 160.
        mLabel->SetAlignY(-1);
        mLabel->SetY(mTop + (mBottom - mTop) * 0.5f);
        mLabel->SetWidth(mRight - mLeft);
        mLabel->FitHeightToWidth();
        mLabel->SetAlignY(0);
    }
}

void GUIButtonBase::ResetState() {
    mState = kIdle;
    // A button of the highlight kind that is highlighted now keeps its label lit. No callback runs
    // here, and the press latch stays as it is.
    if (mLabel && !(mHighlighted && mHighlightKind == kHighlightKind)) mLabel->SetHighlighted(0);
}

int GUIButtonBase::Press() {
    mState = kPressed;
    if (mLabel) mLabel->SetHighlighted(1);
    if (GUIContainer* parent = ParentContainer()) parent->SetSelection(this);
    // The state and the container's selection are already updated when the callbacks run. A
    // callback must not delete the button, since its members are still read afterwards for the
    // second callback and the sound.
    mPressCallback.CallPress();
    mPressedCallbackWithPtr.CallWithPointer(this);
    if (mPressSoundRSID != 0)
        return GuiPlatform::PlaySoundResource(mPressSoundRSID, GuiPlatform::EffectVolume());
    return 1;
}

int GUIButtonBase::Down() {
    mDownCallback.CallPress();
    return 1;
}

int GUIButtonBase::Release() {
    // Set before the callbacks, so they find the button idle, and one that presses it again is not
    // undone by this line.
    mState = kIdle;
    if (mLabel && !(mHighlighted && mHighlightKind == kHighlightKind)) mLabel->SetHighlighted(0);
    mReleaseCallback.CallPress();
    mReleasedCallbackWithPtr.CallWithPointer(this);
    if (mReleaseSoundRSID != 0)
        return GuiPlatform::PlaySoundResource(mReleaseSoundRSID, GuiPlatform::EffectVolume());
    return 1;
}

// The second vector goes unchanged into the source width and height, so it acts as a size: (64,
// 32) shows a region 64 wide and 32 high wherever the first vector starts it. A later SetScale
// works from that size and replaces the width and height given here. The button's own rectangle is
// not touched.
void GUIButtonBase::SetGraphicRegion(const CVector2& sourceTopLeft, const CVector2& sourceBottomRight,
                                     float width, float height) {
    CScreenPoly& p = mGraphicPoly;
    p.mQuad.srcU = sourceTopLeft.x;
    p.mQuad.srcV = sourceTopLeft.y;
    p.mQuad.srcW = sourceBottomRight.x;
    p.mQuad.srcH = sourceBottomRight.y;
    p.mFullSource[2] = sourceBottomRight.x;
    p.mFullSource[3] = sourceBottomRight.y;
    p.mDrawWidth = p.mQuad.dstW = width;
    p.SetAlignment(p.mAlignH, p.mAlignV);
    p.mDrawHeight = p.mQuad.dstH = height;
    // The height has its new value only now, so the top edge is worked out again; the call above
    // still used the old one.
    p.SetAlignment(p.mAlignH, p.mAlignV);
}

void GUIButtonBase::SetPressCallback(GUICallback callback) {
    mPressCallback = callback;
}

void GUIButtonBase::SetDownCallback(GUICallback callback) {
    mDownCallback = callback;
}

void GUIButtonBase::SetReleaseCallback(GUICallback callback) {
    mReleaseCallback = callback;
}

void GUIButtonBase::SetReleasedCallbackWithPtr(GUICallback callback) {
    mReleasedCallbackWithPtr = callback;
}

void GUIButtonBase::SetPressedCallbackWithPtr(GUICallback callback) {
    mPressedCallbackWithPtr = callback;
}

void GUIButtonBase::SwapDownAndReleaseCallbacks() {
    const GUICallback down = mDownCallback;
    mDownCallback = mReleaseCallback;
    mReleaseCallback = down;
}

// Goes through the virtual Press, so a derived button's own version runs.
int GUIButtonBase::PressNow() {
    return Press();
}

int GUIButtonBase::ReleaseNow() {
    return Release();
}

void GUIButtonBase::Reserved59(int32_t) {}

void GUIButtonBase::Reserved60(int32_t) {}

// While the button is held, each call returns true. A latch left from an earlier press gives true
// once, and the next call gives false if the button is idle.
bool GUIButtonBase::CheckPressed() {
    const bool pressed = mState == kPressed || mPressLatch != 0;
    mPressLatch = 0;
    return pressed;
}

// A shown graphic reports its own anchor; otherwise the place is worked out from the button's
// corner, so mLeft 100 with an offset of -20 gives 80.
CVector2* GUIButtonBase::GetControllerGraphicPosition(CVector2* out) {
    if (mShowControllerGraphic) {
        out->x = mControllerGraphicPoly.mPosX;
        out->y = mControllerGraphicPoly.mPosY;
    } else {
        out->x = mLeft + mControllerGraphicOffsetX;
        out->y = mTop + mControllerGraphicOffsetY;
    }
    return out;
}

// Without a label the button's own position stands in, so out is filled either way.
CVector2* GUIButtonBase::GetLabelPosition(CVector2* out) {
    if (mLabel) return mLabel->GetPosition(out);
    return GetPosition(out);
}
