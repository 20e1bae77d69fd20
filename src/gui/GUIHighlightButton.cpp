/*
 * Runs the pulse of a highlighted button and ties its press and release to it. SetHighlighted
 * chooses between a still image and a pulse; Update then steps the frame, or the model's alpha,
 * each time mPulseTimer runs out. HandleInput turns controller and pointer events into Press and
 * Release, and Release may only set mReleaseFlash, leaving the base class's Release to a later
 * Update or to a call that stops the pulse first. mState, mRSID, mPulsing and mPulseDirection are
 * shared between these paths, so a change to one must keep the others in step.
 */
#include "gui/GUIHighlightButton.h"

#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

void GUIHighlightButton::InitHighlightFields(RSID rsid, RSID lastRSID) {
    mHighlightKind = kHighlightKind;
    mReleaseFlash = 0;
    mHighlightEnabled = 1;
    mFrameFirstRSID = rsid;
    // Update plays an opening pass only for a value above 0, so -1 means there is none.
    mFirstPulseRSID = -1;
    mLastPulseRSID = lastRSID;
    mFrameLastRSID = lastRSID;
    mPulsing = 0;
    mAlwaysHighlighted = 0;
    mChangeTime = 60;
    mPulseTimer = 0;
    mPulseDirection = 0;
    mIgnoreReleaseOnPress = 0;
    mIgnorePulseOnRelease = 0;
    mIgnoreMouse = 0;
    mHideAfterPass = 0;
}

GUIHighlightButton::GUIHighlightButton(float x, float y, RSID rsid, RSID lastRSID, int align,
                                       const char* text, int font, GUIControlBase* parent)
    : GUIButtonGeneric(x, y, rsid, align, text, font, parent) {
    InitHighlightFields(rsid, lastRSID);
}

GUIHighlightButton::GUIHighlightButton(float x, float y, float width, float height, RSID rsid, RSID lastRSID,
                                       int align, const char* text, int font, GUIControlBase* parent)
    : GUIButtonGeneric(x, y, width, height, rsid, align, text, font, parent) {
    InitHighlightFields(rsid, lastRSID);
}

GUIHighlightButton::~GUIHighlightButton() = default;

void GUIHighlightButton::ShowFrame(RSID rsid) {
    mRSID = rsid;
    if (rsid != 0) mGraphicPoly.SetBitmapRaw(rsid);
}

// The flag is cleared before the base Release runs, so a release callback that stops the highlight
// again finds nothing pending and cannot run the release twice.
void GUIHighlightButton::FinishReleaseFlash() {
    if (!mReleaseFlash) return;
    mReleaseFlash = 0;
    GUIButtonGeneric::Release();
}

int GUIHighlightButton::SetHighlight(int on) {
    // A pending release runs before the state becomes idle. Starting the pulse does not end a
    // flash: it goes on from the first frame.
    if (!on) FinishReleaseFlash();
    mPulsing = on;
    if (on) {
        mPulseTimer = mChangeTime;
        mState = kHighlightedState;
        ShowFrame(mFrameFirstRSID);
        mPulseDirection = 1;
    } else {
        mState = kIdle;
        ShowFrame(mFrameFirstRSID);
        mPulseTimer = 0;
        mPulseDirection = 0;
        // Only the alpha of the four colours goes to 0; Update reads the other components back
        // when the pulse resumes.
        if (mModelPulseTextureRSID != 0)
            mModelPulseColor[3] = mModelPulseColor[7] = mModelPulseColor[11] = mModelPulseColor[15] = 0;
    }
    return 1;
}

int GUIHighlightButton::SetStaticHighlight(int on) {
    FinishReleaseFlash();
    mPulsing = 0;
    if (on) {
        mRSID = mLastPulseRSID;
        mState = kHighlightedState;
    } else {
        mRSID = mFrameFirstRSID;
        mState = kIdle;
    }
    if (mRSID != 0) mGraphicPoly.SetBitmapRaw(mRSID);
    mPulseTimer = 0;
    mPulseDirection = 0;
    return 1;
}

void GUIHighlightButton::DisableHighlight() {
    FinishReleaseFlash();
    mHighlightEnabled = 0;
    if (mLabel) mLabel->SetUseSelectedFont(0);
    mPulsing = 0;
    mState = kIdle;
    ShowFrame(mFrameFirstRSID);
    mPulseTimer = 0;
    mPulseDirection = 0;
}

void GUIHighlightButton::SetHighlighted(int on) {
    mHighlighted = on;
    if (on && !mHighlightEnabled) return;
    if (!on && mAlwaysHighlighted) return;
    if (on && !mActive) return;
    // Pulsing needs at least three frames: 100 to 102 pulses, while 100 to 101, or a last RSID of
    // 0, gives the still highlight.
    if (mFrameLastRSID - mFrameFirstRSID <= 1)
        SetStaticHighlight(on);
    else
        SetHighlight(on);
    if (mLabel) mLabel->SetHighlighted(on);
    for (GUIGraphic* g : mGraphics)
        if (g) g->SetHighlighted(on);
    for (GUIButtonGeneric* b : mAttachedButtons)
        if (b) b->SetHighlighted(on);
    if (on && mDescription[0] != '\0') {
        if (GUIControlBase* label =
                GUIManager::Instance()->FindControl(kGUITextLabel, "ButtonDescriptionLabel"))
            label->SetText(mDescription);
    }
}

int GUIHighlightButton::Update() {
    if (mSlider) mSlider->Update();
    if (!mPulsing) return 1;
    // Time overrun is dropped at the reset below, so a step takes mChangeTime or longer: at 60 ms
    // with passes of 25 ms the timer goes 35, 10, -15, which gives a step every third pass, or 75
    // ms.
    mPulseTimer -= GuiPlatform::FrameTimeMs();
    if (mPulseTimer > 0) return 1;
    mPulseTimer = mChangeTime; // at most one step per pass

    // The end of the release flash. A model button steps no frames: its flash ends at once.
    if (mReleaseFlash && (mRSID >= mFrameLastRSID || mModelPulseTextureRSID != 0)) {
        // With frames 100 to 104 and a release at 102, two steps reach 104 and the third expiry
        // arrives here. The state is set again after the base Release, whatever that or its
        // callbacks left.
        mReleaseFlash = 0;
        mRSID = mFrameFirstRSID;
        mState = kHighlightedState;
        GUIButtonGeneric::Release();
        mState = kHighlightedState;
        return 1;
    }

    if (mModelPulseTextureRSID != 0) {
        // Eight steps of 0.125 take the phase from 0 to 1. The polynomial 6t^5 - 15t^4 + 10t^3
        // flattens both ends: phase 0.5 gives 0.5 and alpha 63, phase 0.125 gives about 0.016 and
        // alpha 2.
        const float t = mModelPulsePhase + float(mPulseDirection) * 0.125f;
        mModelPulsePhase = t;
        const float smooth = t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
        const float a = 127.0f * smooth;
        // The limits come before the cast because converting a float outside the range of int is
        // undefined.
        const int alpha = a > 1.0e6f ? 1000000 : a < -1.0e6f ? -1000000 : int(a);
        SetModelPulseColor(mModelPulseColor[0], mModelPulseColor[5], mModelPulseColor[10], alpha);
        if (!mReleaseFlash && (t >= 1.0f || t <= 0.0f)) mPulseDirection = int8_t(-mPulseDirection);
        return 1;
    }

    if (mPulseDirection == 1)
        ++mRSID;
    else if (mPulseDirection != 0)
        --mRSID;

    if (!mReleaseFlash) {
        // With image 10, mLastRSID 14, mFirstPulseRSID 15 and mLastPulseRSID 20, the step from 14
        // to 15 leaves the opening range, and 15 to 20 becomes the range from then on. Setting
        // mFirstPulseRSID to 0 makes this happen once.
        if (mFirstPulseRSID > 0) {
            if (mRSID > mFrameLastRSID) {
                // The opening pass is over: from now on the pulse range.
                mFrameFirstRSID = mFirstPulseRSID;
                mFrameLastRSID = mLastPulseRSID;
                mFirstPulseRSID = 0;
            }
        } else {
            if (mLastPulseRSID > 0 && mRSID > mLastPulseRSID) mRSID = mLastPulseRSID;
            if (mFrameFirstRSID > 0 && mRSID < mFrameFirstRSID) mRSID = mFrameFirstRSID;
        }
    }
    if (mRSID != 0) mGraphicPoly.SetBitmapRaw(mRSID);
    // For a range of 100 to 104, frames 101 to 103 return here; 104 and 100 fall through and turn
    // the direction. During a release flash no end counts, as the run must go forward.
    if (mReleaseFlash || (mFrameFirstRSID < mRSID && mRSID < mLastPulseRSID)) return 1;

    // The end of a pass.
    if (mHideAfterPass) {
        mRSID = mFrameFirstRSID;
        mPulsing = 0;
        SetActiveAndVisible(0);
    } else {
        mPulseDirection = int8_t(-mPulseDirection);
    }
    return 1;
}

int GUIHighlightButton::Release() {
    if (mIgnorePulseOnRelease) return GUIButtonGeneric::Release();
    // A button that stands still releases at once unless its pulse range ends at another frame
    // than its current range; then the animation is started just for the flash.
    if (!mPulsing && mLastPulseRSID == mFrameLastRSID) return GUIButtonGeneric::Release();
    if (!mPulsing) {
        mPulsing = 1;
        mPulseTimer = mChangeTime;
    }
    // No callback runs here. Another Release during the flash only sets the same flag, so the base
    // Release still follows once.
    mReleaseFlash = 1;
    mPulseDirection = 1;
    mPressLatch = 1;
    return 1;
}

int GUIHighlightButton::Press() {
    if (!mActive) return 0;
    mHoldTime = 0;
    if (mPressRSID != 0) mGraphicPoly.SetBitmap(mPressRSID);
    // HandleInput looks for the controller's release only in the highlighted state, so the base
    // Press must not leave the button in another one.
    const int32_t state = mState;
    GUIButtonBase::Press();
    mState = state;
    return 1;
}

int GUIHighlightButton::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    bool hasPointers = false;
    for (int i = 0; i < 4; ++i)
        if (event->mPointerPos[i].x != 0.0f || event->mPointerPos[i].y != 0.0f ||
            event->mPointerState[i] != 0)
            hasPointers = true;
    // The slider sees pointer events before the active and visible tests, whatever the button's
    // state; events without a pointer reach it only while the button is highlighted. An answer of
    // 3 means the event was not used.
    if (hasPointers && mSlider) {
        const int r = mSlider->HandleInput(event);
        if (r != 3) return r;
    }
    if (!mActive || !mVisible) return 3;

    if (mState == kHighlightedState) {
        const uint32_t mask = ControllerMask();
        if (event->mButtonsPressed & mask) {
            Press();
            mControllerPressSeen = 1;
        } else if ((event->mButtonsReleased & mask) && mControllerPressSeen) {
            mControllerPressSeen = 0;
            Release();
        }
        for (GUIButtonGeneric* b : mAttachedButtons)
            if (b) b->HandleInput(event);
        if ((event->mButtonsHeld | event->mButtonsPressed | event->mButtonsReleased) != 0 && mSlider) {
            const int r = mSlider->HandleInput(event);
            if (r != 3) return r;
        }
    }

    // The pointer area: the rectangle widened to the label's sides (and its top and bottom when
    // the label's height counts).
    GUIRect area{mLeft, mRight, mTop, mBottom};
    if (mLabel) {
        if (mLabel->mLeft < area.left) area.left = mLabel->mLeft;
        if (mLabel->mRight > area.right) area.right = mLabel->mRight;
        if (mUseTextHeightForEventBounds) {
            if (mLabel->mTop < area.top) area.top = mLabel->mTop;
            if (mLabel->mBottom > area.bottom) area.bottom = mLabel->mBottom;
        }
    }
    bool pressedOver = false, liftedOver = false, over = false, anyPressed = false;
    // Each of the four pointers counts, and the edges themselves lie outside. liftedOver also
    // covers a pointer that merely hovers, which matters only in the pressed state below.
    for (int i = 0; i < 4; ++i) {
        const CVector2& p = event->mPointerPos[i];
        const bool pressed = event->mPointerState[i] != 0;
        const bool in = area.left < p.x && p.x < area.right && area.top < p.y && p.y < area.bottom;
        if (pressed) anyPressed = true;
        if (!in) continue;
        over = true;
        if (pressed)
            pressedOver = true;
        else
            liftedOver = true;
    }

    switch (mState) {
    case kIdle:
    case kHighlightedState:
        // Only the event of a pointer's press: a pointer pressed elsewhere (or on the screen
        // before) and held over the button does not act on it.
        if (pressedOver && (event->mButtonsPressed & kPointerPressBit)) {
            mPressLatch = 1;
            mHoldTime = 0;
            if (mPressRSID != 0) mGraphicPoly.SetBitmap(mPressRSID);
            // The base Press is called directly so that the state it sets stays, unlike in Press
            // above. By default the release follows in the same event; with mIgnoreReleaseOnPress
            // it waits for the lift, handled under kPressed.
            GUIButtonBase::Press();
            if (!mIgnoreReleaseOnPress) Release();
            return 2;
        }
        mPressLatch = 0;
        return 3;
    case kPressed:
        if (over) {
            mPressLatch = 1;
            if (liftedOver) {
                if (!mIgnoreMouse) Release();
                return 2;
            }
            return 3;
        }
        // No pointer is down or over the button: the press is dropped without a release. While one
        // is still down the state stays, so sliding back and lifting over the button releases it.
        if (!anyPressed) {
            mState = kIdle;
            if (mPressRSID != 0) mGraphicPoly.SetBitmap(mRSID);
        }
        mPressLatch = 0;
        return 3;
    default:
        mPressLatch = 0;
        return 3;
    }
}

int GUIHighlightButton::Render() {
    if (!mVisible) return 1;
    const int answer = GUIButtonGeneric::Render();
    GuiPlatform::DrawMatchTime();
    return answer;
}

GUIControlBase* GUIHighlightButton::FindControl(int type, const char* name) {
    if (GUIControlBase::FindControl(type, name)) return this;
    if (mSlider && mSlider->GUIControlBase::FindControl(type, name)) return mSlider;
    if (mLabel && mLabel->GUIControlBase::FindControl(type, name)) return mLabel;
    for (GUIGraphic* g : mGraphics)
        if (g && g->GUIControlBase::FindControl(type, name)) return g;
    for (GUITextLabel* l : mAttachedLabels)
        if (l && l->GUIControlBase::FindControl(type, name)) return l;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// GUIHighlightButtonSpecification
// ---------------------------------------------------------------------------------------------

GUIControlBase* GUIHighlightButtonSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const RSID lastPulse = GetInt("mLastPulseRSID");
    const RSID firstPulse = GetInt("mFirstPulseRSID");
    const RSID last = GetInt("mLastRSID");
    const int pulsing = GetBool("mPulsing");
    const int changeTime = GetInt("mChangeTime");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    const RSID pressRSID = GetInt("mPressRSID");
    const RSID pressSound = GetInt("mPressSoundRSID");
    const RSID releaseSound = GetInt("mReleaseSoundRSID");
    const float offsetX = GetFloat("mControllerGraphicOffsetX");
    const float offsetY = GetFloat("mControllerGraphicOffsetY");
    const int alwaysHighlighted = GetBool("mAlwaysHighlighted");
    const int ignoreReleaseOnPress = GetBool("mIgnoreReleaseOnPress");
    const int ignorePulseOnRelease = GetBool("mIgnorePulseOnRelease");
    const int ignoreMouse = GetBool("mIgnoreMouse");
    const int intData = GetInt("mIntData");
    const int align = mAlignXGiven ? GetInt("mAlignX") : 0;

    GUIHighlightButton* button =
        width != 0.0f && height != 0.0f
            ? new GUIHighlightButton(x, y, width, height, rsid, last, align, mTextBuffer, font, parent)
            : new GUIHighlightButton(x, y, rsid, last, align, mTextBuffer, font, parent);
    if (!button) return nullptr;

    button->mIntData = intData;
    // For the values tested against 0 here, 0 counts as not given and keeps what the constructor
    // set.
    if (firstPulse != 0) button->mFirstPulseRSID = firstPulse;
    if (pressRSID != 0) button->SetPressRSID(pressRSID);
    if (mPressCallback.IsSet()) button->SetPressCallback(mPressCallback);
    if (mReleaseCallback.IsSet()) button->SetReleaseCallback(mReleaseCallback);
    if (mPressedCallbackWithPtr.IsSet()) button->SetPressedCallbackWithPtr(mPressedCallbackWithPtr);
    if (mReleasedCallbackWithPtr.IsSet()) button->SetReleasedCallbackWithPtr(mReleasedCallbackWithPtr);
    if (pressSound != 0) button->mPressSoundRSID = pressSound;
    if (releaseSound != 0) button->mReleaseSoundRSID = releaseSound;
    if (mControllerButtons != 0) button->mControllerButtons = int16_t(mControllerButtons);
    if (offsetX != 0.0f || offsetY != 0.0f) {
        button->mControllerGraphicOffsetX = offsetX;
        button->mControllerGraphicOffsetY = offsetY;
    }
    if (lastPulse != 0) button->mLastPulseRSID = lastPulse;
    if (changeTime != 0) button->mChangeTime = changeTime;
    // Comes after the frames and mChangeTime are set, because SetHighlight starts the timer from
    // mChangeTime.
    if (pulsing) button->SetHighlight(1);
    button->mAlwaysHighlighted = alwaysHighlighted;
    if (ignoreReleaseOnPress) button->mIgnoreReleaseOnPress = 1;
    if (ignorePulseOnRelease) button->mIgnorePulseOnRelease = 1;
    if (ignoreMouse) button->mIgnoreMouse = 1;

    HandOverChildren(button, font, false);
    if (mDescription[0] != '\0') button->SetDescription(mDescription);
    ApplyBaseSettings(button);
    ApplyModelSettings(button);
    return button;
}
