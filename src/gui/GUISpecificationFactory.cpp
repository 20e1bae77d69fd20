// The specification factory: maps the element names of UI files to specification classes,
// builds each child control through its specification and collects it in the parent
// specification. Control elements carry a platform filter by which one UI file serves several
// platforms.

#include "engine/Str.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIButtonSpecification.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIGraphicSpecification.h"
#include "gui/GUIHighlightButton.h"
#include "gui/GUISlider.h"
#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserGraphicSpecification.h"
#include "gui/GUIBubble.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIDropDownList.h"
#include "gui/GUIFrame.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIHorizontalTicker.h"
#include "gui/GUIOverlay.h"
#include "gui/GUIRadioButtonList.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollListSpec.h"
#include "gui/GUISplashScreen.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUIStickyInterface.h"
#include "gui/StickyPointer.h"

#include <cstring>

namespace {

template <class Spec> GUIControlSpecification* Make(const XmlElement* element) {
    return new Spec(element);
}

struct FactoryEntry {
    const char* name;
    GUISpecCreator create; // null while the class is not available
};

// Leaf controls, tested in this order.
FactoryEntry gLeafEntries[] = {
    {"StickyPointer", Make<GUIStickyPointerSpecification>},
    {"GUIGraphic", Make<GUIGraphicSpecification>},
    {"GUIUserControlledGraphic", Make<GUIUserGraphicSpecification>},
    {"GUITextLabel", Make<GUITextLabelSpecification>},
    {"GUITextField", Make<GUITextFieldSpecification>},
    {"GUIBubble", Make<GUIBubbleSpecification>},
    {"GUIHorizontalTicker", Make<GUITickerSpecification>},
    {"GUICheckBox", Make<GUICheckBoxSpecification>},
    {"GUISlider", Make<GUISliderSpecification>},
    {"GUIButtonGeneric", Make<GUIButtonSpecification>},
    {"GUIStickyButton", Make<GUIStickyButtonSpecification>},
    {"GUIDropDownList", Make<GUIDropDownListSpecification>},
    {"GUIRadioButtonList", Make<GUIRadioButtonListSpecification>},
    {"GUIHighlightButton", Make<GUIHighlightButtonSpecification>},
};

// Containers and user interfaces, tested in this order.
FactoryEntry gContainerEntries[] = {
    {"GUIFrame", Make<GUIFrameSpecification>},
    {"GUILeftRightScroll", Make<GUIScrollListSpec>},
    {"GUISelectableList", Make<GUIScrollListSpec>},
    {"GUIControllerSelectList", Make<GUIScrollListSpec>},
    {"GUILeftRightScrollTriple", Make<GUIScrollListSpec>},
    {"GUIOverlay", Make<GUIOverlaySpecification>},
    {"GUIStickyInterface", Make<GUIStickyInterfaceSpec>},
    {"GUIHeadsUpDisplay", Make<GUIHUDSpecification>},
    {"GUIScreen", Make<GUIScreenSpecification>},
    {"GUISplashScreen", Make<GUISplashScrnSpecification>},
    {"GUIControllerInterface", Make<GUIControllerUISpec>},
    {"GUIPinbalConsoleMainMenu", nullptr},
    {"GUIComponentScreen", nullptr},
};

// Scroll-list items, tested in this order (their creators are the leaf entries').
const char* const kListItemNames[] = {
    "StickyPointer",      "GUIUserControlledGraphic",
    "GUIGraphic",         "GUITextLabel",
    "GUITextField",       "GUIBubble",
    "GUICheckBox",        "GUISlider",
    "GUIButtonGeneric",   "GUIStickyButton",
    "GUIHighlightButton",
};

template <size_t N> FactoryEntry* FindEntry(FactoryEntry (&table)[N], const char* name) {
    if (!name) return nullptr;
    for (FactoryEntry& e : table)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// Builds one control through a new specification of the entry's class. The control (null too)
// goes to out; the specification is deleted. False when no specification could be made.
bool BuildThroughSpecification(GUISpecCreator create, const XmlElement* element, bool handOver,
                               GUIControlSpecification::ControlList* out) {
    GUIControlSpecification* spec = create(element);
    if (!spec) return false;
    spec->Load();
    GUIControlBase* control = spec->CreateControl(nullptr);
    out->push_back(control);
    if (handOver) spec->mControlsHandedOver = 1;
    delete spec;
    return true;
}

} // namespace

bool GUISpec_PassesPlatformFilter(const XmlElement* element) {
    if (!element) return false;
    int count = element->mAttributeCount;
    if (count < 0) count = 0;
    if (count > MAX_NUM_ATTRIBUTES) count = MAX_NUM_ATTRIBUTES;
    bool limited = false, forThisPlatform = false;
    for (int i = 0; i < count; ++i) {
        const XmlAttribute& a = element->mAttributes[i];
        if (!StrEqualNoCase(a.mValue, "TRUE")) continue;
        if (std::strcmp(a.mName, "V-PC") == 0) return false;
        if (a.mName[0] == 'V' && a.mName[1] == '+') {
            limited = true;
            if (std::strcmp(a.mName + 2, "PC") == 0) forThisPlatform = true;
        }
    }
    return !limited || forThisPlatform;
}

int GUISpecFactory_InstallCreator(const char* elementName, GUISpecCreator creator) {
    FactoryEntry* e = FindEntry(gLeafEntries, elementName);
    if (!e) e = FindEntry(gContainerEntries, elementName);
    if (!e) return 0;
    e->create = creator;
    return 1;
}

int GUIControlSpecification::CreateControlByName(const XmlElement* child) {
    if (!GUISpec_PassesPlatformFilter(child)) return 1;
    const FactoryEntry* e = FindEntry(gLeafEntries, GUISpec_ElementName(child));
    if (!e || !e->create) return 0;
    BuildThroughSpecification(e->create, child, false, &mCreatedControls);
    return 1;
}

int GUIControlSpecification::CreateContainerByName(const XmlElement* child) {
    const FactoryEntry* e = FindEntry(gContainerEntries, GUISpec_ElementName(child));
    if (!e || !e->create) return 0;
    BuildThroughSpecification(e->create, child, true, &mCreatedControls);
    return 1;
}

void GUIControlSpecification::CreateListItemByName(const XmlElement* child, ControlList* items) {
    if (!items || !GUISpec_PassesPlatformFilter(child)) return;
    const char* name = GUISpec_ElementName(child);
    if (!name) return;
    for (const char* itemName : kListItemNames) {
        if (std::strcmp(itemName, name) != 0) continue;
        const FactoryEntry* e = FindEntry(gLeafEntries, name);
        if (e && e->create) BuildThroughSpecification(e->create, child, false, items);
        return;
    }
}
