/*
 * Builds a button and its row of stars from two template controls and keeps the star pictures in
 * step with the goals done. CreateComponent copies the templates, Init places the copies and
 * passes them to the screen, and Update compares the table and goal count with the pair ShowStars
 * last stored, so pictures change only when one of them differs.
 */
#include "menus/components/GUITableGoalsButtonComponent.h"

#include "engine/CResourceManager.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "menus/MenuSave.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUITableInfoComponents.h"
#include "table/TableGlobals.h"

namespace goals_button {

constexpr RSID kStarPictures[] = {kGoalStarEmpty, kGoalStarReached, kGoalStarSecondLevel};

} // namespace goals_button

// Before the handover the copies are deleted here; afterwards the screen holds them, and deleting
// them here too would free them twice.
GUITableGoalsButtonComponent::~GUITableGoalsButtonComponent() {
    if (!mHandedOver) {
        delete mButton;
        for (GUIGraphic* star : mStars) delete star;
    }
    CResourceManager* rm = CResourceManager::Instance();
    for (RSID rsid : goals_button::kStarPictures) rm->UnloadResource(rsid);
}

// With 7 goals done, stars 0 and 1 (differences 7 and 6) are second level and stars 2 to 4 are
// reached. With 3 done, stars 0 to 2 are reached and star 3, at difference 0, is empty.
RSID GUITableGoalsButtonComponent::StarPicture(int star, int goalsDone) {
    const int d = goalsDone - star;
    if (d > 5) return kGoalStarSecondLevel;
    if (d >= 1) return kGoalStarReached;
    return kGoalStarEmpty;
}

void GUITableGoalsButtonComponent::ShowStars() {
    mShownTable = table_info::TableToShow();
    mShownGoals = Save_CountGoals(mShownTable);
    for (int i = 0; i < kStars; ++i)
        if (mStars[i]) mStars[i]->SetRSID(StarPicture(i, mShownGoals));
}

int GUITableGoalsButtonComponent::Init(GUIComponentScreen* screen) {
    for (RSID rsid : goals_button::kStarPictures) Component_ReloadResource(rsid);
    if (!mButton) return 1;
    mButton->LoadResources();
    float x = mButton->mLeft + float(mStarSpacing);
    const float y = mButton->mBottom;
    for (int i = 0; i < kStars; ++i) {
        GUIGraphic* star = mStars[i];
        if (!star) continue;
        star->SetPosition(CVector2{x, y});
        star->SetAlignX(-1);
        star->SetAlignY(1);
        x += star->GetWidth() + float(mStarSpacing);
    }
    ShowStars();
    // A repeated Init may place the stars again but must not add them to the screen twice.
    if (!screen || mHandedOver) return 1;
    mHandedOver = 1;
    screen->AddChild(mButton);
    for (GUIGraphic* star : mStars) screen->AddChild(star);
    return 1;
}

int GUITableGoalsButtonComponent::Update(GUIComponentScreen*) {
    const int32_t table = table_info::TableToShow();
    // The goals are counted again in each update, because the count can change while the table
    // stays the same.
    if (table != mShownTable || Save_CountGoals(table) != mShownGoals) ShowStars();
    return 1;
}

void GUITableGoalsButtonComponent::SetActive(int active) {
    if (mButton) mButton->SetActive(active);
}

IGUIComponent* GUITableGoalsButtonComponentSpecification::CreateComponent() {
    GUIButtonGeneric* button = Component_AsButton(FindControl("GoalsButton"));
    GUIControlBase* star = FindControl("StarGraphic");
    auto* starGraphic = star && star->mType == kGUIGraphic ? dynamic_cast<GUIGraphic*>(star) : nullptr;
    if (!button || !starGraphic) return nullptr;
    auto* c = new GUITableGoalsButtonComponent();
    Component_ReadName(this, c);
    c->mStarSpacing = Component_ReadInt(this, "mStarSpacing", 0);
    c->mButton = new GUIButtonGeneric(*button);
    for (GUIGraphic*& s : c->mStars) s = new GUIGraphic(*starGraphic);
    return c;
}
