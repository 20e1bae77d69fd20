#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUICallback.h"
#include "gui/GUIControlBase.h"
#include "platform/ControllerButtonMask.h"

class GUIContainer;
class GUISlider;
class GUITextLabel;

// The root of every button: an optional text label and slider (both owned), the press state, the
// main image quad, the controller buttons that work the button with the quad of its controller
// graphic, a press and a release sound and six named callbacks. It implements the three events
// every button goes through (Press, Down, Release); the derived buttons read the input and call
// them, menus may call them directly or poll CheckPressed.
class GUIButtonBase : public GUIControlBase {
public:
    // Button states.
    enum : int32_t { kIdle = 0, kPressed = 1, kHighlightedState = 2, kHovered = 4 };
    // Button kinds (mHighlightKind).
    enum : int32_t { kGenericKind = 0, kHighlightKind = 2, kStickyKind = 3 };

    explicit GUIButtonBase(GUIControlBase* parent);
    // Own copies of the label and the slider; every callback but the double click.
    GUIButtonBase(const GUIButtonBase& other);
    // Takes everything but the slider, the press latch and the double-click callback. The label
    // is copied: each button keeps a label of its own.
    GUIButtonBase& operator=(const GUIButtonBase& other);
    ~GUIButtonBase() override;

    // The rectangle widened to hold the label's.
    GUIRect* GetRect(GUIRect* out) override;
    // Moves the rectangle and the image quad's anchor and top-left corner; children stay.
    void SetPosition(const CVector2& position) override;
    void SetScale(float scale) override;
    void ResetState() override;

    // 1, or the press sound's result.
    virtual int Press();
    virtual int Down();
    virtual int Release();
    virtual void SetTextAndFont(const char* text, int font) = 0;
    virtual void SetGraphicRegion(const CVector2& sourceTopLeft, const CVector2& sourceBottomRight,
                                  float width, float height);
    virtual void SetPressCallback(GUICallback callback);
    virtual void SetDownCallback(GUICallback callback);
    virtual void SetReleaseCallback(GUICallback callback);
    virtual void SetReleasedCallbackWithPtr(GUICallback callback);
    virtual void SetPressedCallbackWithPtr(GUICallback callback);
    virtual void SwapDownAndReleaseCallbacks();
    virtual int PressNow();
    virtual int ReleaseNow();
    virtual void Reserved59(int32_t value);
    virtual void Reserved60(int32_t value);

    // True while pressed or after a completed press; clears the latch.
    bool CheckPressed();
    CVector2* GetControllerGraphicPosition(CVector2* out);
    CVector2* GetLabelPosition(CVector2* out);

    GUITextLabel* mLabel;
    GUISlider* mSlider;
    int32_t mState;
    int32_t mHighlightKind;
    int32_t mHasGraphic;
    RSID mRSID;
    CScreenPoly mGraphicPoly;
    int32_t mShowControllerGraphic;
    int16_t mControllerButtons;
    CScreenPoly mControllerGraphicPoly;
    float mControllerGraphicOffsetX, mControllerGraphicOffsetY;
    RSID mPressSoundRSID, mReleaseSoundRSID;
    int32_t mPressLatch;
    GUICallback mPressCallback;
    GUICallback mDownCallback;
    GUICallback mReleaseCallback;
    GUICallback mReleasedCallbackWithPtr;
    GUICallback mPressedCallbackWithPtr;
    GUICallback mDoubleClickCallback;

protected:
    // The parent as a container when its type is that of a UI or container (18 or lower).
    GUIContainer* ParentContainer() const;
    // The controller mask widened with its sign: bit 15 also stands for bits 16 to 31.
    uint32_t ControllerMask() const { return uint32_t(int32_t(mControllerButtons)); }
    // The bit of the event's pressed buttons that a pointer's press sets.
    static constexpr uint32_t kPointerPressBit = BUTTON_RSTICK;
};
