/*
 * Grows, trims and positions the rows of a list whose contents come from data. Callers ask for
 * rows by rising index, since a request can add no more than one copy of row 0, then cut the
 * surplus and lay the rest out around a chosen row. The functions work directly on the list's
 * mItems, and the layout reads only the row heights and the list's top and bottom.
 */
#include "gui/GUIListRows.h"

#include "gui/GUILeftRightScroll.h"
#include "gui/GUITextLabel.h"

GUITextLabel* GUIList_Row(GUILeftRightScroll* list, size_t i) {
    if (!list || list->mItems.empty() || i > list->mItems.size()) return nullptr;
    auto* templ = dynamic_cast<GUITextLabel*>(list->mItems[0]);
    if (!templ) return nullptr;
    if (i < list->mItems.size()) return dynamic_cast<GUITextLabel*>(list->mItems[i]);
    auto* row = new GUITextLabel(*templ);
    if (!row) return nullptr;
    row->SetParent(list);
    list->mItems.push_back(row);
    list->AddChild(row);
    return row;
}

void GUIList_KeepRows(GUILeftRightScroll* list, size_t count) {
    if (!list) return;
    while (list->mItems.size() > count) list->RemoveItem(list->mItems.back());
}

void GUIList_LayoutAroundRow(GUILeftRightScroll* list, int k) {
    if (!list || list->mItems.empty()) return;
    const int n = int(list->mItems.size());
    const float top = list->mTop, bottom = list->mBottom;
    if (k >= n) k = n - 1;
    if (k >= 0) {
        // Example: with top 0, bottom 100 and rows 30 high, k = 2 gives an end of 90 and the rows
        // start at the top; k = 3 gives 120, so row 3 is placed at 70 against the bottom edge
        // instead.
        float end = top;
        for (int i = 0; i <= k; ++i) end += list->mItems[size_t(i)]->GetHeight();
        if (end <= bottom) {
            float y = top;
            for (GUIControlBase* row : list->mItems) {
                const float h = row->GetHeight();
                row->SetY(y);
                row->SetVisible(y + h <= bottom ? 1 : 0);
                y += h;
            }
            return;
        }
    } else {
        k = n - 1;
    }
    float y = bottom;
    for (int i = k + 1; i < n; ++i) {
        GUIControlBase* row = list->mItems[size_t(i)];
        row->SetY(y);
        row->SetVisible(0);
        y += row->GetHeight();
    }
    y = bottom;
    for (int i = k; i >= 0; --i) {
        GUIControlBase* row = list->mItems[size_t(i)];
        y -= row->GetHeight();
        row->SetY(y);
        row->SetVisible(y >= top ? 1 : 0);
    }
}
