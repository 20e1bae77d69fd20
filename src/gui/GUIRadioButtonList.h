#pragma once

#include "gui/GUIContainer.h"
#include "gui/GUIControlSpecification.h"

class GUITextLabel;

// A title and a column of check boxes, one per item text, of which at most one is checked: the
// check box that takes an input becomes the selection and every other one is unchecked. A column
// that would run past the bottom of the screen continues in a further column to the right.
class GUIRadioButtonList : public GUIContainer {
public:
    static constexpr int kMaxItems = 30;

    // The item texts end at the first null entry (at most 30 are taken).
    GUIRadioButtonList(float x, float y, const char* text, const char* const* items, int font, RSID boxRSID,
                       RSID checkRSID, GUIControlBase* parent);
    GUIRadioButtonList(const GUIRadioButtonList& other);
    ~GUIRadioButtonList() override;

    RSID GetRSID() override;
    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetWidth(float width) override;
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    void SetText(const char* text) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int WriteXML(FILE* file, int indent) override;
    void ClearSelection() override;
    void SetSelection(GUIControlBase* control) override;

    int Setup(float x, float y, const char* text, const char* const* items, int font, RSID boxRSID,
              RSID checkRSID);
    void SetCheckRSID(RSID rsid);

    GUITextLabel* mTitleLabel; // owned

private:
    // Rows 1.25 check-box heights apart, columns breaking at the list's bottom.
    void Relayout();
};

// The element GUIRadioButtonList: mBoxRSID, mCheckRSID, mWidth, mHeight, mX, mY, mFont, the title
// (mText or mLabel) and an mItemList element whose children are the item texts.
class GUIRadioButtonListSpecification : public GUIControlSpecification {
public:
    explicit GUIRadioButtonListSpecification(const XmlElement* element);
    ~GUIRadioButtonListSpecification() override;

    const char* GetClassName() const override { return "GUIRadioButtonListSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    char* mItems[GUIRadioButtonList::kMaxItems + 1]; // owned, on the OBJECT heap; a null ends them
};

// Shared by the list specifications: the text of an item element (a localised reference when
// the element has attributes), copied onto the OBJECT heap; null when it cannot be allocated.
char* GUIList_ReadItemText(const XmlElement* element);
// True when the element's text, after leading line feeds, blanks, returns and tabs, is empty.
bool GUIList_ElementTextEmpty(const XmlElement* element);
