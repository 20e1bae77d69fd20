// The DIP-switch menu: the options of the emulated machine's DIP switches as a list of buttons
// labelled "name: value". A press on an item steps the option's switches to their next setting
// and rewrites the label from the switches. The menu keeps no copy of the settings.

#include "engine/Log.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/screens/DipOptionTables.h"
#include "menus/screens/ScreenSupport.h"
#include "table/TableGlobals.h"

namespace dip_switch_menu {

constexpr const char* kListName = "DipList";
constexpr const char* kLabelName = "DipButtonText";
constexpr const char* kSelectionName = "DipList_SelectionComponent";
constexpr int kLabelSize = 260;

GUIContainer* List() {
    return dynamic_cast<GUIContainer*>(FindOnScreen(0, kListName));
}

GUIControlBase* ItemLabel(GUIControlBase* item) {
    return item ? item->FindControl(kGUITextLabel, kLabelName) : nullptr;
}

void WriteLabel(const DipOptionTable& table, GUIControlBase* label, int index) {
    if (!label || index < 0 || index >= table.count) return;
    char text[kLabelSize];
    DipOption_FormatLabel(gCurrentTable, table.options[index], text, kLabelSize);
    label->SetText(text);
}

// The option of the item that the list's selection has: the selected or highlighted item.
int SelectedOption() {
    GUIContainer* list = List();
    if (!list) return -1;
    if (list->mSelected) return list->mSelected->mIntData + 1;
    for (GUIControlBase* child : list->mChildren)
        if (child && child->mHighlighted) return child->mIntData + 1;
    return -1;
}

void IncCB(void*) {
    ChangeDipOption(SelectedOption());
}

void ScrollCB(void*, int) {}

void SelfPtrCB(void*, GUIControlBase* control) {
    if (control) ChangeDipOption(control->mIntData + 1);
}

} // namespace dip_switch_menu

int RegisterDipListMenuCallbacks() {
    using namespace dip_switch_menu;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("DipListMenuIncCB", nullptr, IncCB);
    gui->RegisterScrollCallback("DipListMenuScrollCB", nullptr, ScrollCB);
    return gui->RegisterCallbackWithPtr("DipListMenuSelfPtrCB", nullptr, SelfPtrCB);
}

int StartDipListMenu() {
    using namespace dip_switch_menu;
    const DipOptionTable* table = DipOptionTable_Find(gCurrentTableId);
    if (!table || !gCurrentTable) {
        // Without a machine that has DIP switches there is nothing to list.
        DebugTrace("StartDipListMenu: incorrect table number.\n");
        CMenuManager::Instance()->BackToPrevMenu();
        return 0;
    }
    GUIContainer* list = List();
    GUIControlBase* item = list ? list->GetChild(0) : nullptr;
    auto* templ = dynamic_cast<GUIButtonGeneric*>(item);
    GUIControlBase* label = ItemLabel(templ);
    if (!templ || !label) return 0;

    WriteLabel(*table, label, 0);
    for (int i = 1; i < table->count; ++i) {
        GUIButtonGeneric* copy = CopyTemplateButton(templ);
        if (!copy) continue;
        WriteLabel(*table, ItemLabel(copy), i);
        list->AddChild(copy);
    }
    StackListButtons(dynamic_cast<GUIComponentScreen*>(list), kSelectionName);
    templ->mIntData = -1;
    return 1;
}

void ChangeDipOption(int index) {
    using namespace dip_switch_menu;
    const DipOptionTable* table = DipOptionTable_Find(gCurrentTableId);
    GUIContainer* list = List();
    if (!table || !list || index < 0 || index >= table->count) return;
    GUIControlBase* item = list->GetChild(index);
    if (!item) return;
    const DipOption& option = table->options[index];
    if (!DipOption_Step(gCurrentTable, option)) return;
    WriteLabel(*table, ItemLabel(item), index);
    // Options whose text follows one of the switches just written are rewritten too.
    for (int i = 0; i < table->count; ++i) {
        const uint8_t linked = table->options[i].linkedSwitch;
        if (i != index && linked != 0 && (linked == option.first || linked == option.second))
            WriteLabel(*table, ItemLabel(list->GetChild(i)), i);
    }
}
