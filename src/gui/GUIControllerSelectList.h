#pragma once

#include "gui/GUILeftRightScroll.h"

class GUIGraphic;

// A vertical list for pad control: its items are stacked from the list's top with a fixed gap,
// the down and up buttons move the selection (at their presses and repeats), a highlight graphic marks
// the selected item, the arrow buttons named "ListUpArrow" and "ListDownArrow" show their pressed
// image when the selection moves, and a selected item that sticks out of the list scrolls the
// whole column until it is inside, after which the column is re-stacked around it.
class GUIControllerSelectList : public GUILeftRightScroll {
public:
    GUIControllerSelectList();
    GUIControllerSelectList(const GUIControllerSelectList& other);
    ~GUIControllerSelectList() override;

    GUIControlBase* Clone() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    void SetSelection(GUIControlBase* control) override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;
    void LayoutItems() override;
    int OnSelectionChanged(int direction) override;

    int ScrollItems(float step);
    int PositionHighlight();
    void SetHighlightGraphic(RSID rsid);

    int32_t mScrollingDown;
    int32_t mScrollingUp;
    float mContentHeight;
    int32_t mVerticleButtonSeperation;
    float mTextHltOffsetX, mTextHltOffsetY;
    int32_t mTextHltOnTop;
    GUIGraphic* mHighlightGraphic; // owned; its parent is the list but it is not a child
    float mRestackSpacing;
};
