// The generic message overlay: every question and notice of the front end.

#include "menus/screens/GenericOverlay.h"

#include "gui/GUIButtonBase.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/ScreenSupport.h"

#include <cstdio>
#include <cstring>

// Keeps one shared state for a modal message box and applies it to the box's controls. Callers
// fill the state through the setters, which touch no control; GenericOverlay_Refresh then writes
// texts, visibility, release callbacks and focus to the screen in one pass.
// GenericOverlay_SetMessage has to come before the force, centre, font, line-picking and focus
// setters, because it clears what they store. GenericOverlay_Setup records the screen, and each
// later access checks that it is still on the GUI manager's stack. The registered button callbacks
// look up the stored actions when they are pressed.
GenericOverlayState gGenericOverlay{};

namespace generic_overlay {

constexpr int kCentreButtonFont = 80;

// A null source keeps the old text. The "%s" format keeps percent signs in a message literal, and
// snprintf cuts to N - 1 characters plus the terminator, so a 64-byte title holds at most 63.
template <size_t N> void CopyText(char (&to)[N], const char* from) {
    if (!from) return;
    std::snprintf(to, N, "%s", from);
}

// The overlay's screen while it is still on the UI stack; a screen that closed is forgotten.
GUIUserInterface* OpenScreen() {
    GUIUserInterface* screen = gGenericOverlay.screen;
    if (!screen) return nullptr;
    GUIManager* gui = GUIManager::Instance();
    // The stored pointer is only compared with the stack entries, not dereferenced, so a screen
    // that has already been destroyed does no harm here.
    for (int i = 0; i < gui->mUICount; ++i)
        if (gui->mUIStack[i] == screen) return screen;
    gGenericOverlay.screen = nullptr;
    return nullptr;
}

GUIControlBase* Find(int type, const char* name) {
    GUIUserInterface* screen = OpenScreen();
    return screen ? screen->FindControl(type, name) : nullptr;
}

void Show(GUIControlBase* control, int on) {
    if (control) control->SetActiveAndVisible(on);
}

// An unset callback leaves the button's present release callback in place. The cast relies on the
// control having been looked up as kGUIButton.
void Bind(GUIControlBase* button, const GUICallback& callback) {
    if (button && callback.IsSet()) static_cast<GUIButtonBase*>(button)->SetReleaseCallback(callback);
}

// The font is cleared before the callback runs, so a font that the callback sets for a follow-up
// message survives.
void RunAndClearFont(const GUICallback& callback) {
    gGenericOverlay.mainTextFontFlag = 0;
    gGenericOverlay.mainTextFont = 0;
    const GUICallback run = callback; // the callback may refill the state
    run.CallPress();
}

void BackPressed(void*) {
    RunAndClearFont(gGenericOverlay.back);
}

// The back key (the cancel button's): back where the box has a way back, else on as its continue
// does, so that Backspace closes a notice as it leaves every other screen.
void CancelPressed(void*) {
    // With back unset and continue set, continue runs; in the other three combinations back is
    // chosen, even when both are unset.
    RunAndClearFont(gGenericOverlay.back.IsSet() || !gGenericOverlay.cont.IsSet() ? gGenericOverlay.back
                                                                                  : gGenericOverlay.cont);
}

void ContinuePressed(void*) {
    RunAndClearFont(gGenericOverlay.cont);
}

void CentrePressed(void*) {
    RunAndClearFont(gGenericOverlay.centre);
}

void NoScroll(void*) {}

} // namespace generic_overlay

// The back and continue callbacks and the button labels are not reset here. A caller whose actions
// differ from the previous message's must set them again.
int GenericOverlay_SetMessage(const char* title, const char* text, int backMode, int continueMode) {
    GenericOverlayState& s = gGenericOverlay;
    generic_overlay::CopyText(s.title, title);
    generic_overlay::CopyText(s.mainText, text);
    s.backMode = backMode;
    s.continueMode = continueMode;
    s.backForceShow = 0;
    s.continueForceShow = 0;
    s.centreFlag = 0;
    s.centre = GUICallback();
    s.mainTextLineBar = 0;
    s.backFocused = 0;
    s.mainTextFontFlag = 0; // a font set for an earlier message is not carried over
    s.mainTextFont = 0;
    return 1;
}

void GenericOverlay_SetCallbacks(void* backObject, GUIPressFunction back, void* continueObject,
                                 GUIPressFunction cont) {
    gGenericOverlay.back = GUICallback(backObject, back);
    gGenericOverlay.cont = GUICallback(continueObject, cont);
}

void GenericOverlay_SetBackAction(void* object, GUIPressFunction function) {
    gGenericOverlay.back = GUICallback(object, function);
}

void GenericOverlay_SetContinueAction(void* object, GUIPressFunction function) {
    gGenericOverlay.cont = GUICallback(object, function);
}

// A null label shows the button with the label stored last, since SetMessage clears the flag but
// not the text.
void GenericOverlay_ForceBack(const char* label) {
    gGenericOverlay.backForceShow = 1;
    generic_overlay::CopyText(gGenericOverlay.backLabel, label);
}

void GenericOverlay_ForceContinue(const char* label) {
    gGenericOverlay.continueForceShow = 1;
    generic_overlay::CopyText(gGenericOverlay.continueLabel, label);
}

void GenericOverlay_SetCenterButton(const char* text, void* object, GUIPressFunction function) {
    gGenericOverlay.centreFlag = 1;
    generic_overlay::CopyText(gGenericOverlay.centreLabel, text);
    gGenericOverlay.centre = GUICallback(object, function);
}

void GenericOverlay_SetMainTextFont(int font) {
    gGenericOverlay.mainTextFontFlag = 1;
    gGenericOverlay.mainTextFont = font;
}

void GenericOverlay_FocusBack() {
    gGenericOverlay.backFocused = 1;
}

void GenericOverlay_SetLinePicking(int32_t barRsid) {
    gGenericOverlay.mainTextLineBar = barRsid;
}

// Mode 3 binds the stored continue callback again. The force flags are left alone, so a back
// button forced earlier is still shown despite back mode 0.
void GenericOverlay_ShowMessage(const char* text) {
    gGenericOverlay.title[0] = 0;
    generic_overlay::CopyText(gGenericOverlay.mainText, text);
    gGenericOverlay.backMode = 0;
    gGenericOverlay.continueMode = 3;
    GenericOverlay_Refresh();
}

void GenericOverlay_Refresh() {
    using namespace generic_overlay;
    GenericOverlayState& s = gGenericOverlay;
    if (!OpenScreen()) return;
    GUIControlBase* title = Find(kGUITextLabel, "TitleText");
    GUIControlBase* mainText = Find(kGUITextLabel, "MainText");
    GUIControlBase* cont = Find(kGUIButton, "ContinueButton");
    GUIControlBase* back = Find(kGUIButton, "BackButton");
    GUIControlBase* centre = Find(kGUIButton, "CenterButton");
    // These four controls are required, and without them nothing on the screen is changed. The
    // centre button is optional and is tested separately below.
    if (!title || !mainText || !cont || !back) return;

    title->SetText(s.title);
    auto* label = static_cast<GUITextLabel*>(mainText);
    if (s.mainTextFontFlag)
        label->SetText(s.mainText, s.mainTextFont);
    else
        label->SetText(s.mainText);

    switch (s.backMode) {
    case 0:
        Show(back, 0);
        break;
    case 1:
    case 2:
        Show(back, 1);
        Bind(back, s.back);
        break;
    default:
        break;
    }
    switch (s.continueMode) {
    case 0:
        Show(cont, 0);
        break;
    case 3:
    case 4:
        Show(cont, 1);
        Bind(cont, s.cont);
        break;
    case 5:
        Show(cont, 1);
        break;
    default:
        break;
    }
    // The forced buttons come after the modes so that they win: back mode 0 with backForceShow set
    // first hides the button, then shows it with its label. Forcing binds no callback; only modes
    // 1 and 2 do that for back, and 3 and 4 for continue.
    if (s.backForceShow) {
        Show(back, 1);
        back->SetText(s.backLabel);
    }
    if (s.continueForceShow) {
        Show(cont, 1);
        cont->SetText(s.continueLabel);
    }
    if (centre) {
        if (s.centreFlag) {
            Show(centre, 1);
            static_cast<GUIButtonBase*>(centre)->SetTextAndFont(s.centreLabel, kCentreButtonFont);
        } else {
            Show(centre, 0);
        }
        Bind(centre, s.centre);
    }
    Show(Find(kGUIButton, "UButton"), 0);
    Show(Find(kGUIButton, "DButton"), 0);
    // Focus is decided once the modes and force flags have settled visibility, so a hidden back
    // button does not receive it.
    if (s.backFocused && back->mVisible && back->mActive) FocusOnButton(back);
    label->mPagedText = 0;
    label->mFirstLine = 0;
    label->mLineBarRSID = s.mainTextLineBar;
    label->mSelectedLine = 0;
    // The buttons left out (a question's middle answer) leave no hole between the others.
    CloseUpMenuColumns(s.screen);
}

// Only the screen pointer is dropped; texts, modes and callbacks stay for the next opening.
void GenericOverlay_Forget() {
    gGenericOverlay.screen = nullptr;
}

void GenericOverlay_Reset() {
    gGenericOverlay = GenericOverlayState{};
}

// The screen must already be on the manager's UI stack: otherwise the first Find clears the
// pointer again and Refresh returns without applying anything.
int GenericOverlay_Setup(GUIUserInterface* ui) {
    gGenericOverlay.screen = ui;
    generic_overlay::Show(generic_overlay::Find(kGUIButton, "UButton"), 0);
    generic_overlay::Show(generic_overlay::Find(kGUIButton, "DButton"), 0);
    // Hidden here as well because Refresh can return before it reaches the centre button; when
    // centreFlag is set, Refresh shows it again.
    generic_overlay::Show(generic_overlay::Find(kGUIButton, "CenterButton"), 0);
    GenericOverlay_Refresh();
    return 1;
}

void GenericOverlay_RegisterCallbacks() {
    using namespace generic_overlay;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("GenericOverlayBackCB", nullptr, BackPressed);
    gui->RegisterPressCallback("GenericOverlayCancelCB", nullptr, CancelPressed);
    gui->RegisterPressCallback("GenericOverlayContinueCB", nullptr, ContinuePressed);
    gui->RegisterPressCallback("GenericOverlayCenterButtonCB", nullptr, CentrePressed);
    gui->RegisterPressCallback("GenericOverlayScrollUCB", nullptr, NoScroll);
    gui->RegisterPressCallback("GenericOverlayScrollDCB", nullptr, NoScroll);
}
