#pragma once

#include "gui/GUICallback.h"
#include "gui/GUIControlSpecification.h"

// The specification of the scroll lists: one element that describes a list, its items (the
// children of its mList element), its other child controls and its scroll callback found by
// name. The element's name picks the list class: GUILeftRightScroll, GUISelectableList,
// GUILeftRightScrollTriple, GUIControllerSelectList or GUILeftRightSwipe.
class GUIScrollListSpec : public GUIControlSpecification {
public:
    GUIScrollListSpec(const char* fileName, RSID rsid);
    explicit GUIScrollListSpec(const XmlElement* element);
    ~GUIScrollListSpec() override;

    const char* GetClassName() const override { return "GUIScrollListSpec"; }
    // False unless the element is a list element with children.
    bool LoadValueFromElement(const XmlElement* element) override;
    // The list, or null for an element that names no list class.
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    ControlList mListItems;
    GUICallback mScrollCallback;
};

// True for the five element names of the scroll lists.
bool GUIScrollListSpec_IsListName(const char* name);
