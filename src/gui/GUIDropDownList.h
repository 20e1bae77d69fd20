#pragma once

#include "gui/GUIContainer.h"
#include "gui/GUIControlSpecification.h"

class GUIButtonGeneric;
class GUIGraphic;
class GUISlider;
class GUITextLabel;

// A choice among up to 30 item texts. Closed, it shows a box with the selected item's text and a
// drop button at the box's right end; a press of the drop button opens a panel under the box that
// grows in 30 updates to five times the box height and shows the item labels inside it, with a
// vertical scroll bar when the items do not fit. A press on a shown item label selects it; a
// further press of the drop button closes the panel. The five pictures (box, drop button, panel,
// scroll bar, scroll bar marker) are the entries 0 to 4 of one resource package.
class GUIDropDownList : public GUIContainer {
public:
    static constexpr int kMaxItems = 30;
    enum : int32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };

    // The item count is kept within 0 to 30; items holds at least that many texts (a null text
    // gives an empty label).
    GUIDropDownList(float x, float y, int32_t boxGroup, float width, float height, int itemCount, int font,
                    float labelInset, const char* const* items, GUIControlBase* parent);
    // Copies of every part and item label.
    GUIDropDownList(const GUIDropDownList& other);
    ~GUIDropDownList() override;

    RSID GetRSID() override;
    int GetFont() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetWidth(float width) override;
    // 1 when the package of five pictures was taken.
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    void ClearSelection() override;
    void SetSelection(GUIControlBase* control) override;

    int Setup(float x, float y, int32_t boxGroup, float width, float height, int itemCount, int font,
              float labelInset, const char* const* items);
    // The drop button's press: opens or closes the panel.
    void Toggle();
    static void ToggleCallback(void* list);

    int32_t mBoxGroupRSID;
    GUIGraphic* mBoxGraphic;
    GUIGraphic* mListPanel;
    GUIButtonGeneric* mDropButton;
    GUISlider* mScrollBar;
    GUITextLabel* mItemLabels[kMaxItems];
    int32_t mNumItems;
    int32_t mSelectedItem;
    int32_t mOpenState;
    float mOpenHeight;
    float mShownHeight;

private:
    // The packaged picture of the group.
    RSID Picture(int entry) const;
};

// The element GUIDropDownList: mBoxGroupRSID, mWidth, mHeight, mX, mY, mFont, mLabelInset,
// mNumItems and an mItemList element (after mNumItems) whose children are the item texts.
class GUIDropDownListSpecification : public GUIControlSpecification {
public:
    explicit GUIDropDownListSpecification(const XmlElement* element);
    ~GUIDropDownListSpecification() override;

    const char* GetClassName() const override { return "GUIDropDownListSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    char* mItems[GUIDropDownList::kMaxItems]; // owned, on the OBJECT heap
};
