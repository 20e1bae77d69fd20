/*
 * Fills a grid with one button per listed table, all made from a single template specification
 * whose ownership travels. The XML element's specification loads the template, hands it to the
 * creational, and Create deletes it once the buttons exist, so a creational can fill only one
 * container. Each button carries its table id in its value field, and the later per-frame pass
 * uses that id to look up the table's last check answer and set the fading.
 */
#include "menus/components/GUILoadTableButtons.h"

#include "engine/Log.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIButtonSpecification.h"
#include "gui/GUIContainer.h"
#include "gui/GUIGraphic.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/components/ComponentSupport.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace load_table_buttons {

bool IsLatestRelease(int tableId) {
    const int32_t* list = nullptr;
    const int count = GetLatestReleaseList(&list);
    for (int i = 0; list && i < count; ++i)
        if (list[i] == tableId) return true;
    return false;
}

// A corner badge on the button's top right corner.
GUIGraphic* MakeCornerBadge(GUIButtonGeneric* b, RSID rsid, float scale) {
    // The scale is set before the width is read for placing. With a button at left 100, 200 wide,
    // and a badge 106 wide, the badge starts at 194 and ends flush with the button's right edge at
    // 300.
    auto* badge = new GUIGraphic(rsid, 106.0f, 110.0f, nullptr, 0.0f, 0.0f);
    if (scale > 0.0f) badge->SetScale(scale);
    badge->SetPosition(CVector2{b->mLeft + b->GetWidth() - badge->GetWidth(), b->mTop});
    return badge;
}

} // namespace load_table_buttons

GUILoadTableButtons::~GUILoadTableButtons() {
    delete mTemplate;
}

// Takes over the graphic in both cases: it goes to the button or is deleted. After a 0 the
// caller's pointer is dangling, which is why Create remembers whether the logo was attached before
// it touches it again.
int GUILoadTableButtons::AttachGraphic(GUIButtonGeneric* button, GUIControlBase* graphic) {
    auto* g = dynamic_cast<GUIGraphic*>(graphic);
    if (g && button->AddGraphic(g)) return 1;
    delete graphic;
    return 0;
}

int GUILoadTableButtons::Create(GUIContainer* parent) {
    using namespace load_table_buttons;
    if (!mTemplate) {
        DebugLog("GUILoadTableButtons: no GUIButtonGeneric template, no table buttons are made");
        return 0;
    }
    if (!parent) return 0;
    for (int t = kFirstMachineId; t <= kLastMachineId; ++t) {
        if (!IsTableListed(t)) continue;
        GUIButtonGeneric* b = Component_AsButton(mTemplate->CreateControl(nullptr));
        if (!b) continue;
        b->mIntData = t;
        if (mScale > 0.0f) b->SetScale(mScale);

        // Measured after the button is scaled, so the border stays 3 pixels at any scale: a button
        // 206 wide gets a logo 200 wide, starting 3 in from the left.
        auto* logo = new GUIGraphic(kTableButtonLogoPlaceholder, b->GetWidth() - 6.0f, b->GetHeight() - 6.0f,
                                    nullptr, 0.0f, 0.0f);
        logo->SetPosition(CVector2{b->mLeft + 3.0f, b->mTop + 3.0f});
        const bool logoAttached = AttachGraphic(b, logo) != 0;
        if (TableHasProMode(t)) {
            auto* pro = new GUIGraphic(kProBadgeRsid, nullptr, b->mRight, b->mBottom);
            pro->SetScale(0.5f);
            pro->SetAlignX(1);
            pro->SetAlignY(1);
            AttachGraphic(b, pro);
        }
        // The picture id is the base plus the table's picture index, so a base of 1000 and an
        // index of 5 give 1005. A refused logo keeps no picture because it no longer exists.
        if (logoAttached) logo->SetRSID(RSID(uint32_t(mLogoBase) + uint32_t(GetTablePictureIndex(t))));
        // Answered at once: a table whose whole load is still to run shows faded until its check,
        // which the table select runs a load a frame (TableButtons_FollowChecks), offers it.
        b->mAlpha = TableCheck_Ask(t) == 1 ? 1.0f : kUnavailableTableAlpha;
        if (t == kSpecialBadgeTable) AttachGraphic(b, MakeCornerBadge(b, kSpecialTableBadgeRsid, mScale));
        if (IsLatestRelease(t)) AttachGraphic(b, MakeCornerBadge(b, kLatestReleaseBadgeRsid, mScale));
        parent->AddChild(b);
    }
    // The template is used up here; a second call stops at the first test and returns 0. With a
    // null parent it is kept, and the destructor frees it.
    delete mTemplate;
    mTemplate = nullptr;
    return 1;
}

GUILoadTableButtonsSpecification::~GUILoadTableButtonsSpecification() {
    delete mTemplate;
}

int GUILoadTableButtonsSpecification::ProcessChildElement(const XmlElement* element) {
    const char* name = GUISpec_ElementName(element);
    if (!name || std::strcmp(name, "GUIButtonGeneric") != 0) return 0;
    auto* spec = new GUIButtonSpecification(element);
    spec->Load();
    delete mTemplate;
    mTemplate = spec;
    return 1;
}

IGUICreational* GUILoadTableButtonsSpecification::CreateCreational() {
    auto* creational = new GUILoadTableButtons();
    creational->mLogoBase = RSID(Component_ReadInt(this, "mRSID", 0));
    creational->mScale = Component_ReadFloat(this, "mScale", -1.0f);
    // The pointer moves to the creational and is cleared here, otherwise both destructors would
    // delete the same template.
    creational->mTemplate = mTemplate;
    mTemplate = nullptr;
    return creational;
}

void TableButtons_FollowChecks(GUIContainer* screen) {
    if (!screen) return;
    for (GUIControlBase* child : screen->mChildren) {
        if (child && child->mType == kGUIComponentScreen) {
            TableButtons_FollowChecks(dynamic_cast<GUIContainer*>(child)); // a category's sub-screen
            continue;
        }
        GUIButtonGeneric* button = Component_AsButton(child);
        // A negative answer, which a child that is no button also gets, leaves the alpha as it
        // was.
        const int answer = button ? TableCheck_LastAnswer(button->mIntData) : -1;
        if (answer >= 0) button->mAlpha = answer ? 1.0f : kUnavailableTableAlpha;
    }
}
