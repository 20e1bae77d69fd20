/*
 * Orders the table buttons of a screen by one of twelve sort types and splits them into labelled
 * categories. A sort type is twice its key, plus one for the reverse order. The button callbacks
 * and Init only set mRequested; when it differs from mApplied or mRefresh is set, Update dissolves
 * the old category screens, sorts the flat list, chooses gCurrentTableId and builds the new
 * screens. That order matters: sorting and choosing read each child's mIntData as a table id, so
 * they need the buttons themselves as children.
 */
#include "menus/components/GUISortingComponent.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/components/GUILoadTableButtons.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "table/TableGlobals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sorting_component {

constexpr int kSortIds = 115; // the table ids the buttons carry: 0 to 114

// The maker codes of the sort (0 for every id not listed).
struct IdList {
    int32_t code;
    std::vector<int> ids;
};
const IdList kMakers[] = {
    {1,
     {18, 19, 20, 22, 23, 25, 27, 28, 29, 31, 36, 42, 50, 52, 58, 61, 67, 73, 78, 82, 86, 88, 106, 107, 108}},
    {2, {15, 16, 41, 46, 55, 62, 64, 79, 80, 81, 85, 89, 91, 92, 93, 99, 102, 103, 104, 105}},
    {3, {17, 24, 26, 30, 33, 37, 38, 39, 44, 47, 48,  56,  63, 69,
         71, 74, 76, 77, 87, 94, 95, 96, 97, 98, 100, 110, 113}},
    {4, {90}},
};

// The table packs (9 for every id not listed).
const IdList kPacks[] = {
    {0, {30, 33, 39, 56, 87, 97}},
    {1, {17, 37, 38, 77, 94, 110}},
    {2, {44, 47, 48, 74, 100}},
    {3, {24, 26, 69, 95, 96}},
    {4, {16, 46, 62, 64, 79, 85}},
    {5, {15, 41, 55, 80, 89, 99}},
    {6, {98, 113}},
    {7, {90}},
    {8, {102, 103}},
};
constexpr int32_t kOtherPack = 9;

int32_t Lookup(const IdList* lists, size_t n, int id, int32_t fallback) {
    for (size_t i = 0; i < n; ++i)
        if (std::find(lists[i].ids.begin(), lists[i].ids.end(), id) != lists[i].ids.end())
            return lists[i].code;
    return fallback;
}

const char* const kTitleLabels[] = {"A - F", "G - Q", "R - Z"};
// Indexed by the maker code, with 0 standing for ids outside kMakers. A new code needs a label
// here, a higher count in Key and a wider range in MakerCategory.
const char* const kMakerLabels[] = {"Williams", "Bally", "Halvard", "Gottlieb", "Lumenor Studios"};
const char* const kRatingLabels[] = {"Favorites", "Other Tables"};
const char* const kYearLabels[] = {"60's Era", "70's Era", "80's Era", "90's Era", "00's Era"};
const char* const kPackLabels[] = {
    "Gottlieb Pack 1", "Gottlieb Pack 2",       "Gottlieb Pack 3", "Gottlieb EM Pack", "Halvard Pack 1",
    "Halvard Pack 2",  "Alvin G. and Co. Pack", "Halvercross",     "Halvard Pack 3",   "Legacy Tables"};
const char* const kGoalLabels[] = {"Wizard Complete", "Wizard", "Standard"};

struct KeyInfo {
    const char* const* labels;
    int32_t count;
    int32_t (*category)(void*, GUIControlBase*);
};

int TableOf(const GUIControlBase* c) {
    return c ? c->mIntData : 0;
}

const char* Title(const GUIControlBase* c) {
    return GetTableEnglishTitle(TableOf(c));
}

int32_t TitleCategory(void*, GUIControlBase* c) {
    // Small letters count as capitals, so 'm' falls between 'G' and 'R' and gives 1. Whatever
    // sorts below 'G' gives 0: digits, and through int8_t also bytes above 127, which turn
    // negative.
    const char first = Title(c)[0];
    const auto upper = int8_t(first >= 'a' && first <= 'z' ? first - ('a' - 'A') : first);
    if (upper < 'G') return 0;
    return upper < 'R' ? 1 : 2;
}

int32_t MakerCategory(void*, GUIControlBase* c) {
    const int code = Sorting_ManufacturerCode(TableOf(c));
    return code >= 1 && code <= 4 ? code : 0;
}

int32_t RatingCategory(void*, GUIControlBase* c) {
    return Save_GetRating(TableOf(c)) != 0 ? 0 : 1;
}

int32_t YearCategory(void*, GUIControlBase* c) {
    const int year = GetTableReleaseYear(TableOf(c));
    if (year < 1970) return 0;
    if (year < 1980) return 1;
    if (year < 1990) return 2;
    return year < 2000 ? 3 : 4;
}

int32_t PackCategory(void*, GUIControlBase* c) {
    return Sorting_Pack(TableOf(c));
}

int32_t GoalsCategory(void*, GUIControlBase* c) {
    const int goals = Save_CountGoals(TableOf(c));
    if (goals == 10) return 0;
    return goals < 6 ? 2 : 1;
}

KeyInfo Key(int sortType) {
    // Both directions of a key share labels and categories: 6 and 7 both give 3, the year. From 12
    // up there is no key, and the count of 0 leaves nothing to index.
    switch (sortType / 2) {
    case 0:
        return {kTitleLabels, 3, TitleCategory};
    case 1:
        return {kMakerLabels, 5, MakerCategory};
    case 2:
        return {kRatingLabels, 2, RatingCategory};
    case 3:
        return {kYearLabels, 5, YearCategory};
    case 4:
        return {kPackLabels, 10, PackCategory};
    case 5:
        return {kGoalLabels, 3, GoalsCategory};
    default:
        return {nullptr, 0, nullptr};
    }
}

bool TitleBefore(const GUIControlBase* a, const GUIControlBase* b) {
    return std::strcmp(Title(a), Title(b)) < 0;
}

// a comes before b for the key of a sort type other than the title sorts.
bool KeyBefore(int sortType, const GUIControlBase* a, const GUIControlBase* b) {
    const int ta = TableOf(a), tb = TableOf(b);
    // Equal keys must give false both ways, as the sort functions require; such pairs then keep
    // the title order set before. The reverse types swap the comparison instead of negating it for
    // the same reason.
    switch (sortType) {
    case 2:
        return Sorting_ManufacturerCode(ta) < Sorting_ManufacturerCode(tb);
    case 3:
        return Sorting_ManufacturerCode(ta) > Sorting_ManufacturerCode(tb);
    case 4:
        return Save_GetRating(ta) != 0 && Save_GetRating(tb) == 0;
    case 5:
        return Save_GetRating(ta) < Save_GetRating(tb);
    case 6:
        return GetTableReleaseYear(ta) < GetTableReleaseYear(tb);
    case 7:
        return GetTableReleaseYear(ta) > GetTableReleaseYear(tb);
    case 8:
        return GetTablePackSortKey(ta) < GetTablePackSortKey(tb);
    case 9:
        return GetTablePackSortKey(ta) > GetTablePackSortKey(tb);
    case 10:
        return Save_CountGoals(ta) > Save_CountGoals(tb);
    case 11:
        return Save_CountGoals(ta) < Save_CountGoals(tb);
    default:
        return false;
    }
}

GUISortingComponent* Self(void* c) {
    return static_cast<GUISortingComponent*>(c);
}

// A divider that goes keeps the shared picture loaded for those that stay.
void HandOverPicture(GUIGraphic* leaving, GUIComponentScreen* heading) {
    if (!leaving || !leaving->mOwnsBitmap) return;
    for (GUIControlBase* c : heading->mChildren) {
        auto* other = c != leaving && c->mType == kGUIGraphic ? dynamic_cast<GUIGraphic*>(c) : nullptr;
        if (other && other->mRSID == leaving->mRSID) {
            other->mOwnsBitmap = 1;
            break;
        }
    }
    leaving->mOwnsBitmap = 0;
}

// A table on the grid that the data lets the player play, as far as its check has gone (a table
// whose files pass and whose whole load is still to run counts, so that the order stays as the
// checks finish).
bool Playable(int32_t id) {
    return IsCatalogueId(id) && id > 0 && TableCheck_Ask(id) != 0;
}

} // namespace sorting_component

int Sorting_ManufacturerCode(int tableId) {
    using namespace sorting_component;
    if (tableId < 0 || tableId >= kSortIds) return 0;
    return Lookup(kMakers, sizeof kMakers / sizeof kMakers[0], tableId, 0);
}

int Sorting_Pack(int tableId) {
    using namespace sorting_component;
    return Lookup(kPacks, sizeof kPacks / sizeof kPacks[0], tableId, kOtherPack);
}

void GUISortingComponent::OnTitle(void* c) {
    // Only the request is noted; Update does the work on its next call. Pressed while the reverse
    // title order is applied, it goes back to the forward one.
    sorting_component::Self(c)->mRequested = kSortTitle;
}
void GUISortingComponent::OnManufacturer(void* c) {
    sorting_component::Self(c)->mRequested = kSortManufacturer;
}
void GUISortingComponent::OnRating(void* c) {
    sorting_component::Self(c)->mRequested = kSortRating;
}
void GUISortingComponent::OnYear(void* c) {
    sorting_component::Self(c)->mRequested = kSortYear;
}
void GUISortingComponent::OnPack(void* c) {
    sorting_component::Self(c)->mRequested = kSortPack;
}
void GUISortingComponent::OnGoals(void* c) {
    sorting_component::Self(c)->mRequested = kSortGoals;
}
void GUISortingComponent::OnAscending(void* c) {
    GUISortingComponent* self = sorting_component::Self(c);
    // Odd types are the reverse ones: 7 becomes 6, while 6 stays as it is. The applied sort counts
    // here, not a request still waiting.
    if (self->mApplied >= 1 && self->mApplied <= 11 && (self->mApplied & 1))
        self->mRequested = self->mApplied - 1;
}
void GUISortingComponent::OnDescending(void* c) {
    GUISortingComponent* self = sorting_component::Self(c);
    if (self->mApplied >= 0 && self->mApplied <= 10 && !(self->mApplied & 1))
        self->mRequested = self->mApplied + 1;
}

GUIGridCategoriser GUISortingComponent::Categoriser(int sortType, int32_t blockGap) {
    const sorting_component::KeyInfo key = sorting_component::Key(sortType);
    return GUIGridCategoriser{nullptr, key.category, key.count, blockGap};
}

const char* GUISortingComponent::CategoryLabel(int sortType, int category) {
    const sorting_component::KeyInfo key = sorting_component::Key(sortType);
    return key.labels && category >= 0 && category < key.count ? key.labels[category] : "";
}

void GUISortingComponent::SortChildren(GUIComponentScreen* screen, int sortType) {
    auto& children = screen->mChildren;
    if (sortType == kSortTitle || sortType == kSortTitle + 1) {
        const bool descending = sortType == kSortTitle + 1;
        std::sort(children.begin(), children.end(),
                  [descending](const GUIControlBase* a, const GUIControlBase* b) {
                      // The arguments are swapped for the reverse order; negating the result would
                      // make equal titles come before each other, which std::sort does not allow.
                      return descending ? sorting_component::TitleBefore(b, a)
                                        : sorting_component::TitleBefore(a, b);
                  });
        return;
    }
    // Titles first, then the key with a stable sort: tables with equal keys stay in title order, A
    // before Z in the reverse types too.
    std::sort(children.begin(), children.end(), sorting_component::TitleBefore);
    std::stable_sort(children.begin(), children.end(),
                     [sortType](const GUIControlBase* a, const GUIControlBase* b) {
                         return sorting_component::KeyBefore(sortType, a, b);
                     });
    // The grid's first order (favourites, then the others) shows among the others first the tables
    // this data lets the player play, so that a newcomer finds them at the top.
    if (sortType == kSortRating) {
        // The answers are gathered before sorting: one question per table, and the comparator sees
        // the same answer throughout even if a check moves on.
        std::vector<char> playable(kCatalogueIds, 0);
        for (const GUIControlBase* c : children)
            if (IsCatalogueId(c->mIntData))
                playable[size_t(c->mIntData)] = sorting_component::Playable(c->mIntData);
        // 0 a favourite, 1 another table that can be played, 2 the rest.
        auto rank = [&playable](const GUIControlBase* c) {
            if (Save_GetRating(c->mIntData) != 0) return 0;
            return IsCatalogueId(c->mIntData) && playable[size_t(c->mIntData)] ? 1 : 2;
        };
        // Favourites have rank 0 and so stay in front; within a rank the title order survives
        // because the sort is stable.
        std::stable_sort(
            children.begin(), children.end(),
            [&rank](const GUIControlBase* a, const GUIControlBase* b) { return rank(a) < rank(b); });
    }
}

int GUISortingComponent::Init(GUIComponentScreen*) {
    mRefresh = 0;
    // Entry i belongs to mButtonNames[i], which CreateComponent fills from kKeys[i], so both
    // tables must keep the same order. A name that yields no button is passed over.
    static const GUIPressFunction kActions[kButtons] = {OnTitle, OnManufacturer, OnRating,    OnYear,
                                                        OnPack,  OnGoals,        OnAscending, OnDescending};
    GUIManager* gui = GUIManager::Instance();
    for (int i = 0; i < kButtons; ++i)
        if (GUIButtonBase* b = Component_AsButton(gui->FindControlByName(mButtonNames[i])))
            b->SetReleaseCallback(GUICallback(this, kActions[i]));
    uint32_t word = 0;
    mRequested = kSortRating;
    // A saved word above 11 names no sort, so the rating order stays.
    if (Save_LoadTableSorting(&word) && word <= 11) mRequested = int32_t(word);
    // Nothing is applied yet: the first Update with a screen sees a difference and takes it as the
    // grid's opening.
    mApplied = kSortNone;
    return 1;
}

int GUISortingComponent::Update(GUIComponentScreen* screen) {
    // The tables' checks go on a load a frame; the tiles follow them.
    TableCheck_Pump();
    TableButtons_FollowChecks(screen);
    if (!screen || (!mRefresh && mApplied == mRequested)) return 1;
    mRefresh = 0;
    // The old categories are taken apart with the sort that made them, so this must run before
    // mApplied changes. On opening there are none.
    if (mApplied != kSortNone) GUIGrid_DissolveCategorySubScreens(Categoriser(mApplied, 0), screen);
    int32_t width = 0, height = 0;
    MenuPlatform().backBufferSize(&width, &height);
    const int32_t gap = height / 10;
    // Three cases follow: opening (nothing applied), chosen (another sort than before) and
    // neither, a refresh in the same order. Both flags need the old mApplied.
    const bool opening = mApplied == kSortNone;
    const bool chosen = !opening && mApplied != mRequested;
    mApplied = mRequested;
    SortChildren(screen, mApplied);
    // A sort the player chose makes the first table of the new order the current one. The sort of
    // the grid's opening keeps the current table (the last played one, which the progress file
    // keeps) when it can be played, else takes the first table in the new order that can. The
    // same order again, as the grid comes back (from a tile's dialog, say), keeps the table the
    // player left. After a failed load, opened or refreshed, it stays on the table the player
    // chose, which may no longer be offered.
    bool keep = opening && sorting_component::Playable(gCurrentTableId);
    // A refresh keeps the current table if it is still among the buttons; whether it can be played
    // is not asked.
    if (!opening && !chosen)
        for (GUIControlBase* c : screen->mChildren)
            keep = keep || (gCurrentTableId > 0 && c->mIntData == gCurrentTableId);
    if (gFailedLoadTableId > 0) {
        for (GUIControlBase* c : screen->mChildren)
            if (c->mIntData == gFailedLoadTableId) {
                gCurrentTableId = gFailedLoadTableId;
                keep = true;
            }
        // Cleared whether or not the table was found, so a failed load steers a single rebuild.
        gFailedLoadTableId = 0;
    }
    if (!screen->mChildren.empty() && !keep) {
        // The first button is the fallback. On opening, the loop replaces it with the first
        // playable one: in the order 30, 17, 24 with only 17 and 24 playable, 17 is taken; with
        // none playable, 30 stays.
        gCurrentTableId = screen->mChildren.front()->mIntData;
        if (opening)
            for (GUIControlBase* c : screen->mChildren)
                if (sorting_component::Playable(c->mIntData)) {
                    gCurrentTableId = c->mIntData;
                    break;
                }
    }
    const GUIGridCategoriser categoriser = Categoriser(mApplied, gap);
    if (GUIComponentScreen* heading = GUIGrid_BuildCategorySubScreens(categoriser, screen)) {
        for (int32_t i = 0; i < categoriser.count; ++i) {
            // The heading screen holds label and divider in turn: category 2 has its label at 4
            // and its divider at 5.
            GUIControlBase* label = heading->GetChild(2 * i);
            if (label && label->mType == kGUITextLabel) label->SetText(CategoryLabel(mApplied, i));
        }
    }
    screen->Activate();
    screen->SetVisible(1);
    // Drops a refresh asked for during the rebuild itself, which would otherwise run it once more
    // on the next call.
    mRefresh = 0;
    screen->NotifyComponents(3);
    if (mApplied == kSortManufacturer) Compact(screen, categoriser.count);
    return 1;
}

void GUISortingComponent::Compact(GUIComponentScreen* screen, int32_t count) {
    auto& children = screen->mChildren;
    // The layout expected here is the category screens at 0 to count - 1, then the heading screen
    // at count. With 5 categories, fewer than 6 children leave nothing to compact.
    if (children.size() < size_t(count) + 1) return;
    auto* heading = static_cast<GUIComponentScreen*>(children[size_t(count)]);
    std::vector<GUIComponentScreen*> kept;
    std::vector<GUIComponentScreen*> emptied;
    std::vector<GUIControlBase*> keptLabels, keptDividers, goneLabels, goneDividers;
    // The first screen kept takes the place of the first category, without a gap; later ones start
    // 150 below the one before. With a first top of 200 and heights 300, empty, 400, the screens
    // cover 200 to 500 and 650 to 1050.
    float prevBottom = children.front()->mTop;
    float prevGap = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        auto* s = static_cast<GUIComponentScreen*>(children[size_t(i)]);
        // Labels and dividers are collected by index before anything is removed, since a removal
        // would shift the later indices.
        GUIControlBase* label = heading->GetChild(2 * i);
        GUIControlBase* divider = heading->GetChild(2 * i + 1);
        if (s->mChildren.empty()) {
            emptied.push_back(s);
            goneLabels.push_back(label);
            goneDividers.push_back(divider);
            continue;
        }
        s->MoveTo(CVector2{s->mLeft, prevBottom + prevGap});
        prevBottom = s->mBottom;
        prevGap = 150.0f;
        kept.push_back(s);
        keptLabels.push_back(label);
        keptDividers.push_back(divider);
    }
    for (GUIComponentScreen* s : emptied) screen->RemoveChild(s);
    for (GUIControlBase* l : goneLabels)
        if (l) heading->RemoveChild(l);
    for (GUIControlBase* d : goneDividers) {
        if (!d) continue;
        // Must come before the removal, while the flag can still be passed on. It may go to a
        // divider that leaves too; that one's own turn in this loop hands it on again.
        sorting_component::HandOverPicture(dynamic_cast<GUIGraphic*>(d), heading);
        heading->RemoveChild(d);
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        // The headings follow the moved screens: one that now starts at 650 gets its label at 590
        // and its divider at 650.
        if (keptLabels[i]) keptLabels[i]->SetY(kept[i]->mTop - 60.0f);
        if (keptDividers[i]) keptDividers[i]->SetY(kept[i]->mTop);
    }
}

IGUIComponent* GUISortingComponentSpecification::CreateComponent() {
    static const char* const kKeys[GUISortingComponent::kButtons] = {
        "mAlphabeticalSortButtonName", "mManufacturerSortButtonName", "mMyRatingSortButtonName",
        "mReleaseYearSortButtonName",  "mTablePacksSortButtonName",   "mTableGoalsSortButtonName",
        "sortAscendingButtonName",     "sortDescendingButtonName"};
    auto* c = new GUISortingComponent();
    Component_ReadName(this, c);
    // The names are only stored here; the buttons themselves are looked up in Init.
    for (int i = 0; i < GUISortingComponent::kButtons; ++i)
        Component_ReadString(this, kKeys[i], c->mButtonNames[i], GUISortingComponent::kNameSize);
    return c;
}
