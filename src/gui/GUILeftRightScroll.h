#pragma once

#include "gui/GUICallback.h"
#include "gui/GUIUserInterface.h"

// A UI holding an ordered row of item controls of which one is selected and shown. The left and
// right buttons, or a horizontal swipe, move the selection to the previous or next item; the new
// item slides in from just outside the list's edge while the one it replaces slides out. Every
// change of the selected index is reported through the scroll callback (index); reaching the end
// of the row without wrap through the end-of-list callback (0 at the end, 1 at the start).
//
// The items are also children of the list (the children own them); other children added later
// are shown and handled but take no part in the selection walk. It is the base of the selectable,
// triple, swipe and controller select lists, which replace its movement.
class GUILeftRightScroll : public GUIUserInterface {
public:
    using ItemList = std::vector<GUIControlBase*, StlHeapAllocator<GUIControlBase*>>;

    GUILeftRightScroll();
    GUILeftRightScroll(float x, float y);
    GUILeftRightScroll(float x, float y, float width, float height, RSID backgroundRSID);
    // Copies of the children; the items are the copies of the source's items. The copy never
    // unloads the background.
    GUILeftRightScroll(const GUILeftRightScroll& other);
    ~GUILeftRightScroll() override;

    GUIControlBase* Clone() override;
    // The list takes input only while highlighted: SetActive with the value.
    void SetHighlighted(int on) override;
    int SetRSID(RSID rsid) override;
    // 0 when the background cannot be loaded.
    int LoadResources() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int Activate() override;
    int DrawBackground() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    virtual int SetupList(float x, float y, float width, float height, ItemList items, int freeform,
                          int ignoreHighlight, RSID backgroundRSID);
    virtual bool IsMoving();
    virtual void LayoutItems();
    virtual void SelectNext();
    virtual void SelectPrevious();
    // 1 after a move to the next item, 0 after a move to the previous one.
    virtual int OnSelectionChanged(int direction);

    // 1 (and the scroll callback called) when the index changed.
    int SetSelectedIndex(int index);
    // Takes the control out of the items and deletes it as a child; 1 when it was a child.
    int RemoveItem(GUIControlBase* control);
    // The index of a control among the items, -1 when it is none.
    int IndexOfItem(const GUIControlBase* control) const;

    GUICallback mScrollCallback;
    float mMoveRate;
    float mScrollSpeed;
    int32_t mCenterListX;
    int32_t mCenterListY;
    int32_t mWrapControls;
    int32_t mMovingLeft;
    int32_t mMovingRight;
    int32_t mBackgroundLoaded;
    ItemList mItems;
    int32_t mSelectedIndex;
    GUICallback mEndOfListCallback;
    int32_t mFreeform;
    int32_t mIgnoreHighlight;

protected:
    // The common part of the constructors: no parent, type 4, the defaults, no background.
    void InitList();
    // The source's items as the copy's children at the same places.
    void CopyItemsFrom(const GUILeftRightScroll& other);
    // Selects an item and reports its index when it changed.
    void SelectItem(GUIControlBase* item, int index);
    // The trace line of a selection walk: the selected child's text.
    void TraceSelection();
};
