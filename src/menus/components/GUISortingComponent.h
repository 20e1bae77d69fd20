#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/GUIGridComponent.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIControlBase;

// Sort types: each key has an even ascending and the next odd descending type.
enum GUISortType : int32_t {
    kSortTitle = 0,
    kSortManufacturer = 2,
    kSortRating = 4,
    kSortYear = 6,
    kSortPack = 8,
    kSortGoals = 10,
    kSortNone = 12,
};

// Orders the table buttons of its screen (the grid) by one of six keys and a direction, makes
// the first table of the new order the current table and has the grid rebuilt as one labelled
// category per key value. Six buttons choose the key (always ascending), two the direction; the
// buttons are found by name among the open screens. The first sort is that of
// "TableSorting.dat" in the save folder, else by rating.
class GUISortingComponent : public GUINamedComponent {
public:
    static constexpr int kButtons = 8;
    static constexpr int kNameSize = 32;

    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override {
        mRefresh = 1;
        return 1;
    }
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent*) override { return 3; }

    // The button actions.
    static void OnTitle(void* c);
    static void OnManufacturer(void* c);
    static void OnRating(void* c);
    static void OnYear(void* c);
    static void OnPack(void* c);
    static void OnGoals(void* c);
    static void OnAscending(void* c);
    static void OnDescending(void* c);

    // Sorts the children of the screen by the sort type.
    static void SortChildren(GUIComponentScreen* screen, int sortType);
    // The categoriser of a sort type (context unused), with the block gap.
    static GUIGridCategoriser Categoriser(int sortType, int32_t blockGap);
    // The label of category i of a sort type; "" outside.
    static const char* CategoryLabel(int sortType, int category);

    // Button names, in the order of the actions above.
    char mButtonNames[kButtons][kNameSize] = {};
    int32_t mApplied = kSortNone;
    int32_t mRequested = kSortRating;
    int32_t mRefresh = 0;

private:
    // Manufacturer ascending: empty categories go, the others close up.
    void Compact(GUIComponentScreen* screen, int32_t count);
};

// The sort keys of a table id that the sort uses (the title and the fixed tables of the maker
// code and the pack: ids 0 to 114; other ids have code 0 and pack 9).
int Sorting_ManufacturerCode(int tableId);
int Sorting_Pack(int tableId);

class GUISortingComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUISortingComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};
