#pragma once

#include "gui/GUICallback.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"

class GUITextLabel;

// A horizontal or vertical value slider: a bar bitmap stretched over the control and a square
// marker on it at the position of the value, a percentage from 0 to 100. A focused slider follows
// the pointer (the value snaps to multiples of the change rate); two controller buttons step it.
// Every change can call one named callback and show the value as "N%" in an optional label.
class GUISlider : public GUIControlBase {
public:
    GUISlider(RSID barRSID, RSID markerRSID, float start, float end, int horizontal, float crossPosition,
              GUIControlBase* parent);
    // No label, no callback, no fit; the copy never unloads the bitmaps.
    GUISlider(const GUISlider& other);
    GUISlider& operator=(const GUISlider&) = delete;
    ~GUISlider() override;

    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetWidth(float width) override;
    // An image resource becomes the bar (1); anything else is refused (0).
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    void SetSelectedFont(int font) override;
    void SetText(const char* text) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;

    virtual void SetChangeCallback(const GUICallback& callback);
    virtual void SetFitMarker(int on);
    virtual int Focus();

    void InitSlider(RSID barRSID, RSID markerRSID, float start, float end, float value, int horizontal,
                    float crossPosition);
    void SetBar(RSID rsid);
    void SetMarker(RSID rsid);
    // The value is kept within 0 to 100; notify calls the change callback.
    void SetValue(float value, int notify);
    void Increase();
    void Decrease();
    // The value under the stored pointer position, snapped to the change rate.
    void SetValueFromPointer();
    void SetLength(float length);
    void SetHorizontal(int on);
    // Takes the value label (owned from then on) and shows the value in it.
    void SetLabel(GUITextLabel* label);

    GUITextLabel* mLabel;
    GUICallback mChangeCallback;
    float mPointerX, mPointerY;
    RSID mBarRSID;
    RSID mMarkerRSID;
    float mStart;
    float mEnd;
    float mMarkerPos;
    BitmapQuad mMarkerQuad;
    BitmapQuad mBarQuad;
    float mValue;
    float mChangeRate;
    int32_t mHorizontal;
    int32_t mMarkerLoaded;
    int32_t mBarLoaded;
    int32_t mFitMarker;

private:
    void ShowValue();
    void Layout();
};

// The element GUISlider: mBarRSID, mMarkerRSID, mX, mY, mWidth, mHeight, mStart, mEnd, mScreenPos,
// mHorizontal, mFitMarker, mChangeRate, mChangeCallback and a nested GUITextLabel (the value label).
class GUISliderSpecification : public GUIControlSpecification {
public:
    explicit GUISliderSpecification(const XmlElement* element);
    ~GUISliderSpecification() override;

    const char* GetClassName() const override { return "GUISliderSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    GUICallback mChangeCallback;
    GUITextLabel* mLabel;
    int32_t mLabelHandedOver;
};
