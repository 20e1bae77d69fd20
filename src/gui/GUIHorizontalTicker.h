#pragma once

#include "gui/GUIBubble.h"

// A bubble whose text scrolls sideways through a fixed text area like a news ticker: the text
// enters at the area's right edge, runs to the left at mMoveRate x FrameTimeFactor pixels per
// update (to the right when negative), and starts again once it has left the area completely.
// What lies outside the area is clipped away. The label is only the moving text, sized to it.
class GUIHorizontalTicker : public GUIBubble {
public:
    GUIHorizontalTicker(RSID rsid, float width, float height, const char* text, int font, float textX,
                        float textY, float textWidth, float textHeight, GUIControlBase* parent, float x,
                        float y);
    // The form of the GUI editor, with the text "ticker text".
    GUIHorizontalTicker(RSID rsid, float x0, float x1, float y0, float y1, float textX0, float textX1,
                        float textY0, float textY1);
    GUIHorizontalTicker(const GUIHorizontalTicker& other);

    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetText(const char* text) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int GetTextArea(float* x, float* y, float* width, float* height) override;
    void SetTextArea(float x, float y, float width, float height) override;

    float mMoveRate;
    float mTextLeft, mTextRight;
    float mTextTop, mTextBottom;

private:
    // The text starts again just right of the area, centred vertically in it.
    void RestartText(bool measure);
};

// The element GUIHorizontalTicker: the bubble's keys (mTextY is the area's top edge) and
// mMoveRate.
class GUITickerSpecification : public GUIBubbleSpecification {
public:
    explicit GUITickerSpecification(const XmlElement* element) : GUIBubbleSpecification(element) {}

    const char* GetClassName() const override { return "GUITickerSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
