/*
 * Places a screen's buttons in wrapped rows, and can split such a screen into one nested screen
 * per category and merge it back. Init, Activate and the category builder all position tiles
 * through Layout. GUIGrid_BuildCategorySubScreens moves the children into sub-screens marked by
 * tags in mIntData, and GUIGrid_DissolveCategorySubScreens finds them again by those tags, so both
 * need the same category count. GUIGrid_HighlightedTable accepts the focused screen by the same
 * tags or by a grid among its components.
 */
#include "menus/components/GUIGridComponent.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUITextLabel.h"
#include "menus/TableCatalogue.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "table/TableGlobals.h"

#include <cstring>
#include <vector>

namespace gui_grid {

// Set during one build once the first category holding buttons has been seen.
int32_t gFirstCategorySeen = 0;

constexpr int32_t kSubGridSpacingW = 40, kSubGridSpacingH = 25;
// Stands in for the measured height of a category without buttons, which has no last child to
// measure.
constexpr float kEmptyCategoryHeight = 100.0f;
constexpr int32_t kCategoryLabelFont = 82;

// Category i carries kGridCategoryTag + i, so with a count of 3 the tags -4444444 to -4444442
// match.
bool IsCategoryScreen(GUIControlBase* c, int32_t count) {
    return c && c->mType == kGUIComponentScreen && c->mIntData >= kGridCategoryTag &&
           c->mIntData < kGridCategoryTag + count;
}

} // namespace gui_grid

int GUIGridComponent::Init(GUIComponentScreen* screen) {
    Layout(screen, 1);
    return 1;
}

// Passing 0 keeps the first child's present position as the start, so a grid that has been moved
// stays there unless Reset asked for a fresh start.
int GUIGridComponent::Activate(GUIComponentScreen* screen) {
    Layout(screen, 0);
    return 1;
}

// Puts each button at the running position p, then advances p for the next one. Buttons are only
// switched off here, not on; for a split screen the dissolve switches them on again.
void GUIGridComponent::Layout(GUIComponentScreen* screen, int fromStart) {
    if (!screen || screen->mChildren.empty()) return;
    CVector2 start{};
    if (!mRelayoutPending && !fromStart) {
        screen->mChildren[0]->GetPosition(&start);
    } else {
        start = CVector2{screen->mLeft + float(mSpacingW), screen->mTop + float(mSpacingH)};
        mRelayoutPending = 0;
    }
    const float rowStart = start.x;
    const float right = screen->mLeft + screen->GetWidth();
    CVector2 p = start;
    bool hide = false;
    for (GUIControlBase* child : screen->mChildren) {
        GUIButtonGeneric* b = Component_AsButton(child);
        if (!b) continue;
        // Taken before the wrap test, because that test judges the row of the next button: the
        // button just placed still fits and must stay active.
        const bool wasHidden = hide;
        b->MoveTo(p);
        const float w = b->GetWidth(), h = b->GetHeight();
        p.x += w + float(mSpacingW);
        // The width of the button just placed stands for the next one's. On a screen from 0 to 400
        // with a gap of 40 and buttons 100 wide, two go to 40 and 180; a third at 320 would end at
        // 420, so it wraps to 40.
        if (p.x + w > right) {
            p.x = rowStart;
            p.y += h + float(mSpacingH);
            if (!hide && p.y > screen->mBottom - h) hide = true;
        }
        if (wasHidden) b->SetActive(0);
    }
}

IGUIComponent* GUIGridComponentSpecification::CreateComponent() {
    auto* grid = new GUIGridComponent();
    Component_ReadName(this, grid);
    grid->mSpacingW = Component_ReadInt(this, "mSpacingW", 0);
    grid->mSpacingH = Component_ReadInt(this, "mSpacingH", 0);
    return grid;
}

GUIComponentScreen* GUIGrid_BuildCategorySubScreens(const GUIGridCategoriser& cat,
                                                    GUIComponentScreen* screen) {
    using namespace gui_grid;
    gFirstCategorySeen = 0;
    if (!cat.category || cat.count < 1 || !screen) return nullptr;

    std::vector<GUIComponentScreen*> subs;
    // Makes one more than the count: the last sub-screen becomes the heading screen and has its
    // tag replaced further down.
    for (int32_t i = 0; i <= cat.count; ++i) {
        auto* s = new GUIComponentScreen();
        s->mIntData = kGridCategoryTag + i;
        s->SetRect(GUIRect{screen->mLeft, screen->mRight, screen->mTop, screen->mBottom});
        s->SetName("IconGrid_SubScreen");
        s->mDoNotClip = 1;
        subs.push_back(s);
    }

    // The screen's children move into the sub-screens of their categories.
    GUIContainer::ChildList children;
    // Swapping empties the screen's list before the sub-screens are added to it. The selection is
    // cleared because it may point at a child that is moved or deleted below.
    children.swap(screen->mChildren);
    screen->mSelected = nullptr;
    screen->mHasSelection = 0;
    for (GUIControlBase* child : children) {
        const int32_t c = cat.category(cat.context, child);
        if (c >= 0 && c < cat.count)
            subs[size_t(c)]->AddChild(child);
        else
            delete child;
    }

    // The focus goes to the category of the table the highlight stands on (the keys may have taken
    // it off the current table before the tiles were sorted anew), else of the current table, or to
    // the first that has buttons. Where the keys' focus stands beside the grid (its sort buttons,
    // Play), it stays there.
    const int32_t shown = gHighlightedTableId > 0 ? gHighlightedTableId : gCurrentTableId;
    bool focusBeside = false;
    if (auto* parent = dynamic_cast<GUIContainer*>(screen->mParent))
        for (GUIControlBase* sibling : parent->mChildren)
            focusBeside = focusBeside || (sibling != screen && sibling == gFocusedComponentScreen);
    // Kept because the sub-screens are activated below; a focus that stood beside the grid is put
    // back after the loop.
    GUIComponentScreen* const focusBefore = gFocusedComponentScreen;
    GUIControlBase* highlighted = nullptr;
    int32_t focused = -1;
    // The first category holding the table wins, since the outer loop stops once focused is set.
    // An id of 0 or less matches nothing.
    for (int32_t i = 0; i < cat.count && focused < 0; ++i)
        for (GUIControlBase* c : subs[size_t(i)]->mChildren)
            if (c->mIntData == shown && shown > 0) focused = i, highlighted = c;
    for (int32_t i = 0; i < cat.count && focused < 0; ++i)
        if (!subs[size_t(i)]->mChildren.empty()) focused = i;

    // Serves only to lay out the sub-screens and is not added to them, so GUIGrid_HighlightedTable
    // recognises them by tag.
    GUIGridComponent grid;
    grid.mSpacingW = kSubGridSpacingW;
    grid.mSpacingH = kSubGridSpacingH;
    float y = screen->mTop + float(cat.blockGap);
    for (int32_t i = 0; i < cat.count; ++i) {
        GUIComponentScreen* s = subs[size_t(i)];
        s->SetY(y);
        grid.Layout(s, 1);
        s->CloneComponentsFrom(*screen);
        auto* copy = dynamic_cast<GUISelectionComponent*>(s->FindComponent("TableSelect_SelectionIcon_copy"));
        if (i == focused) gFirstCategorySeen = 1;
        if (copy && (i != focused || focusBeside)) copy->Suspend();
        // Layout must have run by now, as the last child's bottom gives the height. With a top of
        // 0 and a blockGap of 50, an empty first category starts at 50, counts as 100 high and
        // puts the next one at 200.
        const float height = s->mChildren.empty() ? kEmptyCategoryHeight : s->mChildren.back()->mBottom - y;
        s->SetHeight(height);
        y += height + float(cat.blockGap);
        s->mScreenGroup = 0;
        screen->AddChild(s);
        s->Activate();
        // The highlight on the tile of the table it stood on (the category opens on the current one).
        if (copy && i == focused && !focusBeside && highlighted && gHighlightedTableId > 0 &&
            highlighted->mIntData != gCurrentTableId)
            copy->SetCurrentFromNavigation(4, highlighted, 1);
    }
    if (focusBeside) gFocusedComponentScreen = focusBefore;
    screen->mScreenGroup = 1;

    GUIComponentScreen* heading = subs[size_t(cat.count)];
    heading->mIntData = kGridHeadingTag;
    heading->SetHeight(y);
    screen->AddChild(heading);
    for (int32_t i = 0; i < cat.count; ++i) {
        GUIComponentScreen* s = subs[size_t(i)];
        auto* label = new GUITextLabel("Text", kCategoryLabelFont, nullptr, heading->mLeft + 5.0f, 0.0f);
        label->SetName("CategoryLabel");
        label->SetWidth(screen->GetWidth());
        label->SetHeight(1.0f);
        // The label ends at the category's top edge and the divider goes 5 below it, within the 25
        // that the grid leaves above its first row.
        label->SetY(s->mTop - label->GetHeight());
        label->mAlignY = 1; // the text stands on the label's bottom edge, above its category
        heading->AddChild(label);
        auto* divider = new GUIGraphic(static_cast<GUIControlBase*>(nullptr));
        divider->SetX(heading->mLeft);
        divider->SetY(label->mBottom + 5.0f);
        heading->AddChild(divider);
    }
    return heading;
}

int32_t GUIGrid_HighlightedTable() {
    GUIComponentScreen* screen = gFocusedComponentScreen;
    auto* selection = screen ? dynamic_cast<GUISelectionComponent*>(screen->mSelectionComponent) : nullptr;
    if (!selection || !selection->mActive || !selection->InControllerMode()) return 0;
    GUIControlBase* tile = selection->mCurrent;
    // The parent test rejects a button that sits in another screen than the focused one.
    if (!tile || tile->mType != kGUIButton || tile->mIntData <= 0 || tile->mParent != screen) return 0;
    // A grid's own screen, or a category's sub-screen of one.
    bool grid = screen->mIntData >= kGridCategoryTag && screen->mIntData < kGridCategoryTag + kCatalogueIds;
    for (IGUIComponent* c : screen->mComponents) grid = grid || dynamic_cast<GUIGridComponent*>(c) != nullptr;
    return grid ? tile->mIntData : 0;
}

void GUIGrid_DissolveCategorySubScreens(const GUIGridCategoriser& cat, GUIComponentScreen* screen) {
    if (cat.count < 1 || !screen) return;
    GUIControlBase* heading = nullptr;
    std::vector<GUIComponentScreen*> subs;
    // Only collects the sub-screens, because the merge below changes the list walked here.
    for (GUIControlBase* child : screen->mChildren) {
        if (!child || child->mType != kGUIComponentScreen) continue;
        if (child->mIntData == kGridHeadingTag)
            heading = child;
        else if (gui_grid::IsCategoryScreen(child, cat.count))
            subs.push_back(static_cast<GUIComponentScreen*>(child));
    }
    for (GUIComponentScreen* s : subs) {
        for (GUIControlBase* c : s->mChildren) {
            c->SetParent(screen);
            screen->mChildren.push_back(c);
        }
        // Must come before RemoveChild, which deletes the sub-screen: with its list empty, the
        // buttons now owned by the screen do not go with it.
        s->mChildren.clear();
        s->mSelected = nullptr;
        s->mHasSelection = 0;
        screen->RemoveChild(s);
    }
    if (heading) screen->RemoveChild(heading);
    screen->mScreenGroup = 0;
    screen->SetActive(1);
    // Layout may have switched off tiles that did not fit; this makes them take input again.
    screen->SetActiveAll(1);
}
