#pragma once

#include "gui/GUILeftRightScroll.h"

// A left-right scroll list that shows three items at once, in slots at one quarter, one half and
// three quarters of its width. The selection moves inside the window without motion; a move to
// an item outside it slides the whole window one item: the new item enters centred on the list's
// edge, the shown items move with it, and the item that leaves the window is hidden. Its Clone is
// the plain list's.
class GUILeftRightScrollTriple : public GUILeftRightScroll {
public:
    GUILeftRightScrollTriple();
    GUILeftRightScrollTriple(const GUILeftRightScrollTriple& other);
    ~GUILeftRightScrollTriple() override;

    // Non-zero selects the centre item and activates the list; zero clears both.
    void SetHighlighted(int on) override;
    int HandleInput(SGUIEvent* event) override;
    int Update() override;
    void SelectNext() override;
    void SelectPrevious() override;
    // 0 with fewer than four items.
    int OnSelectionChanged(int direction) override;

    virtual int SetupTriple(float x, float y, float width, float height, ItemList items, RSID backgroundRSID);
    int PlaceVisibleItems(GUIControlBase* left, GUIControlBase* right, GUIControlBase* center);

    GUIControlBase* mLeftItem;
    GUIControlBase* mCenterItem;
    GUIControlBase* mRightItem;
    GUIControlBase* mIncomingItem;
    GUIControlBase* mOutgoingItem;

private:
    // The slot pointers of a copy: the copies of the source's slot items.
    GUIControlBase* MapItem(const GUILeftRightScrollTriple& other, GUIControlBase* item);
};
