#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"

class GUIStickyButton;

// The base of the on-screen pointer controls (type 31): the pad movement of the frame, the drawn
// image and the hot spot inside it.
class Pointer : public GUIControlBase {
public:
    explicit Pointer(GUIControlBase* parent);
    // Copies the control and the fields below but not the image.
    Pointer(const Pointer& other);

    virtual int SetPointerImage(RSID rsid, float width, float height, float hotSpotX, float hotSpotY,
                                int unused) = 0;
    virtual int GetMode() = 0;
    virtual int Reset() = 0;
    virtual int Refresh() = 0;
    virtual int SetEnabled(int value) = 0;
    virtual int DrawSelectProgress() = 0;
    virtual int Reserved52(int value) = 0;
    virtual float DistanceTo(int x, int y) = 0;
    virtual int StickTo(GUIStickyButton* button) = 0;
    virtual int ReleaseFrom(GUIStickyButton* button) = 0;
    virtual int Reserved56(int value) = 0;
    virtual int ResetSelectTimer() = 0;
    virtual int GetSelectTimer() = 0;
    virtual int IsHotspotInside(int x, int y, int width, int height) = 0;
    virtual int Reserved60(int value) = 0;

    uint32_t mPointerKind; // 1 for a sticky pointer
    float mMoveX, mMoveY;  // pad movement of this frame, pixels
    CScreenPoly mPointerImage;
    float mHotSpotX, mHotSpotY; // from the image's top-left corner
};

// The pointer that sticky buttons attract. It follows the mouse or touch position, or a pad stick;
// a sticky button near its hot spot makes it stick: the image glides onto the button, a ring of
// progress marks grows, and after the select time the button is pressed, the pointer shows its
// selected image for a second, releases the button and lets go. Its images are entries 0 (the
// pointer), 1 (a progress mark) and 2 (the selected pointer) of one resource package.
//
// Free -> stuck (StickTo) -> released early (ReleaseFrom: the image glides back) or selected
// after mSelectTime (the button pressed) -> the selected phase (mSelectedDuration) -> the button
// released, the pointer free again.
class StickyPointer : public Pointer {
public:
    enum : int { kDefaultSelectTime = 2000, kSelectedDuration = 1000 };

    StickyPointer(RSID rsid, float width, float height, float hotSpotX, float hotSpotY, int selectTime,
                  GUIControlBase* parent, float x, float y);
    StickyPointer(RSID rsid, float x, float y);
    // Every field but the images.
    StickyPointer(const StickyPointer& other);
    ~StickyPointer() override;

    // The hot spot in screen pixels.
    CVector2* GetPosition(CVector2* out) override;
    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    void SetRect(const GUIRect& rect) override;
    void SetSize(const CVector2& size) override;
    void SetHeight(float height) override;
    void SetWidth(float width) override;
    // 0 unless rsid names a loaded package of three images.
    int SetRSID(RSID rsid) override;
    // Moves the pointer to the mouse or by a stick and rewrites pointer 0 of the event to the hot
    // spot for the controls after it; always 3.
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;

    int SetPointerImage(RSID rsid, float width, float height, float hotSpotX, float hotSpotY,
                        int unused) override;
    int GetMode() override;
    int Reset() override;
    int Refresh() override;
    int SetEnabled(int value) override;
    int DrawSelectProgress() override;
    int Reserved52(int value) override;
    float DistanceTo(int x, int y) override;
    // 0 while stuck to a button.
    int StickTo(GUIStickyButton* button) override;
    // 0 for a button the pointer is not stuck to.
    int ReleaseFrom(GUIStickyButton* button) override;
    int Reserved56(int value) override;
    int ResetSelectTimer() override;
    int GetSelectTimer() override;
    int IsHotspotInside(int x, int y, int width, int height) override;
    int Reserved60(int value) override;

    // 0 when an image is missing.
    int Init(RSID rsid, float width, float height, float hotSpotX, float hotSpotY, int selectTime, float x,
             float y);
    // 1 upper left, 2 upper right, 3 lower left, 4 lower right, 5 centre, 0 anything else.
    int GetHotspotAlign();
    void SetHotspotAlign(int align);

    uint32_t mStuck;
    uint32_t mSelected;
    int32_t mSelectedTimer;
    int32_t mSelectedDuration;
    int32_t mHoverTimer;
    int32_t mReturnTimer;
    int32_t mSelectTime;
    GUIStickyButton* mStuckButton; // not owned
    float mStickX, mStickY;
    uint32_t mPointerRSID; // the package of the images
    CScreenPoly mProgressImage;
    int32_t mMode;

private:
    // The image's drawn top-left corner.
    void PlaceImage(float x, float y);
    // Both images take the size; the hot spot follows an aligned one.
    void ResizeImages(float width, float height, int align);
};

// The element StickyPointer: mPointerRSID, mWidth, mHeight, mX, mY, mSelectTime, mHotSpotX,
// mHotSpotY and mHotspotAlign.
class GUIStickyPointerSpecification : public GUIControlSpecification {
public:
    GUIStickyPointerSpecification() = default;
    explicit GUIStickyPointerSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIStickyPointerSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
