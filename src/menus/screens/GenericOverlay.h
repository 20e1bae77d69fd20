#pragma once

#include "gui/GUICallback.h"

#include <cstdint>

class GUIUserInterface;

// The one modal message screen of the front end (menu 41): a title, a main text and up to three
// buttons whose visibility and actions the caller chooses. A caller fills the state
// (GenericOverlay_SetMessage, then callbacks, force-show flags with labels, the main-text font and
// the centre button as needed), then requests menu 41, or, while the overlay is already open,
// calls GenericOverlay_Refresh (or GenericOverlay_ShowMessage).
//
// Back and continue modes, as Refresh applies them:
//   0 both hidden; 1 and 2 BackButton shown with the back callback (when it has a function) as
//   its release callback; 3 and 4 ContinueButton shown with the continue callback (when it has a
//   function); 5 ContinueButton shown with its release callback unchanged; any other value (and
//   the other button's modes) leaves the button as the screen file or an earlier refresh made it.
struct GenericOverlayState {
    char title[64];
    char mainText[1024];
    char backLabel[64];
    char continueLabel[64];
    char centreLabel[64];
    int32_t backMode;
    int32_t continueMode;
    GUICallback back;
    GUICallback cont;
    GUICallback centre;
    int32_t centreFlag;
    int32_t backForceShow;
    int32_t continueForceShow;
    int32_t mainTextFontFlag;
    int32_t mainTextFont;
    int32_t mainTextLineBar;  // the bar under the picked line of the main text; 0: no picking
    int32_t backFocused;      // the focus opens on the back button
    GUIUserInterface* screen; // the open overlay's screen; not owned
};

extern GenericOverlayState gGenericOverlay;

// Stores the title and the text (a null pointer keeps the stored one; longer texts are cut to
// the buffers) and the two modes; clears the force-show flags, the centre flag, the centre
// callback and the main text's own font. Neither opens nor refreshes the overlay. 1.
int GenericOverlay_SetMessage(const char* title, const char* text, int backMode, int continueMode);
void GenericOverlay_SetCallbacks(void* backObject, GUIPressFunction back, void* continueObject,
                                 GUIPressFunction cont);
void GenericOverlay_SetBackAction(void* object, GUIPressFunction function);
void GenericOverlay_SetContinueAction(void* object, GUIPressFunction function);
// Shows the back (continue) button whatever its mode, with the label (until the next SetMessage).
void GenericOverlay_ForceBack(const char* label);
void GenericOverlay_ForceContinue(const char* label);
// Shows the centre button with the text (null keeps the label) and its callback.
void GenericOverlay_SetCenterButton(const char* text, void* object, GUIPressFunction function);
// The main text in its own font until one of the overlay's buttons is pressed (or the next
// SetMessage).
void GenericOverlay_SetMainTextFont(int font);
// Lines of the main text can be picked with the pointer, the picked one marked by the bar picture
// (until the next SetMessage); the picked line is the label's selected line.
void GenericOverlay_SetLinePicking(int32_t barRsid);
// A question whose continue cannot be undone (end the program, log out, reset scores): the focus
// opens on its back button, the answer that changes nothing, so that Enter pressed twice ends
// nothing (until the next SetMessage).
void GenericOverlay_FocusBack();
// Replaces the text of an open overlay: no title, Continue only; callbacks, flags and labels stay.
void GenericOverlay_ShowMessage(const char* text);
// Applies the state to the open overlay screen.
void GenericOverlay_Refresh();
// Forgets the screen (the overlay's menu closed).
void GenericOverlay_Forget();
// Back to the zero state of start-up.
void GenericOverlay_Reset();
