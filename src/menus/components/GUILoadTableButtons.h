#pragma once

#include "engine/ResourceArchive.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

class GUIButtonGeneric;
class GUIButtonSpecification;

// The picture bases and badges of the table buttons.
constexpr RSID kTableButtonLogoPlaceholder = 8436;
constexpr RSID kProBadgeRsid = 0x20EF0001;
constexpr RSID kSpecialTableBadgeRsid = 0x20EE000C; // table 80's corner badge
constexpr RSID kLatestReleaseBadgeRsid = 0x20EE0005;
constexpr int kSpecialBadgeTable = 80;
// A listed table that cannot be played is drawn faded to this alpha. The whole tile fades, the
// focus frame drawn on it too: fainter, the focus on such a tile no longer shows plainly.
constexpr float kUnavailableTableAlpha = 0.6f;

// The creational element "GUILoadTableButtons": while its screen is built, one copy of the
// template button (its "GUIButtonGeneric" child) for every table the grid lists, in table id
// order, each with the table id in its value field, the table's logo ("mRSID" + the table's
// picture index) inset by 3 pixels, and the Pro and corner badges. "mScale" scales every button
// (missing: the bitmap size stays). A listed table that cannot be played shows faded.
class GUILoadTableButtons : public IGUICreational {
public:
    ~GUILoadTableButtons() override;
    int Create(GUIContainer* parent) override;

    // Attaches a graphic to the button; a fifth is refused (with the debug text) and deleted.
    static int AttachGraphic(GUIButtonGeneric* button, GUIControlBase* graphic);

    float mScale = -1.0f;
    RSID mLogoBase = 0;
    GUIButtonSpecification* mTemplate = nullptr; // owned
};

// Gives every table button of the screen (and of its category sub-screens) the look of the table
// check's last answer for its table: faded when the table is not offered. The table select calls
// it every frame, so a tile fades as soon as a check (its facts, Play) finds its package gone bad.
void TableButtons_FollowChecks(GUIContainer* screen);

class GUILoadTableButtonsSpecification : public GUICreationalSpecification {
public:
    using GUICreationalSpecification::GUICreationalSpecification;
    ~GUILoadTableButtonsSpecification() override;
    const char* GetClassName() const override { return "GUILoadTableButtonsSpecification"; }
    // Only a "GUIButtonGeneric" child is taken (a later one replaces the template).
    int ProcessChildElement(const XmlElement* element) override;
    IGUICreational* CreateCreational() override;

    GUIButtonSpecification* mTemplate = nullptr; // owned until the creational takes it
};
