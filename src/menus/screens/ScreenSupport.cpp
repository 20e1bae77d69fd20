#include "menus/screens/ScreenSupport.h"

#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/components/GUIComponentScreen.h"

int MenuLanguageRow() {
    return gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
}

const char* MenuText(const MenuText5& text) {
    const char* t = text.text[MenuLanguageRow()];
    return t ? t : (text.text[0] ? text.text[0] : "");
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

void RequestMenu(int menu) {
    CMenuManager::Instance()->SetNextState(menu);
}

GUIControlBase* FindOnScreen(int type, const char* name) {
    if (GUIUserInterface* current = CMenuManager::Instance()->mCurrentUI) {
        GUIControlBase* found = type ? current->FindControl(type, name) : current->FindControlByName(name);
        if (found) return found;
    }
    GUIManager* gui = GUIManager::Instance();
    return type ? gui->FindControl(type, name) : gui->FindControlByName(name);
}

GUIControlBase* FindNamed(const char* name) {
    return FindOnScreen(0, name);
}

GUIButtonGeneric* FindButton(const char* name) {
    return dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, name));
}

GUITextLabel* FindLabel(const char* name) {
    return dynamic_cast<GUITextLabel*>(FindOnScreen(kGUITextLabel, name));
}

GUIGraphic* FindGraphic(const char* name) {
    return dynamic_cast<GUIGraphic*>(FindOnScreen(kGUIGraphic, name));
}

GUIComponentScreen* FindComponentScreen(const char* name) {
    return dynamic_cast<GUIComponentScreen*>(FindOnScreen(kGUIComponentScreen, name));
}

void ShowControl(GUIControlBase* control, int on) {
    if (control) control->SetActiveAndVisible(on);
}

void FocusOnButton(GUIControlBase* button) {
    if (auto* menu = dynamic_cast<GUIControllerInterface*>(button ? button->mParent : nullptr))
        menu->SetSelection(button);
}

void SetControlText(GUIControlBase* control, const char* text) {
    if (control) control->SetText(text ? text : "");
}

GUIButtonGeneric* CopyTemplateButton(GUIButtonGeneric* templ) {
    if (!templ) return nullptr;
    // A failed allocation of the OBJECT heap yields null and runs no constructor.
    return new GUIButtonGeneric(*templ);
}

void StackListButtons(GUIComponentScreen* list, const char* selectionComponent) {
    if (!list || list->mChildren.empty()) return;
    GUIControlBase* first = list->mChildren.front();
    first->mIntData = 0;
    const float step = first->GetHeight();
    float y = first->mTop;
    for (size_t i = 1; i < list->mChildren.size(); ++i) {
        GUIControlBase* child = list->mChildren[i];
        if (!child) continue;
        y += step;
        child->SetX(first->mLeft);
        child->SetY(y);
        child->mIntData = int32_t(i - 1);
    }
    if (IGUIComponent* component = list->FindComponent(selectionComponent)) component->Init(list);
}

void UnloadWholeResourceGroup(const char* group) {
    CResourceManager* rm = CResourceManager::Instance();
    auto held = [rm, group] {
        size_t n = 0;
        for (const auto& e : rm->Singles()) n += e.group == group ? 1 : 0;
        for (const auto& e : rm->Ranges()) n += e.group == group ? 1 : 0;
        return n;
    };
    // Each call takes one entry; a call that takes none (a record that is not loaded) ends it.
    for (size_t before = held(); before > 0; before = held()) {
        rm->UnloadGroup(group);
        if (held() >= before) return;
    }
}
