/*
 * Helpers that the menu screens call to find, fill, focus and identify controls. The typed
 * look-ups all go through one search of the current screen and then the GUI manager, and answer
 * null on a miss, which the functions taking a control or list accept. Focus, button identity and
 * column closing walk the control tree recursively from a given root. An identity is taken from
 * the buttons shown at that moment, so it has to be resolved against a screen whose buttons are
 * already in place. List building copies a template button, then stacks and numbers the children
 * before the selection component starts.
 */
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
#include "menus/components/GUISelectionComponent.h"

#include <cstring>
#include <vector>

int MenuLanguageRow() {
    // An index outside 0 to 4 becomes row 0, so a text look-up stays within the five languages of
    // a MenuText5.
    return gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
}

const char* MenuText(const MenuText5& text) {
    const char* t = text.text[MenuLanguageRow()];
    // A language without a text falls back to row 0, and an entry without that one to the empty
    // string, so callers never get null.
    return t ? t : (text.text[0] ? text.text[0] : "");
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

void RequestMenu(int menu) {
    CMenuManager::Instance()->SetNextState(menu);
}

GUIControlBase* FindOnScreen(int type, const char* name) {
    // The current screen goes first so that its own control wins over one of the same name on the
    // stack.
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

namespace screen_support {

// The screen's buttons that are shown and can be pressed, in the order of its children.
void ShownButtons(GUIControlBase* c, std::vector<GUIButtonBase*>* out) {
    // A hidden or inactive control cuts off its whole subtree, even when the children themselves
    // are flagged visible.
    if (!c || !c->mVisible || !c->mActive) return;
    if (c->mType == kGUIButton)
        if (auto* b = dynamic_cast<GUIButtonBase*>(c)) out->push_back(b);
    // A control that holds no children fails the cast, and the null container ends the loop before
    // its first pass.
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        ShownButtons(container->GetChild(i), out);
}

// Every selection highlight of the screens under the control but one stops taking the keys: the
// focus stands in one place.
void SuspendHighlightsBut(GUIControlBase* c, GUISelectionComponent* keep) {
    if (auto* screen = dynamic_cast<GUIComponentScreen*>(c))
        for (IGUIComponent* component : screen->mComponents)
            if (auto* highlight = dynamic_cast<GUISelectionComponent*>(component))
                if (highlight != keep) highlight->Suspend();
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        SuspendHighlightsBut(container->GetChild(i), keep);
}

// The highlight of a component screen that the keys move (not one that only follows the mouse).
GUISelectionComponent* KeysHighlight(GUIComponentScreen* screen) {
    // The first match in component order wins. A hover-only highlight still counts while it is in
    // controller mode.
    for (IGUIComponent* component : screen->mComponents)
        if (auto* highlight = dynamic_cast<GUISelectionComponent*>(component))
            if (!highlight->mHoverOnly || highlight->mControllerMode) return highlight;
    return nullptr;
}

} // namespace screen_support

void FocusOnButton(GUIControlBase* button) {
    if (!button) return;
    // A controller menu keeps its own selection, so the highlight handling below is for component
    // screens only.
    if (auto* menu = dynamic_cast<GUIControllerInterface*>(button->mParent)) {
        menu->SetSelection(button);
        return;
    }
    auto* screen = dynamic_cast<GUIComponentScreen*>(button->mParent);
    if (!screen) return;
    GUISelectionComponent* highlight = nullptr;
    // The first selection highlight in the component list is kept; later ones do not replace it.
    for (IGUIComponent* component : screen->mComponents)
        if (!highlight) highlight = dynamic_cast<GUISelectionComponent*>(component);
    if (highlight) {
        // The climb to the topmost parent lets the suspension reach highlights in sibling and
        // enclosing screens, not just those below this one.
        GUIControlBase* root = screen;
        while (root->mParent) root = root->mParent;
        screen_support::SuspendHighlightsBut(root, highlight);
        // The control being left goes back to its normal look before the focus moves on. One that
        // is also the selected control keeps its look.
        if (highlight->mCurrent && highlight->mCurrent != highlight->mSelected)
            highlight->ShowNormal(highlight->mCurrent);
        highlight->SetCurrentFromNavigation(4, button, 1); // (it shows the hover)
        gFocusedComponentScreen = screen;
    }
}

GUIButtonBase* FocusedButton(GUIControlBase* c) {
    if (!c || !c->mVisible || !c->mActive) return nullptr;
    // A focused child that is not a button does not end the search: it goes on through the
    // screen's highlight and then the children, depth first, and the first button found wins.
    if (auto* menu = dynamic_cast<GUIControllerInterface*>(c))
        if (auto* b = dynamic_cast<GUIButtonBase*>(menu->FocusedChild())) return b;
    if (auto* screen = dynamic_cast<GUIComponentScreen*>(c))
        if (GUISelectionComponent* highlight = screen_support::KeysHighlight(screen))
            if (highlight->mActive && highlight->mCurrent)
                if (auto* b = dynamic_cast<GUIButtonBase*>(highlight->mCurrent)) return b;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIButtonBase* b = FocusedButton(container->GetChild(i))) return b;
    return nullptr;
}

std::string ButtonIdentity(GUIControlBase* screen, GUIButtonBase* button) {
    if (!button) return "";
    // A button that carries a value of its own (a grid's table, a list's entry) by that value: a
    // list that is sorted anew puts it elsewhere among its kind.
    if (button->mIntData != 0) return std::string(button->mName) + "@" + std::to_string(button->mIntData);
    std::vector<GUIButtonBase*> buttons;
    screen_support::ShownButtons(screen, &buttons);
    int same = 0;
    // Counts the shown buttons of the same name that come before this one: the third of its name
    // gets "#2". A button that is not shown is never met and yields the empty string.
    for (GUIButtonBase* b : buttons) {
        if (b == button) return std::string(b->mName) + "#" + std::to_string(same);
        if (std::strcmp(b->mName, button->mName) == 0) ++same;
    }
    return "";
}

GUIButtonBase* ButtonByIdentity(GUIControlBase* screen, const char* identity) {
    std::vector<GUIButtonBase*> buttons;
    screen_support::ShownButtons(screen, &buttons);
    // A null or empty identity finds nothing, because the identity of a shown button always holds
    // an "@" or a "#".
    const std::string wanted = identity ? identity : "";
    // The prefix test is a cheap filter, as ButtonIdentity may collect the buttons anew for each
    // candidate. The full comparison still decides: "Goal1" is a prefix of "Goal10#0" but its own
    // identity differs.
    for (GUIButtonBase* b : buttons)
        if (wanted.compare(0, std::strlen(b->mName), b->mName) == 0 && ButtonIdentity(screen, b) == wanted)
            return b;
    return nullptr;
}

void SetControlText(GUIControlBase* control, const char* text) {
    if (control) control->SetText(text ? text : "");
}

void CloseUpMenuColumns(GUIControlBase* screen) {
    auto* container = dynamic_cast<GUIContainer*>(screen);
    if (!container) return;
    if (auto* menu = dynamic_cast<GUIControllerInterface*>(screen)) menu->CloseUpColumns();
    // The walk goes on below a controller menu too, so menus nested in menus are closed up as
    // well.
    for (int i = 0; i < container->GetChildCount(); ++i) CloseUpMenuColumns(container->GetChild(i));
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
    // With the first child at top 40 and height 20, child 1 lands at 60 and child 2 at 80. A null
    // child takes no room but uses up its number: if child 2 is null, child 3 stands at 80 and
    // carries 2.
    for (size_t i = 1; i < list->mChildren.size(); ++i) {
        GUIControlBase* child = list->mChildren[i];
        if (!child) continue;
        y += step;
        child->SetX(first->mLeft);
        child->SetY(y);
        child->mIntData = int32_t(i - 1);
    }
    // Comes last, so that the component starts on children that already have their final places
    // and numbers.
    if (IGUIComponent* component = list->FindComponent(selectionComponent)) component->Init(list);
}

void UnloadWholeResourceGroup(const char* group) {
    CResourceManager* rm = CResourceManager::Instance();
    // Counts the group's entries among both single resources and ranges. The loop compares this
    // count before and after each call to see whether anything was released.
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
