#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIControlBase;

// Lays the buttons of its screen out in rows, left to right and top to bottom, with fixed gaps
// ("mSpacingW" between buttons and as the left margin, "mSpacingH" between rows and as the top
// margin); the buttons after the last row that fits stay where they are but take no input. The
// grid never consumes input; other children of the screen are left where they are.
class GUIGridComponent : public GUINamedComponent {
public:
    int Init(GUIComponentScreen* screen) override;     // layout from the screen's corner
    int Activate(GUIComponentScreen* screen) override; // layout from the first child's place
    int Update(GUIComponentScreen*) override { return 1; }
    void Reset() override { mRelayoutPending = 1; } // the next layout starts at the corner again
    int HandleInput(const SGUIEvent*) override { return 1; }

    void Layout(GUIComponentScreen* screen, int fromStart);

    int32_t mSpacingW = 0;
    int32_t mSpacingH = 0;
    int32_t mRelayoutPending = 0;
};

class GUIGridComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIGridComponentSpecification"; }
    // Child elements make no controls: the grid lays out the screen's own buttons.
    int ProcessChildElement(const XmlElement*) override { return 1; }
    IGUIComponent* CreateComponent() override;
};

// What the category sub-screen builder asks: the category (0 to count - 1) of each control, the
// number of categories and the vertical gap before each category block.
struct GUIGridCategoriser {
    void* context;
    int32_t (*category)(void* context, GUIControlBase* control);
    int32_t count;
    int32_t blockGap;
};

// The tags that category sub-screens carry in their value field.
constexpr int32_t kGridCategoryTag = -4444444; // + category index
constexpr int32_t kGridHeadingTag = -1444444;

// Splits the screen into one nested component screen ("IconGrid_SubScreen") per category, each
// holding the buttons of its category laid out as a grid with copies of the screen's cloneable
// components, stacked from the screen's top down, plus a heading screen with a label and a
// divider per category (the caller sets the label texts). Only the first category that holds
// buttons keeps an active copy of the selection component. Answers the heading screen; null
// (and nothing changes) for a categoriser without function or categories. A control whose
// category is outside 0 to count - 1 is dropped.
GUIComponentScreen* GUIGrid_BuildCategorySubScreens(const GUIGridCategoriser& categoriser,
                                                    GUIComponentScreen* screen);
// Undoes the split made with the same category count: the buttons become the screen's own
// children again in category order, all active; the sub-screens and the heading screen are
// deleted.
void GUIGrid_DissolveCategorySubScreens(const GUIGridCategoriser& categoriser, GUIComponentScreen* screen);

// The table of the tile the keys' highlight stands on: the current control of the focused screen's
// selection highlight, while the keys lead it, when that control is a table's tile of a grid (a
// button of a screen the grid lays out, or of one of its category sub-screens); 0 otherwise.
int32_t GUIGrid_HighlightedTable();
