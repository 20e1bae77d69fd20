/*
 * Keeps a star button in step with the saved rating of the table currently shown. Refresh sets the
 * picture and position on Init and Activate, while Update compares table and rating with the pair
 * last drawn and changes the picture only when one differs. The press callback therefore touches
 * only the save, and the next Update redraws the star.
 */
#include "menus/components/GUIMyRatingButtonComponent.h"

#include "engine/CResourceManager.h"
#include "gui/GUIButtonGeneric.h"
#include "menus/MenuSave.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUITableInfoComponents.h"
#include "table/TableGlobals.h"

GUIMyRatingButtonComponent::~GUIMyRatingButtonComponent() {
    // A star that was added to a screen is left to that screen; only one without a parent is still
    // this component's to delete.
    if (mStar && !mStar->mParent) delete mStar;
    CResourceManager* rm = CResourceManager::Instance();
    rm->UnloadResource(kRatingStarEmpty);
    rm->UnloadResource(kRatingStarFull);
}

void GUIMyRatingButtonComponent::Refresh(GUIComponentScreen* screen) {
    const int32_t table = table_info::TableToShow();
    mShownTable = uint32_t(table);
    mShownRating = uint32_t(Save_GetRating(table));
    if (!mStar) return;
    if (screen) mStar->MoveTo(CVector2{screen->mLeft + float(mStarSpacing), mStar->mTop});
    mStar->SetRSID(mShownRating != 0 ? kRatingStarFull : kRatingStarEmpty);
    // The value a press stores as the rating; ToggleRating reads it from the button.
    mStar->mIntData = 1;
}

int GUIMyRatingButtonComponent::Init(GUIComponentScreen* screen) {
    for (RSID rsid : {kRatingStarEmpty, kRatingStarFull, kRatingStarExtra}) Component_ReloadResource(rsid);
    Refresh(screen);
    if (!mStar) return 1;
    mStar->SetPressedCallbackWithPtr(GUICallback(this, ToggleRating));
    mStar->LoadResources();
    // The keys' focus on the star shows as a ring drawn over it, full or empty: the star has no
    // look of its own for the focus, and the highlight beside the grid lends it none.
    mStar->SetHoverRSID(kRatingStarFocus, 1);
    // A repeated Init must not add the same star to the screen twice, hence the parent test.
    if (screen && !mStar->mParent) screen->AddChild(mStar);
    return 1;
}

int GUIMyRatingButtonComponent::Update(GUIComponentScreen*) {
    if (!mStar) return 1;
    if (mStar->IsHovered()) mStar->HoverOn();
    const int32_t shown = table_info::TableToShow();
    const auto table = uint32_t(shown);
    const auto rating = uint32_t(Save_GetRating(shown));
    if (table == mShownTable && rating == mShownRating) return 1;
    mShownTable = table;
    mShownRating = rating;
    mStar->SetRSID(rating != 0 ? kRatingStarFull : kRatingStarEmpty);
    return 1;
}

void GUIMyRatingButtonComponent::ToggleRating(void*, GUIControlBase* button) {
    const int id = table_info::TableToShow(); // the table whose rating the star shows
    const int value = button ? button->mIntData : 1;
    // Pressing again with the same value clears the rating: with a star value of 1, a rating of 0
    // becomes 1 and the next press makes it 0. Ids outside 0 to 127 change no rating.
    if (id >= 0 && id < 128) Save_SetRating(id, Save_GetRating(id) == value ? 0 : value);
    Save_WriteProgress();
}

IGUIComponent* GUIMyRatingButtonComponentSpecification::CreateComponent() {
    GUIButtonGeneric* templ = Component_AsButton(FindControl("StarButton"));
    if (!templ) return nullptr;
    auto* c = new GUIMyRatingButtonComponent();
    Component_ReadName(this, c);
    c->mStarSpacing = Component_ReadInt(this, "mStarSpacing", 0);
    // The component gets its own copy, so the element's button is left as it was.
    c->mStar = new GUIButtonGeneric(*templ);
    c->mStar->mAlignX = templ->mAlignX;
    c->mStar->mAlignY = templ->mAlignY;
    return c;
}
