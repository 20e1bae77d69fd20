#pragma once

#include "gui/GUIGraphic.h"
#include "gui/GUIGraphicSpecification.h"
#include "gui/GUITextLabel.h"

// A graphic with a text inside it: a bitmap such as a speech bubble or a panel, and an embedded
// text label placed in a text area of the bitmap. The label is a member, not a child: the bubble
// passes input, drawing and the text operations on to it, and its rectangle is the text area.
class GUIBubble : public GUIGraphic {
public:
    // The label centred on (textX + textWidth / 2, textY), drawing its text centred.
    GUIBubble(RSID rsid, float width, float height, const char* text, int font, float textX, float textY,
              float textWidth, float textHeight, GUIControlBase* parent, float x, float y);
    // The form of the GUI editor: the graphic over (x0, y0)-(x1, y1) and the label filling
    // (textX0, textY0)-(textX1, textY1) exactly.
    GUIBubble(RSID rsid, const char* text, float x0, float x1, float y0, float y1, float textX0, float textX1,
              float textY0, float textY1);
    GUIBubble(const GUIBubble& other);
    ~GUIBubble() override;

    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetFont(int font) override;
    void SetText(const char* text) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int WriteXML(FILE* file, int indent) override;

    virtual int GetTextArea(float* x, float* y, float* width, float* height);
    // The label's rectangle becomes (a, c)-(b, d): b and d are the right and bottom edges.
    virtual void SetTextRect(float a, float b, float c, float d);
    virtual void SetTextArea(float x, float y, float width, float height);

    GUITextLabel mLabel;

protected:
    // The text line of a dump: its localised source, or the label's text.
    void WriteTextLine(FILE* file, const char* prefix);
};

// The element GUIBubble: mRSID, mX, mY, mWidth, mHeight, mTextX, mTextY (the text area's vertical
// centre), mTextWidth, mTextHeight, mFont and mText.
class GUIBubbleSpecification : public GUIGraphicSpecification {
public:
    explicit GUIBubbleSpecification(const XmlElement* element) : GUIGraphicSpecification(element) {}

    const char* GetClassName() const override { return "GUIBubbleSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};

// The reference-layout value of a screen x (or y) and of a width (or height), as the base dump
// converts mX, mY, mWidth and mHeight.
float GUIDump_RefX(float x);
float GUIDump_RefY(float y);
float GUIDump_RefWidth(float w);
float GUIDump_RefHeight(float h);
